#include "transfer/ZmodemTransfer.h"

#include <cstring>

#include "platform/clock/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Ui.h"
#include "services/Configuration.h"
#include "services/Openers.h"
#include "transfer/FileAllocationWindow.h"
#include "transfer/TransferProtocol.h"
#include "transfer/TransferWindow.h"

namespace {

// "name exists": resume it, receive it under a new name, or skip it. Esc skips.
class ZmodemExistingWindow : public ui::Window {
 public:
  ZmodemExistingWindow(const std::string& text, std::function<void(ZmodemExisting)> answer)
      : Window(ui::Metrics().centreColumn - 28, ui::Metrics().centreRow - 3, 56, 7, "File exists",
               ui::kBorder | ui::kEscCloses),
        answer_(std::move(answer)) {
    Add<ui::Label>(2, 0, text.substr(0, 50));
    Add<ui::Label>(2, 1, "Resume it, receive it under a new name, or skip it?");
    auto* resume = Add<ui::Button>(3, 3, 10, "~Resume", [this] { Answer(ZmodemExisting::Resume); });
    Add<ui::Button>(16, 3, 20, "Under a ~new name", [this] { Answer(ZmodemExisting::NewName); });
    Add<ui::Button>(39, 3, 8, "~Skip", [this] { Answer(ZmodemExisting::Skip); });
    SetDefaultControl(resume);
  }
  // Closed without a choice (Esc, the transfer ended): skip the file.
  void OnDestroyed() override { Answer(ZmodemExisting::Skip, false); }

 private:
  void Answer(ZmodemExisting a, bool close = true) {
    if (!answer_) return;
    auto answer = std::move(answer_);
    answer_ = nullptr;
    answer(a);
    if (close) Close();
  }
  std::function<void(ZmodemExisting)> answer_;
};

std::string Folder() {
  return std::string(Config.downloadDir, strnlen(Config.downloadDir, sizeof Config.downloadDir));
}

}  // namespace

ZmodemTransfer::ZmodemTransfer(TransferView& view, TransferIo& io, TransferFiles& files)
    : view_(view), engine_(io, files, *this), self_(std::make_shared<ZmodemTransfer*>(this)) {}

ZmodemTransfer::~ZmodemTransfer() {
  // The window closed under a running session (Esc, the program ending): the other side
  // is told, and the partial file goes with the engine.
  if (!ended_) engine_.Cancel();
  *self_ = nullptr;
  if (question_ && ui::Windows().Contains(question_)) question_->Close();
}

void ZmodemTransfer::Receive(const std::string& folder, const std::string& fromStart) {
  view_.TransferShow(TransferField::Protocol, kZmodemLabel);
  engine_.Receive(folder, fromStart);
  view_.TransferQueue(kZmodemStepEvent);
}

void ZmodemTransfer::Send(std::vector<std::string> paths) {
  view_.TransferShow(TransferField::Protocol, kZmodemLabel);
  engine_.Send(std::move(paths));
  view_.TransferQueue(kZmodemStepEvent);
}

bool ZmodemTransfer::Step(int event) {
  if (event != kZmodemStepEvent) return false;
  if (ended_) return true;
  if (engine_.Step()) {
    view_.TransferQueue(kZmodemStepEvent);
  } else {
    End();
  }
  return true;
}

void ZmodemTransfer::Cancel() {
  engine_.Cancel();
}

void ZmodemTransfer::End() {
  ended_ = true;
  if (question_ && ui::Windows().Contains(question_)) question_->Close();
  question_ = nullptr;
  view_.TransferCloseWindow(false);
  view_.TransferCloseWindowBelow(false);
  // What the host sent after the session is its text again.
  const std::string trailing = engine_.TakeTrailing();
  if (!trailing.empty() && Openers.terminalShowReceived) Openers.terminalShowReceived(trailing);
}

void ZmodemTransfer::ZmodemShow(const ZmodemProgress& p) {
  const uint64_t now = vt::ClockMonoTicks();
  if (p.fileName != shownFile_) {
    shownFile_ = p.fileName;
    fileStartTick_ = now;
  }
  const int64_t kib = (p.fileBytes + 1023) / 1024;
  const int64_t kibOf = p.fileSize < 0 ? 0 : (p.fileSize + 1023) / 1024;
  const TransferFigures f =
      TransferFiguresFor(p.fileBytes, p.fileSize, static_cast<int32_t>(kib),
                         static_cast<int32_t>(kibOf), static_cast<int64_t>(now - fileStartTick_));
  view_.TransferShow(TransferField::FileName, p.fileName);
  view_.TransferShow(TransferField::FileNumber, std::to_string(p.fileNumber));
  view_.TransferShow(TransferField::FileNumberOf,
                     p.fileCount > 0 ? std::to_string(p.fileCount) : kUnknown);
  view_.TransferShow(TransferField::BlockNumber, f.blockNumber);
  view_.TransferShow(TransferField::BlockNumberOf, f.blockCount);
  view_.TransferShow(TransferField::BytesCompleted, f.bytes);
  view_.TransferShow(TransferField::BytesCompletedOf, f.size);
  view_.TransferShow(TransferField::Total, std::to_string(p.totalBytes));
  view_.TransferShow(TransferField::TotalErrors, std::to_string(p.errors));
  view_.TransferShow(TransferField::CurrentErrors, std::to_string(p.currentErrors));
  view_.TransferShow(TransferField::Cps, std::to_string(p.cps));
  view_.TransferShow(TransferField::Percent, f.percent);
  view_.TransferShow(TransferField::Elapsed, f.elapsed);
  view_.TransferShow(TransferField::TimeLeft, f.timeLeft);
  view_.TransferShow(TransferField::Status, p.status);
}

void ZmodemTransfer::ZmodemAskExisting(const std::string& name, int64_t have, int64_t offered) {
  const std::string text =
      name + ": " + std::to_string(have) + " of " + std::to_string(offered) + " bytes here";
  std::shared_ptr<ZmodemTransfer*> self = self_;
  question_ = ui::Windows().Open<ZmodemExistingWindow>(text, [self](ZmodemExisting answer) {
    if (*self) {
      (*self)->question_ = nullptr;
      (*self)->engine_.AnswerExisting(answer);
    }
  });
}

void ZmodemAutoStartOpen(bool upload, const std::string& fromStart) {
  if (upload) {
    TransferTerminalKindSet(kZmodemKind);
    FileAllocationOpen();
    return;
  }
  if (TransferWindow* w = TransferWindowOpen("Download", nullptr)) {
    w->Zmodem().Receive(Folder(), fromStart);
  }
}
