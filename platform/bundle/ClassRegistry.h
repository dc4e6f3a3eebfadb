#pragma once
// The process-wide class registry: every library registers its classes by name
// when it loads (a static initialiser, see TV_REGISTER_CLASS), so code can find
// a class from a name read from settings or Info keys and create instances of it.
// Each entry remembers the library file that registered it, which gives "the
// bundle that holds a class".
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

namespace tv {

class ClassRegistry {
 public:
  using Factory = QObject* (*)();

  // Called by TV_REGISTER_CLASS. A name registered twice keeps its first entry
  // for lookups by name; the second stays findable through its library.
  static void registerClass(const QMetaObject* meta, Factory factory);

  // The class registered under `name` (first registration wins), or null.
  static const QMetaObject* classNamed(const QString& name);
  // Every registered class whose code lives in the library file `libraryPath`.
  static QList<const QMetaObject*> classesInLibrary(const QString& libraryPath);

  // A new instance, made with the class's default constructor ("alloc").
  // Unregistered classes are tried through an invokable constructor; null when
  // neither exists.
  static QObject* alloc(const QMetaObject* meta);
  // alloc, then `init` when the class declares an invokable init: what the
  // system means by creating an object with alloc and init.
  static QObject* create(const QMetaObject* meta);
  static QObject* create(const QString& name);

  // The shared object that holds `address` (a function or variable), as the
  // dynamic loader knows it: a bundle's executable, a linked library or the
  // program. Canonical path; empty when unknown.
  static QString libraryPathForAddress(const void* address);
  // A library loaded under a name that is not its path (the descriptor it was
  // checked on, "/proc/<pid>/fd/N") is known by `path`. Given before it loads;
  // the descriptor stays open, so no other library is ever loaded by that name.
  static void setLibraryPath(const QByteArray& loadedAs, const QString& path);
};

}  // namespace tv

// Registers a QObject class with a default constructor. Put it in one .cpp of
// the library that defines the class.
#define TV_REGISTER_CLASS(Class)                                                                                    \
  namespace {                                                                                                       \
  [[maybe_unused]] const bool tvClassRegistered_##Class =                                                           \
      (::tv::ClassRegistry::registerClass(&Class::staticMetaObject, []() -> QObject* { return new Class; }), true); \
  }
