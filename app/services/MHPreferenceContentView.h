#pragma once
// The preferences window's content view: Escape closes its window.
#include <QWidget>

class MHPreferenceContentView : public QWidget {
  Q_OBJECT
 public:
  explicit MHPreferenceContentView(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
