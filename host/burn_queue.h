// The queue between two of burn's threads: of a fixed capacity, its storage made once, so
// handing a frame on allocates nothing. Push waits while it is full and Pop while it is empty;
// Finish lets the consumer drain what is queued and then hear the end, Abort ends both sides
// at once (another stage failed).
#ifndef TEXTBURN_HOST_BURN_QUEUE_H
#define TEXTBURN_HOST_BURN_QUEUE_H

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace textburn::host {

template <typename T>
class BoundedQueue {
 public:
  explicit BoundedQueue(std::size_t capacity) : items_(capacity) {}

  // False when the queue was aborted; the item is then not taken.
  bool Push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    notFull_.wait(lock, [&] { return count_ < items_.size() || aborted_; });
    if (aborted_) return false;
    items_[(head_ + count_) % items_.size()] = item;
    ++count_;
    notEmpty_.notify_one();
    return true;
  }

  // False at the end: aborted, or finished and drained.
  bool Pop(T* item) {
    std::unique_lock<std::mutex> lock(mutex_);
    notEmpty_.wait(lock, [&] { return count_ > 0 || finished_ || aborted_; });
    if (aborted_ || count_ == 0) return false;
    *item = items_[head_];
    head_ = (head_ + 1) % items_.size();
    --count_;
    notFull_.notify_one();
    return true;
  }

  void Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    notEmpty_.notify_all();
  }

  void Abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
    notEmpty_.notify_all();
    notFull_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable notFull_, notEmpty_;
  std::vector<T> items_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool finished_ = false;
  bool aborted_ = false;
};

}  // namespace textburn::host

#endif
