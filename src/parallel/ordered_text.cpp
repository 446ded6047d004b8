#include "parallel/ordered_text.h"

#include <new>
#include <thread>

namespace {
// Pieces held at most per thread before the oldest is waited for.
constexpr std::size_t PiecesPerThread = 4;

// How much text a new piece is to hold: a literal, the text of ItemsPerPiece items, or a task's
// text that may be a whole object's.
enum class PieceSize : std::uint8_t { Literal, Range, Task };

// Pieces are taken from spare by the converting thread alone; a worker only puts them back. A
// literal takes the spare piece with the least storage, a task the one with the most: the large
// buffers keep going to the large texts, which then seldom grow (each growth copies the text and
// touches memory the system has to provide afresh).
TextPiece* NewPiece(OrderedText& text, PieceSize size)
{
    std::unique_ptr<TextPiece> piece;
    {
        const std::lock_guard lock(text.listMutex);
        if (!text.spare.empty()) {
            std::size_t chosen = text.spare.size() - 1;
            if (size != PieceSize::Range) {
                for (std::size_t k = 0; k + 1 < text.spare.size(); ++k) {
                    const std::size_t capacity = text.spare[k]->text.capacity();
                    const std::size_t best = text.spare[chosen]->text.capacity();
                    if (size == PieceSize::Literal ? capacity < best : capacity > best) chosen = k;
                }
            }
            piece = std::move(text.spare[chosen]);
            text.spare[chosen] = std::move(text.spare.back());
            text.spare.pop_back();
        }
    }
    if (piece) {
        piece->text.clear();
        piece->done.store(false);
    } else {
        piece = std::make_unique<TextPiece>();
        // room in spare for every piece there is, so that a worker putting one back never
        // allocates (and never lets a piece go that this thread may still look at)
        const std::lock_guard lock(text.listMutex);
        if (++text.pieceCount > text.spare.capacity()) text.spare.reserve(2 * text.pieceCount);
    }
    TextPiece* added = piece.get();
    const std::lock_guard lock(text.listMutex);
    text.pieces.push_back(std::move(piece));
    return added;
}

std::size_t HeldPieces(OrderedText& text)
{
    const std::lock_guard lock(text.listMutex);
    return text.pieces.size();
}

// The front piece, when it is done; taken off the list.
std::unique_ptr<TextPiece> TakeDoneFront(OrderedText& text)
{
    const std::lock_guard lock(text.listMutex);
    if (text.pieces.empty() || !text.pieces.front()->done.load()) return nullptr;
    std::unique_ptr<TextPiece> piece = std::move(text.pieces.front());
    text.pieces.pop_front();
    text.taken.notify_all();
    return piece;
}

// With writeMutex held: the done pieces at the front go to the file, in order.
// Memory that runs out as the file's text grows fails the conversion (FinishText throws), but
// the piece goes back all the same: the converting thread may still be looking at it.
void WriteDonePieces(OrderedText& text)
{
    while (std::unique_ptr<TextPiece> piece = TakeDoneFront(text)) {
        try {
            AppendOutputText(*text.out, piece->text);
        } catch (const std::bad_alloc&) {
            text.workers->outOfMemory = true;
        }
        const std::lock_guard lock(text.listMutex);
        text.spare.push_back(std::move(piece));
    }
}

// Writes what is done at the front, unless another thread is at it: that one looks again
// before it stops, so a piece finished meanwhile is never left waiting.
void TryHandOver(OrderedText& text)
{
    text.recheck.store(true);
    for (;;) {
        std::unique_lock lock(text.writeMutex, std::try_to_lock);
        if (!lock.owns_lock()) return;
        while (text.recheck.exchange(false)) WriteDonePieces(text);
        lock.unlock();
        if (!text.recheck.load()) return;
    }
}

// Waits for the front piece (making pieces meanwhile), then writes what is done.
void HandOverFront(OrderedText& text)
{
    TextPiece* front = nullptr;
    {
        const std::lock_guard lock(text.listMutex);
        if (text.pieces.empty()) return;
        front = text.pieces.front().get(); // stays alive: only this thread reuses pieces
    }
    WaitFor(*text.workers, front->done, Helping::AlsoBackground);
    if (text.workers->outOfMemory.load()) {
        AbandonText(text);
        ThrowIfTaskFailed(*text.workers);
    }
    // The thread writing now (if any) takes this piece too before it stops, one piece at a time:
    // waiting for it to be taken, rather than for all that thread writes, keeps this thread from
    // standing still while a long run of pieces goes to the file.
    TryHandOver(text);
    std::unique_lock lock(text.listMutex);
    text.taken.wait(lock, [&] { return text.pieces.empty() || text.pieces.front().get() != front; });
}

bool IsFront(OrderedText& text, const TextPiece& piece)
{
    const std::lock_guard lock(text.listMutex);
    return !text.pieces.empty() && text.pieces.front().get() == &piece;
}

// The body of the task that makes one piece: the thread that finishes the front piece writes it
// while its text is still in that processor's cache.
void MakePiece(OrderedText& text, TextPiece& piece, const std::function<void(PieceText&)>& make)
{
    try {
        PieceText made{piece.text, &text, &piece, nullptr};
        make(made);
    } catch (const std::bad_alloc&) {
        text.workers->outOfMemory = true; // the conversion throws it again
    }
    // once the piece is done its owner may finish the text and let it go: it waits until this
    // thread has left the hand-over (handing), the last it touches of the text. Writing the done
    // pieces grows the file's text and may run out of memory too: the hand-over ends all the
    // same, or the owner would wait for it for ever.
    text.handing.fetch_add(1);
    piece.done.store(true);
    try {
        TryHandOver(text);
    } catch (const std::bad_alloc&) {
        text.workers->outOfMemory = true;
    }
    text.handing.fetch_sub(1);
}

// Waits until no worker is still handing over a piece it finished.
void WaitForHandOvers(OrderedText& text)
{
    while (text.handing.load() != 0) std::this_thread::yield();
}
} // namespace

void AppendText(OrderedText& text, std::string_view literal)
{
    if (!HasWorkers(*text.workers)) {
        text.out->pending += literal;
        FlushIfFull(*text.out);
        return;
    }
    TextPiece* piece = NewPiece(text, PieceSize::Literal);
    piece->text.assign(literal);
    piece->done.store(true);
    TryHandOver(text);
}

void AppendRanges(OrderedText& text, std::int64_t count,
                  const std::function<void(std::int64_t, std::int64_t, std::string&)>& make)
{
    const std::size_t window = PiecesPerThread * (text.workers->threads.size() + 1);
    for (std::int64_t begin = 0; begin < count; begin += ItemsPerPiece) {
        const std::int64_t end = begin + ItemsPerPiece < count ? begin + ItemsPerPiece : count;
        if (!HasWorkers(*text.workers)) {
            // one thread: straight into the file's text, as it always was
            make(begin, end, text.out->pending);
            FlushIfFull(*text.out);
            continue;
        }
        TextPiece* target = NewPiece(text, PieceSize::Range);
        OrderedText* shared = &text;
        RunUrgent(*text.workers, [make, begin, end, target, shared] {
            MakePiece(*shared, *target, [&](PieceText& out) { make(begin, end, out.text); });
        });
        while (HeldPieces(text) > window) HandOverFront(text);
    }
}

void WriteIfFront(PieceText& piece)
{
    if (piece.direct != nullptr) {
        FlushIfFull(*piece.direct);
        return;
    }
    if (piece.shared == nullptr || piece.text.empty() || !IsFront(*piece.shared, *piece.piece)) return;
    // the front stays the front until it is done; the thread writing the piece before it (taken
    // off the list already) finishes first
    const std::lock_guard lock(piece.shared->writeMutex);
    AppendOutputText(*piece.shared->out, piece.text);
    piece.text.clear();
}

void AppendTask(OrderedText& text, std::function<void(PieceText&)> make, bool background)
{
    if (!HasWorkers(*text.workers)) {
        PieceText here{text.out->pending, nullptr, nullptr, text.out};
        make(here);
        FlushIfFull(*text.out);
        return;
    }
    TextPiece* target = NewPiece(text, PieceSize::Task);
    OrderedText* shared = &text;
    auto task = [make = std::move(make), target, shared] { MakePiece(*shared, *target, make); };
    if (background) {
        RunBackground(*text.workers, std::move(task));
    } else {
        RunUrgent(*text.workers, std::move(task));
    }
}

void LimitHeldPieces(OrderedText& text, std::size_t most)
{
    while (HeldPieces(text) > most) HandOverFront(text);
}

void MakeTextHere(PieceText& piece, const std::function<void(OrderedText&)>& append)
{
    OutputFile sink;
    sink.inMemory = true;
    sink.pending.swap(piece.text);
    sink.spill = [&piece](std::string& pending) {
        pending.swap(piece.text);
        WriteIfFront(piece);
        pending.swap(piece.text);
    };
    Workers none;
    OrderedText text(sink, none);
    append(text);
    FinishText(text);
    piece.text.swap(sink.pending);
}

void FinishText(OrderedText& text)
{
    while (HeldPieces(text) > 0) HandOverFront(text);
    WaitForHandOvers(text);
    {
        const std::lock_guard lock(text.writeMutex); // the last hand-over has ended
    }
    ThrowIfTaskFailed(*text.workers); // a piece that could not go to the file
}

void AbandonText(OrderedText& text)
{
    for (;;) {
        TextPiece* unfinished = nullptr;
        {
            const std::lock_guard lock(text.listMutex);
            for (const std::unique_ptr<TextPiece>& piece : text.pieces) {
                if (!piece->done.load()) {
                    unfinished = piece.get();
                    break;
                }
            }
        }
        if (unfinished == nullptr) break;
        WaitFor(*text.workers, unfinished->done, Helping::AlsoBackground);
    }
    WaitForHandOvers(text);
    const std::lock_guard writing(text.writeMutex);
    const std::lock_guard lock(text.listMutex);
    text.pieces.clear();
}
