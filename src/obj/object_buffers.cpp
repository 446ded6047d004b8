/*
 * Stores the records and faces of the file being read and clears what belongs to one object before
 * the next. Vertices, normals and texture coordinates are appended for the whole file, while
 * faces, edge keys and borrowed records belong to the current object. A face list stays plain
 * until it is large, then turns into blocks of byte-coded differences that DecodeFaceBlock reads
 * back in exactly the order CompactBlock wrote them. ResetForNextObject clears the object's parts
 * first and moves the bases afterwards, because the clearing depends on the old bases.
 */
#include "obj/object_buffers.h"

#include <algorithm>
#include <atomic>

#include "obj/text_scan.h"

void AddVertex(ObjectBuffers& buffers, std::string_view rest, Bounds& bounds)
{
    // The record is parsed in place: blocks never move, so the reference stays good. Bounds are
    // widened only after parsing, from what the record then holds.
    Point3& point = AppendRecord(buffers.vertices);
    ParseVector3(rest, point);
    UpdateBounds(point, bounds);
}

void AddNormal(ObjectBuffers& buffers, std::string_view rest)
{
    ParseVector3(rest, AppendRecord(buffers.normals));
}

void AddTexCoord(ObjectBuffers& buffers, std::string_view rest)
{
    ParseTexCoord(rest, AppendRecord(buffers.texCoords));
}

// A run without points changes nothing, and the first run with points is copied whole, so the
// unset figures of empty bounds are never compared. Each axis is widened alone: maxima (1,5,0) and
// (3,2,0) give (3,5,0), which need not be a point of the object.
void MergeBounds(const Bounds& run, Bounds& bounds)
{
    if (!run.hasPoints) return;
    if (!bounds.hasPoints) {
        bounds = run;
        return;
    }
    if (run.max.x > bounds.max.x) bounds.max.x = run.max.x;
    if (run.max.y > bounds.max.y) bounds.max.y = run.max.y;
    if (run.max.z > bounds.max.z) bounds.max.z = run.max.z;
    if (run.min.x < bounds.min.x) bounds.min.x = run.min.x;
    if (run.min.y < bounds.min.y) bounds.min.y = run.min.y;
    if (run.min.z < bounds.min.z) bounds.min.z = run.min.z;
}

void UpdateBounds(const Point3& point, Bounds& bounds)
{
    // A single point is a run whose lowest and highest corners coincide, so both ways of widening
    // follow the same rules.
    MergeBounds(Bounds{point, point, true}, bounds);
}

namespace {
std::atomic<std::uint64_t> lastFaceListIdentity{0};

// Gives the list the identity of a new object's faces when its first face comes.
void StartIdentity(FaceList& faces)
{
    // The counter is shared by all lists and threads, and its first value handed out is 1, so 0
    // stays free to mean no faces yet. Only uniqueness matters, hence the relaxed order.
    if (faces.identity == 0)
        faces.identity = lastFaceListIdentity.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Zigzag LEB128: small differences either way take one byte.
void PutDifference(std::vector<std::uint8_t>& bytes, std::int64_t difference)
{
    // The sign moves to the lowest bit: -3 becomes 5 and 3 becomes 6. Differences from -64 to 63
    // fit one byte; 64 becomes 128 and is written as 0x80, 0x01.
    auto value = (static_cast<std::uint64_t>(difference) << 1) ^ static_cast<std::uint64_t>(difference >> 63);
    while (value >= 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
}

// Reverses PutDifference and leaves at just past the bytes read. Seven bits come per byte, lowest
// first, until a byte below 0x80; a value of 5 gives -3, which is added to from. There is no end
// check, so at must stand at the start of a written difference.
std::int32_t TakeDifference(const std::uint8_t*& at, std::int32_t from)
{
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = *at++;
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (byte < 0x80) break;
    }
    const auto difference = static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
    return static_cast<std::int32_t>(from + difference);
}

// A face's head byte: whether its material differs from the face before, and how its texture and
// normal indices are written: as far from its vertex indices as the face before's (most files
// write v/vt/vn alike), all missing, or each as it differs from the face before's.
constexpr std::uint8_t NewMaterial = 1;
// Bit 0 is the material flag, bits 1-2 the texture mode and bits 3-4 the normal mode. A new
// material with textures missing and normals written gives 1 + 2 + 16 = 19.
constexpr int TextureShift = 1;
constexpr int NormalShift = 3;
enum : std::uint8_t { SameOffsets = 0, AllMissing = 1, Written = 2 };

std::uint8_t IndexMode(const Face& face, const Face& before, std::int32_t Corner::*field)
{
    bool missing = true;
    bool sameOffsets = true;
    for (int k = 0; k < 3; ++k) {
        missing = missing && face.corners[k].*field == -1;
        // Widened to 64 bits so that the subtraction cannot overflow. Going from v/vt 10/4 to 12/6
        // keeps the offset of -6, so the texture index costs no bytes.
        sameOffsets =
            sameOffsets && static_cast<std::int64_t>(face.corners[k].*field) - face.corners[k].vertex ==
                               static_cast<std::int64_t>(before.corners[k].*field) - before.corners[k].vertex;
    }
    // Either of the first two modes stores nothing beyond the head byte. Indices missing in only
    // some corners are written out, -1 included, unless their offsets match.
    return sameOffsets ? SameOffsets : missing ? AllMissing : Written;
}

void PutIndices(std::vector<std::uint8_t>& bytes, const Face& face, const Face& before, std::uint8_t mode,
                std::int32_t Corner::*field)
{
    if (mode != Written) return;
    for (int k = 0; k < 3; ++k)
        PutDifference(bytes, static_cast<std::int64_t>(face.corners[k].*field) - before.corners[k].*field);
}

// The face's vertex indices must be decoded already, since SameOffsets rebuilds each index from
// them. Only Written moves at forward, matching PutIndices.
void TakeIndices(const std::uint8_t*& at, Face& face, const Face& before, std::uint8_t mode,
                 std::int32_t Corner::*field)
{
    for (int k = 0; k < 3; ++k) {
        if (mode == SameOffsets)
            face.corners[k].*field =
                static_cast<std::int32_t>(static_cast<std::int64_t>(face.corners[k].vertex) +
                                          before.corners[k].*field - before.corners[k].vertex);
        else if (mode == AllMissing)
            face.corners[k].*field = -1;
        else
            face.corners[k].*field = TakeDifference(at, before.corners[k].*field);
    }
}

// Writes the plain faces (a whole block) compactly, after the blocks written before.
void CompactBlock(FaceList& faces)
{
    // Each block starts from a default Face instead of the last face of the block before, so it
    // can be decoded on its own. DecodeFaceBlock must start from the same default.
    Face before;
    for (const Face& face : faces.plain) {
        const std::uint8_t textures = IndexMode(face, before, &Corner::texture);
        const std::uint8_t normals = IndexMode(face, before, &Corner::normal);
        const bool newMaterial = face.material != before.material;
        faces.bytes.push_back(static_cast<std::uint8_t>((newMaterial ? NewMaterial : 0) |
                                                        textures << TextureShift | normals << NormalShift));
        if (newMaterial)
            PutDifference(faces.bytes, static_cast<std::int64_t>(face.material) - before.material);
        for (int k = 0; k < 3; ++k)
            PutDifference(faces.bytes,
                          static_cast<std::int64_t>(face.corners[k].vertex) - before.corners[k].vertex);
        PutIndices(faces.bytes, face, before, textures, &Corner::texture);
        PutIndices(faces.bytes, face, before, normals, &Corner::normal);
        before = face;
    }
    // The end of this block is also where the next one starts, which is how DecodeFaceBlock finds
    // it.
    faces.blockEnds.push_back(faces.bytes.size());
    faces.plain.clear();
}

void ResetBorrowed(BorrowedRecords& borrowed)
{
    // Only the slots this object used are set back, so the cost follows the number of borrowed
    // records and not the size of the file. The globals name those slots and must be cleared last.
    for (const std::int32_t global : borrowed.globals)
        borrowed.slotOf[static_cast<std::size_t>(global) - 1] = 0;
    borrowed.globals.clear();
}
} // namespace

void ClearObjectParts(ObjectParts& parts, std::size_t usedVertices)
{
    ObjectParts old = std::move(parts);
    parts = ObjectParts{}; // every field at its start, one added later too
    // the storage worth keeping comes back, emptied
    const auto used = static_cast<std::ptrdiff_t>(std::min(usedVertices, old.firstEdgeOfLow.size()));
    // Only the heads of the vertices used are reset; the rest must still hold their starting
    // values. A head left over would point into the chain entries emptied below.
    std::fill(old.firstEdgeOfLow.begin(), old.firstEdgeOfLow.begin() + used, -1);
    std::fill(old.chainLength.begin(), old.chainLength.begin() + used, 0);
    parts.firstEdgeOfLow = std::move(old.firstEdgeOfLow);
    parts.chainLength = std::move(old.chainLength);
    ClearEdgeKeys(old.edgeKeys);
    parts.edgeKeys = std::move(old.edgeKeys);
    ClearFaces(old.faces);
    parts.faces = std::move(old.faces);
    for (auto* list : {&old.nextEdgeOfLow, &old.edgeHigh}) list->clear();
    parts.nextEdgeOfLow = std::move(old.nextEdgeOfLow);
    parts.edgeHigh = std::move(old.edgeHigh);
    old.firstMeetings.clear();
    parts.firstMeetings = std::move(old.firstMeetings);
    for (auto* list : {&old.flatFaces, &old.startsPolygon}) list->clear();
    parts.flatFaces = std::move(old.flatFaces);
    parts.startsPolygon = std::move(old.startsPolygon);
    old.runs.materials.clear();
    parts.runs.materials = std::move(old.runs.materials);
    BorrowedRecords* const kept[] = {&old.borrowedVertices, &old.borrowedNormals, &old.borrowedTexCoords};
    BorrowedRecords* const into[] = {&parts.borrowedVertices, &parts.borrowedNormals,
                                     &parts.borrowedTexCoords};
    for (int k = 0; k < 3; ++k) {
        ResetBorrowed(*kept[k]);
        *into[k] = std::move(*kept[k]);
    }
}

void ResetForNextObject(ObjectBuffers& buffers)
{
    // The count covers own and borrowed vertices, so it has to be taken while vertexBase and the
    // borrowed list are still the old object's.
    ClearObjectParts(buffers, static_cast<std::size_t>(ObjectVertexCount(buffers)));
    buffers.vertexBase = RecordCount(buffers.vertices);
    buffers.normalBase = RecordCount(buffers.normals);
    buffers.texBase = RecordCount(buffers.texCoords);
}

void BorrowEarlierRecord(std::int64_t global, std::int64_t total, BorrowedRecords& borrowed)
{
    const auto at = static_cast<std::size_t>(global - 1);
    if (borrowed.slotOf.size() < static_cast<std::size_t>(total))
        borrowed.slotOf.resize(static_cast<std::size_t>(total), 0);
    // A nonzero slot means the record is already lent, so it keeps its first place. With base 8
    // and total 10, borrowing record 7 first sets slotOf[6] to 1, and LocalIndex then gives 2,
    // right after the object's own 0 and 1.
    if (borrowed.slotOf[at] != 0) return;
    borrowed.globals.push_back(static_cast<std::int32_t>(global));
    borrowed.slotOf[at] = static_cast<std::int32_t>(borrowed.globals.size());
}

namespace {
constexpr std::size_t MinEdgeSlots = 1024;

std::size_t SlotOf(std::uint64_t key, std::size_t mask)
{
    // Masking picks a slot only because the table's size is a power of two.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask;
}

void GrowEdgeKeys(EdgeKeySet& set)
{
    std::vector<std::uint64_t> old = std::move(set.slots);
    set.slots.assign(std::max(MinEdgeSlots, old.size() * 2), 0);
    const std::size_t mask = set.slots.size() - 1;
    // The mask has changed, so each key needs a new place. The old keys are distinct, so looking
    // for a free slot is enough, and the count stays as it was.
    for (const std::uint64_t key : old) {
        if (key == 0) continue;
        std::size_t at = SlotOf(key, mask);
        while (set.slots[at] != 0) at = (at + 1) & mask;
        set.slots[at] = key;
    }
}
} // namespace

bool InsertEdgeKey(EdgeKeySet& set, std::uint64_t key)
{
    // Growing before the search keeps the table at most half full, so the probing below always
    // meets a free slot and ends. An empty table gets 1024 slots, which hold 512 keys; the next
    // call doubles it. Key 0 must not be passed, as it would match a free slot and be reported as
    // present.
    if ((set.count + 1) * 2 > set.slots.size()) GrowEdgeKeys(set);
    const std::size_t mask = set.slots.size() - 1;
    for (std::size_t at = SlotOf(key, mask);; at = (at + 1) & mask) {
        if (set.slots[at] == key) return false;
        if (set.slots[at] == 0) {
            set.slots[at] = key;
            ++set.count;
            return true;
        }
    }
}

void ClearEdgeKeys(EdgeKeySet& set)
{
    // clearing costs the table's size: after one large object, many small ones would pay it each
    if (set.slots.size() > MinEdgeSlots && set.count * 8 < set.slots.size()) {
        // With 8192 slots, 1000 keys are under an eighth and the table is freed, while 1024 keys
        // keep it. The next insertion allocates a small one again.
        std::vector<std::uint64_t>().swap(set.slots);
    } else {
        std::fill(set.slots.begin(), set.slots.end(), 0);
    }
    set.count = 0;
}

// The block must be a finished one, below blockEnds.size(). It always yields FaceBlockSize faces.
void DecodeFaceBlock(const FaceList& faces, std::size_t block, DecodedFaces& into)
{
    const std::uint8_t* at = faces.bytes.data() + (block == 0 ? 0 : faces.blockEnds[block - 1]);
    Face before;
    for (Face& face : into.faces) {
        const std::uint8_t head = *at++;
        face.material = (head & NewMaterial) != 0 ? TakeDifference(at, before.material) : before.material;
        for (int k = 0; k < 3; ++k) face.corners[k].vertex = TakeDifference(at, before.corners[k].vertex);
        TakeIndices(at, face, before, static_cast<std::uint8_t>(head >> TextureShift & 3), &Corner::texture);
        TakeIndices(at, face, before, static_cast<std::uint8_t>(head >> NormalShift & 3), &Corner::normal);
        before = face;
    }
    // FaceAt compares these two marks to tell whether the decoded faces can be used again.
    into.identity = faces.identity;
    into.block = block;
}

void AppendFace(FaceList& faces, const Face& face)
{
    StartIdentity(faces);
    faces.plain.push_back(face);
    ++faces.count;
    if (faces.count < CompactFacesFrom) return;
    // Reached exactly once per object, as the count rises by one here and AppendFaces stays below
    // the limit on its own path. The 131072 faces make 512 full blocks with none left over.
    if (faces.count == CompactFacesFrom) {
        // the object has become large: its faces so far go into compact blocks too
        std::vector<Face> all;
        all.swap(faces.plain);
        for (std::size_t first = 0; first < all.size(); first += FaceBlockSize) {
            // CompactBlock takes its faces from plain and empties it, so each slice is put there
            // in turn.
            faces.plain.assign(all.begin() + static_cast<std::ptrdiff_t>(first),
                               all.begin() + static_cast<std::ptrdiff_t>(first + FaceBlockSize));
            CompactBlock(faces);
        }
        faces.plain.reserve(FaceBlockSize);
        return;
    }
    if (faces.plain.size() == FaceBlockSize) CompactBlock(faces);
}

void AppendFaces(FaceList& faces, const Face* from, std::size_t count, std::int32_t material)
{
    // A run that would reach the limit goes face by face, so that AppendFace sees the exact count
    // at which compacting starts and each moment a block fills.
    if (faces.count + count >= CompactFacesFrom) {
        for (std::size_t k = 0; k < count; ++k) {
            Face face = from[k];
            face.material = material;
            AppendFace(faces, face);
        }
        return;
    }
    StartIdentity(faces);
    const std::size_t at = faces.plain.size();
    faces.plain.insert(faces.plain.end(), from, from + count);
    // Only the faces just added take the material; those before at keep theirs.
    for (std::size_t k = at; k < faces.plain.size(); ++k) faces.plain[k].material = material;
    faces.count += count;
}

void ClearFaces(FaceList& faces)
{
    // a large object's storage is given back: a later one grows it again if it needs it
    if (!faces.blockEnds.empty()) {
        std::vector<Face>().swap(faces.plain);
        std::vector<std::uint8_t>().swap(faces.bytes);
    }
    faces.plain.clear();
    faces.bytes.clear();
    faces.blockEnds.clear();
    faces.count = 0;
    // The next first face then draws a new identity, so blocks that threads still keep decoded no
    // longer match this list.
    faces.identity = 0;
}
