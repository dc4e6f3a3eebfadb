#pragma once
// The base of a module's panel views (compact, expanded, today and top-five
// views). modelData is stored from any thread and drawn on the main thread.
#include "common/modules/VKMModelDataSlot.h"

#include <QPointer>
#include <QVariantMap>
#include "platform/gui/View.h"

class VKMGenericStatusbarCompactExpandedView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
 public:
  // The width every module's panel is laid out for: a window of panels is as
  // wide, so each one's values reach its right edge.
  static constexpr double kPanelWidth = 270;

  explicit VKMGenericStatusbarCompactExpandedView(QWidget* parent = nullptr);

  QString VKMLoc(const QString& key) const;
  bool isTodayExtention() const;
  Q_INVOKABLE virtual void updateView() {}
  // Drops what the view drew; sent when the view leaves its window (the
  // window closes, or the view is hidden and taken out of it).
  Q_INVOKABLE virtual void clearView() {}
  Q_INVOKABLE virtual void awakeFromNib() {}
  // Takes the view out of its parent, then clearView.
  void removeFromSuperview();

  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }

  QVariantMap modelData() const { return modelData_.get(); }
  virtual void setModelData(const QVariantMap& modelData) { modelData_.set(modelData); }

 Q_SIGNALS:
  // The view came on screen: its window opened, or it joined an open one.
  void didShow();

 protected:
  void showEvent(QShowEvent* event) override;
  // Leaving the window clears the view; a minimised window keeps it.
  void hideEvent(QHideEvent* event) override;
  // Its window comes back from being minimised: the view wrote nothing while
  // it was, and nothing asks for a refresh, so it draws the data it has now.
  virtual void windowDidComeBack() { updateView(); }

 private:
  QPointer<QObject> delegate_;
  VKMModelDataSlot modelData_;
};
