#include "read_ahead.h"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>

#include "row_workers.h"

namespace odb_detail {

namespace {

// The open checks each file in a forked child, which has none of this
// process's other threads: a read in flight then would leave the storage
// library's lock taken for ever in the child. So a fork first waits for the
// reads in flight; only the thread that forks starts new ones.
std::mutex flightMutex;
std::condition_variable flightLanded;
int readsInFlight = 0;

void waitForReadsInFlight() {
    std::unique_lock<std::mutex> lock(flightMutex);
    flightLanded.wait(lock, [] { return readsInFlight == 0; });
}

void registerForkWait() {
    static const bool registered = pthread_atfork(waitForReadsInFlight, nullptr, nullptr) == 0;
    (void)registered;
}

/// Counts one read in flight while it lives.
struct InFlight {
    InFlight() {
        std::lock_guard<std::mutex> lock(flightMutex);
        ++readsInFlight;
    }
    ~InFlight() {
        std::lock_guard<std::mutex> lock(flightMutex);
        --readsInFlight;
        flightLanded.notify_all();
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

// The field output after `at` in file order that has blocks; false when
// there is none.
bool nextWithBlocks(const DatabaseInfo& info, FieldIndex& at) {
    ++at.field;
    for (; at.step < static_cast<int>(info.steps.size()); ++at.step, at.frame = 0) {
        const std::vector<FrameInfo>& frames = info.steps[at.step].frames;
        for (; at.frame < static_cast<int>(frames.size()); ++at.frame, at.field = 0) {
            const std::vector<FieldInfo>& fields = frames[at.frame].fieldOutputs;
            for (; at.field < static_cast<int>(fields.size()); ++at.field)
                if (!fields[at.field].blocks.empty()) return true;
        }
    }
    return false;
}

}  // namespace

void ReadAhead::startAfter(const StorageFile& file, const FieldIndex& after) {
    drop();
    if (coreCount() < 2) return;
    FieldIndex next = after;
    if (!nextWithBlocks(file.structure(), next)) return;
    registerForkWait();
    try {
        auto flight = std::make_shared<InFlight>();
        pending_ = std::async(std::launch::async, [&file, next, flight]() mutable {
            const std::shared_ptr<InFlight> landsWithTheRead = std::move(flight);
            return file.readField(next.step, next.frame, next.field, kValues);  // the labels when asked
        });
        index_ = next;
    } catch (const std::system_error&) {
        // No thread to be had: the field output is read when asked for.
    }
}

bool ReadAhead::take(const FieldIndex& wanted, std::vector<BlockArrays>& arrays) {
    if (!pending_.valid() || !(index_ == wanted)) {
        drop();
        return false;
    }
    arrays = pending_.get();
    return true;
}

void ReadAhead::drop() {
    if (pending_.valid()) pending_.wait();
    pending_ = {};
}

}  // namespace odb_detail
