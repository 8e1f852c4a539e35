// The terminal's Zmodem auto-start: a start in the host's output hands the line to a
// transfer, and what the host sends after the transfer comes back to the screen.
#include "services/Configuration.h"
#include "services/Openers.h"
#include "terminal/ScreenWriter.h"
#include "terminal/TerminalWindow.h"

bool TerminalWindow::WriteReceived(const uint8_t* bytes, size_t n) {
  if (Config.zmodemAutoStartOff || !Openers.zmodemAutoStart) {
    std::string show = zmodem_.TakeHeld();
    show.append(reinterpret_cast<const char*>(bytes), n);
    ShowFiltered(show);
    return false;
  }
  // A start cut between reads is held back (five bytes at most) until the next bytes
  // tell whether it is one.
  std::string show, rest;
  const ZmodemAutoStart start = zmodem_.Scan(bytes, n, &show, &rest);
  ShowFiltered(show);
  if (start == ZmodemAutoStart::None) return false;
  RefreshReceived();
  Openers.zmodemAutoStart(start == ZmodemAutoStart::Upload, rest);
  return true;
}

void TerminalWindow::ShowFiltered(const std::string& bytes) {
  // The host's frames are taken out of what the screen shows.
  std::string shown;
  frames_.Filter(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &shown);
  WriteBlockUntilDoorEnds(reinterpret_cast<const uint8_t*>(shown.data()), shown.size());
}

void TerminalWindow::ShowReceived(std::string_view bytes) {
  LeaveScrollback();
  WriteReceived(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  RefreshReceived();
}
