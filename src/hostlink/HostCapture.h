// The capture of a host listing into an info file in the work directory: a window with
// a kilobyte counter and "~Cancel" that types the command, stores the listing line by
// line (the host's output held while each line is written) and, at the listing's end
// prompt, opens the viewer with the byte total.
//
// A cut line's rest is dropped up to its LF; that skip also ends at a new frame's SOH
// and at the 5-second silence time-out, so it never waits while the carrier is up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostlink/HostMainMenu.h"

namespace ui {
class Window;
}

enum class CaptureStep {
  AnswerNs,     // "NS" and CR (kMorePrompt)
  AnswerCr,     // CR (kEnterPrompt)
  Finish,       // the listing has ended
  Sorry,        // refused: the "Sorry!" notice, then the end
  ReplaceLine,  // the line becomes `text`, written at the next line end
  Drop,         // the line is dropped without a notice
};

struct CapturePrompt {
  uint16_t number;
  CaptureStep step;
  const char* text = nullptr;  // ReplaceLine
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
  bool noticeUnknown = true;   // unknown prompts open the notice (else dropped)
  bool setsCaptureRunning = false;
  int slot = kCaptureSlotDefault;
  // Called with each prompt's number and text before its step (e.g. counts in texts).
  std::function<void(uint16_t number, const std::string& text)> onPrompt;
  // Opens the listing's viewer with the bytes stored; runs when the window is gone.
  std::function<void(uint16_t bytes)> openViewer;
};

// Opens the capture window (in spec.slot) and starts it. nullptr when the slot is busy.
ui::Window* HostCapture(const CaptureSpec& spec);

// The unexpected-prompt notice.
void UnexpectedPromptNotice(int number);
