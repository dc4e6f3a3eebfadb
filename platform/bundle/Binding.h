#pragma once
// Property bindings: binding `targetKey` of a target to `sourceKey` of a source
// writes the source's value into the target at once and again every time the
// source announces a new value (the property's NOTIFY signal), synchronously on
// the thread that announced it. No options, no reverse direction. Binding a key
// that is already bound replaces the earlier binding; a binding ends with
// unbind() or when either object is destroyed.
#include <QObject>

namespace tv {

// False (and nothing bound) when either property is missing; a source property
// without a NOTIFY signal is pushed once and never again.
bool bind(QObject* target, const char* targetKey, QObject* source, const char* sourceKey);
void unbind(QObject* target, const char* targetKey);
bool isBound(const QObject* target, const char* targetKey);

}  // namespace tv
