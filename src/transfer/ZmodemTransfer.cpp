#include "transfer/ZmodemTransfer.h"

#include <algorithm>
#include <cstring>

#include "platform/clock/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Ui.h"
#include "services/Broadcast.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "transfer/FileAllocationWindow.h"
#include "transfer/TransferIoSerial.h"
#include "transfer/TransferProtocol.h"
#include "transfer/TransferWindow.h"
#include "transfer/UploadChoice.h"
#include "transfer/UploadList.h"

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

int zmodemSends = 0;  // uploads started, so an offer's dialog knows whether one came of it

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
  ++zmodemSends;
  view_.TransferShow(TransferField::Protocol, kZmodemLabel);
  engine_.Send(std::move(paths));
  view_.TransferQueue(kZmodemStepEvent);
}

void ZmodemTransfer::SendList() {
  UploadListWindow* list = UploadList();
  listEntries_ = list ? list->Entries() : std::vector<std::string>{};
  std::vector<std::string> paths;
  // An entry is the whole path after one leading blank.
  for (const std::string& entry : listEntries_) {
    paths.push_back(!entry.empty() && entry[0] == ' ' ? entry.substr(1) : entry);
  }
  Send(std::move(paths));
}

void ZmodemTransfer::ZmodemFileEnd(size_t index, bool sent) {
  if (index >= listEntries_.size()) return;
  if (!sent) {
    ++leftOnList_;
    view_.TransferShow(TransferField::Status, "Skipped: stays on the list");
    return;
  }
  // Found by its text: the user may have changed the list meanwhile.
  UploadListWindow* list = UploadList();
  if (!list) return;
  const std::vector<std::string>& now = list->Entries();
  const auto at = std::find(now.begin(), now.end(), listEntries_[index]);
  if (at != now.end()) list->RemoveEntry(static_cast<int>(at - now.begin()));
}

bool ZmodemTransfer::Step(int event) {
  if (event != kZmodemStepEvent) return false;
  if (ended_ || asking_) return true;
  if (!engine_.Step()) {
    End();
  } else if (!asking_) {
    // While the user answers the question the steps rest, so that the keys reach it.
    view_.TransferQueue(kZmodemStepEvent);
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
  if (!trailing.empty()) Publish(HostTextAfterTransfer{trailing});
  // The window closes with the session: what stayed on the list is told after it.
  if (leftOnList_ > 0) {
    const std::string count = std::to_string(leftOnList_) +
                              (leftOnList_ == 1 ? " file was not sent:" : " files were not sent:");
    ShowNotice(44, "Zmodem upload", count.c_str(), "it stays in \"Files to upload\".");
  }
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
  asking_ = true;
  question_ = ui::Windows().Open<ZmodemExistingWindow>(text, [self](ZmodemExisting answer) {
    if (!*self) return;
    ZmodemTransfer& t = **self;
    t.question_ = nullptr;
    t.asking_ = false;
    t.engine_.AnswerExisting(answer);
    if (!t.ended_) t.view_.TransferQueue(kZmodemStepEvent);
  });
}

void ZmodemUploadOpen() {
  UploadListWindow* list = UploadList();
  if (list && !list->Entries().empty()) {
    UploadFilesOpen();
  } else {
    FileAllocationOpen();
  }
}

namespace {

ui::Window* OpenIn(int slot) {
  ui::Window* w = WindowRegistry[slot];
  return w && ui::Windows().Contains(w) ? w : nullptr;
}

// Once `dialog` closes without a send started, the host's receiver is told, or it would
// ask again and again. The list's choice may leave the "File allocation" dialog open:
// that one tells it then.
void CancelHostUnlessSent(ui::Window* dialog, int sendsBefore) {
  if (!dialog) return;
  dialog->WhenDestroyed([dialog, sendsBefore] {
    if (zmodemSends != sendsBefore) return;
    ui::Window* single = OpenIn(kFileAllocationSlot);
    if (single && single != dialog) {
      CancelHostUnlessSent(single, sendsBefore);
      return;
    }
    const std::string cancel = std::string(8, '\x18') + std::string(8, '\b');
    TransferIo& io = TransferSerialIo();
    io.TransferWrite(reinterpret_cast<const uint8_t*>(cancel.data()), cancel.size());
    io.TransferFlush();
  });
}

}  // namespace

void ZmodemAutoStartOpen(bool upload, const std::string& fromStart) {
  if (upload) {
    TransferTerminalKindSet(kZmodemKind);
    ZmodemUploadOpen();
    ui::Window* choice = OpenIn(kUploadChoiceSlot);
    CancelHostUnlessSent(choice ? choice : OpenIn(kFileAllocationSlot), zmodemSends);
    return;
  }
  if (TransferWindow* w = TransferWindowOpen("Download", nullptr)) {
    w->Zmodem().Receive(Folder(), fromStart);
  }
}
