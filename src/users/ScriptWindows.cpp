// The script questionnaires: "Script Selection" (the host's list and a number),
// "Verify Script Selection" (the script's introduction, "Fill out this script?") and
// "Process Script" (each question and the user's response until the host has saved
// the answers). Declining at any step answers the host with a CR, which takes it back to
// its main prompt.
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/TextArea.h"
#include "serial/Serial.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "session/HostLink.h"
#include "users/ScriptReading.h"
#include "users/Users.h"

namespace {

// The script number chosen, kept from the selection to the verification.
std::string selectedScript;

// The word of digits around `offset`, or "" when the word there holds anything else.
std::string DigitsWordAt(const std::string& text, size_t offset) {
  // A word is a run of characters above the blank. In "12 Survey" offset 1 gives "12", offset 4
  // gives "" because "Survey" is not digits; "12)" also gives "".
  auto inWord = [&](size_t i) { return i < text.size() && text[i] > ' '; };
  if (!inWord(offset)) return "";
  size_t start = offset, end = offset;
  while (start > 0 && inWord(start - 1)) --start;
  while (inWord(end)) ++end;
  const std::string word = text.substr(start, end - start);
  return word.find_first_not_of("0123456789") == std::string::npos ? word : "";
}

// Declared ahead because each window opens the next one from its OnDestroyed.
void VerifyScriptOpen();
void ProcessScriptOpen();

// The first step. Ok only notes the choice and closes; what the host is told, and whether the
// verification follows, is settled in OnDestroyed.
class ScriptSelectionWindow : public ScriptReadingWindow {
 public:
  ScriptSelectionWindow()
      : ScriptReadingWindow(0, 0, ScreenColumns, ScreenRows, "Script Selection", ScreenRows - 7) {
    SetHelpTopic(31);
    Add<ui::StaticText>(1, ScreenRows - 5, 19, "Script to process: ");
    number_ = Add<ui::InputLine>(20, ScreenRows - 5, 6, 5, ui::kDigitsOnly);
    Add<ui::Button>(40, ScreenRows - 4, 8, "~Ok", [this] { Post(kUsersOkEvent); });
    Add<ui::Button>(60, ScreenRows - 4, 8, "~Cancel", [this] { Post(kUsersCancelEvent); });
    AnchorRowsFrom(ScreenRows - 5, ui::kFollowBottom);
    // A pick in the list fills the number field, cut to five digits; a pick on anything but a
    // number leaves the field as it was.
    Text()->onPick = [this](size_t offset) {
      const std::string word = DigitsWordAt(Text()->Text(), offset);
      if (!word.empty()) number_->SetText(word.substr(0, 5));
    };
    SetDefaultControl(number_);
  }

  // Any close without Ok counts as declining and sends the CR. After Ok no CR goes out, since the
  // host still waits for the number, which the next window sends.
  void OnDestroyed() override {
    StopReading();
    if (!chosen_) SendLine("");
    if (chosen_ && SerialCarrier()) VerifyScriptOpen();
  }

 protected:
  void Start() override {
    Buffer().clear();
    // Old input is thrown away before the command, as the drop count in ActOnText is measured from
    // the first character read.
    SerialFlushInput();
    HostSendCommand("S");
    SendLine("");
    ReadOn();
  }

  void ActOnText(std::string& buffer) override {
    const ScriptFrame f = Find({kScriptNumberFrame, kScriptRefusedFrame, kScriptMainFrame});
    if (f.which < 0) return;
    if (f.which == 0) {
      // The text must be taken before the buffer is cleared, as f.at points into it. With a line
      // end of two characters and "1 Survey" before the frame, f.at is 10 and the eight characters
      // after the drop are shown.
      ShowText(ScriptTextBefore(buffer, f.at, kScriptListDrop));
    } else if (f.which == 1) {
      ShowNotice(46, "Option Not Available", "You may not select script questionnaires",
                 "in this conference.");
    } else {
      ShowNotice(46, "Option Not Available", "No scripts available in this conference.");
    }
    buffer.clear();
    StopReading();
  }

  void Ok() override {
    if (number_->Text().empty()) return;
    // Kept outside the window, which is gone by the time VerifyScriptWindow::Start sends it.
    selectedScript = number_->Text();
    chosen_ = true;
    Close();
  }

  void Cancel() override { Close(); }

 private:
  ui::InputLine* number_;
  bool chosen_ = false;
};

// Sends the chosen number and shows the introduction. Yes sends nothing itself:
// ProcessScriptWindow::Start sends the "Y".
class VerifyScriptWindow : public ScriptReadingWindow {
 public:
  VerifyScriptWindow()
      : ScriptReadingWindow(0, CentreRow - 8, ScreenColumns, 16, "Verify Script Selection", 6) {
    Add<ui::StaticText>(30, 8, 21, "Fill out this script?");
    Add<ui::Button>(20, 11, 8, "~Yes", [this] { Post(kUsersOkEvent); });
    Add<ui::Button>(51, 11, 8, "~No", [this] { Post(kUsersCancelEvent); });
  }

  void OnDestroyed() override {
    StopReading();
    if (!chosen_) SendLine("");
    if (chosen_ && SerialCarrier()) ProcessScriptOpen();
  }

 protected:
  void Start() override {
    Buffer().clear();
    SendLine(selectedScript);
    ReadOn();
  }

  void ActOnText(std::string& buffer) override {
    // The number frame here means the host asks for a number again, so it did not take the one
    // sent.
    const ScriptFrame f = Find({kScriptConfirmFrame, kScriptNumberFrame});
    if (f.which < 0) return;
    if (f.which == 0) {
      ShowText(ScriptTextBefore(buffer, f.at, kScriptIntroDrop));
    } else {
      ShowNotice(42, "Script Not Available", "The specified script does not exist.");
    }
    buffer.clear();
    StopReading();
  }

  void Ok() override {
    // Until a frame has come the host has not asked for the confirmation, so an early Yes is
    // ignored.
    if (Reading()) return;
    chosen_ = true;
    Close();
  }

  void Cancel() override { Close(); }

 private:
  bool chosen_ = false;
};

// Repeats question and response in one window. answering_ stays true until the main prompt's frame
// shows that the script is over.
class ProcessScriptWindow : public ScriptReadingWindow {
 public:
  ProcessScriptWindow()
      : ScriptReadingWindow(0, CentreRow - 8, ScreenColumns, 16, "Process Script", 6) {
    Add<ui::StaticText>(1, 9, 10, "Response: ");
    response_ = Add<ui::InputLine>(11, 9, 62, 61);
    Add<ui::Button>((ScreenColumns - 4) / 2 - 4, 12, 8, "~Ok", [this] { Post(kUsersOkEvent); });
    SetDefaultControl(response_);
  }

  void OnDestroyed() override { StopReading(); }

 protected:
  void Start() override {
    // Stands for the echo of the answer before the first question.
    Buffer() = "a";
    SerialFlushInput();
    SendLine("Y");
    ReadOn();
  }

  void ActOnText(std::string& buffer) override {
    const ScriptFrame f = Find({kScriptQuestionFrame, kScriptRequiredFrame, kScriptMainFrame});
    if (f.which < 0) return;
    // The echo to cut depends on the last response: after "Blue" it is 4 + 6 = 10 characters.
    // Before the first question it is 0 + 6, of which the "a" put in by Start is one.
    const size_t drop = ScriptQuestionDrop(lastResponse_.size());
    if (f.which == 1) {
      // Refused for want of a response: the host asks again, after the echo as before.
      refused_ = true;
      // Rebuilds the buffer as if the response had just been echoed, so that the same drop fits
      // the repeated question.
      buffer = lastResponse_ + buffer.substr(f.end);
      // The repeated question may be in the buffer already. If not, this call finds no frame and
      // returns with reading still on; each pass cuts off one refusal, so it ends.
      ActOnText(buffer);
      return;
    }
    ShowText(ScriptTextBefore(buffer, f.at, drop));
    buffer.clear();
    StopReading();
    // The main prompt instead of a question: the answers are saved, and from now on Ok and Cancel
    // close the window.
    if (f.which == 2) {
      answering_ = false;
      ShowNotice(44, "Script Completed and Saved", "Returning to the main command prompt.");
      return;
    }
    response_->SetText("");
    // refused_ may have been set several reads ago; the notice waits until the question is on the
    // screen again.
    if (refused_) {
      refused_ = false;
      ShowNotice(46, "Response Required", "A response is required to this question!");
    }
  }

  void Ok() override {
    // The closing CR is sent here because OnDestroyed, unlike in the other two windows, sends
    // none.
    if (!answering_) {
      Close();
      SendLine("");
      return;
    }
    // One response for each question: a second Ok would replace lastResponse_ while its length is
    // still needed to cut the echo.
    if (Reading()) return;
    lastResponse_ = response_->Text();
    SendLine(lastResponse_);
    Focus(response_, false);
    ReadOn();
  }

  // Only a completed script closes; until then the host waits for the answers.
  void Cancel() override {
    if (!answering_) Ok();
  }

 private:
  ui::InputLine* response_;
  std::string lastResponse_;
  bool answering_ = true;
  bool refused_ = false;
};

template <class T>
void ScriptWindowOpen(int slot) {
  // Start is posted, not called, so it passes through HandleEvent and runs only while the carrier
  // is up.
  auto* w = WindowRegistryOpen<T>(slot, SlotTaken::BringForward);
  if (w) w->Post(kUsersStartEvent);
}

void VerifyScriptOpen() {
  ScriptWindowOpen<VerifyScriptWindow>(kVerifyScriptSlot);
}

void ProcessScriptOpen() {
  ScriptWindowOpen<ProcessScriptWindow>(kProcessScriptSlot);
}

}  // namespace

// The way in from outside; the other two windows are reached only through the step before them.
void ScriptSelectionOpen() {
  ScriptWindowOpen<ScriptSelectionWindow>(kScriptSelectionSlot);
}
