#include "platform/line/TelnetLink.h"

#include <libtelnet.h>

#include <string>

namespace vt {
namespace {

// Options not listed are refused by libtelnet (WONT to a DO, DONT to a WILL).
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},   {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT}, {-1, 0, 0},
};

telnet_t* T(void* p) {
  return static_cast<telnet_t*>(p);
}

}  // namespace

struct TelnetLink::Glue {
  static void Negotiated(TelnetLink* self, telnet_event_t* ev) {
    bool on = ev->type == TELNET_EV_WILL || ev->type == TELNET_EV_DO;
    bool theirs = ev->type == TELNET_EV_WILL || ev->type == TELNET_EV_WONT;
    switch (ev->neg.telopt) {
      case TELNET_TELOPT_BINARY:
        (theirs ? self->binaryIn_ : self->binaryOut_) = on;
        break;
      case TELNET_TELOPT_ECHO:
        if (theirs) self->peerEchoes_ = on;
        break;
      case TELNET_TELOPT_NAWS:
        if (!theirs) self->nawsOn_ = on;
        if (!theirs && on) self->SendSize();
        break;
      default:
        break;
    }
  }

  static void Event(telnet_t* telnet, telnet_event_t* ev, void* user) {
    auto* self = static_cast<TelnetLink*>(user);
    switch (ev->type) {
      case TELNET_EV_DATA:
        self->Deliver(reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
        break;
      case TELNET_EV_SEND:
        self->sinks_.toNetwork(reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
        break;
      case TELNET_EV_IAC:
        // IAC DM (the end of a Synch) and the other commands carry no data.
        if (ev->iac.cmd == TELNET_BREAK && self->sinks_.onBreak) self->sinks_.onBreak();
        break;
      case TELNET_EV_WILL:
      case TELNET_EV_WONT:
      case TELNET_EV_DO:
      case TELNET_EV_DONT:
        Negotiated(self, ev);
        break;
      case TELNET_EV_TTYPE:
        if (ev->ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(telnet, "ANSI");
        break;
      default:
        break;  // warnings and errors: libtelnet resynchronises by itself
    }
  }
};

TelnetLink::TelnetLink(Sinks sinks, Options options)
    : NetLink(std::move(sinks)), options_(options) {
  telnet_ = telnet_init(kOptions, &Glue::Event, 0, this);
}

TelnetLink::~TelnetLink() {
  if (telnet_) telnet_free(T(telnet_));
}

// Offers binary mode and SGA in both directions. The requests go out through toNetwork during
// these calls, so that sink must be usable by now.
void TelnetLink::Start() {
  if (!telnet_) return;
  telnet_negotiate(T(telnet_), TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(T(telnet_), TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(T(telnet_), TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(T(telnet_), TELNET_DO, TELNET_TELOPT_SGA);
}

void TelnetLink::SendSize() {
  const char size[] = {static_cast<char>(options_.columns >> 8),
                       static_cast<char>(options_.columns), static_cast<char>(options_.rows >> 8),
                       static_cast<char>(options_.rows)};
  telnet_subnegotiation(T(telnet_), TELNET_TELOPT_NAWS, size, sizeof size);
}

void TelnetLink::SetWindowSize(int columns, int rows) {
  if (columns == options_.columns && rows == options_.rows) return;
  options_.columns = columns;
  options_.rows = rows;
  if (telnet_ && nawsOn_) SendSize();
}

void TelnetLink::FromNetwork(const uint8_t* src, size_t n) {
  // Any IAC command (not an escaped 0xFF) shows a telnet peer; libtelnet reports a
  // refusal of our offers without an event.
  for (size_t i = 0; i < n && !peerNegotiates_; ++i) {
    // This scan runs before telnet_recv because Deliver, called from inside it, reads
    // peerNegotiates_. FF FB sets the flag (FB is 251), FF FF does not, and iacSeen_ carries a
    // lone FF at the end of one chunk into the next.
    if (iacSeen_) {
      peerNegotiates_ = src[i] >= 240 && src[i] != 255;
      iacSeen_ = false;
    } else {
      iacSeen_ = src[i] == 255;
    }
  }
  if (telnet_ && n > 0) telnet_recv(T(telnet_), reinterpret_cast<const char*>(src), n);
}

void TelnetLink::Deliver(const uint8_t* src, size_t n) {
  if (binaryIn_ || !peerNegotiates_) {
    lastInWasCr_ = false;
    sinks_.toLine(src, n);
    return;
  }
  // Outside binary mode a CR travels as CR NUL; the NUL is not data.
  size_t start = 0;
  // lastInWasCr_ outlives the call, so a CR and its NUL may arrive in separate chunks. "a", CR,
  // NUL, "b" goes out as "a" CR and then "b"; a NUL after anything else is kept.
  for (size_t i = 0; i < n; ++i) {
    bool drop = lastInWasCr_ && src[i] == 0;
    lastInWasCr_ = src[i] == '\r';
    if (drop) {
      if (i > start) sinks_.toLine(src + start, i - start);
      start = i + 1;
    }
  }
  if (n > start) sinks_.toLine(src + start, n - start);
}

void TelnetLink::Echo(const uint8_t* src, size_t n) {
  std::string shown;
  for (size_t i = 0; i < n; ++i) {
    if (src[i] == 8 || src[i] == 127) {
      shown += "\b \b";  // a rubbed-out character leaves the screen too
      continue;
    }
    shown += static_cast<char>(src[i]);
    if (src[i] == '\r') shown += '\n';
  }
  sinks_.toLine(reinterpret_cast<const uint8_t*>(shown.data()), shown.size());
}

void TelnetLink::FromLine(const uint8_t* src, size_t n) {
  if (!telnet_ || n == 0) return;
  if (LocalEcho()) Echo(src, n);
  if (binaryOut_) {
    telnet_send(T(telnet_), reinterpret_cast<const char*>(src), n);
    return;
  }
  // Enter: CR NUL, or CR LF where the host wants it; a LF the line sends after its CR
  // is already there.
  std::string out;
  out.reserve(n + 4);
  for (size_t i = 0; i < n; ++i) {
    char c = static_cast<char>(src[i]);
    if (c == '\n' && lastOutWasCr_) {
      lastOutWasCr_ = false;
      continue;
    }
    out += c;
    lastOutWasCr_ = c == '\r';
    if (lastOutWasCr_) out += options_.enterAsCrLf ? '\n' : '\0';
  }
  telnet_send(T(telnet_), out.data(), out.size());
}

}  // namespace vt
