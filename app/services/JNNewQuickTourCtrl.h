#pragma once
// The welcome tour: a window shown on the first launch. When it closes it tells
// its delegate (clearWelcomeScreen); its what's-new button asks the delegate
// for the release notes (actionReleaseNotes:).
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class JNNewQuickTourCtrl : public QObject {
  Q_OBJECT
 public:
  JNNewQuickTourCtrl();  // init: loads its window and watches it close
  ~JNNewQuickTourCtrl() override;

  Q_INVOKABLE void setDelegate(QObject* delegate) { delegate_ = delegate; }
  QObject* delegate() const { return delegate_; }
  QWidget* window() const { return window_.get(); }

  // The what's-new button.
  Q_INVOKABLE void actionReleaseNotes(QObject* sender);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QObject> delegate_;
  std::unique_ptr<QWidget> window_;
};
