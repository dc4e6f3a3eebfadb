/*
 * Keeps one process-wide list of nib builders and runs the one that belongs to the wanted bundle.
 * The existence test and loading share one search, which matches the name first and the builder's
 * library second. Loading hands out the parentless objects before it wakes any of them.
 */
#include "platform/bundle/Nib.h"

#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Perform.h"

#include <QWidget>
#include <mutex>

namespace tv {
namespace {

struct Entry {
  QString name;
  NibBuilder builder;
};

struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
};

Registry& registry() {
  // Made on first use and never destroyed, so registrations run by static initialisers in any
  // order find it ready.
  static Registry* r = new Registry;
  return *r;
}

NibBuilder find(const QString& name, Bundle* bundle) {
  Bundle* wanted = bundle ? bundle : Bundle::mainBundle();
  std::vector<NibBuilder> candidates;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const Entry& e : r.entries)
      if (e.name == name) candidates.push_back(e.builder);
  }
  // Several libraries may register the same name, so the builder's own address decides. The
  // bundles are looked up after the lock is released.
  for (NibBuilder b : candidates)
    if (Bundle::bundleForLibrary(ClassRegistry::libraryPathForAddress(reinterpret_cast<const void*>(b))) == wanted)
      return b;
  return nullptr;
}

}  // namespace

void Nib::registerNib(const char* name, NibBuilder builder) {
  if (!name || !builder) return;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.entries.push_back(Entry{QString::fromUtf8(name), builder});
}

bool Nib::exists(const QString& name, Bundle* bundle) { return find(name, bundle) != nullptr; }

bool Nib::load(const QString& name, Bundle* bundle, QObject* owner, QList<QPointer<QObject>>* topLevelObjects) {
  const NibBuilder builder = find(name, bundle);
  if (!builder) return false;
  NibLoading nib(owner, bundle ? bundle : Bundle::mainBundle());
  builder(nib);
  const QList<QPointer<QObject>> objects = nib.objects();
  if (topLevelObjects)
    for (const QPointer<QObject>& o : objects)
      if (o && !o->parent()) topLevelObjects->append(o);
  // The pointers are guarded: an object deleted by an earlier awakeFromNib reads as null here and
  // is skipped.
  for (const QPointer<QObject>& o : objects)
    if (o) perform(o.data(), "awakeFromNib");
  if (owner) perform(owner, "awakeFromNib");
  return true;
}

}  // namespace tv
