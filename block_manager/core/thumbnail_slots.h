// What the browser keeps of a folder's thumbnails: a fixed number of picture
// slots, each holding the cell of one drawing, handed to the drawings shown
// most recently; and the order in which the drawings' previews are read,
// those on screen first. A folder of any size then costs the same memory.
#pragma once

#include <cstdint>
#include <vector>

namespace grimbal {

class ThumbnailSlots {
public:
    explicit ThumbnailSlots(int capacity);

    // A new listing of `item_count` drawings: every slot free.
    void Reset(int item_count);
    int capacity() const { return static_cast<int>(item_of_slot_.size()); }

    // The slot holding `item`'s cell, or -1.
    int SlotOf(int item) const;
    // `item` was shown: its cell is the last to be given up.
    void Touch(int item);
    // A slot for `item`'s cell: a free one, else the one shown longest ago,
    // whose item is returned in `evicted` (-1 when none was).
    int Assign(int item, int& evicted);

private:
    std::vector<int> slot_of_item_;
    std::vector<int> item_of_slot_;
    std::vector<std::uint64_t> shown_at_;  // per slot
    std::uint64_t clock_ = 0;
};

// The order in which to read previews: the items on screen (in the order
// given, each once), then up to `ahead` items after the last of them and up to
// `behind` before the first, nearest first. `needed(item)` leaves out items
// already read. Without items on screen, the list starts at the top.
template <typename Needed>
std::vector<int> ReadingOrder(const std::vector<int>& shown, int item_count, int ahead, int behind, Needed&& needed) {
    std::vector<int> order;
    std::vector<bool> taken(static_cast<std::size_t>(item_count > 0 ? item_count : 0), false);
    int first = item_count, last = -1;
    const auto take = [&](int item) {
        if (item < 0 || item >= item_count || taken[static_cast<std::size_t>(item)]) return;
        taken[static_cast<std::size_t>(item)] = true;
        if (needed(item)) order.push_back(item);
    };
    for (int item : shown) {
        if (item < 0 || item >= item_count) continue;
        take(item);
        if (item < first) first = item;
        if (item > last) last = item;
    }
    if (last < 0) first = 0, last = -1;
    for (int k = 1; k <= ahead; ++k) take(last + k);
    for (int k = 1; k <= behind; ++k) take(first - k);
    return order;
}

}  // namespace grimbal
