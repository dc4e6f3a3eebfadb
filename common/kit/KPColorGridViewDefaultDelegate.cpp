/*
 * Fills a map with preset colours at construction and answers the grid's lookups from it.
 */
#include "common/kit/KPColorGridViewDefaultDelegate.h"

KPColorGridViewDefaultDelegate::KPColorGridViewDefaultDelegate(QObject* parent) : QObject(parent) { generateColors(); }

// Writing and lookup share this format, column first: column 2, row 3 is "(2,3)".
QString KPColorGridViewDefaultDelegate::cellKey(quint64 column, quint64 row) {
  return QStringLiteral("(%1,%2)").arg(column).arg(row);
}

// Saturation and brightness are paired by row: row 0 uses 0.7 with 0.9. A call replaces the whole
// matrix.
void KPColorGridViewDefaultDelegate::generateColors() {
  const float hues[] = {0.5833333f, 0.3333333f, 0.1666667f, 0.1111111f, 1.0f, 0.7777778f};
  const float saturations[] = {0.7f, 0.8f, 0.9f, 1.0f};
  const float brightnesses[] = {0.9f, 0.8f, 0.7f, 1.0f};
  const float greys[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
  QVariantMap matrix;
  for (quint64 column = 0; column < 6; ++column) {
    for (quint64 row = 0; row < 4; ++row)
      matrix.insert(cellKey(column, row), QColor::fromHsvF(hues[column], saturations[row], brightnesses[row], 1.0f));
    matrix.insert(cellKey(column, 4), QColor::fromHsvF(0, 0, greys[column], 1.0f));
  }
  colorMatrix_ = matrix;
}

// An unknown cell yields an invalid colour.
QColor KPColorGridViewDefaultDelegate::colorWell(KPColorWell*, quint64 column, quint64 row) {
  return colorMatrix_.value(cellKey(column, row)).value<QColor>();
}
