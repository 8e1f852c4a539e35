/*
 * Runs the entry dialogue for directories and bulletins with one window class, which takes its
 * texts, prompts and commands from a ListingChoiceKind. Start shows the count from the conference
 * table, or asks the host for it and lets React store the answer. After that the window keeps the
 * count only in its prompt line, from which Ok and AddPick read it back to check an entry. An
 * entry that passes becomes a host command for the kind's captureOpen.
 */
#include "hostinfo/ListingChoice.h"

#include <cstdio>
#include <vector>

#include "hostinfo/HostInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"

namespace {

// The count's dialogue: the main prompt ends it, a refusal ends the window.
DialogueSpec ListingDialogue() {
  DialogueSpec spec;
  spec.prompts = {{kMainPrompt, DialogueStep::Finish}, {kRefusedPrompt, DialogueStep::Sorry}};
  spec.wholeBlocks = true;
  return spec;
}

class ListingChoiceWindow : public ui::Window {
 public:
  // kind is kept by reference and must outlive the window, as the two global kinds do. The blank
  // added to the prefix is the one EntryCommand expects, "F" becoming "F ".
  ListingChoiceWindow(const ListingChoiceKind& kind, const std::string& prefix)
      : ui::Window(CentreColumn - 30, 1, 60, 12, kind.title, ui::kBorder),
        kind_(kind),
        prefix_(prefix + " "),
        dialogue_(this, ListingDialogue()) {
    Add<ui::StaticText>(1, 1, 57, kind.line1);
    if (*kind.line2) Add<ui::StaticText>(1, 2, 57, kind.line2);
    // While this line is empty PromptLineCount gives -1, and EntryCommand leaves out its range
    // check.
    prompt_ = Add<ui::StaticText>(1, 4, 43, "");
    entry_ = Add<ui::InputLine>(45, 4, 10, 100);
    Add<ui::Button>(10, 6, 4, "~Ok", [this] { Ok(); });
    auto* menu = Add<ui::Button>(23, 6, 6, "~Menu", [this] { Menu(); });
    menu->SetSkipsLeaveCheck(true);
    auto* cancel = Add<ui::Button>(35, 6, 8, "~Cancel", [this] { Close(); });
    cancel->SetSkipsLeaveCheck(true);
    SetDefaultControl(entry_);
  }

  void Start() {
    SetBusyPointer(true);
    const std::string table = std::string(Config.workDir) + kConferenceTableFile;
    if (!FileExists(table.c_str())) {
      uint16_t n = 0;
      if (!HostReadConferenceCount(&n, nullptr, nullptr)) n = 0;
      ConferenceTableCreate(n);
    }
    const int16_t count = ConferenceTableGet(HostSession.currentConference, kind_.which);
    // A negative value means the count is not known for this conference, and the host is asked; 0
    // and above is shown as it stands.
    if (count >= 0) {
      ShowCount(count);
      SetBusyPointer(false);
      return;
    }
    HostSendCommand(kind_.countCommand);
    dialogue_.crOwed = true;
    TimerStart(kPromptTimer, kOneSecondTicks);
    dialogue_.Begin();
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (dialogue_.HandleEvent(
            ev, DialogueCutListingShort,
            [this](int number, const std::string& text) { return React(number, text); }))
      return true;
    if (ev.IsCommand(kSorryClosedEvent)) {
      Close();
      return true;
    }
    return ui::Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    dialogue_.Stop();
    // The menu windows can hold a callback to this window's AddPick, so they must not outlive it.
    WindowRegistryClose(kMenuViewerSlot);
    WindowRegistryClose(kMenuListingSlot);
    // The search dialogs that opened this one go with it.
    for (int slot : {kTextSearchSlot, kLocateSlot, kNewFilesSlot}) {
      // Holds for the directory window only; the bulletin window leaves the search dialogs open.
      if (kind_.slot == kFileDirectoriesSlot) WindowRegistryClose(slot);
    }
  }

  // A word picked in the host's menu goes in when it is a number that would pass as
  // typed; returns what the menu viewer says.
  std::string AddPick(const std::string& word) {
    // EntryCommand alone would also pass letters such as A, so digits are demanded separately. An
    // empty word counts as digits here and is refused by the verdict instead.
    const bool digits = word.find_first_not_of("0123456789") == std::string::npos;
    const EntryResult r =
        EntryCommand(kind_.entry, prefix_, word, PromptLineCount(prompt_->Text()));
    if (!digits || r.verdict != EntryVerdict::Ok) return "\"" + word + "\" is no choice here.";
    // Picks add up: 5 picked with 2 in the field gives "2 5", and Ok checks the whole entry again.
    entry_->SetText(EntryWithPick(entry_->Text(), word));
    return word + " added.";
  }

 private:
  void ShowCount(int count) {
    char text[64];
    // The format must keep the number right after "1-": with 12 the line reads "(1-12)", and
    // PromptLineCount takes the 12 back out of it.
    std::snprintf(text, sizeof text, kind_.promptFormat, count);
    prompt_->SetText(text);
  }

  PollNext React(int number, const std::string& text) {
    if (number == kind_.countPrompt1 || number == kind_.countPrompt2) {
      size_t at = 0;
      // INT16_MAX is the limit because the conference table stores the count as int16_t.
      const int count = static_cast<int>(ParseDecimal(text, &at, INT16_MAX));
      ConferenceTableSet(HostSession.currentConference, kind_.which, static_cast<int16_t>(count));
      ShowCount(count);
      // The empty answer makes no choice; the dialogue goes on until the main prompt finishes it.
      HostSendCr();
      return PollNext::Go;
    }
    if (number == kind_.nonePrompt) {
      dialogue_.Stop();
      ShowNone();
      return PollNext::Stop;
    }
    UnexpectedPromptNotice(number);
    SetBusyPointer(false);
    return PollNext::Go;
  }

  void ShowNone() {
    // The pointers are copied first, since RemoveControl changes the list being walked.
    std::vector<ui::Control*> all;
    for (const auto& c : Controls()) all.push_back(c.get());
    for (ui::Control* c : all) RemoveControl(c);
    Add<ui::StaticText>(0, 2, 58, kind_.noneText, ui::Align::Centre);
    auto* ok = Add<ui::Button>(28, 6, 4, "~Ok", [this] { Close(); });
    SetDefaultControl(ok);
    Focus(ok, false);
    Invalidate();
  }

  // Both refusals leave the window and the typed text in place for another try. With the prefix "F
  // ", the entry "1 3" gives "F 1 3 NS", and one with an A anywhere gives "F A NS".
  void Ok() {
    const EntryResult r =
        EntryCommand(kind_.entry, prefix_, entry_->Text(), PromptLineCount(prompt_->Text()));
    switch (r.verdict) {
      case EntryVerdict::Invalid:
        ShowNotice(60, kind_.invalidTitle, kind_.invalidLine1, kind_.invalidLine2);
        return;
      case EntryVerdict::OutOfRange:
        HostNoticeOpen(kind_.errorSlot, CentreColumn - 25, CentreRow - 4, 50, 8, "Error in input",
                       {{1, -1, kind_.errorLine}}, 23, 4);
        return;
      case EntryVerdict::Ok:
        // For directories this call also closes this window's slot, so no member should be touched
        // after it; the bulletin choice stays open.
        kind_.captureOpen(r.command);
        return;
    }
  }

  void Menu() {
    HostMenuOpen(kind_.menuType, [this](const std::string& word) { return AddPick(word); });
  }

  const ListingChoiceKind& kind_;
  std::string prefix_;
  HostDialogue dialogue_;
  ui::StaticText* prompt_;
  ui::InputLine* entry_;
};

}  // namespace

// The values follow the field order of ListingChoiceKind. Many neighbouring fields share a type,
// so a swapped pair would still compile.
const ListingChoiceKind kFileDirectoriesKind = {
    kFileDirectoriesSlot,
    "File Directories",
    "Enter directory numbers to list, A for All, U for Upload",
    "directory.",
    "Enter directories to list (1-%d): ",
    "F",
    kDirectoryCountPrompt,
    kDirectoryListEndPrompt,
    kNoDirectoriesPrompt,
    "No file directories are available!",
    ConferenceCount::FileDirectories,
    EntryKind::Directories,
    "Invalid Directory!",
    "You have entered an invalid directory number.",
    "You can press MENU to get a list of valid directories.",
    kFileErrorSlot,
    "One of the directories you entered is invalid!",
    kDirectoryMenu,
    FileListingCaptureOpen,
};

// line2 is empty here, so the constructor adds no second text line.
const ListingChoiceKind kBulletinListingKind = {
    kBulletinListingSlot,
    "Bulletin Listing",
    "Enter bulletin to read, A for All",
    "",
    "Enter bulletins to list (1-%d): ",
    "B",
    kBulletinCountPrompt,
    kBulletinListEndPrompt,
    kNoBulletinsPrompt,
    "No bulletins are available!",
    ConferenceCount::Bulletins,
    EntryKind::Bulletins,
    "Invalid Bulletin!",
    "You have entered an invalid bulletin number.",
    "You can press MENU to get a list of valid bulletins.",
    kBulletinErrorSlot,
    "One of the bulletins you entered is invalid!",
    kBulletinMenu,
    BulletinCaptureOpen,
};

// Returns null when the registry gives no window; otherwise Start has already run when the caller
// gets it.
ui::Window* ListingChoiceOpen(const ListingChoiceKind& kind, const std::string& prefix) {
  auto* w =
      WindowRegistryOpen<ListingChoiceWindow>(kind.slot, SlotTaken::BringForward, kind, prefix);
  if (w) w->Start();
  return w;
}
