/*
 * Plays an SSH host for one caller at a time, on a thread that lives as long as the object. Loop
 * accepts a socket and hands it to Serve, which takes it through key exchange, login and the
 * opening of a shell channel, then echoes or runs a command until the call ends. The test's thread
 * changes the logins, the command and the host key under mutex_, and the call's thread copies them
 * out under the same lock as it reaches the step that needs them. What the caller did is gathered
 * in seen_, which Saw copies out.
 */
#include "support/SshTestServer.h"

#include "support/LoopbackListen.h"

#include <fcntl.h>
#include <libssh/server.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The message interface of libssh's server side is marked deprecated in favour of
// callbacks; it is the shorter way for a scripted host.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// A bind holding a new host key, which it owns.
ssh_bind NewBind() {
  ssh_key key = nullptr;
  ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key);
  ssh_bind bind = ssh_bind_new();
  ssh_bind_options_set(bind, SSH_BIND_OPTIONS_IMPORT_KEY, key);
  return bind;
}

// A short count and a libssh error both count as failure, and callers then end the call.
bool WriteAll(ssh_channel ch, const char* p, size_t n) {
  return ssh_channel_write(ch, p, static_cast<uint32_t>(n)) == static_cast<int>(n);
}

}  // namespace

// port_ is declared before listener_, so its initial 0 is in place before LoopbackListen writes
// the real port. The thread starts in the body, once all the members it uses are built.
SshTestServer::SshTestServer() : listener_(LoopbackListen(&port_)), bind_(NewBind()) {
  thread_ = std::thread([this] { Loop(); });
}

SshTestServer::~SshTestServer() {
  stop_ = true;
  // Wakes the poll in Loop, which has no time-out. stop_ must be set before this, or Loop would go
  // back to waiting.
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  // Only after the join: the thread may still be using the descriptor until then.
  close(listener_);
  ssh_bind_free(bind_);
}

void SshTestServer::SetLogins(const Logins& logins) {
  std::lock_guard lock(mutex_);
  logins_ = logins;
}

// Serve goes on using the bind it copied after releasing the lock, so no call may be under way
// here.
void SshTestServer::NewHostKey() {
  std::lock_guard lock(mutex_);
  ssh_bind_free(bind_);
  bind_ = NewBind();
}

void SshTestServer::RunCommand(std::vector<std::string> argv, std::string dir) {
  std::lock_guard lock(mutex_);
  argv_ = std::move(argv);
  dir_ = std::move(dir);
}

SshTestServer::Seen SshTestServer::Saw() {
  std::lock_guard lock(mutex_);
  return seen_;
}

void SshTestServer::Loop() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, -1) != 1 || stop_) continue;
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // Runs on this same thread, so a second caller waits in the listen backlog until the first
    // call is over.
    if (fd >= 0) Serve(fd);
  }
}

void SshTestServer::Serve(int fd) {
  ssh_bind bind;
  {
    std::lock_guard lock(mutex_);
    bind = bind_;
    int calls = seen_.calls + 1;
    seen_ = Seen{};  // each call's own login and PTY
    seen_.calls = calls;
  }
  ssh_session s = ssh_new();
  long timeout = 10;
  ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);
  bool accepted = ssh_bind_accept_fd(bind, s, fd) == SSH_OK;
  // Once the session holds the socket, ssh_free closes it: closing it again here could
  // close a socket that another thread of the process has just been given the number of.
  bool owned = ssh_get_fd(s) == fd;
  if (accepted && ssh_handle_key_exchange(s) == SSH_OK && Authenticate(s)) {
    if (ssh_channel ch = OpenChannel(s)) {
      bool run;
      {
        std::lock_guard lock(mutex_);
        run = !argv_.empty();
      }
      run ? Run(s, ch) : Echo(s, ch);
      ssh_channel_send_eof(ch);
      ssh_channel_close(ch);
      ssh_channel_free(ch);
    }
  }
  ssh_disconnect(s);
  ssh_free(s);
  if (!owned) close(fd);
}

// Answers login messages until one succeeds, the caller goes away or 20 have been handled. The
// limit counts messages, not attempts: a keyboard-interactive login takes two, the request and the
// response.
bool SshTestServer::Authenticate(ssh_session s) {
  Logins l;
  {
    std::lock_guard lock(mutex_);
    l = logins_;
  }
  ssh_key authorized = nullptr;
  if (!l.authorizedPublicKey.empty())
    ssh_pki_import_pubkey_file(l.authorizedPublicKey.c_str(), &authorized);
  bool passwordLogin = l.passwordLogin && !l.password.empty();
  // The methods named in each refusal, so that the client knows what it may still try. A "none"
  // login is accepted below without being listed.
  int methods = (passwordLogin ? SSH_AUTH_METHOD_PASSWORD : 0) |
                (l.interactive ? SSH_AUTH_METHOD_INTERACTIVE : 0) |
                (authorized ? SSH_AUTH_METHOD_PUBLICKEY : 0);
  std::string method;
  for (int tries = 0; method.empty() && tries < 20; ++tries) {
    ssh_message m = ssh_message_get(s);
    if (!m) break;
    bool handled = false;
    // A keyboard-interactive response names no user: it answers the request made to one.
    const char* user = ssh_message_auth_user(m);
    bool response = ssh_message_type(m) == SSH_REQUEST_AUTH &&
                    ssh_message_subtype(m) == SSH_AUTH_METHOD_INTERACTIVE &&
                    ssh_message_auth_kbdint_is_response(m);
    if (ssh_message_type(m) == SSH_REQUEST_AUTH && (response || (user && l.user == user))) {
      int sub = ssh_message_subtype(m);
      if (sub == SSH_AUTH_METHOD_NONE && l.none) {
        method = "none";
      } else if (sub == SSH_AUTH_METHOD_PASSWORD && passwordLogin &&
                 l.password == ssh_message_auth_password(m)) {
        method = "password";
      } else if (sub == SSH_AUTH_METHOD_INTERACTIVE && l.interactive) {
        if (!ssh_message_auth_kbdint_is_response(m)) {
          const char* prompts[] = {"Password: "};
          char echo[] = {0};
          ssh_message_auth_interactive_request(m, "", "", 1, prompts, echo);
          // The prompt is itself the reply, so the refusal below must not be sent as well. The
          // answer arrives as a later message.
          handled = true;
        } else if (ssh_userauth_kbdint_getnanswers(s) == 1 &&
                   l.password == ssh_userauth_kbdint_getanswer(s, 0)) {
          method = "keyboard-interactive";
        }
      } else if (sub == SSH_AUTH_METHOD_PUBLICKEY && authorized &&
                 ssh_key_cmp(ssh_message_auth_pubkey(m), authorized, SSH_KEY_CMP_PUBLIC) == 0) {
        // A client may first ask whether a key would do, without signing. Only a signature libssh
        // has found valid logs in; the question just gets a go-ahead.
        if (ssh_message_auth_publickey_state(m) == SSH_PUBLICKEY_STATE_VALID) {
          method = "key";
        } else {
          ssh_message_auth_reply_pk_ok_simple(m);
          handled = true;
        }
      }
    }
    if (!method.empty()) {
      ssh_message_auth_reply_success(m, 0);
      std::lock_guard lock(mutex_);
      seen_.user = l.user;
      seen_.method = method;
    } else if (!handled) {
      ssh_message_auth_set_methods(m, methods);
      ssh_message_reply_default(m);
    }
    ssh_message_free(m);
  }
  ssh_key_free(authorized);
  return !method.empty();
}

// Expects a session channel, then an optional PTY, then a shell, and refuses other requests.
// Without a PTY the terminal name stays empty and the size 0x0. Returns null when the caller
// leaves before asking for a shell.
ssh_channel SshTestServer::OpenChannel(ssh_session s) {
  ssh_channel ch = nullptr;
  bool shell = false;
  while (!shell) {
    ssh_message m = ssh_message_get(s);
    if (!m) break;
    int type = ssh_message_type(m), sub = ssh_message_subtype(m);
    if (!ch && type == SSH_REQUEST_CHANNEL_OPEN && sub == SSH_CHANNEL_SESSION) {
      ch = ssh_message_channel_request_open_reply_accept(m);
    } else if (ch && type == SSH_REQUEST_CHANNEL && sub == SSH_CHANNEL_REQUEST_PTY) {
      std::lock_guard lock(mutex_);
      seen_.term = ssh_message_channel_request_pty_term(m);
      seen_.width = ssh_message_channel_request_pty_width(m);
      seen_.height = ssh_message_channel_request_pty_height(m);
      ssh_message_channel_request_reply_success(m);
    } else if (ch && type == SSH_REQUEST_CHANNEL && sub == SSH_CHANNEL_REQUEST_SHELL) {
      ssh_message_channel_request_reply_success(m);
      shell = true;
    } else {
      ssh_message_reply_default(m);
    }
    ssh_message_free(m);
  }
  if (!shell && ch) {
    ssh_channel_free(ch);
    ch = nullptr;
  }
  // Window changes come as messages once the shell runs.
  if (ch)
    ssh_set_message_callback(
        s,
        [](ssh_session, ssh_message m, void* self) {
          // Returning 1 leaves the message to libssh's default reply; 0 says it has been dealt
          // with.
          if (ssh_message_type(m) != SSH_REQUEST_CHANNEL ||
              ssh_message_subtype(m) != SSH_CHANNEL_REQUEST_WINDOW_CHANGE)
            return 1;
          auto* server = static_cast<SshTestServer*>(self);
          // libssh calls this from inside the channel reads and writes of Echo and Run, so those
          // must not hold mutex_ around them: it is not recursive.
          std::lock_guard lock(server->mutex_);
          server->seen_.resizes.emplace_back(ssh_message_channel_request_pty_width(m),
                                             ssh_message_channel_request_pty_height(m));
          return 0;
        },
        this);
  return ch;
}

void SshTestServer::Echo(ssh_session s, ssh_channel ch) {
  std::string hello;
  {
    std::lock_guard lock(mutex_);
    hello = seen_.term + " " + std::to_string(seen_.width) + "x" + std::to_string(seen_.height) +
            "\r\n";
  }
  if (!WriteAll(ch, hello.data(), hello.size())) return;
  char buf[4096];
  while (!stop_ && ssh_channel_is_open(ch) && !ssh_channel_is_eof(ch)) {
    // The 200 ms limit lets the loop look at stop_ while the caller is silent.
    int got = ssh_channel_read_timeout(ch, buf, sizeof buf, 0, 200);
    if (got == SSH_ERROR) break;
    if (got > 0 && !WriteAll(ch, buf, static_cast<size_t>(got))) break;
  }
  (void)s;
}

void SshTestServer::Run(ssh_session s, ssh_channel ch) {
  std::vector<std::string> argv;
  std::string dir;
  {
    std::lock_guard lock(mutex_);
    argv = argv_;
    dir = dir_;
  }
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  pid_t child = fork();
  if (child == 0) {
    dup2(pair[1], 0);
    dup2(pair[1], 1);
    // Keeps the command's errors out of the channel. Opened before chdir, because a relative dir
    // would otherwise be applied twice.
    int log = open((dir + "/command.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) dup2(log, 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Not exit, which would run the test program's exit handlers and flush its copied buffers in
    // the child.
    _exit(127);
  }
  // While the parent held this end open, reading pair[0] would never report the end of the
  // command's output.
  close(pair[1]);
  char buf[16384];
  bool up = child > 0;
  while (up && !stop_) {
    int got;
    // Empties the channel before polling: bytes libssh has already taken off the socket would not
    // wake poll.
    while ((got = ssh_channel_read_nonblocking(ch, buf, sizeof buf, 0)) > 0) {
      // send may take only part: of 16384 bytes it might take 10000, and the next pass sends the
      // remaining 6384.
      for (int put = 0; put < got;) {
        ssize_t n = send(pair[0], buf + put, static_cast<size_t>(got - put), MSG_NOSIGNAL);
        if (n <= 0) break;
        put += static_cast<int>(n);
      }
    }
    if (got == SSH_ERROR || ssh_channel_is_eof(ch)) break;
    pollfd fds[2] = {{ssh_get_fd(s), POLLIN, 0}, {pair[0], POLLIN, 0}};
    if (poll(fds, 2, 30000) <= 0) break;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      // After a hang-up, output still queued is read first; the 0 that follows ends the loop.
      ssize_t n = read(pair[0], buf, sizeof buf);
      if (n <= 0 || !WriteAll(ch, buf, static_cast<size_t>(n))) up = false;
    }
  }
  close(pair[0]);
  // The command's output ended: it has exited, or is cut off with the call.
  if (child > 0) {
    // A result of 0 means the child still runs, so it is killed and the next call reaps it. If it
    // had already exited, this call reaped it and no signal goes to a process number that may have
    // been reused.
    if (waitpid(child, nullptr, WNOHANG) == 0) kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}
