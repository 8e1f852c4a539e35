// The host's messages: the read command's selections, the header block, the reading
// prompt, the quick scan, and writing (enter, reply, comment) through its line editor.
#include <gtest/gtest.h>

#include "SimFixture.h"

namespace hostsim {
namespace {

const std::string kRepeat = "\033[2t\b\b\b\b";

// "conference:number" of every message the host shows for a read command, continuing
// with Enter at each reading prompt until the host says there are no more.
std::string ReadAll(Sim& sim, const std::string& command) {
  std::string out = sim.Command(command), shown;
  for (int guard = 0; guard < 50; ++guard) {
    for (size_t at = out.find("\x01MSG"); at != std::string::npos;
         at = out.find("\x01MSG", at + 1)) {
      size_t line = out.find("\r\n", at) + 2;
      std::string number = out.substr(line, out.find(' ', line) - line);
      shown += (shown.empty() ? "" : " ") + number;
    }
    if (out.find(FrameOf(425)) != std::string::npos) return shown;
    if (sim.host.Prompt() != 197 && sim.host.Prompt() != 196) return shown + " (stopped)";
    out = sim.Send("\r");
  }
  return shown + " (endless)";
}

struct ReadCase {
  const char* command;
  const char* numbers;
};

TEST(HostSimMessages, ReadSelections) {
  const ReadCase cases[] = {
      {"R S", "1 2 3 4"},
      {"R A S", "1 2 3 4 1 2 3 10 11 12 1 2"},
      {"R L", "4 3 2 1"},
      {"R 2-3", "2 3"},
      {"R 3-", "3 2 1"},
      {"R 3+", "3 4"},
      {"R A S Y", "2 4 3"},
      {"R A S F", "3 11"},
      {"R A S USER JOHN SMITH", "2 1 2 10 11"},
      {"R A S TS SORTER 1+", "1 2 10"},
      {"R A S TS modem settings 1+", "1 2"},
      {"R A S TS NOWHERE 1+", ""},
  };
  for (auto& c : cases) {
    Sim sim;
    sim.LogIn();
    EXPECT_EQ(ReadAll(sim, c.command), c.numbers) << c.command;
    EXPECT_EQ(sim.host.Prompt(), 396) << c.command;
  }
}

// New messages are those not read in this call; a private message shows to its sender
// and receiver only.
TEST(HostSimMessages, NewMeansUnreadAndPrivateStaysPrivate) {
  Sim sim;
  sim.LogIn();
  EXPECT_EQ(ReadAll(sim, "R S"), "1 2 3 4");
  EXPECT_EQ(ReadAll(sim, "R S"), "");
  Sim john;
  john.LogIn("JOHN SMITH", "SECRET");
  EXPECT_EQ(ReadAll(john, "R S"), "1 2 3");
}

TEST(HostSimMessages, HeaderBlockAndConferenceName) {
  Sim sim;
  sim.LogIn();
  std::string out = sim.Command("R S");
  EXPECT_NE(out.find(FrameOf(397) + "Main Board\r\n\x01MSG01-15-95 09:30\r\n1 of 4\r\nALL\r\n"
                                    "None\r\nSYSOP\r\nNo\r\nWelcome to the demo board\r\n"
                                    "Public\r\nHello and welcome!"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("-- Sysop\r\n" + FrameOf(197)), std::string::npos);
  // The next message is for the caller; the conference is not named again.
  out = sim.Send("\r");
  EXPECT_EQ(out.find(FrameOf(397)), std::string::npos);
  EXPECT_NE(out.find("\x01MSG01-16-95 18:02\r\n2 of 4\r\nDEMO USER\r\nNone\r\nJOHN SMITH\r\nNo\r\n"
                     "Hi there\r\nPublic, for you\r\n"),
            std::string::npos);
  // Read again, it shows as read by its receiver.
  out = sim.Send("/\r");
  EXPECT_NE(out.find("JOHN SMITH\r\nYes\r\n"), std::string::npos);
}

TEST(HostSimMessages, ReadingPromptMovesAndQuits) {
  Sim sim;
  sim.LogIn();
  sim.Command("R A 2+");
  auto shown = [](const std::string& out) {
    size_t at = out.find("\x01MSG");
    if (at == std::string::npos) return std::string("none");
    size_t line = out.find("\r\n", at) + 2;
    return out.substr(line, out.find("\r\n", line) - line);
  };
  EXPECT_EQ(shown(sim.Send("+\r")), "3 of 4");
  EXPECT_EQ(shown(sim.Send("-\r")), "2 of 4");
  EXPECT_EQ(shown(sim.Send("/\r")), "2 of 4");
  std::string jumped = sim.Send("JUMP\r");
  EXPECT_EQ(shown(jumped), "2 of 3");
  EXPECT_NE(jumped.find(FrameOf(397) + "Support\r\n"), std::string::npos);
  EXPECT_EQ(shown(sim.Send("-\r")), "4 of 4");  // back across the conferences
  sim.Send("Q\r");
  EXPECT_EQ(sim.host.Prompt(), 396);
  sim.Command("R 1-2");
  EXPECT_EQ(shown(sim.Send("-\r")), "none");  // before the first: no more messages
  EXPECT_EQ(sim.host.Prompt(), 396);
  sim.Command("R L");
  EXPECT_EQ(shown(sim.Send("+\r")), "none");  // forwards from the highest
  sim.Command("R L");
  EXPECT_EQ(shown(sim.Send("-\r")), "3 of 4");  // backwards is onwards here
  sim.Send("Q\r");
  EXPECT_EQ(sim.host.Prompt(), 396);
}

// R alone asks for the numbers with the conference's range in the frame; Enter goes back.
TEST(HostSimMessages, RangeQuestion) {
  Sim sim;
  sim.LogIn();
  EXPECT_NE(sim.Command("R").find(FrameOf(584, "1-4")), std::string::npos);
  EXPECT_NE(sim.Send("\r").find(FrameOf(396)), std::string::npos);
  sim.Command("R");
  EXPECT_NE(sim.Send("4\r").find("\x01MSG01-18-95"), std::string::npos);
}

TEST(HostSimMessages, QuickScanListsHeaders) {
  Sim sim;
  sim.LogIn();
  std::string out = sim.Command("R A S Y Q");
  EXPECT_NE(out.find(FrameOf(397) + "Main Board\r\n"
                                    "    2  01-16-95  JOHN SMITH      DEMO USER       "
                                    "Hi there\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(FrameOf(397) + "Support\r\n    3  02-03-95  SYSOP"), std::string::npos);
  EXPECT_EQ(out.find("\x01MSG"), std::string::npos);
  EXPECT_NE(out.find(FrameOf(584, "1-4")), std::string::npos);
  EXPECT_NE(sim.Send("\r").find(FrameOf(396)), std::string::npos);
  // Nothing selected: the range question straight away.
  out = sim.Command("R Q TS NOWHERE 1+");
  EXPECT_EQ(out.find("Msg"), std::string::npos);
  EXPECT_NE(out.find(FrameOf(584, "1-4")), std::string::npos);
}

// A long message pages with the host's "more" question.
TEST(HostSimMessages, LongMessagePages) {
  auto data = std::make_shared<BbsData>(*ShippedData());
  data->pageLength = 3;
  Sim sim({}, data);
  sim.LogIn();
  std::string out = sim.Command("R 1");
  EXPECT_NE(out.find(FrameOf(196)), std::string::npos);
  EXPECT_EQ(out.find(FrameOf(197)), std::string::npos);
  out = sim.Send("\r");
  while (sim.host.Prompt() == 196) out += sim.Send("\r");
  EXPECT_NE(out.find("-- Sysop\r\n" + FrameOf(197)), std::string::npos);
}

// Goes from "Enter your text." to the editor's command prompt and uploads lines.
std::string UploadText(Sim& sim, const std::vector<std::string>& lines) {
  std::string out = sim.Send("\r");  // an empty first line ends the typed text
  EXPECT_NE(out.find("(A)bort"), std::string::npos) << out;
  EXPECT_EQ(sim.host.Prompt(), HostSim::kEditorPrompt);
  sim.Send("U\r");
  for (const std::string& l : lines) sim.Send(l + "\r");
  return sim.Send("\r");
}

TEST(HostSimMessages, EnterSaveAndReadBack) {
  Sim sim;
  sim.LogIn();
  EXPECT_NE(sim.Command("E").find(FrameOf(199)), std::string::npos);
  EXPECT_NE(sim.Command("JOHN SMITH").find(FrameOf(200)), std::string::npos);
  EXPECT_NE(sim.Command("Two paragraphs").find(FrameOf(194)), std::string::npos);
  EXPECT_NE(sim.Command("N").find(FrameOf(498)), std::string::npos);
  std::string out = sim.Command("N");
  EXPECT_NE(out.find("Enter your text."), std::string::npos);
  // The host editor answers the prompt request with its own prompt, which is not framed.
  EXPECT_NE(
      UploadText(sim, {"The first paragraph, with a line that goes on ", " ", "The second one. "})
          .find("(A)bort"),
      std::string::npos);
  out = sim.Send(kRepeat);
  EXPECT_NE(out.find("(A)bort, (C)ontinue, (L)ist, (S)ave, (U)pload? "), std::string::npos);
  EXPECT_EQ(out.find("\x01TXT"), std::string::npos);
  out = sim.Send("S\r");
  EXPECT_NE(out.find("Saving message 5...\r\n" + FrameOf(396)), std::string::npos);
  const BbsMessage& saved = sim.host.Messages().back();
  EXPECT_EQ(saved.to, "JOHN SMITH");
  EXPECT_EQ(saved.from, "DEMO USER");
  out = sim.Command("R 5");
  EXPECT_NE(out.find("\x01MSG01-01-96 12:00\r\n5 of 5\r\nJOHN SMITH\r\nNone\r\nDEMO USER\r\nNo\r\n"
                     "Two paragraphs\r\nPublic\r\n"
                     "The first paragraph, with a line that goes on\r\n\r\n"
                     "The second one.\r\n" +
                     FrameOf(197)),
            std::string::npos)
      << out;
  // At the main prompt the prompt request gives a frame, no editor prompt.
  sim.Send("Q\r");
  EXPECT_NE(sim.Send(kRepeat).find(FrameOf(396)), std::string::npos);
}

TEST(HostSimMessages, RecipientAndSecurityQuestions) {
  Sim sim;
  sim.LogIn();
  sim.Command("E");
  EXPECT_NE(sim.Command("NOBODY HERE").find(FrameOf(610)), std::string::npos);
  EXPECT_NE(sim.Command("R").find(FrameOf(199)), std::string::npos);
  sim.Command("");  // Enter: to ALL
  sim.Command("For everyone");
  // Receiver only is no choice for a message to ALL.
  EXPECT_NE(sim.Command("R").find(FrameOf(194)), std::string::npos);
  EXPECT_NE(sim.Command("G").find(FrameOf(15)), std::string::npos);
  EXPECT_NE(sim.Command("Y").find(FrameOf(21)), std::string::npos);
  EXPECT_NE(sim.Send("OPEN\r").find(FrameOf(498)), std::string::npos);
  sim.Command("N");
  UploadText(sim, {"Hello all."});
  sim.Send("S\r");
  EXPECT_EQ(sim.host.Messages().back().to, "ALL");
  EXPECT_EQ(sim.host.Messages().back().security, 'G');
  EXPECT_EQ(sim.host.Messages().back().password, "OPEN");
  // An empty subject leaves message entry.
  sim.Command("E");
  sim.Command("SYSOP");
  EXPECT_NE(sim.Command("").find(FrameOf(396)), std::string::npos);
}

// A reply from the reader: the subject question with Enter keeping the old one, the echo
// question in a conference that sends its mail on, and the reading prompt at the end.
TEST(HostSimMessages, ReplyReturnsToReading) {
  Sim sim;
  sim.LogIn();
  sim.Command("R A 10");
  EXPECT_NE(sim.Command("RE").find(FrameOf(193)), std::string::npos);
  EXPECT_NE(sim.Command("").find(FrameOf(194)), std::string::npos);
  EXPECT_NE(sim.Command("S").find(FrameOf(21)), std::string::npos);
  EXPECT_NE(sim.Send("KILLME\r").find(FrameOf(221)), std::string::npos);
  EXPECT_NE(sim.Command("N").find(FrameOf(498)), std::string::npos);
  sim.Command("N");
  UploadText(sim, {"[ In message 10 , JOHN SMITH says: ]", "See SORTER.TXT", "[ End of Quote]",
                   "Thanks."});
  EXPECT_NE(sim.Send("S\r").find("Saving message 13...\r\n" + FrameOf(612)), std::string::npos);
  const BbsMessage& reply = sim.host.Messages().back();
  EXPECT_EQ(reply.conference, 2);
  EXPECT_EQ(reply.to, "JOHN SMITH");
  EXPECT_EQ(reply.subject, "Sorting in place");
  EXPECT_EQ(reply.refer, 10);
  EXPECT_EQ(reply.security, 'S');
  // Enter at the reading prompt: on with the reading (here: no more).
  EXPECT_NE(sim.Send("\r").find(FrameOf(425)), std::string::npos);
}

TEST(HostSimMessages, AbortAndComment) {
  Sim sim;
  sim.LogIn();
  size_t before = sim.host.Messages().size();
  sim.Command("E");
  sim.Command("ALL");
  sim.Command("Never mind");
  sim.Command("N");
  sim.Command("N");
  UploadText(sim, {"Not to be kept."});
  EXPECT_NE(sim.Send("A\r").find(FrameOf(403)), std::string::npos);
  EXPECT_NE(sim.Send("Y\r").find("Message aborted.\r\n" + FrameOf(396)), std::string::npos);
  EXPECT_EQ(sim.host.Messages().size(), before);
  EXPECT_NE(sim.Command("C").find(FrameOf(1)), std::string::npos);
  EXPECT_NE(sim.Command("Y").find(FrameOf(498)), std::string::npos);
  sim.Command("N");
  UploadText(sim, {"A comment."});
  EXPECT_NE(sim.Send("S\r").find(FrameOf(396)), std::string::npos);
  const BbsMessage& comment = sim.host.Messages().back();
  EXPECT_EQ(comment.to, "SYSOP");
  EXPECT_EQ(comment.subject, "Comment");
  EXPECT_TRUE(comment.isPrivate);
  EXPECT_EQ(comment.text, "A comment.\r\n");
  EXPECT_EQ(comment.number, 5);
}

// Frames split in two writes leave the editor's plain prompts alone.
TEST(HostSimMessages, SplitFramesKeepTheEditorWorking) {
  Misbehaviour split;
  split.splitFrames = true;
  Sim sim(split);
  sim.LogIn();
  for (const char* answer : {"E", "ALL", "Split", "N", "N"}) {
    sim.Command(answer);
    sim.Advance(5);
  }
  sim.Send("\r");
  sim.Send("U\r");
  sim.Send("Whole.\r");
  sim.Send("\r");
  sim.Send("S\r");
  sim.Advance(5);
  EXPECT_EQ(sim.host.Messages().back().text, "Whole.\r\n");
  EXPECT_EQ(sim.host.Prompt(), 396);
}

// A capture's faults: silence after the header block, or the line dropped there.
TEST(HostSimMessages, SilenceAndDropDuringAMessage) {
  Misbehaviour silent;
  silent.silentAt = Step::Message;
  Sim quiet(silent);
  quiet.LogIn();
  std::string out = quiet.Command("R S");
  EXPECT_NE(out.find("\x01MSG"), std::string::npos);
  EXPECT_EQ(out.find("Hello and welcome"), std::string::npos);
  EXPECT_EQ(quiet.Send(kRepeat + "\r"), "");
  Misbehaviour drop;
  drop.dropAt = Step::Message;
  Sim dropped(drop);
  dropped.LogIn();
  out = dropped.Command("R S");
  dropped.Advance(1);
  EXPECT_NE(out.find("\x01MSG"), std::string::npos);
  EXPECT_EQ(out.find(FrameOf(197)), std::string::npos);
  EXPECT_TRUE(dropped.hungUp);
}

}  // namespace
}  // namespace hostsim
