// What the download dialogs share: their private events, the reading of the host's
// prompts while they poll, and the file password window that both dialogs open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/ProgramEvents.h"
#include "session/HostFrames.h"
#include "session/HostPrompts.h"

#include "platform/ui/Window.h"

// Frames of the host's download dialogue that tell only what the host is doing.
bool DownloadInfoPrompt(int prompt);

// The reading of one polling dialog: up to 127 bytes per poll, lines of at most 79
// characters, each prompt frame handed on with its number and text. A host silent for
// 5 s (timer 5) is asked to repeat its prompt; after four requests it is given up.
class DownloadPromptReader {
 public:
  enum class Result { Going, Stopped, GaveUp };
  DownloadPromptReader() : lines_(79) {}
  // A new step: the line buffer cleared, the silence counted afresh, the poll event
  // queued to `window`. With endCommand the first poll ends the command just typed
  // (DownloadEndCommand) under the busy pointer.
  void Start(ui::Window* window, bool endCommand = false);
  // Ends the polling and turns the busy pointer off (nothing when not polling).
  void Stop();
  bool Polling() const { return polling_; }
  // Reads what came and calls act(prompt, text) for each frame until it returns false
  // (the step reached a decision): then Stopped. GaveUp (polling ended) after the last
  // request; a reader not polling is Stopped at once.
  Result Poll(const std::function<bool(int prompt, const std::string& text)>& act);

 private:
  CaptureLineBuilder lines_;
  int requests_ = 0;
  bool polling_ = false;
  bool endCommand_ = false;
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
  DownloadPromptReader reader_;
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
