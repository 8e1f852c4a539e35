// The simulated host's own Zmodem ("SZ -Z", "RZ -Z" at its terminal prompt) against the
// program's, on the host's clock: batches both ways, with the host's faults on demand.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>

#include "ZmodemPeer.h"
#include "hostsim/SimFixture.h"
#include "support/TempDir.h"

namespace {

using ::testing::HasSubstr;

struct HostFile {
  std::string name, bytes;
};

// A board with one file area of `files`, its caller at the terminal prompt.
struct Board {
  // Builds the board on a copy of the shipped data, so the areas and files set here belong to this
  // board alone. Every file is both written to disk and listed under the area's folder "t"; the
  // two have to agree for the host to find what it lists.
  Board(const std::vector<HostFile>& files, const std::string& faultText) {
    auto d = std::make_shared<hostsim::BbsData>(*hostsim::ShippedData());
    d->folder = dir.Path();
    d->fileAreas = {{0, 1, "Test files", "t"}};
    d->files.clear();
    std::filesystem::create_directories(dir.Path() + "/files/t");
    for (const HostFile& f : files) {
      TempDir::Write(dir.Path() + "/files/t/" + f.name, f.bytes);
      d->files.push_back({"t", f.name, "01-01-95", "a test file", "", 0});
    }
    // The upload folder is named here but not created. A test that needs something in it
    // beforehand has to make the folder itself.
    d->uploadFolder = Uploads();
    hostsim::Misbehaviour faults;
    std::string why;
    // A fatal ASSERT returns from its function and does not compile in a constructor, so a fault
    // text that fails to parse is reported here and the board is still built.
    EXPECT_TRUE(hostsim::MisbehaviourParse(faultText, &faults, &why)) << why;
    sim = std::make_unique<hostsim::Sim>(faults, d);
    sim->LogIn();
    sim->Send("\033[0T\b\b\b\b");  // the front-end dialogue off: a plain terminal
  }
  std::string Uploads() const { return dir.Path() + "/up"; }

  // Runs the program's side until it ends and the host is back at its prompt; returns
  // the host's text after the session.
  template <typename Side>
  std::string Run(Side& side) {
    std::string after;
    // The host counts 182 ticks in ten seconds and the Zmodem sides count milliseconds: tick 182
    // becomes 10000 and tick 1 becomes 54, rounded down.
    auto ms = [this] { return static_cast<int64_t>(sim->now * 10000 / 182); };
    side.Start(ms());
    // The side finishing is not enough: the host may still have to leave its transfer and print
    // its summary. The pass limit keeps a session that never settles from hanging the test.
    for (int i = 0; i < 200000 && (!side.Done() || sim->host.InTransfer()); ++i) {
      bool moved = false;
      // The call is compiled only for a side that has a Pump, which lets one loop serve sender and
      // receiver.
      if constexpr (requires { side.Pump(0); }) moved = side.Pump(ms());
      const std::string out = sim->Take();
      if (!out.empty()) {
        // Once the side is done, the host's output is terminal text and no longer protocol, so it
        // is collected for the caller and not fed.
        if (side.Done()) {
          after += out;
        } else {
          side.Feed(reinterpret_cast<const uint8_t*>(out.data()), out.size(), ms());
        }
        moved = true;
      }
      // This loop moves the clock only when neither side had anything to do. Data therefore flows
      // without waiting, while timeouts are still reached tick by tick.
      if (!moved) sim->Advance(1);
      side.Tick(ms());
    }
    after += sim->Take();
    // What the side hands back as trailing came in with its last feed, before anything collected
    // here, so it goes in front.
    if constexpr (requires { side.TakeTrailing(); }) after = side.TakeTrailing() + after;
    return after;
  }

  // Declared before sim and so destroyed after it: the folder outlives the host that works in it.
  TempDir dir;
  std::unique_ptr<hostsim::Sim> sim;
};

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const std::vector<HostFile> kFiles = {
    {"ONE.BIN", "x"}, {"K1.BIN", SeededBytes(1024, 1)}, {"BIG.BIN", SeededBytes(100000, 2)}};

TEST(ZmodemHostSimTest, TheHostSendsABatchAndItsPromptFollows) {
  for (const char* faults : {"", "corruptBlocks=2,7"}) {
    Board board(kFiles, faults);
    EXPECT_THAT(board.sim->Command("SZ -Z ONE.BIN K1.BIN BIG.BIN"), HasSubstr("by Zmodem"));
    MemoryFiles files;
    // The receiver's answers go straight into the host, stamped with the host's own time; what the
    // host replies waits in the sim until Run takes it.
    ZmodemReceiver rx(files, [&](const uint8_t* b, size_t n) {
      board.sim->host.Feed(std::string(reinterpret_cast<const char*>(b), n), board.sim->now);
    });
    const std::string after = board.Run(rx);
    EXPECT_EQ(rx.result, ZmodemResult::Completed) << faults << rx.message;
    for (const HostFile& f : kFiles) {
      // The host sends its names in lower case.
      EXPECT_TRUE(files.complete[Lower(f.name)] == f.bytes) << faults << " " << f.name;
    }
    // Errors must be counted exactly when a fault was asked for: the empty fault text starts with
    // its NUL, so the clean run has to show none.
    EXPECT_EQ(rx.errors > 0, *faults != '\0') << faults;
    EXPECT_THAT(after, HasSubstr("Transfer complete: 3 file(s)."));
  }
}

TEST(ZmodemHostSimTest, ADroppedOrSilentHostEndsTheReceiveCleanly) {
  for (const char* faults : {"dropAt=transfer,transferFaultBlock=3", "silentAt=transfer"}) {
    Board board(kFiles, faults);
    board.sim->Command("SZ -Z BIG.BIN");
    MemoryFiles files;
    ZmodemReceiver rx(files, [&](const uint8_t* b, size_t n) {
      board.sim->host.Feed(std::string(reinterpret_cast<const char*>(b), n), board.sim->now);
    });
    const uint64_t from = board.sim->now;
    board.Run(rx);
    EXPECT_EQ(rx.result, ZmodemResult::Aborted) << faults;
    // BIG.BIN is the only file asked for, so an aborted session must leave nothing committed, not
    // even the part that arrived.
    EXPECT_TRUE(files.complete.empty()) << faults;
    EXPECT_LT(board.sim->now - from, 182u * 120) << faults;  // two minutes at most
  }
}

TEST(ZmodemHostSimTest, TheHostReceivesRestartsWhereItAsksAndSkipsWhatItHas) {
  Board board({}, "zmodemRposAfter=3");
  std::filesystem::create_directories(board.Uploads());
  // The host's copy differs in content from the HAVE.TXT offered below, so an overwrite would show
  // when it is read back.
  TempDir::Write(board.Uploads() + "/HAVE.TXT", "the board's own");
  EXPECT_THAT(board.sim->Command("RZ -Z"), HasSubstr("by Zmodem"));
  MemorySource source;
  source.files = {{"UP.BIN", SeededBytes(50000, 3)},
                  {"HAVE.TXT", "new"},
                  {"FF.BIN", std::string(3000, '\xff')}};
  ZmodemSender tx(source, [&](const uint8_t* b, size_t n) {
    board.sim->host.Feed(std::string(reinterpret_cast<const char*>(b), n), board.sim->now);
  });
  const std::string after = board.Run(tx);
  EXPECT_EQ(tx.result, ZmodemResult::Completed) << tx.message;
  EXPECT_GE(tx.errors, 1);  // the host's one ZRPOS
  EXPECT_TRUE(TempDir::Read(board.Uploads() + "/UP.BIN") == SeededBytes(50000, 3));
  EXPECT_TRUE(TempDir::Read(board.Uploads() + "/FF.BIN") == std::string(3000, '\xff'));
  EXPECT_EQ(TempDir::Read(board.Uploads() + "/HAVE.TXT"), "the board's own");
  EXPECT_EQ(source.skipped, std::vector<std::string>{"HAVE.TXT"});
  // Three files are offered and one is skipped, which leaves two in the host's count.
  EXPECT_THAT(after, HasSubstr("Transfer complete: 2 file(s)."));
}

// Neither the board nor this test creates the upload folder, so the file can be read back only if
// the host made the folder.
TEST(ZmodemHostSimTest, TheBoardsUploadFolderAppearsWithItsFirstUpload) {
  Board board({}, "");
  board.sim->Command("RZ -Z");
  MemorySource source;
  source.files = {{"FIRST.TXT", "hello"}};
  ZmodemSender tx(source, [&](const uint8_t* b, size_t n) {
    board.sim->host.Feed(std::string(reinterpret_cast<const char*>(b), n), board.sim->now);
  });
  board.Run(tx);
  EXPECT_EQ(tx.result, ZmodemResult::Completed) << tx.message;
  EXPECT_EQ(TempDir::Read(board.Uploads() + "/FIRST.TXT"), "hello");
}

}  // namespace
