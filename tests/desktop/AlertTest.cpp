// Alerts as a user sees them: the application's news carries its icon, a
// warning the warning sign; an alert shown without waiting leaves the
// application running and goes when answered.
#include "platform/desktop/Alert.h"
#include "tests/support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <optional>
#include <utility>
#include <vector>

namespace {

QMessageBox* shownBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// How many pixels of the box are the icon's pure red.
int redPixels(QWidget* box) {
  const QImage image = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == qRgb(255, 0, 0);
  return count;
}

}  // namespace

TEST(Alerts, TheApplicationsNewsCarriesItsIconAndAWarningDoesNot) {
  tv::AlertPresenter::setRecording(false);
  const QIcon before = QGuiApplication::windowIcon();
  QPixmap red(64, 64);
  red.fill(Qt::red);
  QGuiApplication::setWindowIcon(QIcon(red));
  for (const auto icon : {tv::Alert::Icon::Application, tv::Alert::Icon::Warning}) {
    const bool application = icon == tv::Alert::Icon::Application;
    SCOPED_TRACE(application ? "application" : "warning");
    tv::Alert alert{"Tally Vane will restart", "With the new configuration.", {"OK", "Later"}, 1, icon};
    tv::AlertPresenter::show(alert);
    QPointer<QMessageBox> box = shownBox();
    ASSERT_TRUE(box) << "shown without waiting for an answer";
    if (application)
      EXPECT_GT(redPixels(box), 32 * 32);
    else
      EXPECT_EQ(redPixels(box), 0);
    // Answered: it goes.
    box->buttons().first()->click();
    ASSERT_TRUE(tvtest::waitFor([&] { return box.isNull(); }));
  }
  QGuiApplication::setWindowIcon(before);
}

TEST(Alerts, ARecordingPresenterKeepsAlertsShownWithoutWaiting) {
  tv::AlertPresenter::setRecording(true);
  tv::AlertPresenter::show({"One", "", {}, -1, tv::Alert::Icon::Application});
  EXPECT_EQ(shownBox(), nullptr);
  ASSERT_EQ(tv::AlertPresenter::recorded().size(), 1);
  EXPECT_EQ(tv::AlertPresenter::recorded()[0].icon, tv::Alert::Icon::Application);
  tv::AlertPresenter::setRecording(false);
}

// What became of an alert shown without waiting is told once: the user's
// answer (a button, Escape), or none where the application closed it (a
// quit closes every window) or its owner went (the box goes with it).
TEST(Alerts, AnAlertShownWithoutWaitingTellsWhatBecameOfIt) {
  tv::AlertPresenter::setRecording(false);
  const tv::Alert alert{"Kept", "", {"OK", "Show", "Later"}, 2, tv::Alert::Icon::Application};
  struct Case {
    const char* what;
    std::function<void(QMessageBox*, std::unique_ptr<QObject>&)> act;
    std::vector<std::optional<int>> told;
  };
  const Case cases[] = {
      {"a button", [](QMessageBox* box, auto&) { box->buttons()[1]->click(); }, {1}},
      {"Escape", [](QMessageBox* box, auto&) { QTest::keyClick(box, Qt::Key_Escape); }, {2}},
      {"closed by the application", [](QMessageBox* box, auto&) { box->close(); }, {std::nullopt}},
      {"every window closed", [](QMessageBox*, auto&) { QApplication::closeAllWindows(); }, {std::nullopt}},
      {"its owner gone", [](QMessageBox*, std::unique_ptr<QObject>& owner) { owner.reset(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto owner = std::make_unique<QObject>();
    std::vector<std::optional<int>> told;
    tv::AlertPresenter::show(alert, owner.get(), [&](std::optional<int> answer) { told.push_back(answer); });
    QPointer<QMessageBox> box = shownBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(told.empty()) << "not before it is answered";
    c.act(box, owner);
    ASSERT_TRUE(tvtest::waitFor([&] { return box.isNull(); }));
    tvtest::settle();
    EXPECT_EQ(told, c.told);
  }
  // With no button to close it by, a close is refused: it stays up, and
  // the user's answer after is told.
  {
    QObject owner;
    std::vector<std::optional<int>> told;
    tv::AlertPresenter::show({"Kept", "", {"OK", "Later"}, -1, tv::Alert::Icon::Application}, &owner,
                             [&](std::optional<int> answer) { told.push_back(answer); });
    QPointer<QMessageBox> box = shownBox();
    ASSERT_TRUE(box);
    box->close();
    tvtest::settle();
    ASSERT_TRUE(box && box->isVisible());
    box->buttons()[1]->click();
    ASSERT_TRUE(tvtest::waitFor([&] { return box.isNull(); }));
    EXPECT_EQ(told, std::vector<std::optional<int>>{1});
  }
  // Recorded: answered at once, with the answer set.
  tv::AlertPresenter::setRecording(true);
  tv::AlertPresenter::setRecordedAnswer(1);
  QObject owner;
  std::vector<std::optional<int>> told;
  tv::AlertPresenter::show(alert, &owner, [&](std::optional<int> answer) { told.push_back(answer); });
  EXPECT_EQ(told, std::vector<std::optional<int>>{1});
  EXPECT_EQ(shownBox(), nullptr);
  tv::AlertPresenter::setRecording(false);
}

// An answer of -1 (no button, as a dismissed alert gives) was taken for "not
// recording": the alert was shown for real, and a modal one waited for a
// person. Every answer set is the recorded one.
TEST(Alerts, ARecordingPresenterGivesAnyAnswerSetMinusOneToo) {
  tv::AlertPresenter::setRecording(true);
  tv::AlertPresenter::setRecordedAnswer(-1);
  // A box shown for real is noted and answered, so the test ends either way.
  bool shown = false;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    if (QMessageBox* box = shownBox()) {
      shown = true;
      box->buttons().first()->click();
    }
  });
  answerer.start(10);
  const tv::Alert alert{"No buttons", "", {}, -1, tv::Alert::Icon::Warning};
  EXPECT_EQ(tv::AlertPresenter::runModal(alert), -1);
  tv::AlertPresenter::show(alert);
  // A box shown without waiting would be there now.
  EXPECT_EQ(shownBox(), nullptr);
  EXPECT_FALSE(shown);
  EXPECT_EQ(tv::AlertPresenter::recorded().size(), 2);
  answerer.stop();
  if (QMessageBox* box = shownBox()) box->buttons().first()->click();
  tv::AlertPresenter::setRecording(false);
}

// What an alert says carries names and words from outside (a file named
// "<b>…", a device's name): read as markup, a tag vanished and "<br>" broke
// the line. Both texts are shown as they are, on the line they are.
TEST(Alerts, TextsAreShownAsTheyAreNeverAsMarkup) {
  tv::AlertPresenter::setRecording(false);
  const QString title = "Kept <i>here</i>", text = "first<br>second <b>x</b>";
  tv::AlertPresenter::show({title, text, {}, -1, tv::Alert::Icon::Warning});
  QPointer<QMessageBox> box = shownBox();
  ASSERT_TRUE(box);
  for (const auto& [name, given] :
       {std::pair{"qt_msgbox_label", title}, std::pair{"qt_msgbox_informativelabel", text}}) {
    SCOPED_TRACE(name);
    auto* label = box->findChild<QLabel*>(name);
    ASSERT_TRUE(label);
    // One line where its characters fit on one, and read out (as a screen
    // reader does) as they are.
    const QFontMetrics metrics(label->font());
    const QMargins margins = label->contentsMargins();
    EXPECT_LT(label->heightForWidth(metrics.horizontalAdvance(given) + 20) - margins.top() - margins.bottom(),
              2 * metrics.height());
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), given);
  }
  box->buttons().first()->click();
  ASSERT_TRUE(tvtest::waitFor([&] { return box.isNull(); }));
}

// A kept file's full name, however long, is all in the window: a name too
// long for a line of it is wrapped, whole, within the screen, and the text
// can be selected and copied.
TEST(Alerts, ANameTooLongForALineIsShownWholeAndCanBeCopied) {
  tv::AlertPresenter::setRecording(false);
  const QString path = "/home/someone/" + QString(300, QLatin1Char('x')) + "/settings.plist.corrupt-1797514440";
  const QString text = "The settings file that could not be read is kept as:\n" + path;
  tv::AlertPresenter::show({"Kept", text, {}, -1, tv::Alert::Icon::Application});
  QPointer<QMessageBox> box = shownBox();
  ASSERT_TRUE(box);
  tvtest::settle();
  auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), text) << "nothing cut or elided";
  EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
  EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "every line of it shown";
  const QFontMetrics metrics(label->font());
  EXPECT_GE(label->height(), 3 * metrics.height()) << "the name is wrapped";
  EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
  box->buttons().first()->click();
  ASSERT_TRUE(tvtest::waitFor([&] { return box.isNull(); }));
}

