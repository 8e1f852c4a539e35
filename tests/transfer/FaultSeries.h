// Seeded transfers through a fault relay: the engine on the memory line pair with the test
// clock, the Ymodem peer at the far end, and a FaultInjector on the bytes each way.
// Each transfer must end with files identical to their sources, or with an abort that
// leaves no partial file: anything else is unsound. Shared by the tests and the soak.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MemoryLink.h"
#include "RecordingView.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/pc/Pc.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Configuration.h"
#include "services/Kinds.h"
#include "support/FaultInjector.h"
#include "support/PlayedHost.h"
#include "support/YmodemPeer.h"

struct FaultOutcome {
  // Taken from the last status shown, independently of `sound`: an aborted transfer can still be
  // sound.
  bool completed = false;  // the engine reported the whole transfer done
  bool sound = true;       // files identical to their sources, or none left
  std::string detail;      // what was wrong, when unsound
};

class FaultSeries {
 public:
  // `dir` must exist; its subfolders hold the sources and the received files.
  FaultSeries(std::string dir, double rate, double carrierRate)
      : dir_(std::move(dir)), rate_(rate), carrierRate_(carrierRate) {
    pair_ = MemoryLinkOpen();
    // Clears the whole global configuration, so the download folder has to be set after it.
    Config = {};
    std::snprintf(Config.downloadDir, sizeof Config.downloadDir, "%s/near/", dir_.c_str());
  }
  ~FaultSeries() { MemoryLinkClose(); }

  // Adds up over all calls of Run; nothing here resets it between transfers.
  FaultCounts counts;

  // One transfer: the seed chooses the direction, the kind, the files and the damage.
  FaultOutcome Run(uint32_t seed) {
    // With both rates at zero this one serves only as the source of choices. The order of its
    // draws is part of what a seed means: a draw added or moved changes every later choice of that
    // seed.
    FaultInjector choose(seed, 0, 0);
    // Each direction has its own damage sequence: seed 5 gives 11 and 12, seed 6 gives 13 and 14,
    // so neighbouring seeds share none.
    FaultInjector up(seed * 2 + 1, rate_, carrierRate_);
    FaultInjector down(seed * 2 + 2, rate_, carrierRate_);
    Fresh();
    const bool download = choose.Below(2) == 0;
    const int kind = choose.Below(3) == 0 ? kTransferYmodemG : kTransferYmodem;
    std::vector<peer::File> files;
    // Only a download can be a batch, since Send is given a single path.
    const uint32_t count = download ? 1 + choose.Below(3) : 1;
    for (uint32_t i = 0; i < count; ++i) {
      // About a third of the files are short, under 200 bytes, and a length of 0 is possible, so
      // empty files are covered too.
      std::string data(choose.Below(3) == 0 ? choose.Below(200) : choose.Below(40000), '\0');
      for (char& c : data) c = static_cast<char>(choose.Below(256));
      files.push_back({"s" + std::to_string(i) + ".bin", data});
    }
    RecordingView view;
    TransferEngine engine(view);
    FaultOutcome out;
    if (download) {
      peer::Sender sender(files);
      sender.streaming = kind == kTransferYmodemG;
      // The relay keeps references to the sender and both injectors, so Stop has to run before
      // they go out of scope.
      Relay(up, down, [&](const std::string& b) { return sender.Feed(b); });
      engine.Receive(nullptr, kind);
      RunSteps(engine, view, 200000);
      Stop();
      out = CheckDownload(files, view);
    } else {
      const std::string source = dir_ + "/far/" + files[0].name;
      WriteFile(source, files[0].data);
      peer::Receiver receiver(kind == kTransferYmodemG ? 'G' : 'C');
      Relay(up, down, [&](const std::string& b) { return receiver.Feed(b); });
      // In Ymodem the receiver speaks first. In a download that is the engine, but here the peer
      // must open unasked, and the relay only answers what arrives.
      StartOnFirstWait(receiver.Begin(), down);
      engine.Send(source.c_str(), kind);
      RunSteps(engine, view, 200000);
      Stop();
      out = CheckUpload(files[0], receiver, view);
    }
    // Comes after the checks because they replace `out` as a whole. A transfer still open when the
    // steps run out is unsound, whatever its files look like.
    if (!view.closed) {
      out.sound = false;
      out.detail += " the transfer did not end";
    }
    if (!out.sound) {
      out.detail += std::string(download ? " (download" : " (upload") + ", kind " +
                    std::to_string(kind) + "; the engine said";
      for (const std::string& s : view.statuses) out.detail += " [" + s + "]";
      out.detail += ")";
    }
    return out;
  }

 private:
  // Undoes what the last transfer left: files that would be counted again, a carrier that was
  // dropped, and unread bytes on the line.
  void Fresh() {
    std::filesystem::remove_all(dir_ + "/near");
    std::filesystem::remove_all(dir_ + "/far");
    std::filesystem::create_directories(dir_ + "/near");
    std::filesystem::create_directories(dir_ + "/far");
    pair_.far->SetDcd(true);
    pair_.far->ReadAll();
    TransferPurge(false);
  }

  // The far end answers through the injector both ways; a lost carrier ends the call.
  void Relay(FaultInjector& up, FaultInjector& down,
             std::function<std::string(const std::string&)> feed) {
    host_ = std::make_unique<PlayedHost>(pair_.far);
    // `all` holds everything received so far and only its last `fresh` bytes are new: with 10
    // bytes and 3 fresh, the part from offset 7 is passed on.
    host_->Start([this, &up, &down, feed](const std::string& all, size_t fresh) {
      if (dropped_) return std::string();
      bool lost = false;
      std::string arrived;
      for (const std::string& piece : up.Pass(all.substr(all.size() - fresh), counts, &lost)) {
        arrived += piece;
      }
      // The bytes that came with the loss are discarded; the peer never sees them.
      if (lost) return DropCarrier();
      Deliver(down, feed(arrived));
      // Deliver has already written the answer, so nothing is handed back to be sent.
      return std::string();
    });
  }

  // Writes an answer in its pieces, pausing between them.
  void Deliver(FaultInjector& down, const std::string& answer) {
    if (answer.empty() || dropped_) return;
    bool lost = false;
    const std::vector<std::string> pieces = down.Pass(answer, counts, &lost);
    // A loss anywhere in the answer drops all of it, including the pieces before the loss.
    if (lost) {
      DropCarrier();
      return;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (!pieces[i].empty()) pair_.far->Write(pieces[i]);
    }
  }

  std::string DropCarrier() {
    // Set before the carrier falls, so that no further answer is written once the line is down.
    dropped_ = true;
    pair_.far->SetDcd(false);
    return {};
  }

  void StartOnFirstWait(std::string bytes, FaultInjector& down) {
    startSent_ = false;
    startSource_ = vt::ClockAddBusySource([this, bytes, &down] {
      // The exchange lets only the first call deliver the opening bytes; later calls report
      // nothing done.
      if (startSent_.exchange(true)) return false;
      Deliver(down, bytes);
      return true;
    });
  }

  void Stop() {
    // The source refers to `down`, which belongs to Run, so it must be gone before Run returns.
    // Zero means none was added, as in a download.
    if (startSource_ != 0) vt::ClockRemoveBusySource(startSource_);
    startSource_ = 0;
    host_.reset();
    // Cleared only after the host is gone, so that the old relay does not start answering again.
    dropped_ = false;
  }

  FaultOutcome CheckDownload(const std::vector<peer::File>& files, const RecordingView& view) {
    FaultOutcome out;
    // The wording differs by direction: "Completed" here, "completed" for an upload, and the
    // comparison is exact.
    out.completed = !view.statuses.empty() && view.statuses.back() == "Transfer Completed!";
    size_t present = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/near")) {
      ++present;
      const std::string name = entry.path().filename().string();
      const peer::File* source = nullptr;
      for (const peer::File& f : files) {
        // Received files are expected under upper-case names: the source "s0.bin" arrives as
        // "S0.BIN".
        if (Upper(f.name) == name) source = &f;
      }
      // Also catches a partial file after an abort, and a name that was never sent.
      if (!source || ReadFile(entry.path().string()) != source->data) {
        out.sound = false;
        out.detail += " " + name + " differs from its source";
      }
    }
    // Missing files count only against a reported success. If a batch of three aborts after one
    // whole file, that is sound; the same single file with "Transfer Completed!" is not.
    if (out.completed && present != files.size()) {
      out.sound = false;
      out.detail += " reported complete with files missing";
    }
    return out;
  }

  FaultOutcome CheckUpload(const peer::File& file, const peer::Receiver& receiver,
                           const RecordingView& view) {
    FaultOutcome out;
    out.completed = !view.statuses.empty() && view.statuses.back() == "Transfer completed!";
    // Whatever the peer kept must match in name and bytes even after an abort; here the name is
    // compared without changing case.
    for (const peer::File& got : receiver.files) {
      if (got.name != file.name || got.data != file.data) {
        out.sound = false;
        out.detail += " the receiver kept a damaged " + got.name;
      }
    }
    if (out.completed && receiver.files.empty()) {
      out.sound = false;
      out.detail += " reported complete, nothing received";
    }
    return out;
  }

  static std::string Upper(std::string s) {
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as empty, so it passes only if its source is empty too.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // engine opens it.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string dir_;
  double rate_;
  double carrierRate_;
  vt::MemoryLinePair pair_;
  std::unique_ptr<PlayedHost> host_;
  std::atomic<bool> dropped_{false};
  std::atomic<bool> startSent_{false};
  int startSource_ = 0;
};
