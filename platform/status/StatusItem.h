#pragma once
// A status item: a slot in the desktop's status area, of a length in points and
// the status bar's thickness (22 points), showing an image that the item renders
// from a view or a callback. Presenters (StatusPresenter.h) put it on screen; the
// item itself knows nothing of trays or windows.
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <limits>
#include <vector>

#include "platform/menu/Menu.h"

class QPainter;

namespace tv {

class StatusItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(double length READ length WRITE setLength)
  Q_PROPERTY(bool highlighted READ isHighlighted WRITE setHighlighted)
  Q_PROPERTY(QString title READ title WRITE setTitle)
  Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip)
  Q_PROPERTY(bool visible READ isVisible WRITE setVisible)

 public:
  // The item follows its view's (or rendered image's) width.
  static constexpr double VariableLength = -1.0;
  // The item is as wide as the status bar is thick.
  static constexpr double SquareLength = -2.0;
  // Height of every item, in points.
  static constexpr double Thickness = 22.0;

  // Returns the item's image at a device-pixel ratio (the image's own ratio is
  // set by the item). Its width in pixels, divided by the ratio, is the item's
  // length when the length is variable.
  using Renderer = std::function<QImage(qreal devicePixelRatio)>;
  // Receives the point on screen (in Qt's global coordinates) under which the
  // item's panel opens.
  using ClickHandler = std::function<void(const QPoint& screenPoint)>;

  explicit StatusItem(double length = VariableLength, QObject* parent = nullptr);
  ~StatusItem() override;

  double length() const { return length_; }
  void setLength(double length);
  // The width the item occupies, in points.
  double effectiveLength() const;

  // The view shown in the item. The item does not own it: the view is kept in a
  // hidden holder so that any repaint it asks for re-renders the item, and is
  // handed back (without parent) when another view is set or the item goes.
  void setView(QWidget* view);
  QWidget* view() const { return view_; }
  // A renderer takes precedence over the view.
  void setRenderer(Renderer renderer);

  // The item's image at a ratio, rendered on first request and kept until the
  // content changes. Highlighted items draw the highlight under their content.
  QImage image(qreal devicePixelRatio);
  // Asks for a re-render; several requests in one pass of the event loop make
  // one. imageChanged() follows only when the pixels differ.
  void setNeedsDisplay();
  // Re-renders now every ratio that was asked for; true when any image changed.
  // A ratio whose last change nobody asked for since (a tray that shows only
  // the compact form) is not drawn again until image() asks for it: the
  // change was told once, and drawing it again would show nobody anything.
  bool refresh();
  // How often the item has drawn its image, at any ratio.
  int drawings() const { return drawings_; }
  // Forgets the rendered images, so ratios nobody shows any more are not re-rendered.
  void releaseImages();

  // The compact form, for trays that squeeze every item into a square: one or
  // more square images (parts, Thickness points a side), each with a text label
  // and a tool tip: a title (some trays show nothing else) and a text. Without
  // a form set, it is one part: the item's image
  // fitted into the square. Parts are rendered on request and re-rendered with
  // the item; compactChanged() follows a change of count, pixels or texts.
  struct CompactForm {
    std::function<int()> count;
    std::function<QImage(int part, qreal devicePixelRatio)> render;
    std::function<QString(int part)> label;
    std::function<QString(int part)> toolTip;
    std::function<QString(int part)> title;  // the item's title where unset or empty
    // What the part is, in a tray's list of its items (the module it shows):
    // the item's name where unset or empty. It stays while the part shows the
    // same thing, so a tray that sorts by it keeps its order.
    std::function<QString(int part)> name;
    // A stable key of what the part shows (a module's id), so a tray that keeps
    // a user's choices by an item's id keeps them with it when parts move;
    // parts without one are told apart by their place.
    std::function<QString(int part)> key;
  };
  void setCompactForm(CompactForm form);
  int compactPartCount() const;
  QImage compactImage(int part, qreal devicePixelRatio);
  QString compactLabel(int part) const;
  QString compactToolTip(int part) const;
  QString compactTitle(int part) const;
  QString compactName(int part) const;
  QString compactKey(int part) const;
  // `image` cut to its visible pixels and scaled down (never up) to fit a
  // square of `side` points, centred; the result has the image's ratio.
  static QImage fitIntoSquare(const QImage& image, double side = Thickness);
  // Gives what `image` draws a dark rim under it, so light content reads on a
  // light bar as well as on a dark one: the form for a bar whose colour
  // nothing tells (Appearance::statusBarNeedsOutline).
  static void outlineForAnyBar(QImage& image);
  // Makes what `image` draws read on `bar`, a shape at a time (its soft
  // edges go with it): a grey drawn nearly opaque moves towards white or
  // black (the end further from the bar) until it has a contrast ratio of 3
  // with the bar. A colour of its own (a user's, the alert red) keeps its
  // hue: a shade of it where one near it is enough, else it stays as drawn
  // inside a rim that reads, which stays on the gauge it is drawn over. A
  // greyed glyph (a shape drawn faint throughout) is made just strong enough
  // for 3. A faint track keeps its fill and gains a rim of one point along
  // its outer edge that reads on the bar, so an idle gauge shows too.
  static void keepLegibleOn(QImage& image, const QColor& bar);
  // How often the item has worked a rendering through the rules above. A
  // rendering that draws what the last one at its ratio drew, for the same
  // bar, takes the last outcome instead.
  int barPasses() const { return barPasses_; }

  // The tool tip of what lies under a point of the item (points from its top
  // left): the nearest tool tip of the view's widgets there, or what a widget
  // answers to `toolTipAt(QPointF)` by name, else what the tool tip of the
  // item's one square says (a tray's form of it), else the item's tool tip.
  QString toolTipAt(const QPointF& point) const;

  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // Draws the status bar's background for the item, highlighted or not.
  void drawStatusBarBackground(QPainter* painter, const QRectF& rect, bool highlight) const;

  // A stable name for the item (the tray's Id); by default the title.
  QString identifier() const { return identifier_.isEmpty() ? title_ : identifier_; }
  void setIdentifier(const QString& identifier);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  // The item's name in a tray's list of items (a tray's Title), which tells
  // the application's items apart; by default the title.
  QString name() const { return name_.isEmpty() ? title_ : name_; }
  void setName(const QString& name);
  QString toolTip() const { return toolTip_; }
  void setToolTip(const QString& toolTip);
  bool isVisible() const { return visible_; }
  void setVisible(bool visible);

  // Where the item stands among the others: in ascending order, equals in
  // the order they came. A change moves a shown item (orderChanged).
  static constexpr int LastOrder = std::numeric_limits<int>::max();
  int order() const { return order_; }
  void setOrder(int order);

  // The context menu (not owned).
  Menu* menu() const { return menu_; }
  void setMenu(Menu* menu);

  void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }
  // Replaces the default context-menu behaviour (popping up menu()).
  void setMenuHandler(ClickHandler handler) { menuHandler_ = std::move(handler); }

  // The item's rectangle on screen as its presenter last knew it: exact in the
  // strip window; around the point of the last click where only a point is known;
  // around the presenter's guess where it was never told (empty without one).
  QRect frame() const;
  // Whether frame() is the item's real rectangle (the strip window) or only a
  // guess around a point (a tray).
  bool isFrameExact() const { return placed_ && frameExact_; }
  // The point (in Qt's global coordinates) under which the item's panel opens:
  // the last click's or the last place a presenter told, else the presenter's
  // guess; null when there is neither.
  QPoint anchorPoint() const;

  // Called by presenters that know where the item is without a click (the strip
  // places every item; a tray's calls carry the pointer's position): the point
  // and the rectangle a click there would give, and the part of the compact
  // form (the tray's square) that told it, -1 for the whole item.
  void setPlace(const QPoint& screenPoint, const QRect& frame, bool exact, int part = -1);
  // Which square of a tray told the place: a part of the compact form, or -1
  // where the item shows whole (or nothing told). Squares of one item lie
  // side by side, within the rectangle a point gives.
  int placePart() const { return placed_ ? placePart_ : -1; }
  // What that square showed when it told (its compact-form key), "" where
  // it showed no key or the whole item told.
  QString placeKey() const { return placed_ ? placeKey_ : QString(); }
  // Called by presenters that move the item's place without a click: the
  // strip laid its items out anew, a tray's row packed its squares anew
  // around the one that told. placeMoved() follows a change of the place
  // (not of the part alone), so a panel hung from the item follows it.
  void movePlace(const QPoint& screenPoint, const QRect& frame, bool exact, int part = -1);
  // Forgets the place told (the item left its presenter).
  void forgetPlace();
  // Where a presenter that cannot know (a tray that never told) thinks a click
  // would come from; asked only while no place is known.
  void setPlaceGuess(std::function<QPoint()> guess) { placeGuess_ = std::move(guess); }

  // Called by presenters: a primary click with the point under which the panel
  // opens and the item's rectangle on screen (`exact` false where the presenter
  // knows only the point and made the rectangle up around it), on `part` of
  // the compact form (a tray's square) or on the whole item (-1).
  void click(const QPoint& screenPoint, const QRect& frame, bool exact = true, int part = -1);
  // Called by presenters: the context menu is asked for at a point.
  void requestMenu(const QPoint& screenPoint);
  // Called by presenters that see the pointer over the item (the strip window),
  // with points in the item's coordinates (points, y down from its top left).
  // A left press is offered to the widget of the item's view under the point
  // and its parents below the view; when one of them takes it, the moves and
  // the release go to it too (a drag inside the item) and mousePress() returns
  // true, so the presenter makes no click of it. The view itself never takes a
  // press: pressing it is the click.
  bool mousePress(const QPointF& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void mouseMove(const QPointF& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void mouseRelease(const QPointF& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  // A press taken by the view's widgets is being followed.
  bool isTrackingMouse() const { return !mouseTarget_.isNull(); }

  // Called by presenters for the tray's secondary click and scroll wheel.
  void secondaryClick(const QPoint& screenPoint);
  void scroll(int delta, Qt::Orientation orientation);

  // A rectangle of the item's size centred on a point, for presenters that
  // know only where the user clicked.
  QRect frameAround(const QPoint& screenPoint) const;

 signals:
  void imageChanged(tv::StatusItem* item);
  void lengthChanged(tv::StatusItem* item);
  void titleChanged(tv::StatusItem* item);  // the title or the name
  void toolTipChanged(tv::StatusItem* item);
  void visibleChanged(tv::StatusItem* item);
  void menuChanged(tv::StatusItem* item);
  void clicked(const QPoint& screenPoint);
  void menuRequested(const QPoint& screenPoint);
  // The tray showed the item's menu itself (a press on the item; GNOME's
  // click). Emitted by presenters.
  void menuShown(tv::StatusItem* item);
  void secondaryClicked(const QPoint& screenPoint);
  void scrolled(int delta, Qt::Orientation orientation);
  void compactChanged(tv::StatusItem* item);
  void orderChanged(tv::StatusItem* item);
  // A presenter moved the place without a click (movePlace).
  void placeMoved(tv::StatusItem* item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A rendering as drawn and as finished for the bar, and the bar it was
  // finished for: the same drawing on the same bar is finished alike.
  struct Finished {
    QImage drawn;
    QImage done;
    int look = -1;  // none yet
    QRgb bar = 0;
  };
  struct Rendition {
    qreal ratio = 1.0;
    QImage image;
    bool valid = false;
    bool read = false;  // image() handed out this drawing
    Finished finished;
  };
  void render(qreal ratio, QImage& into, Finished& finished);
  void checkLength();
  void detachView();
  // Sends a mouse event to `target` (a widget inside the view); true when a
  // widget below the view accepted it.
  bool deliverMouse(QWidget* target, QEvent::Type type, const QPointF& point, Qt::MouseButton button,
                    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

  double length_;
  double lastLength_ = -1;
  double renderedLength_ = Thickness;  // a variable-length renderer's last width
  QPointer<QWidget> view_;
  QWidget* holder_ = nullptr;  // hidden top-level that keeps the view "shown"
  Renderer renderer_;
  std::vector<Rendition> renditions_;
  struct CompactRendition {
    int part = 0;
    qreal ratio = 1.0;
    QImage image;
    Finished finished;
  };
  bool refreshCompact();
  QImage renderCompact(int part, qreal ratio, Finished& finished);
  // The outline or the legibility the bar's colour asks for, or what it
  // gave the same drawing last time.
  void finishForTheBar(QImage& image, Finished& finished);
  int barPasses_ = 0;
  int drawings_ = 0;
  CompactForm compact_;
  std::vector<CompactRendition> compactRenditions_;
  int lastCompactCount_ = -1;
  QStringList lastCompactTexts_;
  QImage scratch_;
  bool pending_ = false;
  bool highlighted_ = false;
  bool visible_ = true;
  int order_ = LastOrder;
  QString identifier_;
  QString title_;
  QString name_;
  QString toolTip_;
  QPointer<Menu> menu_;
  ClickHandler clickHandler_;
  ClickHandler menuHandler_;
  QRect frame_;
  bool frameExact_ = false;
  QPoint anchor_;
  int placePart_ = -1;
  QString placeKey_;
  bool placed_ = false;
  std::function<QPoint()> placeGuess_;
  QPointer<QWidget> mouseTarget_;
  bool deliveringMouse_ = false;
  bool mouseReachedView_ = false;
};

}  // namespace tv
