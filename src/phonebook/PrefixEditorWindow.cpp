/*
 * Edits the table of prefix keys and their replacement strings. The table is loaded once and shown
 * in rows of input lines, and only Ok copies the lines back into it. Saving is left to the
 * window's destruction, so Ok has to update the table before it closes the window.
 */
#include "phonebook/PhoneBookWindows.h"
#include "services/Dialogs.h"

PrefixEditorWindow::PrefixEditorWindow(PhoneBookWindow& book)
    : Window(ui::Metrics().centreColumn - 35, ui::Metrics().centreRow - 12, 53, 23,
             "Prefix Code Editor", ui::kBorder),
      book_(book) {
  SetHelpTopic(kPrefixEditorHelpTopic);
  PrefixCodesLoad(table_);  // the file layer reports a failure
  Add<ui::Label>(1, 1, "Key");
  Add<ui::Label>(6, 1, "Replacement String");
  auto* panel = Add<ui::ScrollPanel>(1, 2, 46, 16, kPrefixRows);
  Add<ui::ScrollBar>(48, 2, 16, panel);
  for (int r = 0; r < kPrefixRows; ++r) {
    keys_[r] = panel->Add<ui::InputLine>(0, r, 3, 1, ui::kUpperCase);
    keys_[r]->SetMask({"A", " "});
    texts_[r] = panel->Add<ui::InputLine>(5, r, 40, 39, ui::kUpperCase);
  }
  Add<ui::Button>(12, 19, 8, "~Ok", [this] {
    for (int r = 0; r < kPrefixRows; ++r) {
      // CopyField gets the size of the target array, which differs from the input line's own
      // limit.
      CopyField(table_[r].key, sizeof table_[r].key, keys_[r]->Digits().c_str());
      CopyField(table_[r].replacement, sizeof table_[r].replacement, texts_[r]->Text().c_str());
    }
    Close();
  });
  auto* cancel = Add<ui::Button>(30, 19, 8, "~Cancel", [this] {
    Show();
    Close();
  });
  // Lets Cancel work even when the current line would not pass its check on leaving.
  cancel->SetSkipsLeaveCheck(true);
  Show();
  SetDefaultControl(cancel);
}

void PrefixEditorWindow::Show() {
  for (int r = 0; r < kPrefixRows; ++r) {
    keys_[r]->SetDigits(table_[r].key);
    texts_[r]->SetText(table_[r].replacement);
  }
}

void PrefixEditorWindow::OnDestroyed() {
  // Written back however it closes; after Cancel the table is unchanged.
  PrefixCodesSave(table_);
  book_.PrefixClosed();
}
