/*
 * Set updates O(log n) tree nodes, Resize rebuilds the whole tree in O(n), and Start and
 * CountBelow rebuild first whenever the tree is stale or its length does not match the sizes;
 * IndexAt and FirstStartingAtOrAfter both rest on CountBelow.
 */
#include "image_library/grid/core/axis_sizes.h"

namespace zandor::grid {

void AxisSizes::Set(std::int32_t index, std::int32_t size) {
    std::int64_t delta = static_cast<std::int64_t>(size) - sizes_[static_cast<std::size_t>(index)];
    sizes_[static_cast<std::size_t>(index)] = size;
    if (stale_ || delta == 0) return;
    // Index i sits at tree position i + 1 and adding the lowest set bit climbs to each node
    // covering it: index 2 touches 3, 4, 8, 16 and on. A stale tree is skipped, since the next
    // rebuild reads sizes_.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < tree_.size(); i += i & (0 - i)) tree_[i] += delta;
}

void AxisSizes::Resize(std::int32_t count, std::int32_t size) {
    if (count < 0) count = 0;
    sizes_.resize(static_cast<std::size_t>(count), size);
    // Built now, so that running out of memory shows here, where the count changes,
    // and not in the middle of a paint.
    stale_ = true;
    Rebuild();
}

void AxisSizes::Clear() {
    sizes_.clear();
    tree_.clear();
    stale_ = false;
}

void AxisSizes::Rebuild() const {
    tree_.assign(sizes_.size() + 1, 0);
    for (std::size_t i = 1; i < tree_.size(); ++i) {
        tree_[i] += sizes_[i - 1];
        // Each node hands its finished sum to the one parent covering it: sizes {5, 7, 3} give
        // tree {0, 5, 12, 3}.
        std::size_t parent = i + (i & (0 - i));
        if (parent < tree_.size()) tree_[parent] += tree_[i];
    }
    stale_ = false;
}

std::int64_t AxisSizes::Start(std::int32_t index) const {
    if (stale_ || tree_.size() != sizes_.size() + 1) Rebuild();
    if (index <= 0) return 0;
    std::size_t i = static_cast<std::size_t>(index < Count() ? index : Count());
    std::int64_t sum = 0;
    // Dropping the lowest bit each step: Start(3) over {5, 7, 3} adds tree[3] and tree[2], 3 + 12
    // = 15.
    for (; i > 0; i -= i & (0 - i)) sum += tree_[i];
    return sum;
}

// The largest j with Start(j) < target, given target > 0.
std::int32_t AxisSizes::CountBelow(std::int64_t target) const {
    if (stale_ || tree_.size() != sizes_.size() + 1) Rebuild();
    std::size_t n = sizes_.size(), position = 0, step = 1;
    while (step * 2 <= n) step *= 2;
    for (; step > 0; step /= 2) {
        // A node is taken while its sum stays below the remaining target: over {5, 7, 3}, target
        // 13 takes node 2 (12), fails node 3 and gives 2.
        if (position + step <= n && tree_[position + step] < target) {
            position += step;
            target -= tree_[position];
        }
    }
    return static_cast<std::int32_t>(position);
}

std::int32_t AxisSizes::FirstStartingAtOrAfter(std::int64_t target) const {
    if (target <= 0) return 0;
    std::int32_t below = CountBelow(target);
    return below + 1 > Count() ? Count() : below + 1;
}

// Over {5, 7, 3}, position 12 asks CountBelow(13) and gets 2, the entry spanning [12, 15);
// position 15 gives 3, the count.
std::int32_t AxisSizes::IndexAt(std::int64_t position) const {
    if (position < 0) return -1;
    // Entries [0, j) end at or before `position` exactly when Start(j) <= position.
    return CountBelow(position + 1);
}

std::int32_t AxisSizes::NextVisible(std::int32_t index) const {
    // A linear scan, so a long run of hidden entries costs its length.
    for (std::int32_t i = index + 1; i < Count(); ++i)
        if (Get(i) > 0) return i;
    return -1;
}

std::int32_t AxisSizes::PreviousVisible(std::int32_t index) const {
    for (std::int32_t i = index - 1; i >= 0; --i)
        if (Get(i) > 0) return i;
    return -1;
}

}  // namespace zandor::grid
