// The host's Ymodem and Ymodem-G against a peer of the test's own: batches both ways
// byte for byte, refusals, cancels, a silent receiver, damaged blocks, received names.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "SimFixture.h"
#include "support/TempDir.h"
#include "support/YmodemPeer.h"

namespace hostsim {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

using PeerFile = peer::File;

// The line between the host and a peer: what the host sends goes to the peer and its
// answers back, the test clock moved while both are quiet.
class PeerLine {
 public:
  // Keeps a reference, so the Sim must outlive this line. Whatever the host answers to a Put
  // collects in the Sim's output until the next Take.
  explicit PeerLine(Sim& sim) : sim_(sim) {}
  void Put(const std::string& bytes) {
    sent += bytes;
    sim_.host.Feed(bytes, sim_.now);
  }
  // True when the receiver took the batch to its closing header; false when it gave up
  // or the host fell silent for `maxTicks`.
  bool Run(peer::Receiver& r, int maxTicks = 1200) {
    // In Ymodem the receiver speaks first, so its start byte is put on the line before pumping.
    // The Sender overload puts nothing first, because there the host is the receiver and has to
    // ask.
    Put(r.Begin());
    Pump(r, maxTicks);
    return r.done;
  }
  // True when the sender's closing header was taken.
  bool Run(peer::Sender& s, int maxTicks = 1200) {
    Pump(s, maxTicks);
    return s.done;
  }
  std::string sent;  // everything the peer wrote

 private:
  template <class Peer>
  void Pump(Peer& p, int maxTicks) {
    // The limit counts ticks of unbroken silence, since any output sets `quiet` back to 0; a long
    // transfer may take far more than `maxTicks` in total. The default of 1200 is longer than one
    // minute (182 * 6 = 1092 ticks), so the host's one-minute wait for a start byte fits inside
    // it.
    for (int quiet = 0; !p.Over() && quiet < maxTicks;) {
      const std::string in = sim_.Take();
      if (in.empty()) {
        sim_.Advance(1);
        ++quiet;
        continue;
      }
      quiet = 0;
      // The peer's answer is fed back at once, at the same clock time. If it was the peer's last,
      // the host's reaction stays in the Sim's output, where the test can still Take it.
      Put(p.Feed(in));
    }
  }
  Sim& sim_;
};

// The standard fixes the output of mt19937, so a seed gives the same bytes on every run and
// platform. The bytes span the full range, control codes included, so a file's data may hold
// values that also have a meaning in the protocol.
std::string Random(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen() & 0xFF);
  return s;
}

// A board whose one file area holds the given files, with its upload folder in a
// fresh directory.
struct Board {
  explicit Board(const std::vector<PeerFile>& files = {}) {
    // Works on a copy, because ShippedData is one shared object for the whole test program. Fields
    // not replaced below, such as the demo user, stay as shipped.
    auto d = std::make_shared<BbsData>(*ShippedData());
    d->folder = dir.Path();
    d->fileAreas = {{0, 1, "Test files", "t"}};
    d->files.clear();
    // mkdir makes one level at a time, so the parent has to come first. The last folder, "t", is
    // the same string that the area and its file entries carry.
    mkdir((dir.Path() + "/files").c_str(), 0755);
    mkdir((dir.Path() + "/files/t").c_str(), 0755);
    for (const PeerFile& f : files) {
      TempDir::Write(dir.Path() + "/files/t/" + f.name, f.data);
      d->files.push_back({"t", f.name, "01-01-95", "a test file", "", 0});
    }
    // The folder is named here but not created. Tests that need entries in it beforehand make it
    // themselves.
    d->uploadFolder = Uploads();
    data = d;
  }
  std::string Uploads() const { return dir.Path() + "/up"; }
  std::string Uploaded(const std::string& name) const {
    return TempDir::Read(Uploads() + "/" + name);
  }
  bool Exists(const std::string& path) const {
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link counts as existing even when its target
    // does not.
    return lstat(path.c_str(), &st) == 0;
  }

  TempDir dir;
  std::shared_ptr<const BbsData> data;
};

// Logged in with the front-end dialogue off, as in the caller's terminal.
void ToTerminal(Sim& sim) {
  // A failed ASSERT returns from this helper alone, and the calling test carries on. The helper
  // returns void because ASSERT macros require it.
  sim.LogIn();
  sim.Send("\033[0T\b\b\b\b");
  ASSERT_FALSE(sim.host.FrontEnd());
}

Misbehaviour Faults(const std::string& text) {
  Misbehaviour m;
  std::string why;
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. An empty text
  // must parse too: it is how tests ask for no faults.
  EXPECT_TRUE(MisbehaviourParse(text, &m, &why)) << why;
  return m;
}

// A board, a caller logged in at its terminal, and the command it typed.
struct TerminalCall {
  TerminalCall(const std::vector<PeerFile>& files, const std::string& faults,
               const std::string& command)
      : board(files), sim(Faults(faults), board.data) {
    ToTerminal(sim);
    said = sim.Command(command);
  }
  // The order of these members matters: `sim` is built from `board.data`, so `board` must come
  // first, and it is then destroyed after `sim`.
  Board board;
  // The Sim's output callbacks capture its own address, so a TerminalCall must stay where it was
  // built and not be copied or moved.
  Sim sim;
  std::string said;
};

// Sizes around the block limits: nothing, one byte, exactly one 1024-byte block, two blocks and a
// rest, and a long run. Tests refer to entries by index (2 is K1.BIN, 3 is T2500.BIN) and to the
// total, 0 + 1 + 1024 + 2500 + 100000 = 103525, so changing the list means changing them.
const std::vector<PeerFile>& Batch() {
  static const std::vector<PeerFile> batch = {{"EMPTY.BIN", ""},
                                              {"ONE.BIN", "x"},
                                              {"K1.BIN", Random(1024, 1)},
                                              {"T2500.BIN", Random(2500, 2)},
                                              {"BIG.BIN", Random(100000, 3)}};
  return batch;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be;
  // hence the cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(HostSimYmodem, SendsABatchByteForByteWhateverTheReceiverAsksWith) {
  for (char ask : {'C', 'U', 'G'}) {
    SCOPED_TRACE(std::string("asked with ") + ask);
    TerminalCall call(Batch(), "", "SZ EMPTY.BIN ONE.BIN K1.BIN T2500.BIN BIG.BIN");
    Sim& sim = call.sim;
    EXPECT_THAT(call.said, HasSubstr("Sending 5 file(s), 103525 bytes"));
    PeerLine line(sim);
    peer::Receiver peer(ask);
    ASSERT_TRUE(line.Run(peer));
    ASSERT_EQ(peer.files.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      // The board's names are in capitals, but the host sends them in the header in lower case.
      EXPECT_EQ(peer.files[i].name, Lower(Batch()[i].name));
      EXPECT_TRUE(peer.files[i].data == Batch()[i].data) << Batch()[i].name;
    }
    EXPECT_TRUE(peer.blockSizes[0].empty());  // an empty file is its header and EOT
    // 2500 bytes are two blocks of 1024 and 452 left over; those take four blocks of 128, the last
    // with 60 bytes of padding.
    EXPECT_THAT(peer.blockSizes[3], ElementsAre(1024, 1024, 128, 128, 128, 128));
    // The caller's program sends a CR after the batch: it is not taken as a command.
    line.Put("\r");
    sim.Advance(20);
    std::string after = sim.Take();
    EXPECT_THAT(after, HasSubstr("Transfer complete: 5 file(s)."));
    EXPECT_EQ(sim.host.Lines().back(), "SZ EMPTY.BIN ONE.BIN K1.BIN T2500.BIN BIG.BIN");
    EXPECT_TRUE(sim.host.LastTransfer().done);
    EXPECT_FALSE(sim.host.InTransfer());
  }
}

TEST(HostSimYmodem, FullLastBlockEndsAFileInAPadded1024ByteBlock) {
  TerminalCall call(Batch(), "fullLastBlock=1", "SZ T2500.BIN");
  Sim& sim = call.sim;
  PeerLine line(sim);
  peer::Receiver peer('C');
  ASSERT_TRUE(line.Run(peer));
  // The 452 bytes left after two full blocks now travel in a third 1024-byte block with 572 bytes
  // of padding. The data still compares equal because the padding is cut off again.
  EXPECT_THAT(peer.blockSizes[0], ElementsAre(1024, 1024, 1024));
  EXPECT_TRUE(peer.files[0].data == Batch()[3].data);
}

TEST(HostSimYmodem, ReceivesABatchIntoTheUploadFolder) {
  struct Case {
    const char* command;
    bool shortTail, streaming;
  } cases[] = {{"RZ", true, false}, {"RZ", false, false}, {"RZ G", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.shortTail ? " 128-byte tail" : " padded end"));
    TerminalCall call({}, "", c.command);
    Sim& sim = call.sim;
    const Board& board = call.board;
    EXPECT_THAT(call.said, HasSubstr("Start your upload now"));
    PeerLine line(sim);
    peer::Sender peer(Batch());
    peer.shortTail = c.shortTail;
    peer.streaming = c.streaming;
    ASSERT_TRUE(line.Run(peer));
    for (const PeerFile& f : Batch()) {
      ASSERT_TRUE(board.Exists(board.Uploads() + "/" + f.name)) << f.name;
      // With the padded end, this holds only if the host cuts the last block to the file's real
      // length.
      EXPECT_TRUE(board.Uploaded(f.name) == f.data) << f.name;
    }
    sim.Advance(20);
    EXPECT_THAT(sim.Take(), HasSubstr("Transfer complete: 5 file(s)."));
    EXPECT_EQ(sim.host.LastTransfer().files.size(), 5u);
  }
}

TEST(HostSimYmodem, ARefusedBlockAndARefusedEotAreSentAgain) {
  TerminalCall call(Batch(), "", "SZ T2500.BIN");
  Sim& sim = call.sim;
  PeerLine line(sim);
  peer::Receiver peer('C');
  peer.nakOnce = {2, 5};
  peer.nakFirstEot = true;
  ASSERT_TRUE(line.Run(peer));
  // 0x15 is NAK: one for each of the two refused blocks and one for the first EOT.
  EXPECT_EQ(std::count(line.sent.begin(), line.sent.end(), '\x15'), 3);
  EXPECT_TRUE(peer.files[0].data == Batch()[3].data);
}

TEST(HostSimYmodem, TwoCanFromTheReceiverStopTheHost) {
  for (char ask : {'C', 'G'}) {
    SCOPED_TRACE(std::string("asked with ") + ask);
    TerminalCall call(Batch(), "", "SZ BIG.BIN");
    Sim& sim = call.sim;
    PeerLine line(sim);
    peer::Receiver peer(ask);
    peer.cancelAfter = 3;
    EXPECT_FALSE(line.Run(peer));
    EXPECT_TRUE(peer.gaveUp);
    EXPECT_TRUE(peer.files.empty());
    sim.Advance(40);
    std::string after = sim.Take();
    EXPECT_THAT(after, HasSubstr("Transfer aborted: cancelled by the receiver."));
    EXPECT_THAT(after, HasSubstr("Command? "));
    EXPECT_FALSE(sim.host.InTransfer());
  }
}

TEST(HostSimYmodem, TwoCanFromTheSenderRemoveThePartialUpload) {
  TerminalCall call({}, "", "RZ");
  Sim& sim = call.sim;
  PeerLine line(sim);
  peer::Sender peer({{"PART.BIN", Random(5000, 4)}});
  peer.shortTail = true;
  peer.cancelAt = 2;
  EXPECT_FALSE(line.Run(peer));
  EXPECT_FALSE(call.board.Exists(call.board.Uploads() + "/PART.BIN"));
  EXPECT_EQ(sim.host.LastTransfer().reason, "cancelled by the sender");
}

TEST(HostSimYmodem, ASilentReceiverGetsBoundedRetriesThenACancel) {
  // The host's cancel is eight CAN bytes followed by eight backspaces.
  const std::string cancel = std::string(8, '\x18') + std::string(8, '\b');
  {
    SCOPED_TRACE("no start byte");
    TerminalCall call(Batch(), "", "SZ ONE.BIN");
    Sim& sim = call.sim;
    // One tick short of a minute (1092 ticks) nothing may be sent; the next tick brings the
    // cancel.
    sim.Advance(1091);
    EXPECT_EQ(sim.Take(), "");
    sim.Advance(1);
    EXPECT_EQ(sim.Take(), cancel);
    EXPECT_EQ(sim.host.LastTransfer().reason, "no receiver");
  }
  {
    SCOPED_TRACE("no answer to block 1");
    TerminalCall call(Batch(), "", "SZ K1.BIN");
    Sim& sim = call.sim;
    sim.host.Feed("C", sim.now);
    // ACK for the header, then the "C" that starts the data. The literal is split because C is a
    // hex digit: "\x06C" would be read as the single byte 0x6C.
    sim.host.Feed(
        "\x06"
        "C",
        sim.now);
    std::string out = sim.Take();
    // K1.BIN fills its block exactly, so the expected frame needs no padding.
    const std::string block1 = peer::Frame(1, Batch()[2].data);
    for (int i = 0; i < 12; ++i) {
      sim.Advance(182);
      out += sim.Take();
    }
    size_t copies = 0, last = 0;
    for (size_t at = out.find(block1); at != std::string::npos; at = out.find(block1, at + 1)) {
      ++copies;
      last = at;
    }
    // The first sending and nine repeats. The cancel must follow the tenth copy directly, which is
    // why `last` is kept.
    EXPECT_EQ(copies, 10u);
    EXPECT_EQ(out.substr(last + block1.size(), cancel.size()), cancel);
    EXPECT_EQ(sim.host.LastTransfer().reason, "no answer");
  }
}

TEST(HostSimYmodem, CorruptBlocksAreDamagedOnceSoYmodemRecoversAndYmodemGStops) {
  {
    SCOPED_TRACE("Ymodem");
    // Block 0 is the header, which both files have; K1.BIN has a single data block, so 2 and 3 hit
    // T2500.BIN alone. The repeats go out undamaged.
    TerminalCall call(Batch(), "corruptBlocks=0,2,3", "SZ T2500.BIN K1.BIN");
    Sim& sim = call.sim;
    PeerLine line(sim);
    peer::Receiver peer('C');
    ASSERT_TRUE(line.Run(peer));
    EXPECT_TRUE(peer.files[0].data == Batch()[3].data);
    EXPECT_TRUE(peer.files[1].data == Batch()[2].data);
    // Header, block 2 and block 3 of the first file, and the second file's header.
    EXPECT_EQ(std::count(line.sent.begin(), line.sent.end(), '\x15'), 4);
  }
  {
    SCOPED_TRACE("Ymodem-G");
    // Ymodem-G has no resending, so one damaged block has to end the batch.
    TerminalCall call(Batch(), "corruptBlocks=2", "SZ BIG.BIN");
    Sim& sim = call.sim;
    PeerLine line(sim);
    peer::Receiver peer('G');
    EXPECT_FALSE(line.Run(peer));
    // The peer gives up on the damaged block with CAN CAN of its own.
    EXPECT_TRUE(peer.gaveUp);
    sim.Advance(40);
    EXPECT_EQ(sim.host.LastTransfer().reason, "cancelled by the receiver");
  }
}

TEST(HostSimYmodem, HoldsItsStreamWhileTheCallerSentXoff) {
  TerminalCall call(Batch(), "", "SZ BIG.BIN");
  Sim& sim = call.sim;
  sim.host.Feed("G", sim.now);
  ASSERT_THAT(sim.Take(), HasSubstr("big.bin"));
  // XOFF (0x13) arrives before the G that would start the data stream, so not one block may go out
  // until XON (0x11).
  sim.host.Feed("\x06\x13G", sim.now);
  sim.Advance(5);
  EXPECT_EQ(sim.Take(), "");
  sim.host.Feed("\x11", sim.now);
  sim.Advance(1);
  // A 1024-byte block takes 1029 bytes on the line: three in front, two of CRC behind. At least 50
  // blocks must follow within one tick of resuming.
  EXPECT_GE(sim.Take().size(), 1029u * 50);
}

TEST(HostSimYmodem, ReceivedNamesAreCheckedAndNeverLeaveTheUploadFolder) {
  struct Case {
    std::string header, stored;
  } cases[] = {
      {"report.txt", "report.txt"},
      {"C:\\UP\\FILE.ZIP", "FILE.ZIP"},
      {"../../etc/passwd", "passwd"},
      {"dir/sub/x.bin", "x.bin"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {"up/..", ""},
      {"dir/", ""},
      {".profile", ""},
      {"bad\x01name", ""},
      {"tab\tname", ""},
      {"with space", ""},
      {"star*.txt", ""},
      {"semi;rm", ""},
      {"\xC3\xA9t\xC3\xA9.txt", ""},
      {std::string(64, 'a'), std::string(64, 'a')},
      {std::string(65, 'a'), ""},
  };
  // The name is what follows the last slash or backslash, with its case kept; an empty result
  // means refused. So "../../etc/passwd" gives "passwd", while "up/.." leaves ".." and is refused.
  // The longest accepted name has 64 characters.
  for (const Case& c : cases) EXPECT_EQ(YmodemSafeName(c.header), c.stored) << c.header;
}

TEST(HostSimYmodem, AnUploadNeverTouchesAnExistingEntry) {
  Board board;
  mkdir(board.Uploads().c_str(), 0755);
  TempDir::Write(board.Uploads() + "/KEEP.TXT", "old");
  TempDir::Write(board.dir.Path() + "/outside.txt", "outside");
  // A link's relative target is resolved from the link's own folder, so this one reaches
  // outside.txt beside the upload folder. Writing through the link would change that file, which
  // is checked after the loop.
  ASSERT_EQ(symlink("../outside.txt", (board.Uploads() + "/LINK.TXT").c_str()), 0);
  struct Case {
    std::string name, why;
  } cases[] = {{"KEEP.TXT", "file exists"},
               {"LINK.TXT", "file exists"},
               {"bad\x02name", "refused name"},
               {"..", "refused name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sim sim({}, board.data);
    ToTerminal(sim);
    sim.Command("RZ");
    PeerLine line(sim);
    peer::Sender peer({{c.name, "new bytes"}});
    peer.shortTail = true;
    EXPECT_FALSE(line.Run(peer));
    sim.Advance(40);
    EXPECT_EQ(sim.host.LastTransfer().reason, c.why);
  }
  EXPECT_EQ(TempDir::Read(board.Uploads() + "/KEEP.TXT"), "old");
  EXPECT_EQ(TempDir::Read(board.dir.Path() + "/outside.txt"), "outside");
  // A path in the header is cut to its name inside the upload folder.
  Sim sim({}, board.data);
  ToTerminal(sim);
  sim.Command("RZ");
  PeerLine line(sim);
  peer::Sender peer({{"../escape.txt", "in"}});
  peer.shortTail = true;
  ASSERT_TRUE(line.Run(peer));
  EXPECT_EQ(board.Uploaded("escape.txt"), "in");
  EXPECT_FALSE(board.Exists(board.dir.Path() + "/escape.txt"));
}

TEST(HostSimYmodem, UploadCommandReceivesThenTakesDescriptionsAndChecksEachFile) {
  for (const char* protocol : {"Y", "G"}) {
    SCOPED_TRACE(protocol);
    Board board;
    // The fault names the file in lower case and still applies to SECOND.BIN. A check lasts 30
    // ticks, which the Advance(30) calls below match.
    Sim sim(Faults("verifyFail=second.bin,verifyTicks=30"), board.data);
    sim.LogIn();
    // The caller's upload preamble: the command, prompt 161, its line and two CRs.
    EXPECT_THAT(sim.Command(std::string("U DUMMY.FIL ") + protocol), HasSubstr(FrameOf(161)));
    std::string out = sim.Command("/Vantrel interface upload") + sim.Send("\r");
    sim.Advance(50);  // the caller waits 2 s and clears its input: no ask yet
    out += sim.Take();
    // This search works because neither the typed line nor the frames contain a capital C or G, so
    // a match could only be the host's ask.
    EXPECT_EQ(out.find_first_of("CG"), std::string::npos);
    const std::vector<PeerFile> files = {{"FIRST.TXT", "first file\r\n"},
                                         {"SECOND.BIN", Random(3000, 5)}};
    PeerLine line(sim);
    peer::Sender peer(files);
    peer.shortTail = true;
    peer.streaming = std::string(protocol) == "G";
    ASSERT_TRUE(line.Run(peer));
    EXPECT_EQ(board.Uploaded("FIRST.TXT"), files[0].data);
    EXPECT_TRUE(board.Uploaded("SECOND.BIN") == files[1].data);
    sim.Advance(20);
    // Each file's description: lines up to an empty one, with no frame between them.
    EXPECT_THAT(sim.Take(), HasSubstr(FrameOf(161, "FIRST.TXT")));
    EXPECT_THAT(sim.Send("Line one\r"), Not(HasSubstr("\x01TXT")));
    EXPECT_THAT(sim.Send("Line two\r"), Not(HasSubstr("\x01TXT")));
    std::string check = sim.Send("\r");
    EXPECT_THAT(check, HasSubstr(FrameOf(575)));
    EXPECT_THAT(check, Not(HasSubstr(FrameOf(576))));
    sim.Advance(30);
    check = sim.Take();
    // At position 0: nothing else came out while the check ran. The passed file's frame leads
    // straight on to the next file's description prompt.
    EXPECT_EQ(check.find(FrameOf(576)), 0u);
    EXPECT_THAT(check, HasSubstr(FrameOf(161, "SECOND.BIN")));
    sim.Send("Data\r");
    EXPECT_THAT(sim.Send("\r"), HasSubstr(FrameOf(575)));
    sim.Advance(30);
    EXPECT_THAT(sim.Take(), HasSubstr(FrameOf(577) + FrameOf(396)));
    EXPECT_EQ(sim.host.Prompt(), 396);
    ASSERT_EQ(sim.host.Uploads().size(), 2u);
    EXPECT_EQ(sim.host.Uploads()[0].name, "FIRST.TXT");
    EXPECT_THAT(sim.host.Uploads()[0].description, ElementsAre("Line one", "Line two"));
    EXPECT_TRUE(sim.host.Uploads()[0].passed);
    EXPECT_THAT(sim.host.Uploads()[1].description, ElementsAre("Data"));
    EXPECT_FALSE(sim.host.Uploads()[1].passed);
  }
}

TEST(HostSimYmodem, UploadCommandAsksWithGForTheStreamingKind) {
  Board board;
  Sim sim({}, board.data);
  sim.LogIn();
  sim.Command("U DUMMY.FIL G");
  sim.Command("/Vantrel interface upload");
  sim.Send("\r");
  // The ask comes after the 50 ticks checked in the test above but within 60, and just once.
  sim.Advance(60);
  EXPECT_EQ(sim.Take(), "G");
}

TEST(HostSimYmodem, SilenceAndDropFaultsTakeEffectInTheTransfer) {
  {
    SCOPED_TRACE("dropAt=transfer after 3 blocks");
    TerminalCall call(Batch(), "dropAt=transfer,transferFaultBlock=3", "SZ BIG.BIN");
    Sim& sim = call.sim;
    PeerLine line(sim);
    peer::Receiver peer('C');
    EXPECT_FALSE(line.Run(peer));
    EXPECT_TRUE(sim.hungUp);
    // The step still reads Transfer after the hangup, which shows where the line dropped.
    EXPECT_EQ(sim.host.CurrentStep(), Step::Transfer);
  }
  {
    SCOPED_TRACE("silentAt=transfer");
    TerminalCall call(Batch(), "silentAt=transfer", "SZ ONE.BIN");
    Sim& sim = call.sim;
    PeerLine line(sim);
    peer::Receiver peer('C');
    // With nothing arriving, the peer is never fed, so Run ends through its limit of 1200 quiet
    // ticks.
    EXPECT_FALSE(line.Run(peer));
    EXPECT_EQ(line.sent, "C");  // the ask, never answered
  }
}

TEST(HostSimYmodem, UnknownFilesAndAnEmptyCommandLineAreRefused) {
  TerminalCall call(Batch(), "", "SZ ONE.BIN NOSUCH.ZIP");
  Sim& sim = call.sim;
  EXPECT_THAT(call.said, HasSubstr("No file NOSUCH.ZIP on this board."));
  EXPECT_THAT(sim.Command("SZ"), HasSubstr("Usage: SZ NAME"));
  // One unknown name refuses the whole command, although ONE.BIN exists.
  EXPECT_FALSE(sim.host.InTransfer());
  EXPECT_THAT(sim.Command("M"), HasSubstr("(SZ name...)"));
  EXPECT_THAT(sim.Command("WHO"), Not(HasSubstr("Transfer")));
}

}  // namespace
}  // namespace hostsim
