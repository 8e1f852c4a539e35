// The three small windows of "Read Messages": the number range (with the host's own
// range in its prompt), the user name and the search text.
#include <algorithm>
#include <string>

#include "messages/MessageReadCommand.h"
#include "messages/MessageReadWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "services/BusyPointer.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"

// Sizes are those of the text display: one cell wider than the graphics display's.
namespace {

struct DialogLayout {
  int slot;
  int width;
  const char* title;
  std::string prompt;
  int fieldCol, fieldWidth;
  size_t maxLength;
  int cancelCol;
  bool staysOnOk = false;  // "~Ok" leaves it open (the next window closes it)
};

// A prompt, one field, "~Ok" and "~Cancel"; the answer goes to `done` while "Read
// Messages" is still open.
class ReadDialog : public ui::Window {
 public:
  ReadDialog(const DialogLayout& l, std::string* value, std::function<void(bool)> done)
      : ui::Window(CentreColumn - l.width / 2, CentreRow - 4, l.width, 8, l.title, ui::kBorder),
        value_(value),
        done_(std::move(done)),
        staysOnOk_(l.staysOnOk) {
    Add<ui::StaticText>(1, 1, static_cast<int>(l.prompt.size()), l.prompt);
    field_ = Add<ui::InputLine>(l.fieldCol, 1, l.fieldWidth, static_cast<int>(l.maxLength));
    field_->SetText(*value);
    Add<ui::Button>(8, 4, 6, "~Ok", [this] { Answer(true); });
    auto* cancel = Add<ui::Button>(l.cancelCol, 4, 10, "~Cancel", [this] { Answer(false); });
    cancel->SetSkipsLeaveCheck(true);
    SetDefaultControl(field_);
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsKey(ui::key::kEsc)) {
      Answer(false);
      return true;
    }
    return ui::Window::HandleEvent(ev);
  }

 private:
  void Answer(bool ok) {
    if (ok) *value_ = field_->Text();
    std::function<void(bool)> done = done_;
    if (!ok || !staysOnOk_) Close();
    if (WindowRegistry[kReadMessagesSlot] && done) done(ok);
  }

  std::string* value_;
  std::function<void(bool)> done_;
  bool staysOnOk_;
  ui::InputLine* field_;
};

ReadDialog* OpenDialog(const DialogLayout& l, std::string* value, std::function<void(bool)> done) {
  return WindowRegistryOpen<ReadDialog>(l.slot, SlotTaken::BringForward, l, value, std::move(done));
}

// The host's range of message numbers: "R", its question 584 (whose text is the range),
// answered later by declining it.
std::string HostRange() {
  HostSendCommand("R");
  return HostAwaitPrompt(kMessageNumberPrompt);
}

}  // namespace

void ReadNumberOpen(ReadSelection* selection, std::function<void(bool)> done) {
  if (WindowRegistry[kMessageNumberSlot]) {
    ui::Windows().BringToFront(WindowRegistry[kMessageNumberSlot]);
    return;
  }
  ui::Window* popup = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 41, 4, "Please wait...");
  SetBusyPointer(true);
  const std::string range = HostRange();
  HostPopupClose(popup);
  DialogLayout l{kMessageNumberSlot,
                 71,
                 "Message number",
                 "Enter message number range to read (" + range + "): ",
                 0,
                 10,
                 kReadRangeLength,
                 52};
  // The field follows the prompt, inside the window however long the host's range is.
  l.fieldCol = std::min(1 + static_cast<int>(l.prompt.size()), l.width - 2 - l.fieldWidth);
  l.prompt.resize(std::min<size_t>(l.prompt.size(), static_cast<size_t>(l.fieldCol - 1)));
  OpenDialog(l, &selection->range, std::move(done));
  HostAwaitPrompt(kMainPrompt);
  SetBusyPointer(false);
}

void ReadUserNameOpen(ReadSelection* selection, std::function<void(bool)> done) {
  OpenDialog({kReadUserNameSlot, 51, "User name information", "User's name:  ", 15, 27,
              kReadUserNameLength, 27},
             &selection->userName, std::move(done));
}

void ReadTextSearchOpen(ReadSelection* selection, std::function<void(bool)> done) {
  // Its "~Ok" asks for the range next; the range's "~Ok" ends both, its "~Cancel" comes
  // back here.
  auto onAnswer = [selection, done](bool ok) {
    if (!ok) {
      if (done) done(false);
      return;
    }
    ReadNumberOpen(selection, [done](bool rangeOk) {
      if (!rangeOk) return;
      WindowRegistryClose(kReadTextSearchSlot);
      if (done) done(true);
    });
  };
  OpenDialog({kReadTextSearchSlot, 51, "Text search information", "Text to search for:  ", 22, 26,
              kReadSearchLength, 27, true},
             &selection->searchText, onAnswer);
}
