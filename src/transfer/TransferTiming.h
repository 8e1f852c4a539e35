// The engine's waits, in clock ticks (18.2 a second), and its fixed pauses.
#pragma once

#include <cstdint>

constexpr uint32_t kFirstByteTicks = 54;        // first byte of a received block, 3 s
constexpr uint32_t kBlockRestTicks = 91;        // the rest of a block until bytes come, 5 s
constexpr uint32_t kBlockRunTicks = 182;        // after each run of bytes received, 10 s
constexpr uint32_t kBlockAnswerTicks = 182;     // answer to a sent data block, 10 s
constexpr uint32_t kHeaderAnswerTicks = 1092;   // answer to a header block, 60 s
constexpr uint32_t kReceiverStartTicks = 1092;  // the receiver's start character, 60 s
constexpr uint32_t kEotAckTicks = 182;          // ACK after EOT, 10 s
// Bounds the engine adds where the exchange had none.
constexpr uint32_t kAbortCanTicks = 54;    // the other side's CAN after our abort, 3 s
constexpr uint32_t kNextStartTicks = 182;  // the receiver's next start after EOT, 10 s
constexpr int kEotTries = 3;               // EOT sent this often before giving up
// The receiver's start and answer to the closing header, once the files are there, 3 s.
constexpr uint32_t kEndAnswerTicks = 54;

// Pauses, in the 10 ms units of Delay.
constexpr uint16_t kBadBlockPause = 20;  // before purging after a bad block, 200 ms
constexpr uint16_t kLongPause = 200;     // after the upload preamble and errors, 2 s
constexpr uint32_t kLongPauseTicks = 36;
