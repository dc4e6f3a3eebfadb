#pragma once
// The shortcut pane of the preferences window for the Utilities menu: one
// global-shortcut slot per utility item, by its position in the menu.
#include "platform/menu/Menu.h"

#include <QList>
#include <QObject>
#include <QPointer>

class VKMPreferencesShortcutUtilities : public QObject {
  Q_OBJECT
 public:
  VKMPreferencesShortcutUtilities() = default;

  // Keeps the items and registers slots 0, 1, 2, ... for them.
  void setUtilitiesShortcuts(const QList<tv::MenuItem*>& items);
  QList<QPointer<tv::MenuItem>> utilitiesShortcuts() const { return items_; }
  QList<int> shortcutSlots() const { return slots_; }

 private:
  QList<QPointer<tv::MenuItem>> items_;
  QList<int> slots_;
};
