#pragma once
// A panel listing one row per sensor or fan of modelData (every key but the
// selected entry's), with the selected reading's history graph in the bottom
// 40 points and the sensor-helper prompt while modelData is empty. The rows
// follow the keys: a rebuild adds the rows of new keys and removes those of
// keys that left, whenever the two sets differ. The panel sets its own height
// from what it shows. The temperature and fans panels derive from it.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraph.h"
#include "common/kit/VKMSensorUnitView.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/services/VKMHelperMissing.h"
#include "platform/core/NotificationCenter.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

class VKMSensorListPanel : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  static constexpr double kWidth = kPanelWidth;
  static constexpr double kGraphRoom = 40;
  static constexpr double kPromptMargin = 8;

  VKMSensorListPanel(const QString& selectedKey, qint64 unittype, QWidget* parent = nullptr);
  ~VKMSensorListPanel() override;

  // The nib's content: the colour object and the graph drawing `history`.
  void buildContent(VKMColor* colors, VKMGraphDataSource* history);
  void awakeFromNib() override;
  // The rebuild test; then, only while the window is visible, the rows.
  void updateView() override;

  // Whether an empty modelData is the helper's answer (no readings) rather
  // than no answer yet: the prompt says which.
  void setHelperAnsweredWithNone(bool answered);
  // Whether the rows no longer match modelData (or modelData is empty).
  bool needsRebuild() const;
  void updateSubviewsCreation();
  void addMissingHelperView();
  void removeHelperView();
  // Puts the rows in order, top down, and fits the panel's height.
  void reorderSubSviews();
  virtual void updateFields() = 0;
  // The graph's top is its highest value shown (true) or 100 (false).
  void setGraphScaledToItsValues(bool scaled);
  // The tooltip's format: the caption (text: a "%" in it stays a "%"), one
  // space, the value format.
  static QString peakFormatFor(const QString& caption, const QString& valueFormat);

  // Outlets.
  QPointer<VKMColor> colorObject;
  QPointer<VKMGraph> cpuGraph;

  const QMap<QString, QPointer<VKMSensorUnitView>>& viewsDico() const { return viewsDico_; }
  VKMHelperMissing* helperMissingView() const { return helperMissingView_; }
  qint64 unittype() const { return unittype_; }
  bool isCPUGraphShown() const { return isCPUGraphShown_; }
  // The rows' keys, top first.
  QStringList rowOrder() const { return rowOrder_; }

 protected:
  virtual VKMSensorUnitView* makeRow() = 0;
  // A new row's fixed settings, from its entry.
  virtual void setUpRow(VKMSensorUnitView* row, const QVariantMap& entry) = 0;
  // The keys in the order the rows stand in.
  virtual QStringList orderedKeys() const { return viewsDico_.keys(); }
  // Where the rows go, and the room above the first one.
  virtual QWidget* rowContainer() { return this; }
  virtual double rowsTop() const { return 0; }
  // Sizes the container and the panel after the rows were stacked.
  virtual void fitToRows(double rowsHeight) = 0;
  bool windowIsVisible() const;
  // The graph switch: shows or hides the graph and sets the flag.
  void setGraphShown(bool shown);
  void setCPUGraphFlag(bool shown) { isCPUGraphShown_ = shown; }
  double rowsHeight() const;
  QVariantMap entryFor(const QString& key) const { return modelData().value(key).toMap(); }
  QString selectedKey() const { return selectedKey_; }

 private:
  QString selectedKey_;
  qint64 unittype_;
  bool isCPUGraphShown_ = false;
  bool graphSetting_ = false;  // the graph switch: the graph's visibility
  bool isUpdatingSubviews_ = false;
  bool helperAnsweredWithNone_ = false;
  QMap<QString, QPointer<VKMSensorUnitView>> viewsDico_;
  QPointer<VKMHelperMissing> helperMissingView_;
  QStringList rowOrder_;
};
