// The host's menus behind "~Menu": captured once a session into a work file and shown
// in a viewer whose picked word goes back to the dialog that asked.
#include <string>

#include "hostinfo/HostInfo.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/ListingViewer.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostCaptureWindow.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostViewerPoll.h"

namespace {

// One row per menu type. end1 and end2 hold the same prompt where a single one ends the menu.
struct MenuType {
  const char* file;
  const char* command;
  uint16_t end1, end2;
  int col, row, widthLess, heightLess;  // the viewer: width and height less these
};

// Indexed by the menu type, so the row order must match the kinds of services/Openers.h. On a
// screen of 80 by 25 the first row gives a viewer at column 0, row 10, 80 wide and 14 high.
constexpr MenuType kMenuTypes[] = {
    {"CMENU.$$$", "J", kHighestConferencePrompt, kHighestConferencePrompt, 0, 10, 0, 11},
    {"FMENU.$$$", "F", kDirectoryListEndPrompt, kDirectoryCountPrompt, 0, 14, 0, 14},
    {"BMENU.$$$", "B", kBulletinListEndPrompt, kBulletinCountPrompt, 0, 14, 0, 14},
    {"DOORS.$$$", "OPEN", kDoorNamePrompt, kDoorNamePrompt, 0, 10, 0, 10},
};

// The texts below stand in for a menu the host cannot give, so that the viewer shows the user the
// reason instead of an empty listing.
constexpr const char kNoBulletinsText[] =
    "Sorry, but there are no bulletins to read in this conference.  There \r\n"
    "may be bulletins available in other conferences.  Select 'Join\r\n"
    "Conference' from the 'Mail' menu to join a different conference.\r\n";
constexpr const char kNoDoorsText[] =
    "Sorry, but doors are not available in this conference on this system.\r\n"
    "There may be doors available in a different conference.  Select 'Join\r\n"
    "Conference' from the 'Mail' menu to join a different conference.\r\n";
constexpr const char kNoDirectoriesText[] =
    "Sorry, but there aren't any file directories available in this       \r\n"
    "conference on this system.  There may be files in other conferences. \r\n"
    "Select 'Join Conference' from the 'Mail' menu to change conferences.\r\n";
constexpr const char kNoConferencesText[] =
    "Sorry, but this system does not support any additional conferences.  \r\n"
    "The only messages you can read are the ones in this conference.\r\n"
    "\r\n";
constexpr const char kMenuNotFoundText[] = "Menu file not found!  Please notify the sysop.\r\n";

// Ten frames of six characters, the mark moving from left to right. OnEachPoll wraps at 10, so a
// change in the number of frames has to be made there too.
constexpr const char* kProgress[10] = {"<.....", " -....", " <....", "  -...", "  <...",
                                       "   -..", "   <..", "    -.", "    <.", "     -"};

using Pick = std::function<std::string(const std::string&)>;

std::string MenuPath(int type) {
  return std::string(Config.workDir) + kMenuTypes[type].file;
}

CaptureSpec MenuSpec(int type) {
  const MenuType& t = kMenuTypes[type];
  CaptureSpec spec;
  spec.command = t.command;
  spec.fileName = t.file;
  spec.title = "Menu Listing";
  spec.silentLimit = kCaptureSilentLimit;
  spec.prompts = {
      {t.end1, CaptureStep::FinishAtPrompt},
      {t.end2, CaptureStep::FinishAtPrompt},
      {kMainPrompt, CaptureStep::FinishAtPrompt},
      {kNoBulletinsPrompt, CaptureStep::FinishWithText, kNoBulletinsText},
      {kNoDoorsPrompt, CaptureStep::FinishWithText, kNoDoorsText},
      {kNoDirectoriesPrompt, CaptureStep::FinishWithText, kNoDirectoriesText},
      {kNoConferencesPrompt, CaptureStep::FinishWithText, kNoConferencesText},
      {kMenuNotFoundPrompt, CaptureStep::WriteText, kMenuNotFoundText},
  };
  return spec;
}

void MenuViewerOpen(int type, Pick pick, bool cancelled) {
  const MenuType& t = kMenuTypes[type];
  ListingViewerSpec spec;
  spec.slot = kMenuViewerSlot;
  spec.title = "Menu";
  // The lambda keeps its reference to t after this function has returned, which holds because
  // kMenuTypes lives for the whole program.
  spec.placement = [&t](const ui::ScreenMetrics& m) {
    return ui::Rect{t.col, t.row, m.columns - t.widthLess, m.rows - t.heightLess};
  };
  spec.place = spec.placement(ui::ScreenMetrics::For(ScreenColumns, ScreenRows));
  spec.text = ListingReadFile(MenuPath(type), kListingViewerMaxBytes, &spec.cut);
  spec.rule = ListingWordRule::MenuWord;
  spec.onPick = std::move(pick);
  spec.onPoll = HostViewerPoll;
  // A cancelled listing is incomplete: the next "~Menu" fetches it again.
  if (cancelled) spec.onClosed = [type] { FileDelete(MenuPath(type).c_str()); };
  ListingViewerOpen(std::move(spec));
}

// The menu's capture: a progress mark that moves each half second (after "~Cancel" the
// Ctrl-K sent again each second), a notice for an unknown prompt without the input held,
// and the viewer at the end, at once when the menu was captured before.
class MenuListingWindow : public CaptureWindow {
 public:
  // The base is built before type_ and pick_ exist, so MenuSpec gets the parameter and MenuLook is
  // static.
  MenuListingWindow(int type, Pick pick)
      : CaptureWindow(MenuSpec(type), MenuLook()), type_(type), pick_(std::move(pick)) {
    progress_ = Add<ui::StaticText>(23, 4, 8, kProgress[0]);
  }

  // A work file on disk means the menu was captured before, so no command is sent: the window
  // closes at once and OnDestroyed opens the viewer. cached_ has to be set before Close, since
  // OnDestroyed tells the two cases apart by it.
  void Start() {
    if (FileExists(MenuPath(type_).c_str())) {
      cached_ = true;
      Close();
      return;
    }
    TimerStart(kPromptTimer, kHalfSecondTicks);
    CaptureWindow::Start();
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsCommand(NoticeAckEvent) && !cached_) {
      // The poll went on under the notice; only the input is held again.
      SetBusyPointer(true);
      return true;
    }
    return CaptureWindow::HandleEvent(ev);
  }

  void OnDestroyed() override {
    // The base's end handling is passed over here, because CaptureWindow::Start never ran. After a
    // real capture OnCaptureEnd opens the viewer.
    if (cached_) {
      MenuViewerOpen(type_, pick_, Cancelled());
      return;
    }
    CaptureWindow::OnDestroyed();
  }

 protected:
  // Called on each poll, but acts only when kPromptTimer has run out, then starts it again for the
  // next half second. After a cancel, Ctrl-K goes out at the even steps 2, 4, 6, 8 and 0, so once
  // a second, eight at a time.
  void OnEachPoll() override {
    if (TimerLeft(kPromptTimer) > 0) return;
    step_ = (step_ + 1) % 10;
    progress_->SetText(kProgress[step_]);
    TimerStart(kPromptTimer, kHalfSecondTicks);
    if (Cancelled() && step_ % 2 == 0) {
      for (int i = 0; i < 8; ++i) SerialPutChar(kCtrlK);
      SerialDrain();
    }
  }

  // The held input is released so that the user can answer the notice; HandleEvent holds it again
  // on NoticeAckEvent.
  void OnUnknownPrompt(int number) override {
    SetBusyPointer(false);
    UnexpectedPromptNotice(number);
  }

  // A line gone leaves no menu to show.
  void OnCaptureEnd(bool finished) override {
    if (finished) MenuViewerOpen(type_, pick_, Cancelled());
  }

 private:
  static CaptureLook MenuLook() {
    CaptureLook look;
    look.height = 10;
    look.waitText = "Getting menu... Please wait...";
    look.cancelRow = 6;
    look.cancelWidth = 9;
    look.holdsInput = true;
    look.waitsAfterCancel = true;
    return look;
  }

  int type_;
  Pick pick_;
  bool cached_ = false;
  int step_ = 0;
  ui::StaticText* progress_;
};

}  // namespace

// Types 0 to 3 pass, one for each row of kMenuTypes. Anything else is ignored here, because the
// type is used as an index without a further check from here on.
void HostMenuOpen(int type, Pick pick) {
  if (type < 0 || type >= static_cast<int>(std::size(kMenuTypes))) return;
  auto* w = WindowRegistryOpen<MenuListingWindow>(kMenuListingSlot, SlotTaken::Refuse, type,
                                                  std::move(pick));
  if (w) w->Start();
}

// "CMENU.$$$" is not among these, so its copy stays. For the others deleting the file is enough:
// MenuListingWindow::Start no longer finds it and fetches the menu anew. The test skips menus that
// are not on disk.
void HostMenusDropConferenceOnes() {
  for (int type : {kDirectoryMenu, kBulletinMenu, kDoorMenu}) {
    const std::string path = MenuPath(type);
    if (FileExists(path.c_str())) FileDelete(path.c_str());
  }
}
