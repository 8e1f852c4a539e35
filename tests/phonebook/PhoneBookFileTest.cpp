#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "phonebook/PhoneBook.h"
#include "services/File.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kWork = "work/";

PhoneBookEntry MakeEntry(const char* name, const char* title) {
  PhoneBookEntry e;
  EntrySetDefaults(e);
  CopyField(e.bbsName, sizeof e.bbsName, name);
  CopyField(e.iconTitle, sizeof e.iconTitle, title);
  return e;
}

class PhoneBookFileTest : public TempDirTest {
 protected:
  PhoneBook book{};
};

std::vector<FileReport> reports;
bool RecordReport(const FileReport& report) {
  reports.push_back(report);
  return true;
}

// The book goes through the program's file layer, so a failure gets the same report
// as every other file: here a folder stands where the file should be.
TEST_F(PhoneBookFileTest, FailuresAreReportedByTheFileLayer) {
  std::filesystem::create_directory("VANTREL.DIR");
  reports.clear();
  FileSetReportPresenter(RecordReport);
  EXPECT_FALSE(PhoneBookLoad(book, kWork));
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().fileName, "VANTREL.DIR");
  for (const PhoneBookSlot& slot : book.slots) EXPECT_FALSE(slot.used);
  reports.clear();
  book.slots[9] = {true, true, 0};
  EXPECT_FALSE(PhoneBookSave(book, kWork));
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().operation, "Writing");
  EXPECT_EQ(reports.back().fileName, "VANTREL.DIR");
  FileSetReportPresenter(nullptr);
  // Nothing was left beside it, and the queue, a file of its own, was still written.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 2);  // the folder in the way and the work folder
  std::vector<uint8_t> queue = ReadBytes("work/DIALQUE.$$$");
  ASSERT_EQ(queue.size(), 100u);
  EXPECT_EQ(queue[9], 1);
}

TEST_F(PhoneBookFileTest, FreshStartCreatesEmptyOwnerOnlyFile) {
  ASSERT_TRUE(PhoneBookLoad(book, kWork));
  std::vector<uint8_t> bytes = ReadBytes("VANTREL.DIR");
  ASSERT_EQ(bytes.size(), 28400u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 28400);
  struct stat st;
  ASSERT_EQ(stat("VANTREL.DIR", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const PhoneBookSlot& slot : book.slots) EXPECT_FALSE(slot.used);
}

TEST_F(PhoneBookFileTest, DeletedSlotWritesZerosAndOthersKeepOffsetsAndReservedBytes) {
  for (int i : {4, 5, 6}) {
    book.entries[i] = MakeEntry("BOARD", "B");
    book.entries[i].reserved[0] = static_cast<uint8_t>(0xA0 + i);
    book.entries[i].reserved[131] = 0x5A;
    book.slots[i].used = true;
  }
  ASSERT_TRUE(PhoneBookSave(book, kWork));
  std::vector<uint8_t> before = ReadBytes("VANTREL.DIR");
  PhoneBook loaded{};
  ASSERT_TRUE(PhoneBookLoad(loaded, kWork));
  EXPECT_TRUE(loaded.slots[5].used);
  std::memset(&loaded.entries[5], 0, sizeof(PhoneBookEntry));
  loaded.slots[5] = PhoneBookSlot{};
  ASSERT_TRUE(PhoneBookSave(loaded, kWork));
  std::vector<uint8_t> after = ReadBytes("VANTREL.DIR");
  ASSERT_EQ(after.size(), 28400u);
  EXPECT_TRUE(
      std::all_of(after.begin() + 1420, after.begin() + 1704, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(after.begin() + 1136, after.begin() + 1420, before.begin() + 1136));
  EXPECT_TRUE(std::equal(after.begin() + 1704, after.begin() + 1988, before.begin() + 1704));
  EXPECT_EQ(after[1704 + 152], 0xA6);  // slot 6's reserved bytes survive the round trip
  EXPECT_EQ(after[1704 + 283], 0x5A);
}

TEST_F(PhoneBookFileTest, RequiredFieldsDecideWhetherASlotIsUsed) {
  PhoneBookEntry e = MakeEntry("BOARD", "B");
  EXPECT_TRUE(EntryIsUsed(e));
  for (size_t offset : {offsetof(PhoneBookEntry, bbsName), offsetof(PhoneBookEntry, number),
                        offsetof(PhoneBookEntry, iconTitle), offsetof(PhoneBookEntry, iconFile)}) {
    PhoneBookEntry copy = e;
    reinterpret_cast<char*>(&copy)[offset] = '\0';
    EXPECT_FALSE(EntryIsUsed(copy)) << "field at " << offset;
  }
  e.userName[0] = '\0';
  e.password[0] = '\0';
  EXPECT_TRUE(EntryIsUsed(e));
}

TEST_F(PhoneBookFileTest, AnyFileLengthAndContentLoads) {
  // Every byte 'A': no field has a terminator, so each is cut at its width.
  WriteBytes("VANTREL.DIR", std::vector<uint8_t>(284 + 100, 'A'));
  ASSERT_TRUE(PhoneBookLoad(book, kWork));
  EXPECT_EQ(std::strlen(book.entries[0].bbsName), 35u);
  EXPECT_EQ(std::strlen(book.entries[0].iconFile), 12u);
  EXPECT_EQ(std::strlen(book.entries[0].terminalMode), 1u);
  EXPECT_TRUE(book.slots[0].used);
  EXPECT_EQ(std::strlen(book.entries[1].bbsName), 35u);  // the partial record's bytes
  EXPECT_FALSE(book.slots[1].used);                      // but its number lies past the end
  EXPECT_FALSE(book.slots[2].used);
  EXPECT_EQ(book.entries[2].bbsName[0], '\0');

  WriteBytes("VANTREL.DIR", std::vector<uint8_t>(40000, 0xFF));
  ASSERT_TRUE(PhoneBookLoad(book, kWork));
  EXPECT_TRUE(book.slots[99].used);
  EXPECT_EQ(std::strlen(book.entries[99].number), 16u);
  EXPECT_EQ(PhoneBookEntryNumber(book.entries[99]), std::string(16, '\xFF'));
}

// A number longer than its 16-character field keeps its whole text in the reserved bytes.
TEST_F(PhoneBookFileTest, LongNumberRoundTripsThroughTheFile) {
  const std::string address = "BBS.EXAMPLE-OF-A-LONGER-NAME.ORG:2323";
  book.entries[3] = MakeEntry("LONG", "L");
  book.entries[3].reserved[100] = 0x77;  // past the long number: kept
  PhoneBookEntrySetNumber(book.entries[3], address.c_str());
  book.slots[3].used = true;
  ASSERT_TRUE(PhoneBookSave(book, kWork));
  std::vector<uint8_t> bytes = ReadBytes("VANTREL.DIR");
  ASSERT_EQ(bytes.size(), 28400u);
  const char* record = reinterpret_cast<const char*>(bytes.data()) + 284 * 3;
  EXPECT_EQ(std::string(record + 36, 17), address.substr(0, 16) + '\0');
  EXPECT_EQ(std::string(record + 152, 4), "NET\xA7");
  EXPECT_EQ(std::string(record + 156), address);
  EXPECT_TRUE(std::all_of(bytes.begin() + 284 * 3 + 156 + address.size(),
                          bytes.begin() + 284 * 3 + 220, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(bytes[284 * 3 + 252], 0x77);

  PhoneBook loaded{};
  ASSERT_TRUE(PhoneBookLoad(loaded, kWork));
  EXPECT_TRUE(loaded.slots[3].used);
  EXPECT_EQ(PhoneBookEntryNumber(loaded.entries[3]), address);
  ASSERT_TRUE(PhoneBookSave(loaded, kWork));
  EXPECT_EQ(ReadBytes("VANTREL.DIR"), bytes);

  // Back to a number that fits: the long form goes, the other reserved bytes stay.
  PhoneBookEntrySetNumber(loaded.entries[3], "555-1234");
  EXPECT_EQ(PhoneBookEntryNumber(loaded.entries[3]), "555-1234");
  EXPECT_TRUE(std::all_of(loaded.entries[3].reserved, loaded.entries[3].reserved + 68,
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(loaded.entries[3].reserved[100], 0x77);

  // Longer than the editor takes: cut at 63.
  PhoneBookEntrySetNumber(loaded.entries[3], std::string(70, 'H').append(".ORG").c_str());
  EXPECT_EQ(PhoneBookEntryNumber(loaded.entries[3]), std::string(63, 'H'));
}

// Records written without the long form read and save as before, whatever their
// reserved bytes hold; a long form that `number` no longer agrees with is ignored.
TEST_F(PhoneBookFileTest, OldRecordsReadAsBeforeAndKeepTheirReservedBytes) {
  std::vector<uint8_t> file(28400, 0);
  auto put = [&](int slot, size_t offset, const std::string& text) {
    std::copy(text.begin(), text.end(), file.begin() + 284 * slot + offset);
  };
  for (int slot : {0, 1, 2, 3, 4}) {
    put(slot, 0, "BOARD");
    put(slot, 109, "B");
    put(slot, 122, "B.ICO");
  }
  const std::string longForm = std::string("NET\xA7") + "HOST.EXAMPLE-NAME.ORG:23";
  put(0, 36, "555-1234");  // reserved bytes all zero
  put(1, 36, "1-800-555-01999");
  for (size_t i = 0; i < 132; ++i) file[284 + 152 + i] = static_cast<uint8_t>(i * 37 + 1);
  put(2, 36, "HOST.EXAMPLE-NAX");  // a writer changed the number, kept the reserved bytes
  put(2, 152, longForm);
  put(3, 36, "HOST.EXAMPLE-NAM");  // agrees, but bytes follow the text
  put(3, 152, longForm + '\0' + "X");
  put(4, 36, "HOST.EXAMPLE-NAM");  // the one that counts
  put(4, 152, longForm);
  WriteBytes("VANTREL.DIR", file);

  ASSERT_TRUE(PhoneBookLoad(book, kWork));
  const char* expected[] = {"555-1234", "1-800-555-01999", "HOST.EXAMPLE-NAX", "HOST.EXAMPLE-NAM",
                            "HOST.EXAMPLE-NAME.ORG:23"};
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_TRUE(book.slots[slot].used) << slot;
    EXPECT_EQ(PhoneBookEntryNumber(book.entries[slot]), expected[slot]) << slot;
  }
  ASSERT_TRUE(PhoneBookSave(book, kWork));
  EXPECT_EQ(ReadBytes("VANTREL.DIR"), file);

  // A short number stored into an old record leaves every reserved byte alone.
  PhoneBookEntrySetNumber(book.entries[1], "5550000");
  EXPECT_EQ(std::memcmp(book.entries[1].reserved, file.data() + 284 + 152, 132), 0);
}

TEST_F(PhoneBookFileTest, DialQueueCarriesQueuedFlagsOfUsedSlotsOnly) {
  book.entries[3] = MakeEntry("THREE", "3");
  book.slots[3] = {true, true, 0};
  book.entries[7] = MakeEntry("SEVEN", "7");
  book.slots[7] = {true, false, 0};
  ASSERT_TRUE(PhoneBookSave(book, kWork));
  std::vector<uint8_t> queue = ReadBytes("work/DIALQUE.$$$");
  ASSERT_EQ(queue.size(), 100u);
  EXPECT_EQ(queue[3], 1);
  EXPECT_EQ(std::count(queue.begin(), queue.end(), 0), 99);

  queue[7] = 1;
  queue[8] = 1;  // a free slot: ignored
  queue.resize(9);
  WriteBytes("work/DIALQUE.$$$", queue);
  PhoneBook loaded{};
  ASSERT_TRUE(PhoneBookLoad(loaded, kWork));
  EXPECT_TRUE(loaded.slots[3].queued);
  EXPECT_TRUE(loaded.slots[7].queued);
  EXPECT_FALSE(loaded.slots[8].queued);

  std::filesystem::remove("work/DIALQUE.$$$");
  ASSERT_TRUE(PhoneBookLoad(loaded, kWork));
  EXPECT_FALSE(loaded.slots[3].queued);
}

TEST_F(PhoneBookFileTest, UpdatePasswordTouchesOnlyThatField) {
  book.entries[2] = MakeEntry("TWO", "2");
  CopyField(book.entries[2].password, sizeof book.entries[2].password, "OLD");
  book.entries[2].reserved[10] = 7;
  book.entries[3] = MakeEntry("THREE", "3");
  ASSERT_TRUE(PhoneBookSave(book, kWork));
  std::vector<uint8_t> before = ReadBytes("VANTREL.DIR");
  ASSERT_TRUE(PhoneBookUpdatePassword(2, "ABCDEFGHIJKLMNOP"));
  std::vector<uint8_t> after = ReadBytes("VANTREL.DIR");
  ASSERT_EQ(after.size(), before.size());
  const size_t field = 2 * 284 + 79;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[field])), "ABCDEFGHIJKL");
  for (size_t i = 0; i < after.size(); ++i) {
    if (i < field || i >= field + 13) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  struct stat st;
  ASSERT_EQ(stat("VANTREL.DIR", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(PhoneBookUpdatePassword(100, "X"));
}

TEST_F(PhoneBookFileTest, PrefixFileIsCreatedEmptyAndRoundTrips) {
  PrefixCode table[kPrefixRows];
  ASSERT_TRUE(PrefixCodesLoad(table));
  std::vector<uint8_t> bytes = ReadBytes("VANTREL.PRE");
  ASSERT_EQ(bytes.size(), 1092u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 1092);

  CopyField(table[25].key, 2, "Z");
  CopyField(table[25].replacement, 40, "*70,");
  ASSERT_TRUE(PrefixCodesSave(table));
  PrefixCode again[kPrefixRows];
  ASSERT_TRUE(PrefixCodesLoad(again));
  EXPECT_EQ(std::memcmp(table, again, sizeof table), 0);

  WriteBytes("VANTREL.PRE", std::vector<uint8_t>(50, 'Q'));
  ASSERT_TRUE(PrefixCodesLoad(again));
  EXPECT_STREQ(again[0].key, "Q");
  EXPECT_EQ(std::strlen(again[0].replacement), 39u);
  EXPECT_STREQ(again[1].replacement, "QQQQQQ");  // the partial row
  EXPECT_EQ(again[2].key[0], '\0');
}

TEST(PrefixExpansion, Rules) {
  PrefixCode table[kPrefixRows] = {};
  auto set = [&](int row, const char* key, const char* text) {
    CopyField(table[row].key, 2, key);
    CopyField(table[row].replacement, 40, text);
  };
  auto expand = [&](const char* number) {
    std::string out = "ATDT";
    ExpandPrefixCodes(number, table, out);
    return out;
  };
  EXPECT_EQ(expand("A123"), "ATDTA123");  // no row keyed A
  set(3, "A", "9,");
  EXPECT_EQ(expand("A123"), "ATDT9,123");
  set(5, "A", "8,");
  EXPECT_EQ(expand("A123"), "ATDT9,123");  // the first row wins
  EXPECT_EQ(expand("a123"), "ATDTa123");   // keys match exactly
  set(1, "C", "1CA");
  EXPECT_EQ(expand("C5"), "ATDT1CA5");  // a replacement is not expanded again
  EXPECT_EQ(expand(""), "ATDT");
}

// Letters of host names are not keys: a network address is dialled as written.
TEST(PrefixExpansion, NetworkAddressesAreNotExpanded) {
  PrefixCode table[kPrefixRows] = {};
  CopyField(table[0].key, 2, "A");
  CopyField(table[0].replacement, 40, "9,");
  CopyField(table[1].key, 2, "B");
  CopyField(table[1].replacement, 40, "*70,");
  struct Case {
    const char *number, *dialled;
    bool address;
  } cases[] = {
      {"BBS.A.INVALID", "BBS.A.INVALID", true},
      {"BBS.EXAMPLE.ORG:2323", "BBS.EXAMPLE.ORG:2323", true},
      {"BABYLON:23", "BABYLON:23", true},
      {"LOCALHOST.", "LOCALHOST.", true},
      {"[::1]:2323", "[::1]:2323", true},
      {"[ABBA]", "[ABBA]", true},
      {"A555-1234", "9,555-1234", false},
      {"BA1,555", "*70,9,1,555", false},
      {"ABBA", "9,*70,*70,9,", false},     // letters alone: a telephone number
      {"A5551234[", "9,5551234[", false},  // a bracket counts only in front
  };
  for (const Case& c : cases) {
    std::string out = "ATDT";
    ExpandPrefixCodes(c.number, table, out);
    EXPECT_EQ(out, std::string("ATDT") + c.dialled) << c.number;
    EXPECT_EQ(NumberIsNetworkAddress(c.number), c.address) << c.number;
  }
}

}  // namespace

// SSH, rlogin and raw links keep the login's case; the Orvalis logins (modem numbers,
// telnet hosts) do not.
TEST(PhoneBookNumber, OnlyLinksBeyondTheOrvalisLoginKeepTheLoginsCase) {
  const struct {
    const char* number;
    bool keeps;
  } cases[] = {{"ssh://bbs.example", true},
               {"SSH://alice@bbs", true},
               {"rlogin://host:513", true},
               {"Raw://127.0.0.1:4000", true},
               {"telnet://bbs.example", false},
               {"bbs.example:23", false},
               {"555-1234", false},
               {"sshx://host", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(NumberKeepsLoginCase(c.number), c.keeps) << c.number;
}
