// The captures of file listings and bulletins into "FILEDIR.$$$" and their viewers.
#include <string>

#include "hostinfo/HostInfo.h"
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

constexpr const char kListingFile[] = "FILEDIR.$$$";

constexpr const char kUploadsPrivate[] =
    "Sorry, but uploads are private on this system.  If you are looking for "
    "a particular file, you may want to try the Locate file option, or the "
    "Search for text option in (A)ll directories.\r\n";
constexpr const char kDirectoryInvalid[] =
    "Orvalis has reported that one of the file directories you have entered "
    "is invalid.  You may get a listing of available directories by selecting "
    "the [MENU] button on the previous screen.\r\n";
constexpr const char kNoDirectories[] = "There are no file directories available.\r\n";

// The capture window: the engine, the kilobytes and "~Cancel". Unknown prompts are
// dropped; a silent host ends the capture after four 5-second periods.
class ListingCaptureWindow : public CaptureProgressWindow {
 public:
  ListingCaptureWindow(const CaptureSpec& spec, void (*viewer)())
      : CaptureProgressWindow(8, spec.title, "Getting listing... Please wait...", 4, 7,
                              [this] {
                                engine_.Cancel();
                                SetBusyPointer(true);
                              }),
        engine_(spec),
        viewer_(viewer) {}

  void Start() {
    engine_.Open();
    SetBusyPointer(true);
    Post(kHostPollEvent);
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsCommand(kHostPollEvent)) {
      if (HostCheckCarrier()) Poll();
      return true;
    }
    return ui::Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    const bool finished = engine_.Finished();
    engine_.Close();
    SetBusyPointer(false);
    if (finished) viewer_();
  }

 private:
  void Poll() {
    const CaptureEngine::State state = engine_.Poll({});
    ShowKilobytes(engine_.Kilobytes());
    if (state == CaptureEngine::State::Finished) {
      Close();
      return;
    }
    HostPostPoll(this, kHostPollEvent);
  }

  CaptureEngine engine_;
  void (*viewer_)();
};

void CaptureOpen(int slot, const CaptureSpec& spec, void (*viewer)()) {
  auto* w = WindowRegistryOpen<ListingCaptureWindow>(slot, SlotTaken::Refuse, spec, viewer);
  if (w) w->Start();
}

std::string ListingPath() {
  return std::string(Config.workDir) + kListingFile;
}

void ViewerOpen(int slot, const char* title, bool deleteOnClose) {
  ListingViewerSpec spec;
  spec.slot = slot;
  spec.title = title;
  spec.text = ListingReadFile(ListingPath(), kListingViewerMaxBytes, &spec.cut);
  spec.onFilePick = MarkFileUnderCursor;
  spec.onPoll = HostViewerPoll;
  if (deleteOnClose) {
    spec.onClosed = [] {
      const std::string path = ListingPath();
      if (FileExists(path.c_str())) FileDelete(path.c_str());
    };
  }
  ListingViewerOpen(std::move(spec));
}

void FileViewerOpen() {
  ViewerOpen(kFileViewerSlot, "File Directory", true);
}

void BulletinViewerOpen() {
  ViewerOpen(kBulletinViewerSlot, "Bulletins", true);
}

}  // namespace

namespace {

// The listing captures of this folder: "FILEDIR.$$$", no re-request and no notice for
// prompts of no meaning here, a minute of silence ends them.
CaptureSpec ListingSpec(const std::string& command, const char* title) {
  CaptureSpec spec;
  spec.command = command;
  spec.fileName = kListingFile;
  spec.title = title;
  spec.silenceRequest = false;
  spec.silentLimit = kCaptureSilentLimit;
  spec.noticeUnknown = false;
  return spec;
}

}  // namespace

void FileListingCaptureOpen(const std::string& command) {
  CaptureSpec spec = ListingSpec(command, "File Listing");
  spec.prompts = {
      {kUploadsPrivatePrompt, CaptureStep::WriteText, kUploadsPrivate},
      {kDirectoryInvalidPrompt, CaptureStep::WriteText, kDirectoryInvalid},
      {kNoDirectoriesPrompt, CaptureStep::WriteText, kNoDirectories},
      {kScanningDirectoryPrompt, CaptureStep::PrefixText, "Scanning Directory:  "},
      {kMainPrompt, CaptureStep::Finish},
      {kDirectoryListEndPrompt, CaptureStep::FinishAtPrompt},
  };
  CaptureOpen(kFileCaptureSlot, spec, FileViewerOpen);
  // The directory choice (and the search that opened it) has done its job: the listing
  // is all that stays.
  WindowRegistryClose(kFileDirectoriesSlot);
}

void BulletinCaptureOpen(const std::string& command) {
  CaptureSpec spec = ListingSpec(command, "Bulletin Listing");
  spec.prompts = {
      {kMainPrompt, CaptureStep::Finish},
      {kBulletinListEndPrompt, CaptureStep::FinishAtPrompt},
  };
  CaptureOpen(kBulletinCaptureSlot, spec, BulletinViewerOpen);
}
