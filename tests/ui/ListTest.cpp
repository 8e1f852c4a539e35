// Lists, scroll bars, text areas, icon areas and scroll panels.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"

namespace ui {
namespace {

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back("item " + std::to_string(i));
  return v;
}

// Client origin (1, 1): the list at client (2, 1) is screen (3, 2), its bar at (13, 2).
struct ListWindow : Window {
  ListWindow() : Window(0, 0, 40, 12, "List") {
    list = Add<ListBox>(2, 1, 10, 5);
    bar = Add<ScrollBar>(12, 1, 5, list);
    list->SetItems(Numbered(20));
    list->onChoose = [this](int i) { chosen = i; };
  }
  ListBox* list;
  ScrollBar* bar;
  int chosen = -1;
};

TEST(Lists, KeysMoveSelectionAndScroll) {
  TestScreen ts;
  auto* w = ts.Windows().Open<ListWindow>();
  ts.Run();
  for (int i = 0; i < 6; ++i) ts.Key(key::kDown);
  ts.Run();
  EXPECT_EQ(w->list->Selected(), 6);
  EXPECT_EQ(w->list->ScrollTop(), 2);
  EXPECT_EQ(ts.Text({3, 2, 10, 5}), "item 2    \nitem 3    \nitem 4    \nitem 5    \nitem 6    \n");
  EXPECT_EQ(ts.Attr(3, 6), palette::kListSelected);
  ts.Key(key::kPageDown);
  ts.Run();
  EXPECT_EQ(w->list->Selected(), 11);
  ts.Key(key::kEnd);
  ts.Run();
  EXPECT_EQ(w->list->ScrollTop(), 15);
  ts.Key(key::kHome);
  ts.Key(key::kUp);  // stays at the top
  ts.Run();
  EXPECT_EQ(w->list->Selected(), 0);
  EXPECT_EQ(w->list->ScrollTop(), 0);
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(w->chosen, 0);
}

TEST(Lists, WheelAndScrollBar) {
  TestScreen ts;
  auto* w = ts.Windows().Open<ListWindow>();
  ts.Run();
  ts.Wheel(4, 3, 2);  // two notches down, three rows each
  ts.Run();
  EXPECT_EQ(w->list->ScrollTop(), 6);
  EXPECT_EQ(w->list->Selected(), 0);  // the wheel scrolls, it does not select
  ts.Click(13, 6);                    // down arrow
  ts.Run();
  EXPECT_EQ(w->list->ScrollTop(), 7);
  ts.Click(13, 2);  // up arrow
  ts.Click(13, 2);
  ts.Run();
  EXPECT_EQ(w->list->ScrollTop(), 5);
  // Thumb dragged to the last track cell reaches the end, to the first the start.
  int thumb = 2 + w->bar->ThumbRow();
  ts.Drag(13, thumb, 13, 5);
  ts.Run();
  EXPECT_EQ(w->list->ScrollTop(), 15);
  EXPECT_EQ(ts.Display().At(13, 5).ch, 0xFE);
  ts.Drag(13, 5, 13, 3);
  ts.Run();
  EXPECT_EQ(w->list->ScrollTop(), 0);
  // A click on the track below the thumb pages down.
  ts.Click(13, 5);
  ts.Run();
  EXPECT_EQ(w->list->ScrollTop(), 5);
  // Double click chooses the item under the pointer.
  ts.DoubleClick(4, 4);
  ts.Run();
  EXPECT_EQ(w->chosen, 7);
}

// The wheel scrolls what is under the pointer, whichever control has the focus, and
// never moves the focus or the selection; elsewhere it goes to the focused control.
TEST(Lists, WheelGoesToTheControlUnderThePointer) {
  struct W : ListWindow {
    W() {
      field = Add<InputLine>(20, 1, 10, 10);
      other = Add<ListBox>(20, 3, 10, 4);
      other->SetItems(Numbered(30));
      SetDefaultControl(field);
    }
    InputLine* field;
    ListBox* other;
  };
  TestScreen ts;
  auto* w = ts.Windows().Open<W>();
  ts.Run();
  struct Case {
    int col, row, notches;
    int listTop, otherTop;
  };
  const Case cases[] = {
      {4, 3, 1, 3, 0},    // over the list
      {13, 4, 1, 6, 0},   // over its scroll bar
      {22, 5, 2, 6, 6},   // over the other list
      {22, 5, -1, 6, 3},  // back up
      {30, 10, 1, 6, 3},  // empty space: the focused field has no use for it
  };
  for (const auto& c : cases) {
    ts.Wheel(c.col, c.row, c.notches);
    ts.Run();
    EXPECT_EQ(w->list->ScrollTop(), c.listTop) << c.col << "," << c.row;
    EXPECT_EQ(w->other->ScrollTop(), c.otherTop) << c.col << "," << c.row;
  }
  EXPECT_EQ(w->Focused(), w->field);
  EXPECT_EQ(w->list->Selected(), 0);
  EXPECT_EQ(w->other->Selected(), 0);
  w->Focus(w->other);
  ts.Wheel(30, 10, 1);  // now the focused list takes it
  ts.Run();
  EXPECT_EQ(w->other->ScrollTop(), 6);
}

TEST(Lists, InsertRemoveAndLetterJump) {
  ListBox list(0, 0, 10, 3);
  list.SetItems({" .. ", "DL", "UP", "[ C: ]"});
  list.Select(3);
  list.RemoveItem(1);
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_EQ(list.Item(2), "[ C: ]");
  list.InsertItem(0, "A");
  EXPECT_EQ(list.Selected(), 3);
  EXPECT_TRUE(list.HandleKey('u'));
  EXPECT_EQ(list.Item(list.Selected()), "UP");
  EXPECT_FALSE(list.HandleKey('q'));  // no item: left to hot keys
  list.Clear();
  EXPECT_EQ(list.Selected(), -1);
  EXPECT_EQ(list.Item(0), "");
}

// Removing items at the end of a list scrolled to the bottom pulls the view back so
// that no blank rows show below the last item; the selection follows its item.
TEST(Lists, RemovingAtTheEndKeepsTheViewFull) {
  ListBox list(0, 0, 10, 5);
  list.SetItems(Numbered(20));
  list.Select(19);
  EXPECT_EQ(list.ScrollTop(), 15);
  list.RemoveItem(19);
  list.RemoveItem(0);
  EXPECT_EQ(list.Count(), 18);
  EXPECT_EQ(list.Item(list.Selected()), "item 18");
  EXPECT_EQ(list.ScrollTop(), 13);
  EXPECT_FALSE(list.HandleKey(key::kRight));  // left to the window (buttons, groups)
}

struct TextWindow : Window {
  TextWindow(size_t max, bool readOnly) : Window(0, 0, 30, 8, "Text") {
    area = Add<TextArea>(0, 0, 10, 4, max, readOnly);
    bar = Add<ScrollBar>(10, 0, 4, area);
  }
  TextArea* area;
  ScrollBar* bar;
};

TEST(TextAreas, EditingWrapsAndKeepsMaximum) {
  TestScreen ts;
  auto* w = ts.Windows().Open<TextWindow>(20, false);
  ts.Run();
  ts.Type("one two three");
  ts.Key(key::kEnter);
  ts.Type("four five six seven");
  ts.Run();
  EXPECT_EQ(w->area->Text(), "one two three\r\nfour ");  // 20 characters at most
  EXPECT_EQ(ts.Text({1, 1, 10, 4}), "one two   \nthree     \nfour      \n          \n");
  ts.Key(key::kBackspace);
  ts.Key(key::kBackspace);
  ts.Key(key::kBackspace);
  ts.Key(key::kBackspace);
  ts.Key(key::kBackspace);
  ts.Key(key::kBackspace);  // removes the line break as one
  ts.Run();
  EXPECT_EQ(w->area->Text(), "one two three");
  ts.Key(key::kUp);
  ts.Key(key::kHome);
  ts.Type("X");
  ts.Run();
  EXPECT_EQ(w->area->Text(), "Xone two three");
}

TEST(TextAreas, ReadOnlyScrollsAndPicks) {
  TestScreen ts;
  auto* w = ts.Windows().Open<TextWindow>(65535, true);
  std::string text;
  for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\r\n";
  w->area->SetText(text);
  size_t picked = 999;
  w->area->onPick = [&](size_t at) { picked = at; };
  ts.Run();
  EXPECT_EQ(w->area->ScrollTotal(), 11);
  ts.Type("x");  // typing does nothing in a viewer
  ts.Key(key::kDown);
  ts.Key(key::kDown);
  ts.Run();
  EXPECT_EQ(w->area->Text(), text);
  EXPECT_EQ(w->area->ScrollTop(), 2);
  EXPECT_EQ(ts.Line(1).substr(0, 9), "║line 2");
  ts.Key(key::kEnd);
  ts.Run();
  EXPECT_EQ(w->area->ScrollTop(), 7);
  ts.Wheel(3, 2, -1);
  ts.Run();
  EXPECT_EQ(w->area->ScrollTop(), 4);
  ts.Click(3, 2);  // column 2 of the second shown line: "line 5"
  ts.Run();
  EXPECT_EQ(picked, text.find("line 5") + 2);
}

IconPicture Solid(uint8_t colour) {
  IconPicture p;
  p.pixels.fill(colour);
  return p;
}

TEST(Icons, RenditionAndArea) {
  IconPicture pic = Solid(kBlue);
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 32; ++x) pic.Set(x, y, kYellow);
  auto cells = IconCells(pic);
  EXPECT_EQ(cells[0].ch, 0xDF);
  EXPECT_EQ(cells[0].attr, MakeAttr(kBlue, kBlue));
  EXPECT_EQ(cells[2 * kIconPictureColumns].attr, MakeAttr(kYellow, kYellow));
  // The middle row is split: its upper half blue, its lower half yellow.
  EXPECT_EQ(cells[1 * kIconPictureColumns + 5].attr, MakeAttr(kBlue, kYellow));

  TestScreen ts;
  struct W : Window {
    W() : Window(0, 0, 76, 12, "Icons") {
      area = Add<IconArea>(1, 1, 68, 8, 5);
      Add<ScrollBar>(70, 1, 8, area);
    }
    IconArea* area;
  };
  auto* w = ts.Windows().Open<W>();
  for (int i = 0; i < 12; ++i) w->area->AddIcon(Solid(kGreen), "BBS" + std::to_string(i), 10 + i);
  int opened = -1;
  w->area->onOpen = [&](int i) { opened = w->area->Tag(i); };
  ts.Run();
  EXPECT_EQ(ts.Text({2, 5, 13, 1}), "    BBS0     \n");
  EXPECT_EQ(ts.Text({2 + 13, 5, 13, 1}), "    BBS1     \n");
  EXPECT_EQ(w->area->ScrollTotal(), 3);
  ts.Key(key::kDown);
  ts.Key(key::kDown);  // row 2: scrolls, two rows of icons fit
  ts.Key(key::kRight);
  ts.Run();
  EXPECT_EQ(w->area->Selected(), 11);
  EXPECT_EQ(w->area->ScrollTop(), 1);
  ts.Key(key::kEnter);
  ts.Run();
  EXPECT_EQ(opened, 21);
  ts.DoubleClick(2 + 13 * 2 + 3, 2 + 1);  // first shown row (icons 5..9), third cell
  ts.Run();
  EXPECT_EQ(opened, 17);
  w->area->RemoveIcon(0);
  EXPECT_EQ(w->area->IndexOfTag(17), 6);
}

// Icons move by one in a row, by a row of five up and down, by a page of two rows; the
// wheel scrolls one row of icons a notch.
TEST(Icons, KeysAndWheelMoveByRows) {
  IconArea area(0, 0, 68, 8, 5);
  for (int i = 0; i < 12; ++i) area.AddIcon(Solid(kGreen), "BBS", i);
  struct Step {
    int key, selected, top;
  };
  const Step steps[] = {
      {key::kLeft, 0, 0},  {key::kRight, 1, 0}, {key::kDown, 6, 0},   {key::kDown, 11, 1},
      {key::kDown, 11, 1}, {key::kUp, 6, 1},    {key::kPageUp, 0, 0}, {key::kPageDown, 10, 1},
      {key::kHome, 0, 0},  {key::kEnd, 11, 1},
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(area.HandleKey(s.key));
    EXPECT_EQ(area.Selected(), s.selected) << s.key;
    EXPECT_EQ(area.ScrollTop(), s.top) << s.key;
  }
  area.Select(0);
  EXPECT_TRUE(area.HandleMouse({MouseAction::WheelDown, MouseButton::None, 1, 1}));
  EXPECT_EQ(area.ScrollTop(), 1);
  area.HandleMouse({MouseAction::WheelDown, MouseButton::None, 1, 1});
  EXPECT_EQ(area.ScrollTop(), 1);  // three rows, two shown
  EXPECT_EQ(area.Selected(), 0);
  area.RemoveIcon(11);
  area.RemoveIcon(10);  // two rows left: nothing to scroll
  EXPECT_EQ(area.ScrollTop(), 0);
}

TEST(Panels, ScrollPanelFollowsFocus) {
  TestScreen ts;
  struct W : Window {
    W() : Window(0, 0, 50, 12, "Rows") {
      panel = Add<ScrollPanel>(1, 1, 45, 4, 26);
      for (int r = 0; r < 26; ++r) {
        keys[r] = panel->Add<InputLine>(0, r, 3, 1, kUpperCase);
        keys[r]->SetText(std::string(1, static_cast<char>('A' + r)));
      }
      Add<ScrollBar>(46, 1, 4, panel);
    }
    ScrollPanel* panel;
    InputLine* keys[26];
  };
  auto* w = ts.Windows().Open<W>();
  ts.Run();
  EXPECT_EQ(w->Focused(), w->keys[0]);
  for (int i = 0; i < 5; ++i) ts.Key(key::kTab);
  ts.Run();
  EXPECT_EQ(w->Focused(), w->keys[5]);
  EXPECT_EQ(w->panel->ScrollTop(), 2);
  EXPECT_EQ(ts.Text({2, 2, 1, 4}), "C\nD\nE\nF\n");
  ts.Wheel(3, 3, 1);
  ts.Run();
  EXPECT_EQ(w->panel->ScrollTop(), 5);
  EXPECT_EQ(ts.Display().At(2, 2).ch, 'F');
}

}  // namespace
}  // namespace ui
