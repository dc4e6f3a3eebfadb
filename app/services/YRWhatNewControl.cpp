#include "app/services/YRWhatNewControl.h"

YRWhatNewControl::YRWhatNewControl() = default;
YRWhatNewControl::~YRWhatNewControl() = default;

void YRWhatNewControl::openPanelForTag(qint64 tag) {
  QString title;
  switch (tag) {
    case 300:
      title = QStringLiteral("Keyboard Shortcuts");
      break;
    case 301:
      title = QStringLiteral("What's New");
      break;
    case 302:
      title = QStringLiteral("Credits");
      break;
    case 400:
      break;
    default:
      return;
  }
  std::unique_ptr<QWidget>& panel = panels_[tag];
  if (!panel) {
    panel = std::make_unique<QWidget>();
    panel->setWindowTitle(title);
    panel->resize(480, 360);
  }
  panel->show();
  panel->raise();
  panel->activateWindow();
}

QWidget* YRWhatNewControl::panelForTag(qint64 tag) const {
  const auto it = panels_.find(tag);
  return it == panels_.end() ? nullptr : it->second.get();
}
