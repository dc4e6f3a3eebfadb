#pragma once
// A small declarative view engine for the widgets: views are values built
// from stacks, spacers, text, images, shapes and modifiers; a layout pass
// turns a view and a size into frames in points (y down, origin top left),
// and painting draws those frames into an image at a scale. Neither needs a
// display (the offscreen platform is enough for fonts).
//
// Layout follows the usual proposal rules: a parent proposes a size, the child
// chooses its own, the parent places it. Stacks hand their length to the least
// flexible children first; spacers and shapes take what they are offered.
//
//   using namespace tv::ui;
//   View v = VStack({Text("CPU").font(Font::system(13, fontWeight::Medium)),
//                    Spacer()}).padding();
//   QImage image = render(v, {170, 170}, 2.0);
#include "platform/gui/Font.h"
#include "platform/gui/Image.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tv::ui {

// Defaults where the views leave padding and spacing to the platform.
inline constexpr double kDefaultPadding = 16;
inline constexpr double kDefaultHorizontalSpacing = 8;
inline constexpr double kDefaultVerticalSpacing = 2;
// No text shrinks to fit below this size (points), whatever its scale factor.
inline constexpr double kMinimumLegibleTextSize = 9;

enum class HAlign { Leading, Center, Trailing };
enum class VAlign { Top, Center, Bottom };
struct Alignment {
  HAlign h = HAlign::Center;
  VAlign v = VAlign::Center;
};
inline constexpr Alignment kCenter{};
inline constexpr Alignment kLeading{HAlign::Leading, VAlign::Center};
inline constexpr Alignment kTrailing{HAlign::Trailing, VAlign::Center};
inline constexpr Alignment kTop{HAlign::Center, VAlign::Top};
inline constexpr Alignment kBottom{HAlign::Center, VAlign::Bottom};
inline constexpr Alignment kTopLeading{HAlign::Leading, VAlign::Top};
inline constexpr Alignment kTopTrailing{HAlign::Trailing, VAlign::Top};

namespace edge {
inline constexpr int Top = 1, Leading = 2, Bottom = 4, Trailing = 8;
inline constexpr int Horizontal = Leading | Trailing, Vertical = Top | Bottom, All = 15;
}  // namespace edge

// A font: the system font at a size and weight; one asked for rounded is drawn
// in the system font too (`rounded` is kept, no rounded face is drawn); the
// text styles are fixed sizes.
struct Font {
  double size = 13;
  double weight = fontWeight::Regular;
  bool rounded = false;
  static Font system(double size, double weight = fontWeight::Regular, bool rounded = false) {
    return {size, weight, rounded};
  }
  static Font body() { return {13, fontWeight::Regular, false}; }
  static Font callout() { return {12, fontWeight::Regular, false}; }
  Font bold() const { return {size, fontWeight::Bold, rounded}; }
  Font withWeight(double w) const { return {size, w, rounded}; }
  QFont qfont() const;
  bool operator==(const Font&) const = default;
};

struct StrokeStyle {
  double lineWidth = 1;
  Qt::PenCapStyle cap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::MiterJoin;
  double miterLimit = 10;
};

struct Node;

class View {
 public:
  View();  // an empty view: no size, draws nothing

  // Padding on the given edges (edge::All by default).
  View padding(double amount = kDefaultPadding, int edges = edge::All) const;
  // A fixed frame; an absent dimension takes the child's.
  View frame(std::optional<double> width, std::optional<double> height, Alignment alignment = kCenter) const;
  // A flexible frame (infinity allowed as a maximum).
  View frame(std::optional<double> minWidth, std::optional<double> maxWidth, std::optional<double> minHeight,
             std::optional<double> maxHeight, Alignment alignment) const;
  // A frame as wide as `fraction` (clamped to 0..1) of the width offered, or the
  // child's width when none is offered; the child's height. A bar filled to
  // a share of whatever width its row gets.
  View relativeWidth(double fraction, Alignment alignment = kCenter) const;
  View offset(double x, double y) const;
  View opacity(double opacity) const;
  // The foreground colour of everything inside, unless set again further in.
  View foregroundColor(const QColor& color) const;
  View font(const Font& font) const;
  View lineLimit(int lines) const;
  // Text that does not fit shrinks, down to this share of its size (never
  // below kMinimumLegibleTextSize), before it is cut with "…". Such texts
  // also shrink, all by one share, where the outermost vertical stack
  // around them would otherwise overflow the height it is offered.
  View minimumScaleFactor(double factor) const;
  View multilineTextAlignment(HAlign alignment) const;
  // Clips the drawing to the frame, or to a rounded rectangle of it.
  View clipped(double cornerRadius = 0) const;
  View overlay(const View& top, Alignment alignment = kCenter) const;
  View background(const View& under, Alignment alignment = kCenter) const;
  // Rotates the drawing (not the layout) about the frame's centre, clockwise.
  View rotationEffect(double degrees) const;
  // Names the view: its frame is found by the name in the layout.
  View tag(const QString& name) const;

  // Shapes: the fill colour (the foreground colour when not given), a stroke
  // instead of a fill, and a trim to a part of the outline.
  View fill(const QColor& color) const;
  View stroke(const StrokeStyle& style, std::optional<QColor> color = {}) const;
  View trim(double from, double to) const;
  // Images: scale to the space offered, keeping the aspect ratio.
  View resizableAspectFit() const;

  std::shared_ptr<const Node> node() const { return node_; }
  explicit View(std::shared_ptr<Node> node);

 private:
  View modified(std::shared_ptr<Node> wrapper) const;
  View shapeChanged(const std::function<void(Node&)>& change) const;
  std::shared_ptr<Node> node_;
};

View VStack(std::vector<View> children, HAlign alignment = HAlign::Center,
            std::optional<double> spacing = std::nullopt);
View HStack(std::vector<View> children, VAlign alignment = VAlign::Center,
            std::optional<double> spacing = std::nullopt);
View ZStack(std::vector<View> children, Alignment alignment = kCenter);
// Flexible along its stack's axis (both axes outside a stack), never shorter
// than `minLength`.
View Spacer(double minLength = 0);
// Text; long text wraps (up to the line limit), shrinks when allowed
// (minimumScaleFactor) and is cut with "…".
View Text(const QString& text);
// An image at its size; template images take the foreground colour.
View ImageView(const tv::Image& image);
// A colour filling all the space offered.
View ColorView(const QColor& color);
View Rectangle();
View RoundedRectangle(double cornerWidth, double cornerHeight);
View Circle();

// A laid-out view: frames in points, y down, origin at the top left.
struct Placed {
  std::shared_ptr<const Node> node;
  QRectF frame;
  QStringList lines;  // text: the lines shown, after wrapping and cutting
  double fontSize = 0;  // text: the size it shrank to; 0 when it kept its own
  double lineHeight = 0;  // text: the height of each of its lines
  std::vector<Placed> children;
};

struct Layout {
  Placed root;
  // The frame of the first view with that tag (depth first); empty when none.
  std::optional<QRectF> frameOf(const QString& tag) const;
  std::vector<QRectF> framesOf(const QString& tag) const;
  // The text lines of the first text under the tag.
  QStringList linesOf(const QString& tag) const;
  // The text of the first text under each view with the tag, in drawing
  // order, lines joined with a line break.
  QStringList textsOf(const QString& tag) const;
  // The size the first text under each view with the tag shrank to (0 where
  // it kept its own), in drawing order.
  std::vector<double> fontSizesOf(const QString& tag) const;
};

// The size a view chooses when offered `proposal` (an absent dimension asks for
// its ideal size).
QSizeF sizeThatFits(const View& view, std::optional<double> width, std::optional<double> height);
// Lays the view out in a canvas of `size`: offered the whole size, centred.
Layout layout(const View& view, const QSizeF& size);
// Draws a layout into `image` (its size in pixels: the canvas times `scale`),
// over what it holds. `foreground` is the default foreground colour.
void paint(const Layout& layout, QImage& image, double scale, const QColor& foreground);
// Draws a layout with a painter already set up in points (its transform maps
// points to the device: a widget's paint event, an image at a scale).
void paint(const Layout& layout, QPainter& painter, const QColor& foreground);
// A new transparent image of `size` points at `scale` with the view drawn in it.
QImage render(const View& view, const QSizeF& size, double scale, std::optional<QColor> foreground = {});

}  // namespace tv::ui
