// "Select Conferences" (slot 84): which conferences the host's message scans take in. The
// range of existing conferences is found once at opening; the rows then show one page of
// at most 15 records at a time, and what the user changed on a page goes to the host when
// the page is left with "~Next", "~Prev" or "E~xit".
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "hostlink/Conference.h"
#include "hostlink/ConferenceRecord.h"
#include "platform/ui/Button.h"
#include "platform/ui/Choice.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostQueries.h"
#include "session/HostWait.h"

namespace {

constexpr int kRecordTimer = 1;
constexpr uint32_t kRecordTicks = 90;
constexpr int kRecordTries = 4;
constexpr size_t kPageRows = 15;
constexpr uint16_t kGaveUp = UINT16_MAX;  // no frame value can reach it
constexpr int kFramesBeforeMain = 16;

// The selected mark of a row: "Y" ticked, "N" not.
class SelectedMark : public ui::CheckBox {
 public:
  SelectedMark(int col, int row) : ui::CheckBox(col, row, 3, "") {}

 private:
  const char* Mark() const override { return Checked() ? " Y " : " N "; }
};

struct PageRow {
  long number = -1;    // -1: an empty row
  std::string record;  // the 43 record bytes, the selected flag among them
  SelectedMark* mark = nullptr;
  std::array<ui::StaticText*, 5> texts{};  // number, name, LOW #, HIGH #, LMR #
};

class ConferenceSelectWindow : public ui::Window {
 public:
  ConferenceSelectWindow()
      : ui::Window(CentreColumn - 33, CentreRow - 11, 66, 22, "Select Conferences", ui::kBorder) {
    SetHelpTopic(27);
    Add<ui::StaticText>(1, 1, 62, "Sel    Num  Name                LOW #      HIGH #       LMR #");
    static constexpr int kCols[5] = {5, 13, 28, 40, 52};
    static constexpr int kWidths[5] = {7, 14, 11, 11, 11};
    for (size_t r = 0; r < kPageRows; ++r) {
      PageRow& row = rows_[r];
      const int y = 2 + static_cast<int>(r);
      row.mark = Add<SelectedMark>(1, y);
      for (size_t c = 0; c < row.texts.size(); ++c)
        row.texts[c] = Add<ui::StaticText>(kCols[c], y, kWidths[c], "");
    }
    ShowRows();
    struct Action {
      const char* text;
      void (ConferenceSelectWindow::*run)();
    };
    static constexpr Action kButtons[] = {
        {"~Prev", &ConferenceSelectWindow::Prev},     {"~Next", &ConferenceSelectWindow::Next},
        {"~Select", &ConferenceSelectWindow::AskAll}, {"~DeSel", &ConferenceSelectWindow::AskNone},
        {"~Revert", &ConferenceSelectWindow::Revert}, {"~Cancel", &ConferenceSelectWindow::Cancel},
        {"E~xit", &ConferenceSelectWindow::Exit}};
    int col = 1;
    for (const Action& a : kButtons) {
      auto* b = Add<ui::Button>(col, 18, 8, a.text, [this, run = a.run] { (this->*run)(); });
      if (a.run == &ConferenceSelectWindow::Next) SetDefaultControl(b);
      col += 9;
    }
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind != ui::EventKind::Command || ev.code < ui::kFirstProgramEvent)
      return ui::Window::HandleEvent(ev);
    if (!HostCheckCarrier()) {
      Close();
      return true;
    }
    if (ev.IsCommand(kSelectStartEvent)) {
      Begin();
    } else if (ev.IsCommand(ConfirmYesEvent) && allLetter_ != 0) {
      ChangeAll();
    } else if (ev.IsCommand(ConfirmNoEvent)) {
      allLetter_ = 0;
    } else if (ev.IsCommand(NoticeAckEvent)) {
      // Each notice of this window ends it.
      EmptyRows();
      Close();
    } else {
      return ui::Window::HandleEvent(ev);
    }
    return true;
  }

  void OnDestroyed() override {
    if (busy_) SetBusyPointer(false);
  }

 private:
  void Busy(bool on) {
    busy_ = on;
    SetBusyPointer(on);
  }

  // The host's SELECT: refused from some conferences; otherwise its question is left
  // with "Q", and the range of existing conferences is found.
  void Begin() {
    Busy(true);
    HostDiscardInput();
    HostSendCommand("SELECT");
    HostSendCr();
    std::string got;
    TimerStart(kRecordTimer, kTwoSecondsTicks);
    while (got.size() < 30 && got.find(kSelectRefusedFrame) == std::string::npos) {
      const int c = HostNextByte(kRecordTimer);
      if (c < 0) break;
      got.push_back(static_cast<char>(c));
    }
    if (!HostLineUp()) return Gone();
    if (got.find(kSelectRefusedFrame) != std::string::npos) {
      Busy(false);
      ShowNotice(36, "Option Not Available", "You may not select conferences",
                 "from this conference.");
      return;
    }
    SerialWrite(reinterpret_cast<const uint8_t*>("Q\r"), 2);
    const bool atMain = ConferenceAwaitMainPrompt();
    if (!HostLineUp()) return Gone();
    if (!atMain || !FindRange()) {
      if (!HostLineUp()) return Gone();
      Busy(false);
      if (queryFailed_ || !atMain) {
        CannotGetNotice();
      } else {
        ShowNotice(30, "Conferences Not Selectable", "No conferences were found to select.");
      }
      return;
    }
    Busy(false);
    Next();
  }

  static long AskHighest() {
    HostDiscardInput();
    HostSendRaw(kRequestConferenceCount);
    std::string reply;
    TimerStart(kRecordTimer, kOneSecondTicks);
    while (reply.size() < 5) {
      const int c = HostNextByte(kRecordTimer);
      if (c < 0) break;
      reply.push_back(static_cast<char>(c));
    }
    size_t at = reply.find_first_of("0123456789");
    if (at != std::string::npos) return static_cast<long>(ParseDecimal(reply, &at, 99999));
    // No answer: the number the session learnt before, or conference 0 alone.
    uint16_t known = 0;
    return ConferenceTableCount(&known) ? known : 0;
  }

  // The first existing conference from 0 up, the last from the highest number down.
  bool FindRange() {
    const long highest = AskHighest();
    for (long n = 0; n <= highest && first_ < 0; ++n) {
      if (!Exists(n)) return false;
      if (exists_) first_ = n;
    }
    if (first_ < 0) return false;
    for (long n = highest; n >= first_ && last_ < 0; --n) {
      if (!Exists(n)) return false;
      if (exists_) last_ = n;
    }
    return last_ >= 0;
  }

  // Asks for one record: false when it could not be had; exists_ tells whether a
  // conference has that number.
  bool Exists(long n) {
    std::string record;
    if (!HostQueryConference(n, &record)) {
      queryFailed_ = true;
      return false;
    }
    exists_ = ConferenceMarkOf(record) != ConferenceMark::Missing;
    return true;
  }

  void CannotGetNotice() {
    ShowNotice(30, "Can't Get Conferences", "Unable to retrieve", "conference information.");
  }

  void Gone() {
    Busy(false);
    EmptyRows();
    Close();
  }

  bool PageEmpty() const { return rows_[0].number < 0; }
  long PageFirst() const { return rows_[0].number; }
  long PageLast() const {
    long last = -1;
    for (const PageRow& r : rows_)
      if (r.number >= 0) last = r.number;
    return last;
  }

  void Next() {
    if (first_ < 0) return;
    Apply();
    if (!PageEmpty() && PageLast() >= last_) return;
    Fill(PageEmpty() ? first_ : PageLast() + 1, +1);
  }

  void Prev() {
    if (first_ < 0) return;
    Apply();
    if (PageEmpty() || PageFirst() <= first_) return;
    Fill(PageFirst() - 1, -1);
  }

  // Fills the page with the conferences from `from` on, upwards or downwards.
  void Fill(long from, int step) {
    Busy(true);
    std::vector<std::pair<long, std::string>> found;
    for (long n = from; n >= first_ && n <= last_ && found.size() < kPageRows; n += step) {
      std::string record;
      if (!HostQueryConference(n, &record)) {
        // A page that cannot be filled ends the window.
        Busy(false);
        EmptyRows();
        if (HostLineUp()) {
          CannotGetNotice();
        } else {
          Close();
        }
        return;
      }
      if (ConferenceMarkOf(record) != ConferenceMark::Missing) found.emplace_back(n, record);
    }
    if (step < 0) std::reverse(found.begin(), found.end());
    if (!found.empty()) {
      EmptyRows();
      for (size_t i = 0; i < found.size(); ++i) {
        rows_[i].number = found[i].first;
        rows_[i].record = found[i].second;
      }
    }
    Revert();
    ShowRows();
    Busy(false);
  }

  // What the user changed on the page goes to the host, one command a conference.
  void Apply() {
    for (PageRow& r : rows_) {
      if (r.number < 0) continue;
      const bool ticked = r.mark->Checked();
      if (ticked == (ConferenceMarkOf(r.record) == ConferenceMark::Selected)) continue;
      Busy(true);
      SendToHost(ConferenceSelectCommand(r.number, ticked));
      r.record[kConferenceRecordSize - 1] = ticked ? 'Y' : 'N';
    }
    if (busy_) Busy(false);
  }

  static void SendToHost(const std::string& command) {
    HostDiscardInput();
    HostSendCommand(command.c_str());
    HostSendCr();
    ConferenceAwaitMainPrompt();
  }

  void AskAll() { AskChangeAll('S', "Select ALL Conferences?"); }
  void AskNone() { AskChangeAll('D', "Deselect ALL Conferences?"); }
  void AskChangeAll(char letter, const char* title) {
    if (first_ < 0) return;
    allLetter_ = letter;
    ConfirmBox(title);
  }

  void ChangeAll() {
    const bool select = allLetter_ == 'S';
    allLetter_ = 0;
    Busy(true);
    SendToHost(ConferenceSelectAllCommand(select));
    for (PageRow& r : rows_)
      if (r.number >= 0) r.record[kConferenceRecordSize - 1] = select ? 'Y' : 'N';
    Busy(false);
    Revert();
  }

  void Revert() {
    for (PageRow& r : rows_)
      if (r.number >= 0) r.mark->SetChecked(ConferenceMarkOf(r.record) == ConferenceMark::Selected);
  }

  void Exit() {
    Apply();
    Close();
  }

  void Cancel() {
    EmptyRows();
    Close();
  }

  void EmptyRows() {
    for (PageRow& r : rows_) {
      r.number = -1;
      r.record.clear();
    }
    ShowRows();
  }

  // Shown rows get their texts; empty ones are taken out of the window.
  void ShowRows() {
    for (PageRow& r : rows_) {
      const bool shown = r.number >= 0;
      r.mark->SetVisible(shown);
      for (ui::StaticText* t : r.texts) t->SetVisible(shown);
      if (!shown) continue;
      const ConferenceRowTexts texts = ConferenceRowOf(r.record);
      const std::string* values[] = {&texts.number, &texts.name, &texts.low, &texts.high,
                                     &texts.lastRead};
      for (size_t c = 0; c < r.texts.size(); ++c) r.texts[c]->SetText(*values[c]);
    }
    Invalidate();
  }

  std::array<PageRow, kPageRows> rows_;
  long first_ = -1, last_ = -1;  // the range of existing conferences
  bool exists_ = false;
  bool queryFailed_ = false;
  bool busy_ = false;
  char allLetter_ = 0;  // 'S' or 'D' while "Are you sure?" is open
};

}  // namespace

bool HostQueryConference(long number, std::string* record) {
  const HostQueryWait query;
  const std::string request = ConferenceRequest(number);
  for (int attempt = 0; attempt < kRecordTries && HostLineUp() && !HostWaitCalledOff(); ++attempt) {
    HostDiscardInput();
    HostSendRaw(request.c_str());
    TimerStart(kRecordTimer, kRecordTicks);
    std::string reply;
    while (reply.size() < kConferenceReplySize) {
      const int c = HostNextByte(kRecordTimer);
      if (c < 0) break;
      reply.push_back(static_cast<char>(c));
    }
    if (ConferenceReplyCheck(reply, record)) return true;
  }
  return false;
}

bool ConferenceAwaitMainPrompt() {
  for (int i = 0; i < kFramesBeforeMain && HostLineUp(); ++i) {
    const uint16_t n = HostReadPrompt(kGaveUp);
    if (n == kMainPrompt) return true;
    if (n == kGaveUp) return false;
  }
  return false;
}

void ConferenceSelectOpen() {
  auto* w =
      WindowRegistryOpen<ConferenceSelectWindow>(kConferenceSelectSlot, SlotTaken::BringForward);
  if (w) w->Post(kSelectStartEvent);
}
