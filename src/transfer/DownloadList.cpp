// "Files to download" and its confirmation ("Download file?" / "Remove file?").
#include <algorithm>
#include <cctype>

#include "platform/ui/Ui.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"
#include "transfer/Downloads.h"

namespace {

// A real row in the list box while there are no names, so the box's item count can't tell whether
// the list is empty; count_ does.
constexpr char kNoEntries[] = "(None)";
constexpr int kListRowsMost = 10;

// The names live only in this window's list box. The free functions below reach it through its
// registry slot, so without the window the list reads as empty and removals return -1.
class DownloadListWindow : public ui::Window {
 public:
  DownloadListWindow()
      : ui::Window(CentreColumn + 9, 0, CentreColumn - 9, CentreRow - 3, "Files to download",
                   ui::kBorder | ui::kMaximizeButton | ui::kMinimizeButton | ui::kSystemButton) {
    // The list keeps to the inside of a short window, below its first row.
    const int rows = std::clamp(Height() - 3, 1, kListRowsMost);
    // A window 9 rows high gets 6 list rows; from 13 rows up the limit of 10 applies.
    list_ = Add<ui::ListBox>(0, 1, 15, rows);
    Add<ui::ScrollBar>(15, 1, rows, list_);
    Add<ui::Button>(18, 4, 10, "~Download", [] { BatchCheckOpen(); });
    list_->AddItem(kNoEntries);
    list_->onChoose = [this](int i) { Choose(i); };
    SetDefaultControl(list_);
  }

  std::vector<std::string> Names() const {
    // Keeps the placeholder from reaching the batch check as a file name.
    if (count_ == 0) return {};
    return list_->Items();
  }

  void Insert(const std::string& name) {
    // The placeholder has to go before the search below, or it would be sorted in among the names.
    if (count_ == 0) list_->Clear();
    const auto& items = list_->Items();
    // Keeps the names in ascending, case-sensitive order: B added to A and C goes in at index 1.
    // An equal name goes after the one already there.
    const auto at = std::upper_bound(items.begin(), items.end(), name);
    list_->InsertItem(static_cast<int>(at - items.begin()), name);
    ++count_;
  }

  int Remove(const std::string& name) {
    for (int i = 0; i < count_; ++i) {
      // Spaces and case don't count, and only the first match is removed. The index returned is
      // where the next name now stands, which the batch check relies on to go on without skipping
      // one.
      if (!SameName(DownloadEntryName(list_->Item(i)), DownloadEntryName(name))) continue;
      list_->RemoveItem(i);
      if (--count_ == 0) list_->AddItem(kNoEntries);
      return i;
    }
    return -1;
  }

 private:
  static bool SameName(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) ==
                    std::toupper(static_cast<unsigned char>(y));
           });
  }

  void Choose(int i);

  ui::ListBox* list_;
  int count_ = 0;
};

DownloadListWindow* List() {
  return dynamic_cast<DownloadListWindow*>(WindowRegistry[kDownloadListSlot]);
}

class DownloadConfirmWindow : public ui::Window {
 public:
  DownloadConfirmWindow(std::string name, bool adding, bool yesByDefault)
      : ui::Window(CentreColumn - 25, CentreRow - 5, 50, 10,
                   adding ? "Download file?" : "Remove file?", ui::kBorder | ui::kEscCloses),
        name_(std::move(name)),
        adding_(adding) {
    Add<ui::StaticText>(1, 1, 11, "Filename:  ");
    auto* shown = Add<ui::InputLine>(13, 1, 14, 13, ui::kReadOnly);
    shown->SetText(name_);
    Add<ui::StaticText>(0, 3, 48,
                        adding ? "Do you wish to mark this file for download?"
                               : "Do you wish to remove this file from this list?",
                        ui::Align::Centre);
    auto* no = Add<ui::Button>(10, 6, 4, "~No", [this] { Close(); });
    auto* yes = Add<ui::Button>(35, 6, 5, "~Yes", [this] { Yes(); });
    // A name that plainly is one was asked for; a bare word may be any word, and
    // taking one off is the step to think twice about.
    SetDefaultControl(adding && yesByDefault ? yes : no);
  }

 private:
  void Yes() {
    if (adding_) {
      DownloadListAdd(name_);
    } else {
      // Looked up again by name, not by row, since the list may have changed while the question
      // was open.
      DownloadListRemove(name_);
    }
    Close();
  }

  std::string name_;
  bool adding_;
};

void ConfirmOpen(const std::string& name, bool adding, bool yesByDefault = false) {
  WindowRegistryOpen<DownloadConfirmWindow>(kDownloadConfirmSlot, SlotTaken::Replace, name, adding,
                                            yesByDefault);
}

void DownloadListWindow::Choose(int i) {
  // The placeholder row can be chosen too, but stands for no file.
  if (count_ == 0 || i < 0 || i >= count_) return;
  ConfirmOpen(DownloadEntryName(list_->Item(i)), false);
}

}  // namespace

std::string DownloadEntryName(const std::string& entry) {
  std::string name;
  // Drops inner spaces as well as outer ones: "AB C.ZIP " becomes "ABC.ZIP".
  for (char c : entry) {
    if (c != ' ') name.push_back(c);
  }
  return name;
}

void DownloadListOpen() {
  WindowRegistryOpen<DownloadListWindow>(kDownloadListSlot, SlotTaken::Refuse);
}

bool DownloadListExists() {
  return List() != nullptr;
}

std::vector<std::string> DownloadListNames() {
  DownloadListWindow* w = List();
  return w ? w->Names() : std::vector<std::string>{};
}

void DownloadListAdd(const std::string& name) {
  DownloadListOpen();
  if (DownloadListWindow* w = List()) w->Insert(name);
}

int DownloadListRemove(const std::string& name) {
  DownloadListWindow* w = List();
  return w ? w->Remove(name) : -1;
}

const char* DownloadOfferFile(const char* name, bool yesByDefault) {
  ConfirmOpen(name, true, yesByDefault);
  // The result doesn't carry the user's answer; Yes() acts on that.
  return "";
}
