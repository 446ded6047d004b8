#pragma once
// Buffered output files, written through a temporary file beside the target and renamed over it
// when complete. The workers hand finished text to them too (ordered_text.h).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Output streams are unbuffered, so each flush is one write call of about this size: large
// enough that the calls cost nothing against the formatting (four per MiB of output), small
// enough that the text being appended stays in the processor's cache until it is written.
constexpr std::size_t FlushThreshold = 256 * 1024;
// Each write call hands the kernel at most this much, ending on a multiple of WriteAlignment in
// the file (but the last). The kernel sizes the pages of its cache by the call: calls of several
// MiB get pages of up to 2 MiB, which on a machine that hands idle memory back to its host come
// from memory it must first fetch back, and a conversion that follows a pause then spent most of
// its time in the writes. Calls of 1 MiB show no such cost, and the one writer of a file, which a
// run on every core waits for, spends less per byte than with 256 KiB.
constexpr std::size_t MostPerWrite = 1024 * 1024;
constexpr std::size_t WriteAlignment = 64 * 1024;

struct OutputFile {
    std::FILE* file = nullptr;
    std::string path;
    std::string tempPath; // where the text goes until it is complete and renamed to path
    std::string pending;  // text not yet handed to fwrite
    bool writeFailed = false;
    std::int64_t written = 0;  // bytes in the file
    std::int64_t reserved = 0; // disk space reserved for it so far (from its start)
    bool reserving = true;     // false once the file system refused a reservation
    bool inMemory = false;     // no file: the text stays in pending
    // with inMemory: given pending once it is full, and may hand it on (leaving it empty)
    std::function<void(std::string&)> spill;
};

// Starts writing path (through a new file beside it); false, with nothing reported, when it
// cannot be created: the folder takes no new file, or path is a folder or a read-only file.
// SIGINT, SIGTERM and SIGHUP (unless ignored) then remove the new files not yet in place before
// the process ends as the signal ends it; the files in place stay as they were.
bool OpenOutput(OutputFile& out, const std::string& path);
// Hands the pending text to the file once it has grown past FlushThreshold.
void FlushIfFull(OutputFile& out);
// Appends text to the output; a large text may be handed over whole (text is left empty).
void AppendOutputText(OutputFile& out, std::string& text);
// Writes what is pending, closes the file and puts it in place of path; on any failure prints the
// "Can't write" line, leaves no file at path and returns false. Safe to call on a file that was
// never opened (returns true, prints nothing).
bool CloseOutput(OutputFile& out);
// Drops an output without a word: the text written so far, and any earlier file at path.
void DiscardOutput(OutputFile& out);
