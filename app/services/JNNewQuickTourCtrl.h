#pragma once
// The welcome tour: a window shown on the first launch with buttons for the
// release notes, an introduction video, support and the maker's pages, and
// one that closes it. When its own window closes it tells its delegate
// (clearWelcomeScreen), which lets it go; its what's-new button asks the
// delegate for the release notes (actionReleaseNotes:). It follows the
// desktop's appearance, whole, and live.
#include "app/services/JNWindowWelcome.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QPushButton;

class JNNewQuickTourCtrl : public QObject {
  Q_OBJECT
 public:
  JNNewQuickTourCtrl();  // init: builds its window and watches windows close
  ~JNNewQuickTourCtrl() override;

  Q_INVOKABLE void setDelegate(QObject* delegate) { delegate_ = delegate; }
  QObject* delegate() const { return delegate_; }
  QWidget* window() const { return window_.get(); }

  Q_INVOKABLE void actionReleaseNotes(QObject* sender);
  Q_INVOKABLE void actionCloseWindow(QObject* sender);
  Q_INVOKABLE void actionOpenVideoPanel(QObject* sender);
  Q_INVOKABLE void actionCustomerSupport(QObject* sender);
  Q_INVOKABLE void actionFacebook(QObject* sender);
  Q_INVOKABLE void actionTwitter(QObject* sender);

  // The button of an action ("actionFacebook:"), else null.
  QPushButton* buttonForAction(const QByteArray& action) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  // The window's palette for the desktop's appearance (tv::Appearance): white
  // with dark text when light, the dark palette when dark, buttons included.
  void applyAppearance();
  void windowWillClose(QObject* window);

  QPointer<QObject> delegate_;
  std::unique_ptr<JNWindowWelcome> window_;
  bool observing_ = false;
};
