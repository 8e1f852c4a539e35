// The dialer's side of a network call's questions: the host-key window's two answers,
// its withdrawal when the dial gives up, and the notice of a refused call.
#include "phonebook/HostKeyWindow.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <future>

#include "platform/clock/Clock.h"
#include "platform/line/LineDialAgent.h"
#include "platform/ui/TestScreen.h"
#include "platform/ui/Ui.h"

namespace {

// As long as a real one, which must be shown whole.
const char* const kFingerprint = "SHA256:WWQA2XVnlmzFdijw+Y4Aj6pCYuJ28CP4mV9UEOnNxLE";

class HostKeyWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (asked.valid()) Cancel();
    screen.Windows().CloseAll();
    screen.Run();
    close(cancel);
  }
  // A dial's worker asking; the dialer's poll then opens the window.
  void Ask() {
    asked = std::async(std::launch::async, [this] {
      return vt::LineDialAskHostKey({"[::1]:2222", kFingerprint}, cancel);
    });
    vt::LineHostKeyQuestion q;
    while (!vt::LineDialQuestion(&q)) vt::ClockSleepRealMillis(1);
    DialerServeLineQuestions();
    screen.Run();
  }
  bool Answer() { return asked.get(); }
  void Cancel() {
    uint64_t one = 1;
    [[maybe_unused]] auto n = write(cancel, &one, sizeof one);
    asked.get();
  }

  ui::TestScreen screen;
  int cancel = eventfd(0, EFD_CLOEXEC);
  std::future<bool> asked;
};

TEST_F(HostKeyWindowTest, AcceptCancelAndEscAnswerTheDial) {
  struct Case {
    const char* what;
    char alt;  // 0: Esc
    bool accepted;
  };
  for (Case c : {Case{"Accept", 'A', true}, Case{"Cancel", 'C', false}, Case{"Esc", 0, false}}) {
    Ask();
    ASSERT_TRUE(screen.Find("Unknown Host Key")) << c.what;
    EXPECT_TRUE(screen.Find("The host [::1]:2222 is not known yet. Its key:")) << c.what;
    EXPECT_TRUE(screen.Find(kFingerprint)) << c.what;
    c.alt ? screen.Alt(c.alt) : screen.Key(ui::key::kEsc);
    screen.Run();
    EXPECT_EQ(Answer(), c.accepted) << c.what;
    EXPECT_FALSE(screen.Find("Unknown Host Key")) << c.what;
  }
}

TEST_F(HostKeyWindowTest, WindowLeavesWhenTheDialGivesUpAndNoticesAreShown) {
  Ask();
  ASSERT_TRUE(screen.Find("Unknown Host Key"));
  Cancel();
  vt::LineDialPostNotice("The host key of [::1]:2222 has changed: call refused.");
  DialerServeLineQuestions();
  screen.Run();
  EXPECT_FALSE(screen.Find("Unknown Host Key"));
  EXPECT_TRUE(screen.Find("The host key of [::1]:2222 has changed: call refused."));
  std::string left;
  EXPECT_FALSE(vt::LineDialTakeNotice(&left));
}

}  // namespace
