#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace tervale::shell {

// The order that the editor's exchange sort leaves items in:
//
//   for i = 0..n-1, and within it for j = 0..n-1 (the whole range each time):
//       if key i < key j, exchange items i and j
//
// Keys compare byte by byte as unsigned values, a text that begins a longer one
// being smaller. The result is ascending, and items with equal keys end in the
// order this procedure gives them, which is neither their first order nor its
// reverse. Entry p of the result is the index of the item that ends at
// position p. The same order in O(n log n): the literal procedure takes n²
// comparisons and up to n² exchanges.
std::vector<std::size_t> ExchangeOrder(std::span<const std::string_view> keys);

} // namespace tervale::shell
