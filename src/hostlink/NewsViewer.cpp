/*
 * Shows the saved news text in a bordered window with one text area and a default button that
 * closes it. The constructor reads the file once, so a change to it afterwards shows only in a
 * newly opened viewer.
 */
#include "hostlink/NewsViewer.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Kit.h"
#include "platform/ui/TextArea.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"

namespace {

// "NEWS.$$$" of the work directory, cut to `size` when that is shorter.
std::string NewsText(long size) {
  std::ifstream in(std::string(Config.workDir) + "NEWS.$$$", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // A size of 100 keeps the first 100 bytes of a 250-byte file and 300 leaves it whole. Zero or
  // less means no cut.
  if (size > 0 && static_cast<size_t>(size) < text.size()) text.resize(static_cast<size_t>(size));
  return text;
}

class NewsViewerWindow : public ui::Window {
 public:
  explicit NewsViewerWindow(long size)
      : ui::Window(2, 2, ScreenColumns - 4, ScreenRows - 4, "System News",
                   ui::kBorder | ui::kSystemButton | ui::kMaximizeButton) {
    auto* area = Add<ui::TextArea>(0, 0, Width() - 2, Height() - 4, 65535, true);
    area->SetText(NewsText(size));
    auto* ok = Add<ui::Button>(Width() / 2 - 4, Height() - 3, 6, " ~Ok ", [this] { Close(); });
    SetDefaultControl(ok);
  }
};

}  // namespace

void NewsViewerOpen(long size) {
  // The file is read only when the viewer opens.
  WindowRegistryOpen<NewsViewerWindow>(kNewsViewerSlot, SlotTaken::Refuse, size);
}
