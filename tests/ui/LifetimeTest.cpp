// When closed windows are deleted: never while one of their OnDestroyed hooks runs, even
// when the hook repaints, turns the busy indicator on or off, or closes further windows
// outside a dispatch (start-up, shut-down, a watched fd's callback).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/Ui.h"

namespace ui {
namespace {

struct Probe {
  bool deleted = false;
  bool deletedDuringHook = false;
  std::string titleSeen;
};

// Runs `hook` from OnDestroyed, then reads its own title: with the object already freed
// the flag shows it (and AddressSanitizer reports the read).
class Hooked : public Window {
 public:
  Hooked(Probe* probe, std::function<void()> hook, int col = 10)
      : Window(col, 5, 30, 8, "Hooked " + std::to_string(col)), probe_(probe), hook_(hook) {}
  ~Hooked() override { probe_->deleted = true; }
  void OnDestroyed() override {
    Probe* probe = probe_;
    auto hook = hook_;
    if (hook) hook();
    probe->deletedDuringHook = probe->deleted;
    if (!probe->deleted) probe->titleSeen = Title();
  }

 private:
  Probe* probe_;
  std::function<void()> hook_;
};

struct HookCase {
  const char* name;
  std::function<void()> hook;
};

TEST(Lifetime, HookOutsideDispatchMayRefreshOrGoBusy) {
  const HookCase cases[] = {
      {"refresh", [] { Refresh(); }},
      {"busy on and off",
       [] {
         SetBusy(true);
         SetBusy(false);
       }},
      {"dispatch of another event", [] { Windows().Dispatch(Event::MakeCommand(10000)); }},
      {"opens the next window and repaints",
       [] {
         Windows().Open<Window>(0, 0, 20, 5, "Next");
         Refresh();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    TestScreen ts;
    auto* w = ts.Windows().Open<Hooked>(&probe, c.hook);
    ts.Run();
    ts.Windows().Close(w);  // outside any dispatch
    EXPECT_FALSE(probe.deletedDuringHook);
    EXPECT_EQ(probe.titleSeen, "Hooked 10");
    ts.Run();
    EXPECT_TRUE(probe.deleted);  // but once the hook has returned it goes
  }
}

// A hook that closes another window whose own hook repaints: neither is deleted before
// its hook is over. The same holds while the window manager shuts down.
TEST(Lifetime, NestedCloseKeepsTheOuterWindow) {
  for (bool shutDown : {false, true}) {
    SCOPED_TRACE(shutDown ? "shut-down" : "direct close");
    Probe outer, inner;
    TestScreen ts;
    auto* second = ts.Windows().Open<Hooked>(
        &inner, [] { Refresh(); }, 40);
    auto* first = ts.Windows().Open<Hooked>(&outer, [second] {
      if (Windows().Contains(second)) Windows().Close(second);
    });
    ts.Run();
    if (shutDown) {
      ts.Windows().CloseAll();
    } else {
      ts.Windows().Close(first);
    }
    EXPECT_FALSE(outer.deletedDuringHook);
    EXPECT_FALSE(inner.deletedDuringHook);
    EXPECT_EQ(outer.titleSeen, "Hooked 10");
    EXPECT_EQ(inner.titleSeen, "Hooked 40");
    EXPECT_EQ(ts.Windows().Count(), 0);
    ts.Windows().Refresh();
    EXPECT_TRUE(outer.deleted);
    EXPECT_TRUE(inner.deleted);
  }
}

// Inside a dispatch the rule was already kept; it still is when the hook repaints.
TEST(Lifetime, CloseEventHookMayRefresh) {
  Probe probe;
  TestScreen ts;
  auto* w = ts.Windows().Open<Hooked>(&probe, [] { SetBusy(true), SetBusy(false); });
  w->Close();
  EXPECT_EQ(ts.Run(), kNoWindows);
  EXPECT_FALSE(probe.deletedDuringHook);
  EXPECT_TRUE(probe.deleted);
}

// Whoever keeps a reference to a window drops it through WhenDestroyed: the hook runs
// once, before the window's own OnDestroyed, however the window goes.
TEST(Lifetime, DestroyedHooksRunOnceBeforeOnDestroyed) {
  enum class Way { CloseEvent, DirectClose, CloseAll, ManagerGone, NeverOpened };
  for (Way way :
       {Way::CloseEvent, Way::DirectClose, Way::CloseAll, Way::ManagerGone, Way::NeverOpened}) {
    SCOPED_TRACE(static_cast<int>(way));
    std::string order;
    Probe probe;
    auto ts = std::make_unique<TestScreen>();
    auto owned = std::make_unique<Hooked>(&probe, [&] { order += "own "; });
    owned->WhenDestroyed([&] { order += "first "; });
    owned->WhenDestroyed([&] { order += "second "; });
    Hooked* w = owned.get();
    if (way != Way::NeverOpened) ts->Windows().Add(std::move(owned));
    switch (way) {
      case Way::CloseEvent:
        w->Close();
        ts->Run();
        break;
      case Way::DirectClose:
        ts->Windows().Close(w);
        ts->Windows().Close(w);  // a second close finds nothing
        break;
      case Way::CloseAll:
        ts->Windows().CloseAll();
        break;
      case Way::ManagerGone:
        ts.reset();
        break;
      case Way::NeverOpened:
        owned.reset();
        break;
    }
    ts.reset();
    EXPECT_TRUE(probe.deleted);
    EXPECT_EQ(order, way == Way::NeverOpened ? "first second " : "first second own ");
  }
}

}  // namespace
}  // namespace ui
