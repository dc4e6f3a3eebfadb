#include "app/services/YRWebView.h"

#include "platform/bundle/Workspace.h"
#include "platform/gui/Appearance.h"

#include <QEvent>
#include <QTextDocument>

YRWebView::YRWebView(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  applyPalette();
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { linkClicked(url); });
}

void YRWebView::loadFileURL(const QUrl& url) {
  if (url.isEmpty()) return;
  setSource(url);
}

void YRWebView::linkClicked(const QUrl& url) {
  const QUrl absolute = source().isEmpty() ? url : source().resolved(url);
  tv::Workspace::shared().openURL(absolute);
}

void YRWebView::changeEvent(QEvent* event) {
  QTextBrowser::changeEvent(event);
  // The desktop turned dark or light: the page is laid out again in its colours.
  if (event->type() == QEvent::PaletteChange) {
    applyPalette();
    if (!source().isEmpty()) reload();
  }
}

void YRWebView::applyPalette() {
  // The pages name no colour: their text is the window's, a page's quieter
  // lines (class "secondary") the secondary text, links the accent's.
  const QPalette p = palette();
  document()->setDefaultStyleSheet(QStringLiteral("body { color: %1; } .secondary { color: %2; } a { color: %3; }")
                                       .arg(p.color(QPalette::Text).name(),
                                            tv::Appearance::secondaryText(p).name(),
                                            p.color(QPalette::Link).name()));
}
