// SPDX-License-Identifier: MIT
// A control's change notification (a slider's onValueChanged, an input
// field's onEndEdit): listeners called in the order they were added with the
// new value. A listener may add or remove listeners while it runs; that
// takes effect from the next Invoke. An exception from one listener is
// logged and the next still runs.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace orv::engine {

void LogListenerException(const char* what);

template <class T>
class ValueEvent {
 public:
  using Listener = std::function<void(T)>;
  // Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    listeners_.emplace_back(nextId_, std::move(listener));
    return nextId_++;
  }
  void RemoveListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->first == id) {
        listeners_.erase(it);
        return;
      }
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke(T value) {
    if (listeners_.empty()) return;
    // A listener may change the list: call a copy. The outermost call reuses
    // one scratch list, so a notification every frame allocates nothing.
    std::vector<std::pair<int, Listener>> nested;
    auto& list = depth_ == 0 ? scratch_ : nested;
    list = listeners_;
    ++depth_;
    for (const auto& [id, fn] : list) {
      if (!fn) continue;
      try {
        fn(value);
      } catch (const std::exception& e) {
        LogListenerException(e.what());
      } catch (...) {
        LogListenerException("unknown exception in a UI listener");
      }
    }
    --depth_;
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  std::vector<std::pair<int, Listener>> scratch_;
  int nextId_ = 1;
  int depth_ = 0;
};

}  // namespace orv::engine
