/*
 * Runs jobs handed to `spawn`: `ThreadRuntime` on its own threads, `ManualRuntime` only when a
 * caller asks. `ThreadRuntime` guards two queues with one mutex. Fixed workers drain one queue,
 * and blocking threads drain the other; `spawn` adds a blocking thread only while none is idle and
 * the cap allows. `finish` sets the stop flag, wakes every thread and joins each once its queue is
 * empty. `ManualRuntime` runs its queue on the calling thread and never looks at the pool.
 */
#include "platform/ui/runtime.h"

#include <algorithm>

namespace gf::ui {

ThreadRuntime::ThreadRuntime(std::size_t workers, std::size_t max_blocking) : max_blocking_(max_blocking) {
    if (workers == 0)
        workers = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
    for (std::size_t i = 0; i < workers; ++i)
        workers_.emplace_back([this] { work(); });
}

ThreadRuntime::~ThreadRuntime() {
    finish();
}

void ThreadRuntime::finish() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_workers_.notify_all();
    wake_blocking_.notify_all();
    // Once `stopping_` is set, `spawn` adds no blocking thread, so the swap below takes all of
    // them.
    for (auto& thread : workers_)
        thread.join();
    workers_.clear();
    std::vector<std::thread> blocking;
    {
        std::lock_guard lock(mutex_);
        blocking.swap(blocking_);
    }
    for (auto& thread : blocking)
        thread.join();
}

bool ThreadRuntime::finishing() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void ThreadRuntime::spawn(Pool pool, std::function<void()> job) {
    std::lock_guard lock(mutex_);
    // Once finishing, nothing new starts: the jobs spawned before are the last.
    if (stopping_)
        return;
    if (pool == Pool::Workers) {
        worker_jobs_.push_back(std::move(job));
        wake_workers_.notify_one();
        return;
    }
    blocking_jobs_.push_back(std::move(job));
    // With the cap at 512 and all 512 busy, for example, the job waits in the queue until one
    // frees. These threads leave only on `finish`, so `blocking_running_` never drops.
    if (blocking_idle_ == 0 && blocking_running_ < max_blocking_) {
        ++blocking_running_;
        blocking_.emplace_back([this] { block(); });
    } else {
        wake_blocking_.notify_one();
    }
}

void ThreadRuntime::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_workers_.wait(lock, [this] { return stopping_ || !worker_jobs_.empty(); });
        // Finishing, a worker still takes every job spawned before, and leaves once none is left.
        if (worker_jobs_.empty())
            return;
        auto job = std::move(worker_jobs_.front());
        worker_jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

void ThreadRuntime::block() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++blocking_idle_;
        wake_blocking_.wait(lock, [this] { return stopping_ || !blocking_jobs_.empty(); });
        --blocking_idle_;
        if (blocking_jobs_.empty())
            return;
        auto job = std::move(blocking_jobs_.front());
        blocking_jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

void ManualRuntime::spawn(Pool pool, std::function<void()> job) {
    jobs_.emplace_back(pool, std::move(job));
}

std::size_t ManualRuntime::run_all() {
    std::size_t ran = 0;
    while (!jobs_.empty()) {
        auto job = std::move(jobs_.front().second);
        jobs_.pop_front();
        job();
        ++ran;
    }
    return ran;
}

void ManualRuntime::run(std::size_t index) {
    // `at` throws for a bad index. Erasing before running keeps jobs spawned by this one from
    // shifting the entry being erased.
    auto job = std::move(jobs_.at(index).second);
    jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(index));
    job();
}

}  // namespace gf::ui
