/*
 * Checks the phone book listing as text, and the routine that delivers it to a file, a device or a
 * command. The fixture fills a small book inside a temporary current directory; PhoneBookListing
 * turns it into one string, which is compared byte for byte with lines built here by hand.
 * PhoneBookPrint then sends a string to a name, and the tests compare its outcome code and the
 * bytes that arrived. The printer tests steer the port names through environment variables, which
 * belong to the process and outlive a test unless it unsets them.
 */
#include <cstdlib>
#include <string>

#include "phonebook/PhoneBookPrint.h"
#include "support/TempDir.h"

namespace {

std::string S(size_t n) {
  return std::string(n, ' ');
}

// One entry as plain strings, so the table in SetUp can leave a field blank with "" and make the
// listing deal with it.
struct Row {
  int slot;
  const char *name, *number, *baud, *data, *parity, *stop, *mnp, *terminal;
  int16_t timesOn;
  const char *date, *time, *title, *file;
  bool queued;
};

class PrintTest : public TempDirTest {
 protected:
  // The base goes first: it moves the process into the temporary directory, where the relative
  // file names of the tests land.
  void SetUp() override {
    TempDirTest::SetUp();
    // The rows differ where the listing has to choose: slot 2 has no baud rate but a full date,
    // slot 5 has a login count of 0, and slot 9 has two logins without a date and a name of 34
    // characters.
    const Row rows[] = {
        {2, "ORVALIS CENTRAL", "555-1234", "", "8", "N", "1", "", "N", 3, "031594", "1405",
         "CENTRAL", "CENTRAL.ICO", false},
        {5, "NIGHT OWL", "1-800-555-0199", "2400", "7", "E", "1", "", "Y", 0, "", "", "OWL",
         "OWL.ICO", true},
        {9, "A VERY LONG BULLETIN BOARD NAME XX", "5550000", "19200", "8", "N", "1", "N", "N", 2,
         "", "", "LONG", "LONG.ICO", true},
    };
    for (const Row& r : rows) {
      PhoneBookEntry& e = book.entries[r.slot];
      CopyField(e.bbsName, sizeof e.bbsName, r.name);
      CopyField(e.number, sizeof e.number, r.number);
      CopyField(e.baudRate, sizeof e.baudRate, r.baud);
      CopyField(e.dataBits, 2, r.data);
      CopyField(e.parity, 2, r.parity);
      CopyField(e.stopBits, 2, r.stop);
      CopyField(e.mnpStatus, 2, r.mnp);
      CopyField(e.terminalMode, 2, r.terminal);
      e.timesOn = r.timesOn;
      CopyField(e.lastOnDate, sizeof e.lastOnDate, r.date);
      CopyField(e.lastOnTime, sizeof e.lastOnTime, r.time);
      CopyField(e.iconTitle, sizeof e.iconTitle, r.title);
      CopyField(e.iconFile, sizeof e.iconFile, r.file);
      book.slots[r.slot].used = true;
      book.slots[r.slot].queued = r.queued;
    }
    // A record that is not a used entry never prints, even when flagged.
    CopyField(book.entries[12].bbsName, 36, "HALF");
    book.slots[12].queued = true;
  }
  // Google Test builds a new fixture object for each test, so a test may change an entry without
  // disturbing the next one.
  PhoneBook book{};
};

// The columns are name 24, number 16, settings 11, logins 5 and last login 14, with gaps of 2, 2,
// 3 and 2: 79 in total, the length of the dashed rule. "Number" ends where its right-aligned
// column ends, at 8 + 28 + 6 = 42 = 24 + 2 + 16.
const std::string kHeader80 = S(29) + "Vantrel(tm) Phone Book\r\n\r\n" + "BBS Name" + S(28) +
                              "Number" + S(5) + "Advanced" + S(2) + "Logins" + S(5) +
                              "Last On\r\n" + std::string(79, '-') + "\r\n";
// The blank baud rate is filled from the "9600" argument and padded to five places. The stored
// 031594 and 1405 come out as 03/15/94 14:05.
const std::string kCentral80 = "ORVALIS CENTRAL" + S(9) + "  " + S(8) + "555-1234" + "  " +
                               " 9600,8/N/1" + "   " + "    3" + "  " + "03/15/94 14:05\r\n";
const std::string kOwl80 = "NIGHT OWL" + S(15) + "  " + S(2) + "1-800-555-0199" + "  " +
                           " 2400,7/E/1" + "   " + "    0" + "  " + "  No Logins\r\n";
// The name is not cut to 24, so everything after it sits 10 places further right. Logins without a
// date leave the last column empty, with no padding before the line end.
const std::string kLong80 = std::string("A VERY LONG BULLETIN BOARD NAME XX") + "  " + S(9) +
                            "5550000" + "  " + "19200,8/N/1" + "   " + "    2" + "  " + "\r\n";

TEST_F(PrintTest, EightyColumnsByteForByte) {
  EXPECT_EQ(PhoneBookListing(book, false, false, "9600"),
            kHeader80 + kCentral80 + kOwl80 + kLong80 + "\f");
  // The second argument keeps only queued entries, so slot 2 drops out.
  EXPECT_EQ(PhoneBookListing(book, true, false, "9600"), kHeader80 + kOwl80 + kLong80 + "\f");
}

TEST_F(PrintTest, HundredThirtyTwoColumnsByteForByte) {
  // The wide layout is 35+3+16+3+15+4+5+3+14+3+12+3+12 = 128, again the length of the rule.
  std::string header = S(50) + "Vantrel(tm) Phone Book\r\n\r\n" + "BBS Name" + S(40) + "Number" +
                       S(10) + "Advanced" + S(3) + "Logins" + S(6) + "Last On" + S(7) +
                       "Icon Title" + S(5) + "Icon File\r\n" + std::string(128, '-') + "\r\n";
  // The settings gain two letters, the second being the terminal mode. A blank mnpStatus prints as
  // Y here but as N in the slot 5 row, so a blank does not stand for one fixed letter.
  std::string central = "ORVALIS CENTRAL" + S(20) + "   " + S(8) + "555-1234" + "   " +
                        " 9600,8/N/1,Y,N" + "    " + "    3" + "   " + "03/15/94 14:05" + "   " +
                        "CENTRAL" + S(5) + "   " + "CENTRAL.ICO" + S(1) + "\r\n";
  std::string owl = "NIGHT OWL" + S(26) + "   " + S(2) + "1-800-555-0199" + "   " +
                    " 2400,7/E/1,N,Y" + "    " + "    0" + "   " + "  No Logins" + S(3) + "   " +
                    "OWL" + S(9) + "   " + "OWL.ICO" + S(5) + "\r\n";
  // Here the 34-character name fits its column of 35. The missing date is padded to 14 blanks,
  // because the icon columns follow it.
  std::string longName = std::string("A VERY LONG BULLETIN BOARD NAME XX") + S(1) + "   " + S(9) +
                         "5550000" + "   " + "19200,8/N/1,N,N" + "    " + "    2" + "   " + S(14) +
                         "   " + "LONG" + S(8) + "   " + "LONG.ICO" + S(4) + "\r\n";
  EXPECT_EQ(PhoneBookListing(book, false, true, "9600"), header + central + owl + longName + "\f");
}

// A network address longer than the column prints whole; the rest of the row moves on.
TEST_F(PrintTest, LongAddressPrintsWhole) {
  // At 26 characters the address is 10 over its column; together with the long name that puts the
  // settings 20 places right of their usual position.
  const std::string address = "BBS.EXAMPLE-BOARD.ORG:2323";
  PhoneBookEntrySetNumber(book.entries[9], address.c_str());
  const std::string long80 = std::string("A VERY LONG BULLETIN BOARD NAME XX") + "  " + address +
                             "  " + "19200,8/N/1" + "   " + "    2" + "  " + "\r\n";
  EXPECT_EQ(PhoneBookListing(book, true, false, "9600"), kHeader80 + kOwl80 + long80 + "\f");
}

TEST_F(PrintTest, ReservedDeviceNamesAreRefused) {
  // Case and extension make no difference, and console.txt is refused although it merely begins
  // with CON. PhoneBookPrint has to refuse these names itself, even if its caller did not ask
  // PrintNameRefused first.
  for (const char* name : {"con", "CON", "console.txt", "NUL", "nul.lst", "CLOCK$", "clock$.x"}) {
    std::string why;
    EXPECT_TRUE(PrintNameRefused(name)) << name;
    EXPECT_EQ(PhoneBookPrint(name, "x", &why), PrintOutcome::NotOpened) << name;
  }
  // The refusal must come before the open, since "con" is an ordinary name on a Unix file system
  // and would be created.
  EXPECT_FALSE(std::filesystem::exists("con"));
  EXPECT_FALSE(PrintNameRefused("CLOCK.TXT"));
  EXPECT_FALSE(PrintNameRefused("LISTING.TXT"));
}

TEST_F(PrintTest, OtherNameWritesTheListingIntoThatFile) {
  std::string listing = PhoneBookListing(book, false, false, "9600");
  // The listing is 450 bytes, so without truncation 4550 of these would remain behind it.
  WriteBytes("BOOK.TXT", std::vector<uint8_t>(5000, 'z'));  // truncated, not appended to
  ASSERT_EQ(PhoneBookPrint(PrintDeviceName(PrintDevice::Other, "BOOK.TXT"), listing, nullptr),
            PrintOutcome::Printed);
  std::vector<uint8_t> bytes = ReadBytes("BOOK.TXT");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), listing);
  EXPECT_EQ(bytes.back(), 0x0C);
  std::string why;
  EXPECT_EQ(PhoneBookPrint("no/such/dir/BOOK.TXT", listing, &why), PrintOutcome::NotOpened);
}

TEST_F(PrintTest, PrinterPortsGoWhereTheirSettingPoints) {
  EXPECT_EQ(PrintDeviceName(PrintDevice::Lpt2, "IGNORED"), "LPT2");
  std::string target = (dir_ / "printer2.out").string();
  // The variable changes again further down, so PhoneBookPrint must look it up at each call and
  // not keep the first value.
  setenv("VANTREL_LPT2", target.c_str(), 1);
  ASSERT_EQ(PhoneBookPrint("LPT2", "LISTING\f", nullptr), PrintOutcome::Printed);
  std::vector<uint8_t> bytes = ReadBytes(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "LISTING\f");
  setenv("VANTREL_LPT2", "/no/such/printer/device", 1);
  EXPECT_EQ(PhoneBookPrint("LPT2", "LISTING\f", nullptr), PrintOutcome::NotOpened);
  unsetenv("VANTREL_LPT2");
}

// A listing that did not reach the printer is reported, not passed off as printed.
TEST_F(PrintTest, FailingPrinterCommandOrDeviceIsAWriteFault) {
  std::string listing = PhoneBookListing(book, false, false, "9600");
  std::string copy = (dir_ / "copy.out").string();
  // The targets with a leading slash are opened as paths, the others run as commands. /dev/full
  // opens normally and fails on writing, and a command's failure shows only in its exit status, so
  // a successful open proves nothing yet.
  struct Case {
    const char* target;
    PrintOutcome outcome;
  } const cases[] = {
      {"exit 3", PrintOutcome::WriteFault},                  // a command that fails
      {"cat >/dev/null; exit 1", PrintOutcome::WriteFault},  // fails after reading all
      {"/dev/full", PrintOutcome::WriteFault},               // a device that is full
      {"/no/such/printer", PrintOutcome::NotOpened},         // nothing to open
      {"cat >/dev/null", PrintOutcome::Printed},             // a command that takes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    setenv("VANTREL_LPT1", c.target, 1);
    std::string why;
    EXPECT_EQ(PhoneBookPrint("LPT1", listing, &why), c.outcome);
    if (c.outcome == PrintOutcome::WriteFault) {
      EXPECT_EQ(why, "Write fault");
    }
  }
  // setenv copies the value, so the temporary string may go at the end of the statement.
  setenv("VANTREL_LPT1", ("cat >" + copy).c_str(), 1);
  EXPECT_EQ(PhoneBookPrint("LPT1", listing, nullptr), PrintOutcome::Printed);
  // The copy is read at once, so PhoneBookPrint must have waited for the command to end.
  std::vector<uint8_t> bytes = ReadBytes(copy);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), listing);
  unsetenv("VANTREL_LPT1");
}

}  // namespace
