/*
 * Places a view's children by linear relations between their edges, sizes and centres and those of
 * siblings or the superview. Constraints belong to their first item through a holder, and changing
 * an active one asks that item's parent view for a new layout. The layout pass gathers each
 * child's active constraints by priority, solves each axis on its own and repeats while frames
 * still move. It works on a table of frames, and the widgets get their new frames only at the end.
 */
#include "platform/gui/LayoutConstraint.h"

#include "platform/gui/Animation.h"
#include "platform/gui/View.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

namespace tv {

namespace {
// An item's constraints sit in a holder of their own, one child of the item that
// lives as long as it: Qt walks a copy of a widget's child list when it shows or
// hides it, and a constraint replaced from an event sent meanwhile (a subview's
// resize delivered as the window shows) would be left in that copy, deleted.
class ConstraintHolder : public QObject {
 public:
  // Being a child of the item, the holder is deleted with it, and the constraints, as the holder's
  // children, go too.
  explicit ConstraintHolder(QWidget* item) : QObject(item), item_(item) { holders().insert(item, this); }
  ~ConstraintHolder() override { holders().remove(item_); }
  // Finds an item's holder without searching its children; entries come and go with the holders.
  static QHash<const QWidget*, ConstraintHolder*>& holders() {
    static QHash<const QWidget*, ConstraintHolder*> map;
    return map;
  }
  static ConstraintHolder* of(const QWidget* item) { return holders().value(item); }
  static ConstraintHolder* make(QWidget* item) {
    if (ConstraintHolder* h = of(item)) return h;
    return new ConstraintHolder(item);
  }

 private:
  // Serves only as the key in the map and is not dereferenced, since the item is already being
  // destroyed when it deletes its holder.
  const QWidget* item_;
};
}  // namespace

// The first item must not be null, as the holder is made for it; create() checks that. The second
// item does not own the constraint.
LayoutConstraint::LayoutConstraint(QWidget* first, Attribute a1, Relation relation, QWidget* second, Attribute a2,
                                   double multiplier, double constant)
    : QObject(ConstraintHolder::make(first)),
      first_(first),
      second_(second),
      a1_(a1),
      a2_(a2),
      relation_(relation),
      multiplier_(multiplier),
      constant_(constant) {}

// Returns null without a first item or attribute, or when a second attribute has no item to be
// read from. A second item without an attribute is allowed: the target is then the constant alone.
LayoutConstraint* LayoutConstraint::create(QWidget* first, Attribute firstAttribute, Relation relation, QWidget* second,
                                           Attribute secondAttribute, double multiplier, double constant) {
  if (!first || firstAttribute == NotAnAttribute) return nullptr;
  if (!second && secondAttribute != NotAnAttribute) return nullptr;
  return new LayoutConstraint(first, firstAttribute, relation, second, second ? secondAttribute : NotAnAttribute,
                              multiplier, constant);
}

void LayoutConstraint::invalidate() {
  if (!first_) return;
  // The parent places the first item, so the parent is what needs the layout; a parent that is not
  // a View gets no request.
  if (auto* super = qobject_cast<View*>(first_->parentWidget())) super->setNeedsLayout(true);
}

void LayoutConstraint::setConstant(double constant) {
  if (constant_ == constant) return;
  constant_ = constant;
  // An inactive constraint just stores the value, which counts once it is activated.
  if (active_) invalidate();
}

void LayoutConstraint::setPriority(float priority) {
  priority_ = priority;
  if (active_) invalidate();
}

void LayoutConstraint::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Called without a test of active_, because switching a constraint off changes the layout as
  // much as switching it on.
  invalidate();
}

void LayoutConstraint::activate(const QList<LayoutConstraint*>& constraints) {
  for (LayoutConstraint* c : constraints)
    if (c) c->setActive(true);
}

void LayoutConstraint::deactivate(const QList<LayoutConstraint*>& constraints) {
  for (LayoutConstraint* c : constraints)
    if (c) c->setActive(false);
}

// Returns inactive constraints too, in the order they were created.
QList<LayoutConstraint*> LayoutConstraint::constraintsOf(const QWidget* item) {
  const ConstraintHolder* holder = item ? ConstraintHolder::of(item) : nullptr;
  if (!holder) return {};
  QList<LayoutConstraint*> out;
  out.reserve(holder->children().size());
  // The cast holds because the constraint constructor is the only code that puts children in a
  // holder; keep it so.
  for (QObject* c : holder->children()) out.append(static_cast<LayoutConstraint*>(c));
  return out;
}

namespace {

// Position and size on one axis; vertical positions count down from the top.
struct Span {
  double pos;
  double size;
};

enum class Kind { Start, End, Size, Center, None };

// Splits an attribute into an axis and a role on it. Leading is always left and trailing always
// right. For an attribute with no role, `vertical` is left as the caller set it.
Kind kindOf(LayoutConstraint::Attribute a, bool& vertical) {
  switch (a) {
    case LayoutConstraint::Left:
    case LayoutConstraint::Leading:
      vertical = false;
      return Kind::Start;
    case LayoutConstraint::Right:
    case LayoutConstraint::Trailing:
      vertical = false;
      return Kind::End;
    case LayoutConstraint::Width:
      vertical = false;
      return Kind::Size;
    case LayoutConstraint::CenterX:
      vertical = false;
      return Kind::Center;
    case LayoutConstraint::Top:
      vertical = true;
      return Kind::Start;
    case LayoutConstraint::Bottom:
      vertical = true;
      return Kind::End;
    case LayoutConstraint::Height:
      vertical = true;
      return Kind::Size;
    case LayoutConstraint::CenterY:
      vertical = true;
      return Kind::Center;
    default:
      return Kind::None;
  }
}

double valueOf(Kind k, const Span& s) {
  switch (k) {
    case Kind::Start:
      return s.pos;
    case Kind::End:
      return s.pos + s.size;
    case Kind::Size:
      return s.size;
    case Kind::Center:
      return s.pos + s.size / 2;
    default:
      return 0;
  }
}

// A value that one edge, size or centre should have on the axis being solved, in Span's
// coordinates.
struct Fact {
  Kind kind;
  double value;
};

// Two equalities fix both position and size; a single one changes its own part and keeps the rest
// of `current`. The bounds are then checked in list order, each against the span as the earlier
// ones left it, and change it only when violated.
Span solve(const Span& current, const std::vector<Fact>& equal, const std::vector<std::pair<Fact, int>>& bounds) {
  std::optional<double> start, end, size, center;
  for (const Fact& f : equal) {
    switch (f.kind) {
      case Kind::Start:
        start = f.value;
        break;
      case Kind::End:
        end = f.value;
        break;
      case Kind::Size:
        size = f.value;
        break;
      case Kind::Center:
        center = f.value;
        break;
      default:
        break;
    }
  }
  Span s = current;
  if (start && end) {
    s = {*start, *end - *start};
  } else if (start && size) {
    s = {*start, *size};
  } else if (end && size) {
    s = {*end - *size, *size};
  } else if (center && size) {
    s = {*center - *size / 2, *size};
  } else if (start && center) {
    // The centre is half a size from the start: start 10 and centre 40 give size 60.
    s = {*start, 2 * (*center - *start)};
  } else if (end && center) {
    // Mirrored from the end: end 100 and centre 70 give position 40 and size 60.
    s = {2 * *center - *end, 2 * (*end - *center)};
  } else if (start) {
    s.pos = *start;
  } else if (end) {
    s.pos = *end - s.size;
  } else if (center) {
    s.pos = *center - s.size / 2;
  } else if (size) {
    s.size = *size;
  }
  for (const auto& [f, relation] : bounds) {
    const double v = valueOf(f.kind, s);
    // A negative relation is an upper limit, any other a lower one.
    const bool violated = relation < 0 ? v > f.value : v < f.value;
    if (!violated) continue;
    switch (f.kind) {
      case Kind::Size:
        // With only the end fixed, the span shrinks or grows from its start: position 20 and size
        // 100 limited to 60 become position 60 and size 60, still ending at 120.
        if (end && !start) s.pos = s.pos + s.size - f.value;
        s.size = f.value;
        break;
      case Kind::Start:
        // A fixed end stays put while the start moves, so the size gives way. It is computed first
        // because it needs the old position.
        if (end) s.size = s.pos + s.size - f.value;
        s.pos = f.value;
        break;
      case Kind::End:
        // With a fixed start the size changes to meet the bound; otherwise the whole span moves.
        if (start)
          s.size = f.value - s.pos;
        else
          s.pos = f.value - s.size;
        break;
      case Kind::Center:
        s.pos = f.value - s.size / 2;
        break;
      default:
        break;
    }
  }
  // Crossed edges, such as start 50 and end 30, give a size of 0 rather than -20.
  s.size = std::max(0.0, s.size);
  return s;
}

}  // namespace

void LayoutConstraint::layoutSubviews(QWidget* superview) {
  if (!superview) return;
  const QList<QWidget*> children = View::subviewsOf(superview);
  auto* superView = qobject_cast<View*>(superview);
  const double W = superView ? superView->frame().width() : superview->width();
  const double H = superView ? superView->frame().height() : superview->height();

  // Frames as this pass places them (siblings read each other's new frames).
  QHash<const QWidget*, QRectF> frames;
  for (QWidget* c : children) frames.insert(c, View::frameOf(c));
  // The superview spans its own size from 0. Frames are y-up, so vertical spans are flipped: with
  // H 100, a frame at y 70 and 20 high starts 10 from the top. An item that is neither the
  // superview nor one of its children has no span, and constraints on it are skipped.
  auto spanOf = [&](const QWidget* item, bool vertical) -> std::optional<Span> {
    if (item == superview) return vertical ? Span{0, H} : Span{0, W};
    const auto it = frames.constFind(item);
    if (it == frames.constEnd()) return std::nullopt;
    const QRectF f = *it;
    return vertical ? Span{H - (f.y() + f.height()), f.height()} : Span{f.x(), f.width()};
  };

  // Children with at least one active constraint; the others keep their frames.
  QList<QWidget*> placed;
  // Chains of siblings settle within a few passes.
  for (int pass = 0; pass < 4; ++pass) {
    // If A follows B but comes first in the list, pass one places A by B's old frame, pass two
    // corrects it and pass three finds nothing moved and ends the loop.
    bool moved = false;
    for (QWidget* c : children) {
      QList<LayoutConstraint*> list;
      for (LayoutConstraint* lc : constraintsOf(c))
        if (lc->active_) list.append(lc);
      if (list.isEmpty()) continue;
      // Higher priorities come first, and the stable sort keeps creation order among equals. The
      // order matters because the first equality of each kind wins below.
      std::stable_sort(list.begin(), list.end(), [](const LayoutConstraint* a, const LayoutConstraint* b) {
        return a->priority_ > b->priority_;
      });
      QRectF f = frames.value(c);
      for (const bool vertical : {false, true}) {
        std::vector<Fact> equal;
        std::vector<std::pair<Fact, int>> bounds;
        for (const LayoutConstraint* lc : list) {
          bool v1 = false, v2 = vertical;
          const Kind k1 = kindOf(lc->a1_, v1);
          if (k1 == Kind::None || v1 != vertical) continue;
          double target = lc->constant_;
          if (lc->a2_ != NotAnAttribute) {
            const Kind k2 = kindOf(lc->a2_, v2);
            // The other item is read on its attribute's own axis, so a height can follow a width:
            // a width of 200 with multiplier 0.5 and constant 0 gives a height of 100.
            const std::optional<Span> other = spanOf(lc->second_, v2);
            if (!other) continue;
            target += valueOf(k2, *other) * lc->multiplier_;
          }
          if (lc->relation_ == Equal) {
            // Two different facts settle an axis, so further equalities, and repeats of a kind,
            // are dropped in favour of the ones with higher priority.
            const bool taken = std::any_of(equal.begin(), equal.end(), [&](const Fact& e) { return e.kind == k1; });
            if (!taken && equal.size() < 2) equal.push_back({k1, target});
          } else {
            bounds.push_back({{k1, target}, int(lc->relation_)});
          }
        }
        if (equal.empty() && bounds.empty()) continue;
        // Starts from the frame as it stands in this pass, so whatever the constraints leave open
        // keeps its value.
        const Span cur = vertical ? Span{H - (f.y() + f.height()), f.height()} : Span{f.x(), f.width()};
        const Span s = solve(cur, equal, bounds);
        if (vertical)
          f = QRectF(f.x(), H - (s.pos + s.size), f.width(), s.size);
        else
          f = QRectF(s.pos, f.y(), s.size, f.height());
      }
      if (f != frames.value(c)) {
        frames.insert(c, f);
        moved = true;
      }
      if (!placed.contains(c)) placed.append(c);
    }
    if (!moved) break;
  }

  AnimationContext* animating = AnimationContext::current();
  // Frames animate only inside a context that allows it and has a duration; children that are not
  // Views are set at once even then.
  const bool animate = animating && animating->allowsImplicitAnimation() && animating->duration() > 0;
  for (QWidget* c : placed) {
    const QRectF f = frames.value(c);
    // Children already in place are left alone, so no frame change or animation starts for them.
    if (f == View::frameOf(c)) continue;
    if (animate && qobject_cast<View*>(c))
      Animator(c).setValue("frame", f);
    else
      View::setFrameOf(c, f);
  }
}

}  // namespace tv
