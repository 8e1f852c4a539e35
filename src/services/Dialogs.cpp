// The error window and its fillers, the notice and the "Are you sure?" box.
#include "services/Dialogs.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"

namespace {

// An unknown kind gives nullptr, which ErrorTextsFor turns into two empty texts, so the window
// then shows only its button.
const char* Headline(int kind) {
  switch (kind) {
    case ErrorKindOpen:
      return "Error opening file!";
    case ErrorKindMemory:
      return "Out of Memory!";
    case ErrorKindRead:
      return "Error reading file!";
    default:
      return nullptr;
  }
}

// Available pages times page size. sysconf answers -1 for a value it cannot tell, and a figure
// that is not positive gives 0 instead of a huge unsigned number.
unsigned long FreeMemory() {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<unsigned long>(pages) * size : 0;
}

class ErrorWindow : public ui::Window {
 public:
  explicit ErrorWindow(const ErrorTexts& texts)
      : ui::Window(CentreColumn - 30, CentreRow - 5, 60, 10, "An error has occurred!") {
    if (!texts.headline.empty()) {
      Add<ui::StaticText>(0, 1, 58, texts.headline, ui::Align::Centre);
    }
    if (!texts.second.empty()) {
      Add<ui::StaticText>(0, 2, 58, texts.second, ui::Align::Centre);
    }
    auto* ok = Add<ui::Button>(28, 5, 4, "~Ok", [this] { Close(); });
    SetDefaultControl(ok);
  }
};

// The error functions below all end here. Callers must expect nullptr, since without the kit there
// is no window to return.
ui::Window* OpenError(const ErrorTexts& texts) {
  if (!ui::KitInstalled()) {
    // Before the display exists (or in a tool without one) the message goes to stderr.
    fprintf(stderr, "%s %s\n", texts.headline.c_str(), texts.second.c_str());
    return nullptr;
  }
  return WindowRegistryOpen<ErrorWindow>(kErrorSlot, SlotTaken::Stack, texts);
}

class NoticeWindow : public ui::Window {
 public:
  // `w` is the width for the texts; the frame adds two columns. With w = 40 the button of width 10
  // starts at column 15 and so sits in the middle.
  NoticeWindow(int w, const char* title, const char* line1, const char* line2)
      : ui::Window(CentreColumn - w / 2 - 1, CentreRow - 3, w + 2, 8, title ? title : "",
                   ui::kBorder | ui::kModal) {
    AddLine(w, 1, line1);
    AddLine(w, 2, line2);
    auto* ok = Add<ui::Button>(w / 2 - 5, 4, 10, "~Ok", [this] {
      // Head of the queue, close in front: the notice goes first, then the window
      // that opened it is in front when the acknowledgement arrives.
      ui::Events().Post(NoticeAckEvent, nullptr, ui::QueueEnd::Head);
      Close();
    });
    SetDefaultControl(ok);
    ok_ = ok;
  }
  // A notice has only its Ok: Esc acknowledges it as Ok does.
  bool HandleEvent(const ui::Event& ev) override {
    if (ev.IsKey(ui::key::kEsc)) {
      ok_->Press();
      return true;
    }
    return ui::Window::HandleEvent(ev);
  }

 private:
  ui::Button* ok_ = nullptr;
  void AddLine(int w, int row, const char* text) {
    if (text == nullptr) return;
    int length = static_cast<int>(strlen(text));
    // For w = 40 a text of 21 characters starts at column 9. A text longer than w starts at column
    // 0 and its field is limited to w columns.
    int col = std::max(0, (w - length) / 2);
    Add<ui::StaticText>(col, row, std::min(length, w - col), text);
  }
};

// `h` is the middle column, around which the question and both buttons are placed. ConfirmBox must
// pass at least 12, or "~Yes" at h - 12 would get a negative column.
class ConfirmWindow : public ui::Window {
 public:
  ConfirmWindow(const char* title, int h, int width)
      : ui::Window(CentreColumn - h - 1, CentreRow - 4, width, 7, title ? title : "",
                   ui::kBorder | ui::kModal) {
    Add<ui::StaticText>(h - 6, 1, 13, "Are you sure?");
    Add<ui::Button>(h - 12, 3, 10, "~Yes", [this] { Answer(ConfirmYesEvent); });
    auto* no = Add<ui::Button>(h + 3, 3, 10, "~No", [this] { Answer(ConfirmNoEvent); });
    SetDefaultControl(no);
  }

 private:
  // Posts before closing, in the same order as the notice, so the answer reaches the window in
  // front once this box is gone.
  void Answer(int event) {
    ui::Events().Post(event, nullptr, ui::QueueEnd::Head);
    Close();
  }
};

}  // namespace

ErrorTexts ErrorTextsFor(int kind, const char* second) {
  ErrorTexts texts;
  const char* headline = Headline(kind);
  // Without a headline the second text is dropped too, so a file name never stands alone.
  if (headline == nullptr) return texts;
  texts.headline = headline;
  if (second != nullptr) texts.second = second;
  return texts;
}

ui::Window* ShowError(int kind) {
  return OpenError(ErrorTextsFor(kind, nullptr));
}

// Kinds other than memory and read leave `second` empty, so ErrorKindOpen shows its headline
// without a count.
ui::Window* ShowErrorCount(int kind, long n) {
  char second[96] = "";
  if (kind == ErrorKindMemory) {
    snprintf(second, sizeof second, "Memory wanted:  %ld bytes out of %lu", n, FreeMemory());
  } else if (kind == ErrorKindRead) {
    snprintf(second, sizeof second, "Read %ld characters", n);
  }
  return OpenError(ErrorTextsFor(kind, second));
}

ui::Window* ShowMessage(const char* text) {
  ErrorTexts texts;
  // A null text becomes an empty one, which opens the window with only its button.
  texts.headline = text != nullptr ? text : "";
  if (texts.headline.size() >= 60) texts.headline.resize(58);
  return OpenError(texts);
}

ui::Window* ShowFileError(int kind, const char* fileName) {
  return OpenError(ErrorTextsFor(kind, fileName));
}

ui::Window* ShowNotice(int width, const char* title, const char* line1, const char* line2) {
  if (!ui::KitInstalled()) {
    // Null texts are replaced by "" because passing a null pointer for %s is undefined.
    fprintf(stderr, "%s: %s %s\n", title ? title : "", line1 ? line1 : "", line2 ? line2 : "");
    return nullptr;
  }
  return ui::Windows().Add(std::make_unique<NoticeWindow>(width, title, line1, line2));
}

ui::Window* ConfirmBox(const char* title) {
  // Without a display nobody can answer: neither ConfirmYesEvent nor ConfirmNoEvent is posted, and
  // nullptr is the only sign of it.
  if (!ui::KitInstalled()) return nullptr;
  // A short title would put "~Yes" left of the box: lay it out as for 18 characters.
  int length = std::max(static_cast<int>(title ? strlen(title) : 0), 18);
  // A title of 6 characters counts as 18, giving h = 12, width 26 and "~Yes" at column 0; one of
  // 30 gives h = 18 and width 38.
  int h = (length + 6) / 2;
  return ui::Windows().Add(std::make_unique<ConfirmWindow>(title, h, length + 8));
}
