/*
 * Reads at most one field output ahead per object on a worker thread, then hands take() either its
 * arrays or the exception the read raised. A mutex-guarded registry of live objects lets
 * endEveryWorker join every worker before a fork. startAfter, take and drop all join the earlier
 * worker before touching arrays_, failure_ or pending_, so the caller and the worker never use
 * them at once.
 */
#include "read_ahead.h"

#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "row_workers.h"

namespace odb_detail {

namespace {

// Every read-ahead alive, so that a fork can end their workers first.
std::mutex registryMutex;
std::set<ReadAhead*>& registry() {
    // Allocated and never deleted, so the set still exists for read-aheads destroyed during static
    // destruction.
    static std::set<ReadAhead*>* const alive = new std::set<ReadAhead*>;
    return *alive;
}

// The field output after `at` in file order that has blocks; false when
// there is none.
bool nextWithBlocks(const DatabaseInfo& info, FieldIndex& at) {
    // The search starts just past `at`: from {0,1,2} it tries fields 3 onward of frame 1, then
    // frame 2 from field 0, then later steps from frame 0.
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

ReadAhead::ReadAhead() {
    std::lock_guard<std::mutex> lock(registryMutex);
    registry().insert(this);
}

ReadAhead::~ReadAhead() {
    drop();
    std::lock_guard<std::mutex> lock(registryMutex);
    registry().erase(this);
}

void ReadAhead::startAfter(const StorageFile& file, const FieldIndex& after) {
    drop();
    if (coreCount() < 2) return;
    FieldIndex next = after;
    if (!nextWithBlocks(file.structure(), next)) return;
    try {
        // The worker keeps a reference to `file`, so the file must outlive it until drop, take or
        // the destructor joins it.
        worker_ = std::thread([this, &file, next] {
            try {
                arrays_ = file.readField(next.step, next.frame, next.field,
                                         kValues);  // the labels when asked
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
        // Set only once the thread exists; when creating the thread throws, pending_ stays false
        // from the drop above.
        index_ = next;
        pending_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: the field output is read when asked for.
    }
}

bool ReadAhead::take(const FieldIndex& wanted, std::vector<BlockArrays>& arrays) {
    // A different field asked for makes the read ahead useless, so it is waited for and discarded
    // rather than left running.
    if (!pending_ || !(index_ == wanted)) {
        drop();
        return false;
    }
    join();
    pending_ = false;
    // The failure is taken out before rethrowing, so it is raised once only.
    const std::exception_ptr failure = std::exchange(failure_, nullptr);
    if (failure) std::rethrow_exception(failure);
    arrays = std::move(arrays_);
    // Clearing the moved-from vector leaves it empty for the next read.
    arrays_.clear();
    return true;
}

void ReadAhead::drop() {
    join();
    pending_ = false;
    arrays_ = {};
    failure_ = nullptr;
}

void ReadAhead::join() {
    if (worker_.joinable()) worker_.join();
}

void ReadAhead::endEveryWorker() {
    std::lock_guard<std::mutex> lock(registryMutex);
    // Only joins the workers: pending_, index_ and the arrays read stay, so a later take still
    // returns them.
    for (ReadAhead* readAhead : registry()) readAhead->join();
}

}  // namespace odb_detail
