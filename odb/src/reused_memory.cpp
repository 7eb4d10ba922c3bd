/*
 * Keeps freed large blocks in a list sorted by size and hands the smallest one that fits to the
 * next request. One mutex guards the live, kept and peak-live byte counts. take either reuses a
 * kept block or calls makeRoom to free kept blocks before calling malloc. giveBack reads the size
 * stored in each block's header to reinsert the block in order.
 */
#include "reused_memory.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace odb_detail {

namespace {

// Each block starts with its size, so that it is known when given back; the
// memory handed out begins this far in, aligned as malloc aligns.
constexpr std::size_t kHeader = 64;

}  // namespace

ReusedMemory::~ReusedMemory() {
    for (const Kept& k : kept_) std::free(k.block);
}

char* ReusedMemory::handOut(char* block, std::size_t size) {
    live_ += size;
    // most_ is the peak of live_, the limit makeRoom measures against.
    most_ = std::max(most_, live_);
    *reinterpret_cast<std::size_t*>(block) = size;
    // The size recorded is the whole block, which may exceed the request when a larger kept block
    // is reused, so live_ counts it in full.
    return block + kHeader;
}

void ReusedMemory::makeRoom(std::size_t bytes) {
    // Frees the smallest blocks first. With most_ 100, live_ 40, kept blocks of 30 and 50 and a
    // request of 40, 40+80+40 frees the 30, and 40+50+40 is still over 100, so the 50 goes too.
    while (!kept_.empty() && live_ + keptBytes_ + bytes > most_) {
        keptBytes_ -= kept_.front().size;
        std::free(kept_.front().block);
        kept_.erase(kept_.begin());
    }
}

void* ReusedMemory::take(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // On ascending sizes, lower_bound finds the first kept block at least `bytes` long, which is
    // the smallest that fits.
    const auto fit = std::lower_bound(kept_.begin(), kept_.end(), bytes,
                                      [](const Kept& k, std::size_t b) { return k.size < b; });
    if (fit != kept_.end()) {
        const Kept taken = *fit;
        kept_.erase(fit);
        keptBytes_ -= taken.size;
        return handOut(taken.block, taken.size);
    }
    makeRoom(bytes);
    // Keeps bytes + kHeader from wrapping around size_t.
    if (bytes > static_cast<std::size_t>(-1) - kHeader) throw std::bad_alloc();
    char* const block = static_cast<char*>(std::malloc(bytes + kHeader));
    if (!block) throw std::bad_alloc();
    return handOut(block, bytes);
}

void ReusedMemory::giveBack(void* memory) noexcept {
    if (!memory) return;
    char* const block = static_cast<char*>(memory) - kHeader;
    const std::size_t size = *reinterpret_cast<const std::size_t*>(block);
    std::lock_guard<std::mutex> lock(mutex_);
    live_ -= size;
    const auto at = std::lower_bound(kept_.begin(), kept_.end(), size,
                                     [](const Kept& k, std::size_t b) { return k.size < b; });
    // When the list can't grow, the block is freed instead, so giveBack never throws.
    try {
        kept_.insert(at, Kept{size, block});
        keptBytes_ += size;
    } catch (const std::bad_alloc&) {
        std::free(block);
    }
}

std::size_t ReusedMemory::keptBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return keptBytes_;
}

ReusedMemory& reusedMemory() {
    static ReusedMemory* const made = new ReusedMemory;
    return *made;
}

}  // namespace odb_detail
