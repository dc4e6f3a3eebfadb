// The gallery's sheets of the menu-bar and panel kit: gauges, progress bars,
// menu-bar texts, activity indicators, the overview tile, the controls and the
// colour well with its preset grid.
#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorWell.h"
#include "common/kit/VKMBatteryBar.h"
#include "common/kit/VKMButton.h"
#include "common/kit/VKMColor.h"
#include "common/kit/VKMCombinedScrollView.h"
#include "common/kit/VKMGaugeViewMultiple.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMMatrix.h"
#include "common/kit/VKMMenuBarDoubleText.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMMenubarIndicatorsView.h"
#include "common/kit/VKMMiniProgressbar.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/kit/VKMPopUpButton.h"
#include "common/kit/VKMProgressbar.h"
#include "common/kit/VKMProgressbarDisk.h"
#include "common/kit/VKMSelectorButton.h"
#include "common/kit/VKMTextField.h"
#include "common/kit/VKMTextFieldCopy.h"
#include "common/kit/VKMTextFieldUnit.h"
#include "common/modules/VKMGenericOverviewView.h"
#include "platform/gui/Font.h"
#include "platform/gui/View.h"

#include <cmath>
#include <functional>

using SaveFn = std::function<void(QWidget*, const QString&)>;

namespace {

// The background on which the functions below lay out kit views. Views made with a board as their
// parent are deleted with it, and the boards are locals, so the save function must be finished
// with a board when it returns.
class Board : public tv::View {
 public:
  Board(double w, double h, QColor background) : tv::View(QRectF(0, 0, w, h)), bg_(background) {}
  // Only stores the text; drawRect paints it, so captions have to be added before the board is
  // saved.
  void caption(double x, double y, const QString& text) { captions_.append({QPointF(x, y), text}); }

 protected:
  void drawRect(tv::Painter& p, const QRectF&) override {
    p.fillRect(bounds(), bg_);
    // Keeps captions readable on either background: kMenuBar has a lightness of about 0.15 and
    // gets light ink, kPanel about 0.93 and gets dark ink.
    const QColor ink = bg_.lightnessF() < 0.5 ? QColor(220, 220, 220) : QColor(40, 40, 40);
    for (const auto& [at, text] : captions_) p.drawText(text, at, tv::systemFont(tv::fontWeight::Regular, 9), ink);
  }

 private:
  QColor bg_;
  QList<std::pair<QPointF, QString>> captions_;
};

const QColor kMenuBar(36, 36, 38);
const QColor kPanel(236, 236, 236);

void gauges(const SaveFn& save, VKMColor& colors) {
  Board board(300, 70, kMenuBar);
  board.caption(6, 52, "gauges: bar, pie, ring, mini graph (types 0-3) at 10 / 35 / 60 / 85 %");
  const char* names[] = {"bar", "pie", "ring", "graph"};
  double x = 6;
  for (int type = 1; type <= 4; ++type) {
    for (float value : {10.0f, 35.0f, 60.0f, 85.0f}) {
      // The width of 1 is only a starting value. The step to the next gauge reads the frame back
      // after the type and values are set, so the layout follows whatever width the gauge has by
      // then.
      auto* g = new VKMGaugeview(QRectF(x, 22, 1, 22), &board);
      g->setOuterColor(colors.statusQuarternaryLabelColor());
      // Of the four values only 85 passes 80, so the last gauge of each group shows the alert
      // colour.
      g->setInnerColor(value > 80 ? colors.alertColor() : QColor(10, 132, 255));
      g->setInnerColor2(QColor(255, 159, 10));
      g->setGaugeDefinedType(type);
      if (type == 4) {
        // Turns the four values into the four graph types: 10, 35, 60 and 85 divided by 25 and cut
        // to whole numbers give 0, 1, 2 and 3.
        g->setGraphDefinedType(int(value / 25));
        for (int i = 0; i < 20; ++i) {
          g->setCurrentValue2(float(50 + 40 * std::cos(i * 0.5)));
          // A graph needs a run of samples where the other types need one value. This series
          // swings between about 0.2 and 1.0 times the value, so up to 85 for the last gauge,
          // while the second series stays between 10 and 90.
          g->setCurrentValue(float(value * (0.6 + 0.4 * std::sin(i * 0.7))));
        }
      } else {
        g->setCurrentValue(value);
      }
      x += g->frame().width() + 3;
    }
    // By now x has moved past the whole group, so the name is set 50 points back from there.
    board.caption(x - 50, 8, names[type - 1]);
    x += 8;
  }
  save(&board, "kit-gauges");

  Board row(200, 40, kMenuBar);
  row.caption(6, 4, "a row of 8 core gauges, bars then pies");
  auto* bars = new VKMGaugeViewMultiple(QRectF(6, 16, 1, 22), &row);
  auto* pies = new VKMGaugeViewMultiple(QRectF(70, 16, 1, 22), &row);
  for (auto* r : {bars, pies}) {
    r->setNumberOfGauges(8);
    r->setOuterColor(colors.statusQuarternaryLabelColor());
    r->setInnerColor(QColor(48, 209, 88));
    r->setNumberOfGauges(8);  // a rebuild applies the stored settings
    r->setGaugeDefinedType(r == bars ? 1 : 2);
    // The value comes first and the gauge's index second. The eight gauges get 8, 20 and so on up
    // to 92, so every gauge in the row has a different level.
    for (int i = 0; i < 8; ++i) r->currentValue(float(12 * i + 8), i);
  }
  save(&row, "kit-gauge-row");
}

void progressBars(const SaveFn& save, VKMColor& colors) {
  Board board(260, 110, kPanel);
  board.caption(6, 96, "progress bars: thresholds 0.7 / 0.9 at 40, 75, 95; mini; battery; disk 60 + 20");
  double y = 80;
  for (float value : {40.0f, 75.0f, 95.0f}) {
    auto* bar = new VKMProgressbar(QRectF(6, y, 120, 6), &board);
    bar->setColorObject(&colors);
    bar->setIsProgressHasAlertAndWarningColor(true);
    // The limits are fractions while the progress value is in percent. 40 is below both limits, 75
    // lies between 0.7 and 0.9, and 95 is above both, so the three bars cover the plain, warning
    // and alert cases.
    bar->setWarningValue(0.7f);
    bar->setAlertValue(0.9f);
    bar->setInnerColor(colors.windowProgressbarColor());
    bar->setProgressValue(value);
    y -= 12;
  }
  auto* mini = new VKMMiniProgressbar(QRectF(6, 38, 120, 4), &board);
  mini->setInnerColor(QColor(48, 209, 88));
  mini->setIsProgressHasAlertColor(true);
  mini->setProgressValue(64);
  double x = 140;
  // Besides a low, a half and a full charge, the list holds -1, a value below the range of 0 to
  // 100, to show how the bar draws it.
  for (float charge : {-1.0f, 5.0f, 50.0f, 100.0f}) {
    auto* battery = new VKMBatteryBar(QRectF(x, 60, 20, 10), &board);
    battery->setBorderColor(QColor(90, 90, 90));
    battery->setInnerColor(QColor(48, 209, 88));
    battery->setIsProgressHasAlertColor(true);
    battery->setProgressValue(charge);
    x += 28;
  }
  auto* disk = new VKMProgressbarDisk(QRectF(6, 16, 240, 8), &board);
  disk->setColorObject(&colors);
  disk->setInnerColor(colors.windowProgressbarColor());
  disk->progressPart1(60, 20);
  save(&board, "kit-progress-bars");
}

void menuBarTexts(const SaveFn& save, VKMColor& colors) {
  Board board(240, 60, QColor(246, 246, 246));
  board.caption(6, 44, "menu-bar texts: types 0, 1, 4, 5; double text; three-letter name");
  double x = 6;
  const std::pair<qint64, QString> texts[] = {{0, "42%"}, {1, "2.4 GHz"}, {4, "1.2 MB/s"}, {5, "7%"}};
  for (const auto& [type, text] : texts) {
    auto* label = new VKMMenuBarText(&board);
    label->setFrame(QRectF(x, 12, 30, 16));
    label->setFont(tv::systemFont(tv::fontWeight::Regular, 11));
    label->setTextColor(colors.statusLabelColor());
    label->setTextUnitType(type);
    label->setTextString(text);
    // Read back after the text is set, because the label's width may no longer be the 30 points it
    // started with. At 30 points the next label would begin 34 further on.
    x += label->frame().width() + 4;
  }
  auto* two = new VKMMenuBarDoubleText(QRectF(x, 12, 44, 22), &board);
  auto* up = new tv::TextField;
  auto* down = new tv::TextField;
  // These two fields take the place of those a nib would supply. They are created without a parent
  // and join the view through addSubview, with a frame relative to it.
  for (tv::TextField* f : {up, down}) {
    f->makeLabel();
    f->setTextColor(colors.statusLabelColor());
    two->addSubview(f);
    f->setFrame(QRectF(0, 0, 44, 17));
  }
  two->setTextFieldUp(up);
  two->setTextFieldDown(down);
  // Follows the order of nib loading, where the outlets are connected before awakeFromNib is
  // called. Both fields must therefore be handed over first, and the texts come afterwards.
  two->awakeFromNib();
  two->setTextStringUp("12 KB/s");
  two->setTextStringDown("3.4 MB/s");
  x += 48;
  auto* name = new VKMModuleNameStatusBarView(QRectF(x, 12, 20, 22), &board);
  name->setColorObject(&colors);
  name->setThreeLetterName("cpu");
  name->awakeFromNib();
  save(&board, "kit-menubar-texts");
}

void indicators(const SaveFn& save, VKMColor& colors) {
  Board board(200, 50, kMenuBar);
  board.caption(6, 4, "indicators: modes 0-3 (levels 0.9 / 0.3), circle, square");
  double x = 6;
  struct Look {
    int mode, shape;
  };
  // The first four keep shape 0 and go through the modes 0 to 3. The last two keep mode 2 and
  // change the shape to 1 and 2, so each difference on the sheet has a single cause.
  for (const Look& l : {Look{0, 0}, Look{1, 0}, Look{2, 0}, Look{3, 0}, Look{2, 1}, Look{2, 2}}) {
    auto* v = new VKMMenubarIndicatorsView(QRectF(x, 20, 8, 15), &board);
    v->setIndicatorShape(l.shape);
    v->setUpDownIconColor(colors.statusLabelColor());
    v->setUpArrowColor(QColor(255, 69, 58));
    v->setDownArrowColor(QColor(48, 209, 88));
    v->awakeFromNib();
    // Despite the name, this takes the mode number from 0 to 3 and not just a yes or no.
    v->setIsUsingColoredUPArrow(l.mode);
    v->setIsUsingColoredDOWNArrow(l.mode);
    // The two levels are kept well apart, so that the up and down halves can be told from each
    // other in the modes that use them.
    v->setUploadColorPower(0.9f);
    v->setDownloadColorPower(0.3f);
    x += 20;
  }
  save(&board, "kit-indicators");
}

void overview(const SaveFn& save) {
  Board board(260, 100, QColor(50, 50, 54));
  board.caption(6, 4, "overview tiles: ring at 72 %, two texts, no value");
  double x = 6;
  // The third tile gets a trigram and nothing else, which shows the tile in its state before any
  // value arrives. With a step of 84 the tiles start at 6, 90 and 174, and the last ends at 254 of
  // the board's 260 points.
  for (int kind = 0; kind < 3; ++kind) {
    auto* tile = new VKMGenericOverviewView(&board);
    tile->setFrame(QRectF(x, 16, 80, 80));
    tile->awakeFromNib();
    tile->setModuleTrigram(kind == 0 ? "cpu" : kind == 1 ? "mem" : "net");
    if (kind == 0) {
      tile->setStringValue("72 %");
      tile->setCurrentValue(72);
    } else if (kind == 1) {
      tile->setStringValue("12.1 GB");
      tile->setStringValue2("3.9 GB free");
    }
    x += 84;
  }
  save(&board, "kit-overview");
}

void controls(const SaveFn& save, VKMColor& colors) {
  Board board(420, 200, kPanel);
  board.caption(6, 186, "controls: field, unit and copy labels, button, check box, pop-up, selector, matrix");
  auto* field = new VKMTextField(&board);
  field->setFrame(QRectF(6, 150, 120, 22));
  field->setPlaceholderString("Threshold");
  auto* unit = new VKMTextFieldUnit(QRectF(130, 152, 30, 18), &board);
  unit->setStringValue("°C");
  auto* copy = new VKMTextFieldCopy(&board);
  copy->makeLabel();
  copy->setFrame(QRectF(170, 152, 120, 18));
  copy->setStringValue("192.168.1.20");
  copy->awakeFromNib();
  auto* button = new VKMButton("Open Activity", tv::Button::Type::MomentaryPushIn, &board);
  button->setFrame(QRectF(6, 116, 120, 26));
  // The same class serves as push button and check box; the type passed to the constructor decides
  // which.
  auto* check = new VKMButton("Show graph", tv::Button::Type::Switch, &board);
  check->setFrame(QRectF(140, 118, 120, 20));
  check->setState(1);
  auto* popUp = new VKMPopUpButton(&board);
  popUp->setFrame(QRectF(6, 80, 150, 26));
  popUp->addItemsWithTitles({"Pie chart", "Bar", "Graph"});
  auto* selector = new VKMSelectorButton(&board);
  selector->setFrame(QRectF(170, 80, 150, 26));
  selector->addItemsWithTitles({"All cores"});
  selector->setColorObject(&colors);
  selector->awakeFromNib();
  auto* matrix = new VKMMatrix(QRectF(6, 10, 300, 60), 3, 2, tv::Button::Type::Radio, &board);
  const char* titles[] = {"Whole processor", "Total", "Physical cores", "User", "Logical processors", "System"};
  // Fills the three rows of two from left to right: title 3, "User", goes to row 3 / 2 = 1 and
  // column 3 % 2 = 1. The titles alternate between the columns, so a new one has to be inserted
  // with that in mind.
  for (int i = 0; i < 6; ++i) matrix->cellAtRow(i / 2, i % 2)->setTitle(titles[i]);
  matrix->setCellSize(QSizeF(140, 18));
  matrix->selectCellAtRow(1, 0);
  save(&board, "kit-controls");

  Board scrolling(200, 130, kPanel);
  scrolling.caption(6, 116, "combined scroll view, taller document");
  auto* scroll = new VKMCombinedScrollView(&scrolling);
  // setGeometry is Qt's own call, whose y counts down from the parent's top edge, so the view
  // covers 20 to 110 of the board's 130 points.
  scroll->setGeometry(6, 20, 180, 90);
  // A second board serves as the document. At 240 points it is well over the 90 of the scroll
  // view, so there is something to scroll. Its captions run from 230 for row 1 down to 20 for row
  // 8.
  auto* document = new Board(180, 240, QColor(210, 220, 235));
  for (int i = 0; i < 8; ++i) document->caption(8, 230 - 30 * i, QStringLiteral("row %1").arg(i + 1));
  scroll->setDocumentView(document);
  scroll->scrollViewNeeded(true);
  save(&scrolling, "kit-scroll-view");
}

void colourWell(const SaveFn& save) {
  Board board(300, 60, kPanel);
  board.caption(6, 44, "colour wells: regular, small, translucent, hovered");
  double x = 6;
  for (int i = 0; i < 4; ++i) {
    auto* well = new KPColorWell(QRectF(x, 10, 70, 24), &board);
    well->setSizeType(i == 1 ? 1 : 0);
    well->initcontrol();
    // The third well gets an alpha of 110 out of 255, about 43 percent, to show how translucency
    // is drawn. The others are opaque, with hues 0.08, 0.16 and 0.32.
    well->setColor(i == 2 ? QColor(10, 132, 255, 110) : QColor::fromHsvF(0.08f * float(i + 1), 0.8f, 0.9f));
    if (i == 3) well->mouseEntered(KPColorWell::Area::Swatch);
    x += 74;
  }
  save(&board, "kit-colour-well");

  KPColorWell owner(QRectF(0, 0, 70, 24));
  owner.initcontrol();
  // The well is never shown; calling its mouse-up handler directly stands for the click that opens
  // the preset grid. If no grid results, the sheet is left out. The well stays in scope until the
  // grid has been saved.
  owner.handleMouseUpInColorRect();
  if (KPColorGridView* grid = owner.colorGridView()) {
    // The grid itself is asked where the area lies, so the press still hits it if the size or
    // spacing of the areas changes.
    grid->mouseDown(grid->frameForColorAreaAtColumn(2, 1).center());
    save(grid, "kit-colour-grid");
  }
}

}  // namespace

// The views keep using the colour object passed in here, so it has to outlive each of these calls.
// The sheets do not depend on one another and can be reordered.
void renderKitViews(const SaveFn& save, VKMColor& colors) {
  gauges(save, colors);
  progressBars(save, colors);
  menuBarTexts(save, colors);
  indicators(save, colors);
  overview(save);
  controls(save, colors);
  colourWell(save);
}
