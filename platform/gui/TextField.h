#pragma once
// The platform's text field: one class for labels and editable fields, as the
// system's interface files use it. Editable, it is a QLineEdit; not editable, it
// draws its text itself like a label (no cursor, no selection, clicks pass
// through to the views behind unless a subclass takes them). Frames are y-up
// (View::frameOf / setFrameOf). A label's text is inset 2 points from the
// sides and hangs 1 point below the top of its frame; text wider than that
// is clipped, or cut with an ellipsis where a truncating line-break mode says.
#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QRectF>
#include <QSizeF>

namespace tv {

class TextField : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString stringValue READ stringValue WRITE setStringValue)
  Q_PROPERTY(QString placeholderString READ placeholderString WRITE setPlaceholderString)
  Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
  Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
  Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
  Q_PROPERTY(bool bordered READ isBordered WRITE setBordered)
  Q_PROPERTY(bool bezeled READ isBezeled WRITE setBezeled)
  Q_PROPERTY(bool drawsBackground READ drawsBackground WRITE setDrawsBackground)
 public:
  // What a label does with text wider than its frame.
  enum class LineBreakMode { Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle };

  // A field as made in code: editable, bezeled, with a background.
  explicit TextField(QWidget* parent = nullptr);
  explicit TextField(const QRectF& frame, QWidget* parent = nullptr);
  // A plain label: not editable, no border, no background.
  static TextField* labelWithString(const QString& text, QWidget* parent = nullptr);
  // Turns this field into such a label.
  void makeLabel();

  QRectF frame() const;
  using QLineEdit::setFrame;
  void setFrame(const QRectF& frame);

  QString stringValue() const { return text(); }
  void setStringValue(const QString& value);
  QString placeholderString() const { return placeholderText(); }
  void setPlaceholderString(const QString& value) { setPlaceholderText(value); }
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color);
  QColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& color);
  bool isEditable() const { return !isReadOnly(); }
  void setEditable(bool editable);
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered);
  bool isBezeled() const { return bezeled_; }
  void setBezeled(bool bezeled);
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws);

  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  // The text as a label draws it: cut to the frame with an ellipsis where
  // the mode truncates, else the whole text.
  QString displayedString() const;

  // The width the text needs (its advance), without insets.
  double attributedStringWidth() const;
  // The size that shows the whole text within `bound`: text width plus the
  // insets, the line height (plus the bezel when there is one).
  QSizeF sizeThatFits(const QSizeF& bound) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void applyChrome();

  QColor textColor_;
  QColor backgroundColor_;
  bool bordered_ = false;
  bool bezeled_ = true;
  bool drawsBackground_ = true;
  bool applyingChrome_ = false;  // our own palette change under way
  LineBreakMode lineBreakMode_ = LineBreakMode::Clipping;
  // The last cut and what it was made from, kept while the text, the width
  // and the font stay.
  mutable QString elided_;
  mutable QString elidedSource_;
  mutable int elidedWidth_ = -1;
  mutable QFont elidedFont_;
  mutable bool elidedValid_ = false;
};

}  // namespace tv
