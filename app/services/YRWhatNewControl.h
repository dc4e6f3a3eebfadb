#pragma once
// The what's-new, credits and information panels, made on first use.
#include <map>
#include <QObject>
#include <QWidget>
#include <memory>

class YRWhatNewControl : public QObject {
  Q_OBJECT
 public:
  YRWhatNewControl();
  ~YRWhatNewControl() override;

  // Shows the panel of tag 300, 301 (what's new), 302 (credits) or 400 in
  // front; other tags do nothing.
  Q_INVOKABLE void openPanelForTag(qint64 tag);
  // The panel of a tag once made, else null.
  QWidget* panelForTag(qint64 tag) const;

 private:
  std::map<qint64, std::unique_ptr<QWidget>> panels_;
};
