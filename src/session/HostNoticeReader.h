// The host's unsolicited notices read from the idle poll's bytes, without a clock or a
// line, so that it is tested and fuzzed directly (HostPoll.cpp adds the line and the
// clock). A poll's block is taken whole while nothing is held. A notice that has not
// come whole (its frame, the chat request's second frame, the new mail's conference
// line) is held, and the polls that follow feed it single bytes up to where it ends:
// the bytes after it stay on the line for the next poll. A held part is given up
// after the time a frame's bytes may take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "serial/Ticks.h"
#include "services/PolledNotice.h"

class HostNoticeReader {
 public:
  struct Step {
    PolledNotice notice;
    size_t erase = 0;     // stray bytes the host took as typed: as many backspaces wipe them
    bool silent = false;  // nothing waited and nothing is held: the keep-alive is due
  };
  // Takes up to `max` of the bytes that wait into `into`; 0 when none waits.
  using Take = std::function<size_t(uint8_t* into, size_t max)>;

  // One poll at `now` (clock ticks): while a part is held, single bytes up to its end (or,
  // its time up, what it says as it stands); otherwise one block of up to kBlock bytes.
  // viewer: a host text viewer polls, which also takes 333 as the sysop's break-in.
  Step Poll(const Take& take, bool viewer, uint64_t now);

  bool Holding() const { return phase_ != Phase::Idle; }
  bool Expired(uint64_t now) const { return Holding() && now - since_ >= kHoldTicks; }
  // Forgets what is held; the caller of the last chat request is kept for a lone 226.
  void Drop();
  // Drop, and no caller known.
  void Reset();
  const std::string& Caller() const { return caller_; }

  // A poll's block, as the serial read of 79 bytes gives it (one is its terminating zero).
  static constexpr size_t kBlock = 78;
  // Bytes a held part may still take: a frame's rest, the conference line.
  static constexpr size_t kFrameRoom = 87;
  static constexpr size_t kMailRoom = 160;
  static constexpr uint32_t kHoldTicks = kFiveSecondsTicks;

 private:
  enum class Phase {
    Idle,
    Frame,      // the notice's frame, from its SOH
    NodeFrame,  // after 225: the 226 frame with the caller's node, from its SOH
    MailLine,   // after 566: the text after the frame, up to the conference's name
  };

  Step Block(const uint8_t* bytes, size_t n, bool viewer, uint64_t now);
  Step Byte(uint8_t b, bool viewer, uint64_t now);
  void Hold(Phase phase, std::string held, uint64_t now);
  bool PartDone() const;
  Step Finish(bool viewer, uint64_t now);
  Step FinishFrame(bool viewer, uint64_t now);
  Step FinishNode();
  Step FinishMail();

  Phase phase_ = Phase::Idle;
  std::string held_;
  size_t added_ = 0;  // bytes fed to the held part after it was first held
  size_t taken_ = 0;  // every byte taken for the notice's frame, stray ones included
  uint64_t since_ = 0;
  std::string caller_;
};
