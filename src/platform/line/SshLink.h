// SSH calls for the virtual modem, over libssh: a TCP connection made as for telnet,
// the host key checked against the known-hosts file (an unknown one is put to the user
// once; a changed one refuses the call), a login as the address's user or the entry's
// name by none, the user's own keys, the entry's password or keyboard-interactive
// answered with it, then a PTY of type "ANSI" at the host's screen size and a shell.
// The session's bytes then travel unchanged (no 0xFF doubling) through one end of a
// socket pair, which a thread of its own bridges to the channel; the PTY follows every
// change of the window size. Closing the returned end hangs up.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/line/LineAddress.h"
#include "platform/line/TcpDial.h"

namespace vt {

// The TCP socket of a dial in progress, which a hang-up shuts down to end any wait.
class SshDialSocket {
 public:
  void Set(int fd);
  void Clear();
  void ShutDown();

 private:
  std::mutex mutex_;
  int fd_ = -1;
  bool down_ = false;
};

struct SshDialRequest {
  LineAddress address;
  int timeoutSeconds = 20;
  int cancelFd = -1;
  SshDialSocket* socket = nullptr;
  std::atomic<bool>* asking = nullptr;  // true while the user decides on a host key
};

// A connected stream fd (the caller owns it), or the outcome that ends the dial. A
// rejected login or host key is kFailed, with a notice for the user.
TcpDialResult SshDial(const SshDialRequest& request);

}  // namespace vt
