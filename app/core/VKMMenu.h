#pragma once
// Menus and items of the main nib that translate their own titles: the title
// given in the nib is a key of the "Localizable" table of their class's bundle.
#include "platform/menu/Menu.h"

class VKMMenu : public tv::Menu {
  Q_OBJECT
 public:
  explicit VKMMenu(const QString& title = {}, QObject* parent = nullptr) : tv::Menu(title, parent) {}
  Q_INVOKABLE void awakeFromNib() { setTitle(VKMLoc(title())); }
  QString VKMLoc(const QString& key) const;
};

class VKMMenuItem : public tv::MenuItem {
  Q_OBJECT
 public:
  explicit VKMMenuItem(const QString& title = {}, QObject* target = nullptr, const QByteArray& action = {},
                       const QString& keyEquivalent = {})
      : tv::MenuItem(title, target, action, keyEquivalent) {}
  Q_INVOKABLE void awakeFromNib() { setTitle(VKMLoc(title())); }
  QString VKMLoc(const QString& key) const;
};
