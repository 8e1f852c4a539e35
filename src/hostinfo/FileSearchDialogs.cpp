// The first dialogs of the file functions: the text search, the locate dialog and the
// new files scan; each builds the command prefix for "File Directories".
#include <string>

#include "hostinfo/HostInfo.h"
#include "hostinfo/ListingChoice.h"
#include "hostinfo/ListingCommands.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/StaticText.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"

namespace {

// Describes one search dialog as data, so that SearchDialog can serve all three. `letter` is also
// the switch for behaviour: 'N' turns on the date checks, and 'Z' insists on some text.
struct SearchKind {
  int slot;
  // A negative row places the dialog relative to the screen's centre; otherwise it is the window's
  // top row, as the 2 of kNewFiles.
  int row;
  const char* title;
  const char* line1;
  const char* line2;  // may be empty
  const char* label;
  int fieldCol, fieldWidth, fieldLength;
  const char* initial;
  char letter;
};

constexpr SearchKind kTextSearch = {kTextSearchSlot,
                                    -1,
                                    "File Directories",
                                    "Enter text to search for in all file names",
                                    "and descriptions.",
                                    "Text to search for:",
                                    23,
                                    20,
                                    100,
                                    "",
                                    'Z'};
constexpr SearchKind kLocate = {kLocateSlot,
                                -1,
                                "File Directories",
                                "Enter text to search for in all file names",
                                "",
                                "File to locate:",
                                21,
                                20,
                                100,
                                "",
                                'L'};
constexpr SearchKind kNewFiles = {kNewFilesSlot,
                                  2,
                                  "New File Scan",
                                  "Enter the earliest date you wish to list in",
                                  "the files.  S for Since last call.",
                                  "Date to search after (MMDDYY):",
                                  33,
                                  8,
                                  7,
                                  "S",
                                  'N'};

// Collects one text, turns it into a command prefix and hands that to the "File Directories"
// choice. The dialog does not talk to the host itself.
class SearchDialog : public ui::Window {
 public:
  explicit SearchDialog(const SearchKind& kind)
      : ui::Window(CentreColumn - 25, kind.row < 0 ? CentreRow - 5 : kind.row, 50, 10, kind.title,
                   ui::kBorder),
        kind_(kind) {
    Add<ui::StaticText>(1, 1, 47, kind.line1);
    if (*kind.line2) Add<ui::StaticText>(1, 2, 47, kind.line2);
    Add<ui::StaticText>(1, 4, kind.fieldCol - 2, kind.label);
    field_ = Add<ui::InputLine>(kind.fieldCol, 4, kind.fieldWidth, kind.fieldLength);
    field_->SetText(kind.initial);
    if (kind.letter == 'N') {
      // Returning false refuses to let the field go, so a bad date is reported as soon as the user
      // tries to move on. The other two kinds have no such check.
      field_->onLeave = [this] {
        if (NewFilesDateValid(field_->Text())) return true;
        ShowNotice(40, "Invalid Date", "The date needs to be in the format",
                   "of MMDDYY.  Please try again.");
        return false;
      };
    }
    Add<ui::Button>(10, 6, 4, "~Ok", [this] { Ok(); });
    auto* cancel = Add<ui::Button>(35, 6, 8, "~Cancel", [this] { Close(); });
    // Without this, a bad date would block the way to Cancel too, and the user could not leave the
    // dialog without first correcting it.
    cancel->SetSkipsLeaveCheck(true);
    SetDefaultControl(field_);
  }

 private:
  void Ok() {
    const std::string& text = field_->Text();
    std::string prefix;
    if (kind_.letter == 'N') {
      // The date is checked again before it is used, this time without a notice, as the field's
      // onLeave shows one.
      if (!NewFilesDateValid(text)) return;
      prefix = NewFilesPrefix(text);
    } else {
      // An empty prefix means there is nothing to search for. With 'Z' the user is told so; with
      // 'L' the dialog just stays as it is, since the last line skips an empty prefix.
      prefix = SearchPrefix(kind_.letter, text);
      if (prefix.empty() && kind_.letter == 'Z') {
        ShowNotice(40, "Invalid Text", "Please enter the text that you wish", "to search for.");
        return;
      }
    }
    // The dialog is not closed here, so it stays behind the choice with its text.
    if (!prefix.empty()) ListingChoiceOpen(kFileDirectoriesKind, prefix);
  }

  // A reference, not a copy: the kind must outlive the dialog. The three constants above do, as
  // they last for the whole program.
  const SearchKind& kind_;
  ui::InputLine* field_;
};

// One slot per kind, so a text search and a new file scan can be open together, while a second
// request for the same kind brings the first forward.
void SearchOpen(const SearchKind& kind) {
  WindowRegistryOpen<SearchDialog>(kind.slot, SlotTaken::BringForward, kind);
}

}  // namespace

void FileListingOpen(char command) {
  switch (command) {
    case 'Z':
      SearchOpen(kTextSearch);
      break;
    case 'L':
      SearchOpen(kLocate);
      break;
    case 'N':
      SearchOpen(kNewFiles);
      break;
    default:
      // A letter other than the three needs no text, so the directory choice opens directly with
      // "F" as its prefix.
      ListingChoiceOpen(kFileDirectoriesKind, "F");
      break;
  }
}

void BulletinsOpen() {
  ListingChoiceOpen(kBulletinListingKind, "B");
}
