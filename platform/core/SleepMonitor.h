#pragma once
// Turns logind's PrepareForSleep signal (system bus) into the workspace centre's
// will-sleep and did-wake notifications. Without a system bus nothing is posted;
// tests post those notifications themselves.
namespace tv {
void startSleepMonitor();
}
