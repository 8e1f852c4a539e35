// Windows on a screen that changes size: each kind of placement (centred, whole screen,
// against an edge, by its own rule, maximized) keeps its frame on the screen and its
// anchored controls where they belong, down to a screen too small to draw on and back.
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/TestScreen.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Ui.h"
#include "support/LayoutCheck.h"

namespace {

// Built as the program's windows are, from the metrics of the screen they open on.
class Sample : public ui::Window {
 public:
  Sample(ui::Rect r, const char* title, unsigned flags = ui::kBorder)
      : ui::Window(r.col, r.row, r.width, r.height, title, flags) {
    const int w = r.width - 2, h = r.height - 2;
    text = Add<ui::TextArea>(0, 0, w - 1, h - 2, 2000, true);
    text->SetText(std::string(300, 'x'));
    ok = Add<ui::Button>(1, h - 1, 8, "~Ok", [] {});
    corner = Add<ui::StaticText>(w - 6, h - 1, 6, "corner");
  }
  void AnchorAll() {
    text->SetAnchor(ui::kGrowWidth | ui::kGrowHeight);
    ok->SetAnchor(ui::kFollowBottom);
    corner->SetAnchor(ui::kFollowBottom | ui::kFollowRight);
  }
  ui::TextArea* text;
  ui::Button* ok;
  ui::StaticText* corner;
};

struct Size {
  int columns, rows;
};

TEST(Resize, EveryPlacementFollowsTheScreenDownToTooSmallAndBack) {
  ui::TestScreen ts(80, 24);
  const ui::ScreenMetrics m = ui::Metrics();
  auto* dialog =
      ts.Windows().Open<Sample>(ui::Rect{m.centreColumn - 20, m.centreRow - 5, 40, 10}, "Centred");
  auto* whole = ts.Windows().Open<Sample>(ui::Rect{0, 0, m.columns, m.rows}, "Whole");
  whole->AnchorAll();
  auto* bottom = ts.Windows().Open<Sample>(ui::Rect{0, m.rows - 8, m.columns, 8}, "Bottom");
  bottom->AnchorAll();
  auto* right = ts.Windows().Open<Sample>(ui::Rect{m.columns - 30, 3, 30, 9}, "Right");
  auto* ruled = ts.Windows().Open<Sample>(ui::Rect{2, 1, m.columns - 4, m.rows - 2}, "Ruled");
  ruled->AnchorAll();
  ruled->SetPlacement([](const ui::ScreenMetrics& s) {
    return ui::Rect{2, 1, s.columns - 4, s.rows - 2};
  });
  auto* big =
      ts.Windows().Open<Sample>(ui::Rect{10, 2, 40, 12}, "Big", ui::kBorder | ui::kMaximizeButton);
  big->AnchorAll();
  big->SetMaximized(true);
  ts.Run();
  const std::vector<ui::Window*> all = {dialog, whole, bottom, right, ruled, big};

  for (Size s :
       {Size{132, 43}, Size{80, 24}, Size{20, 5}, Size{100, 30}, Size{81, 25}, Size{80, 24}}) {
    const std::string at = std::to_string(s.columns) + "x" + std::to_string(s.rows);
    ts.Display().Resize(s.columns, s.rows);
    ts.Run();
    if (s.columns < ui::kMinColumns || s.rows < ui::kMinRows) {
      // Wrapped on the narrow screen, the request is shown whole.
      EXPECT_TRUE(ts.Find("Please make the")) << at << "\n" << ts.Text();
      EXPECT_TRUE(ts.Find("terminal at least")) << at << "\n" << ts.Text();
      EXPECT_TRUE(ts.Find("It is now 20 x 5.")) << at << "\n" << ts.Text();
      continue;
    }
    for (ui::Window* w : all) EXPECT_EQ(LayoutFaults(*w, s.columns, s.rows), "") << at;
    const ui::Rect d = dialog->Bounds();
    EXPECT_LE(std::abs(d.col + d.width / 2 - s.columns / 2), 1) << at;
    EXPECT_LE(std::abs(d.row + d.height / 2 - s.rows / 2), 1) << at;
    EXPECT_EQ(whole->Bounds(), (ui::Rect{0, 0, s.columns, s.rows})) << at;
    EXPECT_EQ(bottom->Bounds(), (ui::Rect{0, s.rows - 8, s.columns, 8})) << at;
    EXPECT_EQ(right->Col() + right->Width(), s.columns) << at;  // its row follows the centre
    EXPECT_EQ(right->Row(), 3 + s.rows / 2 - 12) << at;
    EXPECT_EQ(ruled->Bounds(), (ui::Rect{2, 1, s.columns - 4, s.rows - 2})) << at;
    EXPECT_EQ(big->Bounds(), (ui::Rect{0, 0, s.columns, s.rows})) << at;
    // Anchored controls keep to their edges; the text wraps at its new width.
    for (Sample* w : {whole, bottom, ruled, big}) {
      const ui::Rect c = w->ClientRect();
      EXPECT_EQ(w->ok->Row(), c.height - 1) << w->Title() << " " << at;
      EXPECT_EQ(w->corner->Col() + w->corner->Width(), c.width) << w->Title() << " " << at;
      EXPECT_EQ(w->text->Width(), c.width - 1) << w->Title() << " " << at;
      EXPECT_EQ(w->text->ScrollTotal(), (300 + c.width - 2) / (c.width - 1))
          << w->Title() << " " << at;
    }
    ts.Windows().BringToFront(whole);
    ts.Run();
    EXPECT_TRUE(ts.Find("corner")) << at;
  }
  // Restored, the maximized window is back where it was, its controls with it.
  big->SetMaximized(false);
  EXPECT_EQ(big->Bounds(), (ui::Rect{10, 2, 40, 12}));
  EXPECT_EQ(big->ok->Row(), 9);
  EXPECT_EQ(big->text->Width(), 37);
}

// A window built on a large screen without anchors is cut to the smaller screen, and a
// control reaching past its client area is cut to it, instead of hanging off it.
TEST(Resize, AWindowWiderThanTheNewScreenIsCutToIt) {
  ui::TestScreen ts(132, 43);
  auto* w = ts.Windows().Open<Sample>(ui::Rect{12, 2, 112, 30}, "Wide");
  ts.Run();
  ts.Display().Resize(80, 24);
  ts.Run();
  EXPECT_EQ(LayoutFaults(*w, 80, 24).find("off the screen"), std::string::npos);
  EXPECT_EQ(w->text->Width(), w->ClientRect().width);
  EXPECT_EQ(w->text->Height(), w->ClientRect().height);
}

}  // namespace
