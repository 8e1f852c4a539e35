// "Vantrel(tm) Modem Configuration": the modem strings and dialling options.
#include <cstring>
#include <vector>

#include "app/SetupWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"

namespace {

// Ties one labelled input to a character array inside Config. field points into that record, not
// at a copy, so whatever is later written through it changes the configuration in memory.
struct TextRow {
  const char* label;
  char* field;
  size_t size;  // bytes of the record's field
  int width;
  bool upper;
};

class ModemWindow : public ui::Window {
 public:
  ModemWindow()
      : ui::Window(0, 0, CentreColumn + 10, CentreRow + 12, "Vantrel(tm) Modem Configuration",
                   ui::kBorder | ui::kMaximizeButton | ui::kMinimizeButton | ui::kSystemButton) {
    SetHelpTopic(6);
    Add<ui::Label>(5, 1, "Special Chars: ^ CTRL Char Prefix");
    Add<ui::Label>(5, 2, "               ~~ Pause 1/2 Second");
    const TextRow upper[] = {
        {"  ~Initialization", Config.initString, sizeof Config.initString, 25, true},
        {"  Def. ~Baud Rate", Config.defaultBaudText, sizeof Config.defaultBaudText, 7, true},
        {"   MNP O~N String", Config.mnpOnString, sizeof Config.mnpOnString, 20, false},
        {"  MNP O~FF String", Config.mnpOffString, sizeof Config.mnpOffString, 20, false},
        {"  Connec~t String", Config.connectString, sizeof Config.connectString, 20, true},
        {"   ~Hangup String", Config.hangupString, sizeof Config.hangupString, 20, true},
        {"Recycle String ~1", Config.recycleString1, sizeof Config.recycleString1, 20, true},
        {"Recycle String ~2", Config.recycleString2, sizeof Config.recycleString2, 20, true},
        {"Recycle String ~3", Config.recycleString3, sizeof Config.recycleString3, 20, true},
        {"Recycle String ~4", Config.recycleString4, sizeof Config.recycleString4, 20, true},
    };
    // The counter runs on through both tables and the two numbers: the first table fills rows 4 to
    // 13, the delays 14 and 15, the second table 16 to 18. The check boxes stand at a fixed row
    // 19, so one more entry would land on them unless they and the buttons move down.
    int row = 4;
    for (const TextRow& r : upper) AddText(row++, r);
    // Highlights moved off T, R and O, which Connec~t, CTS/~RTS and ~Ok hold.
    timeout_ = AddNumber(row++, "   Ti~meout Delay", Config.timeoutDelay);
    recycle_ = AddNumber(row++, "   R~ecycle Delay", Config.recycleDelay);
    const TextRow lower[] = {
        {"    ~Abort String", Config.abortString, sizeof Config.abortString, 20, true},
        {"Dial Cmd. Prefix ", Config.dialPrefix, sizeof Config.dialPrefix, 20, true},
        {"Dial Cmd. Suffix ", Config.dialSuffix, sizeof Config.dialSuffix, 20, true},
    };
    for (const TextRow& r : lower) AddText(row++, r);
    locked_ = Add<CheckItem>(2, 19, 18, " Locked ~Port?", Config.lockedPort != 0);
    ctsRts_ = Add<CheckItem>(2, 20, 18, " Use CTS/~RTS?", Config.useCtsRts != 0);
    // The record stores the opposite of what the box says: 0 in zmodemAutoStartOff marks the box,
    // and OnDestroyed turns it round again when storing.
    zmodemAuto_ =
        Add<CheckItem>(22, 19, 21, " ~Zmodem auto-start?", Config.zmodemAutoStartOff == 0);
    Add<ui::Button>(CentreColumn - 20, 21, 8, "~Ok", [this] { Apply(); });
    Add<ui::Button>(CentreColumn - 10, 21, 8, "~Cancel", [this] {
      // Must be set before Close, because OnDestroyed looks at it to decide whether the check
      // boxes are stored.
      cancelled_ = true;
      Close();
    })->SetSkipsLeaveCheck(true);
    // The first field is the initialization string. front() needs at least one entry, so this has
    // to follow the AddText calls.
    SetDefaultControl(fields_.front().input);
  }

 private:
  struct Field {
    ui::InputLine* input;
    char* target;
    size_t size;
  };

  // Shows the record's text in a new input and remembers input, target and size together, so that
  // Apply can write the text back without knowing which setting it is.
  void AddText(int row, const TextRow& r) {
    Add<ui::Label>(1, row, r.label);
    // One byte of the field is kept for the terminator, so an array of 21 bytes takes 20
    // characters. The visible width is separate from this limit.
    int length = static_cast<int>(r.size) - 1;
    auto* input = Add<ui::InputLine>(18, row, r.width, length, r.upper ? ui::kUpperCase : 0u);
    // strnlen stops at the field's size, so a record whose field is full and has no terminator is
    // not read past its end.
    input->SetText(std::string(r.field, strnlen(r.field, r.size)));
    fields_.push_back({input, r.field, r.size});
  }

  ui::IntegerField* AddNumber(int row, const char* label, uint8_t value) {
    Add<ui::Label>(1, row, label);
    // The range 0 to 255 is that of the uint8_t in the record, so the cast in Apply loses nothing.
    auto* field = Add<ui::IntegerField>(18, row, 3, 0, 255);
    field->SetValue(value);
    return field;
  }

  // Stores the texts and the two delays, which reach Config only through ~Ok. The check boxes are
  // left to OnDestroyed.
  void Apply() {
    for (const Field& f : fields_) {
      // Only the text and its terminator: the bytes behind stay as they lie.
      std::string text = f.input->Text().substr(0, f.size - 1);
      // The cut above leaves at most size - 1 characters, so with the terminator the copy fits:
      // for a field of 8 bytes, a text of 10 characters is cut to 7 and 8 bytes are written.
      memcpy(f.target, text.c_str(), text.size() + 1);
    }
    Config.timeoutDelay = static_cast<uint8_t>(timeout_->Value());
    Config.recycleDelay = static_cast<uint8_t>(recycle_->Value());
    Close();
  }

  // The check boxes count however the window closes (a save closes it too), except
  // after "~Cancel", which undoes what the window changed.
  void OnDestroyed() override {
    if (cancelled_) return;
    Config.lockedPort = locked_->Marked() ? 1 : 0;
    Config.useCtsRts = ctsRts_->Marked() ? 1 : 0;
    Config.zmodemAutoStartOff = zmodemAuto_->Marked() ? 0 : 1;
  }

  std::vector<Field> fields_;
  ui::IntegerField* timeout_;
  ui::IntegerField* recycle_;
  // OnDestroyed still reads these three boxes, so the controls must exist until it has run.
  CheckItem* locked_;
  CheckItem* ctsRts_;
  CheckItem* zmodemAuto_;
  bool cancelled_ = false;
};

}  // namespace

void ModemWindowOpen() {
  WindowRegistryOpen<ModemWindow>(kModemSlot, SlotTaken::BringForward);
}
