// The terminal window's transfer menu: "~Upload", "~Download" and "~Hangup" in a small
// window of its own beside the terminal, then "Ca~pture" and "Scroll ~back" for the
// terminal's own capture and scrollback; with the plain host terminal also "~Close",
// which ends the terminal (the keyboard's only way: every key in the terminal goes to
// the host). On a screen without room beside the terminal it waits behind it and comes
// forward with F6 or the right mouse button; Esc or F6 goes back to the terminal.
#pragma once

#include "platform/ui/Ui.h"

// Set when a transfer window closes in terminal mode, together with a poll event to
// this menu: the menu then brings the terminal window back to the front.
extern bool TerminalReturnRequested;

// What a transfer window that closes in terminal mode calls (through the openers table):
// sets the flag and posts the poll to the menu.
void TerminalReturnAfterTransfer();

class TerminalTransferMenu : public ui::Window {
 public:
  explicit TerminalTransferMenu(bool withClose);
  bool HandleEvent(const ui::Event& ev) override;
  // Presses the button with that hot letter, as Alt+letter in the menu does.
  bool PressButton(char letter) { return PressHotKey(letter, true); }

 private:
  void HangUp();
};
