#pragma once
// The base of a module's panel views (compact, expanded, today and top-five
// views). modelData is stored from any thread and drawn on the main thread.
#include "common/modules/VKMModelDataSlot.h"

#include <QPointer>
#include <QVariantMap>
#include <atomic>
#include <limits>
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
  // Stores the sample, and when it came (monotonic), from any thread.
  virtual void setModelData(const QVariantMap& modelData);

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

  // For a panel that comes on screen (its window opened, or it joined an open
  // one): draws the sample it holds at once where that came within the last
  // refresh and a half (a late tick on a busy machine), else clears what an
  // earlier showing drew. A panel drawn only by refreshes showed nothing
  // until the next one reached it: from its showEvent.
  void drawSampleAsItShows();
  // The longest spacing of two samples: one refresh.
  virtual double sampleSpacing() const;

 private:
  QPointer<QObject> delegate_;
  VKMModelDataSlot modelData_;
  // When modelData came, on the monotonic clock; stored on the refresh queue.
  std::atomic<double> sampleTime_{-std::numeric_limits<double>::infinity()};
};
