// The menu model: copies, editing, choosing items, key equivalents and the QMenu it becomes.
#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include "platform/menu/Menu.h"
#include "tests/support/TestSupport.h"

namespace {

// Target for the tests' items: the action "openThing:" reaches openThing with the chosen item as
// its argument, so `calls` and `lastSender` show how often it was called and by which item.
class Receiver : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void openThing(QObject* sender) {
    ++calls;
    lastSender = sender;
  }
  int calls = 0;
  QObject* lastSender = nullptr;
};

// The application menu's shape: an item with a key, a separator, a slot by tag,
// a submenu, a hidden item.
tv::Menu* sampleMenu(Receiver* target) {
  // The tests rely on these places: Preferences 0, separator 1, tagged slot 2, Help 3, Secret 4,
  // Quit 5. The caller owns the menu returned; the tests hold it in a unique_ptr.
  auto* menu = new tv::Menu(QStringLiteral("App"));
  menu->addItem(QStringLiteral("Preferences…"), target, "openThing:", QStringLiteral(","));
  menu->addSeparator();
  menu->addItem(QString(), nullptr, {})->setTag(100);
  auto* help = menu->addItem(QStringLiteral("Help"), nullptr, {});
  auto* sub = new tv::Menu(QStringLiteral("Help"));
  sub->addItem(QStringLiteral("Credits"), target, "openThing:");
  sub->addItem(QStringLiteral("About"), target, "openThing:");
  help->setSubmenu(sub);
  menu->addItem(QStringLiteral("Secret"), target, "openThing:")->setHidden(true);
  menu->addItem(QStringLiteral("Quit"), target, "openThing:", QStringLiteral("q"));
  return menu;
}

TEST(Menu, DeepCopyIsIndependentAndKeepsEverything) {
  Receiver target;
  std::unique_ptr<tv::Menu> menu(sampleMenu(&target));
  menu->itemAtIndex(0)->setToolTip(QStringLiteral("tip"));
  menu->itemAtIndex(0)->setState(tv::MenuItem::OnState);
  menu->itemAtIndex(0)->setRepresentedObject(QStringLiteral("com.example.module"));
  std::unique_ptr<tv::Menu> copy(menu->copy());

  ASSERT_EQ(copy->numberOfItems(), menu->numberOfItems());
  for (int i = 0; i < menu->numberOfItems(); ++i) {
    const tv::MenuItem* a = menu->itemAtIndex(i);
    const tv::MenuItem* b = copy->itemAtIndex(i);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->menu(), copy.get());
    EXPECT_EQ(a->title(), b->title());
    EXPECT_EQ(a->tag(), b->tag());
    EXPECT_EQ(a->keyEquivalent(), b->keyEquivalent());
    // The copy points at the same target object, not at a copy of it, which the trigger at the end
    // relies on.
    EXPECT_EQ(a->target(), b->target());
    EXPECT_EQ(a->action(), b->action());
    EXPECT_EQ(a->isSeparatorItem(), b->isSeparatorItem());
    EXPECT_EQ(a->isHidden(), b->isHidden());
  }
  EXPECT_EQ(copy->itemAtIndex(0)->toolTip(), QStringLiteral("tip"));
  EXPECT_EQ(copy->itemAtIndex(0)->state(), tv::MenuItem::OnState);
  EXPECT_EQ(copy->itemAtIndex(0)->representedObject().toString(), QStringLiteral("com.example.module"));

  // The submenu is copied too, not shared.
  tv::Menu* sub = menu->itemAtIndex(3)->submenu();
  tv::Menu* subCopy = copy->itemAtIndex(3)->submenu();
  ASSERT_TRUE(subCopy);
  EXPECT_NE(sub, subCopy);
  EXPECT_EQ(subCopy->supermenuItem(), copy->itemAtIndex(3));
  EXPECT_EQ(subCopy->itemAtIndex(1)->title(), QStringLiteral("About"));

  // Edits on the copy must not show in the original: its title stays and its submenu keeps both
  // items.
  copy->itemAtIndex(0)->setTitle(QStringLiteral("Changed"));
  subCopy->removeItemAtIndex(0);
  EXPECT_EQ(menu->itemAtIndex(0)->title(), QStringLiteral("Preferences…"));
  EXPECT_EQ(sub->numberOfItems(), 2);

  // A copied item still reaches the original's target.
  copy->itemWithTitle(QStringLiteral("Quit"))->trigger();
  EXPECT_EQ(target.calls, 1);
  // The sender is the copied item, not the one it was copied from, so a target can tell which menu
  // was used.
  EXPECT_EQ(target.lastSender, copy->itemWithTitle(QStringLiteral("Quit")));
}

TEST(Menu, ReplacingTheTaggedSlotWithCopiesInReverse) {
  // How window menus are made: drop the slot, insert copies at its index one by one.
  Receiver target;
  std::unique_ptr<tv::Menu> menu(sampleMenu(&target));
  tv::Menu utilities;
  for (const char* t : {"A", "B", "C"}) utilities.addItem(QString::fromLatin1(t), &target, "openThing:");
  const int slot = menu->indexOfItemWithTag(100);
  ASSERT_EQ(slot, 2);
  menu->removeItemAtIndex(slot);
  // Each insert goes to index 2 and pushes the earlier ones along: A, then B A, then C B A. The
  // items are copied because adding an item itself to a second menu would take it out of
  // `utilities`, which must keep its three.
  for (tv::MenuItem* item : utilities.items()) menu->insertItem(item->copy(), slot);
  QStringList titles;
  for (tv::MenuItem* item : menu->items()) titles << item->title();
  // Six items less the slot plus three copies make eight; the empty title is the separator's.
  EXPECT_EQ(titles, (QStringList{"Preferences…", "", "C", "B", "A", "Help", "Secret", "Quit"}));
  EXPECT_EQ(menu->itemWithTag(100), nullptr);
  EXPECT_EQ(utilities.numberOfItems(), 3);
}

TEST(Menu, AdoptingAnItemMovesItAndRemovingDeletesIt) {
  tv::Menu a, b;
  tv::MenuItem* item = a.addItem(QStringLiteral("x"), nullptr, {});
  // Made after the first addItem, so the one signal counted is a's loss of the item.
  QSignalSpy aChanged(&a, &tv::Menu::itemsChanged);
  b.addItem(item);
  EXPECT_EQ(a.numberOfItems(), 0);
  EXPECT_EQ(item->menu(), &b);
  EXPECT_EQ(aChanged.count(), 1);
  // QPointer turns null when its object is deleted, so it shows that removeItem deletes at once;
  // `item` must not be used after that.
  QPointer<tv::MenuItem> guard(item);
  b.removeItem(item);
  EXPECT_TRUE(guard.isNull());
  // Deleting an item directly also takes it out of its menu.
  tv::MenuItem* other = b.addItem(QStringLiteral("y"), nullptr, {});
  delete other;
  EXPECT_EQ(b.numberOfItems(), 0);
  // An index past the end appends.
  b.insertItem(new tv::MenuItem(QStringLiteral("z")), 99);
  EXPECT_EQ(b.itemAtIndex(0)->title(), QStringLiteral("z"));
}

TEST(Menu, ChoosingAnItem) {
  Receiver target;
  tv::Menu menu;
  tv::MenuItem* byName = menu.addItem(QStringLiteral("by name"), &target, "openThing:");
  tv::MenuItem* handled = menu.addItem(QStringLiteral("handler"), &target, "openThing:");
  int handlerCalls = 0;
  handled->setHandler([&](tv::MenuItem* item) {
    EXPECT_EQ(item, handled);
    ++handlerCalls;
  });

  byName->trigger();
  handled->trigger();  // the handler wins over target/action
  EXPECT_EQ(target.calls, 1);
  EXPECT_EQ(handlerCalls, 1);

  byName->setEnabled(false);
  byName->trigger();
  menu.addSeparator()->trigger();
  // Still 1 from the first trigger: neither the disabled item nor the separator reached the
  // target.
  EXPECT_EQ(target.calls, 1);

  // A missing method or a vanished target does nothing.
  tv::MenuItem* missing = menu.addItem(QStringLiteral("missing"), &target, "noSuchThing:");
  missing->trigger();
  auto* gone = new Receiver;
  tv::MenuItem* orphan = menu.addItem(QStringLiteral("orphan"), gone, "openThing:");
  delete gone;
  // The item's target reads as null once the object is deleted, so the trigger below meets no
  // dangling pointer.
  EXPECT_EQ(orphan->target(), nullptr);
  orphan->trigger();
  EXPECT_EQ(target.calls, 1);
}

TEST(Menu, KeyEquivalents) {
  struct Case {
    QString key;
    Qt::KeyboardModifiers mods;
    QString expected;
  };
  // The case of the key counts: "q" gives Ctrl+Q, but "Q" adds Shift. Without a key the sequence
  // is empty, even with a modifier set.
  const Case cases[] = {
      {"q", Qt::ControlModifier, "Ctrl+Q"}, {"Q", Qt::ControlModifier, "Ctrl+Shift+Q"},
      {",", Qt::ControlModifier, "Ctrl+,"}, {"w", Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+W"},
      {"", Qt::ControlModifier, ""},
  };
  for (const Case& c : cases) {
    tv::MenuItem item(QStringLiteral("x"), nullptr, {}, c.key);
    item.setKeyEquivalentModifierMask(c.mods);
    EXPECT_EQ(item.keySequence().toString(QKeySequence::PortableText), c.expected) << c.key.toStdString();
  }
}

TEST(Menu, RealisedAsQMenu) {
  Receiver target;
  std::unique_ptr<tv::Menu> menu(sampleMenu(&target));
  menu->itemAtIndex(0)->setTitle(QStringLiteral("Save & Quit"));
  menu->itemAtIndex(0)->setState(tv::MenuItem::OnState);
  menu->itemWithTitle(QStringLiteral("Quit"))->setEnabled(false);
  std::unique_ptr<QMenu> qmenu(menu->createQMenu());
  const QList<QAction*> actions = qmenu->actions();
  // The hidden item is left out.
  ASSERT_EQ(actions.size(), 5);
  // Qt reads a single & in an action's text as a mnemonic mark, so a literal one has to be
  // doubled.
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Save && Quit"));
  EXPECT_TRUE(actions[0]->isChecked());
  // The sample sets only the key ",", so Ctrl is the modifier an item has by default.
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
  EXPECT_TRUE(actions[1]->isSeparator());
  ASSERT_TRUE(actions[3]->menu());
  EXPECT_EQ(actions[3]->menu()->actions().size(), 2);
  // Six items less the hidden one leave five, so Quit, at 5 in the model, is action 4 here.
  EXPECT_FALSE(actions[4]->isEnabled());

  actions[0]->trigger();
  EXPECT_EQ(target.calls, 1);
  // Action 1 of the submenu is About; a choice there reaches the same target.
  actions[3]->menu()->actions()[1]->trigger();
  EXPECT_EQ(target.calls, 2);
}

}  // namespace

#include "MenuTest.moc"
