#include "transfer/UploadList.h"

#include <algorithm>

#include "platform/dos/Dos.h"
#include "serial/Serial.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostWait.h"
#include "transfer/FileAllocationWindow.h"

namespace {

constexpr const char* kNone = "(None)";

// The selector's place: below the list's buttons where the screen has the rows for it.
int SelectorTop() {
  return std::max(-3, std::min(12, ScreenRows - 22));
}

// The host sees activity while the user chooses files, but never inside a transfer's
// stream, in the middle of a description or outside the front-end dialogue.
void KeepHostAwake() {
  if (TerminalModeActive || WindowRegistry[kTransferSlot] ||
      WindowRegistry[kUploadDescriptionSlot] || !HostLineUp()) {
    return;
  }
  SerialPutChar(kIdleByte);
  SerialDrain();
}

}  // namespace

FileSelectorWindow* AddFilesSelector = nullptr;

std::string UploadEntryPath(const std::string& directory, const std::string& name) {
  // A full path typed into the selector's field stands by itself.
  if (!name.empty() && name[0] == '/') return name;
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

UploadListWindow::UploadListWindow()
    : Window(0, ScreenRows - 14, ScreenColumns, 14, "Files to upload",
             ui::kBorder | ui::kMaximizeButton | ui::kMinimizeButton | ui::kSystemButton),
      directory_(vt::DosCurrentDirectory()) {
  list_ = Add<ui::ListBox>(0, 1, 66, 10);
  Add<ui::ScrollBar>(66, 1, 10, list_);
  list_->onChoose = [this](int i) { Inform(i); };
  auto* add = Add<ui::Button>(69, 3, 8, "~Add", [this] { OpenSelector(); });
  Add<ui::Button>(69, 5, 8, "~Cancel", [this] { Close(); })->SetSkipsLeaveCheck(true);
  Show();
  SetDefaultControl(add);
}

UploadListWindow::~UploadListWindow() = default;

// The selector lives only as long as the list.
void UploadListWindow::OnDestroyed() {
  if (AddFilesSelector && ui::Windows().Contains(AddFilesSelector)) {
    ui::Windows().Close(AddFilesSelector);
  }
}

bool UploadListWindow::HandleEvent(const ui::Event& ev) {
  KeepHostAwake();
  if (ev.IsCommand(FileChosenEvent)) {
    TakeChosen();
    return true;
  }
  if (ev.IsCommand(kUploadDeleteEvent)) {
    RemoveEntry(list_->Selected());
    return true;
  }
  return Window::HandleEvent(ev);
}

void UploadListWindow::Show() {
  const int selected = list_->Selected();
  list_->SetItems(entries_.empty() ? std::vector<std::string>{kNone} : entries_);
  list_->Select(std::max(0, selected));
}

bool UploadListWindow::AddEntry(const std::string& path) {
  if (!FileAllocationValid(path)) {
    ShowNotice(48, "Invalid filename", "That file cannot be read, or it is read-only.",
               "Please choose another file.");
    return false;
  }
  entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), path), path);
  Show();
  return true;
}

void UploadListWindow::RemoveEntry(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  entries_.erase(entries_.begin() + index);
  Show();
}

bool UploadListWindow::First(std::string* entry) {
  if (entries_.empty()) return false;
  *entry = sending_ = entries_.front();
  return true;
}

// The entry that was sent leaves, wherever it stands now: the user may have added or
// deleted entries while it was on its way.
bool UploadListWindow::Next(std::string* entry) {
  const auto sent = std::find(entries_.begin(), entries_.end(), sending_);
  if (sent != entries_.end()) entries_.erase(sent);
  sending_.clear();
  Show();
  return First(entry);
}

void UploadListWindow::OpenSelector() {
  if (AddFilesSelector && ui::Windows().Contains(AddFilesSelector)) {
    ui::Windows().BringToFront(AddFilesSelector);
    return;
  }
  AddFilesSelector = FileSelector(15, SelectorTop(), directory_.c_str(), specification_.c_str(),
                                  "Add Files", chosen_);
  AddFilesSelector->WhenDestroyed([] { AddFilesSelector = nullptr; });
}

void UploadListWindow::TakeChosen() {
  const FileSelection chosen = *chosen_;
  // Kept whole: a directory cut to a field's length would be another one.
  directory_ = chosen.directory;
  // A pattern accepted in the field is the new specification: the selector comes back
  // listing what it matches.
  if (chosen.name.find_first_of("*?") != std::string::npos) {
    specification_ = chosen.name;
    OpenSelector();
    return;
  }
  AddEntry(UploadEntryPath(chosen.directory, chosen.name));
}

void UploadListWindow::Inform(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  UploadInformationOpen(entries_[index]);
}

UploadListWindow* UploadList() {
  return dynamic_cast<UploadListWindow*>(WindowRegistry[kUploadListSlot]);
}

void UploadListOpen() {
  WindowRegistryOpen<UploadListWindow>(kUploadListSlot, SlotTaken::BringForward);
}
