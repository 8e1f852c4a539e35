// A loopback TCP server that runs a command for each connection with the socket as its
// standard input and output (a host that starts a file transfer program on connect).
// Each child runs in a folder of the caller's and is killed when it outlives its time,
// which closes the connection, so a test that waits on it is always bounded.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CommandServer {
 public:
  CommandServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 8);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      pthread_setname_np(pthread_self(), "server");  // told apart from the program's threads
      Loop();
    });
  }
  ~CommandServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
    std::lock_guard<std::mutex> lock(mutex_);
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

  int Port() const { return port_; }

  // What the next connection runs: argv in `dir` (its standard error goes to
  // dir/command.log), killed after `seconds`.
  void Next(std::vector<std::string> argv, std::string dir, int seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    argv_ = std::move(argv);
    dir_ = std::move(dir);
    seconds_ = seconds;
    status_ = -1;
    done_ = false;
  }

  // Waits up to `ms` for the last child to end: its exit code, or -1 (killed, still running).
  int WaitChild(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_) return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

  // A new connection to the server, or -1.
  int Connect() const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return -1;
    }
    NoDelay(fd);
    return fd;
  }

  // Whether `program` is on the PATH.
  static bool Available(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

 private:
  // As the modem's own dialling does: a block's last bytes must not wait for the
  // answer to its first ones.
  static void NoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }

  void Loop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 20) == 1) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) NoDelay(fd);
        if (fd >= 0) Start(fd);
      }
      Reap();
    }
  }

  void Start(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (child_ > 0 || argv_.empty()) {
      close(fd);
      return;
    }
    std::vector<char*> args;
    for (std::string& a : argv_) args.push_back(a.data());
    args.push_back(nullptr);
    const std::string log = dir_ + "/command.log";
    const pid_t pid = fork();
    if (pid == 0) {
      // Only calls that are safe after fork() in a threaded program.
      if (chdir(dir_.c_str()) != 0) _exit(126);
      const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(fd, 0);
      dup2(fd, 1);
      if (err >= 0) dup2(err, 2);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(fd);
    child_ = pid;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
  }

  void Reap() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (child_ <= 0) return;
    if (std::chrono::steady_clock::now() > deadline_) kill(child_, SIGKILL);
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) != child_) return;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    child_ = 0;
    done_ = true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> argv_;
  std::string dir_;
  int seconds_ = 60;
  pid_t child_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  int status_ = -1;
  bool done_ = false;
};
