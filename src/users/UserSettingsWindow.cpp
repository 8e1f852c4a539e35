// "Write User Setting(s)": the host's four settings questions and the user's answers
// (from the checksummed settings record), a new password, and the host's "W" dialogue
// with the new values. The questions' wording is kept in "WRPROMPT.$$$" for the call.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/File.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "session/HostSession.h"
#include "session/HostWait.h"
#include "users/SettingsRecord.h"
#include "users/SettingsTalk.h"
#include "users/Users.h"

namespace {

constexpr const char kPromptFile[] = "WRPROMPT.$$$";
constexpr const char kNoSettings[] = "Unable to get user settings.";
constexpr std::array<uint16_t, kSettingsQuestionCount> kQuestions = {
    kSettingsQuestion1Prompt, kSettingsQuestion2Prompt, kSettingsQuestion3Prompt,
    kSettingsQuestion4Prompt};
// Both the width and the longest text of each answer field, in the order of kQuestions.
constexpr std::array<int, kSettingsQuestionCount> kFieldLengths = {25, 14, 14, 31};
// The phone book and the session keep 12 characters of a password: a longer one would
// be sent whole and stored cut, and the next login would fail.
constexpr int kPasswordLength = sizeof(HostSession.password) - 1;

std::string PromptPath() {
  return std::string(Config.workDir) + kPromptFile;
}

// Returns false and leaves *labels alone when the file cannot be opened. A read that fails or gets
// nothing is decoded as an empty string, a short one as just the bytes that arrived.
bool ReadPromptFile(SettingsLabels* labels) {
  BufferedFile f;
  const std::string path = PromptPath();
  if (FileOpen(path.c_str(), FileModeRead, &f) != 0) return false;
  std::string bytes(kPromptFileSize, '\0');
  const int n = FileRead(bytes.data(), static_cast<int>(bytes.size()), &f);
  FileClose(&f);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  *labels = PromptRecordsDecode(bytes);
  return true;
}

// A file that cannot be opened is passed over quietly: the labels are still shown, and with no
// file there the next window asks the host again.
void WritePromptFile(const SettingsLabels& labels) {
  BufferedFile f;
  const std::string path = PromptPath();
  if (FileOpen(path.c_str(), FileModeWrite | FileModeCreate, &f) != 0) return;
  const std::string bytes = PromptRecordsEncode(labels);
  FileWrite(bytes.data(), static_cast<int>(bytes.size()), &f);
  FileClose(&f);
}

class UserSettingsWindow : public ui::Window {
 public:
  // The top row is kept between 0 and 5 so that the 23 rows fit where they can: a 25-row screen
  // gives row 2, a 50-row screen row 5.
  UserSettingsWindow()
      : ui::Window(5, std::max(0, std::min(5, ScreenRows - 23)), 40, 23, "Write User Setting(s)",
                   ui::kBorder) {
    SetHelpTopic(34);
    Add<ui::StaticText>(1, 1, 36, "New Password (Blank for No Change):");
    password_ = Add<ui::InputLine>(3, 2, 13, kPasswordLength, ui::kUpperCase | ui::kPassword);
    for (size_t i = 0; i < kSettingsQuestionCount; ++i) {
      // Labels stand on rows 4, 7, 10 and 13 with their fields one row below, which leaves row 16
      // free for the status.
      const int row = 4 + 3 * static_cast<int>(i);
      labels_[i] = Add<ui::StaticText>(1, row, 36, "");
      fields_[i] =
          Add<ui::InputLine>(3, row + 1, kFieldLengths[i], kFieldLengths[i], ui::kUpperCase);
    }
    Add<ui::StaticText>(1, 16, 7, "Status:");
    status_ = Add<ui::StaticText>(9, 16, 25, "Editing User Settings");
    Add<ui::Button>(8, 19, 8, "~OK", [this] { Post(kUsersOkEvent); });
    Add<ui::Button>(23, 19, 8, "~Cancel", [this] { Post(kUsersCancelEvent); });
    SetDefaultControl(password_);
  }

  bool HandleEvent(const ui::Event& ev) override {
    if (ev.kind == ui::EventKind::Command && ev.code >= ui::kFirstProgramEvent) {
      const bool line = HostCheckCarrier();
      switch (ev.code) {
        case kUsersStartEvent:
          if (line) Checks();
          return true;
        case kUsersOkEvent:
          Write();
          return true;
        case kUsersCancelEvent:
        case NoticeAckEvent:
          Leave();
          return true;
        default:
          break;
      }
    }
    return ui::Window::HandleEvent(ev);
  }

 private:
  void Checks() {
    SetBusyPointer(true);
    const std::string before = status_->Text();
    status_->SetText("Checking Security");
    // Leaving goes through an event, so the status text and the pointer below are put back before
    // Leave() runs.
    if (CheckSteps() == Outcome::Left) Post(kUsersCancelEvent);
    status_->SetText(before);
    SetBusyPointer(false);
  }

  // Done also covers a failure that a notice explains, since the window then stays until the
  // notice is acknowledged. Left means that the carrier went and the window closes without a
  // notice.
  enum class Outcome { Done, Left };

  Outcome CheckSteps() {
    // The prompt file stands for an earlier successful visit: with it there, neither the access
    // question nor the four wordings are asked again.
    const bool known = FileExists(PromptPath().c_str());
    if (!known) {
      switch (SettingsAskAccess()) {
        case SettingsAccess::Granted:
          break;
        case SettingsAccess::Refused:
          return Fail(30, "Option Not Available", "Cannot change settings.");
        case SettingsAccess::NoAnswer:
          return Fail(34, "Time Out Error", kNoSettings);
        case SettingsAccess::LineLost:
          return Outcome::Left;
      }
    }
    status_->SetText("Getting Prompts");
    SettingsLabels labels;
    if (known) {
      ReadPromptFile(&labels);
    } else {
      for (size_t i = 0; i < kSettingsQuestionCount; ++i) {
        labels[i] = SettingsLearnQuestion(kQuestions[i]);
        // A label of one character is just the colon, so the host gave no wording. The remaining
        // questions are not asked and their labels stay as they were built.
        if (labels[i].size() <= 1) break;
      }
      WritePromptFile(labels);
    }
    ShowLabels(labels);
    status_->SetText("Getting User Settings");
    std::string record;
    switch (SettingsFetchRecord(&record)) {
      case SettingsFetch::Valid:
        Fill(SettingsRecordFields(record));
        return Outcome::Done;
      case SettingsFetch::Invalid:
        return Fail(34, "Invalid Settings", kNoSettings);
      case SettingsFetch::NoAnswer:
        return Fail(34, "Time Out Error", kNoSettings);
      case SettingsFetch::LineLost:
        return Outcome::Left;
    }
    return Outcome::Done;
  }

  // The fields stay read-only and the notice says why; its "~Ok" makes the window leave.
  Outcome Fail(int width, const char* title, const char* line) {
    // This also locks the password field, which makes a later Ok leave without sending anything.
    Disable();
    ShowNotice(width, title, line);
    return Outcome::Done;
  }

  // A question without wording gets a blank label and a locked field. Write() skips blank labels,
  // so no answer is sent for a question that was not learned.
  void ShowLabels(const SettingsLabels& labels) {
    for (size_t i = 0; i < kSettingsQuestionCount; ++i) {
      const bool none = QuestionLabelEmpty(labels[i]);
      labels_[i]->SetText(none ? "" : labels[i]);
      if (none) ReadOnly(fields_[i]);
    }
  }

  // Comes after ShowLabels and only adds locks, so a field locked there stays locked when its
  // answer is filled in.
  void Fill(const SettingsValues& values) {
    for (size_t i = 0; i < kSettingsQuestionCount; ++i) {
      fields_[i]->SetText(values.answers[i]);
      if (values.fixed) ReadOnly(fields_[i]);
    }
  }

  static void ReadOnly(ui::InputLine* field) { field->SetFlags(field->Flags() | ui::kReadOnly); }
  static bool IsReadOnly(const ui::InputLine* field) {
    return (field->Flags() & ui::kReadOnly) != 0;
  }

  void Disable() {
    ReadOnly(password_);
    for (ui::InputLine* f : fields_) ReadOnly(f);
  }

  // Replays the host's dialogue in its fixed order: "W", the password part, then one line for each
  // labelled question. A locked password field means that the checks failed, and nothing is sent.
  void Write() {
    if (IsReadOnly(password_)) {
      Leave();
      return;
    }
    status_->SetText("Writing User Settings");
    if (HostLineUp()) {
      SetBusyPointer(true);
      HostSendCommand("W");
      HostSendCr();
      const std::string password = password_->Text();
      if (!password.empty()) {
        SendSecret(password);
        HostSendCr();
        StorePassword(password);
      }
      // Sent with or without a password: a blank one gives this CR alone, a new one gives the
      // text, its CR and then this one.
      HostSendCr();
      // The first field stands for all four: fixed settings lock every field, and learning stops
      // at the first question without wording.
      if (!IsReadOnly(fields_[0])) {
        for (size_t i = 0; i < kSettingsQuestionCount; ++i) {
          if (labels_[i]->Text().empty()) continue;
          const std::string& answer = fields_[i]->Text();
          // An empty field still sends its CR, so the next answer meets the next question.
          if (!answer.empty()) HostSendCommand(answer.c_str());
          HostSendCr();
        }
      }
      SetBusyPointer(false);
    }
    Leave();
  }

  // Typed without the echo check (the host does not echo it), masked in the trace.
  static void SendSecret(const std::string& text) {
    SerialMarkSecret(true);
    SerialWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
    // The port is emptied while the mark is still on; otherwise bytes waiting to go out could lose
    // their masking.
    SerialDrain();
    SerialMarkSecret(false);
  }

  // The phone book entry of this call and the session's copy take the new password.
  static void StorePassword(const std::string& password) {
    // Clearing the whole array first removes the tail of a longer old password and leaves a zero
    // at the end, as the copy stops one byte short of the size.
    std::memset(HostSession.password, 0, sizeof HostSession.password);
    std::memcpy(HostSession.password, password.data(),
                std::min(password.size(), sizeof HostSession.password - 1));
    HostSessionWriteInfo();
    if (!LocalMode && Openers.phoneBookUpdatePassword)
      Openers.phoneBookUpdatePassword(HostSession.entryIndex, HostSession.password);
  }

  void Leave() {
    status_->SetText("Exiting User Settings");
    Close();
  }

  // Its read-only flag doubles as the sign that the checks failed.
  ui::InputLine* password_;
  std::array<ui::StaticText*, kSettingsQuestionCount> labels_{};
  std::array<ui::InputLine*, kSettingsQuestionCount> fields_{};
  ui::StaticText* status_;
};

}  // namespace

// The checks are started by an event instead of in the constructor, because they block on the host
// and need a window that is already open to show their status.
void UserSettingsOpen() {
  auto* w = WindowRegistryOpen<UserSettingsWindow>(kUserSettingsSlot, SlotTaken::BringForward);
  if (w) w->Post(kUsersStartEvent);
}
