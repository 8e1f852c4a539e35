/*
 * Separates telnet commands from data in the caller's bytes and doubles 255 bytes on the way out.
 * Input steps a state machine once per byte and keeps its state in the object, so a command split
 * between two reads is still recognised; a filter therefore belongs to one connection and needs
 * its bytes in order. Complete negotiations go to Negotiate, which appends any answer to the
 * reply.
 */
#include "hostsim/Telnet.h"

namespace hostsim {
namespace {

constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
constexpr uint8_t kBinary = 0, kEcho = 1, kSga = 3;

bool Acceptable(uint8_t option) {
  return option == kBinary || option == kSga || option == kEcho;
}

void Say(std::string* reply, uint8_t verb, uint8_t option) {
  *reply += char(kIac);
  *reply += char(verb);
  *reply += char(option);
}

}  // namespace

std::string TelnetFilter::Input(const uint8_t* bytes, size_t n, std::string* reply) {
  std::string data;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = bytes[i];
    switch (state_) {
      case 0:
        if (c == kIac) {
          state_ = 1;
        } else {
          data += char(c);
        }
        break;
      case 1:
        if (c == kIac) {
          data += char(kIac);
          state_ = 0;
        } else if (c >= kWill && c <= kDont) {
          verb_ = c;
          state_ = 2;
        } else {
          state_ = c == kSb ? 3 : 0;  // other commands carry nothing for the host
        }
        break;
      case 2:
        Negotiate(verb_, c, reply);
        state_ = 0;
        break;
      case 3:
        if (c == kIac) state_ = 4;
        break;
      case 4:
        // Only IAC SE ends a subnegotiation; after any other byte, a doubled IAC included,
        // skipping goes on.
        state_ = c == kSe ? 0 : 3;
        break;
    }
  }
  return data;
}

void TelnetFilter::Negotiate(uint8_t verb, uint8_t option, std::string* reply) {
  // Answer only changes of state, so two ends can never loop.
  switch (verb) {
    case kDo:
      // The first DO ECHO (255 253 1) is answered WILL ECHO (255 251 1), a repeat gets silence.
      // Refusals store nothing, so they are given again each time.
      if (Acceptable(option) && !local_[option]) {
        local_[option] = true;
        Say(reply, kWill, option);
      } else if (!Acceptable(option)) {
        Say(reply, kWont, option);
      }
      break;
    case kDont:
      if (local_[option]) {
        local_[option] = false;
        Say(reply, kWont, option);
      }
      break;
    case kWill:
      // Echo goes one way: the host may echo, but a caller offering to is told DONT.
      if (Acceptable(option) && option != kEcho && !remote_[option]) {
        remote_[option] = true;
        Say(reply, kDo, option);
      } else if (!Acceptable(option) || option == kEcho) {
        Say(reply, kDont, option);
      }
      break;
    case kWont:
      if (remote_[option]) {
        remote_[option] = false;
        Say(reply, kDont, option);
      }
      break;
  }
}

std::string TelnetFilter::Escape(const std::string& data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    out += c;
    // Where char is signed, byte 255 reads as -1 and would never equal kIac without the cast.
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
  return out;
}

}  // namespace hostsim
