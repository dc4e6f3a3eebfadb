#pragma once
// The settings pane controls every sensor module starts with, as its nib lays
// them out: captions at the left, controls in the column at x 210, top down:
// the sensor (or fan) in the menu bar, "Menu bar:" with the text choices,
// the module-name and gauge boxes and "Gauge:" with the gauge type. What
// follows (the graph box and a module's own controls) is the pane's.
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMSensorViewController.h"

namespace vkm::pane {

template <class Caption, class Matrix, class Button, class PopUp>
struct SensorPane {
  tv::NibLoading& nib;
  QWidget* pane;
  double top;  // the pane's height: frames are y-up

  // A caption at the left whose top is `y` below the pane's top.
  void label(const QString& text, double y) const { caption<Caption>(nib, pane, text, QRectF(20, top - y, 190, 18)); }

  // The shared controls; the text column's bottom edge is `textBottom` below
  // the pane's top and the rest follow it. `graph` is left to the pane.
  VKMSensorViewController::Controls sharedControls(const QString& listCaption, const QStringList& textTitles,
                                                   double textBottom) const {
    VKMSensorViewController::Controls c;
    label(listCaption, 36);
    auto* list = nib.make<PopUp>(pane);
    list->setFrame(QRectF(210, top - 38, 210, 22));
    c.sensors = list;
    label(QStringLiteral("Menu bar:"), 64);
    const double textHeight = 20.0 * double(textTitles.size()) - 2;
    c.text = radioColumn<Matrix>(nib, pane, QRectF(210, top - textBottom, 210, textHeight), textTitles);
    c.text->selectCellAtRow(0);
    c.name =
        checkBox<Button>(nib, pane, QStringLiteral("Show module name"), QRectF(210, top - textBottom - 26, 210, 18), 1);
    c.gauge = checkBox<Button>(nib, pane, QStringLiteral("Show gauge"), QRectF(210, top - textBottom - 50, 210, 18), 1);
    label(QStringLiteral("Gauge:"), textBottom + 76);
    c.gaugeType = taggedPopUp<PopUp>(
        nib, pane, QRectF(210, top - textBottom - 78, 160, 22),
        {{QStringLiteral("Bar"), 0}, {QStringLiteral("Pie chart"), 1}, {QStringLiteral("Circular chart"), 2}});
    vkm::selectItemWithTag(c.gaugeType, 1);
    return c;
  }
};

}  // namespace vkm::pane
