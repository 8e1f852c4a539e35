// The engine of a listing capture: types the command, stores the host's listing line by
// line in an info file of the work directory (the host's output held while each line is
// written) and acts on the listing's prompts by a table. The windows around it show the
// kilobytes and "~Cancel"; they call Poll on each of their poll events.
//
// A line longer than the limit (in characters shown) is stored whole, piece by piece.
// With a silence limit, a host that sends nothing
// for that many 5-second periods in a row ends the capture with what it has and a note
// in the listing, so the capture cannot wait for ever while the carrier is up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/File.h"
#include "session/HostFrames.h"

enum class CaptureStep {
  AnswerNs,        // "NS" and CR (kMorePrompt)
  AnswerCr,        // CR (kEnterPrompt)
  Finish,          // the listing has ended
  FinishAtPrompt,  // the listing has ended at a question: CR, then the main prompt
  FinishWithText,  // `text` is written, then as FinishAtPrompt
  Sorry,           // refused: the "Sorry!" notice, then the end
  ReplaceLine,     // the line becomes `text`, written at the next line end
  PrefixText,      // the line becomes `text` + the frame's text and goes on
  WriteText,       // `text` is written to the listing as it stands
  Drop,            // the line is dropped without a notice
};

struct CapturePrompt {
  uint16_t number;
  CaptureStep step;
  const char* text = nullptr;  // ReplaceLine, PrefixText, WriteText
};

struct CaptureSpec {
  std::string command;
  std::string fileName;  // in the work directory
  std::string title;
  uint16_t lineLimit = 74;
  // The listing's own prompts. kMorePrompt, kEnterPrompt and kMainPrompt are handled
  // unless listed here; kMainPrompt ends the listing only when no Finish entry is listed.
  std::vector<CapturePrompt> prompts;
  bool silenceRequest = true;  // ask a host silent for 5 s to repeat its prompt
  int silentLimit = 0;         // silent 5-second periods that end it (0: no end)
  bool noticeUnknown = true;   // unknown prompts open the notice (else dropped)
  bool setsCaptureRunning = false;
  int slot = -1;
  // Called with each prompt's number and text before its step (e.g. counts in texts).
  std::function<void(uint16_t number, const std::string& text)> onPrompt;
  // Opens the listing's viewer with the bytes stored; runs when the window is gone.
  std::function<void(uint32_t bytes)> openViewer;
};

// Silent 5-second periods in a row (a minute) before a bounded capture gives up.
constexpr int kCaptureSilentLimit = 12;
constexpr const char kCaptureSilentNote[] =
    "\r\n--- The host stopped sending; the listing ends here. ---\r\n";

class CaptureEngine {
 public:
  enum class State { Running, Finished, Silent };

  explicit CaptureEngine(const CaptureSpec& spec);
  ~CaptureEngine();
  CaptureEngine(const CaptureEngine&) = delete;
  CaptureEngine& operator=(const CaptureEngine&) = delete;

  // Creates the file (an old one is replaced) and discards what waits on the line.
  void Open();
  // One poll: the command the first time, then one block of the listing. Silent: the
  // host said nothing for 5 s (only with silenceRequest); call Silence then. `unknown`
  // (may be empty) is told of prompts the table does not list, when noticeUnknown is set.
  State Poll(const std::function<void(int)>& unknown);
  // The re-request after 5 s of silence.
  void Silence();
  // "~Cancel": four Ctrl-K; the host ends its listing.
  void Cancel();
  // Closes the file (deleted when the listing did not end); after a FinishAtPrompt end,
  // CR and the prompts up to the main one.
  void Close();

  bool Finished() const { return finished_; }
  bool Refused() const { return sorry_; }
  bool EndedAtPrompt() const { return atPrompt_; }
  uint32_t Total() const { return total_; }
  int Kilobytes() const { return total_ / 1024; }
  const CaptureSpec& Spec() const { return spec_; }

 private:
  const CapturePrompt* Lookup(uint16_t n) const;
  bool HasOwnEnd() const;
  void ActOnFrame(const std::function<void(int)>& unknown);
  void Write(const std::string& text);
  void WriteLine();

  CaptureSpec spec_;
  CaptureLineBuilder lines_;
  BufferedFile file_;
  bool open_ = false;
  bool first_ = true;
  bool finished_ = false;
  bool sorry_ = false;
  bool atPrompt_ = false;
  bool afterEcho_ = false;  // a CR of ours was just sent: its echo's line end may follow
  int silentPeriods_ = 0;
  uint32_t total_ = 0;
};
