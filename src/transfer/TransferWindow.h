// The transfer window: the status of one transfer ("Download" or "Upload") and the engine
// that runs it. The engine's steps are events the window queues to itself; the window
// runs one step per event, so redraws and "~Cancel" are served between steps.
//
// The window below is the one that started the transfer (the "File allocation" dialog),
// or none; the engine's end steps may close it too. Closing the window in terminal mode
// brings the terminal back.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Ui.h"
#include "transfer/TransferEngine.h"

class ZmodemTransfer;

class TransferWindow : public ui::Window, public TransferView {
 public:
  // title "Download" or "Upload"; below: the window that started it, or nullptr.
  TransferWindow(const char* title, ui::Window* below);
  ~TransferWindow() override;

  TransferEngine& Engine() { return engine_; }
  // A Zmodem transfer in this window in place of the engine's, made on first use.
  ZmodemTransfer& Zmodem();
  const std::string& FieldText(TransferField field) const;

  bool HandleEvent(const ui::Event& ev) override;
  void OnDestroyed() override;

  // TransferView.
  void TransferQueue(int event, bool atHead) override;
  void TransferShow(TransferField field, const std::string& text) override;
  void TransferCloseWindow(bool atHead) override;
  void TransferCloseWindowBelow(bool atHead) override;
  bool TransferTerminalMode() const override;
  bool TransferFirstUpload(std::string* entry) override;
  bool TransferNextUpload(std::string* entry) override;
  void TransferDownloadDone(const std::string& name) override;
  void TransferOpenDescription(bool nextField, const std::string& hostText) override;
  int TransferUploadCount() override;
  int TransferDownloadCount() override;
  void TransferHostBeforeUpload(int kind) override;
  void TransferHostAfter(TransferEnd end) override;
  void TransferHoldLine(bool hold) override;
  bool TransferAskExisting(const std::string& name) override;

 private:
  ui::InputLine* fields_[static_cast<int>(TransferField::TimeLeft) + 1] = {};
  ui::Window* below_;
  bool holding_ = false;
  TransferEngine engine_;
  std::unique_ptr<ZmodemTransfer> zmodem_;
};

// The window's outer size. On the cell display the "Total" field goes one column right,
// clear of its label's colon, and then needs 70 columns inside the border.
constexpr int kTransferWindowWidth = 72;
constexpr int kTransferWindowHeight = 16;

// Creates a transfer window, stores it in its slot and shows it (drawn at once, since the
// first step may wait before the loop draws again).
TransferWindow* TransferWindowOpen(const char* title, ui::Window* below);

// The terminal's "~Download": the protocol choice, then a "Download" window receiving
// with it (for Xmodem, which carries no name, after asking the file's name). Outside
// terminal mode a batch with the configured protocol at once.
void TransferDownloadOpen();
// The terminal's "~Upload": the protocol choice, then the "File allocation" dialog.
void TransferUploadOpen();
// The protocol the terminal's last choice gave (the configured one outside terminal mode).
int TransferTerminalKind();
void TransferTerminalKindSet(int kind);
