// The batch download: the download choice menu, and the batch check ("Please wait"),
// which clears the host's own list, flags each name of "Files to download" with the host
// and then asks for the flagged files; its end starts the batch receive.
#include <string>
#include <vector>

#include "platform/ui/Ui.h"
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

class BatchCheckWindow : public DownloadDialog {
 public:
  BatchCheckWindow() : DownloadDialog(CentreColumn - 20, CentreRow - 4, 40, 8, "", ui::kBorder) {
    active_ = !DownloadListNames().empty();
    if (!active_) {
      SetTitle("Sorry");
      Add<ui::StaticText>(0, 1, 38, "There are no files to download.", ui::Align::Centre);
      SetDefaultControl(Add<ui::Button>(18, 4, 4, "~Ok", [this] { Close(); }));
      return;
    }
    SetTitle("Please wait");
    Add<ui::StaticText>(0, 1, 38, "Processing files to download...", ui::Align::Centre);
    Add<ui::StaticText>(8, 3, 10, "Filename:");
    name_ = Add<ui::InputLine>(19, 3, 14, 13, ui::kReadOnly);
    Add<ui::StaticText>(10, 4, 8, "Status:");
    status_ = Add<ui::InputLine>(19, 4, 17, 16, ui::kReadOnly);
  }

  bool OnHostEvent(int code) override {
    switch (code) {
      case kBatchCheckStepEvent:
        Step();
        return true;
      case kHostPollEvent:
        Poll();
        return true;
      case kPasswordAcceptedEvent:
        // The host took the password, and with it the name.
        anyAccepted_ = true;
        status_->SetText("Success.");
        Next(false);
        return true;
      case kPasswordRefusedEvent:
        // The host waits for a CR after the refusal; its prompt then ends the name.
        failed_ = true;
        SetBusyPointer(true);
        HostSendCr();
        reader_.Start();
        return true;
      case kDownloadReceiveEvent:
        AskForBatch();
        return true;
      case kSorryClosedEvent:
      case NoticeAckEvent:
        Close();
        return true;
      default:
        return false;
    }
  }

  void OnDestroyed() override {
    reader_.Stop();
    if (startReceive_ && transferPrompt_ && !ui::Windows().ShuttingDown()) {
      DownloadStartReceive(nullptr, nullptr);
    }
  }

 private:
  void Step() {
    if (!active_) return;
    SetBusyPointer(true);
    if (clearing_) {
      HostSendCommand(DownloadCommand().c_str());
      clearingSent_ = true;
      DownloadEndCommand();
      status_->SetText("Clearing.");
    } else {
      HostDiscardInput();
      HostSendCommand(("FL " + currentName_).c_str());
      HostSendCr();
      status_->SetText("Checking file.");
    }
    reader_.Start();
  }

  void Poll() {
    bool decided = false;
    const auto result = reader_.Poll(
        [&](int prompt, const std::string& text) { return Act(prompt, text, &decided); });
    if (result == DownloadPromptReader::Result::GaveUp) {
      ShowNotice(40, "No answer!", "The host does not answer.", "Nothing was downloaded.");
    } else if (result == DownloadPromptReader::Result::Going) {
      HostPostPoll(this, kHostPollEvent);
    } else if (decided) {
      const bool refused = failed_;
      failed_ = false;
      Next(refused);
    }
  }

  // One prompt of the host; false when the poll stops (*decided: a name's answer is in).
  bool Act(int prompt, const std::string& text, bool* decided) {
    switch (prompt) {
      case kDownloadNamePrompt:
      case kFlaggedPrompt:
        HostSendCr();
        clearing_ = false;
        return true;
      case kNotEnoughTimePrompt:
      case kFileNotFoundPrompt:
      case kMenuNotFoundPrompt:
      case kNotEnoughSecurityPrompt:
      case kAlreadyFlaggedPrompt:
        failed_ = true;
        return true;
      case kDownloadStartPrompt:
      case kStreamingStartPrompt:
        reader_.Stop();
        transferPrompt_ = true;
        Close();
        return false;
      case kMainPrompt:
        status_->SetText(failed_ ? "Failed!" : "Success.");
        if (!failed_ && !clearingSent_) anyAccepted_ = true;
        clearingSent_ = false;
        reader_.Stop();
        *decided = true;
        return false;
      case kRefusedPrompt:
        reader_.Stop();
        if (Openers.sorryNoticeOpen) Openers.sorryNoticeOpen(this);
        return false;
      case kFilePasswordPrompt:
        // The password window reads the line until it closes.
        reader_.Stop();
        FilePasswordOpen(this, text);
        return false;
      case kFlaggedListPrompt:
        HostSendCommand(clearing_ ? "N" : "Y");
        clearing_ = false;
        HostSendCr();
        return true;
      default:
        return true;  // 475, 480-482 and what tells only what the host does
    }
  }

  // A name's check ended (or the clearing did): the next name, or the batch.
  void Next(bool refused) {
    size_t next = 0;
    if (current_ >= 0) {
      next = static_cast<size_t>(current_) + 1;
      // The refused name leaves the list: the ones after it move up by one.
      if (refused && DownloadListRemove(currentName_) >= 0) next = static_cast<size_t>(current_);
    }
    const std::vector<std::string> names = DownloadListNames();
    if (current_ < 0 && names.empty()) {
      ShowNotice(40, "No files!", "There are no files in the list.",
                 "Please flag some files first.");
      return;
    }
    if (next >= names.size()) {
      Post(kDownloadReceiveEvent);
      return;
    }
    current_ = static_cast<int>(next);
    currentName_ = DownloadEntryName(names[next]);
    name_->SetText(currentName_);
    status_->SetText("Checking file.");
    Post(kBatchCheckStepEvent);
  }

  void AskForBatch() {
    if (!anyAccepted_) {
      ShowNotice(40, "No valid files!", "There are no valid files in the list.",
                 "Please flag some files first.");
      return;
    }
    SetBusyPointer(true);
    HostDiscardInput();
    HostSendCommand(DownloadCommand().c_str());
    DownloadEndCommand();
    startReceive_ = true;
    reader_.Start();
  }

  ui::InputLine* name_ = nullptr;
  ui::InputLine* status_ = nullptr;
  int current_ = -1;
  std::string currentName_;
  bool active_ = false;
  bool clearing_ = true;
  bool clearingSent_ = false;
  bool failed_ = false;
  bool anyAccepted_ = false;
  bool startReceive_ = false;
  bool transferPrompt_ = false;
};

class DownloadChoiceWindow : public ui::Window {
 public:
  DownloadChoiceWindow() : ui::Window(2, 3, 17, 5, "", ui::kBorder | ui::kEscCloses) {
    auto* list = Add<ui::Button>(0, 0, 15, "Download ~List", [this] { Pick(BatchCheckOpen); });
    Add<ui::Button>(0, 1, 15, "Download ~Other", [this] { Pick(PathAllocationOpen); });
    Add<ui::Button>(0, 2, 15, "~Cancel", [this] { Close(); });
    SetDefaultControl(list);
  }

 private:
  void Pick(void (*open)()) {
    Close();
    open();
  }
};

}  // namespace

void BatchCheckOpen() {
  auto* w = WindowRegistryOpen<BatchCheckWindow>(kBatchCheckSlot, SlotTaken::BringForward);
  if (w) w->Post(kBatchCheckStepEvent);
}

void DownloadChoiceOpen() {
  WindowRegistryOpen<DownloadChoiceWindow>(kDownloadChoiceSlot, SlotTaken::BringForward);
}
