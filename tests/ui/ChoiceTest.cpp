// Radio groups, check items and focus order.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"

namespace ui {
namespace {

// Client origin (6, 6). The group frame at client (2, 1): items at screen (10, 8..10).
struct PortWindow : Window {
  PortWindow() : Window(5, 5, 40, 15, "Serial Port Info", kBorder | kSystemButton) {
    group = Add<GroupFrame>(2, 1, 19, 5, "[PORT]");
    const char* names[3] = {" COM ~1", " COM ~2", " Other"};
    for (int i = 0; i < 3; ++i) {
      items[i] = group->Add<RadioButton>(2, 1 + i, 15, names[i], i);
      items[i]->onChoose = [this](RadioButton& r) { chosen.push_back(r.Value()); };
    }
    check = Add<CheckBox>(2, 7, 15, " Use ~CTS/RTS?");
    check->onChange = [this](CheckBox& c) { toggles.push_back(c.Checked()); };
    ok = Add<Button>(2, 9, 8, "~Ok");
  }
  GroupFrame* group;
  RadioButton* items[3];
  CheckBox* check;
  Button* ok;
  std::vector<int> chosen;
  std::vector<bool> toggles;
};

TEST(Choices, RadioGroupPicture) {
  TestScreen ts;
  auto* w = ts.Windows().Open<PortWindow>();
  w->items[1]->SetSelected(true);
  ts.Run();
  EXPECT_EQ(ts.Text({8, 7, 19, 5}),
            "┌─────[PORT]──────┐\n"
            "│ ( ) COM 1       │\n"
            "│ (•) COM 2       │\n"
            "│ ( ) Other       │\n"
            "└─────────────────┘\n");
  EXPECT_EQ(ts.Display().At(11, 9).ch, 0x07);  // the centred dot of code page 437
  EXPECT_EQ(w->group->Value(), 1);
  EXPECT_TRUE(w->chosen.empty());  // SetSelected does not run the callback
  EXPECT_EQ(ts.Text({8, 13, 15, 1}), "[ ] Use CTS/RTS\n");
}

TEST(Choices, ArrowsClicksAndHotKeysChoose) {
  TestScreen ts;
  auto* w = ts.Windows().Open<PortWindow>();
  ts.Run();
  EXPECT_EQ(w->Focused(), w->items[0]);
  ts.Key(key::kDown);
  ts.Key(key::kDown);
  ts.Run();
  EXPECT_EQ(w->chosen, (std::vector<int>{1, 2}));
  EXPECT_TRUE(w->items[2]->Selected());
  EXPECT_FALSE(w->items[1]->Selected());
  ts.Key(key::kDown);  // wraps to the first
  ts.Run();
  EXPECT_EQ(w->group->Value(), 0);
  ts.Click(12, 9);  // "COM 2"
  ts.Run();
  EXPECT_EQ(w->group->Value(), 1);
  ts.Type("1");  // hot key without Alt: no text field has the focus
  ts.Run();
  EXPECT_EQ(w->group->Value(), 0);
  EXPECT_TRUE(w->group->SelectValue(2));
  EXPECT_FALSE(w->group->SelectValue(7));
  EXPECT_EQ(w->chosen, (std::vector<int>{1, 2, 0, 1, 0, 2}));
}

TEST(Choices, CheckItemToggles) {
  TestScreen ts;
  auto* w = ts.Windows().Open<PortWindow>();
  ts.Run();
  ts.Alt('c');
  ts.Run();
  EXPECT_TRUE(w->check->Checked());
  EXPECT_EQ(ts.Display().At(9, 13).ch, 'X');
  ts.Key(key::kSpace);
  ts.Click(8, 13);
  ts.Run();
  EXPECT_EQ(w->toggles, (std::vector<bool>{true, false, true}));
  w->check->SetChecked(false);
  ts.Run();
  EXPECT_EQ(ts.Text({8, 13, 3, 1}), "[ ]\n");
}

// Tab treats a group as one stop and enters it at its chosen item; Shift-Tab goes back.
TEST(Choices, FocusOrder) {
  TestScreen ts;
  auto* w = ts.Windows().Open<PortWindow>();
  w->items[2]->SetSelected(true);
  ts.Run();
  EXPECT_EQ(w->Focused(), w->items[0]);  // first focusable control
  ts.Key(key::kTab);
  ts.Run();
  EXPECT_EQ(w->Focused(), w->check);
  ts.Key(key::kTab);
  ts.Run();
  EXPECT_EQ(w->Focused(), w->ok);
  ts.Key(key::kTab);
  ts.Run();
  EXPECT_EQ(w->Focused(), w->items[2]);
  ts.Key(key::kShiftTab);
  ts.Run();
  EXPECT_EQ(w->Focused(), w->ok);
  // Esc closes a window with a system button.
  ts.Key(key::kEsc);
  EXPECT_EQ(ts.Run(), kNoWindows);
}

TEST(Choices, DefaultControlGetsFocusOnFirstActivationOnly) {
  TestScreen ts;
  struct W : PortWindow {
    W() { SetDefaultControl(ok); }
  };
  auto* w = ts.Windows().Open<W>();
  ts.Run();
  EXPECT_EQ(w->Focused(), w->ok);
  w->check->Focus();
  auto* other = ts.Windows().Open<PortWindow>();
  ts.Run();
  ts.Windows().Close(other);
  ts.Run();
  EXPECT_EQ(ts.Windows().Front(), w);
  EXPECT_EQ(w->Focused(), w->check);
}

}  // namespace
}  // namespace ui
