#include "platform/line/TelnetLink.h"

#include <libtelnet.h>

#include "platform/line/LineHostSize.h"

namespace vt {
namespace {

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
        if (ev->iac.cmd == TELNET_BREAK && self->sinks_.onBreak) self->sinks_.onBreak();
        break;
      case TELNET_EV_WILL:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) self->binaryIn_ = true;
        break;
      case TELNET_EV_WONT:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) self->binaryIn_ = false;
        break;
      case TELNET_EV_DO:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) self->binaryOut_ = true;
        if (ev->neg.telopt == TELNET_TELOPT_NAWS) {
          const char kSize[] = {0, 80, 0, static_cast<char>(LineHostRows())};
          telnet_subnegotiation(telnet, TELNET_TELOPT_NAWS, kSize, sizeof kSize);
        }
        break;
      case TELNET_EV_DONT:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) self->binaryOut_ = false;
        break;
      case TELNET_EV_TTYPE:
        if (ev->ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(telnet, "ANSI");
        break;
      default:
        break;  // warnings and errors: libtelnet resynchronises by itself
    }
  }
};

TelnetLink::TelnetLink(Sinks sinks) : sinks_(std::move(sinks)) {
  telnet_ = telnet_init(kOptions, &Glue::Event, 0, this);
}

TelnetLink::~TelnetLink() {
  if (telnet_) telnet_free(T(telnet_));
}

void TelnetLink::Start() {
  if (!telnet_) return;
  telnet_negotiate(T(telnet_), TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(T(telnet_), TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(T(telnet_), TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(T(telnet_), TELNET_DO, TELNET_TELOPT_SGA);
}

void TelnetLink::FromNetwork(const uint8_t* src, size_t n) {
  // Any IAC command (not an escaped 0xFF) shows a telnet peer; libtelnet reports a
  // refusal of our offers without an event.
  for (size_t i = 0; i < n && !peerNegotiates_; ++i) {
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

void TelnetLink::FromLine(const uint8_t* src, size_t n) {
  if (!telnet_ || n == 0) return;
  if (binaryOut_ || !peerNegotiates_) {
    telnet_send(T(telnet_), reinterpret_cast<const char*>(src), n);
    return;
  }
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (src[i] != '\r') continue;
    telnet_send(T(telnet_), reinterpret_cast<const char*>(src + start), i + 1 - start);
    static const char kNul = 0;
    telnet_send(T(telnet_), &kNul, 1);
    start = i + 1;
  }
  if (n > start) telnet_send(T(telnet_), reinterpret_cast<const char*>(src + start), n - start);
}

}  // namespace vt
