/*
 * Keeps one panel per tag, made on first opening and reused until it closes. windowWillClose()
 * then drops it from the map, so the next opening builds a new one.
 */
#include "app/services/YRWhatNewControl.h"

#include "app/services/YRWhatNewWindow.h"

YRWhatNewControl::YRWhatNewControl() = default;

YRWhatNewControl::~YRWhatNewControl() {
  for (const QPointer<YRWhatNewWindow>& panel : panels_)
    if (panel) {
      // Cleared first, so the panel holds no delegate to this object while it is deleted.
      panel->setDelegate(nullptr);
      delete panel.data();
    }
}

void YRWhatNewControl::openPanelForTag(qint64 tag) {
  if (YRWhatNewWindow::widthForTag(tag) == 0) return;
  // A new tag gets a null entry here, filled through the reference; an entry whose panel was
  // deleted elsewhere is refilled likewise.
  QPointer<YRWhatNewWindow>& panel = panels_[tag];
  if (!panel) panel = createWhatNewWindowForTag(tag);
  panel->setTag(tag);
  panel->show();
  panel->raise();
  panel->activateWindow();
}

void YRWhatNewControl::actionwhatnewcontrol(QObject* sender) {
  if (sender) openPanelForTag(sender->property("tag").toLongLong());
}

YRWhatNewWindow* YRWhatNewControl::createWhatNewWindowForTag(qint64) { return new YRWhatNewWindow(this); }

void YRWhatNewControl::windowWillClose(QObject* window) {
  auto* panel = qobject_cast<YRWhatNewWindow*>(window);
  if (!panel) return;
  panel->clearControl();
  panel->setDelegate(nullptr);
  for (auto it = panels_.begin(); it != panels_.end(); ++it)
    if (it.value() == panel) {
      panels_.erase(it);
      break;
    }
  // Called from the panel's own close handling.
  panel->deleteLater();
}

YRWhatNewWindow* YRWhatNewControl::panelForTag(qint64 tag) const { return panels_.value(tag); }
