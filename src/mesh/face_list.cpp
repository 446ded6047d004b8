/*
 * Stores an object's faces, plain at first and, from CompactFacesFrom on, as blocks of byte-coded
 * differences. AppendFace and AppendFaces fill the list, CompactBlock encodes each full block, and
 * DecodeFaceBlock reads one back into a buffer that FaceAt keeps per thread. Encoder and decoder
 * must agree on the order of a face's parts: head byte, material if new, vertices, textures,
 * normals. The identity, drawn from a counter shared by the threads, ties a decoded block to the
 * faces it came from.
 */
#include "mesh/face_list.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> lastFaceListIdentity{0};

// Gives the list the identity of a new object's faces when its first face comes.
void StartIdentity(FaceList& faces)
{
    // The + 1 keeps 0 free to mean no faces yet. Relaxed order is enough, as the numbers only have
    // to differ and no other data is published through the counter.
    if (faces.identity == 0)
        faces.identity = lastFaceListIdentity.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Zigzag LEB128: small differences either way take one byte.
void PutDifference(std::vector<std::uint8_t>& bytes, std::int64_t difference)
{
    // Interleaves the signs: 0, -1, 1, -2 become 0, 1, 2, 3, so -64 to 63 fit one byte. A
    // difference of 64 becomes 128 and is written as 0x80 0x01, low seven bits first.
    auto value = (static_cast<std::uint64_t>(difference) << 1) ^ static_cast<std::uint64_t>(difference >> 63);
    while (value >= 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
}

// Reverses PutDifference and leaves at on the byte after the number, so the calls must come in the
// order in which the numbers were written.
std::int32_t TakeDifference(const std::uint8_t*& at, std::int32_t from)
{
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = *at++;
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (byte < 0x80) break;
    }
    // The low bit holds the sign: 3 gives 1 ^ -1 = -2.
    const auto difference = static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
    return static_cast<std::int32_t>(from + difference);
}

// A face's head byte: whether its material differs from the face before, and how its texture and
// normal indices are written: as far from its vertex indices as the face before's (most files
// write v/vt/vn alike), all missing, or each as it differs from the face before's.
constexpr std::uint8_t NewMaterial = 1;
// Two bits for the texture mode, then two for the normal mode: a new material with textures
// Written and normals AllMissing gives 1 | 2 << 1 | 1 << 3 = 13.
constexpr int TextureShift = 1;
constexpr int NormalShift = 3;
enum : std::uint8_t { SameOffsets = 0, AllMissing = 1, Written = 2 };

std::uint8_t IndexMode(const Face& face, const Face& before, std::int32_t Corner::*field)
{
    bool missing = true;
    bool sameOffsets = true;
    for (int k = 0; k < 3; ++k) {
        missing = missing && face.corners[k].*field == -1;
        // Compared corner by corner: vertex 7 with texture 9 after vertex 5 with texture 7 keeps
        // the offset 2. The subtraction is done in 64 bits so that it cannot overflow.
        sameOffsets =
            sameOffsets && static_cast<std::int64_t>(face.corners[k].*field) - face.corners[k].vertex ==
                               static_cast<std::int64_t>(before.corners[k].*field) - before.corners[k].vertex;
    }
    // The first two modes add no bytes after the head. A face with only some corners missing is
    // usually Written, its -1 coded as a difference like any other index.
    return sameOffsets ? SameOffsets : missing ? AllMissing : Written;
}

void PutIndices(std::vector<std::uint8_t>& bytes, const Face& face, const Face& before, std::uint8_t mode,
                std::int32_t Corner::*field)
{
    if (mode != Written) return;
    for (int k = 0; k < 3; ++k)
        PutDifference(bytes, static_cast<std::int64_t>(face.corners[k].*field) - before.corners[k].*field);
}

void TakeIndices(const std::uint8_t*& at, Face& face, const Face& before, std::uint8_t mode,
                 std::int32_t Corner::*field)
{
    for (int k = 0; k < 3; ++k) {
        // Needs the face's vertex indices, which must therefore be decoded before its textures and
        // normals.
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
    // Each block starts from a default Face, not from the last face of the block before, so it can
    // be decoded alone. DecodeFaceBlock must start from the same values.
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
    faces.blockEnds.push_back(faces.bytes.size());
    faces.plain.clear();
}
} // namespace

void DecodeFaceBlock(const FaceList& faces, std::size_t block, DecodedFaces& into)
{
    // A block starts where the one before it ends. The loop below always reads FaceBlockSize
    // faces, so only full blocks may be encoded.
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
    // FaceAt compares these two to decide whether the buffer already holds the block it needs.
    into.identity = faces.identity;
    into.block = block;
}

void AppendFace(FaceList& faces, const Face& face)
{
    StartIdentity(faces);
    faces.plain.push_back(face);
    ++faces.count;
    if (faces.count < CompactFacesFrom) return;
    // Happens once per object, when the count reaches the limit exactly: the 131072 faces so far
    // make 512 full blocks and leave plain empty. The faces are moved out first because
    // CompactBlock encodes from plain and clears it.
    if (faces.count == CompactFacesFrom) {
        // the object has become large: its faces so far go into compact blocks too
        std::vector<Face> all;
        all.swap(faces.plain);
        for (std::size_t first = 0; first < all.size(); first += FaceBlockSize) {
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
    // The bulk copy below must not carry the count to or past the limit, since AppendFace starts
    // compacting only when it meets that number exactly.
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
    // from must not point into plain itself, as the insertion may move its storage.
    faces.plain.insert(faces.plain.end(), from, from + count);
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
    // The next object's first face then draws a new identity, so blocks that threads still hold
    // decoded no longer match.
    faces.identity = 0;
}

bool HasAllNormals(const Face& face)
{
    // A single corner with -1 makes the answer false.
    return face.corners[0].normal >= 0 && face.corners[1].normal >= 0 && face.corners[2].normal >= 0;
}

bool HasAllTexCoords(const Face& face)
{
    return face.corners[0].texture >= 0 && face.corners[1].texture >= 0 && face.corners[2].texture >= 0;
}
