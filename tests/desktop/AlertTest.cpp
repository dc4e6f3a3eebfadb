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
#include <QTimer>
#include <utility>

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
