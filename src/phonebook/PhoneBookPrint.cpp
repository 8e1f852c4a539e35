/*
 * Builds the phone book listing as one string and sends it to a printer port or a file.
 * PhoneBookListing formats the used entries with Append, using plain line feeds, and converts the
 * line ends once at the end. PrintDeviceName turns the user's choice into a name, which
 * PhoneBookPrint checks, opens and writes to. Building and writing are separate, so a device error
 * cannot leave a half-made listing in memory.
 */
#include "phonebook/PhoneBookPrint.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/Dos.h"

namespace {

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Append(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up args, so the writing pass needs a copy of its own.
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    size_t at = out.size();
    // One byte more than the text, for the terminator vsnprintf writes; the second resize takes it
    // off again. No argument may point into `out`, whose storage can move here.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

// Text-mode output: every line end becomes CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  // Room for one added CR per 40 characters; a guess that only saves reallocation.
  out.reserve(text.size() + text.size() / 40);
  for (char c : text) {
    // The input must hold bare line feeds, as an existing CR LF would come out as CR CR LF.
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string LastOnText(const PhoneBookEntry& e) {
  if (e.timesOn == 0) return "  No Logins";
  if (e.lastOnDate[0] == '\0') return "";
  // Pairs past the end of a short field print as nothing, never as stale bytes.
  size_t date = std::strlen(e.lastOnDate), time = std::strlen(e.lastOnTime);
  std::string out;
  // Takes the fields two digits at a time: "031595" and "1430" give "03/15/95 14:30". std::min
  // stops each start at the terminator, so a date of "0315" gives an empty third pair.
  Append(out, "%.2s/%.2s/%.2s %.2s:%.2s", e.lastOnDate, e.lastOnDate + std::min<size_t>(2, date),
         e.lastOnDate + std::min<size_t>(4, date), e.lastOnTime,
         e.lastOnTime + std::min<size_t>(2, time));
  return out;
}

}  // namespace

std::string PhoneBookListing(const PhoneBook& book, bool queuedOnly, bool wide,
                             const char* defaultBaudText) {
  std::string text;
  if (wide) {
    text += std::string(50, ' ') + "Vantrel(tm) Phone Book\n\n";
    text +=
        "BBS Name                                        Number          Advanced   Logins      "
        "Last On       Icon Title     Icon File\n";
    text += std::string(128, '-') + "\n";
  } else {
    text += std::string(29, ' ') + "Vantrel(tm) Phone Book\n\n";
    text += "BBS Name                            Number     Advanced  Logins     Last On\n";
    text += std::string(79, '-') + "\n";
  }
  for (int i = 0; i < kPhoneBookSlots; ++i) {
    const PhoneBookSlot& slot = book.slots[i];
    if (!slot.used || (queuedOnly && !slot.queued)) continue;
    const PhoneBookEntry& e = book.entries[i];
    // An entry without a speed of its own is listed with the default, or with a blank when that is
    // null.
    const char* speed = e.baudRate[0] ? e.baudRate : (defaultBaudText ? defaultBaudText : "");
    std::string lastOn = LastOnText(e);
    std::string number = PhoneBookEntryNumber(e);
    if (wide) {
      // An unset MNP status is derived from the speed: "14400" gives Y, "2400" gives N, and a
      // blank speed reads as 0 and gives N.
      char mnp = e.mnpStatus[0] ? e.mnpStatus[0] : (std::atol(speed) >= 9600 ? 'Y' : 'N');
      // The widths are minimums, so a number longer than 16 characters is printed whole and moves
      // the rest of its line to the right.
      Append(text, "%-35s   %16s   %5s,%1s/%1s/%1s,%c,%1s    %5d   %-14s   %-12s   %-12s\n",
             e.bbsName, number.c_str(), speed, e.dataBits, e.parity, e.stopBits, mnp,
             e.terminalMode, e.timesOn, lastOn.c_str(), e.iconTitle, e.iconFile);
    } else {
      Append(text, "%-24s  %16s  %5s,%1s/%1s/%1s   %5d  %s\n", e.bbsName, number.c_str(), speed,
             e.dataBits, e.parity, e.stopBits, e.timesOn, lastOn.c_str());
    }
  }
  // The form feed comes last, so the printer puts out the final page.
  return WithCrLf(text) + "\f";
}

std::string PrintDeviceName(PrintDevice device, const char* otherName) {
  switch (device) {
    case PrintDevice::Lpt1:
      return "LPT1";
    case PrintDevice::Lpt2:
      return "LPT2";
    case PrintDevice::Lpt3:
      return "LPT3";
    case PrintDevice::Other:
      break;
  }
  return otherName ? otherName : "";
}

std::string PrintDeviceShown(const std::string& name) {
  if (name.empty()) return "(no name)";
  const int port = vt::DosPrinterNumber(name.c_str());
  return port ? name + " (" + vt::DosPrinterTarget(port) + ")" : name;
}

// Compares just the first letters in any case, so names such as "con.txt" are refused along with
// "CON".
bool PrintNameRefused(const std::string& name) {
  return ::strncasecmp(name.c_str(), "CON", 3) == 0 || ::strncasecmp(name.c_str(), "NUL", 3) == 0 ||
         ::strncasecmp(name.c_str(), "CLOCK$", 6) == 0;
}

PrintOutcome PhoneBookPrint(const std::string& name, const std::string& listing, std::string* why) {
  if (name.empty() || PrintNameRefused(name)) {
    if (why) *why = "refused device name";
    return PrintOutcome::NotOpened;
  }
  // "LPT1".."LPT3" reach the printer set up for that port; any other name is a file.
  int handle = vt::DosPrinterNumber(name.c_str()) ? vt::DosOpen(name.c_str(), 1, 0x40)
                                                  : vt::DosCreate(name.c_str());
  if (handle < 0) {
    // The error code is read at once, before another DOS call can replace it.
    if (why) *why = "DOS error " + std::to_string(vt::DosLastError().code);
    return PrintOutcome::NotOpened;
  }
  // A listing lost on the way must not pass for printed: a short write, a device that
  // fails its close or a printer command that fails is a write fault.
  size_t done = 0;
  while (done < listing.size()) {
    const ssize_t put = vt::DosWrite(handle, listing.data() + done, listing.size() - done);
    // Zero ends the loop as well as an error, since a device that takes nothing would keep it
    // running for ever. A partial write goes on from where it stopped.
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  // Closed before the result is judged, so the handle is released after a short write too.
  const bool closed = vt::DosClose(handle) == 0;
  if (done == listing.size() && closed) return PrintOutcome::Printed;
  if (why) *why = "Write fault";
  return PrintOutcome::WriteFault;
}
