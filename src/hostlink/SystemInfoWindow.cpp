/*
 * Shows host session details in a window and keeps them current, and runs the host queries that
 * supply them. A query reads the host's reply, stores the outcome in HostSession or the host
 * clock, and then writes to the window if there is one, so the shared state is updated even while
 * the window is closed. Between queries, a one-second event that posts itself again redraws the
 * time left and time online from the host clock. The conference count is learned separately,
 * behind a small progress window of its own.
 */
#include "hostlink/SystemInfoWindow.h"

#include <cstdio>

#include "hostlink/HostMainMenu.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "serial/Ticks.h"
#include "services/Broadcast.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostClock.h"
#include "session/HostLink.h"
#include "session/HostQueries.h"
#include "session/HostSession.h"

namespace {

ui::InputLine* Field(ui::Window* w, int col, int row, int width, int max, const std::string& text) {
  auto* f = w->Add<ui::InputLine>(col, row, width, max, ui::kReadOnly);
  f->SetText(text);
  return f;
}

// A given window is used as it is, so the caller must keep it alive through the query. With
// nullptr the slot is looked up, and the cast yields null if it is empty or holds another type.
SystemInfoWindow* Find(SystemInfoWindow* given) {
  if (given) return given;
  return dynamic_cast<SystemInfoWindow*>(WindowRegistry[kSystemInfoSlot]);
}

}  // namespace

namespace {

// The fields of the first three rows take what the window's width leaves them.
int FieldWidth(int centreColumn) {
  // The window is centreColumn + 8 wide; 2 columns go to the border and 22 lie left of the field.
  // A centre column of 40 gives 24; the limit of 42 is reached at 58, and below 26 the width stays
  // at 10.
  return std::max(10, std::min(42, centreColumn + 8 - 2 - 22));
}

}  // namespace

SystemInfoWindow::SystemInfoWindow()
    : ui::Window(0, 14, CentreColumn + 8, 12, "System Information", ui::kBorder) {
  static const char* const kLabels[] = {
      "BBS Name          :  ", "User First Name   :  ", "User Last Name    :  ",
      "Current Conference:  ", "Conference Number :  ", "Msgs. For You     :  ",
      "Msgs. From You    :  ", "Messages Found    :  ", "Time Left         :  ",
      "Chat Status       :  "};
  for (int row = 0; row < 10; ++row) Add<ui::StaticText>(1, row, 21, kLabels[row]);
  Add<ui::StaticText>(26, 8, 4, "mins");
  Add<ui::StaticText>(34, 8, 4, "secs");
  const int wide = FieldWidth(CentreColumn);
  // These three are filled once, from HostSession as it stands when the window is built; the
  // queries do not write to them.
  Field(this, 22, 0, wide, 25, HostSession.bbsName);
  Field(this, 22, 1, wide, 25, HostSession.firstName);
  Field(this, 22, 2, wide, 25, HostSession.lastName);
  conference_ = Field(this, 22, 3, std::min(wide, 32), 30, "");
  number_ = Field(this, 22, 4, std::min(wide, 32), 10, "");
  forYou_ = Field(this, 22, 5, std::min(wide, 32), 10, "");
  fromYou_ = Field(this, 22, 6, std::min(wide, 32), 10, "");
  found_ = Field(this, 22, 7, std::min(wide, 32), 10, "");
  minutes_ = Field(this, 22, 8, 4, 3, "");
  seconds_ = Field(this, 31, 8, 3, 3, "");
  chat_ = Field(this, 22, 9, 13, 13, "Available");
  const int room = Width() - 2 - 36;
  online_ = Add<ui::StaticText>(36, 9, std::max(room, 1), "");
  // Must come after the fields are added, because it writes through minutes_, seconds_ and
  // online_.
  ShowClocks();
  SubscribeWhileOpen<HostStatusStale>(this, [this](const HostStatusStale&) {
    HostQueryStatus(this);
    HostQueryTimeLeft(this);
  });
  SubscribeWhileOpen<ChatStatusChanged>(
      this, [this](const ChatStatusChanged& note) { SetChatStatus(note.status); });
  // Below the host main menu, as at any size it opens at.
  SetPlacement([](const ui::ScreenMetrics& m) { return ui::Rect{0, 14, m.centreColumn + 8, 12}; });
}

// Its width follows the screen's: the fields are laid out again for it.
void SystemInfoWindow::OnScreenResized(const ui::ScreenMetrics& before,
                                       const ui::ScreenMetrics& after) {
  // The base class goes first: Width() below has to be the new width.
  ui::Window::OnScreenResized(before, after);
  const int wide = FieldWidth(after.centreColumn);
  // Fields are recognised by their position, so moving one in the constructor means changing these
  // tests too. Minutes and chat status also start at column 22, but on rows 8 and 9, and keep
  // their fixed widths.
  for (const auto& c : Controls()) {
    if (c->Col() == 22 && c->Row() <= 2) c->Resize(wide, 1);
    if (c->Col() == 22 && c->Row() >= 3 && c->Row() <= 7) c->Resize(std::min(wide, 32), 1);
  }
  online_->Resize(std::max(Width() - 2 - 36, 1), 1);
}

bool SystemInfoWindow::HandleEvent(const ui::Event& ev) {
  if (ev.IsCommand(kSystemInfoTickEvent)) {
    ShowClocks();
    // Each tick posts the next one; without this the clocks would stop after the first.
    PostAfter(kSystemInfoTickEvent, kOneSecondTicks);
    return true;
  }
  return ui::Window::HandleEvent(ev);
}

void SystemInfoWindow::ShowClocks() {
  int32_t left = 0;
  // 125 seconds show as "2" and "5", without leading zeros. While no time left is known, the
  // fields keep what they had.
  if (HostClockTimeLeft(&left)) SetTimeLeft(std::to_string(left / 60), std::to_string(left % 60));
  if (!HostClockIsOnline()) return;
  // "On" and the time where the row is narrow, "Online" where there is room.
  const std::string time = HostClockText(HostClockOnlineSeconds());
  // "Online " takes 7 columns, so a time of seven characters needs a width of 14 for the long
  // form.
  const bool wide = online_->Width() >= static_cast<int>(time.size()) + 7;
  online_->SetText((wide ? "Online " : "On ") + time);
}

void SystemInfoWindow::OnActivated(bool first) {
  ui::Window::OnActivated(first);
  // The window that was in front before (the host main menu when both have just
  // opened, a notice when this one was clicked) gets the front back.
  const auto& windows = ui::Windows().Windows();
  // The last window in the list is the front one. With no other window, or with another already in
  // front, there is nothing to hand back.
  if (windows.size() < 2 || windows.back().get() != this) return;
  ui::Windows().BringToFront(windows[windows.size() - 2].get());
}

// fromYou comes before forYou here, the reverse of the rows on screen. All five are strings, so
// the compiler will not notice a swap.
void SystemInfoWindow::SetStatus(const std::string& conference, const std::string& number,
                                 const std::string& fromYou, const std::string& forYou,
                                 const std::string& found) {
  conference_->SetText(conference);
  number_->SetText(number);
  fromYou_->SetText(fromYou);
  forYou_->SetText(forYou);
  found_->SetText(found);
}

void SystemInfoWindow::SetTimeLeft(const std::string& minutes, const std::string& seconds) {
  minutes_->SetText(minutes);
  seconds_->SetText(seconds);
}

void SystemInfoWindow::SetChatStatus(const std::string& status) {
  chat_->SetText(status);
}
std::string SystemInfoWindow::Conference() const {
  return conference_->Text();
}
std::string SystemInfoWindow::ConferenceNumberText() const {
  return number_->Text();
}
std::string SystemInfoWindow::Minutes() const {
  return minutes_->Text();
}
std::string SystemInfoWindow::Seconds() const {
  return seconds_->Text();
}
std::string SystemInfoWindow::Online() const {
  return online_->Text();
}

void SystemInfoWindowOpen() {
  auto* w = WindowRegistryOpen<SystemInfoWindow>(kSystemInfoSlot, SlotTaken::Refuse);
  // Starts the chain of ticks that HandleEvent keeps going. A null result posts nothing, so a
  // refused second opening does not add another chain.
  if (w) w->PostAfter(kSystemInfoTickEvent, kOneSecondTicks);
}

void HostQueryStatus(SystemInfoWindow* window) {
  SetBusyPointer(true);
  StatusRecord record;
  const bool valid = HostReadStatus(&record);
  if (SystemInfoWindow* w = Find(window)) {
    if (valid) {
      w->SetStatus(record.conference, record.number, record.fromYou, record.forYou, record.found);
    } else {
      w->SetStatus("Unknown", "Unknown", "Unknown", "Unknown", "Unknown");
    }
  }
  const std::string name = valid ? record.conference : "Unknown";
  // Written whether or not a window is open. After a failed read the name becomes "Unknown" while
  // currentConference keeps its last number; a name too long for the buffer is cut.
  std::snprintf(HostSession.conferenceName, sizeof HostSession.conferenceName, "%s", name.c_str());
  if (valid) {
    const int n = StatusConferenceNumber(record.number);
    // A negative result means no usable number, and the previous conference stays current.
    if (n >= 0) HostSession.currentConference = static_cast<int16_t>(n);
  }
  SetBusyPointer(false);
}

void HostQueryTimeLeft(SystemInfoWindow* window) {
  SetBusyPointer(true);
  int32_t seconds = 0;
  const bool ok = HostReadTimeLeft(&seconds);
  // The clock is set before the window is touched, since ShowClocks takes the time from the clock
  // and not from this reply.
  if (ok) HostClockSetTimeLeft(seconds);
  if (SystemInfoWindow* w = Find(window)) {
    // No answer now: the count from the host's last word still holds, if there was one.
    int32_t left = 0;
    if (HostClockTimeLeft(&left)) {
      w->ShowClocks();
    } else {
      // Reached only when the clock has no time left to give. The ticks leave "XXX" standing until
      // a later query sets the clock.
      w->SetTimeLeft("XXX", "XXX");
    }
  }
  SetBusyPointer(false);
}

void SystemInfoRefresh() {
  HostQueryStatus(nullptr);
  HostQueryTimeLeft(nullptr);
}

namespace {

class CountWindow : public ui::Window {
 public:
  CountWindow() : ui::Window(CentreColumn - 20, CentreRow - 2, 40, 5, {}, ui::kBorder) {
    Add<ui::StaticText>(0, 1, 38, "Getting system information.", ui::Align::Centre);
    progress_ = Add<ui::StaticText>(16, 2, 8, "<.....");
  }
  ui::StaticText* progress_;
};

// Progress callback for HostReadConferenceCount. The context must be a CountWindow, as the cast is
// unchecked, and interval must not be negative. The ten pictures repeat: interval 13 shows the
// fourth, "  -...".
void ShowProgress(int interval, void* context) {
  static const char* const kPictures[] = {"<.....", " -....", " <....", "  -...", "  <...",
                                          "   -..", "   <..", "    -.", "    <.", "     -"};
  auto* w = static_cast<CountWindow*>(context);
  w->progress_->SetText(kPictures[interval % 10]);
  // Draws the new picture at once, while the count is still being read.
  ui::Refresh();
}

}  // namespace

void HostQueryConferenceCount() {
  // Without an installed kit there is no window, and the count is read with neither callback nor
  // context.
  CountWindow* w = ui::KitInstalled() ? ui::Windows().Open<CountWindow>() : nullptr;
  if (w) ui::Refresh();
  uint16_t n = 0;
  // No answer in six requests: an empty table, so that every count reads as not learned.
  if (!HostReadConferenceCount(&n, w ? ShowProgress : nullptr, w)) n = 0;
  ConferenceTableCreate(n);
  if (w) ui::Windows().Close(w);
}
