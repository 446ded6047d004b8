#include "parallel/workers.h"

#include <csignal>
#include <pthread.h>

#include <chrono>
#include <new>
#include <system_error>

namespace {
// How long a thread with nothing to do looks for work before it sleeps. Waking a sleeping thread
// costs the waker a system call, and on a virtual machine the wake-up of an idle processor as
// well: tasks handed over closer together than this are taken without either (many small
// objects, the blocks of a scan).
constexpr auto SpinTime = std::chrono::microseconds(50);

inline void PauseSpin()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Whether ready() became true within SpinTime.
template <class Ready> bool SpinUntil(const Ready& ready)
{
    const auto until = std::chrono::steady_clock::now() + SpinTime;
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (ready()) return true;
            PauseSpin();
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}

// The next task of queue, taken under the pool's mutex.
WorkerTask TakeTask(Workers& workers, std::deque<WorkerTask>& queue)
{
    WorkerTask task = std::move(queue.front());
    queue.pop_front();
    workers.queued.fetch_sub(1, std::memory_order_relaxed);
    return task;
}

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

// With the pool's mutex held: takes a sleeping worker off the list and marks it woken; its slot
// is notified after the mutex is let go (slots live as long as the pool).
WorkerSlot* WakeOne(Workers& workers)
{
    WorkerSlot* slot = workers.sleeping.back();
    workers.sleeping.pop_back();
    slot->woken = true;
    ++workers.wakingUp;
    return slot;
}

void WorkLoop(Workers& workers, WorkerSlot& slot)
{
    // this thread's heap is made now, while the pool is being started, rather than by its first
    // task, when every worker makes its own at once and each waits on the others' mappings
    ::operator delete(::operator new(1));
    std::unique_lock lock(workers.mutex);
    for (;;) {
        if (workers.queued.load(std::memory_order_relaxed) == 0 && !workers.stopping) {
            // counted as spinning, this thread is not woken for the next task queued
            ++workers.spinning;
            lock.unlock();
            SpinUntil([&] { return workers.queued.load(std::memory_order_relaxed) > 0; });
            lock.lock();
            --workers.spinning;
        }
        while (!workers.stopping && workers.urgent.empty() && workers.ahead.empty() &&
               workers.background.empty()) {
            slot.woken = false;
            workers.sleeping.push_back(&slot);
            slot.wake.wait(lock, [&slot] { return slot.woken; });
            --workers.wakingUp; // whoever woke this thread took it off the list and counted it
        }
        std::deque<WorkerTask>& queue = !workers.urgent.empty()  ? workers.urgent
                                        : !workers.ahead.empty() ? workers.ahead
                                                                 : workers.background;
        if (queue.empty()) return; // stopping, and nothing is left
        WorkerTask task = TakeTask(workers, queue);
        // more tasks left than threads on their way to them: the next sleeper is woken from here,
        // so that the thread that queues tasks wakes one at most
        WorkerSlot* next = nullptr;
        if (!workers.sleeping.empty() &&
            workers.queued.load(std::memory_order_relaxed) > workers.spinning + workers.wakingUp)
            next = WakeOne(workers);
        lock.unlock();
        if (next != nullptr) next->wake.notify_one();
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
    WorkerSlot* woken = nullptr;
    {
        const std::lock_guard lock(workers.mutex);
        queue.push_back(WorkerTask{std::move(task), done});
        ++workers.outstanding;
        workers.queued.fetch_add(1, std::memory_order_relaxed);
        // a worker looking for work, or one woken already, takes it (and wakes the next one when
        // more wait); otherwise one is woken here
        if (!workers.sleeping.empty() && workers.spinning == 0 && workers.wakingUp == 0)
            woken = WakeOne(workers);
    }
    if (woken != nullptr) woken->wake.notify_one();
}
} // namespace

void StartWorkers(Workers& workers, int threads)
{
    const auto count = static_cast<std::size_t>(threads > 1 ? threads - 1 : 0);
    // the workers start with SIGINT, SIGTERM and SIGHUP blocked, and keep them so: those signals
    // then reach the converting thread, which blocks them while it creates or renames an output,
    // so that their handler never runs between a temporary file's creation and its record
    sigset_t blocked;
    sigset_t before;
    sigemptyset(&blocked);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&blocked, signal);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    workers.threads.reserve(count);
    workers.slots.reserve(count);
    workers.sleeping.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        workers.slots.push_back(std::make_unique<WorkerSlot>());
        try {
            workers.threads.emplace_back(WorkLoop, std::ref(workers), std::ref(*workers.slots.back()));
        } catch (const std::system_error&) {
            // no room for another thread (its stack, under a limit of memory or of processes):
            // the conversion goes on with those made, which give the same outputs
            workers.slots.pop_back();
            break;
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void StopWorkers(Workers& workers)
{
    std::vector<WorkerSlot*> woken;
    {
        const std::lock_guard lock(workers.mutex);
        workers.stopping = true;
        while (!workers.sleeping.empty()) woken.push_back(WakeOne(workers));
    }
    for (WorkerSlot* slot : woken) slot->wake.notify_one();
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
    bool spun = false;
    while (!done.load()) {
        std::deque<WorkerTask>* queue = &workers.urgent;
        if (queue->empty() && helping == Helping::AlsoAhead) queue = &workers.ahead;
        if (queue->empty() && helping == Helping::AlsoBackground) queue = &workers.background;
        if (queue->empty()) {
            if (!spun) {
                // a task that ends soon is seen here without its end waking this thread (tasks
                // queued meanwhile are spinning workers' or taken after the spin)
                spun = true;
                lock.unlock();
                SpinUntil([&] { return done.load(); });
                lock.lock();
                continue;
            }
            ++workers.waiting;
            workers.finished.wait(lock);
            --workers.waiting;
            spun = false;
            continue;
        }
        WorkerTask task = TakeTask(workers, *queue);
        lock.unlock();
        RunTask(workers, task);
        lock.lock();
        spun = false;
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
