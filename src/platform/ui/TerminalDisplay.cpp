// The only file that knows ncurses. ncurses sets the terminal up, decodes keys and mouse
// reports (wget_wch/getmouse) and follows resizes; the cells go out as one write per
// frame, built by TerminalOutput from the terminal description's control strings.
// ncurses draws only once, at start-up; its windows are never touched after that, so it
// has nothing to draw when it reads keys. Pastes come bracketed (ESC[200~ ... ESC[201~),
// which ncurses does not know: they are taken apart here into one paste event.
#include "platform/ui/TerminalDisplay.h"

#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/ui/Keys.h"
#include "platform/ui/MouseDecoder.h"
#include "platform/ui/TerminalOutput.h"

namespace ui {

struct TerminalDisplay::Impl {
  SCREEN* screen = nullptr;
  FILE* in = nullptr;
  FILE* out = nullptr;
  bool ownsStreams = false;
  bool hasMouse = false;
  bool dead = false;
  int emptyReads = 0;
  std::unique_ptr<TerminalOutput> output;
  // Mouse state for drags and double clicks.
  MouseDecoder mouse;
  // A bracketed paste in progress (it may span reads): the text so far and how much of
  // the closing sequence has been seen.
  bool pasting = false;
  std::string paste;
  size_t pasteEndSeen = 0;

  void Send(const std::string& bytes);
  void ReadKey(wint_t wch, int kind, std::vector<Event>& out);
  void ReadPasteStart(std::vector<Event>& out);
  void ReadPasteChar(wint_t wch, int kind, std::vector<Event>& out);
  void ReadMouse(std::vector<Event>& out);
};

namespace {

constexpr char kPasteStart[] = "[200~";  // after the ESC
constexpr char kPasteEnd[] = "\x1b[201~";
constexpr size_t kPasteMax = 1 << 20;  // a runaway paste ends here

constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A capability string of the terminal, or empty when it has none.
std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  return s && s != reinterpret_cast<const char*>(-1) ? std::string(s) : std::string();
}

std::string WithParameters(const std::string& cap, int a, int b = 0) {
  const char* s = cap.empty() ? nullptr : tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

// The control strings of the terminal in use (the current ncurses screen).
TerminalCaps CapsOfTerminal() {
  TerminalCaps caps = AnsiTerminalCaps();
  caps.resetAttributes = Capability("sgr0");
  caps.bold = Capability("bold");
  caps.hideCursor = Capability("civis");
  caps.showCursor = Capability("cnorm");
  const std::string setaf = Capability("setaf"), setab = Capability("setab");
  const int colours = has_colors() ? tigetnum("colors") : 0;
  caps.colours16 = colours >= 16;
  for (int i = 0; i < 16; ++i) {
    int n = kCursesColour[i & 7] + (caps.colours16 ? (i & 8) : 0);
    caps.foreground[i] = colours >= 8 ? WithParameters(setaf, n) : std::string();
    caps.background[i] = colours >= 8 ? WithParameters(setab, n) : std::string();
  }
  caps.monochrome = colours < 8;
  caps.reverse = Capability("rev");
  caps.underline = Capability("smul");
  caps.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  const std::string cup = Capability("cup");
  // The usual form is written directly; others go through the terminal description.
  if (WithParameters(cup, 4, 6) != "\x1b[5;7H" || WithParameters(cup, 23, 79) != "\x1b[24;80H")
    caps.moveTo = [cup](std::string& out, int row, int col) {
      out += WithParameters(cup, row, col);
    };
  return caps;
}

bool EnsureUtf8Locale() {
  setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  if (setlocale(LC_CTYPE, "C.UTF-8")) return true;
  return setlocale(LC_CTYPE, "en_US.UTF-8") != nullptr;
}

}  // namespace

std::unique_ptr<TerminalDisplay> TerminalDisplay::Open(std::string* why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    if (why) *why = "standard input and output must be a terminal";
    return nullptr;
  }
  return OpenOn(stdin, stdout, nullptr, why);
}

std::unique_ptr<TerminalDisplay> TerminalDisplay::OpenOn(FILE* in, FILE* out, const char* term,
                                                         std::string* why) {
  EnsureUtf8Locale();
  auto impl = std::make_unique<Impl>();
  const char* type = term ? term : getenv("TERM");
  if (!type || !*type) type = "xterm-256color";
  impl->screen = newterm(type, out, in);
  if (!impl->screen) {
    if (why) *why = std::string("cannot drive a terminal of type ") + type;
    return nullptr;
  }
  impl->in = in;
  impl->out = out;
  set_term(impl->screen);
  raw();  // Ctrl-C and Ctrl-Z arrive as keys and do not stop the program
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  if (has_colors()) start_color();
  mouseinterval(0);
  mmask_t got = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
  impl->hasMouse = got != 0 && has_mouse();
  if (impl->hasMouse) {
    // Button-event tracking, so that a held button reports its moves (scroll bar drags).
    fputs("\033[?1002h", out);
  }
  fputs("\033[?2004h", out);  // bracketed paste
  fflush(out);
  // ncurses' own first refresh (it clears the screen); from here on the frames go out
  // through TerminalOutput.
  wrefresh(stdscr);
  impl->output = std::make_unique<TerminalOutput>(CapsOfTerminal(), COLS, LINES);
  return std::unique_ptr<TerminalDisplay>(new TerminalDisplay(std::move(impl)));
}

TerminalDisplay::TerminalDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalDisplay::~TerminalDisplay() {
  set_term(impl_->screen);
  // ncurses does not know the colours left in effect.
  impl_->Send(Capability("sgr0"));
  if (impl_->hasMouse) fputs("\033[?1002l", impl_->out);
  fputs("\033[?2004l", impl_->out);
  fflush(impl_->out);
  curs_set(1);
  endwin();
  delscreen(impl_->screen);
}

int TerminalDisplay::Columns() const {
  return impl_->output->Columns();
}
int TerminalDisplay::Rows() const {
  return impl_->output->Rows();
}
int TerminalDisplay::InputFd() const {
  return impl_->dead ? -1 : fileno(impl_->in);
}
bool TerminalDisplay::HasMouse() const {
  return impl_->hasMouse;
}
int TerminalDisplay::LastChangedCells() const {
  return impl_->output->LastChangedCells();
}

void TerminalDisplay::Present(const CellBuffer& frame, const CursorState& cursor) {
  Impl& d = *impl_;
  const std::string& bytes = d.output->Render(frame, cursor);
  if (!bytes.empty()) d.Send(bytes);
}

// The whole frame in one write (more only when the terminal takes part of it).
void TerminalDisplay::Impl::Send(const std::string& bytes) {
  if (dead || bytes.empty()) return;
  fflush(out);
  const int fd = fileno(out);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal went away; ReadInput notices
    }
  }
}

void TerminalDisplay::Impl::ReadMouse(std::vector<Event>& out) {
  MEVENT me;
  while (getmouse(&me) == OK) {
    const mmask_t b = me.bstate;
    MouseReport r;
    r.col = me.x;
    r.row = me.y;
    const mmask_t left =
        BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED;
    const mmask_t middle =
        BUTTON2_PRESSED | BUTTON2_RELEASED | BUTTON2_CLICKED | BUTTON2_DOUBLE_CLICKED;
    r.button = (b & left)     ? MouseButton::Left
               : (b & middle) ? MouseButton::Middle
                              : MouseButton::Right;
    r.pressed = b & (BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED);
    r.released = b & (BUTTON1_RELEASED | BUTTON2_RELEASED | BUTTON3_RELEASED);
    r.clicked = b & (BUTTON1_CLICKED | BUTTON2_CLICKED | BUTTON3_CLICKED);
    r.doubleClicked =
        b & (BUTTON1_DOUBLE_CLICKED | BUTTON2_DOUBLE_CLICKED | BUTTON3_DOUBLE_CLICKED);
    r.wheelUp = b & BUTTON4_PRESSED;
#ifdef BUTTON5_PRESSED
    r.wheelDown = b & BUTTON5_PRESSED;
#endif
    r.moved = b & REPORT_MOUSE_POSITION;
    if (r.wheelUp || r.wheelDown) r.button = MouseButton::None;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    mouse.Decode(r, static_cast<uint64_t>(now.count()), out);
  }
}

void TerminalDisplay::Impl::ReadKey(wint_t wch, int kind, std::vector<Event>& out) {
  auto key = [&](int code) { out.push_back(Event::MakeKey(code)); };
  if (kind == KEY_CODE_YES) {
    switch (wch) {
      case KEY_RESIZE: {
        output->Resize(COLS, LINES);
        // ncurses resized its windows and would redraw them on the next key read.
        wnoutrefresh(stdscr);
        Event e;
        e.kind = EventKind::Resize;
        e.col = COLS;
        e.row = LINES;
        out.push_back(e);
        return;
      }
      case KEY_MOUSE:
        ReadMouse(out);
        return;
      case KEY_UP:
        key(key::kUp);
        return;
      case KEY_DOWN:
        key(key::kDown);
        return;
      case KEY_LEFT:
        key(key::kLeft);
        return;
      case KEY_RIGHT:
        key(key::kRight);
        return;
      case KEY_HOME:
        key(key::kHome);
        return;
      case KEY_END:
        key(key::kEnd);
        return;
      case KEY_PPAGE:
        key(key::kPageUp);
        return;
      case KEY_NPAGE:
        key(key::kPageDown);
        return;
      case KEY_SPREVIOUS:
        key(key::kShiftPageUp);
        return;
      case KEY_SNEXT:
        key(key::kShiftPageDown);
        return;
      case KEY_IC:
        key(key::kInsert);
        return;
      case KEY_DC:
        key(key::kDelete);
        return;
      case KEY_BACKSPACE:
        key(key::kBackspace);
        return;
      case KEY_ENTER:
        key(key::kEnter);
        return;
      case KEY_BTAB:
        key(key::kShiftTab);
        return;
      case KEY_SLEFT:
        key(key::kCtrlLeft);
        return;
      case KEY_SRIGHT:
        key(key::kCtrlRight);
        return;
      default:
        if (wch >= static_cast<wint_t>(KEY_F(1)) && wch <= static_cast<wint_t>(KEY_F(10)))
          key((0x3B + static_cast<int>(wch - KEY_F(1))) << 8);
        else if (wch == static_cast<wint_t>(KEY_F(11)))
          key(key::kF11);
        else if (wch == static_cast<wint_t>(KEY_F(12)))
          key(key::kF12);
        else if (wch >= static_cast<wint_t>(KEY_F(13)) && wch <= static_cast<wint_t>(KEY_F(24)))
          key(KeyShiftF(static_cast<int>(wch - KEY_F(13)) + 1));
        return;
    }
  }
  if (wch == 27) {
    // ncurses has already waited for a known sequence; a key right behind ESC is Alt+key.
    wint_t next;
    int k = wget_wch(stdscr, &next);
    if (k == OK && next == '[') {
      ReadPasteStart(out);
      return;
    }
    if (k == OK && next != 27) {
      int alt = KeyAlt(static_cast<char>(next < 128 ? next : 0));
      if (alt) key(alt);
      return;
    }
    key(key::kEsc);
    if (k == OK) key(key::kEsc);
    return;
  }
  switch (wch) {
    case '\r':
    case '\n':
      key(key::kEnter);
      return;
    case '\t':
      key(key::kTab);
      return;
    case 8:
    case 127:
      key(key::kBackspace);
      return;
    case ' ':
      key(key::kSpace);
      return;
    default:
      break;
  }
  if (wch < 0x20) {
    key(static_cast<int>(wch));  // Ctrl+letter
    return;
  }
  int ch = UnicodeToCp437(static_cast<char32_t>(wch));
  if (ch > 0) key(ch);
}

// After ESC [: the rest of the paste opener, or else the keys read are passed on as typed.
void TerminalDisplay::Impl::ReadPasteStart(std::vector<Event>& out) {
  std::vector<std::pair<wint_t, int>> read;
  for (size_t i = 1; kPasteStart[i]; ++i) {
    wint_t wch;
    int kind = wget_wch(stdscr, &wch);
    if (kind == ERR) break;
    read.emplace_back(wch, kind);
    if (kind != OK || wch != static_cast<wint_t>(kPasteStart[i])) break;
  }
  if (read.size() == sizeof kPasteStart - 2 && read.back().first == '~' &&
      read.back().second == OK) {
    pasting = true;
    paste.clear();
    pasteEndSeen = 0;
    return;
  }
  for (auto [wch, kind] : read) ReadKey(wch, kind, out);
}

void TerminalDisplay::Impl::ReadPasteChar(wint_t wch, int kind, std::vector<Event>& out) {
  if (kind == OK && wch == static_cast<wint_t>(kPasteEnd[pasteEndSeen])) {
    if (kPasteEnd[++pasteEndSeen] == 0) {
      pasting = false;
      out.push_back(Event::MakePaste(std::move(paste)));
      paste.clear();
    }
    return;
  }
  // A false start of the closer is pasted text (its ESC is dropped below).
  for (size_t i = 1; i < pasteEndSeen; ++i) paste += kPasteEnd[i];
  pasteEndSeen = 0;
  if (kind == OK && wch == 27) {
    pasteEndSeen = 1;
    return;
  }
  if (kind == KEY_CODE_YES) {
    if (wch == KEY_ENTER) paste += '\r';
  } else if (wch == '\r' || wch == '\n' || wch == '\t') {
    paste += static_cast<char>(wch);
  } else if (wch >= 0x20) {
    int ch = UnicodeToCp437(static_cast<char32_t>(wch));
    if (ch > 0) paste += static_cast<char>(ch);
  }
  if (paste.size() >= kPasteMax) {
    pasting = false;
    out.push_back(Event::MakePaste(std::move(paste)));
    paste.clear();
  }
}

void TerminalDisplay::ReadInput(std::vector<Event>& out) {
  Impl& d = *impl_;
  if (d.dead) return;
  set_term(d.screen);
  size_t before = out.size();
  wint_t wch;
  int kind;
  while ((kind = wget_wch(stdscr, &wch)) != ERR) {
    if (d.pasting)
      d.ReadPasteChar(wch, kind, out);
    else
      d.ReadKey(wch, kind, out);
  }
  if (out.size() != before) {
    d.emptyReads = 0;
    return;
  }
  // The terminal went away: readable or hung up, yet nothing comes. End the program.
  pollfd p{fileno(d.in), POLLIN, 0};
  if (poll(&p, 1, 0) > 0 &&
      ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) || ++d.emptyReads > 100)) {
    d.dead = true;
    out.push_back(Event::MakeCommand(ExitEvent));
  }
}

}  // namespace ui
