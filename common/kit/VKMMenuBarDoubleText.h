#pragma once
// Two tiny labels stacked in the height of the menu bar (upload and download
// rates, for one). The labels are outlets; waking styles and places them.
#include "platform/gui/TextField.h"
#include "platform/gui/View.h"

#include <QPointer>

class VKMMenuBarDoubleText : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QString textStringUp READ textStringUp WRITE setTextStringUp)
  Q_PROPERTY(QString textStringDown READ textStringDown WRITE setTextStringDown)
  Q_PROPERTY(qint64 textUnitType READ textUnitType WRITE setTextUnitType)
 public:
  explicit VKMMenuBarDoubleText(QWidget* parent = nullptr);
  explicit VKMMenuBarDoubleText(const QRectF& frame, QWidget* parent = nullptr);

  tv::TextField* textFieldUp() const { return textFieldUp_; }
  void setTextFieldUp(tv::TextField* field) { textFieldUp_ = field; }
  tv::TextField* textFieldDown() const { return textFieldDown_; }
  void setTextFieldDown(tv::TextField* field) { textFieldDown_ = field; }

  Q_INVOKABLE void awakeFromNib();

  QString textStringUp() const { return textStringUp_; }
  void setTextStringUp(const QString& text);
  QString textStringDown() const { return textStringDown_; }
  void setTextStringDown(const QString& text);
  // Kept for owners; nothing here reads it.
  qint64 textUnitType() const { return textUnitType_; }
  void setTextUnitType(qint64 type) { textUnitType_ = type; }

 private:
  QPointer<tv::TextField> textFieldUp_;
  QPointer<tv::TextField> textFieldDown_;
  QString textStringUp_;
  QString textStringDown_;
  qint64 textUnitType_ = 0;
};
