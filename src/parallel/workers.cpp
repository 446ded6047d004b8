#include "parallel/workers.h"

#include <new>
#include <system_error>

namespace {
void RunTask(Workers& workers, WorkerTask& task)
{
    try {
        task.run();
    } catch (const std::bad_alloc&) {
        workers.outOfMemory = true; // the waiting conversion throws it again
    }
    if (task.done != nullptr) task.done->store(true);
    task.run = nullptr; // what it captured goes now, on this thread
    bool anyWaiting = false;
    {
        const std::lock_guard lock(workers.mutex);
        --workers.outstanding;
        anyWaiting = workers.waiting > 0;
    }
    // woken after the mutex is free, the waiters need not wait for it again (the pool's threads
    // are joined before it ends, so it outlives this call)
    if (anyWaiting) workers.finished.notify_all();
}

void WorkLoop(Workers& workers)
{
    // this thread's heap is made now, while the pool is being started, rather than by its first
    // task, when every worker makes its own at once and each waits on the others' mappings
    ::operator delete(::operator new(1));
    std::unique_lock lock(workers.mutex);
    for (;;) {
        ++workers.idle;
        workers.wake.wait(lock, [&] {
            return workers.stopping || !workers.urgent.empty() || !workers.ahead.empty() ||
                   !workers.background.empty();
        });
        --workers.idle;
        std::deque<WorkerTask>& queue = !workers.urgent.empty()  ? workers.urgent
                                        : !workers.ahead.empty() ? workers.ahead
                                                                 : workers.background;
        if (queue.empty()) return; // stopping, and nothing is left
        WorkerTask task = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        RunTask(workers, task);
        lock.lock();
    }
}

void Queue(Workers& workers, std::function<void()> task, std::atomic<bool>* done,
           std::deque<WorkerTask>& queue)
{
    if (done != nullptr) done->store(false);
    if (!HasWorkers(workers)) {
        WorkerTask inline_{std::move(task), done};
        {
            const std::lock_guard lock(workers.mutex);
            ++workers.outstanding;
        }
        RunTask(workers, inline_);
        return;
    }
    bool anyIdle = false;
    {
        const std::lock_guard lock(workers.mutex);
        queue.push_back(WorkerTask{std::move(task), done});
        ++workers.outstanding;
        anyIdle = workers.idle > 0;
    }
    if (anyIdle) workers.wake.notify_one();
}
} // namespace

void StartWorkers(Workers& workers, int threads)
{
    workers.threads.reserve(static_cast<std::size_t>(threads > 1 ? threads - 1 : 0));
    for (int k = 1; k < threads; ++k) {
        try {
            workers.threads.emplace_back(WorkLoop, std::ref(workers));
        } catch (const std::system_error&) {
            // no room for another thread (its stack, under a limit of memory or of processes):
            // the conversion goes on with those made, which give the same outputs
            break;
        }
    }
}

void StopWorkers(Workers& workers)
{
    {
        const std::lock_guard lock(workers.mutex);
        workers.stopping = true;
        workers.wake.notify_all();
    }
    for (std::thread& thread : workers.threads) thread.join();
    workers.threads.clear();
}

void RunUrgent(Workers& workers, std::function<void()> task, std::atomic<bool>& done)
{
    Queue(workers, std::move(task), &done, workers.urgent);
}

void RunUrgent(Workers& workers, std::function<void()> task)
{
    Queue(workers, std::move(task), nullptr, workers.urgent);
}

void RunAhead(Workers& workers, std::function<void()> task, std::atomic<bool>& done)
{
    Queue(workers, std::move(task), &done, workers.ahead);
}

void RunBackground(Workers& workers, std::function<void()> task)
{
    Queue(workers, std::move(task), nullptr, workers.background);
}

void WaitFor(Workers& workers, const std::atomic<bool>& done, Helping helping)
{
    std::unique_lock lock(workers.mutex);
    while (!done.load()) {
        std::deque<WorkerTask>* queue = &workers.urgent;
        if (queue->empty() && helping == Helping::AlsoAhead) queue = &workers.ahead;
        if (queue->empty() && helping == Helping::AlsoBackground) queue = &workers.background;
        if (queue->empty()) {
            ++workers.waiting;
            workers.finished.wait(lock);
            --workers.waiting;
            continue;
        }
        WorkerTask task = std::move(queue->front());
        queue->pop_front();
        lock.unlock();
        RunTask(workers, task);
        lock.lock();
    }
}

void ThrowIfTaskFailed(Workers& workers)
{
    if (workers.outOfMemory.load()) throw std::bad_alloc();
}

void WaitUntilIdle(Workers& workers)
{
    std::unique_lock lock(workers.mutex);
    ++workers.waiting;
    workers.finished.wait(lock, [&] { return workers.outstanding == 0; });
    --workers.waiting;
}

void RunAll(Workers& workers, std::int64_t count, const std::function<void(std::int64_t)>& task)
{
    if (!HasWorkers(workers)) {
        for (std::int64_t i = 0; i < count; ++i) task(i);
        return;
    }
    std::vector<std::atomic<bool>> done(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        RunUrgent(
            workers, [&task, i] { task(i); }, done[static_cast<std::size_t>(i)]);
    for (const std::atomic<bool>& one : done) WaitFor(workers, one);
    ThrowIfTaskFailed(workers);
}
