#include "app/core/VKMWindowViewModuleContainer.h"

#include "app/core/VKMHostImages.h"

#include <QEvent>
#include <cmath>

#include "common/kit/VKMImageTools.h"
#include "common/kit/YRView.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Perform.h"
#include "platform/menu/Menu.h"

TV_REGISTER_CLASS(VKMWindowViewModuleContainer)

namespace {
tv::Image tinted(const tv::Image& image, const QColor& colour) {
  if (image.isNull() || !colour.isValid()) return image;
  return VKMImageTools::tintedImageWithColor(image, colour, float(colour.alphaF()));
}
// The panel decides its height (a graph shown or hidden, rows that came with
// the first readings): the container takes it plus the title strip, so a
// stand-alone window (which fits its content view) follows, and a combined
// window re-stacks its containers. A view tells at once, shown or hidden; a
// plain widget's resize is followed as Qt tells it (while hidden, as it shows).
class PanelHeightFollower : public QObject {
 public:
  explicit PanelHeightFollower(VKMWindowViewModuleContainer* container) : QObject(container), container_(container) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    QWidget* panel = container_->moduleView();
    if (event->type() == QEvent::Resize && watched == panel && panel->parentWidget() == container_)
      container_->panelResized();
    return false;
  }

 private:
  VKMWindowViewModuleContainer* container_;
};

}  // namespace

VKMWindowViewModuleContainer::VKMWindowViewModuleContainer() : VKMWindowViewModuleContainer(QRectF(0, 0, 0, 22)) {}

VKMWindowViewModuleContainer::VKMWindowViewModuleContainer(const QRectF& frame, QWidget* parent)
    : tv::View(frame, parent) {}

VKMWindowViewModuleContainer::~VKMWindowViewModuleContainer() {
  tv::unbind(this, "iconColor");
  // The panel belongs to its module.
  if (moduleView_ && moduleView_->parentWidget() == this) {
    for (tv::LayoutConstraint* c : tv::LayoutConstraint::constraintsOf(moduleView_)) delete c;
    moduleView_->hide();
    moduleView_->setParent(nullptr);
  }
  colorObject_.reset();
}

void VKMWindowViewModuleContainer::completeInit() {
  colorObject_ = std::make_unique<VKMColor>();
  if (moduleView_) {
    // Constraints of an earlier container go with the panel's move.
    for (tv::LayoutConstraint* c : tv::LayoutConstraint::constraintsOf(moduleView_)) delete c;
    addSubview(moduleView_);
    YRView::addEdgeConstraintWithConstant(5, this, moduleView_, 0);
    YRView::addEdgeConstraintWithConstant(6, this, moduleView_, 0);
    YRView::addEdgeConstraintWithConstant(4, this, moduleView_, 0);
    YRView::addEdgeConstraintWithConstant(3, this, moduleView_, menubarHeight());
    layoutSubtreeIfNeeded();
    panelHeight_ = tv::View::frameOf(moduleView_).height();
    if (auto* panel = qobject_cast<tv::View*>(moduleView_.data())) {
      // Not its resize event: one that comes as the window shows finds the
      // panel laid out again at this container's old height by a re-stack
      // that another panel's change set off first.
      connect(panel, &tv::View::frameSizeChanged, this, &VKMWindowViewModuleContainer::panelResized,
              Qt::UniqueConnection);
    } else {
      bool following = false;
      for (QObject* child : children()) following = following || dynamic_cast<PanelHeightFollower*>(child);
      if (!following) moduleView_->installEventFilter(new PanelHeightFollower(this));
    }
  }
  if (moduleMenuOption_) {
    auto* button = new JNQTitleBarImageButton(this);
    buttonMenuOption_ = button;
    const tv::Image more = VKMHostImages::imageNamed(QStringLiteral("picto_more"));
    button->setImage(tinted(more, iconColor_));
    button->setAlternateImage(tinted(more, palette().color(QPalette::Highlight)));
    const QString label = tv::mainBundleLocalizedString(QStringLiteral("AccessContextualMenuForModuleBtn"));
    button->setAccessibleName(label);
    button->setToolTip(label);
    connect(button, &QAbstractButton::clicked, this, [this] { actionPressButtonMenuOption(buttonMenuOption_); });
    tv::View::setFrameOf(button, QRectF(frame().width() - 8 - 16, frame().height() - 4 - 16, 16, 16));
    button->show();
    for (tv::LayoutConstraint* c : {YRView::edgeConstraint(7, button, 16), YRView::edgeConstraint(8, button, 16),
                                    YRView::edgeConstraint(6, this, button, -8), YRView::edgeConstraint(3, this, button, 4)})
      if (c) c->setActive(true);
  }
  bindVariables();
}

void VKMWindowViewModuleContainer::panelResized() {
  if (!moduleView_ || moduleView_->parentWidget() != this) return;
  // A height the container gave the panel comes back equal and changes nothing.
  const double own = tv::View::frameOf(moduleView_).height();
  const double wanted = own + menubarHeight();
  if (std::abs(frame().height() - wanted) < 0.5) return;
  panelHeight_ = own;
  setFrameSize(QSizeF(frame().width(), wanted));
  layoutSubtreeIfNeeded();
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (w->inherits("VKMCombinedWindowView")) {
      tv::perform(w, "identifiersUpdated");
      break;
    }
}

bool VKMWindowViewModuleContainer::event(QEvent* event) {
  // A new window shows the panel at its own height, not the last window's.
  if (event->type() == QEvent::ParentChange && parentWidget() && moduleView_ && panelHeight_ >= 0 &&
      std::abs(frame().height() - (panelHeight_ + menubarHeight())) >= 0.5) {
    setFrameSize(QSizeF(frame().width(), panelHeight_ + menubarHeight()));
    layoutSubtreeIfNeeded();
  }
  return tv::View::event(event);
}

void VKMWindowViewModuleContainer::bindVariables() {
  tv::bind(this, "iconColor", colorObject_.get(), "windowTitleLabelColor");
}

void VKMWindowViewModuleContainer::setModuleView(QWidget* view) { moduleView_ = view; }

void VKMWindowViewModuleContainer::setDisplayName(const QString& name) {
  displayName_ = name;
  update();
}

void VKMWindowViewModuleContainer::setIcon(const QImage& icon) {
  icon_ = icon;
  tintedIcon_ = tinted(icon_.isNull() ? tv::Image() : tv::Image::fromBitmap(icon_, icon_.devicePixelRatio()), iconColor_);
  update();
}

void VKMWindowViewModuleContainer::setIconColor(const QColor& colour) {
  iconColor_ = colour;
  tintedIcon_ = tinted(icon_.isNull() ? tv::Image() : tv::Image::fromBitmap(icon_, icon_.devicePixelRatio()), colour);
  if (buttonMenuOption_ && colorObject_) {
    const tv::Image more = VKMHostImages::imageNamed(QStringLiteral("picto_more"));
    buttonMenuOption_->setImage(tinted(more, colour));
    buttonMenuOption_->setAlternateImage(tinted(more, colorObject_->windowIconPushedColor()));
  }
  update();
}

void VKMWindowViewModuleContainer::setLayerBackgroundColor(const QColor& colour) {
  layerBackgroundColor_ = colour;
  update();
}

void VKMWindowViewModuleContainer::drawRect(tv::Painter& painter, const QRectF&) {
  const QRectF b = bounds();
  if (layerBackgroundColor_.isValid() && layerBackgroundColor_.alpha() > 0) painter.fillRect(b, layerBackgroundColor_);
  if (!colorObject_) return;
  const double top = b.height() - TitleHeight;
  painter.fillRect(QRectF(0, top, b.width(), TitleHeight), colorObject_->windowTitleBarColor());
  // The icon is tinted already; its opacity is the colour's.
  if (!tintedIcon_.isNull()) tintedIcon_.draw(painter, QRectF(7, top + 3, 14, 14));
  painter.drawText(displayName_, QRectF(26, top + 4, 100, 16), colorObject_->fontforModuletitle(), iconColor_,
                   Qt::AlignLeft | Qt::AlignVCenter);
}

QPoint VKMWindowViewModuleContainer::menuPoint(const QWidget* button) {
  if (!button) return {};
  return button->mapToGlobal(QPoint(0, button->height() + 3));
}

void VKMWindowViewModuleContainer::actionPressButtonMenuOption(QObject* sender) {
  QPointer<QWidget> button = qobject_cast<QWidget*>(sender);
  QPointer<QObject> menu = moduleMenuOption_;
  // On the next turn of the main loop, as a context menu just below the button.
  tv::dispatch::mainAsync([button, menu] {
    auto* m = qobject_cast<tv::Menu*>(menu.data());
    if (!button || !m) return;
    m->popUp(menuPoint(button));
  });
}
