/*
 * Puts the line layer's host key question to the user, passes the answer back, and shows the
 * notices of refused calls. DialerServeLineQuestions polls: it opens the window when a question
 * stands and withdraws it once the question is gone. open_ points at the window while it exists,
 * which keeps a second one from opening. answered_ keeps OnDestroyed from sending a refusal when
 * an answer has been given or is no longer wanted.
 */
#include "phonebook/HostKeyWindow.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/line/LineDialAgent.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Ui.h"
#include "services/Dialogs.h"

namespace {

class HostKeyWindow : public ui::Window {
 public:
  explicit HostKeyWindow(const vt::LineHostKeyQuestion& q)
      : Window(ui::Metrics().centreColumn - 30, ui::Metrics().centreRow - 5, 60, 10,
               "Unknown Host Key", ui::kBorder | ui::kModal | ui::kEscCloses) {
    Add<ui::StaticText>(1, 1, 56, "The host " + q.host + " is not known yet. Its key:");
    Add<ui::StaticText>(1, 2, 56, "  " + q.fingerprint);
    Add<ui::StaticText>(1, 4, 56, "Accept it, and keep it for the next calls?");
    Add<ui::Button>(16, 6, 10, "~Accept", [this] { Answer(true); });
    auto* cancel = Add<ui::Button>(32, 6, 10, "~Cancel", [this] { Answer(false); });
    // Cancel is the default, so accepting an unknown key takes a deliberate choice.
    SetDefaultControl(cancel);
  }
  void OnDestroyed() override {
    open_ = nullptr;
    if (!answered_) vt::LineDialAnswer(false);  // Esc, or the window closed otherwise
  }
  // The dial gave up: nothing to answer.
  void Withdraw() {
    answered_ = true;
    Close();
  }
  static HostKeyWindow* open_;

 private:
  void Answer(bool accept) {
    // Set before Close, because OnDestroyed reads it.
    answered_ = true;
    vt::LineDialAnswer(accept);
    Close();
  }
  bool answered_ = false;
};

HostKeyWindow* HostKeyWindow::open_ = nullptr;

}  // namespace

void DialerServeLineQuestions() {
  vt::LineHostKeyQuestion q;
  bool asking = vt::LineDialQuestion(&q);
  if (asking && !HostKeyWindow::open_ && ui::KitInstalled()) {
    HostKeyWindow::open_ =
        static_cast<HostKeyWindow*>(ui::Windows().Add(std::make_unique<HostKeyWindow>(q)));
  } else if (!asking && HostKeyWindow::open_) {
    HostKeyWindow::open_->Withdraw();  // the dial was called off or timed out
  }
  std::string notice;
  while (vt::LineDialTakeNotice(&notice)) {
    // On an 80-column screen a 30-character notice gets 34 columns and a 100-character one is held
    // to 76.
    int width = std::min(static_cast<int>(notice.size()) + 4, ui::Metrics().columns - 4);
    ShowNotice(width, "Call Refused", notice.c_str());
  }
}
