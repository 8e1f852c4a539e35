// Faults the simulated host can show on demand, so that the program's failure paths
// can be tried: silence, a missing echo, a dropped line at a named step, prompts the
// program does not expect, frames split across writes, broken replies to requests.
#pragma once

#include <string>
#include <vector>

namespace hostsim {

// The steps of a call, in the order a caller meets them.
enum class Step {
  None,
  Connect,   // the call has come in
  Language,  // the language question
  Graphics,  // the graphics question
  Name,      // the name question
  Password,  // the password question
  News,      // the login messages
  Main,      // the main command prompt
  Command,   // a command typed at the main prompt is being carried out
  Transfer,  // a file transfer (after transferFaultBlock data blocks, for the faults)
  Bye,       // the goodbye after "BYE"
  Message,   // a message being read: after its header block, before its text (a quick
             // scan: after its heading)
  Check,     // the download list's checks: from the first "FL name"
};

const char* StepName(Step step);
// "connect", "language", ... as StepName gives them; false for an unknown name.
bool StepFromName(const std::string& name, Step* step);

struct Misbehaviour {
  Step silentAt = Step::None;       // from this step on the host sends nothing at all
  Step dropAt = Step::None;         // the host drops the line on reaching this step
  int noEchoTries = 0;              // typed tries left unechoed; -1 never echoes
  Step noEchoAt = Step::None;       // where the missing echo starts; None: at once
  int unexpectedPrompt = 0;         // a frame of this number comes before ...
  Step unexpectedAt = Step::Main;   // ... the prompt of this step (once)
  bool splitFrames = false;         // every frame goes out in two writes ...
  int splitDelayTicks = 1;          // ... the second this many ticks later
  bool statusBadCheck = false;      // the status record's check byte is wrong
  int statusLength = 33;            // characters between the status record's brackets
  bool timeLeftNoStx = false;       // the time-left reply lacks its STX
  bool noNetwork = false;           // a single-node system: "WHO" and "CHAT" are refused
  bool statisticsNoPrompt = false;  // the statistics screen is not followed by the prompt
  int pageTicks = 455;              // a page of the sysop gives up after this; 0 never does
  std::string ignoreRequests;       // escape requests left unanswered, by digit ("45")
  int conferenceBadChecks = 0;      // conference records sent with a wrong check; -1 all
  // Blocks of each file the host sends that go out damaged, once each (0 is the header):
  // "corruptBlocks=2,5" (numbers after the first continue the list).
  std::vector<int> corruptBlocks;
  int transferFaultBlock = 0;    // silentAt/dropAt=transfer wait for this many data blocks
  bool fullLastBlock = false;    // a file ends in a padded 1024-byte block, not 128-byte ones
  int zmodemRposAfter = 0;       // the Zmodem receiver asks again once after this many subpackets
  std::string verifyFail;        // an uploaded file of this name fails the host's check
  int verifyTicks = 36;          // how long the host checks an uploaded file
  int nameTries = 4;             // unknown names before the host logs the caller off
  int passwordTries = 4;         // wrong passwords before the host logs the caller off
  int byeDropTicks = 18;         // from the goodbye prompt to the dropped line
  bool enforceTimeLimit = true;  // warn at 5 minutes left, drop the line at 0
  int settingsBadChecks = 0;     // the first settings records of the call have a wrong sum
  std::string refuseFile;        // a download of this name (any case) is refused ...
  int refuseWith = 138;          // ... with this prompt (138, 177, 326, 428, 555 or 413)
};

// Reads "key=value,key=value" (the keys are the field names above; steps by name,
// flags as 1/0 or yes/no, lists as numbers separated by commas). The server's flags and the harness
// use it. Unknown keys or bad values: false with a reason.
bool MisbehaviourParse(const std::string& faultText, Misbehaviour* out, std::string* why);

}  // namespace hostsim
