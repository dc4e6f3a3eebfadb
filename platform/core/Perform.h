#pragma once
// Calls by name over Qt's meta-object system. A selector such as "doThing:" names
// the method "doThing" (its first keyword). A selector without arguments also
// names a readable property ("isFloating"); a method of that name wins. A
// missing object or method does nothing.
#include <QObject>
#include <QVariant>

namespace tv {

// The method name a selector stands for: the text before its first ':'.
QByteArray methodNameForSelector(const QByteArray& selector);

bool responds(const QObject* object, const QByteArray& selector);
// Invokes the method directly. Arguments are converted to the method's parameter
// types; missing ones are default-constructed (nil). Returns the result, or an
// invalid QVariant for void methods and when nothing was called.
QVariant perform(QObject* object, const QByteArray& selector, const QVariantList& arguments = {});

}  // namespace tv
