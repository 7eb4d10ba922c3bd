// The workers the whole-model statistics share a block's rows out to.

#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "statistics_workers.h"

namespace {

class StatisticsWorkersTest : public ::testing::Test {
protected:
    void TearDown() override { setStatisticsWorkers(0); }
};

TEST_F(StatisticsWorkersTest, EveryTaskRunsOnceInEveryRound) {
    for (int size : {1, 2, 5}) {
        SCOPED_TRACE(size);
        setStatisticsWorkers(size);
        StatisticsWorkers workers;
        ASSERT_EQ(workers.size(), size);
        for (int count : {0, 1, size, size - 1, size}) {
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
    workers.run(3, [&first](int task) {
        if (task == 0) first = std::this_thread::get_id();
    });
    EXPECT_EQ(first, std::this_thread::get_id());
}

TEST_F(StatisticsWorkersTest, AnExceptionOfAnyTaskReachesTheCallerAfterAllReturned) {
    setStatisticsWorkers(4);
    StatisticsWorkers workers;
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

TEST_F(StatisticsWorkersTest, TheSeamGoesBackToTheCores) {
    setStatisticsWorkers(7);
    EXPECT_EQ(statisticsWorkerCount(), 7);
    setStatisticsWorkers(0);
    const int cores = statisticsWorkerCount();
    EXPECT_GE(cores, 1);
    setStatisticsWorkers(-3);
    EXPECT_EQ(statisticsWorkerCount(), cores);
}

}  // namespace
