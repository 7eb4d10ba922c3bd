#ifndef ODB_SEQUENCE_H
#define ODB_SEQUENCE_H

#include <memory>
#include <vector>

#include "odb_Exception.h"

namespace odb_detail {
/// Raises the exception for an index outside a sequence.
[[noreturn]] void throwIndexOutOfRange(int index, int size);
}  // namespace odb_detail

/// An ordered, read-only run of items. It either owns its items or is a view
/// into storage that it keeps alive; copying it is cheap either way.
template <class T>
class odb_Sequence {
public:
    odb_Sequence() = default;
    explicit odb_Sequence(std::vector<T> items) {
        auto owned = std::make_shared<const std::vector<T>>(std::move(items));
        begin_ = owned->data();
        size_ = static_cast<int>(owned->size());
        keep_ = std::move(owned);
    }
    /// A view of `size` items at `begin`, valid while `keep` lives.
    odb_Sequence(std::shared_ptr<const void> keep, const T* begin, int size)
        : keep_(std::move(keep)), begin_(begin), size_(size) {}

    int size() const { return size_; }
    /// Item `index`; raises odb_Exception outside 0 to size() - 1.
    const T& constGet(int index) const {
        if (index < 0 || index >= size_) odb_detail::throwIndexOutOfRange(index, size_);
        return begin_[index];
    }
    const T& operator[](int index) const { return constGet(index); }
    /// Whether any item equals `item`.
    bool isMember(const T& item) const {
        for (int i = 0; i < size_; ++i)
            if (begin_[i] == item) return true;
        return false;
    }

private:
    std::shared_ptr<const void> keep_;
    const T* begin_ = nullptr;
    int size_ = 0;
};

using odb_SequenceFloat = odb_Sequence<float>;
using odb_SequenceDouble = odb_Sequence<double>;
using odb_SequenceInt = odb_Sequence<int>;
using odb_SequenceSequenceFloat = odb_Sequence<odb_SequenceFloat>;
using odb_SequenceString = odb_Sequence<odb_String>;

#endif
