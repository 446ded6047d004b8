#pragma once
// Text for one output that the workers make in pieces, which go out to the file in file order.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "parallel/output_file.h"
#include "parallel/workers.h"

// Text for one output made in pieces: literal text, and ranges of items whose text the workers
// make side by side. Pieces go to the file in the order they were added, each as soon as it and
// every piece before it is done; at most a few per thread are held at once. The thread that
// finishes the front piece writes it (and the done pieces behind it), while its text is still in
// that processor's cache: writing from one thread of its own would fetch every byte from the
// others' caches.
struct TextPiece {
    std::string text;
    std::atomic<bool> done{false};
};
struct OrderedText {
    OrderedText(OutputFile& file, Workers& pool) : out(&file), workers(&pool) {}
    OutputFile* out; // with workers, written by whoever holds writeMutex, until FinishText
    Workers* workers;
    std::mutex listMutex;             // guards pieces and spare
    std::mutex writeMutex;            // held by the thread writing pieces to out
    std::atomic<bool> recheck{false}; // a piece became done: look at the front again
    std::atomic<int> handing{0};      // workers that marked a piece done and have not left its hand-over
    std::condition_variable taken;    // the front piece was taken off the list
    std::deque<std::unique_ptr<TextPiece>> pieces; // added, not yet written
    std::vector<std::unique_ptr<TextPiece>> spare; // pieces done with, their storage kept
    std::size_t pieceCount = 0;                    // pieces made: spare has room for all
};
// Items of a range whose text one piece holds: large enough that a task is worth handing over,
// small enough that a few pieces per thread stay in the processor's cache.
constexpr std::int64_t ItemsPerPiece = 1024;

// Appends text after every piece added before.
void AppendText(OrderedText& text, std::string_view literal);
// Appends the text of items [0, count), made by make(begin, end, piece) for consecutive ranges
// of ItemsPerPiece items; make appends to piece and may run on any thread.
void AppendRanges(OrderedText& text, std::int64_t count,
                  const std::function<void(std::int64_t, std::int64_t, std::string&)>& make);
// The text of one piece as its task makes it. Once every piece before it has been written, what
// is made so far can go to the file at once (WriteIfFront), so that a large piece is never held whole
// and goes out while it is still in the cache of the processor that made it.
struct PieceText {
    std::string& text;
    OrderedText* shared = nullptr; // the text it belongs to, when the piece is shared with others
    TextPiece* piece = nullptr;
    OutputFile* direct = nullptr; // with one thread: text is this file's own pending text
};
// Writes piece.text to the file (leaving it empty) when every piece before it has been written;
// otherwise leaves it as it is.
void WriteIfFront(PieceText& piece);
// Appends one piece made by make(piece) on a worker: for text that one task must make whole.
void AppendTask(OrderedText& text, std::function<void(PieceText&)> make, bool background = false);
// Waits (making pieces meanwhile) until at most most pieces are still held.
void LimitHeldPieces(OrderedText& text, std::size_t most);
// Text that append adds to an OrderedText, made on this thread alone and added to piece (spilled
// as it grows): for a task that makes a whole object's text.
void MakeTextHere(PieceText& piece, const std::function<void(OrderedText&)>& append);
// Hands every piece to the file, waiting for those still being made.
void FinishText(OrderedText& text);
// Waits for the pieces still being made and drops them all, never throwing: for a writer that is
// left by an exception, whose pieces refer to its records.
void AbandonText(OrderedText& text);
// Waits for one task when the function that handed it over is left early.
struct TaskGuard {
    Workers& workers;
    const std::atomic<bool>& done;
    ~TaskGuard() { WaitFor(workers, done); }
};
// Abandons the text's pieces when the writer that made them is left early.
struct TextGuard {
    OrderedText& text;
    ~TextGuard() { AbandonText(text); }
};
