// Cells, code page 437, resizing and the terminal backend on a pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>

#include "platform/ui/Ui.h"

namespace ui {
namespace {

TEST(Cp437, MapsTheGlyphsBothWays) {
  struct Case {
    uint8_t ch;
    const char* utf8;
  } cases[] = {{0x07, "•"}, {0xB0, "░"}, {0xB3, "│"}, {0xC9, "╔"}, {0xCD, "═"},
               {0xDB, "█"}, {0xDF, "▀"}, {0xE1, "ß"}, {0xFE, "■"}, {0x10, "►"},
               {'A', "A"},  {0x00, " "}, {0x81, "ü"}, {0xF8, "°"}};
  for (auto& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.ch))), c.utf8) << int(c.ch);
    if (c.ch) {
      EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(c.ch)), c.ch);
    }
  }
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  // Every code maps to a distinct character (apart from 0 and the blank).
  for (int a = 1; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b)
      if (a != ' ' && b != ' ') {
        ASSERT_NE(Cp437ToUnicode(a), Cp437ToUnicode(b)) << a << " " << b;
      }
}

TEST(Cells, HotTextAndPainterClip) {
  EXPECT_EQ(StripHot("~Ok"), "Ok");
  EXPECT_EQ(StripHot("~~ Pause 1/2 Second"), "~ Pause 1/2 Second");
  EXPECT_EQ(HotKeyOf("~~ Pause"), 0);
  EXPECT_EQ(HotKeyOf("De-~Que"), 'Q');
  EXPECT_EQ(HotTextLength("Connec~t String"), 14);
  CellBuffer buf(10, 3);
  Painter p(buf, {2, 1, 4, 1}, 2, 1);
  p.Text(-1, 0, "abcdefg", 0x1F);
  p.Put(0, 1, 'X', 0x1F);  // outside the clip
  EXPECT_EQ(buf.At(2, 1).ch, 'b');
  EXPECT_EQ(buf.At(5, 1).ch, 'e');
  EXPECT_EQ(buf.At(6, 1).ch, ' ');
  EXPECT_EQ(buf.At(2, 2).ch, ' ');
}

TEST(Screen, ResizeKeepsWindowsRelativeToTheCentre) {
  std::vector<ScreenMetrics> seen;
  TestScreen ts;
  ts.Windows().SetResizeHook([&](const ScreenMetrics& m) { seen.push_back(m); });
  auto* centred = ts.Windows().Open<Window>(40 - 30, 12 - 5, 60, 10, "Centred");
  auto* corner = ts.Windows().Open<Window>(0, 0, 20, 5, "Corner");
  ts.Run();
  ts.Display().Resize(100, 31);
  ts.Run();
  EXPECT_EQ(Metrics().centreColumn, 50);
  EXPECT_EQ(Metrics().centreRow, 15);
  EXPECT_EQ(centred->Bounds(), (Rect{20, 10, 60, 10}));
  EXPECT_EQ(corner->Bounds(), (Rect{0, 0, 20, 5}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].columns, 100);
  EXPECT_TRUE(ts.Find("Centred"));
}

TEST(Screen, TooSmallAsksForMoreAndHoldsInput) {
  int presses = 0;
  TestScreen ts;
  struct W : Window {
    explicit W(int* n) : Window(0, 0, 30, 5, "W") {
      Add<Button>(1, 1, 6, "~Go", [n] { ++*n; });
    }
  };
  ts.Windows().Open<W>(&presses);
  ts.Display().Resize(70, 20);
  ts.Run();
  EXPECT_TRUE(ts.Find("Please make the terminal at least 80 x 24."));
  EXPECT_TRUE(ts.Find("It is now 70 x 20."));
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(presses, 0);
  ts.Display().Resize(80, 24);
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(ts.Find("Please make"));
}

// Shrinking below 80 x 24 and growing back puts every window exactly where it was, a
// wide one included; what opens meanwhile is placed for the last size that fitted.
TEST(Screen, TooSmallAndBackKeepsTheLayout) {
  std::vector<ScreenMetrics> seen;
  TestScreen ts;
  ts.Windows().SetResizeHook([&](const ScreenMetrics& m) { seen.push_back(m); });
  auto* wide = ts.Windows().Open<Window>(2, 3, 76, 18, "Wide");
  auto* small = ts.Windows().Open<Window>(30, 9, 20, 6, "Small");
  ts.Run();
  for (auto [c, r] : {std::pair{40, 12}, std::pair{79, 25}, std::pair{80, 23}}) {
    ts.Display().Resize(c, r);
    ts.Run();
    EXPECT_TRUE(ts.Windows().TooSmall());
    EXPECT_EQ(Metrics().columns, 80);
  }
  auto* late = ts.Windows().Open<Window>(Metrics().centreColumn - 10, Metrics().centreRow - 2, 20,
                                         4, "Late");
  ts.Display().Resize(80, 25);
  ts.Run();
  EXPECT_EQ(wide->Bounds(), (Rect{2, 3, 76, 18}));
  EXPECT_EQ(small->Bounds(), (Rect{30, 9, 20, 6}));
  EXPECT_EQ(late->Bounds(), (Rect{30, 10, 20, 4}));
  EXPECT_TRUE(seen.empty());  // the layout never changed
  EXPECT_TRUE(ts.Find(" Late "));
  ts.Display().Resize(30, 10);
  ts.Run();
  ts.Display().Resize(100, 31);
  ts.Run();
  EXPECT_EQ(wide->Bounds(), (Rect{12, 6, 76, 18}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].columns, 100);
}

// A display that starts too small lays windows out for 80 x 24.
TEST(Screen, StartingTooSmallLaysOutFor80x24) {
  TestScreen ts(60, 20);
  EXPECT_TRUE(ts.Windows().TooSmall());
  EXPECT_EQ(Metrics().centreColumn, 40);
  EXPECT_EQ(Metrics().centreRow, 12);
  auto* w = ts.Windows().Open<Window>(10, 7, 60, 10, "W");
  ts.Run();
  EXPECT_TRUE(ts.Find("Please make the terminal at least 80 x 24."));
  ts.Display().Resize(80, 24);
  ts.Run();
  EXPECT_EQ(w->Bounds(), (Rect{10, 7, 60, 10}));
  EXPECT_TRUE(ts.Find(" W "));
}

TEST(Screen, OnlyChangedCellsArePresented) {
  TestScreen ts;
  struct W : Window {
    W() : Window(10, 5, 40, 8, "W") { text = Add<StaticText>(1, 1, 10, "abc"); }
    StaticText* text;
  };
  auto* w = ts.Windows().Open<W>();
  ts.Run();
  w->text->SetText("abd");
  ts.Windows().Refresh();
  EXPECT_EQ(ts.Display().LastChangedCells(), 1);
  ts.Windows().Refresh();
  EXPECT_EQ(ts.Display().LastChangedCells(), 0);
  // A screen text lies over the windows until cleared.
  ts.Windows().SetScreenText(1, 2, "Heap check failed");
  ts.Windows().Refresh();
  int col = -1, row = -1;
  EXPECT_TRUE(ts.Find("Heap check failed", &col, &row));
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 2);
  ts.Windows().SetScreenText(0, 0, "");
  ts.Windows().Refresh();
  EXPECT_FALSE(ts.Find("Heap check failed"));
}

// What a terminal would print: the output without escape sequences.
std::string Printable(const std::string& out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != 27) {
      text += out[i];
      continue;
    }
    if (i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
    } else {
      i += 2;  // ESC ( B and the like
    }
  }
  return text;
}

// write() calls this process has made so far, or -1 where they cannot be counted: the
// address sanitizer probes memory with write() calls of its own.
long WriteCalls() {
#if defined(__SANITIZE_ADDRESS__)
  return -1;
#else
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = -1;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
#endif
}

// An 80 x 25 pty with the program's side as streams; declared before the display on it,
// so the display is gone before the streams close.
struct Pty {
  Pty() {
    winsize ws{25, 80, 0, 0};
    ok = openpty(&master, &slave, nullptr, nullptr, &ws) == 0;
    if (!ok) return;
    fcntl(master, F_SETFL, O_NONBLOCK);
    in = fdopen(dup(slave), "r");
    out = fdopen(dup(slave), "w");
  }
  ~Pty() {
    if (!ok) return;
    fclose(in);
    fclose(out);
    close(master);
    close(slave);
  }
  bool ok = false;
  int master = -1, slave = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
};

// The terminal backend on a pty: a frame goes out in one write, one changed cell sends a
// few bytes, not the screen, and an unchanged frame nothing at all.
TEST(Terminal, DrawsOnAPtyAndSendsOnlyChanges) {
  Pty pty;
  ASSERT_TRUE(pty.ok);
  int master = pty.master;
  FILE* in = pty.in;
  FILE* out = pty.out;
  std::string why;
  auto term = TerminalDisplay::OpenOn(in, out, "xterm-256color", &why);
  ASSERT_NE(term, nullptr) << why;
  EXPECT_EQ(term->Columns(), 80);
  EXPECT_EQ(term->Rows(), 25);
  auto drain = [&] {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) got.append(buf, n);
    return got;
  };
  drain();
  CellBuffer frame(80, 25, {0xB0, palette::kDesktop});
  frame.Set(5, 5, {0xC9, 0x1F});
  long writes = WriteCalls();
  term->Present(frame, {});
  if (writes >= 0) {
    EXPECT_EQ(WriteCalls() - writes, 1);  // where the kernel counts them
  }
  std::string full = drain();
  EXPECT_EQ(term->LastChangedCells(), 80 * 25);
  EXPECT_NE(full.find("░"), std::string::npos);
  EXPECT_NE(full.find("╔"), std::string::npos);
  frame.Set(40, 12, {'Z', 0x4E});
  term->Present(frame, {});
  std::string one = drain();
  EXPECT_EQ(term->LastChangedCells(), 1);
  EXPECT_NE(one.find('Z'), std::string::npos);
  EXPECT_EQ(Printable(one), "Z");  // the one cell, besides cursor and colour sequences
  EXPECT_LT(one.size(), 64u) << one.size();
  writes = WriteCalls();
  term->Present(frame, {});
  EXPECT_EQ(term->LastChangedCells(), 0);
  if (writes >= 0) {
    EXPECT_EQ(WriteCalls() - writes, 0);  // where the kernel counts them
  }
  EXPECT_EQ(drain(), "");
  // Keys typed on the terminal arrive as key events.
  ASSERT_EQ(write(master, "a\x1bOP\x1bx\t", 7), 7);
  usleep(50000);
  std::vector<Event> events;
  term->ReadInput(events);
  std::vector<int> codes;
  for (auto& e : events)
    if (e.kind == EventKind::Key) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<int>{'a', key::kF1, KeyAlt('x'), key::kTab}));
  EXPECT_TRUE(term->HasMouse());
}

// A bracketed paste arrives as one paste event (its text in CP437), even when it comes
// in two reads; ESC [ that opens no paste still gives the keys behind it.
TEST(Terminal, BracketedPasteIsOnePasteEvent) {
  Pty pty;
  ASSERT_TRUE(pty.ok);
  int master = pty.master;
  FILE* in = pty.in;
  FILE* out = pty.out;
  auto term = TerminalDisplay::OpenOn(in, out, "xterm-256color");
  ASSERT_NE(term, nullptr);
  char buf[4096];
  std::string opened;
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) opened.append(buf, n);
  EXPECT_NE(opened.find("\x1b[?2004h"), std::string::npos);
  std::vector<Event> events;
  auto feed = [&](std::string_view bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    usleep(50000);
    term->ReadInput(events);
  };
  feed("a\x1b[200~line \xc3\xa9\r\nnext\x1b[2");
  EXPECT_EQ(events.size(), 1u);  // the paste is not over yet
  feed("x\x1b[201~b\x1b[9z");
  ASSERT_GE(events.size(), 3u);
  EXPECT_TRUE(events[0].IsKey('a'));
  ASSERT_EQ(events[1].kind, EventKind::Paste);
  EXPECT_EQ(*events[1].text, "line \x82\r\nnext[2x");  // é is CP437 0x82
  EXPECT_TRUE(events[2].IsKey('b'));
  std::vector<int> rest;
  for (size_t i = 3; i < events.size(); ++i) rest.push_back(events[i].code);
  EXPECT_EQ(rest, (std::vector<int>{'9', 'z'}));
}

// A terminal type without mouse reporting counts as "no mouse".
TEST(Terminal, NoMouseReportingMeansNoMouse) {
  Pty pty;
  ASSERT_TRUE(pty.ok);
  auto term = TerminalDisplay::OpenOn(pty.in, pty.out, "vt100");
  ASSERT_NE(term, nullptr);
  EXPECT_FALSE(term->HasMouse());
}

}  // namespace
}  // namespace ui
