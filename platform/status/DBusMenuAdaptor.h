/*
 * Declares the face a menu shows on the bus: the properties, slots and signals that QtDBus offers
 * under the interface name given in Q_CLASSINFO. Calls go on to the exporter, and its signals come
 * back out through the ones here, so the adaptor keeps no menu state of its own.
 */
#pragma once
// The com.canonical.dbusmenu interface on the bus; DBusMenuExporter does the work.
#include <QDBusAbstractAdaptor>
#include <QDBusVariant>

#include "platform/status/StatusDBusTypes.h"

namespace tv {

class DBusMenuExporter;

class DBusMenuAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ version)
  Q_PROPERTY(QString TextDirection READ textDirection)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

 public:
  explicit DBusMenuAdaptor(DBusMenuExporter* exporter);

  uint version() const { return 3; }
  QString textDirection() const;
  QString status() const { return QStringLiteral("normal"); }
  QStringList iconThemePath() const { return {}; }

 public slots:
  // QtDBus takes the non-const reference as a further output, so the reply carries the revision
  // and then the layout.
  uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, tv::DBusMenuLayoutItem& layout);
  tv::DBusMenuItemList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
  QDBusVariant GetProperty(int id, const QString& name);
  void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
  QList<int> EventGroup(const tv::DBusMenuEventList& events);
  bool AboutToShow(int id);
  // Replies with two lists: the returned ids need a new read, idErrors names no item.
  QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

 signals:
  void ItemsPropertiesUpdated(const tv::DBusMenuItemList& updatedProps, const tv::DBusMenuItemKeysList& removedProps);
  void LayoutUpdated(uint revision, int parent);
  void ItemActivationRequested(int id, uint timestamp);

 private:
  DBusMenuExporter* exporter_;
};

}  // namespace tv
