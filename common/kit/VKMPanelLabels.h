#pragma once
// What the module panels share for their figures and top-process lists: a
// label whose colour and font follow the colour object, a text setter that
// skips unchanged texts, and rows of name, value and icon filled from a
// model's top-process entries ("name", "pid" and a value key).
#include "common/kit/VKMColor.h"
#include "platform/gui/TextField.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <functional>

class QLabel;

class VKMPanelLabels {
 public:
  // A plain label: secondary colour and the left font for a caption, the
  // label colour and the right font for a value.
  static tv::TextField* makeLabel(QWidget* parent, const QRectF& frame, VKMColor* colors, bool value,
                                  Qt::Alignment align);
  static void followColors(tv::TextField* label, VKMColor* colors, bool value);
  // Sets a label's text only when it changed, so an unchanged value costs no redraw.
  static void setLabelText(tv::TextField* label, const QString& text);
};

struct VKMProcessRow {
  QPointer<tv::TextField> label;
  QPointer<tv::TextField> value;
  QPointer<QLabel> image;

  // A row whose y-up bottom left is `origin`: the 16-point icon, then the
  // name `nameWidth` wide and the value `valueWidth` wide, one row high.
  static VKMProcessRow make(QWidget* parent, const QPointF& origin, double nameWidth, double valueWidth,
                            VKMColor* colors);
  // An expanded panel's list: `count` rows at x 12, the names in the
  // top-process font; row i sits at `rowY(i)`.
  static QList<VKMProcessRow> panelList(QWidget* block, int count, const std::function<double(int)>& rowY,
                                        VKMColor* colors);

  // Row i shows entry i's name, its `valueKey` text and its process's icon;
  // rows beyond the entries keep what they show.
  static void fill(const QList<VKMProcessRow>& rows, const QVariantList& entries, const QString& valueKey);
  // The first `count` rows show "-", no icon and no tool tip.
  static void clear(const QList<VKMProcessRow>& rows, qsizetype count);
  // The icon of a process, at most 16 points.
  static QImage icon(int pid);
  // The same tooltip on the row's three parts.
  void setToolTip(const QString& tip) const;
};

// A module panel's block of figure rows above the room for its graph. Rows are
// counted from the block's top; the block sits `bottom` points above the
// panel's bottom edge (`kGraphRoom` while the graph shows, the bottom it was
// made with while it does not), and the panel is as high as the space above
// the block, the block and that room.
class VKMPanelBlock {
 public:
  static constexpr double kRow = 18;
  static constexpr double kGraphHeight = 36;
  static constexpr double kGraphRoom = 45;

  VKMPanelBlock(double width, double top, double bottom)
      : width_(width), top_(top), bottomWithoutGraph_(bottom), bottom_(bottom) {}
  // Makes the block of `rows` rows in `panel`.
  QWidget* build(QWidget* panel, int rows);
  // The y-up origin of a row, counted from the block's top.
  double rowY(int row) const { return height_ - kRow * (row + 1); }
  // Where the graph goes: under the block, across the panel.
  QRectF graphFrame() const { return QRectF(10, 5, width_ - 20, kGraphHeight); }
  double bottom() const { return bottom_; }
  // Moves the block `points` above the bottom edge and lays the panel out.
  void setBottom(QWidget* panel, double points, QWidget* graph);
  // Shows or hides the graph and makes room for it, or gives the room back.
  void showGraph(QWidget* panel, QWidget* graph, bool shown);
  // The panel's height and the block's place; the graph keeps its x, 5
  // points above the bottom edge.
  void layout(QWidget* panel, QWidget* graph) const;

 private:
  double width_;
  double top_;
  double bottomWithoutGraph_;
  double bottom_;
  double height_ = 0;
  QPointer<QWidget> block_;
};
