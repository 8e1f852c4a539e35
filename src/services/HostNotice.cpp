/*
 * Builds the host link's notices and pop-ups and schedules the polls of its windows. A notice is
 * opened through the window registry, which refuses it when its slot is taken; its button and Esc
 * share one action, and a callback can follow its destruction. Pop-ups bypass the registry, so
 * their caller keeps the pointer and hands it back for closing. The polls watch the serial receive
 * buffer, so waiting windows react to bytes without spinning.
 */
#include "services/HostNotice.h"

#include <cstdio>

#include "services/Dialogs.h"

#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "services/WindowRegistry.h"

HostNotice::HostNotice(int slot, int col, int row, int width, int height, std::string title,
                       const std::vector<NoticeLine>& lines, int okCol, int okRow,
                       std::string okText)
    : ui::Window(col, row, width, height, std::move(title), ui::kBorder), slot_(slot) {
  const int inner = width - 2;
  for (const NoticeLine& l : lines) {
    // A negative column centres the line over the whole inner width; otherwise the text gets what
    // remains to the right of its column.
    ui::StaticText* text = l.col < 0
                               ? Add<ui::StaticText>(0, l.row, inner, l.text, ui::Align::Centre)
                               : Add<ui::StaticText>(l.col, l.row, inner - l.col, l.text);
    // A notice across the screen keeps its lines across it at any width.
    text->SetAnchor(ui::kGrowWidth);
  }
  const int okWidth = static_cast<int>(okText.size()) + 1;
  auto* ok = Add<ui::Button>(okCol, okRow, okWidth, okText, [this] {
    // A callback replaces the default close, so it must close the window itself if the notice
    // should go.
    if (onOk) {
      onOk();
    } else {
      Close();
    }
  });
  SetDefaultControl(ok);
  ok_ = ok;
}

bool HostNotice::HandleEvent(const ui::Event& ev) {
  if (ev.IsKey(ui::key::kEsc)) {
    ok_->Press();
    return true;
  }
  return ui::Window::HandleEvent(ev);
}

void HostNotice::OnDestroyed() {
  if (onGone) {
    // The callback is moved out before it runs, so it is no longer held by the window while
    // executing.
    auto gone = std::move(onGone);
    gone();
  }
}

HostNotice* HostNoticeOpen(int slot, int col, int row, int width, int height, std::string title,
                           const std::vector<NoticeLine>& lines, int okCol, int okRow,
                           std::string okText) {
  // The slot is given twice: first for the registry, then as the window's own constructor
  // argument.
  return WindowRegistryOpen<HostNotice>(slot, SlotTaken::Refuse, slot, col, row, width, height,
                                        std::move(title), lines, okCol, okRow, std::move(okText));
}

namespace {

class Popup : public ui::Window {
 public:
  Popup(int col, int row, int width, int height, const std::string& text)
      : ui::Window(col, row, width, height, {}, ui::kBorder) {
    // A height of 3 leaves one row inside the border, so the text takes row 0; taller pop-ups
    // leave a blank row above it.
    Add<ui::StaticText>(0, height > 3 ? 1 : 0, width - 2, text, ui::Align::Centre);
  }
};

}  // namespace

ui::Window* HostPopupOpen(int col, int row, int width, int height, const std::string& text) {
  ui::Window* w = ui::Windows().Open<Popup>(col, row, width, height, text);
  ui::Refresh();
  return w;
}

void HostPopupClose(ui::Window*& popup) {
  // The window may already have been closed elsewhere, so it is looked up first. The caller's
  // pointer is cleared either way.
  if (popup && ui::Windows().Contains(popup)) ui::Windows().Close(popup);
  popup = nullptr;
}

bool HostPostPoll(ui::Window* window, int event, uint32_t ticks) {
  if (SerialRxPending() > 0) return window->Post(event);
  return window->PostPoll(event, ticks, [] { return SerialRxPending() > 0; });
}

bool HostPostIdlePoll(ui::Window* window, int event, uint32_t ticks) {
  if (SerialRxPending() > 0) return window->Post(event);
  // Only a carrier that goes meanwhile ends the wait early: without one the wait would
  // end at once, again and again.
  return window->PostPoll(event, ticks, [up = SerialCarrier() != 0] {
    return SerialRxPending() > 0 || (up && !SerialCarrier());
  });
}

void UnexpectedPromptNotice(int number) {
  // The longest int takes 11 characters, giving 54 in all, so the line fits.
  char line[64];
  std::snprintf(line, sizeof line, "Vantrel has run into an unexpected prompt %d.", number);
  ShowNotice(60, "Unexpected Prompt!", line, "Please notify the Sysop.");
}
