// The chat's prompt reactions, its panes and the statistics screen's reader.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "chat/ChatReactions.h"

namespace {

using ::testing::ElementsAre;

TEST(ChatReactions, TheWhoCheckAndTheChatRequest) {
  const struct {
    uint16_t prompt;
    WhoCheckAction action;
  } who[] = {{121, WhoCheckAction::Denied}, {413, WhoCheckAction::Denied},
             {279, WhoCheckAction::Header}, {286, WhoCheckAction::Header},
             {396, WhoCheckAction::Done},   {248, WhoCheckAction::Unexpected}};
  for (const auto& c : who) EXPECT_EQ(WhoCheckReact(c.prompt), c.action) << c.prompt;

  const struct {
    uint16_t prompt;
    ChatAction action;
    bool done;
  } chat[] = {{227, ChatAction::OweCr, false},     {279, ChatAction::Drop, false},
              {286, ChatAction::Drop, false},      {248, ChatAction::Begins, true},
              {396, ChatAction::End, true},        {413, ChatAction::Sorry, true},
              {121, ChatAction::Unexpected, false}};
  for (const auto& c : chat) {
    ChatFlags flags;
    const ChatReaction r = ChatReact(c.prompt, flags);
    EXPECT_EQ(r.action, c.action) << c.prompt;
    EXPECT_EQ(r.done, c.done) << c.prompt;
  }
  // A refusal (56 nobody there, 229 the user declines) is told at the main prompt.
  for (uint16_t refusal : {56, 229}) {
    ChatFlags flags;
    EXPECT_EQ(ChatReact(refusal, flags).action, ChatAction::Denied);
    EXPECT_EQ(ChatReact(396, flags).action, ChatAction::EndDenied);
  }
}

void Feed(ChatPane& pane, const std::string& bytes) {
  for (char c : bytes) pane.Take(static_cast<uint8_t>(c));
}

TEST(ChatPane, TheFourteenthReceivedLineScrollsThePane) {
  ChatPane pane(74, false);
  for (int i = 1; i <= 13; ++i) Feed(pane, "line " + std::to_string(i) + "\r\n");
  ASSERT_EQ(pane.Rows().size(), 13u);
  EXPECT_EQ(pane.Rows().front(), "line 1");
  Feed(pane, "line 14");
  EXPECT_EQ(pane.Rows().back(), "line 13");  // shown only once complete
  Feed(pane, "\r");
  ASSERT_EQ(pane.Rows().size(), 13u);
  EXPECT_EQ(pane.Rows().front(), "line 2");
  EXPECT_EQ(pane.Rows().back(), "line 14");
}

TEST(ChatPane, TypingShowsCorrectedAndKeepsTheCaretAfterIt) {
  ChatPane pane(74, true);
  Feed(pane, "helo\bp me");
  EXPECT_THAT(pane.Rows(), ElementsAre("help me"));
  EXPECT_EQ(pane.CaretRow(), 0);
  EXPECT_EQ(pane.CaretColumn(), 7u);
  Feed(pane, "\r");
  EXPECT_THAT(pane.Rows(), ElementsAre("help me", ""));
  EXPECT_EQ(pane.CaretRow(), 1);
  EXPECT_EQ(pane.CaretColumn(), 0u);
  // After twelve lines the typing row stays the last one and the pane scrolls.
  for (int i = 0; i < 20; ++i) Feed(pane, "x\r");
  EXPECT_EQ(pane.Rows().size(), 13u);
  EXPECT_EQ(pane.CaretRow(), 12);
  Feed(pane, "\b\b");  // nothing left to erase in the new line
  EXPECT_EQ(pane.Rows().back(), "");
}

TEST(ChatPane, ALineLongerThanThePaneGoesOnInTheNextRowOfAShortPane) {
  ChatPane pane(5, false, 2);
  Feed(pane, "abcdefgh\r");
  EXPECT_THAT(pane.Rows(), ElementsAre("abcde", "fgh"));
  Feed(pane, "\x0cij\r");  // FF is not kept
  EXPECT_THAT(pane.Rows(), ElementsAre("fgh", "ij"));
}

std::vector<std::string> ReadScreen(const std::string& bytes, bool* ended = nullptr) {
  StatisticsReader reader;
  std::vector<std::string> lines;
  for (char c : bytes) {
    if (reader.Feed(static_cast<uint8_t>(c)) == StatisticsReader::Result::Line)
      lines.push_back(reader.Line());
  }
  if (ended) *ended = reader.Ended();
  return lines;
}

TEST(StatisticsReader, FramesBecomeLabelsInTheirPlaces) {
  bool ended = false;
  const auto lines = ReadScreen(
      "Statistics\r\n"
      "\x01TXT369\x02 1042\r\n"      // a 12-character label in its place
      "\x01TXT371\x02 12-18-26\r\n"  // 13 characters: the host's blank is covered
      "\x01TXT375\x02 Off\r\n"       // the expert mode's place of 20: nothing covered
      "\x01TXT374\x02 23\r\n"
      "\x01TXT377\x02 2\x08"
      "30\r\n"                     // BS removes the host's characters only
      "\x01TXT123\x02 hidden\r\n"  // a frame without a label: its line is dropped
      "\x01TXT396\x02"
      "after the end\r\n",
      &ended);
  EXPECT_TRUE(ended);
  EXPECT_THAT(lines, ElementsAre("Statistics", "Caller Num.: 1042", "Lst Date On: 12-18-26",
                                 "Expert Mode: Vantrel Off", "Page Length: 23", "Security Lv: 30"));
}

TEST(StatisticsReader, LinesEndAt79AndAtANewFrame) {
  const auto lines =
      ReadScreen(std::string(100, 'a') + "\n" + "\x01TXT384\x02 Ymodem" + "\x01TXT373\x02 57\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(79, 'a'));
  EXPECT_EQ(lines[1], std::string(21, 'a'));
  EXPECT_EQ(lines[2], "Tr/Protocol: Ymodem");
  EXPECT_EQ(lines[3], "# Times On : 57");
  const auto backspaced = ReadScreen(std::string("\x01TXT380\x02") + std::string(20, '\b') + "9\n");
  EXPECT_THAT(backspaced, ElementsAre("Bytes Avail:9"));
  // A label placed near the end of a line is cut at the width, never past it.
  const auto late = ReadScreen(std::string(70, 'b') + "\x01TXT375\x02\n");
  // (the line end that follows the full line makes an empty row, as a host's would)
  EXPECT_THAT(late, ElementsAre(std::string(70, 'b') + "Expert Mo", ""));
}

}  // namespace
