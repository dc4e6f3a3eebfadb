#include "app/services/YRWebView.h"

#include "platform/bundle/Workspace.h"

YRWebView::YRWebView(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, QColor(30, 30, 30));
  setPalette(palette);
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
