// SPDX-License-Identifier: MIT
// A list of handlers that any thread may add to or remove from while another
// thread invokes it. Adding and removing replace the whole list (copy on
// write), so an invocation works on a snapshot and never allocates.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace orv {

template <class Signature>
class HandlerList {
 public:
  using Handler = std::function<Signature>;

  // Returns an id for Remove.
  int Add(Handler handler) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<std::vector<Entry>>(list_ ? *list_ : std::vector<Entry>{});
    next->push_back({++lastId_, std::move(handler)});
    list_ = std::move(next);
    return lastId_;
  }
  void Remove(int id) {
    std::lock_guard lock(mutex_);
    if (!list_) return;
    auto next = std::make_shared<std::vector<Entry>>();
    for (const auto& e : *list_)
      if (e.id != id) next->push_back(e);
    list_ = std::move(next);
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return !list_ || list_->empty();
  }
  // Calls every handler in the order added; an exception stops the walk and
  // propagates to the caller.
  template <class... Args>
  void Invoke(Args&&... args) const {
    std::shared_ptr<const std::vector<Entry>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = list_;
    }
    if (!snapshot) return;
    for (const auto& e : *snapshot) e.handler(args...);
  }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  mutable std::mutex mutex_;
  std::shared_ptr<const std::vector<Entry>> list_;
  int lastId_ = 0;
};

}  // namespace orv
