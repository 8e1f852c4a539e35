// "Path allocation": one file by name through the host's download command.
#include <string>

#include "platform/ui/Ui.h"
#include "serial/Serial.h"
#include "services/BusyPointer.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "transfer/DownloadPoll.h"
#include "transfer/Downloads.h"

namespace {

// Asks for the file in two steps. Ok sends the download command without a name; when the host asks
// for one, a bare CR answers it and the full command follows, for example "D A.ZIP Y". The prompts
// after that lead to a refusal window, a password window or the receive. requested_ keeps the name
// across these events.
class PathAllocationWindow : public DownloadDialog {
 public:
  PathAllocationWindow()
      : DownloadDialog(CentreColumn - 30, CentreRow - 5, 61, 9, "Path allocation",
                       ui::kBorder | ui::kEscCloses) {
    Add<ui::Label>(1, 1, "File to download:");
    name_ = Add<ui::InputLine>(19, 1, 15, 13, ui::kUpperCase);
    Add<ui::Button>(17, 4, 7, "~Ok", [this] { Ok(); });
    auto* cancel = Add<ui::Button>(36, 4, 9, "~Cancel", [this] { Close(); });
    cancel->SetSkipsLeaveCheck(true);
    SetDefaultControl(name_);
  }

  bool OnHostEvent(int code) override {
    switch (code) {
      case kHostPollEvent:
        Poll();
        return true;
      case kDownloadRetypeEvent:
        HostSendCommand(DownloadCommand(requested_).c_str());
        // The CR is sent here directly, so Start is called without endCommand; passing true would
        // end the command twice.
        HostSendCr();
        reader_.Start();
        return true;
      case kPasswordRefusedEvent:
        Close();
        HostSendCr();
        SetBusyPointer(false);
        return true;
      // The password window has already read the host's go-ahead, so the receive starts without
      // another poll.
      case kPasswordAcceptedEvent:
        Post(kDownloadReceiveEvent);
        return true;
      case kDownloadReceiveEvent:
        DownloadStartReceive(requested_.c_str(), this);
        return true;
      case kSorryClosedEvent:
        Close();
        SetBusyPointer(false);
        return true;
      default:
        return false;
    }
  }

  void OnDestroyed() override { reader_.Stop(); }

 private:
  void Ok() {
    // Ignores Ok while an earlier request is still being answered, which would otherwise overwrite
    // requested_ and send a second command.
    if (reader_.Polling()) return;
    // The host takes names separated by blanks: one name is one word.
    requested_ = DownloadEntryName(name_->Text());
    if (requested_.empty()) return;
    SetBusyPointer(true);
    HostSendCommand(DownloadCommand().c_str());
    // Reset for each request, so that a new attempt may retype its command once again.
    retyped_ = false;
    reader_.Start(true);
  }

  void Poll() {
    // Act reports the retype through this flag because Poll returns Stopped for every decision
    // alike.
    bool retype = false;
    const auto result = reader_.Poll(
        [&](int prompt, const std::string& text) { return Act(prompt, text, &retype); });
    if (result == DownloadPromptReader::Result::GaveUp) {
      ShowNotice(40, "No answer!", "The host does not answer.", nullptr);
    } else if (retype) {
      Post(kDownloadRetypeEvent);
    } else if (result == DownloadPromptReader::Result::Going) {
      HostPostPoll(this, kHostPollEvent);
    }
  }

  // One prompt of the host; false when it ends the poll.
  bool Act(int prompt, const std::string& text, bool* retype) {
    if (prompt == kDownloadNamePrompt) {
      HostSendCr();
      // The host asks once, before the command with the name; asked again, it has
      // not taken the name: no third command.
      if (retyped_) {
        reader_.Stop();
      } else {
        // The reader is left running here, unlike in the other branches that end the poll; the
        // retype event restarts it with a fresh silence count.
        retyped_ = true;
        *retype = true;
      }
      return false;
    }
    if (DownloadRefusalPrompt(prompt)) {
      // The CR answers the host's refusal before the reader stops, so the host is not left waiting
      // while the user reads the window.
      HostSendCr();
      reader_.Stop();
      DownloadRefusalOpen(prompt);
      return false;
    }
    if (prompt == kDownloadStartPrompt || prompt == kStreamingStartPrompt) {
      reader_.Stop();
      DownloadStartReceive(requested_.c_str(), this);
      return false;
    }
    if (prompt == kRefusedPrompt) {
      reader_.Stop();
      // The hook may be unset, in which case no notice opens. When it is set, this window is
      // passed along, and kSorryClosedEvent closes the dialog.
      if (Openers.sorryNoticeOpen) Openers.sorryNoticeOpen(this);
      return false;
    }
    if (prompt == kFilePasswordPrompt) {
      // Stopped first, because the password window polls the same host with a reader of its own.
      // This dialog then waits for the accepted or refused event.
      reader_.Stop();
      FilePasswordOpen(this, text);
      return false;
    }
    if (prompt == kFlaggedListPrompt) {
      // Declines the question and falls through to true, so the same poll goes on to the prompts
      // behind it.
      HostSendCommand("N");
      HostSendCr();
    }
    // Anything else (the host telling what it does) is dropped.
    return true;
  }

  ui::InputLine* name_;
  std::string requested_;
  bool retyped_ = false;
};

}  // namespace

void PathAllocationOpen() {
  WindowRegistryOpen<PathAllocationWindow>(kPathAllocationSlot, SlotTaken::BringForward);
}

void DownloadFileOpen() {
  if (DownloadListExists()) {
    DownloadChoiceOpen();
  } else {
    PathAllocationOpen();
  }
}
