/*
 * Looks up a method or property by the name in a selector and calls it through Qt's meta-object
 * data. responds() and perform() share the same lookups in the same order, so they agree on what a
 * selector names. perform() then builds typed storage for the arguments and the result, and hands
 * Qt pointers into it.
 */
#include "platform/core/Perform.h"

#include <QMetaMethod>
#include <array>
#include <vector>

namespace tv {
namespace {

// Searches from the highest index down, so a subclass's method is found before its base's. Only
// the name is compared: among overloads the last one wins, whatever its parameter count. Signals
// and constructors are skipped.
int findMethod(const QMetaObject* meta, const QByteArray& name) {
  for (int i = meta->methodCount() - 1; i >= 0; --i) {
    const QMetaMethod m = meta->method(i);
    if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot) continue;
    if (m.name() == name) return i;
  }
  return -1;
}

// A selector without arguments also names a readable property: the system
// exposes many of its getters that way, and callers ask for either.
int findReadableProperty(const QMetaObject* meta, const QByteArray& selector) {
  if (selector.contains(':')) return -1;
  const int index = meta->indexOfProperty(selector.constData());
  return index >= 0 && meta->property(index).isReadable() ? index : -1;
}

}  // namespace

QByteArray methodNameForSelector(const QByteArray& selector) {
  const qsizetype colon = selector.indexOf(':');
  return colon < 0 ? selector : selector.left(colon);
}

bool responds(const QObject* object, const QByteArray& selector) {
  if (!object) return false;
  const QMetaObject* meta = object->metaObject();
  return findMethod(meta, methodNameForSelector(selector)) >= 0 || findReadableProperty(meta, selector) >= 0;
}

QVariant perform(QObject* object, const QByteArray& selector, const QVariantList& arguments) {
  if (!object) return {};
  const QMetaObject* meta = object->metaObject();
  const int index = findMethod(meta, methodNameForSelector(selector));
  if (index < 0) {
    const int property = findReadableProperty(meta, selector);
    return property >= 0 ? meta->property(property).read(object) : QVariant();
  }
  const QMetaMethod method = object->metaObject()->method(index);
  const int count = method.parameterCount();
  // QMetaMethod::invoke takes at most ten arguments, and `generic` has ten slots.
  if (count > 10) return {};

  std::vector<QVariant> args;
  args.reserve(count);
  for (int i = 0; i < count; ++i) {
    const QMetaType type = method.parameterMetaType(i);
    QVariant v = i < arguments.size() ? arguments[i] : QVariant();
    if (type.id() != QMetaType::QVariant) {
      // A failed conversion also falls back to the type's default: "abc" for an int parameter
      // arrives as 0.
      if (!v.isValid() || !v.convert(type)) v = QVariant(type);
    }
    args.push_back(std::move(v));
  }
  // Filled only once `args` is complete, because these entries point into its elements.
  std::array<QGenericArgument, 10> generic{};
  for (int i = 0; i < count; ++i) {
    const QMetaType type = method.parameterMetaType(i);
    if (type.id() == QMetaType::QVariant)
      generic[i] = QGenericArgument("QVariant", &args[i]);
    else
      generic[i] = QGenericArgument(type.name(), args[i].data());
  }

  const QMetaType returnType = method.returnMetaType();
  QVariant result;
  QGenericReturnArgument ret;
  if (returnType.id() == QMetaType::QVariant) {
    ret = QGenericReturnArgument("QVariant", &result);
  } else if (returnType.isValid() && returnType.id() != QMetaType::Void) {
    // The result needs storage of the return type beforehand, since the call writes straight into
    // it.
    result = QVariant(returnType);
    ret = QGenericReturnArgument(returnType.name(), result.data());
  }
  method.invoke(object, Qt::DirectConnection, ret, generic[0], generic[1], generic[2], generic[3], generic[4],
                generic[5], generic[6], generic[7], generic[8], generic[9]);
  return result;
}

}  // namespace tv
