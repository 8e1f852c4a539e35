// "Select a file": a specification field, the files that match it and the directories
// to move through. There are no drive entries; " .. " stops at "/".
#include <algorithm>
#include <cctype>

#include "platform/dos/Dos.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StaticText.h"
#include "services/BusyPointer.h"
#include "services/Dialogs.h"

namespace {
constexpr const char* kNone = "(None)";
// Fill puts this label first in the directory list and Enter compares against it, so both rely on
// the same text.
constexpr const char* kParent = " .. ";
}  // namespace

FileSelectorWindow::FileSelectorWindow(int left, int top, const char* directory,
                                       const char* specification, const char* title,
                                       std::shared_ptr<FileSelection> result)
    : ui::Window(left + 3, top + 3, 44, 19, title ? title : "Select a file"),
      result_(std::move(result)) {
  // A null or empty directory falls back to the current one. The slash added next lets file names
  // and patterns be appended directly.
  directory_ = directory != nullptr && *directory ? directory : vt::DosCurrentDirectory();
  if (directory_.back() != '/') directory_ += '/';
  Add<ui::Label>(2, 1, "~File specification:");
  spec_ = Add<ui::InputLine>(21, 1, 15, 256);
  spec_->SetText(specification != nullptr && *specification ? specification : "*.*");
  // Leaving the field lists the files again, so an edited specification takes effect without a
  // separate command.
  spec_->onLeave = [this] {
    Fill();
    return true;
  };
  Add<ui::StaticText>(2, 2, 10, "Directory:");
  shown_ = Add<ui::StaticText>(4, 3, 38, "");
  Add<ui::StaticText>(2, 4, 6, "Files:");
  files_ = Add<ui::ListBox>(2, 5, 15, 8);
  Add<ui::ScrollBar>(17, 5, 8, files_);
  Add<ui::StaticText>(21, 4, 12, "Directories:");
  dirs_ = Add<ui::ListBox>(21, 5, 15, 8);
  Add<ui::ScrollBar>(36, 5, 8, dirs_);
  files_->onChoose = [this](int i) {
    // The placeholder for an empty list is an ordinary item, so it is filtered out here and cannot
    // be returned as a file name.
    if (i >= 0 && files_->Item(i) != kNone) Choose(files_->Item(i));
  };
  dirs_->onChoose = [this](int i) {
    if (i >= 0) Enter(dirs_->Item(i));
  };
  Add<ui::Button>(13, 15, 8, "~Accept", [this] { Choose(spec_->Text()); });
  Add<ui::Button>(23, 15, 8, "~Cancel", [this] {
    Finish(SelectCancelledEvent);
  })->SetSkipsLeaveCheck(true);
  // Fill writes to the path text and both lists, so it runs only after these controls exist.
  Fill();
  SetDefaultControl(spec_);
}

namespace {

// The program's own files (settings, the phone book with its passwords, work files) are
// nothing to upload or import, and are not offered.
bool IsProgramFile(const std::string& name) {
  std::string upper;
  // Folding to upper case hides "vantrel.cfg" as well as "VANTREL.CFG". The unsigned cast keeps
  // bytes above 127 valid for toupper.
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.rfind("VANTREL.", 0) == 0) return true;
  return upper.find(".$$$") != std::string::npos;
}

}  // namespace

std::string FileSelectorWindow::Name() const {
  return spec_->Text();
}

void FileSelectorWindow::Fill() {
  // Only 38 columns are free, so a longer path loses its beginning and keeps the end, which names
  // the current directory.
  std::string text =
      directory_.size() > 38 ? directory_.substr(directory_.size() - 38) : directory_;
  shown_->SetText(text);
  std::vector<std::string> files, dirs{kParent};
  vt::DosFindData found;
  // Directories are searched with "*" rather than the specification; otherwise "*.txt" would hide
  // the folders to move through.
  std::string all = directory_ + "*";
  for (int r = vt::DosFindFirst(all.c_str(), vt::DosAttrDirectory, &found); r == 0;
       r = vt::DosFindNext(&found)) {
    // Asking for directories does not exclude plain files from the results, so those are skipped.
    if (!(found.attributes & vt::DosAttrDirectory)) continue;
    dirs.push_back(found.name);
  }
  std::string pattern = directory_ + spec_->Text();
  for (int r = vt::DosFindFirst(pattern.c_str(), 0, &found); r == 0; r = vt::DosFindNext(&found)) {
    if (!IsProgramFile(found.name)) files.push_back(found.name);
  }
  if (files.empty()) files.push_back(kNone);
  files_->SetItems(files);
  dirs_->SetItems(dirs);
}

void FileSelectorWindow::Enter(const std::string& entry) {
  if (entry == kParent) {
    if (directory_.size() > 1) {
      // The search starts before the closing slash: for "/work/files/" it begins at index 10,
      // finds the slash at 5 and leaves "/work/". The size test above keeps "/" as it is.
      size_t cut = directory_.find_last_of('/', directory_.size() - 2);
      directory_ = cut == std::string::npos ? "/" : directory_.substr(0, cut + 1);
    }
  } else {
    directory_ += entry + "/";
  }
  Fill();
}

void FileSelectorWindow::Choose(const std::string& name) {
  // Both a list choice and the Accept button end here. The name is passed on as it stands, so
  // accepting an untouched field hands the caller "*.*".
  spec_->SetText(name);
  if (result_) *result_ = {directory_, name};
  Finish(FileChosenEvent);
}

// The answer goes to the window that will be in front once the selector has closed.
void FileSelectorWindow::Finish(int event) {
  // With no target named, the receiver is settled when the event is delivered, and the head of the
  // queue puts it before events already waiting.
  ui::Events().Post(event, nullptr, ui::QueueEnd::Head);
  Close();
}

FileSelectorWindow* FileSelector(int left, int top, const char* directory,
                                 const char* specification, const char* title,
                                 std::shared_ptr<FileSelection> result) {
  SetBusyPointer(true);
  auto owned = std::make_unique<FileSelectorWindow>(left, top, directory, specification, title,
                                                    std::move(result));
  // The plain pointer is taken before ownership moves to the window manager; it is valid only
  // while the window is open.
  FileSelectorWindow* window = owned.get();
  ui::Windows().Add(std::move(owned));
  SetBusyPointer(false);
  return window;
}
