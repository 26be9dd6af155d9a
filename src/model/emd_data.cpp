// EMD files: the bounded parser for every known version and the writer of the
// newest one (emd_data.h describes the records).
// [SECTION] Reader
// [SECTION] Writer
#include "model/emd_data.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/byte_reader.h"

namespace {

// [SECTION] Reader

class Parser {
 public:
  // Keeps references to the caller's output records and error string; the bytes must stay alive
  // until Run returns.
  Parser(const uint8_t* bytes, size_t size, EmdFile& out, std::string& error)
      : in_(bytes, size), out_(out), error_(error) {}

  // Reads the sections in file order: header, materials, bones, locators (0x0306 and up), objects.
  // Before each list is resized, its count is checked against the remaining bytes divided by the
  // smallest possible record. A huge count in a short file therefore fails instead of allocating.
  bool Run() {
    uint8_t magic[4];
    if (!in_.Bytes(magic, 4)) return Fail("not an EMD file (too short)");
    if (std::memcmp(magic, "emd\0", 4) != 0) return Fail("not an EMD file (bad magic)");
    uint16_t version = 0, materialCount = 0, reserved = 0;
    // The third header word is read and ignored; the writer puts 0 there.
    if (!in_.U16(version) || !in_.U16(materialCount) || !in_.U16(reserved)) return Fail("truncated header");
    if (version != kEmdVersion0300 && version != kEmdVersion0303 && version != kEmdVersion0305 &&
        version != kEmdVersion0306) {
      char text[64];
      std::snprintf(text, sizeof text, "unknown version 0x%04X", version);
      return Fail(text);
    }
    out_.version = version;
    version_ = version;

    // Smallest possible material. From 0x0305 it is three int32s (wrap U, wrap V, texture count) =
    // 12 bytes. Before that it is 40 skipped bytes, two int32 wraps and at least one byte for each
    // of the two names = 50.
    const size_t minMaterial = version_ >= kEmdVersion0305 ? 12 : 40 + 8 + 2;
    // Dividing the remaining size instead of multiplying the count cannot overflow; with 100 bytes
    // left and 12-byte materials, at most 8 are allowed.
    if (materialCount > in_.Remaining() / minMaterial) return Fail("material count exceeds the file");
    out_.materials.resize(materialCount);
    for (EmdMaterial& m : out_.materials)
      if (!Material(m)) return false;

    int32_t boneCount = 0;
    // A one-byte name plus a 4-byte parent, and from 0x0303 a 16-byte quaternion and a 12-byte
    // position.
    const size_t minBone = 1 + 4 + (version_ >= kEmdVersion0303 ? 28 : 0);
    if (!in_.Count(boneCount, minBone)) return Fail("bone count exceeds the file");
    out_.bones.resize(boneCount);
    for (EmdBone& b : out_.bones) {
      if (!in_.String(b.name) || !in_.I32(b.parent)) return Fail("truncated bone");
      if (version_ >= kEmdVersion0303 && !(in_.Quat(b.rotation) && in_.Vec3(b.position)))
        return Fail("truncated bone");
    }

    // Older files have no locator section at all, so their locator list stays empty.
    if (version_ >= kEmdVersion0306) {
      int32_t locatorCount = 0;
      if (!in_.Count(locatorCount, 1 + 4 + 28)) return Fail("locator count exceeds the file");
      out_.locators.resize(locatorCount);
      for (EmdLocator& l : out_.locators)
        if (!in_.String(l.name) || !in_.I32(l.bone) || !in_.Quat(l.rotation) || !in_.Vec3(l.position))
          return Fail("truncated locator");
    }

    int32_t objectCount = 0;
    // Read as a plain int rather than through Count so the clamp below comes first. A file
    // declaring 20000 objects reads the first 9950 and leaves the rest of the data unread.
    if (!in_.I32(objectCount) || objectCount < 0) return Fail("truncated object count");
    if (objectCount > kEmdMaxObjects) objectCount = kEmdMaxObjects;
    // 9 bytes is the smallest object: a one-byte name plus a vertex count and a face-group count
    // of 4 bytes each.
    if (static_cast<size_t>(objectCount) > in_.Remaining() / 9) return Fail("object count exceeds the file");
    out_.objects.resize(objectCount);
    for (EmdObject& o : out_.objects)
      if (!Object(o)) return false;
    return true;
  }

 private:
  // Returns false so call sites can write return Fail(...); each failure overwrites the error
  // text.
  bool Fail(const char* what) {
    error_ = what;
    return false;
  }

  bool Material(EmdMaterial& m) {
    if (version_ < kEmdVersion0305) {
      std::string first, second;
      // The 40 skipped bytes are not kept anywhere in EmdMaterial.
      if (!in_.Skip(40) || !in_.I32(m.wrapU) || !in_.I32(m.wrapV) || !in_.String(first) || !in_.String(second))
        return Fail("truncated material");
      // Both names are stored, then trailing empty ones are dropped: ("a", "") gives {"a"}, ("",
      // "b") keeps both, and ("", "") gives none.
      m.textures = {first, second};
      while (!m.textures.empty() && m.textures.back().empty()) m.textures.pop_back();
      return true;
    }
    int32_t count = 0;
    if (!in_.I32(m.wrapU) || !in_.I32(m.wrapV) || !in_.I32(count)) return Fail("truncated material");
    // A negative count is rejected here too, under the same message.
    if (count < 0 || count > kEmdMaxTextures) return Fail("material with more than 8 textures");
    m.textures.resize(count);
    for (std::string& t : m.textures)
      if (!in_.String(t)) return Fail("truncated texture name");
    return true;
  }

  // Bytes one influence takes: bone and weight, and in files before 0x0303
  // 12 more bytes that carry nothing we use.
  size_t InfluenceBytes() const { return version_ >= kEmdVersion0303 ? 8 : 20; }

  bool Influences(std::vector<EmdInfluence>& list) {
    int32_t n = 0;
    if (!in_.Count(n, InfluenceBytes())) return Fail("influence count exceeds the file");
    return InfluencePairs(list, static_cast<size_t>(n));
  }

  // n (bone, weight) pairs without a count of their own: a normal repeats its
  // vertex's influences, so the vertex's count says how many follow it.
  bool InfluencePairs(std::vector<EmdInfluence>& list, size_t n) {
    // One division check covers all n pairs, which is why the reads below ignore their results.
    // E.g. 3 influences before 0x0303 need 60 bytes.
    if (n > in_.Remaining() / InfluenceBytes()) return Fail("truncated influence");
    list.resize(n);
    for (EmdInfluence& i : list) {
      in_.I32(i.bone);
      in_.F32(i.weight);
      // Files before 0x0303 carry 12 more bytes per influence, which are passed over unread.
      if (InfluenceBytes() == 20) in_.Skip(12);
    }
    return true;
  }

  bool Object(EmdObject& o) {
    if (!in_.String(o.name)) return Fail("truncated object name");
    int32_t vertexCount = 0;
    // position, influence count, normal count, channel count
    if (!in_.Count(vertexCount, 24)) return Fail("vertex count exceeds the file");
    o.vertices.resize(vertexCount);
    for (EmdVertex& v : o.vertices) {
      if (!in_.Vec3(v.position)) return Fail("truncated vertex");
      if (!Influences(v.influences)) return false;
      // Each normal: its vector, then a copy of every influence of the vertex.
      const size_t influences = v.influences.size();
      int32_t normalCount = 0;
      // Each normal needs its 12-byte vector plus one copy of every vertex influence; with 3
      // influences at 8 bytes that is 36 bytes per normal.
      if (!in_.Count(normalCount, 12 + influences * InfluenceBytes())) return Fail("normal count exceeds the file");
      v.normals.resize(normalCount);
      for (EmdNormal& n : v.normals) {
        if (!in_.Vec3(n.normal)) return Fail("truncated normal");
        // The vertex's own influence count, not a number from the file, says how many pairs
        // follow.
        if (!InfluencePairs(n.influences, influences)) return false;
      }
      int32_t channelCount = 0;
      if (!in_.Count(channelCount, 4)) return Fail("channel count exceeds the file");
      v.channels.resize(channelCount);
      for (std::vector<EmdTexCoord>& channel : v.channels) {
        int32_t pairs = 0;
        if (!in_.Count(pairs, 8)) return Fail("texture-coordinate count exceeds the file");
        channel.resize(pairs);
        for (EmdTexCoord& t : channel)
          if (!in_.F32(t.u) || !in_.F32(t.v)) return Fail("truncated texture coordinates");
      }
    }
    int32_t groupCount = 0;
    // A material index, a face count and a channel count of 4 bytes each.
    if (!in_.Count(groupCount, 12)) return Fail("face-group count exceeds the file");
    o.faceGroups.resize(groupCount);
    for (EmdFaceGroup& g : o.faceGroups) {
      int32_t faces = 0;
      if (!in_.I32(g.material)) return Fail("truncated face group");
      // vertex and normal triangles, then the channel count
      if (!in_.Count(faces, 24)) return Fail("face count exceeds the file");
      const size_t corners = static_cast<size_t>(faces) * 3;
      if (!IndexList(g.vertexIndices, corners) || !IndexList(g.normalIndices, corners)) return false;
      // Only vertex indices are checked here; normal and texture-coordinate indices are kept as
      // read.
      for (int32_t index : g.vertexIndices)
        if (index < 0 || index >= vertexCount) return Fail("face vertex index outside the object");
      int32_t channels = 0;
      if (!in_.I32(channels) || channels < 0) return Fail("truncated face group");
      // With zero corners the division is skipped, so any channel count up to kEmdMaxChannels is
      // accepted and every list stays empty.
      if (channels > kEmdMaxChannels || (corners && static_cast<size_t>(channels) > in_.Remaining() / (corners * 4)))
        return Fail("face channel count exceeds the file");
      g.texCoordIndices.resize(channels);
      for (std::vector<int32_t>& list : g.texCoordIndices)
        if (!IndexList(list, corners)) return false;
    }
    return true;
  }

  // Same pattern as InfluencePairs: one size check, then the reads need no result test.
  bool IndexList(std::vector<int32_t>& list, size_t count) {
    if (count > in_.Remaining() / 4) return Fail("truncated face indices");
    list.resize(count);
    for (int32_t& index : list) in_.I32(index);
    return true;
  }

 private:
  ByteReader in_;
  EmdFile& out_;
  std::string& error_;
  uint16_t version_ = 0;
};

// [SECTION] Writer

// The EMD writer: the shared little-endian writer plus the influence lists.
class Writer : public ByteWriter {
 public:
  using ByteWriter::ByteWriter;
  // Writes a count before the pairs, as the parser's Influences expects; normals use
  // InfluencePairs alone. The 12 extra bytes of pre-0x0303 files are never written.
  void Influences(const std::vector<EmdInfluence>& list) {
    I32(static_cast<int32_t>(list.size()));
    InfluencePairs(list);
  }
  void InfluencePairs(const std::vector<EmdInfluence>& list) {
    for (const EmdInfluence& i : list) {
      I32(i.bone);
      F32(i.weight);
    }
  }
};

bool HasZero(const std::string& s) { return s.find('\0') != std::string::npos; }

// Runs before any byte is produced, so a rejected file leaves WriteEmd's output empty. Its rules
// keep the written data inside the limits the parser enforces.
bool CheckForWriting(const EmdFile& file, std::string& error) {
  // Counts are written as int32, so a vertex list must fit in the largest positive int32.
  constexpr size_t kMaxCount = 0x7FFFFFFF;
  // The material count is written into a 16-bit header field.
  if (file.materials.size() > 0xFFFF) return error = "more than 65535 materials", false;
  if (file.objects.size() > static_cast<size_t>(kEmdMaxObjects)) return error = "more than 9950 objects", false;
  for (const EmdMaterial& m : file.materials) {
    if (m.textures.size() > static_cast<size_t>(kEmdMaxTextures)) return error = "material with more than 8 textures", false;
    for (const std::string& t : m.textures)
      if (HasZero(t)) return error = "texture name with a zero byte", false;
  }
  for (const EmdBone& b : file.bones) {
    if (HasZero(b.name)) return error = "bone name with a zero byte", false;
    // Only bone names are checked for length; the other names are checked only for zero bytes.
    if (b.name.size() > static_cast<size_t>(kEmdMaxBoneName))
      return error = "bone name longer than 127 characters: " + b.name.substr(0, 40) + "...", false;
  }
  for (const EmdLocator& l : file.locators)
    if (HasZero(l.name)) return error = "locator name with a zero byte", false;
  for (const EmdObject& o : file.objects) {
    if (HasZero(o.name)) return error = "object name with a zero byte", false;
    if (o.vertices.size() > kMaxCount) return error = "too many vertices in object " + o.name, false;
    // The file gives a normal exactly as many influence copies as its vertex
    // has influences; empty copies are filled from the vertex.
    for (const EmdVertex& v : o.vertices)
      for (const EmdNormal& n : v.normals)
        if (!n.influences.empty() && n.influences.size() != v.influences.size())
          return error = "normal influences of object " + o.name + " do not match their vertex", false;
    for (const EmdFaceGroup& g : o.faceGroups) {
      const size_t corners = g.vertexIndices.size();
      // Corners are written as a face count times three, so a list that is not a multiple of 3
      // could not be read back.
      if (corners % 3 != 0) return error = "face list of object " + o.name + " is not made of triangles", false;
      if (g.normalIndices.size() != corners)
        return error = "normal indices of object " + o.name + " do not match its faces", false;
      if (g.texCoordIndices.size() > static_cast<size_t>(kEmdMaxChannels))
        return error = "too many texture-coordinate lists in object " + o.name, false;
      for (const std::vector<int32_t>& list : g.texCoordIndices)
        if (list.size() != corners)
          return error = "texture-coordinate indices of object " + o.name + " do not match its faces", false;
      // The same range check the parser applies, so every file written here passes it.
      for (int32_t index : g.vertexIndices)
        if (index < 0 || static_cast<size_t>(index) >= o.vertices.size())
          return error = "face vertex index outside object " + o.name, false;
    }
  }
  return true;
}

}  // namespace

bool ParseEmd(const uint8_t* bytes, size_t size, EmdFile& out, std::string& error) {
  // The output is reset first, so records from an earlier call never mix with this parse.
  out = EmdFile{};
  if (!bytes) size = 0;
  static const uint8_t kEmpty = 0;
  // A null pointer is treated as zero bytes at a valid address, so the parser fails with "too
  // short" instead of touching null.
  Parser parser(bytes ? bytes : &kEmpty, size, out, error);
  if (parser.Run()) return true;
  // Cleared again on failure, so the caller never sees a half-filled file.
  out = EmdFile{};
  return false;
}

bool ReadEmdFile(const char* path, EmdFile& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    out = EmdFile{};
    error = "cannot open the file";
    return false;
  }
  // The whole file is read into memory, since ParseEmd works on one contiguous buffer.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return ParseEmd(bytes.data(), bytes.size(), out, error);
}

bool WriteEmd(const EmdFile& file, std::vector<uint8_t>& out, std::string& error) {
  // Cleared first, so every failing return leaves out empty.
  out.clear();
  if (!CheckForWriting(file, error)) return false;
  Writer w(out);
  // The four magic bytes, including the zero that the parser's check expects.
  out.insert(out.end(), {'e', 'm', 'd', 0});
  // The newest version is always written, whatever file.version holds.
  w.U16(kEmdNewestVersion);
  w.U16(static_cast<uint16_t>(file.materials.size()));
  w.U16(0);
  for (const EmdMaterial& m : file.materials) {
    w.I32(m.wrapU);
    w.I32(m.wrapV);
    w.I32(static_cast<int32_t>(m.textures.size()));
    for (const std::string& t : m.textures) w.String(t);
  }
  w.I32(static_cast<int32_t>(file.bones.size()));
  for (const EmdBone& b : file.bones) {
    w.String(b.name);
    w.I32(b.parent);
    w.Quat(b.rotation);
    w.Vec3(b.position);
  }
  w.I32(static_cast<int32_t>(file.locators.size()));
  for (const EmdLocator& l : file.locators) {
    w.String(l.name);
    w.I32(l.bone);
    w.Quat(l.rotation);
    w.Vec3(l.position);
  }
  w.I32(static_cast<int32_t>(file.objects.size()));
  for (const EmdObject& o : file.objects) {
    w.String(o.name);
    w.I32(static_cast<int32_t>(o.vertices.size()));
    for (const EmdVertex& v : o.vertices) {
      w.Vec3(v.position);
      w.Influences(v.influences);
      w.I32(static_cast<int32_t>(v.normals.size()));
      for (const EmdNormal& n : v.normals) {
        w.Vec3(n.normal);
        // Empty copies are filled from the vertex, so the pair count always equals the vertex's
        // influence count, as the parser assumes.
        w.InfluencePairs(n.influences.empty() ? v.influences : n.influences);
      }
      w.I32(static_cast<int32_t>(v.channels.size()));
      for (const std::vector<EmdTexCoord>& channel : v.channels) {
        w.I32(static_cast<int32_t>(channel.size()));
        for (const EmdTexCoord& t : channel) {
          w.F32(t.u);
          w.F32(t.v);
        }
      }
    }
    w.I32(static_cast<int32_t>(o.faceGroups.size()));
    for (const EmdFaceGroup& g : o.faceGroups) {
      w.I32(g.material);
      // Exact, since CheckForWriting has required the corner count to be a multiple of 3.
      w.I32(static_cast<int32_t>(g.FaceCount()));
      // All vertex indices of the group come first, then all normal indices, in the order the
      // parser reads them.
      for (int32_t i : g.vertexIndices) w.I32(i);
      for (int32_t i : g.normalIndices) w.I32(i);
      w.I32(static_cast<int32_t>(g.texCoordIndices.size()));
      for (const std::vector<int32_t>& list : g.texCoordIndices)
        for (int32_t i : list) w.I32(i);
    }
  }
  return true;
}

bool WriteEmdFile(const EmdFile& file, const char* path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!WriteEmd(file, bytes, error)) return false;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) {
    error = std::string("cannot create ") + path;
    return false;
  }
  // A short write is caught by comparing the byte count written.
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even after a failed write, and a failing close counts as a write error too.
  if (std::fclose(f) != 0 || !ok) {
    error = std::string("cannot write ") + path;
    return false;
  }
  return true;
}

Float4x4 EmdBindMatrix(const Quaternion& rotation, const Float3& position) {
  return MatrixRotationTranslation(rotation, position);
}
