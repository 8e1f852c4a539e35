/*
 * Turns a text such as "dropAt=news,corruptBlocks=2,5" into fields of a Misbehaviour, and step
 * names into Step values and back. MisbehaviourParse cuts the text at commas and hands each key
 * and value to Apply, which picks the field by its key and reads the value as a step, number, flag
 * or plain text. The first item Apply refuses ends the parse, with the items before it already
 * stored. Fields that are not named keep what the caller put there.
 */
#include "hostsim/Misbehaviour.h"

#include <cstdlib>
#include <sstream>

namespace hostsim {
namespace {

// Indexed by the value of Step, so the order must follow the enum: "transfer" is entry 9, as is
// Step::Transfer. A new step needs its name at the same place.
const char* const kStepNames[] = {"none",     "connect", "language", "graphics", "name",
                                  "password", "news",    "main",     "command",  "transfer",
                                  "bye",      "message", "check"};

// The whole text must be a number from -1 to 100000: "12x" fails at the x, and a number too long
// for strtol comes back as its limit, outside the range. -1 is let through because some fields
// give it a meaning; the others check for it themselves.
bool ParseInt(const std::string& v, int* out) {
  if (v.empty()) return false;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  if (*end != 0 || n < -1 || n > 100000) return false;
  *out = int(n);
  return true;
}

bool ParseFlag(const std::string& v, bool* out) {
  // The comma returns true for "understood"; returning the assignment itself would report "no" as
  // a failure.
  if (v == "1" || v == "yes" || v == "on" || v == "true") return *out = true, true;
  if (v == "0" || v == "no" || v == "off" || v == "false") return *out = false, true;
  return false;
}

bool AddBlock(const std::string& v, Misbehaviour* m) {
  int block = 0;
  if (!ParseInt(v, &block) || block < 0) return false;
  m->corruptBlocks.push_back(block);
  return true;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Range checks after ParseInt run once the field is written: "nameTries=0" is refused, yet leaves
// 0 in nameTries.
bool Apply(const std::string& key, const std::string& v, Misbehaviour* m) {
  if (key == "silentAt") return StepFromName(v, &m->silentAt);
  if (key == "dropAt") return StepFromName(v, &m->dropAt);
  if (key == "noEchoTries") return ParseInt(v, &m->noEchoTries);
  if (key == "noEchoAt") return StepFromName(v, &m->noEchoAt);
  if (key == "unexpectedPrompt") return ParseInt(v, &m->unexpectedPrompt);
  if (key == "unexpectedAt") return StepFromName(v, &m->unexpectedAt);
  if (key == "splitFrames") return ParseFlag(v, &m->splitFrames);
  if (key == "splitDelayTicks") return ParseInt(v, &m->splitDelayTicks);
  if (key == "statusBadCheck") return ParseFlag(v, &m->statusBadCheck);
  if (key == "statusLength") return ParseInt(v, &m->statusLength) && m->statusLength >= 0;
  if (key == "timeLeftNoStx") return ParseFlag(v, &m->timeLeftNoStx);
  if (key == "noNetwork") return ParseFlag(v, &m->noNetwork);
  if (key == "pageTicks") return ParseInt(v, &m->pageTicks);
  if (key == "statisticsNoPrompt") return ParseFlag(v, &m->statisticsNoPrompt);
  if (key == "ignoreRequests") return m->ignoreRequests = v, true;
  if (key == "conferenceBadChecks") return ParseInt(v, &m->conferenceBadChecks);
  if (key == "corruptBlocks") {
    // Naming the key again starts a new list; the numbers that continue one do not pass through
    // here.
    m->corruptBlocks.clear();
    return AddBlock(v, m);
  }
  if (key == "transferFaultBlock")
    return ParseInt(v, &m->transferFaultBlock) && m->transferFaultBlock >= 0;
  if (key == "fullLastBlock") return ParseFlag(v, &m->fullLastBlock);
  if (key == "zmodemRposAfter") return ParseInt(v, &m->zmodemRposAfter) && m->zmodemRposAfter >= 0;
  if (key == "verifyFail") return m->verifyFail = v, true;
  if (key == "verifyTicks") return ParseInt(v, &m->verifyTicks) && m->verifyTicks >= 0;
  if (key == "nameTries") return ParseInt(v, &m->nameTries) && m->nameTries > 0;
  if (key == "passwordTries") return ParseInt(v, &m->passwordTries) && m->passwordTries > 0;
  if (key == "byeDropTicks") return ParseInt(v, &m->byeDropTicks) && m->byeDropTicks >= 0;
  if (key == "enforceTimeLimit") return ParseFlag(v, &m->enforceTimeLimit);
  if (key == "settingsBadChecks")
    return ParseInt(v, &m->settingsBadChecks) && m->settingsBadChecks >= 0;
  if (key == "refuseFile") return m->refuseFile = v, !v.empty();
  if (key == "refuseWith") return ParseInt(v, &m->refuseWith) && m->refuseWith > 0;
  return false;
}

}  // namespace

const char* StepName(Step step) {
  return kStepNames[static_cast<int>(step)];
}

bool StepFromName(const std::string& name, Step* step) {
  for (int i = 0; i < int(sizeof kStepNames / sizeof kStepNames[0]); ++i) {
    if (name == kStepNames[i]) {
      *step = static_cast<Step>(i);
      return true;
    }
  }
  return false;
}

bool MisbehaviourParse(const std::string& faultText, Misbehaviour* out, std::string* why) {
  std::istringstream in(faultText);
  std::string item, lastKey;
  while (std::getline(in, item, ',')) {
    if (item.empty()) continue;
    size_t eq = item.find('=');
    // The commas inside a list also split the items. In "corruptBlocks=2,5,dropAt=news" Apply
    // stores 2, the bare 5 is added here, and dropAt starts a new key. lastKey stays as it is, so
    // more numbers may follow.
    if (eq == std::string::npos && lastKey == "corruptBlocks" && AllDigits(item)) {
      AddBlock(item, out);
      continue;
    }
    std::string key = item.substr(0, eq);
    // A key alone counts as "1", so "splitFrames" switches the flag on, while "dropAt" alone fails
    // because no step has that name.
    std::string value = eq == std::string::npos ? "1" : item.substr(eq + 1);
    lastKey = key;
    if (!Apply(key, value, out)) {
      if (why) *why = "bad misbehaviour \"" + item + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace hostsim
