// The kept lists of TRAVEN's searches: a fixed number of compositions,
// ordered by value and, among equal values, by their place in the order of
// enumeration, so that compositions may be offered in any order (by several
// threads, promising branches first) and the list still comes out as the
// one-by-one insertion in enumeration order makes it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "traven/search.h"

namespace traven {

constexpr int kLevels = kMaxDistributions;

// A composition's percentages P(1..10) at [0..9]. Compared bytewise they
// give the order in which the nested loops visit compositions: this is the
// composition's enumeration index.
using Seq = std::array<std::uint8_t, kLevels>;

inline int compare_seq(const Seq& a, const Seq& b) { return std::memcmp(a.data(), b.data(), kLevels); }

// Whether every composition whose first len percentages are prefix's comes
// before seq in the order of enumeration.
inline bool prefix_before(const Seq& prefix, int len, const Seq& seq) {
  return len > 0 && std::memcmp(prefix.data(), seq.data(), static_cast<size_t>(len)) < 0;
}

struct Entry {
  double value = 0;
  Seq seq{};
  bool empty = true;
};

// How a kept list orders its entries: by value, ascending or descending;
// equal values by the order of enumeration, the later or the earlier one
// first. An empty slot counts as enumerated before every composition.
struct Rule {
  bool ascending;
  bool later_first;
};

constexpr Rule kUpperRule{true, true};     // above the target: nearest first, later wins ties
constexpr Rule kLowerRule{false, true};    // at or below: nearest first, later wins ties
constexpr Rule kDensestRule{true, false};  // porosity: lowest first, earlier wins ties

inline int compare_order(const Entry& a, const Entry& b) {
  if (a.empty || b.empty) return a.empty == b.empty ? 0 : (a.empty ? -1 : 1);
  return compare_seq(a.seq, b.seq);
}

// Whether entry a takes a place before entry b.
inline bool goes_before(const Rule& rule, const Entry& a, const Entry& b) {
  if (a.value != b.value) return rule.ascending ? a.value < b.value : a.value > b.value;
  const int c = compare_order(a, b);
  return rule.later_first ? c > 0 : c < 0;
}

class KeptList {
 public:
  static constexpr int kMaxSlots = 20;

  KeptList(Rule rule, int capacity, double empty_value) : rule_(rule), capacity_(capacity) {
    for (Entry& e : slots_) e.value = empty_value;
  }
  void offer(const Entry& e) {
    const size_t end = static_cast<size_t>(capacity_);
    if (!goes_before(rule_, e, slots_[end - 1])) return;
    size_t p = 0;
    while (!goes_before(rule_, e, slots_[p])) ++p;
    for (size_t i = end - 1; i > p; --i) slots_[i] = slots_[i - 1];
    slots_[p] = e;
  }
  // Another list's entries (a worker's, at the end of a threaded search).
  void merge(const KeptList& other) {
    for (const Entry& e : other.slots_)
      if (!e.empty) offer(e);
  }
  const Entry& last() const { return slots_[static_cast<size_t>(capacity_ - 1)]; }
  const Entry& operator[](int i) const { return slots_[static_cast<size_t>(i)]; }
  int capacity() const { return capacity_; }
  const Rule& rule() const { return rule_; }

  // Whether a composition of the branch whose first len percentages are
  // prefix's could enter with a value equal to the last entry's: where later
  // compositions win ties, not from a branch wholly before the last entry;
  // where earlier ones win, not from a branch wholly after it.
  bool tie_can_enter(const Seq& prefix, int len) const {
    const Entry& worst = last();
    if (worst.empty) return rule_.later_first;
    if (len <= 0) return true;
    const int c = std::memcmp(prefix.data(), worst.seq.data(), static_cast<size_t>(len));
    return rule_.later_first ? c >= 0 : c <= 0;
  }

 private:
  Rule rule_;
  int capacity_;
  std::array<Entry, kMaxSlots> slots_{};
};

}  // namespace traven
