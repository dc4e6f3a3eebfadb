#include "platform/status/StatusItem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <cstring>
#include <QHash>
#include <algorithm>
#include <array>

#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "platform/gui/Image.h"
#include "platform/menu/Menu.h"

namespace tv {

namespace {
bool sameRatio(qreal a, qreal b) { return std::abs(a - b) < 0.001; }

using wcag::contrastRatio;
using wcag::relativeLuminance;

// `from`'s pixels and ratio into `to`, in `to`'s own buffer where it fits.
void copyPixels(const QImage& from, QImage& to) {
  if (to.size() != from.size() || to.format() != from.format() || to.bytesPerLine() != from.bytesPerLine()) {
    to = from.copy();
    return;
  }
  std::memcpy(to.bits(), from.constBits(), size_t(from.sizeInBytes()));
  to.setDevicePixelRatio(from.devicePixelRatio());
}

bool samePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format()) return false;
  if (a.isNull()) return true;
  if (a.bytesPerLine() == b.bytesPerLine()) return std::memcmp(a.constBits(), b.constBits(), a.sizeInBytes()) == 0;
  const int rowBytes = a.width() * a.depth() / 8;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
  return true;
}
}  // namespace

StatusItem::StatusItem(double length, QObject* parent) : QObject(parent), length_(length) {
  lastLength_ = effectiveLength();
  // What the item draws for follows the bar it sits on.
  connect(&Appearance::instance(), &Appearance::statusBarChanged, this, &StatusItem::setNeedsDisplay);
}

StatusItem::~StatusItem() {
  // Once the application is being torn down, widgets can no longer be touched.
  if (QCoreApplication::closingDown()) return;
  detachView();
  delete holder_;
}

void StatusItem::setLength(double length) {
  if (length_ == length) return;
  length_ = length;
  checkLength();
  setNeedsDisplay();
}

double StatusItem::effectiveLength() const {
  if (length_ >= 0) return length_;
  if (length_ == SquareLength) return Thickness;
  if (renderer_) return renderedLength_;
  if (view_) return view_->width();
  return 0;
}

void StatusItem::checkLength() {
  const double now = effectiveLength();
  if (now == lastLength_) return;
  lastLength_ = now;
  emit lengthChanged(this);
}

void StatusItem::detachView() {
  if (!view_) return;
  view_->removeEventFilter(this);
  view_->hide();
  view_->setParent(nullptr);
  view_ = nullptr;
}

void StatusItem::setView(QWidget* view) {
  if (view_ == view) return;
  detachView();
  view_ = view;
  if (view_) {
    if (!holder_) {
      // A shown but never mapped top-level: a repaint that anything inside the
      // view asks for reaches the holder as an update request, which is our cue
      // to re-render. The view lies just outside the holder's one pixel, so
      // Qt paints none of it into the holder's backing store (nobody would see
      // it); the item's renderings draw the view themselves.
      holder_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
      holder_->setAttribute(Qt::WA_DontShowOnScreen);
      holder_->setAttribute(Qt::WA_QuitOnClose, false);
      holder_->installEventFilter(this);
      holder_->resize(1, 1);
    }
    view_->setParent(holder_);
    view_->move(1, 0);
    view_->installEventFilter(this);
    view_->show();
    holder_->show();
  }
  checkLength();
  setNeedsDisplay();
}

void StatusItem::setRenderer(Renderer renderer) {
  renderer_ = std::move(renderer);
  if (renderer_ && length_ == VariableLength) {
    const Appearance::StatusBarDrawing forTheBar;
    const QImage first = renderer_(1.0);
    renderedLength_ = first.width();
  }
  for (Rendition& r : renditions_) r.valid = false;
  checkLength();
  setNeedsDisplay();
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event) {
  if (deliveringMouse_ && watched == view_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        // Nobody below the view took it: the view's own handling is the click,
        // which the presenter makes.
        mouseReachedView_ = true;
        event->accept();
        return true;
      default:
        break;
    }
  }
  if (watched == holder_) {
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::ChildRemoved) setNeedsDisplay();
    if (event->type() == QEvent::ChildRemoved && !view_) checkLength();
  } else if (watched == view_ && event->type() == QEvent::Move && view_->pos() != QPoint(1, 0)) {
    view_->move(1, 0);  // back outside the holder's pixel
  } else if (watched == view_ && event->type() == QEvent::Resize) {
    checkLength();
    setNeedsDisplay();
  }
  return QObject::eventFilter(watched, event);
}

void StatusItem::render(qreal ratio, QImage& into, Finished& finished) {
  ++drawings_;
  // Everything drawn here is for the bar the item sits on.
  const Appearance::StatusBarDrawing forTheBar;
  QImage content;
  QSize pixels;
  if (renderer_) {
    content = renderer_(ratio);
    if (length_ == VariableLength) {
      pixels = content.size();
      renderedLength_ = pixels.width() / ratio;
    } else
      pixels = QSize(qRound(effectiveLength() * ratio), qRound(Thickness * ratio));
  } else {
    pixels = QSize(qRound(effectiveLength() * ratio), qRound(Thickness * ratio));
  }
  if (into.size() != pixels || into.format() != QImage::Format_ARGB32_Premultiplied)
    into = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  into.setDevicePixelRatio(ratio);
  into.fill(Qt::transparent);
  if (into.isNull()) return;

  {
    QPainter p(&into);
    const QRectF bounds(0, 0, pixels.width() / ratio, pixels.height() / ratio);
    if (highlighted_) drawStatusBarBackground(&p, bounds, true);
    if (renderer_) {
      if (!content.isNull()) {
        content.setDevicePixelRatio(ratio);
        p.drawImage(QPointF(0, 0), content);
      }
    } else if (view_) {
      view_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
  }
  finishForTheBar(into, finished);
}

void StatusItem::finishForTheBar(QImage& image, Finished& finished) {
  const Appearance& appearance = Appearance::instance();
  enum Look { Nothing, Outline, Legible };
  const Look look = appearance.statusBarNeedsOutline()          ? Outline
                    : appearance.statusBarColor().isValid() ? Legible
                                                            : Nothing;
  if (look == Nothing || image.isNull()) return;
  const QRgb bar = look == Legible ? appearance.statusBarColor().rgba() : 0;
  // Most refreshes draw what the last one drew (a value that did not move,
  // a second repaint in one interval): the passes walk every pixel, a
  // comparison only reads them.
  if (finished.look == look && finished.bar == bar &&
      sameRatio(finished.drawn.devicePixelRatio(), image.devicePixelRatio()) && samePixels(image, finished.drawn)) {
    copyPixels(finished.done, image);
    return;
  }
  copyPixels(image, finished.drawn);
  if (look == Outline)
    outlineForAnyBar(image);
  else
    keepLegibleOn(image, appearance.statusBarColor());
  ++barPasses_;
  copyPixels(image, finished.done);
  finished.look = look;
  finished.bar = bar;
}

namespace {

// The bar a status item is drawn on, for the contrast rules below.
struct Bar {
  explicit Bar(const QColor& colour) {
    const QColor b = colour.toRgb();
    r = b.red();
    g = b.green();
    bl = b.blue();
    lum = relativeLuminance(r, g, bl);
    // Towards whichever end of the scale is further from the bar.
    target = contrastRatio(1.0, lum) >= contrastRatio(0.0, lum) ? 255 : 0;
  }
  // The contrast of `plain` (unpremultiplied) drawn at `alpha` over the bar.
  double contrastOf(QRgb plain, int alpha) const {
    auto over = [&](int c, int under) { return (c * alpha + under * (255 - alpha)) / 255; };
    return contrastRatio(relativeLuminance(over(qRed(plain), r), over(qGreen(plain), g), over(qBlue(plain), bl)), lum);
  }
  // `plain` moved `step` twentieths of the way towards the far end.
  QRgb shaded(QRgb plain, int step) const {
    const double t = step / double(kSteps);
    return qRgb(qRound(qRed(plain) + (target - qRed(plain)) * t), qRound(qGreen(plain) + (target - qGreen(plain)) * t),
                qRound(qBlue(plain) + (target - qBlue(plain)) * t));
  }
  // How many twentieths `plain` must move towards the far end to have
  // `minimum` at `alpha` (as far as the end allows, or `limit` of the way).
  int stepsTo(QRgb plain, int alpha, double minimum, double limit = 1.0) const {
    int step = 0;
    while (step < qRound(kSteps * limit) && contrastOf(shaded(plain, step), alpha) < minimum) ++step;
    return step;
  }
  QRgb legible(QRgb plain, int alpha, double minimum, double limit = 1.0) const {
    return shaded(plain, stepsTo(plain, alpha, minimum, limit));
  }
  static constexpr int kSteps = 20;
  int r, g, bl, target;
  double lum;
};

constexpr double kMinimumContrast = 3.0;  // WCAG's ratio for graphics and large text
constexpr int kFaint = 128;               // alpha under which a colour is a track or a soft edge
// A shape drawn faint throughout, at least this strong, is a greyed glyph;
// tracks are fainter (VKLevel4: 0.12 and 0.18).
constexpr int kGreyed = 56;
// A greyed letter squeezed to a few pixels blends fainter still; unlike a
// track it has no flat body, so down to this it is a greyed glyph too.
constexpr int kBlendedGreyed = 24;
constexpr int kFlatSpread = 2;  // alpha steps a track's body may vary by
constexpr int kFlatMinimum = 4;
// How far a colour of its own (a user's arrow, the alert red) may be shaded
// towards black or white and still look itself: a red a third darker is
// still red, but a yellow is olive and an orange brown. Past that it keeps
// its colour and gains a rim.
constexpr double kShadeLimit = 0.2;
constexpr double kRimContrast = 4.5;  // rims are thin and blended by the tray's scaling

// A colour of its own rather than a grey.
bool isChromatic(QRgb c) {
  const int hi = std::max({qRed(c), qGreen(c), qBlue(c)}), lo = std::min({qRed(c), qGreen(c), qBlue(c)});
  return hi >= 64 && hi - lo >= hi * 35 / 100;
}

// One shape of `rimFaintShapes`: a faint body and its extent.
struct FaintShape {
  int alpha = 255;  // the body's alpha: full coverage
  QRgb colour = 0;  // unpremultiplied
  int left, top, right, bottom;
  // A faint backdrop over the whole image, no gauge's track.
  bool fillsImage(int w, int h) const { return left == 0 && top == 0 && right == w - 1 && bottom == h - 1; }
};

// What the colour pass decided for one colour a shape is drawn in.
struct ShapeColour {
  QRgb key = 0;          // the colour at its strongest (premultiplied)
  int steps = 0;         // how far each of its pixels moves towards the far end
  QRgb rim = 0;          // else the opaque rim it keeps its colour inside, or 0
  bool onTrack = false;  // drawn over a gauge's track: its rim stays on the gauge
};

// What the passes below work in, one set per thread and kept between calls:
// once grown to an image's size, a pass allocates nothing.
struct Scratch {
  std::vector<uchar> alpha;  // the image's alphas as drawn, before any pass
  std::vector<int> label;    // each pixel's faint shape, or -1
  std::vector<FaintShape> shapes;
  std::vector<QRgb> rims;
  std::vector<int> stack, members, owner;
  std::vector<uchar> seen, across, spread;
  std::vector<QRgb> marked, out;
  std::vector<ShapeColour> colours;
  // The colours found in one call: open addressing, valid where the stamp is
  // the call's.
  struct KeySlot {
    QRgb key = 0;
    int index = 0;
    quint32 stamp = 0;
  };
  std::array<KeySlot, 1024> keys{};
  quint32 stamp = 0;
};

Scratch& scratch() {
  static thread_local Scratch s;
  return s;
}

// An image's pixels, read and written in place (ARGB32, premultiplied).
struct Pixels {
  explicit Pixels(QImage& image)
      : bits(reinterpret_cast<QRgb*>(image.bits())),
        stride(image.bytesPerLine() / qsizetype(sizeof(QRgb))),
        w(image.width()),
        h(image.height()) {}
  QRgb& at(int x, int y) const { return bits[y * stride + x]; }
  QRgb* bits;
  qsizetype stride;
  int w, h;
};

// Walks the shape of 8-connected pixels that `start` (y * w + x, marked
// already) is part of: `visit(x, y)` for each of its pixels, and
// `claim(x, y)` for each neighbour on the image, which marks it and says
// whether it joins the shape.
template <typename Visit, typename Claim>
void walkShape(int w, int h, int start, std::vector<int>& stack, Visit visit, Claim claim) {
  stack.assign(1, start);
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    const int px = at % w, py = at / w;
    visit(px, py);
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) {
        const int nx = px + i, ny = py + j;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        if (claim(nx, ny)) stack.push_back(ny * w + nx);
      }
  }
}

// Gives each faint shape of `image` (a gauge's track: a body of one faint
// alpha) a rim along its outer edge that reads on the bar, so an idle gauge
// still shows where it is; the faint fill stays, so the value drawn over it
// keeps standing apart. The rim is one point wide and aims above the 3:1
// minimum, as trays scale the image down and blend the rim with what is
// beside it. Without a bar the rim is the shape's colour as glyphs draw it,
// for the outline to go round. A faint backdrop filling the whole image
// frames nothing and keeps no rim.
void rimFaintShapes(QImage& image, const Bar* bar, Scratch& s) {
  const Pixels img(image);
  const int w = img.w, h = img.h;
  const size_t n = size_t(w) * size_t(h);
  // The shapes found are told to the passes after (none where it stops early).
  std::vector<int>& label = s.label;
  label.assign(n, -1);
  std::vector<FaintShape>& shapes = s.shapes;
  shapes.clear();
  // The alphas as drawn: the rims below are worked out from them, and the
  // passes after tell from them what was drawn.
  s.alpha.resize(n);
  bool anyFlat = false;
  for (int y = 0; y < h; ++y) {
    const QRgb* row = &img.at(0, y);
    uchar* a = s.alpha.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      a[x] = uchar(qAlpha(row[x]));
      anyFlat |= a[x] >= kFlatMinimum && a[x] < kFaint;
    }
  }
  if (w < 3 || h < 3 || !anyFlat) return;  // no faint body anywhere
  const int reach = std::max(1, int(std::lround(image.devicePixelRatio())));
  const uchar* alpha = s.alpha.data();
  auto alphaAt = [alpha, w](int x, int y) { return int(alpha[size_t(y) * size_t(w) + size_t(x)]); };
  auto faint = [](int a) { return a > 0 && a < kFaint; };
  // Each faint shape with a flat body: its pixels (8-connected faint ones),
  // labelled by shape.
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      const int a = alphaAt(x, y);
      if (a < kFlatMinimum || a >= kFaint || label[size_t(y) * size_t(w) + size_t(x)] >= 0) continue;
      bool flat = true;
      for (int j = -1; j <= 1 && flat; ++j)
        for (int i = -1; i <= 1 && flat; ++i) {
          const int b = alphaAt(x + i, y + j);
          flat = b < kFaint && std::abs(b - a) <= kFlatSpread;
        }
      if (!flat) continue;
      const int id = int(shapes.size());
      FaintShape shape{a, qUnpremultiply(img.at(x, y)), x, y, x, y};
      label[size_t(y) * size_t(w) + size_t(x)] = id;
      walkShape(
          w, h, y * w + x, s.stack,
          [&](int px, int py) {
            shape.left = std::min(shape.left, px);
            shape.right = std::max(shape.right, px);
            shape.top = std::min(shape.top, py);
            shape.bottom = std::max(shape.bottom, py);
          },
          [&](int nx, int ny) {
            int& l = label[size_t(ny) * size_t(w) + size_t(nx)];
            if (l >= 0 || !faint(alphaAt(nx, ny))) return false;
            l = id;
            return true;
          });
      shapes.push_back(shape);
    }
  if (shapes.empty()) return;
  // A body's flat parts of other alphas (a graph over its track) join the
  // first one found; the lowest is the body's full coverage.
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      const int id = label[size_t(y) * size_t(w) + size_t(x)];
      if (id < 0) continue;
      const int a = alphaAt(x, y);
      if (a >= kFlatMinimum && a < shapes[size_t(id)].alpha) {
        bool flat = true;
        for (int j = -1; j <= 1 && flat; ++j)
          for (int i = -1; i <= 1 && flat; ++i) flat = std::abs(alphaAt(x + i, y + j) - a) <= kFlatSpread;
        if (flat) shapes[size_t(id)].alpha = a;
      }
    }
  // The rim's colour per shape: its own colour, stronger until it reads.
  std::vector<QRgb>& rims = s.rims;
  rims.clear();
  constexpr int kGlyphAlpha = 230;
  for (const FaintShape& shape : shapes) {
    int a = std::max(shape.alpha, bar ? 0 : kGlyphAlpha);
    while (bar && a < 255 && bar->contrastOf(shape.colour, a) < kRimContrast) a = std::min(255, a + 8);
    const QRgb c = bar ? bar->legible(shape.colour, a, kRimContrast) : shape.colour;
    rims.push_back(qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), a)));
  }
  // How much of a pixel the shape covers (ink covers it; outside the image
  // nothing does); a pixel's rim is what it covers beyond the least covered
  // pixel within reach (a grey-level erosion: an antialiased edge band).
  // Each pixel is written once, from the alphas as drawn.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int id = label[size_t(y) * size_t(w) + size_t(x)];
      if (id < 0) continue;
      const FaintShape& shape = shapes[size_t(id)];
      if (shape.fillsImage(w, h)) continue;
      auto coverage = [&](int a) { return std::min(1.0, double(a) / shape.alpha); };
      // Coverage grows with alpha: the least covered pixel is the faintest.
      double least = 0.0;
      if (x >= reach && y >= reach && x + reach < w && y + reach < h) {
        int faintest = 255;
        for (int j = -reach; j <= reach; ++j) {
          const uchar* row = alpha + size_t(y + j) * size_t(w);
          for (int i = -reach; i <= reach; ++i) faintest = std::min(faintest, int(row[x + i]));
        }
        least = coverage(faintest);
      }
      QRgb& pixel = img.at(x, y);
      const QRgb px = pixel;
      const double strength = coverage(qAlpha(px)) - least;
      if (strength <= 0) continue;
      // The rim over the pixel (premultiplied source-over).
      const QRgb rim = rims[size_t(id)];
      const double ra = qAlpha(rim) * strength / 255.0;
      auto blend = [&](int top, int under) { return qBound(0, qRound(top * strength + under * (1 - ra)), 255); };
      pixel = qRgba(blend(qRed(rim), qRed(px)), blend(qGreen(rim), qGreen(px)), blend(qBlue(rim), qBlue(px)),
                    blend(qAlpha(rim), qAlpha(px)));
    }
}

// Raises each greyed glyph (a shape drawn faint throughout, stronger than a
// track or without a track's flat body, and no backdrop over the whole
// image) evenly until its strongest
// pixel has a rim's contrast with the bar (trays scale the image down, and
// a greyed glyph's thin strokes blend with the panel): still lighter than
// the glyphs beside it, but legible.
void strengthenGreyedShapes(QImage& image, const Bar& bar, Scratch& s) {
  const Pixels img(image);
  const int w = img.w, h = img.h;
  auto alphaAt = [&img](int x, int y) { return qAlpha(img.at(x, y)); };
  std::vector<uchar>& seen = s.seen;
  std::vector<int>& members = s.members;
  seen.assign(size_t(w) * size_t(h), 0);
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      if (seen[size_t(y0) * size_t(w) + size_t(x0)] || alphaAt(x0, y0) == 0) continue;
      // The shape: 8-connected pixels with any ink.
      members.clear();
      seen[size_t(y0) * size_t(w) + size_t(x0)] = 1;
      int strongest = -1, strongestAlpha = -1, left = x0, right = x0, top = y0, bottom = y0;
      bool flatBody = false;
      walkShape(
          w, h, y0 * w + x0, s.stack,
          [&](int px, int py) {
            const int a = alphaAt(px, py);
            members.push_back(py * w + px);
            if (a > strongestAlpha) strongest = py * w + px, strongestAlpha = a;
            if (!flatBody && a >= kFlatMinimum && px > 0 && py > 0 && px + 1 < w && py + 1 < h) {
              bool flat = true;
              for (int j = -1; j <= 1 && flat; ++j)
                for (int k = -1; k <= 1 && flat; ++k) flat = std::abs(alphaAt(px + k, py + j) - a) <= kFlatSpread;
              flatBody = flat;
            }
            left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
          },
          [&](int nx, int ny) {
            uchar& seenHere = seen[size_t(ny) * size_t(w) + size_t(nx)];
            if (seenHere || alphaAt(nx, ny) == 0) return false;
            seenHere = 1;
            return true;
          });
      const QRgb core = img.at(strongest % w, strongest / w);
      const int alpha = qAlpha(core);
      const bool backdrop = left == 0 && top == 0 && right == w - 1 && bottom == h - 1;
      const bool greyed = alpha >= kGreyed || (alpha >= kBlendedGreyed && !flatBody);
      if (alpha >= kFaint || !greyed || members.size() < 4 || backdrop) continue;
      const QRgb plain = qUnpremultiply(core);
      int wanted = alpha;
      while (wanted < 255 && bar.contrastOf(plain, wanted) < kRimContrast) wanted = std::min(255, wanted + 4);
      if (wanted == alpha) continue;
      const double gain = double(wanted) / alpha;
      for (int i : members) {
        QRgb& p = img.at(i % w, i / w);
        auto up = [&](int c) { return std::min(255, qRound(c * gain)); };
        const int a = up(qAlpha(p));
        p = qRgba(std::min(a, up(qRed(p))), std::min(a, up(qGreen(p))), std::min(a, up(qBlue(p))), a);
      }
    }
}

// The index of `key` among `colours`, added when new; -1 once the table is
// full (a drawing has few colours).
int colourIndex(QRgb key, std::vector<ShapeColour>& colours, Scratch& s) {
  const size_t mask = s.keys.size() - 1;
  for (size_t i = (key ^ (key >> 10) ^ (key >> 20)) & mask, probes = 0; probes < s.keys.size();
       i = (i + 1) & mask, ++probes) {
    Scratch::KeySlot& slot = s.keys[i];
    if (slot.stamp != s.stamp) {
      slot = {key, int(colours.size()), s.stamp};
      colours.push_back({key});
      return slot.index;
    }
    if (slot.key == key) return slot.index;
  }
  return -1;
}

enum RimFlag : uchar { RimBody = 1, RimConfined = 2 };

// Draws each marked colour's rim (`rims`: its opaque colour) `width` pixels
// out from its pixels and under their soft edges, so a colour kept for its
// hue still shows its outline; not under its body, which shows as drawn. A
// rim marked confined goes only where something was drawn (`drawn`: the
// alphas as drawn): a wedge's rim stays within its gauge.
void rimMarked(QImage& image, const std::vector<QRgb>& rims, const std::vector<uchar>& flags,
               const std::vector<uchar>& drawn, int width, Scratch& s) {
  const Pixels img(image);
  const int w = img.w, h = img.h;
  std::vector<QRgb>& out = s.out;
  out.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* row = &img.at(0, y);
    for (int x = 0; x < w; ++x) {
      const size_t at = size_t(y) * size_t(w) + size_t(x);
      QRgb rim = 0;
      if (!(flags[at] & RimBody))
        for (int j = std::max(0, y - width); j <= std::min(h - 1, y + width) && !rim; ++j)
          for (int i = std::max(0, x - width); i <= std::min(w - 1, x + width); ++i) {
            const size_t from = size_t(j) * size_t(w) + size_t(i);
            if (!rims[from] || ((flags[from] & RimConfined) && drawn[at] == 0)) continue;
            rim = rims[from];
            break;
          }
      const QRgb px = row[x];
      const int a = qAlpha(px);
      // Premultiplied destination-over: the rim shows where the pixel does not.
      auto under = [&](int top, int r) { return std::min(255, top + r * (255 - a) / 255); };
      out[at] = rim == 0 ? px
                         : qRgba(under(qRed(px), qRed(rim)), under(qGreen(px), qGreen(rim)),
                                 under(qBlue(px), qBlue(rim)), under(a, qAlpha(rim)));
    }
  }
  for (int y = 0; y < h; ++y) std::memcpy(&img.at(0, y), out.data() + size_t(y) * size_t(w), size_t(w) * sizeof(QRgb));
}

// Makes each shape's colours read on the bar, a shape at a time: its soft
// edges and the pixels where it blends with what lies under it go with the
// colour they border, so a shape never breaks up into pixels decided apart.
// A shape is 8-connected ink (anything drawn, but for a gauge's track, done
// before); its colours are those its body shows (a pixel amid eight of the
// same), and each other pixel goes with the body nearest it. Ink with no body
// (thin strokes, small text) goes by its strongest pixel.
void legibleShapes(QImage& image, const Bar& on, const std::vector<uchar>& drawn, Scratch& s) {
  const Pixels img(image);
  const int w = img.w, h = img.h;
  const size_t n = size_t(w) * size_t(h);
  const std::vector<int>& label = s.label;
  // A track's own pixels (its fill, its rim, its soft edge) are done; what is
  // drawn over it more strongly than the track is ink.
  auto trackAt = [&](size_t i) {
    const int id = label[i];
    if (id < 0) return false;
    const FaintShape& t = s.shapes[size_t(id)];
    return (t.alpha < kGreyed || t.fillsImage(w, h)) && drawn[i] <= t.alpha + kFlatSpread;
  };
  auto gaugeTrackAt = [&](size_t i) { return trackAt(i) && !s.shapes[size_t(label[i])].fillsImage(w, h); };
  std::vector<uchar>& ink = s.seen;
  ink.assign(n, 0);
  bool anyInk = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      ink[i] = qAlpha(img.at(x, y)) > 0 && !trackAt(i);
      anyInk |= ink[i] != 0;
    }
  if (!anyInk) return;
  if (++s.stamp == 0) {
    for (Scratch::KeySlot& k : s.keys) k.stamp = 0;
    s.stamp = 1;
  }
  std::vector<ShapeColour>& colours = s.colours;
  colours.clear();
  std::vector<int>& owner = s.owner;
  owner.assign(n, -1);
  // Bodies seed their colours, which then spread through the ink, nearest
  // first (a breadth-first walk from all of them at once).
  std::vector<int>& queue = s.members;
  queue.clear();
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      if (!ink[i]) continue;
      const QRgb px = img.at(x, y);
      bool body = true;
      for (int j = -1; j <= 1 && body; ++j)
        for (int k = -1; k <= 1 && body; ++k)
          body = ink[size_t(y + j) * size_t(w) + size_t(x + k)] && img.at(x + k, y + j) == px;
      if (!body) continue;
      owner[i] = colourIndex(px, colours, s);
      if (owner[i] >= 0) queue.push_back(int(i));
    }
  for (size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head];
    const int px = at % w, py = at / w;
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k) {
        const int nx = px + k, ny = py + j;
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const size_t ni = size_t(ny) * size_t(w) + size_t(nx);
        if (!ink[ni] || owner[ni] >= 0) continue;
        owner[ni] = owner[size_t(at)];
        queue.push_back(int(ni));
      }
  }
  // Ink without a body: each shape by its strongest pixel.
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      const size_t i0 = size_t(y0) * size_t(w) + size_t(x0);
      if (!ink[i0] || owner[i0] >= 0) continue;
      const int id = int(colours.size());
      colours.push_back({img.at(x0, y0)});
      owner[i0] = id;
      walkShape(
          w, h, y0 * w + x0, s.stack,
          [&](int px, int py) {
            if (qAlpha(img.at(px, py)) > qAlpha(colours[size_t(id)].key)) colours[size_t(id)].key = img.at(px, py);
          },
          [&](int nx, int ny) {
            const size_t ni = size_t(ny) * size_t(w) + size_t(nx);
            if (!ink[ni] || owner[ni] >= 0) return false;
            owner[ni] = id;
            return true;
          });
    }
  // One decision per colour, for it at its strongest.
  for (ShapeColour& c : colours) {
    const int a = qAlpha(c.key);
    // Drawn faint throughout: a soft shape, left as it is.
    if (a < kFaint) continue;
    const QRgb plain = qUnpremultiply(c.key);
    if (!isChromatic(plain)) {
      c.steps = on.stepsTo(plain, a, kMinimumContrast);
    } else if (const int steps = on.stepsTo(plain, a, kMinimumContrast, kShadeLimit);
               on.contrastOf(on.shaded(plain, steps), a) >= kMinimumContrast) {
      c.steps = steps;  // a shade of it
    } else {
      const QRgb r = on.legible(plain, 255, kRimContrast);
      c.rim = qRgba(qRed(r), qGreen(r), qBlue(r), 255);
    }
  }
  bool anyRim = false;
  for (const ShapeColour& c : colours) anyRim |= c.rim != 0;
  std::vector<QRgb>& rims = s.marked;
  std::vector<uchar>& flags = s.spread;
  if (anyRim) {
    rims.assign(n, 0);
    flags.assign(n, 0);
    // A colour drawn over a gauge's track keeps its rim on the gauge.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        if (owner[i] < 0 || !colours[size_t(owner[i])].rim || colours[size_t(owner[i])].onTrack) continue;
        for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1); ++j)
          for (int k = std::max(0, x - 1); k <= std::min(w - 1, x + 1); ++k)
            if (gaugeTrackAt(size_t(j) * size_t(w) + size_t(k))) colours[size_t(owner[i])].onTrack = true;
      }
  }
  for (int y = 0; y < h; ++y) {
    QRgb* row = &img.at(0, y);
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      if (owner[i] < 0) continue;
      const ShapeColour& c = colours[size_t(owner[i])];
      const QRgb px = row[x];
      const int a = qAlpha(px);
      if (c.steps > 0) {
        const QRgb moved = on.shaded(qUnpremultiply(px), c.steps);
        row[x] = qPremultiply(qRgba(qRed(moved), qGreen(moved), qBlue(moved), a));
      }
      if (c.rim) {
        rims[i] = c.rim;
        flags[i] = uchar((a + kFlatSpread >= qAlpha(c.key) ? RimBody : 0) | (c.onTrack ? RimConfined : 0));
      }
    }
  }
  if (anyRim) rimMarked(image, rims, flags, drawn, std::max(1, int(std::lround(image.devicePixelRatio()))), s);
}

}  // namespace

void StatusItem::keepLegibleOn(QImage& image, const QColor& bar) {
  if (image.isNull() || !bar.isValid()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Scratch& s = scratch();
  const Bar on(bar);
  // Faint tracks first, while their alphas still tell them from ink; it
  // keeps the alphas as drawn for the passes after.
  rimFaintShapes(image, &on, s);
  strengthenGreyedShapes(image, on, s);
  legibleShapes(image, on, s.alpha, s);
}

void StatusItem::outlineForAnyBar(QImage& image) {
  if (image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Scratch& s = scratch();
  // A faint track gets an edge of its own first, for the rim to go round.
  rimFaintShapes(image, nullptr, s);
  const Pixels img(image);
  const int w = img.w, h = img.h;
  const int r = std::max(1, int(std::lround(image.devicePixelRatio())));
  // The rim's coverage: the content's alpha spread r pixels every way (a
  // square's maximum, in two passes).
  std::vector<uchar>& across = s.across;
  std::vector<uchar>& rim = s.spread;
  across.resize(size_t(w) * size_t(h));
  rim.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* row = &img.at(0, y);
    for (int x = 0; x < w; ++x) {
      int a = 0;
      for (int i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i) a = std::max(a, qAlpha(row[i]));
      across[size_t(y) * size_t(w) + size_t(x)] = uchar(a);
    }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int a = 0;
      for (int j = std::max(0, y - r); j <= std::min(h - 1, y + r); ++j)
        a = std::max(a, int(across[size_t(j) * size_t(w) + size_t(x)]));
      rim[size_t(y) * size_t(w) + size_t(x)] = uchar(a);
    }
  // A dark rim under the content (premultiplied black: only alpha grows).
  constexpr int kRimAlpha = 200;
  for (int y = 0; y < h; ++y) {
    QRgb* row = &img.at(0, y);
    for (int x = 0; x < w; ++x) {
      const int rimAlpha = rim[size_t(y) * size_t(w) + size_t(x)] * kRimAlpha / 255;
      if (rimAlpha == 0) continue;
      const QRgb c = row[x];
      const int a = qAlpha(c) + rimAlpha * (255 - qAlpha(c)) / 255;
      row[x] = qRgba(qRed(c), qGreen(c), qBlue(c), a);
    }
  }
}

QImage StatusItem::image(qreal ratio) {
  for (Rendition& r : renditions_) {
    if (!sameRatio(r.ratio, ratio)) continue;
    if (!r.valid) {
      render(ratio, r.image, r.finished);
      r.valid = true;
      checkLength();
    }
    r.read = true;
    return r.image;
  }
  Rendition r;
  r.ratio = ratio;
  render(ratio, r.image, r.finished);
  r.valid = true;
  r.read = true;
  renditions_.push_back(std::move(r));
  checkLength();
  return renditions_.back().image;
}

void StatusItem::setNeedsDisplay() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (pending_) refresh();
      },
      Qt::QueuedConnection);
}

bool StatusItem::refresh() {
  pending_ = false;
  bool changed = false;
  for (Rendition& r : renditions_) {
    // Told of its last change and not asked for since: drawn when asked.
    if (!r.read) {
      r.valid = false;
      continue;
    }
    render(r.ratio, scratch_, r.finished);
    if (r.valid && samePixels(scratch_, r.image)) continue;
    std::swap(scratch_, r.image);
    r.valid = true;
    r.read = false;
    changed = true;
  }
  checkLength();
  if (changed) emit imageChanged(this);
  if (refreshCompact()) emit compactChanged(this);
  return changed;
}

void StatusItem::releaseImages() {
  renditions_.clear();
  scratch_ = QImage();
}

void StatusItem::setCompactForm(CompactForm form) {
  compact_ = std::move(form);
  compactRenditions_.clear();
  if (refreshCompact()) emit compactChanged(this);
}

int StatusItem::compactPartCount() const { return compact_.count ? std::max(0, compact_.count()) : 1; }

QImage StatusItem::fitIntoSquare(const QImage& source, double side) {
  const qreal ratio = source.isNull() ? 1.0 : source.devicePixelRatio();
  const int pixels = qRound(side * ratio);
  QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(ratio);
  out.fill(Qt::transparent);
  if (source.isNull()) return out;
  const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The visible pixels' bounds: an item's view has room around its drawing.
  const QRect bounds = visibleBounds(image);
  if (bounds.isEmpty()) return out;
  QImage cut = image.copy(bounds);
  if (cut.width() > pixels || cut.height() > pixels)
    cut = cut.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter p(&out);
  cut.setDevicePixelRatio(1.0);
  p.scale(1.0 / ratio, 1.0 / ratio);
  p.drawImage(QPoint((pixels - cut.width()) / 2, (pixels - cut.height()) / 2), cut);
  return out;
}

QImage StatusItem::compactImage(int part, qreal ratio) {
  for (const CompactRendition& r : compactRenditions_)
    if (r.part == part && sameRatio(r.ratio, ratio)) return r.image;
  CompactRendition r;
  r.part = part;
  r.ratio = ratio;
  r.image = renderCompact(part, ratio, r.finished);
  compactRenditions_.push_back(r);
  return r.image;
}

QImage StatusItem::renderCompact(int part, qreal ratio, Finished& finished) {
  if (!compact_.render) return fitIntoSquare(image(ratio));  // already drawn for the bar
  QImage out;
  {
    const Appearance::StatusBarDrawing forTheBar;
    out = compact_.render(part, ratio);
  }
  finishForTheBar(out, finished);
  return out;
}

QString StatusItem::compactLabel(int part) const { return compact_.label ? compact_.label(part) : QString(); }

QString StatusItem::compactToolTip(int part) const {
  return compact_.toolTip ? compact_.toolTip(part) : toolTip_;
}

QString StatusItem::compactTitle(int part) const {
  const QString title = compact_.title ? compact_.title(part) : QString();
  return title.isEmpty() ? title_ : title;
}

QString StatusItem::compactName(int part) const {
  const QString name = compact_.name ? compact_.name(part) : QString();
  return name.isEmpty() ? this->name() : name;
}

QString StatusItem::compactKey(int part) const { return compact_.key ? compact_.key(part) : QString(); }

bool StatusItem::refreshCompact() {
  bool changed = false;
  const int count = compactPartCount();
  if (count != lastCompactCount_) {
    lastCompactCount_ = count;
    changed = true;
  }
  QStringList texts;
  for (int i = 0; i < count; ++i)
    texts << compactLabel(i) << compactToolTip(i) << compactTitle(i) << compactName(i) << compactKey(i);
  if (texts != lastCompactTexts_) {
    lastCompactTexts_ = texts;
    changed = true;
  }
  for (qsizetype i = 0; i < qsizetype(compactRenditions_.size()); ++i) {
    CompactRendition& r = compactRenditions_[size_t(i)];
    if (r.part >= count) {
      compactRenditions_.erase(compactRenditions_.begin() + i--);
      changed = true;
      continue;
    }
    QImage now = renderCompact(r.part, r.ratio, r.finished);
    if (samePixels(now, r.image)) continue;
    r.image = std::move(now);
    changed = true;
  }
  return changed;
}

QString StatusItem::toolTipAt(const QPointF& point) const {
  if (view_) {
    QWidget* w = view_->childAt(point.toPoint());
    if (!w && view_->rect().contains(point.toPoint())) w = view_;
    for (; w; w = w == view_ ? nullptr : w->parentWidget()) {
      if (!w->toolTip().isEmpty()) return w->toolTip();
      if (w->metaObject()->indexOfMethod("toolTipAt(QPointF)") >= 0) {
        QString tip;
        QMetaObject::invokeMethod(w, "toolTipAt", Qt::DirectConnection, Q_RETURN_ARG(QString, tip),
                                  Q_ARG(QPointF, QPointF(w->mapFrom(view_.data(), point.toPoint()))));
        if (!tip.isEmpty()) return tip;
      }
    }
  }
  // An item a tray shows as one square: what the square's tool tip says.
  if (compact_.title && compactPartCount() == 1) {
    const QString title = compact_.title(0), text = compactToolTip(0);
    if (!title.isEmpty()) return text.isEmpty() ? title : title + u'\n' + text;
  }
  return toolTip_;
}

void StatusItem::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void StatusItem::drawStatusBarBackground(QPainter* painter, const QRectF& rect, bool highlight) const {
  if (!highlight || !painter) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QColor colour = QGuiApplication::palette().color(QPalette::Highlight);
  colour.setAlphaF(0.75f);
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour);
  painter->drawRoundedRect(rect.adjusted(0, 1, 0, -1), 4, 4);
  painter->restore();
}

void StatusItem::setIdentifier(const QString& identifier) { identifier_ = identifier; }

void StatusItem::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit titleChanged(this);
}

void StatusItem::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  emit titleChanged(this);
}

void StatusItem::setToolTip(const QString& toolTip) {
  if (toolTip_ == toolTip) return;
  toolTip_ = toolTip;
  emit toolTipChanged(this);
}

void StatusItem::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  emit visibleChanged(this);
}

void StatusItem::setOrder(int order) {
  if (order_ == order) return;
  order_ = order;
  emit orderChanged(this);
}

void StatusItem::setMenu(Menu* menu) {
  if (menu_ == menu) return;
  menu_ = menu;
  emit menuChanged(this);
}

QRect StatusItem::frameAround(const QPoint& p) const {
  const int w = qRound(effectiveLength());
  const int h = qRound(Thickness);
  return QRect(p.x() - w / 2, p.y() - h / 2, w, h);
}

QRect StatusItem::frame() const {
  if (placed_) return frame_;
  return placeGuess_ ? frameAround(placeGuess_()) : QRect();
}

QPoint StatusItem::anchorPoint() const {
  if (placed_) return anchor_;
  return placeGuess_ ? placeGuess_() : QPoint();
}

void StatusItem::setPlace(const QPoint& screenPoint, const QRect& frame, bool exact, int part) {
  frame_ = frame;
  frameExact_ = exact;
  anchor_ = screenPoint;
  placePart_ = part;
  placeKey_ = part >= 0 ? compactKey(part) : QString();
  placed_ = true;
}

void StatusItem::movePlace(const QPoint& screenPoint, const QRect& frame, bool exact, int part) {
  // The same place told of another part (the square's index changed) is no move.
  const bool same = placed_ && anchor_ == screenPoint && frame_ == frame && frameExact_ == exact;
  setPlace(screenPoint, frame, exact, part);
  if (!same) emit placeMoved(this);
}

void StatusItem::forgetPlace() {
  frame_ = QRect();
  frameExact_ = false;
  anchor_ = QPoint();
  placePart_ = -1;
  placeKey_.clear();
  placed_ = false;
}

void StatusItem::click(const QPoint& screenPoint, const QRect& frame, bool exact, int part) {
  setPlace(screenPoint, frame, exact, part);
  QPointer<StatusItem> self(this);
  emit clicked(screenPoint);
  if (self && clickHandler_) {
    ClickHandler h = clickHandler_;
    h(screenPoint);
  }
}

void StatusItem::requestMenu(const QPoint& screenPoint) {
  QPointer<StatusItem> self(this);
  emit menuRequested(screenPoint);
  if (!self) return;
  if (menuHandler_) {
    ClickHandler h = menuHandler_;
    h(screenPoint);
  } else if (menu_) {
    menu_->popUp(screenPoint);
  }
}

bool StatusItem::deliverMouse(QWidget* target, QEvent::Type type, const QPointF& point, Qt::MouseButton button,
                              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  if (!target || !view_) return false;
  const QPointF local = target == view_ ? point : target->mapFrom(view_.data(), point);
  const QPointF global = view_->mapToGlobal(point);
  QMouseEvent event(type, local, local, global, button, buttons, modifiers);
  deliveringMouse_ = true;
  mouseReachedView_ = false;
  QCoreApplication::sendEvent(target, &event);
  deliveringMouse_ = false;
  return !mouseReachedView_ && event.isAccepted();
}

bool StatusItem::mousePress(const QPointF& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  mouseTarget_ = nullptr;
  if (!view_ || renderer_ || button != Qt::LeftButton) return false;
  QWidget* target = view_->childAt(point.toPoint());
  if (!target) return false;
  QPointer<QWidget> guard(target);
  if (!deliverMouse(target, QEvent::MouseButtonPress, point, button, button, modifiers)) return false;
  mouseTarget_ = guard;
  return true;
}

void StatusItem::mouseMove(const QPointF& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  if (mouseTarget_) deliverMouse(mouseTarget_, QEvent::MouseMove, point, Qt::NoButton, buttons, modifiers);
}

void StatusItem::mouseRelease(const QPointF& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  QPointer<QWidget> target = mouseTarget_;
  mouseTarget_ = nullptr;
  if (target) deliverMouse(target, QEvent::MouseButtonRelease, point, button, Qt::NoButton, modifiers);
}

void StatusItem::secondaryClick(const QPoint& screenPoint) { emit secondaryClicked(screenPoint); }

void StatusItem::scroll(int delta, Qt::Orientation orientation) { emit scrolled(delta, orientation); }

}  // namespace tv
