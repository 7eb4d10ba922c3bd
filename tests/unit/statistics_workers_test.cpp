// The workers the whole-model statistics share a block's rows out to.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "statistics_workers.h"

namespace {

class StatisticsWorkersTest : public ::testing::Test {
protected:
    // Zero hands the worker count back to the cores, as the last test shows, so a size chosen by
    // one test does not carry into the next.
    void TearDown() override { setStatisticsWorkers(0); }
};

TEST_F(StatisticsWorkersTest, EveryTaskRunsOnceInEveryRound) {
    for (int size : {1, 2, 5}) {
        SCOPED_TRACE(size);
        setStatisticsWorkers(size);
        StatisticsWorkers workers;
        ASSERT_EQ(workers.size(), size);
        // The same workers take these rounds in turn: an empty round, a single task, a full round,
        // one short of full, then a full round again after the short one; for size 1 the fourth is
        // a second empty round.
        for (int count : {0, 1, size, size - 1, size}) {
            // The counters are atomic because tasks run on several threads at once. The one slot
            // past any count must stay zero, so a task index at or past count would show up.
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(size + 1));
            workers.run(count, [&runs](int task) { ++runs[static_cast<std::size_t>(task)]; });
            for (int task = 0; task <= size; ++task)
                EXPECT_EQ(runs[static_cast<std::size_t>(task)], task < count ? 1 : 0)
                    << "task " << task << " of " << count;
        }
    }
}

TEST_F(StatisticsWorkersTest, TheFirstTaskRunsOnTheCaller) {
    setStatisticsWorkers(3);
    StatisticsWorkers workers;
    std::thread::id first;
    // Only task 0 records its thread, so the check below holds just when that task ran on the
    // thread that called run.
    workers.run(3, [&first](int task) {
        if (task == 0) first = std::this_thread::get_id();
    });
    EXPECT_EQ(first, std::this_thread::get_id());
}

TEST_F(StatisticsWorkersTest, AnExceptionOfAnyTaskReachesTheCallerAfterAllReturned) {
    setStatisticsWorkers(4);
    StatisticsWorkers workers;
    // A failing task 0 throws on the caller itself and a failing task 3 throws on a worker; in
    // both cases the other three must have finished before run rethrows.
    for (int failing : {0, 3}) {
        std::atomic<int> finished{0};
        EXPECT_THROW(workers.run(4,
                                 [&](int task) {
                                     if (task == failing) throw std::runtime_error("task");
                                     ++finished;
                                 }),
                     std::runtime_error);
        EXPECT_EQ(finished, 3) << "run returned before the others were done";
    }
    std::atomic<int> runs{0};
    workers.run(4, [&runs](int) { ++runs; });
    EXPECT_EQ(runs, 4) << "the workers still serve after an exception";
}

// The threads of this process, as the system lists them.
long threadCount() {
    // Linux lists one entry per thread of the process here, so the count covers the caller and
    // every worker.
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return std::distance(begin(tasks), end(tasks));
}

// Each task of a round counts once; gives whether every one of `count` did.
bool everyTaskRanOnce(StatisticsWorkers& workers, int count) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    workers.run(count, [&runs](int task) { ++runs[static_cast<std::size_t>(task)]; });
    for (const std::atomic<int>& run : runs)
        if (run != 1) return false;
    return true;
}

TEST_F(StatisticsWorkersTest, SharedWorkersStayBetweenPassesEndBeforeAForkAndStartAgain) {
    sharedStatisticsWorkers().endThreads();  // whatever passes before left
    // This is taken with no workers running, so the counts below measure the pool alone.
    const long alone = threadCount();
    setStatisticsWorkers(4);
    StatisticsWorkers& workers = sharedStatisticsWorkers();
    ASSERT_EQ(workers.size(), 4);
    EXPECT_TRUE(everyTaskRanOnce(workers, 4));
    EXPECT_EQ(&sharedStatisticsWorkers(), &workers);
    // Four workers add three threads because the caller itself runs task 0.
    EXPECT_EQ(threadCount(), alone + 3) << "the threads stay for the next pass";

    const pid_t child = fork();
    // The child leaves at once. The check is on the parent, whose workers must already be gone
    // once it has forked.
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(threadCount(), alone) << "no worker is left once the process forked";

    // Started again, the threads take the rounds after the fork only.
    EXPECT_TRUE(everyTaskRanOnce(workers, 4));
    EXPECT_TRUE(everyTaskRanOnce(workers, 3));
    // Lowering the count makes the shared workers take the new size, and endThreads then leaves
    // the thread count where it began.
    setStatisticsWorkers(2);
    EXPECT_EQ(sharedStatisticsWorkers().size(), 2);
    EXPECT_TRUE(everyTaskRanOnce(sharedStatisticsWorkers(), 2));
    sharedStatisticsWorkers().endThreads();
    EXPECT_EQ(threadCount(), alone);
}

TEST_F(StatisticsWorkersTest, TheSeamGoesBackToTheCores) {
    setStatisticsWorkers(7);
    EXPECT_EQ(statisticsWorkerCount(), 7);
    setStatisticsWorkers(0);
    const int cores = statisticsWorkerCount();
    EXPECT_GE(cores, 1);
    // A negative count gives the same as zero: the number the cores gave.
    setStatisticsWorkers(-3);
    EXPECT_EQ(statisticsWorkerCount(), cores);
}

}  // namespace
