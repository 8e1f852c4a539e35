// " ~Read news ": "NEWS.$$$" on disk or fetched again, and the "System News" viewer.
#include <string>

#include "hostinfo/HostInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/StaticText.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/ListingViewer.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostViewerPoll.h"

namespace {

// Offers the news file already on disk or a fresh copy from the host. NewsReaderOpen goes straight
// to the capture opener when the file is missing; otherwise a window asks, and its buttons only
// record the choice and close. The chosen step runs from OnDestroyed, and the disk copy ends up in
// NewsViewerOpen.
constexpr long kNewsShown = 32766;

std::string NewsPath() {
  return std::string(Config.workDir) + "NEWS.$$$";
}

class NewsFoundWindow : public ui::Window {
 public:
  NewsFoundWindow()
      : ui::Window(CentreColumn - 25, CentreRow - 7, 50, 14, "File found on disk!",
                   ui::kBorder | ui::kSystemButton) {
    Add<ui::StaticText>(1, 1, 47, "A news file has been found on your disk.  This");
    Add<ui::StaticText>(1, 2, 47, "indicates that you have already received a copy");
    Add<ui::StaticText>(1, 3, 47, "of the news.  You can use this, or you can get");
    Add<ui::StaticText>(1, 4, 47, "another copy from the BBS.");
    Add<ui::StaticText>(0, 6, 48, "What would you like to do?", ui::Align::Centre);
    auto* use = Add<ui::Button>(6, 9, 14, "~Use Disk File", [this] { Close(); });
    Add<ui::Button>(31, 9, 14, "~Download Copy", [this] {
      download_ = true;
      Close();
    });
    SetDefaultControl(use);
  }

  // Without the download flag, the disk file is shown, however the window was closed.
  void OnDestroyed() override {
    if (download_) {
      if (Openers.newsCaptureOpen) Openers.newsCaptureOpen();
      return;
    }
    NewsViewerOpen(FileSize(NewsPath().c_str()));
  }

 private:
  static long FileSize(const char* path) {
    BufferedFile f;
    if (FileOpen(path, FileModeRead, &f) != 0) return 0;
    const int64_t end = FileSeek(0, FileSeekEnd, &f);
    FileClose(&f);
    // The limit is applied while the value is still 64 bits wide, so the narrowing cannot
    // overflow: 40000 gives 32766, and a failed seek gives 0.
    return end < 0 ? 0 : static_cast<long>(end > kNewsShown ? kNewsShown : end);
  }

  bool download_ = false;
};

}  // namespace

void NewsViewerOpen(long size) {
  ListingViewerSpec spec;
  spec.slot = kNewsViewerSlot;
  spec.title = "System News";
  // A size of 500 stays 500; 0, which FileSize returns for a file it could not open, becomes the
  // full limit, as does anything negative or too large.
  const long shown = size <= 0 || size > kNewsShown ? kNewsShown : size;
  spec.text = ListingReadFile(NewsPath(), static_cast<size_t>(shown), nullptr);
  spec.onFilePick = MarkFileUnderCursor;
  spec.onPoll = HostViewerPoll;
  ListingViewerOpen(std::move(spec));
}

void NewsReaderOpen() {
  if (!FileExists(NewsPath().c_str())) {
    if (Openers.newsCaptureOpen) Openers.newsCaptureOpen();
    return;
  }
  WindowRegistryOpen<NewsFoundWindow>(kNewsFoundSlot, SlotTaken::BringForward);
}
