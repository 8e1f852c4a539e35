// The poll of a host window that waits for the host's prompts: the CR it owes sent
// first, one block of the line per poll event built into lines, each prompt frame handed
// to the window, and a bound on silence: a host silent for 5 s is asked to repeat its
// prompt, and after a minute without a byte the window stops and offers to hang up
// (" ~Wait " lets it wait anew).
#pragma once

#include <cstdint>
#include <functional>

#include "session/HostFrames.h"

namespace ui {
class Window;
struct Event;
}  // namespace ui

// Silent 5-second periods (a minute) before the poll stops asking.
constexpr int kPromptPollSilentLimit = 12;

// What a window's reaction to one prompt means for the rest of the poll.
enum class PollNext {
  Go,     // go on with the block
  Fresh,  // something was typed: the rest is read at the next poll
  Stop,   // the window has stopped reading the line
};

class HostPromptPoll {
 public:
  explicit HostPromptPoll(ui::Window* window, uint16_t lineLimit = 79)
      : window_(window), lines_(lineLimit) {}

  bool crOwed = false;
  // Asks a silent host to repeat its prompt (off while something else bounds the wait).
  bool watchSilence = true;

  // Busy on, the silence timer started and the first poll posted (once while running).
  void Begin();
  // Busy off; the poll posts nothing more.
  void Stop();
  bool Running() const { return running_; }
  // One poll event: the owed CR, `each`, the silence check, then one block of the
  // line whose prompt frames go to `react`. True when the next poll is to be posted.
  bool Step(const std::function<void()>& each, const std::function<PollNext(int)>& react);
  void Next();
  // kHostSilentEvent: the prompt asked for again, or the no-answer offer after a minute.
  void Silent();
  // The poll's own events: kHostPollEvent (Step, then Next), kHostSilentEvent and
  // kNoAnswerClosedEvent (waiting anew). False for any other event.
  bool HandleEvent(const ui::Event& ev, const std::function<void()>& each,
                   const std::function<PollNext(int)>& react);

 private:
  ui::Window* window_;
  CaptureLineBuilder lines_;
  bool running_ = false;
  int silentPeriods_ = 0;
};

// CR already sent: the host's prompts read up to its main prompt (a bounded number).
void HostAwaitMainPromptBounded();
