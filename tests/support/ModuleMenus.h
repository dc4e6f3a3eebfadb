#pragma once
// A module's menus (moduleMenuPref, moduleMenuOption) are the module's: a
// host keeps what it is given and never frees it. Asked twice, a module gives
// the same menu, built anew (not filled twice), a child of its own that goes
// with it. Made anew and parentless at every call, every window menu rebuilt
// left two behind.
#include "platform/menu/Menu.h"

#include <gtest/gtest.h>
#include <QObject>
#include <QPointer>

namespace tvtest {

// The menu `ask` answers, checked as above; null where it answers none.
template <class Ask>
tv::Menu* moduleOwnedMenu(const QObject* module, Ask ask) {
  auto* first = qobject_cast<tv::Menu*>(ask());
  if (!first) return nullptr;
  const int items = first->numberOfItems();
  QPointer<tv::Menu> kept(first);
  auto* again = qobject_cast<tv::Menu*>(ask());
  EXPECT_TRUE(kept) << "a menu handed out stays";
  EXPECT_EQ(again, first) << "one menu, built anew";
  EXPECT_EQ(again ? again->numberOfItems() : -1, items);
  EXPECT_EQ(first->parent(), module) << "the module owns it";
  return again;
}

}  // namespace tvtest
