#pragma once
// The platform's pop-up button: a choice of item titles shown as a combo box.
// Frames are y-up (View::frameOf / setFrameOf).
#include <QComboBox>
#include <QRectF>

namespace tv {

class PopUpButton : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(qint64 indexOfSelectedItem READ indexOfSelectedItem WRITE selectItemAtIndex)
 public:
  explicit PopUpButton(QWidget* parent = nullptr);

  QRectF frame() const;
  void setFrame(const QRectF& frame);

  void addItemWithTitle(const QString& title) { addItem(title); }
  void addItemsWithTitles(const QStringList& titles) { addItems(titles); }
  qint64 numberOfItems() const { return count(); }
  QString itemTitleAtIndex(qint64 index) const { return itemText(int(index)); }
  void setItemTitle(qint64 index, const QString& title) { setItemText(int(index), title); }
  QStringList itemTitles() const;
  qint64 indexOfSelectedItem() const { return currentIndex(); }
  void selectItemAtIndex(qint64 index) { setCurrentIndex(int(index)); }
  QString titleOfSelectedItem() const { return currentText(); }

  // The list takes the button's palette: drawn as a menu, it would otherwise
  // take the application's menu colours wherever the button's differ (a dark
  // panel on a light desktop).
  void showPopup() override;
};

}  // namespace tv
