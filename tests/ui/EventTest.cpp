// The event queue, delayed events, close handling and busy input hold-off.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/clock/Clock.h"
#include "platform/ui/Ui.h"

namespace ui {
namespace {

// Records the command events it receives.
class Recorder : public Window {
 public:
  explicit Recorder(std::vector<int>* log, int col = 10, int row = 5)
      : Window(col, row, 30, 8, "Recorder"), log_(log) {}
  bool HandleEvent(const Event& ev) override {
    if (ev.kind == EventKind::Command && ev.code >= kFirstProgramEvent) {
      log_->push_back(ev.code);
      return true;
    }
    return Window::HandleEvent(ev);
  }
  void OnDestroyed() override { log_->push_back(-1); }
  std::vector<int>* log_;
};

TEST(Events, HeadAndTailOrder) {
  std::vector<int> log;
  TestScreen ts;
  auto* w = ts.Windows().Open<Recorder>(&log);
  w->Post(10001);
  w->Post(10002);
  w->Post(10000, QueueEnd::Head);
  ts.Events().Post(10003, nullptr, QueueEnd::Head);  // to the front window
  ts.Run();
  EXPECT_EQ(log, (std::vector<int>{10003, 10000, 10001, 10002}));
}

TEST(Events, QueueHoldsTwoHundred) {
  std::vector<int> log;
  TestScreen ts;
  auto* w = ts.Windows().Open<Recorder>(&log);
  for (int i = 0; i < EventManager::kCapacity; ++i) EXPECT_TRUE(w->Post(10000 + i));
  EXPECT_FALSE(w->Post(99999));
  EXPECT_FALSE(w->PostAfter(99999, 1));
  ts.Run();
  ASSERT_EQ(log.size(), 200u);
  EXPECT_EQ(log.back(), 10199);
}

// A notice puts its answer and then a close at the head: the close is handled first and
// the answer reaches the window that is in front afterwards.
TEST(Events, AnswerReachesOpenerAfterClose) {
  std::vector<int> openerLog, noticeLog;
  TestScreen ts;
  ts.Windows().Open<Recorder>(&openerLog);
  auto* notice = ts.Windows().Open<Recorder>(&noticeLog, 20, 8);
  ts.Events().Post(29997, nullptr, QueueEnd::Head);
  ts.Events().Post(CloseEvent, notice, QueueEnd::Head);
  ts.Run();
  EXPECT_EQ(noticeLog, (std::vector<int>{-1}));
  EXPECT_EQ(openerLog, (std::vector<int>{29997}));
}

TEST(Events, CloseDropsEventsForTheWindow) {
  std::vector<int> a, b;
  TestScreen ts;
  auto* wa = ts.Windows().Open<Recorder>(&a);
  auto* wb = ts.Windows().Open<Recorder>(&b, 20, 8);
  wb->Post(10000);
  wb->PostAfter(10001, 5);
  wa->Post(10002);
  ts.Windows().Close(wb);
  ts.RunTicks(10);
  EXPECT_EQ(b, (std::vector<int>{-1}));
  EXPECT_EQ(a, (std::vector<int>{10002}));
}

TEST(Events, DelayedPollWaitsForItsTick) {
  std::vector<int> log;
  TestScreen ts;
  auto* w = ts.Windows().Open<Recorder>(&log);
  w->PostAfter(10000, 1);
  w->PostAfter(10001, 3);
  ts.Run();
  EXPECT_TRUE(log.empty());
  vt::ClockAdvance(1);
  ts.Run();
  EXPECT_EQ(log, (std::vector<int>{10000}));
  vt::ClockAdvance(1);
  ts.Run();
  EXPECT_EQ(log.size(), 1u);
  ts.Events().ReleaseDelayed();
  ts.Run();
  EXPECT_EQ(log, (std::vector<int>{10000, 10001}));
}

// A poll comes at its tick, or earlier once its arrival check answers true, and the
// blocking wait notices that without any tick passing.
TEST(Events, PollIsReleasedWhenInputArrives) {
  std::vector<int> log;
  TestScreen ts;
  vt::ClockSetAutoAdvance(false);
  auto* w = ts.Windows().Open<Recorder>(&log);
  bool arrived = false;
  w->PostPoll(10000, 1000, [&] { return arrived; });
  w->PostPoll(10001, 2, [] { return false; });
  ts.Run();
  EXPECT_TRUE(log.empty());
  arrived = true;
  vt::ClockNotify();
  ts.Run();
  EXPECT_EQ(log, (std::vector<int>{10000}));
  vt::ClockAdvance(2);
  ts.Run();
  EXPECT_EQ(log, (std::vector<int>{10000, 10001}));
}

// The blocking wait wakes for a watched fd (e.g. a serial notification) and the
// callback can release a delayed poll early.
TEST(Events, WatchedFdWakesTheWait) {
  std::vector<int> log;
  TestScreen ts;
  vt::ClockSetAutoAdvance(false);
  auto* w = ts.Windows().Open<Recorder>(&log);
  w->PostAfter(10000, 1000);
  int fd = eventfd(0, EFD_NONBLOCK);
  int calls = 0;
  int id = ts.Events().WatchFd(fd, [&] {
    uint64_t v;
    [[maybe_unused]] auto n = read(fd, &v, sizeof v);
    ++calls;
    ts.Events().ReleaseDelayed();
  });
  uint64_t one = 1;
  ASSERT_EQ(write(fd, &one, sizeof one), 8);
  Event ev;
  ASSERT_TRUE(ts.Events().Next(ev, true));  // blocks until the fd is readable
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ev.IsCommand(10000));
  ts.Events().Unwatch(id);
  close(fd);
}

// A watch whose fd changes (the line's, which is withheld while the line takes no
// input) is asked for it before each wait: a withheld fd neither wakes nor runs it.
TEST(Events, AWatchedFdIsAskedForBeforeEachWait) {
  TestScreen ts;
  vt::ClockSetAutoAdvance(false);
  int fd = eventfd(0, EFD_NONBLOCK);
  bool offered = false;
  int calls = 0;
  int id = ts.Events().WatchFd([&] { return offered ? fd : -1; },
                               [&] {
                                 uint64_t v;
                                 [[maybe_unused]] auto n = read(fd, &v, sizeof v);
                                 ++calls;
                               });
  uint64_t one = 1;
  ASSERT_EQ(write(fd, &one, sizeof one), 8);
  EXPECT_FALSE(ts.Events().Pump(0, vt::ClockNotifyCount()));
  EXPECT_EQ(calls, 0);
  offered = true;
  EXPECT_TRUE(ts.Events().Pump(0, vt::ClockNotifyCount()));
  EXPECT_EQ(calls, 1);
  ts.Events().Unwatch(id);
  close(fd);
}

// A watch with a deadline runs its deadline's callback when the deadline ends the wait,
// and its readable callback instead when the fd is ready first.
TEST(Events, AWatchDeadlineRunsWhenNothingElseWakes) {
  TestScreen ts;
  vt::ClockSetAutoAdvance(false);
  int fd = eventfd(0, EFD_NONBLOCK);
  int readable = 0, due = 0;
  int id = ts.Events().WatchFd([&] { return fd; },
                               [&] {
                                 uint64_t v;
                                 [[maybe_unused]] auto n = read(fd, &v, sizeof v);
                                 ++readable;
                               },
                               [] { return int64_t{0}; }, [&] { ++due; });
  EXPECT_TRUE(ts.Events().Pump(-1, vt::ClockNotifyCount()));  // the deadline ends it at once
  EXPECT_EQ(due, 1);
  EXPECT_EQ(readable, 0);
  uint64_t one = 1;
  ASSERT_EQ(write(fd, &one, sizeof one), 8);
  EXPECT_TRUE(ts.Events().Pump(-1, vt::ClockNotifyCount()));
  EXPECT_EQ(readable, 1);
  EXPECT_EQ(due, 1);
  ts.Events().Unwatch(id);
  close(fd);
}

// The kit itself keeps no timer running: with windows, a menu, the help window and a
// busy spell behind it, nothing is queued or delayed, so the wait has no deadline.
TEST(Events, IdleKitLeavesNoTimers) {
  TestScreen ts;
  HelpSystem help;
  help.Parse("@1 Topic\ntext\n");
  ts.Windows().SetHelp(&help);
  struct W : Window {
    W() : Window(0, 0, 40, 10, "W", kBorder | kSystemButton) {
      SetHelpTopic(1);
      AddMenuBar()->AddMenu(" ~File ", {{" ~New ", [] {}}});
      Add<InputLine>(1, 1, 10, 10);
    }
  };
  ts.Windows().Open<W>();
  ts.Key(key::kF10);
  ts.Key(key::kEsc);
  ts.Key(key::kF1);
  ts.Type("ab");
  ts.Run();
  SetBusy(true);
  SetBusy(false);
  ts.Key(key::kEsc);  // closes the help window
  ts.Run();
  EXPECT_EQ(ts.Windows().Count(), 1);
  EXPECT_EQ(ts.Events().QueuedCount(), 0);
  EXPECT_EQ(ts.Events().NextDelayedTick(), UINT64_MAX);
  Event ev;
  EXPECT_FALSE(ts.Events().Next(ev, false));
}

TEST(Events, ExitRequestAndNoWindowCodes) {
  std::vector<int> log;
  TestScreen ts;
  auto* w = ts.Windows().Open<Recorder>(&log);
  ts.Events().Post(ExitEvent);
  EXPECT_EQ(ts.Run(), kExitRequest);
  w->Close();
  EXPECT_EQ(ts.Run(), kNoWindows);
}

TEST(Events, BusyHoldsInputUntilOffInOrder) {
  int presses = 0;
  TestScreen ts;
  struct W : Window {
    explicit W(int* n) : Window(10, 5, 30, 8, "W") {
      Add<Button>(1, 1, 10, "~Go", [n] { ++*n; });
    }
  };
  ts.Windows().Open<W>(&presses);
  ts.Run();
  SetBusy(true);
  EXPECT_TRUE(ts.Find(" Busy "));
  ts.Key(key::kEnter);
  ts.Alt('g');
  ts.Run();
  EXPECT_EQ(presses, 0);
  SetBusy(false);
  EXPECT_FALSE(ts.Find(" Busy "));
  ts.Run();
  EXPECT_EQ(presses, 2);
}

TEST(Events, ClickBringsWindowToFrontUnlessModal) {
  std::vector<int> a, b;
  TestScreen ts;
  auto* back = ts.Windows().Open<Recorder>(&a, 0, 0);
  auto* front = ts.Windows().Open<Recorder>(&b, 40, 10);
  ts.Run();
  ts.Click(2, 2);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), back);
  struct Modal : Window {
    Modal() : Window(30, 15, 20, 5, "Modal", kBorder | kModal) {}
  };
  auto* modal = ts.Windows().Open<Modal>();
  ts.Click(45, 12);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), modal);
  ts.Windows().BringToFront(front);
  EXPECT_EQ(ts.Windows().Front(), modal);  // the modal one keeps the front
}

}  // namespace
}  // namespace ui
