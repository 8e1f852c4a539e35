// Events: keys, mouse actions, pasted text, resize, and command events (the kit's own numbers below
// 10000, the program's private numbers from 10000 up).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ui {

class Window;

// Kit event numbers.
constexpr int ExitEvent = 1000;          // exit request; Dispatch returns kExitRequest
constexpr int CloseEvent = 1001;         // close the target window (default handling)
constexpr int SelectEvent = 1002;        // press the focused control, as the space bar does
constexpr int HelpEvent = 1003;          // show the front window's help topic (F1)
constexpr int NextFieldEvent = 1055;     // move the focus to the next control
constexpr int BringForwardEvent = 1056;  // bring the target window to the front
constexpr int CancelEvent = 1058;        // press the target window's cancel, as Esc does
constexpr int PresentEvent = 1057;       // the window manager's own: a held-back frame is due
constexpr int kFirstProgramEvent = 10000;

// Window manager results (WindowManager::Dispatch).
constexpr int kNoWindows = -3;
constexpr int kExitRequest = 1000;

enum class EventKind : uint8_t { None, Key, Mouse, Command, Resize, Paste };
enum class MouseAction : uint8_t { Press, Release, DoubleClick, Drag, Move, WheelUp, WheelDown };
enum class MouseButton : uint8_t { Left, Middle, Right, None };

struct Event {
  EventKind kind = EventKind::None;
  int code = 0;  // Key: key code (Keys.h); Command: event number
  MouseAction action = MouseAction::Press;
  MouseButton button = MouseButton::Left;
  int col = 0, row = 0;      // Mouse: screen cell; Resize: new size in cells
  Window* target = nullptr;  // Command: receiver; nullptr means the front window at delivery
  bool timed = false;        // came through PostAt/PostAfter/PostPoll (a timer or a poll)
  // Paste: the pasted text (CP437, line breaks as they came), shared so events stay cheap.
  std::shared_ptr<const std::string> text;

  static Event MakeKey(int code) {
    Event e;
    e.kind = EventKind::Key;
    e.code = code;
    return e;
  }
  static Event MakeCommand(int code, Window* target = nullptr) {
    Event e;
    e.kind = EventKind::Command;
    e.code = code;
    e.target = target;
    return e;
  }
  static Event MakeMouse(MouseAction action, int col, int row,
                         MouseButton button = MouseButton::Left) {
    Event e;
    e.kind = EventKind::Mouse;
    e.action = action;
    e.col = col;
    e.row = row;
    e.button = button;
    return e;
  }
  static Event MakePaste(std::string cp437) {
    Event e;
    e.kind = EventKind::Paste;
    e.text = std::make_shared<const std::string>(std::move(cp437));
    return e;
  }
  // Keys, mouse and pastes: what the user does (held off while busy or input is off).
  bool IsUserInput() const {
    return kind == EventKind::Key || kind == EventKind::Mouse || kind == EventKind::Paste;
  }
  bool IsCommand(int number) const { return kind == EventKind::Command && code == number; }
  bool IsKey(int keyCode) const { return kind == EventKind::Key && code == keyCode; }
};

}  // namespace ui
