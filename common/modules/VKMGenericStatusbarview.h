#pragma once
// The base of a module's menu-bar view. Its modelData is set by the binding,
// possibly on the refresh queue; the view only stores it there and draws from it
// on the main thread in updateView.
#include "common/modules/VKMModelDataSlot.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <initializer_list>
#include "platform/gui/View.h"

class VKMColor;
class VKMMenuBarText;
class VKMModuleNameStatusBarView;

class VKMGenericStatusbarview : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
 public:
  explicit VKMGenericStatusbarview(QWidget* parent = nullptr);
  // Drops the view's observers and the colour bindings it made.
  ~VKMGenericStatusbarview() override;

  QString VKMLoc(const QString& key) const;
  Q_INVOKABLE virtual void updateView() {}
  Q_INVOKABLE virtual void awakeFromNib() {}

  QVariantMap modelData() const { return modelData_.get(); }
  virtual void setModelData(const QVariantMap& modelData) { modelData_.set(modelData); }

  // One part of the row a menu-bar view lays out from left to right. A part
  // not shown (or without a view) takes no room and stays where it is; a
  // shown one stands `before` points after what precedes it and leaves
  // `after` points (negative: the next part overlaps it).
  struct RowPart {
    // `shown` is any non-zero value: a sub-items bit test or a flag.
    RowPart(QWidget* view, qint64 shown, double before = 0, double after = 0)
        : view(view), shown(shown != 0), before(before), after(after) {}
    QWidget* view;
    bool shown;
    double before;
    double after;
    // Moved to its place even while hidden (still taking no room then).
    bool keepsPlace = false;
  };
  // A gauge stands 1 point clear of its neighbours on both sides.
  static RowPart gaugePart(QWidget* gauge, qint64 shown) { return RowPart(gauge, shown, 1, 1); }
  static RowPart keepingPlace(QWidget* view, qint64 shown) {
    RowPart part(view, shown);
    part.keepsPlace = true;
    return part;
  }
  // One view of the row and its bit in the module's sub-items mask.
  struct SubItem {
    QWidget* view;
    qint64 bit;
  };

  // Over a highlighted item background (style not 0) the texts are drawn at
  // 0.95 alpha, else opaque.
  static bool isStatusHighlighted(const VKMColor* colors);
  static double statusTextAlpha(const VKMColor* colors);
  // The colour every text of the row is drawn in: the label colour at the
  // text alpha (invalid without colours).
  static QColor statusTextColor(const VKMColor* colors);

 protected:
  // The colours every module's menu-bar view takes from its colour object:
  // each gauge's ring in the quaternary label colour, `labelColorProperty` in
  // the label colour (a theme change arrives as a new label colour), and the
  // module's short name (`nameKey`, translated) drawn in the same colours.
  // A view drawn in the icon colour names it as `colorKey`. The view keeps
  // what it bound; unbindStatusColors (also run by the destructor) undoes it.
  void bindStatusColors(VKMColor* colors, std::initializer_list<QObject*> gauges, const char* labelColorProperty,
                        VKMModuleNameStatusBarView* name, const QString& nameKey,
                        const char* colorKey = "statusLabelColor");
  void unbindStatusColors();

  // The label colour, given to `text` at the text alpha; the name takes the
  // same alpha. Answers the label colour (invalid without colours).
  static QColor applyStatusLabelColor(const VKMColor* colors, VKMMenuBarText* text, tv::View* name);
  // Shows each view whose bit is set in `mask` and hides the others.
  static void showSubItems(qint64 mask, std::initializer_list<SubItem> items);
  // Places the shown parts from `left` on; the view takes their width plus
  // `right`. Answers that width.
  double layOutRow(double left, std::initializer_list<RowPart> parts, double right = 0);

 private:
  VKMModelDataSlot modelData_;
  QList<QPointer<QObject>> boundGauges_;
  QByteArray boundLabelProperty_;
};
