/*
 * Runs tasks on a pool of threads and, on top of that, makes text in parallel while keeping its
 * order. Tasks wait in three queues, taken urgent first, then ahead, then background; a thread
 * that waits for a result runs queued tasks meanwhile. The queues and counters are shared under
 * one mutex, while each task reports its end through an atomic flag. Text pieces are queued in the
 * order of the calls, filled by tasks in any order, and handed to the file only from the front.
 */
#include "output/workers.h"

#include <new>

namespace {
void RunTask(Workers& workers, WorkerTask& task)
{
    try {
        task.run();
    } catch (const std::bad_alloc&) {
        // An exception leaving a pool thread would end the program, so only this flag is kept;
        // ThrowIfTaskFailed turns it back into an exception.
        workers.outOfMemory = true; // the waiting conversion throws it again
    }
    // Set before the mutex is taken. WaitFor tests the flag under the mutex and gives the mutex up
    // only by going to sleep, so the notify below cannot fall between its test and its sleep. The
    // flag is not touched after this, as its owner may destroy it once it reads true.
    task.done->store(true);
    task.run = nullptr; // what it captured goes now, on this thread
    const std::lock_guard lock(workers.mutex);
    --workers.outstanding;
    if (workers.waiting > 0) workers.finished.notify_all();
}

void WorkLoop(Workers& workers)
{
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
        // Stopping alone does not end the thread: tasks still queued are run first.
        if (queue.empty()) return; // stopping, and nothing is left
        WorkerTask task = std::move(queue.front());
        queue.pop_front();
        // Released while the task runs, so that other threads can take tasks and the task can
        // queue more itself.
        lock.unlock();
        RunTask(workers, task);
        lock.lock();
    }
}

void Queue(Workers& workers, std::function<void()> task, std::atomic<bool>& done,
           std::deque<WorkerTask>& queue)
{
    // Cleared before the task can be seen by a worker; later it could wipe out the task's own
    // true.
    done.store(false);
    if (!HasWorkers(workers)) {
        WorkerTask inline_{std::move(task), &done};
        {
            const std::lock_guard lock(workers.mutex);
            // RunTask takes one off outstanding in every case, so a task run in place is counted
            // too.
            ++workers.outstanding;
        }
        RunTask(workers, inline_);
        return;
    }
    const std::lock_guard lock(workers.mutex);
    queue.push_back(WorkerTask{std::move(task), &done});
    ++workers.outstanding;
    // With no thread idle there is nobody to wake: a busy worker looks at the queues again before
    // it sleeps.
    if (workers.idle > 0) workers.wake.notify_one();
}
} // namespace

void StartWorkers(Workers& workers, int threads)
{
    // Counts from 1 because the calling thread is one of the threads: 4 starts three more, 1
    // starts none.
    for (int k = 1; k < threads; ++k) workers.threads.emplace_back(WorkLoop, std::ref(workers));
    if (threads > 1) StartFileWriter(workers.writer);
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
    StopFileWriter(workers.writer);
}

void RunUrgent(Workers& workers, std::function<void()> task, std::atomic<bool>& done)
{
    Queue(workers, std::move(task), done, workers.urgent);
}

void RunAhead(Workers& workers, std::function<void()> task, std::atomic<bool>& done)
{
    Queue(workers, std::move(task), done, workers.ahead);
}

void RunBackground(Workers& workers, std::function<void()> task, std::atomic<bool>& done)
{
    Queue(workers, std::move(task), done, workers.background);
}

// Returns once done is set, running queued tasks until then. Urgent tasks are always taken;
// helping admits one further queue, and only when the urgent one is empty.
void WaitFor(Workers& workers, const std::atomic<bool>& done, Helping helping)
{
    std::unique_lock lock(workers.mutex);
    while (!done.load()) {
        std::deque<WorkerTask>* queue = &workers.urgent;
        if (queue->empty() && helping == Helping::AlsoAhead) queue = &workers.ahead;
        if (queue->empty() && helping == Helping::AlsoBackground) queue = &workers.background;
        if (queue->empty()) {
            ++workers.waiting;
            // Any finished task may wake this, so the loop tests done and the queues again each
            // time.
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
    // Sized once and never grown, since the queued tasks hold references to the flags.
    std::vector<std::atomic<bool>> done(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        RunUrgent(
            workers, [&task, i] { task(i); }, done[static_cast<std::size_t>(i)]);
    // Every task is waited for before anything is thrown, because they all refer to task and done
    // in this frame.
    for (const std::atomic<bool>& one : done) WaitFor(workers, one);
    ThrowIfTaskFailed(workers);
}

namespace {
// Pieces held at most per thread before the oldest is waited for.
constexpr std::size_t PiecesPerThread = 4;

std::unique_ptr<TextPiece> NewPiece(OrderedText& text)
{
    if (text.spare.empty()) return std::make_unique<TextPiece>();
    std::unique_ptr<TextPiece> piece = std::move(text.spare.back());
    text.spare.pop_back();
    // A spare piece still holds its earlier text and a done flag that is true; both are reset
    // before reuse.
    piece->text.clear();
    piece->done.store(false);
    return piece;
}

// Hands the done pieces at the front to the file; with wait, first waits for the front one.
void HandOver(OrderedText& text, bool wait)
{
    while (!text.pieces.empty()) {
        TextPiece& front = *text.pieces.front();
        if (wait) {
            WaitFor(*text.workers, front.done, Helping::AlsoBackground);
            // A task that ran out of memory sets done as well, so the wait alone does not show
            // that the piece is complete.
            if (text.workers->outOfMemory.load()) {
                AbandonText(text);
                ThrowIfTaskFailed(*text.workers);
            }
        }
        if (!front.done.load()) return;
        // Only the front piece is waited for. After it, pieces already done follow until the first
        // unfinished one: of done, done, unfinished, two go out and the third stays.
        wait = false;
        AppendOutputText(*text.out, front.text);
        text.spare.push_back(std::move(text.pieces.front()));
        text.pieces.pop_front();
    }
}
} // namespace

void AppendText(OrderedText& text, std::string_view literal)
{
    // Text may go straight to the file only when no piece is held; otherwise it would overtake
    // them, so it queues behind them as a piece already done.
    if (text.pieces.empty()) {
        text.out->pending += literal;
        FlushIfFull(*text.out);
        return;
    }
    std::unique_ptr<TextPiece> piece = NewPiece(text);
    piece->text.assign(literal);
    piece->done.store(true);
    text.pieces.push_back(std::move(piece));
    HandOver(text, false);
}

void AppendRanges(OrderedText& text, std::int64_t count,
                  const std::function<void(std::int64_t, std::int64_t, std::string&)>& make)
{
    // Bounds the memory held: with three pool threads the window is 4 * (3 + 1) = 16, and a 17th
    // piece makes the caller wait for the oldest.
    const std::size_t window = PiecesPerThread * (text.workers->threads.size() + 1);
    for (std::int64_t begin = 0; begin < count; begin += ItemsPerPiece) {
        const std::int64_t end = begin + ItemsPerPiece < count ? begin + ItemsPerPiece : count;
        if (!HasWorkers(*text.workers) && text.pieces.empty()) {
            // one thread: straight into the file's text, as it always was
            make(begin, end, text.out->pending);
            FlushIfFull(*text.out);
            continue;
        }
        std::unique_ptr<TextPiece> piece = NewPiece(text);
        // Stays valid when the unique_ptr moves into the queue, as the piece itself does not move.
        TextPiece* target = piece.get();
        text.pieces.push_back(std::move(piece));
        RunUrgent(
            *text.workers, [make, begin, end, target] { make(begin, end, target->text); }, target->done);
        HandOver(text, false);
        while (text.pieces.size() > window) HandOver(text, true);
    }
}

void AppendTask(OrderedText& text, std::function<void(std::string&)> make, bool background)
{
    if (!HasWorkers(*text.workers) && text.pieces.empty()) {
        make(text.out->pending);
        FlushIfFull(*text.out);
        return;
    }
    std::unique_ptr<TextPiece> piece = NewPiece(text);
    TextPiece* target = piece.get();
    // Queued before its task starts, so its place in the file is that of the call, whenever the
    // task ends.
    text.pieces.push_back(std::move(piece));
    auto task = [make = std::move(make), target] { make(target->text); };
    if (background) {
        RunBackground(*text.workers, std::move(task), target->done);
    } else {
        RunUrgent(*text.workers, std::move(task), target->done);
    }
    HandOver(text, false);
}

void LimitHeldPieces(OrderedText& text, std::size_t most)
{
    while (text.pieces.size() > most) HandOver(text, true);
}

void MakeTextHere(std::string& out, const std::function<void(OrderedText&)>& append)
{
    OutputFile sink;
    sink.inMemory = true;
    // What out already holds moves in first, so the new text follows it; the swap at the end gives
    // both back.
    sink.pending.swap(out);
    Workers none;
    OrderedText text(sink, none);
    append(text);
    FinishText(text);
    out.swap(sink.pending);
}

void FinishText(OrderedText& text)
{
    while (!text.pieces.empty()) HandOver(text, true);
}

void AbandonText(OrderedText& text)
{
    // The unwritten pieces are dropped, but their tasks write through plain pointers into them, so
    // each must have ended before the pieces are freed.
    for (const std::unique_ptr<TextPiece>& piece : text.pieces)
        WaitFor(*text.workers, piece->done, Helping::AlsoBackground);
    text.pieces.clear();
}
