/*
 * Edits the six line and terminal settings of a phone book entry in a window of its own. The
 * fields are filled from the editor's copy of the entry, each checks itself when left, and Ok
 * writes them back into that same copy while Cancel leaves it as it was. A refused value brings up
 * a notice and is replaced by one its check accepts.
 */
#include <cstring>

#include "phonebook/PhoneBookWindows.h"
#include "services/Dialogs.h"

namespace {

// The notice for a refused field and the text put back. line2 is null when one line is enough;
// each putBack given below passes the check of its own field.
struct FieldCheck {
  const char* title;
  const char* line1;
  const char* line2;
  int width;
  const char* putBack;
};

// The whole text must match, so "9600" passes and "09600" does not. Blank passes because the
// dialer then takes the configured default speed.
bool BaudAccepted(const std::string& text) {
  if (text.empty()) return true;
  for (const char* speed :
       {"300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
    if (text == speed) return true;
  return false;
}

// Looks at the first character alone. The empty test has to come first: strchr also finds the
// terminating zero, so an empty text would otherwise match.
bool FirstIn(const std::string& text, const char* allowed) {
  return !text.empty() && std::strchr(allowed, text[0]) != nullptr;
}

// A refused value: the box, and the field set back to the stated value.
bool Refuse(ui::InputLine* field, const FieldCheck& check) {
  ShowNotice(check.width, check.title, check.line1, check.line2);
  field->SetText(check.putBack);
  return true;
}

}  // namespace

AdvancedWindow::AdvancedWindow(EntryEditorWindow& editor, const std::string& iconTitle)
    : Window(ui::Metrics().centreColumn - 30, ui::Metrics().centreRow - 9, 25, 12,
             iconTitle + " Parameters", ui::kBorder),
      editor_(editor) {
  SetHelpTopic(kAdvancedHelpTopic);
  const char* labels[] = {"Baud Rate", "Data Bits",  "Parity",
                          "Stop Bits", "MNP Status", "Terminal"};
  for (int i = 0; i < 6; ++i) Add<ui::Label>(1, i + 1, labels[i]);
  // The checks below compare with capitals only, so they rely on the upper-case flag.
  const unsigned typed = ui::kUpperCase | ui::kBlankToUnderscore;
  baud_ = Add<ui::InputLine>(12, 1, 9, 6, typed);
  dataBits_ = Add<ui::InputLine>(12, 2, 4, 1, typed);
  parity_ = Add<ui::InputLine>(12, 3, 4, 1, typed | ui::kReadOnly);
  stopBits_ = Add<ui::InputLine>(12, 4, 4, 1, typed | ui::kReadOnly);
  mnp_ = Add<ui::InputLine>(12, 5, 4, 1, typed);
  terminal_ = Add<ui::InputLine>(12, 6, 4, 1, typed);
  baud_->onLeave = [this] {
    if (BaudAccepted(baud_->Text())) return true;
    return Refuse(baud_, {"Invalid Baud Rate", "The Baud Rate must be 300, 1200, 2400, 4800, 9600,",
                          "19200, 38400, 57600, 115200, or be left blank.", 56, ""});
  };
  // An accepted value fixes the whole line format: 7 goes with parity E, 8 with parity N, and both
  // with one stop bit.
  dataBits_->onLeave = [this] {
    if (!FirstIn(dataBits_->Text(), "78"))
      return Refuse(dataBits_,
                    {"Invalid Data Bits", "Data Bits must be 7 or 8.", nullptr, 32, "8"});
    // The two line formats the dialer can program.
    parity_->SetText(dataBits_->Text()[0] == '7' ? "E" : "N");
    stopBits_->SetText("1");
    return true;
  };
  parity_->onLeave = [this] {
    if (FirstIn(parity_->Text(), "NEOMS")) return true;
    return Refuse(parity_, {"Invalid Parity", "Parity must be None, Even, Odd, Mark or Space.",
                            nullptr, 52, "N"});
  };
  stopBits_->onLeave = [this] {
    if (FirstIn(stopBits_->Text(), "12")) return true;
    return Refuse(stopBits_, {"Invalid Stop Bits", "Stop Bits must be 1 or 2.", nullptr, 32, "1"});
  };
  mnp_->onLeave = [this] {
    const std::string& t = mnp_->Text();
    if (t.empty() || t == "Y" || t == "N") return true;
    return Refuse(mnp_,
                  {"Invalid MNP Flag", "The MNP Flag must be Yes, No, or blank.", nullptr, 46, ""});
  };
  terminal_->onLeave = [this] {
    if (FirstIn(terminal_->Text(), "YN")) return true;
    return Refuse(terminal_, {"Invalid Terminal Flag", "The Terminal Flag must be Yes or No.",
                              nullptr, 42, "N"});
  };
  Add<ui::Button>(1, 8, 8, "~Ok", [this] { Finish(true); });
  auto* cancel = Add<ui::Button>(13, 8, 8, "~Cancel", [this] { Finish(false); });
  // Cancel discards the fields, so a bad value in one need not be reported or put right first.
  cancel->SetSkipsLeaveCheck(true);
  Show(editor_.Copy());
  SetDefaultControl(cancel);
}

void AdvancedWindow::Show(const PhoneBookEntry& e) {
  baud_->SetText(e.baudRate);
  dataBits_->SetText(e.dataBits);
  parity_->SetText(e.parity);
  stopBits_->SetText(e.stopBits);
  mnp_->SetText(e.mnpStatus);
  terminal_->SetText(e.terminalMode);
}

void AdvancedWindow::Retitle(const std::string& iconTitle) {
  SetTitle(iconTitle + " Parameters");
}

void AdvancedWindow::Finish(bool keep) {
  if (keep) {
    PhoneBookEntry& e = editor_.Copy();
    CopyField(e.baudRate, sizeof e.baudRate, baud_->Text().c_str());
    CopyField(e.dataBits, sizeof e.dataBits, dataBits_->Text().c_str());
    CopyField(e.parity, sizeof e.parity, parity_->Text().c_str());
    CopyField(e.stopBits, sizeof e.stopBits, stopBits_->Text().c_str());
    CopyField(e.mnpStatus, sizeof e.mnpStatus, mnp_->Text().c_str());
    CopyField(e.terminalMode, sizeof e.terminalMode, terminal_->Text().c_str());
  }
  Window::Close();
  ui::Windows().BringToFront(&editor_);
}

// Done here rather than in Finish, so that a close by some way other than the two buttons reaches
// the editor too.
void AdvancedWindow::OnDestroyed() {
  editor_.AdvancedClosed();
}
