/*
 * Checks how a global table of windows, indexed by slot, follows the windows opened through it:
 * what each SlotTaken choice does when the slot is occupied, and when the slot becomes empty
 * again. The tests open Probe windows on a TestScreen and compare the WindowRegistry array with
 * the screen's own window list. The two may rightly differ: a stacked older window or one opened
 * with a negative slot is on the screen but not in the table. Since the table and Probe's statics
 * outlive a test, the fixture resets them.
 */
#include "services/WindowRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Keys.h"
#include "platform/ui/TestScreen.h"

namespace {

// One slot for the tests that register, so a second open collides with the first.
constexpr int kSlot = 60;

// Counts how many were made, and sees what its slot held while its own OnDestroyed ran.
class Probe : public ui::Window {
 public:
  // Counting constructions shows that a refused open built nothing, which its null result alone
  // would not prove.
  explicit Probe(std::string title) : ui::Window(5, 5, 30, 6, std::move(title), ui::kSystemButton) {
    ++made;
  }
  void OnDestroyed() override { slotSeenWhenDestroyed = WindowRegistry[kSlot]; }
  // Static because a refused open leaves no object to ask, and a destroyed window can no longer be
  // read.
  static inline int made = 0;
  static inline ui::Window* slotSeenWhenDestroyed = nullptr;
};

class WindowRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowRegistryClear();
    Probe::made = 0;
    // The address 1 is a marker that is compared but never dereferenced. A null found later proves
    // that OnDestroyed ran and saw an empty slot; starting from null would pass even if it never
    // ran.
    Probe::slotSeenWhenDestroyed = reinterpret_cast<ui::Window*>(1);
  }
  void TearDown() override {
    // The screen goes first, because destroying its windows runs OnDestroyed, which still reads
    // the table. A test may already have reset the screen, and resetting it again does nothing.
    screen.reset();
    WindowRegistryClear();
  }
  Probe* Open(const char* title, SlotTaken ifTaken) {
    return WindowRegistryOpen<Probe>(kSlot, ifTaken, title);
  }
  // Needs a live screen, so callers that may have destroyed it check first.
  bool IsOpen(const ui::Window* w) const { return screen->Windows().Contains(w); }

  std::unique_ptr<ui::TestScreen> screen = std::make_unique<ui::TestScreen>();
};

TEST_F(WindowRegistryTest, OpensIntoAnEmptySlotWhateverTheChoice) {
  for (SlotTaken ifTaken :
       {SlotTaken::Refuse, SlotTaken::BringForward, SlotTaken::Replace, SlotTaken::Stack}) {
    Probe* w = Open("First", ifTaken);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WindowRegistry[kSlot], w);
    EXPECT_EQ(screen->Windows().Front(), w);
    screen->Windows().Close(w);
    EXPECT_EQ(WindowRegistry[kSlot], nullptr);
  }
  // Four choices, each into an emptied slot, make four windows.
  EXPECT_EQ(Probe::made, 4);
}

TEST_F(WindowRegistryTest, RefuseKeepsTheOpenWindowAndMakesNoOther) {
  Probe* first = Open("First", SlotTaken::Refuse);
  // Opened past the registry and in front of the first window, so that raising the first would
  // show.
  auto* other = screen->Windows().Open<ui::Window>(40, 10, 20, 5, "Other");
  EXPECT_EQ(Open("Second", SlotTaken::Refuse), nullptr);
  EXPECT_EQ(Probe::made, 1);
  EXPECT_EQ(WindowRegistry[kSlot], first);
  EXPECT_EQ(screen->Windows().Front(), other);  // left where it was
}

TEST_F(WindowRegistryTest, BringForwardRaisesTheOpenWindow) {
  Probe* first = Open("First", SlotTaken::BringForward);
  screen->Windows().Open<ui::Window>(40, 10, 20, 5, "Other");
  EXPECT_EQ(Open("Second", SlotTaken::BringForward), nullptr);
  EXPECT_EQ(Probe::made, 1);
  EXPECT_EQ(WindowRegistry[kSlot], first);
  EXPECT_EQ(screen->Windows().Front(), first);
  EXPECT_EQ(screen->Windows().Count(), 2);
}

TEST_F(WindowRegistryTest, ReplaceClosesTheOpenWindow) {
  Probe* first = Open("First", SlotTaken::Replace);
  Probe* second = Open("Second", SlotTaken::Replace);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_EQ(WindowRegistry[kSlot], second);
  EXPECT_EQ(screen->Windows().Count(), 1);
}

// The newer window holds the slot; the older one going does not empty it, and the
// newer one going leaves the older open but unregistered.
TEST_F(WindowRegistryTest, StackedWindowsKeepTheSlotForTheNewest) {
  for (bool olderGoesFirst : {true, false}) {
    SCOPED_TRACE(olderGoesFirst ? "older closes first" : "newer closes first");
    Probe* older = Open("Older", SlotTaken::Stack);
    Probe* newer = Open("Newer", SlotTaken::Stack);
    ASSERT_NE(newer, nullptr);
    EXPECT_TRUE(IsOpen(older));
    EXPECT_EQ(WindowRegistry[kSlot], newer);
    if (olderGoesFirst) {
      screen->Windows().Close(older);
      EXPECT_EQ(WindowRegistry[kSlot], newer);
      screen->Windows().Close(newer);
    } else {
      screen->Windows().Close(newer);
      EXPECT_TRUE(IsOpen(older));
      EXPECT_EQ(WindowRegistry[kSlot], nullptr);
      screen->Windows().Close(older);
    }
    EXPECT_EQ(WindowRegistry[kSlot], nullptr);
  }
}

// However the window goes, its slot is empty afterwards, and already while its own
// OnDestroyed runs (which may open the next window of the same kind).
TEST_F(WindowRegistryTest, SlotIsEmptyOnceTheWindowIsDestroyed) {
  enum class Way { UserEsc, CloseEvent, RegistryClose, RegistryCloseAll, KitCloseAll, KitGone };
  for (Way way : {Way::UserEsc, Way::CloseEvent, Way::RegistryClose, Way::RegistryCloseAll,
                  Way::KitCloseAll, Way::KitGone}) {
    SCOPED_TRACE(static_cast<int>(way));
    // KitGone leaves no screen, so a pass after it needs a new one.
    if (!screen) screen = std::make_unique<ui::TestScreen>();
    Probe* w = Open("Probe", SlotTaken::Refuse);
    ASSERT_NE(w, nullptr);
    screen->Run();
    switch (way) {
      case Way::UserEsc:
        screen->Key(ui::key::kEsc);
        break;
      case Way::CloseEvent:
        w->Close();
        break;
      case Way::RegistryClose:
        WindowRegistryClose(kSlot);
        break;
      case Way::RegistryCloseAll:
        WindowRegistryCloseAll();
        break;
      case Way::KitCloseAll:
        screen->Windows().CloseAll();
        break;
      case Way::KitGone:
        screen.reset();
        break;
    }
    if (screen) screen->Run();
    EXPECT_EQ(WindowRegistry[kSlot], nullptr);
    // Null, not the marker 1: OnDestroyed ran, and the slot was already empty.
    EXPECT_EQ(Probe::slotSeenWhenDestroyed, nullptr);
    if (screen) {
      EXPECT_FALSE(IsOpen(w));
      // The slot takes a new window at once.
      EXPECT_NE(Open("Again", SlotTaken::Refuse), nullptr);
      // Closing this window runs OnDestroyed once more, which overwrites the static; hence the
      // marker is set again below.
      screen->Windows().CloseAll();
    }
    Probe::slotSeenWhenDestroyed = reinterpret_cast<ui::Window*>(1);
  }
}

// With no slot to be taken, Refuse has nothing to refuse and both windows open.
TEST_F(WindowRegistryTest, NegativeSlotOpensUnregistered) {
  Probe* a = WindowRegistryOpen<Probe>(-1, SlotTaken::Refuse, "A");
  Probe* b = WindowRegistryOpen<Probe>(-1, SlotTaken::Refuse, "B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (ui::Window* slot : WindowRegistry) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(screen->Windows().Count(), 2);
}

}  // namespace
