#pragma once
// What the GPU module's two panels share: one row per graphics processor,
// stacked from 20 points below the top, the frame rate (or a note that the
// sensor helper is missing) above them and the history graph of the chosen
// GPU's utilisation below. The panel's height follows its rows.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraph.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/gpu/VKMUnitViewGPU.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/LayoutConstraint.h"
#include "platform/gui/TextField.h"

#include <QList>
#include <QMap>
#include <QPointer>

class VKMStatusbarPanelGPU : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  static constexpr double kWidth = kPanelWidth;
  static constexpr double kRowsTop = 20;
  static constexpr double kGraphRoom = 40;

  explicit VKMStatusbarPanelGPU(QWidget* parent = nullptr);
  ~VKMStatusbarPanelGPU() override;

  // The nib's content of a panel: the frame-rate caption and value, the
  // helper note and the graph drawing `history`.
  void buildContent(VKMColor* colors, VKMGraphDataSource* history);

  void awakeFromNib() override;
  void updateView() override;
  void showGraphDidChanged(const tv::Notification& n);
  void updateSubviewsCreation();
  VKMUnitViewGPU* addUnitView();
  void reorderSubSviews();
  void updateFields();

  // Outlets.
  QPointer<VKMGraph> cpuGraph;
  QPointer<VKMColor> colorObject;
  QPointer<tv::TextField> fpsValue;
  QPointer<tv::TextField> fpsCaption;
  QPointer<QWidget> missingHelpView;

  bool isCPUGraphShown() const { return isCPUGraphShown_; }
  qint64 unittype() const { return unittype_; }
  double bottomMargin() const { return bottomMargin_; }
  // The rows by GPU key.
  const QMap<QString, QPointer<VKMUnitViewGPU>>& viewsDico() const { return viewsDico_; }
  // The height the panel takes for what it shows.
  virtual double fittingHeight() const;

 protected:
  // The compact panel shows the helper-missing view while there is no GPU.
  virtual void updateHelperMissingView(bool tableIsEmpty) { Q_UNUSED(tableIsEmpty); }
  virtual bool showsHelperMissingView() const { return false; }
  void dropRowConstraints();
  void fitHeight();

 private:
  bool isCPUGraphShown_ = true;
  QMap<QString, QPointer<VKMUnitViewGPU>> viewsDico_;
  bool isUpdatingSubviews_ = false;
  qint64 unittype_ = 2;
  double bottomMargin_ = 0;
  QList<QPointer<tv::LayoutConstraint>> modulesViewDynamicContstraints_;
};
