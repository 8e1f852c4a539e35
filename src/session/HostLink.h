// The prompt protocol engine: typing commands with an echo check, reading the host's
// numbered prompt frames, lines of host text, the escape requests and the front-end
// probe. Every operation blocks on the serial driver or the clock, never spins, and
// every wait ends while the carrier is up (a time-out or a byte budget bounds it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "serial/Ticks.h"
#include "services/BusyPointer.h"
#include "services/PolledNotice.h"

// Bytes with a meaning on the line.
constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kBs = 0x08;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCtrlK = 0x0B;
constexpr uint8_t kFf = 0x0C;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kIdleByte = 0xFF;

constexpr const char kFrameMarker[] = "\x01TXT";
constexpr const char kMainPromptFrame[] = "\x01TXT396\x02";
constexpr const char kSelectRefusedFrame[] = "\x01TXT413\x03SELECT\x02";

// Escape requests (written raw, no echo check, no CR).
constexpr const char kRequestFrontEndOn[] = "\033[0t\b\b\b\b";
constexpr const char kRequestFrontEndOff[] = "\033[0T\b\b\b\b";
constexpr const char kRequestTimeLeft[] = "\033[1t\b\b\b\b";
constexpr const char kRequestPrompt[] = "\033[2t\b\b\b\b";
constexpr const char kRequestConferenceCount[] = "\033[4t\b\b\b\b";
constexpr const char kRequestStatus[] = "\033[5t\b\b\b\b";

// Timers of the engine: 4 prompt reading and the probe, 5 echo wait and polling
// windows' silence, 8 HostReadLine.
constexpr int kPromptTimer = 4;
constexpr int kPollTimer = 5;
constexpr int kLineTimer = 8;

// Writes a zero-terminated escape request (or any raw text) with SerialWrite.
void HostSendRaw(const char* text);
// Sends a lone CR and waits until it has left.
void HostSendCr();
// Types a secret (a password) raw, with no echo check and kept out of the trace, then
// the CR.
void HostSendSecret(const std::string& text);
// Types `n` backspaces and waits until they have left.
void HostSendBackspaces(size_t n);
// Drops the line: DTR off for `lowTicks`, then on again.
void HostHangUpLine(uint16_t lowTicks = kTwoSecondsTicks);

// The next received byte, waiting until `timer` runs out (TimerLeft <= 0); -1 then, or
// when the carrier is gone.
int HostNextByte(int timer);
// Reads and drops one line of host text (the echo of a command just typed).
void HostDropLine();

// Types `command` (at most 127 characters) so that the host has received it: discards
// input, 256 BS, then up to five tries of 5 s for the echo, 128 BS after each miss.
// After five misses the line is hung up (DTR off 2 s). Never sends the CR.
void HostSendCommand(const char* command);

// A prompt frame as read: its number and its text (empty when it had none).
struct PromptFrame {
  uint16_t number = 0;
  std::string text;  // at most 79 characters
};

// The next prompt frame; kMorePrompt and kEnterPrompt are answered and skipped; a silent
// host is asked four times to repeat its prompt. Gives up (or on carrier loss) with
// `defaultPrompt` and the text "<UNKNOWN>".
PromptFrame HostReadPromptFrame(uint16_t defaultPrompt);
// The number of HostReadPromptFrame.
uint16_t HostReadPrompt(uint16_t defaultPrompt);
// CR, then HostReadPromptFrame(n) until it gives n; returns that frame's text.
std::string HostAwaitPrompt(uint16_t n);

// One line of host text into `buffer` (max + 1 bytes), zero-terminated and returned.
// Ends at CR or FF (not kept), at 10 s of silence, or on carrier loss; with a stop text,
// once it arrived, the read goes on to the next STX and keeps both. A line longer than
// max is cut at max and the rest up to its CR dropped. LF is ignored; BS erases.
char* HostReadLine(char* buffer, const char* stop, uint16_t max);

// The number of the frame at `text` (which begins with the marker); 0 when no digits
// follow or the digits end in anything but STX or ETX. After ETX the frame's text (up
// to STX) is not kept.
uint16_t HostParsePrompt(const char* text);
// Marker + decimal n + end byte: the frame as the host sends it.
std::string HostMakeFrame(uint16_t n, uint8_t end);

// Holds the host's output around slow local work (RTS or XOFF by useCtsRts).
void HostPauseOutput();
void HostResumeOutput();

// What every host window does first on each event: when the carrier is gone, the loss
// not yet seen and no hang-up of ours under way, marks the loss and opens the notice
// (then *noticeOpened is set, when given). True while the carrier is present.
bool HostCheckCarrier(bool* noticeOpened = nullptr);

// Sends the front-end request and waits up to 10 s for a reply ending in STX.
bool HostProbeFrontEnd();

// The idle poll for the host's unsolicited notices: what waits on the line, taken at
// once (no wait); a notice not yet whole is held in HostLinkNotices() and completed by
// later polls. Stray text is wiped from the host's input with backspaces; with nothing
// waiting the host gets its keep-alive byte (not while a listing is captured or a notice
// is held). viewer: the poll of a host text viewer, which also takes 333 as the sysop's
// break-in.
PolledNotice HostPollNotices(bool viewer = false);
// The poll's state between polls: the held part of a notice and the last chat caller.
class HostNoticeReader;
HostNoticeReader& HostLinkNotices();

// Deletes the session's work files (and "INFO.$$$" from the current directory).
void DeleteWorkFiles();

// Reads and drops whatever waits on the line (bounded, so a flood cannot hold it), and
// the part of a notice the idle poll holds.
void HostDiscardInput();
