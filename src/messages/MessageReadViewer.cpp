// "Message Information": one message at a time, its header in fields and its text in a
// scrolling area where a click or Enter on a file name offers it for download; the
// buttons move through the messages with the host's short reading commands.
#include <string>

#include "messages/MessageHeader.h"
#include "messages/MessageReadCapture.h"
#include "messages/MessageReadWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/Kit.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StaticText.h"
#include "serial/Ticks.h"
#include "services/Broadcast.h"
#include "services/BusyPointer.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/ListingText.h"
#include "services/ListingViewer.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostViewerPoll.h"
#include "session/HostWait.h"

namespace {

// Show adds this to the text when the capture ended in silence. Its leading line break keeps it
// off a last line that broke off before its carriage return.
constexpr const char kSilentNote[] = "\r\n--- The host stopped sending; the message ends here. ---";

std::string Cut(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The reader holds no message of its own: each one goes through the capture file. An event or a
// button leads to GetAndShow, which empties the fields, has the capture write the file and lets
// Show read it back into them. Poll runs beside this on its own repeating event, and capturing_
// keeps the two, and the buttons, from using the line at once.
class MessageInfoWindow : public ui::Window {
 public:
  MessageInfoWindow()
      : ui::Window(0, 0, ScreenColumns, ScreenRows, "Message Information",
                   ui::kBorder | ui::kMinimizeButton | ui::kMaximizeButton) {
    date_ = Field(0, 1, "Date:  ", 8, kMessageDateWidth);
    number_ = Field(0, 37, "Number:  ", 46, kMessageNumberWidth);
    highest_ = Field(0, 59, "of", 62, kMessageNumberWidth);
    to_ = Field(1, 3, "To:  ", 8, kMessageNameWidth);
    refer_ = Field(1, 37, "Refer#:  ", 46, kMessageNumberWidth);
    from_ = Field(2, 1, "From:  ", 8, kMessageNameWidth);
    read_ = Field(2, 39, "Read:  ", 46, kMessageReadWidth);
    subject_ = Field(3, 1, "Subj:  ", 8, kMessageNameWidth);
    status_ = Field(3, 37, "Status:  ", 46, kMessageNameWidth);
    conference_ = Field(4, 1, "Conference:  ", 14, kMessageConferenceWidth);
    // The session's name stands until a capture brings a newer one, so the field is filled before
    // the first message comes.
    conference_->SetText(Cut(HostSession.conferenceName, kMessageConferenceWidth));
    // On a 25-row screen this gives 12 text rows, 6 to 17, with row 18 left free and the buttons
    // on rows 19 and 21. A change to one of these offsets needs the others checked.
    const int textHeight = ScreenRows - 13;
    text_ = Add<ListingView>(0, 6, ScreenColumns - 4, textHeight);
    auto* bar = Add<ui::ScrollBar>(ScreenColumns - 4, 6, textHeight, text_);
    text_->onPick = [this] { Pick(); };
    const int row1 = ScreenRows - 6, row2 = ScreenRows - 4;
    // The empty command types nothing: the carriage return that MessageCaptureRun sends is the
    // whole answer to the host's reading prompt.
    auto* next = Add<ui::Button>(1, row1, 10, "~Continue", [this] { Move(""); });
    Add<ui::Button>(13, row1, 11, "~Backwards", [this] { Move("-"); });
    Add<ui::Button>(27, row1, 10, "~Forwards", [this] { Move("+"); });
    Add<ui::Button>(41, row1, 17, "~Next Conference", [this] { Move("JUMP"); });
    Add<ui::Button>(60, row1, 7, "~Reply", [this] { Reply(); });
    Add<ui::Button>(1, row2, 6, "~Quit", [this] { Quit(); });
    Add<ui::Button>(9, row2, 7, "~Again", [this] { Move("/"); });
    note_ = Add<ui::StaticText>(18, row2, ScreenColumns - 22, "");
    // The whole screen at any size: the text takes the rows, the buttons stay below it.
    AnchorRowsFrom(row1, ui::kFollowBottom);
    text_->SetAnchor(ui::kGrowWidth | ui::kGrowHeight);
    bar->SetAnchor(ui::kFollowRight | ui::kGrowHeight);
    note_->SetAnchor(ui::kFollowBottom | ui::kGrowWidth);
    SetDefaultControl(next);
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind == ui::EventKind::Command && ev.code >= ui::kFirstProgramEvent) {
      // The carrier is checked for every program event, also those passed on to the base window
      // below.
      const bool up = HostCheckCarrier();
      // A reply written and saved (or dropped): the host is back at its reading prompt.
      if (ev.IsCommand(kMessageGetEvent) || ev.IsCommand(kReplyEndedEvent)) {
        // Without a carrier the event still counts as handled, but no capture is started.
        if (up) GetAndShow();
        return true;
      }
      if (ev.IsCommand(kHostPollEvent)) {
        Poll();
        return true;
      }
    }
    return ui::Window::HandleEvent(ev);
  }

  const std::string& From() const { return from_->Text(); }
  const std::string& Subject() const { return subject_->Text(); }

 private:
  ui::StaticText* Field(int row, int labelCol, const char* label, int col, size_t width) {
    Add<ui::StaticText>(labelCol, row, static_cast<int>(std::string(label).size()), label);
    // One cell wider on the text display than the value it holds.
    return Add<ui::StaticText>(col, row, static_cast<int>(width) + 1, "");
  }

  // The host's notices while the reader waits for the user.
  void Poll() {
    if (HostSession.carrierLostSeen) return;
    // During a capture the incoming bytes belong to the message, so the notices are left alone,
    // yet the next poll is still posted below.
    if (IsFront() && !capturing_) HostViewerPoll();
    // Polling may end with this window closed, so the window list is asked before another member
    // is touched. Once the loss of the carrier has been seen no further poll is posted and the
    // chain ends.
    if (!ui::Windows().Contains(this) || HostSession.carrierLostSeen) return;
    if (IsFront()) {
      HostPostPoll(this, kHostPollEvent);
    } else {
      // Behind another window the poll only keeps itself going, every half second, so that notices
      // are looked at again once the reader is back in front.
      PostAfter(kHostPollEvent, kHalfSecondTicks);
    }
  }

  // The conference is left out on purpose: a capture reports a name only when the host announced
  // one, and until then the last one still holds.
  void Clear() {
    for (ui::StaticText* f :
         {date_, number_, highest_, to_, refer_, from_, read_, subject_, status_}) {
      f->SetText("");
    }
    text_->SetLines({});
    note_->SetText("");
  }

  std::string Path() const { return std::string(Config.workDir) + kMessageFile; }

  // Get message, then Show message or "No more messages!".
  void GetAndShow() {
    // A second request during a capture would write the same file and take bytes from the first,
    // so it is dropped.
    if (capturing_) return;
    capturing_ = true;
    Clear();
    ui::Window* popup =
        HostPopupOpen(CentreColumn - 20, CentreRow - 1, 41, 4, "Getting message... please wait...");
    SetBusyPointer(true);
    const MessageCaptureResult r = MessageCaptureRun(Path());
    if (!r.conference.empty()) conference_->SetText(Cut(r.conference, kMessageConferenceWidth));
    SetBusyPointer(false);
    HostPopupClose(popup);
    // Reset before the returns below. Left set, it would block the buttons and every later
    // message.
    capturing_ = false;
    if (!HostCheckCarrier()) return;
    // The carrier is up here, so a capture that got nothing means the host had no further message
    // to give.
    if (!r.got) {
      NoMoreMessagesOpen();
      return;
    }
    Show(r);
  }

  void Show(const MessageCaptureResult& r) {
    bool cut = false;
    // Only the bytes counted by this capture are read back from the file.
    const std::string bytes = ListingReadFile(Path(), r.count, &cut);
    const MessageHeader h = MessageHeaderParse(bytes);
    // Without the marker the fields stay empty, as Clear left them.
    if (!h.found) {
      ShowMessage("No message");
      return;
    }
    date_->SetText(h.date);
    number_->SetText(h.number);
    highest_->SetText(h.highest);
    to_->SetText(h.to);
    refer_->SetText(h.refer);
    from_->SetText(h.from);
    read_->SetText(h.read);
    subject_->SetText(h.subject);
    status_->SetText(h.status);
    // The note is joined on before the parsing, so it becomes ordinary lines at the end of the
    // scrolling text.
    text_->SetLines(ListingParsePlain(r.silent ? h.text + kSilentNote : h.text));
    Focus(text_, false);
  }

  void Pick() {
    const std::string& line = text_->Lines()[text_->CursorLine()].chars;
    const size_t col = text_->CursorColumn();
    // A pick on a blank or on a word that is no file name leaves the note as it was.
    if (!ListingWordAt(line, col, ListingWordRule::FileName).empty()) {
      note_->SetText(MarkFileUnderCursor(line, col));
    }
  }

  // The command is only typed here and the capture's carriage return completes it: "+" goes out
  // first, then the return, then the next message is read.
  void Move(const char* command) {
    if (capturing_ || !HostCheckCarrier()) return;
    if (*command) HostSendCommand(command);
    GetAndShow();
  }

  void Reply() {
    if (capturing_ || !Openers.messageEnterOpen || !HostCheckCarrier()) return;
    // Copied before the wait, so the pointers passed below don't depend on the fields. They are
    // valid only until this method returns.
    const std::string from = From(), subject = Subject();
    SetBusyPointer(true);
    HostSendCommand("RE");
    HostAwaitPrompt(kReplySubjectPrompt);
    SetBusyPointer(false);
    // The wait may have ended because the line dropped, so it is checked again before the editor
    // opens. The reader goes on when kReplyEndedEvent arrives.
    if (HostLineUp()) Openers.messageEnterOpen(kEnterReply, from.c_str(), subject.c_str());
  }

  void Quit() {
    if (capturing_ || !HostCheckCarrier()) return;
    if (Openers.hostWindowQuit) Openers.hostWindowQuit();
    // This closes the reader itself, so it has to stay the last step.
    WindowRegistryClose(kMessageInfoSlot);
  }

  ui::StaticText *date_, *number_, *highest_, *to_, *refer_, *from_, *read_, *subject_, *status_;
  ui::StaticText* conference_;
  ui::StaticText* note_;
  ListingView* text_;
  // Set and reset by GetAndShow alone.
  bool capturing_ = false;
};

}  // namespace

// An open reader is replaced, not reused. The capture is posted instead of called, so it starts
// from the event handling with the window already registered. The poll chain starts one tick
// later.
void MessageInfoOpen() {
  auto* w = WindowRegistryOpen<MessageInfoWindow>(kMessageInfoSlot, SlotTaken::Replace);
  if (!w) return;
  w->Post(kMessageGetEvent);
  w->PostAfter(kHostPollEvent, 1);
}

void NoMoreMessagesOpen() {
  HostNotice* n = HostNoticeOpen(kNoMoreMessagesSlot, CentreColumn - 20, CentreRow - 5, 41, 10,
                                 "No more messages!",
                                 {{2, -1, "There are no more available messages"},
                                  {3, -1, "with the criterion you have selected."}},
                                 17, 6);
  if (!n) return;
  // "~Ok" ends the whole reading: the host is brought to its main prompt, then the reader under
  // the notice is closed, then the notice. The status is published last, when the host is free for
  // commands again.
  n->onOk = [n] {
    ui::Window* popup = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 41, 4, "Please wait...");
    SetBusyPointer(true);
    if (HostCheckCarrier()) HostAwaitPrompt(kMainPrompt);
    HostPopupClose(popup);
    SetBusyPointer(false);
    WindowRegistryClose(kMessageInfoSlot);
    n->Close();
    if (HostLineUp() && !HostSession.carrierLostSeen) Publish(HostStatusStale{});
  };
}
