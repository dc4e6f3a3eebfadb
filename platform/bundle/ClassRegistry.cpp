/*
 * Keeps one locked, process-wide list of Qt meta-objects with the functions that make their
 * instances, and finds them by name or by the library they came from. Registration stores only the
 * loader's raw file name; the first query by library turns it into a canonical path and caches
 * that in the entry. A mapping given through setLibraryPath replaces the file-system lookup, so it
 * must be in place before an entry's path is first worked out.
 */
#include "platform/bundle/ClassRegistry.h"

#include "platform/core/Perform.h"

#include <dlfcn.h>
#include <QFileInfo>
#include <QHash>
#include <mutex>
#include <vector>

namespace tv {
namespace {

struct Entry {
  const QMetaObject* meta;
  ClassRegistry::Factory factory;
  QByteArray rawLibrary;  // as the loader reported it; canonicalised on demand
  QString library;
};

struct Registry {
  // Guards the containers below and the library path cached in each entry. It is not recursive, so
  // nothing called while it is held may enter ClassRegistry again.
  std::mutex mutex;
  std::vector<Entry> entries;
  // Holds an index, not a pointer, because push_back may move the entries; none is ever erased, so
  // an index stays right.
  QHash<QString, size_t> byName;  // first registration of a name
  QHash<QByteArray, QString> pathsOfLoadNames;
};

// Built on first use, so static initialisers may register classes in whatever order they run.
Registry& registry() {
  static Registry* r = new Registry;  // outlives every library's static destructors
  return *r;
}

QByteArray rawLibraryFor(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  return QByteArray(info.dli_fname);
}

// Called with the registry locked.
QString canonical(const Registry& r, const QByteArray& raw) {
  if (raw.isEmpty()) return {};
  // A mapped path is returned as given. classesInLibrary compares it with a canonical path, so the
  // mapping should hold one.
  const auto named = r.pathsOfLoadNames.constFind(raw);
  if (named != r.pathsOfLoadNames.cend()) return *named;
  const QString path = QString::fromLocal8Bit(raw);
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? path : c;
}

const QString& libraryOf(const Registry& r, Entry& e) {
  if (e.library.isEmpty() && !e.rawLibrary.isEmpty()) e.library = canonical(r, e.rawLibrary);
  return e.library;
}

}  // namespace

void ClassRegistry::registerClass(const QMetaObject* meta, Factory factory) {
  if (!meta) return;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Only the raw name here: this runs inside the dynamic loader's static
  // initialisers, where file-system calls are best avoided.
  r.entries.push_back(Entry{meta, factory, rawLibraryFor(meta), {}});
  const QString name = QString::fromLatin1(meta->className());
  if (!r.byName.contains(name)) r.byName.insert(name, r.entries.size() - 1);
}

const QMetaObject* ClassRegistry::classNamed(const QString& name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.byName.constFind(name);
  return it == r.byName.cend() ? nullptr : r.entries[*it].meta;
}

QList<const QMetaObject*> ClassRegistry::classesInLibrary(const QString& libraryPath) {
  const QString canonicalPath = QFileInfo(libraryPath).canonicalFilePath();
  // A loaded library's file may be gone since; its name is still its name.
  const QString wanted = canonicalPath.isEmpty() ? libraryPath : canonicalPath;
  QList<const QMetaObject*> result;
  if (wanted.isEmpty()) return result;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (Entry& e : r.entries)
    if (libraryOf(r, e) == wanted) result.append(e.meta);
  return result;
}

QObject* ClassRegistry::alloc(const QMetaObject* meta) {
  if (!meta) return nullptr;
  Factory factory = nullptr;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const Entry& e : r.entries)
      if (e.meta == meta) {
        factory = e.factory;
        break;
      }
  }
  // Runs after the lock is released: a constructor may use the registry itself, and locking again
  // on the same thread would deadlock.
  if (factory) return factory();
  return meta->newInstance();
}

QObject* ClassRegistry::create(const QMetaObject* meta) {
  QObject* object = alloc(meta);
  if (object && responds(object, "init")) perform(object, "init");
  return object;
}

// An unknown name becomes a null class, for which alloc returns null.
QObject* ClassRegistry::create(const QString& name) { return create(classNamed(name)); }

QString ClassRegistry::libraryPathForAddress(const void* address) {
  const QByteArray raw = rawLibraryFor(address);
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return canonical(r, raw);
}

void ClassRegistry::setLibraryPath(const QByteArray& loadedAs, const QString& path) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.pathsOfLoadNames.insert(loadedAs, path);
}

}  // namespace tv
