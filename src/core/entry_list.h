#pragma once
// The record lists of a family (children, marriages) are numbered from 1, as the
// screens and the log count them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kl {

// Puts rec at entry (1-based), growing the list to hold it.
template <typename Rec>
void StoreEntry(std::vector<Rec>& list, int16_t entry, const Rec& rec) {
  if (list.size() < static_cast<size_t>(entry)) list.resize(static_cast<size_t>(entry));
  list[static_cast<size_t>(entry - 1)] = rec;
}

}  // namespace kl
