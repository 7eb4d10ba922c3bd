#ifndef ODB_ROW_WORKERS_H
#define ODB_ROW_WORKERS_H

// Work over the rows of a block shared among the cores this process may run
// on. The work of each row must depend on that row alone, so the result is
// the same whatever the number of workers.

#include <cstdint>
#include <functional>

namespace odb_detail {

/// The cores this process may run on (its affinity), at least 1.
int coreCount();

/// Calls `work(first, end)` on ranges that cover rows 0 to `rows` - 1 once,
/// on up to coreCount() threads, the caller's among them; returns when all
/// are done. Few rows, or one core, run in the caller alone.
void forEachRowRange(std::int64_t rows,
                     const std::function<void(std::int64_t, std::int64_t)>& work);

}  // namespace odb_detail

#endif
