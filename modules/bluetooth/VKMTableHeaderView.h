#pragma once
// A table header that, when it wakes, shows its table's first column title
// translated from the module's strings.
#include <QHeaderView>

class VKMTableHeaderView : public QHeaderView {
  Q_OBJECT
 public:
  explicit VKMTableHeaderView(QWidget* parent = nullptr);
  Q_INVOKABLE void awakeFromNib();
};
