// The terminal window's transfer menu: "~Upload", "~Download" and "~Hangup" in a small
// window of its own beside the terminal, then "Ca~pture" and "Scroll ~back" for the
// terminal's own capture and scrollback; with the plain host terminal also "~Close",
// which ends the terminal (the keyboard's only way: every key in the terminal goes to
// the host). On a screen without room beside the terminal it waits behind it and comes
// forward with F6 or the right mouse button; Esc or F6 goes back to the terminal.
#pragma once

#include "platform/ui/Ui.h"

// Set by a transfer window that closes in terminal mode, together with a poll event to
// this menu: the menu then brings the terminal window back to the front.
extern bool TerminalReturnRequested;

// What "~Upload" and "~Download" start; the transfer subsystem installs them. Unset, the
// buttons say that transfers are not available yet.
extern void (*TerminalUploadAction)();
extern void (*TerminalDownloadAction)();

class TerminalTransferMenu : public ui::Window {
 public:
  explicit TerminalTransferMenu(bool withClose);
  bool HandleEvent(const ui::Event& ev) override;
  // Presses the button with that hot letter, as Alt+letter in the menu does.
  bool PressButton(char letter) { return PressHotKey(letter, true); }

 private:
  void HangUp();
};
