// The captures of file listings and bulletins into "FILEDIR.$$$" and their viewers.
#include <string>

#include "hostinfo/HostInfo.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/ListingViewer.h"
#include "services/WindowRegistry.h"
#include "session/HostCaptureWindow.h"
#include "session/HostPrompts.h"
#include "session/HostViewerPoll.h"

namespace {

constexpr const char kListingFile[] = "FILEDIR.$$$";

// These texts stand in for a listing the host would not give, so the viewer has an explanation to
// show. Each ends its line with CR LF.
constexpr const char kUploadsPrivate[] =
    "Sorry, but uploads are private on this system.  If you are looking for "
    "a particular file, you may want to try the Locate file option, or the "
    "Search for text option in (A)ll directories.\r\n";
constexpr const char kDirectoryInvalid[] =
    "Orvalis has reported that one of the file directories you have entered "
    "is invalid.  You may get a listing of available directories by selecting "
    "the [MENU] button on the previous screen.\r\n";
constexpr const char kNoDirectories[] = "There are no file directories available.\r\n";

std::string ListingPath() {
  // No separator is added, so Config.workDir has to end with one.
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
  // The file listing is deleted when its viewer closes; the bulletins are left on disk. Both use
  // the same file name.
  ViewerOpen(kFileViewerSlot, "File Directory", true);
}

void BulletinViewerOpen() {
  ViewerOpen(kBulletinViewerSlot, "Bulletins", true);
}

// The capture window: the input held while it runs; the listing's viewer after it.
void CaptureOpen(int slot, CaptureSpec spec, void (*viewer)()) {
  spec.openViewer = [viewer](uint32_t) { viewer(); };
  CaptureLook look;
  look.cancelWidth = 7;
  look.holdsInput = true;
  auto* w = WindowRegistryOpen<CaptureWindow>(slot, SlotTaken::Refuse, spec, look);
  if (w) w->Start();
}

// The listing captures of this folder: "FILEDIR.$$$", no re-request and no notice for
// prompts of no meaning here, a minute of silence ends them.
CaptureSpec ListingSpec(const std::string& command, const char* title) {
  // Sets what the two captures have in common; each caller must still fill in `prompts`, which
  // tells the engine where the listing ends.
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
  // No refusal texts are needed here, only the two ways to end.
  spec.prompts = {
      {kMainPrompt, CaptureStep::Finish},
      {kBulletinListEndPrompt, CaptureStep::FinishAtPrompt},
  };
  CaptureOpen(kBulletinCaptureSlot, spec, BulletinViewerOpen);
}
