// Prefix code tables of any length and content, expanded into numbers of any content.
#include <cstddef>
#include <cstdint>
#include <string>

#include "phonebook/DialerLogic.h"
#include "phonebook/PhoneBook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrefixCode table[kPrefixRows];
  PrefixCodesFromBytes(data, size, table);
  // The bytes after the table double as a phone number, long ones included.
  size_t at = size > sizeof table ? sizeof table : size;
  PhoneBookEntry entry;
  EntrySetDefaults(entry);
  PhoneBookEntrySetNumber(entry,
                          std::string(reinterpret_cast<const char*>(data + at), size - at).c_str());
  std::string number = PhoneBookEntryNumber(entry);
  if (number.size() > kEntryNumberMax) __builtin_trap();
  std::string out;
  ExpandPrefixCodes(number.c_str(), table, out);
  Configuration config{};
  std::string command = DialerBuildCommand(entry, config, table);
  // Addresses go whole and unexpanded; telephone numbers are cut.
  if (NumberIsNetworkAddress(number.c_str()) ? command != number : command.size() > kDialCommandMax)
    __builtin_trap();
  return 0;
}
