// The Zmodem engine over the transfer seam against lrzsz on a loopback socket: files land
// in the folder whole under their names (through a temporary), existing ones are resumed,
// received under a new name or skipped as the user answers, uploads restart where the
// receiver says, and a cancel stops both sides.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "ZmodemPeer.h"
#include "support/CommandServer.h"
#include "support/TempDir.h"
#include "transfer/ZmodemEngine.h"

namespace {

// The seam's files in a folder: a temporary ".tmp-NAME" created exclusively, renamed
// without replacing on commit.
class FolderFiles : public TransferFiles {
 public:
  // One file being received. The data goes to tmp_, and target_ appears only on commit, so a
  // broken transfer never leaves a partial file under the real name. The sink owns fd_, and -1
  // marks it as closed. The destructor discards, which removes the temporary of a sink that was
  // never committed and finds nothing left to do after a successful commit.
  class Sink : public TransferSink {
   public:
    Sink(int fd, std::string tmp, std::string target)
        : fd_(fd), tmp_(std::move(tmp)), target_(std::move(target)) {}
    ~Sink() override { SinkDiscard(); }
    bool SinkWrite(const uint8_t* b, size_t n) override {
      size_ += static_cast<int64_t>(n);
      // A short write counts as a failure, just as an error does.
      return write(fd_, b, n) == static_cast<ssize_t>(n);
    }
    int64_t SinkSize() const override { return size_; }
    bool SinkTruncate(int64_t) override { return false; }
    // The time is only remembered here. Set on the file at once, it would be overwritten by the
    // next write.
    void SinkSetTime(int64_t t) override { time_ = t; }
    bool SinkCommit(bool) override {
      // The first element is the access time and the second the modification time. Both get the
      // sender's time in whole seconds.
      const timespec times[2] = {{time_, 0}, {time_, 0}};
      futimens(fd_, times);
      close(fd_);
      fd_ = -1;
      // link() fails when the target exists, where rename() would replace it. This protects a file
      // that appeared after FilesCreate() looked. On failure the temporary stays until the sink is
      // discarded.
      if (link(tmp_.c_str(), target_.c_str()) != 0) return false;
      unlink(tmp_.c_str());
      return true;
    }
    void SinkDiscard() override {
      if (fd_ >= 0) close(fd_);
      fd_ = -1;
      unlink(tmp_.c_str());
    }
    const std::string& SinkPath() const override { return target_; }

   private:
    int fd_;
    std::string tmp_, target_;
    int64_t size_ = 0, time_ = 0;
  };
  // A file being sent. It owns the descriptor, while size and time are those found when the file
  // was opened.
  class Source : public TransferSource {
   public:
    Source(int fd, int64_t size, int64_t time) : fd_(fd), size_(size), time_(time) {}
    ~Source() override { close(fd_); }
    // Passes on the result of read(): 0 at the end of the file and -1 on an error.
    int SourceRead(uint8_t* b, size_t n) override { return static_cast<int>(read(fd_, b, n)); }
    bool SourceSeek(int64_t o) override { return lseek(fd_, o, SEEK_SET) == o; }
    int64_t SourceSize() const override { return size_; }
    int64_t SourceTime() const override { return time_; }

   private:
    int fd_;
    int64_t size_, time_;
  };

  // Tells an existing target apart from a failure to create the temporary, because only the first
  // leads to a question for the user. A null result always comes with Exists or Failed.
  std::unique_ptr<TransferSink> FilesCreate(const std::string& folder, const std::string& name,
                                            TransferOpenResult* result) override {
    const std::string target = folder + "/" + name;
    struct stat st {};
    // lstat() does not follow links, so even a link that points nowhere counts as an existing
    // name.
    if (lstat(target.c_str(), &st) == 0) {
      *result = TransferOpenResult::Exists;
      return nullptr;
    }
    const std::string tmp = folder + "/.tmp-" + name;
    // O_EXCL makes a leftover temporary of the same name an error instead of writing into it, and
    // O_NOFOLLOW refuses a link in its place.
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    *result = fd < 0 ? TransferOpenResult::Failed : TransferOpenResult::Opened;
    return fd < 0 ? nullptr : std::make_unique<Sink>(fd, tmp, target);
  }
  std::unique_ptr<TransferSource> FilesOpen(const std::string& path) override {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return nullptr;
    return std::make_unique<Source>(fd, st.st_size, st.st_mtime);
  }
};

// Records what the engine reports and asks. It gives no answer from within the callback; Run()
// does that between two steps.
class AskingView : public ZmodemView {
 public:
  std::vector<ZmodemProgress> shown;
  std::vector<std::string> asked;
  void ZmodemShow(const ZmodemProgress& p) override { shown.push_back(p); }
  void ZmodemAskExisting(const std::string& name, int64_t, int64_t) override {
    asked.push_back(name);
  }
};

// Hidden names are included, so a ".tmp-" file left behind makes a comparison with the expected
// set fail.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

class ZmodemEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp() keeps the test body from running, so machines without lrzsz report a skip
    // and not a failure.
    if (!CommandServer::Available("sz")) GTEST_SKIP() << "lrzsz is not installed";
    std::filesystem::create_directory(Far());
    std::filesystem::create_directory(Near());
  }
  std::string Far() const { return dir_.Path() + "/far"; }
  std::string Near() const { return dir_.Path() + "/near"; }

  // Runs `argv` on the far end and one engine session; `answers` are given in turn to
  // the questions about existing files.
  ZmodemProgress Run(std::vector<std::string> argv, const std::vector<std::string>* upload,
                     std::vector<ZmodemExisting> answers = {}, size_t cancelAfter = 0) {
    // The command is set before Connect(), so that it is ready for the connection that follows.
    server_.Next(std::move(argv), Far(), 30);
    const int fd = server_.Connect();
    EXPECT_GE(fd, 0);
    SocketIo io(fd);
    ZmodemEngine engine(io, files_, view_);
    // A null upload means a download into Near().
    if (upload) {
      engine.Send(*upload);
    } else {
      engine.Receive(Near());
    }
    size_t answered = 0;
    while (engine.Step()) {
      // Each new question is answered after the step that raised it. at() throws when there are
      // more questions than answers, so an unexpected question fails the test instead of hanging
      // it.
      if (view_.asked.size() > answered) engine.AnswerExisting(answers.at(answered++));
      // A cancelAfter of 0 turns this off. Otherwise the cancel is raised once that many bytes
      // have gone through.
      if (cancelAfter && engine.Progress().totalBytes >= static_cast<int64_t>(cancelAfter)) {
        io.cancel = true;
      }
    }
    close(fd);
    return engine.Progress();
  }

  TempDir dir_;
  CommandServer server_;
  FolderFiles files_;
  AskingView view_;
};

TEST_F(ZmodemEngineTest, DownloadsABatchIntoTheFolderWithTheSendersTimes) {
  // The batch covers a name with spaces, a size one byte past 8192, a file without data and a run
  // of 0xFF bytes.
  const std::vector<std::pair<std::string, std::string>> sent = {
      {"Read Me First.TXT", SeededBytes(8193, 1)},
      {"empty", ""},
      {"ff.bin", std::string(4096, '\xff')},
  };
  std::vector<std::string> argv = {"sz", "-q"};
  for (const auto& [name, data] : sent) {
    TempDir::Write(Far() + "/" + name, data);
    // A fixed time in the past cannot be mistaken for the moment of the download.
    const timespec t[2] = {{1500000000, 0}, {1500000000, 0}};
    utimensat(AT_FDCWD, (Far() + "/" + name).c_str(), t, 0);
    argv.push_back(name);
  }
  const ZmodemProgress end = Run(argv, nullptr);
  EXPECT_EQ(end.status, "Transfer Completed!");
  EXPECT_EQ(end.fileCount, 3);
  // The exact set shows that no temporary remains beside the three files.
  EXPECT_EQ(Entries(Near()), (std::set<std::string>{"Read Me First.TXT", "empty", "ff.bin"}));
  for (const auto& [name, data] : sent) {
    EXPECT_TRUE(TempDir::Read(Near() + "/" + name) == data) << name;
    struct stat st {};
    stat((Near() + "/" + name).c_str(), &st);
    EXPECT_EQ(st.st_mtime, 1500000000) << name;
  }
}

TEST_F(ZmodemEngineTest, AnExistingShorterFileIsResumedRenamedOrSkippedAsAnswered) {
  const std::string a = SeededBytes(40000, 2), b = SeededBytes(30000, 3), c = SeededBytes(20000, 4);
  const std::string whole = SeededBytes(1000, 5);
  for (const auto& [name, data] : {std::pair{"a.bin", a}, std::pair{"b.bin", b},
                                   std::pair{"c.bin", c}, std::pair{"w.bin", whole}}) {
    TempDir::Write(Far() + "/" + name, data);
  }
  // The first 15000 of 40000 bytes are a true beginning of the file, so resuming has 25000 left to
  // fetch and must give the whole.
  TempDir::Write(Near() + "/a.bin", a.substr(0, 15000));
  TempDir::Write(Near() + "/b.bin", "partial");
  TempDir::Write(Near() + "/c.bin", "mine");
  // This file is longer than the 1000 bytes offered, so there is nothing to resume. It is passed
  // over without a question.
  TempDir::Write(Near() + "/w.bin", "a file longer than the offer is not asked about" + whole);
  const ZmodemProgress end =
      Run({"sz", "-q", "a.bin", "b.bin", "c.bin", "w.bin"}, nullptr,
          {ZmodemExisting::Resume, ZmodemExisting::NewName, ZmodemExisting::Skip});
  // Three answers serve four files: resume for a.bin, a new name for b.bin, which becomes b-1.bin,
  // and skip for c.bin. The batch goes on after a skip.
  EXPECT_EQ(view_.asked, (std::vector<std::string>{"a.bin", "b.bin", "c.bin"}));
  EXPECT_EQ(end.status, "Transfer Completed!");
  EXPECT_TRUE(TempDir::Read(Near() + "/a.bin") == a);
  EXPECT_EQ(TempDir::Read(Near() + "/b.bin"), "partial");
  EXPECT_TRUE(TempDir::Read(Near() + "/b-1.bin") == b);
  EXPECT_EQ(TempDir::Read(Near() + "/c.bin"), "mine");
  EXPECT_EQ(Entries(Near()),
            (std::set<std::string>{"a.bin", "b.bin", "b-1.bin", "c.bin", "w.bin"}));
}

TEST_F(ZmodemEngineTest, UploadsAndRestartsWhereTheReceiverHasData) {
  const std::string data = SeededBytes(300000, 6);
  TempDir::Write(Near() + "/up load.bin", data);
  TempDir::Write(Near() + "/second", std::string(3000, '\xff'));
  // rz --resume asks for the rest of the copy it has.
  TempDir::Write(Far() + "/up load.bin", data.substr(0, 123456));
  const std::vector<std::string> paths = {Near() + "/up load.bin", Near() + "/second"};
  const ZmodemProgress end = Run({"rz", "-q", "--resume"}, &paths);
  EXPECT_EQ(end.status, "Transfer Completed!");
  EXPECT_EQ(end.fileCount, 2);
  EXPECT_TRUE(TempDir::Read(Far() + "/up load.bin") == data);
  EXPECT_TRUE(TempDir::Read(Far() + "/second") == std::string(3000, '\xff'));
  // Only the rest went, not the whole file again.
  EXPECT_LT(end.totalBytes, 300000 - 123456 + 3000 + 20000);
}

TEST_F(ZmodemEngineTest, ACancelStopsTheSenderAndLeavesNoFile) {
  // At 4 MiB the file is far from finished when the cancel comes at 100000 bytes.
  TempDir::Write(Far() + "/big.bin", SeededBytes(4 << 20, 7));
  const ZmodemProgress end = Run({"sz", "-q", "big.bin"}, nullptr, {}, 100000);
  EXPECT_EQ(end.status, "Transfer Aborted!");
  // Not even the temporary is left: the unfinished sink was discarded.
  EXPECT_TRUE(Entries(Near()).empty());
  EXPECT_NE(server_.WaitChild(5000), 0);  // sz ends (cancelled), not killed at its time
}

}  // namespace
