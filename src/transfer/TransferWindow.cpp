/*
 * Shows one transfer's progress and runs its steps from the window's own event queue.
 * TransferQueue posts a step number, HandleEvent offers it to the engine and then to the Zmodem
 * transfer if there is one, and TransferShow writes results into the fields. The upload and
 * download lists give the engine its names and totals through the same window. The open functions
 * at the end settle the protocol before they start a window or dialog, and terminalKind keeps the
 * terminal's choice.
 */
#include "transfer/TransferWindow.h"

#include "services/BusyPointer.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/Kinds.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostWait.h"
#include "transfer/Downloads.h"
#include "transfer/FileAllocationWindow.h"
#include "transfer/TransferIoSerial.h"
#include "transfer/TransferProtocolChoice.h"
#include "transfer/UploadDescription.h"
#include "transfer/UploadList.h"
#include "transfer/ZmodemTransfer.h"

// The engine's steps are events of this window: they keep to the run the program's
// events leave free for them.
constexpr int kTransferSteps[] = {
    XFER_RECV_BLOCK, XFER_SHOW_STATS,  XFER_FILE_START,  XFER_BLOCK_OK,     XFER_BLOCK_BAD,
    XFER_BATCH_DONE, XFER_RECV_ABORT,  XFER_FILE_DONE,   XFER_SEND_HEADER,  XFER_SEND_BLOCK,
    XFER_SEND_ABORT, XFER_BLOCK_ACKED, XFER_BLOCK_NAKED, XFER_READ_ERROR,   XFER_HEADER_ERROR,
    XFER_SEND_EOT,   XFER_EOT_LATE,    XFER_SEND_DONE,   XFER_CARRIER_LOST, XFER_SEND_CANCEL};
static_assert(IdsDistinct(kTransferSteps), "two transfer steps share a number");
static_assert(
    [] {
      for (int step : kTransferSteps) {
        if (step < kTransferFirstStep || step > kTransferLastStep) return false;
      }
      return true;
    }(),
    "a transfer step outside the run kept for the steps");

namespace {

struct FieldPlace {
  TransferField field;
  int col, row, width;
  const char* initial;
};

// The order of rows is free, since the constructor stores each line under its enum value. Each
// TransferField needs a row: its slot in fields_ starts null, and TransferShow and FieldText use
// it without a test.
constexpr FieldPlace kFields[] = {
    {TransferField::FileName, 18, 0, 40, ""},
    {TransferField::FileNumber, 18, 1, 4, "0"},
    {TransferField::FileNumberOf, 33, 1, 15, "0"},
    {TransferField::Protocol, 18, 2, 13, ""},
    {TransferField::BlockNumber, 18, 3, 6, "0"},
    {TransferField::BlockNumberOf, 33, 3, 6, "0"},
    {TransferField::BytesCompleted, 18, 4, 9, "0"},
    {TransferField::BytesCompletedOf, 33, 4, 9, "0"},
    {TransferField::Total, 61, 4, 9, "0"},
    {TransferField::TotalErrors, 18, 7, 4, "0"},
    {TransferField::CurrentErrors, 48, 7, 4, "0"},
    {TransferField::Cps, 59, 7, 8, "0"},
    {TransferField::Status, 18, 8, 31, "None"},
    {TransferField::Percent, 18, 5, 9, "0%"},
    {TransferField::Elapsed, 39, 5, 9, "0:00"},
    {TransferField::TimeLeft, 60, 5, 10, kUnknown},
};

struct LabelPlace {
  int col, row;
  const char* text;
};

constexpr LabelPlace kLabels[] = {
    {1, 0, "File name       :"},
    {1, 1, "File number     :"},
    {30, 1, "of"},
    {1, 2, "Protocol        :"},
    {1, 3, "Block number    :"},
    {30, 3, "of"},
    {1, 4, "Bytes Completed :"},
    {30, 4, "of"},
    {53, 4, "Total  :"},
    {1, 7, "Total Errors    :"},
    {30, 7, "Current Errors  :"},
    {53, 7, "CPS:  "},
    {1, 8, "Status Messages :"},
    {1, 5, "Percent done    :"},
    {30, 5, "Elapsed :"},
    {53, 5, "Left  :"},
};

// Long enough for any path or figure the engine shows; the field shows its start.
constexpr int kFieldTextMax = 255;

}  // namespace

// The engine gets *this while the fields_ slots are still null, so its constructor must not call
// TransferShow.
TransferWindow::TransferWindow(const char* title, ui::Window* below)
    : Window(CentreColumn - 35, CentreRow - 8, kTransferWindowWidth, kTransferWindowHeight, title,
             ui::kBorder | ui::kMinimizeButton | ui::kMaximizeButton),
      below_(below),
      engine_(*this) {
  for (const LabelPlace& l : kLabels) {
    Add<ui::StaticText>(l.col, l.row, static_cast<int>(std::string(l.text).size()), l.text);
  }
  for (const FieldPlace& f : kFields) {
    auto* line = Add<ui::InputLine>(f.col, f.row, f.width, kFieldTextMax, ui::kReadOnly);
    line->SetText(f.initial);
    fields_[static_cast<int>(f.field)] = line;
  }
  auto* cancel = Add<ui::Button>(27, 10, 7, "~Cancel", [this] {
    // Tested at each press, not when the button is built: zmodem_ is still empty here and is
    // filled later by Zmodem().
    if (zmodem_) {
      zmodem_->Cancel();
    } else {
      engine_.Cancel();
    }
  });
  // During a step's wait the button calls the wait off; the engine then cancels.
  cancel->SetWaitRole(kWaitRoleCancel);
  SetDefaultControl(cancel);
}

// Defined here because the header only forward-declares ZmodemTransfer, and unique_ptr needs the
// complete type to delete it.
TransferWindow::~TransferWindow() = default;

ZmodemTransfer& TransferWindow::Zmodem() {
  if (!zmodem_)
    zmodem_ = std::make_unique<ZmodemTransfer>(*this, TransferSerialIo(), TransferDiskFiles());
  return *zmodem_;
}

const std::string& TransferWindow::FieldText(TransferField field) const {
  return fields_[static_cast<int>(field)]->Text();
}

bool TransferWindow::HandleEvent(const ui::Event& ev) {
  // The bounds are the first and last entries of kTransferSteps. A step numbered outside them
  // would never reach the engine.
  if (ev.kind == ui::EventKind::Command && ev.code >= XFER_RECV_BLOCK &&
      ev.code <= XFER_SEND_CANCEL) {
    // A Cancel or Esc during the step's waits ends the transfer, never the session.
    HostQueryWait query;
    if (engine_.Step(ev.code)) return true;
  }
  // Takes commands of any number, including steps the engine declined. What Step refuses goes on
  // to the base window, after the wait object's scope has ended.
  if (ev.kind == ui::EventKind::Command && zmodem_) {
    HostQueryWait query;
    if (zmodem_->Step(ev.code)) return true;
  }
  return Window::HandleEvent(ev);
}

void TransferWindow::OnDestroyed() {
  SetBusyPointer(false);
  // While the program shuts down, the terminal must not be brought back; the busy pointer is
  // cleared in either case.
  if (ui::Windows().ShuttingDown()) return;
  if (TerminalModeActive && Openers.terminalReturn) Openers.terminalReturn();
}

void TransferWindow::TransferQueue(int event, bool atHead) {
  Post(event, atHead ? ui::QueueEnd::Head : ui::QueueEnd::Tail);
}

void TransferWindow::TransferShow(TransferField field, const std::string& text) {
  fields_[static_cast<int>(field)]->SetText(text);
}

void TransferWindow::TransferCloseWindow(bool atHead) {
  Post(ui::CloseEvent, atHead ? ui::QueueEnd::Head : ui::QueueEnd::Tail);
}

void TransferWindow::TransferCloseWindowBelow(bool atHead) {
  // below_ is not owned and its window may have closed during the transfer, so the pointer is
  // looked up among the open windows before an event is posted to it.
  if (!below_ || !ui::Windows().Contains(below_)) return;
  ui::Events().Post(ui::CloseEvent, below_, atHead ? ui::QueueEnd::Head : ui::QueueEnd::Tail);
}

bool TransferWindow::TransferTerminalMode() const {
  return TerminalModeActive;
}

bool TransferWindow::TransferFirstUpload(std::string* entry) {
  UploadListWindow* list = UploadList();
  return list && list->First(entry);
}

// The sent entry leaves the list.
bool TransferWindow::TransferNextUpload(std::string* entry) {
  UploadListWindow* list = UploadList();
  return list && list->Next(entry);
}

void TransferWindow::TransferDownloadDone(const std::string& name) {
  DownloadListRemove(name);
}

void TransferWindow::TransferOpenDescription(bool nextField, const std::string& hostText) {
  UploadDescriptionOpen(nextField, hostText);
}

int TransferWindow::TransferUploadCount() {
  UploadListWindow* list = UploadList();
  if (!engine_.batch) return 1;
  // Files already gone plus those still listed, the current one included: at file 3 with 4 entries
  // left, 3 - 1 + 4 = 6. A batch without a list gives -1.
  return list ? engine_.fileNumber - 1 + static_cast<int>(list->Entries().size()) : -1;
}

// A batch from the host is the download list's names; each leaves it as it arrives.
int TransferWindow::TransferDownloadCount() {
  if (TerminalModeActive || !DownloadListExists()) return -1;
  // The total holds steady as long as each finished name leaves the list when fileNumber rises: 1
  // - 1 + 5 names is 5, and so is 2 - 1 + 4.
  return engine_.fileNumber - 1 + static_cast<int>(DownloadListNames().size());
}

TransferWindow* TransferWindowOpen(const char* title, ui::Window* below) {
  // One line, one transfer: a second request brings the running one forward.
  auto* w =
      WindowRegistryOpen<TransferWindow>(kTransferSlot, SlotTaken::BringForward, title, below);
  if (!w) return nullptr;
  ui::Refresh();
  return w;
}

namespace {

// 0 means no choice yet, and TransferTerminalKind then falls back to the configured protocol. The
// value outlives terminal mode but is ignored outside it.
int terminalKind = 0;

void DownloadWith(int kind, const std::string& name) {
  if (kind == kZmodemKind) {
    ZmodemAutoStartOpen(false, "");
    return;
  }
  if (TransferWindow* w = TransferWindowOpen("Download", nullptr)) {
    // An empty name becomes nullptr, so Receive can tell "no name given" from a file's name.
    w->Engine().Receive(name.empty() ? nullptr : name.c_str(), kind);
  }
}

}  // namespace

void TransferTerminalKindSet(int kind) {
  terminalKind = kind;
}

int TransferTerminalKind() {
  return TerminalModeActive && terminalKind != 0 ? terminalKind : Config.transferType;
}

void TransferDownloadOpen() {
  if (!TerminalModeActive) {
    DownloadWith(Config.transferType, "");
    return;
  }
  TransferProtocolChoiceOpen(true, [](int kind, const std::string& name) {
    terminalKind = kind;
    DownloadWith(kind, name);
  });
}

void TransferUploadOpen() {
  if (!TerminalModeActive) {
    FileAllocationOpen();
    return;
  }
  TransferProtocolChoiceOpen(false, [](int kind, const std::string&) {
    // FileAllocationOpen takes no protocol, so the choice is stored first, where
    // TransferTerminalKind can hand it out. Config.transferType stays as it was.
    terminalKind = kind;
    if (kind == kZmodemKind) {
      ZmodemUploadOpen();
    } else {
      FileAllocationOpen();
    }
  });
}
