// Phone book records and dial queue of any length and content: loading, listing,
// searching fields and building dial commands must stay inside every field.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "phonebook/DialerLogic.h"
#include "phonebook/PhoneBook.h"
#include "phonebook/PhoneBookPrint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PhoneBook book;
  PhoneBookFromBytes(data, size, book);
  size_t queueAt = size > 100 ? size - 100 : 0;
  DialQueueFromBytes(data + queueAt, size - queueAt, book);
  Configuration config{};
  std::strcpy(config.dialPrefix, "AT");
  std::strcpy(config.dialSuffix, "DT");
  std::strcpy(config.defaultBaudText, "9600");
  PrefixCode none[kPrefixRows] = {};
  size_t total = 0;
  total += PhoneBookListing(book, false, false, config.defaultBaudText).size();
  total += PhoneBookListing(book, true, true, config.defaultBaudText).size();
  for (int i = 0; i < kPhoneBookSlots; ++i) {
    // The long form of a number is read from any record, used or not.
    if (PhoneBookEntryNumber(book.entries[i]).size() > kEntryNumberMax) __builtin_trap();
    if (!book.slots[i].used) continue;
    total += DialerBuildCommand(book.entries[i], config, none).size();
    total += DialerLastOnText(book.entries[i]).size();
    DialerLogin login = DialerMakeLogin(book.entries[i], i, false);
    total += std::strlen(login.firstName) + std::strlen(login.lastName);
  }
  // Everything built must be used, so nothing is optimised away.
  return total > 0 ? 0 : -1;
}
