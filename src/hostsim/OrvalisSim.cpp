// orvalis-sim: the simulated Orvalis host as a TCP server (telnet), one node per
// connection. Lines typed on its standard input send notices to every call:
//   time [minutes] | chat [name] [node] | mail [conference] | sysop | endchat | calls
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <list>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "hostsim/BbsData.h"
#include "hostsim/HostSimServe.h"

namespace {

// One running call. Its mailbox is shared by the console, which posts notices, and the thread that
// serves the call.
struct Call {
  int node;
  std::shared_ptr<hostsim::HostSimMailbox> mailbox;
};

// Guards calls, which the main thread fills and reads and the call threads erase from. Log takes
// only its own lock, so it may be called while this one is held.
std::mutex callsLock;
// A list, because each call thread keeps an iterator to its own entry, which must stay valid while
// other entries come and go.
std::list<Call> calls;

void Log(const std::string& line) {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  std::fprintf(stderr, "orvalis-sim: %s\n", line.c_str());
}

void Usage() {
  std::fprintf(stderr,
               "usage: orvalis-sim --listen PORT [--bind ADDRESS] [--data FOLDER]\n"
               "                   [--uploads FOLDER] [--fault KEY=VALUE]... [--raw]\n"
               "  --bind   address to listen on (default 127.0.0.1, loopback only)\n"
               "  --data   folder holding bbs.txt (default: %s)\n"
               "  --uploads  where callers' uploads go (default: uploads/ in the data folder)\n"
               "  --fault  misbehave, e.g. --fault silentAt=main --fault noEchoTries=2\n"
               "  --raw    no telnet on the connections\n",
               hostsim::BbsDataDefaultFolder().c_str());
}

// The lowest node number neither taken by a call nor by a node of the data set.
int TakeNode(const hostsim::BbsData& data) {
  std::set<int> used;
  for (const auto& n : data.nodes)
    if (!n.user.empty()) used.insert(n.number);
  // No lock is taken here: the caller must already hold callsLock.
  for (const auto& c : calls) used.insert(c.node);
  // Counting starts at the data set's own node: with 2 there, and 2 and 3 taken, the result is 4.
  int node = data.node;
  while (used.count(node)) ++node;
  return node;
}

void Console(const std::string& line) {
  std::istringstream in(line);
  std::string word, text;
  in >> word;
  // Goes along with every notice; only "chat" can change it.
  int node = 2;
  hostsim::Notice notice;
  if (word == "time") {
    notice = hostsim::Notice::TimeWarning;
    in >> text;
  } else if (word == "chat") {
    notice = hostsim::Notice::ChatRequest;
    std::string rest, w;
    while (in >> w) rest += (rest.empty() ? "" : " ") + w;
    // "chat JOHN SMITH 3" gives the name "JOHN SMITH" and node 3. A single word has no space to
    // cut at, so "chat 3" means the name "3" on node 2.
    size_t cut = rest.find_last_of(' ');
    if (cut != std::string::npos && std::isdigit(static_cast<unsigned char>(rest[cut + 1]))) {
      node = std::atoi(rest.c_str() + cut + 1);
      rest.resize(cut);
    }
    text = rest;
  } else if (word == "mail") {
    notice = hostsim::Notice::NewMail;
    std::getline(in >> std::ws, text);
  } else if (word == "sysop") {
    notice = hostsim::Notice::SysopChat;
  } else if (word == "endchat") {
    notice = hostsim::Notice::SysopChatEnd;
  } else if (word == "calls") {
    std::lock_guard<std::mutex> hold(callsLock);
    Log(std::to_string(calls.size()) + " call(s)");
    return;
  } else {
    if (!word.empty())
      Log("commands: time [min], chat [name] [node], mail [conf], sysop, endchat, calls");
    return;
  }
  // The lock keeps call threads from erasing entries during the walk. The lambda copies its
  // values, so it needs none of this function's locals when it runs.
  std::lock_guard<std::mutex> hold(callsLock);
  for (auto& c : calls)
    c.mailbox->Post(
        [=](hostsim::HostSim& host, uint64_t now) { host.SendNotice(notice, now, text, node); });
}

}  // namespace

int main(int argc, char** argv) {
  int port = -1;
  std::string bind = "127.0.0.1", folder, uploads;
  hostsim::ServeOptions options;
  options.telnet = true;
  options.log = Log;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that comes last without its value matches no branch below and ends in the usage
    // text.
    bool hasValue = i + 1 < argc;
    if (a == "--listen" && hasValue) {
      port = std::atoi(argv[++i]);
    } else if (a == "--bind" && hasValue) {
      bind = argv[++i];
    } else if (a == "--data" && hasValue) {
      folder = argv[++i];
    } else if (a == "--uploads" && hasValue) {
      uploads = argv[++i];
    } else if (a == "--fault" && hasValue) {
      std::string why;
      // Each --fault is applied on top of the earlier ones. A list of blocks must stay in one
      // argument, since a bare number counts only after corruptBlocks in the same text.
      if (!hostsim::MisbehaviourParse(argv[++i], &options.faults, &why)) {
        std::fprintf(stderr, "orvalis-sim: %s\n", why.c_str());
        return 1;
      }
    } else if (a == "--raw") {
      options.telnet = false;
    } else {
      Usage();
      return a == "--help" ? 0 : 1;
    }
  }
  // Catches a missing --listen (-1) and text that is no number, for which atoi gives 0.
  if (port <= 0 || port > 65535) {
    Usage();
    return 1;
  }
  auto data = std::make_shared<hostsim::BbsData>();
  std::string why;
  if (!hostsim::BbsDataLoad(folder, data.get(), &why)) {
    std::fprintf(stderr, "orvalis-sim: %s\n", why.c_str());
    return 1;
  }
  if (!uploads.empty()) data->uploadFolder = uploads;
  options.data = data;
  int listener = hostsim::HostSimListenTcp(bind, port, &why);
  if (listener < 0) {
    std::fprintf(stderr, "orvalis-sim: %s\n", why.c_str());
    return 1;
  }
  Log("serving " + data->systemName + " on " + bind + ":" + std::to_string(port));
  bool console = true;
  std::string input;
  for (;;) {
    // poll ignores a negative descriptor. Without this, a console at its end would stay ready and
    // keep the loop spinning.
    pollfd fds[2] = {{listener, POLLIN, 0}, {console ? 0 : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buf[256];
      ssize_t n = read(0, buf, sizeof buf);
      if (n <= 0) {
        console = false;  // no console: serve on
      } else {
        // A read may end in the middle of a line; the rest waits in input until its newline
        // arrives.
        input.append(buf, size_t(n));
        size_t nl;
        while ((nl = input.find('\n')) != std::string::npos) {
          Console(input.substr(0, nl));
          input.erase(0, nl + 1);
        }
      }
    }
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::list<Call>::iterator self;
    hostsim::ServeOptions callOptions = options;
    {
      std::lock_guard<std::mutex> hold(callsLock);
      // The node is chosen and entered in calls under one lock, and the copied options let this
      // call have its own number.
      callOptions.node = TakeNode(*data);
      self = calls.insert(calls.end(),
                          {callOptions.node, std::make_shared<hostsim::HostSimMailbox>()});
    }
    auto mailbox = self->mailbox;
    // The thread is detached, so it removes its own entry once serving returns, which frees the
    // node for a later call.
    std::thread([fd, callOptions, mailbox, self] {
      hostsim::HostSimServeFd(fd, callOptions, mailbox);
      std::lock_guard<std::mutex> hold(callsLock);
      calls.erase(self);
    }).detach();
  }
}
