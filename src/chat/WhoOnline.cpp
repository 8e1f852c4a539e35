// "Active Users": the host's node list captured into "WHO.$$$" with its header frames
// replaced by our own header, shown in the listing viewer and deleted when it closes.
#include <string>

#include "chat/Chat.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "services/ListingViewer.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostCaptureEngine.h"
#include "session/HostPrompts.h"
#include "session/HostViewerPoll.h"

namespace {

// The node list is taken in two stages: WhoOnlineOpen hands a capture request to the opener, and
// WhoViewerOpen, passed along as its callback, reads the captured file back for the viewer. The
// prompt table in the request settles which frames become fixed text and which end the capture.
// Both stages reach the file through the same name in the work folder.
constexpr const char kWhoFile[] = "WHO.$$$";

std::string WhoPath() {
  return std::string(Config.workDir) + kWhoFile;
}

void WhoViewerOpen(uint32_t bytes) {
  ListingViewerSpec spec;
  spec.slot = kWhoViewerSlot;
  spec.title = "Active Users";
  // The read also fills spec.cut, so it has to come before the spec is moved into the viewer.
  spec.text = ListingReadFile(WhoPath(), bytes, &spec.cut);
  spec.onPoll = HostViewerPoll;
  // Captures nothing and builds the path again, so it does not depend on this function's locals,
  // which are gone by the time the viewer closes.
  spec.onClosed = [] {
    FileDelete(WhoPath().c_str());
    WindowRegistryClose(kCaptureSlotDefault);
  };
  ListingViewerWindow* w = ListingViewerOpen(std::move(spec));
  if (w) w->SetHelpTopic(35);
}

}  // namespace

void WhoOnlineOpen() {
  if (!Openers.hostCaptureOpen) return;
  CaptureSpec spec;
  spec.command = "WHO";
  spec.fileName = kWhoFile;
  spec.title = "Active Users";
  spec.lineLimit = 74;
  spec.slot = kCaptureSlotDefault;
  spec.setsCaptureRunning = true;
  spec.silentLimit = kCaptureSilentLimit;
  spec.prompts = {
      {kNoNetworkPrompt, CaptureStep::ReplaceLine, "There is no network available on this system."},
      {kNodeListRulePrompt, CaptureStep::ReplaceLine,
       " ---   ---------------------   ------------------------------"},
      {kNodeListHeaderPrompt, CaptureStep::ReplaceLine, " (#)   Status                  User"},
      {kMainPrompt, CaptureStep::Finish},
      {kRefusedPrompt, CaptureStep::Sorry},
  };
  spec.openViewer = WhoViewerOpen;
  Openers.hostCaptureOpen(spec);
}
