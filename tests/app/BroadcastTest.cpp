#include "services/Broadcast.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Kit.h"
#include "platform/ui/TestScreen.h"

namespace {

// Notes of the tests' own, so that the program's subscribers never hear them.
struct Ping {
  int value;
};
struct Other {};

TEST(Broadcast, SubscribersHearTheirKindInOrderUntilTheirTokenGoes) {
  std::vector<std::string> heard;
  auto first =
      Subscribe<Ping>([&](const Ping& p) { heard.push_back("a" + std::to_string(p.value)); });
  auto other = Subscribe<Other>([&](const Other&) { heard.push_back("other"); });
  {
    auto second =
        Subscribe<Ping>([&](const Ping& p) { heard.push_back("b" + std::to_string(p.value)); });
    EXPECT_EQ(SubscriberCount<Ping>(), 2u);
    Publish(Ping{1});
  }
  Publish(Ping{2});
  // A moved token carries the subscription; the emptied one ends nothing.
  Subscription moved = std::move(first);
  EXPECT_FALSE(first);
  Publish(Ping{3});
  moved.Reset();
  Publish(Ping{4});
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2", "a3"}));
  EXPECT_EQ(SubscriberCount<Ping>(), 0u);
  EXPECT_EQ(SubscriberCount<Other>(), 1u);
}

TEST(Broadcast, MoveAssignmentEndsTheSubscriptionItReplaces) {
  int a = 0, b = 0;
  Subscription token = Subscribe<Ping>([&](const Ping&) { ++a; });
  token = Subscribe<Ping>([&](const Ping&) { ++b; });
  Publish(Ping{0});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(SubscriberCount<Ping>(), 1u);
}

TEST(Broadcast, UnsubscribingDuringAPublishStopsTheCallsAtOnce) {
  std::vector<std::string> heard;
  Subscription self, later;
  // The first ends its own subscription and the one after it, from inside its call.
  self = Subscribe<Ping>([&](const Ping&) {
    heard.push_back("self");
    self.Reset();
    later.Reset();
  });
  auto middle = Subscribe<Ping>([&](const Ping&) { heard.push_back("middle"); });
  later = Subscribe<Ping>([&](const Ping&) { heard.push_back("later"); });
  Publish(Ping{0});
  EXPECT_EQ(heard, (std::vector<std::string>{"self", "middle"}));
  EXPECT_EQ(SubscriberCount<Ping>(), 1u);
  Publish(Ping{0});
  EXPECT_EQ(heard, (std::vector<std::string>{"self", "middle", "middle"}));
}

TEST(Broadcast, ACallThatOwnsItsTokenMayDestroyItWhileItRuns) {
  int calls = 0;
  auto owned = std::make_unique<Subscription>();
  *owned = Subscribe<Ping>([&](const Ping&) {
    ++calls;
    owned.reset();  // the callback's own function must live until it returns
  });
  Publish(Ping{0});
  Publish(Ping{0});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(SubscriberCount<Ping>(), 0u);
}

TEST(Broadcast, SubscribersAddedDuringAPublishHearTheNextOne) {
  std::vector<int> heard;
  std::vector<Subscription> added;
  auto adder = Subscribe<Ping>([&](const Ping& p) {
    heard.push_back(p.value);
    // Enough to move the subscriber list while this call runs.
    for (int i = 0; i < 20; ++i)
      added.push_back(Subscribe<Ping>([&](const Ping& q) { heard.push_back(100 + q.value); }));
  });
  Publish(Ping{1});
  EXPECT_EQ(heard, (std::vector<int>{1}));
  adder.Reset();
  Publish(Ping{2});
  EXPECT_EQ(heard.size(), 21u);
  EXPECT_EQ(heard.back(), 102);
}

TEST(Broadcast, APublishInsideACallReachesEveryoneStillSubscribed) {
  std::vector<std::string> heard;
  Subscription outer, inner;
  outer = Subscribe<Ping>([&](const Ping& p) {
    heard.push_back("outer" + std::to_string(p.value));
    if (p.value == 1) {
      Publish(Ping{2});
      inner.Reset();  // after the inner publish: the outer one must not call it either
    }
  });
  inner =
      Subscribe<Ping>([&](const Ping& p) { heard.push_back("inner" + std::to_string(p.value)); });
  Publish(Ping{1});
  EXPECT_EQ(heard, (std::vector<std::string>{"outer1", "outer2", "inner2"}));
  EXPECT_EQ(SubscriberCount<Ping>(), 1u);
}

// A window hears only while it is open: its close ends the subscription, before the
// window manager deletes it.
class Listener : public ui::Window {
 public:
  explicit Listener(int* heard) : ui::Window(2, 2, 20, 5, "Listener") {
    SubscribeWhileOpen<Ping>(this, [this, heard](const Ping& p) {
      *heard += p.value;
      if (p.value == 10) ui::Windows().Close(this);  // a window may close itself on the news
    });
  }
};

TEST(Broadcast, AWindowHearsOnlyWhileItIsOpen) {
  auto screen = std::make_unique<ui::TestScreen>();
  int heard = 0;
  auto* w = screen->Windows().Open<Listener>(&heard);
  Publish(Ping{1});
  EXPECT_EQ(heard, 1);
  screen->Windows().Close(w);
  Publish(Ping{2});
  EXPECT_EQ(heard, 1);

  screen->Windows().Open<Listener>(&heard);
  Publish(Ping{10});
  Publish(Ping{100});
  EXPECT_EQ(heard, 11);
  EXPECT_EQ(SubscriberCount<Ping>(), 0u);
  screen.reset();
}

TEST(Broadcast, AWindowThatNeverOpensSubscribesNoLonger) {
  int heard = 0;
  { Listener never(&heard); }
  Publish(Ping{1});
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(SubscriberCount<Ping>(), 0u);
}

}  // namespace
