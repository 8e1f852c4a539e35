/*
 * Checks the serial trace from the inside out: first the text made from a few bytes, then how
 * opening treats a file or link already on disk, then a whole session over the memory line. The
 * file tests close the trace before they read it back, and the session test closes the port first.
 * The trace is one per process, opened and closed by free functions, so each fixture closes it in
 * its teardown.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "SerialFixture.h"
#include "platform/line/LineDialAgent.h"
#include "serial/Trace.h"

namespace {

TEST(TraceFormat, HexAndPrintableColumns) {
  const uint8_t bytes[] = {'A', 'T', 0x0D, 0xFF};
  std::string line = TraceFormatBytes('>', bytes, 4, false);
  // The direction mark and a space take 2 characters and each byte 3, so four bytes fill 2 + 4 * 3
  // = 14.
  EXPECT_EQ(line.substr(0, 14), "> 41 54 0D FF ");
  EXPECT_EQ(line.substr(line.size() - 4), "AT..");
  std::string hidden = TraceFormatBytes('>', bytes, 4, true);
  EXPECT_EQ(hidden.find("41"), std::string::npos);
  // Masking keeps one asterisk per byte, so the length still shows while both columns hide the
  // values.
  EXPECT_EQ(hidden.substr(hidden.size() - 4), "****");
}

class TraceFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TraceClose();
    for (const auto& p : made) unlink(p.c_str());
  }
  // The file is closed at the end of the write statement, and chmod then sets the exact mode,
  // which the umask could otherwise have narrowed at creation.
  std::string Make(const std::string& name, const std::string& text, mode_t mode) {
    std::string p = ::testing::TempDir() + "vantrel-" + name + "-" + std::to_string(getpid());
    made.push_back(p);
    std::ofstream(p) << text;
    chmod(p.c_str(), mode);
    return p;
  }
  // A missing file reads as an empty string, so a test that some text is absent proves little
  // unless another finds text that is present.
  static std::string Read(const std::string& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> made;
};

TEST_F(TraceFileTest, AnExistingTraceBecomesOwnerOnlyAndStartsAfresh) {
  std::string p = Make("old-trace", "old lines\n", 0644);
  ASSERT_TRUE(TraceOpen(p.c_str()));
  TraceClose();
  struct stat st {};
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  std::string text = Read(p);
  EXPECT_EQ(text.find("old lines"), std::string::npos);
  EXPECT_NE(text.find("trace started"), std::string::npos);
}

TEST_F(TraceFileTest, TheLineDevicesNotesOfACallReachTheTrace) {
  std::string p = Make("notes", "", 0600);
  ASSERT_TRUE(TraceOpen(p.c_str()));
  vt::LineDialNote("dial ssh caller@[::1]:22");
  TraceClose();
  vt::LineDialSetNoteSink(nullptr);
  EXPECT_NE(Read(p).find(" line: dial ssh caller@[::1]:22\n"), std::string::npos) << Read(p);
}

TEST_F(TraceFileTest, ATracePathThatIsALinkIsRefusedAndItsTargetLeftAlone) {
  std::string target = Make("link-target", "keep me\n", 0644);
  std::string link = target + ".link";
  // unlink removes the link itself, so teardown clears it even though its target goes first.
  made.push_back(link);
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_FALSE(TraceOpen(link.c_str()));
  EXPECT_FALSE(TraceEnabled());
  EXPECT_EQ(Read(target), "keep me\n");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644);
}

class TraceTest : public SerialTest {
 protected:
  void SetUp() override {
    SerialTest::SetUp();
    path = ::testing::TempDir() + "vantrel-trace-" + std::to_string(getpid()) + ".txt";
    ASSERT_TRUE(TraceOpen(path.c_str()));
  }
  void TearDown() override {
    // The port closes while the trace is still open; the file is removed last.
    SerialTest::TearDown();
    TraceClose();
    unlink(path.c_str());
  }
  std::string Contents() {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path;
};

TEST_F(TraceTest, BothDirectionsLinesAndSecretsMasked) {
  Open();
  SerialWrite(reinterpret_cast<const uint8_t*>("JOHN\r"), 5);
  SerialMarkSecret(true);
  SerialWrite(reinterpret_cast<const uint8_t*>("hunter2"), 7);
  SerialPutChar('!');
  SerialMarkSecret(false);
  SerialPutChar('\r');
  SerialDrain();
  pair.far->SetDcd(true);
  Receive("Welcome", 7);
  // The carrier must be seen before the hang-up, or the trace might lack its DCD line.
  ASSERT_TRUE(Eventually([] { return SerialCarrier() != 0; }));
  SerialHangup();
  SerialClose();

  std::string trace = Contents();
  EXPECT_NE(trace.find("> 4A 4F 48 4E 0D"), std::string::npos) << trace;
  EXPECT_NE(trace.find("JOHN."), std::string::npos);
  EXPECT_EQ(trace.find("hunter2"), std::string::npos);
  EXPECT_EQ(trace.find("68 75 6E"), std::string::npos);  // nor in hex
  EXPECT_NE(trace.find("*******"), std::string::npos);
  EXPECT_NE(trace.find("< 57 65 6C"), std::string::npos);
  EXPECT_NE(trace.find("Welcome"), std::string::npos);
  EXPECT_NE(trace.find("DTR on, RTS on"), std::string::npos);
  EXPECT_NE(trace.find("DTR off"), std::string::npos);
  EXPECT_NE(trace.find("DCD on"), std::string::npos);
  // Every line starts with a time stamp.
  std::istringstream lines(trace);
  // A stamp such as 12:34:56.789 has its colon at index 2 and its point at 8; the size check keeps
  // both in range.
  for (std::string line; std::getline(lines, line);) {
    ASSERT_GE(line.size(), 13u);
    EXPECT_EQ(line[2], ':');
    EXPECT_EQ(line[8], '.');
  }
}

}  // namespace
