// Reading mail on the simulated host, from the host main menu's " ~Read mail " through
// "Read Messages" to the reader and the quick scan.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "hostlink/RoadFixture.h"
#include "hostsim/HostSim.h"
#include "services/ListingViewer.h"
#include "services/Openers.h"
#include "transfer/Downloads.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

struct ReplyAsked {
  int calls = 0;
  int mode = -1;
  std::string from, subject;
};
ReplyAsked replyAsked;

void RecordReply(MessageEntryMode mode, const char* from, const char* subject) {
  ++replyAsked.calls;
  replyAsked.mode = mode;
  replyAsked.from = from;
  replyAsked.subject = subject;
}

class MessageRoad : public RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    replyAsked = {};
  }
  // Logged in, "Read Messages" open over the host main menu.
  void OpenReadMessages(const std::string& faults = "") {
    Call(faults);
    ToHostMainMenu();
    Choose('M', 'R');
    ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kReadMessagesSlot); }));
  }
  // Waits for the reader to settle on a message or on "No more messages!".
  bool Settled() {
    return RunUntil([&] {
      return !ui::Windows().Busy() &&
             (Slot(kNoMoreMessagesSlot) ||
              (Slot(kMessageInfoSlot) && Subject() != "" && host->Prompt() == kMessageEndPrompt));
    });
  }
  // The Subj field as the screen shows it.
  std::string Subject() const { return Field("Subj:  ", 26); }
  std::string Field(const std::string& label, int width) const {
    int col = 0, row = 0;
    if (!screen->Find(label, &col, &row)) return "";
    std::string text = screen->Text({col + static_cast<int>(label.size()), row, width, 1});
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
  }
  // Presses a button of the front window by its hot key and waits for the reader.
  std::string Press(char letter) {
    screen->Alt(letter);
    EXPECT_TRUE(Settled());
    return Slot(kNoMoreMessagesSlot) ? "(no more)" : Subject();
  }
  // Waits for the dialog of `slot` in front (its host talk done).
  bool InFront(int slot) {
    return RunUntil([&] { return Front() == Slot(slot) && !ui::Windows().Busy(); });
  }
  // Ticks the item of `letter`, types `text` into the dialog of `slot` it opens, "~Ok".
  void Answer(char letter, int slot, const std::string& text) {
    screen->Alt(letter);
    ASSERT_TRUE(InFront(slot));
    screen->Type(text);
    screen->Alt('O');
  }
  void ClickOn(const std::string& text) {
    int col = 0, row = 0;
    ASSERT_TRUE(screen->Find(text, &col, &row)) << text;
    screen->Click(col, row);
    screen->Run();
  }
};

TEST_F(MessageRoad, NewMessagesForwardsAndBackThenNoMoreMessages) {
  OpenReadMessages();
  EXPECT_EQ(Place(Slot(kReadMessagesSlot)), "10,3 37x18");
  EXPECT_EQ(Press('R'), "Welcome to the demo board");
  EXPECT_THAT(host->Lines(), Contains("R A S "));
  EXPECT_EQ(Place(Slot(kMessageInfoSlot)), "0,0 80x25");
  EXPECT_EQ(Field("Date:  ", 22), "01-15-95 09:30");
  EXPECT_EQ(Field("Number:  ", 11), "1");
  EXPECT_EQ(Field("of ", 11), "4");
  EXPECT_EQ(Field("To:  ", 26), "ALL");
  EXPECT_EQ(Field("Refer#:  ", 11), "None");
  EXPECT_EQ(Field("From:  ", 26), "SYSOP");
  EXPECT_EQ(Field("Status:  ", 26), "Public");
  EXPECT_EQ(Field("Conference:  ", 30), "Main Board");
  EXPECT_THAT(screen->Text(), HasSubstr("Hello and welcome!"));
  // The lines longer than the area are shown whole, wrapped.
  EXPECT_THAT(screen->Text(), HasSubstr("DEMO.ZIP, SORTER.TXT"));

  EXPECT_EQ(Press('C'), "Hi there");
  EXPECT_EQ(Field("Read:  ", 29), "No");
  EXPECT_EQ(Press('B'), "Welcome to the demo board");
  EXPECT_EQ(Press('F'), "Hi there");
  EXPECT_EQ(Press('A'), "Hi there");
  EXPECT_THAT(host->Lines(), testing::IsSupersetOf({"-", "+", "/"}));

  std::vector<std::string> rest;
  for (int i = 0; i < 20 && !Slot(kNoMoreMessagesSlot); ++i) rest.push_back(Press('C'));
  EXPECT_THAT(rest, ElementsAre("Thanks", "Your account", "Modem settings", "Re: Modem settings",
                                "New mail for you", "Sorting in place", "Re: Sorting in place",
                                "Code of conduct", "Trivia high score", "Re: Trivia high score",
                                "(no more)"));
  EXPECT_EQ(Place(Slot(kNoMoreMessagesSlot)), "20,7 41x10");
  EXPECT_THAT(Shown(Slot(kNoMoreMessagesSlot)), HasSubstr("with the criterion you have selected."));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kNoMoreMessagesSlot) && !Slot(kMessageInfoSlot); }));
  EXPECT_EQ(host->Prompt(), kMainPrompt);
  EXPECT_EQ(Front(), Slot(kReadMessagesSlot));
}

TEST_F(MessageRoad, BackwardsInThisConferenceToNoMoreMessages) {
  OpenReadMessages();
  screen->Alt('A');  // all conferences off
  screen->Alt('B');  // backwards, new messages off
  std::vector<std::string> read{Press('R')};
  EXPECT_THAT(host->Lines(), Contains("R L "));
  for (int i = 0; i < 6 && !Slot(kNoMoreMessagesSlot); ++i) read.push_back(Press('C'));
  EXPECT_THAT(read, ElementsAre("Your account", "Thanks", "Hi there", "Welcome to the demo board",
                                "(no more)"));
}

TEST_F(MessageRoad, TextSearchOverTheHostsRangeAndAFileNameMarked) {
  OpenReadMessages();
  screen->Alt('T');
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kReadTextSearchSlot); }));
  EXPECT_EQ(Place(Front()), "15,8 51x8");
  screen->Type("SORTER");
  screen->Alt('O');
  // The host tells its range; the question is declined while the window is up.
  ASSERT_TRUE(RunUntil([&] {
    return Front() == Slot(kMessageNumberSlot) && !ui::Windows().Busy() &&
           host->Prompt() == kMainPrompt;
  }));
  EXPECT_EQ(Place(Front()), "5,8 71x8");
  EXPECT_THAT(Shown(Front()), HasSubstr("Enter message number range to read (1-4): 1+"));
  EXPECT_NE(Slot(kReadTextSearchSlot), nullptr);
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kReadMessagesSlot); }));
  EXPECT_EQ(Slot(kReadTextSearchSlot), nullptr);
  EXPECT_EQ(Press('R'), "Welcome to the demo board");
  EXPECT_THAT(host->Lines(), Contains("R A S TS SORTER 1+"));
  ClickOn("SORTER.TXT");
  ASSERT_NE(Slot(kDownloadConfirmSlot), nullptr);
  EXPECT_EQ(Slot(kDownloadConfirmSlot)->Title(), "Download file?");
  screen->Alt('Y');
  screen->Run();
  EXPECT_THAT(DownloadListNames(), ElementsAre("SORTER.TXT"));
  ui::Windows().Close(Slot(kDownloadListSlot));
  screen->Run();
  ASSERT_EQ(Front(), Slot(kMessageInfoSlot));
  EXPECT_EQ(Press('C'), "Hi there");
  EXPECT_EQ(Press('C'), "Sorting in place");
  EXPECT_EQ(Press('C'), "(no more)");
}

TEST_F(MessageRoad, CancelledDialogsUntickTheirItems) {
  OpenReadMessages();
  screen->Alt('U');
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kReadUserNameSlot); }));
  EXPECT_THAT(Shown(Front()), HasSubstr("User's name:"));
  screen->Alt('C');
  screen->Alt('E');
  ASSERT_TRUE(InFront(kMessageNumberSlot));
  screen->Alt('C');
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kReadMessagesSlot); }));
  const std::string shown = Shown(Front());
  EXPECT_THAT(shown, HasSubstr("[ ]To/From User"));
  EXPECT_THAT(shown, HasSubstr("[X]New messages"));
  EXPECT_THAT(shown, HasSubstr("[ ]Enter message number to read"));
  // A user's mail: the name goes into the command.
  Answer('U', kReadUserNameSlot, "JOHN SMITH");
  EXPECT_EQ(Press('R'), "Hi there");
  EXPECT_THAT(host->Lines(), Contains("R A S USER JOHN SMITH "));
}

TEST_F(MessageRoad, ARangeReadsFromItsNumber) {
  OpenReadMessages();
  Answer('E', kMessageNumberSlot, "3+");
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kReadMessagesSlot); }));
  EXPECT_THAT(Shown(Front()), HasSubstr("[X]Enter message number to read"));
  EXPECT_THAT(Shown(Front()), HasSubstr("[ ]New messages"));
  EXPECT_EQ(Press('R'), "Thanks");
  EXPECT_THAT(host->Lines(), Contains("R A 3+"));
}

// The host takes commands of up to 127 characters: a longer selection is refused, not cut.
TEST_F(MessageRoad, ASelectionTooLongForTheHostIsRefused) {
  OpenReadMessages();
  Answer('U', kReadUserNameSlot, std::string(30, 'U'));  // the field keeps 24
  Answer('T', kReadTextSearchSlot, std::string(78, 'S'));
  ASSERT_TRUE(InFront(kMessageNumberSlot));
  screen->Type("1234567890");
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kReadMessagesSlot); }));
  screen->Alt('R');
  ASSERT_TRUE(RunUntilShown("The selection is too long for the host's command line."));
  EXPECT_EQ(Slot(kMessageInfoSlot), nullptr);
  for (const std::string& l : host->Lines()) EXPECT_EQ(l.find("USER UUU"), std::string::npos);
  // With the range ticked instead of the new messages and a shorter range it fits (125).
  screen->Alt('O');
  screen->Run();
  Answer('E', kMessageNumberSlot, "123456789");
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kReadMessagesSlot); }));
  screen->Alt('R');
  ASSERT_TRUE(RunUntil([&] { return Slot(kNoMoreMessagesSlot) != nullptr; }));
  EXPECT_THAT(host->Lines(), Contains("R A USER " + std::string(24, 'U') + " TS " +
                                      std::string(78, 'S') + " 123456789"));
}

TEST_F(MessageRoad, QuickScanListsTheHeaders) {
  OpenReadMessages();
  screen->Alt('A');
  screen->Alt('Q');
  screen->Alt('R');
  ASSERT_TRUE(RunUntil([&] { return Slot(kQuickScanSlot) && !ui::Windows().Busy(); }));
  EXPECT_THAT(host->Lines(), Contains("R S Q "));
  EXPECT_EQ(Slot(kQuickScanSlot)->Title(), "Quickscan Messages");
  const std::string shown = Shown(Slot(kQuickScanSlot));
  EXPECT_THAT(shown, HasSubstr("Scanning: Main Board"));
  EXPECT_THAT(
      shown,
      HasSubstr("    1  01-15-95  SYSOP           ALL             Welcome to the demo board"));
  EXPECT_THAT(shown, HasSubstr("Your account"));
  EXPECT_THAT(shown, Not(HasSubstr("Modem settings")));
  EXPECT_EQ(host->Prompt(), kMainPrompt);
  EXPECT_TRUE(TempDir::Exists("work/MSG.$$$"));
  EXPECT_NE(Slot(kReadMessagesSlot), nullptr);
}

// The quick scan's faults: a silent host ends it after a minute with what came and a
// note; a lost carrier ends it with the carrier-lost notice.
TEST_F(MessageRoad, QuickScanOfASilentHostEndsWithANote) {
  OpenReadMessages("silentAt=message");
  screen->Alt('Q');
  screen->Alt('R');
  ASSERT_TRUE(RunUntil([&] { return Slot(kQuickScanSlot) && !ui::Windows().Busy(); }));
  const std::string shown = Shown(Slot(kQuickScanSlot));
  EXPECT_THAT(shown, HasSubstr("Msg  Date      From"));
  EXPECT_THAT(shown, HasSubstr("The host stopped sending; the list ends here."));
  EXPECT_TRUE(SerialCarrier());
}

TEST_F(MessageRoad, QuickScanCutByCarrierLoss) {
  OpenReadMessages("dropAt=message");
  screen->Alt('Q');
  screen->Alt('R');
  CarrierLossNoticedOnce();
  OkToMainMenu();
  EXPECT_EQ(Slot(kQuickScanSlot), nullptr);
}

TEST_F(MessageRoad, ReplyHandsOverFromAndSubject) {
  OpenReadMessages();
  Openers.messageEnterOpen = RecordReply;
  EXPECT_EQ(Press('R'), "Welcome to the demo board");
  screen->Alt('R');
  ASSERT_TRUE(RunUntil([&] { return replyAsked.calls > 0; }));
  EXPECT_THAT(host->Lines(), Contains("RE"));
  EXPECT_EQ(host->Prompt(), kReplySubjectPrompt);
  EXPECT_EQ(replyAsked.mode, kEnterReply);
  EXPECT_EQ(replyAsked.from, "SYSOP");
  EXPECT_EQ(replyAsked.subject, "Welcome to the demo board");
}

// While the reader waits for the user, the host's notices still come through.
TEST_F(MessageRoad, TheIdleReaderShowsTheHostsNotices) {
  OpenReadMessages();
  EXPECT_EQ(Press('R'), "Welcome to the demo board");
  host->SendNotice(hostsim::Notice::TimeWarning, "5");
  ASSERT_TRUE(RunUntil([&] { return Slot(kWarningSlot) != nullptr; }));
  EXPECT_THAT(Shown(Slot(kWarningSlot)), HasSubstr("You have 5 minutes remaining!"));
  screen->Alt('O');
  // The reader goes on where it was.
  EXPECT_EQ(Press('C'), "Hi there");
}

// The whole reply: the reader hands over to "Enter message", which quotes the message
// the reader captured, and the reader reads on once the reply is saved.
TEST_F(MessageRoad, AReplyIsWrittenWithTheOriginalAndTheReaderReadsOn) {
  OpenReadMessages();
  EXPECT_EQ(Press('R'), "Welcome to the demo board");
  EXPECT_EQ(Press('C'), "Hi there");
  screen->Alt('R');
  ASSERT_TRUE(InFront(kMessageSubjectSlot));
  screen->Alt('O');
  ASSERT_TRUE(InFront(kMessageSecuritySlot));
  screen->Alt('N');
  ASSERT_TRUE(RunUntil([&] {
    return Front() == Slot(kMessageEnterSlot) && !ui::Windows().Busy() &&
           host->Prompt() == hostsim::HostSim::kEditorPrompt;
  }));
  screen->Alt('I');
  screen->Type("I did.");
  screen->Alt('S');
  EXPECT_TRUE(Settled());
  EXPECT_EQ(Slot(kMessageEnterSlot), nullptr);
  EXPECT_EQ(Subject(), "Thanks");
  const hostsim::BbsMessage saved = host->Messages().back();
  EXPECT_EQ(saved.to, "JOHN SMITH");
  EXPECT_EQ(saved.refer, 2);
  EXPECT_EQ(saved.text,
            "[ In message 2 , JOHN SMITH says: ]\r\n"
            "Did you try the new tools in the Tools area?  Look for SORTER.TXT.\r\n"
            "[ End of Quote]\r\n"
            "I did.\r\n"
            "\r\n"
            "---\r\n"
            " \xfe Vantrel V1.0\xe1: Intelligent Communications for the Future.\r\n");
}

TEST_F(MessageRoad, QuitGoesBackToTheMainPrompt) {
  OpenReadMessages();
  EXPECT_EQ(Press('R'), "Welcome to the demo board");
  screen->Alt('Q');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kMessageInfoSlot) && !ui::Windows().Busy(); }));
  EXPECT_EQ(host->Prompt(), kMainPrompt);
  EXPECT_THAT(host->Lines(), Contains("QUIT"));
}

// A host that falls silent after a header: the capture ends after a minute of silence
// with what came, and the reader stays usable.
TEST_F(MessageRoad, ASilentHostEndsTheCaptureAndTheReaderStaysUsable) {
  OpenReadMessages("silentAt=message");
  screen->Alt('R');
  ASSERT_TRUE(RunUntil([&] {
    return Slot(kMessageInfoSlot) && !ui::Windows().Busy() &&
           screen->Find("The host stopped sending");
  }));
  EXPECT_EQ(Subject(), "Welcome to the demo board");
  EXPECT_TRUE(SerialCarrier());
  screen->Alt('Q');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kMessageInfoSlot) && !ui::Windows().Busy(); }));
}

TEST_F(MessageRoad, CarrierLostDuringTheCapture) {
  OpenReadMessages("dropAt=message");
  screen->Alt('R');
  CarrierLossNoticedOnce();
  EXPECT_EQ(Slot(kNoMoreMessagesSlot), nullptr);
  OkToMainMenu();
  EXPECT_EQ(Slot(kMessageInfoSlot), nullptr);
  EXPECT_EQ(Slot(kReadMessagesSlot), nullptr);
}

// On a terminal of 24 rows the reader keeps its text, buttons and fields apart.
class MessageRoad24 : public MessageRoad {
 protected:
  void SetUp() override {
    screenRows = 24;
    MessageRoad::SetUp();
  }
};

TEST_F(MessageRoad24, TheReaderFitsTwentyFourRows) {
  OpenReadMessages();
  EXPECT_EQ(Press('R'), "Welcome to the demo board");
  EXPECT_EQ(Place(Slot(kMessageInfoSlot)), "0,0 80x24");
  int col = 0, row = 0;
  ASSERT_TRUE(screen->Find("Hello and welcome!", &col, &row));
  EXPECT_EQ(row, 7);
  ASSERT_TRUE(screen->Find("Continue", &col, &row));
  EXPECT_EQ(row, 19);
  ASSERT_TRUE(screen->Find("Quit    Again", &col, &row));
  EXPECT_EQ(row, 21);
}

}  // namespace
