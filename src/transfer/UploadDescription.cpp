#include "transfer/UploadDescription.h"

#include <map>

#include "platform/clock/Clock.h"
#include "platform/ui/Ui.h"
#include "serial/Serial.h"
#include "serial/Timers.h"
#include "services/BusyPointer.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostDialogue.h"
#include "session/HostFrames.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"

namespace {

constexpr uint16_t kShowResultDelay = 100;  // 1 s in 10 ms units
constexpr uint32_t kRecheckTicks = 18;      // the carrier and the time bound, once a second
constexpr size_t kTitleMax = 50;            // the title's room on the 60-column border
constexpr char kTitleLead[] = "Type a description for ";

// The file the host's prompt text names: printable, without the blanks around it.
std::string FileFromHost(const char* text) {
  std::string name;
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    name += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
  }
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// "System is verifying file...": Esc in it stands for the window's "~Cancel".
class VerifyBox : public ui::Window {
 public:
  explicit VerifyBox(std::function<void()> cancel)
      : Window(CentreColumn - 20, CentreRow - 1, 40, 3, {}, ui::kBorder),
        cancel_(std::move(cancel)) {
    text_ = Add<ui::StaticText>(0, 0, 38, "System is verifying file...", ui::Align::Centre);
  }
  void SetText(const std::string& text) {
    text_->SetText(text);
    ui::Refresh();
  }
  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsKey(ui::key::kEsc)) {
      cancel_();
      return true;
    }
    return Window::HandleEvent(ev);
  }

 private:
  std::function<void()> cancel_;
  ui::StaticText* text_;
};

class UploadDescriptionWindow : public ui::Window {
 public:
  UploadDescriptionWindow(const std::string& file, UploadDescribed described)
      : Window(CentreColumn - 30, CentreRow - 9, 60, 18, UploadDescriptionTitle(file.c_str()),
               ui::kBorder),
        file_(file),
        described_(std::move(described)) {
    text_ = Add<ui::TextArea>(0, 0, 54, 10, kUploadDescriptionSize - 1);
    Add<ui::ScrollBar>(54, 0, 10, text_);
    done_ = Add<ui::Button>(27, 11, 6, "~Done", [this] { Done(); });
    // Only while the host is awaited: the way out of a host that does not answer.
    cancel_ = Add<ui::Button>(26, 13, 8, "~Cancel", [this] { Finish(); });
    cancel_->SetSkipsLeaveCheck(true);
    cancel_->SetVisible(false);
    SetDefaultControl(done_);
  }

  // The host asks for the next file's description: that file's own text, if any.
  void NextFile(const std::string& file, bool nextField) {
    file_ = file;
    SetTitle(UploadDescriptionTitle(file.c_str()));
    const auto known = written_.find(file);
    text_->SetText(known == written_.end() ? std::string() : known->second);
    SetWaiting(false);
    if (nextField) Focus(text_);
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsCommand(kUploadDescriptionPollEvent)) {
      if (waiting_) Poll();
      return true;
    }
    return Window::HandleEvent(ev);
  }

  void OnDestroyed() override {
    CloseBox();
    SetBusyPointer(false);
  }

 private:
  void SetWaiting(bool on) {
    waiting_ = on;
    text_->SetReadOnly(on);
    done_->SetEnabled(!on);
    cancel_->SetVisible(on);
    Focus(on ? static_cast<ui::Control*>(cancel_) : done_, false);
    if (on) {
      lastHeard_ = vt::ClockMonoTicks();
      frames_.Reset();
      HostPostPoll(this, kUploadDescriptionPollEvent, kRecheckTicks);
    }
  }

  void Done() {
    if (waiting_) return;
    SetBusyPointer(true);
    const std::string text = text_->Text();
    written_[file_] = text;
    if (described_) described_(file_, text);
    for (const char c : UploadDescriptionBytes(text)) {
      SerialPutChar(static_cast<uint8_t>(c));
    }
    SerialDrain();
    HostSendCommand("Upload via Vantrel V1.0");
    HostSendCr();
    HostSendCr();
    SetBusyPointer(false);
    SetWaiting(true);
  }

  // One look at the line while the host is awaited: what came (the echo of the
  // description, then the host's prompts), its loss, or the end of patience. The bytes
  // are taken as they come, so the window never blocks on a host that takes its time.
  void Poll() {
    if (!HostCheckCarrier() || !HostLineUp()) {
      Finish();
      return;
    }
    uint8_t block[64];
    for (uint16_t n; (n = SerialReadBlock(block, sizeof block)) > 0;) {
      lastHeard_ = vt::ClockMonoTicks();
      for (uint16_t i = 0; i < n; ++i) {
        const PromptFrameReader::Result result = frames_.Feed(block[i]);
        if (result == PromptFrameReader::Result::Pending) continue;
        const bool frame = result == PromptFrameReader::Result::Frame;
        const uint16_t number = frames_.Number();
        const std::string text = frames_.HasText() ? frames_.Text() : std::string();
        frames_.Reset();
        // Nothing follows 161 or 396 before the program answers: the wait ends there.
        if (frame && !Prompt(number, text)) return;
      }
    }
    if (vt::ClockMonoTicks() - lastHeard_ >= kUploadAnswerTicks) {
      Finish();
      ShowNotice(44, "Upload", "The host has not answered for two minutes.",
                 "The upload dialogue has ended.");
      return;
    }
    HostPostPoll(this, kUploadDescriptionPollEvent, kRecheckTicks);
  }

  // Acts on one prompt of the host's check (`text`: the frame's); false when the wait
  // is over.
  bool Prompt(uint16_t n, const std::string& text) {
    switch (n) {
      case kUploadCheckPrompt:
        if (!box_) box_ = ui::Windows().Open<VerifyBox>([this] { Finish(); });
        ui::Refresh();
        return true;
      case kUploadPassedPrompt:
      case kUploadFailedPrompt:
        if (box_)
          box_->SetText(n == kUploadPassedPrompt ? "File Passed" : "File Failed Verification!");
        Delay(kShowResultDelay);
        return true;
      case kMorePrompt:
        DialogueAnswer(DialogueStep::AnswerMoreNonStop);
        return true;
      case kEnterPrompt:
        HostSendCr();
        return true;
      case kUploadLinePrompt:
        CloseBox();
        NextFile(FileFromHost(text.c_str()), true);
        return false;
      case kMainPrompt:
        Finish();
        return false;
      default:
        return true;
    }
  }

  // The dialogue is over: this window and the transfer window below close.
  void Finish() {
    waiting_ = false;
    CloseBox();
    Post(ui::CloseEvent, ui::QueueEnd::Tail);
    if (ui::Window* transfer = WindowRegistry[kTransferSlot]) {
      ui::Events().Post(ui::CloseEvent, transfer, ui::QueueEnd::Tail);
    }
  }

  void CloseBox() {
    if (box_ && ui::Windows().Contains(box_)) ui::Windows().Close(box_);
    box_ = nullptr;
  }

  std::string file_;                            // the file being described
  std::map<std::string, std::string> written_;  // by file, in this dialogue
  UploadDescribed described_;
  ui::TextArea* text_;
  ui::Button* done_;
  ui::Button* cancel_;
  VerifyBox* box_ = nullptr;
  bool waiting_ = false;
  uint64_t lastHeard_ = 0;
  PromptFrameReader frames_;
};

}  // namespace

std::string UploadDescriptionBytes(const std::string& text) {
  std::string out;
  // A CR at the start or after a sent CR would be an empty line, which ends the host's
  // description at once. A lone LF (pasted text) ends a line as CR LF does.
  bool afterCr = true;
  char previous = 0;
  for (char c : text) {
    const bool lfOfCrLf = c == '\n' && previous == '\r';
    previous = c;
    if (lfOfCrLf) continue;
    if (c == '\n') c = '\r';
    if (c == '\r' && afterCr) continue;
    out += c;
    afterCr = c == '\r';
  }
  if (!out.empty() && out.back() != '\r') out += '\r';
  return out;
}

std::string UploadDescriptionTitle(const char* hostText) {
  const std::string file = FileFromHost(hostText);
  if (file.empty()) return "Type a description of the file";
  return kTitleLead + file.substr(0, kTitleMax - (sizeof kTitleLead - 1));
}

void UploadDescriptionOpen(bool nextField, const std::string& hostText, UploadDescribed described) {
  const std::string file = FileFromHost(hostText.c_str());
  if (auto* open = dynamic_cast<UploadDescriptionWindow*>(WindowRegistry[kUploadDescriptionSlot])) {
    open->NextFile(file, nextField);
    ui::Windows().BringToFront(open);
    return;
  }
  auto* w = WindowRegistryOpen<UploadDescriptionWindow>(kUploadDescriptionSlot, SlotTaken::Replace,
                                                        file, std::move(described));
  if (w && nextField) w->NextFile(file, true);
}
