#pragma once
// Widget instances. No system keeps a user's choices with a widget here: an
// intent configuration keeps one stored intent per instance, a property list
// (the intent's class name and parameters) in the group container, in a
// folder named after the kind: <group container>/Widgets/<kind>/<instance>.plist.
// The extension shows one instance at a time (--instance NAME, "default"
// unless given); tools store or remove an instance's intent.
#include "platform/desktop/Intents.h"

#include <QString>
#include <optional>

namespace tv {

inline const QString kDefaultWidgetInstance = QStringLiteral("default");

// The instance this process shows.
QString currentWidgetInstance();
void setCurrentWidgetInstance(const QString& name);

// Kinds and instances name files: letters, digits, '.', '-', '_', not starting
// with '.', at most 200 characters.
bool isValidWidgetInstanceName(const QString& name);

class WidgetInstanceStore {
 public:
  explicit WidgetInstanceStore(QString groupId) : groupId_(std::move(groupId)) {}

  // Empty when the kind or the instance is not a valid name.
  QString filePath(const QString& kind, const QString& instance) const;
  // The stored intent; nothing when none is stored or the file is not one.
  std::optional<IntentValue> load(const QString& kind, const QString& instance) const;
  // Written atomically; false (with the reason) when it could not be.
  bool store(const QString& kind, const QString& instance, const IntentValue& intent, QString* error = nullptr) const;
  // True when nothing is stored afterwards.
  bool remove(const QString& kind, const QString& instance) const;

 private:
  QString groupId_;
};

}  // namespace tv
