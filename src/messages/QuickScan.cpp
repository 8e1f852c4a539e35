// The quick scan: the host's list of the selected messages' headers captured into
// "MSG.$$$" (at most 65,534 bytes) and shown in the listing viewer as plain text.
#include <string>

#include "messages/QuickScan.h"

#include "messages/MessageReadWindows.h"
#include "services/BusyPointer.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/ListingViewer.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostViewerPoll.h"
#include "session/HostWait.h"

namespace {

constexpr const char kScanningText[] = "Scanning: ";
constexpr const char kCaptureStoppedNote[] =
    "\r\n--- The host stopped sending; the list ends here. ---";

}  // namespace

uint16_t QuickScanCapture(const std::string& path, CaptureEnd* end) {
  MessageCaptureFile file(path);
  HostSendCr();
  HostDropLine();
  MessageLineReader lines;
  bool full = false;
  auto onPrompt = [&](int n) {
    switch (n) {
      case kConferenceNamePrompt:
        // The name that follows completes this line.
        lines.Line() = kScanningText;
        return false;
      case kMessageNumberPrompt:
        return true;
      default:
        return false;
    }
  };
  auto onText = [&](const std::string& line) {
    // A line past the limit is not stored, and nothing after it.
    full = full || file.count + line.size() > kQuickScanLimit;
    if (!full) file.Append(line);
  };
  const CaptureEnd ended = MessageCaptureBytes(lines, onPrompt, onText);
  if (end) *end = ended;
  file.Close();
  return file.count;
}

void QuickScanOpen() {
  const std::string path = std::string(Config.workDir) + kMessageFile;
  ui::Window* popup = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 41, 4,
                                    "Getting information... please wait...");
  SetBusyPointer(true);
  CaptureEnd end = CaptureEnd::Done;
  const uint16_t count = QuickScanCapture(path, &end);
  SetBusyPointer(false);
  if (HostLineUp()) HostAwaitPrompt(kMainPrompt);
  HostPopupClose(popup);
  ListingViewerSpec spec;
  spec.slot = kQuickScanSlot;
  spec.title = "Quickscan Messages";
  spec.text = ListingReadFile(path, count, nullptr);
  if (end == CaptureEnd::Silent) spec.text += kCaptureStoppedNote;
  spec.plain = true;
  spec.onFilePick = MarkFileUnderCursor;
  spec.onPoll = HostViewerPoll;
  ListingViewerOpen(std::move(spec));
  // What came is shown even when the carrier went; the notice of the loss comes over it.
  HostCheckCarrier();
}
