// "Find User(s)": the search text, the host's user list captured into "USERS.$$$" by
// the "User Listing" window and shown in the "Users List" viewer.
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/StaticText.h"
#include "services/Configuration.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/ListingViewer.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostCaptureEngine.h"
#include "session/HostPrompts.h"
#include "session/HostViewerPoll.h"
#include "users/Users.h"

namespace {

constexpr const char kUsersFile[] = "USERS.$$$";
constexpr const char kUsersHeader[] =
    "       User name                  City                 Last Date";
constexpr int kSearchLength = 25;

std::string UsersPath() {
  return std::string(Config.workDir) + kUsersFile;
}

// The whole file, not the capture's byte total: that 16-bit count wraps on a list of
// 64 KB.
void UsersViewerOpen(uint32_t) {
  ListingViewerSpec spec;
  spec.text = ListingReadFile(UsersPath(), kListingViewerMaxBytes, &spec.cut);
  if (spec.text.empty()) return;  // refused: the "Sorry!" notice says so
  spec.slot = kUsersViewerSlot;
  spec.title = "Users List";
  spec.onPoll = HostViewerPoll;
  spec.onClosed = [] { WindowRegistryClose(kUsersCaptureSlot); };
  ListingViewerOpen(std::move(spec));
}

// The listing has no silence limit of its own; a minute without a byte ends it with a
// note, so a host that stops cannot hold it while the carrier stays up.
CaptureSpec UsersCaptureSpec(const std::string& text) {
  CaptureSpec spec;
  spec.command = "USERS " + text;
  spec.fileName = kUsersFile;
  spec.title = "User Listing";
  spec.lineLimit = 74;
  spec.silenceRequest = false;
  spec.silentLimit = kCaptureSilentLimit;
  spec.slot = kUsersCaptureSlot;
  spec.prompts = {
      {kUserListHeaderPrompt, CaptureStep::ReplaceLine, kUsersHeader},
      {kUserListAskPrompt, CaptureStep::AnswerCr},
      {kRefusedPrompt, CaptureStep::Sorry},
  };
  spec.openViewer = UsersViewerOpen;
  return spec;
}

class FindUsersWindow : public ui::Window {
 public:
  FindUsersWindow()
      : ui::Window(5, 5, 67, 10, "Find User(s)",
                   ui::kBorder | ui::kMaximizeButton | ui::kMinimizeButton | ui::kSystemButton) {
    SetHelpTopic(32);
    Add<ui::StaticText>(1, 1, 64,
                        "Enter text to scan for (ENTER alone finds all registered users)");
    Add<ui::StaticText>(15, 3, 5, "Text:");
    text_ = Add<ui::InputLine>(21, 3, kSearchLength + 1, kSearchLength, ui::kUpperCase);
    Add<ui::Button>(25, 6, 8, "~Ok", [this] { Ok(); });
    Add<ui::Button>(35, 6, 8, "~Cancel", [this] { Close(); });
    SetDefaultControl(text_);
  }

  void OnDestroyed() override {
    const std::string path = UsersPath();
    if (FileExists(path.c_str())) FileDelete(path.c_str());
  }

 private:
  void Ok() {
    if (Openers.hostCaptureOpen) Openers.hostCaptureOpen(UsersCaptureSpec(text_->Text()));
  }

  ui::InputLine* text_;
};

}  // namespace

void UsersListOpen() {
  WindowRegistryOpen<FindUsersWindow>(kFindUsersSlot, SlotTaken::BringForward);
}
