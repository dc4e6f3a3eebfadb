#pragma once
// Nibs: a nib is a builder function registered under the nib's name by the
// library of its bundle (TV_REGISTER_NIB). Loading a nib runs the builder, which
// creates the objects and connects every outlet; then each object the builder
// made receives `awakeFromNib`, in the order it was made, and the owner (the
// nib's File's Owner) receives it last. Objects left without a parent are the
// nib's top-level objects; the caller owns them (while they stay parentless).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <utility>

namespace tv {

class Bundle;

class NibLoading {
 public:
  NibLoading(QObject* owner, Bundle* bundle) : owner_(owner), bundle_(bundle) {}

  QObject* owner() const { return owner_; }
  Bundle* bundle() const { return bundle_; }

  // Creates an object of the nib and records it for awakeFromNib.
  template <class T, class... Args>
  T* make(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    add(object);
    return object;
  }
  void add(QObject* object) {
    if (object) objects_.append(object);
  }
  const QList<QPointer<QObject>>& objects() const { return objects_; }

 private:
  QObject* owner_;
  Bundle* bundle_;
  QList<QPointer<QObject>> objects_;
};

using NibBuilder = void (*)(NibLoading& nib);

class Nib {
 public:
  static void registerNib(const char* name, NibBuilder builder);
  // Whether `bundle` (the main bundle when null) holds a nib of that name.
  static bool exists(const QString& name, Bundle* bundle);
  // False when the bundle holds no such nib; nothing is created then.
  static bool load(const QString& name, Bundle* bundle, QObject* owner, QList<QPointer<QObject>>* topLevelObjects);
};

}  // namespace tv

#define TV_NIB_CONCAT2(a, b) a##b
#define TV_NIB_CONCAT(a, b) TV_NIB_CONCAT2(a, b)
// Registers `builder` as the nib `name` (a string) of the library it is in.
#define TV_REGISTER_NIB(name, builder)                                                                            \
  namespace {                                                                                                     \
  [[maybe_unused]] const bool TV_NIB_CONCAT(tvNibRegistered_, __LINE__) = (::tv::Nib::registerNib(name, builder), \
                                                                           true);                                 \
  }
