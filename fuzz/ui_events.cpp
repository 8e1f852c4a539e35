// Event dispatch on any input: keys (plain, special, Alt, raw codes), pastes, mouse actions at
// any cell (also off the screen), resizes below 80 x 25 and back, busy on and off, kit
// commands and clock ticks, on a window that holds one control of each kind, with a
// second window behind it and notices that open and close from the controls' actions.
// After every step the screen must be consistent: the frame has the display's size, the
// cursor is on the screen, every window's focus is one of its own visible controls.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ui/Ui.h"

namespace {

using namespace ui;

// Opened from inside the actions of other controls, so a new modal window appears while an event
// is still being handled. It is centred by the metrics at the moment it opens: half of 30 columns
// and half of 6 rows are taken off the centre.
class Notice : public Window {
 public:
  explicit Notice(std::string text)
      : Window(Metrics().centreColumn - 15, Metrics().centreRow - 3, 30, 6, "Notice",
               kBorder | kModal | kEscCloses) {
    Add<StaticText>(1, 1, 26, text, Align::Centre);
    SetDefaultControl(Add<Button>(11, 3, 6, "~Ok", [this] { Close(); }));
  }
};

class Behind : public Window {
 public:
  Behind() : Window(0, 0, 30, 8, "Behind", kBorder | kSystemButton) {
    AddMenuBar()->AddItem(" ~Quit ", [this] { Close(); });
    // The count guard keeps a lone window from being sent behind nothing. With two open, the front
    // one goes back and the other comes up.
    Add<Button>(1, 1, 12, "~Front", [] {
      if (Windows().Count() > 1) Windows().SendToBack(Windows().Front());
    });
  }
};

// The controls act on one another through list_ and icons_: entries and icons are removed, and the
// list is hidden or disabled, from within callbacks. That is where a stale focus or index would
// show.
class EveryControl : public Window {
 public:
  EveryControl()
      : Window(0, 0, 80, 25, "Every control",
               kBorder | kSystemButton | kMinimizeButton | kMaximizeButton) {
    SetHelpTopic(1);
    auto* bar = AddMenuBar();
    bar->AddMenu(" ~Files ", {{" ~Notice ", [] { Windows().Open<Notice>("From the menu"); }},
                              {" ~Close ", [this] { Close(); }},
                              {" ~Off ", {}, false}});
    // Reads list_ through this when the item is chosen, so it may be set up before the list
    // exists. The last index follows the removals below.
    bar->AddItem(" ~Direct ", [this] { list_->Select(list_->Count() - 1); });

    Add<Label>(0, 0, "~Name");
    Add<InputLine>(6, 0, 20, 30, kUpperCase | kBlankToUnderscore);
    Add<InputLine>(28, 0, 10, 12, kPassword);
    Add<InputLine>(40, 0, 10, 10, kDigitsOnly);
    Add<InputLine>(52, 0, 10, 10, kReadOnly)->SetText("read only");
    auto* number = Add<IntegerField>(0, 1, 6, -50, 300);
    number->SetValue(12);
    Add<DateField>(8, 1, 8);
    Add<TimeField>(18, 1, 5);
    Add<InputLine>(25, 1, 4, 4)->SetMask({"AANN", "    "});
    Add<StaticText>(32, 1, 30, "Right aligned", Align::Right);

    auto* edit = Add<TextArea>(0, 3, 30, 5, 200, false);
    edit->SetText("one two three four five six seven eight nine ten\r\n\r\nend");
    Add<ScrollBar>(30, 3, 5, edit);
    auto* text = Add<TextArea>(32, 3, 20, 5, 4000, true);
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
    text->SetText(lines);
    // Asks for one place after the pick, so a pick at the very end of the text asks for an offset
    // beyond it.
    text->onPick = [text](size_t at) { text->SetCursorOffset(at + 1); };
    Add<ScrollBar>(52, 3, 5, text);

    list_ = Add<ListBox>(54, 3, 15, 5);
    for (int i = 0; i < 25; ++i) list_->AddItem("entry " + std::to_string(i));
    list_->onChoose = [](int i) {
      if (i % 3 == 0) Windows().Open<Notice>("Chosen " + std::to_string(i));
    };
    // Removes an entry while the list is still reporting the selection, which moves the later ones
    // down by one. Entry 20 exists only while there are at least 21, so the list shrinks from 25
    // to no fewer than 20.
    list_->onSelect = [this](int i) {
      if (i == 20) list_->RemoveItem(0);
    };
    Add<ScrollBar>(69, 3, 5, list_);

    icons_ = Add<IconArea>(0, 9, 66, 8, 5);
    IconPicture picture;
    for (int i = 0; i < 32 * 32; ++i) picture.pixels[i] = static_cast<uint8_t>(i % 16);
    for (int i = 0; i < 17; ++i) icons_->AddIcon(picture, "Icon " + std::to_string(i), i);
    // An odd number removes an icon during the open callback, so IconArea has to cope with losing
    // it before the call returns.
    icons_->onOpen = [this](int i) {
      if (i % 2) icons_->RemoveIcon(i);
    };
    Add<ScrollBar>(66, 9, 8, icons_);
    auto* view = Add<IconView>(68, 9, "View");
    view->SetPicture(picture);
    view->onPress = [] { Windows().Open<Notice>("Icon pressed"); };

    auto* group = Add<GroupFrame>(0, 18, 30, 4, "[PORT]");
    // The rows come out as 1, 2, 1 and the widths as 12, 13, 14, so the third button lies over the
    // first.
    for (int i = 0; i < 3; ++i)
      group->Add<RadioButton>(1, 1 + i % 2, 12 + i, "COM ~" + std::to_string(i + 1), i);
    auto* check = Add<CheckBox>(32, 18, 12, "~Locked");
    // A checked box hides the list. CheckScreen then aborts if the list still has the focus.
    check->onChange = [this](CheckBox& c) { list_->SetVisible(!c.Checked()); };

    auto* panel = Add<ScrollPanel>(46, 18, 18, 3, 8);
    // Eight fields in a panel 3 rows high, so five of them are out of view at a time.
    for (int i = 0; i < 8; ++i) panel->Add<InputLine>(0, i, 16, 16)->SetText(std::to_string(i));
    Add<ScrollBar>(64, 18, 3, panel);

    auto* cells = Add<CellView>(68, 14, 8, 4);
    cells->Put(0, 0, {'A', 0x1F});
    cells->SetCursor(1, 1, true);
    auto* editor = Add<TextEditor>(66, 18, 12, 4, 40);
    editor->SetText("a wrapped text\r\nof two lines");

    Add<Button>(0, 22, 8, "~Ok", [this] { Close(); });
    Add<Button>(10, 22, 10, "No~tice", [] { Windows().Open<Notice>("Button"); });
    Add<Button>(22, 22, 10, "~Disable", [this] { list_->SetEnabled(!list_->Enabled()); });
    Add<Button>(34, 22, 10, "~~Tilde", [this] { Post(NextFieldEvent); });
    Add<Button>(46, 22, 10, "~Busy", [] {
      SetBusy(true);
      SetBusy(false);
    });
    // Only 13 is refused. The field starts at 12, so the input has to change the number before it
    // can reach the refusal.
    number->onLeave = [number] { return number->Value() != 13; };  // a refusing field
  }

 private:
  ListBox* list_;
  IconArea* icons_;
};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  // Gives 0 once the input is spent, so an operation cut off in the middle still gets its
  // arguments without reading past the end.
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

// A byte picks an entry modulo the table's length, so adding or moving one changes what saved
// inputs do. The same holds for kCommands.
constexpr int kSpecialKeys[] = {
    key::kEsc,
    key::kBackspace,
    key::kTab,
    key::kShiftTab,
    key::kEnter,
    key::kSpace,
    key::kF1,
    key::kF2,
    key::kF5,
    key::kF6,
    key::kF10,
    KeyShiftF(6),
    key::kHome,
    key::kUp,
    key::kPageUp,
    key::kLeft,
    key::kRight,
    key::kEnd,
    key::kDown,
    key::kPageDown,
    key::kInsert,
    key::kDelete,
    key::kCtrlLeft,
    key::kCtrlRight,
    key::kCtrlHome,
    key::kCtrlEnd,
    key::kF12,
    0,
    -1,
};

constexpr int kCommands[] = {CloseEvent,        SelectEvent, HelpEvent, NextFieldEvent,
                             BringForwardEvent, ExitEvent,   10000};

// Unlike assert, this still stops the run when NDEBUG is defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Expects the events to have been run first, since a resize or a close may still be waiting in the
// queue. A hidden cursor may be anywhere.
void CheckScreen(TestScreen& ts) {
  const HeadlessDisplay& d = ts.Display();
  Check(ts.Windows().Frame().Columns() == d.Columns());
  Check(ts.Windows().Frame().Rows() == d.Rows());
  CursorState c = d.Cursor();
  if (c.visible) Check(c.col >= 0 && c.row >= 0 && c.col < d.Columns() && c.row < d.Rows());
  for (const auto& w : ts.Windows().Windows()) {
    Control* f = w->Focused();
    // A window without a focus is allowed; only a focus that is set has to meet the rules below.
    if (!f) continue;
    Check(f->Owner() == w.get());
    Check(f->Shown() && f->Focusable());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  // Declared before the screen, so it is destroyed after it: the screen is given its address.
  HelpSystem help;
  // Topic 1 is the one EveryControl sets as its help topic.
  help.Parse("@1 Every control\nHelp for the window\nwith two lines\n");
  TestScreen ts;
  ts.Windows().SetHelp(&help);
  // Opened first, so that EveryControl ends up in front of it.
  ts.Windows().Open<Behind>();
  ts.Windows().Open<EveryControl>();
  ts.Run();
  int reopened = 0;
  bool busy = false;
  // The step limit bounds the time a very long input can take.
  for (int steps = 0; in.More() && steps < 4000; ++steps) {
    uint8_t op = in.Byte();
    // The number of case labels sets how often an operation comes up: 3 in 13 for special keys and
    // for the mouse, 1 in 13 for a paste. A byte of 20 gives 7, a mouse action.
    switch (op % 13) {
      case 0:
      case 1:
      case 2:
        ts.Key(kSpecialKeys[in.Byte() % std::size(kSpecialKeys)]);
        break;
      case 3:
      case 4:
        ts.Key(in.Byte());
        break;
      case 5: {
        // Read in its own statement because C++ does not fix the order in which the operands of |
        // are evaluated. Bytes 0x00, 0x3B give 0x3B00.
        int low = in.Byte();
        ts.Key(low | in.Byte() << 8);
        break;
      }
      case 6:
        ts.Alt(static_cast<char>("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[in.Byte() % 36]));
        break;
      case 7:
      case 8:
      case 9: {
        auto action = static_cast<MouseAction>(in.Byte() % 7);
        // Columns run from -2 to 81 and rows from -2 to 26, so at 80 x 25 the mouse can miss the
        // screen on each side.
        int col = in.Byte() % 84 - 2;
        int row = in.Byte() % 29 - 2;
        ts.Mouse(action, col, row, static_cast<MouseButton>(in.Byte() % 4));
        break;
      }
      case 10: {
        // An odd byte goes back to 80 x 25; an even one takes 20 to 139 columns and 5 to 54 rows.
        uint8_t b = in.Byte();
        if (b & 1)
          ts.Display().Resize(80, 25);
        else
          ts.Display().Resize(20 + in.Byte() % 120, 5 + in.Byte() % 50);
        break;
      }
      case 11: {
        std::string pasted;
        // At most 23 characters, and fewer when the input ends: a paste is not filled up with
        // zeros.
        for (int n = in.Byte() % 24; n > 0 && in.More(); --n)
          pasted += static_cast<char>(in.Byte());
        ts.Paste(pasted);
        break;
      }
      default: {
        uint8_t b = in.Byte();
        const auto& windows = ts.Windows().Windows();
        if (b < 128) {
          Window* target = nullptr;
          if (!windows.empty() && (b & 1)) target = windows[in.Byte() % windows.size()].get();
          // Bit 0 of b asks for a target window, the bits above it choose the command, and bit 1
          // also chooses the queue end. So 6 posts NextFieldEvent at the head and 20 posts it at
          // the tail, both without a target.
          ts.Events().Post(kCommands[(b >> 1) % std::size(kCommands)], target,
                           (b & 2) ? QueueEnd::Head : QueueEnd::Tail);
        } else if (b < 192) {
          busy = !busy;
          SetBusy(busy);
        } else if (b < 224) {
          vt::ClockAdvance(b % 8);
        } else if (!windows.empty()) {
          ts.Windows().CycleWindows(b & 1);
        }
        break;
      }
    }
    ts.Run();
    CheckScreen(ts);
    // With no window left, the rest of the input would have little to act on. After three
    // reopenings it runs on an empty screen.
    if (ts.Windows().Count() == 0 && reopened < 3) {
      ++reopened;
      ts.Windows().Open<EveryControl>();
    }
  }
  // Busy is not set through ts, so a state left on could carry over into the next input.
  if (busy) SetBusy(false);
  return 0;
}
