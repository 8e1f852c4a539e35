// One Zmodem session over the transfer seam: the line through TransferIo, files through
// TransferFiles. The window that holds it calls Step from its event loop; each step waits
// at most a few ticks, so the window draws and keeps its keys in between.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "transfer/TransferIo.h"
#include "transfer/ZmodemReceive.h"
#include "transfer/ZmodemSend.h"

// What the window shows.
struct ZmodemProgress {
  bool sending = false;
  std::string fileName;
  int fileNumber = 0;
  int fileCount = 0;  // 0: the sender did not say
  int64_t fileSize = -1;
  int64_t fileBytes = 0;   // of the current file, resumed part included
  int64_t totalBytes = 0;  // moved this session
  int errors = 0;
  int currentErrors = 0;  // since the last good data
  int64_t cps = 0;
  int64_t secondsLeft = -1;  // -1: not known
  std::string status;
};

// A file of the offer exists and is shorter than the one offered.
enum class ZmodemExisting { Resume, NewName, Skip };

class ZmodemView {
 public:
  virtual ~ZmodemView() = default;
  virtual void ZmodemShow(const ZmodemProgress& progress) = 0;
  // Asks the user; the answer comes through ZmodemEngine::AnswerExisting.
  virtual void ZmodemAskExisting(const std::string& name, int64_t have, int64_t offered) = 0;
  // A file of the send is done with: `index` into the paths given, sent whole or not
  // (skipped by the receiver, or not opened).
  virtual void ZmodemFileEnd(size_t /*index*/, bool /*sent*/) {}
};

class ZmodemEngine : private ZmodemFiles, private ZmodemSource {
 public:
  // Opens an existing file to append to (a resumed receive); nullptr when it cannot.
  using AppendOpener = std::function<std::unique_ptr<TransferSink>(const std::string& path)>;
  ZmodemEngine(TransferIo& io, TransferFiles& files, ZmodemView& view,
               AppendOpener append = ZmodemOpenAppend);
  ~ZmodemEngine() override;

  // Receives a batch into `folder`; `already`: bytes read before the engine started (the
  // sender's ZRQINIT that started it).
  void Receive(const std::string& folder, const std::string& already = {});
  void Send(std::vector<std::string> paths);
  // One step; false once the session is over.
  bool Step();
  void Cancel();
  void AnswerExisting(ZmodemExisting answer);

  bool Done() const;
  ZmodemResult Result() const;
  const std::string& Message() const;
  // The host's bytes that followed the session.
  std::string TakeTrailing();
  const ZmodemProgress& Progress() const { return progress_; }

  static std::unique_ptr<TransferSink> ZmodemOpenAppend(const std::string& path);

 private:
  // Receiving.
  ZmodemStart ZmodemBegin(const ZmodemOffer& offer) override;
  bool ZmodemWrite(const uint8_t* bytes, size_t length) override;
  void ZmodemEnd(bool complete) override;
  bool FlushWrites();
  ZmodemStart CreateUnderNewName(const ZmodemOffer& offer);
  // Sending.
  bool ZmodemNext(ZmodemSendFile* file) override;
  bool ZmodemSeek(int64_t offset) override;
  long ZmodemRead(uint8_t* bytes, size_t length) override;
  void ZmodemClose(bool sent) override;

  int64_t NowMs();
  void Write(const uint8_t* bytes, size_t length);
  void Show(bool force);
  void Finish();

  TransferIo& io_;
  TransferFiles& files_;
  ZmodemView& view_;
  AppendOpener append_;
  std::unique_ptr<ZmodemReceiver> receiver_;
  std::unique_ptr<ZmodemSender> sender_;
  std::unique_ptr<TransferSink> sink_;
  std::unique_ptr<TransferSource> source_;
  std::string folder_;
  std::vector<std::string> paths_;
  size_t nextPath_ = 0;
  ZmodemOffer pending_;  // the offer the user is asked about
  bool lineLost_ = false;
  int incomplete_ = 0;  // files that did not arrive or could not be sent
  bool finished_ = false;
  int64_t startMs_ = 0;
  int64_t shownMs_ = -1;
  int64_t fileStartBytes_ = 0;
  ZmodemProgress progress_;
  std::string trailing_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> pendingWrite_;  // received bytes not yet written
};
