// The only file that knows ncurses: cells go out through its wide-character calls, keys
// and mouse reports come back through wget_wch/getmouse.
#include "platform/ui/TerminalDisplay.h"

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

namespace ui {

struct TerminalDisplay::Impl {
  SCREEN* screen = nullptr;
  FILE* in = nullptr;
  FILE* out = nullptr;
  bool ownsStreams = false;
  bool mouse = false;
  bool dead = false;
  int emptyReads = 0;
  bool colours16 = false;
  std::vector<bool> pairReady;
  CellBuffer shown;
  bool fullRedraw = true;
  int lastChanged = 0;
  // Mouse state for drags and double clicks.
  bool buttonDown = false;
  MouseButton downButton = MouseButton::Left;
  int lastPressCol = -1, lastPressRow = -1;
  std::chrono::steady_clock::time_point lastPress{};
  bool cursorVisible = false;

  short PairFor(uint8_t attr, attr_t* extra);
  void ReadKey(wint_t wch, int kind, std::vector<Event>& out);
  void ReadMouse(std::vector<Event>& out);
};

namespace {

constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool EnsureUtf8Locale() {
  setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  if (setlocale(LC_CTYPE, "C.UTF-8")) return true;
  return setlocale(LC_CTYPE, "en_US.UTF-8") != nullptr;
}

}  // namespace

short TerminalDisplay::Impl::PairFor(uint8_t attr, attr_t* extra) {
  int fg = AttrFg(attr), bg = AttrBg(attr);
  *extra = A_NORMAL;
  int pair, cfg, cbg;
  if (colours16) {
    pair = 1 + fg + bg * 16;
    cfg = kCursesColour[fg & 7] + (fg & 8);
    cbg = kCursesColour[bg & 7] + (bg & 8);
  } else {
    if (fg & 8) *extra = A_BOLD;
    pair = 1 + (fg & 7) + (bg & 7) * 8;
    cfg = kCursesColour[fg & 7];
    cbg = kCursesColour[bg & 7];
  }
  if (pair >= COLOR_PAIRS) return 0;
  if (static_cast<size_t>(pair) >= pairReady.size()) pairReady.resize(pair + 1, false);
  if (!pairReady[pair]) {
    init_extended_pair(pair, cfg, cbg);
    pairReady[pair] = true;
  }
  return static_cast<short>(pair);
}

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
  if (has_colors()) {
    start_color();
    impl->colours16 = COLORS >= 16 && COLOR_PAIRS > 256;
  }
  mouseinterval(0);
  mmask_t got = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
  impl->mouse = got != 0 && has_mouse();
  if (impl->mouse) {
    // Button-event tracking, so that a held button reports its moves (scroll bar drags).
    fputs("\033[?1002h", out);
    fflush(out);
  }
  impl->shown.Resize(COLS, LINES);
  return std::unique_ptr<TerminalDisplay>(new TerminalDisplay(std::move(impl)));
}

TerminalDisplay::TerminalDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalDisplay::~TerminalDisplay() {
  set_term(impl_->screen);
  if (impl_->mouse) {
    fputs("\033[?1002l", impl_->out);
    fflush(impl_->out);
  }
  curs_set(1);
  endwin();
  delscreen(impl_->screen);
}

int TerminalDisplay::Columns() const {
  return impl_->shown.Columns();
}
int TerminalDisplay::Rows() const {
  return impl_->shown.Rows();
}
int TerminalDisplay::InputFd() const {
  return impl_->dead ? -1 : fileno(impl_->in);
}
bool TerminalDisplay::HasMouse() const {
  return impl_->mouse;
}
int TerminalDisplay::LastChangedCells() const {
  return impl_->lastChanged;
}

void TerminalDisplay::Present(const CellBuffer& frame, const CursorState& cursor) {
  Impl& d = *impl_;
  set_term(d.screen);
  d.lastChanged = 0;
  int cols = std::min(frame.Columns(), d.shown.Columns());
  int rows = std::min(frame.Rows(), d.shown.Rows());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      Cell cell = frame.At(c, r);
      if (!d.fullRedraw && cell == d.shown.At(c, r)) continue;
      d.shown.Set(c, r, cell);
      ++d.lastChanged;
      wchar_t wc[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
      attr_t extra;
      int pair = d.PairFor(cell.attr, &extra);
      cchar_t cc;
      setcchar(&cc, wc, extra, 0, &pair);
      mvwadd_wch(stdscr, r, c, &cc);
    }
  d.fullRedraw = false;
  bool show = cursor.visible && cursor.col >= 0 && cursor.row >= 0 && cursor.col < cols &&
              cursor.row < rows;
  if (show != d.cursorVisible) {
    curs_set(show ? 1 : 0);
    d.cursorVisible = show;
  }
  if (show) wmove(stdscr, cursor.row, cursor.col);
  wrefresh(stdscr);
}

void TerminalDisplay::Impl::ReadMouse(std::vector<Event>& out) {
  MEVENT me;
  while (getmouse(&me) == OK) {
    mmask_t b = me.bstate;
    auto emit = [&](MouseAction a, MouseButton btn) {
      out.push_back(Event::MakeMouse(a, me.x, me.y, btn));
    };
    if (b & (BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED)) {
      MouseButton btn = (b & BUTTON1_PRESSED)   ? MouseButton::Left
                        : (b & BUTTON2_PRESSED) ? MouseButton::Middle
                                                : MouseButton::Right;
      auto now = std::chrono::steady_clock::now();
      bool dbl = btn == MouseButton::Left && me.x == lastPressCol && me.y == lastPressRow &&
                 now - lastPress < std::chrono::milliseconds(400);
      emit(dbl ? MouseAction::DoubleClick : MouseAction::Press, btn);
      lastPress = dbl ? std::chrono::steady_clock::time_point{} : now;
      lastPressCol = me.x;
      lastPressRow = me.y;
      buttonDown = true;
      downButton = btn;
    } else if (b & (BUTTON1_RELEASED | BUTTON2_RELEASED | BUTTON3_RELEASED)) {
      emit(MouseAction::Release, downButton);
      buttonDown = false;
    } else if (b & BUTTON4_PRESSED) {
      emit(MouseAction::WheelUp, MouseButton::None);
#ifdef BUTTON5_PRESSED
    } else if (b & BUTTON5_PRESSED) {
      emit(MouseAction::WheelDown, MouseButton::None);
#endif
    } else if (b & REPORT_MOUSE_POSITION) {
      if (buttonDown) emit(MouseAction::Drag, downButton);
    }
  }
}

void TerminalDisplay::Impl::ReadKey(wint_t wch, int kind, std::vector<Event>& out) {
  auto key = [&](int code) { out.push_back(Event::MakeKey(code)); };
  if (kind == KEY_CODE_YES) {
    switch (wch) {
      case KEY_RESIZE: {
        shown.Resize(COLS, LINES);
        fullRedraw = true;
        clearok(stdscr, TRUE);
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

void TerminalDisplay::ReadInput(std::vector<Event>& out) {
  Impl& d = *impl_;
  if (d.dead) return;
  set_term(d.screen);
  size_t before = out.size();
  wint_t wch;
  int kind;
  while ((kind = wget_wch(stdscr, &wch)) != ERR) d.ReadKey(wch, kind, out);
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
