#pragma once
// A serial queue: blocks run one at a time, in the order they were queued, on
// a thread of the queue's own while it has work. Dropping the queue does not wait: blocks already
// queued still run, so no thread ever blocks on another's long block.
#include <QString>
#include <functional>
#include <memory>

namespace tv {

class SerialQueue {
 public:
  explicit SerialQueue(QString label = {});
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  QString label() const { return label_; }
  void async(std::function<void()> block);
  // Whether a block is queued or running.
  bool isBusy() const;

 private:
  struct State;
  QString label_;
  std::shared_ptr<State> state_;
};

}  // namespace tv
