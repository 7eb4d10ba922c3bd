#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "api_fixture.h"
#include "field_database.h"
#include "row_workers.h"

namespace {

/// The threads this process has now.
int threadCount() {
    int threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++threads;
    return threads;
}

odb_FieldOutput& fieldAt(odb_Odb& odb, int index) {
    return odb.steps().at(0).second.frames()[0].fieldOutputs().at(index).second;
}

class ReadAheadFork : public ApiTest {};

// Reading field output A starts reading B ahead on a worker thread; the open
// that follows forks its check at once, while that thread may still run.
// The fork waits for the read and ends the thread first (a child copied from
// a process with the thread alive failed its check now and then), and B's
// arrays read ahead are still there to be taken.
TEST_F(ReadAheadFork, CheckForkedWhileTheNextFieldIsReadAheadPasses) {
    if (odb_detail::coreCount() < 2) GTEST_SKIP() << "nothing is read ahead on one core";
    dir_.writeDatabase("model.odb",
                       oneFrameDatabase({makeField("A", 2, {makeBlock(2, 1, {10, 11}, 0, 2)}),
                                         makeField("B", 2, {makeBlock(2, 1, {20, 21}, 0, 2)})}));
    const odb_String path = dir_.file("model.odb").c_str();
    int threadsWithoutWorkers = -1;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        odb_Odb& odb = openOdb(path);
        EXPECT_FLOAT_EQ(fieldAt(odb, 0).values()[0].data()[0], 10.0f);
        odb_Odb& again = openOdb(path);
        if (threadsWithoutWorkers < 0) threadsWithoutWorkers = threadCount();
        EXPECT_EQ(threadCount(), threadsWithoutWorkers) << "a worker outlived the fork";
        EXPECT_FLOAT_EQ(fieldAt(odb, 1).values()[1].data()[0], 21.0f);
        EXPECT_FLOAT_EQ(fieldAt(again, 1).values()[0].data()[0], 20.0f);
        odb.close();
        again.close();
    }
}

}  // namespace
