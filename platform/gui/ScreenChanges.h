#pragma once
// The screens' configuration as one signal: a screen added or removed, the
// primary screen changed, or any screen's frame changed (a resolution, an
// arrangement or a scale changed), the screens that come later included. A
// display changes its screens in several steps, each told apart by Qt
// (Xwayland under KWin told a scale change of one output as three, the
// other output's frame and place among them), and windows move between
// them: they are told here once, when no step came for SettleMs.
#include <QObject>

class QScreen;
class QTimer;

namespace tv {

class ScreenChanges : public QObject {
  Q_OBJECT
 public:
  static constexpr int SettleMs = 250;
  explicit ScreenChanges(QObject* parent = nullptr);

 signals:
  void changed();

 private:
  void follow(QScreen* screen);
  void schedule();
  QTimer* settle_ = nullptr;
};

}  // namespace tv
