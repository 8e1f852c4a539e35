// Writing messages against the simulated host: a new message, a reply with the original
// quoted, a comment to the sysop, an abort and a save the host does not take, from the
// host main menu (or the reader's hand-over) to what the host keeps.
#include <gmock/gmock.h>

#include <fstream>

#include "hostlink/RoadFixture.h"
#include "messages/MessageEnter.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextEditor.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "session/HostLink.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Expected at the end of the stored texts, after an empty line and "---". The leading blank
// belongs to it; the tests add the CR LF themselves.
const std::string kTag = " \xfe Vantrel V1.0\xe1: Intelligent Communications for the Future.";
// 102 characters, too long for one row of the 80-column screen. The host is expected to keep it as
// lines of 71 and 30, with the blank at the break dropped.
const std::string kParagraph1 =
    "This first paragraph is long enough to be wrapped by the editor, and to be broken in two "
    "for the host.";

// Stands in for the message reader: counts the hand-backs of a reply.
class ReaderStandIn : public ui::Window {
 public:
  ReaderStandIn() : ui::Window(0, 0, 10, 3, "Reader") {}
  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsCommand(kReplyEndedEvent)) ++replies;
    return ui::Window::HandleEvent(ev);
  }
  int replies = 0;
};

// A test begins with Start or StartOn, which place the call, walk to the host main menu and set
// messagesBefore. After that it alternates keys with the waiting helpers, because a key only means
// what the test intends once the right window is in front and the host has reached the matching
// prompt.
class MessageEnterRoad : public RoadTest {
 protected:
  void Start(const std::string& faults = "") {
    Call(faults);
    ToHostMainMenu();
    // Taken after the call is up and before anything is written, so a test can tell "one more" or
    // "none more" whatever the board already holds.
    messagesBefore = host->Messages().size();
  }
  // The demo board changed by `change` (its conferences, its users).
  void StartOn(const std::function<void(hostsim::BbsData&)>& change) {
    // A copy of the shared board: `change` must not reach the data that other tests start from.
    auto data = std::make_shared<hostsim::BbsData>(*hostsim::BbsDataShared());
    change(*data);
    hostsim::HostSimLine::Options o;
    o.data = data;
    Call(o);
    ToHostMainMenu();
    messagesBefore = host->Messages().size();
  }
  // The dialogue window in `slot` is in front and waits for the user.
  bool Waiting(int slot) {
    // The slot is tested first because an empty slot and an absent front window would compare
    // equal as two nulls.
    return RunUntil([&] { return Slot(slot) && Front() == Slot(slot) && !ui::Windows().Busy(); });
  }
  // The editor window in front with the dialogue over, the host in its own editor.
  bool Writing() {
    // That the editor window exists proves nothing, as it is already open behind the recipient
    // question. Being in front shows that the dialogue windows are done, and the prompt shows that
    // the host has followed.
    return RunUntil([&] {
      return Slot(kMessageEnterSlot) && Front() == Slot(kMessageEnterSlot) &&
             !ui::Windows().Busy() && host->Prompt() == hostsim::HostSim::kEditorPrompt;
    });
  }
  bool BackAtMainMenu() {
    return RunUntil([&] {
      return !Slot(kMessageEnterSlot) && host->Prompt() == kMainPrompt && !ui::Windows().Busy();
    });
  }
  // A field of the editor window, by its label's row.
  std::string Field(int row) const {
    // The fields share column 12 and a width of 25: row 0 is the recipient, 1 the sender, 2 the
    // subject. Trailing blanks stay in the result, so expected values are padded to 25, as in
    // "ALL" plus 22 blanks. Only the line end is taken off.
    std::string text = screen->Text({12, 2 + row, 25, 1});
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  ui::TextEditor* Editor() const {
    // The slot must be filled, since it is followed without a test. The pointer returned is
    // borrowed from the window's controls and must not be kept once the window closes.
    for (const auto& c : Slot(kMessageEnterSlot)->Controls())
      if (auto* e = dynamic_cast<ui::TextEditor*>(c.get())) return e;
    return nullptr;
  }
  // "E" from the host main menu, the recipient and the subject answered; the security
  // window waits.
  void NewMessageTo(const std::string& name, const std::string& subject) {
    Choose('M', 'E');
    ASSERT_TRUE(Waiting(kEnterNameSlot));
    EXPECT_EQ(host->Prompt(), kRecipientPrompt);
    // An empty name types nothing, which leaves the ALL that the field offers.
    if (!name.empty()) screen->Type(name);
    screen->Alt('O');
    ASSERT_TRUE(Waiting(kMessageSubjectSlot));
    screen->Type(subject);
    screen->Alt('O');
    ASSERT_TRUE(Waiting(kMessageSecuritySlot));
  }
  const hostsim::BbsMessage& Saved() {
    // Kept in the fixture so that the returned reference outlives this call; the next Saved()
    // replaces the list and ends it. At least one message must exist, and the last is taken to be
    // the one just written.
    messages = host->Messages();
    return messages.back();
  }

  void SaveWithoutTheHostsEditor(const std::string& faults, int requests);

  size_t messagesBefore = 0;
  std::vector<hostsim::BbsMessage> messages;
};

TEST_F(MessageEnterRoad, ANewMessageOfTwoParagraphsIsKeptByTheHostAsWritten) {
  Start();
  Choose('M', 'E');
  ASSERT_TRUE(Waiting(kEnterNameSlot));
  // No keep-alive while the addressing is in front: it would take back a typed answer.
  const size_t asking = SettledReceived(*host).size();
  screen->RunTicks(3 * 18);
  EXPECT_EQ(SettledReceived(*host).substr(asking), "");
  EXPECT_EQ(Place(Slot(kEnterNameSlot)), "10,8 60x8");
  EXPECT_THAT(Shown(Slot(kEnterNameSlot)), HasSubstr("Enter name of user to mail:  ALL"));
  ASSERT_TRUE(Slot(kMessageEnterSlot));
  EXPECT_EQ(Place(Slot(kMessageEnterSlot)), "0,0 80x25");
  screen->Alt('O');  // ALL, as the field offers it
  ASSERT_TRUE(Waiting(kMessageSubjectSlot));
  EXPECT_EQ(Slot(kEnterNameSlot), nullptr);
  EXPECT_EQ(Field(0), "ALL" + std::string(22, ' '));
  screen->Type("Two paragraphs");
  screen->Alt('O');
  ASSERT_TRUE(Waiting(kMessageSecuritySlot));
  // To ALL: no security for the receiver only; the sender's choice takes its row.
  EXPECT_THAT(Shown(Slot(kMessageSecuritySlot)), Not(HasSubstr("Receiver")));
  int col = 0, row = 0;
  ASSERT_TRUE(screen->Find("- Anyone can read it, only you can kill it", &col, &row));
  EXPECT_EQ(row, Slot(kMessageSecuritySlot)->Row() + 1 + 8);
  screen->Alt('N');
  ASSERT_TRUE(Writing());
  EXPECT_EQ(Slot(kMessageSubjectSlot), nullptr);
  EXPECT_EQ(Slot(kMessageSecuritySlot), nullptr);
  EXPECT_EQ(Field(1), "DEMO USER" + std::string(16, ' '));
  EXPECT_EQ(Field(2), "TWO PARAGRAPHS" + std::string(11, ' '));

  // Typed as a user types: the first paragraph wraps in the editor, then a click puts
  // the cursor at the start of the second one.
  screen->Type(kParagraph1);
  screen->Key(ui::key::kEnter);
  screen->Type("The second one is short.");
  screen->Run();
  EXPECT_TRUE(screen->Find("broken in two for the host."));
  EXPECT_EQ(Editor()->CursorLine(), 2);
  screen->Click(1, 8);
  screen->Type("So: ");
  screen->Key(ui::key::kUp);
  screen->Key(ui::key::kEnd);
  screen->Run();
  EXPECT_EQ(Editor()->CursorLine(), 1);
  EXPECT_THAT(screen->Text(),
              HasSubstr(std::to_string(7000 - Editor()->Text().size()) + " characters left"));
  screen->Alt('S');
  ASSERT_TRUE(BackAtMainMenu());

  ASSERT_EQ(host->Messages().size(), messagesBefore + 1);
  const hostsim::BbsMessage& m = Saved();
  EXPECT_EQ(m.to, "ALL");
  EXPECT_EQ(m.from, "DEMO USER");
  EXPECT_EQ(m.subject, "TWO PARAGRAPHS");
  EXPECT_FALSE(m.isPrivate);
  EXPECT_EQ(m.text,
            "This first paragraph is long enough to be wrapped by the editor, and to\r\n"
            "be broken in two for the host.\r\n"
            "So: The second one is short.\r\n"
            "\r\n"
            "---\r\n" +
                kTag + "\r\n");
  EXPECT_THAT(host->Lines(), Contains("U"));
  EXPECT_THAT(host->Lines(), Contains("S"));
}

TEST_F(MessageEnterRoad, AReplyQuotesTheOriginalTheReaderCaptured) {
  Start();
  // What the reader does first: a message read, its capture kept, "RE" typed and the
  // host's subject question met.
  {
    // Binary mode keeps each CR LF as written, and the block closes the file before the reply is
    // opened. Eight heading lines come before the text, and the quote below must hold only the two
    // lines after them.
    std::ofstream capture("work/MSG.$$$", std::ios::binary);
    capture
        << "\x01MSG01-16-95 18:02\r\n2 of 4\r\nDEMO USER\r\nNone\r\nJOHN SMITH\r\nNo\r\n"
           "Hi there\r\nPublic, for you\r\nDid you try the new tools?\r\nLook for SORTER.TXT.\r\n";
  }
  // Each prompt is awaited before the next step, because the reply dialogue starts at the subject:
  // the host must already be asking for it when the window opens.
  HostSendCommand("R 2");
  HostAwaitPrompt(197);
  HostSendCommand("RE");
  HostAwaitPrompt(193);
  auto* reader = ui::Windows().Open<ReaderStandIn>();
  WindowRegistry[kMessageInfoSlot] = reader;
  Openers.messageEnterOpen(kEnterReply, "JOHN SMITH", "Hi there");

  ASSERT_TRUE(Waiting(kMessageSubjectSlot));
  EXPECT_EQ(Slot(kEnterNameSlot), nullptr);
  EXPECT_EQ(Field(0), "JOHN SMITH" + std::string(15, ' '));
  EXPECT_THAT(Shown(Slot(kMessageSubjectSlot)), HasSubstr("Enter subject of message: Hi there"));
  // The offered subject is accepted untouched and keeps its mixed case in the saved message, while
  // a subject typed by the user comes out in capitals.
  screen->Alt('O');
  ASSERT_TRUE(Waiting(kMessageSecuritySlot));
  EXPECT_THAT(Shown(Slot(kMessageSecuritySlot)), HasSubstr("Only the receiver can read message"));
  screen->Alt('R');
  ASSERT_TRUE(Writing());
  EXPECT_TRUE(screen->Find("Include Original"));
  screen->Alt('I');
  screen->Type("I did.");
  screen->Alt('S');
  // A reply ends at the reader's prompt and not at the host main menu, so BackAtMainMenu would
  // wait in vain.
  ASSERT_TRUE(RunUntil([&] {
    return !Slot(kMessageEnterSlot) && host->Prompt() == kMessagePrompt && !ui::Windows().Busy();
  }));
  EXPECT_EQ(reader->replies, 1);
  WindowRegistry[kMessageInfoSlot] = nullptr;

  const hostsim::BbsMessage& m = Saved();
  EXPECT_EQ(m.to, "JOHN SMITH");
  EXPECT_EQ(m.subject, "Hi there");
  EXPECT_EQ(m.refer, 2);
  EXPECT_TRUE(m.isPrivate);
  EXPECT_EQ(m.text,
            "[ In message 2 , JOHN SMITH says: ]\r\n"
            "Did you try the new tools?\r\n"
            "Look for SORTER.TXT.\r\n"
            "[ End of Quote]\r\n"
            "I did.\r\n"
            "\r\n"
            "---\r\n" +
                kTag + "\r\n");
}

TEST_F(MessageEnterRoad, ACommentToTheSysopNeedsNoAddressing) {
  Start();
  Choose('M', 'C');
  ASSERT_TRUE(Writing());
  EXPECT_EQ(Slot(kEnterNameSlot), nullptr);
  EXPECT_EQ(Slot(kMessageSubjectSlot), nullptr);
  EXPECT_EQ(Field(0), "Sysop" + std::string(20, ' '));
  EXPECT_EQ(Field(2), "Comment" + std::string(18, ' '));
  EXPECT_THAT(Shown(Slot(kMessageEnterSlot)), Not(HasSubstr("Include Original")));
  // Idle in the editor: a BS a second keeps the host's line editor awake.
  const size_t idle = SettledReceived(*host).size();
  screen->RunTicks(5 * 18);
  EXPECT_EQ(SettledReceived(*host).substr(idle), std::string(5, '\b'));
  screen->Paste("Thanks for the board!\r\nIt works.");
  const auto statusRequests = [&] {
    int n = 0;
    for (const std::string& r : host->Requests()) n += r == "5t" || r == "1t";
    return n;
  };
  const int before = statusRequests();
  screen->Alt('S');
  ASSERT_TRUE(BackAtMainMenu());
  // The host main menu's conference and time left are asked for again.
  EXPECT_TRUE(RunUntil([&] { return statusRequests() == before + 2; }));
  const hostsim::BbsMessage& m = Saved();
  EXPECT_EQ(m.to, "SYSOP");
  EXPECT_EQ(m.subject, "Comment");
  EXPECT_EQ(m.text, "Thanks for the board!\r\nIt works.\r\n\r\n---\r\n" + kTag + "\r\n");
  EXPECT_THAT(host->Lines(), Contains("C"));
}

TEST_F(MessageEnterRoad, AGroupPasswordAndTheEchoQuestionAreAnswered) {
  // Without this flag the dialogue goes from the security choice straight to the editor; the echo
  // question comes only in a conference that has it set.
  StartOn([](hostsim::BbsData& d) { d.conferences[0].echo = true; });
  NewMessageTo("", "Members only");
  screen->Alt('G');
  ASSERT_TRUE(RunUntil([&] { return Slot(kMessagePasswordSlot) && !ui::Windows().Busy(); }));
  EXPECT_EQ(Place(Slot(kMessagePasswordSlot)), "20,8 40x9");
  EXPECT_THAT(Shown(Slot(kMessagePasswordSlot)),
              HasSubstr("Enter password needed to read message."));
  screen->Type("club");
  screen->Run();
  EXPECT_THAT(Shown(Slot(kMessagePasswordSlot)), HasSubstr("****"));
  screen->Alt('O');
  ASSERT_TRUE(Waiting(kMessageEchoSlot));
  EXPECT_THAT(Shown(Slot(kMessageEchoSlot)),
              HasSubstr("to or not, it would probably be wise to select NO."));
  screen->Alt('Y');
  ASSERT_TRUE(Writing());
  for (int slot :
       {kMessageSubjectSlot, kMessageSecuritySlot, kMessagePasswordSlot, kMessageEchoSlot})
    EXPECT_EQ(Slot(slot), nullptr) << slot;
  EXPECT_EQ(Field(2), "MEMBERS ONLY" + std::string(13, ' '));
  screen->Type("For members.");
  screen->Alt('S');
  ASSERT_TRUE(BackAtMainMenu());
  const hostsim::BbsMessage& m = Saved();
  EXPECT_EQ(m.security, 'G');
  EXPECT_EQ(m.password, "club");
  // "For members." is 12 characters and its line end 2, so 14 covers the first line only.
  EXPECT_EQ(m.text.substr(0, 14), "For members.\r\n");
  EXPECT_THAT(host->Lines(), Contains("G"));
}

TEST_F(MessageEnterRoad, CancelAtThePasswordGivesUpTheWholeMessage) {
  Start();
  NewMessageTo("", "Kill me not");
  screen->Alt('S');
  ASSERT_TRUE(RunUntil([&] { return Slot(kMessagePasswordSlot) && !ui::Windows().Busy(); }));
  EXPECT_THAT(Shown(Slot(kMessagePasswordSlot)),
              HasSubstr("Enter password needed to kill message."));
  screen->Alt('C');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kMessageEnterSlot); }));
  for (int slot : {kMessageSubjectSlot, kMessageSecuritySlot, kMessagePasswordSlot})
    EXPECT_EQ(Slot(slot), nullptr) << slot;
  // The password question, the host's editor and its abort question, answered blind.
  ASSERT_TRUE(RunUntil([&] {
    // The literal is split after \x1b because A is a hexadecimal digit and would be read as part
    // of the escape. This is a wait of its own: the windows may be gone before the last bytes have
    // reached the host.
    return host->Received().find(
               "\r\r\r\x1b"
               "A\rY\r") != std::string::npos;
  }));
  EXPECT_EQ(host->Messages().size(), messagesBefore);
}

TEST_F(MessageEnterRoad, ANameTheHostDoesNotKnowIsAskedForAgain) {
  Start();
  Choose('M', 'E');
  ASSERT_TRUE(Waiting(kEnterNameSlot));
  screen->Type("NOBODY KNOWN");
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kInvalidNameSlot) && !ui::Windows().Busy(); }));
  EXPECT_TRUE(screen->Find("You have entered an invalid name!"));
  EXPECT_EQ(host->Prompt(), kRecipientPrompt);
  screen->Alt('O');
  screen->Run();
  // The notice lay over the name window, which stayed open; the new name replaces the refused one.
  ASSERT_EQ(Front(), Slot(kEnterNameSlot));
  screen->Type("SYSOP");
  screen->Alt('O');
  ASSERT_TRUE(Waiting(kMessageSubjectSlot));
  EXPECT_EQ(Field(0), "SYSOP" + std::string(20, ' '));
  // Cancel: the host is sent an empty subject and leaves message entry.
  screen->Alt('C');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kMessageSubjectSlot) && !ui::Windows().Busy(); }));
  EXPECT_EQ(host->Prompt(), kMainPrompt);
}

TEST_F(MessageEnterRoad, AnUnexpectedPromptIsShownAndTheDialogueGoesOn) {
  Start("unexpectedPrompt=777,unexpectedAt=command");
  Choose('M', 'E');
  ASSERT_TRUE(RunUntilShown("Vantrel has run into an unexpected prompt 777."));
  ASSERT_TRUE(RunUntil([&] { return !ui::Windows().Busy(); }));
  // The notice does not hold up the exchange: the host is already at the recipient question while
  // the window with 777 is still shown.
  EXPECT_EQ(host->Prompt(), kRecipientPrompt);
  screen->Alt('O');
  ASSERT_TRUE(Waiting(kEnterNameSlot));
  screen->Alt('O');
  EXPECT_TRUE(Waiting(kMessageSubjectSlot));
}

TEST_F(MessageEnterRoad, CancelAtTheRecipientLeavesMessageEntry) {
  Start();
  Choose('M', 'E');
  ASSERT_TRUE(Waiting(kEnterNameSlot));
  screen->Alt('C');
  ASSERT_TRUE(BackAtMainMenu());
  EXPECT_EQ(Slot(kEnterNameSlot), nullptr);
  EXPECT_EQ(host->Messages().size(), messagesBefore);
}

TEST_F(MessageEnterRoad, AHostThatRefusesMessagesEndsTheEntry) {
  // A security of 10 is enough for this host to refuse the command. The single OK must then take
  // away both the editor and the name window.
  StartOn([](hostsim::BbsData& d) { d.users[0].security = 10; });
  Choose('M', 'E');
  ASSERT_TRUE(RunUntilShown("This BBS will not allow you to perform"));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kMessageEnterSlot) && !Slot(kEnterNameSlot); }));
  EXPECT_EQ(host->Prompt(), kMainPrompt);
}

TEST_F(MessageEnterRoad, ATextFileIsAppendedUpToTheLimit) {
  Start();
  Choose('M', 'C');
  ASSERT_TRUE(Writing());
  screen->Type("Ahead.");
  // Unix line ends become the editor's; the file is longer than what fits.
  std::string file;
  // Each line is 7 bytes here and 8 with CR LF, so 1000 lines make 8000, well past the limit of
  // 7000.
  for (int i = 0; i < 1000; ++i) file += "line " + std::to_string(i % 10) + "\n";
  TempDir::Write("NOTES.txt", file);
  screen->Alt('L');
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kImportTextSlot); }));
  EXPECT_EQ(Place(Slot(kImportTextSlot)), "10,7 60x10");
  // The file selector puts the folder and the name into the field.
  screen->Alt('L');
  ASSERT_TRUE(RunUntilShown("Files List"));
  screen->Type("NOTES.txt");
  screen->Alt('A');
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kImportTextSlot); }));
  EXPECT_THAT(Shown(Slot(kImportTextSlot)), HasSubstr("NOTES.txt"));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kImportTextSlot); }));
  const std::string& text = Editor()->Text();
  // The cut falls inside a line: "Ahead." and 874 lines of 8 bytes make 6998, and two more bytes
  // fill the text. The file follows the typed text with no line break between.
  ASSERT_EQ(text.size(), 7000u);
  EXPECT_EQ(text.substr(0, 16), "Ahead.line 0\r\nli");
  EXPECT_TRUE(Editor()->Refused());
  EXPECT_TRUE(screen->Find("0 characters left"));
  // A name that is no file just closes the window.
  screen->Alt('L');
  ASSERT_TRUE(RunUntil([&] { return Front() == Slot(kImportTextSlot); }));
  screen->Type("MISSING.TXT");
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kImportTextSlot); }));
  EXPECT_EQ(Editor()->Text().size(), 7000u);
}

TEST_F(MessageEnterRoad, AbortLeavesTheHostWithNothingSaved) {
  Start();
  NewMessageTo("JOHN SMITH", "Never mind");
  EXPECT_THAT(Shown(Slot(kMessageSecuritySlot)), HasSubstr("Receiver"));
  screen->Alt('N');
  ASSERT_TRUE(Writing());
  EXPECT_EQ(Field(0), "JOHN SMITH" + std::string(15, ' '));
  screen->Type("Not to be sent.");
  // With the focus on any button, typing on presses none of them (the "a" of Abort,
  // the "s" of Save, the "l" of Load...).
  auto* w = Slot(kMessageEnterSlot);
  for (int tab = 1; tab <= 3; ++tab) {
    screen->Key(ui::key::kTab);
    screen->Run();
    ASSERT_NE(w->Focused(), Editor());
    screen->Type("asli");
    screen->Run();
    ASSERT_EQ(Front(), w) << tab;
    EXPECT_EQ(Editor()->Text(), "Not to be sent.") << tab;
  }
  // Esc and Abort ask first: the host's editor still holds the message.
  for (int way : {0, 1}) {
    if (way == 0) screen->Key(ui::key::kEsc);
    if (way == 1) screen->Alt('A');
    ASSERT_TRUE(RunUntilShown("Are you sure?")) << way;
    screen->Alt('N');
    screen->Run();
    ASSERT_EQ(Front(), w);
    EXPECT_EQ(Editor()->Text(), "Not to be sent.");
  }
  screen->Alt('A');
  ASSERT_TRUE(RunUntilShown("Are you sure?"));
  screen->Alt('Y');
  ASSERT_TRUE(BackAtMainMenu());
  EXPECT_EQ(host->Messages().size(), messagesBefore);
  EXPECT_THAT(host->Lines(), Contains("A"));
  EXPECT_THAT(host->Lines(), Contains("Y"));
}

// The host's editor is left behind the window's back (as a host's own time-out would):
// Save finds no editor to take the text, and the text stays for another try.
void MessageEnterRoad::SaveWithoutTheHostsEditor(const std::string& faults, int requests) {
  Start(faults);
  NewMessageTo("", "Lost");
  screen->Alt('N');
  ASSERT_TRUE(Writing());
  screen->Type("Still here.");
  screen->Run();
  HostSendCommand("A");
  HostSendCr();
  // "Y" may go out only when the host is really asking for the confirmation. Afterwards it is at
  // its main menu while the editor window still shows the text.
  ASSERT_EQ(HostReadPrompt(0), kAbortConfirmPrompt);
  HostSendCommand("Y");
  HostSendCr();
  ASSERT_EQ(HostReadPrompt(0), kMainPrompt);
  screen->Alt('S');
  ASSERT_TRUE(RunUntilShown("Vantrel is unable to save your message"));
  EXPECT_TRUE(screen->Find("Cannot save message"));
  EXPECT_TRUE(screen->Find("right now.  Please try again."));
  int asked = 0;
  // Requests of the whole call are counted, so the expected number holds only as long as nothing
  // before the save asks "2t".
  for (const std::string& r : host->Requests()) asked += r == "2t";
  EXPECT_EQ(asked, requests);
  screen->Alt('O');
  screen->Run();
  ASSERT_TRUE(Slot(kMessageEnterSlot));
  EXPECT_EQ(Editor()->Text(), "Still here.");
  EXPECT_EQ(host->Messages().size(), messagesBefore);
  EXPECT_THAT(host->Lines(), Not(Contains("U")));
}

TEST_F(MessageEnterRoad, AFramedPromptInsteadOfTheEditorGivesUpAtOnce) {
  // The host does answer here, with its main menu prompt, so one request settles it and asking
  // again would change nothing.
  SaveWithoutTheHostsEditor("", 1);
}

TEST_F(MessageEnterRoad, AHostSilentToTheRequestIsAskedThreeTimes) {
  SaveWithoutTheHostsEditor("ignoreRequests=2", 3);
}

// The silence bound itself is the dialogue engine's (HostDialogueTest).
TEST_F(MessageEnterRoad, ASilentHostEndsTheWaitWithANoteAndEscCancels) {
  Start("silentAt=command");
  Choose('M', 'E');
  ASSERT_TRUE(RunUntilShown("The host does not answer.", 6000));
  EXPECT_FALSE(ui::Windows().Busy());
  // Esc is the window's Cancel: the message is given up, the line stays.
  screen->Key(ui::key::kEsc);
  ASSERT_TRUE(RunUntil([&] { return !Slot(kMessageEnterSlot) && !ui::Windows().Busy(); }, 6000));
  EXPECT_EQ(Slot(kEnterNameSlot), nullptr);
  EXPECT_TRUE(SerialCarrier());
}

TEST_F(MessageEnterRoad, TheCarrierLostDuringTheDialogueIsNoticedOnce) {
  Start("dropAt=command");
  Choose('M', 'E');
  CarrierLossNoticedOnce();
  OkToMainMenu();
  // The editor window goes too when the carrier is lost, unlike with a silent host, where it stays
  // open for Abort.
  EXPECT_EQ(Slot(kMessageEnterSlot), nullptr);
  EXPECT_EQ(Slot(kEnterNameSlot), nullptr);
}

}  // namespace
