// The script questionnaires against the simulated host: choosing a script from the
// list, its introduction, each question with a required answer, and the host's
// refusals.
#include "support/TempDir.h"
#include "users/UsersRoadFixture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ScriptRoad : public UsersRoad {
 protected:
  // The selection window with the host's list shown.
  ui::Window* OpenSelection(std::shared_ptr<hostsim::BbsData> data = nullptr) {
    Start(data);
    Pick('O', 'S');
    EXPECT_TRUE(Settled(kScriptSelectionSlot));
    return Slot(kScriptSelectionSlot);
  }
  // Types a response and presses "~Ok"; the next text has come when the busy pointer is off.
  void Answer(const std::string& text) {
    screen->Type(text);
    screen->Alt('O');
    ASSERT_TRUE(RunUntil([&] { return !ui::Windows().Busy(); }));
  }
  std::vector<std::string> LinesFrom(const std::string& first) {
    std::vector<std::string> lines = host->Lines();
    auto at = std::find(lines.begin(), lines.end(), first);
    return std::vector<std::string>(at, lines.end());
  }
};

TEST_F(ScriptRoad, FillOutAScriptWithARequiredAnswer) {
  ui::Window* selection = OpenSelection();
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(Place(selection), "0,0 80x25");
  EXPECT_EQ(selection->HelpTopic(), 31);
  // The list as the host sent it, from the text area's first row.
  EXPECT_EQ(At(selection, "Scripts available:"), "2,2");
  EXPECT_TRUE(screen->Find("  1  New user questionnaire"));
  EXPECT_EQ(At(selection, "Script to process: "), "2,21");
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kScriptNumberPrompt; }));
  // "~Ok" with no number leaves the window open; a click on "Script" puts nothing in,
  // a click on the number puts it in the field.
  screen->Alt('O');
  screen->Run();
  EXPECT_EQ(Slot(kScriptSelectionSlot), selection);
  ClickOn("Scripts available:");
  ClickOn("  1  New user", 2);
  EXPECT_EQ(screen->Text({selection->Col() + 21, selection->Row() + 21, 5, 1}), "1    \n");
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kVerifyScriptSlot) && !ui::Windows().Busy(); }));
  ui::Window* verify = Slot(kVerifyScriptSlot);
  EXPECT_EQ(Place(verify), "0,4 80x16");
  EXPECT_EQ(At(verify, "Script 1: New user questionnaire"), "2,2");
  EXPECT_EQ(At(verify, "Fill out this script?"), "31,9");
  screen->Alt('Y');
  ASSERT_TRUE(RunUntil([&] { return Slot(kProcessScriptSlot) && !ui::Windows().Busy(); }));
  ui::Window* process = Slot(kProcessScriptSlot);
  EXPECT_EQ(Place(process), "0,4 80x16");
  // Each question from the text's first cell: no echo left in front of it.
  EXPECT_EQ(At(process, "Where did you hear about this board?"), "2,2");
  ASSERT_NO_FATAL_FAILURE(Answer("a friend"));
  EXPECT_EQ(At(process, "Which modem do you use?"), "2,2");
  // No response: the host insists, the question comes again with the notice.
  ASSERT_NO_FATAL_FAILURE(Answer(""));
  ASSERT_TRUE(RunUntilShown("A response is required to this question!"));
  EXPECT_TRUE(screen->Find("Response Required"));
  EXPECT_EQ(At(process, "Which modem do you use?"), "2,2");
  screen->Alt('O');  // the notice
  screen->Run();
  EXPECT_EQ(Front(), process);
  ASSERT_NO_FATAL_FAILURE(Answer("V.34"));
  EXPECT_EQ(At(process, "What would you like to see here?"), "2,2");
  // Esc before the end keeps the window: the host waits for the last answer.
  screen->Key(ui::key::kEsc);
  screen->Run();
  EXPECT_EQ(Slot(kProcessScriptSlot), process);
  ASSERT_NO_FATAL_FAILURE(Answer("More doors"));
  ASSERT_TRUE(RunUntilShown("Returning to the main command prompt."));
  EXPECT_TRUE(screen->Find("Script Completed and Saved"));
  EXPECT_EQ(At(process, "Thank you.  Your answers have been saved."), "2,2");
  EXPECT_EQ(host->Prompt(), kMainPrompt);
  screen->Alt('O');  // the notice; its acknowledgement closes the window
  ASSERT_TRUE(RunUntil([&] { return Slot(kProcessScriptSlot) == nullptr; }));
  // The CR that answers the main prompt once the window is gone.
  ASSERT_TRUE(RunUntil([&] { return LinesFrom("S").size() == 8; }));
  EXPECT_THAT(LinesFrom("S"), ElementsAre("S", "1", "Y", "a friend", "", "V.34", "More doors", ""));
  ASSERT_TRUE(AtMainPrompt());
  EXPECT_EQ(Front(), Slot(kHostMainMenuSlot));
}

TEST_F(ScriptRoad, ANumberTheHostDoesNotKnow) {
  ui::Window* selection = OpenSelection();
  ASSERT_NE(selection, nullptr);
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kScriptNumberPrompt; }));
  screen->Type("99");
  screen->Alt('O');
  ASSERT_TRUE(RunUntilShown("The specified script does not exist."));
  EXPECT_TRUE(screen->Find("Script Not Available"));
  screen->Alt('O');  // the notice: the verification closes and answers the host
  ASSERT_TRUE(RunUntil([&] { return Slot(kVerifyScriptSlot) == nullptr; }));
  EXPECT_EQ(Slot(kProcessScriptSlot), nullptr);
  ASSERT_TRUE(RunUntil([&] { return LinesFrom("S").size() == 3; }));
  EXPECT_THAT(LinesFrom("S"), ElementsAre("S", "99", ""));
  ASSERT_TRUE(AtMainPrompt());
}

TEST_F(ScriptRoad, DecliningTheScriptAnswersTheHost) {
  ASSERT_NE(OpenSelection(), nullptr);
  screen->Type("2");
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kVerifyScriptSlot) && !ui::Windows().Busy(); }));
  EXPECT_TRUE(screen->Find("Script 2: Survey on file areas"));
  screen->Alt('N');
  ASSERT_TRUE(RunUntil([&] { return Slot(kVerifyScriptSlot) == nullptr; }));
  EXPECT_EQ(Slot(kProcessScriptSlot), nullptr);
  ASSERT_TRUE(RunUntil([&] { return LinesFrom("S").size() == 3; }));
  EXPECT_THAT(LinesFrom("S"), ElementsAre("S", "2", ""));
  ASSERT_TRUE(AtMainPrompt());
}

struct Refusal {
  bool lowLevel;
  bool noScripts;
  const char* line;
};

class ScriptRefusal : public ScriptRoad, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ScriptRefusal, ShowsItsNoticeAndTheListStaysEmpty) {
  auto data = Board();
  if (GetParam().lowLevel) DemoUser(*data).security = 10;
  if (GetParam().noScripts) data->scripts.clear();
  Start(data);
  Pick('O', 'S');
  ASSERT_TRUE(RunUntilShown(GetParam().line));
  EXPECT_TRUE(screen->Find("Option Not Available"));
  EXPECT_FALSE(screen->Find("Scripts available:"));
  screen->Alt('O');  // the notice; the selection closes with it
  ASSERT_TRUE(RunUntil([&] { return Slot(kScriptSelectionSlot) == nullptr; }));
  ASSERT_TRUE(AtMainPrompt());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptRefusal,
                         ::testing::Values(Refusal{true, false, "in this conference."},
                                           Refusal{false, true,
                                                   "No scripts available in this conference."}));

TEST_F(ScriptRoad, ASilentHostIsOfferedToHangUpAfterAMinute) {
  Start(nullptr, "silentAt=command");
  Pick('O', 'S');
  ASSERT_TRUE(RunUntilShown("The host has not answered for a minute.", 30000));
  EXPECT_FALSE(ui::Windows().Busy());
  // " ~Wait " reads on; Cancel then closes the selection.
  screen->Alt('W');
  ASSERT_TRUE(RunUntil([&] { return ui::Windows().Busy(); }));
  ASSERT_TRUE(RunUntilShown("The host has not answered for a minute.", 30000));
  screen->Alt('H');  // " ~Hang up ": the carrier-lost road
  ASSERT_TRUE(RunUntilShown("Carrier has been lost!!"));
  ASSERT_NO_FATAL_FAILURE(OkToMainMenu());
  EXPECT_EQ(Slot(kScriptSelectionSlot), nullptr);
}

}  // namespace
