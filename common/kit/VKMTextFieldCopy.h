#pragma once
// A label with a "Copy" context menu (right click or Control-click) that puts
// its text on the clipboard. A plain click does nothing. Its own text is not
// localised.
#include "common/kit/VKMTextField.h"
#include "platform/menu/Menu.h"

#include <QPointF>
#include <memory>

class VKMTextFieldCopy : public VKMTextField {
  Q_OBJECT
 public:
  explicit VKMTextFieldCopy(QWidget* parent = nullptr);
  ~VKMTextFieldCopy() override;

  void awakeFromNib() override;
  tv::Menu* menuCopy() const { return menuCopy_.get(); }

  // Pointer handling; points in the field's y-up coordinates.
  void mouseDown(Qt::KeyboardModifiers modifiers, const QPointF& point);
  void rightMouseDown(const QPointF& point);
  QPointF mouseLocation() const;
  void openMenuForCopyPaste(const QPointF& point);
  Q_INVOKABLE void copyLabel();
  bool writeToPasteBoard(const QString& text);

  // Where the menu was last asked for (tests and the menu's placement).
  QPointF lastMenuPoint() const { return lastMenuPoint_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  std::unique_ptr<tv::Menu> menuCopy_;
  QPointF lastMenuPoint_;
};
