#pragma once
// Application bundles installed beside this one (the sensor helper's bundle
// sits next to the application's), found by their bundle identifier.
#include <QString>
#include <QStringList>

namespace tv::apps {

// $TALLYVANE_APPLICATIONS (folders separated by ':'), else the folder that
// holds the application bundle this library was loaded from.
QStringList folders();
// The "*.app" folder whose Contents/Info.plist names `bundleIdentifier`;
// empty when none. The first folder that has one wins.
QString bundleWithIdentifier(const QString& bundleIdentifier);
// The bundle's executable (Contents/MacOS/<CFBundleExecutable>); empty when
// the Info.plist names none or names something that is not a plain file name.
QString executableOfBundle(const QString& bundlePath);

}  // namespace tv::apps
