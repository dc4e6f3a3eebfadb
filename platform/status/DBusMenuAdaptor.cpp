/*
 * Passes the menu interface's D-Bus calls to the exporter and sends the exporter's change signals
 * on to the bus. A call about a single item has the exporter answer an unknown id with an error,
 * except Event, which lets it pass. EventGroup and AboutToShowGroup hand the unknown ids back as a
 * list instead, so one stale id does not fail the others.
 */
#include "platform/status/DBusMenuAdaptor.h"

#include <QGuiApplication>

#include "platform/status/DBusMenuExporter.h"

namespace tv {

// The exporter is also the QObject parent: it deletes the adaptor, so the plain pointer holds as
// long as the adaptor does.
DBusMenuAdaptor::DBusMenuAdaptor(DBusMenuExporter* exporter) : QDBusAbstractAdaptor(exporter), exporter_(exporter) {
  connect(exporter, &DBusMenuExporter::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
  connect(exporter, &DBusMenuExporter::itemsPropertiesUpdated, this, &DBusMenuAdaptor::ItemsPropertiesUpdated);
}

QString DBusMenuAdaptor::textDirection() const {
  return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayoutItem& layout) {
  bool ok = true;
  const uint revision = exporter_->layout(parentId, recursionDepth, propertyNames, layout, ok);
  // The error takes the place of the normal reply, so the revision returned below does not reach
  // the caller.
  if (!ok) exporter_->replyUnknownId(parentId);
  return revision;
}

DBusMenuItemList DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
  return exporter_->groupProperties(ids, propertyNames);
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
  bool ok = true;
  const QVariant value = exporter_->property(id, name, ok);
  if (!ok) {
    exporter_->replyUnknownId(id);
    // Only fills the return value; the caller has been sent the error.
    return QDBusVariant(QString());
  }
  return QDBusVariant(value);
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp) {
  Q_UNUSED(data);
  Q_UNUSED(timestamp);
  exporter_->event(id, eventId);
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList& events) {
  // Ids that name no item; empty when each event found its target.
  QList<int> errors;
  for (const DBusMenuEvent& e : events)
    if (!exporter_->event(e.id, e.eventId)) errors.append(e.id);
  return errors;
}

bool DBusMenuAdaptor::AboutToShow(int id) {
  bool ok = true;
  const bool update = exporter_->aboutToShow(id, ok);
  if (!ok) exporter_->replyUnknownId(id);
  return update;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
  QList<int> updates;
  idErrors.clear();
  for (int id : ids) {
    bool ok = true;
    // GTK's trays open a menu with this call alone.
    if (exporter_->aboutToShow(id, ok, true)) updates.append(id);
    if (!ok) idErrors.append(id);
  }
  return updates;
}

}  // namespace tv
