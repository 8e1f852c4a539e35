// The command side of the virtual modem: assembles AT command lines from the typed
// bytes, runs them, keeps the S-registers and the E/V/Q/X settings, and formats the
// result codes. Pure: bytes in, echo and answers out, a dial handed to the owner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vt {

enum class HayesResult {
  kOk = 0,
  kConnect = 1,
  kRing = 2,
  kNoCarrier = 3,
  kError = 4,
  kNoDialtone = 6,
  kBusy = 7,
  kNoAnswer = 8,
};

class HayesCommand {
 public:
  // Called when a line asks to dial; the owner answers later with Report().
  using DialHandler = std::function<void(const std::string& dialString)>;

  explicit HayesCommand(DialHandler dial);

  // Takes typed bytes; appends echo and answers to *out. Returns how many bytes were
  // used: it stops right after the CR of a line that dials, since what follows is no
  // longer typed at the command prompt.
  size_t Type(const uint8_t* src, size_t n, std::string* out);

  // Appends a result code as E/V/Q/X say; speed is the one a CONNECT reports.
  void Report(HayesResult result, std::string* out) const;

  // Speed for CONNECT lines: the computer's side of the line.
  void SetLineSpeed(uint32_t bitsPerSecond) { lineSpeed_ = bitsPerSecond; }
  uint32_t LineSpeed() const { return lineSpeed_; }
  int Register(int n) const { return n >= 0 && n < 256 ? registers_[n] : 0; }
  // Seconds a dial waits for the far end to answer (S7).
  int ConnectSeconds() const { return registers_[7] > 0 ? registers_[7] : 1; }
  bool Echo() const { return echo_; }

  static const char* kIdentification;
  // What to dial from the text after D: without the tone/pulse modifier, the blanks,
  // a trailing ';' and surrounding quotes.
  static std::string DialNumber(const std::string& rest);

 private:
  enum class Step { kNext, kError, kDone, kDialled };
  void Reset();
  bool Execute(const std::string& commands, std::string* out);  // true when it dialled
  Step RunOne(const std::string& s, size_t* i, std::string* out);
  Step RunRegister(const std::string& s, size_t* i, std::string* out);
  void ShowSettings(std::string* out) const;
  void Info(const std::string& text, std::string* out) const;

  DialHandler dial_;
  std::array<int, 256> registers_{};
  bool echo_ = true;
  bool verbal_ = true;
  bool quiet_ = false;
  int resultLevel_ = 4;  // ATX
  int selected_ = 0;     // register named last by ATSn
  uint32_t lineSpeed_ = 9600;
  std::string line_;     // typed since "AT"
  bool inLine_ = false;  // "AT" seen
  bool sawA_ = false;    // "A" seen, waiting for "T" or "/"
  bool overflow_ = false;
  std::string lastLine_;  // for "A/"
};

}  // namespace vt
