// A widget extension of fake widgets. Its descriptions tell what the process
// believes it is, so tests read the process's identity from --list: and
// whether its start-up keeps the wheel from changing a choice no click picked.
#include "platform/core/Process.h"
#include "platform/gui/PopUpButton.h"
#include "platform/widgetkit/WidgetHost.h"
#include "tests/widgetkit/FakeWidgets.h"

#include <QApplication>
#include <QWheelEvent>

namespace {

// A wheel notch over a pop-up in a window with nothing to scroll.
QString wheelOverAPopUp() {
  QWidget window;
  tv::PopUpButton popup(&window);
  popup.addItemsWithTitles({QStringLiteral("a"), QStringLiteral("b")});
  popup.resize(100, 22);
  const QPointF at(50, 11);
  QWheelEvent notch(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&popup, &notch);
  return popup.currentIndex() == 0 ? QStringLiteral("kept") : QStringLiteral("changed");
}

QString identity() {
  return QStringLiteral("id=%1 point=%2 extension=%3 wheel=%4")
      .arg(tv::process::mainBundleIdentifier(), tv::process::extensionPointIdentifier(),
           tv::process::kind() == tv::process::Kind::Extension ? QStringLiteral("yes") : QStringLiteral("no"),
           wheelOverAPopUp());
}

}  // namespace

int main(int argc, char** argv) {
  return tv::widgetMain(argc, argv, [] {
    // One refresh count for both widgets, as both share one model.
    auto probe = std::make_shared<fakewidgets::Probe>();
    fakewidgets::Provider provider;
    provider.probe = probe;
    return std::make_unique<fakewidgets::Bundle>(std::vector<std::function<std::unique_ptr<tv::Widget>()>>{
        [provider] {
          auto w = fakewidgets::make("test.widget", {tv::WidgetFamily::Small, tv::WidgetFamily::Medium}, provider);
          w->setDescription(identity());
          return std::unique_ptr<tv::Widget>(std::move(w));
        },
        [provider] {
          auto w = fakewidgets::make("test.widget.circle", {tv::WidgetFamily::Small}, provider);
          w->setDescription(identity());
          return std::unique_ptr<tv::Widget>(std::move(w));
        }});
  });
}
