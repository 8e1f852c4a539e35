// An OpenSSH sshd on loopback for the tests: its own config and host key in a folder of
// the test's, a free port, key logins only (UsePAM no) for the user running the test,
// whose key it makes in keyFolder. Stopped (and waited for) on destruction.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/LoopbackListen.h"

class OpenSshServer {
 public:
  static constexpr const char* kSshd = "/usr/sbin/sshd";

  // Empty when sshd can run here; otherwise why not.
  static std::string Unavailable() {
    if (access(kSshd, X_OK) != 0) return std::string(kSshd) + " is not installed";
    struct stat st {};
    if (stat("/run/sshd", &st) != 0 && (geteuid() != 0 || mkdir("/run/sshd", 0755) != 0))
      return "sshd needs /run/sshd, which only root can make";
    return "";
  }

  // Starts sshd; Port() is 0 when it did not come up (Log() says why).
  OpenSshServer(const std::string& folder, const std::string& keyFolder) : folder_(folder) {
    Run("ssh-keygen -q -t ed25519 -N '' -f " + folder + "/host_key");
    Run("ssh-keygen -q -t ed25519 -N '' -f " + keyFolder + "/id_ed25519");
    Run("cp " + keyFolder + "/id_ed25519.pub " + folder + "/authorized_keys");
    int port = 0;
    int probe = LoopbackListen(&port);
    close(probe);
    std::ofstream(folder + "/sshd_config")
        << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << folder
        << "/host_key\nPidFile " << folder << "/sshd.pid\nAuthorizedKeysFile " << folder
        << "/authorized_keys\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
           "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
           "PrintMotd no\nPrintLastLog no\n";
    child_ = fork();
    if (child_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test killed on its time-out
      std::string log = folder + "/sshd.log", config = folder + "/sshd_config";
      if (!freopen(log.c_str(), "w", stderr)) _exit(127);
      execl(kSshd, kSshd, "-D", "-e", "-f", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Up once it accepts a connection (bounded: a second at most).
    for (int i = 0; i < 100 && port_ == 0; ++i) {
      if (Accepts(port))
        port_ = port;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~OpenSshServer() {
    if (child_ > 0) {
      kill(child_, SIGTERM);
      waitpid(child_, nullptr, 0);
    }
  }
  OpenSshServer(const OpenSshServer&) = delete;
  OpenSshServer& operator=(const OpenSshServer&) = delete;

  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Log() const {
    std::ifstream in(folder_ + "/sshd.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  static void Run(const std::string& command) {
    [[maybe_unused]] int status = std::system(command.c_str());
  }
  static bool Accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
  }

  std::string folder_;
  pid_t child_ = -1;
  int port_ = 0;
};
