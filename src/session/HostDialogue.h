// The one engine of the bounded host dialogues (the windows that ask the host, wait for
// its prompts and act on them): the CR a window owes sent first, one block of the line per
// poll event built into prompt frames, each frame acted on by a table in the shape of the
// capture engine's (the prompts every dialogue meets answered by default, the rest handed
// to the window), and one silence policy: a host silent for 5 s is asked to repeat its
// prompt, and after a minute without a byte the dialogue stops and gives up (the "No
// answer" offer, whose " ~Wait " waits anew, or the window's note).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/ProgramEvents.h"
#include "session/HostFrames.h"
#include "session/HostPrompts.h"

namespace ui {
class Window;
struct Event;
}  // namespace ui

// Silent 5-second periods in a row (a minute) before a dialogue gives up.
constexpr int kDialogueSilentLimit = 12;

// How a dialogue gives up on a silent host.
enum class DialogueGiveUp {
  Offer,  // the "No answer" offer: hang up, or wait anew (kNoAnswerClosedEvent)
  Note,   // the window's own note (DialogueSpec::onGiveUp); it waits for the user
};

// What a window's reaction to one prompt means for the rest of the poll.
enum class PollNext {
  Go,     // go on with the block
  Fresh,  // something was typed: the rest is read at the next poll
  Stop,   // the window has stopped reading the line
  Hold,   // the window takes the line from here: no next poll, still running; Begin resumes
};

enum class DialogueStep {
  AnswerMore,         // "N" and CR (kMorePrompt)
  AnswerMoreNonStop,  // "NS" and CR
  AnswerCr,           // CR (kEnterPrompt)
  Finish,             // the dialogue ends
  Sorry,              // refused: the dialogue ends with the "Sorry!" notice
  Window,             // handed to the window's reaction
};

struct DialoguePrompt {
  uint16_t number;
  DialogueStep step;
};

struct DialogueSpec {
  // The window's own steps; kMorePrompt and kEnterPrompt are answered unless listed here.
  std::vector<DialoguePrompt> prompts;
  DialogueGiveUp giveUp = DialogueGiveUp::Offer;
  std::function<void()> onGiveUp;  // Note: runs once the dialogue has stopped
  // The block taken at once and acted on whole (a command typed in a reaction, which
  // discards what waits on the line, spares the rest of it); otherwise byte by byte, so
  // that what follows the frame that ends the dialogue stays on the line.
  bool wholeBlocks = false;
  int pollEvent = kHostPollEvent;
  int silentEvent = kHostSilentEvent;
  uint16_t lineLimit = 79;
};

// A dialogue that leaves the "more?" question and the bare-CR prompt to its window.
DialogueSpec DialogueOwnAnswers();

// The step of a prompt no window lists: the answers every dialogue gives, else Window.
DialogueStep DialogueDefaultStep(int number);
// Types the answer of an answering step; false (nothing typed) for the other steps.
bool DialogueAnswer(DialogueStep step);

// Turns the line's bytes into prompt frames; a window may bring its own.
class DialogueFrames {
 public:
  virtual ~DialogueFrames() = default;
  // True when `b` completed a prompt frame (its number and text set).
  virtual bool Feed(uint8_t b, int* number, std::string* text) = 0;
  virtual void Clear() = 0;
};

// Lines of at most `limit` characters; a line with a frame gives its number.
class DialogueLines : public DialogueFrames {
 public:
  explicit DialogueLines(uint16_t limit) : lines_(limit) {}
  bool Feed(uint8_t b, int* number, std::string* text) override;
  void Clear() override { lines_.Clear(); }

 private:
  CaptureLineBuilder lines_;
};

using DialogueReact = std::function<PollNext(int number, const std::string& text)>;

class HostDialogue {
 public:
  explicit HostDialogue(ui::Window* window, DialogueSpec spec = {});
  HostDialogue(const HostDialogue&) = delete;
  HostDialogue& operator=(const HostDialogue&) = delete;

  bool crOwed = false;
  // Asks a silent host to repeat its prompt (off while something else bounds the wait).
  bool watchSilence = true;
  // Replaces the frame reading of the line (lines of spec.lineLimit characters); the
  // window keeps it.
  void UseFrames(DialogueFrames* frames) { frames_ = frames; }

  // Busy on, the silence counted afresh and the first poll posted (while running, only
  // after a Hold).
  void Begin();
  // Busy off; the poll posts nothing more.
  void Stop();
  bool Running() const { return running_; }
  // One poll event: the owed CR, `each`, the silence check, then one block of the line,
  // whose frames go through the table (Window steps to `react`). True when the next
  // poll is to be posted.
  bool Step(const std::function<void()>& each, const DialogueReact& react);
  void Next();
  // The silent event: the prompt asked for again, or the give-up after a minute.
  void Silent();
  // The dialogue's own events: the poll (Step, then Next), the silent event and
  // kNoAnswerClosedEvent (waiting anew). False for any other event.
  bool HandleEvent(const ui::Event& ev, const std::function<void()>& each,
                   const DialogueReact& react);
  const DialogueSpec& Spec() const { return spec_; }

 private:
  DialogueStep StepFor(int number) const;
  PollNext Act(int number, const std::string& text, const DialogueReact& react);
  void GiveUp();

  ui::Window* window_;
  DialogueSpec spec_;
  DialogueLines lines_;
  DialogueFrames* frames_;
  bool running_ = false;
  bool held_ = false;
  int silentPeriods_ = 0;
};

// While a window waits for a count or a name, the host's listings are cut short: eight
// Ctrl-K, at most once a second (kPromptTimer, started by the window).
void DialogueCutListingShort();

// CR already sent: the host's prompts read up to its main prompt (a bounded number).
void HostAwaitMainPromptBounded();
