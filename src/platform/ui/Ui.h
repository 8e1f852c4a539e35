// The user-interface kit: cell display, events, windows and controls (namespace ui).
//
// A window is a class derived from ui::Window with a fixed place and size in cells
// (outer size, border included; controls are placed in the client area inside the
// border, below the menu bar if any):
//
//   class AboutBox : public ui::Window {
//    public:
//     AboutBox()
//         : Window(ui::Metrics().centreColumn - 30, ui::Metrics().centreRow - 5, 60, 10,
//                  "About", ui::kBorder) {
//       SetHelpTopic(1);
//       Add<ui::StaticText>(0, 1, 58, "First line", ui::Align::Centre);
//       auto* ok = Add<ui::Button>(26, 6, 6, "~Ok", [this] {
//         Post(ui::CloseEvent, ui::QueueEnd::Head);   // same as Close()
//       });
//       SetDefaultControl(ok);        // focused when the window first becomes active
//     }
//     bool HandleEvent(const ui::Event& ev) override {
//       if (ev.IsCommand(10000)) {    // a private event number
//         ...;                        // poll something, then maybe poll again:
//         PostAfter(10000, 1);        // not before the next clock tick
//         return true;
//       }
//       return Window::HandleEvent(ev);   // keys, mouse, CloseEvent, SelectEvent, ...
//     }
//     void OnDestroyed() override {   // runs once when the window is gone
//       ui::Windows().Open<NextWindow>();   // windows decide the next step here
//     }
//   };
//   ui::Windows().Open<AboutBox>();   // the window manager owns it; Close() ends it
//
// Controls (all created with Add<T>(...) on the window or on a container):
//   Button(col, row, width, "~Ok", onPress)       hot key "~X" ("~~" shows "~")
//   StaticText(col, row, width, text, align)      read-only line
//   Label(col, row, "~Name")                      prompt; its hot key focuses the next field
//   InputLine(col, row, width, maxLen, kUpperCase|kPassword|kBlankToUnderscore)
//   InputLine::SetMask({"A", " "}), DateField (NNLNNLNN over "  /  /  "), TimeField
//   IntegerField(col, row, width, min, max)       refuses numbers outside the range
//   TextArea(col, row, width, height, maxLen, readOnly) + ScrollBar(col, row, h, area)
//   TextEditor(col, row, width, height, maxLen) + ScrollBar   an editor with a status row
//   ListBox(col, row, width, height) + ScrollBar  onSelect / onChoose
//   IconArea(col, row, width, height, 5) + ScrollBar, IconView   pictures with titles
//   GroupFrame(col, row, width, height, "[PORT]") with group->Add<RadioButton>(...)
//   RadioButton(col, row, width, text, value), CheckBox(col, row, width, text)
//   ScrollPanel(col, row, width, height, rows) for scrolling rows of fields
//   CellView(col, row, width, height)             cells written by the owner (terminal)
//   AddMenuBar()->AddMenu(" ~Files ", {{" ~List ", action}, ...}) or ->AddItem(...)
// Every field may set `onLeave` (return false to keep the focus after a bad value).
//
// Events: keys (Keys.h: BIOS codes, `code & 0xFF` is the character), mouse, and command
// events with numbers (kit numbers such as CloseEvent, SelectEvent; the program's from
// 10000 up). ui::Events().Post(code, window, ui::QueueEnd::Head) posts at the head,
// QueueEnd::Tail at the tail (window nullptr = the front window when it is delivered);
// PostAfter(code, window, ticks) not before that many clock ticks; PostPoll(code,
// window, ticks, arrived) the same, or as soon as `arrived()` answers true when the
// event manager wakes (a host window's poll: "a byte came"). A window closes on
// CloseEvent (default handling), and a close removes the window's pending events.
// SelectEvent presses the front window's focused control. Notices are ordinary windows
// opened on top; flag kModal keeps one in front until it closes.
//
// Several windows at once: keys go to the front window only. F6 makes the next window
// the front one (the rearmost comes forward) and Shift-F6 goes the other way (the front
// one goes to the back); minimized windows are passed over. The window manager takes
// these two keys before any window sees them, except while a kModal window is in front
// or there is no other window to go to (then they reach the front window). The
// window that comes forward keeps the focus it had. A click on a window behind brings it
// to the front and the same click then goes to it (a button there is pressed at the
// release), unless a kModal window is in front. WindowManager::CycleWindows,
// BringToFront and SendToBack do the same from code.
//
// Mouse: a click is Press then Release (buttons act at the release, over the button);
// the second click of a quick pair arrives as DoubleClick (lists choose, icons open, text
// areas pick). A DoubleClick that lands on another window than its first click (the
// first one closed a notice) is dropped. The wheel scrolls the list, text or icon area
// (or scroll bar) under the pointer, else the focused control; it never selects.
//
// Screen size: windows are laid out for ui::Metrics(). Below 80 x 25 nothing but a
// request for a larger terminal is drawn, keys and mouse input are ignored, and Metrics()
// keeps the last size that fitted, so windows come back exactly where they were.
//
// Busy: ui::SetBusy(true) shows a busy indicator and holds keys and mouse input back until
// ui::SetBusy(false), which hands them on in order; it repaints at once. Before a long blocking
// step inside a handler, ui::Refresh() shows what was opened so far.
//
// Start-up and the main loop:
//   auto display = ui::TerminalDisplay::Open(&why);       // or a HeadlessDisplay
//   ui::EventManager events(*display);
//   ui::WindowManager windows(*display, events);
//   ui::HelpSystem help; help.Load("VANTREL.HLP"); windows.SetHelp(&help);
//   ui::KitInstall(display.get(), &events, &windows);
//   ui::ScreenMetrics m = ui::Metrics();                  // columns, rows, centre
//   windows.SetResizeHook([](const ui::ScreenMetrics& m) { /* update globals */ });
//   events.WatchFd(serialNotifyFd, [&] { drain(); events.ReleaseDelayed(); });
//   ... open the first window ...
//   for (;;) {
//     ui::Event ev;
//     events.Next(ev);               // blocks: terminal input, vt::ClockWakeFd(),
//                                    // watched fds, the earliest delayed event
//     int rc = windows.Dispatch(ev); // the front window (or the event's target) gets it
//     if (rc == ui::kNoWindows || rc == ui::kExitRequest || stop) break;
//   }                                // (ui::RunMainLoop does the same)
//   windows.CloseAll();              // or destroy the window manager; then
//   ui::KitUninstall();              // release the events and the display
//
// Tests: ui::TestScreen (TestScreen.h) installs a headless 80 x 25 kit, scripts keys and
// clicks, runs until idle and dumps the screen as UTF-8 text for golden pictures.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Cell.h"
#include "platform/ui/CellView.h"
#include "platform/ui/Choice.h"
#include "platform/ui/Control.h"
#include "platform/ui/Display.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventManager.h"
#include "platform/ui/GroupFrame.h"
#include "platform/ui/HeadlessDisplay.h"
#include "platform/ui/Help.h"
#include "platform/ui/IconArea.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/TerminalDisplay.h"
#include "platform/ui/TestScreen.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextEditor.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
