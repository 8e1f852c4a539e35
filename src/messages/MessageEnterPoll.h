// The background dialogue of the entry windows (Enter name, Message Subject, Message
// Security, Message Echo): each polls the line for the host's next prompt with the busy
// pointer on, acts on it, and either goes on polling or waits for the user.
//
// Bounds: a host that stays silent is asked to repeat its prompt every 5 s; after the
// fourth request goes unanswered the window stops waiting, turns the busy pointer off,
// says so on its last row and may be closed with Esc. The carrier lost ends the poll
// (and opens the carrier-lost notice once).
#pragma once

#include <string>

#include "messages/MessageEnterText.h"
#include "platform/ui/Window.h"

namespace ui {
class StaticText;
}

class EntryDialog : public ui::Window {
 public:
  EntryDialog(int col, int row, int width, int height, std::string title);
  bool HandleEvent(const ui::Event& ev) override;
  void OnDestroyed() override;
  bool Polling() const { return polling_; }

  // Requests to the host that go unanswered before the window stops waiting.
  static constexpr int kSilentRequests = 4;

 protected:
  // Starts (or resumes) the poll; with enterFirst its first step sends a carriage
  // return and drops the line that echoes it.
  void PollResume(bool enterFirst);
  // The host's step is over: the window waits for the user, or closes.
  void PollDone();
  // Types the user's answer (without its leading blanks) and polls for what the host
  // asks next; false, with nothing typed, when the answer is empty.
  bool Answer(const std::string& text, std::string* typed = nullptr);
  // A later step of the poll sends the carriage return first (the 610 answer).
  void SetEnterFirst() { enterFirst_ = true; }
  // A prompt frame arrived while polling (a refusal, 413, is handled here: the
  // "Sorry!" notice, whose close ends the entry).
  virtual void OnPrompt(int number) = 0;
  // "Enter your text." arrived: windows that react to it do so and return true.
  virtual bool OnTextAnnounced() { return false; }

 private:
  void Poll();
  void Refused();
  void Silent();
  void GiveUp();

  EntryLineReader reader_;
  ui::StaticText* note_;
  bool polling_ = false;
  bool enterFirst_ = false;
  int silentRequests_ = 0;
};
