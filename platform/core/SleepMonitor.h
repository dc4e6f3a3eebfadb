#pragma once
// Turns logind's PrepareForSleep signal (system bus) into the workspace centre's
// will-sleep and did-wake notifications. Without a system bus nothing is posted;
// tests post those notifications themselves. Never waits for the bus: it
// listens once the connection is made. Needs a QCoreApplication.
namespace tv {
void startSleepMonitor();
}
