// The small fixed windows of the host link: a border, a title, text lines and one
// " ~Ok "-style button; each is kept in its registry slot while open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

struct NoticeLine {
  int row;
  int col;  // -1: centred across the window
  std::string text;
};

class HostNotice : public ui::Window {
 public:
  HostNotice(int slot, int col, int row, int width, int height, std::string title,
             const std::vector<NoticeLine>& lines, int okCol, int okRow,
             std::string okText = "~Ok");
  // What the button does; by default the window closes.
  std::function<void()> onOk;
  // Runs when the window is gone (after its slot is emptied).
  std::function<void()> onGone;
  void OnDestroyed() override;
  // Esc acts as the one button.
  bool HandleEvent(const ui::Event& ev) override;
  int Slot() const { return slot_; }

 private:
  int slot_;
  ui::Button* ok_ = nullptr;
};

// Opens a notice in the window manager and its slot (replacing nothing: when the slot
// is taken the old window stays and nullptr is returned).
HostNotice* HostNoticeOpen(int slot, int col, int row, int width, int height, std::string title,
                           const std::vector<NoticeLine>& lines, int okCol, int okRow,
                           std::string okText = "~Ok");

// A small unregistered "please wait" pop-up with one centred line, shown at once.
ui::Window* HostPopupOpen(int col, int row, int width, int height, const std::string& text);
void HostPopupClose(ui::Window*& popup);

// Posts a window's poll event: at once when bytes wait, otherwise when the next byte
// arrives or after `ticks` clock ticks, whichever comes first, so that an idle host
// window costs almost nothing. False when the queue is full.
bool HostPostPoll(ui::Window* window, int event, uint32_t ticks = 1);
// The poll of a window that waits for the host with nothing else to do: at once when
// bytes wait, otherwise when bytes arrive or the carrier goes, or after `ticks` (its
// keep-alive, its next timer), so that a window on a silent host sleeps.
bool HostPostIdlePoll(ui::Window* window, int event, uint32_t ticks);

// "Unexpected Prompt!": a prompt the window in front did not expect.
void UnexpectedPromptNotice(int number);
