#pragma once
// The offscreen platform's screens changed while a test runs, as a display
// changes them: a screen plugged in or out, a resolution or an arrangement
// changed. Qt 6's offscreen platform takes a new configuration of its
// screens through its native interface, one of Qt's private headers
// (qt6-base-private-dev); without them, or on another platform, nothing
// changes and `whyNot` says so. The screens as they were come back at the
// scope's end.
#include <QList>
#include <QRect>
#include <QString>

namespace tvtest {

class OffscreenScreens {
 public:
  struct Screen {
    QString name;  // what the platform knows a screen by: a new name is a screen plugged in
    QRect geometry;
    bool operator==(const Screen&) const = default;
  };

  OffscreenScreens();
  ~OffscreenScreens();
  OffscreenScreens(const OffscreenScreens&) = delete;
  OffscreenScreens& operator=(const OffscreenScreens&) = delete;

  // Empty where screens can be changed here; else why not.
  QString whyNot() const { return whyNot_; }
  // The screens now, in the platform's order.
  QList<Screen> screens() const;
  // Makes these the screens: one whose name is new is plugged in, one left
  // out unplugged, one whose rectangle differs changed. Qt tells its signals
  // before this returns or on the next pass of the event loop.
  void set(const QList<Screen>& screens);

 private:
  QString whyNot_;
  QByteArray before_;  // the configuration to put back, as JSON
};

}  // namespace tvtest
