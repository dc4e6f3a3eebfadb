// Code that must never run: loading it leaves a mark in the environment.
#include <cstdlib>

namespace {
[[maybe_unused]] const bool marked = (::setenv("TV_INTRUDER_RAN", "1", 1), true);
}
