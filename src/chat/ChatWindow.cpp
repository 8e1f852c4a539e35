// "Node Chat": "CHAT n" typed, the host's prompts read until the other user answers
// (248) or refuses (56, 229, then 396: "Request Failed"), then two panes: what the user
// types above, echoed here and sent key by key, and what the other user sends below.
// The chat ends when a prompt frame arrives again or with "~Exit Chat".
#include <algorithm>
#include <string>

#include "chat/Chat.h"
#include "chat/ChatReactions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostWait.h"

namespace {

constexpr int kPaneTop = 4;
// Frames read while the chat's opening is awaited, before giving up on it.
constexpr int kOpeningFrames = 20;
// How long "~Exit Chat" waits for the host to end the chat before the window goes.
constexpr uint32_t kExitTicks = 182;
constexpr uint8_t kPaneAttr = ui::MakeAttr(ui::kLightGray, ui::kBlack);

// The rows of a pane, drawn with a blank column before the text.
class PaneView : public ui::Control {
 public:
  PaneView(int col, int row, int width, int height, const ChatPane& pane)
      : ui::Control(col, row, width, height), pane_(pane) {}
  void Draw(ui::Painter& p) override {
    p.Fill(0, 0, Width(), Height(), ' ', kPaneAttr);
    const std::vector<std::string> rows = pane_.Rows();
    for (size_t r = 0; r < rows.size() && static_cast<int>(r) < Height(); ++r)
      p.Text(1, static_cast<int>(r), rows[r], kPaneAttr);
  }

 private:
  const ChatPane& pane_;
};

int PaneRows(int screenRows = ScreenRows) {
  // Two panes, the rows above them and one between, inside the border.
  const int client = screenRows - 2;
  return std::clamp((client - kPaneTop - 1) / 2, 1, ChatPane::kRows);
}

class ChatWindow : public ui::Window {
 public:
  explicit ChatWindow(int node)
      : ui::Window(0, 0, ScreenColumns, ScreenRows, "Node Chat", ui::kBorder),
        node_(node),
        rows_(PaneRows()),
        outgoing_(static_cast<size_t>(ScreenColumns - 6), true, rows_),
        incoming_(static_cast<size_t>(ScreenColumns - 6), false, rows_),
        poll_(this) {
    const int width = ScreenColumns - 4;
    Add<ui::StaticText>(0, 0, ScreenColumns - 2,
                        "Press the 'Exit Chat' button to exit, or press Alt-E.", ui::Align::Centre);
    auto* exit = Add<ui::Button>(35, 2, 11, "~Exit Chat", [this] { ExitChat(); });
    out_ = Add<PaneView>(1, kPaneTop, width, rows_, outgoing_);
    in_ = Add<PaneView>(1, kPaneTop + rows_ + 1, width, rows_, incoming_);
    SetDefaultControl(exit);
    SetPlacement(ui::PlaceFullScreen);
  }

  // The panes share the screen's height at any size.
  void OnScreenResized(const ui::ScreenMetrics& before, const ui::ScreenMetrics& after) override {
    ui::Window::OnScreenResized(before, after);
    rows_ = PaneRows(after.rows);
    outgoing_.SetRows(rows_);
    incoming_.SetRows(rows_);
    const int width = after.columns - 4;
    out_->Resize(width, rows_);
    in_->MoveTo(1, kPaneTop + rows_ + 1);
    in_->Resize(width, rows_);
  }

  void Start() {
    HostSendCommand(("CHAT " + std::to_string(node_)).c_str());
    poll_.crOwed = true;
    poll_.Begin();
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind == ui::EventKind::Key && running_ && TakeKey(ev.code)) return true;
    if (ev.kind != ui::EventKind::Command || ev.code < ui::kFirstProgramEvent)
      return ui::Window::HandleEvent(ev);
    if (running_ && ev.IsCommand(kHostPollEvent)) {
      Receive();
      return true;
    }
    if (poll_.HandleEvent(
            ev, [] {}, [this](int n, const std::string&) { return React(n); }))
      return true;
    switch (ev.code) {
      case NoticeAckEvent:
      case kSorryClosedEvent:
      case kChatExitDueEvent:
        Close();
        return true;
      default:
        return ui::Window::HandleEvent(ev);
    }
  }

  void OnDestroyed() override {
    poll_.Stop();
    SetBusyPointer(false);
  }

  const ChatPane& Outgoing() const { return outgoing_; }

 private:
  PollNext React(int number) {
    const ChatReaction r = ChatReact(static_cast<uint16_t>(number), flags_);
    switch (r.action) {
      case ChatAction::Denied:
      case ChatAction::Drop:
        break;
      case ChatAction::OweCr:
        poll_.crOwed = true;
        break;
      case ChatAction::Begins:
        Begin();
        break;
      case ChatAction::EndDenied:
        poll_.Stop();
        ShowNotice(44, "Request Failed", "Your request has been denied.  That user",
                   "is unavailable.");
        break;
      case ChatAction::End:
        Close();
        break;
      case ChatAction::Sorry:
        if (Openers.sorryNoticeOpen) Openers.sorryNoticeOpen(this);
        break;
      case ChatAction::Unexpected:
        UnexpectedPromptNotice(number);
        SetBusyPointer(false);
        break;
    }
    return r.done ? PollNext::Stop : PollNext::Go;
  }

  void Begin() {
    for (int i = 0; i < kOpeningFrames && HostLineUp(); ++i) {
      if (HostReadPrompt(kChatOpeningPrompt) == kChatOpeningPrompt) break;
    }
    HostDropLine();
    running_ = true;
    PlaceCaret();
    // The poll has stopped reading prompts; the chat's own reading starts here.
    Post(kHostPollEvent);
  }

  // Everything that has come: the other user's lines, until a prompt frame shows that
  // the host has ended the chat.
  void Receive() {
    if (!HostCheckCarrier()) return;
    uint8_t block[127];
    const uint16_t n = SerialRead(block, sizeof block);
    for (uint16_t i = 0; i < n && !ended_; ++i) {
      const uint8_t b = block[i];
      tail_.push_back(static_cast<char>(b));
      if (tail_.size() > 4) tail_.erase(0, tail_.size() - 4);
      if (tail_ == kFrameMarker) {
        ended_ = true;
        SetBusyPointer(true);
        Close();
        return;
      }
      incoming_.Take(b);
    }
    if (n > 0) in_->Invalidate();
    HostPostPoll(this, kHostPollEvent);
  }

  bool TakeKey(int code) {
    if (code == ui::key::kTab) return true;
    if (ui::KeyAltLetter(code) != 0) return false;  // Alt-E is the button's
    uint8_t ch = ui::KeyChar(code);
    if (code == ui::key::kEnter) ch = kCr;
    if (code == ui::key::kBackspace) ch = kBs;
    if (ch == 0 || (ch < 0x20 && ch != kCr && ch != kBs)) return false;
    SerialPutChar(ch);
    SerialDrain();
    outgoing_.Take(ch);
    out_->Invalidate();
    PlaceCaret();
    return true;
  }

  void PlaceCaret() {
    ShowCursorAt(out_->Col() + 1 + static_cast<int>(outgoing_.CaretColumn()),
                 out_->Row() + outgoing_.CaretRow());
  }

  void ExitChat() {
    SetBusyPointer(true);
    if (!ended_) {
      SerialPutChar(kCr);
      HostSendRaw("Q");
    }
    HostSendCr();
    if (!running_) poll_.Begin();
    PostAfter(kChatExitDueEvent, kExitTicks);
  }

  int node_;
  int rows_;
  ChatPane outgoing_;
  ChatPane incoming_;
  HostDialogue poll_;
  ChatFlags flags_;
  PaneView* out_;
  PaneView* in_;
  std::string tail_;
  bool running_ = false;
  bool ended_ = false;
};

}  // namespace

void ChatWindowOpen(int node) {
  auto* w = WindowRegistryOpen<ChatWindow>(kChatSlot, SlotTaken::BringForward, node);
  if (w) w->Start();
}
