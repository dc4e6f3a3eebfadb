#pragma once
// Intents, as the Shortcuts command and the application share them. An intent
// is an object of a class registered by name (tv::ClassRegistry) with the
// intent's parameters as properties; its response class is found by name
// too, made with alloc and given its code and user activity. A code of
// "continue in the application" hands the activity to the running application
// (tv::activity, over the instance socket).
#include "platform/desktop/UserActivity.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tv {

// The response codes of custom intents.
enum IntentResponseCode : qint64 {
  IntentResponseCodeUnspecified = 0,
  IntentResponseCodeReady = 1,
  IntentResponseCodeContinueInApp = 2,
  IntentResponseCodeInProgress = 3,
  IntentResponseCodeSuccess = 4,
  IntentResponseCodeFailure = 5,
  IntentResponseCodeFailureRequiringAppLaunch = 6,
};

class Intent : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
};

class IntentResponse : public QObject {
  Q_OBJECT
  Q_PROPERTY(qint64 code READ code)
 public:
  using QObject::QObject;
  // Stores the code and the activity (none: the response carries no activity).
  void initWithCode(qint64 code, const std::optional<UserActivity>& userActivity) {
    code_ = code;
    userActivity_ = userActivity;
  }
  qint64 code() const { return code_; }
  const std::optional<UserActivity>& userActivity() const { return userActivity_; }

 private:
  qint64 code_ = IntentResponseCodeUnspecified;
  std::optional<UserActivity> userActivity_;
};

// The principal class of an intents extension: the object that handles an
// intent.
class IntentsExtension : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // A new handler owned by the caller, or null when no intent of this kind is
  // handled.
  virtual QObject* handlerForIntent(Intent* intent) = 0;
};

// An intent as a value, as a widget configuration keeps it: its class name and
// its parameters (an absent parameter is left out).
struct IntentValue {
  QString className;
  QVariantMap parameters;
  bool operator==(const IntentValue&) const = default;
};

// The options of an intent parameter: sections of items (an empty title for an
// untitled section).
template <class T>
struct ObjectSection {
  QString title;
  QList<T> items;
};

template <class T>
struct ObjectCollection {
  QList<ObjectSection<T>> sections;
  ObjectCollection() = default;
  // One untitled section.
  explicit ObjectCollection(QList<T> items) : sections{ObjectSection<T>{QString(), std::move(items)}} {}
  QList<T> allItems() const {
    QList<T> out;
    for (const ObjectSection<T>& s : sections) out += s.items;
    return out;
  }
};

}  // namespace tv
