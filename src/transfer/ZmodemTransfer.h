// Zmodem in the transfer window: the engine on the program's line and download folder,
// stepped by the window's events, its figures in the window's fields, and the question
// about a file that exists already.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Ui.h"
#include "transfer/TransferEngine.h"
#include "transfer/ZmodemEngine.h"

constexpr int kZmodemKind = kTransferZmodem;
constexpr const char kZmodemLabel[] = "Zmodem";
// The window's event for one engine step.
constexpr int kZmodemStepEvent = 10140;

class ZmodemTransfer : public ZmodemView {
 public:
  ZmodemTransfer(TransferView& view, TransferIo& io, TransferFiles& files);
  ~ZmodemTransfer() override;

  // fromStart: what the terminal read of the sender's start.
  void Receive(const std::string& folder, const std::string& fromStart);
  void Send(std::vector<std::string> paths);
  // Sends the upload list's entries as one batch: each file sent leaves the list, a file
  // the receiver skips stays on it.
  void SendList();
  // Runs the step of `event`; false when the event is not the engine's.
  bool Step(int event);
  void Cancel();
  ZmodemEngine& Engine() { return engine_; }

 private:
  void ZmodemShow(const ZmodemProgress& progress) override;
  void ZmodemAskExisting(const std::string& name, int64_t have, int64_t offered) override;
  void ZmodemFileEnd(size_t index, bool sent) override;
  void End();

  TransferView& view_;
  ZmodemEngine engine_;
  bool ended_ = false;
  bool asking_ = false;  // the question about an existing file is open
  uint64_t fileStartTick_ = 0;
  std::string shownFile_;
  std::vector<std::string> listEntries_;  // the upload list's entries being sent
  int leftOnList_ = 0;
  ui::Window* question_ = nullptr;
  std::shared_ptr<ZmodemTransfer*> self_;  // cleared when gone: the question's answer checks it
};

// The terminal saw a Zmodem start: a download at once, or the file selector for an upload.
void ZmodemAutoStartOpen(bool upload, const std::string& fromStart);
// A Zmodem upload chosen in the terminal: with entries on the upload list the choice
// between the list and one file, else the "File allocation" dialog.
void ZmodemUploadOpen();
