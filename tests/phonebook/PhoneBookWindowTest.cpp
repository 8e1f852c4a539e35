#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "phonebook/HostKeyWindow.h"
#include "phonebook/PhoneBookWindow.h"
#include "phonebook/PhoneBookWindows.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineDialAgent.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/line/VirtualModem.h"
#include "platform/ui/HotKeyClash.h"
#include "platform/ui/Ui.h"
#include "serial/Serial.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"
#include "support/LayoutCheck.h"
#include "support/ProgramReset.h"
#include "support/SshTestServer.h"
#include "support/TempDir.h"

namespace {

class PhoneBookWindowTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    screen = std::make_unique<ui::TestScreen>();
    ProgramReset(TestTime::AutoAdvance);
    ConfigDefaults();
    std::strcpy(Config.workDir, "work/");
    std::strcpy(Config.iconDir, "icons/");
    Config.timeoutDelay = 45;
    pair = vt::MemoryLinePair::Create();
    vt::LineUseDevice(pair.device);
    SerialOpen(4, 0x3F8, 9600, 8);
  }
  void TearDown() override {
    screen->Windows().CloseAll();
    screen.reset();
    SerialClose();
    vt::LineUseDevice(nullptr);
    ProgramRestore();
    TempDirTest::TearDown();
  }
  // Replaces what the editor's field under `label` holds with `text`, as typed.
  void TypeInto(const char* label, const std::string& text) {
    int col, row;
    ASSERT_TRUE(screen->Find(label, &col, &row)) << label;
    screen->Click(col + 12, row);
    screen->Key(ui::key::kEnd);
    for (int i = 0; i < 64; ++i) screen->Key(ui::key::kBackspace);
    screen->Type(text);
    screen->Run();
  }
  // Entry 0's editor, with the icon list opened from it by Alt-I; null without an editor.
  ui::Window* EditorWithIconList(PhoneBookWindow* pb) {
    pb->OpenEditor(0);
    screen->Run();
    ui::Window* editor = pb->Editor(0);
    if (!editor) return nullptr;
    screen->Key(ui::KeyAlt('I'));
    screen->Run();
    return editor;
  }
  // Stores a book with entries in the given slots, titled as given.
  void StoreBook(std::initializer_list<std::pair<int, const char*>> entries) {
    PhoneBook book{};
    for (auto [slot, title] : entries) {
      EntrySetDefaults(book.entries[slot]);
      CopyField(book.entries[slot].iconTitle, 13, title);
      book.slots[slot].used = true;
    }
    ASSERT_TRUE(PhoneBookSave(book, "work/"));
  }
  PhoneBookWindow* Open(const char* dial = nullptr) {
    PhoneBookWindowOpen(dial);
    screen->Run();
    return static_cast<PhoneBookWindow*>(WindowRegistry[kPhoneBookSlot]);
  }

  // Runs the program's loop until the modem has been sent a dial command; what reached
  // the modem so far.
  std::string RunUntilDialled() {
    std::string sent;
    // Text is gathered across rounds, so "ATDT" is found even when it arrives in two pieces. After
    // 200 rounds without it the loop gives up quietly and returns what did arrive, so a caller
    // that depends on the dial has to check the result.
    for (int i = 0; i < 200 && sent.find("ATDT") == std::string::npos; ++i) {
      // Waits at most two clock ticks for a byte before the program gets its next tick, so an idle
      // line cannot hang the test.
      pair.far->WaitForBytes(1, vt::ClockMonoTicks() + 2);
      sent += pair.far->ReadAll();
      screen->RunTicks(1);
    }
    return sent;
  }

  std::unique_ptr<ui::TestScreen> screen;
  vt::MemoryLinePair pair;
};

TEST_F(PhoneBookWindowTest, FreshStartCreatesTheFileAndStartsAnAdd) {
  PhoneBookWindow* pb = Open();
  ASSERT_NE(pb, nullptr);
  // 100 slots of 284 bytes each: the file has its full length from the start, even with no entry
  // stored.
  EXPECT_EQ(ReadBytes("VANTREL.DIR").size(), 28400u);
  EXPECT_TRUE(pb->Book().slots[0].used);
  EXPECT_STREQ(pb->Book().entries[0].bbsName, "BBS Name");
  ASSERT_NE(pb->Editor(0), nullptr);
  EXPECT_TRUE(screen->Find("Phone Book Editor"));
  EXPECT_TRUE(screen->Find("NEW BBS"));
}

// With each slot marked used, AddEntry finds no free one. It must show the notice and open no
// editor on an existing entry, hence the check over all the slots.
TEST_F(PhoneBookWindowTest, FullBookRefusesAnotherEntry) {
  PhoneBook book{};
  for (int i = 0; i < kPhoneBookSlots; ++i) {
    EntrySetDefaults(book.entries[i]);
    book.slots[i].used = true;
  }
  ASSERT_TRUE(PhoneBookSave(book, "work/"));
  PhoneBookWindow* pb = Open();
  pb->AddEntry();
  screen->Run();
  EXPECT_TRUE(screen->Find("You have reached the maximum number"));
  for (int i = 0; i < kPhoneBookSlots; ++i) EXPECT_EQ(pb->Editor(i), nullptr);
}

TEST_F(PhoneBookWindowTest, SearchFindsTextInAPasswordWhateverItsCase) {
  StoreBook({{1, "ONE"}, {4, "FOUR"}});
  PhoneBook stored{};
  ASSERT_TRUE(PhoneBookLoad(stored, "work/"));
  CopyField(stored.entries[4].password, 13, "HIDDEN");
  ASSERT_TRUE(PhoneBookSave(stored, "work/"));
  PhoneBookWindow* pb = Open();
  // Lower case and only the beginning of the stored "HIDDEN", so a match needs both a substring
  // search and one that ignores case. Slot 1 has no such text and its editor must stay closed.
  pb->FindText() = "hidd";
  pb->Search();
  screen->Run();
  EXPECT_EQ(pb->Editor(1), nullptr);
  EXPECT_NE(pb->Editor(4), nullptr);
  pb->FindText() = "NOWHERE";
  pb->Search();
  screen->Run();
  EXPECT_TRUE(screen->Find("Text Not Found"));
}

// No two controls of the phone book, its editor or its find share a highlighted letter.
TEST_F(PhoneBookWindowTest, HotKeysAreUnique) {
  StoreBook({{0, "ONE"}});
  PhoneBookWindow* pb = Open();
  pb->OpenEditor(0);
  screen->Run();
  ASSERT_NE(pb->Editor(0), nullptr);
  std::vector<ui::Window*> windows = {pb, pb->Editor(0)};
  ui::Windows().BringToFront(pb);
  screen->Alt('F');
  screen->Run();
  windows.push_back(ui::Windows().Front());
  for (ui::Window* w : windows)
    for (const std::string& clash : ui::HotKeyClashes(*w)) ADD_FAILURE() << clash;
}

// Esc is each window's Cancel: the find, the prefix codes, the printer, the editor and
// its Advanced window each close and leave the phone book's entries as they were.
TEST_F(PhoneBookWindowTest, EscClosesEachWindowOfThePhoneBook) {
  StoreBook({{0, "ONE"}});
  PhoneBookWindow* pb = Open();
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"Find", [&] { screen->Alt('F'); }},
      {"Prefix", [&] { screen->Alt('R'); }},
      {"Print", [&] { screen->Alt('P'); }},
      {"Editor", [&] { pb->OpenEditor(0); }},
      {"Advanced",
       [&] {
         pb->OpenEditor(0);
         screen->Run();
         screen->Alt('A');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = ui::Windows().Count();
    c.open();
    screen->Run();
    ASSERT_GT(ui::Windows().Count(), before);
    for (int i = 0; i < 2 && ui::Windows().Front() != pb; ++i) {
      screen->Key(ui::key::kEsc);
      screen->Run();
    }
    EXPECT_EQ(ui::Windows().Front(), pb);
    EXPECT_EQ(ui::Windows().Count(), before);
  }
}

// Alt+F, a text, Enter finds and opens the editor; a second Enter carried on from the
// find must not dial (the editor opens in its first field).
TEST_F(PhoneBookWindowTest, EnterAfterAFindDoesNotDial) {
  StoreBook({{0, "ONE"}, {3, "SMITH"}});
  PhoneBookWindow* pb = Open();
  screen->Alt('F');
  screen->Run();
  screen->Type("smith");
  screen->Key(ui::key::kEnter);
  screen->Run();
  ASSERT_NE(pb->Editor(3), nullptr);
  ASSERT_EQ(ui::Windows().Front(), pb->Editor(3));
  screen->Key(ui::key::kEnter);
  screen->Run();
  EXPECT_EQ(pb->Dialer(), nullptr);
  EXPECT_EQ(ui::Windows().Front(), pb->Editor(3));
}

TEST_F(PhoneBookWindowTest, DialOptionQueuesTheLowestMatchingTitleOnly) {
  StoreBook({{2, "DEMO"}, {5, "DEMO"}, {7, "OTHER"}});
  // The option is given in lower case while the stored titles are upper case. Slots 2 and 5 both
  // match, and only slot 2 may be queued, or one request would dial two entries.
  PhoneBookWindow* pb = Open("demo");
  ASSERT_NE(pb, nullptr);
  EXPECT_TRUE(pb->Book().slots[2].queued);
  EXPECT_FALSE(pb->Book().slots[5].queued);
  EXPECT_NE(pb->Dialer(), nullptr);
  EXPECT_TRUE(screen->Find("Vantrel(tm) Dialer"));
}

TEST_F(PhoneBookWindowTest, ConnectSavesTheCallAndLeavesForTheLogin) {
  StoreBook({{2, "DEMO"}});
  PhoneBookWindow* pb = Open("DEMO");
  ASSERT_NE(pb, nullptr);
  std::string sent = RunUntilDialled();
  // XXX-XXXX is the default number that EntrySetDefaults gave the entry; the carriage return shows
  // that the command was sent complete.
  ASSERT_NE(sent.find("ATDTXXX-XXXX\r"), std::string::npos) << sent;
  pair.far->Write("CONNECT 2400/ARQ\r\n");
  // Ends as soon as the window has left the registry, with 100 ticks as the limit. From then on pb
  // may point to a destroyed window, so the results are checked in a freshly loaded book.
  for (int i = 0; i < 100 && WindowRegistry[kPhoneBookSlot]; ++i) screen->RunTicks(1);
  EXPECT_EQ(WindowRegistry[kPhoneBookSlot], nullptr);
  PhoneBook saved{};
  ASSERT_TRUE(PhoneBookLoad(saved, "work/"));
  EXPECT_EQ(int{saved.entries[2].timesOn}, 1);
  // Six characters, the same form as the "122026" stored by the test of the editor's Clear.
  EXPECT_EQ(std::strlen(saved.entries[2].lastOnDate), 6u);
  EXPECT_FALSE(saved.slots[2].queued);
}

// A title that matches nothing still leaves the book open, with a notice, and the stored entry
// must be neither queued nor dialled.
TEST_F(PhoneBookWindowTest, DialOptionWithAnUnknownTitleDialsNothing) {
  StoreBook({{2, "DEMO"}});
  PhoneBookWindow* pb = Open("NOPE");
  ASSERT_NE(pb, nullptr);
  EXPECT_TRUE(screen->Find("Icon Title Not Found"));
  EXPECT_EQ(pb->Dialer(), nullptr);
  EXPECT_FALSE(pb->Book().slots[2].queued);
}

TEST_F(PhoneBookWindowTest, ExitSavesTheQueue) {
  StoreBook({{3, "THREE"}});
  PhoneBookWindow* pb = Open();
  // The flag is set directly in the window's book, which writes nothing to disk, so the 1 found in
  // the queue file can only come from the save on exit.
  pb->Book().slots[3].queued = true;
  pb->Exit();
  screen->Run();
  EXPECT_EQ(WindowRegistry[kPhoneBookSlot], nullptr);
  std::vector<uint8_t> queue = ReadBytes("work/DIALQUE.$$$");
  // One byte per slot, indexed by slot number; the size is asserted first because queue[3] would
  // read out of bounds in a shorter file.
  ASSERT_EQ(queue.size(), 100u);
  EXPECT_EQ(queue[3], 1);
}

}  // namespace

// The Icon File field cannot hold the focus on the text display; the picture beside it
// can, so the icon list opens from the keyboard too.
TEST_F(PhoneBookWindowTest, EditorPictureOpensTheIconListFromTheKeyboard) {
  StoreBook({{0, "ONE"}});
  PhoneBookWindow* pb = Open();
  pb->OpenEditor(0);
  screen->Run();
  ASSERT_NE(pb->Editor(0), nullptr);
  EXPECT_FALSE(screen->Find("Icon List"));
  // Tab from the first field onto the picture, the one control that is neither a field
  // nor a button.
  ui::Window* editor = pb->Editor(0);
  for (int i = 0; i < 20 && (dynamic_cast<ui::InputLine*>(editor->Focused()) ||
                             dynamic_cast<ui::Button*>(editor->Focused()));
       ++i) {
    screen->Key(ui::key::kTab);
    screen->Run();
  }
  screen->Key(ui::key::kEnter);
  screen->Run();
  EXPECT_TRUE(screen->Find("Icon List"));
}

// Alt+I opens the icon list from any field, and the list stays on a screen of 80 x 25
// and of 80 x 24 (it opens beside the editor, which stands to the right).
TEST_F(PhoneBookWindowTest, IconListOpensWithAltIAndStaysOnTheScreen) {
  StoreBook({{0, "ONE"}});
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    screen->Display().Resize(80, rows);
    screen->Run();
    PhoneBookWindow* pb = Open();
    ASSERT_NE(EditorWithIconList(pb), nullptr);
    ui::Window* list = ui::Windows().Front();
    ASSERT_EQ(list->Title(), "Icon List");
    const ui::Rect b = list->Bounds();
    EXPECT_GE(b.col, 0);
    EXPECT_GE(b.row, 0);
    EXPECT_LE(b.col + b.width, 80);
    EXPECT_LE(b.row + b.height, rows);
    screen->Key(ui::KeyAlt('C'));  // the list's Cancel, then the editor's
    screen->Key(ui::KeyAlt('C'));
    screen->Run();
    EXPECT_EQ(pb->Editor(0), nullptr);
    screen->Windows().CloseAll();
    screen->Run();
  }
}

// A file picked in the icon list (in any case) becomes the entry's icon file.
TEST_F(PhoneBookWindowTest, AnIconPickedInTheListBecomesTheEntrysIconFile) {
  StoreBook({{0, "ONE"}});
  std::filesystem::create_directory("icons");
  std::filesystem::copy_file(std::string(VANTREL_DATA_DIR) + "/icons/DEMO.ICO", "icons/pick.ico");
  ui::Window* editor = EditorWithIconList(Open());
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(ui::Windows().Front()->Title(), "Icon List");
  int col = 0, row = 0;
  ASSERT_TRUE(screen->Find("pick.ico", &col, &row));
  screen->DoubleClick(col, row);
  screen->Run();
  EXPECT_EQ(ui::Windows().Front(), editor);
  EXPECT_NE(screen->Text(editor->Bounds()).find("PICK.ICO"), std::string::npos);
}

// A queued entry shows a check beside its title in the book; Clear takes the checks away.
TEST_F(PhoneBookWindowTest, QueuedEntriesAreMarkedBesideTheirTitles) {
  PhoneBook book{};
  const char* titles[] = {"ONE", "TWO", "TWELVE CHARS"};
  for (int slot = 0; slot < 3; ++slot) {
    EntrySetDefaults(book.entries[slot]);
    CopyField(book.entries[slot].iconTitle, 13, titles[slot]);
    book.slots[slot].used = true;
    // Slot 0 stays out of the queue as the comparison case: the cell before its title has to
    // remain blank.
    book.slots[slot].queued = slot > 0;
  }
  ASSERT_TRUE(PhoneBookSave(book, "work/"));
  Open();
  // Gives the character at an offset from the title's first cell: -1 is the cell just before it,
  // and 12 the one just after a title of 12 characters. A title that is not on the screen gives 0,
  // which is neither a blank nor the check.
  auto before = [this](const char* title, int offset) {
    int col = 0, row = 0;
    if (!screen->Find(title, &col, &row)) return 0;
    return static_cast<int>(screen->Display().At(col + offset, row).ch);
  };
  EXPECT_EQ(before("ONE", -1), ' ');
  EXPECT_EQ(before("TWO", -1), 0xFB);
  EXPECT_EQ(before("TWELVE CHARS", 12), 0xFB);  // no room before it: just after
  screen->Key(ui::KeyAlt('C'));
  screen->Run();
  EXPECT_NE(before("TWO", -1), 0xFB);
  EXPECT_NE(before("TWELVE CHARS", 12), 0xFB);
}

// With nothing queued (after a hang-up, say), Dial dials the entry picked out; with no
// entry at all it says how to queue one.
TEST_F(PhoneBookWindowTest, DialWithAnEmptyQueueDialsTheHighlightedEntry) {
  StoreBook({{2, "FIRST"}, {5, "SECOND"}});
  PhoneBookWindow* pb = Open();
  ASSERT_NE(pb, nullptr);
  screen->Key(ui::key::kRight);  // the second icon
  screen->Key(ui::KeyAlt('D'));
  screen->Run();
  EXPECT_FALSE(screen->Find("No Entries to Dial"));
  EXPECT_NE(RunUntilDialled().find("ATDT"), std::string::npos);
  EXPECT_TRUE(pb->Book().slots[5].queued);
  EXPECT_FALSE(pb->Book().slots[2].queued);
}

// On a terminal of 80 x 24 the phone book stands whole on the screen.
TEST_F(PhoneBookWindowTest, GoldenScreenAt80x24) {
  StoreBook({{0, "ONE"}, {1, "TWO"}});
  // The resize comes before Open, so the window is placed for 24 rows from the beginning.
  screen->Display().Resize(80, 24);
  screen->Run();
  Open();
  // The comparison covers the whole screen: 24 rows of 80 cells, each ending in a newline. The
  // window takes 19 rows, with three rows of background above and two below, so a change to a
  // button, border or title position needs a new expected text.
  EXPECT_EQ(screen->Text(),
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░╔════════════════════════ Vantrel(tm) Phone Book ════════════════════════╗░░░\n"
            "░░░║                                                                        ║░░░\n"
            "░░░║ ▀▀▀▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀▀▀▀▀▀▀▀                                            ▲ ║░░░\n"
            "░░░║ ▀▀▀▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀▀▀▀▀▀▀▀                                            ■ ║░░░\n"
            "░░░║ ▀▀▀▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀▀▀▀▀▀▀▀                                            ▒ ║░░░\n"
            "░░░║      ONE          TWO                                                ▒ ║░░░\n"
            "░░░║                                                                      ▒ ║░░░\n"
            "░░░║                                                                      ▒ ║░░░\n"
            "░░░║                                                                      ▒ ║░░░\n"
            "░░░║                                                                      ▒ ║░░░\n"
            "░░░║                                                                      ▒ ║░░░\n"
            "░░░║                                                                      ▒ ║░░░\n"
            "░░░║                                                                      ▒ ║░░░\n"
            "░░░║                                                                      ▒ ║░░░\n"
            "░░░║                                                                      ▼ ║░░░\n"
            "░░░║                                                                        ║░░░\n"
            "░░░║                                                                        ║░░░\n"
            "░░░║   Add      Clear      Dial      Find     Prefix    Print      Exit     ║░░░\n"
            "░░░╚════════════════════════════════════════════════════════════════════════╝░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n");
}

// A file name typed for "Other" is used as typed: upper-casing it would name another file.
TEST_F(PhoneBookWindowTest, PrintToOtherKeepsTheNameAsTyped) {
  StoreBook({{0, "ONE"}});
  Open();
  screen->Key(ui::KeyAlt('P'));
  screen->Run();
  ASSERT_TRUE(screen->Find("Vantrel(tm) Phone Book Printer"));
  for (int i = 0; i < 3; ++i) screen->Key(ui::key::kTab);   // from Cancel to the devices
  for (int i = 0; i < 3; ++i) screen->Key(ui::key::kDown);  // LPT1: down to Other
  screen->Key(ui::key::kTab);
  screen->Type("list.txt");
  screen->Key(ui::KeyAlt('P'));
  screen->Run();
  std::vector<uint8_t> bytes = ReadBytes("list.txt");
  // Must stop the test on an empty result, since back() on an empty vector is undefined.
  ASSERT_FALSE(bytes.empty());
  // 0x0C is the ASCII form feed: the listing ends by ejecting its page, in a file as well.
  EXPECT_EQ(bytes.back(), 0x0C);
  // Tells the two names apart only on a file system that distinguishes case.
  EXPECT_TRUE(ReadBytes("LIST.TXT").empty());
  EXPECT_FALSE(screen->Find("Vantrel(tm) Phone Book Printer"));
}

TEST_F(PhoneBookWindowTest, FailingPrinterShowsWriteFaultAndKeepsThePrintWindow) {
  StoreBook({{0, "ONE"}});
  Open();
  setenv("VANTREL_LPT1", "exit 1", 1);
  screen->Key(ui::KeyAlt('P'));
  screen->Run();
  ASSERT_TRUE(screen->Find("Vantrel(tm) Phone Book Printer"));
  screen->Key(ui::KeyAlt('P'));  // LPT1: is chosen when the window opens
  screen->Run();
  unsetenv("VANTREL_LPT1");
  EXPECT_TRUE(screen->Find("Write fault: LPT1 (exit 1)"));
  screen->Key(ui::key::kEnter);  // the message's "~Ok"
  screen->Run();
  EXPECT_FALSE(screen->Find("Write fault: LPT1"));
  EXPECT_TRUE(screen->Find("Vantrel(tm) Phone Book Printer"));
  // A device that cannot be opened is named, and so is a name left empty.
  for (const auto& [name, shown] :
       {std::pair<const char*, const char*>{"nodir/list.txt", "nodir/list.txt"},
        {"", "(no name)"}}) {
    int col = 0, row = 0;
    ASSERT_TRUE(screen->Find(")Other", &col, &row));
    screen->Click(col, row);
    screen->Key(ui::key::kTab);
    screen->Key(ui::key::kEnd);
    for (int i = 0; i < 20; ++i) screen->Key(ui::key::kBackspace);
    screen->Type(name);
    screen->Key(ui::KeyAlt('P'));
    screen->Run();
    EXPECT_TRUE(screen->Find(std::string("Error Opening Printer Port: ") + shown)) << name;
    screen->Key(ui::key::kEnter);
    screen->Run();
  }
}

TEST_F(PhoneBookWindowTest, EditorCancelRestoresTheQueueAndDeletingTheLastEntryStartsAnAdd) {
  StoreBook({{0, "ONE"}});
  PhoneBookWindow* pb = Open();
  pb->OpenEditor(0);
  screen->Run();
  screen->Key(ui::KeyAlt('Q'));
  screen->Run();
  // Queueing takes effect in the book at once, without waiting for the editor's Ok. That is why
  // Cancel has to put the old flag back, which is checked below.
  EXPECT_TRUE(pb->Book().slots[0].queued);
  EXPECT_TRUE(screen->Find("De-Que"));
  screen->Key(ui::KeyAlt('C'));
  screen->Run();
  EXPECT_EQ(pb->Editor(0), nullptr);
  EXPECT_FALSE(pb->Book().slots[0].queued);

  pb->OpenEditor(0);
  screen->Run();
  screen->Key(ui::KeyAlt('E'));
  screen->Run();
  ASSERT_TRUE(screen->Find("Delete Phone Book Entry"));
  screen->Key(ui::KeyAlt('Y'));
  screen->Run();
  // The emptied slot is taken again by the Add that an empty book starts.
  EXPECT_STREQ(pb->Book().entries[0].iconTitle, "NEW BBS");
  EXPECT_NE(pb->Editor(0), nullptr);
}

// Clear works in two stages. While the entry has call statistics it removes only those and keeps
// the name and line settings; used again with none left, it resets the entry to its defaults. Ok
// closes the editor each time, so the second stage opens it anew.
TEST_F(PhoneBookWindowTest, EditorClearTakesTheStatisticsFirstAndTheEntryNext) {
  PhoneBook stored{};
  EntrySetDefaults(stored.entries[2]);
  CopyField(stored.entries[2].bbsName, 36, "THE BOARD");
  CopyField(stored.entries[2].iconTitle, 13, "BOARD");
  CopyField(stored.entries[2].lastOnDate, 9, "122026");
  CopyField(stored.entries[2].lastOnTime, 6, "0429");
  CopyField(stored.entries[2].dataBits, 2, "7");
  stored.entries[2].timesOn = 3;
  stored.slots[2].used = true;
  ASSERT_TRUE(PhoneBookSave(stored, "work/"));
  PhoneBookWindow* pb = Open();
  pb->OpenEditor(2);
  screen->Run();
  screen->Key(ui::KeyAlt('L'));
  screen->Key(ui::KeyAlt('O'));
  screen->Run();
  // A reference into the window's own book, not a copy, so the checks after the second Clear see
  // the new values through the same name.
  const PhoneBookEntry& e = pb->Book().entries[2];
  EXPECT_STREQ(e.bbsName, "THE BOARD");
  EXPECT_EQ(int{e.timesOn}, 0);
  EXPECT_STREQ(e.lastOnDate, "");
  EXPECT_STREQ(e.lastOnTime, "");
  EXPECT_STREQ(e.dataBits, "7");
  pb->OpenEditor(2);
  screen->Run();
  screen->Key(ui::KeyAlt('L'));
  screen->Key(ui::KeyAlt('O'));
  screen->Run();
  EXPECT_STREQ(e.bbsName, "BBS Name");
  EXPECT_STREQ(e.iconTitle, "NEW BBS");
  EXPECT_STREQ(e.dataBits, "8");
}

TEST_F(PhoneBookWindowTest, AdvancedParametersAreCheckedAndReachTheRecordOnOk) {
  StoreBook({{0, "ONE"}});
  PhoneBookWindow* pb = Open();
  pb->OpenEditor(0);
  screen->Run();
  screen->Key(ui::KeyAlt('A'));
  screen->Run();
  ASSERT_TRUE(screen->Find("ONE Parameters"));
  screen->Key(ui::key::kTab);  // from Cancel to Baud Rate
  screen->Type("1234");
  screen->Key(ui::key::kTab);
  screen->Run();
  EXPECT_TRUE(screen->Find("Invalid Baud Rate"));
  screen->Key(ui::key::kEnter);  // the notice's Ok; Data Bits comes next
  screen->Run();
  // Data Bits holds a single character, so the old 8 is deleted before the 7 is typed.
  screen->Key(ui::key::kBackspace);
  screen->Type("7");
  screen->Key(ui::key::kTab);
  screen->Key(ui::KeyAlt('O'));  // the advanced window's Ok
  screen->Run();
  // Changes travel in two steps: Ok in the advanced window hands them to the editor, and only the
  // editor's Ok writes them to the entry. Until then the book must show the old value.
  EXPECT_STREQ(pb->Book().entries[0].dataBits, "8");  // nothing before the editor's Ok
  screen->Key(ui::KeyAlt('O'));
  screen->Run();
  const PhoneBookEntry& e = pb->Book().entries[0];
  // The refused rate is not kept: the field is left empty and stored that way, instead of holding
  // 1234 or returning to the earlier rate.
  EXPECT_STREQ(e.baudRate, "");
  EXPECT_STREQ(e.dataBits, "7");
  EXPECT_STREQ(e.parity, "E");
  EXPECT_STREQ(e.stopBits, "1");
}

// A host name with a port goes into the Number field whole; find searches all of it and
// the book keeps it across a save.
TEST_F(PhoneBookWindowTest, EditorTakesALongNetworkAddress) {
  StoreBook({{0, "ONE"}, {1, "TWO"}});
  PhoneBookWindow* pb = Open();
  pb->OpenEditor(1);
  screen->Run();
  ASSERT_NE(pb->Editor(1), nullptr);
  ui::Rect client = pb->Editor(1)->ClientRect();
  // The offsets are cells inside the editor's client area, so moving the Number field in the
  // layout means changing them here too.
  screen->Click(client.col + 12, client.row + 2);  // the Number field
  screen->Key(ui::key::kEnd);
  for (int i = 0; i < 8; ++i) screen->Key(ui::key::kBackspace);  // "XXX-XXXX"
  const std::string address = "bbs.a-board-with-a-long-name.example:2323";
  // Guards the test's premise: 41 characters are too many for the record's 16-character number but
  // within the 63 that an entry can keep.
  ASSERT_EQ(address.size(), 41u);
  screen->Type(address);
  screen->Key(ui::KeyAlt('O'));
  screen->Run();
  ASSERT_EQ(pb->Editor(1), nullptr);
  // Typed in lower case, stored in upper case.
  const std::string upper = "BBS.A-BOARD-WITH-A-LONG-NAME.EXAMPLE:2323";
  EXPECT_EQ(PhoneBookEntryNumber(pb->Book().entries[1]), upper);
  // The plain field holds just the first 16 characters, "BBS.A-BOARD-WITH"; the full address comes
  // back only through PhoneBookEntryNumber.
  EXPECT_STREQ(pb->Book().entries[1].number, upper.substr(0, 16).c_str());

  // This text starts at offset 29 of the address, so a search that looked at the plain field alone
  // would miss it.
  pb->FindText() = "EXAMPLE:23";  // past the field's 16 characters
  pb->Search();
  screen->Run();
  EXPECT_EQ(pb->Editor(0), nullptr);
  EXPECT_NE(pb->Editor(1), nullptr);

  pb->Exit();
  screen->Run();
  PhoneBook stored{};
  ASSERT_TRUE(PhoneBookLoad(stored, "work/"));
  EXPECT_EQ(PhoneBookEntryNumber(stored.entries[1]), upper);
  // The neighbouring entry keeps its default number, so the long address has not spilled into
  // another record.
  EXPECT_EQ(PhoneBookEntryNumber(stored.entries[0]), "XXX-XXXX");
}

// "~Extend" after a busy answer: the attempt that was about to end gets five more seconds.
TEST_F(PhoneBookWindowTest, ExtendAfterABusyAnswerKeepsTheAttemptGoing) {
  StoreBook({{2, "DEMO"}});
  PhoneBookWindow* pb = Open("DEMO");
  ASSERT_NE(pb, nullptr);
  RunUntilDialled();
  ASSERT_NE(pb->Dialer(), nullptr);
  pair.far->Write("BUSY\r\n");
  // Waits in real time for all six bytes of "BUSY" with its line end, for up to about a second.
  // The event loop isn't run meanwhile, so the dialer has not yet reacted when the single pass
  // below begins.
  for (int i = 0; i < 500 && SerialRxPending() < 6; ++i) vt::ClockSleepRealMillis(2);
  // One pass of the event loop as the program runs it: the arriving bytes bring the
  // waiting Poll forward, well before the one-second step is due.
  ui::Event ev;
  ASSERT_TRUE(ui::Events().Next(ev, true));
  ui::Windows().Dispatch(ev);
  // The busy answer has cut the countdown to its last second; this is the starting value for the
  // check after Extend.
  ASSERT_EQ(pb->Dialer()->Engine().Countdown(), 1);
  EXPECT_EQ(pb->Dialer()->Engine().Shown().modem, "BUSY");
  screen->Key(ui::KeyAlt('E'));
  screen->Run();
  // 1 + 5. The exact value also relies on no one-second step passing since the check above, so the
  // key is followed by Run and not by RunTicks.
  EXPECT_EQ(pb->Dialer()->Engine().Countdown(), 6);
}

namespace {

// A number is upper case as typed, but after "scheme://" an address keeps its case (an
// SSH user name is lower case); the whole text goes to the entry.
TEST_F(PhoneBookWindowTest, NumberKeepsTheCaseOfAnAddressAfterItsScheme) {
  StoreBook({{0, "ONE"}});
  PhoneBookWindow* pb = Open();
  pb->OpenEditor(0);
  screen->Run();
  ASSERT_NE(pb->Editor(0), nullptr);
  int col, row;
  ASSERT_TRUE(screen->Find("Number", &col, &row));
  screen->Click(col + 12, row);
  screen->Run();
  for (int i = 0; i < 8; ++i) screen->Key(ui::key::kBackspace);
  screen->Type("ssh://alice@Bbs");
  screen->Run();
  EXPECT_TRUE(screen->Find("SSH://alice@Bbs")) << screen->Text();
  for (int i = 0; i < 15; ++i) screen->Key(ui::key::kBackspace);
  screen->Type("t5551234");
  screen->Run();
  EXPECT_TRUE(screen->Find("T5551234")) << screen->Text();
}

}  // namespace

namespace {

// The login of an SSH entry reaches the host as typed, through the editor, the file and
// the dial; a modem entry's is upper case, as the Orvalis login has it.
TEST_F(PhoneBookWindowTest, SshEntryKeepsTheCaseOfItsLoginAndAModemEntryUpperCasesIt) {
  SshTestServer server;
  SshTestServer::Logins logins;
  logins.user = "MixedCase";
  logins.password = "MixedCase";
  server.SetLogins(logins);
  std::filesystem::create_directory("keys");
  vt::LineSetKnownHostsFile("known");
  vt::LineSetKeyFolder("keys");
  SerialClose();
  vt::LineUseDevice(std::make_shared<vt::VirtualModem>());
  SerialOpen(4, 0x3F8, 9600, 8);

  StoreBook({{0, "SSH"}, {1, "MODEM"}});
  PhoneBookWindow* pb = Open();
  const struct {
    int slot;
    std::string number;
    const char* stored;
  } cases[] = {{0, "ssh://" + server.Address(), "MixedCase"}, {1, "5551234", "MIXEDCASE"}};
  for (const auto& c : cases) {
    pb->OpenEditor(c.slot);
    screen->Run();
    ASSERT_NE(pb->Editor(c.slot), nullptr);
    TypeInto("Number", c.number);
    TypeInto("User Name", "MixedCase");
    TypeInto("Password", "MixedCase");
    screen->Key(ui::KeyAlt('O'));
    screen->Run();
    ASSERT_EQ(pb->Editor(c.slot), nullptr) << c.number;
  }
  pb->Exit();
  screen->Run();
  PhoneBook stored{};
  ASSERT_TRUE(PhoneBookLoad(stored, "work/"));
  for (const auto& c : cases) {
    EXPECT_STREQ(stored.entries[c.slot].userName, c.stored) << c.number;
    EXPECT_STREQ(stored.entries[c.slot].password, c.stored) << c.number;
  }

  // Loaded again and dialled: the SSH host takes the name and the password as they are.
  ASSERT_NE(Open("SSH"), nullptr);
  for (int i = 0; i < 3000 && server.Saw().method.empty(); ++i) {
    screen->RunTicks(1);
    if (screen->Find("Unknown Host Key")) screen->Alt('A');
    vt::ClockSleepRealMillis(2);
  }
  EXPECT_EQ(server.Saw().user, "MixedCase");
  EXPECT_EQ(server.Saw().method, "password");
  screen->Windows().CloseAll();
  SerialClose();
  vt::LineSetKnownHostsFile("VANTREL.SSH");
  vt::LineSetKeyFolder("");
  vt::LineDialSetCredentials({});
}

}  // namespace

namespace {

// A login typed while the number was an SSH address, then the number made a telephone
// number again: the entry stores the login upper case, as every modem entry has it.
TEST_F(PhoneBookWindowTest, ALoginTypedForSshIsUpperCaseOnceTheNumberIsAPhoneNumber) {
  StoreBook({{0, "ONE"}});
  PhoneBookWindow* pb = Open();
  pb->OpenEditor(0);
  screen->Run();
  TypeInto("Number", "ssh://bbs.example");
  TypeInto("User Name", "MixedCase");
  TypeInto("Password", "MixedCase");
  EXPECT_TRUE(screen->Find("MixedCase"));
  TypeInto("Number", "5551234");
  screen->Key(ui::KeyAlt('O'));
  screen->Run();
  ASSERT_EQ(pb->Editor(0), nullptr);
  EXPECT_STREQ(pb->Book().entries[0].userName, "MIXEDCASE");
  EXPECT_STREQ(pb->Book().entries[0].password, "MIXEDCASE");
}

// The windows of the phone book, opened one after the other on a large screen and left
// open, on a screen that shrinks to the smallest size, to one too small to draw on, and
// grows again: each stays whole on the screen.
TEST_F(PhoneBookWindowTest, EveryWindowFollowsAResizedScreen) {
  ui::Windows().SetResizeHook([](const ui::ScreenMetrics&) { ScreenMetricsCompute(); });
  screen->Display().Resize(132, 43);
  screen->Run();
  StoreBook({{0, "ONE"}, {1, "TWO"}});
  PhoneBookWindow* pb = Open();
  ASSERT_NE(pb, nullptr);
  const struct {
    const char* name;
    std::function<void()> open;
  } cases[] = {
      {"Vantrel(tm) Phone Book", [] {}},
      {"Find Phone Book Text", [&] { screen->Alt('F'); }},
      {"Prefix Code Editor", [&] { screen->Alt('R'); }},
      {"Vantrel(tm) Phone Book Printer", [&] { screen->Alt('P'); }},
      {"Phone Book Editor", [&] { pb->OpenEditor(0); }},
      {"ONE Parameters",
       [&] {
         pb->OpenEditor(0);
         screen->Run();
         screen->Alt('A');
       }},
      {"Icon List", [&] { EditorWithIconList(pb); }},
      {"Vantrel(tm) Dialer", [&] { pb->Dial(); }},
      {"Call Refused",
       [] {
         // Wider than the smallest screen when it opens on the large one.
         vt::LineDialPostNotice("The host refused the password of " + std::string(70, 'B') + ".");
         DialerServeLineQuestions();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen->Display().Resize(132, 43);
    screen->Run();
    ui::Windows().BringToFront(pb);
    screen->Run();
    c.open();
    screen->Run();
    ASSERT_EQ(ui::Windows().Front()->Title(), c.name);
    EXPECT_EQ(ResizeFaults(*screen), "") << screen->Text();
    screen->Run();
  }
}

}  // namespace
