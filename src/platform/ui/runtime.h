// The task runtime: where tasks' work runs. `ThreadRuntime` is the program's: one worker per processor,
// and a blocking pool for file work whose threads start on demand (at most 512) and stay for the
// runtime's life. `ManualRuntime` runs nothing until a test says so, so that tests choose the order of
// results.
#pragma once

#include "platform/ui/task.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gf::ui {

class TaskRuntime {
  public:
    virtual ~TaskRuntime() = default;
    virtual void spawn(Pool pool, std::function<void()> job) = 0;
};

class ThreadRuntime final : public TaskRuntime {
  public:
    // `workers` 0 means one per processor.
    explicit ThreadRuntime(std::size_t workers = 0, std::size_t max_blocking = 512);
    // Runs every job spawned before it to its end, those still queued as well as those running, and
    // then returns; a job spawned from here on (by a job it waits for, or by anyone else) is dropped.
    // Once is enough: the destructor calls it again for nothing.
    void finish();
    // Whether `finish` has begun: from then on `spawn` drops what it is given.
    bool finishing() const;
    ~ThreadRuntime() override;
    ThreadRuntime(const ThreadRuntime&) = delete;
    ThreadRuntime& operator=(const ThreadRuntime&) = delete;

    void spawn(Pool pool, std::function<void()> job) override;
    std::size_t worker_count() const { return workers_.size(); }

  private:
    void work();
    void block();

    mutable std::mutex mutex_;
    std::condition_variable wake_workers_;
    std::condition_variable wake_blocking_;
    std::deque<std::function<void()>> worker_jobs_;
    std::deque<std::function<void()>> blocking_jobs_;
    std::vector<std::thread> workers_;
    std::vector<std::thread> blocking_;
    std::size_t blocking_idle_ = 0;
    std::size_t blocking_running_ = 0;
    std::size_t max_blocking_;
    bool stopping_ = false;
};

class ManualRuntime final : public TaskRuntime {
  public:
    void spawn(Pool pool, std::function<void()> job) override;
    // Runs the queued jobs in the order spawned (also those they spawn); returns how many ran.
    std::size_t run_all();
    // Runs the job at `index` among those waiting.
    void run(std::size_t index);
    std::size_t pending() const { return jobs_.size(); }
    Pool pool_of(std::size_t index) const { return jobs_.at(index).first; }

  private:
    std::deque<std::pair<Pool, std::function<void()>>> jobs_;
};

}  // namespace gf::ui
