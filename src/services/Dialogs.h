// Small windows many subsystems share: the error window with its four fillers, the
// centred notice, the "Are you sure?" box and the file selector.
//
// Each operation builds its window, adds it to the window manager (so it shows in front)
// and returns it; the window manager owns it. The error window is also stored in slot 6,
// replacing the reference to an earlier one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Choice.h"
#include "platform/ui/GroupFrame.h"
#include "platform/ui/Window.h"
#include "services/ProgramEvents.h"

namespace ui {
class InputLine;
class ListBox;
class StaticText;
}  // namespace ui

// The events these windows deliver (NoticeAckEvent, ConfirmNoEvent, ConfirmYesEvent,
// FileChosenEvent, SelectCancelledEvent) are in ProgramEvents.h.

// Kinds of the error window's headline.
constexpr int ErrorKindOpen = 0;    // "Error opening file!"
constexpr int ErrorKindMemory = 1;  // "Out of Memory!"
constexpr int ErrorKindRead = 2;    // "Error reading file!"

// "An error has occurred!" with the kind's headline (no text for an unknown kind).
ui::Window* ShowError(int kind);
// As ShowError, with a second line: kind 1 "Memory wanted:  %d bytes out of %U" (n and
// the free memory), kind 2 "Read %d characters" (n).
ui::Window* ShowErrorCount(int kind, long n);
// The text as the only line; 60 characters or more are cut to the first 58.
ui::Window* ShowMessage(const char* text);
// The kind's headline with the file name below; a kind other than 0-2 gives only "~Ok".
ui::Window* ShowFileError(int kind, const char* fileName);

// A notice w + 2 columns wide with two centred lines (line2 may be nullptr) and "~Ok",
// which delivers NoticeAckEvent to the window that is in front once the notice closed.
ui::Window* ShowNotice(int width, const char* title, const char* line1,
                       const char* line2 = nullptr);

// "Are you sure?" with "~Yes" (ConfirmYesEvent) and "~No" (ConfirmNoEvent, the default).
ui::Window* ConfirmBox(const char* title);

// What a file selector chose. The caller hands the selector a place of its own, filled
// before FileChosenEvent is posted, and reads it while handling that event (the selector
// itself has closed by then); shared, so a caller that went first leaves nothing
// dangling.
struct FileSelection {
  std::string directory;  // ends in "/"
  std::string name;       // as chosen: a list entry or the pattern field's text
};

class FileSelectorWindow : public ui::Window {
 public:
  FileSelectorWindow(int left, int top, const char* directory, const char* specification,
                     const char* title, std::shared_ptr<FileSelection> result);
  const std::string& Directory() const { return directory_; }
  std::string Name() const;

 private:
  void Fill();
  void Enter(const std::string& entry);
  void Choose(const std::string& name);
  void Finish(int event);

  std::string directory_;
  std::shared_ptr<FileSelection> result_;
  ui::InputLine* spec_;
  ui::StaticText* shown_;
  ui::ListBox* files_;
  ui::ListBox* dirs_;
};
// The "Select a file" window at (left + 3, top + 3), 44 x 19, listing `directory` (nullptr:
// the current directory) filtered by `specification` (nullptr: "*.*"; matched without
// regard to case). `title` replaces "Select a file" for callers that name it otherwise.
// The choice goes to `result`, then FileChosenEvent to the window in front.
FileSelectorWindow* FileSelector(int left, int top, const char* directory,
                                 const char* specification, const char* title,
                                 std::shared_ptr<FileSelection> result);

// The screen texts of the error window, for the window and its tests.
struct ErrorTexts {
  std::string headline;
  std::string second;
};
ErrorTexts ErrorTextsFor(int kind, const char* second);

// A radio item: a label, a 16-bit value, the selected mark and an optional callback run
// when the user chooses it. It tells its group (the RadioGroup it was added to) its value.
class RadioItem : public ui::RadioButton {
 public:
  RadioItem(int col, int row, int width, std::string text, uint16_t value,
            std::function<void(RadioItem&)> chosen = {});
  uint16_t ItemValue() const { return static_cast<uint16_t>(Value()); }
};

// A framed child area with its title on the frame ("[PORT]"); it remembers the value of
// its last chosen item, and Up/Down move between its items.
class RadioGroup : public ui::GroupFrame {
 public:
  RadioGroup(int col, int row, int width, int height, std::string title);
  // Chooses the item of that value as a click would (its callback runs).
  bool Choose(uint16_t value) { return SelectValue(value); }
};

// A check item "[ ]" / "[X]": choosing it toggles the mark and runs the callback; its
// window reads Marked() directly.
class CheckItem : public ui::CheckBox {
 public:
  CheckItem(int col, int row, int width, std::string text, bool marked,
            std::function<void(CheckItem&)> changed = {});
  bool Marked() const { return Checked(); }
};
