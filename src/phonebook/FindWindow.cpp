/*
 * Asks for a search text, starting from the one the book remembers, then closes and lets the book
 * do the search.
 */
#include "phonebook/PhoneBookWindows.h"

#include "platform/ui/Keys.h"

FindWindow::FindWindow(PhoneBookWindow& book)
    : Window(ui::Metrics().centreColumn - 20, ui::Metrics().centreRow - 10, 47, 7,
             "Find Phone Book Text", ui::kBorder),
      book_(book) {
  Add<ui::Label>(1, 1, "Text:");
  text_ = Add<ui::InputLine>(6, 1, 37, 35, ui::kUpperCase);
  text_->SetText(book_.FindText());
  Add<ui::Button>(13, 3, 8, "~Find", [this] { Find(); });
  Add<ui::Button>(23, 3, 8, "~Cancel", [this] {
    Close();
    ui::Windows().BringToFront(&book_);
  });
  // The text first, so the user can type at once; Enter there searches.
  SetDefaultControl(text_);
  SetHelpTopic(kFindHelpTopic);
}

bool FindWindow::HandleEvent(const ui::Event& ev) {
  if (ev.IsKey(ui::key::kEnter) && Focused() == text_) {
    Find();
    return true;
  }
  return Window::HandleEvent(ev);
}

void FindWindow::Find() {
  // FindText() gives access to the book's own string. It must be set before Search, which takes no
  // argument, and it fills the field the next time this window opens.
  book_.FindText() = text_->Text();
  Close();
  ui::Windows().BringToFront(&book_);
  book_.Search();
}

void FindWindow::OnDestroyed() {
  book_.FindClosed();
}
