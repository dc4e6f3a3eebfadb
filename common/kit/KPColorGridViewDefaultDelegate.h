#pragma once
// The presets every colour well starts with: 6 columns of hues over 4 rows of
// saturation and brightness, and a row of greys from white to black, keyed by
// "(column,row)".
#include "common/kit/KPColorWellDelegate.h"

#include <QObject>
#include <QVariantMap>

class KPColorGridViewDefaultDelegate : public QObject, public KPColorWellDelegate {
  Q_OBJECT
 public:
  explicit KPColorGridViewDefaultDelegate(QObject* parent = nullptr);

  void generateColors();
  QVariantMap colorMatrix() const { return colorMatrix_; }
  void setColorMatrix(const QVariantMap& matrix) { colorMatrix_ = matrix; }
  static QString cellKey(quint64 column, quint64 row);

  quint64 numberOfColumnsInColorWell(KPColorWell*) override { return 6; }
  quint64 numberOfRowsInColorWell(KPColorWell*) override { return 5; }
  QColor colorWell(KPColorWell* well, quint64 column, quint64 row) override;

 private:
  QVariantMap colorMatrix_;
};
