// When the window manager paints: a poll that found nothing paints nothing, a change
// paints once, input paints at once, and a paced display gets at most one frame a tick.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/ui/Ui.h"

namespace ui {
namespace {

constexpr int kPoll = 10000;

// Polls every tick, as a host window does, and shows what "arrived" when it comes.
class Poller : public Window {
 public:
  Poller() : Window(5, 3, 30, 6, "Poller") {
    text = Add<StaticText>(1, 1, 20, "waiting");
    Repost();
  }
  bool HandleEvent(const Event& ev) override {
    if (!ev.IsCommand(kPoll)) return Window::HandleEvent(ev);
    ++polls;
    if (!arrived.empty()) text->SetText(arrived);
    arrived.clear();
    Repost();
    return true;
  }
  void Repost() {
    PostPoll(kPoll, 1, [this] { return !arrived.empty(); });
  }
  StaticText* text;
  std::string arrived;
  int polls = 0;
};

// Dispatches what is due as the main loop does, without the fixture's closing repaint.
void DispatchDue(TestScreen& ts) {
  Event ev;
  while (ts.Events().Next(ev, false)) ts.Windows().Dispatch(ev);
}

struct Repaint : ::testing::Test {
  Repaint() {
    vt::ClockSetAutoAdvance(false);
    poller = ts.Windows().Open<Poller>();
    ts.Windows().Open<Window>(40, 10, 30, 8, "Other");
    ts.Windows().BringToFront(poller);
    ts.Run();
  }
  TestScreen ts;
  Poller* poller;
};

TEST_F(Repaint, AnIdlePollPaintsNothingAndAChangePaintsOnce) {
  const long long paints = ts.Windows().Paints();
  const long long presents = ts.Display().PresentCount();
  for (int i = 0; i < 40; ++i) {
    vt::ClockAdvance(1);
    DispatchDue(ts);
  }
  EXPECT_EQ(poller->polls, 40);
  ts.Windows().BringToFront(poller);  // already in front: nothing changes
  EXPECT_FALSE(ts.Windows().NeedsPaint());
  EXPECT_EQ(ts.Windows().Paints(), paints);
  EXPECT_EQ(ts.Display().PresentCount(), presents);

  poller->arrived = "a line came";
  DispatchDue(ts);
  EXPECT_EQ(poller->polls, 41);
  EXPECT_EQ(ts.Windows().Paints(), paints + 1);
  EXPECT_TRUE(ts.Find("a line came"));

  // A key paints at once, changed or not; a posted event only when something changed.
  ts.Key(key::kF11);
  DispatchDue(ts);
  EXPECT_EQ(ts.Windows().Paints(), paints + 2);
  ts.Events().Post(kFirstProgramEvent + 1, poller);
  DispatchDue(ts);
  EXPECT_EQ(ts.Windows().Paints(), paints + 2);
}

TEST_F(Repaint, WindowChangesCountAsChanges) {
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"title", [&] { poller->SetTitle("Renamed"); }},
      {"moved", [&] { poller->MoveTo(6, 4); }},
      {"control hidden", [&] { poller->text->SetVisible(false); }},
      {"window opened", [&] { ts.Windows().Open<Window>(0, 0, 20, 5, "New"); }},
      {"screen text", [&] { ts.Windows().SetScreenText(0, 24, "warning"); }},
  };
  for (auto& c : cases) {
    vt::ClockAdvance(1);
    DispatchDue(ts);
    EXPECT_FALSE(ts.Windows().NeedsPaint()) << c.what;
    c.change();
    EXPECT_TRUE(ts.Windows().NeedsPaint()) << c.what;
    const long long paints = ts.Windows().Paints();
    vt::ClockAdvance(1);
    DispatchDue(ts);
    EXPECT_EQ(ts.Windows().Paints(), paints + 1) << c.what;
  }
}

// A window that changes what it draws without saying so would leave a stale screen;
// on the headless display the skipped frame is checked and that stops the program.
TEST(RepaintDeathTest, AFrameSkippedWronglyStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Sly : Window {
    Sly() : Window(0, 0, 20, 5, "Sly") { PostAfter(kPoll, 1); }
    void DrawClient(Painter& p) override { p.Put(1, 1, static_cast<uint8_t>('0' + count), 0x07); }
    bool HandleEvent(const Event& ev) override {
      if (!ev.IsCommand(kPoll)) return Window::HandleEvent(ev);
      ++count;  // no Invalidate
      return true;
    }
    int count = 0;
  };
  EXPECT_DEATH(
      {
        TestScreen ts;
        vt::ClockSetAutoAdvance(false);
        ts.Windows().Open<Sly>();
        ts.Run();
        vt::ClockAdvance(1);
        DispatchDue(ts);
      },
      "no window was invalidated");
}

// A transfer steps by posting its next event at once; each step changes a field.
TEST_F(Repaint, StepsPostedOneAfterAnotherAreDrawnOnceATick) {
  constexpr int kStep = kFirstProgramEvent + 2;
  struct Stepper : Window {
    Stepper() : Window(0, 15, 20, 5, "Stepper") { text = Add<StaticText>(1, 1, 10, "0"); }
    bool HandleEvent(const Event& ev) override {
      if (!ev.IsCommand(kStep)) return Window::HandleEvent(ev);
      text->SetText(std::to_string(++steps));
      if (steps < 50) Post(kStep);
      return true;
    }
    StaticText* text;
    int steps = 0;
  };
  ts.Display().SetPaced(true);
  auto* stepper = ts.Windows().Open<Stepper>();
  for (int tick = 0; tick < 2; ++tick) {  // the opening frame goes out in an earlier tick
    vt::ClockAdvance(1);
    DispatchDue(ts);
  }
  const long long presents = ts.Display().PresentCount();
  stepper->Post(kStep);
  DispatchDue(ts);
  EXPECT_EQ(stepper->steps, 50);
  EXPECT_EQ(ts.Display().PresentCount(), presents + 1);
  EXPECT_FALSE(ts.Find("50"));
  vt::ClockAdvance(1);
  DispatchDue(ts);
  EXPECT_EQ(ts.Display().PresentCount(), presents + 2);
  EXPECT_TRUE(ts.Find("50"));
}

TEST_F(Repaint, APacedDisplayGetsOneFrameATickAndInputAtOnce) {
  ts.Display().SetPaced(true);
  vt::ClockAdvance(1);
  DispatchDue(ts);
  const long long presents = ts.Display().PresentCount();
  for (const char* line : {"one", "two", "three"}) {
    poller->arrived = line;
    DispatchDue(ts);
  }
  EXPECT_EQ(poller->polls, 4);
  EXPECT_EQ(ts.Display().PresentCount(), presents + 1);
  EXPECT_TRUE(ts.Find("one"));
  vt::ClockAdvance(1);
  DispatchDue(ts);
  EXPECT_EQ(ts.Display().PresentCount(), presents + 2);
  EXPECT_TRUE(ts.Find("three"));

  // In the same tick a key is answered at once, with what the poll changed.
  poller->arrived = "four";
  DispatchDue(ts);
  EXPECT_FALSE(ts.Find("four"));
  ts.Key(key::kF11);
  DispatchDue(ts);
  EXPECT_TRUE(ts.Find("four"));
  EXPECT_EQ(ts.Display().PresentCount(), presents + 3);
  // The frame held back for the next tick has nothing left to show.
  vt::ClockAdvance(1);
  DispatchDue(ts);
  EXPECT_EQ(ts.Display().PresentCount(), presents + 3);
}

}  // namespace
}  // namespace ui
