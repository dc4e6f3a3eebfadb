#pragma once
// The module window's content view: draws the window's rounded background in
// the chosen colour and opacity, or lets the translucent layer show through when
// the window is transparent, and announces whether the colour is light or dark.
// Where no compositor runs (plain X11) nothing can be see-through: the
// background is drawn opaque and the window cuts its corners with a shape mask.
#include <QColor>
#include <QImage>
#include <QPointer>

#include "platform/gui/BezierPath.h"
#include "platform/gui/View.h"

// The translucent layer behind a transparent window's content: a tint of the
// dark or light appearance, cut to a mask. Where the compositor blurs what
// lies behind (the window asks for it), the blur keeps it faint and the tint
// keeps its base alpha (0.86); elsewhere what lies behind would show sharp,
// and the tint thickens until it shows faintly beside the panel's own text,
// whose faintest label reads.
class VKMVisualEffectView : public tv::View {
  Q_OBJECT
 public:
  enum class Appearance { VibrantDark, VibrantLight };
  explicit VKMVisualEffectView(QWidget* parent = nullptr);

  Appearance appearance() const { return appearance_; }
  void setAppearance(Appearance appearance);
  qint64 material() const { return material_; }
  void setMaterial(qint64 material) { material_ = material; }
  QImage maskImage() const { return mask_; }
  void setMaskImage(const QImage& mask);
  // Whether the layer may be see-through (a compositor runs).
  void setTranslucent(bool translucent);
  // Whether the compositor blurs what lies behind the window.
  bool isBlurred() const { return blurred_; }
  void setBlurred(bool blurred);
  // The tint the layer paints in an appearance.
  static QColor tintColor(Appearance appearance, bool translucent, bool blurred);

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  Appearance appearance_ = Appearance::VibrantDark;
  qint64 material_ = 0;
  QImage mask_;
  QImage scratch_;
  bool translucent_ = true;
  bool blurred_ = false;
};

class VKMWindowContentView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(bool isWindowTransparency READ isWindowTransparency WRITE setIsWindowTransparency)
  Q_PROPERTY(qint64 windowMode READ windowMode WRITE setWindowMode)
  Q_PROPERTY(QColor windowBackgroundColor READ windowBackgroundColor WRITE setWindowBackgroundColor)
  Q_PROPERTY(qint64 backgroundOpacity READ backgroundOpacity WRITE setBackgroundOpacity)
  Q_PROPERTY(qint64 windowBackgroundColorInteger READ windowBackgroundColorInteger WRITE
                 setWindowBackgroundColorInteger)

 public:
  explicit VKMWindowContentView(QWidget* parent = nullptr);
  ~VKMWindowContentView() override;

  Q_INVOKABLE void awakeFromNib();

  bool isWindowTransparency() const { return isWindowTransparency_; }
  void setIsWindowTransparency(bool transparent);
  qint64 windowMode() const { return windowMode_; }
  void setWindowMode(qint64 mode);
  QColor windowBackgroundColor() const { return windowBackgroundColor_; }
  void setWindowBackgroundColor(const QColor& colour);
  qint64 windowBackgroundColorInteger() const { return windowBackgroundColorInteger_; }
  void setWindowBackgroundColorInteger(qint64 index);
  qint64 backgroundOpacity() const { return backgroundOpacity_; }
  // Percent, as the preferences' slider has it in force (vkm::kOpacityRange):
  // 0 or less opaque, past an end that end.
  void setBackgroundOpacity(qint64 opacity);

  // 0 light background (dark texts), 1 dark background (light texts).
  qint64 windowBackgroundStyle() const { return styleForColor(windowBackgroundColor_); }
  static qint64 styleForColor(const QColor& colour);

  // The window's outline: the bounds with rounded corners (6 in the drop-down
  // mode, 10 otherwise).
  tv::BezierPath pathForWindowMode() const;
  QImage maskImageWithPath(const tv::BezierPath& path) const;
  void updateVibrancyImageMask();
  VKMVisualEffectView* vibrancyView() const { return vibrancyView_; }

  // Whether see-through drawing is possible; decided once from the display
  // (a compositor), settable for tests.
  static bool compositing();
  static void setCompositingOverride(int value);  // -1 decide, 0 no, 1 yes

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 public:
  void setFrame(const QRectF& frame) override;

 private:
  void frameChanged();

  QPointer<VKMVisualEffectView> vibrancyView_;
  bool isWindowTransparency_ = false;
  qint64 windowMode_ = 0;
  QColor windowBackgroundColor_;
  qint64 backgroundOpacity_ = 100;
  qint64 windowBackgroundColorInteger_ = 0;
  bool awake_ = false;
};
