#pragma once
// The desktop portal's settings, as GNOME's and KDE's answer them, on the
// private bus that main() starts: Read("org.freedesktop.appearance",
// "color-scheme") answers the scheme (1 dark, 2 light, 0 no preference) as a
// variant inside a variant, as older portals do, and setScheme tells a switch
// with SettingChanged. Served from a thread of its own while the object lives.
#include <QString>
#include <memory>

namespace tvtest {

class BusService;

class StandInPortal {
 public:
  explicit StandInPortal(uint scheme = 0);
  ~StandInPortal();
  StandInPortal(const StandInPortal&) = delete;
  StandInPortal& operator=(const StandInPortal&) = delete;

  // Whether it is served (false also where there is no private bus).
  bool ok() const;
  // What Read answers from now on; told with SettingChanged where `announce`.
  void setScheme(uint scheme, bool announce = true);

 private:
  class Settings;
  Settings* settings_;  // owned by the service
  std::unique_ptr<BusService> service_;
};

}  // namespace tvtest
