// Writes a large OBJ + MTL pair for the benchmark: objects of a 100 x 100 grid each (10 000 v, vt
// and vn records, 19 602 triangles), about 2 MB of OBJ text per object.
//   generate usual SIZE_MB OUT.obj [SIDE]   every object's faces use its own records (objects of a
//                                    SIDE x SIDE grid, 100 unless given)
//   generate borrow SIZE_MB OUT.obj  half of every later object's faces use the records of the
//                                    object before it
//   generate single SIZE_MB OUT.obj  one object as large as all those objects together
//   generate bare SIZE_MB OUT.obj    the usual layout without normals (what -sm works on)
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
constexpr int GridSide = 100;
constexpr double ObjectMegabytes = 2.06; // OBJ text of one 100 x 100 object

void AppendNumber(std::string& out, double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    out.append(text, result.ptr);
}

void AppendIndex(std::string& out, long index, bool normals)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, index);
    out.append(text, result.ptr);
    out += '/';
    out.append(text, result.ptr);
    if (!normals) return;
    out += '/';
    out.append(text, result.ptr);
}

void AppendObject(std::string& out, int object, bool borrow, int side, bool normals)
{
    const int gridRecords = side * side;
    for (int i = 0; i < gridRecords; ++i) { // a wavy sheet, offset per object
        const double x = (i % side) * 0.01 + object * 1.1, z = (i / side) * 0.01;
        out += "v ";
        AppendNumber(out, x);
        out += ' ';
        AppendNumber(out, 0.05 * std::sin(x * 7.0) * std::cos(z * 5.0));
        out += ' ';
        AppendNumber(out, z);
        out += '\n';
    }
    for (int i = 0; i < gridRecords; ++i) {
        out += "vt ";
        AppendNumber(out, (i % side) / double(side - 1));
        out += ' ';
        AppendNumber(out, (i / side) / double(side - 1));
        out += '\n';
    }
    for (int i = 0; normals && i < gridRecords; ++i) {
        const double a = i * 0.001;
        out += "vn ";
        AppendNumber(out, 0.1 * std::sin(a));
        out += ' ';
        AppendNumber(out, 0.99);
        out += ' ';
        AppendNumber(out, 0.1 * std::cos(a));
        out += '\n';
    }
    out += "g part" + std::to_string(object) + "\nusemtl mat" + std::to_string(object % 3) + "\n";
    for (int row = 0; row + 1 < side; ++row) {
        const bool earlier = borrow && object > 0 && row % 2 == 1;
        const long base = long(object - (earlier ? 1 : 0)) * gridRecords + 1;
        for (int col = 0; col + 1 < side; ++col) {
            const long a = base + row * side + col, b = a + 1, c = a + side, d = c + 1;
            const long triangles[2][3] = {{a, b, d}, {a, d, c}};
            for (const auto& tri : triangles) {
                out += 'f';
                for (const long corner : tri) {
                    out += ' ';
                    AppendIndex(out, corner, normals);
                }
                out += '\n';
            }
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    const std::string layout = argc == 4 || argc == 5 ? argv[1] : "";
    const int side = argc == 5 ? std::atoi(argv[4]) : GridSide;
    if ((layout != "usual" && layout != "borrow" && layout != "single" && layout != "bare") || side < 2 ||
        (argc == 5 && layout != "usual")) {
        std::fprintf(stderr, "usage: generate usual|borrow|single|bare SIZE_MB OUT.obj [SIDE, usual only]\n");
        return 2;
    }
    const bool borrow = layout == "borrow";
    const double megabytes = std::atof(argv[2]);
    std::string path = argv[3];
    std::FILE* obj = std::fopen(path.c_str(), "w");
    const std::string stem = path.substr(0, path.size() - 4);
    const std::string mtlName = stem.substr(stem.find_last_of('/') + 1) + ".mtl";
    std::FILE* mtl = std::fopen((stem + ".mtl").c_str(), "w");
    if (obj == nullptr || mtl == nullptr) return 1;
    for (int m = 0; m < 3; ++m)
        std::fprintf(
            mtl, "newmtl mat%d\nNs 20\nKa 0.1 0.1 0.1\nKd 0.%d 0.5 0.5\nKs 0.2 0.2 0.2\nmap_Kd tex%d.png\n\n",
            m, m + 3, m);
    std::fclose(mtl);
    std::string out = "# benchmark model\nmtllib " + mtlName + "\n";
    double written = 0;
    if (layout == "single") { // the side that gives as many records as the objects of the usual layout
        const int singleSide =
            static_cast<int>(std::lround(GridSide * std::sqrt(std::ceil(megabytes / ObjectMegabytes))));
        AppendObject(out, 0, false, singleSide, true);
        std::fwrite(out.data(), 1, out.size(), obj);
        std::fclose(obj);
        return 0;
    }
    for (int object = 0; written < megabytes * 1e6; ++object) {
        AppendObject(out, object, borrow, side, layout != "bare");
        written += double(out.size());
        std::fwrite(out.data(), 1, out.size(), obj);
        out.clear();
    }
    std::fclose(obj);
    return 0;
}
