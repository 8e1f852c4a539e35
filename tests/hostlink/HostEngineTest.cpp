// The engine against a host played on the far end of a memory line pair, with the test
// clock jumping to each wait's deadline.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "hostlink/HostCapture.h"
#include "hostlink/HostMainMenu.h"
#include "hostlink/SystemInfoWindow.h"
#include "platform/clock/Clock.h"
#include "platform/line/LineSelect.h"
#include "platform/line/MemoryLine.h"
#include "platform/ui/TestScreen.h"
#include "serial/Serial.h"
#include "services/Configuration.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"
#include "session/HostCaptureWindow.h"
#include "session/HostClock.h"
#include "session/HostLink.h"
#include "session/HostNoticeReader.h"
#include "session/HostPrompts.h"
#include "session/HostQueries.h"
#include "session/HostSession.h"
#include "support/PlayedHost.h"
#include "support/ProgramReset.h"

static void PrintTo(const PolledNotice& n, std::ostream* os) {
  *os << "{kind " << static_cast<int>(n.kind) << ", \"" << n.text << "\", node " << n.node << "}";
}

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// `what` has just been completed by the bytes newly arrived (it may come in pieces).
bool NewEndsWith(const std::string& all, size_t fresh, const std::string& what) {
  const size_t back = std::min(all.size(), fresh + what.size() - 1);
  return all.find(what, all.size() - back) != std::string::npos;
}

class HostEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramReset(TestTime::AutoAdvance, 1000);
    pair_ = vt::MemoryLinePair::Create();
    pair_.far->SetDcd(true);
    pair_.far->SetCts(true);
    vt::LineUseDevice(pair_.device);
    Config.useCtsRts = 1;
    SerialOpen(4, 0x3F8, 9600, 8);
    for (int i = 0; i < 500 && !SerialCarrier(); ++i) vt::ClockSleepRealMillis(1);
    ASSERT_TRUE(SerialCarrier());
  }
  void TearDown() override {
    host_.reset();
    SerialClose();
    vt::LineUseDevice(nullptr);
    ProgramRestore();
  }
  PlayedHost& Host() {
    host_ = std::make_unique<PlayedHost>(pair_.far);
    return *host_;
  }
  // Waits (really) until the program's ring holds n bytes.
  void AwaitReceived(size_t n) {
    for (int i = 0; i < 500 && SerialRxPending() < n; ++i) vt::ClockSleepRealMillis(2);
  }
  vt::MemoryLinePair pair_;
  std::unique_ptr<PlayedHost> host_;
};

TEST_F(HostEngine, SilentHostIsAskedFourTimesThenUnknown) {
  PlayedHost& host = Host();
  host.Start([](const std::string&, size_t) { return std::string(); });
  const uint64_t start = vt::ClockMonoTicks();
  const PromptFrame frame = HostReadPromptFrame(kMainPrompt);
  EXPECT_EQ(frame.number, kMainPrompt);
  EXPECT_EQ(frame.text, "<UNKNOWN>");
  host.Stop();
  EXPECT_EQ(host.Received(),
            std::string(kRequestPrompt) + kRequestPrompt + kRequestPrompt + kRequestPrompt);
  // Five silent spells of 5 seconds.
  EXPECT_GE(vt::ClockMonoTicks() - start, 5u * 90);
}

TEST_F(HostEngine, ContinuationPromptsAreAnsweredAndTextKept) {
  PlayedHost& host = Host();
  // The host waits at 196 until "NS" and a CR came, then at 418 until a CR came, then
  // shows 192 with the minutes. Asked again, it repeats the frame it waits at (a slow
  // reply under the test clock may cost a retry, which the engine must survive).
  std::string at = "\x01TXT196\x02";
  host.Start([&](const std::string& all, size_t fresh) -> std::string {
    if (NewEndsWith(all, fresh, kRequestPrompt)) return at;
    if (at.find("196") != std::string::npos && NewEndsWith(all, fresh, "NS")) return "NS";
    if (NewEndsWith(all, fresh, "\r")) {
      if (at.find("196") != std::string::npos && all.find("NS") != std::string::npos) {
        at = "\x01TXT418\x02";
      } else if (at.find("418") != std::string::npos) {
        at = "\x01TXT192\x03"
             "45\x02";
      } else {
        return {};
      }
      return "\r\n" + at;
    }
    return {};
  });
  pair_.far->Write("junk\r\n\x01TXT196\x02");
  const PromptFrame frame = HostReadPromptFrame(kNoPrompt);
  EXPECT_EQ(frame.number, kMinutesConnectedPrompt);
  EXPECT_EQ(frame.text, "45");
  host.Stop();
  const std::string sent = host.Received();
  const size_t ns = sent.find("NS");
  ASSERT_NE(ns, std::string::npos);
  EXPECT_NE(sent.find('\r', ns), std::string::npos);
  EXPECT_GE(Count(sent, "\r"), 2u);
}

TEST_F(HostEngine, FrameSplitOverTwoReadsIsFound) {
  // The clock stands still while the two pieces arrive, so no silent spell (and no
  // request that would make a host repeat its frame whole) comes between them.
  vt::ClockSetAutoAdvance(false);
  pair_.far->Write("text\x01TX");
  std::atomic<bool> done{false};
  std::thread rest([&] {
    vt::ClockSleepRealMillis(5);
    pair_.far->Write("T396\x02");
    // A sound reader ends here; one that lost the first piece must still end, so its
    // spells are let run out after a generous real wait.
    for (int i = 0; i < 200 && !done; ++i) vt::ClockSleepRealMillis(10);
    while (!done) {
      vt::ClockSleepRealMillis(20);
      vt::ClockAdvance(kFiveSecondsTicks);
    }
  });
  const PromptFrame frame = HostReadPromptFrame(kNoPrompt);
  done = true;
  rest.join();
  EXPECT_EQ(frame.number, kMainPrompt);
  EXPECT_EQ(frame.text, "");
  SerialDrain();
  EXPECT_EQ(pair_.far->ReadAll(), "");  // the frame was found without asking again
}

TEST_F(HostEngine, HostThatNeverEchoesIsHungUp) {
  PlayedHost& host = Host();
  host.Start([](const std::string&, size_t) { return std::string(); });
  pair_.far->Write("old text to be discarded");
  AwaitReceived(24);
  const uint64_t start = vt::ClockMonoTicks();
  HostSendCommand("HELLO");
  const uint64_t took = vt::ClockMonoTicks() - start;
  host.Stop();
  const std::string sent = host.Received();
  EXPECT_EQ(Count(sent, "HELLO"), 5u);
  EXPECT_EQ(Count(sent, "\b"), 256u + 5 * 128);
  EXPECT_EQ(sent.substr(0, 256), std::string(256, '\b'));
  // Five echo waits of 5 s, then DTR low for 2 s; DTR is back afterwards.
  EXPECT_GE(took, 5u * kFiveSecondsTicks + kTwoSecondsTicks);
  EXPECT_TRUE(pair_.far->Dtr());
}

TEST_F(HostEngine, EchoSplitOverReadsAfterOtherTextConfirms) {
  PlayedHost& host = Host();
  // 155 bytes of other text first: the echo straddles two 79-byte reads and lies
  // beyond the first 127 bytes received.
  host.Start([](const std::string& all, size_t fresh) -> std::string {
    if (NewEndsWith(all, fresh, "READ 5")) return std::string(155, '.') + "READ 5";
    return {};
  });
  HostSendCommand("READ 5");
  host.Stop();
  // Found at the first try, unless the test clock ran a 5 s wait out before the
  // played host answered; a missed split echo would end in five tries and a hang-up.
  const size_t tries = Count(host.Received(), "READ 5");
  EXPECT_GE(tries, 1u);
  EXPECT_LT(tries, 5u);
  EXPECT_EQ(Count(host.Received(), "\b"), 256u + 128 * (tries - 1));
}

TEST_F(HostEngine, ReadLineTakesTheEraseEcho) {
  pair_.far->Write("\nABX\b \bC\r\n");
  AwaitReceived(10);
  char line[80];
  EXPECT_STREQ(HostReadLine(line, nullptr, 79), "ABC");
}

std::string StatusReply(const std::string& record) {
  unsigned sum = 0;
  for (unsigned char c : record) sum += c;
  return "[" + record + "]" + std::string(1, static_cast<char>(sum & 0xFF));
}

TEST_F(HostEngine, StatusWithHighCheckByteIsAccepted) {
  const std::string record = "General        212   34  567    8";  // 33, check byte 180
  ASSERT_GE(static_cast<uint8_t>(StatusReply(record).back()), 128);
  PlayedHost& host = Host();
  host.Start([&](const std::string& all, size_t fresh) -> std::string {
    if (NewEndsWith(all, fresh, kRequestStatus)) return "noise" + StatusReply(record);
    return {};
  });
  StatusRecord f;
  ASSERT_TRUE(HostReadStatus(&f));
  EXPECT_EQ(f.conference, "General      ");
  EXPECT_EQ(StatusConferenceNumber(f.number), 212);
  EXPECT_EQ(f.found, "    8");
}

TEST_F(HostEngine, OverlongStatusIsRefusedAfterSixAttempts) {
  PlayedHost& host = Host();
  host.Start([&](const std::string& all, size_t fresh) -> std::string {
    if (NewEndsWith(all, fresh, kRequestStatus)) return StatusReply(std::string(37, 'A'));
    return {};
  });
  StatusRecord f;
  EXPECT_FALSE(HostReadStatus(&f));
  host.Stop();
  EXPECT_EQ(Count(host.Received(), kRequestStatus), 6u);
}

TEST_F(HostEngine, StatusFromASilentHostEndsAfterSixRequests) {
  PlayedHost& host = Host();
  host.Start([](const std::string&, size_t) { return std::string(); });
  StatusRecord f;
  EXPECT_FALSE(HostReadStatus(&f));
  host.Stop();
  EXPECT_EQ(Count(host.Received(), kRequestStatus), 6u);
}

class HostWindows : public HostEngine {
 protected:
  void SetUp() override {
    HostEngine::SetUp();
    screen_ = std::make_unique<ui::TestScreen>(80, 25);
    ScreenColumns = 80;
    ScreenRows = 25;
    CentreColumn = 40;
    CentreRow = 12;
  }
  void TearDown() override {
    screen_.reset();
    for (auto*& w : WindowRegistry) w = nullptr;
    HostEngine::TearDown();
    if (!workDir_.empty()) std::filesystem::remove_all(workDir_);
  }
  // A fresh work directory for the captures, removed after the test.
  std::filesystem::path WorkDir(const std::string& name) {
    if (!workDir_.empty()) std::filesystem::remove_all(workDir_);
    workDir_ = std::filesystem::temp_directory_path() /
               ("vantrel-" + name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(workDir_);
    std::strcpy(Config.workDir, (workDir_.string() + "/").c_str());
    return workDir_;
  }
  // Runs the windows, the test clock a tick further each round, until `cond` holds.
  bool RunUntil(const std::function<bool()>& cond) {
    for (int i = 0; i < 2000 && !cond(); ++i) {
      screen_->Run();
      vt::ClockSleepRealMillis(1);
      screen_->RunTicks(1);
    }
    return cond();
  }
  std::unique_ptr<ui::TestScreen> screen_;
  std::filesystem::path workDir_;
};

TEST_F(HostWindows, TimeLeftShowsMinutesAndSeconds) {
  HostClockConnected();
  auto* w = screen_->Windows().Open<SystemInfoWindow>();
  // No SOH-framed reply ever, and nothing known before: "XXX" in both.
  pair_.far->Write("SEC125\x02");
  HostQueryTimeLeft(w);
  EXPECT_EQ(w->Minutes(), "XXX");
  EXPECT_EQ(w->Seconds(), "XXX");
  pair_.far->ReadAll();
  // The reply may already wait: the request does not discard input.
  pair_.far->Write("xx\x01SEC125\x02");
  AwaitReceived(11);
  HostQueryTimeLeft(w);
  EXPECT_EQ(w->Minutes(), "2");
  EXPECT_EQ(w->Seconds(), "5");
  for (int i = 0; i < 500 && pair_.far->Pending() < 8; ++i) vt::ClockSleepRealMillis(1);
  EXPECT_EQ(pair_.far->ReadAll(), kRequestTimeLeft);
  HostClockEnded();
}

TEST_F(HostWindows, TimeLeftFollowsTheHostsPromptsAndCountsDown) {
  HostClockConnected();
  auto* w = screen_->Windows().Open<SystemInfoWindow>();
  uint8_t block[64];
  auto hostSays = [&](const std::string& text) {
    pair_.far->Write(text);
    AwaitReceived(static_cast<uint16_t>(text.size()));
    while (SerialRead(block, sizeof block) > 0) {
    }
    w->ShowClocks();
  };
  // The prompt's minutes, split across two reads, set the count.
  hostSays("\r\n(34 mi");
  hostSays("n left) Main Board Command? ");
  EXPECT_EQ(w->Minutes(), "34");
  EXPECT_EQ(w->Seconds(), "0");
  // It counts down by itself: 61 s later.
  vt::ClockAdvance(61 * 182 / 10 + 1);
  w->ShowClocks();
  EXPECT_EQ(w->Minutes(), "32");
  EXPECT_EQ(w->Seconds(), "59");
  EXPECT_EQ(w->Online(), "On 0:01:01");
  // The same minute again keeps the finer count; another minute replaces it.
  hostSays("(32 min left)");
  EXPECT_EQ(w->Seconds(), "59");
  hostSays("(12 min left) (1x min left) (9 min right)");
  EXPECT_EQ(w->Minutes(), "12");
  EXPECT_EQ(w->Seconds(), "0");
  HostClockEnded();
}

TEST_F(HostWindows, InvalidStatusShowsUnknown) {
  PlayedHost& host = Host();
  host.Start([&](const std::string& all, size_t fresh) -> std::string {
    if (NewEndsWith(all, fresh, kRequestStatus)) return StatusReply(std::string(40, 'B'));
    return {};
  });
  HostSession.currentConference = 3;
  auto* w = screen_->Windows().Open<SystemInfoWindow>();
  HostQueryStatus(w);
  EXPECT_EQ(w->Conference(), "Unknown");
  EXPECT_EQ(w->ConferenceNumberText(), "Unknown");
  EXPECT_EQ(static_cast<int>(HostSession.currentConference), 3);
}

TEST_F(HostWindows, TimeWarningOpensAttention) {
  pair_.far->Write(
      "\x01TXT76\x03"
      "5\x02");
  AwaitReceived(10);
  const PolledNotice notice = HostPollNotices();
  EXPECT_EQ(notice, (PolledNotice{NoticeKind::TimeWarning, "5", 0}));
  WarningWindowOpen(notice);
  screen_->Run();
  EXPECT_TRUE(screen_->Find("Attention!"));
  EXPECT_TRUE(screen_->Find("WARNING!  You have 5 minutes remaining!"));
}

TEST_F(HostWindows, ChatRequestInOneBlockNamesCallerAndNode) {
  pair_.far->Write(
      "\x01TXT225\x03SYSOP BOB\x02\x01TXT226\x03"
      "3\x02");
  AwaitReceived(28);
  const PolledNotice notice = HostPollNotices();
  EXPECT_EQ(notice, (PolledNotice{NoticeKind::ChatRequest, "SYSOP BOB", 3}));
  WarningWindowOpen(notice);
  screen_->Run();
  EXPECT_TRUE(screen_->Find("SYSOP BOB wants to chat with you!"));
  EXPECT_TRUE(screen_->Find("enter node number 3."));
  // 226 alone reuses the last caller.
  pair_.far->Write(
      "\x01TXT226\x03"
      "7\x02");
  AwaitReceived(10);
  EXPECT_EQ(HostPollNotices(), (PolledNotice{NoticeKind::ChatRequest, "SYSOP BOB", 7}));
}

// The poll never waits for the rest of a frame (a wait would move the clock to its
// deadline): half a frame is held, the poll that finds the rest gives the notice and
// leaves what follows on the line, and a part still unfinished after 5 seconds is wiped
// as stray text.
TEST_F(HostWindows, HalfAFrameIsHeldWithoutWaiting) {
  const uint64_t start = vt::ClockMonoTicks();
  pair_.far->Write("\x01TXT76\x03");
  AwaitReceived(7);
  EXPECT_FALSE(HostPollNotices());
  EXPECT_FALSE(HostPollNotices());  // nothing new: still held, no keep-alive
  EXPECT_EQ(vt::ClockMonoTicks(), start);
  pair_.far->Write(
      "5\x02"
      "after");
  AwaitReceived(7);
  EXPECT_EQ(HostPollNotices(), (PolledNotice{NoticeKind::TimeWarning, "5", 0}));
  EXPECT_EQ(SerialRxPending(), 5u);
  SerialDrain();
  EXPECT_EQ(pair_.far->ReadAll(), "");
  SerialFlushInput();

  pair_.far->Write("\x01TXT7");
  AwaitReceived(5);
  EXPECT_FALSE(HostPollNotices());
  vt::ClockAdvance(kFiveSecondsTicks);
  EXPECT_FALSE(HostPollNotices());
  EXPECT_TRUE(Eventually([&] { return pair_.far->Pending() >= 5; }));
  EXPECT_EQ(pair_.far->ReadAll(), "\b\b\b\b\b");

  // Input thrown away takes the held part with it.
  pair_.far->Write("\x01TXT7");
  AwaitReceived(5);
  EXPECT_FALSE(HostPollNotices());
  ASSERT_TRUE(HostLinkNotices().Holding());
  HostDiscardInput();
  EXPECT_FALSE(HostLinkNotices().Holding());
}

TEST_F(HostWindows, IdleByteHeldBackWhileACaptureRuns) {
  HostSession.captureRunning = true;
  EXPECT_FALSE(HostPollNotices());
  SerialDrain();
  EXPECT_EQ(pair_.far->ReadAll(), "");
  HostSession.captureRunning = false;
  EXPECT_FALSE(HostPollNotices());
  EXPECT_TRUE(Eventually([&] { return pair_.far->Pending() >= 1; }));
  EXPECT_EQ(pair_.far->ReadAll(), "\xff");
}

TEST_F(HostWindows, TextWithoutFrameIsErasedWithBackspaces) {
  pair_.far->Write("abc");
  AwaitReceived(3);
  EXPECT_FALSE(HostPollNotices());
  EXPECT_TRUE(Eventually([&] { return pair_.far->Pending() >= 3; }));
  EXPECT_EQ(pair_.far->ReadAll(), "\b\b\b");
}

// Past 64 KiB the byte total and the counter go on (no 16-bit wrap).
TEST_F(HostWindows, ACaptureOverSixtyFourKilobytesCountsOn) {
  const std::filesystem::path dir = WorkDir("big");
  std::string listing;
  for (int i = 0; i < 1400; ++i) listing += std::string(70, 'x') + "\r\n";  // 100,800 bytes
  PlayedHost& host = Host();
  host.Start([&](const std::string& all, size_t fresh) -> std::string {
    if (NewEndsWith(all, fresh, "LIST")) return "LIST";
    if (NewEndsWith(all, fresh, "LIST\r")) return "\r\n" + listing;
    return {};
  });
  uint32_t stored = 0;
  CaptureSpec spec;
  spec.command = "LIST";
  spec.fileName = "BIG.$$$";
  spec.title = "Listing";
  spec.silenceRequest = false;
  spec.openViewer = [&](uint32_t bytes) { stored = bytes; };
  ASSERT_NE(HostCapture(spec), nullptr);
  const std::filesystem::path file = dir / "BIG.$$$";
  auto runUntil = [&](const std::function<bool()>& cond) {
    for (int i = 0; i < 20000 && !cond(); ++i) {
      screen_->Run();
      vt::ClockSleepRealMillis(1);
    }
    return cond();
  };
  ASSERT_TRUE(runUntil([&] {
    return std::filesystem::exists(file) && std::filesystem::file_size(file) == listing.size();
  }));
  EXPECT_TRUE(runUntil([&] { return screen_->Find(" 98 k"); })) << screen_->Text();
  pair_.far->Write("\x01TXT396\x02");
  ASSERT_TRUE(runUntil([&] { return stored != 0; }));
  host.Stop();
  EXPECT_EQ(stored, listing.size());
}

TEST_F(HostWindows, ACaptureClosedBeforeItsEndLeavesNoFile) {
  const std::filesystem::path dir = WorkDir("cut");
  PlayedHost& host = Host();
  host.Start([&](const std::string& all, size_t fresh) -> std::string {
    if (NewEndsWith(all, fresh, "LIST")) return "LIST";
    if (NewEndsWith(all, fresh, "LIST\r")) return "\r\nfirst line\r\n";
    return {};
  });
  CaptureSpec spec;
  spec.command = "LIST";
  spec.fileName = "CUT.$$$";
  spec.title = "Listing";
  spec.silenceRequest = false;
  ui::Window* w = HostCapture(spec);
  ASSERT_NE(w, nullptr);
  const std::filesystem::path file = dir / "CUT.$$$";
  for (int i = 0;
       i < 2000 && !(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0); ++i) {
    screen_->Run();
    vt::ClockSleepRealMillis(1);
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  screen_->Windows().Close(w);  // as the end of a session closes every window
  screen_->Run();
  host.Stop();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(HostWindows, CaptureKeepsLongLinesWholeAndCountsWholeKilobytes) {
  const std::filesystem::path dir = WorkDir("capture");
  // The host echoes the command and "NS", and answers the CR after the command with
  // the listing's first part: a line far over the limit (kept whole), then 1023 bytes in all.
  std::string first = "\r" + std::string(100, 'a') + "\r\n";
  for (int i = 0; i < 12; ++i) first += std::string(70, 'b') + "\r\n";
  first += std::string(40, 'c') + "\r\n" + std::string(13, 'd') + "\r\n";
  PlayedHost& host = Host();
  bool listed = false;
  host.Start([&](const std::string& all, size_t fresh) -> std::string {
    if (NewEndsWith(all, fresh, "LIST")) return "LIST";
    if (NewEndsWith(all, fresh, "NS")) return "NS";
    if (!listed && NewEndsWith(all, fresh, "LIST\r")) {
      listed = true;
      return first;
    }
    return {};
  });
  long stored = -1;
  CaptureSpec spec;
  spec.command = "LIST";
  spec.fileName = "LIST.$$$";
  spec.title = "Listing";
  spec.silenceRequest = false;
  spec.openViewer = [&](uint16_t bytes) { stored = bytes; };
  ASSERT_NE(HostCapture(spec), nullptr);
  const std::string file = dir.string() + "/LIST.$$$";
  auto size = [&] {
    return std::filesystem::exists(file) ? static_cast<long>(std::filesystem::file_size(file))
                                         : -1L;
  };
  ASSERT_TRUE(RunUntil([&] { return size() == 1023; })) << size();
  EXPECT_TRUE(screen_->Find("Getting listing... Please wait..."));
  EXPECT_TRUE(screen_->Find("  0 k")) << screen_->Text();  // 1023 bytes: no whole kilobyte
  pair_.far->Write("e\r\n");
  ASSERT_TRUE(RunUntil([&] { return screen_->Find("  1 k"); }));
  // An unknown prompt is shown and the capture goes on; 196 is answered, 396 ends it.
  pair_.far->Write("\x01TXT777\x02\x01TXT196\x02");
  ASSERT_TRUE(RunUntil([&] { return screen_->Find("unexpected prompt 777."); }));
  ASSERT_TRUE(RunUntil([&] { return host.Received().find("NS\r") != std::string::npos; }));
  pair_.far->Write("last\r\n\x01TXT396\x02");
  ASSERT_TRUE(RunUntil([&] { return stored >= 0; }));
  host.Stop();
  EXPECT_EQ(stored, 1023 + 3 + 6);
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.substr(0, 102), std::string(100, 'a') + "\r\n");
  EXPECT_EQ(text.substr(102, 72), std::string(70, 'b') + "\r\n");
  EXPECT_EQ(text.substr(text.size() - 6), "last\r\n");
  EXPECT_EQ(text.find('\x01'), std::string::npos);
}

// "~Cancel" sends four Ctrl-K; a host silent after it ends the capture there (nothing
// asked again, no viewer, no file), unless the window waits on: then the prompt is asked
// for and the listing's end opens the viewer.
TEST_F(HostWindows, ACancelledCaptureMeetingSilenceClosesUnlessItWaitsOn) {
  for (const bool waits : {false, true}) {
    SCOPED_TRACE(waits ? "waits after the cancel" : "closes");
    const std::filesystem::path dir = WorkDir("cancel");
    PlayedHost& host = Host();
    host.Start([&](const std::string& all, size_t fresh) -> std::string {
      if (NewEndsWith(all, fresh, "LIST")) return "LIST";
      if (NewEndsWith(all, fresh, "LIST\r")) return "\r\nfirst line\r\n";
      if (NewEndsWith(all, fresh, kRequestPrompt)) return "\x01TXT396\x02";
      return {};
    });
    bool viewed = false, gone = false;
    CaptureSpec spec;
    spec.command = "LIST";
    spec.fileName = "CANCEL.$$$";
    spec.title = "Listing";
    spec.openViewer = [&](uint32_t) { viewed = true; };
    CaptureLook look;
    look.waitsAfterCancel = waits;
    auto* w = screen_->Windows().Open<CaptureWindow>(spec, look);
    w->WhenDestroyed([&] { gone = true; });
    w->Start();
    const std::filesystem::path file = dir / "CANCEL.$$$";
    ASSERT_TRUE(RunUntil(
        [&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0; }));
    screen_->Alt('C');
    ASSERT_TRUE(RunUntil([&] { return gone; }));
    host.Stop();
    EXPECT_EQ(Count(host.Received(), "\x0b"), 4u);
    EXPECT_EQ(Count(host.Received(), kRequestPrompt), waits ? 1u : 0u);
    EXPECT_EQ(viewed, waits);
    EXPECT_EQ(std::filesystem::exists(file), waits);
  }
}

}  // namespace
