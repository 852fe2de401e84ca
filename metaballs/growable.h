// Growable arrays are a pointer, a count and (where they double) a capacity; they grow by
// reallocating the whole block, keeping its contents.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

// The block enlarged (or first allocated, from null) to `count` elements. Running out of memory
// ends the program through std::bad_alloc rather than leaving a null array behind.
template <typename T> T* reallocateArray(T* block, size_t count) {
    static_assert(std::is_trivially_copyable_v<T>, "blocks are moved by realloc");
    void* grown = std::realloc(block, count * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    return static_cast<T*>(grown);
}

// Doubles `capacity` until `needed` elements fit and enlarges the block to it, keeping the
// contents; a block that already has room stays as it is.
template <typename T, typename Count> void growToFit(T*& block, Count& capacity, Count needed) {
    if (needed <= capacity) return;
    while (capacity < needed)
        capacity *= 2;
    block = reallocateArray(block, size_t(capacity));
}
