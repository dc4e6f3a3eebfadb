/*
 * Checks the menu-bar text views by giving them strings and reading back frames, fonts, string
 * values and colours. In VKMMenuBarText the unit type only selects a width rule and the next
 * non-null text applies it, so the tests set the type first and the text second. The double text
 * and the module name view do their setup in awakeFromNib: before it the name view has no letter
 * fields, after it the letters exist and follow the colour object. One rendering at the end shows
 * that the letters really are drawn.
 */
#include "common/kit/VKMColor.h"
#include "common/kit/VKMMenuBarDoubleText.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "platform/gui/Font.h"
#include "tests/kitviews/KitViewsSupport.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

namespace {
// Gives the text a known start, 30 points wide and 16 high at (5, 3), so a width still at 30 means
// that no rule changed it.
struct Holder {
  tv::View bar{QRectF(0, 0, 200, 22)};
  VKMMenuBarText* text = new VKMMenuBarText;
  Holder() {
    bar.addSubview(text);
    text->setFrame(QRectF(5, 3, 30, 16));
    text->setFont(tv::systemFont(tv::fontWeight::Regular, 11));
  }
};
}  // namespace

TEST(MenuBarText, WidthRulesByTextUnitType) {
  struct Case {
    qint64 type;
    QString text;
    double width;
  };
  const Case cases[] = {
      {0, "12%", 28},      {0, "100%", 34},  {0, "5%", 30},  // other lengths keep the width
      {1, "1.2 GHz", 52},  {1, "1 GHz", 44}, {5, "5%", 18}, {5, "55%", 26},
      {2, "whatever", 30}, {3, "x", 30},     {9, "x", 30},
  };
  for (const Case& c : cases) {
    // A fresh holder for each row: a shared one would carry the last width into the rows that
    // expect the starting 30.
    Holder h;
    h.text->setTextUnitType(c.type);
    h.text->setTextString(c.text);
    EXPECT_EQ(h.text->frame(), QRectF(5, 3, c.width, 16)) << c.type << " " << c.text.toStdString();
    EXPECT_EQ(h.text->stringValue(), c.text);
  }
}

TEST(MenuBarText, FittingWidths) {
  Holder h;
  h.text->setTextUnitType(4);
  h.text->setTextString("");
  // Empty is still a text: its advance is 0 and the padding of 4 is left. A null string is treated
  // differently, see the next test.
  EXPECT_EQ(h.text->frame().width(), 4);
  h.text->setTextString("123 KB/s");
  const double advance = QFontMetricsF(h.text->font()).horizontalAdvance("123 KB/s");
  EXPECT_EQ(h.text->frame().width(), std::ceil(advance + 4));

  h.text->setTextUnitType(1);
  const QString wide = "1234567890 MHz busy";
  h.text->setTextString(wide);
  const double fitting = h.text->sizeThatFits(QSizeF(1000, 22)).width();
  // The text must need more than 52, the widest type 1 result in the table above, or the next
  // check would not reach the fitting rule.
  ASSERT_GT(fitting, 52);
  EXPECT_EQ(h.text->frame().width(), fitting + 2);
  EXPECT_EQ(h.text->frame().height(), 16);
}

TEST(MenuBarText, TypeChangeWaitsForTheNextTextAndNilKeepsWhatShows) {
  Holder h;
  h.text->setTextString("12%");
  EXPECT_EQ(h.text->frame().width(), 28);
  h.text->setTextUnitType(5);
  EXPECT_EQ(h.text->frame().width(), 28);
  // Null is stored but not shown, so label and width stay. It also makes the stored text differ
  // from "12%", so the call below is a real change and applies type 5: 28 becomes 26.
  h.text->setTextString(QString());
  EXPECT_TRUE(h.text->textString().isNull());
  EXPECT_EQ(h.text->stringValue(), "12%");
  EXPECT_EQ(h.text->frame().width(), 28);
  h.text->setTextString("12%");
  EXPECT_EQ(h.text->frame().width(), 26);
}

TEST(MenuBarDoubleText, WakeStylesAndPlacesTheLines) {
  VKMMenuBarDoubleText view(QRectF(0, 0, 40, 22));
  auto* up = new tv::TextField;
  auto* down = new tv::TextField;
  view.addSubview(up);
  view.addSubview(down);
  up->setFrame(QRectF(2, 10, 36, 12));
  down->setFrame(QRectF(2, 0, 36, 12));
  view.setTextFieldUp(up);
  view.setTextFieldDown(down);
  // Both fields are set before this call, because waking is what styles and moves them. Only y
  // changes: the upper line goes from 10 to 1, the lower from 0 to -8.5, so its box reaches below
  // the view.
  view.awakeFromNib();
  EXPECT_EQ(up->frame(), QRectF(2, 1, 36, 12));
  EXPECT_EQ(down->frame(), QRectF(2, -8.5, 36, 12));
  EXPECT_EQ(up->font().pixelSize(), 8);
  EXPECT_EQ(down->font().weight(), tv::systemFont(tv::fontWeight::Medium, 8).weight());
  view.setTextStringUp("1 KB/s");
  view.setTextStringDown(QString());
  EXPECT_EQ(up->stringValue(), "1 KB/s");
  EXPECT_EQ(view.textStringUp(), "1 KB/s");
  EXPECT_EQ(down->stringValue(), "");
}

TEST(ModuleNameStatusBarView, LettersAndBinding) {
  // Declared before the view, so it is destroyed after the view whose letters are bound to it.
  VKMColor colors;
  colors.setStatusLabelColor(QColor(10, 20, 30));
  VKMModuleNameStatusBarView view(QRectF(3, 0, 20, 22));
  view.setColorObject(&colors);  // before waking: nothing to bind yet
  view.setThreeLetterName("cpu");
  EXPECT_EQ(view.letterTop(), nullptr);
  view.awakeFromNib();
  // Waking halves the width from 20 to 10 and keeps origin and height. The letter boxes stay 14
  // wide, so they reach past the view's right edge.
  EXPECT_EQ(view.frame(), QRectF(3, 0, 10, 22));
  ASSERT_NE(view.letterTop(), nullptr);
  EXPECT_EQ(view.letterTop()->stringValue(), "C");
  EXPECT_EQ(view.letterMiddle()->stringValue(), "P");
  EXPECT_EQ(view.letterBottom()->stringValue(), "U");
  EXPECT_EQ(view.letterTop()->frame(), QRectF(1, 9, 14, 11));
  EXPECT_EQ(view.letterBottom()->frame(), QRectF(1, -1, 14, 11));
  EXPECT_EQ(view.letterMiddle()->textColor(), QColor(10, 20, 30));

  colors.setStatusLabelColor(QColor(200, 100, 0));
  EXPECT_EQ(view.letterBottom()->textColor(), QColor(200, 100, 0)) << "the letters follow the colour object";

  // With fewer than three letters the name is stored but the letters keep the previous one, so the
  // top still reads C. A longer name shows its first three.
  view.setThreeLetterName("me");
  EXPECT_EQ(view.threeLetterName(), "me");
  EXPECT_EQ(view.letterTop()->stringValue(), "C");
  view.setThreeLetterName("memory");
  EXPECT_EQ(view.letterTop()->stringValue() + view.letterMiddle()->stringValue() + view.letterBottom()->stringValue(),
            "MEM");

  // The letters draw in the bound colour.
  const QImage img = kv::render(&view);
  bool inked = false;
  for (int y = 0; y < img.height() && !inked; ++y)
    for (int x = 0; x < img.width() && !inked; ++x) inked = img.pixelColor(x, y).alpha() > 100;
  EXPECT_TRUE(inked);
}
