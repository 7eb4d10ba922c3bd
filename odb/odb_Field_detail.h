#ifndef ODB_FIELD_DETAIL_H
#define ODB_FIELD_DETAIL_H

// How the value handles of odb_Field.h keep their data alive. Not part of the
// API: the program never names these types.

#include <utility>

namespace odb_detail {

/// What value handles keep alive: the data stays while any handle counts on
/// it. The count is plain, not atomic: the program makes, copies and drops
/// value handles on its one thread, so a value costs an increment, not the
/// atomic operations of a shared pointer in a process with worker threads.
class HandleCount {
public:
    void take() const {
        if (count_++ == 0) firstTaken();
    }
    void drop() const {
        if (--count_ == 0) lastDropped();
    }

protected:
    ~HandleCount() = default;

private:
    virtual void firstTaken() const = 0;
    /// May end the counted object's life: nothing of it is touched after.
    virtual void lastDropped() const = 0;
    mutable long count_ = 0;
};

/// One count on a HandleCount, or none.
class CountedRef {
public:
    CountedRef() = default;
    explicit CountedRef(const HandleCount* counted) : counted_(counted) {
        if (counted_) counted_->take();
    }
    CountedRef(const CountedRef& other) : CountedRef(other.counted_) {}
    CountedRef(CountedRef&& other) noexcept : counted_(other.counted_) { other.counted_ = nullptr; }
    CountedRef& operator=(CountedRef other) noexcept {
        std::swap(counted_, other.counted_);
        return *this;
    }
    ~CountedRef() {
        if (counted_) counted_->drop();
    }

private:
    const HandleCount* counted_ = nullptr;
};

}  // namespace odb_detail

#endif
