#include "output/pov3_mesh.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "obj/faces.h"
#include "output/written_faces.h"

namespace {
// The mesh a face goes into: a material outside the table is taken as material 0. There is always
// at least one slot, so that faces of a file without materials still have a mesh.
std::size_t MaterialSlot(const Face& face, std::size_t materials)
{
    const auto m = static_cast<std::size_t>(face.material);
    return face.material >= 0 && m < materials ? m : 0;
}

// Every record's "<x, y, z>" text, formatted once per object however many faces use it, with
// the coordinates that POV-Ray reads back from it.
struct VectorTexts {
    std::string text;
    std::vector<std::size_t> offsets; // record i spans offsets[i] .. offsets[i + 1]
    std::vector<Point3> written;
};

void AppendRecordText(VectorTexts& texts, const Point3& p)
{
    AppendVector8_5(texts.text, p.x, p.y, p.z);
    texts.offsets.push_back(texts.text.size());
}

std::string_view TextOf(const VectorTexts& texts, std::int32_t local)
{
    const auto i = static_cast<std::size_t>(local);
    return std::string_view(texts.text).substr(texts.offsets[i], texts.offsets[i + 1] - texts.offsets[i]);
}

VectorTexts VertexTexts(const ObjectBuffers& buffers)
{
    VectorTexts texts;
    const auto count = static_cast<std::int32_t>(ObjectVertexCount(buffers));
    texts.offsets.push_back(0);
    texts.written.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const Point3& p = ObjectVertex(buffers, i);
        AppendRecordText(texts, p);
        texts.written.push_back(
            Point3{FixedValueAsRead(p.x, 5), FixedValueAsRead(p.y, 5), FixedValueAsRead(p.z, 5)});
    }
    return texts;
}

VectorTexts NormalTexts(const ObjectBuffers& buffers)
{
    VectorTexts texts;
    const auto count = static_cast<std::int32_t>(ObjectNormalCount(buffers));
    texts.offsets.push_back(0);
    for (std::int32_t i = 0; i < count; ++i) AppendRecordText(texts, ObjectNormal(buffers, i));
    return texts;
}

void AppendTriangle(std::string& out, const ObjectBuffers& buffers, const Face& face,
                    const VectorTexts& vertices, const VectorTexts& normals, bool inUnion)
{
    const bool smooth = HasAllNormals(face);
    std::string_view parts[6];
    std::size_t length = 0;
    for (int k = 0; k < 3; ++k) {
        parts[2 * k] = TextOf(vertices, LocalVertex(buffers, face.corners[k].vertex));
        parts[2 * k + 1] =
            smooth ? TextOf(normals, LocalNormal(buffers, face.corners[k].normal)) : std::string_view();
        length += parts[2 * k].size() + parts[2 * k + 1].size();
    }
    // the whole line sized at once and copied in: appending its dozen pieces one by one costs more
    const std::string_view indent = inUnion ? "    " : "";
    const std::string_view head = smooth ? "    smooth_triangle { " : "    triangle { ";
    const std::string_view tail = " }\n";
    const std::size_t separators = smooth ? 5 : 2;
    const std::size_t start = out.size();
    out.resize(start + indent.size() + head.size() + length + 2 * separators + tail.size());
    char* at = out.data() + start;
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    put(indent);
    put(head);
    for (int k = 0; k < 6; ++k) {
        if (parts[k].empty()) continue;
        if (k > 0) put(", ");
        put(parts[k]);
    }
    put(tail);
}

// The faces to write, grouped by material: group m is faces[start[m]] up to faces[start[m + 1]],
// in stored order. POV-Ray drops a degenerate triangle by itself but refuses a mesh left without
// any, so a material's mesh is written, degenerate triangles and all, when it has one proper
// triangle, and left out otherwise. One counting pass keeps the writer linear.
struct MaterialGroups {
    std::vector<std::int64_t> start;
    std::vector<std::uint32_t> faces;
    int meshes = 0; // groups that are not empty
};

MaterialGroups GroupKeptFaces(const ObjectBuffers& buffers, const VectorTexts& vertices,
                              std::size_t materials, const std::string& name)
{
    MaterialGroups groups;
    groups.start.assign(materials + 1, 0);
    std::vector<char> valid(buffers.faces.size(), 0);
    std::vector<char> hasProper(materials, 0);
    std::int64_t leftOut = 0;
    for (std::size_t f = 0; f < buffers.faces.size(); ++f) {
        const Face& face = buffers.faces[f];
        if (!HasValidVertices(buffers, face)) {
            ++leftOut;
            continue;
        }
        valid[f] = 1;
        const std::size_t m = MaterialSlot(face, materials);
        ++groups.start[m + 1];
        if (hasProper[m]) continue;
        const auto corner = [&](int k) -> const Point3& {
            return vertices.written[static_cast<std::size_t>(LocalVertex(buffers, face.corners[k].vertex))];
        };
        hasProper[m] = !IsDegenerate(corner(0), corner(1), corner(2));
    }
    ReportLeftOutFaces(name, leftOut);
    for (std::size_t m = 0; m < materials; ++m) {
        if (!hasProper[m]) groups.start[m + 1] = 0;
        groups.meshes += groups.start[m + 1] > 0;
        groups.start[m + 1] += groups.start[m];
    }
    groups.faces.resize(static_cast<std::size_t>(groups.start.back()));
    std::vector<std::int64_t> fill(groups.start.begin(), groups.start.end() - 1);
    for (std::size_t f = 0; f < buffers.faces.size(); ++f) {
        const std::size_t m = MaterialSlot(buffers.faces[f], materials);
        if (!valid[f] || !hasProper[m]) continue;
        groups.faces[static_cast<std::size_t>(fill[m]++)] = static_cast<std::uint32_t>(f);
    }
    return groups;
}

// Counts and reports the materials that the faces use.
void ReportMaterialsUsed(const ObjectBuffers& buffers, std::size_t materials)
{
    std::vector<char> used(materials, 0);
    for (const Face& face : buffers.faces) used[MaterialSlot(face, materials)] = 1;
    int count = 0;
    for (const char flag : used) count += flag;
    std::fprintf(stderr, "Textures used: %d\n", count);
}
} // namespace

void WritePov3Object(OutputFile& include, const std::string& name, const ObjectBuffers& buffers,
                     const MaterialTable& table)
{
    std::fprintf(stderr,
                 "\nPrinting object %s: %lld faces, %lld groupverts, %lld groupnorms, %lld texcoords\n",
                 name.c_str(), static_cast<long long>(buffers.faces.size()),
                 static_cast<long long>(ObjectVertexCount(buffers)),
                 static_cast<long long>(ObjectNormalCount(buffers)),
                 static_cast<long long>(ObjectTexCoordCount(buffers)));
    const std::size_t materials = table.entries.empty() ? 1 : table.entries.size();
    ReportMaterialsUsed(buffers, materials);
    const VectorTexts vertices = VertexTexts(buffers);
    const VectorTexts normals = NormalTexts(buffers);
    const MaterialGroups groups = GroupKeptFaces(buffers, vertices, materials, name);

    std::string& out = include.pending;
    out += "\n#declare ";
    out += name;
    out += " =\n";
    if (groups.meshes == 0) { // POV-Ray refuses a mesh without triangles
        out += "union {\n}\n\n";
        FlushIfFull(include);
        return;
    }
    const bool inUnion = groups.meshes > 1;
    if (inUnion) out += "union {\n";
    for (std::size_t m = 0; m < materials; ++m) {
        if (groups.start[m] == groups.start[m + 1]) continue;
        out += inUnion ? "    mesh {\n" : "mesh {\n";
        for (std::int64_t k = groups.start[m]; k < groups.start[m + 1]; ++k) {
            const Face& face = buffers.faces[groups.faces[static_cast<std::size_t>(k)]];
            AppendTriangle(out, buffers, face, vertices, normals, inUnion);
            FlushIfFull(include);
        }
        out += inUnion ? "\n        texture { " : "\n    texture { ";
        if (m < table.entries.size()) out += table.entries[m].name;
        out += inUnion ? "_texture }\n    }\n" : "_texture }\n";
    }
    out += "}\n\n";
    FlushIfFull(include);
}
