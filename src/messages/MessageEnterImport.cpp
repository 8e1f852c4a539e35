// "Import text": a text file appended to the message, its name typed or picked from the
// file selector ("Files List"). File names keep the case typed: the file system tells
// cases apart.
#include <fstream>
#include <memory>
#include <string>

#include "messages/MessageEnterInternal.h"
#include "messages/MessageEnterText.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/TextEditor.h"
#include "serial/Serial.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"

namespace {

constexpr uint32_t kKeepAliveTicks = 18;
// The most of a file that is read; the editor then keeps what fits its limit.
constexpr size_t kImportLimit = 65534;

class ImportTextWindow : public ui::Window {
 public:
  ImportTextWindow()
      : ui::Window(CentreColumn - 30, CentreRow - 5, 60, 10, "Import text",
                   ui::kBorder | ui::kSystemButton) {
    Add<ui::StaticText>(1, 1, 19, "Filename to read:  ");
    name_ = Add<ui::InputLine>(20, 1, 35, 66);
    Add<ui::Button>(8, 4, 4, "~Ok", [this] { Ok(); });
    Add<ui::Button>(24, 4, 12, "~List files", [this] { List(); })->SetSkipsLeaveCheck(true);
    Add<ui::Button>(47, 4, 8, "~Cancel", [this] { Close(); })->SetSkipsLeaveCheck(true);
    SetDefaultControl(name_);
  }

  bool HandleEvent(const ui::Event& ev) override {
    // The host is kept awake while the user looks for a file.
    if (HostCheckCarrier()) {
      SerialPutChar(kIdleByte);
      SerialDrain();
    }
    if (ev.IsCommand(kImportKeepAliveEvent)) {
      PostAfter(kImportKeepAliveEvent, kKeepAliveTicks);
      return true;
    }
    if (ev.IsCommand(FileChosenEvent)) {
      directory_ = chosen_->directory;
      const std::string chosen = chosen_->name;
      if (chosen.find_first_of("*?") != std::string::npos) {
        pattern_ = chosen;
      } else {
        name_->SetText(directory_ + chosen);
      }
      return true;
    }
    if (ev.IsCommand(SelectCancelledEvent)) return true;
    return ui::Window::HandleEvent(ev);
  }

 private:
  void List() {
    FileSelector(Col(), Row(), directory_.empty() ? nullptr : directory_.c_str(), pattern_.c_str(),
                 "Files List", chosen_);
  }

  void Ok() {
    const std::string path = name_->Text();
    if (!path.empty() && FileExists(path.c_str())) Append(path);
    Close();
  }

  void Append(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      ShowError(ErrorKindOpen);
      return;
    }
    std::string bytes(kImportLimit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::streamsize got = in.gcount();
    if (in.bad() || (!in && !in.eof())) {
      ShowErrorCount(ErrorKindRead, static_cast<long>(got));
      return;
    }
    bytes.resize(static_cast<size_t>(got));
    if (ui::TextEditor* editor = EnterMessageEditor()) {
      editor->Append(MessageCleanText(bytes));
      editor->SetCursorOffset(editor->Text().size());
    }
  }

  ui::InputLine* name_;
  std::string directory_;  // empty: the current directory
  std::string pattern_ = "*.*";
  std::shared_ptr<FileSelection> chosen_ = std::make_shared<FileSelection>();
};

}  // namespace

void ImportTextOpen() {
  auto* w = WindowRegistryOpen<ImportTextWindow>(kImportTextSlot, SlotTaken::BringForward);
  if (w) w->PostAfter(kImportKeepAliveEvent, kKeepAliveTicks);
}
