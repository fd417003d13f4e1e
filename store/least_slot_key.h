// The least of a key kept for some of N slots, each slot's key set or taken away in a few steps whatever
// how many slots hold one: a tree of the least key below each node, one leaf per slot. Fixed in size, it
// never allocates.
#pragma once

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <utility>

template <int N>
class LeastSlotKey {
 public:
  // The key and its slot: the least key, the lowest slot among equal keys.
  using Entry = std::pair<int32_t, int>;

  LeastSlotKey() { nodes_.fill(kNone); }

  bool empty() const { return nodes_[1].second == kNone.second; }
  // The least entry; only when not empty.
  const Entry& least() const { return nodes_[1]; }

  void set(int slot, int32_t key) { Put(slot, {key, slot}); }
  void remove(int slot) { Put(slot, kNone); }

 private:
  static constexpr int kLeaves = static_cast<int>(std::bit_ceil(static_cast<unsigned>(N)));
  static constexpr Entry kNone{INT32_MAX, INT_MAX};

  void Put(int slot, const Entry& entry) {
    int node = kLeaves + slot;
    nodes_[node] = entry;
    for (node /= 2; node >= 1; node /= 2) {
      const Entry& left = nodes_[2 * node];
      const Entry& right = nodes_[2 * node + 1];
      nodes_[node] = right < left ? right : left;
    }
  }

  std::array<Entry, 2 * kLeaves> nodes_;
};
