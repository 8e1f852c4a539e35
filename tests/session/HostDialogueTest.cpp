// The dialogue engine against a host played on the far end of a memory line pair, under
// the stepped test clock: the silence policy every bounded dialogue shares, and the table
// that answers the common prompts and hands the rest to the window.
#include "session/HostDialogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/ui/TestScreen.h"
#include "serial/Serial.h"
#include "services/Configuration.h"
#include "services/Openers.h"
#include "session/HostLink.h"
#include "session/HostPrompts.h"
#include "support/PlayedHost.h"
#include "support/ProgramReset.h"

namespace {

std::vector<ui::Window*> offers;
std::vector<ui::Window*> sorries;

size_t Requests(const std::string& sent) {
  size_t n = 0;
  for (size_t at = sent.find("\033[2t"); at != std::string::npos; at = sent.find("\033[2t", at + 1))
    ++n;
  return n;
}

std::string Frame(int number, const std::string& text = "") {
  std::string f = "\x01TXT" + std::to_string(number);
  if (!text.empty()) f += "\x03" + text;
  return f + "\x02";
}

class DialogueWindow : public ui::Window {
 public:
  explicit DialogueWindow(DialogueSpec spec)
      : ui::Window(0, 0, 40, 8, "Dialogue", ui::kBorder), dialogue(this, std::move(spec)) {}
  bool HandleEvent(const ui::Event& ev) override {
    const bool own = dialogue.HandleEvent(
        ev, [] {},
        [this](int number, const std::string& text) {
          heard.emplace_back(number, text);
          if (discards) HostDiscardInput();  // as a command typed in reply does
          return next;
        });
    return own || ui::Window::HandleEvent(ev);
  }
  HostDialogue dialogue;
  std::vector<std::pair<int, std::string>> heard;
  PollNext next = PollNext::Go;
  bool discards = false;
};

class HostDialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_unique<ui::TestScreen>();
    ProgramReset(TestTime::Stepped, 1000);
    Openers.noAnswerOfferOpen = [](ui::Window* asker) { offers.push_back(asker); };
    Openers.sorryNoticeOpen = [](ui::Window* asker) { sorries.push_back(asker); };
    offers.clear();
    sorries.clear();
    pair = vt::MemoryLinePair::Create();
    pair.far->SetDcd(true);
    pair.far->SetCts(true);
    vt::LineUseDevice(pair.device);
    Config.useCtsRts = 1;
    SerialOpen(4, 0x3F8, 9600, 8);
    ASSERT_TRUE(Eventually([] { return SerialCarrier(); }));
  }
  void TearDown() override {
    host.reset();
    screen.reset();
    SerialClose();
    vt::LineUseDevice(nullptr);
    ProgramRestore();
  }
  // A host that answers what the program sent so far (nothing: a silent one).
  void Play(PlayedHost::React react) {
    host = std::make_unique<PlayedHost>(pair.far);
    host->Start(std::move(react));
  }
  DialogueWindow* Open(DialogueSpec spec = {}) {
    auto* w = screen->Windows().Open<DialogueWindow>(std::move(spec));
    w->dialogue.Begin();
    return w;
  }
  size_t Asked() { return Requests(host->Received()); }

  std::unique_ptr<ui::TestScreen> screen;
  vt::MemoryLinePair pair;
  std::unique_ptr<PlayedHost> host;
};

const PlayedHost::React kSilent = [](const std::string&, size_t) { return std::string(); };

TEST_F(HostDialogueTest, ASilentHostIsAskedEveryFiveSecondsAndOfferedAfterAMinute) {
  Play(kSilent);
  DialogueWindow* w = Open();
  EXPECT_TRUE(screen->Windows().Busy());
  screen->RunTicks(kFiveSecondsTicks);
  EXPECT_EQ(Asked(), 0u);
  screen->RunTicks(5);
  EXPECT_EQ(Asked(), 1u);
  // The twelfth silent period is the minute: no request, the offer instead.
  screen->RunTicks(10 * (kFiveSecondsTicks + 1));
  EXPECT_EQ(Asked(), 11u);
  EXPECT_TRUE(offers.empty());
  screen->RunTicks(kFiveSecondsTicks + 5);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0], w);
  EXPECT_FALSE(w->dialogue.Running());
  EXPECT_FALSE(screen->Windows().Busy());
  screen->RunTicks(600);
  EXPECT_EQ(Asked(), 11u);
  // " ~Wait ": the offer's close starts another minute.
  w->Post(kNoAnswerClosedEvent);
  screen->RunTicks(12 * (kFiveSecondsTicks + 1) + 5);
  EXPECT_EQ(Asked(), 22u);
  EXPECT_EQ(offers.size(), 2u);
}

// Any byte, a frame or not, starts the minute afresh.
TEST_F(HostDialogueTest, AByteFromTheHostStartsTheMinuteAfresh) {
  std::atomic<bool> answered{false};
  Play([&answered](const std::string& all, size_t) {
    const bool tenth = Requests(all) == 10 && all.ends_with(kRequestPrompt);
    if (!tenth || answered) return std::string();
    answered = true;
    return std::string("x\r\n");
  });
  DialogueWindow* w = Open();
  // Counted from the answer, not from the start: the first period's phase is not ours.
  for (int i = 0; i < 12 * (kFiveSecondsTicks + 1) && !answered; ++i) screen->RunTicks(1);
  ASSERT_TRUE(answered);
  screen->RunTicks(11 * (kFiveSecondsTicks + 1) + 5);
  EXPECT_TRUE(offers.empty());
  EXPECT_EQ(Asked(), 21u);
  screen->RunTicks(kFiveSecondsTicks + 1);
  EXPECT_EQ(offers.size(), 1u);
  EXPECT_TRUE(w->heard.empty());  // text without a frame is no prompt
}

TEST_F(HostDialogueTest, ANoteGiveUpRunsTheWindowsNoteInsteadOfTheOffer) {
  Play(kSilent);
  int notes = 0;
  DialogueSpec spec;
  spec.giveUp = DialogueGiveUp::Note;
  spec.onGiveUp = [&] { ++notes; };
  DialogueWindow* w = Open(spec);
  screen->RunTicks(13 * (kFiveSecondsTicks + 1));
  EXPECT_EQ(notes, 1);
  EXPECT_TRUE(offers.empty());
  EXPECT_EQ(Asked(), 11u);
  EXPECT_FALSE(w->dialogue.Running());
  EXPECT_FALSE(screen->Windows().Busy());
}

TEST_F(HostDialogueTest, WithoutTheWatchASilentHostIsNeverAsked) {
  Play(kSilent);
  DialogueWindow* w = Open();
  w->dialogue.watchSilence = false;
  screen->RunTicks(14 * (kFiveSecondsTicks + 1));
  EXPECT_EQ(Asked(), 0u);
  EXPECT_TRUE(offers.empty());
  EXPECT_TRUE(w->dialogue.Running());
}

TEST_F(HostDialogueTest, TheCarrierLostEndsTheDialogue) {
  Play(kSilent);
  DialogueWindow* w = Open();
  pair.far->SetDcd(false);
  ASSERT_TRUE(Eventually([] { return !SerialCarrier(); }));
  screen->RunTicks(3);
  EXPECT_FALSE(w->dialogue.Running());
  EXPECT_FALSE(screen->Windows().Busy());
}

// The bare-CR prompt is answered by default; the window's list overrides the defaults;
// Sorry and Finish end the dialogue; anything else reaches the window with its text.
TEST_F(HostDialogueTest, TheTableAnswersTheCommonPromptsAndHandsTheRestOn) {
  struct Case {
    const char* name;
    std::vector<DialoguePrompt> prompts;
    std::string frame;
    std::string sent;  // after the frame
    std::vector<std::pair<int, std::string>> heard;
    bool running;
    size_t sorries;
  };
  const Case cases[] = {
      {"default CR", {}, Frame(kEnterPrompt), "\r", {}, true, 0},
      {"default more", {}, Frame(kMorePrompt), std::string(256, '\b') + "N\r", {}, true, 0},
      {"non-stop more",
       {{kMorePrompt, DialogueStep::AnswerMoreNonStop}},
       Frame(kMorePrompt),
       std::string(256, '\b') + "NS\r",
       {},
       true,
       0},
      {"own prompt", {}, Frame(777, "hello"), "", {{777, "hello"}}, true, 0},
      {"listed for the window",
       {{kEnterPrompt, DialogueStep::Window}},
       Frame(kEnterPrompt),
       "",
       {{kEnterPrompt, ""}},
       true,
       0},
      {"sorry", {{kRefusedPrompt, DialogueStep::Sorry}}, Frame(kRefusedPrompt), "", {}, false, 1},
      {"finish", {{kMainPrompt, DialogueStep::Finish}}, Frame(kMainPrompt), "", {}, false, 0},
  };
  // The host echoes what is typed, as the typing of an answer awaits.
  Play([](const std::string& all, size_t fresh) {
    const std::string now = all.substr(all.size() - fresh);
    return now.find_first_of("NS") == std::string::npos ? std::string()
                                                        : now.substr(now.find_first_of("NS"));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sorries.clear();
    DialogueSpec spec;
    spec.prompts = c.prompts;
    DialogueWindow* w = Open(spec);
    screen->RunTicks(2);
    const size_t before = host->Received().size();
    pair.far->Write("noise\r\n" + c.frame);
    screen->RunTicks(3);
    EXPECT_EQ(host->Received().substr(before), c.sent);
    EXPECT_EQ(w->heard, c.heard);
    EXPECT_EQ(w->dialogue.Running(), c.running);
    EXPECT_EQ(sorries.size(), c.sorries);
    if (!c.sorries) {
      EXPECT_EQ(screen->Windows().Busy(), c.running);
    }
    w->Close();
    screen->Run();
    SetBusyPointer(false);
  }
}

// A reply that discards what waits on the line spares the rest of a block taken whole;
// read byte by byte, what follows the frame is still on the line, and is gone.
TEST_F(HostDialogueTest, AWholeBlockIsActedOnDespiteADiscardingReply) {
  Play(kSilent);
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole);
    DialogueSpec spec;
    spec.wholeBlocks = whole;
    DialogueWindow* w = Open(spec);
    w->discards = true;
    w->next = PollNext::Fresh;
    screen->RunTicks(2);
    pair.far->Write(Frame(777) + Frame(778));
    ASSERT_TRUE(Eventually([] { return SerialRxPending() >= 16; }));
    screen->RunTicks(3);
    const std::vector<std::pair<int, std::string>> both = {{777, ""}, {778, ""}};
    const std::vector<std::pair<int, std::string>> first = {{777, ""}};
    EXPECT_EQ(w->heard, whole ? both : first);
    w->Close();
    screen->Run();
  }
}

// Hold: the window has the line; nothing is polled or asked until Begin resumes.
TEST_F(HostDialogueTest, AHeldDialogueWaitsForBeginAndKeepsTheBusyPointer) {
  Play(kSilent);
  DialogueWindow* w = Open();
  w->next = PollNext::Hold;
  screen->RunTicks(2);
  pair.far->Write(Frame(777));
  screen->RunTicks(2 * kFiveSecondsTicks);
  EXPECT_EQ(w->heard.size(), 1u);
  EXPECT_EQ(Asked(), 0u);
  EXPECT_TRUE(w->dialogue.Running());
  EXPECT_TRUE(screen->Windows().Busy());
  w->next = PollNext::Go;
  w->dialogue.Begin();
  pair.far->Write(Frame(778));
  screen->RunTicks(kFiveSecondsTicks + 5);
  EXPECT_EQ(w->heard.size(), 2u);
  EXPECT_EQ(Asked(), 1u);
}

}  // namespace
