#pragma once
// The threads of one conversion. With one thread (-j 1) there are no workers: every task runs at
// once where it is handed over, so the same code writes the same bytes whatever the number of
// threads.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct WorkerTask {
    std::function<void()> run;
    std::atomic<bool>* done = nullptr; // when given, set once run has returned (or failed)
};

// How one sleeping worker is woken: each has its own, so that a wake-up always reaches the worker
// it was meant for (one condition variable for all would let two wake-ups meet one sleeper, and
// the count of workers on their way would be wrong for good).
struct WorkerSlot {
    std::condition_variable wake;
    bool woken = false;
};

struct Workers {
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<WorkerSlot>> slots; // one per worker, alive until the pool ends
    std::mutex mutex;
    std::condition_variable finished;    // a task has ended
    std::deque<WorkerTask> urgent;       // what the conversion waits for: taken first
    std::deque<WorkerTask> ahead;        // reading ahead
    std::deque<WorkerTask> background;   // whole objects' text, taken last
    std::int64_t outstanding = 0;        // tasks queued or running
    std::atomic<std::int64_t> queued{0}; // tasks in the three queues (changed under the mutex)
    std::vector<WorkerSlot*> sleeping;   // workers asleep until they are woken
    int spinning = 0;                    // workers looking for a task a while before they sleep
    int wakingUp = 0;                    // workers woken that have not yet looked for a task
    int waiting = 0;                     // threads asleep until a task ends
    bool stopping = false;
    std::atomic<bool> outOfMemory{false}; // a task ran out of memory
};

// Starts threads - 1 workers (the thread that converts is the last one); none for threads <= 1.
void StartWorkers(Workers& workers, int threads);
// Lets every queued task finish, then ends the workers.
void StopWorkers(Workers& workers);
inline bool HasWorkers(const Workers& workers)
{
    return !workers.threads.empty();
}
// Hands a task to the workers (or runs it at once when there are none); *done becomes true when
// it has run. Urgent tasks are taken before tasks queued ahead.
void RunUrgent(Workers& workers, std::function<void()> task, std::atomic<bool>& done);
void RunAhead(Workers& workers, std::function<void()> task, std::atomic<bool>& done);
// The same for a task that tells its end itself.
void RunUrgent(Workers& workers, std::function<void()> task);
// A long task that nothing waits for soon, which tells its end itself: taken after the others.
void RunBackground(Workers& workers, std::function<void()> task);
// Which queued tasks a waiting thread runs meanwhile: urgent ones, then those queued ahead, or
// then those in the background.
enum class Helping : std::uint8_t { Urgent, AlsoAhead, AlsoBackground };
// Waits until done is true, running queued tasks meanwhile.
void WaitFor(Workers& workers, const std::atomic<bool>& done, Helping helping = Helping::Urgent);
// Throws std::bad_alloc in the converting thread when a task ran out of memory.
void ThrowIfTaskFailed(Workers& workers);
// Waits until no task is queued or running, whatever became of them; never throws.
void WaitUntilIdle(Workers& workers);
// Runs task(i) for every i below count on the workers and waits for them all (then throws what
// ThrowIfTaskFailed throws).
void RunAll(Workers& workers, std::int64_t count, const std::function<void(std::int64_t)>& task);

// The workers' share of a conversion, owned by its thread: started and stopped with it.
struct WorkerPool {
    Workers workers;
    explicit WorkerPool(int threads) { StartWorkers(workers, threads); }
    ~WorkerPool() { StopWorkers(workers); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
};
