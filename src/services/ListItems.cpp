// Radio items, their group and check items on the kit's controls.
#include "services/Dialogs.h"

RadioItem::RadioItem(int col, int row, int width, std::string text, uint16_t value,
                     std::function<void(RadioItem&)> chosen)
    : ui::RadioButton(col, row, width, std::move(text), value) {
  if (chosen) {
    // The kit's callback passes its own base type, so this wrapper hands over the item itself as a
    // RadioItem. Without a handler onChoose is left untouched.
    onChoose = [this, chosen](ui::RadioButton&) { chosen(*this); };
  }
}

RadioGroup::RadioGroup(int col, int row, int width, int height, std::string title)
    : ui::GroupFrame(col, row, width, height, std::move(title)) {}

CheckItem::CheckItem(int col, int row, int width, std::string text, bool marked,
                     std::function<void(CheckItem&)> changed)
    : ui::CheckBox(col, row, width, std::move(text), marked) {
  if (changed) {
    // Same wrapping as in RadioItem: the handler is copied into the callback and receives the
    // CheckItem.
    onChange = [this, changed](ui::CheckBox&) { changed(*this); };
  }
}
