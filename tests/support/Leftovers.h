#pragma once
// Nothing a test executable starts outlives it: buses, X servers, fakes, the
// application and what they start in turn, detached or not.
//
// startLeftoverSweeper() marks the executable's environment, which every
// process it starts inherits, and forks a sweeper that waits for the
// executable to end (or to call sweepLeftovers()) and then ends every process
// still carrying the mark: with SIGTERM, then SIGKILL for what stays. It ends
// them also when the executable crashes, aborts or is killed.
#include <QByteArray>

namespace tvtest {

// The environment variable that marks the run's processes.
inline constexpr char kRunMarkVariable[] = "TV_TEST_RUN";

// Call first thing in main(), before any thread or process starts.
void startLeftoverSweeper();
// Ends the run's processes now and waits until they are gone.
void sweepLeftovers();

}  // namespace tvtest
