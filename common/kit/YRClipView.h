#pragma once
// The clip view of the combined scroll view: flipped (content from the top, as
// Qt scrolls anyway), and it refuses scroll requests while its window is being
// resized, so the content does not jump under a dragged window edge. Qt has no
// live-resize notion: a window counts as in a live resize until 300 ms after
// its last resize event.
#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

class YRClipView : public QWidget {
  Q_OBJECT
 public:
  explicit YRClipView(QWidget* parent = nullptr);

  bool isFlipped() const { return true; }
  // Scrolls the enclosing scroll area so that `point` of the document is at the
  // clip view's top-left corner; ignored during a live resize.
  void scrollToPoint(const QPointF& point);
  bool inLiveResize() const;
  // Marks the window as being resized now (its resize events do the same).
  void noteWindowResize();

 signals:
  void resized();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void watchWindow();
  QPointer<QWidget> watched_;
  QElapsedTimer lastResize_;
};
