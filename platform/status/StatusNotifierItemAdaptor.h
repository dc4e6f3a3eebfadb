/*
 * Declares what QtDBus exports for a status item: the properties become readable values, the
 * public slots become methods and the signals go out on the bus. The item holds the state and
 * emits the signals' news through this object, while the tray's reads and calls come back through
 * the getters and slots. Member names are part of the protocol, so renaming a property, slot or
 * signal changes what hosts see.
 */
#pragma once
// The org.kde.StatusNotifierItem interface on the bus; StatusNotifierItem does the work.
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

#include "platform/status/StatusDBusTypes.h"

namespace tv {

class StatusNotifierItem;

// Category must stay the first property and Id the next: the item recognises a read of them all by
// Id following Category directly. A property declared between them would make such a read look
// like a lone read of Id.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ category)
  Q_PROPERTY(QString Id READ id)
  Q_PROPERTY(QString Title READ title)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(int WindowId READ windowId)
  Q_PROPERTY(QString IconThemePath READ iconThemePath)
  Q_PROPERTY(QString IconName READ iconName)
  Q_PROPERTY(tv::SniPixmapList IconPixmap READ iconPixmap)
  Q_PROPERTY(QString OverlayIconName READ overlayIconName)
  Q_PROPERTY(tv::SniPixmapList OverlayIconPixmap READ overlayIconPixmap)
  Q_PROPERTY(QString AttentionIconName READ attentionIconName)
  Q_PROPERTY(tv::SniPixmapList AttentionIconPixmap READ attentionIconPixmap)
  Q_PROPERTY(QString AttentionMovieName READ attentionMovieName)
  Q_PROPERTY(tv::SniToolTip ToolTip READ toolTip)
  Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
  Q_PROPERTY(QDBusObjectPath Menu READ menu)
  // The label extension read by the AppIndicator hosts: text beside the icon.
  Q_PROPERTY(QString XAyatanaLabel READ xAyatanaLabel)
  Q_PROPERTY(QString XAyatanaLabelGuide READ xAyatanaLabelGuide)
  Q_PROPERTY(uint XAyatanaOrderingIndex READ xAyatanaOrderingIndex)
  // What a screen reader says for the item; GNOME's host reads both.
  Q_PROPERTY(QString IconAccessibleDesc READ iconAccessibleDesc)
  Q_PROPERTY(QString AttentionAccessibleDesc READ attentionAccessibleDesc)

 public:
  explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

  // The getters are const, yet reading has an effect: through the pointer they tell the item that
  // the tray read it.
  QString category() const;
  QString id() const;
  QString title() const;
  QString status() const;
  int windowId() const;
  QString iconThemePath() const;
  QString iconName() const;
  SniPixmapList iconPixmap() const;
  QString overlayIconName() const;
  SniPixmapList overlayIconPixmap() const;
  QString attentionIconName() const;
  SniPixmapList attentionIconPixmap() const;
  QString attentionMovieName() const;
  SniToolTip toolTip() const;
  bool itemIsMenu() const;
  QDBusObjectPath menu() const;
  QString xAyatanaLabel() const;
  QString xAyatanaLabelGuide() const;
  uint xAyatanaOrderingIndex() const;
  QString iconAccessibleDesc() const;
  QString attentionAccessibleDesc() const;

 public slots:
  // Capitalised unlike the getters, because QtDBus takes the method names from the slots as
  // written.
  void Activate(int x, int y);
  void SecondaryActivate(int x, int y);
  void ContextMenu(int x, int y);
  void Scroll(int delta, const QString& orientation);

 signals:
  // Carries no value, like the four after it: a host that wants the new one reads the property
  // again, which the item then notes.
  void NewTitle();
  void NewIcon();
  void NewAttentionIcon();
  void NewOverlayIcon();
  void NewToolTip();
  // Carries the new status itself, so a host need not read it back.
  void NewStatus(const QString& status);
  void XAyatanaNewLabel(const QString& label, const QString& guide);

 private:
  // The parent, not owned; it outlives the adaptor's use, so it is not checked for null.
  StatusNotifierItem* item_;
};

}  // namespace tv
