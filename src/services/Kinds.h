// Kinds that windows of different folders hand each other through the openers and the
// configuration, named below them all so that no call site writes the number.
#pragma once

#include <cstdint>

// The terminal window's modes.
enum class TerminalMode {
  DoorwayMode = 0,       // a door runs; ends on "ESC [ ... t" from the host
  ChatMode = 1,          // sysop chat; ends when the host's TXT219 frame shows on screen
  HostTerminalMode = 2,  // plain terminal inside a host session
  LoginTerminalMode = 3  // plain terminal outside the prompt protocol (failed login)
};

// What message entry writes.
enum MessageEntryMode : int { kEnterNewMessage = 0, kEnterComment = 1, kEnterReply = 2 };

// The transfer protocols as the configuration keeps them (`transferType`, 0: none chosen);
// Zmodem is the protocol choice's own number beside them.
constexpr uint8_t kTransferAscii = 1;
constexpr uint8_t kTransferXmodem = 2;  // checksum
constexpr uint8_t kTransferXmodemCrc = 3;
constexpr uint8_t kTransferXmodem1K = 4;
constexpr uint8_t kTransferXmodem1KG = 5;
constexpr uint8_t kTransferYmodem = 6;
constexpr uint8_t kTransferYmodemG = 7;
constexpr uint8_t kTransferZmodem = 8;
