// Renders every element of the drawing kit with synthetic data to PNG files,
// so anyone can look at them: tvgallery [output folder]. Each sheet is written
// at the device pixel ratio (QT_SCALE_FACTOR) when that is set, else at 1x and
// 2x, as NAME@Nx.png.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraph.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMGraphBar.h"
#include "common/kit/VKMGraphMultiple.h"
#include "common/kit/VKMImageTools.h"
#include "common/kit/YRBezierPath.h"
#include "common/kit/YRColor.h"
#include "modules/bluetooth/icons/VKMBluetoothIcons.h"
#include "platform/gui/Color.h"
#include "platform/gui/Font.h"
#include "platform/gui/View.h"
#include "tools/support/ToolApplication.h"

#include <QDir>
#include <QTextStream>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// The sheets of the menu-bar and panel kit (KitViews.cpp).
void renderKitViews(const std::function<void(QWidget*, const QString&)>& save, VKMColor& colors);
// The battery module's sheets (Battery.cpp).
void renderBattery(const std::function<void(QWidget*, const QString&)>& save);
// The about panel's mini-icons and link buttons (About.cpp).
void renderAbout(const std::function<void(QWidget*, const QString&)>& save);

namespace {

// A sheet: a background, a title and captions, and drawn content.
class Sheet : public tv::View {
 public:
  Sheet(double w, double h, QColor background = QColor(246, 246, 246))
      : tv::View(QRectF(0, 0, w, h)), bg_(background) {}
  // Runs last in drawRect, over the background and captions, and again for each scale the sheet is
  // saved at, so it should not change anything it draws from.
  std::function<void(tv::Painter&)> draw;
  void caption(double x, double y, const QString& text) { captions_.push_back({QPointF(x, y), text}); }

 protected:
  void drawRect(tv::Painter& p, const QRectF&) override {
    p.fillRect(bounds(), bg_);
    const QColor ink = YRColor::isColorDark(bg_) ? QColor(230, 230, 230) : QColor(40, 40, 40);
    for (const auto& [at, text] : captions_) p.drawText(text, at, tv::systemFont(tv::fontWeight::Regular, 10), ink);
    // Sheets made up only of child views leave this unset, and calling an empty std::function
    // would throw.
    if (draw) draw(p);
  }

 private:
  QColor bg_;
  std::vector<std::pair<QPointF, QString>> captions_;
};

// A smooth test signal that stays between 10 and 90 and starts at 50 when the phase is 0. The
// phase shifts the sine but not the slower cosine, so series with different phases differ in shape
// and are not just moved sideways.
double wave(int i, double phase = 0) { return 50 + 40 * std::sin(i * 0.07 + phase) * std::cos(i * 0.013); }

// The even-odd rule turns the inner circle of radius 5 into a hole in the one of radius 8. That
// leaves a ring 3 units thick, and a tint that wrongly filled transparent parts would show at
// once.
tv::Image glyph() {
  // A small gauge-like glyph with a transparent hole, drawn as a vector image.
  static const QByteArray svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='18' height='18' viewBox='0 0 18 18'>"
      "<path fill-rule='evenodd' d='M9 1a8 8 0 1 1 0 16A8 8 0 0 1 9 1zm0 3a5 5 0 1 0 0 10A5 5 0 0 0 9 4z'/>"
      "<rect x='8' y='3' width='2' height='7' rx='1'/></svg>";
  return tv::Image::fromSvgData(svg);
}

tv::Image solid(double w, double h, const QColor& c) {
  // Two pixels per point, matching the scale given to fromBitmap, so half points stay exact: 1.5
  // by 10 becomes 3 by 20 pixels. Other fractions are rounded up, so a width of 1.2 takes 3 pixels
  // and ends up 1.5 points wide.
  QImage px(int(std::ceil(w * 2)), int(std::ceil(h * 2)), QImage::Format_ARGB32_Premultiplied);
  px.fill(c);
  return tv::Image::fromBitmap(px, 2.0);
}

// Collects what the run needs throughout: the output folder, the scales to render at and the list
// of files written, which main prints and bases its exit status on.
struct Gallery {
  QString out;
  std::vector<double> scales;
  QStringList written;

  void save(QWidget* w, const QString& name) {
    for (double s : scales) {
      const QString file = QStringLiteral("%1/%2@%3x.png").arg(out, name).arg(s);
      // A file that can't be written is left out of the list, and the run goes on with the next
      // one.
      if (tv::renderToImage(w, s).save(file)) written << file;
    }
  }
};

void paths(Gallery& g) {
  Sheet sheet(420, 150);
  sheet.caption(10, 8, "one side rounded, two radii, triangle, quadratic; smoothed polylines");
  sheet.draw = [](tv::Painter& p) {
    const QColor c(40, 110, 200);
    p.fill(YRBezierPath::bezierPathWithRoundedRectCornerRightSideRadius(QRectF(10, 110, 100, 20), 10), c);
    p.fill(YRBezierPath::bezierPathWithRoundedRectCornerLeftSideRadius(QRectF(10, 80, 100, 20), 10), c);
    tv::BezierPath two;
    YRBezierPath::appendBezierPathWithRoundedRectangle(two, QRectF(130, 80, 80, 50), 0, 10);
    p.fill(two, c);
    YRBezierPath tri = YRBezierPath::bezierPathWithTriangleInRect(QRectF(0, 0, 40, 35));
    // The triangle is built at the origin and then moved, so its box of 40 by 35 ends up with its
    // corner at (230, 90).
    tri.transform(QTransform::fromTranslate(230, 90));
    p.fill(tri, c);
    YRBezierPath q;
    q.moveTo(QPointF(290, 90));
    q.quadCurveToPoint(QPointF(350, 90), QPointF(320, 140));
    q.setLineWidth(2);
    p.stroke(q, QColor(200, 60, 60));
    YRBezierPath poly;
    const QPointF pts[] = {{10, 30}, {50, 60}, {90, 25}, {130, 65}, {170, 30}, {210, 55}};
    poly.moveTo(pts[0]);
    // The loop starts with the first point again, so the path opens with a line of no length and
    // has seven points in all. Both smoothing calls below work on that input, and dropping the
    // repeated point would change what they are given.
    for (const QPointF& pt : pts) poly.lineTo(pt);
    poly.setLineWidth(1);
    p.stroke(poly, QColor(150, 150, 150));
    YRBezierPath smooth = poly.smoothedPath(8);
    smooth.setLineWidth(2);
    p.stroke(smooth, QColor(200, 60, 60));
    // The curve may be missing, in which case nothing is drawn for it. It is moved 200 to the
    // right, to 210 to 410, to sit beside the other smoothed line and still within the sheet's
    // 420.
    if (auto cr = poly.interpolateCGPointsWithCatmullRomClosed(false, 0.5f)) {
      cr->transform(QTransform::fromTranslate(200, 0));
      cr->setLineWidth(2);
      p.stroke(*cr, QColor(60, 160, 60));
    }
  };
  g.save(&sheet, "paths");
}

void arcs(Gallery& g) {
  Sheet sheet(420, 130);
  sheet.caption(10, 8, "arcs 0 to 90 counter-clockwise and clockwise, 45 to 300, tangent arcs r 4 / 12");
  sheet.draw = [](tv::Painter& p) {
    const QColor c(40, 110, 200);
    struct A {
      double cx, start, end;
      bool cw;
    };
    // The first two share their angles and differ only in direction: from 0 to 90 is a quarter
    // turn counter-clockwise but 270 degrees clockwise. The third sweeps 255 degrees.
    for (const A& a : {A{50, 0, 90, false}, A{140, 0, 90, true}, A{230, 45, 300, false}}) {
      tv::BezierPath pie;
      // Starting at the centre is what makes the closed shape a pie slice; without it the closing
      // line would cut straight across from one end of the arc to the other.
      pie.moveTo(QPointF(a.cx, 70));
      pie.appendArc(QPointF(a.cx, 70), 40, a.start, a.end, a.cw);
      pie.closePath();
      p.fill(pie, c);
      // The arc's start, marked in red.
      const double r = a.start * M_PI / 180;
      // Works out the start point separately from appendArc, so a wrong angle or direction of y
      // there would show as a dot away from the slice's corner. For the third arc, 45 degrees
      // around (230, 70) gives about (258.3, 98.3).
      p.fill(tv::BezierPath::oval(QRectF(a.cx + 40 * std::cos(r) - 3, 70 + 40 * std::sin(r) - 3, 6, 6)), Qt::red);
    }
    for (const double radius : {4.0, 12.0}) {
      tv::BezierPath t;
      const double x = radius < 5 ? 290 : 350;
      t.moveTo(QPointF(x, 30));
      // Rounds the corner between the two lines that meet at the first point. At a right angle the
      // arc touches each line one radius away from the corner: with radius 4 and the corner at
      // (340, 30), that is at (336, 30) and (340, 34).
      t.appendArcFromPoint(QPointF(x + 50, 30), QPointF(x + 50, 110), radius);
      t.appendArcFromPoint(QPointF(x + 50, 110), QPointF(x, 110), radius);
      // The second arc ends one radius past its corner, so the rest of the lower edge has to be
      // drawn as a line.
      t.lineTo(QPointF(x, 110));
      t.setLineWidth(2);
      p.stroke(t, QColor(200, 60, 60));
    }
  };
  g.save(&sheet, "arcs");
}

void tints(Gallery& g) {
  Sheet sheet(300, 70, QColor(40, 40, 40));
  sheet.caption(10, 6, "tinted at alpha 1, 0.6, 0.3; the colour's own alpha ignored");
  const tv::Image base = glyph();
  std::vector<tv::Image> images;
  // The third colour has an alpha of 60 on purpose: its three tints should look as strong as those
  // of the opaque colours.
  const QColor colors[] = {QColor(255, 255, 255), QColor(0, 122, 255), QColor(255, 59, 48, 60), QColor(52, 199, 89)};
  for (const QColor& c : colors)
    for (float a : {1.0f, 0.6f, 0.3f}) images.push_back(VKMImageTools::tintedImageWithColor(base, c, a));
  sheet.draw = [images](tv::Painter& p) {
    // Four colours at three alphas make twelve images in one row, three to a colour. Image 3, the
    // first of the second colour, starts at 10 + 3 * 23 = 79, and the last ends at 281 of the
    // sheet's 300 points.
    for (size_t i = 0; i < images.size(); ++i) images[i].draw(p, QRectF(10 + double(i) * 23, 30, 18, 18));
  };
  g.save(&sheet, "tints");
}

void threePart(Gallery& g) {
  Sheet sheet(300, 90);
  sheet.caption(10, 6, "three-part bars composed over a base");
  const tv::Image body = solid(26, 14, QColor(0, 0, 0, 50));
  const tv::Image cap = solid(1.5, 10, QColor(52, 199, 89));
  const tv::Image mid = solid(1, 10, QColor(40, 160, 70));
  std::vector<tv::Image> row;
  // The lengths are picked around the base's width of 26. From x = 4, the bars of 6 and 20 end at
  // 10 and 24, inside it, while the one of 42 reaches 46, well past its edge.
  for (int len : {6, 20, 42})
    row.push_back(VKMImageTools::composeWithTreePartImageInRect(body, QRectF(4, 4, len, 20), cap, mid, cap));
  const tv::Image tall = solid(12, 20, QColor(0, 0, 0, 50));
  const tv::Image vcap = solid(10, 1.5, QColor(255, 149, 0));
  const tv::Image vmid = solid(10, 1, QColor(220, 120, 0));
  std::vector<tv::Image> column;
  // The same test upright: from y = 4 a length of 8 stays within the base's height of 20, and one
  // of 28 goes beyond it to 32.
  for (int len : {8, 28})
    column.push_back(
        VKMImageTools::composeWithVerticalTreePartImageInRect(tall, QRectF(2, 4, 20, len), vcap, vmid, vcap));
  sheet.draw = [row, column](tv::Painter& p) {
    // The rectangle is twice the base's size less one whole size, so each image is drawn at its
    // own 26 by 14.
    for (size_t i = 0; i < row.size(); ++i)
      row[i].draw(p, QRectF(10 + double(i) * 40, 40, 26 * 2, 14 * 2).adjusted(0, 0, -26, -14));
    for (size_t i = 0; i < column.size(); ++i) column[i].draw(p, QRectF(150 + double(i) * 30, 35, 12, 20));
  };
  g.save(&sheet, "three-part");
}

void graphs(Gallery& g, VKMColor& colors) {
  for (int type = 0; type <= 3; ++type) {
    Sheet sheet(370, 80, QColor(40, 40, 40));
    sheet.caption(10, 66, QStringLiteral("history graph, type %1, 350 samples").arg(type));
    VKMGraphArrays data;
    data.awakeFromNib();
    auto* graph = new VKMGraph(QRectF(10, 4, 350, 60), &sheet);
    graph->setColorObject(&colors);
    // The graph draws from this buffer, so the samples go to the buffer and never to the graph.
    // Both objects are attached before awakeFromNib, while the type and the maximum are set after
    // it.
    graph->setGraphObject(&data);
    graph->awakeFromNib();
    graph->setGraphDefinedType(type);
    graph->setMaxValue(100);
    // 400 samples are more than the graph's 350 points of width, so the sheet shows a history that
    // has been running for a while and not one still filling up.
    for (int i = 0; i < 400; ++i) {
      data.addNewValue(float(wave(i)));
      // The second series is shifted in phase and scaled to between 7 and 63, so the two can be
      // told apart where they overlap.
      data.addNewValue2(float(wave(i, 2.0) * 0.7));
    }
    g.save(&sheet, QStringLiteral("graph-type%1").arg(type));
  }

  Sheet cores(215, 80, QColor(40, 40, 40));
  cores.caption(5, 66, "per-core graphs, 8 series");
  VKMGraphArraysMultiple buffers;
  auto* row = new VKMGraphMultiple(QRectF(5, 4, 205, 60), &cores);
  row->setColorObject(&colors);
  row->setGraphObject(&buffers);
  row->awakeFromNib();
  // Has to agree with the eight core indices, 0 to 7, that are fed in below.
  row->setNumberOfGraphs(8);
  row->setMaxValue(100);
  row->setGraphColor(colors.windowGraphBlueColor());
  for (qint64 core = 0; core < 8; ++core)
    for (int i = 0; i < 60; ++i) buffers.addNewValue(float(wave(i * 3, double(core))), core);
  g.save(&cores, "graph-cores8");

  Sheet bars(210, 80, QColor(40, 40, 40));
  bars.caption(5, 66, "bar graph, charge history in percent");
  VKMGraphBarArrays history;
  history.awakeFromNib();
  auto* bar = new VKMGraphBar(QRectF(5, 4, 202, 60), &bars);
  bar->setColorObject(&colors);
  bar->setGraphObject(&history);
  bar->awakeFromNib();
  bar->setMaxValue(100);
  // A sawtooth like repeated discharging: it falls from 100 to 11 in 90 samples and jumps back to
  // 100. The 200 samples make two full falls and the start of a third, which ends at 81.
  for (int i = 0; i < 200; ++i) history.addNewValue(float(100 - (i % 90)));
  g.save(&bars, "graph-bar");
}

void palette(Gallery& g, VKMColor& colors) {
  Sheet sheet(420, 120);
  sheet.caption(10, 6, "LEDs, tints, window palette; theme colours, VKLevel1/4 light and dark");
  const std::vector<QColor> swatches{YRColor::ledGreenColor(),
                                     YRColor::ledRedColor(),
                                     YRColor::ledAmberColor(),
                                     YRColor::darkTintColor(),
                                     YRColor::tintColor(),
                                     YRColor::backgroundColorWithoutTransparency(0),
                                     YRColor::backgroundColorWithoutTransparency(1),
                                     YRColor::backgroundColorWithoutTransparency(2),
                                     YRColor::backgroundColorWithoutTransparency(3),
                                     colors.windowGraphBlueColor(),
                                     colors.windowGraphBlueColor2(),
                                     colors.warningColor(),
                                     colors.alertColor(),
                                     tv::NamedColors::mainBundleColor("VKLevel1", false),
                                     tv::NamedColors::mainBundleColor("VKLevel1", true),
                                     tv::NamedColors::mainBundleColor("VKLevel4", false),
                                     tv::NamedColors::mainBundleColor("VKLevel4", true)};
  sheet.draw = [swatches](tv::Painter& p) {
    for (size_t i = 0; i < swatches.size(); ++i) {
      // Nine swatches go in the first row and the rest in the second: swatch 10 is in column 1, at
      // (54, 25). There are 17 now and room for 18. One more would wrap to column 0 of the second
      // row and cover swatch 9.
      const QRectF r(10 + double(i % 9) * 44, i < 9 ? 70 : 25, 36, 36);
      // The grey square leaves a border of 2 points, so swatches close to the sheet's own colour
      // can still be seen and translucent ones are shown over a known grey.
      p.fillRect(r, QColor(128, 128, 128));
      p.fillRect(r.adjusted(2, 2, -2, -2), swatches[i]);
    }
  };
  g.save(&sheet, "palette");
}

// Every Bluetooth device glyph at its own 184 x 184 pixels, black on clear.
void bluetoothGlyphs(Gallery& g) {
  // kLastType is itself a valid type, so the loop includes it.
  for (int type = 0; type <= VKMBluetoothIcons::kLastType; ++type) {
    // The type is padded to two digits, as in "bt-glyph-07.png", which keeps the files in order
    // when sorted by name. These are bitmaps and not widgets, so they bypass Gallery::save and get
    // a single file without a scale in its name.
    const QString file = QStringLiteral("%1/bt-glyph-%2.png").arg(g.out).arg(type, 2, 10, QLatin1Char('0'));
    if (VKMBluetoothIcons::iconForDeviceType(type).bitmap(1.0).save(file)) g.written << file;
  }
  const QString file = g.out + QStringLiteral("/bt-glyph-statusbar.png");
  if (VKMBluetoothIcons::iconForModuleStatusBar().bitmap(1.0).save(file)) g.written << file;
}

}  // namespace

int main(int argc, char** argv) {
  // A variable that is set but empty counts as not set, so both standard scales are then rendered.
  const bool fixedScale = !qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR");
  tvtool::Application app(argc, argv);  // colour objects read the group suite: a private home, not the user's
  // Tells the named colours where to find their resources. It has to come before palette looks up
  // the VKLevel colours by name.
  tv::NamedColors::setMainResourcesResolver([] { return QStringLiteral(TV_APP_RESOURCES); });

  Gallery g;
  // Without an argument the sheets go to a folder named "gallery" in the current directory. mkpath
  // also creates missing parents and accepts a folder that already exists.
  g.out = QCoreApplication::arguments().value(1, QStringLiteral("gallery"));
  QDir().mkpath(g.out);
  if (fixedScale) {
    QWidget probe;
    g.scales = {probe.devicePixelRatioF()};
  } else {
    g.scales = {1.0, 2.0};
  }
  VKMColor colors;
  paths(g);
  arcs(g);
  tints(g);
  threePart(g);
  graphs(g, colors);
  palette(g, colors);
  // The other sheet files know only this function type and not Gallery, so the lambda passes their
  // widgets on to g, whose scales and file list they then share.
  renderKitViews([&g](QWidget* w, const QString& name) { g.save(w, name); }, colors);
  bluetoothGlyphs(g);
  renderBattery([&g](QWidget* w, const QString& name) { g.save(w, name); });
  renderAbout([&g](QWidget* w, const QString& name) { g.save(w, name); });
  QTextStream(stdout) << g.written.join(QLatin1Char('\n')) << '\n';
  // The status only tells whether at least one file was written; which ones were can be read from
  // the printed list.
  return g.written.isEmpty() ? 1 : 0;
}
