// The background dialogue of the entry windows (Enter name, Message Subject, Message
// Security, Message Echo): each polls the line for the host's next prompt with the busy
// pointer on, acts on it, and either goes on polling or waits for the user.
//
// Bounds: the host is awaited as every host dialogue awaits it (HostDialogue); when it
// gives up on a silent host, the window turns the busy pointer off, says so on its last
// row and may be closed with Esc. The carrier lost ends the poll (and opens the
// carrier-lost notice once).
#pragma once

#include <string>

#include "messages/MessageEnterText.h"
#include "platform/ui/Window.h"
#include "session/HostDialogue.h"

namespace ui {
class StaticText;
}

class EntryDialog : public ui::Window {
 public:
  EntryDialog(int col, int row, int width, int height, std::string title);
  bool HandleEvent(const ui::Event& ev) override;
  void OnDestroyed() override;
  bool Polling() const { return dialogue_.Running(); }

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
  void SetEnterFirst() { dialogue_.crOwed = true; }
  // A prompt frame arrived while polling (a refusal, 413, is handled here: the
  // "Sorry!" notice, whose close ends the entry).
  virtual void OnPrompt(int number) = 0;
  // "Enter your text." arrived: windows that react to it do so and return true.
  virtual bool OnTextAnnounced() { return false; }

 private:
  // The entry's lines, which also tell of "Enter your text.".
  class Frames : public DialogueFrames {
   public:
    explicit Frames(EntryDialog* owner) : owner_(owner) {}
    bool Feed(uint8_t b, int* number, std::string* text) override;
    void Clear() override { reader_.Clear(); }

   private:
    EntryDialog* owner_;
    EntryLineReader reader_;
  };

  void GiveUp();

  ui::StaticText* note_;
  Frames frames_;
  HostDialogue dialogue_;
};
