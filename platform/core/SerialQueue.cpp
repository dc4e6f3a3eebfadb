#include "platform/core/SerialQueue.h"

#include <deque>
#include <mutex>
#include <thread>

namespace tv {

struct SerialQueue::State {
  std::mutex mutex;
  std::deque<std::function<void()>> blocks;
  bool running = false;
};


SerialQueue::SerialQueue(QString label) : label_(std::move(label)), state_(std::make_shared<State>()) {}

SerialQueue::~SerialQueue() = default;

void SerialQueue::async(std::function<void()> block) {
  if (!block) return;
  std::shared_ptr<State> state = state_;
  {
    std::lock_guard lock(state->mutex);
    state->blocks.push_back(std::move(block));
    if (state->running) return;
    state->running = true;
  }
  // A thread of its own for each run of blocks: a queue is used seldom, and
  // its blocks may wait (a driver, a timer) without holding a pool thread.
  std::thread([state] {
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard lock(state->mutex);
        if (state->blocks.empty()) {
          state->running = false;
          return;
        }
        next = std::move(state->blocks.front());
        state->blocks.pop_front();
      }
      next();
    }
  }).detach();
}

bool SerialQueue::isBusy() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

}  // namespace tv
