/*
 * Builds a tree of immutable nodes from small view functions, measures and places it for a given
 * canvas, and paints the result with QPainter. Modifiers wrap a node in a new one, so a view can
 * be reused in several trees. Layout runs in two passes over the same engine: sizes are asked for
 * top down with an offer and answered bottom up, then frames are handed down with the same offers,
 * which keeps measured sizes, wrapped lines and frames in agreement. Painting walks the placed
 * tree and follows the environment nodes again for colour, font and text alignment, so both walks
 * must read these settings alike.
 */
#include "platform/gui/DeclarativeUI.h"

#include "platform/gui/Color.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace tv::ui {

namespace {
// Stands for an unbounded width in text wrapping, and as an offer it asks a child how long it
// would grow.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kShrinkStep = 0.5;  // points per step of a text shrinking to fit
// A vertical stack that overflows tries its shrinkable texts at these shares
// of their sizes, largest first (each text stops at its own floor).
constexpr double kFitStep = 0.025;
// Together with the step above, this bounds the search in stackEnv to about twenty measurements of
// the whole stack, from 1 down to 0.5.
constexpr double kFitMinimum = 0.5;
const QString kEllipsis = QStringLiteral("\u2026");
}  // namespace

// The kinds from Empty to Spacer have no children, the three stacks have as many as they are
// given, and Overlay and Background have two, the content first. Every other kind has exactly one
// child, which the layout reads as children[0] without a check.
enum class Kind {
  Empty, Text, Image, Color, Shape, Spacer, VStack, HStack, ZStack,
  Padding, Frame, FlexFrame, Offset, Opacity, Environment, Clip, Overlay, Background, Rotation, Tag
};
enum class ShapeKind { Rectangle, RoundedRectangle, Circle };

// One struct serves all kinds, and each kind reads just its own fields. Nodes are shared as const
// between views once wrapped, so a later change has to go through a copy, as in shapeChanged. The
// layout cache identifies nodes by address.
struct Node {
  Kind kind = Kind::Empty;
  std::vector<std::shared_ptr<const Node>> children;
  // Leaves.
  QString text;
  tv::Image image;
  bool resizable = false;
  QColor color;
  ShapeKind shape = ShapeKind::Rectangle;
  // The corner radii across and down, limited to half the shape's sides when it is drawn.
  QSizeF corner;
  // Absent, the shape is filled with the foreground colour inherited while painting.
  std::optional<QColor> fillColor;
  std::optional<StrokeStyle> stroke;
  std::optional<QColor> strokeColor;
  // Shares of a circle's outline, counted clockwise from three o'clock. The rectangular shapes are
  // drawn whole unless the range is empty.
  double trimFrom = 0, trimTo = 1;
  double minLength = 0;
  // Containers and modifiers.
  Alignment alignment;
  // Absent, the stack takes the default for its direction, see Engine::spacingOf.
  std::optional<double> spacing;
  double insets[4] = {0, 0, 0, 0};  // top, leading, bottom, trailing
  // An absent length leaves that side to the child or to the other limits.
  std::optional<double> width, height, minWidth, maxWidth, minHeight, maxHeight;
  std::optional<double> widthFraction;  // a frame's width as a share of the offer
  double dx = 0, dy = 0;
  double opacity = 1;
  double degrees = 0;
  double cornerRadius = 0;
  QString tag;
  // This and the settings below are filled in by the environment modifiers; an absent one lets the
  // inherited value through.
  std::optional<QColor> foreground;
  std::optional<Font> font;
  std::optional<int> lineLimit;
  std::optional<HAlign> textAlignment;
  std::optional<double> minimumScaleFactor;
};

QFont Font::qfont() const { return tv::systemFont(weight, size); }

// ---- Views ------------------------------------------------------------------

View::View() : node_(std::make_shared<Node>()) {}
View::View(std::shared_ptr<Node> node) : node_(std::move(node)) {}

// The wrapper gets this view's node as its child and this view stays as it was. The order of calls
// therefore matters: the modifier called last is the outermost node.
View View::modified(std::shared_ptr<Node> wrapper) const {
  wrapper->children.push_back(node_);
  return View(std::move(wrapper));
}

namespace {
std::shared_ptr<Node> make(Kind kind) {
  auto n = std::make_shared<Node>();
  n->kind = kind;
  return n;
}

// A node of `kind` with its own fields set by `set`.
template <class Set>
std::shared_ptr<Node> make(Kind kind, Set&& set) {
  auto n = make(kind);
  set(*n);
  return n;
}

// `base` and `other` laid over one another (overlay, background), aligned.
View layered(Kind kind, std::shared_ptr<const Node> base, std::shared_ptr<const Node> other, Alignment alignment) {
  // The base has to be the first child: sizing takes children[0] as the content that decides the
  // size, and painting a background draws children[1] before it.
  return View(make(kind, [&](Node& n) {
    n.alignment = alignment;
    n.children = {std::move(base), std::move(other)};
  }));
}
}  // namespace

// The edges are a bit mask. For example, 8 with Top and Leading gives insets of 8, 8, 0, 0 in the
// order top, leading, bottom, trailing.
View View::padding(double amount, int edges) const {
  auto n = make(Kind::Padding);
  n->insets[0] = (edges & edge::Top) ? amount : 0;
  n->insets[1] = (edges & edge::Leading) ? amount : 0;
  n->insets[2] = (edges & edge::Bottom) ? amount : 0;
  n->insets[3] = (edges & edge::Trailing) ? amount : 0;
  return modified(n);
}

View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
  auto n = make(Kind::Frame);
  // A negative length (a value below 0 times a width) is no length.
  n->width = width ? std::optional<double>(std::max(0.0, *width)) : std::nullopt;
  n->height = height ? std::optional<double>(std::max(0.0, *height)) : std::nullopt;
  n->alignment = alignment;
  return modified(n);
}

// The share is kept as a fraction and turned into a length during layout, when the offered width
// is known.
View View::relativeWidth(double fraction, Alignment alignment) const {
  auto n = make(Kind::Frame);
  // std::clamp would let a NaN through, so any value that is not finite becomes 0 first.
  n->widthFraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  n->alignment = alignment;
  return modified(n);
}

// The limits are stored as given. They act twice in the layout: childProposal limits what the
// child is offered, and compute limits or grows the frame around the child's answer.
View View::frame(std::optional<double> minWidth, std::optional<double> maxWidth, std::optional<double> minHeight,
                 std::optional<double> maxHeight, Alignment alignment) const {
  auto n = make(Kind::FlexFrame);
  n->minWidth = minWidth;
  n->maxWidth = maxWidth;
  n->minHeight = minHeight;
  n->maxHeight = maxHeight;
  n->alignment = alignment;
  return modified(n);
}

// Moves the content when it is placed; the size reported to the parent stays the same, so
// neighbours do not move.
View View::offset(double x, double y) const {
  auto n = make(Kind::Offset);
  n->dx = x;
  n->dy = y;
  return modified(n);
}

View View::opacity(double opacity) const {
  return modified(make(Kind::Opacity, [&](Node& n) { n.opacity = opacity; }));
}

View View::foregroundColor(const QColor& color) const {
  return modified(make(Kind::Environment, [&](Node& n) { n.foreground = color; }));
}

View View::font(const Font& font) const {
  return modified(make(Kind::Environment, [&](Node& n) { n.font = font; }));
}

View View::lineLimit(int lines) const {
  return modified(make(Kind::Environment, [&](Node& n) { n.lineLimit = lines; }));
}

View View::minimumScaleFactor(double factor) const {
  // A factor that is not finite becomes 1, which means no shrinking.
  const double f = std::isfinite(factor) ? std::clamp(factor, 0.0, 1.0) : 1.0;
  return modified(make(Kind::Environment, [&](Node& n) { n.minimumScaleFactor = f; }));
}

View View::multilineTextAlignment(HAlign alignment) const {
  return modified(make(Kind::Environment, [&](Node& n) { n.textAlignment = alignment; }));
}

View View::clipped(double cornerRadius) const {
  return modified(make(Kind::Clip, [&](Node& n) { n.cornerRadius = cornerRadius; }));
}

View View::overlay(const View& top, Alignment alignment) const {
  return layered(Kind::Overlay, node_, top.node(), alignment);
}

View View::background(const View& under, Alignment alignment) const {
  return layered(Kind::Background, node_, under.node(), alignment);
}

View View::rotationEffect(double degrees) const {
  return modified(make(Kind::Rotation, [&](Node& n) { n.degrees = degrees; }));
}

View View::tag(const QString& name) const {
  return modified(make(Kind::Tag, [&](Node& n) { n.tag = name; }));
}

// Finds the shape or image through a chain of single-child modifiers and applies the change to a
// copy of it.
View View::shapeChanged(const std::function<void(Node&)>& change) const {
  // Shapes and images are leaves: a changed copy, the original untouched. A
  // shape already wrapped in modifiers is changed inside them.
  std::function<std::shared_ptr<Node>(const Node&)> copy = [&](const Node& n) -> std::shared_ptr<Node> {
    // The change is made on a copy because other views may share this node.
    if (n.kind == Kind::Shape || n.kind == Kind::Image) {
      auto c = std::make_shared<Node>(n);
      change(*c);
      return c;
    }
    // A stack is not looked into even when it holds one child, and an overlay or background has
    // two children, so the search ends there as well.
    const bool wrapper = n.children.size() == 1 && n.kind != Kind::VStack && n.kind != Kind::HStack &&
                         n.kind != Kind::ZStack;
    if (!wrapper) return nullptr;
    std::shared_ptr<Node> inner = copy(*n.children[0]);
    if (!inner) return nullptr;
    // Each wrapper on the way down is copied too, since its child pointer has to lead to the
    // changed leaf.
    auto c = std::make_shared<Node>(n);
    c->children[0] = inner;
    return c;
  };
  std::shared_ptr<Node> changed = copy(*node_);
  // With no shape or image to change, the view comes back as it is, so a fill on a text has no
  // effect.
  return changed ? View(changed) : *this;
}

View View::fill(const QColor& color) const {
  // The stroke is cleared because drawShape prefers a stroke to a fill and would otherwise not
  // show the new colour.
  return shapeChanged([&](Node& n) { n.fillColor = color; n.stroke.reset(); });
}

View View::stroke(const StrokeStyle& style, std::optional<QColor> color) const {
  // An absent colour means the inherited foreground. A fill colour set earlier stays in the node
  // but is not drawn while the stroke is set.
  return shapeChanged([&](Node& n) { n.stroke = style; n.strokeColor = color; });
}

View View::trim(double from, double to) const {
  return shapeChanged([&](Node& n) { n.trimFrom = from; n.trimTo = to; });
}

View View::resizableAspectFit() const {
  return shapeChanged([&](Node& n) { n.resizable = true; });
}

View VStack(std::vector<View> children, HAlign alignment, std::optional<double> spacing) {
  auto n = make(Kind::VStack);
  // A vertical stack aligns its children across its width, so just the horizontal part is set; a
  // horizontal stack sets the vertical one.
  n->alignment.h = alignment;
  n->spacing = spacing;
  for (const View& c : children) n->children.push_back(c.node());
  return View(n);
}

View HStack(std::vector<View> children, VAlign alignment, std::optional<double> spacing) {
  auto n = make(Kind::HStack);
  n->alignment.v = alignment;
  n->spacing = spacing;
  for (const View& c : children) n->children.push_back(c.node());
  return View(n);
}

View ZStack(std::vector<View> children, Alignment alignment) {
  auto n = make(Kind::ZStack);
  n->alignment = alignment;
  for (const View& c : children) n->children.push_back(c.node());
  return View(n);
}

View Spacer(double minLength) {
  auto n = make(Kind::Spacer);
  // A negative minimum would add to the room that stackSizes shares out among the other children.
  n->minLength = std::max(0.0, minLength);
  return View(n);
}

View Text(const QString& text) {
  auto n = make(Kind::Text);
  n->text = text;
  return View(n);
}

View ImageView(const tv::Image& image) {
  auto n = make(Kind::Image);
  n->image = image;
  return View(n);
}

View ColorView(const QColor& color) {
  auto n = make(Kind::Color);
  n->color = color;
  return View(n);
}

View Rectangle() {
  auto n = make(Kind::Shape);
  n->shape = ShapeKind::Rectangle;
  return View(n);
}

View RoundedRectangle(double cornerWidth, double cornerHeight) {
  auto n = make(Kind::Shape);
  n->shape = ShapeKind::RoundedRectangle;
  n->corner = QSizeF(cornerWidth, cornerHeight);
  return View(n);
}

View Circle() {
  auto n = make(Kind::Shape);
  n->shape = ShapeKind::Circle;
  return View(n);
}

// ---- Layout -----------------------------------------------------------------

namespace {

// The direction of the stack around a node, which a spacer needs to know which way to stretch.
// Frames, ZStacks and the second layer of an overlay or background reset it to None; padding and
// the plain modifiers pass it on.
enum class Axis { None, Horizontal, Vertical };

// What a parent offers a child. An absent side asks for the child's natural length, 0 for its
// shortest and infinity for its longest. The child may answer with a size other than the offer.
struct Proposal {
  std::optional<double> w, h;
};

// What the layout inherits from outside: the text settings.
struct Env {
  Font font = Font::body();
  int lineLimit = 0;  // 0: no limit
  HAlign textAlignment = HAlign::Leading;
  double minimumScaleFactor = 1;
  // Inside a vertical stack, which decides for all below it: the share of
  // their sizes shrinkable texts take so that it fits (1: their own sizes).
  bool inVStack = false;
  double fitScale = 1;
};

// The outcome of one text layout. The size is used while measuring; the lines, font size and line
// height are copied to the placed node for painting.
struct TextResult {
  QSizeF size;
  QStringList lines;
  double fontSize = 0;    // the size shrunk to; 0: the environment's
  double lineHeight = 0;  // the height of each line
  bool cut = false;       // some text did not fit and ends in "…"
};

double lineHeight(const QFontMetricsF& fm) { return std::ceil(fm.height()); }

// Wraps `text` into lines of at most `width` (unbounded when absent), at most
// the line limit and as many as `height` holds (at least one), the last shown
// line cut with "…" when text remains.
TextResult layoutTextIn(const QString& text, const Env& original, const QFont& font, std::optional<double> width,
                        std::optional<double> height) {
  const QFontMetricsF fm(font);
  Env env = original;
  if (height && std::isfinite(*height)) {
    const int fits = std::max(1, int(std::floor((*height + 0.01) / lineHeight(fm))));
    // The height can lower an existing line limit but not raise it.
    if (env.lineLimit == 0 || fits < env.lineLimit) env.lineLimit = fits;
  }
  TextResult out;
  const double maxWidth = width ? std::max(0.0, *width) : kInf;
  QStringList paragraphs = text.split(u'\n');
  QStringList lines;
  bool cut = false;
  for (const QString& paragraph : paragraphs) {
    // Another paragraph remains although the limit is used up, so text is missing and the last
    // line must show it.
    if (env.lineLimit > 0 && lines.size() >= env.lineLimit) {
      cut = true;
      break;
    }
    // An empty paragraph keeps its place as a blank line, and an unbounded width needs no
    // wrapping.
    if (paragraph.isEmpty() || !std::isfinite(maxWidth)) {
      lines << paragraph;
      continue;
    }
    QTextLayout tl(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl.setTextOption(option);
    tl.beginLayout();
    for (;;) {
      QTextLine line = tl.createLine();
      if (!line.isValid()) break;
      // The width must be set before the line's start and length are read, and before the next
      // line is created, since it decides where that one begins.
      line.setLineWidth(maxWidth);
      // A further line exists beyond the limit, which proves that text remains. The check comes
      // before the line is stored.
      if (env.lineLimit > 0 && lines.size() >= env.lineLimit) {
        cut = true;
        break;
      }
      // A limit of one line keeps the paragraph whole, to be cut below.
      if (env.lineLimit == 1) {
        // The rest of the paragraph is needed here: cutting by width below can then show part of a
        // word, where a wrapped line would already have ended at the last whole word.
        lines << paragraph;
        break;
      }
      // Trimming removes the space at which the line was wrapped, so it does not count in the
      // width or shift centred and trailing lines.
      lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    tl.endLayout();
  }
  if (cut && !lines.isEmpty()) lines.last() += kEllipsis;
  double w = 0;
  for (QString& line : lines) {
    // A line can be too wide because it was kept whole or because the ellipsis was just added. It
    // counts as cut, which lets layoutText try a smaller size.
    if (fm.horizontalAdvance(line) > maxWidth) {
      cut = true;
      // An ellipsis at the end is taken off before one is added, so a line marked as cut above
      // does not get a second one.
      const QString base = line.endsWith(kEllipsis) ? line.chopped(1) : line;
      line = fm.elidedText(base + kEllipsis, Qt::ElideRight, maxWidth);
      if (line.isEmpty()) line = QString();
    }
    w = std::max(w, fm.horizontalAdvance(line));
  }
  // Splitting an empty string gives one empty line; without this an empty text would take up a
  // line's height.
  if (text.isEmpty()) lines = QStringList{};
  out.lines = lines;
  const double lh = lineHeight(fm);
  // Rounding up leaves room for the fractions of a glyph's advance, but not beyond the offer: 83.2
  // becomes 84 in a width of 100, and 83.5 in a width of 83.5.
  out.size = QSizeF(std::min(std::ceil(w), maxWidth), lines.isEmpty() ? 0 : lh * lines.size());
  if (text.isEmpty()) out.size = QSizeF(0, 0);
  out.cut = cut && !text.isEmpty();
  return out;
}

// The text at its font or, when it does not fit and the environment lets it
// shrink, at the largest size down to its floor (the scale factor's, never
// below a legible size) that fits; cut with "…" only at the floor. A stack
// fitting its texts (`fitScale`) makes that share of the size the text's own.
TextResult layoutText(const QString& text, const Env& env, std::optional<double> width, std::optional<double> height) {
  const bool shrinks = env.minimumScaleFactor < 1;
  const double size = env.font.size;
  // The outer minimum matters for a font already below the legible size: its floor is its own
  // size, so the text is not enlarged.
  const double floor = std::min(size, std::max(size * env.minimumScaleFactor, kMinimumLegibleTextSize));
  Font own = env.font;
  // With a size of 20 and a stack's share of 0.8 the text starts at 16, or at its floor if that is
  // higher. Texts that may not shrink ignore the stack's share.
  if (shrinks && env.fitScale < 1) own.size = std::max(floor, size * env.fitScale);
  TextResult whole = layoutTextIn(text, env, own.qfont(), width, height);
  // The lines keep the height of the text's own size, so rows beside one
  // another (and the same row in a wider widget) stay in line.
  whole.lineHeight = lineHeight(QFontMetricsF(own.qfont()));
  // The size is reported just when it differs from the environment's; 0 tells the painter to use
  // the inherited font.
  if (own.size < size) whole.fontSize = own.size;
  // A width of 0 comes from a stack probing for the shortest length. No font size would fit there,
  // so the search is skipped.
  if (!whole.cut || !shrinks || (width && *width <= 0)) return whole;
  TextResult shrunk = whole;
  // Steps down from the size in use and stops at the first that fits; if none does, the last one
  // tried is kept. The tiny tolerance keeps rounding from skipping the floor itself. From 12 with
  // a floor of 10.2, the sizes tried are 11.5, 11 and 10.5.
  for (double s = own.size - kShrinkStep; s >= floor - 1e-9; s -= kShrinkStep) {
    Font f = own;
    f.size = s;
    shrunk = layoutTextIn(text, env, f.qfont(), width, height);
    shrunk.fontSize = s;
    if (!shrunk.cut) break;
  }
  shrunk.lineHeight = whole.lineHeight;
  // The height was measured with the smaller font, but drawText advances by the kept line height,
  // so the size must be counted in that.
  shrunk.size.setHeight(whole.lineHeight * double(shrunk.lines.size()));
  return shrunk;
}

QSizeF imageSize(const Node& n, const Proposal& p) {
  const QSizeF natural = n.image.isNull() ? QSizeF(0, 0) : n.image.size();
  // Also keeps an image with an empty side away from the division below.
  if (!n.resizable || natural.isEmpty()) return natural;
  if (!p.w && !p.h) return natural;
  const double aspect = natural.width() / natural.height();
  // An absent side counts as infinite, so the other one decides. A 200 by 100 image offered 100 by
  // 100 becomes 100 by 50, offered 300 by 100 it becomes 200 by 100, and offered just a width of
  // 100 it becomes 100 by 50.
  const double w = p.w.value_or(kInf), h = p.h.value_or(kInf);
  if (!std::isfinite(w) && !std::isfinite(h)) return natural;
  // Aspect fit within the offer.
  if (w / h < aspect) return QSizeF(w, w / aspect);
  return QSizeF(h * aspect, h);
}

// A spacer, possibly named or otherwise wrapped without a size of its own.
bool isSpacer(const Node& n) {
  // Decides which children stackSizes serves last. A spacer inside padding, a frame or a clip is
  // not recognised here and shares the room like an ordinary child.
  switch (n.kind) {
    case Kind::Spacer: return true;
    case Kind::Tag:
    case Kind::Environment:
    case Kind::Opacity:
    case Kind::Offset: return isSpacer(*n.children[0]);
    default: return false;
  }
}

// Carries the caches of one layout run. size is the cached way into compute, which calls size
// again for the children; place then asks for the same sizes and finds them stored. The nodes must
// outlive the engine, as their addresses are the keys.
struct Engine {
  // Has to contain everything that can change a node's size. Text alignment is left out because it
  // affects drawing alone. A new environment setting that alters sizes must be added here and to
  // the comparison, or the cache returns sizes measured under other settings.
  struct Key {
    const Node* node;
    int axis;
    double w, h;
    double fontSize, fontWeight;
    int lineLimit;
    double minimumScaleFactor, fitScale;
    bool inVStack;
    bool operator<(const Key& o) const {
      return std::tie(node, axis, w, h, fontSize, fontWeight, lineLimit, minimumScaleFactor, fitScale, inVStack) <
             std::tie(o.node, o.axis, o.w, o.h, o.fontSize, o.fontWeight, o.lineLimit, o.minimumScaleFactor,
                      o.fitScale, o.inVStack);
    }
  };
  std::map<Key, QSizeF> cache;
  // The share chosen for each outermost vertical stack, kept so that measuring and placing use the
  // same one without searching again.
  std::map<Key, double> fitScales;

  static Key keyOf(const Node& n, const Proposal& p, Axis axis, const Env& env) {
    // An absent side is stored as -1, which keeps it apart from an offer of 0.
    return Key{&n,           int(axis),         p.w.value_or(-1), p.h.value_or(-1), env.font.size, env.font.weight,
               env.lineLimit, env.minimumScaleFactor, env.fitScale, env.inVStack};
  }

  static double spacingOf(const Node& n) {
    if (n.spacing) return *n.spacing;
    return n.kind == Kind::HStack ? kDefaultHorizontalSpacing : kDefaultVerticalSpacing;
  }

  // Settings are applied on the way down, so the one nearest the text wins: with font a called
  // first and font b after it, b is the outer node and a replaces it.
  static Env childEnv(const Node& n, const Env& env) {
    Env e = env;
    if (n.font) e.font = *n.font;
    if (n.lineLimit) e.lineLimit = *n.lineLimit;
    if (n.textAlignment) e.textAlignment = *n.textAlignment;
    if (n.minimumScaleFactor) e.minimumScaleFactor = *n.minimumScaleFactor;
    return e;
  }

  // A stack asks each child up to three times, for its shortest, longest and final length. Nested
  // stacks would multiply these calls at every level without the cache.
  QSizeF size(const Node& n, const Proposal& p, Axis axis, const Env& env) {
    const Key key = keyOf(n, p, axis, env);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const QSizeF s = compute(n, p, axis, env);
    cache.emplace(key, s);
    return s;
  }

  // A stack's size around its children's sizes, spacing included.
  static QSizeF stackExtent(const Node& n, const std::vector<std::pair<Proposal, QSizeF>>& sizes) {
    const bool horizontal = n.kind == Kind::HStack;
    // There is one gap fewer than there are children: three children 20 long with a spacing of 8
    // take 76. Without children the gap count must not be computed, since the size is unsigned.
    double along = sizes.empty() ? 0 : spacingOf(n) * double(sizes.size() - 1), across = 0;
    for (const auto& [offered, s] : sizes) {
      along += horizontal ? s.width() : s.height();
      across = std::max(across, horizontal ? s.height() : s.width());
    }
    return horizontal ? QSizeF(along, across) : QSizeF(across, along);
  }

  // A vertical stack's height with `childEnv` for its children.
  double stackHeight(const Node& n, const Proposal& p, const Env& childEnv) {
    return stackExtent(n, stackSizes(n, p, childEnv)).height();
  }

  // What a stack's children inherit. The outermost vertical stack whose
  // children overflow it shrinks every text inside that may shrink by one
  // share of its size, the largest that fits (the smallest when none does),
  // so rows stay inside and alike whatever the font's height; the stacks
  // within take its decision.
  Env stackEnv(const Node& n, const Proposal& p, Axis axis, const Env& env) {
    // A horizontal stack passes the environment on, so vertical stacks side by side in it each
    // find their own share, unless a vertical stack further out has already decided.
    if (n.kind != Kind::VStack || env.inVStack) return env;
    Env e = env;
    e.inVStack = true;
    // Without a finite height nothing can overflow, and the share stays at 1.
    if (!p.h || !std::isfinite(*p.h)) return e;
    const Key key = keyOf(n, p, axis, env);
    if (auto it = fitScales.find(key); it != fitScales.end()) {
      e.fitScale = it->second;
      return e;
    }
    const double room = *p.h + 0.01;
    const double own = stackHeight(n, p, e);
    if (own > room) {
      Env least = e;
      least.fitScale = kFitMinimum;
      // The smallest share is measured first, which tells whether a search can succeed at all.
      const double smallest = stackHeight(n, p, least);
      if (smallest > room) {
        // Nothing fits: as small as it goes, unless nothing shrinks at all.
        if (smallest < own) e.fitScale = kFitMinimum;
      } else {
        // Goes down from 1 in steps, measuring the whole stack each time, until it fits. The
        // minimum is not measured again, because it is known to fit here.
        double t = 1;
        do {
          t = std::max(kFitMinimum, t - kFitStep);
          e.fitScale = t;
        } while (t > kFitMinimum && stackHeight(n, p, e) > room);
      }
    }
    fitScales.emplace(key, e.fitScale);
    return e;
  }

  // The offer each child of a stack gets along its axis and the size it chooses,
  // in child order.
  std::vector<std::pair<Proposal, QSizeF>> stackSizes(const Node& n, const Proposal& p, const Env& env) {
    const bool horizontal = n.kind == Kind::HStack;
    const Axis axis = horizontal ? Axis::Horizontal : Axis::Vertical;
    const size_t count = n.children.size();
    std::vector<std::pair<Proposal, QSizeF>> out(count);
    const std::optional<double> along = horizontal ? p.w : p.h;
    auto offer = [&](std::optional<double> length) {
      return horizontal ? Proposal{length, p.h} : Proposal{p.w, length};
    };
    auto lengthOf = [&](const QSizeF& s) { return horizontal ? s.width() : s.height(); };
    // Without a length to share out, each child takes its natural one.
    if (!along) {
      for (size_t i = 0; i < count; ++i) {
        out[i].first = offer(std::nullopt);
        out[i].second = size(*n.children[i], out[i].first, axis, env);
      }
      return out;
    }
    // The gaps are paid for first. The rest may be negative in a short stack; the shares below are
    // then 0.
    double remaining = *along - spacingOf(n) * double(count > 0 ? count - 1 : 0);
    // The least flexible first, each an equal share of what is left; spacers
    // last, from what the others left over their minimum lengths.
    struct Rank {
      bool spacer;
      double flex, minimum;
      size_t index;
    };
    std::vector<Rank> order;
    double reserved = 0;
    size_t spacers = 0;
    for (size_t i = 0; i < count; ++i) {
      // The answers to an offer of 0 and of infinity give the range a child can adapt in. Their
      // difference ranks it: a fixed frame has 0, a shape infinity.
      const double lo = lengthOf(size(*n.children[i], offer(0.0), axis, env));
      const double hi = lengthOf(size(*n.children[i], offer(kInf), axis, env));
      const bool spacer = isSpacer(*n.children[i]);
      // Infinity minus infinity is NaN, which would break the ordering of the sort, so such a
      // child counts as fully flexible.
      order.push_back({spacer, std::isnan(hi - lo) ? kInf : hi - lo, lo, i});
      if (spacer) {
        reserved += lo;
        ++spacers;
      }
    }
    // A stable sort keeps equally flexible children in their own order, so the result does not
    // vary between runs.
    std::stable_sort(order.begin(), order.end(), [](const Rank& a, const Rank& b) {
      return a.spacer != b.spacer ? !a.spacer : a.flex < b.flex;
    });
    // The spacers' minimum lengths are set aside so that the other children cannot use them up.
    remaining -= reserved;
    size_t left = count - spacers;
    for (const Rank& rank : order) {
      const size_t i = rank.index;
      // The first spacer is reached after all other children, so the reserved lengths go back into
      // the pot and the spacers share it. In a width of 200 without gaps, a text 60 wide is
      // offered 192 beside a spacer of minimum 8; the spacer then gets 132 + 8 = 140.
      if (rank.spacer && left == 0) {
        remaining += reserved;
        reserved = 0;
        left = spacers;
        spacers = 0;
      }
      // In a width of 300 without gaps, a text 60 wide and two colours are offered 100 first. The
      // text takes 60, and the colours get 120 each.
      const double share = std::max(0.0, remaining / double(std::max<size_t>(left, 1)));
      out[i].first = offer(share);
      out[i].second = size(*n.children[i], out[i].first, axis, env);
      // What the child took is subtracted, not what it was offered, so unused room goes to the
      // more flexible ones after it.
      remaining -= lengthOf(out[i].second);
      if (left > 0) --left;
    }
    return out;
  }

  QSizeF compute(const Node& n, const Proposal& p, Axis axis, const Env& env) {
    switch (n.kind) {
      case Kind::Empty:
        return {0, 0};
      case Kind::Text:
        return layoutText(n.text, env, p.w, p.h).size;
      case Kind::Image:
        return imageSize(n, p);
      // An absent side becomes 10. An infinite offer is returned as it is, which makes these
      // leaves rank as the most flexible in a stack.
      case Kind::Color:
      case Kind::Shape:
        // Shapes take what they are offered (a circle sits in its middle).
        return {p.w.value_or(10), p.h.value_or(10)};
      case Kind::Spacer: {
        const double ml = n.minLength;
        // Across the stack a spacer has no extent, so it does not make the stack thicker. It may
        // exceed its offer to keep its minimum length.
        if (axis == Axis::Horizontal) return {std::max(ml, p.w.value_or(ml)), 0};
        if (axis == Axis::Vertical) return {0, std::max(ml, p.h.value_or(ml))};
        return {std::max(ml, p.w.value_or(ml)), std::max(ml, p.h.value_or(ml))};
      }
      case Kind::VStack:
      case Kind::HStack:
        return stackExtent(n, stackSizes(n, p, stackEnv(n, p, axis, env)));
      // Every layer gets the full offer, and the largest answer on each side decides.
      case Kind::ZStack: {
        double w = 0, h = 0;
        for (const auto& c : n.children) {
          const QSizeF s = size(*c, p, Axis::None, env);
          w = std::max(w, s.width());
          h = std::max(h, s.height());
        }
        return {w, h};
      }
      case Kind::Padding: {
        const QSizeF s = size(*n.children[0], childProposal(n, p), axis, env);
        // Adds back what childProposal took off: of an offer of 100 with 8 on both sides the child
        // sees 84, and if it takes that, the result is 100 again.
        return {s.width() + n.insets[1] + n.insets[3], s.height() + n.insets[0] + n.insets[2]};
      }
      case Kind::Frame: {
        const QSizeF s = size(*n.children[0], childProposal(n, p), Axis::None, env);
        // A fixed side holds whatever the child answers; a larger child sticks out of the frame
        // and is not clipped by it.
        return {frameWidth(n, p).value_or(s.width()), n.height.value_or(s.height())};
      }
      case Kind::FlexFrame: {
        const QSizeF s = size(*n.children[0], childProposal(n, p), Axis::None, env);
        // A minimum keeps the result within the offer but at least at the minimum, and a maximum
        // lets it grow to the offer up to that maximum. For a child of 40 and an offer of 100, a
        // minimum of 50 gives 50, a maximum of 60 gives 60, and an infinite maximum fills all 100.
        // The maximum is applied last and wins over a larger minimum.
        auto pick = [](double child, std::optional<double> offered, std::optional<double> lo,
                       std::optional<double> hi) {
          const double o = offered.value_or(child);
          double r = child;
          if (lo) r = std::max(*lo, std::min(r, o));
          if (hi) r = std::min(*hi, std::max(r, o));
          return r;
        };
        return {pick(s.width(), p.w, n.minWidth, n.maxWidth), pick(s.height(), p.h, n.minHeight, n.maxHeight)};
      }
      case Kind::Environment:
        return size(*n.children[0], p, axis, childEnv(n, env));
      case Kind::Overlay:
      // The second layer is not asked, so an overlay or background cannot enlarge its content.
      case Kind::Background:
        return size(*n.children[0], p, axis, env);
      // These change how the content is drawn, moved or found, but not the room it takes.
      case Kind::Offset:
      case Kind::Opacity:
      case Kind::Clip:
      case Kind::Rotation:
      case Kind::Tag:
        return size(*n.children[0], p, axis, env);
    }
    return {0, 0};
  }

  // A fixed frame's width: its own, or its share of the width offered.
  static std::optional<double> frameWidth(const Node& n, const Proposal& p) {
    if (!n.widthFraction) return n.width;
    // A share of an unknown width is unknown, so the child's own width is used.
    if (!p.w) return std::nullopt;
    // No share of an infinite offer is infinity times 0, a NaN; std::max with 0.0 as its first
    // argument turns it into 0.
    return std::max(0.0, *p.w * *n.widthFraction);
  }

  // What a padding or a frame offers its child out of `p`; others pass it on.
  static Proposal childProposal(const Node& n, const Proposal& p) {
    // Both compute and place get the child's offer from here. If they differed, a text could be
    // wrapped for another width than the one its frame was measured with.
    switch (n.kind) {
      case Kind::Padding: {
        const double hx = n.insets[1] + n.insets[3], vy = n.insets[0] + n.insets[2];
        return {p.w ? std::optional<double>(std::max(0.0, *p.w - hx)) : std::nullopt,
                p.h ? std::optional<double>(std::max(0.0, *p.h - vy)) : std::nullopt};
      }
      case Kind::Frame: {
        // A fixed length replaces the offer, even when it is larger than what the parent has.
        const std::optional<double> width = frameWidth(n, p);
        return {width ? width : p.w, n.height ? n.height : p.h};
      }
      case Kind::FlexFrame: {
        auto clampOffer = [](std::optional<double> v, std::optional<double> lo, std::optional<double> hi) {
          // An absent offer stays absent, so the child is still asked for its natural length, and
          // the limits are then applied to its answer.
          if (!v) return v;
          double x = *v;
          if (lo) x = std::max(x, *lo);
          if (hi) x = std::min(x, *hi);
          return std::optional<double>(x);
        };
        return {clampOffer(p.w, n.minWidth, n.maxWidth), clampOffer(p.h, n.minHeight, n.maxHeight)};
      }
      default:
        return p;
    }
  }

  // The result is negative when the inner length is larger: a centred child of 120 in 100 starts
  // at -10 and sticks out by 10 on both sides.
  static double alignX(HAlign a, double outer, double inner) {
    switch (a) {
      case HAlign::Leading: return 0;
      case HAlign::Center: return (outer - inner) / 2;
      case HAlign::Trailing: return outer - inner;
    }
    return 0;
  }
  static double alignY(VAlign a, double outer, double inner) {
    switch (a) {
      case VAlign::Top: return 0;
      case VAlign::Center: return (outer - inner) / 2;
      case VAlign::Bottom: return outer - inner;
    }
    return 0;
  }

  // Places `n`, already sized to `frame.size()` for the offer `p`.
  Placed place(const std::shared_ptr<const Node>& np, const QRectF& frame, const Proposal& p, Axis axis,
               const Env& env) {
    // The offer, axis and environment must be those the frame was sized with. The children's sizes
    // come from the cache under the same values.
    const Node& n = *np;
    Placed out;
    out.node = np;
    out.frame = frame;
    auto placeChild = [&](const std::shared_ptr<const Node>& c, const Proposal& cp, Axis ca, const Env& ce,
                          const QRectF& box, Alignment al) {
      // Asks for the child's size, aligns it in the box and passes the same offer on to place.
      const QSizeF s = size(*c, cp, ca, ce);
      const QRectF r(box.x() + alignX(al.h, box.width(), s.width()), box.y() + alignY(al.v, box.height(), s.height()),
                     s.width(), s.height());
      return place(c, r, cp, ca, ce);
    };
    switch (n.kind) {
      case Kind::Empty:
      case Kind::Image:
      case Kind::Color:
      case Kind::Shape:
      case Kind::Spacer:
        break;
      case Kind::Text: {
        // The lines are laid out again, as the cache holds sizes alone; equal input gives the
        // lines that were measured.
        const TextResult text = layoutText(n.text, env, p.w, p.h);
        out.lines = text.lines;
        out.fontSize = text.fontSize;
        out.lineHeight = text.lineHeight;
        break;
      }
      case Kind::VStack:
      case Kind::HStack: {
        const bool horizontal = n.kind == Kind::HStack;
        // The same call as in compute, so the share found for shrinking texts is used here as
        // well.
        const Env ce = stackEnv(n, p, axis, env);
        const auto sizes = stackSizes(n, p, ce);
        const Axis ca = horizontal ? Axis::Horizontal : Axis::Vertical;
        double pos = horizontal ? frame.x() : frame.y();
        for (size_t i = 0; i < n.children.size(); ++i) {
          const auto& [offered, s] = sizes[i];
          QRectF r;
          if (horizontal)
            r = QRectF(pos, frame.y() + alignY(n.alignment.v, frame.height(), s.height()), s.width(), s.height());
          else
            r = QRectF(frame.x() + alignX(n.alignment.h, frame.width(), s.width()), pos, s.width(), s.height());
          out.children.push_back(place(n.children[i], r, offered, ca, ce));
          // Advances by the child's size and the gap, the same sum as in stackExtent, so the last
          // child ends at the frame's edge.
          pos += (horizontal ? r.width() : r.height()) + spacingOf(n);
        }
        break;
      }
      case Kind::ZStack:
        // Child order becomes painting order, so later children lie on top.
        for (const auto& c : n.children) out.children.push_back(placeChild(c, p, Axis::None, env, frame, n.alignment));
        break;
      case Kind::Padding: {
        const QRectF inner = frame.adjusted(n.insets[1], n.insets[0], -n.insets[3], -n.insets[2]);
        out.children.push_back(placeChild(n.children[0], childProposal(n, p), axis, env, inner, kTopLeading));
        break;
      }
      case Kind::Frame:
      case Kind::FlexFrame:
        out.children.push_back(placeChild(n.children[0], childProposal(n, p), Axis::None, env, frame, n.alignment));
        break;
      case Kind::Environment:
        out.children.push_back(place(n.children[0], frame, p, axis, childEnv(n, env)));
        break;
      case Kind::Overlay:
      case Kind::Background: {
        out.children.push_back(place(n.children[0], frame, p, axis, env));
        // The second layer is offered the content's final size, not the offer the content had. A
        // colour behind an 80 by 20 text therefore covers exactly 80 by 20.
        const Proposal cp{frame.width(), frame.height()};
        out.children.push_back(placeChild(n.children[1], cp, Axis::None, env, frame, n.alignment));
        break;
      }
      case Kind::Offset:
        // The child's frame moves but this node's own does not, so a tag put on after the offset
        // reports the unmoved frame and one put on before it the moved one.
        out.children.push_back(place(n.children[0], frame.translated(n.dx, n.dy), p, axis, env));
        break;
      case Kind::Opacity:
      case Kind::Clip:
      case Kind::Rotation:
      case Kind::Tag:
        out.children.push_back(place(n.children[0], frame, p, axis, env));
        break;
    }
    return out;
  }
};

// Searches a parent before its children and returns the first match. The pointer leads into the
// placed tree and is valid as long as that tree is.
const Placed* findTag(const Placed& p, const QString& tag) {
  if (p.node->kind == Kind::Tag && p.node->tag == tag) return &p;
  for (const Placed& c : p.children)
    if (const Placed* f = findTag(c, tag)) return f;
  return nullptr;
}

// Goes on below a match, so a tag nested in itself gives a frame for each level; textsUnder stops
// at the outer one.
void collectTag(const Placed& p, const QString& tag, std::vector<QRectF>& out) {
  if (p.node->kind == Kind::Tag && p.node->tag == tag) out.push_back(p.frame);
  for (const Placed& c : p.children) collectTag(c, tag, out);
}

// Children are searched in tree order, so for a background the content's text is found before one
// in the layer behind it.
const Placed* firstText(const Placed& p) {
  if (p.node->kind == Kind::Text) return &p;
  for (const Placed& c : p.children)
    if (const Placed* f = firstText(c)) return f;
  return nullptr;
}

}  // namespace

std::optional<QRectF> Layout::frameOf(const QString& tag) const {
  const Placed* p = findTag(root, tag);
  return p ? std::optional<QRectF>(p->frame) : std::nullopt;
}

std::vector<QRectF> Layout::framesOf(const QString& tag) const {
  std::vector<QRectF> out;
  collectTag(root, tag, out);
  return out;
}

QStringList Layout::linesOf(const QString& tag) const {
  const Placed* p = findTag(root, tag);
  const Placed* t = p ? firstText(*p) : nullptr;
  // An empty list can mean an unknown tag, a view without text, or a text that is empty.
  return t ? t->lines : QStringList();
}

namespace {
// The first text under each view with the tag, in drawing order (null where
// there is none).
std::vector<const Placed*> textsUnder(const Placed& root, const QString& tag) {
  std::vector<const Placed*> out;
  std::function<void(const Placed&)> walk = [&](const Placed& p) {
    if (p.node->kind == Kind::Tag && p.node->tag == tag) {
      // A view without text keeps its place as null, so the results line up with the views that
      // carry the tag.
      out.push_back(firstText(p));
      return;
    }
    for (const Placed& c : p.children) walk(c);
  };
  walk(root);
  return out;
}
}  // namespace

QStringList Layout::textsOf(const QString& tag) const {
  QStringList out;
  // These are the lines as shown, wrapped and possibly ending in an ellipsis, so the string can
  // differ from the one given to the view.
  for (const Placed* t : textsUnder(root, tag)) out << (t ? t->lines.join(u'\n') : QString());
  return out;
}

std::vector<double> Layout::fontSizesOf(const QString& tag) const {
  std::vector<double> out;
  // 0 stands both for a text at its own font size and for a view without text.
  for (const Placed* t : textsUnder(root, tag)) out.push_back(t ? t->fontSize : 0);
  return out;
}

QSizeF sizeThatFits(const View& view, std::optional<double> width, std::optional<double> height) {
  // Each call has its own engine, because stored sizes are tied to node addresses, and an address
  // could be reused once a tree is gone.
  Engine e;
  return e.size(*view.node(), Proposal{width, height}, Axis::None, Env{});
}

Layout layout(const View& view, const QSizeF& canvas) {
  Engine e;
  const Proposal p{canvas.width(), canvas.height()};
  const QSizeF s = e.size(*view.node(), p, Axis::None, Env{});
  // The root is centred: at 100 by 50 on a canvas of 200 by 200 it starts at 50, 75. A larger root
  // sticks out evenly on opposite sides.
  const QRectF frame((canvas.width() - s.width()) / 2, (canvas.height() - s.height()) / 2, s.width(), s.height());
  return Layout{e.place(view.node(), frame, p, Axis::None, Env{})};
}

// ---- Painting ---------------------------------------------------------------

namespace {

// The inherited settings that matter for drawing. The starting font and alignment must equal those
// of Env, or text is drawn with another font than it was measured with.
struct PaintEnv {
  QColor foreground;
  Font font = Font::body();
  HAlign textAlignment = HAlign::Leading;
};

QPainterPath shapePath(const Node& n, const QRectF& r) {
  QPainterPath path;
  switch (n.shape) {
    case ShapeKind::Rectangle:
      path.addRect(r);
      break;
    case ShapeKind::RoundedRectangle:
      // The radii are limited to half the sides, so a radius of 20 on a shape 30 high becomes 15.
      path.addRoundedRect(r, std::min(n.corner.width(), r.width() / 2), std::min(n.corner.height(), r.height() / 2));
      break;
    case ShapeKind::Circle: {
      // The circle takes the shorter side as its diameter and sits in the middle of the frame.
      const double d = std::min(r.width(), r.height());
      const QRectF c(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
      // From three o'clock, clockwise on screen, so a trim grows clockwise.
      const double from = std::clamp(n.trimFrom, 0.0, 1.0), to = std::clamp(n.trimTo, 0.0, 1.0);
      // A full circle is closed, so its stroke has a join where the ends meet and no caps.
      if (from == 0.0 && to >= 1.0) {
        path.arcMoveTo(c, 0);
        path.arcTo(c, 0, -360);
        path.closeSubpath();
      } else if (to > from) {
        // Qt counts angles counterclockwise, hence the minus signs. A trim from 0.25 to 0.75
        // starts at six o'clock and runs through nine to twelve.
        path.arcMoveTo(c, -from * 360);
        path.arcTo(c, -from * 360, -(to - from) * 360);
      }
      break;
    }
  }
  return path;
}

void drawShape(QPainter& qp, const Node& n, const QRectF& r, const PaintEnv& env) {
  // A trim that leaves nothing draws nothing, whatever the shape.
  if (n.trimTo - n.trimFrom <= 0) return;
  const QPainterPath path = shapePath(n, r);
  if (path.isEmpty()) return;
  if (n.stroke) {
    QPen pen(n.strokeColor.value_or(env.foreground), n.stroke->lineWidth, Qt::SolidLine, n.stroke->cap, n.stroke->join);
    pen.setMiterLimit(n.stroke->miterLimit);
    qp.strokePath(path, pen);
  } else {
    qp.fillPath(path, n.fillColor.value_or(env.foreground));
  }
}

void drawImage(QPainter& qp, const Node& n, const QRectF& r, const PaintEnv& env) {
  if (n.image.isNull() || r.isEmpty()) return;
  const QTransform t = qp.transform();
  // The length of a transformed horizontal unit gives the painter's scale even under rotation: at
  // double size turned by 90 degrees, m11 is 0 and m12 is 2, which gives 2.
  const double scale = std::max(1.0, std::hypot(t.m11(), t.m12()));
  QImage px = n.image.bitmap(scale);
  if (px.isNull()) return;
  // A template image supplies its shape alone. It is drawn first, and the SourceIn fill then
  // replaces its colours with the foreground while keeping its alpha.
  if (n.image.isTemplate()) {
    QImage tinted(px.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    QPainter tp(&tinted);
    tp.drawImage(0, 0, px);
    tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tp.fillRect(tinted.rect(), env.foreground);
    tp.end();
    px = tinted;
  }
  qp.save();
  // The bitmap is stretched to the frame, and its pixel size need not match the pixels covered.
  qp.setRenderHint(QPainter::SmoothPixmapTransform);
  qp.drawImage(r, px);
  qp.restore();
}

void drawText(QPainter& qp, const Placed& p, const PaintEnv& env) {
  if (p.lines.isEmpty()) return;
  Font shown = env.font;
  // Has to give the font the lines were measured with, or their widths no longer match the frame.
  if (p.fontSize > 0) shown.size = p.fontSize;
  const QFont font = shown.qfont();
  const QFontMetricsF fm(font);
  qp.save();
  qp.setFont(font);
  qp.setPen(env.foreground);
  // A shrunk text keeps its own size's line height, its lines centred in it.
  const double lh = p.lineHeight > 0 ? p.lineHeight : lineHeight(fm);
  // With a kept line height of 20 and a shrunk one of 16, each line moves down by 2.
  const double inset = (lh - lineHeight(fm)) / 2;
  for (int i = 0; i < p.lines.size(); ++i) {
    // The frame of a text is about as wide as its widest line, so alignment here sets the shorter
    // lines against that one; placing the whole text is up to the containers.
    const double w = fm.horizontalAdvance(p.lines[i]);
    double x = p.frame.x();
    if (env.textAlignment == HAlign::Center) x += (p.frame.width() - w) / 2;
    if (env.textAlignment == HAlign::Trailing) x += p.frame.width() - w;
    // QPainter places text by its baseline, so the ascent is added to the top of the line.
    qp.drawText(QPointF(x, p.frame.y() + i * lh + inset + fm.ascent()), p.lines[i]);
  }
  qp.restore();
}

// The environment is passed by value: a setting changed at one node reaches its children and does
// not leak to its siblings.
void paintNode(QPainter& qp, const Placed& p, PaintEnv env) {
  const Node& n = *p.node;
  switch (n.kind) {
    case Kind::Text:
      drawText(qp, p, env);
      return;
    case Kind::Image:
      drawImage(qp, n, p.frame, env);
      return;
    case Kind::Color:
      qp.fillRect(p.frame, n.color);
      return;
    case Kind::Shape:
      drawShape(qp, n, p.frame, env);
      return;
    case Kind::Environment:
      if (n.foreground) env.foreground = *n.foreground;
      if (n.font) env.font = *n.font;
      if (n.textAlignment) env.textAlignment = *n.textAlignment;
      break;
    case Kind::Opacity:
      qp.save();
      // Nested opacities multiply, so 0.5 within 0.5 draws at 0.25. The factor applies to each
      // drawing call, not to the group as a whole, so overlapping children show through one
      // another.
      qp.setOpacity(qp.opacity() * n.opacity);
      for (const Placed& c : p.children) paintNode(qp, c, env);
      qp.restore();
      return;
    case Kind::Clip: {
      qp.save();
      QPainterPath clip;
      if (n.cornerRadius > 0)
        clip.addRoundedRect(p.frame, n.cornerRadius, n.cornerRadius);
      else
        clip.addRect(p.frame);
      // Intersecting keeps a clip further out in force; replacing it would let the content reach
      // outside that one.
      qp.setClipPath(clip, Qt::IntersectClip);
      for (const Placed& c : p.children) paintNode(qp, c, env);
      qp.restore();
      return;
    }
    case Kind::Rotation: {
      qp.save();
      const QPointF c = p.frame.center();
      // Moves the origin to the frame's centre, turns, and moves back, so the content rotates
      // about its middle. The placed frames are not turned, so a tag's frame is the one before
      // rotation.
      qp.translate(c);
      qp.rotate(n.degrees);
      qp.translate(-c);
      for (const Placed& ch : p.children) paintNode(qp, ch, env);
      qp.restore();
      return;
    }
    case Kind::Background:
      // The background under the content.
      if (p.children.size() == 2) {
        paintNode(qp, p.children[1], env);
        paintNode(qp, p.children[0], env);
      }
      return;
    // The remaining kinds draw nothing themselves; their children are painted in order below,
    // which puts an overlay's second layer on top.
    default:
      break;
  }
  for (const Placed& c : p.children) paintNode(qp, c, env);
}

}  // namespace

void paint(const Layout& layout, QPainter& painter, const QColor& foreground) {
  // The caller's render hints, pen, font and transform are restored at the end.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  PaintEnv env;
  env.foreground = foreground;
  paintNode(painter, layout.root, env);
  painter.restore();
}

void paint(const Layout& layout, QImage& image, double scale, const QColor& foreground) {
  QPainter qp(&image);
  // Layout lengths are scaled to pixels here, and drawImage reads this scale back to ask for a
  // bitmap of matching detail.
  qp.scale(scale, scale);
  paint(layout, qp, foreground);
}

QImage render(const View& view, const QSizeF& size, double scale, std::optional<QColor> foreground) {
  // The size is rounded to whole pixels: 100.5 by 40 at a scale of 2 gives 201 by 80.
  QImage image(qRound(size.width() * scale), qRound(size.height() * scale), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined content, so it must be cleared before anything is blended onto it.
  image.fill(Qt::transparent);
  paint(layout(view, size), image, scale, foreground.value_or(tv::systemColors::primaryLabel()));
  return image;
}

}  // namespace tv::ui
