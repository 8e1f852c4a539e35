// The one settings record, stored byte for byte as the 902-byte "VANTREL.CFG".
// Directories end in "/" so that a file name is appended directly.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct Configuration {
  uint32_t portSpeed;
  uint16_t portDataBits;
  uint16_t portBase;
  uint16_t portNumber;
  uint16_t portIrq;
  char programDir[71];
  char downloadDir[71];
  char uploadDir[71];
  char workDir[71];
  char iconDir[71];
  uint8_t spareByte;
  uint16_t spareWord;
  char initString[26];
  char connectString[21];
  char recycleString1[21];
  char recycleString2[21];
  char recycleString3[21];
  char recycleString4[21];
  char abortString[21];
  char hangupString[21];
  char dialPrefix[21];
  char dialSuffix[21];
  char mnpOnString[21];
  char mnpOffString[21];
  char busyString[21];
  uint8_t spareChar;
  uint8_t lockedPort;
  uint8_t timeoutDelay;
  uint8_t recycleDelay;
  uint8_t useCtsRts;
  char defaultBaudText[7];
  uint8_t spareBlock1[32];
  uint8_t spareBlock2[179];
  uint8_t zmodemAutoStartOff;  // 0: a Zmodem start in the terminal begins the transfer
  uint8_t spareBlock3[29];
  uint8_t transferType;
};
#pragma pack(pop)

static_assert(sizeof(Configuration) == 902, "VANTREL.CFG is 902 bytes");

// The settings in force; all zero until ConfigLoad or ConfigDefaults fills them.
extern Configuration Config;

constexpr const char kConfigFileName[] = "VANTREL.CFG";

enum class ConfigStatus {
  Absent,   // no file, or one that cannot be read: the settings are unchanged
  Present,  // the record was read
  // Not 902 bytes, or holding settings no setup window accepts: the file has been kept
  // aside under another name, the defaults are in force, and ConfigDamageNoticeShow
  // tells the user.
  Damaged,
};
ConfigStatus ConfigLoad();
// After a damaged load: the notice naming the file, where it was kept and that the
// defaults are used. Shows it once; does nothing when there is nothing to tell.
void ConfigDamageNoticeShow();
// False when the file could not be written (the user has been told).
bool ConfigSave();
void ConfigDefaults();
