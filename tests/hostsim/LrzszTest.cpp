// The host's Ymodem against a second implementation, lrzsz, over a socket pair (never a
// pty: lrzsz flushes a tty's input and loses bytes). Clean transfers only, so no wait
// here ever runs into a protocol time-out (rb's own pauses of a second around each
// file are what the time goes on); the test stops a stuck run after 60 s.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "hostsim/HostSimYmodem.h"
#include "support/TempDir.h"

namespace hostsim {
namespace {

bool HaveLrzsz() {
  return access("/usr/bin/sb", X_OK) == 0 && access("/usr/bin/rb", X_OK) == 0;
}

uint64_t NowTicks() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return uint64_t(ms) * 182 / 10000;
}

std::string Random(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen() & 0xFF);
  return s;
}

// Runs argv in folder with its standard input and output on a socket, and drives the
// host's side of the transfer until it ends; returns lrzsz's exit status.
int RunWithLrzsz(HostTransfer* host, std::vector<std::string> argv, const std::string& folder,
                 std::string* pending) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 0);
    dup2(fds[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  int fd = fds[0];
  fcntl(fd, F_SETFL, O_NONBLOCK);
  auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  host->Start(NowTicks());
  uint8_t buf[4096];
  bool open = true;
  while (open && std::chrono::steady_clock::now() < stop) {
    while (!pending->empty()) {
      ssize_t n = send(fd, pending->data(), pending->size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      pending->erase(0, size_t(n));
    }
    if (host->Outcome() != YmodemOutcome::Running && pending->empty()) break;
    pollfd p{fd, short(POLLIN | (pending->empty() ? 0 : POLLOUT)), 0};
    uint64_t due = host->NextDeadline();
    uint64_t now = NowTicks();
    int timeout = due == UINT64_MAX ? 100 : due <= now ? 0 : int((due - now) * 10000 / 182) + 1;
    if (poll(&p, 1, std::min(timeout, 100)) > 0 && (p.revents & (POLLIN | POLLHUP))) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        host->Feed(buf, size_t(n), NowTicks());
      } else if (n == 0) {
        open = false;
      }
    }
    host->Tick(NowTicks());
  }
  close(fd);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    // Give the far end a moment to see the batch's end, then make sure it is gone.
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(20000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::vector<std::pair<std::string, std::string>>& Files() {
  static const std::vector<std::pair<std::string, std::string>> files = {
      {"zero.bin", ""},
      {"one.bin", "x"},
      {"b127.bin", Random(127, 1)},
      {"b128.bin", Random(128, 2)},
      {"b1023.bin", Random(1023, 3)},
      {"b1025.bin", Random(1025, 4)},
      {"b2500.bin", Random(2500, 5)},
      {"mib.bin", Random(1 << 20, 6)}};
  return files;
}

TEST(HostSimLrzsz, HostSendsABatchToRb) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  TempDir from, to;
  std::vector<YmodemSendFile> batch;
  for (const auto& [name, bytes] : Files()) {
    TempDir::Write(from.Path() + "/" + name, bytes);
    batch.push_back({name, from.Path() + "/" + name});
  }
  std::string pending;
  YmodemIo io;
  io.output = [&](const std::string& b) { pending += b; };
  io.backlog = [&] { return pending.size(); };
  YmodemSender host(batch, {}, io);
  RunWithLrzsz(&host, {"/usr/bin/rb", "-q"}, to.Path(), &pending);
  EXPECT_EQ(host.Outcome(), YmodemOutcome::Done) << host.Reason();
  for (const auto& [name, bytes] : Files())
    EXPECT_TRUE(TempDir::Read(to.Path() + "/" + name) == bytes) << name;
}

TEST(HostSimLrzsz, HostReceivesFromSbAskingWithCAndWithG) {
  if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed";
  for (bool streaming : {false, true}) {
    for (bool oneK : {false, true}) {
      SCOPED_TRACE(std::string(streaming ? "G" : "C") + (oneK ? " 1K blocks" : " 128 blocks"));
      TempDir from, to;
      std::vector<std::string> argv = {"/usr/bin/sb", "-q"};
      if (oneK) argv.push_back("-k");
      for (const auto& [name, bytes] : Files()) {
        TempDir::Write(from.Path() + "/" + name, bytes);
        argv.push_back(name);
      }
      std::string pending;
      YmodemIo io;
      io.output = [&](const std::string& b) { pending += b; };
      YmodemReceiveOptions options;
      options.folder = to.Path() + "/up";
      options.streaming = streaming;
      YmodemReceiver host(options, io);
      RunWithLrzsz(&host, argv, from.Path(), &pending);
      EXPECT_EQ(host.Outcome(), YmodemOutcome::Done) << host.Reason();
      for (const auto& [name, bytes] : Files())
        EXPECT_TRUE(TempDir::Read(options.folder + "/" + name) == bytes) << name;
    }
  }
}

}  // namespace
}  // namespace hostsim
