// SPDX-License-Identifier: MIT
// A two-level dictionary: key 1 -> (key 2 -> value).
#pragma once

#include <map>

namespace orv {

template <class TKey1, class TKey2, class TValue>
class MultiKeyDictionary {
 public:
  using Inner = std::map<TKey2, TValue>;

  // The inner map of key1, created (empty) and stored when key1 is absent.
  Inner& operator[](const TKey1& key1) { return map_[key1]; }
  // True when key1 has an inner map holding key2. Creates nothing.
  bool ContainsKey(const TKey1& key1, const TKey2& key2) const {
    auto it = map_.find(key1);
    return it != map_.end() && it->second.find(key2) != it->second.end();
  }
  bool ContainsKey(const TKey1& key1) const { return map_.find(key1) != map_.end(); }
  bool Remove(const TKey1& key1) { return map_.erase(key1) > 0; }
  void Clear() { map_.clear(); }
  size_t Count() const { return map_.size(); }

  auto begin() { return map_.begin(); }
  auto end() { return map_.end(); }
  auto begin() const { return map_.begin(); }
  auto end() const { return map_.end(); }

 private:
  std::map<TKey1, Inner> map_;
};

}  // namespace orv
