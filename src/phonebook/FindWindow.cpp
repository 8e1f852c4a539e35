#include "phonebook/PhoneBookWindows.h"

FindWindow::FindWindow(PhoneBookWindow& book)
    : Window(ui::Metrics().centreColumn - 20, ui::Metrics().centreRow - 10, 47, 7,
             "Find Phone Book Text", ui::kBorder),
      book_(book) {
  Add<ui::Label>(1, 1, "Text:");
  text_ = Add<ui::InputLine>(6, 1, 37, 35, ui::kUpperCase);
  text_->SetText(book_.FindText());
  Add<ui::Button>(13, 3, 8, "~Find", [this] {
    book_.FindText() = text_->Text();
    Close();
    ui::Windows().BringToFront(&book_);
    book_.Search();
  });
  auto* cancel = Add<ui::Button>(23, 3, 8, "~Cancel", [this] {
    Close();
    ui::Windows().BringToFront(&book_);
  });
  SetDefaultControl(cancel);
}

void FindWindow::OnDestroyed() {
  book_.FindClosed();
}
