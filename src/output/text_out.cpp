#include "output/text_out.h"

#include <charconv>

bool OpenOutput(OutputFile& out, const std::string& path)
{
    out.path = path;
    out.pending.clear();
    out.writeFailed = false;
    out.file = std::fopen(path.c_str(), "w");
    if (out.file == nullptr) return false;
    // We buffer ourselves; an unbuffered stream reports a full disk at the fwrite that meets it.
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    out.pending.reserve(FlushThreshold + 4096);
    return true;
}

namespace {
void WritePending(OutputFile& out)
{
    if (!out.writeFailed && !out.pending.empty()) {
        const std::size_t written = std::fwrite(out.pending.data(), 1, out.pending.size(), out.file);
        if (written != out.pending.size()) out.writeFailed = true;
    }
    out.pending.clear();
}
} // namespace

void FlushIfFull(OutputFile& out)
{
    if (out.pending.size() >= FlushThreshold) WritePending(out);
}

bool CloseOutput(OutputFile& out)
{
    if (out.file == nullptr) return true;
    WritePending(out);
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    std::string().swap(out.pending);
    if (!closed || out.writeFailed) {
        std::printf("Sorry... Can't write to '%s'\n", out.path.c_str());
        return false;
    }
    return true;
}

void AppendFixed(std::string& out, double value, int width, int precision)
{
    char digits[400]; // any finite double fits in fixed notation with up to 60 decimals
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    const auto length = static_cast<int>(result.ptr - digits);
    const bool left = width < 0;
    const int field = left ? -width : width;
    if (!left && length < field) out.append(static_cast<std::size_t>(field - length), ' ');
    out.append(digits, result.ptr);
    if (left && length < field) out.append(static_cast<std::size_t>(field - length), ' ');
}

void AppendInt(std::string& out, std::int64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendVector8_5(std::string& out, double x, double y, double z)
{
    out.push_back('<');
    AppendFixed(out, x, 8, 5);
    out.append(", ");
    AppendFixed(out, y, 8, 5);
    out.append(", ");
    AppendFixed(out, z, 8, 5);
    out.push_back('>');
}
