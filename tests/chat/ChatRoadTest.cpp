// Who's online, the chat menu, node chat and the statistics against the simulated host.
#include <gmock/gmock.h>

#include <algorithm>

#include "chat/Chat.h"
#include "hostlink/RoadFixture.h"
#include "hostlink/SystemInfoWindow.h"
#include "platform/ui/Keys.h"
#include "services/ListingViewer.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test presses keys on the simulated screen and then checks both ends: the window slots and
// drawn text on this side, and the lines or raw bytes the host received on the other. Start has to
// come first, because the other helpers work from the host main menu, and OpenChatMenu has to come
// before RequestChat, whose Alt-N belongs to that menu. Helpers that use ASSERT_TRUE return void,
// as the macro requires.
class ChatRoad : public RoadTest {
 protected:
  void Start(const std::string& faults = "") {
    Call(faults);
    ToHostMainMenu();
  }
  // Both halves matter: during a chat the windows are free while the host is not at its main
  // prompt, so the chat tests wait on Busy alone there and use Idle only once the chat has ended.
  bool Idle() {
    return RunUntil([&] { return !ui::Windows().Busy() && host->Prompt() == kMainPrompt; });
  }
  // The chat menu is up and has learnt that the host has internode functions.
  void OpenChatMenu() {
    Choose('O', 'I');
    ASSERT_TRUE(RunUntil([&] { return Slot(kChatMenuSlot) != nullptr; }));
    ASSERT_TRUE(Idle());
  }
  // From the chat menu to a chat window with `node`.
  void RequestChat(int node) {
    // Returns as soon as the chat window exists, before the host's answer is known. That lets the
    // accepted and the refused requests share it; each test then waits for the text it expects.
    screen->Alt('N');
    ASSERT_TRUE(RunUntil([&] { return Slot(kNodeEntrySlot) != nullptr; }));
    screen->Type(std::to_string(node));
    screen->Alt('O');
    ASSERT_TRUE(RunUntil([&] { return Slot(kChatSlot) != nullptr; }));
  }
  std::string ChatStatus() const {
    auto* info = Slot(kSystemInfoSlot);
    // Twelve cells are read and the row ends in a newline, so "Available" comes back with three
    // blanks and "Unavailable" with one. With the window closed the result is an empty string,
    // which matches neither.
    return info ? screen->Text({info->Col() + 23, info->Row() + 10, 12, 1}) : "";
  }
  size_t Count(const std::string& line) const {
    // Held in a local so that begin and end belong to the same list. Only whole lines match: "CHAT
    // 2" would not count as "CHAT".
    const auto lines = host->Lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(ChatRoad, WhoIsOnlineIsShownWithOurHeaderAndItsFileGoesWithTheViewer) {
  Start();
  Choose('O', 'O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kWhoViewerSlot) != nullptr; }));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Slot(kWhoViewerSlot)->Title(), "Active Users");
  const std::string shown = screen->Text();
  EXPECT_THAT(shown, HasSubstr(" (#)   Status                  User"));
  EXPECT_THAT(shown, HasSubstr(" ---   ---------------------   ---"));
  EXPECT_THAT(shown, HasSubstr("BUSY BEE"));
  // Read while the viewer is still open, since closing it removes the file.
  const std::string file = TempDir::Read("work/WHO.$$$");
  EXPECT_THAT(file, HasSubstr("JOHN SMITH"));
  EXPECT_THAT(file, Not(HasSubstr("\x01")));
  ui::Windows().Close(Slot(kWhoViewerSlot));
  screen->Run();
  EXPECT_FALSE(TempDir::Exists("work/WHO.$$$"));
  EXPECT_EQ(Slot(kCaptureSlotDefault), nullptr);
}

TEST_F(ChatRoad, TogglingTheChatStatusTwiceGoesBack) {
  Start();
  OpenChatMenu();
  // The menu sends WHO as it opens; AHostWithoutNetworkIsNotAskedAgain counts these lines to show
  // when the question is skipped.
  EXPECT_THAT(host->Lines(), Contains("WHO"));
  EXPECT_EQ(ChatStatus(), "Available   \n");
  screen->Alt('T');
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ChatStatus(), "Unavailable \n");
  // Contains searches everything the host has received, so it is the status read after each press
  // that shows which way that press went: U for the first, A for the second.
  EXPECT_THAT(host->Lines(), Contains("CHAT U"));
  screen->Alt('T');
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ChatStatus(), "Available   \n");
  EXPECT_THAT(host->Lines(), Contains("CHAT A"));
  EXPECT_EQ(Front(), Slot(kChatMenuSlot));
}

TEST_F(ChatRoad, AChatWithAnotherNodeBothWays) {
  Start();
  OpenChatMenu();
  RequestChat(2);
  ui::Window* chat = Slot(kChatSlot);
  EXPECT_EQ(Place(chat), "0,0 80x25");
  EXPECT_EQ(chat->Title(), "Node Chat");
  ASSERT_TRUE(RunUntilShown("*** Chat with BUSY BEE on node 2."));
  // Idle would not do here, because the host is in the chat and not at its main prompt.
  ASSERT_TRUE(RunUntil([&] { return !ui::Windows().Busy(); }));
  EXPECT_THAT(host->Lines(), Contains("CHAT 2"));
  screen->Type("hello\r");
  ASSERT_TRUE(RunUntilShown("BUSY BEE: Hello! Nice of you to call."));
  EXPECT_THAT(host->Lines(), Contains("hello"));
  // The panes as drawn: ours from row 5, the other's from row 15 (nine rows each at 25
  // rows, one between), each line after a blank column.
  std::vector<std::string> rows;
  // Twelve rows are collected, 5 to 16. "hello" is row 5, the nine empty strings are rows 6 to 14
  // (the rest of our pane and the row between), and the last two are the top of the other's pane.
  for (int r = 5; r <= 16; ++r) {
    std::string row = screen->Text({1, r, 78, 1});
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes an
    // empty string without a special case.
    rows.push_back(row.substr(0, row.find_last_not_of(" \n") + 1));
  }
  EXPECT_THAT(rows,
              ElementsAre("  hello", "", "", "", "", "", "", "", "", "",
                          "  *** Chat with BUSY BEE on node 2.  Type Q alone on a line to end. ***",
                          "  BUSY BEE: Hello! Nice of you to call."));
  // Typed with backspaces: they reach the host, and the pane shows the line corrected.
  screen->Type("helo");
  // Removes the "o" of "helo", so "p me" completes "help me". The pane holds seven characters
  // while the host gets every key, the backspace included.
  screen->Key(ui::key::kBackspace);
  screen->Type("p me");
  int col = 0, row = 0;
  screen->Run();
  ASSERT_TRUE(screen->Find("help me", &col, &row)) << screen->Text();
  int caretCol = 0, caretRow = 0;
  ASSERT_TRUE(chat->CursorWanted(caretCol, caretRow));
  // The caret stands just behind the text: seven characters starting at col end at col + 6.
  EXPECT_EQ(caretCol, col + 7);
  EXPECT_EQ(caretRow, row);
  screen->Type("\r");
  ASSERT_TRUE(RunUntilShown("BUSY BEE: You said: help me"));
  EXPECT_THAT(host->Received(), HasSubstr("helo\bp me\r"));
  // The other user leaves: the host's prompt ends the chat.
  screen->Type("bye\r");
  // The window has to be gone first; from then on Idle applies again, as the host returns to its
  // main prompt.
  ASSERT_TRUE(RunUntil([&] { return Slot(kChatSlot) == nullptr; }));
  ASSERT_TRUE(Idle());
}

TEST_F(ChatRoad, ExitChatEndsItAtTheHost) {
  Start();
  OpenChatMenu();
  RequestChat(2);
  ASSERT_TRUE(RunUntilShown("*** Chat with BUSY BEE on node 2."));
  ASSERT_TRUE(RunUntil([&] { return !ui::Windows().Busy(); }));
  screen->Alt('E');
  ASSERT_TRUE(RunUntil([&] { return Slot(kChatSlot) == nullptr; }));
  ASSERT_TRUE(Idle());
  // The same Q that the host's greeting names for ending a chat, sent here by the button and not
  // typed by the user.
  EXPECT_THAT(host->Lines(), Contains("Q"));
  EXPECT_EQ(Slot(kChatMenuSlot), Front());
}

TEST_F(ChatRoad, ARefusedRequestSaysRequestFailed) {
  Start();
  OpenChatMenu();
  for (int node : {4, 3, 9}) {  // refuses, nobody there, no such node
    SCOPED_TRACE(node);
    RequestChat(node);
    ASSERT_TRUE(RunUntilShown("Your request has been denied.  That user"));
    EXPECT_TRUE(screen->Find("Request Failed"));
    EXPECT_THAT(host->Lines(), Contains("CHAT " + std::to_string(node)));
    screen->Alt('O');
    // Ok takes the chat window away and the host returns to its prompt, which leaves the chat menu
    // ready for the next Alt-N in the loop.
    ASSERT_TRUE(RunUntil([&] { return Slot(kChatSlot) == nullptr; }));
    ASSERT_TRUE(Idle());
  }
}

TEST_F(ChatRoad, AHostWithoutNetworkIsNotAskedAgain) {
  Start("noNetwork=1");
  // OpenChatMenu is not used, because here the menu's place is taken by a message whose Ok closes
  // it.
  Choose('O', 'I');
  ASSERT_TRUE(RunUntilShown("This system doesn't support internode"));
  EXPECT_TRUE(screen->Find("Not available!"));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kChatMenuSlot) == nullptr; }));
  EXPECT_TRUE(HostSession.chatDenied);
  // Counted after the first refusal, so an unchanged number at the second attempt shows that the
  // answer came from the remembered denial and not from the host.
  const size_t asked = Count("WHO");
  Choose('O', 'I');
  ASSERT_TRUE(RunUntilShown("Request Failed"));
  EXPECT_EQ(Count("WHO"), asked);
  EXPECT_EQ(Slot(kChatMenuSlot), nullptr);
  // Who's online says the same in its listing.
  screen->Alt('O');
  screen->Run();
  Choose('O', 'O');
  ASSERT_TRUE(RunUntilShown("There is no network available on this system."));
}

TEST_F(ChatRoad, ReadStatistics) {
  Start();
  Choose('O', 'V');
  ASSERT_TRUE(RunUntil([&] { return Slot(kStatisticsSlot) != nullptr; }));
  ui::Window* stats = Slot(kStatisticsSlot);
  EXPECT_EQ(stats->Title(), "User Statistics");
  EXPECT_EQ(Place(stats), "25,4 30x16");
  const std::string shown = Shown(stats);
  for (const char* line : {"Caller Num.: 1042", "Lst Date On: 12-18-26", "Expert Mode: Vantrel",
                           "Security Lv: ", "Tr/Protocol: Ymodem"}) {
    EXPECT_THAT(shown, HasSubstr(line));
  }
  EXPECT_THAT(TempDir::Read("work/STAT.$$$"), Not(HasSubstr("\x01")));
  EXPECT_THAT(host->Lines(), Contains("V"));
  // The fetch must be over before the bytes are measured, or its own traffic would be taken for
  // the window's.
  ASSERT_TRUE(Idle());
  // The window keeps the host awake while it is read.
  const size_t before = host->Received().size();
  screen->RunTicks(40);
  // Only what arrived after the mark is searched. Forty ticks are a little over two seconds at 18
  // ticks a second.
  EXPECT_NE(host->Received().substr(before).find('\xFF'), std::string::npos);
}

TEST_F(ChatRoad, StatisticsWithoutTheHostsPromptEndAfterASilence) {
  Start("statisticsNoPrompt=1");
  Choose('O', 'V');
  ASSERT_TRUE(RunUntil([&] { return Slot(kStatisticsSlot) != nullptr; }));
  // The file keeps what had arrived, down to the protocol line, and the note about the silence is
  // added to it, so a reader can tell a cut listing from a complete one.
  const std::string file = TempDir::Read("work/STAT.$$$");
  EXPECT_THAT(file, HasSubstr("Tr/Protocol: Ymodem"));
  EXPECT_THAT(file, HasSubstr("--- The host stopped; the rest is missing. ---"));
  EXPECT_FALSE(ui::Windows().Busy());
}

}  // namespace
