/*
 * Runs one job at a time on a background thread that Start launches on first use. Start stores the
 * job under the mutex and signals wake_. Loop runs the job, clears pending_ and signals done_, on
 * which Wait sleeps. The destructor sets quit_ and joins.
 */
#include "render/ifs/stamp_worker.h"

#include <system_error>

namespace plumavo {

StampWorker::~StampWorker() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool StampWorker::Start(void (*job)(void*), void* context) {
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      return false;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = job;
    context_ = context;
    pending_ = true;
  }
  wake_.notify_one();
  return true;
}

void StampWorker::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return !pending_; });
}

void StampWorker::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || quit_; });
    if (quit_) return;
    void (*job)(void*) = job_;
    void* context = context_;
    // The job runs without the lock, so Wait can take the mutex meanwhile.
    lock.unlock();
    job(context);
    lock.lock();
    pending_ = false;
    done_.notify_one();
  }
}

}  // namespace plumavo
