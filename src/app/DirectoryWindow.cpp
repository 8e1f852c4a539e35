// "Vantrel(tm) Directory Specs": the five directories, each checked when left.
#include <cstring>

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

// Linux paths run longer than the 50 characters a drive path needed; the record holds 70,
// so a typed path may use 69 and keep room for its "/".
constexpr int kPathLength = 69;

// Pairs each of the five input lines with the Config buffer it edits, at the same index in fields_
// and targets_. The constructor fills the fields from Config, and typing changes only the fields:
// "~Ok" copies them back through Apply, while "~Cancel" closes the window and leaves Config as it
// was.
class DirectoryWindow : public ui::Window {
 public:
  DirectoryWindow()
      : ui::Window(12, CentreRow - 10, ScreenColumns - 20, std::max(CentreRow, 16),
                   "Vantrel(tm) Directory Specs",
                   ui::kBorder | ui::kMaximizeButton | ui::kMinimizeButton | ui::kSystemButton) {
    SetHelpTopic(7);
    struct Row {
      int row;
      const char* label;
      char* dir;
    } rows[] = {{1, " ~Vantrel Directory", Config.programDir},
                {3, "~Download Directory", Config.downloadDir},
                {5, "  ~Upload Directory", Config.uploadDir},
                {7, "    ~Work Directory", Config.workDir},
                {10, "    ~Icon Directory", Config.iconDir}};
    for (const Row& r : rows) {
      Add<ui::Label>(3, r.row, r.label);
      auto* field = Add<ui::InputLine>(22, r.row, 35, kPathLength);
      field->SetText(r.dir);
      field->onLeave = [field] { return CheckPath(field); };
      fields_[count_] = field;
      targets_[count_++] = r.dir;
      if (r.row == 7) Add<ui::StaticText>(22, 8, 30, "(Use a RAM Drive if available)");
    }
    Add<ui::Button>(18, 13, 8, "~Ok", [this] { Apply(); });
    // Without the skip, the leave check of a field holding a bad path would keep the focus there
    // and block the way out.
    Add<ui::Button>(35, 13, 8, "~Cancel", [this] { Close(); })->SetSkipsLeaveCheck(true);
    SetDefaultControl(fields_[0]);
  }

 private:
  void Apply() {
    for (int i = 0; i < count_; ++i) {
      // One limit, the size of programDir, cuts all five texts, so the other four buffers must be
      // at least as large.
      std::string text = fields_[i]->Text().substr(0, sizeof Config.programDir - 1);
      memcpy(targets_[i], text.c_str(), text.size() + 1);
    }
    Close();
  }

  // Five entries match the five rows of the constructor; a sixth row needs both arrays enlarged,
  // as count_ is not checked against them.
  ui::InputLine* fields_[5] = {};
  char* targets_[5] = {};
  int count_ = 0;
};

}  // namespace

// CheckPathText may rewrite its copy of the text. The field is updated before the verdict is
// looked at, so a rewritten path shows even when it is refused.
bool CheckPath(ui::InputLine* field) {
  std::string text = field->Text();
  bool valid = CheckPathText(&text);
  if (text != field->Text()) field->SetText(text);
  if (valid) return true;
  ShowNotice(40, "Invalid Path!", "You have entered an invalid drive or",
             "path.  Please try again.");
  return false;
}

void DirectoryWindowOpen() {
  WindowRegistryOpen<DirectoryWindow>(kDirectorySlot, SlotTaken::BringForward);
}
