/*
 * Maps list items to a fixed pool of picture slots, evicting the one shown least recently. Two
 * index arrays are kept as each other's inverse, and each slot holds a time from a clock that only
 * rises. Reset must give the item count before Assign, since slot_of_item_ starts empty.
 */
#include "block_manager/core/thumbnail_slots.h"

namespace grimbal {

// Capacity is at least 1, so Assign always finds a slot.
ThumbnailSlots::ThumbnailSlots(int capacity)
    : item_of_slot_(static_cast<std::size_t>(capacity > 0 ? capacity : 1), -1),
      shown_at_(item_of_slot_.size(), 0) {}

void ThumbnailSlots::Reset(int item_count) {
    slot_of_item_.assign(static_cast<std::size_t>(item_count > 0 ? item_count : 0), -1);
    item_of_slot_.assign(item_of_slot_.size(), -1);
    shown_at_.assign(shown_at_.size(), 0);
    // With the clock back at 0, the first used slot gets time 1, which is above every free slot.
    clock_ = 0;
}

int ThumbnailSlots::SlotOf(int item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= slot_of_item_.size()) return -1;
    return slot_of_item_[static_cast<std::size_t>(item)];
}

void ThumbnailSlots::Touch(int item) {
    const int slot = SlotOf(item);
    if (slot >= 0) shown_at_[static_cast<std::size_t>(slot)] = ++clock_;
}

int ThumbnailSlots::Assign(int item, int& evicted) {
    evicted = -1;
    if (item < 0 || static_cast<std::size_t>(item) >= slot_of_item_.size()) return -1;
    // An item that already has a slot keeps it and only has its time refreshed.
    int slot = SlotOf(item);
    if (slot < 0) {
        // A free slot has never been shown (time 0), so it is taken before any used one.
        slot = 0;
        // Strict `<` keeps the lowest index among ties, so free slots fill in the order 0, 1, 2,
        // and so on.
        for (std::size_t s = 1; s < shown_at_.size(); ++s)
            if (shown_at_[s] < shown_at_[static_cast<std::size_t>(slot)]) slot = static_cast<int>(s);
        evicted = item_of_slot_[static_cast<std::size_t>(slot)];
        // The evicted item is unmapped, so SlotOf then gives -1 for it.
        if (evicted >= 0) slot_of_item_[static_cast<std::size_t>(evicted)] = -1;
        item_of_slot_[static_cast<std::size_t>(slot)] = item;
        slot_of_item_[static_cast<std::size_t>(item)] = slot;
    }
    shown_at_[static_cast<std::size_t>(slot)] = ++clock_;
    return slot;
}

}  // namespace grimbal
