#pragma once
// A widget extension's main(): the kit's main function with the application's
// reload requests (group notifications) delivered to its window.
#include "platform/widgetkit/WidgetHost.h"

#include <functional>
#include <memory>

int YRWidgetMain(int argc, char** argv, const std::function<std::unique_ptr<tv::WidgetBundle>()>& makeBundle);

// Delivers the application's reload requests for every timeline and for the
// host's kinds to the host, for the host's life.
void YRObserveWidgetReloads(tv::WidgetHost& host);

// The title of a widget window: the display name of the module the widget
// shows (as its title row shows it), "CPU — Tally Vane", whether the
// machine let it load or not; empty while no module bundle named
// `bundlePlugin` (the extension's VKMBundlePlugin) was found.
QString YRWidgetWindowTitle(const QString& bundlePlugin);
