// What the download dialogs share: their private events, the reading of the host's
// prompts while they poll, and the file password window that both dialogs open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/ProgramEvents.h"
#include "session/HostDialogue.h"
#include "session/HostPrompts.h"

#include "platform/ui/Window.h"

// Frames of the host's download dialogue that tell only what the host is doing.
bool DownloadInfoPrompt(int prompt);

// The reading of one polling dialog on the host dialogue engine: up to 127 bytes per
// poll, lines of at most 79 characters, each prompt frame handed on with its number and
// text (the "more?" question and the bare-CR prompt included). A host silent for a
// minute is given up (the engine's silence bound).
class DownloadPromptReader {
 public:
  enum class Result {
    Going,    // the window posts the next poll
    Stopped,  // a decision was reached, or the reader is not polling
    Silent,   // the host is being asked again: the reader polls on by itself
    GaveUp,   // the host never answered: polling has ended
  };
  explicit DownloadPromptReader(ui::Window* window);
  // A new step: the silence counted afresh, the poll event queued to the window. With
  // endCommand the first poll ends the command just typed (DownloadEndCommand) under the
  // busy pointer.
  void Start(bool endCommand = false);
  // Ends the polling and turns the busy pointer off (nothing when not polling).
  void Stop();
  bool Polling() const { return dialogue_.Running(); }
  // Reads what came and calls act(prompt, text) for each frame until it returns false
  // (the step reached a decision; still polling unless act stopped it): then Stopped.
  Result Poll(const std::function<bool(int prompt, const std::string& text)>& act);
  // The engine's silent event; false for any other event.
  bool HandleEvent(const ui::Event& ev);

 private:
  ui::Window* window_;
  HostDialogue dialogue_;
  bool gaveUp_ = false;
};

// A dialog that polls the host: its own events (program events) go to OnHostEvent while
// the carrier is there; with the carrier gone the reading stops and they are dropped.
class DownloadDialog : public ui::Window {
 public:
  using ui::Window::Window;
  bool HandleEvent(const ui::Event& ev) override;

 protected:
  // False for an event the dialog does not know (the window's own handling follows).
  virtual bool OnHostEvent(int code) = 0;
  DownloadPromptReader reader_{this};
};

// The host's download command with the protocol letter of the setting: "D Y" or "D G"
// (`names` between them when given).
std::string DownloadCommand(const std::string& names = "");

// Sends the CR of a typed command, drains it and drops the echoed line.
void DownloadEndCommand();
// The file password window for the host's prompt text; when it closes it posts
// kPasswordRefusedEvent or kPasswordAcceptedEvent to `asker`.
void FilePasswordOpen(ui::Window* asker, const std::string& promptText);
// The refusal window for a refusal prompt (138, 177, 326, 428).
void DownloadRefusalOpen(int prompt);
// Whether a prompt is one the refusal window has a title for.
bool DownloadRefusalPrompt(int prompt);
// Pauses 2 s, drops what waits and receives in a "Download" window above `below`:
// `name` one file, or nullptr for the host's batch.
void DownloadStartReceive(const char* name, ui::Window* below);
