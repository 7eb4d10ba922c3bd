#include "statistics_workers.h"

#include <algorithm>
#include <system_error>

#ifdef __linux__
#include <sched.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#endif

namespace {

int chosenWorkers = 0;

int coreCount() {
#ifdef __linux__
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int statisticsWorkerCount() { return chosenWorkers > 0 ? chosenWorkers : coreCount(); }

void setStatisticsWorkers(int count) { chosenWorkers = std::max(count, 0); }

StatisticsWorkers::StatisticsWorkers() : size_(statisticsWorkerCount()) {}

StatisticsWorkers::~StatisticsWorkers() { endThreads(); }

void StatisticsWorkers::endThreads() {
    if (threads_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    stop_ = false;
}

void StatisticsWorkers::resize(int size) {
    endThreads();
    size_ = std::max(size, 1);
}

// Threads start on the first run that needs them, so a field output of small
// blocks never starts one. A thread waits for the rounds after the last one
// run before it started.
void StatisticsWorkers::startThreads() {
    try {
        while (static_cast<int>(threads_.size()) < size_ - 1) {
            const int index = static_cast<int>(threads_.size()) + 1;
            const std::uint64_t seen = round_;
            threads_.emplace_back([this, index, seen] { serve(index, seen); });
        }
    } catch (const std::system_error&) {
        // No more threads to be had: tasks past the last thread run in the caller.
    }
}

void StatisticsWorkers::serve(int index, std::uint64_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        if (index >= count_) continue;
        const std::function<void(int)>& task = *task_;
        lock.unlock();
        std::exception_ptr error;
        try {
            task(index);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) error_ = error;
        if (--pending_ == 0) done_.notify_one();
    }
}

void StatisticsWorkers::runAlone(int first, int count, const std::function<void(int)>& task) {
    for (int i = first; i < count; ++i) task(i);
}

void StatisticsWorkers::run(int count, const std::function<void(int)>& task) {
    count = std::min(count, size_);
    if (count <= 1) {
        runAlone(0, count, task);
        return;
    }
    startThreads();
    const int onThreads = std::min(count, static_cast<int>(threads_.size()) + 1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = &task;
        count_ = onThreads;
        pending_ = onThreads - 1;
        error_ = nullptr;
        ++round_;
    }
    work_.notify_all();
    std::exception_ptr error;
    try {
        task(0);
        runAlone(onThreads, count, task);
    } catch (...) {
        error = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    if (!error) error = error_;
    if (error) std::rethrow_exception(error);
}

namespace {

StatisticsWorkers& sharedWorkers() {
    static StatisticsWorkers workers;
    return workers;
}

// Runs in the thread that forks, between two runs of the workers: the fork
// comes from the walk's own thread, never from a task.
void endSharedThreads() { sharedWorkers().endThreads(); }

}  // namespace

StatisticsWorkers& sharedStatisticsWorkers() {
    StatisticsWorkers& workers = sharedWorkers();
#if defined(__unix__) || defined(__APPLE__)
    static const bool endsBeforeFork = pthread_atfork(endSharedThreads, nullptr, nullptr) == 0;
    (void)endsBeforeFork;
#endif
    const int size = statisticsWorkerCount();
    if (workers.size() != size) workers.resize(size);
    return workers;
}
