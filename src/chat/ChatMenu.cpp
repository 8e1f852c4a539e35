// The internode chat menu: its first "WHO" learns whether the host has internode
// functions at all; then the chat status toggle and the node number entry.
#include "chat/Chat.h"
#include "chat/ChatReactions.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "services/Broadcast.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

// Frames read on the way to the status answer or the main prompt before giving up.
constexpr int kToggleFrames = 20;

// The who check answers "more?" non-stop: the whole node list is read.
DialogueSpec WhoCheckDialogue() {
  DialogueSpec spec;
  spec.prompts = {{kMorePrompt, DialogueStep::AnswerMoreNonStop}};
  spec.lineLimit = 74;
  return spec;
}

// The menu is on screen while its WHO check is still running. Events feed poll_, React judges each
// prompt the host sends, and a refusal closes the menu only after the user has acknowledged the
// notice.
class ChatMenuWindow : public ui::Window {
 public:
  ChatMenuWindow() : ui::Window(22, 3, 25, 6, {}, ui::kBorder), poll_(this, WhoCheckDialogue()) {
    auto* toggle = Add<ui::Button>(0, 0, 23, "~Toggle Chat Status", [] { ChatStatusToggle(); });
    Add<ui::Button>(0, 1, 23, "Chat With Other ~Node", [] { NodeEntryOpen(); });
    Add<ui::Button>(0, 2, 23, "~Exit", [this] { Close(); });
    SetDefaultControl(toggle);
    SetHelpTopic(98);  // no title to find its topic by
  }

  // Sends the command before polling begins, so the prompts that reach React are answers to this
  // WHO. Call it once on a newly opened menu.
  void Start() {
    HostSendCommand("WHO");
    HostSendCr();
    HostDropLine();
    poll_.Begin();
  }

  bool HandleEvent(const ui::Event& ev) override {
    // The dialogue sees each event first, and one it has used goes no further. The empty function
    // is a callback for which this window has nothing to do.
    if (poll_.HandleEvent(
            ev, [] {}, [this](int n, const std::string&) { return React(n); }))
      return true;
    if (ev.IsCommand(NoticeAckEvent)) {
      // Only a refusal closes the menu. With chatDenied clear the acknowledgement is still used up
      // here, but the menu stays open.
      if (HostSession.chatDenied) Close();
      return true;
    }
    return ui::Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    // poll_ was given a pointer to this window, so it is stopped before the window is gone. The
    // node entry is opened from this menu and closes with it.
    poll_.Stop();
    WindowRegistryClose(kNodeEntrySlot);
  }

 private:
  // Turns the judgement on a prompt into whether to read on. In a normal check the list's header
  // gives Go and the main prompt that follows gives Stop.
  PollNext React(int number) {
    switch (WhoCheckReact(static_cast<uint16_t>(number))) {
      case WhoCheckAction::Denied:
        // Set before the notice is shown, since the handler of its acknowledgement tests this
        // flag.
        HostSession.chatDenied = true;
        poll_.Stop();
        ShowNotice(44, "Not available!", "This system doesn't support internode",
                   "functions.  Request denied.");
        return PollNext::Stop;
      case WhoCheckAction::Header:
        return PollNext::Go;
      case WhoCheckAction::Done:
        return PollNext::Stop;
      case WhoCheckAction::Unexpected:
        UnexpectedPromptNotice(number);
        SetBusyPointer(false);
        // Reading goes on after a strange prompt, so that the main prompt can still end the check.
        return PollNext::Go;
    }
    return PollNext::Go;
  }

  HostDialogue poll_;
};

class NodeEntryWindow : public ui::Window {
 public:
  NodeEntryWindow()
      : ui::Window(CentreColumn - 20, CentreRow - 5, 40, 10, "Node chat", ui::kBorder) {
    Add<ui::StaticText>(0, 1, 38, "Enter node # you wish to chat with.", ui::Align::Centre);
    Add<ui::StaticText>(1, 3, 12, "Node Number:");
    node_ = Add<ui::IntegerField>(15, 3, 5, 1, 999);
    node_->SetValue(1);
    Add<ui::Button>(8, 5, 4, "~Ok", [this] { Ok(); });
    auto* cancel = Add<ui::Button>(26, 5, 8, "~Cancel", [this] { Close(); });
    cancel->SetSkipsLeaveCheck(true);
    SetDefaultControl(node_);
  }

 private:
  void Ok() {
    // The number is taken into a local before Close, so nothing in the window is needed once it is
    // closing. A value outside 1 to 999 leaves the window open for another try.
    const long node = node_->Value();
    if (node < 1 || node > 999) return;
    Close();
    ChatWindowOpen(static_cast<int>(node));
  }

  ui::IntegerField* node_;
};

// Reads frames until `wanted` (or the bounded number of tries runs out).
void AwaitFrame(uint16_t wanted) {
  // Gives up without a message after 20 reads or when the line drops, and the caller is not told
  // which way it ended.
  for (int i = 0; i < kToggleFrames && HostLineUp(); ++i) {
    if (HostReadPrompt(wanted) == wanted) return;
  }
}

}  // namespace

void ChatMenuOpen() {
  auto* w = WindowRegistryOpen<ChatMenuWindow>(kChatMenuSlot, SlotTaken::BringForward);
  if (w) w->Start();
}

void NodeEntryOpen() {
  WindowRegistryOpen<NodeEntryWindow>(kNodeEntrySlot, SlotTaken::BringForward);
}

void ChatStatusToggle() {
  SetBusyPointer(true);
  // The old flag is the new state: if chat was unavailable, nowAvailable is true, the flag becomes
  // false, "Available" is published and "CHAT A" is sent. Flag and display change before the host
  // is asked.
  const bool nowAvailable = HostSession.chatUnavailable;
  HostSession.chatUnavailable = !nowAvailable;
  Publish(ChatStatusChanged{nowAvailable ? "Available" : "Unavailable"});
  HostSendCommand(nowAvailable ? "CHAT A" : "CHAT U");
  HostSendCr();
  const uint16_t first = HostReadPrompt(kMainPrompt);
  // When the node list header comes first, the status prompt is still to come, and a CR is sent
  // after waiting for it. Any first prompt other than the main one then leads to a wait for the
  // main prompt; if that was first, nothing more is read.
  if (first == kNodeListHeaderPrompt) {
    AwaitFrame(nowAvailable ? kChatAvailablePrompt : kChatUnavailablePrompt);
    HostSendCr();
  }
  if (first != kMainPrompt) AwaitFrame(kMainPrompt);
  SetBusyPointer(false);
}
