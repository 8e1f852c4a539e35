// The two Zmodem sides against each other and against scripted bytes, in memory on a test
// clock: damage, loss, hostile headers and silence, each ending whole or cleanly aborted
// within bounded time.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "ZmodemPeer.h"

using namespace zmodem;

namespace {

// Moves bytes one way, hurting them as told: a flipped bit, a lost or a repeated run of up
// to 64 bytes (a line loses bytes, never whole subpackets with their checks).
struct Relay {
  std::mt19937 rng{1};
  // Chances per piece of at most 512 bytes, not per byte.
  double flip = 0, drop = 0, duplicate = 0;
  size_t cutAt = SIZE_MAX;  // the link drops after this many bytes
  // Counted before any loss or repeat, so the cut falls at the same count of bytes sent whatever
  // other damage is done.
  size_t moved = 0;
  std::deque<std::vector<uint8_t>> queue;

  // Every piece gets its own throw of the dice: 1300 bytes go as 512, 512 and 276.
  void Push(const uint8_t* b, size_t n) {
    for (size_t at = 0; at < n; at += 512) Piece(b + at, std::min<size_t>(512, n - at));
  }
  void Piece(const uint8_t* b, size_t n) {
    // Past the cut, bytes vanish without a sign to either side, which then has only its timeouts
    // to go by.
    if (moved >= cutAt) return;
    // The piece that crosses the cut is shortened: with 39900 moved and a cut at 40000, only 100
    // of 512 bytes pass.
    std::vector<uint8_t> chunk(b, b + std::min(n, cutAt - moved));
    moved += chunk.size();
    std::uniform_real_distribution<double> p(0, 1);
    // Guards the modulo below against a division by zero.
    if (chunk.empty()) return;
    const size_t at = rng() % chunk.size();
    const size_t span = std::min<size_t>(1 + rng() % 64, chunk.size() - at);
    const auto from = chunk.begin() + static_cast<ptrdiff_t>(at);
    // The flipped byte is the first of the run, so a drop in the same piece removes it and a
    // repeat doubles it, damage included.
    if (p(rng) < flip) chunk[at] ^= static_cast<uint8_t>(1 << (rng() % 8));
    if (p(rng) < drop) {
      chunk.erase(from, from + static_cast<ptrdiff_t>(span));
    } else if (p(rng) < duplicate) {
      // Copied out first, because a vector may not insert a range of its own elements. The copy
      // lands just before the original: "abcd" with the run "bc" becomes "abcbcd".
      const std::vector<uint8_t> copy(from, from + static_cast<ptrdiff_t>(span));
      chunk.insert(chunk.begin() + static_cast<ptrdiff_t>(at), copy.begin(), copy.end());
    }
    queue.push_back(chunk);
  }
};

// The sides hold references to the files and lambdas that hold `this`, so files, source and relays
// are declared before them and a Session must stay where it was built.
struct Session {
  MemoryFiles files;
  MemorySource source;
  Relay toReceiver, toSender;
  ZmodemReceiver rx{files, [this](const uint8_t* b, size_t n) { toSender.Push(b, n); }};
  ZmodemSender tx{source, [this](const uint8_t* b, size_t n) { toReceiver.Push(b, n); }};
  int64_t now = 0;

  // Runs until both sides end or an hour of test time passes.
  void Run() {
    rx.Start(now);
    tx.Start(now);
    while ((!rx.Done() || !tx.Done()) && now < 3600000) {
      bool moved = tx.Pump(now);
      // What the receiver answers while its queue drains is delivered to the sender in the same
      // pass. The sender's replies wait for the next pass, and `moved` holds the clock until then.
      for (Relay* r : {&toReceiver, &toSender}) {
        while (!r->queue.empty()) {
          const std::vector<uint8_t> chunk = std::move(r->queue.front());
          r->queue.pop_front();
          if (r == &toReceiver) {
            rx.Feed(chunk.data(), chunk.size(), now);
          } else {
            tx.Feed(chunk.data(), chunk.size(), now);
          }
          moved = true;
        }
      }
      if (!moved) {
        int64_t next = INT64_MAX;
        if (!rx.Done()) next = std::min(next, rx.Deadline());
        if (!tx.Done()) next = std::min(next, tx.Deadline());
        // With nothing in flight the clock jumps to the earlier deadline: from 5000, with
        // deadlines at 15000 and 12000, to 12000. The step of at least 1 ms keeps a deadline
        // already past from stalling the loop.
        now = std::max(now + 1, next);
      }
      rx.Tick(now);
      tx.Tick(now);
    }
  }
};

// Plays seven kinds of link with six seeds each, 42 sessions. Both ends must finish within ten
// minutes of test time, and a file may be missing but never wrong.
TEST(ZmodemSessionTest, EveryFileIsWholeOrAbsentWhateverTheLinkDoes) {
  struct Fault {
    double flip, drop, duplicate;
    size_t cutAt;
  } faults[] = {
      {0, 0, 0, SIZE_MAX},          {0.02, 0, 0, SIZE_MAX},       {0, 0.02, 0, SIZE_MAX},
      {0, 0, 0.05, SIZE_MAX},       {0.01, 0.01, 0.01, SIZE_MAX}, {0, 0, 0, 40000},
      {0.05, 0.05, 0.05, SIZE_MAX},
  };
  int completedWithErrors = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    for (const Fault& f : faults) {
      Session s;
      s.toReceiver.rng.seed(seed);
      // A different seed for the way back, so the two directions are not hurt in the same pattern.
      s.toSender.rng.seed(seed + 100);
      for (Relay* r : {&s.toReceiver, &s.toSender}) {
        r->flip = f.flip;
        r->drop = f.drop;
        r->duplicate = f.duplicate;
      }
      // Only the way to the receiver is cut; its answers still reach the sender. At 40000 bytes
      // the cut falls inside the 70000 of a.bin, so not even the first file can be complete.
      s.toReceiver.cutAt = f.cutAt;
      s.source.files = {{"a.bin", SeededBytes(70000, seed)},
                        {"b b.TXT", std::string(5000, '\xff')},
                        {"c", SeededBytes(1, seed)}};
      s.Run();
      const std::string what = "seed " + std::to_string(seed) + " flip " + std::to_string(f.flip) +
                               " cut " + std::to_string(f.cutAt);
      EXPECT_TRUE(s.rx.Done() && s.tx.Done()) << what;
      EXPECT_LT(s.now, 600000) << what;
      for (const auto& [name, data] : s.source.files) {
        const auto it = s.files.complete.find(name);
        if (it != s.files.complete.end()) {
          EXPECT_TRUE(it->second == data) << what << " " << name;
        }
      }
      if (s.rx.result == ZmodemResult::Completed) {
        EXPECT_EQ(s.files.complete.size(), 3u) << what;
      }
      if (f.cutAt != SIZE_MAX) {
        EXPECT_EQ(s.rx.result, ZmodemResult::Aborted) << what;
        EXPECT_FALSE(s.files.complete.count("a.bin")) << what;
      }
      // Adds one for a session that completed in spite of errors. Only the five damaged links, 30
      // sessions, can count, since a cut one has to abort.
      completedWithErrors += s.rx.result == ZmodemResult::Completed && s.rx.errors > 0;
      // The undamaged link must complete on both sides without a single error, so recovery that
      // starts for no reason is caught too.
      if (f.flip + f.drop + f.duplicate == 0 && f.cutAt == SIZE_MAX) {
        EXPECT_EQ(s.rx.result, ZmodemResult::Completed) << what;
        EXPECT_EQ(s.tx.result, ZmodemResult::Completed) << what;
        EXPECT_EQ(s.rx.errors, 0) << what;
      }
    }
  }
  // The damage was survived, not only avoided.
  EXPECT_GE(completedWithErrors, 10);
}

// The receiver alone, fed scripted bytes; what it answers is kept.
struct Scripted {
  MemoryFiles files;
  // Grows over the whole script and is never cleared; LastSent reads it again from the start.
  std::string sent;
  ZmodemReceiver rx{files, [this](const uint8_t* b, size_t n) {
                      sent.append(reinterpret_cast<const char*>(b), n);
                    }};
  Escaper esc;

  void Feed(const std::vector<uint8_t>& bytes, int64_t now = 0) {
    rx.Feed(bytes.data(), bytes.size(), now);
  }
  // Uses the binary header with the 32-bit check. The position is whatever the script says, so a
  // test can claim an offset that does not fit the data.
  std::vector<uint8_t> Header(uint8_t type, uint32_t pos) {
    std::vector<uint8_t> out;
    EncodeHeader(Header::At(type, pos, HeaderFormat::Bin32), esc, out);
    return out;
  }
  // A ZFILE frame: the name, a NUL and the size and the rest.
  std::vector<uint8_t> File(const std::string& name, const std::string& sizeEtc) {
    std::vector<uint8_t> out = Header(ZFILE, 0);
    std::string info = name;
    info.push_back('\0');
    info += sizeEtc;
    EncodeSubpacket(reinterpret_cast<const uint8_t*>(info.data()), info.size(), ZCRCW, true, esc,
                    out);
    return out;
  }
  // The end type decides what may follow: after ZCRCG the frame stays open for another subpacket,
  // after ZCRCE the next thing must be a header.
  std::vector<uint8_t> Data(uint32_t pos, const std::string& data, SubpacketEnd end) {
    std::vector<uint8_t> out = Header(ZDATA, pos);
    EncodeSubpacket(reinterpret_cast<const uint8_t*>(data.data()), data.size(), end, true, esc,
                    out);
    return out;
  }
  // The last header the receiver sent.
  zmodem::Header LastSent() {
    // A fresh reader goes through all the bytes sent so far. Its Feed returns how many it used, so
    // it is called until none are left. If no header was sent, the result is a default one.
    FrameReader reader;
    std::vector<ReadEvent> ev;
    const std::vector<uint8_t> bytes(sent.begin(), sent.end());
    size_t at = 0;
    while (at < bytes.size()) at += reader.Feed(bytes.data() + at, bytes.size() - at, ev);
    zmodem::Header last;
    for (const ReadEvent& e : ev) {
      if (e.kind == ReadEvent::GotHeader) last = e.header;
    }
    return last;
  }
  // Eight CANs in a row are taken as the receiver's own cancel.
  bool SentCans() const { return sent.find(std::string(8, '\x18')) != std::string::npos; }
};

TEST(ZmodemSessionTest, ADamagedSubpacketIsAskedAgainAndNeverWritten) {
  Scripted s;
  s.rx.Start(0);
  s.Feed(s.File("d.bin", "10 0 0"));
  ASSERT_EQ(s.LastSent().type, ZRPOS);
  std::vector<uint8_t> bad = s.Data(0, "hello", ZCRCG);
  // The third byte from the end belongs to the check and not to the data: "hello" itself arrives
  // intact and must still be refused.
  bad[bad.size() - 3] ^= 0x01;
  s.Feed(bad);
  EXPECT_EQ(s.LastSent().type, ZRPOS);
  EXPECT_EQ(s.LastSent().Position(), 0u);
  EXPECT_TRUE(s.files.current.empty());
  // Data at the wrong place is asked for again too.
  s.Feed(s.Data(5, "world", ZCRCE));
  // The block claimed offset 5 while nothing had been accepted yet, so the receiver must ask for 0
  // again and keep "world" out of the file.
  EXPECT_EQ(s.LastSent().Position(), 0u);
  EXPECT_TRUE(s.files.current.empty());
  s.Feed(s.Data(0, "hello", ZCRCG));
  std::vector<uint8_t> rest;
  // ZCRCG left the data frame open, so the second subpacket goes without a header of its own and
  // continues at offset 5.
  EncodeSubpacket(reinterpret_cast<const uint8_t*>("world"), 5, ZCRCE, true, s.esc, rest);
  s.Feed(rest);
  // The end at 10 agrees with both the bytes received, 5 + 5, and the announced size. ZRINIT then
  // shows the receiver ready for another file.
  s.Feed(s.Header(ZEOF, 10));
  EXPECT_EQ(s.files.complete["d.bin"], "helloworld");
  EXPECT_EQ(s.LastSent().type, ZRINIT);
}

TEST(ZmodemSessionTest, AFileEndingShortOfItsSizeIsNeverComplete) {
  Scripted s;
  s.rx.Start(0);
  s.Feed(s.File("short.bin", "100 0 0"));
  s.Feed(s.Data(0, "only ten b", ZCRCE));
  // The end position matches the ten bytes that came but not the announced 100. The session then
  // closes in the normal way, so only the size check can keep the file from being committed.
  s.Feed(s.Header(ZEOF, 10));
  s.Feed(s.Header(ZFIN, 0));
  s.Feed({'O', 'O'});
  EXPECT_FALSE(s.files.complete.count("short.bin"));
  EXPECT_EQ(s.rx.filesDone, 0);
}

TEST(ZmodemSessionTest, HostileInputEndsInACleanAbortWithinBoundedTime) {
  struct Case {
    const char* what;
    std::function<void(Scripted&)> play;
    // Whether the receiver must send its own cancel. It must in every case but the one where the
    // sender cancelled first.
    bool cans;
  } cases[] = {
      {"silence", [](Scripted&) {}, true},
      {"garbage",
       [](Scripted& s) {
         // A fixed seed gives the same garbage on every run: 200 blocks of 1000 bytes, the last at
         // 19900 ms.
         std::mt19937 rng(3);
         for (int i = 0; i < 200; ++i) {
           std::vector<uint8_t> junk(1000);
           for (uint8_t& b : junk) b = static_cast<uint8_t>(rng());
           s.Feed(junk, i * 100);
         }
       },
       true},
      {"absurd size", [](Scripted& s) { s.Feed(s.File("x", "99999999999999 0 0")); }, true},
      {"no name", [](Scripted& s) { s.Feed(s.File("../", "5 0 0")); }, true},
      {"absurd offset",
       [](Scripted& s) {
         // The file is only 5 bytes long and each block claims an offset just under 2 GiB, so none
         // of the twenty can be accepted.
         s.Feed(s.File("o.bin", "5 0 0"));
         for (int i = 0; i < 20; ++i) s.Feed(s.Data(0x7FFFFFF0u, "xxxxx", ZCRCW), i);
       },
       true},
      {"the sender's cancel", [](Scripted& s) { s.Feed(std::vector<uint8_t>(5, 0x18)); }, false},
      {"a command", [](Scripted& s) { s.Feed(s.Header(ZCOMMAND, 0)); }, true},
  };
  for (const Case& c : cases) {
    Scripted s;
    s.rx.Start(0);
    c.play(s);
    // After the script nothing more is fed: the clock goes from deadline to deadline until the
    // receiver gives up. `now` stays 0 if the script alone ended the session.
    int64_t now = 0;
    while (!s.rx.Done() && now < 3600000) {
      now = std::max(now + 1, s.rx.Deadline());
      s.rx.Tick(now);
    }
    EXPECT_TRUE(s.rx.Done()) << c.what;
    EXPECT_NE(s.rx.result, ZmodemResult::Completed) << c.what;
    EXPECT_LE(now, 120000) << c.what;
    // An abort has to leave a reason that can be shown.
    EXPECT_FALSE(s.rx.message.empty()) << c.what;
    EXPECT_EQ(s.SentCans(), c.cans) << c.what;
    EXPECT_TRUE(s.files.complete.empty()) << c.what;
  }
}

// Both kinds of slash separate folders and only the last part is kept. An empty result means there
// is no usable name: a trailing slash, "..", or a control character, which rejects the whole name
// and is not just taken out.
TEST(ZmodemSessionTest, NamesKeepTheirNamePartOnly) {
  struct Case {
    const char* sent;
    const char* kept;
  } cases[] = {
      {"My File.TXT", "My File.TXT"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\boot.ini", "boot.ini"},
      {"a/b/", ""},
      {"..", ""},
      {"tab\there", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZmodemSafeName(c.sent), c.kept) << c.sent;
}

}  // namespace
