// SPDX-License-Identifier: MIT
#include "engine/core/MainThreadQueue.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Log.h"

namespace orv::engine {

namespace {
struct Queue {
  std::mutex mutex;
  std::deque<MainThreadQueue::Work> items;
};
Queue& Q() {
  static Queue q;
  return q;
}
std::atomic<bool> g_marked{false};
std::thread::id g_main;
}  // namespace

void MainThreadQueue::Post(Work work) {
  if (!work) return;
  std::lock_guard lock(Q().mutex);
  Q().items.push_back(std::move(work));
}

size_t MainThreadQueue::Drain() {
  ORV_ASSERT_MAIN_THREAD();
  // An idle frame allocates nothing: an empty deque still takes memory.
  std::unique_lock lock(Q().mutex);
  if (Q().items.empty()) return 0;
  std::deque<Work> batch;
  batch.swap(Q().items);
  lock.unlock();
  // Run outside the lock: a closure may post more (for the next frame).
  for (Work& w : batch) {
    try {
      w();
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Exception(std::string("unknown exception in work handed to the main thread"));
    }
  }
  return batch.size();
}

size_t MainThreadQueue::pending() {
  std::lock_guard lock(Q().mutex);
  return Q().items.size();
}

void MainThreadQueue::MarkMainThread() {
  g_main = std::this_thread::get_id();
  g_marked.store(true, std::memory_order_release);
}

bool MainThreadQueue::IsMainThread() {
  return !g_marked.load(std::memory_order_acquire) || std::this_thread::get_id() == g_main;
}

}  // namespace orv::engine
