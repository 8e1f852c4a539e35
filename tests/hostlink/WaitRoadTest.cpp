// Waits on a host that misbehaves: the hang-up key and the login's "~Hangup" leave them
// at once and the road leads back to the main menu, Esc leaves the step without hanging
// up; keys typed while a wait runs
// are handled after it, in order.
//
// The key is typed from a second thread once the host has gone quiet, as a user would
// type it while the program waits inside a handler; from then until it is typed the test
// clock is held, so the wait cannot run out of time first.
#include <thread>

#include "RoadFixture.h"
#include "hostlink/SystemInfoWindow.h"
#include "platform/ui/Keys.h"
#include "session/HostWait.h"

namespace {

enum class Give { Esc, HangUpKey, HangUpClick };

struct WaitCase {
  const char* name;
  const char* faults;
  // What shows that the program now waits on the host.
  bool (*waiting)(const hostsim::HostSimLine&);
  Give give;
  // The program waits inside a blocking host wait (not between events) then.
  bool blocking = false;
};

// The host has reached `step` (and stays silent from there on).
bool AtStep(const hostsim::HostSimLine& h, hostsim::Step step) {
  return static_cast<int>(h.CurrentStep()) >= static_cast<int>(step);
}

class WaitRoad : public RoadTest, public ::testing::WithParamInterface<WaitCase> {
 protected:
  void TearDown() override {
    if (typist_.joinable()) typist_.join();
    if (hold_) vt::ClockRemoveBusySource(hold_);
    RoadTest::TearDown();
  }

  // Types `keys` from a second thread once `ready` holds (with `blocking`, once the
  // program has entered its blocking wait); notes the tick of the last key.
  void TypeWhen(std::function<bool(const hostsim::HostSimLine&)> ready, std::vector<ui::Event> keys,
                bool blocking = false) {
    hold_ = vt::ClockAddBusySource([this, ready] { return !typed_ && ready(*host); });
    typist_ = std::thread([this, ready, keys, blocking] {
      // A blocking wait takes the key once it runs, as a user's key during the wait.
      if (!WaitReal([&] { return ready(*host) && (!blocking || HostWaitRunning()); }, 20000))
        return;
      for (const ui::Event& e : keys) screen->Display().Inject(e);
      typedAt_ = vt::ClockMonoTicks();
      typed_ = true;
    });
  }

  static ui::Event Key(int code) { return ui::Event::MakeKey(code); }
  static std::vector<ui::Event> Giving(Give give) {
    switch (give) {
      case Give::Esc:
        return {Key(ui::key::kEsc)};
      case Give::HangUpKey:
        return {Key(ui::KeyAlt('H'))};
      case Give::HangUpClick: {
        // The login window's "~Hangup" (window at 20,0; button at 25,7 in it).
        const int col = CentreColumn - 20 + 1 + 26, row = 1 + 7;
        return {ui::Event::MakeMouse(ui::MouseAction::Press, col, row),
                ui::Event::MakeMouse(ui::MouseAction::Release, col, row)};
      }
    }
    return {};
  }

  std::thread typist_;
  int hold_ = 0;
  std::atomic<bool> typed_{false};
  std::atomic<uint64_t> typedAt_{0};
};

TEST_P(WaitRoad, LeavesTheWaitAtOnceAndReachesTheMainMenu) {
  const WaitCase& c = GetParam();
  Call(c.faults);
  TypeWhen(c.waiting, Giving(c.give), c.blocking);
  StartLogin();
  ASSERT_TRUE(
      RunUntil([&] { return typed_ || screen->Find("Press LOGIN to log into this system."); }));
  if (!typed_) screen->Alt('L');
  if (c.give == Give::Esc) {
    // Esc never hangs up: the step is left, the line stays (what follows is the
    // window's way with a silent host); the hang-up key ends the call.
    ASSERT_TRUE(RunUntil([&] { return typed_.load(); }));
    screen->RunTicks(36);
    EXPECT_EQ(line->drops, 0);
    EXPECT_FALSE(screen->Find("Carrier has been lost!!"));
    screen->Alt('H');
    ASSERT_TRUE(RunUntil([&] {
      return screen->Find("Carrier has been lost!!") || WindowRegistry[kMainMenuSlot] != nullptr;
    })) << screen->Text();
    EXPECT_EQ(line->drops, 1);
  } else {
    ASSERT_TRUE(RunUntil([&] { return typed_ && screen->Find("Carrier has been lost!!"); }))
        << screen->Text();
    // The call-off has dropped the line: the wait was left on the spot.
    EXPECT_LT(vt::ClockMonoTicks() - typedAt_, 18u);
    EXPECT_EQ(line->drops, 1);
  }
  if (screen->Find("Carrier has been lost!!")) screen->Alt('O');
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kMainMenuSlot] != nullptr; }));
  EXPECT_FALSE(TempDir::Exists("INFO.$$$"));
  EXPECT_FALSE(ui::Windows().Busy());
  for (int slot : {kLoginSlot, kLoginNewsSlot, kHostMainMenuSlot, kCarrierLostSlot})
    EXPECT_EQ(Slot(slot), nullptr);
}

const WaitCase kWaitCases[] = {
    // The login has waited for a question and asks the host to repeat its prompt.
    {"SilentAtConnect", "silentAt=connect",
     [](const hostsim::HostSimLine& h) {
       return h.Received().find("\033[2t") != std::string::npos;
     },
     Give::Esc},
    {"SilentAtPassword", "silentAt=password",
     [](const hostsim::HostSimLine& h) { return AtStep(h, hostsim::Step::Password); }, Give::Esc},
    {"SilentAtPasswordHangUpKey", "silentAt=password",
     [](const hostsim::HostSimLine& h) { return AtStep(h, hostsim::Step::Password); },
     Give::HangUpKey},
    {"SilentAtNews", "silentAt=news",
     [](const hostsim::HostSimLine& h) { return AtStep(h, hostsim::Step::News); }, Give::Esc},
    {"SilentAtNewsHangUpClick", "silentAt=news",
     [](const hostsim::HostSimLine& h) { return AtStep(h, hostsim::Step::News); },
     Give::HangUpClick},
    // The host main menu asks for the conference count of a host gone quiet.
    {"SilentAtMainHangUpKey", "silentAt=main",
     [](const hostsim::HostSimLine& h) {
       return h.Received().find("\033[4t") != std::string::npos;
     },
     Give::HangUpKey, true},
    {"NeverEchoes", "noEchoTries=-1",
     [](const hostsim::HostSimLine& h) { return h.Received().find("NQ NS") != std::string::npos; },
     Give::Esc},
    {"StatusUnanswered", "ignoreRequests=5",
     [](const hostsim::HostSimLine& h) {
       const auto r = h.Requests();
       return std::find(r.begin(), r.end(), "5t") != r.end();
     },
     Give::HangUpKey},
};

INSTANTIATE_TEST_SUITE_P(Faults, WaitRoad, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                           return std::string(info.param.name);
                         });

class KeptKeys : public WaitRoad {};

// Esc during a query ends the query only: the session goes on, the fields read "Unknown",
// and the keys typed before the Esc act once the wait is over, in order: the first closes
// the news viewer, the second opens the host main menu's " ~Goodbye " behind it.
TEST_F(KeptKeys, EscEndsAQueryAndTheKeyTypedMeanwhileArrivesAfterIt) {
  Call("ignoreRequests=5");
  TypeWhen(
      [](const hostsim::HostSimLine& h) {
        const auto r = h.Requests();
        return std::find(r.begin(), r.end(), "5t") != r.end();
      },
      // Into the news viewer in front: Alt+F moves to its find field, X is typed there.
      // Had X come first it would have gone to the text, not the field.
      {Key(ui::KeyAlt('F')), Key(ui::KeyOfChar('X')), Key(ui::key::kEsc)});
  LogIn();
  ASSERT_TRUE(RunUntil([&] { return typed_ && !ui::Windows().Busy(); }, 20000));
  const uint64_t left = vt::ClockMonoTicks();
  EXPECT_LT(left - typedAt_, 18u);
  screen->Run();
  ASSERT_NE(Slot(kNewsViewerSlot), nullptr);
  EXPECT_EQ(Front(), Slot(kNewsViewerSlot));
  const std::string bottom = screen->Line(screen->Display().Rows() - 2);
  EXPECT_NE(bottom.find("Find:  X"), std::string::npos) << bottom;
  EXPECT_TRUE(SerialCarrier());
  EXPECT_EQ(line->drops, 0);
  EXPECT_EQ(Slot(kCarrierLostSlot), nullptr);
  EXPECT_NE(Slot(kHostMainMenuSlot), nullptr);
  // The abandoned status query left its "Unknown" behind the full-screen viewer.
  auto* info = static_cast<SystemInfoWindow*>(Slot(kSystemInfoSlot));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Conference(), "Unknown");
}

}  // namespace

namespace {

// A host gone quiet after the password: the outcome poll's CR every 10 s would go on for
// ever; after a minute the login offers to hang up. " ~Wait " waits another minute,
// " ~Hang up " ends the call.
TEST_F(RoadTest, SilentHostAfterAMinuteOffersToHangUp) {
  Call("silentAt=news");
  LogIn();
  ASSERT_TRUE(RunUntil([&] { return host->CurrentStep() == hostsim::Step::News; }));
  const uint64_t silentFrom = vt::ClockMonoTicks();
  ASSERT_TRUE(RunUntilShown("The host has not answered for a minute.", 20000));
  EXPECT_GE(vt::ClockMonoTicks() - silentFrom, kNoAnswerTicks);
  EXPECT_EQ(Slot(kNoAnswerSlot)->Title(), "No answer");
  EXPECT_FALSE(ui::Windows().Busy());
  const uint64_t waited = vt::ClockMonoTicks();
  screen->Alt('W');
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kNoAnswerSlot] == nullptr; }));
  EXPECT_TRUE(ui::Windows().Busy());
  ASSERT_TRUE(RunUntilShown("The host has not answered for a minute.", 20000));
  EXPECT_GE(vt::ClockMonoTicks() - waited, kNoAnswerTicks);
  EXPECT_TRUE(SerialCarrier());
  screen->Alt('H');
  ASSERT_TRUE(RunUntilShown("Carrier has been lost!!"));
  EXPECT_EQ(line->drops, 1);
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([] { return WindowRegistry[kMainMenuSlot] != nullptr; }));
  EXPECT_EQ(Slot(kLoginSlot), nullptr);
}

}  // namespace
