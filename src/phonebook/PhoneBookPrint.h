// The printed phone book listing: one line per entry, 80 or 132 columns, CR LF line
// ends and a closing form feed; and where it goes (a printer port or a named file).
#pragma once

#include <string>

#include "phonebook/PhoneBook.h"

enum class PrintDevice { Lpt1, Lpt2, Lpt3, Other };

// The whole listing as it is written to the device.
std::string PhoneBookListing(const PhoneBook& book, bool queuedOnly, bool wide,
                             const char* defaultBaudText);

// The device name printed to: "LPT1".."LPT3" or the Other text.
std::string PrintDeviceName(PrintDevice device, const char* otherName);
// The device as a failure names it: a port with what it is set to reach, a file by its
// name, "(no name)" for an empty one.
std::string PrintDeviceShown(const std::string& name);

// Names that would reach the console, the null device or the clock are refused.
bool PrintNameRefused(const std::string& name);

enum class PrintOutcome {
  Printed,
  NotOpened,   // refused or unopenable: nothing was written
  WriteFault,  // the device took the listing only in part, or the printer command failed
};

// Writes the listing to the named device; *why (may be nullptr) says what the system
// reported when it did not print.
PrintOutcome PhoneBookPrint(const std::string& name, const std::string& listing, std::string* why);
