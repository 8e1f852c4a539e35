// "Enter message": the local editor with the message's addressing, and its buttons.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "messages/MessageEnter.h"
#include "messages/MessageEnterInternal.h"
#include "messages/MessageEnterText.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/TextEditor.h"
#include "serial/Serial.h"
#include "services/Broadcast.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

constexpr uint32_t kKeepAliveTicks = 18;
// The quoted message: the reader's capture, read whole up to the reader's own limit.
constexpr size_t kCaptureLimit = 65534;
constexpr const char kCaptureFile[] = "MSG.$$$";

std::string ReadCapture() {
  // A file that cannot be opened yields no bytes: gcount is then 0 and the result an empty string,
  // in which MessageReadCapture finds no header block. A short file sets the stream's fail state,
  // which is harmless because only gcount is used afterwards.
  std::ifstream in(std::string(Config.workDir) + kCaptureFile, std::ios::binary);
  std::string bytes(kCaptureLimit, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// Only a full "\r\n" counts; a lone CR or LF at the end gives false, as does a text shorter than
// two bytes.
bool EndsWithBreak(const std::string& text) {
  return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

// The editor window, found by the rest of message entry through its registry slot. The text stays
// here until Save uploads it, while the host's editor waits on the line. It closes through Leave
// once a save or an abort is over; any other close is turned into a question as long as the line
// is up.
class EnterMessageWindow : public ui::Window {
 public:
  EnterMessageWindow(int mode, std::string replyFrom)
      : ui::Window(0, 0, ScreenColumns, ScreenRows, "Enter message",
                   ui::kBorder | ui::kMinimizeButton | ui::kMaximizeButton | ui::kSystemButton),
        mode_(mode),
        replyFrom_(std::move(replyFrom)) {
    const char* labels[] = {"To:", "From:", "Subject:"};
    for (int i = 0; i < 3; ++i) {
      Add<ui::StaticText>(1, 1 + i, 9, labels[i]);
      fields_[i] = Add<ui::InputLine>(11, 1 + i, 26, kEntryFieldLength, ui::kReadOnly);
    }
    const std::string from = std::string(HostSession.firstName) + " " + HostSession.lastName;
    fields_[1]->SetText(MessageFitField(from, kEntryFieldLength));
    // The editor starts at row 5 and ends just above the buttons: with 25 rows it is 15 high,
    // covers rows 5 to 19, and the buttons stand on row 20. With 80 columns it is 76 wide and the
    // scroll bar takes column 76. OnScreenResized repeats these sums, so change both together.
    const int width = ScreenColumns - 4, height = ScreenRows - 10;
    editor_ = Add<ui::TextEditor>(0, 5, width, height, kMessageTextLimit);
    scroll_ = Add<ui::ScrollBar>(width, 5, height, editor_);
    const int row = ScreenRows - 5;
    // Abort throws the message away: it asks first, as Esc and the system button do.
    SetCancelButton(
        buttons_.emplace_back(Add<ui::Button>(1, row, 7, "~Abort", [this] { Close(); })));
    buttons_.push_back(Add<ui::Button>(10, row, 6, "~Save", [this] { Save(); }));
    load_ = Add<ui::Button>(25, row, 16, "~Load Text File", [] { ImportTextOpen(); });
    buttons_.push_back(load_);
    if (mode_ == kEnterReply) {
      buttons_.push_back(
          Add<ui::Button>(44, row, 18, "~Include Original", [this] { IncludeOriginal(); }));
    }
    SetPlacement(ui::PlaceFullScreen);
    SetDefaultControl(editor_);
  }

  // The caller decides toAll, since the field shows at most kEntryFieldLength characters of the
  // name. The flag later tells the security window whether to leave out the Receiver choice.
  void SetTo(const std::string& name, bool toAll) {
    fields_[0]->SetText(MessageFitField(name, kEntryFieldLength));
    toAll_ = toAll;
  }
  void SetSubject(const std::string& subject) {
    fields_[2]->SetText(MessageFitField(subject, kEntryFieldLength));
  }
  bool ToAll() const { return toAll_; }
  ui::TextEditor* Editor() const { return editor_; }

  bool HandleEvent(const ui::Event& ev) override {
    const bool lineUp = HostCheckCarrier();
    if (lineUp) KeepAlive();
    // The timer is armed again only while the line is up, so the chain of keep-alive events ends
    // with the carrier. The backspace itself was already sent by KeepAlive above, which runs for
    // other events too.
    if (ev.IsCommand(kEnterKeepAliveEvent)) {
      if (lineUp) PostAfter(kEnterKeepAliveEvent, kKeepAliveTicks);
      return true;
    }
    if (ev.IsCommand(ui::CloseEvent) && !leaving_) {
      // Esc or the system button: the host's editor holds the message, so leaving is
      // an abort, and asked first.
      if (!lineUp) return ui::Window::HandleEvent(ev);
      // The answer arrives later as ConfirmYesEvent or ConfirmNoEvent; returning true holds the
      // close back until then.
      ConfirmBox("Abort message");
      return true;
    }
    if (ev.IsCommand(ConfirmYesEvent)) {
      Abort();
      return true;
    }
    if (ev.IsCommand(ConfirmNoEvent)) return true;
    return ui::Window::HandleEvent(ev);
  }

  // The whole screen at any size: the editor grows with it, the buttons stay below it.
  void OnScreenResized(const ui::ScreenMetrics& before, const ui::ScreenMetrics& after) override {
    ui::Window::OnScreenResized(before, after);
    const int width = after.columns - 4, height = after.rows - 10;
    editor_->Resize(width, height);
    scroll_->MoveTo(width, 5);
    scroll_->Resize(1, height);
    for (ui::Button* b : buttons_) b->MoveTo(b->Col(), after.rows - 5);
  }

  // Back from the text file's window: the writing goes on in the editor.
  void OnActivated(bool first) override {
    ui::Window::OnActivated(first);
    if (!first && Focused() == load_) Focus(editor_, false);
  }

  // The dialogue's windows and the import window work on this one, so they close with it, line or
  // no line. What follows concerns the host only: after a reply the reader, if open, is told to go
  // on, and after a new message or a comment the host status is published as stale.
  void OnDestroyed() override {
    EntryDialogsClose();
    WindowRegistryClose(kImportTextSlot);
    if (!HostLineUp()) return;
    if (mode_ == kEnterReply) {
      if (ui::Window* reader = WindowRegistry[kMessageInfoSlot]) reader->Post(kReplyEndedEvent);
    } else {
      Publish(HostStatusStale{});
    }
  }

  void Leave() {
    // Set before Close, because HandleEvent would otherwise take the close event for the user's
    // wish to abort and ask again.
    leaving_ = true;
    Close();
  }

 private:
  // One backspace to the host per event while the user writes here; never while the
  // dialogue's windows are in front or a host step runs, whose typed answer it would
  // take back.
  void KeepAlive() {
    if (!IsFront() || ui::Windows().Busy()) return;
    SerialPutChar(kBs);
    SerialDrain();
  }

  void Save() {
    ui::Window* popup =
        HostPopupOpen(CentreColumn - 20, CentreRow - 1, 40, 3, "Saving message... please wait...");
    SetBusyPointer(true);
    // The text is sent only if the host's editor is at its command prompt. If either step fails
    // the window stays open with its text, so the user can press Save again.
    const bool saved = EntryEditorReady() && EntrySendText(editor_->Text(), mode_ == kEnterReply);
    HostPopupClose(popup);
    SetBusyPointer(false);
    // A failure with the carrier gone shows no notice of its own.
    if (saved) {
      Leave();
    } else if (HostCheckCarrier()) {
      ShowNotice(40, "Cannot save message", "Vantrel is unable to save your message",
                 "right now.  Please try again.");
    }
  }

  void Abort() {
    ui::Window* popup = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 40, 3,
                                      "Aborting message... please wait...");
    SetBusyPointer(true);
    // The window goes even when the host's editor does not answer; only the abandoning on the
    // host's side is skipped then.
    if (EntryEditorReady()) EntryAbandonText(mode_ == kEnterReply);
    HostPopupClose(popup);
    SetBusyPointer(false);
    Leave();
  }

  void IncludeOriginal() {
    const CapturedMessage original = MessageReadCapture(ReadCapture());
    // Built as one string and appended once. After "Hi" in the editor the quote begins with
    // "\r\n"; after "Hi\r\n", or in an empty editor, it begins with the header line itself.
    std::string quote;
    // The quote starts and ends on lines of its own.
    if (!editor_->Text().empty() && !EndsWithBreak(editor_->Text())) quote += "\r\n";
    quote += MessageMakeQuoteHeader(original.number, MessageFitField(replyFrom_, 79));
    quote += original.text;
    if (!original.text.empty() && !EndsWithBreak(original.text)) quote += "\r\n";
    quote += kMessageQuoteEnd;
    editor_->Append(quote);
    // The offset is taken from the editor's text after the append, not from the quote's length,
    // since the editor keeps only what fits its limit.
    editor_->SetCursorOffset(editor_->Text().size());
    Focus(editor_, false);
  }

  int mode_;
  std::string replyFrom_;
  ui::InputLine* fields_[3];
  ui::TextEditor* editor_;
  ui::ScrollBar* scroll_ = nullptr;
  ui::Button* load_ = nullptr;
  // The buttons OnScreenResized moves to the new bottom row; one left out of this list would stay
  // at its old row.
  std::vector<ui::Button*> buttons_;
  bool toAll_ = false;
  bool leaving_ = false;
};

// Gives nullptr while the slot is empty, which is why the setters below do nothing, and the
// getters return false or nullptr, when no editor window is open.
EnterMessageWindow* Current() {
  return dynamic_cast<EnterMessageWindow*>(WindowRegistry[kMessageEnterSlot]);
}

EnterMessageWindow* OpenWindow(int mode, const std::string& replyFrom) {
  auto* w =
      WindowRegistryOpen<EnterMessageWindow>(kMessageEnterSlot, SlotTaken::Refuse, mode, replyFrom);
  // Starts the keep-alive chain, which HandleEvent then carries on by itself.
  if (w) w->PostAfter(kEnterKeepAliveEvent, kKeepAliveTicks);
  return w;
}

// Unlike the other modes, a comment goes through the host's questions before any window opens, so
// a refusal or a return to the main prompt leaves no editor behind. To and Subject are fixed, so
// no dialogue window follows.
void OpenComment() {
  ui::Window* popup = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 40, 3, "Please wait...");
  SetBusyPointer(true);
  const uint16_t end = EntryStartComment();
  HostPopupClose(popup);
  SetBusyPointer(false);
  if (!HostCheckCarrier()) return;
  if (end == kRefusedPrompt) {
    if (Openers.sorryNoticeOpen) Openers.sorryNoticeOpen(nullptr);
    return;
  }
  if (end == kMainPrompt) return;  // the host declined: nothing to write
  if (EnterMessageWindow* w = OpenWindow(kEnterComment, "")) {
    w->SetTo("Sysop", false);
    w->SetSubject("Comment");
  }
}

}  // namespace

void EnterMessageSetTo(const std::string& name, bool toAll) {
  if (EnterMessageWindow* w = Current()) w->SetTo(name, toAll);
}

void EnterMessageSetSubject(const std::string& subject) {
  if (EnterMessageWindow* w = Current()) w->SetSubject(subject);
}

bool EnterMessageToAll() {
  EnterMessageWindow* w = Current();
  return w && w->ToAll();
}

ui::TextEditor* EnterMessageEditor() {
  EnterMessageWindow* w = Current();
  return w ? w->Editor() : nullptr;
}

void EntryCloseAll() {
  // The dialogue's windows go first; Leave then closes the editor window without the abort
  // question.
  EntryDialogsClose();
  if (EnterMessageWindow* w = Current()) w->Leave();
}

void MessageEnterOpen(MessageEntryMode mode, const char* replyFrom, const char* replySubject) {
  // One message at a time: a window already open comes to the front with its text and mode, and
  // the arguments of this call are dropped.
  if (WindowRegistry[kMessageEnterSlot]) {
    ui::Windows().BringToFront(WindowRegistry[kMessageEnterSlot]);
    return;
  }
  if (mode == kEnterComment) {
    OpenComment();
    return;
  }
  if (mode == kEnterReply) {
    const std::string from = replyFrom ? replyFrom : "";
    EnterMessageWindow* w = OpenWindow(kEnterReply, from);
    if (!w) return;
    // The name is fitted before the test so that a line break after it does not hide the match:
    // "ALL\r\n" becomes "ALL" and counts as everyone.
    w->SetTo(from, MessageIsToAll(MessageFitField(from, kEntryFieldLength)));
    // A reply already has its recipient, so its dialogue starts at the subject; a new message
    // starts at the name. Either way the editor window must be open first, because the setters
    // reach it through its slot.
    MessageSubjectOpen(MessageFitField(replySubject ? replySubject : "", kEntryFieldLength));
    return;
  }
  if (OpenWindow(kEnterNewMessage, "")) EnterNameOpen();
}
