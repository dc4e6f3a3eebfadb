#pragma once
// The keyboard-shortcuts (300), what's-new (301), credits (302) and empty
// (400) panels: at most one per tag, made when first opened, built afresh at
// every opening and forgotten when closed. Main thread.
#include "app/services/YRWhatNewWindow.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class YRWhatNewControl : public QObject {
  Q_OBJECT
 public:
  YRWhatNewControl();
  ~YRWhatNewControl() override;

  // Shows the panel of a tag in front; other tags do nothing.
  Q_INVOKABLE void openPanelForTag(qint64 tag);
  // The sender's tag (a menu item or a button with a `tag` property).
  Q_INVOKABLE void actionwhatnewcontrol(QObject* sender);
  YRWhatNewWindow* createWhatNewWindowForTag(qint64 tag);
  Q_INVOKABLE void windowWillClose(QObject* window);
  // The open panel of a tag, else null.
  YRWhatNewWindow* panelForTag(qint64 tag) const;

 private:
  QMap<qint64, QPointer<YRWhatNewWindow>> panels_;
};
