// The transfer window's host side: the host dialogue around a front-end transfer, the
// hold of the sender around a write and the choice for a file that exists already.
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/Kinds.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "transfer/TransferTiming.h"
#include "transfer/TransferWindow.h"

namespace {

// Each read gives up with its default, so this ends once the host is silent or gone.
PromptFrame ReadPromptsUntil(uint16_t a, uint16_t b = kNoPrompt) {
  PromptFrame frame;
  for (int reads = 0; reads < 64; ++reads) {
    frame = HostReadPromptFrame(a);
    if (frame.number == a || (b != kNoPrompt && frame.number == b) || !SerialCarrier()) break;
  }
  return frame;
}

}  // namespace

void TransferWindow::TransferHostBeforeUpload(int kind) {
  HostSendCommand(kind == kTransferYmodemG ? "U DUMMY.FIL G" : "U DUMMY.FIL Y");
  HostSendCr();
  ReadPromptsUntil(kUploadLinePrompt);
  HostSendCommand("/Vantrel interface upload");
  SerialDrain();
  HostSendCr();
  HostSendCr();
  Delay(kLongPause);
}

void TransferWindow::TransferHostAfter(TransferEnd end) {
  switch (end) {
    case TransferEnd::Downloaded:
    case TransferEnd::HeaderFailed:
      ReadPromptsUntil(kMainPrompt);
      break;
    case TransferEnd::DownloadAborted:
      ReadPromptsUntil(kMainPrompt);
      HostCheckCarrier();
      break;
    case TransferEnd::Uploaded:
      TransferOpenDescription(true, ReadPromptsUntil(kUploadLinePrompt).text);
      break;
    case TransferEnd::UploadAborted: {
      PromptFrame frame;
      for (int reads = 0; reads < 64 && frame.number != kMainPrompt &&
                          frame.number != kUploadLinePrompt && SerialCarrier();
           ++reads) {
        frame = HostReadPromptFrame(kNoPrompt);
      }
      if (frame.number == kUploadLinePrompt) {
        TransferOpenDescription(false, frame.text);
      } else {
        TransferCloseWindow(false);
        TransferCloseWindowBelow(false);
        HostCheckCarrier();
      }
      break;
    }
    case TransferEnd::CarrierLost:
      HostCheckCarrier();
      break;
  }
}

void TransferWindow::TransferHoldLine(bool hold) {
  // Only the hardware lines may hold the sender around the write: in-band pause bytes
  // reach the sender as answers (a bad ACK to an acknowledged sender, a cancel to a
  // streaming one).
  if (!Config.useCtsRts) return;
  if (hold && !SerialRtsDropped()) {
    holding_ = true;
    HostPauseOutput();
  } else if (!hold && holding_) {
    holding_ = false;
    HostResumeOutput();
  }
}

namespace {

// "File exists": the user's choice for a file asked for by name that is already there.
// Esc skips it. The transfer window outlives it (closing the transfer closes it first).
class ExistingChoiceWindow : public ui::Window {
 public:
  ExistingChoiceWindow(const std::string& name,
                       std::function<void(TransferEngine::Existing)> chosen)
      : Window(ui::Metrics().centreColumn - 22, ui::Metrics().centreRow - 3, 44, 7, "File exists",
               ui::kBorder | ui::kEscCloses),
        chosen_(std::move(chosen)) {
    Add<ui::StaticText>(1, 0, 40, name + " is already in the download folder.");
    auto* overwrite = Add<ui::Button>(1, 3, 13, "~Overwrite",
                                      [this] { Choose(TransferEngine::Existing::Overwrite); });
    Add<ui::Button>(16, 3, 10, "~Rename", [this] { Choose(TransferEngine::Existing::Rename); });
    Add<ui::Button>(29, 3, 8, "~Skip", [this] { Choose(TransferEngine::Existing::Skip); });
    SetDefaultControl(overwrite);
  }
  void OnDestroyed() override {
    if (!done_) chosen_(TransferEngine::Existing::Skip);
  }

 private:
  void Choose(TransferEngine::Existing choice) {
    done_ = true;
    chosen_(choice);
    Close();
  }

  std::function<void(TransferEngine::Existing)> chosen_;
  bool done_ = false;
};

}  // namespace

bool TransferWindow::TransferAskExisting(const std::string& name) {
  ui::Windows().Open<ExistingChoiceWindow>(name, [this](TransferEngine::Existing choice) {
    if (ui::Windows().Contains(this)) engine_.ExistingChosen(choice);
  });
  return true;
}
