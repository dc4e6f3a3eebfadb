#pragma once
// A panel showing one page of the application's own (keyboard shortcuts,
// what's new, credits) in a web view that fills it, with a 50-point strip
// over its top that drags it. Each setTag builds fresh content and loads the
// tag's page; closing tells the delegate (windowWillClose:) by name.
#include "app/services/YRFakeTitleBar.h"
#include "app/services/YRWebView.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class YRWhatNewWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 600;

  explicit YRWhatNewWindow(QObject* delegate = nullptr);
  ~YRWhatNewWindow() override;

  qint64 tag() const { return tag_; }
  void setTag(qint64 tag);
  // The width of a tag's panel; 0 for a tag without one.
  static int widthForTag(qint64 tag);
  QRectF boundsForTag(qint64 tag) const;
  // The page of a tag: its file URL in the application's resources; empty
  // when the tag has none or the file is missing.
  static QUrl pageForTag(qint64 tag);
  void completeInit();
  void loadHTMLForTag();
  // Drops the web view and the title bar.
  void clearControl();

  YRWebView* webview() const { return webview_; }
  YRFakeTitleBar* faketitlebar() const { return faketitlebar_; }
  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  qint64 tag_ = 0;
  QPointer<YRWebView> webview_;
  QPointer<YRFakeTitleBar> faketitlebar_;
  QPointer<QObject> delegate_;
};
