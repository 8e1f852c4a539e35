/*
 * Dials a host, logs in through libssh and hands the caller one end of a local socket pair that
 * carries the shell's bytes. SshDial runs the steps in order on the calling thread: TCP connect,
 * SSH handshake, host key check, login, shell. On success a detached thread takes over the session
 * and moves bytes until either side ends; on failure the session is freed before the return.
 * Meanwhile another thread can break off the dial through SshDialSocket, which shuts down the
 * socket under libssh.
 */
#include "platform/line/SshLink.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/line/LineDialAgent.h"

namespace vt {

void SshDialSocket::Set(int fd) {
  std::lock_guard lock(mutex_);
  fd_ = fd;
  // ShutDown may have come before the socket existed; down_ remembers it, so the new socket is
  // shut down at once.
  if (down_ && fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}

void SshDialSocket::Clear() {
  std::lock_guard lock(mutex_);
  // From here ShutDown no longer touches the number, which may be closed and reused.
  fd_ = -1;
}

void SshDialSocket::ShutDown() {
  std::lock_guard lock(mutex_);
  down_ = true;
  // Shut down but not closed: blocked calls on the socket end, while the number stays reserved
  // until its owner closes it.
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}

namespace {

struct Session {
  // Records which file the number stands for, so the destructor can tell whether it still does.
  explicit Session(int tcp) : fd(tcp) { fstat(tcp, &own); }
  ssh_session ssh = ssh_new();
  ssh_channel channel = nullptr;
  int fd;
  struct stat own {};
  ~Session() {
    // The channel belongs to the session, so it goes first. Either may be null after a dial that
    // failed early.
    if (channel) {
      ssh_channel_close(channel);
      ssh_channel_free(channel);
    }
    if (ssh) {
      ssh_disconnect(ssh);
      ssh_free(ssh);
    }
    // libssh leaves a socket it was given open, except after a socket error, when it
    // closes it itself: the number may by now name another thread's new file.
    struct stat now {};
    if (fstat(fd, &now) == 0 && now.st_dev == own.st_dev && now.st_ino == own.st_ino) close(fd);
  }
};

std::string HostText(const LineAddress& a) {
  // Only an IPv6 address contains a colon. The brackets keep its end apart from the port: "::1"
  // with port 22 becomes "[::1]:22".
  bool v6 = a.host.find(':') != std::string::npos;
  return (v6 ? "[" + a.host + "]" : a.host) + ":" + std::to_string(a.port);
}

std::string Fingerprint(ssh_session ssh) {
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(ssh, &key) != SSH_OK) return "";
  unsigned char* hash = nullptr;
  size_t length = 0;
  std::string text;
  // The key, the hash and the text are each allocated by libssh and released with its own
  // functions; the text is copied before that.
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
    char* fp = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    if (fp) text = fp;
    ssh_string_free_char(fp);
    ssh_clean_pubkey_hash(&hash);
  }
  ssh_key_free(key);
  return text;
}

// An accepted key goes to the known-hosts file, which only its owner may read.
bool RememberHost(ssh_session ssh, const std::string& path) {
  // Creates the file with owner-only rights before libssh writes to it, so it does not start out
  // with wider ones. The chmod below narrows a file that already existed.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  bool ok = ssh_session_update_known_hosts(ssh) == SSH_OK;
  chmod(path.c_str(), 0600);
  return ok;
}

bool CheckHost(ssh_session ssh, const SshDialRequest& request) {
  std::string host = HostText(request.address);
  switch (ssh_session_is_known_server(ssh)) {
    case SSH_KNOWN_HOSTS_OK:
      return true;
    case SSH_KNOWN_HOSTS_CHANGED:
    // A key of another type than the one on record is refused like a changed one, without asking
    // the user.
    case SSH_KNOWN_HOSTS_OTHER:
      LineDialNote("ssh: the host key of " + host + " has changed; call refused");
      LineDialPostNotice("The host key of " + host + " has changed: call refused.");
      return false;
    // No known-hosts file yet, or no entry for this host: the user decides below.
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN:
      break;
    default:
      LineDialNote("ssh: the known hosts file cannot be read");
      return false;
  }
  LineHostKeyQuestion question{host, Fingerprint(ssh)};
  LineDialNote("ssh: unknown host key " + question.fingerprint);
  if (request.asking) *request.asking = true;
  // Blocks until the user answers or cancelFd becomes readable, which counts as a refusal.
  bool accept = LineDialAskHostKey(question, request.cancelFd);
  if (request.asking) *request.asking = false;
  if (!accept) {
    LineDialNote("ssh: host key not accepted");
    return false;
  }
  // Failing to store the key does not end the call; the host will simply be unknown again next
  // time.
  if (!RememberHost(ssh, LineKnownHostsFile())) LineDialNote("ssh: the host key was not kept");
  return true;
}

bool Interactive(ssh_session ssh, const std::string& password) {
  int rc = ssh_userauth_kbdint(ssh, nullptr, nullptr);
  // SSH_AUTH_INFO means the host sent prompts. Each prompt gets the password as its answer, and
  // the next call sends the answers and fetches the result or more prompts. The limit of 8 rounds
  // stops a host that keeps asking.
  for (int round = 0; rc == SSH_AUTH_INFO && round < 8; ++round) {
    int prompts = ssh_userauth_kbdint_getnprompts(ssh);
    for (int i = 0; i < prompts; ++i) ssh_userauth_kbdint_setanswer(ssh, i, password.c_str());
    rc = ssh_userauth_kbdint(ssh, nullptr, nullptr);
  }
  return rc == SSH_AUTH_SUCCESS;
}

// The way in that worked ("none", "key", "password", "keyboard-interactive"), or empty.
std::string LogIn(ssh_session ssh, const std::string& password) {
  // Must come first: libssh knows the host's list of methods only after this attempt. It also logs
  // in at once where the host wants no proof.
  if (ssh_userauth_none(ssh, nullptr) == SSH_AUTH_SUCCESS) return "none";
  int methods = ssh_userauth_list(ssh, nullptr);
  // Keys are tried before the password is sent to the host; here the password only serves as the
  // passphrase that unlocks them.
  if ((methods & SSH_AUTH_METHOD_PUBLICKEY) &&
      ssh_userauth_publickey_auto(ssh, nullptr, password.c_str()) == SSH_AUTH_SUCCESS)
    return "key";
  if ((methods & SSH_AUTH_METHOD_PASSWORD) &&
      ssh_userauth_password(ssh, nullptr, password.c_str()) == SSH_AUTH_SUCCESS)
    return "password";
  if ((methods & SSH_AUTH_METHOD_INTERACTIVE) && Interactive(ssh, password))
    return "keyboard-interactive";
  return "";
}

bool WriteAll(int fd, const char* p, size_t n) {
  // A stream socket may take only part of the bytes, so the rest is sent in further turns.
  while (n > 0) {
    // The modem's end may be closed by a hang-up: no SIGPIPE for that.
    ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

// Moves bytes between the channel and the pair until either side ends.
void Bridge(Session* session, int pairFd) {
  int resizeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // The watcher runs on the thread that changed the size, so it only raises an eventfd and leaves
  // the libssh call to this thread. A session must not be used from two threads at once.
  int watch = LineWatchWindowSize([resizeFd](int, int) {
    uint64_t one = 1;
    [[maybe_unused]] auto n = write(resizeFd, &one, sizeof one);
  });
  ssh_channel ch = session->channel;
  char buf[16384];
  bool up = true;
  while (up) {
    // Stream 0 is the shell's output and 1 its error output; both go to the line. They are read
    // until empty before poll, because libssh may already hold decrypted bytes for which the
    // socket would no longer show as readable.
    for (int stream = 0; stream < 2 && up; ++stream) {
      int got;
      while ((got = ssh_channel_read_nonblocking(ch, buf, sizeof buf, stream)) > 0)
        up = WriteAll(pairFd, buf, static_cast<size_t>(got)) && up;
      if (got == SSH_ERROR) up = false;
    }
    if (!up || ssh_channel_is_eof(ch) || ssh_channel_is_closed(ch)) break;
    pollfd fds[3] = {
        {ssh_get_fd(session->ssh), POLLIN, 0}, {pairFd, POLLIN, 0}, {resizeFd, POLLIN, 0}};
    // A signal only sends the loop round again.
    if (poll(fds, 3, -1) < 0 && errno != EINTR) break;
    if (fds[2].revents & POLLIN) {
      // One read resets the count, so several quick changes become one request with the latest
      // size.
      uint64_t value;
      [[maybe_unused]] auto n = read(resizeFd, &value, sizeof value);
      int columns, rows;
      LineWindowSize(&columns, &rows);
      ssh_channel_change_pty_size(ch, columns, rows);
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t got = read(pairFd, buf, sizeof buf);
      if (got <= 0) break;  // the modem hung up
      if (ssh_channel_write(ch, buf, static_cast<uint32_t>(got)) != got) break;
    }
  }
  LineDialNote("ssh: session ended");
  // The order matters: unwatching waits for a running watcher, so none can write to resizeFd after
  // it is closed and its number reused.
  LineUnwatchWindowSize(watch);
  close(resizeFd);
  close(pairFd);
  delete session;
}

bool OpenShell(Session& s) {
  int columns, rows;
  LineWindowSize(&columns, &rows);
  s.channel = ssh_channel_new(s.ssh);
  // The host must grant each step before the next is asked. A channel left over from a failed step
  // is freed with the session.
  return s.channel && ssh_channel_open_session(s.channel) == SSH_OK &&
         ssh_channel_request_pty_size(s.channel, "ANSI", columns, rows) == SSH_OK &&
         ssh_channel_request_shell(s.channel) == SSH_OK;
}

void Configure(Session& s, const LineAddress& a, const std::string& user, long timeout) {
  // libssh reads the port through a pointer to unsigned int, so the 16-bit value is widened first.
  unsigned port = a.port;
  bool no = false;
  std::string known = LineKnownHostsFile(), keys = LineKeyFolder();
  ssh_options_set(s.ssh, SSH_OPTIONS_HOST, a.host.c_str());
  ssh_options_set(s.ssh, SSH_OPTIONS_PORT, &port);
  ssh_options_set(s.ssh, SSH_OPTIONS_USER, user.c_str());
  // Makes libssh use the connected socket instead of dialling itself. The host and port are still
  // needed to look up the known-hosts entry.
  ssh_options_set(s.ssh, SSH_OPTIONS_FD, &s.fd);
  ssh_options_set(s.ssh, SSH_OPTIONS_TIMEOUT, &timeout);
  // The program's own files only: no ssh_config of the user or the system.
  ssh_options_set(s.ssh, SSH_OPTIONS_PROCESS_CONFIG, &no);
  ssh_options_set(s.ssh, SSH_OPTIONS_KNOWNHOSTS, known.c_str());
  // With no folder set, libssh keeps its default, the user's ~/.ssh.
  if (!keys.empty()) ssh_options_set(s.ssh, SSH_OPTIONS_SSH_DIR, keys.c_str());
}

TcpDialResult Failed() {
  return TcpDialResult{TcpDialOutcome::kFailed, -1};
}

}  // namespace

TcpDialResult SshDial(const SshDialRequest& request) {
  const LineAddress& a = request.address;
  LineCredentials credentials = LineDialCredentials();
  std::string user = a.user.empty() ? credentials.user : a.user;
  // Checked before connecting, so a call that could not log in opens no connection.
  if (user.empty()) {
    LineDialNote("ssh: no user name in the address or the entry");
    LineDialPostNotice("No user name for " + HostText(a) + ": put one in the address.");
    return Failed();
  }
  TcpDialResult tcp =
      TcpDialConnect(a.host, a.port, request.timeoutSeconds * 1000, request.cancelFd);
  if (tcp.outcome != TcpDialOutcome::kConnected) return tcp;
  // From here to Clear, another thread can end a blocking libssh call by shutting down the socket.
  if (request.socket) request.socket->Set(tcp.fd);
  // The handshake and login below are written as blocking calls, so non-blocking mode is switched
  // off.
  fcntl(tcp.fd, F_SETFL, fcntl(tcp.fd, F_GETFL) & ~O_NONBLOCK);
  // Owns the socket from now on. Every later failure must delete it, and success passes it to
  // Bridge.
  auto* s = new Session(tcp.fd);
  Configure(*s, a, user, request.timeoutSeconds);
  std::string way;
  bool ok = false;
  if (ssh_connect(s->ssh) != SSH_OK) {
    LineDialNote(std::string("ssh: ") + ssh_get_error(s->ssh));
  } else if (CheckHost(s->ssh, request)) {
    way = LogIn(s->ssh, credentials.password);
    if (way.empty()) {
      LineDialNote("ssh: the host refused the login of " + user);
      LineDialPostNotice("The host refused the password of " +
                         (credentials.entryName.empty() ? user : credentials.entryName) + ".");
    } else if (!(ok = OpenShell(*s))) {
      LineDialNote(std::string("ssh: no shell: ") + ssh_get_error(s->ssh));
    }
  }
  // Comes before the session can be deleted, so ShutDown cannot hit a reused number. After this,
  // the caller hangs up by closing its end of the pair.
  if (request.socket) request.socket->Clear();
  int pair[2];
  if (ok && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) ok = false;
  if (!ok) {
    delete s;
    return Failed();
  }
  LineDialNote("ssh: logged in as " + user + " by " + way);
  // Bridge now owns the session and pair[1] and releases both when it ends; the caller owns
  // pair[0].
  std::thread(Bridge, s, pair[1]).detach();
  return TcpDialResult{TcpDialOutcome::kConnected, pair[0]};
}

}  // namespace vt
