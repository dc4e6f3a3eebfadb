/*
 * Copies one QObject property into another and repeats the copy whenever the source's NOTIFY
 * signal fires. bind() checks both properties and then hangs a relay object under the target. The
 * relay's push() does the copying, at once and on each signal. No separate table exists: unbind()
 * and isBound() find a binding by searching the target's children.
 */
#include "platform/bundle/Binding.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QVariant>

namespace tv {
namespace {

// One binding: a small child of the target, so it goes away with the target,
// whose slot copies the source's value across.
class BindingRelay : public QObject {
  Q_OBJECT
 public:
  BindingRelay(QObject* target, QMetaProperty targetProperty, QObject* source, QMetaProperty sourceProperty)
      : target_(target), targetProperty_(targetProperty), source_(source), sourceProperty_(sourceProperty) {}

  QByteArray key() const { return targetProperty_.name(); }

 public Q_SLOTS:
  void push() {
    QObject* source = source_.data();
    QObject* target = target_.data();
    if (!source || !target) return;
    targetProperty_.write(target, sourceProperty_.read(source));
  }

 private:
  QPointer<QObject> target_;
  QMetaProperty targetProperty_;
  QPointer<QObject> source_;
  QMetaProperty sourceProperty_;
};

BindingRelay* findRelay(const QObject* target, const char* key) {
  // Compares the text of the names, not the pointers, and looks at direct children only.
  for (QObject* child : target->children())
    if (auto* relay = qobject_cast<BindingRelay*>(child); relay && relay->key() == key) return relay;
  return nullptr;
}

}  // namespace

bool bind(QObject* target, const char* targetKey, QObject* source, const char* sourceKey) {
  if (!target || !source) return false;
  const int ti = target->metaObject()->indexOfProperty(targetKey);
  const int si = source->metaObject()->indexOfProperty(sourceKey);
  if (ti < 0 || si < 0) return false;
  const QMetaProperty tp = target->metaObject()->property(ti);
  const QMetaProperty sp = source->metaObject()->property(si);
  if (!tp.isWritable() || !sp.isReadable()) return false;

  // Runs after the checks, so a failed bind() leaves the earlier binding in place.
  unbind(target, targetKey);
  auto* relay = new BindingRelay(target, tp, source, sp);
  // Must precede setParent(): Qt won't move an object that has a parent, nor accept a parent in
  // another thread.
  relay->moveToThread(target->thread());
  relay->setParent(target);
  if (sp.hasNotifySignal()) {
    // The signal is known only at run time, so the slot is looked up as a QMetaMethod too.
    const QMetaMethod push = relay->metaObject()->method(relay->metaObject()->indexOfSlot("push()"));
    QObject::connect(source, sp.notifySignal(), relay, push, Qt::DirectConnection);
  }
  relay->push();
  return true;
}

void unbind(QObject* target, const char* targetKey) {
  if (!target) return;
  // Deleting the relay drops its connection to the source.
  delete findRelay(target, targetKey);
}

bool isBound(const QObject* target, const char* targetKey) { return target && findRelay(target, targetKey); }

}  // namespace tv

#include "Binding.moc"
