/*
 * Polls the host's text into one buffer from window events, so no call waits in a loop. ReadOn
 * posts the first kUsersReadEvent; HandleEvent passes it to Read, which appends and cleans what
 * came, gives the buffer to the subclass's ActOnText and asks for the next poll. This goes on
 * until StopReading is called, by the subclass, on a lost carrier, or before the no-answer offer.
 */
#include "users/ScriptReading.h"

#include "platform/clock/Clock.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/TextArea.h"
#include "serial/Serial.h"
#include "services/BusyPointer.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "session/HostLink.h"
#include "session/HostWait.h"

namespace {

// 1092 ticks to the minute makes 18.2 ticks a second.
constexpr uint64_t kSilenceLimit = 1092;  // a minute without a byte

}  // namespace

ScriptReadingWindow::ScriptReadingWindow(int col, int row, int width, int height, const char* title,
                                         int textHeight)
    : ui::Window(col, row, width, height, title, ui::kBorder) {
  text_ = Add<ui::TextArea>(1, 1, ScreenColumns - 6, textHeight, kScriptBufferMax, true);
  Add<ui::ScrollBar>(ScreenColumns - 5, 1, textHeight, text_)
      ->SetAnchor(ui::kFollowRight | ui::kGrowHeight);
  // The text takes the screen's width (and, in a window of its height, the rows).
  text_->SetAnchor(ui::kGrowWidth | ui::kGrowHeight);
}

bool ScriptReadingWindow::HandleEvent(const ui::Event& ev) {
  if (ev.kind == ui::EventKind::Command && ev.code >= ui::kFirstProgramEvent) {
    // Without a line, Start and ReadOn are dropped, while Ok and Cancel still reach the window.
    const bool line = HostCheckCarrier();
    switch (ev.code) {
      case kUsersStartEvent:
        if (line) Start();
        return true;
      case kUsersReadEvent:
        if (!line) {
          StopReading();
        } else if (reading_) {
          // A poll still queued when reading stopped finds reading_ false and does nothing.
          Read();
        }
        return true;
      case kNoAnswerClosedEvent:
        if (line) ReadOn();
        return true;
      case kUsersOkEvent:
        Ok();
        return true;
      case kUsersCancelEvent:
      case NoticeAckEvent:
        Cancel();
        return true;
      default:
        break;
    }
  }
  return ui::Window::HandleEvent(ev);
}

void ScriptReadingWindow::ReadOn() {
  // The pointer changes only with the state, so a repeated call does not switch it on twice.
  if (!reading_) SetBusyPointer(true);
  reading_ = true;
  full_ = false;
  lastByte_ = vt::ClockMonoTicks();
  Post(kUsersReadEvent);
}

void ScriptReadingWindow::StopReading() {
  if (reading_) SetBusyPointer(false);
  reading_ = false;
}

void ScriptReadingWindow::ShowText(std::string text) {
  text_->SetText(std::move(text));
  text_->SetCursorOffset(0);
}

void ScriptReadingWindow::SendLine(const std::string& text) {
  if (!HostLineUp()) return;
  if (!text.empty())
    SerialWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
  HostSendCr();
}

void ScriptReadingWindow::Read() {
  uint8_t block[256];
  const uint16_t n = SerialRead(block, sizeof block);
  if (n > 0) {
    lastByte_ = vt::ClockMonoTicks();
    if (!ScriptBufferAppend(buffer_, {reinterpret_cast<const char*>(block), n})) full_ = true;
    // A sequence may be split between two reads, so the whole buffer is cleaned again, and before
    // the frames are looked for.
    ScriptBufferClean(buffer_);
    ActOnText(buffer_);
    // ActOnText has stopped the reading: no further poll, and no offer even if full_ was just set.
    if (!reading_) return;
  }
  if (full_ || vt::ClockMonoTicks() - lastByte_ >= kSilenceLimit) {
    // The frame can no longer come (or the host has gone quiet): the user decides.
    StopReading();
    buffer_.clear();
    if (Openers.noAnswerOfferOpen) Openers.noAnswerOfferOpen(this);
    return;
  }
  HostPostPoll(this, kUsersReadEvent);
}
