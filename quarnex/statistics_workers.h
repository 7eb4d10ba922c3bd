#ifndef QUARNEX_STATISTICS_WORKERS_H
#define QUARNEX_STATISTICS_WORKERS_H

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/// How many threads the statistics of a block may share out their work to,
/// the caller's among them: the cores this process may run on (its affinity),
/// at least 1, unless setStatisticsWorkers chose a number.
int statisticsWorkerCount();

/// For tests: the statistics run on `count` workers from now on, whatever
/// the cores; 0 or less goes back to the cores.
void setStatisticsWorkers(int count);

/// A few threads that the whole-model passes share their blocks' work out to.
/// No thread runs before the first `run` that asks for more than the caller,
/// and every thread is joined by endThreads and when the object goes.
class StatisticsWorkers {
public:
    StatisticsWorkers();
    ~StatisticsWorkers();
    StatisticsWorkers(const StatisticsWorkers&) = delete;
    StatisticsWorkers& operator=(const StatisticsWorkers&) = delete;

    /// How many tasks one `run` may run at once: statisticsWorkerCount() at
    /// the construction.
    int size() const { return size_; }
    /// Calls task(i) for every i from 0 to count - 1 (count at most size()),
    /// task(0) on the calling thread and the others on the workers; returns
    /// when all have returned, raising again the first exception one raised.
    /// Where no thread can be started, the caller runs the rest itself.
    void run(int count, const std::function<void(int)>& task);
    /// Joins every thread (between two runs only); the next run that wants
    /// them starts them again.
    void endThreads();
    /// Ends the threads and takes `size` (at least 1) as size() from now on.
    void resize(int size);

private:
    void startThreads();
    void serve(int index, std::uint64_t seen);
    void runAlone(int first, int count, const std::function<void(int)>& task);

    int size_ = 1;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    int pending_ = 0;
    std::uint64_t round_ = 0;
    bool stop_ = false;
    std::exception_ptr error_;
};

/// The workers of every whole-model pass of the process, sized to
/// statisticsWorkerCount() as it is at the call: their threads stay from one
/// field output to the next instead of starting anew for each. They end
/// before the process forks (the layer forks at an open, and a fork must find
/// no thread but the caller's) and when it exits, and start again at the next
/// run that wants them.
StatisticsWorkers& sharedStatisticsWorkers();

#endif
