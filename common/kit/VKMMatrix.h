#pragma once
// A matrix whose first-column cell titles are localised when it wakes, from
// the bundle that defines its class; other columns are left alone.
#include "platform/gui/Matrix.h"

class VKMMatrix : public tv::Matrix {
  Q_OBJECT
 public:
  explicit VKMMatrix(QWidget* parent = nullptr) : tv::Matrix(parent) {}
  VKMMatrix(const QRectF& frame, qint64 rows, qint64 columns, tv::Button::Type type = tv::Button::Type::Radio,
            QWidget* parent = nullptr)
      : tv::Matrix(frame, rows, columns, type, parent) {}

  Q_INVOKABLE virtual void awakeFromNib();
  QString VKMLoc(const QString& key) const;
};
