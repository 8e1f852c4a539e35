// A scripted SSH host on loopback for the tests, built on libssh's server side: it takes
// the logins it is told to (none, a password, keyboard-interactive, one public key),
// records the PTY and every window change, and then either writes "TERM WxH" and echoes
// what it gets, or runs a command with the channel as its standard input and output.
// One call at a time; each is bounded by the test's own waits.
#pragma once

#include <libssh/libssh.h>
#include <libssh/server.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SshTestServer {
 public:
  struct Logins {
    std::string user = "caller";
    bool none = false;
    std::string password;             // what a password or keyboard-interactive login needs
    bool passwordLogin = true;        // offered when a password is set
    bool interactive = false;         // keyboard-interactive, answered with the password
    std::string authorizedPublicKey;  // a public key file; empty: no key login
  };

  SshTestServer();
  ~SshTestServer();
  SshTestServer(const SshTestServer&) = delete;
  SshTestServer& operator=(const SshTestServer&) = delete;

  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  void SetLogins(const Logins& logins);
  // A new host key from the next call on.
  void NewHostKey();
  // From the next call on: run argv in dir instead of echoing (empty: echo again).
  void RunCommand(std::vector<std::string> argv, std::string dir);

  struct Seen {
    int calls = 0;
    std::string user;
    std::string method;  // the login that succeeded
    std::string term;
    int width = 0, height = 0;
    std::vector<std::pair<int, int>> resizes;
  };
  Seen Saw();  // of the latest call, and the number of calls

 private:
  void Loop();
  void Serve(int fd);
  bool Authenticate(ssh_session s);
  ssh_channel OpenChannel(ssh_session s);
  void Echo(ssh_session s, ssh_channel ch);
  void Run(ssh_session s, ssh_channel ch);

  int port_ = 0;  // set while listener_ is made
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  Logins logins_;
  ssh_bind bind_ = nullptr;  // NewHostKey runs between calls only
  std::vector<std::string> argv_;
  std::string dir_;
  Seen seen_;
  std::thread thread_;
};
