// The floor the converter is measured against: read an OBJ file, parse v, vn and f with
// std::from_chars, and write only the smooth triangles' text, every number through the exact
// fixed-point formatter. No names, materials, edges, checks or other files.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "output/text_out.h"

namespace {
struct Vec {
    double x, y, z;
};

// Skips spaces before each number and returns where the last parse stopped. A number that is
// missing leaves its slot as the caller set it, because from_chars writes nothing when it fails:
// "v 1 2" gives 1, 2, 0.
const char* ParseNumbers(const char* at, const char* end, double* values, int count)
{
    for (int k = 0; k < count; ++k) {
        while (at < end && *at == ' ') ++at;
        at = std::from_chars(at, end, values[k]).ptr;
    }
    return at;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    std::FILE* in = std::fopen(argv[1], "r");
    std::FILE* out = std::fopen(argv[2], "w");
    if (in == nullptr || out == nullptr) return 1;
    std::string text;
    std::vector<char> block(1 << 20);
    // The whole file goes into one string, so that a line never straddles two blocks when it is
    // parsed.
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), in)) > 0;)
        text.append(block.data(), got);
    std::vector<Vec> vertices, normals;
    std::string pending;
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
        // A last line without a line feed ends at the end of the text.
        if (lineEnd == nullptr) lineEnd = end;
        double v[3] = {0, 0, 0};
        if (at[0] == 'v' && at[1] == ' ') {
            ParseNumbers(at + 2, lineEnd, v, 3);
            vertices.push_back({v[0], v[1], v[2]});
        } else if (at[0] == 'v' && at[1] == 'n') {
            ParseNumbers(at + 3, lineEnd, v, 3);
            normals.push_back({v[0], v[1], v[2]});
        } else if (at[0] == 'f' && at[1] == ' ') {
            long index[9];
            const char* p = at + 2;
            // Expects a triangle with v/vt/vn in full at each corner: "f 1/2/3 4/5/6 7/8/9" puts
            // the vertices 1, 4, 7 in index[0], [3], [6] and the normals 3, 6, 9 in index[2], [5],
            // [8].
            for (int k = 0; k < 9; ++k) {
                while (p < lineEnd && (*p == ' ' || *p == '/')) ++p;
                p = std::from_chars(p, lineEnd, index[k]).ptr;
            }
            pending += "    smooth_triangle { ";
            for (int k = 0; k < 3; ++k) {
                if (k > 0) pending += ", ";
                // OBJ counts records from 1. One pass suffices only when a face follows the
                // records it names.
                const Vec& p3 = vertices[std::size_t(index[3 * k] - 1)];
                const Vec& n3 = normals[std::size_t(index[3 * k + 2] - 1)];
                char vector[VectorBufferSize];
                pending.append(vector, FormatVector8_5(vector, p3.x, p3.y, p3.z));
                pending += ", ";
                pending.append(vector, FormatVector8_5(vector, n3.x, n3.y, n3.z));
            }
            pending += " }\n";
            // Text is written in pieces of a little over 256 KiB; the rest goes out after the
            // loop.
            if (pending.size() > (1 << 18)) {
                std::fwrite(pending.data(), 1, pending.size(), out);
                pending.clear();
            }
        }
        at = lineEnd + 1;
    }
    std::fwrite(pending.data(), 1, pending.size(), out);
    std::fclose(out);
    return 0;
}
