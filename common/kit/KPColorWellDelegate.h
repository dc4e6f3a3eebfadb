#pragma once
// The data source of a colour well's preset grid: its columns, rows and the
// colour of each cell (an invalid colour for an empty cell).
#include <QColor>
#include <QtGlobal>

class KPColorWell;

class KPColorWellDelegate {
 public:
  virtual ~KPColorWellDelegate() = default;
  virtual quint64 numberOfColumnsInColorWell(KPColorWell* well) = 0;
  virtual quint64 numberOfRowsInColorWell(KPColorWell* well) = 0;
  virtual QColor colorWell(KPColorWell* well, quint64 column, quint64 row) = 0;
};
