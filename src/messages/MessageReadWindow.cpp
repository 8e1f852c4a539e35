// "Read Messages": the nine ticks of the selection and "~Read Mail", which types the
// read command and opens the reader or the quick scan.
#include <string>

#include "messages/MessageRead.h"
#include "messages/MessageReadCommand.h"
#include "messages/MessageReadWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/Kit.h"
#include "services/Broadcast.h"
#include "services/Dialogs.h"
#include "services/Openers.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

// Sizes are those of the text display: one cell wider than the graphics display's.
namespace {

// The longest command the host's command typing takes.
constexpr size_t kTypedCommandLength = 127;

// The ticks hold the user's choice while the window is open, and selection_ gets them only when
// "~Read Mail" calls Take. The range, the user name and the search text go the other way: their
// dialogs write straight into selection_, and a cancelled dialog takes its tick back through the
// callback.
class ReadMessagesWindow : public ui::Window {
 public:
  ReadMessagesWindow() : ui::Window(10, 3, 37, 18, "Read Messages", ui::kBorder) {
    fresh_ = Tick(1, "~New messages", true, [this](CheckItem& c) { Group(c); });
    backwards_ = Tick(2, "~Backwards", false, [this](CheckItem& c) { Group(c); });
    number_ = Tick(3, "~Enter message number to read", false, [this](CheckItem& c) { Group(c); });
    all_ = Tick(5, "~All conferences", true);
    search_ = Tick(7, "~Text search", false, [this](CheckItem& c) { Search(c); });
    quick_ = Tick(8, "~Quick scan", false);
    yours_ = Tick(9, "~Your mail", false);
    fromYou_ = Tick(10, "~From you", false);
    user_ = Tick(11, "To/From ~User", false, [this](CheckItem& c) { User(c); });
    auto* read = Add<ui::Button>(2, 14, 15, "~Read Mail", [this] { ReadMail(); });
    auto* cancel = Add<ui::Button>(19, 14, 9, "~Cancel", [this] { Close(); });
    cancel->SetSkipsLeaveCheck(true);
    SetDefaultControl(read);
  }

  void OnDestroyed() override {
    // The dialogs hold pointers into selection_ and callbacks on this window, so they must not
    // outlive it.
    for (int slot : {kMessageNumberSlot, kReadUserNameSlot, kReadTextSearchSlot}) {
      WindowRegistryClose(slot);
    }
    // Not while the reader still talks to the host about a message.
    if (HostLineUp() && !HostSession.carrierLostSeen && !WindowRegistry[kMessageInfoSlot]) {
      Publish(HostStatusStale{});
    }
  }

  const ReadSelection& Selection() const { return selection_; }

 private:
  CheckItem* Tick(int row, const char* text, bool marked,
                  std::function<void(CheckItem&)> changed = {}) {
    return Add<CheckItem>(1, row, 34, text, marked, std::move(changed));
  }

  // One of the first three is always ticked; ticking the number asks for the range.
  void Group(CheckItem& c) {
    // A click on the item already ticked arrives here unticked and is put back, so the group can't
    // be emptied by clicking.
    if (!c.Marked()) {
      c.SetChecked(true);
      return;
    }
    for (CheckItem* other : {fresh_, backwards_, number_}) {
      if (other != &c) other->SetChecked(false);
    }
    if (&c == number_) {
      ReadNumberOpen(&selection_, [this](bool ok) {
        // "~Ok" has already stored the range. A cancel falls back to "New messages", whichever
        // item was ticked before.
        if (ok) return;
        number_->SetChecked(false);
        fresh_->SetChecked(true);
      });
    }
  }

  void Search(CheckItem& c) {
    // Unticking asks nothing and leaves the search text stored, so the next tick opens the dialog
    // with it.
    if (!c.Marked()) return;
    ReadTextSearchOpen(&selection_, [this](bool ok) {
      if (!ok) search_->SetChecked(false);
    });
  }

  void User(CheckItem& c) {
    if (!c.Marked()) return;
    ReadUserNameOpen(&selection_, [this](bool ok) {
      if (!ok) user_->SetChecked(false);
    });
  }

  // Copies the ticks only. It must run before the command is made, which reads nothing but
  // selection_.
  void Take() {
    if (!fresh_->Marked() && !backwards_->Marked() && !number_->Marked()) fresh_->SetChecked(true);
    selection_.newMessages = fresh_->Marked();
    selection_.backwards = backwards_->Marked();
    selection_.numberRange = number_->Marked();
    selection_.allConferences = all_->Marked();
    selection_.textSearch = search_->Marked();
    selection_.quickScan = quick_->Marked();
    selection_.yourMail = yours_->Marked();
    selection_.fromYou = fromYou_->Marked();
    selection_.toFromUser = user_->Marked();
  }

  void ReadMail() {
    Take();
    const std::string command = MessageReadCommand(selection_);
    // MessageReadCommand allows 254 characters, but only 127 can be typed: a command of 127 goes
    // out, one of 128 is refused before anything is sent, and the window stays open for a shorter
    // choice.
    if (command.size() > kTypedCommandLength) {
      ShowMessage("The selection is too long for the host's command line.");
      return;
    }
    // Bytes still waiting from before would otherwise be read as the start of the capture, so they
    // go before the command is typed.
    HostDiscardInput();
    // Typed without its carriage return, which the capture of either window sends.
    HostSendCommand(command.c_str());
    if (selection_.quickScan) {
      // The scan is captured within this call, while MessageInfoOpen only posts its first capture
      // and returns.
      QuickScanOpen();
    } else {
      MessageInfoOpen();
    }
  }

  ReadSelection selection_;
  CheckItem *fresh_, *backwards_, *number_, *all_, *search_, *quick_, *yours_, *fromYou_, *user_;
};

}  // namespace

// A window already open is brought forward with its ticks and texts kept.
void MessageReadOpen() {
  WindowRegistryOpen<ReadMessagesWindow>(kReadMessagesSlot, SlotTaken::BringForward);
}
