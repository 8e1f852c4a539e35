/*
 * Keeps one process-wide record through which a dial's thread and the user interface exchange
 * credentials, host key questions, notices and the screen size. Setters and getters copy values
 * under one mutex, so a caller works on its own copy. Asking about a host key is the one call that
 * waits for the other side: it sleeps on an eventfd that the answer raises. The note sink and the
 * size watchers are copied out and run without that mutex, so they may use the getters.
 */
#include "platform/line/LineDialAgent.h"

#include "platform/line/LineHostSize.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace vt {
namespace {

struct Agent {
  // Where both mutexes are held, callMutex was taken first; mixing the order could deadlock
  // LineSetWindowSize against LineUnwatchWindowSize.
  std::mutex mutex;
  std::mutex callMutex;  // held while watchers run, so none is removed meanwhile
  LineCredentials credentials;
  bool asking = false;
  LineHostKeyQuestion question;
  int answerFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  bool answer = false;
  std::deque<std::string> notices;
  std::function<void(const std::string&)> noteSink;
  int columns = 80;
  int rows = kLineDefaultHostRows;
  int nextWatch = 1;
  std::map<int, std::function<void(int, int)>> watchers;
  std::string knownHosts = "VANTREL.SSH";
  std::string keyFolder;
};

Agent& TheAgent() {
  // Allocated once and not freed, so a thread still running at exit finds a valid object.
  static auto* agent = new Agent;
  return *agent;
}

}  // namespace

void LineDialSetCredentials(const LineCredentials& credentials) {
  std::lock_guard lock(TheAgent().mutex);
  TheAgent().credentials = credentials;
}

LineCredentials LineDialCredentials() {
  std::lock_guard lock(TheAgent().mutex);
  return TheAgent().credentials;
}

bool LineDialAskHostKey(const LineHostKeyQuestion& question, int cancelFd) {
  auto& a = TheAgent();
  {
    std::lock_guard lock(a.mutex);
    // The wait below polls the eventfd without reading it, so an earlier answer leaves its count
    // there. Draining it keeps poll from returning at once for the new question.
    uint64_t stale;
    [[maybe_unused]] auto n = read(a.answerFd, &stale, sizeof stale);
    a.question = question;
    a.asking = true;
  }
  pollfd fds[2] = {{a.answerFd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
  }
  std::lock_guard lock(a.mutex);
  // If cancelFd alone ended the wait, the result is false, and clearing asking withdraws the
  // question.
  bool answered = (fds[0].revents & POLLIN) && !a.asking;
  a.asking = false;
  return answered && a.answer;
}

bool LineDialQuestion(LineHostKeyQuestion* question) {
  std::lock_guard lock(TheAgent().mutex);
  if (TheAgent().asking) *question = TheAgent().question;
  return TheAgent().asking;
}

void LineDialAnswer(bool accept) {
  auto& a = TheAgent();
  std::lock_guard lock(a.mutex);
  // A second answer, or one that comes after the wait was cancelled, is dropped.
  if (!a.asking) return;
  a.asking = false;
  a.answer = accept;
  uint64_t one = 1;
  [[maybe_unused]] auto n = write(a.answerFd, &one, sizeof one);
}

void LineDialPostNotice(const std::string& text) {
  std::lock_guard lock(TheAgent().mutex);
  TheAgent().notices.push_back(text);
}

bool LineDialTakeNotice(std::string* text) {
  std::lock_guard lock(TheAgent().mutex);
  if (TheAgent().notices.empty()) return false;
  *text = TheAgent().notices.front();
  TheAgent().notices.pop_front();
  return true;
}

void LineDialSetNoteSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(TheAgent().mutex);
  TheAgent().noteSink = std::move(sink);
}

void LineDialNote(const std::string& text) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard lock(TheAgent().mutex);
    sink = TheAgent().noteSink;
  }
  // Called unlocked, since a sink that posts a notice would otherwise deadlock on the mutex.
  if (sink) sink(text);
}

void LineSetWindowSize(int columns, int rows) {
  auto& a = TheAgent();
  std::lock_guard calling(a.callMutex);
  std::vector<std::function<void(int, int)>> watchers;
  {
    std::lock_guard lock(a.mutex);
    // A size that is not positive or has not changed reaches no watcher.
    if (columns <= 0 || rows <= 0 || (columns == a.columns && rows == a.rows)) return;
    a.columns = columns;
    a.rows = rows;
    for (auto& [id, w] : a.watchers) watchers.push_back(w);
  }
  for (auto& w : watchers) w(columns, rows);
}

void LineWindowSize(int* columns, int* rows) {
  std::lock_guard lock(TheAgent().mutex);
  *columns = TheAgent().columns;
  *rows = TheAgent().rows;
}

int LineWatchWindowSize(std::function<void(int, int)> watcher) {
  std::lock_guard lock(TheAgent().mutex);
  int id = TheAgent().nextWatch++;
  TheAgent().watchers[id] = std::move(watcher);
  return id;
}

void LineUnwatchWindowSize(int id) {
  // Waits for a running round of watchers, so what the watcher captured may be freed afterwards. A
  // watcher must not call this itself: it would deadlock.
  std::lock_guard calling(TheAgent().callMutex);
  std::lock_guard lock(TheAgent().mutex);
  TheAgent().watchers.erase(id);
}

void LineSetKnownHostsFile(const std::string& path) {
  std::lock_guard lock(TheAgent().mutex);
  TheAgent().knownHosts = path;
}

std::string LineKnownHostsFile() {
  std::lock_guard lock(TheAgent().mutex);
  return TheAgent().knownHosts;
}

void LineSetKeyFolder(const std::string& path) {
  std::lock_guard lock(TheAgent().mutex);
  TheAgent().keyFolder = path;
}

std::string LineKeyFolder() {
  std::lock_guard lock(TheAgent().mutex);
  return TheAgent().keyFolder;
}

}  // namespace vt
