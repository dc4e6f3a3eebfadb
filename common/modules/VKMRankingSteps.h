#pragma once
// Whether a rate ranking may use the totals its previous ranking kept. A rate
// is the change of a total between two rankings; a panel's list ranks at every
// model step while the panel shows, and not at all while it is closed. Totals
// kept from before the previous step (the panel was closed meanwhile) would
// give averages over the whole gap as current rates and leave out whatever
// started in it, so such a ranking starts afresh: an empty list, and the
// rates from the next step on. Refresh queue only.
#include <cstdint>

class VKMRankingSteps {
 public:
  // A model step (one refresh of the model).
  void step() { ++step_; }
  // A ranking at this step; true when the previous one was at this step or
  // the one before, so its totals are current.
  bool rank() {
    const bool current = ranked_ + 1 >= step_;
    ranked_ = step_;
    return current;
  }

 private:
  std::uint64_t step_ = 0;
  std::uint64_t ranked_ = 0;
};
