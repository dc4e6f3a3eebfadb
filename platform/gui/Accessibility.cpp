#include "platform/gui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace tv::accessibility {
namespace {
// How long an announcement answers a screen reader's questions (its role and
// name, asked once it has heard of it) before it goes.
constexpr int kLifetimeMs = 30000;

std::function<void(QAccessibleEvent*)>& sink() {
  static std::function<void(QAccessibleEvent*)> s;
  return s;
}

class Announcement : public QAccessibleObject {
 public:
  Announcement(QObject* object, QObject* element, const QString& text)
      : QAccessibleObject(object), element_(element), text_(text) {}

  // The element while it lives (a closed window may go at once), else the
  // application.
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(element_ ? element_.data() : QCoreApplication::instance());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? text_ : QString(); }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }

 private:
  QPointer<QObject> element_;
  QString text_;
};
}  // namespace

void setAnnouncementSink(std::function<void(QAccessibleEvent*)> s) { sink() = std::move(s); }

void postAnnouncement(QObject* element, const QString& text) {
  if (!element || text.isEmpty() || !(QAccessible::isActive() || sink())) return;
  // Owned by the application: the element may go before a screen reader
  // has asked. Qt forgets the interface when its object goes.
  auto* object = new QObject(QCoreApplication::instance());
  object->setObjectName(QStringLiteral("announcement"));
  auto* iface = new Announcement(object, element, text);
  QAccessible::registerAccessibleInterface(iface);
  QAccessibleEvent shown(iface, QAccessible::ObjectShow);
  if (sink())
    sink()(&shown);
  else
    QAccessible::updateAccessibility(&shown);
  QTimer::singleShot(kLifetimeMs, object, &QObject::deleteLater);
}

}  // namespace tv::accessibility
