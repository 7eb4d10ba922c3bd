#ifndef ODB_RAW_VECTOR_H
#define ODB_RAW_VECTOR_H

// Arrays that a read or a computation fills whole right after they are sized:
// zeroing them first would cost a pass over their memory, and the first
// touch of every fresh page, for values that are overwritten at once. Large
// ones take the memory large arrays before them gave back (reused_memory.h).

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "reused_memory.h"

namespace odb_detail {

/// An allocator whose elements made without a value are left uninitialised
/// (default-initialised); elements made from a value are copied as usual.
/// Arrays of kReusedFrom bytes or more live in reused memory.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() noexcept = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > this->max_size()) throw std::bad_alloc();
        if (n * sizeof(T) < kReusedFrom) return std::allocator<T>::allocate(n);
        return static_cast<T*>(reusedMemory().take(n * sizeof(T)));
    }
    void deallocate(T* at, std::size_t n) noexcept {
        if (n * sizeof(T) < kReusedFrom)
            std::allocator<T>::deallocate(at, n);
        else
            reusedMemory().giveBack(at);
    }

    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible<U>::value) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

/// A std::vector whose resize and sized construction leave the new values
/// uninitialised: the caller writes every one before any is read.
template <class T>
using RawVector = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace odb_detail

#endif
