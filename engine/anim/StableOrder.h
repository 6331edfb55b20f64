#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace eng {

// Orders items by time keeping the written order of equal times. (std::stable_sort is avoided:
// with libstdc++ 12 under clang it uses a deprecated temporary buffer.)
template <typename T>
void sortByTime(std::vector<T>& items) {
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return items[a].time < items[b].time || (items[a].time == items[b].time && a < b);
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order) {
        sorted.push_back(std::move(items[i]));
    }
    items = std::move(sorted);
}

}  // namespace eng
