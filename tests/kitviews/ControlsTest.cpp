#include "common/kit/VKMButton.h"
#include "common/kit/VKMColor.h"
#include "common/kit/VKMPaneFit.h"
#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMCombinedScrollView.h"
#include "common/kit/VKMMatrix.h"
#include "common/kit/VKMPopUpButton.h"
#include "common/kit/VKMSelectorButton.h"
#include "common/kit/VKMTextField.h"
#include "common/kit/VKMTextFieldCopy.h"
#include "common/kit/VKMTextFieldUnit.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/Matrix.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/TextField.h"
#include "platform/gui/WheelScrolls.h"
#include "tests/support/PaneFit.h"
#include "tests/kitviews/KitViewsSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

namespace {

// Creates a control of the test bundle by class name, as a nib of that bundle would.
template <class T>
std::unique_ptr<T> make(const char* className) {
  static tv::Bundle* bundle = [] {
    tv::Bundle* b = tv::Bundle::bundleWithPath(QStringLiteral(TV_KITVIEWS_CONTROLS_BUNDLE));
    return b && b->load() ? b : nullptr;
  }();
  if (!bundle) return nullptr;
  return std::unique_ptr<T>(qobject_cast<T*>(tv::ClassRegistry::create(QString::fromLatin1(className))));
}

}  // namespace

TEST(Controls, TextFieldLocalisesTextAndANonEmptyPlaceholder) {
  struct Case {
    QString text, placeholder, expectedText, expectedPlaceholder;
  };
  const Case cases[] = {
      {"Celsius", "Enter a value", "Celsius (degrees)", "Type a value"},
      {"Not in the table", "", "Not in the table", ""},
      {"", "Show", "", "Display"},
  };
  for (const Case& c : cases) {
    auto field = make<VKMTextField>("VKMTextFieldKVT");
    ASSERT_NE(field, nullptr);
    field->setStringValue(c.text);
    field->setPlaceholderString(c.placeholder);
    field->awakeFromNib();
    EXPECT_EQ(field->stringValue(), c.expectedText);
    EXPECT_EQ(field->placeholderString(), c.expectedPlaceholder);
  }
  VKMTextField frameworkOwn;  // the framework's own class: its bundle has no such table
  frameworkOwn.setStringValue("Celsius");
  frameworkOwn.awakeFromNib();
  EXPECT_EQ(frameworkOwn.stringValue(), "Celsius");
}

TEST(Controls, ButtonPopUpAndMatrixLocaliseTheirTitles) {
  auto button = make<VKMButton>("VKMButtonKVT");
  ASSERT_NE(button, nullptr);
  button->setTitle("Show");
  button->awakeFromNib();
  EXPECT_EQ(button->title(), "Display");

  auto popUp = make<VKMPopUpButton>("VKMPopUpButtonKVT");
  ASSERT_NE(popUp, nullptr);
  popUp->addItemsWithTitles({"Bar", "Pie chart", "Graph"});
  popUp->awakeFromNib();
  EXPECT_EQ(popUp->itemTitles(), (QStringList{"Bar gauge", "Pie gauge", "Graph"}));

  auto matrix = make<VKMMatrix>("VKMMatrixKVT");
  ASSERT_NE(matrix, nullptr);
  matrix->setFrame(QRectF(0, 0, 300, 60));
  matrix->renewRows(2, 2);
  const char* titles[2][2] = {{"First", "Second"}, {"Second", "First"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) matrix->cellAtRow(r, c)->setTitle(titles[r][c]);
  matrix->awakeFromNib();
  EXPECT_EQ(matrix->cellAtRow(0, 0)->title(), "First choice");
  EXPECT_EQ(matrix->cellAtRow(1, 0)->title(), "Second choice");
  EXPECT_EQ(matrix->cellAtRow(0, 1)->title(), "Second") << "only the first column";
  EXPECT_EQ(matrix->cellAtRow(1, 1)->title(), "First");
  EXPECT_EQ(matrix->cellAtRow(2, 0), nullptr);
  // Row 0 is at the top; a radio matrix keeps one cell on.
  EXPECT_GT(matrix->cellAtRow(0, 0)->frame().y(), matrix->cellAtRow(1, 0)->frame().y());
  matrix->selectCellAtRow(1, 0);
  matrix->selectCellAtRow(0, 1);
  EXPECT_EQ(matrix->selectedRow(), 0);
  EXPECT_EQ(matrix->selectedColumn(), 1);
  EXPECT_FALSE(matrix->cellAtRow(1, 0)->isChecked());
}

TEST(Controls, AMatrixActsOnUserClicksOnlyAndCanSelectNoCell) {
  tv::Matrix matrix(QRectF(0, 0, 150, 40), 2, 1);
  matrix.setCellSize(QSizeF(150, 18));
  matrix.show();
  int actions = 0, changes = 0;
  QObject::connect(&matrix, &tv::Matrix::activated, [&] { ++actions; });
  QObject::connect(&matrix, &tv::Matrix::selectionChanged, [&] { ++changes; });
  matrix.selectCellAtRow(1, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(actions, 0) << "a selection made in code sends no action";
  // A radio matrix can still show no cell selected.
  matrix.deselectAllCells();
  EXPECT_EQ(matrix.selectedRow(), -1);
  EXPECT_FALSE(matrix.cellAtRow(0, 0)->isChecked() || matrix.cellAtRow(1, 0)->isChecked());
  // A click does, and the cells stay exclusive afterwards.
  QTest::mouseClick(matrix.cellAtRow(0, 0), Qt::LeftButton, {}, QPoint(8, 9));
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(matrix.selectedRow(), 0);
  matrix.selectCellAtRow(1, 0);
  EXPECT_FALSE(matrix.cellAtRow(0, 0)->isChecked());
}

// Showing a stored value in a radio matrix: the cell with its tag alone, or
// no cell for a value none stands for, whichever cell was on before.
TEST(Controls, SelectingOnlyTheCellWithATagTurnsTheOthersOff) {
  const struct {
    int before;  // row on first, -1 none
    qint64 tag;
    int after;
  } cases[] = {{0, 2, 1}, {1, 2, 1}, {1, 5, 0}, {0, 7, -1}, {1, 7, -1}, {-1, 7, -1}, {-1, 2, 1}};
  for (const auto& c : cases) {
    tv::Matrix matrix(QRectF(0, 0, 150, 40), 2, 1);
    vkm::setCellTag(matrix.cellAtRow(0, 0), 5);
    vkm::setCellTag(matrix.cellAtRow(1, 0), 2);
    if (c.before >= 0) matrix.selectCellAtRow(c.before, 0);
    vkm::selectOnlyCellWithTag(&matrix, c.tag);
    EXPECT_EQ(matrix.selectedRow(), c.after) << c.before << " then tag " << c.tag;
    EXPECT_EQ(matrix.cellAtRow(0, 0)->isChecked(), c.after == 0) << c.before << " then tag " << c.tag;
    EXPECT_EQ(matrix.cellAtRow(1, 0)->isChecked(), c.after == 1) << c.before << " then tag " << c.tag;
  }
  vkm::selectOnlyCellWithTag(nullptr, 1);  // no matrix: nothing to do
}

TEST(Controls, CopyFieldCopiesOnItsMenuAndIgnoresPlainClicks) {
  auto field = make<VKMTextFieldCopy>("VKMTextFieldCopyKVT");
  ASSERT_NE(field, nullptr);
  field->setStringValue("Celsius");
  field->awakeFromNib();
  EXPECT_EQ(field->stringValue(), "Celsius") << "its own text is not localised";
  ASSERT_NE(field->menuCopy(), nullptr);
  ASSERT_EQ(field->menuCopy()->numberOfItems(), 1);
  EXPECT_EQ(field->menuCopy()->itemAtIndex(0)->title(), "Copy text");
  EXPECT_EQ(field->menuCopy()->itemAtIndex(0)->keyEquivalent(), "");

  QGuiApplication::clipboard()->setText("before");
  field->menuCopy()->itemAtIndex(0)->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Celsius");

  field->setFrame(QRectF(0, 0, 120, 20));
  field->mouseDown(Qt::NoModifier, QPointF(10, 10));
  EXPECT_EQ(field->lastMenuPoint(), QPointF()) << "a plain click does nothing";
  field->mouseDown(Qt::ControlModifier, QPointF(10, 10));
  EXPECT_EQ(field->lastMenuPoint(), field->mouseLocation() + QPointF(5, 5)) << "Control-click opens the menu";
}

TEST(Controls, UnitLabelHasNoChrome) {
  VKMTextFieldUnit unit(QRectF(0, 0, 40, 14));
  EXPECT_FALSE(unit.isEditable());
  EXPECT_FALSE(unit.isBordered());
  EXPECT_FALSE(unit.isBezeled());
  EXPECT_FALSE(unit.drawsBackground());
  unit.setStringValue("°C");
  EXPECT_FALSE(kv::painted(kv::pixelAt(kv::render(&unit), 38, 1))) << "no background";
}

// A label too narrow for its text cuts it with an ellipsis where its mode
// truncates and draws nothing past its inset; a clipping label runs to the edge.
TEST(Controls, LabelTruncatesByItsLineBreakMode) {
  using Mode = tv::TextField::LineBreakMode;
  const QString text = QStringLiteral("Backup Drive of the Whole Family 2023");
  const QChar ellipsis(0x2026);
  // The rightmost inked column of a rendering, -1 when nothing is drawn.
  const auto lastInk = [](const QImage& image) {
    for (int x = image.width() - 1; x >= 0; --x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y).alpha() > 60) return x;
    return -1;
  };
  struct Case {
    Mode mode;
    bool (*shape)(const QString& shown, const QString& text);
  };
  const Case cases[] = {
      {Mode::Clipping, [](const QString& s, const QString& t) { return s == t; }},
      {Mode::TruncatingTail,
       [](const QString& s, const QString& t) { return s.endsWith(QChar(0x2026)) && t.startsWith(s.chopped(1)); }},
      {Mode::TruncatingHead,
       [](const QString& s, const QString& t) { return s.startsWith(QChar(0x2026)) && t.endsWith(s.mid(1)); }},
      {Mode::TruncatingMiddle,
       [](const QString& s, const QString& t) {
         const qsizetype cut = s.indexOf(QChar(0x2026));
         return cut > 0 && cut < s.size() - 1 && t.startsWith(s.left(cut)) && t.endsWith(s.mid(cut + 1));
       }},
  };
  for (const Case& c : cases) {
    VKMTextFieldUnit label(QRectF(0, 0, 100, 16));
    label.setTextColor(Qt::black);
    label.setLineBreakMode(c.mode);
    label.setStringValue(text);
    const QString shown = label.displayedString();
    EXPECT_TRUE(c.shape(shown, text)) << qPrintable(shown);
    EXPECT_EQ(label.stringValue(), text) << "the value keeps the whole text";
    const int ink = lastInk(kv::render(&label));
    if (c.mode == Mode::Clipping) {
      EXPECT_GE(ink, 96) << "clipped text runs to the inset";
    } else {
      EXPECT_LE(QFontMetricsF(label.font(), &label).horizontalAdvance(shown), 96.0);
      EXPECT_LE(ink, 98) << int(c.mode);
    }
    // Wide enough again, or a short text: the whole text, no ellipsis.
    label.resize(600, 16);
    EXPECT_EQ(label.displayedString(), text);
    label.resize(100, 16);
    label.setStringValue(QStringLiteral("Data"));
    EXPECT_EQ(label.displayedString(), QStringLiteral("Data"));
    // A bigger font cuts again.
    label.setStringValue(text.left(14));
    const bool fitted = label.displayedString() == text.left(14);
    QFont big = label.font();
    big.setPixelSize(30);
    label.setFont(big);
    if (c.mode != Mode::Clipping && fitted) {
      EXPECT_TRUE(label.displayedString().contains(ellipsis));
    }
  }
}

// A pane whose titles need more room than their frames give: the controls
// grow, what stands to their right moves along in every row (columns stay
// aligned), and the pane widens; a pane that fits is left alone.
TEST(PaneFit, ControlsGrowAndTheirColumnsMoveAlong) {
  tv::View pane;
  pane.resize(300, 100);
  auto* caption = tv::TextField::labelWithString(QStringLiteral("Indicators of activity:"), &pane);
  caption->setFrame(QRectF(10, 70, 40, 18));
  auto* style = new tv::PopUpButton(&pane);
  style->addItems({QStringLiteral("Short"), QStringLiteral("A much longer item title")});
  style->setFrame(QRectF(60, 68, 60, 22));
  auto* graph = new tv::Button(QStringLiteral("Show graph in panels"), tv::Button::Type::Switch, &pane);
  graph->setFrame(QRectF(140, 70, 60, 18));
  auto* unit = new tv::PopUpButton(&pane);
  unit->addItem(QStringLiteral("B"));
  unit->setFrame(QRectF(60, 38, 100, 22));
  auto* modes = new tv::Matrix(QRectF(10, 4, 80, 18), 1, 2, tv::Button::Type::Radio, &pane);
  modes->setCellSize(QSizeF(38, 18));
  modes->cellAtRow(0, 0)->setTitle(QStringLiteral("Coloured by activity"));
  modes->cellAtRow(0, 1)->setTitle(QStringLiteral("Plain"));

  pane.ensurePolished();
  vkm::pane::fitToContents(&pane);
  tvtest::expectPaneFits(&pane, "fitted");
  const auto x = [](QWidget* w) { return tv::View::frameOf(w).x(); };
  const auto right = [](QWidget* w) { return tv::View::frameOf(w).right(); };
  // The second column moved as one; the check box keeps clear of the pop-up.
  EXPECT_GT(x(style), 60);
  EXPECT_EQ(x(unit), x(style));
  EXPECT_GE(x(graph), right(style) + 6);
  EXPECT_EQ(tv::View::frameOf(graph).y(), 70);  // rows stay where they were
  EXPECT_GE(pane.width(), right(graph) + 8);
  // Each cell of the matrix got the widest cell's room.
  EXPECT_GE(modes->cellSize().width() + 0.5, vkm::pane::requiredWidth(modes->cellAtRow(0, 0)));
  EXPECT_GE(tv::View::frameOf(modes->cellAtRow(0, 1)).x(), modes->cellSize().width());

  // Fitted once, a pane stays as it is; so does one that fitted from the start.
  const QRectF before = tv::View::frameOf(graph);
  const int width = pane.width();
  vkm::pane::fitToContents(&pane);
  EXPECT_EQ(tv::View::frameOf(graph), before);
  EXPECT_EQ(pane.width(), width);
  tv::View roomy;
  roomy.resize(400, 40);
  auto* box = new tv::Button(QStringLiteral("On"), tv::Button::Type::Switch, &roomy);
  box->setFrame(QRectF(20, 10, 200, 18));
  vkm::pane::fitToContents(&roomy);
  EXPECT_EQ(tv::View::frameOf(box), QRectF(20, 10, 200, 18));
  EXPECT_EQ(roomy.width(), 400);

  // A bigger font (a desktop at 1.25x) fits again, wider.
  QFont big = pane.font();
  big.setPointSizeF(big.pointSizeF() > 0 ? big.pointSizeF() * 1.25 : 12.5);
  pane.setFont(big);
  vkm::pane::fitToContents(&pane);
  tvtest::expectPaneFits(&pane, "1.25x");
  EXPECT_GT(pane.width(), width);
}

TEST(Controls, SelectorButtonArrowIsFainterWhileHighlighted) {
  VKMColor colors;
  colors.setWindowTitleLabelColor(QColor(20, 20, 20, 230));
  VKMSelectorButton selector;
  selector.setColorObject(&colors);
  selector.awakeFromNib();
  EXPECT_EQ(selector.colorArrow(), QColor(20, 20, 20, 230));
  colors.setWindowTitleLabelColor(QColor(250, 250, 250));
  EXPECT_EQ(selector.colorArrow(), QColor(250, 250, 250)) << "bound to the colour object";
  EXPECT_DOUBLE_EQ(selector.arrowAlpha(), 1.0);
  selector.setHighlighted(true);
  EXPECT_NEAR(selector.arrowAlpha(), 0.8, 1e-6);
}

namespace {
struct Scrolling {
  QWidget window;
  VKMCombinedScrollView* scroll = new VKMCombinedScrollView(&window);
  QWidget* document = new QWidget;
  Scrolling(int documentHeight) {
    window.resize(300, 200);
    scroll->setGeometry(0, 0, 300, 200);
    document->resize(300, documentHeight);
    scroll->setDocumentView(document);
    window.show();
  }
};

class WheelCatcher : public QWidget {
 public:
  using QWidget::QWidget;
  int wheels = 0;

 protected:
  void wheelEvent(QWheelEvent* e) override {
    ++wheels;
    e->accept();
  }
};
}  // namespace

TEST(Controls, ScrollViewScrollsOnlyWhileTheHeightsDiffer) {
  struct Case {
    int documentHeight;
    bool scrolling;
  };
  for (const Case& c : {Case{500, true}, Case{120, true}, Case{200, false}}) {
    Scrolling s(c.documentHeight);
    s.scroll->boundsDidChange(s.scroll);
    EXPECT_EQ(s.scroll->bouncingEnabled(), c.scrolling) << c.documentHeight;
    EXPECT_EQ(s.scroll->verticalScrollBar()->value(), 0) << "at the top";
    EXPECT_EQ(s.document->width(), s.scroll->viewport()->width()) << "pinned to both sides";
  }
  Scrolling s(500);
  s.scroll->boundsDidChange(s.scroll);
  ASSERT_TRUE(s.scroll->bouncingEnabled());
  s.scroll->verticalScrollBar()->setValue(100);
  s.document->resize(300, 200);          // the document now fits
  s.scroll->boundsDidChange(&s.window);  // another sender's frame change is not ours
  s.scroll->boundsDidChange2(s.scroll);  // nor is another object's window resize
  EXPECT_TRUE(s.scroll->bouncingEnabled());
  s.scroll->boundsDidChange2(&s.window);  // back to the top, scrolling off
  EXPECT_FALSE(s.scroll->bouncingEnabled());
  EXPECT_EQ(s.scroll->verticalScrollBar()->value(), 0);
}

TEST(Controls, WheelGoesToTheEnclosingViewWhileScrollingIsOff) {
  WheelCatcher outer;
  outer.resize(300, 200);
  auto* scroll = new VKMCombinedScrollView(&outer);
  scroll->setGeometry(0, 0, 300, 200);
  auto* document = new QWidget;
  document->resize(300, 200);
  scroll->setDocumentView(document);
  outer.show();
  scroll->boundsDidChange(scroll);
  ASSERT_FALSE(scroll->bouncingEnabled());
  QWheelEvent wheel(QPointF(10, 10), outer.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scroll->viewport(), &wheel);
  EXPECT_EQ(outer.wheels, 1);
}

// The combined window as tall as the screen: the wheel over a panel that has
// nothing to scroll (inside a plain view, or inside another scroll view that
// has nothing to scroll either) scrolls the window's own scroll view, and
// once that one is at its end goes on to what encloses it.
TEST(Controls, WheelGoesUpUntilAViewScrolls) {
  for (const bool middleScrolls : {false, true}) {
    SCOPED_TRACE(middleScrolls ? "inside a scroll view with nothing to scroll" : "inside a plain view");
    WheelCatcher window;
    window.resize(300, 200);
    auto* outer = new VKMCombinedScrollView(&window);
    outer->setGeometry(0, 0, 300, 200);
    auto* page = new QWidget;
    page->resize(300, 600);
    outer->setDocumentView(page);
    QWidget* middle = nullptr;
    VKMCombinedScrollView* middleScroll = nullptr;
    if (middleScrolls) {
      middleScroll = new VKMCombinedScrollView(page);
      middleScroll->setGeometry(0, 0, 300, 200);
      auto* middleDocument = new QWidget;
      middleDocument->resize(300, 200);
      middleScroll->setDocumentView(middleDocument);
      middle = middleDocument;
    } else {
      middle = new QWidget(page);
      middle->setGeometry(0, 0, 300, 200);
    }
    auto* inner = new VKMCombinedScrollView(middle);
    inner->setGeometry(0, 0, 300, 200);
    auto* panel = new QWidget;
    panel->resize(300, 200);
    inner->setDocumentView(panel);
    window.show();
    for (VKMCombinedScrollView* v : {outer, middleScroll, inner})
      if (v) v->boundsDidChange(v);
    ASSERT_TRUE(outer->bouncingEnabled());
    ASSERT_FALSE(inner->bouncingEnabled());
    if (middleScroll) {
      ASSERT_FALSE(middleScroll->bouncingEnabled());
    }

    const auto wheelOverThePanel = [&] {
      const QPointF global = inner->viewport()->mapToGlobal(QPointF(20, 20));
      QWheelEvent wheel(QPointF(20, 20), global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(inner->viewport(), &wheel);
    };
    QScrollBar* bar = outer->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    wheelOverThePanel();
    EXPECT_GT(bar->value(), 0) << "the window's scroll view moved";
    EXPECT_EQ(window.wheels, 0) << "and took the wheel";
    bar->setValue(bar->maximum());
    wheelOverThePanel();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(window.wheels, 1) << "at its end the wheel goes on up";
  }
}

namespace {
// A page of settings in a scroll view (the panels' own, or a plain one as the
// preferences have), or straight in its window as a panel shown alone: a
// pop-up, a slider, a spin box and a field.
enum class Around { PanelsView, PlainView, Nothing };
struct ControlsPage {
  // A document of 0 height fits the view: nothing to scroll.
  explicit ControlsPage(Around around, int documentHeight = 430) {
    // As every program's start-up does.
    tv::WheelScrolls::install();
    window.resize(300, 280);
    if (around == Around::PanelsView) {
      auto* view = new VKMCombinedScrollView(&window);
      scroll = view;
      view->setDocumentView(document);
    } else if (around == Around::PlainView) {
      // As the preferences have them: no frame, no scroller across.
      auto* plain = new QScrollArea(&window);
      scroll = plain;
      plain->setFrameShape(QFrame::NoFrame);
      plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      plain->setWidget(document);
    } else {
      document->setParent(&window);
    }
    if (scroll) scroll->setGeometry(0, 0, 300, 280);
    popup->addItemsWithTitles({QStringLiteral("Automatic"), QStringLiteral("eth0"), QStringLiteral("ifb0")});
    slider->setRange(0, 100);
    spin->setRange(0, 100);
    slider->setValue(50);
    spin->setValue(50);
    field->setStringValue(QStringLiteral("text"));
    // Seen whether the view is at its top or at its end.
    int y = 155;
    for (QWidget* w : controls()) {
      w->setGeometry(20, y, 200, 26);
      y += 30;
    }
    window.show();
    const QSize viewport = scroll ? scroll->viewport()->size() : window.size();
    document->resize(viewport.width(), documentHeight > 0 ? documentHeight : viewport.height());
    if (auto* view = qobject_cast<VKMCombinedScrollView*>(scroll)) view->boundsDidChange(view);
    window.activateWindow();
  }
  QList<QWidget*> controls() const { return {popup, slider, spin, field}; }
  // What each control holds: the wheel must leave it or change it.
  QString valueOf(const QWidget* w) const {
    if (w == popup) return popup->currentText();
    if (w == slider) return QString::number(slider->value());
    if (w == spin) return QString::number(spin->value());
    return field->stringValue();
  }
  // A wheel turned down over the middle of `w`, delivered as the window
  // system's are: to the widget under the pointer, then up until taken.
  void wheelOver(QWidget* w) {
    ASSERT_EQ(w->window(), &window);
    ASSERT_TRUE(tvtest::wheelNotchOver(w));
  }
  int scrolled() const { return scroll ? scroll->verticalScrollBar()->value() : 0; }
  // The controls that take the wheel once picked.
  QList<QWidget*> wheelControls() const { return {popup, slider, spin}; }
  // A click that picks `w` and leaves its value: on the slider's knob, and
  // the pop-up's list it opens closed again, as the user would.
  void click(QWidget* w) {
    const QPoint at = w == slider ? QPoint(100, 13) : w == spin ? QPoint(20, 13) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    popup->hidePopup();
  }

  QWidget window;
  QAbstractScrollArea* scroll = nullptr;
  QWidget* document = new QWidget;
  tv::PopUpButton* popup = new tv::PopUpButton(document);
  QSlider* slider = new QSlider(Qt::Horizontal, document);
  QSpinBox* spin = new QSpinBox(document);
  tv::TextField* field = new tv::TextField(document);
};
}  // namespace

// The wheel over a pop-up, a slider, a spin box or a field in a view that can
// scroll scrolls the view and leaves the value, and focuses nothing; at the
// view's end it still changes nothing.
TEST(Controls, WheelOverAControlScrollsTheViewAndLeavesTheChoice) {
  for (const bool combinedView : {true, false}) {
    SCOPED_TRACE(combinedView ? "a panel's scroll view" : "a plain scroll view");
    ControlsPage page(combinedView ? Around::PanelsView : Around::PlainView);
    ASSERT_GT(page.scroll->verticalScrollBar()->maximum(), 0);
    for (QWidget* control : page.controls()) {
      SCOPED_TRACE(control->metaObject()->className());
      page.scroll->verticalScrollBar()->setValue(0);
      const QString before = page.valueOf(control);
      page.wheelOver(control);
      EXPECT_GT(page.scrolled(), 0) << "the view scrolled";
      EXPECT_EQ(page.valueOf(control), before);
      EXPECT_FALSE(control->hasFocus());
      page.scroll->verticalScrollBar()->setValue(page.scroll->verticalScrollBar()->maximum());
      page.wheelOver(control);
      EXPECT_EQ(page.valueOf(control), before) << "at the view's end";
    }
  }
}

// A control the user clicked takes the wheel; one reached with Tab, or
// focused again when its window comes back, does not.
TEST(Controls, OnlyAControlFocusedByAClickTakesTheWheel) {
  ControlsPage page(Around::PanelsView);
  ASSERT_TRUE(tvtest::waitFor([&] { return page.window.isActiveWindow(); }));
  for (QWidget* control : page.wheelControls()) {
    SCOPED_TRACE(control->metaObject()->className());
    page.click(control);
    ASSERT_TRUE(control->hasFocus());
    QString before = page.valueOf(control);
    page.wheelOver(control);
    EXPECT_NE(page.valueOf(control), before) << "clicked: the wheel changes the value";
    EXPECT_EQ(page.scrolled(), 0) << "and does not scroll";

    page.field->setFocus(Qt::MouseFocusReason);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    before = page.valueOf(control);
    page.wheelOver(control);
    EXPECT_EQ(page.valueOf(control), before) << "reached with Tab";
    EXPECT_GT(page.scrolled(), 0);
    page.scroll->verticalScrollBar()->setValue(0);

    // A click on it, focused already, picks it all the same.
    page.click(control);
    before = page.valueOf(control);
    page.wheelOver(control);
    EXPECT_NE(page.valueOf(control), before) << "reached with Tab, then clicked";
    EXPECT_EQ(page.scrolled(), 0);
  }
  // The clicked pop-up's window goes and comes back: the focus returns, not the click.
  page.click(page.popup);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(tvtest::waitFor([&] { return other.isActiveWindow(); }));
  page.window.activateWindow();
  ASSERT_TRUE(tvtest::waitFor([&] { return page.popup->hasFocus(); }));
  const QString before = page.valueOf(page.popup);
  page.wheelOver(page.popup);
  EXPECT_EQ(page.valueOf(page.popup), before);
}

// Where nothing around a control scrolls (a panel that fits its view, a view
// that scrolls across only, a panel shown alone) the wheel still changes
// nothing: one notch over a pop-up would switch what the panel shows. A click
// picks the control, and then it takes the wheel.
// A slider the user picked moves one step per wheel notch, as an arrow key
// moves it: on the update interval's 1 to 10 s every second is reached (Qt
// moved three steps a notch, from 2 s to 5 s). A finer wheel's turns add up
// to notches; one turned back starts its count again.
TEST(Controls, APickedSliderMovesOneStepPerNotch) {
  tv::WheelScrolls::install();  // as every program's start-up does
  QWidget window;
  window.resize(300, 60);
  auto* slider = new QSlider(Qt::Horizontal, &window);
  slider->setGeometry(20, 20, 220, 26);
  slider->setRange(1, 10);
  slider->setValue(2);
  slider->setTracking(false);  // as the preferences' sliders
  QList<int> changes;
  QObject::connect(slider, &QSlider::valueChanged, slider, [&](int v) { changes << v; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(tvtest::waitFor([&] { return window.isActiveWindow(); }));
  slider->clearFocus();  // the window's showing focused it: that picks nothing
  slider->setFocus(Qt::MouseFocusReason);  // a click picked it
  ASSERT_TRUE(tv::WheelScrolls::takesWheel(slider));
  const auto turn = [&](std::initializer_list<int> deltas) {
    QList<int> seen;
    for (int delta : deltas) {
      tvtest::wheelNotchOver(slider, delta);
      seen << slider->value();
    }
    return seen;
  };
  EXPECT_EQ(turn({120, 120, 120, 120, 120, 120, 120, 120, 120}), QList<int>({3, 4, 5, 6, 7, 8, 9, 10, 10}));
  EXPECT_EQ(turn({-120, -120}), QList<int>({9, 8}));
  QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_EQ(slider->value(), 7) << "an arrow key: the same step";
  EXPECT_EQ(turn({-40, -40, -40, -60, 30, 30, -60}), QList<int>({7, 7, 6, 6, 6, 6, 6}));
  EXPECT_EQ(turn({60, 60}), QList<int>({6, 7}));
  EXPECT_EQ(changes, QList<int>({3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 7})) << "each step told once";
}

TEST(Controls, WithNothingToScrollOnlyAClickedControlTakesTheWheel) {
  const struct {
    const char* name;
    Around around;
    int wider;  // the document's width beyond the view's
  } cases[] = {{"a panel's scroll view", Around::PanelsView, 0},
               {"a plain scroll view", Around::PlainView, 0},
               {"a plain scroll view that scrolls across only", Around::PlainView, 100},
               {"no scroll view", Around::Nothing, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlsPage page(c.around, 0);
    page.document->resize(page.document->width() + c.wider, page.document->height());
    ASSERT_TRUE(tvtest::waitFor([&] { return page.window.isActiveWindow(); }));  // so focus shows
    if (page.scroll) {
      ASSERT_EQ(page.scroll->verticalScrollBar()->maximum(), 0);
      ASSERT_EQ(page.scroll->horizontalScrollBar()->maximum(), c.wider);
    }
    for (QWidget* control : page.wheelControls()) {
      SCOPED_TRACE(control->metaObject()->className());
      QString before = page.valueOf(control);
      // The window's first control may have the focus from the window's showing.
      const QWidget* focused = QApplication::focusWidget();
      page.wheelOver(control);
      EXPECT_EQ(page.valueOf(control), before);
      EXPECT_EQ(QApplication::focusWidget(), focused) << "the wheel moves no focus";
      page.click(control);
      ASSERT_TRUE(control->hasFocus());
      before = page.valueOf(control);
      page.wheelOver(control);
      EXPECT_NE(page.valueOf(control), before) << "clicked";
    }
  }
}

TEST(Controls, ClipViewRefusesScrollingDuringALiveResize) {
  Scrolling s(500);
  s.scroll->boundsDidChange(s.scroll);
  ASSERT_TRUE(s.scroll->bouncingEnabled());
  s.scroll->clipView()->scrollToPoint(QPointF(0, 50));
  EXPECT_EQ(s.scroll->verticalScrollBar()->value(), 50);
  s.window.resize(320, 220);  // the user drags the window's edge
  ASSERT_TRUE(s.scroll->clipView()->inLiveResize());
  s.scroll->clipView()->scrollToPoint(QPointF(0, 120));
  EXPECT_EQ(s.scroll->verticalScrollBar()->value(), 50);
  ASSERT_TRUE(tvtest::waitFor([&] { return !s.scroll->clipView()->inLiveResize(); }));
  s.scroll->clipView()->scrollToPoint(QPointF(0, 120));
  EXPECT_EQ(s.scroll->verticalScrollBar()->value(), 120);
}

TEST(Controls, ScrollerKnobIsLightOrDarkAsTheCallerChooses) {
  // The knob's colour, rendered over a mid-grey window, at the top of the bar.
  auto knobLightness = [](qint64 style) {
    Scrolling s(600);
    s.window.setStyleSheet(QStringLiteral("background: rgb(128, 128, 128);"));
    s.scroll->setScrollerKnobStyle(style);
    s.scroll->boundsDidChange(s.scroll);
    QApplication::processEvents();
    const QImage image = s.window.grab().toImage();
    const QScrollBar* bar = s.scroll->verticalScrollBar();
    const QPoint knob = bar->mapTo(&s.window, QPoint(bar->width() / 2, 12));
    return qGray(image.pixel(knob));
  };
  EXPECT_GT(knobLightness(VKMCombinedScrollView::KnobLight), 160);
  EXPECT_LT(knobLightness(VKMCombinedScrollView::KnobDark), 96);
  VKMCombinedScrollView view;
  view.setScrollerKnobStyle(7);
  EXPECT_EQ(view.scrollerKnobStyle(), VKMCombinedScrollView::KnobDefault);
}

TEST(ControlTags, PopUpAndMatrixSelectionsRoundTripByTag) {
  tv::PopUpButton popup;
  EXPECT_EQ(vkm::selectedTag(&popup), 0);  // nothing to select yet
  vkm::addTaggedItems(&popup, {{QStringLiteral("10%"), 10}, {QStringLiteral("50%"), 50}, {QStringLiteral("90%"), 90}});
  popup.setItemData(2, QStringLiteral("ninety"), Qt::ToolTipRole);
  for (const qint64 tag : {90, 10, 50}) {
    EXPECT_TRUE(vkm::selectItemWithTag(&popup, tag));
    EXPECT_EQ(vkm::selectedTag(&popup), tag);
  }
  EXPECT_FALSE(vkm::selectItemWithTag(&popup, 70));
  EXPECT_EQ(vkm::selectedTag(&popup), 50);
  EXPECT_EQ(vkm::itemToolTip(&popup, 2), QStringLiteral("ninety"));
  EXPECT_EQ(vkm::itemToolTip(&popup, -1), QString());

  // Two columns, tags not in cell order: the selected cell is found wherever it is.
  tv::Matrix matrix(QRectF(0, 0, 200, 40), 2, 2);
  const qint64 tags[] = {3, 1, 0, 2};
  for (int i = 0; i < 4; ++i) vkm::setCellTag(matrix.cells()[i], tags[i]);
  EXPECT_EQ(vkm::selectedCellTag(&matrix), 0);
  for (const qint64 tag : {2, 1, 3, 0}) {
    EXPECT_TRUE(vkm::selectCellWithTag(&matrix, tag));
    EXPECT_EQ(vkm::selectedCellTag(&matrix), tag);
    EXPECT_TRUE(vkm::isCellWithTagSelected(&matrix, tag));
  }
  EXPECT_FALSE(vkm::isCellWithTagSelected(&matrix, 2));
  EXPECT_FALSE(vkm::selectCellWithTag(&matrix, 7));
  EXPECT_TRUE(vkm::isCellWithTagSelected(&matrix, 0));
  EXPECT_EQ(vkm::selectedTag(nullptr), 0);
  EXPECT_EQ(vkm::selectedCellTag(nullptr), 0);
}
