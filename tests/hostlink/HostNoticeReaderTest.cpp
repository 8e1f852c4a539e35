// The idle poll's reader of the host's notices, fed from a scripted line: whole, split
// across polls at every byte, and given up when its time is out.
#include "session/HostNoticeReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

static void PrintTo(const PolledNotice& n, std::ostream* os) {
  *os << "{kind " << static_cast<int>(n.kind) << ", \"" << n.text << "\", node " << n.node << "}";
}

namespace {

// The line as the polls see it: bytes that have arrived and not yet been taken.
struct ScriptedLine {
  std::string waiting;
  size_t taken = 0;
  HostNoticeReader::Take Take() {
    return [this](uint8_t* into, size_t max) {
      const size_t n = std::min(max, waiting.size());
      std::copy_n(waiting.begin(), n, into);
      waiting.erase(0, n);
      taken += n;
      return n;
    };
  }
};

// What a run of polls found: the notices, and the backspaces sent.
struct Polled {
  std::vector<PolledNotice> notices;
  size_t erased = 0;
};

// Polls until the line is empty and nothing is held (bounded: each poll takes a byte or
// ends what is held).
void PollOut(HostNoticeReader& reader, ScriptedLine& line, Polled& out, bool viewer = false,
             uint64_t now = 0) {
  for (int i = 0; i < 1000 && (!line.waiting.empty() || reader.Holding()); ++i) {
    const size_t before = line.taken;
    const HostNoticeReader::Step step = reader.Poll(line.Take(), viewer, now);
    if (step.notice) out.notices.push_back(step.notice);
    out.erased += step.erase;
    if (line.taken == before && reader.Holding()) return;  // waits for more bytes
  }
}

struct NoticeCase {
  const char* name;
  std::string bytes;
  PolledNotice notice;
  bool viewer = false;
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
  *os << c.name;
}

class NoticeSplit : public ::testing::TestWithParam<NoticeCase> {};

// Whole, or split at any byte into two arrivals with a poll between them: the same one
// notice, and nothing held afterwards.
TEST_P(NoticeSplit, SplitAnywhereGivesTheSameNotice) {
  const NoticeCase& c = GetParam();
  for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    HostNoticeReader reader;
    ScriptedLine line;
    Polled out;
    line.waiting = c.bytes.substr(0, cut);
    PollOut(reader, line, out, c.viewer);
    line.waiting += c.bytes.substr(cut);
    PollOut(reader, line, out, c.viewer);
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_EQ(out.notices[0], c.notice);
    EXPECT_FALSE(reader.Holding());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeSplit,
    ::testing::Values(NoticeCase{"TimeWarning",
                                 "\x01TXT76\x03"
                                 "5\x02",
                                 {NoticeKind::TimeWarning, "5", 0}},
                      NoticeCase{"ChatRequest",
                                 "\x01TXT225\x03SYSOP BOB\x02\x01TXT226\x03"
                                 "3\x02",
                                 {NoticeKind::ChatRequest, "SYSOP BOB", 3}},
                      NoticeCase{"NewMail",
                                 std::string("\x01TXT566\x02\r\nSupport ...\r\n"),
                                 {NoticeKind::NewMail, "Support", 0}},
                      NoticeCase{
                          "ViewerBreakIn", "\x01TXT333\x02", {NoticeKind::SysopChat, "", 0}, true}),
    [](const auto& info) { return info.param.name; });

// The sysop's first words come with the notice as far as they came with its frame; the
// rest stays on the line for the terminal. Nothing is lost or read twice.
TEST(NoticeReader, SysopChatWordsAreSplitBetweenTheNoticeAndTheLine) {
  const std::string words = "\r\nThe sysop is here.\r\n";
  const std::string bytes = "\x01TXT175\x02" + words;
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    HostNoticeReader reader;
    ScriptedLine line{bytes.substr(0, cut)};
    PolledNotice notice = reader.Poll(line.Take(), false, 0).notice;
    line.waiting += bytes.substr(cut);
    for (int i = 0; i < 100 && !notice; ++i) notice = reader.Poll(line.Take(), false, 0).notice;
    EXPECT_EQ(notice.kind, NoticeKind::SysopChat);
    EXPECT_EQ(notice.text + bytes.substr(line.taken), words);
  }
}

TEST(NoticeReader, WhatIsNoNoticeIsErasedOrDropped) {
  const struct {
    std::string bytes;
    size_t erased;
  } cases[] = {
      {"abc", 3},                  // stray text: wiped from the host's line
      {"ab\x01TXT396\x02", 0},     // another prompt: dropped
      {"\x01TXT333\x02", 0},       // 333 away from a viewer
      {"\x01TXT225\x03X\x02", 0},  // a caller without the node's frame
      {"\x01TXT76", 0},            // a frame's start: held, waiting for its end
      // A frame that never ends is given up once its room is used, without a wait;
      // every byte is wiped.
      {"\x01" + std::string(200, 'x'), 201},
  };
  for (const auto& c : cases) {
    HostNoticeReader reader;
    ScriptedLine line{c.bytes};
    Polled out;
    PollOut(reader, line, out);
    EXPECT_TRUE(out.notices.empty()) << c.bytes;
    EXPECT_EQ(out.erased, c.erased) << c.bytes;
    EXPECT_EQ(line.taken, c.bytes.size());
  }
}

// A part held past the frame's time is given up at the next poll, before any byte that
// came since is taken for it: an unframed start is wiped, a framed one still counts.
TEST(NoticeReader, APartHeldPastItsTimeIsGivenUp) {
  HostNoticeReader reader;
  ScriptedLine line{"xy\x01TXT7"};
  EXPECT_FALSE(reader.Poll(line.Take(), false, 100).notice);
  ASSERT_TRUE(reader.Holding());
  // In time nothing happens, and no keep-alive goes out while a part is held.
  const HostNoticeReader::Step waiting =
      reader.Poll(line.Take(), false, 100 + HostNoticeReader::kHoldTicks - 1);
  EXPECT_FALSE(waiting.silent || waiting.erase);
  line.waiting = "6\x02";
  const HostNoticeReader::Step late =
      reader.Poll(line.Take(), false, 100 + HostNoticeReader::kHoldTicks);
  EXPECT_EQ(late.erase, 7u);
  EXPECT_FALSE(reader.Holding());
  EXPECT_EQ(line.waiting, "6\x02");

  line.waiting =
      "\x01TXT76\x03"
      "4";
  reader.Poll(line.Take(), false, 0);
  const HostNoticeReader::Step framed = reader.Poll(line.Take(), false, 1000);
  EXPECT_EQ(framed.notice, (PolledNotice{NoticeKind::TimeWarning, "", 0}));
}

// A lone 226 names the caller of the last 225; Reset forgets the caller.
TEST(NoticeReader, NodeFrameAloneUsesTheLastCaller) {
  HostNoticeReader reader;
  ScriptedLine line{"\x01TXT225\x03SYSOP BOB\x02"};
  Polled out;
  PollOut(reader, line, out);
  EXPECT_TRUE(out.notices.empty());
  EXPECT_EQ(reader.Caller(), "SYSOP BOB");
  line.waiting =
      "\x01TXT226\x03"
      "7\x02";
  PollOut(reader, line, out);
  ASSERT_EQ(out.notices.size(), 1u);
  EXPECT_EQ(out.notices[0], (PolledNotice{NoticeKind::ChatRequest, "SYSOP BOB", 7}));
  reader.Reset();
  EXPECT_EQ(reader.Caller(), "");
}

}  // namespace
