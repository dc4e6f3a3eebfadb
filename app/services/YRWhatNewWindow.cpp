/*
 * Builds a top-level window around one bundled HTML page picked by a numeric tag. setTag stores
 * the tag, completeInit replaces the child widgets, title, size and position to match it, and
 * loadHTMLForTag then points the new web view at the page's file. That order matters, because
 * loadHTMLForTag does nothing without a web view. Closing leaves the object alive and only reports
 * it to the delegate.
 */
#include "app/services/YRWhatNewWindow.h"

#include "app/core/HostBundle.h"
#include "app/services/YRFakeTitleBar.h"
#include "app/services/YRWebView.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Perform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Resource name without its extension. An empty result makes pageForTag return an empty URL; tag
// 400 ends up there, having a width but no page.
QString pageName(qint64 tag) {
  switch (tag) {
    case 300:
      return QStringLiteral("keyboardshortcuts");
    case 301:
      return QStringLiteral("whatsnew");
    case 302:
      return QStringLiteral("credits");
    default:
      return {};
  }
}

QString titleForTag(qint64 tag) {
  switch (tag) {
    case 300:
      return host::localized(QStringLiteral("Keyboard Shortcuts"));
    case 301:
      return host::localized(QStringLiteral("What's New"));
    case 302:
      return host::localized(QStringLiteral("Credits"));
    default:
      return host::localized(QStringLiteral("Tally Vane"));
  }
}

}  // namespace

YRWhatNewWindow::YRWhatNewWindow(QObject* delegate)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      delegate_(delegate) {
  setAttribute(Qt::WA_DeleteOnClose, false);  // the control lets it go
  // Its page's colours, the desktop's dark or light ones.
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  // A group to assistive tools; its name is left to the title (setTag), which
  // Qt gives a window without a name of its own.
  setProperty("accessibilityRole", QStringLiteral("AXGroup"));
  resize(1, 1);
}

YRWhatNewWindow::~YRWhatNewWindow() = default;

int YRWhatNewWindow::widthForTag(qint64 tag) {
  switch (tag) {
    case 300:
    case 400:
      return 400;
    case 301:
    case 302:
      return 700;
    default:
      return 0;
  }
}

QRectF YRWhatNewWindow::boundsForTag(qint64 tag) const { return QRectF(0, 0, widthForTag(tag), kHeight); }

QUrl YRWhatNewWindow::pageForTag(qint64 tag) {
  const QString name = pageName(tag);
  tv::Bundle* bundle = host::applicationBundle();
  if (name.isEmpty() || !bundle) return {};
  const QString path = bundle->pathForResource(name, QStringLiteral("html"));
  return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

void YRWhatNewWindow::setTag(qint64 tag) {
  tag_ = tag;
  completeInit();
  loadHTMLForTag();
}

void YRWhatNewWindow::completeInit() {
  clearControl();
  const QRectF bounds = boundsForTag(tag_);
  setWindowTitle(titleForTag(tag_));
  setFixedSize(bounds.size().toSize());
  webview_ = new YRWebView(this);
  webview_->setAccessibleName(windowTitle());
  webview_->setGeometry(bounds.toRect());
  webview_->show();
  faketitlebar_ = new YRFakeTitleBar(this);
  faketitlebar_->setGeometry(0, 0, int(bounds.width()), int(YRFakeTitleBar::kHeight));
  faketitlebar_->show();
  // The strip overlaps the top of the web view, so it has to be the upper sibling to receive the
  // mouse there.
  faketitlebar_->raise();
  webview_->setFocus();
  // Centred on the screen it is on (the primary one at first).
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    // Frame minus client area gives the decoration's margins, added to the size just fixed.
    // Without margins, a 700x600 panel on a 1920x1080 area at the origin moves to (959 - 350, 539
    // - 300) = (609, 239).
    const QSize outer = frameGeometry().size() - geometry().size() + size();
    move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
  }
}

void YRWhatNewWindow::loadHTMLForTag() {
  if (webview_) webview_->loadFileURL(pageForTag(tag_));
}

// deleteLater keeps the old widgets until control returns to the event loop, so they are hidden at
// once and the pointers nulled for completeInit to fill again.
void YRWhatNewWindow::clearControl() {
  if (webview_) {
    webview_->hide();
    webview_->deleteLater();
    webview_ = nullptr;
  }
  if (faketitlebar_) {
    faketitlebar_->hide();
    faketitlebar_->deleteLater();
    faketitlebar_ = nullptr;
  }
}

void YRWhatNewWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Checked after the base class has handled the event: a refused close is not reported.
  if (event->isAccepted()) tv::perform(delegate_, "windowWillClose:", {QVariant::fromValue<QObject*>(this)});
}
