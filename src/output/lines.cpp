/*
 * Writes an object's line and point elements as POV-Ray cylinders and spheres, and the radius they
 * share. Segments and points are first sorted into groups by material, so that a group of several
 * items names its texture just once. The declaration's frame is appended at once, while the items
 * go through AppendRanges as callbacks that each format a range of a group. Those callbacks read
 * the corners and vertices by reference, so both must stay alive until the text has been made.
 */
#include "output/lines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "output/text_out.h"

namespace {
// Items (segments or points) of each material, in the order of the materials' first use; each
// item is the place of its (first) corner in LineElements::corners.
struct Groups {
    // Parallel to items: material[g] is the material of all of items[g], and AddItem grows both
    // together.
    std::vector<std::int32_t> material;
    std::vector<std::vector<std::uint32_t>> items;
};
void AddItem(Groups& groups, std::int32_t material, std::uint32_t item)
{
    // most files have one material, or a few in long runs: the last group is the likely one
    std::size_t group = groups.material.size();
    if (group > 0 && groups.material.back() == material) {
        --group;
    } else {
        // When the material is not found this is the size of the list, which is the index of the
        // group appended next.
        group = static_cast<std::size_t>(std::find(groups.material.begin(), groups.material.end(), material) -
                                         groups.material.begin());
        if (group == groups.material.size()) {
            groups.material.push_back(material);
            groups.items.emplace_back();
        }
    }
    groups.items[group].push_back(item);
}

// material indexes the table directly, so it must be a valid entry; a negative one would become a
// huge index.
void AppendTexture(std::string& out, const MaterialTable& table, std::int32_t material)
{
    out += "texture { ";
    out += table.entries[static_cast<std::size_t>(material)].name;
    out += "_texture }";
}
} // namespace

void AppendLineDeclaration(OrderedText& text, const std::string& name, const LineElements& lines,
                           const RecordArray<Point3>& vertices, const MaterialTable& table, bool withFaces,
                           const std::shared_ptr<const void>& keep)
{
    // Corners count from 1 and records from 0, so corner 1 is record 0.
    const auto at = [&vertices](std::int32_t corner) -> const Point3& {
        return RecordAt(vertices, corner - 1);
    };
    // Shared, because the callbacks below hold the groups by their own pointers and do not depend
    // on this call's locals.
    auto cylinders = std::make_shared<Groups>();
    auto spheres = std::make_shared<Groups>();
    // A run with first 10 and count 4 gives segments at 10, 11 and 12. Testing k + 1 instead of
    // subtracting from count keeps an empty run from wrapping around.
    for (const LineRun& run : lines.polylines)
        for (std::uint32_t k = run.first; k + 1 < run.first + run.count; ++k) {
            // a segment of one point is no cylinder POV-Ray takes: left out
            const Point3& p = at(lines.corners[k]);
            // Positions are compared, not indices, so two separate vertices at the same place also
            // make no cylinder.
            const Point3& q = at(lines.corners[k + 1]);
            if (!(p.x == q.x && p.y == q.y && p.z == q.z)) AddItem(*cylinders, run.material, k);
        }
    for (const LineRun& run : lines.points)
        for (std::uint32_t k = run.first; k < run.first + run.count; ++k) AddItem(*spheres, run.material, k);
    // Counts groups, not items: faces, lines in two materials and points in one make 4.
    const std::size_t children = (withFaces ? 1 : 0) + cylinders->items.size() + spheres->items.size();
    if (children == 0) return;
    std::string head = "\n#declare " + name + " =\n";
    // POV-Ray warns of a union of one: a single child stands alone
    const bool outer = children > 1;
    const std::string indent = outer ? "    " : "";
    if (outer) head += "union {\n";
    // Inside the new declaration the name still stands for the earlier one, so the faces are
    // wrapped and not lost.
    if (withFaces) head += indent + "object { " + name + " }\n";
    AppendText(text, head);
    const auto group = [&](const std::shared_ptr<Groups>& groups, std::size_t g, bool points) {
        const bool inner = groups->items[g].size() > 1;
        if (inner) AppendText(text, indent + "union {\n");
        const std::string itemIndent = indent + (inner ? "    " : "");
        std::string texture;
        AppendTexture(texture, table, groups->material[g]);
        // In a union the items close bare and the texture follows once at its end; a lone item
        // carries the texture itself.
        const std::string close = inner ? " }\n" : " " + texture + " }\n";
        // Strings, g and the shared pointers are captured by value, but lines and vertices by
        // reference, which is what keep is held for.
        AppendRanges(text, static_cast<std::int64_t>(groups->items[g].size()),
                     [keep, groups, g, &lines, &vertices, itemIndent, close,
                      points](std::int64_t begin, std::int64_t end, std::string& out) {
                         const std::vector<std::uint32_t>& list = groups->items[g];
                         char a[VectorBufferSize], b[VectorBufferSize];
                         out.reserve(out.size() + static_cast<std::size_t>(end - begin) * 96);
                         for (std::int64_t k = begin; k < end; ++k) {
                             const std::uint32_t item = list[static_cast<std::size_t>(k)];
                             const Point3& p = RecordAt(vertices, lines.corners[item] - 1);
                             out += itemIndent;
                             if (points) {
                                 out += "sphere { ";
                                 out.append(a, FormatVector8_5(a, p.x, p.y, p.z));
                             } else {
                                 // item + 1 is in the same run, as only corners with a successor
                                 // there were added as cylinders.
                                 const Point3& q = RecordAt(vertices, lines.corners[item + 1] - 1);
                                 out += "cylinder { ";
                                 out.append(a, FormatVector8_5(a, p.x, p.y, p.z));
                                 out += ", ";
                                 out.append(b, FormatVector8_5(b, q.x, q.y, q.z));
                             }
                             out += ", ";
                             out += LineRadiusName;
                             out += close;
                         }
                     });
        if (inner) AppendText(text, itemIndent + texture + "\n" + indent + "}\n");
    };
    for (std::size_t g = 0; g < cylinders->items.size(); ++g) group(cylinders, g, false);
    for (std::size_t g = 0; g < spheres->items.size(); ++g) group(spheres, g, true);
    if (outer) AppendText(text, "}\n");
}

void AppendLineRadius(std::string& out, double radius, const Bounds& bounds)
{
    // Written as a negation so that NaN takes the default too. A half diagonal of 50 gives 2 * 50
    // / 400 = 0.25; the floor keeps a model of a single point from getting radius 0.
    if (!(radius > 0.0))
        radius = HasPoints(bounds) ? std::max(2.0 * HalfDiagonal(bounds) / 400.0, 1e-6) : 1e-6;
    // Catches an infinite radius passed in as well as one from bounds too large to measure.
    if (!std::isfinite(radius)) radius = 1e-6;
    out += "#declare ";
    out += LineRadiusName;
    out += " = ";
    AppendFixed(out, radius, 0, 9);
    out += ";\n\n";
}
