// What a dial over the network needs from the layers above the line devices, which
// cannot open windows: the entry's name and password, the user's answer to an unknown
// host key, notices for the user, notes for the trace, and the rows and columns the
// host really has on screen. Safe from any thread.
#pragma once

#include <functional>
#include <string>

namespace vt {

struct LineCredentials {
  std::string entryName;  // the phone book entry, for notices
  std::string user;       // used when the address names none
  std::string password;   // also the passphrase of the user's own keys
};

// Kept for the dials that follow, until replaced.
void LineDialSetCredentials(const LineCredentials& credentials);
LineCredentials LineDialCredentials();

// An unknown host key: the dial's worker waits in LineDialAskHostKey while the user
// interface finds the question with LineDialQuestion and answers it. The wait ends
// with false when cancelFd becomes readable.
struct LineHostKeyQuestion {
  std::string host;         // "127.0.0.1:2222"
  std::string fingerprint;  // "SHA256:..."
};
bool LineDialAskHostKey(const LineHostKeyQuestion& question, int cancelFd);
bool LineDialQuestion(LineHostKeyQuestion* question);
void LineDialAnswer(bool accept);

// One-line notices for the user about a failed call (a rejected password, a changed key).
void LineDialPostNotice(const std::string& text);
bool LineDialTakeNotice(std::string* text);

// Trace notes: reasons and steps of each dial. Secrets never reach them.
void LineDialSetNoteSink(std::function<void(const std::string&)> sink);
void LineDialNote(const std::string& text);

// The size of the host's screen (80 x 25 until set; LineSetHostRows sets the rows);
// watchers are told of each change (from the caller's thread). A watcher is removed with
// the id Watch returned.
void LineSetWindowSize(int columns, int rows);
void LineWindowSize(int* columns, int* rows);
int LineWatchWindowSize(std::function<void(int columns, int rows)> watcher);
void LineUnwatchWindowSize(int id);

// Where accepted host keys are kept (owner-only); "VANTREL.SSH" in the working folder
// unless set. The user's own keys come from ~/.ssh unless a folder is set.
void LineSetKnownHostsFile(const std::string& path);
std::string LineKnownHostsFile();
void LineSetKeyFolder(const std::string& path);
std::string LineKeyFolder();

}  // namespace vt
