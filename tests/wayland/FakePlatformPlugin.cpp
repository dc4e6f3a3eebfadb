// A plugin that only carries metadata, as Qt's platform plugins do: the
// platform check reads it from the file and never loads it.
#include <QObject>
#include <QtPlugin>

class FakePlatformPlugin : public QObject {
  Q_OBJECT
#if TV_FAKE_KIND == 1
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE "wayland.json")
#elif TV_FAKE_KIND == 2
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE "xcb.json")
#else
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE "wayland.json")
#endif
};

#include "FakePlatformPlugin.moc"
