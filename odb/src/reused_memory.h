#ifndef ODB_REUSED_MEMORY_H
#define ODB_REUSED_MEMORY_H

// The large arrays of a field output (its values, their Mises values) are
// made anew for every field output, mostly of the sizes the field outputs
// before had. Memory the system hands out fresh costs a fault and a zeroed
// page for every page at its first touch, and the system takes it back when
// it is freed: so the memory of large arrays is kept when they go and given
// to the next array that fits in it, the smallest block that does, however
// much larger (its pages are the process's already). Fresh memory is taken
// only when no kept block is large enough, and then kept blocks are freed
// first as far as they would make the process hold more than the most it
// held in live blocks at once.

#include <cstddef>
#include <mutex>
#include <vector>

namespace odb_detail {

/// From this many bytes on, an array's memory is taken from and given back
/// to the kept memory; smaller ones go to the ordinary heap.
constexpr std::size_t kReusedFrom = std::size_t(1) << 20;

/// Blocks of memory handed out, and those given back kept for reuse.
/// Safe to use from any thread.
class ReusedMemory {
public:
    ReusedMemory() = default;
    ReusedMemory(const ReusedMemory&) = delete;
    ReusedMemory& operator=(const ReusedMemory&) = delete;
    ~ReusedMemory();

    /// Memory for `bytes` bytes: the smallest kept block that holds them,
    /// else a fresh one, for which kept blocks are freed (smallest first) as
    /// far as the live and kept bytes would pass the most live at once before.
    /// Raises std::bad_alloc when there is no memory.
    void* take(std::size_t bytes);
    /// Gives back memory that take gave, to be kept.
    void giveBack(void* memory) noexcept;
    /// The bytes kept now.
    std::size_t keptBytes();

private:
    struct Kept {
        std::size_t size;
        char* block;
    };
    char* handOut(char* block, std::size_t size);
    void makeRoom(std::size_t bytes);

    std::mutex mutex_;
    std::vector<Kept> kept_;  // by ascending size
    std::size_t live_ = 0;    // bytes of the blocks handed out
    std::size_t keptBytes_ = 0;
    std::size_t most_ = 0;  // the most live bytes at once
};

/// The process's reused memory, which the large arrays use; never freed,
/// so that arrays that go while the process ends still find it.
ReusedMemory& reusedMemory();

}  // namespace odb_detail

#endif
