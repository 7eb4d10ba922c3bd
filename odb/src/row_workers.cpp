#include "row_workers.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace odb_detail {

namespace {

// Below this many rows per worker a thread costs more than it saves.
constexpr std::int64_t kRowsPerWorker = 16384;

}  // namespace

int coreCount() {
#ifdef __linux__
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void forEachRowRange(std::int64_t rows,
                     const std::function<void(std::int64_t, std::int64_t)>& work) {
    // Few rows run here without asking for the cores, which costs a system call.
    const std::int64_t workers =
        rows < 2 * kRowsPerWorker ? 1 : std::min<std::int64_t>(coreCount(), rows / kRowsPerWorker);
    if (workers <= 1) {
        work(0, rows);
        return;
    }
    const std::int64_t share = (rows + workers - 1) / workers;
    std::vector<std::thread> threads;
    std::int64_t first = share;  // the caller takes the first range
    try {
        for (; first < rows; first += share)
            threads.emplace_back(work, first, std::min(rows, first + share));
    } catch (const std::system_error&) {
        // No more threads to be had: the caller does the rest itself.
        work(first, rows);
    }
    work(0, std::min(rows, share));
    for (std::thread& thread : threads) thread.join();
}

}  // namespace odb_detail
