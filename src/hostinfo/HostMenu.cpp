// The host's menus behind "~Menu": captured once a session into a work file and shown
// in a viewer whose picked word goes back to the dialog that asked.
#include <string>

#include "hostinfo/HostInfo.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/CaptureProgressWindow.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/ListingViewer.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostCaptureEngine.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostViewerPoll.h"

namespace {

constexpr uint16_t kDoorPasswordPrompt = 69;

struct MenuType {
  const char* file;
  const char* command;
  uint16_t end1, end2;
  int col, row, widthLess, heightLess;  // the viewer: width and height less these
};

constexpr MenuType kMenuTypes[] = {
    {"CMENU.$$$", "J", kHighestConferencePrompt, kHighestConferencePrompt, 0, 10, 0, 11},
    {"FMENU.$$$", "F", kDirectoryListEndPrompt, kDirectoryCountPrompt, 0, 14, 0, 14},
    {"BMENU.$$$", "B", kBulletinListEndPrompt, kBulletinCountPrompt, 0, 14, 0, 14},
    {"DOORS.$$$", "OPEN", kDoorPasswordPrompt, kDoorPasswordPrompt, 0, 10, 0, 10},
};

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

class MenuListingWindow : public CaptureProgressWindow {
 public:
  MenuListingWindow(int type, Pick pick)
      : CaptureProgressWindow(10, "Menu Listing", "Getting menu... Please wait...", 6, 9,
                              [this] { Cancel(); }),
        type_(type),
        pick_(std::move(pick)),
        engine_(MenuSpec(type)) {
    progress_ = Add<ui::StaticText>(23, 4, 8, kProgress[0]);
  }

  void Start() {
    if (FileExists(MenuPath(type_).c_str())) {
      cached_ = true;
      Close();
      return;
    }
    SetBusyPointer(true);
    engine_.Open();
    TimerStart(kPromptTimer, kHalfSecondTicks);
    Post(kHostPollEvent);
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind == ui::EventKind::Command && !cached_) {
      if ((ev.IsCommand(kHostPollEvent) || ev.IsCommand(kHostSilentEvent)) && !HostCheckCarrier())
        return true;
      if (ev.IsCommand(kHostPollEvent)) {
        Poll();
        return true;
      }
      if (ev.IsCommand(kHostSilentEvent)) {
        engine_.Silence();
        Post(kHostPollEvent);
        return true;
      }
      if (ev.IsCommand(NoticeAckEvent)) {
        // The poll went on under the notice; only the input is held again.
        SetBusyPointer(true);
        return true;
      }
    }
    return ui::Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    if (!cached_) {
      const bool finished = engine_.Finished();
      engine_.Close();
      SetBusyPointer(false);
      if (!finished) return;  // the line went: no menu to show
    }
    MenuViewerOpen(type_, pick_, cancelled_);
  }

 private:
  void Cancel() {
    engine_.Cancel();
    cancelled_ = true;
    SetBusyPointer(true);
  }

  void Poll() {
    if (TimerLeft(kPromptTimer) <= 0) {
      step_ = (step_ + 1) % 10;
      progress_->SetText(kProgress[step_]);
      TimerStart(kPromptTimer, kHalfSecondTicks);
      if (cancelled_ && step_ % 2 == 0) {
        for (int i = 0; i < 8; ++i) SerialPutChar(kCtrlK);
        SerialDrain();
      }
    }
    const CaptureEngine::State state = engine_.Poll([](int n) {
      SetBusyPointer(false);
      UnexpectedPromptNotice(n);
    });
    ShowKilobytes(engine_.Kilobytes());
    if (state == CaptureEngine::State::Silent) {
      Post(kHostSilentEvent);
    } else if (state == CaptureEngine::State::Finished) {
      Close();
    } else {
      HostPostPoll(this, kHostPollEvent);
    }
  }

  int type_;
  Pick pick_;
  CaptureEngine engine_;
  bool cached_ = false;
  bool cancelled_ = false;
  int step_ = 0;
  ui::StaticText* progress_;
};

}  // namespace

void HostMenuOpen(int type, Pick pick) {
  if (type < 0 || type >= static_cast<int>(std::size(kMenuTypes))) return;
  auto* w = WindowRegistryOpen<MenuListingWindow>(kMenuListingSlot, SlotTaken::Refuse, type,
                                                  std::move(pick));
  if (w) w->Start();
}

void HostMenusDropConferenceOnes() {
  for (int type : {kDirectoryMenu, kBulletinMenu, kDoorMenu}) {
    const std::string path = MenuPath(type);
    if (FileExists(path.c_str())) FileDelete(path.c_str());
  }
}
