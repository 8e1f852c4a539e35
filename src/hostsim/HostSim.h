// The simulated Orvalis host: one node of the demo board, seen from the host's side
// of the line. HostSim is the pure core: it is fed the caller's bytes, writes its own
// through a callback and is given the time (BIOS-style ticks of a monotonic count), so
// tests drive it bytes in, bytes out without threads. The adapters (HostSimServe.h,
// tests/support/HostSimLine.h) run it on a socket or a memory line.
//
// It shares no code with the program's host link: it is a second reading of the same
// protocol, so a misreading on one side shows up against the other.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hostsim/BbsData.h"
#include "hostsim/HostSimYmodem.h"
#include "hostsim/HostSimZmodem.h"
#include "hostsim/Misbehaviour.h"

// Starts a simulated host on one end of a socketpair in its own thread and returns the
// other end (a connected stream, no telnet), or -1. The caller owns the fd; closing it
// ends the host's thread. The program's virtual modem dials it as the number DEMO.
int HostSimConnectInProcess();

namespace hostsim {

constexpr uint64_t kTicksPerMinute = 1092;

// Unsolicited notices a test or the server's console can ask the host to send.
enum class Notice {
  TimeWarning,   // prompt 76 with the minutes left
  ChatRequest,   // prompts 225 (caller's name) and 226 (caller's node) in one block
  NewMail,       // prompt 566 and the conference holding the mail
  SysopChat,     // prompt 175; the host leaves the front-end dialogue for a chat
  SysopChatEnd,  // the sysop ends the chat: the marker of prompt 219, back to the prompt
};

struct HostSimIo {
  std::function<void(const std::string& bytes)> output;  // towards the caller
  std::function<void()> hangup;                          // the host drops the line
  // Bytes given to output that have not yet gone out (optional): a file the host
  // streams is produced only as fast as the line takes it.
  std::function<size_t()> backlog;
};

// How the host's last file transfer ended.
struct HostSimTransferResult {
  bool sending = false;            // the host sent (a download for the caller)
  bool done = false;               // the whole batch went through
  std::string reason;              // why it stopped, when it did not
  std::vector<std::string> files;  // the files completed
};

// A file uploaded in this call: its name in the upload folder, the description the
// caller gave it and the outcome of the host's check.
struct HostSimUpload {
  std::string name;
  std::vector<std::string> description;
  bool passed = false;
};

class HostSim {
 public:
  HostSim(std::shared_ptr<const BbsData> data, Misbehaviour faults, HostSimIo io);
  ~HostSim();
  HostSim(const HostSim&) = delete;
  HostSim& operator=(const HostSim&) = delete;

  // The node this call is on (default: the data set's node); set it before Start.
  void SetNode(int node) { node_ = node; }
  int Node() const { return node_; }
  // The call has come in: the pre-login screen goes out.
  void Start(uint64_t now);
  void Feed(const uint8_t* bytes, size_t n, uint64_t now);
  void Feed(const std::string& bytes, uint64_t now);
  // Lets delayed output and timed events happen; call it at NextDeadline().
  void Tick(uint64_t now);
  // When Tick must be called next; UINT64_MAX when nothing is due.
  uint64_t NextDeadline() const;
  // The caller dropped the line: the host goes quiet for good.
  void LineDropped();

  // text: minutes for TimeWarning (default: the minutes left), the caller's name for
  // ChatRequest, the conference for NewMail; node: the caller's node for ChatRequest.
  void SendNotice(Notice notice, uint64_t now, const std::string& text = "", int node = 2);
  // Any bytes, as they stand (frames of the test's choice).
  void SendRaw(const std::string& bytes, uint64_t now);

  // Inspection, for tests and the server's log.
  bool Online() const { return online_; }
  bool FrontEnd() const { return frontEnd_; }
  int Prompt() const { return prompt_; }  // the prompt waited at; 0 while busy
  // What the caller typed in sysop chats, for the sysop's side (lines end in "\n").
  const std::string& ChatTyped() const { return chatTyped_; }
  Step CurrentStep() const { return step_; }
  const BbsUser* User() const { return user_; }
  // Every line the caller completed with CR, in order (passwords included: tests
  // check them; nothing here is logged).
  const std::vector<std::string>& Lines() const { return lines_; }
  // Escape requests received, as their parameter and final letter ("5t", "0T").
  const std::vector<std::string>& Requests() const { return requests_; }
  // A file transfer is running (or its line is settling).
  bool InTransfer() const { return activity_ == Activity::Transfer; }
  // The last transfer that ended; transfers counts them.
  const HostSimTransferResult& LastTransfer() const { return lastTransfer_; }
  int Transfers() const { return transfers_; }
  // The messages of this call: the data set's and those written since, in order.
  const std::vector<BbsMessage>& Messages() const { return messages_; }
  // The uploads of this call, described and checked (or still waiting for it), in order.
  const std::vector<HostSimUpload>& Uploads() const { return uploads_; }
  // Prompt() while the host's own line editor waits (its prompts are never framed).
  static constexpr int kEditorPrompt = 10000;
  // Prompt() while a script's question waits (its frame is "\x01TXT0\x02").
  static constexpr int kScriptQuestionPrompt = 10001;

 private:
  using LineHandler = void (HostSim::*)(const std::string& line);
  enum class Activity { Dialogue, Chat, Door, Transfer, Gone, Page, NodeChat };
  using Timed = void (HostSim::*)();
  using AfterTransfer = void (HostSim::*)();

  // Output (HostSimOutput.cpp).
  void Emit(const std::string& bytes);
  void EmitFrame(int number, const std::string& text = "", bool withText = false);
  void EmitFrameBytes(const std::string& frame);
  void Queue(const std::string& bytes, uint64_t due, bool hangup);
  void Flush();
  void Hangup(uint64_t delayTicks = 0);
  static std::string Frame(int number);
  static std::string FrameText(int number, const std::string& text);

  // Input (HostSimInput.cpp).
  void TakeByte(uint8_t c);
  void TakeEscape(uint8_t c);
  void Request(const std::string& params, char final);
  void TakeLineByte(uint8_t c);
  void Echo(const std::string& bytes);
  void Resume();
  std::string StatusRecord() const;

  // Dialogue.
  void Enter(Step step);
  void Ask(int number, const std::string& plainText, LineHandler handler, Step step,
           bool secret = false);
  // The same with the frame given: one with a text, or plain text that goes out as it
  // stands in front-end mode too.
  void AskFramed(int number, const std::string& frame, const std::string& plainText,
                 LineHandler handler, Step step, bool secret = false);
  void RepeatPrompt();
  void Listing(const std::string& text, LineHandler then, bool nonstop = false);
  void RunListing();
  void OnMore(const std::string& line);
  void OnPause(const std::string& line);
  int SecondsLeft() const;
  int MinutesConnected() const;

  // Login (HostSimLogin.cpp).
  void AskLanguage();
  void OnLanguage(const std::string& line);
  void OnGraphics(const std::string& line);
  void AskName();
  void OnName(const std::string& line);
  void OnUnknownName(const std::string& line);
  void OnPassword(const std::string& line);
  void OnRecheck(const std::string& line);
  void OnConfirm(const std::string& line);
  void WrongPassword();
  void AfterPassword();
  void Refuse(int number, const std::string& why);
  void LoginNews();
  void AfterNews(const std::string& unused);
  void OnLoginEnd(const std::string& line);
  void StartDoor(const BbsDoor& door);
  void EndDoor();

  // Main prompt and commands (HostSimCommands.cpp).
  void MainPrompt();
  void MainPromptAfter(const std::string& unused);
  void OnCommand(const std::string& line);
  // The line's words in upper case.
  static std::vector<std::string> UpperWords(const std::string& line);
  void CmdBye(const std::vector<std::string>& args);
  void CmdMenu(const std::vector<std::string>& args);
  void CmdNews(const std::vector<std::string>& args);
  void CmdWho(const std::vector<std::string>& args);
  // A screen in colour for the caller's terminal (HostSimArt.cpp).
  void CmdArt(const std::vector<std::string>& args);
  // File directories and bulletins (HostSimListings.cpp).
  void CmdFiles(const std::vector<std::string>& args);
  void CmdSearch(const std::vector<std::string>& args);
  void CmdLocate(const std::vector<std::string>& args);
  void CmdNewFiles(const std::vector<std::string>& args);
  void CmdBulletins(const std::vector<std::string>& args);
  void AskText(int number, const std::string& text, LineHandler handler);
  void OnDirectoryChoice(const std::string& line);
  void AfterFileListing(const std::string& unused);
  void OnBulletinChoice(const std::string& line);
  void AfterBulletins(const std::string& unused);
  void ListFiles(const std::vector<std::string>& dirs, char filter, const std::string& what,
                 bool nonstop);
  void ShowBulletins(const std::vector<std::string>& which, bool nonstop);
  std::vector<const BbsFileArea*> ConferenceAreas() const;
  std::vector<const BbsBulletin*> ConferenceBulletins() const;
  void StartChat();
  void EndChat();

  // Conferences: join, abandon, the selection and the records (HostSimConferences.cpp).
  void CmdJoin(const std::vector<std::string>& args);
  void CmdAbandon(const std::vector<std::string>& args);
  void CmdSelect(const std::vector<std::string>& args);
  void AskJoin();
  void AskJoinAfter(const std::string& unused);
  void OnJoinChoice(const std::string& line);
  void JoinConference(const std::vector<std::string>& words);
  void AskSelectAfter(const std::string& unused);
  void OnSelectChoice(const std::string& line);
  void ApplySelect(const std::vector<std::string>& words);
  bool Registered(int conference) const;
  bool ConferenceSelected(int conference) const;
  int HighestConference() const;
  std::string ConferenceRecordReply(long number);
  // Doors and the sysop page (HostSimDoors.cpp).
  void CmdOpen(const std::vector<std::string>& args);
  void AskDoorName(const std::string& unused);
  void OnDoorName(const std::string& line);
  void OpenDoorNamed(const std::string& name);
  void OnDoorPassword(const std::string& line);
  void CmdPage(const std::vector<std::string>& args);
  void PageEnds();
  void CancelPage();
  void CmdStatistics(const std::vector<std::string>& args);
  // Something the host does by itself later (a page running out, a chat partner).
  void After(uint64_t ticks, Timed what);

  // Who's online and node chat (HostSimChat.cpp).
  std::string NodeList() const;
  void CmdChat(const std::vector<std::string>& args);
  void OnChatStatusShown(const std::string& line);
  void NodeChatAccepted();
  void NodeChatByte(uint8_t c);
  void NodeChatLine(const std::string& line);
  void EndNodeChat(const std::string& why);

  // Reading messages and the quick scan (HostSimMessages.cpp).
  struct ReadOptions;
  void CmdRead(const std::vector<std::string>& args);
  void OnReadRange(const std::string& line);
  void StartReading(const ReadOptions& options);
  std::vector<size_t> SelectMessages(const ReadOptions& options) const;
  bool CanSee(const BbsMessage& m) const;
  void QuickScan(const std::vector<size_t>& selected);
  void AfterQuickScan(const std::string& unused);
  void ShowMessage(size_t at);
  std::string MessageHeader(const BbsMessage& m) const;
  void AfterMessage(const std::string& unused);
  void AskReadCommand(int number);
  void OnReadCommand(const std::string& line);
  void NoMoreMessages();
  int HighestNumber(int conference) const;
  std::string RangeText() const;
  std::string UserName() const;

  // Writing messages: enter, comment, reply and the host's line editor
  // (HostSimMessageEntry.cpp).
  struct Draft {
    BbsMessage message;
    bool reply = false;
    std::vector<std::string> lines;
  };
  void CmdEnter(const std::vector<std::string>& args);
  void CmdComment(const std::vector<std::string>& args);
  void StartReply();
  void AskRecipient();
  void OnRecipient(const std::string& line);
  void OnUnknownRecipient(const std::string& line);
  void OnSubject(const std::string& line);
  void OnReplySubject(const std::string& line);
  void OnCommentConfirm(const std::string& line);
  void AskSecurity();
  void OnSecurity(const std::string& line);
  void OnGroupConfirm(const std::string& line);
  void OnMessagePassword(const std::string& line);
  void AfterSecurity();
  void OnEcho(const std::string& line);
  void AskEditorChoice();
  void OnEditorChoice(const std::string& line);
  void AskTextLine();
  void OnTextLine(const std::string& line);
  void OnTextUpload(const std::string& line);
  void EditorMenu();
  void OnEditorCommand(const std::string& line);
  void OnAbortConfirm(const std::string& line);
  void SaveDraft();
  void EndEntry();

  // File transfers (HostSimTransfer.cpp).
  void CmdSendFiles(const std::vector<std::string>& args);
  void CmdReceiveFiles(const std::vector<std::string>& args);
  void CmdUpload(const std::vector<std::string>& args);
  void OnUploadLine(const std::string& line);
  void StartTransfer(std::unique_ptr<HostTransfer> transfer, AfterTransfer after);
  // The host's sender for `files`, with the faults of the data blocks.
  // startPeriods: minutes the first file waits for the receiver to start.
  void StartSending(std::vector<YmodemSendFile> files, AfterTransfer after, int startPeriods = 1);
  // "SZ -z" and "RZ -z": the host's Zmodem with the faults asked for, on the plain line.
  ZmodemHostOptions ZmodemOptions() const;
  YmodemIo PlainIo();
  void TransferFeed(const uint8_t* bytes, size_t n);
  void TransferTick();
  void CheckTransfer();
  void EndTransfer();
  void AfterPlainTransfer();
  void AfterUpload();
  // The descriptions of an upload's files and the host's check (HostSimUpload.cpp).
  void AskUploadDescription();
  void OnUploadDescription(const std::string& line);
  void VerifyUpload();
  size_t Backlog() const;
  void CheckTime();

  // Downloads by the front-end dialogue: "D", its list of flagged files ("FL"), the
  // refusals and file passwords (HostSimDownload.cpp).
  void CmdDownload(const std::vector<std::string>& args);
  void CmdFlag(const std::vector<std::string>& args);
  void OnFlaggedAnswer(const std::string& line);
  void OnDownloadName(const std::string& line);
  void OnFilePassword(const std::string& line);
  void OnWrongFilePassword(const std::string& line);
  void DownloadNamed(const std::vector<std::string>& names);
  int DownloadRefusal(const std::string& name, std::string* path) const;
  void AskFilePassword(const std::string& name, bool flagging);
  void SendDownloads(const std::vector<std::string>& names);
  void AfterDownload();
  void Tell(int number, const std::string& text, const std::string& plainText);
  std::string ConferenceName() const;

  // The user list, the settings ("W") and their requests (HostSimUsers.cpp).
  void CmdUsers(const std::vector<std::string>& args);
  void OnUsersText(const std::string& line);
  void ListUsers(const std::string& text);
  void CmdWrite(const std::vector<std::string>& args);
  void OnNewPassword(const std::string& line);
  void OnPasswordNote(const std::string& line);
  void AskSetting();
  void OnSetting(const std::string& line);
  void SaveSettings();
  std::string SettingsRecord();
  std::string PromptWording(int number) const;
  std::string UserPassword() const;
  std::array<std::string, 4> UserSettings() const;
  // Script questionnaires (HostSimScripts.cpp).
  void CmdScripts(const std::vector<std::string>& args);
  void OnScriptNumber(const std::string& line);
  void OnScriptConfirm(const std::string& line);
  void AskScriptQuestion(const std::string& before);
  void OnScriptAnswer(const std::string& line);

  struct Chunk {
    uint64_t due;
    std::string bytes;
    bool hangup;
  };
  struct CommandRow {
    const char* name;
    int security;
    void (HostSim::*run)(const std::vector<std::string>& args);
  };
  static const CommandRow kCommands[];

  std::shared_ptr<const BbsData> data_;
  Misbehaviour faults_;
  HostSimIo io_;
  uint64_t now_ = 0;
  int node_ = 1;

  // Output state.
  std::deque<Chunk> out_;
  std::string held_;  // output held back by XOFF
  bool paused_ = false;
  bool silent_ = false;
  bool online_ = true;
  bool hangupQueued_ = false;

  // Input state.
  int escState_ = 0;  // 0 none, 1 after ESC, 2 inside ESC [
  std::string escParams_;
  int swallowBs_ = 0;  // backspaces that belong to the last request
  std::string line_;
  std::string echoed_;  // per character of line_: '1' when it was echoed
  bool secret_ = false;
  int noEchoLeft_ = 0;
  bool tryOpen_ = false;  // an unechoed try is being typed

  // Dialogue state.
  Activity activity_ = Activity::Dialogue;
  std::string chatTyped_;
  bool frontEnd_ = false;
  Step step_ = Step::None;
  int prompt_ = 0;
  std::string promptFrame_, promptText_;
  LineHandler handler_ = nullptr;
  bool unexpectedSent_ = false;
  std::deque<std::string> listing_;
  LineHandler listingThen_ = nullptr;
  bool nonstop_ = false;
  int pageLines_ = 0;

  // Session state.
  const BbsUser* user_ = nullptr;
  uint64_t connectTick_ = 0;
  int wrongNames_ = 0;
  int wrongPasswords_ = 0;
  bool graphics_ = false;
  bool loginNonstop_ = false;
  bool rechecked_ = false;
  bool confirmed_ = false;
  int conference_ = 0;
  bool warned_ = false;
  const BbsDoor* door_ = nullptr;
  const BbsDoor* askedDoor_ = nullptr;  // the door whose password is asked
  Timed timed_ = nullptr;
  uint64_t timedAt_ = UINT64_MAX;
  bool chatAvailable_ = true;
  const BbsNode* chatWith_ = nullptr;
  std::string chatLine_;
  int chatLines_ = 0;
  bool listingEnded_ = false;  // a file or bulletin listing was shown: 585 / 611 follow

  // Transfer state.
  std::unique_ptr<HostTransfer> transfer_;
  AfterTransfer afterTransfer_ = nullptr;
  bool settling_ = false;  // the transfer ended; input is dropped until the line is quiet
  uint64_t settleUntil_ = 0, settleLimit_ = 0;
  bool uploadStreaming_ = false;
  bool downloadStreaming_ = false;
  std::vector<std::string> flagged_;          // the host's own download list
  std::vector<std::string> pendingDownload_;  // what a file password holds back
  std::string passwordFile_;                  // the file whose password is asked
  bool passwordFlagging_ = false;             // the password is for "FL", not "D"
  HostSimTransferResult lastTransfer_;
  std::vector<HostSimUpload> uploads_;
  size_t describing_ = 0;  // the upload whose description comes next
  int transfers_ = 0;

  // Message state: what this call's reading selected and where it stands.
  std::vector<BbsMessage> messages_;
  std::vector<size_t> reading_;  // indexes into messages_, in reading order
  size_t readAt_ = 0;
  bool readBackwards_ = false;
  int shownConference_ = -1;
  std::map<int, int> lastRead_;   // conference -> highest number read in this call
  std::map<int, bool> selected_;  // conference -> selected for scans, once changed
  int badChecksSent_ = 0;         // conference records sent with a wrong check
  std::set<size_t> received_;     // messages their receiver has read
  Draft draft_;

  // The settings dialogue and the script being filled out.
  std::string newPassword_;
  std::array<std::string, 4> newSettings_;
  size_t settingAt_ = 0;
  int settingsRecords_ = 0;
  const BbsScript* script_ = nullptr;
  size_t scriptAt_ = 0;

  std::vector<std::string> lines_;
  std::vector<std::string> requests_;
};

}  // namespace hostsim
