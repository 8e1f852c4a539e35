// Prefix code tables of any length and content, expanded into numbers of any content.
#include <cstddef>
#include <cstdint>
#include <string>

#include "phonebook/DialerLogic.h"
#include "phonebook/PhoneBook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrefixCode table[kPrefixRows];
  PrefixCodesFromBytes(data, size, table);
  // The bytes after the table double as a phone number.
  size_t at = size > sizeof table ? sizeof table : size;
  PhoneBookEntry entry;
  EntrySetDefaults(entry);
  CopyField(entry.number, sizeof entry.number,
            std::string(reinterpret_cast<const char*>(data + at), size - at).c_str());
  std::string out;
  ExpandPrefixCodes(entry.number, table, out);
  Configuration config{};
  std::string command = DialerBuildCommand(entry, config, table);
  return command.size() > kDialCommandMax ? 1 : 0;
}
