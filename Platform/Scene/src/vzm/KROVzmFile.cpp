/*
 * Turns a tree of bags and meshes into a binary stream and rebuilds it. After the magic and the
 * version comes the root node; a bag is followed by its children, each written the same way, and a
 * mesh by its two arrays. Writer and Reader must agree field by field, because the stream carries
 * only kind bytes and counts to steer by. The reader raises a scene input error on the first thing
 * that does not fit.
 */
#include "KROVzmFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "KRODurableFile.h"
#include "KROSceneErrors.h"
#include "KROSurfacicRep.h"

namespace {

// The closing carriage return and line feed make a newline conversion of the file break the match.
const char kMagic[8] = {'K', 'R', 'O', 'V', 'Z', 'M', '\r', '\n'};
const uint32_t kVersion = 1;
// Bounds the reader's recursion. The root is at depth 0, so nodes at depth 64 are accepted and
// depth 65 is refused.
const int kMaxDepth = 64;
enum : uint8_t { kBag = 1, kMesh = 2 };

// ------------------------------------------------------------ writing

class Writer {
 public:
  void Bytes(const void* p, size_t n) { _out.insert(_out.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n); }
  template <class T>
  void Value(T v) {
    // The host is little-endian (x86-64, aarch64), as the format is.
    Bytes(&v, sizeof v);
  }
  void Node(const KRO3DRep& rep) {
    if (auto* mesh = dynamic_cast<const KROSurfacicRep*>(&rep)) {
      Value<uint8_t>(kMesh);
      Value<uint64_t>(mesh->GetVertexCount());
      Value<uint64_t>(mesh->GetTriangleCount());
      Bytes(mesh->GetCoordinates().data(), mesh->GetCoordinates().size() * sizeof(double));
      Bytes(mesh->GetTriangles().data(), mesh->GetTriangles().size() * sizeof(uint32_t));
    } else if (auto* bag = dynamic_cast<const KRO3DBagRep*>(&rep)) {
      Value<uint8_t>(kBag);
      double m[12];
      bag->GetMatrix(m);
      Bytes(m, sizeof m);
      // The children follow the count directly, so an empty bag takes 1 + 96 + 4 = 101 bytes.
      Value<uint32_t>(static_cast<uint32_t>(bag->GetChildCount()));
      for (int i = 0; i < bag->GetChildCount(); ++i) Node(*bag->GetChild(i));
    }
  }
  const std::vector<char>& Data() const { return _out; }

 private:
  std::vector<char> _out;
};

// Reads errno, so it must be called straight after the failing operation, before another call can
// change it.
[[noreturn]] void RaiseSystem(const char* key, const std::string& path) {
  std::string text = path + ": " + std::strerror(errno);
  KRORaiseSceneInput(key, text.c_str());
}

// ------------------------------------------------------------ reading

class Reader {
 public:
  explicit Reader(std::vector<char> data) : _data(std::move(data)) {}
  template <class T>
  T Value() {
    T v;
    Need(sizeof v);
    // Copied rather than read through a cast pointer, because values follow one-byte kinds and are
    // not aligned.
    std::memcpy(&v, _data.data() + _pos, sizeof v);
    _pos += sizeof v;
    return v;
  }
  void Bytes(void* out, size_t n) {
    Need(n);
    std::memcpy(out, _data.data() + _pos, n);
    _pos += n;
  }
  // Cannot wrap: _pos only advances after Need has checked the same number of bytes.
  size_t Left() const { return _data.size() - _pos; }
  bool AtEnd() const { return _pos == _data.size(); }

  std::unique_ptr<KRO3DRep> Node(int depth) {
    if (depth > kMaxDepth) Bad("the bags are nested too deep");
    const uint8_t kind = Value<uint8_t>();
    if (kind == kMesh) {
      const uint64_t nv = Value<uint64_t>();
      const uint64_t nt = Value<uint64_t>();
      // Bounded by the bytes that are left before anything is allocated.
      if (nv > Left() / (3 * sizeof(double)) || nv > std::numeric_limits<uint32_t>::max()) Bad("vertex count");
      // The vertex check above keeps the subtraction from wrapping. For a box of 8 vertices and 12
      // triangles with 336 bytes left, 336 - 192 leaves 144 bytes, room for exactly 12 triangles.
      if (nt > (Left() - nv * 3 * sizeof(double)) / (3 * sizeof(uint32_t))) Bad("triangle count");
      std::vector<double> coords(nv * 3);
      std::vector<uint32_t> tris(nt * 3);
      Bytes(coords.data(), coords.size() * sizeof(double));
      Bytes(tris.data(), tris.size() * sizeof(uint32_t));
      // The mesh constructor checks this too, but would raise SceneBadMesh; checking here reports
      // the fault as SceneBadVzm.
      for (double c : coords)
        if (!std::isfinite(c)) Bad("a coordinate is not finite");
      for (uint32_t i : tris)
        if (i >= nv) Bad("a vertex index is out of range");
      return std::make_unique<KROSurfacicRep>(std::move(coords), std::move(tris));
    }
    if (kind == kBag) {
      double m[12];
      Bytes(m, sizeof m);
      for (double c : m)
        if (!std::isfinite(c)) Bad("a placement coefficient is not finite");
      const uint32_t count = Value<uint32_t>();
      if (count > Left()) Bad("child count");  // every child takes a byte at least
      auto bag = std::make_unique<KRO3DBagRep>();
      bag->SetMatrix(m);
      for (uint32_t i = 0; i < count; ++i) bag->AddChild(Node(depth + 1));
      return bag;
    }
    Bad("unknown node kind");
  }

 private:
  // Compares with the bytes left instead of adding n to _pos, which could overflow for a huge n.
  void Need(size_t n) {
    if (n > Left()) Bad("the file is truncated");
  }
  [[noreturn]] static void Bad(const char* what) { KRORaiseSceneInput("SceneBadVzm", what); }

  std::vector<char> _data;
  size_t _pos = 0;
};

}  // namespace

std::string KROWriteVzmBytes(const KRO3DBagRep& bag) {
  Writer w;
  w.Bytes(kMagic, sizeof kMagic);
  w.Value<uint32_t>(kVersion);
  w.Node(bag);
  return std::string(w.Data().begin(), w.Data().end());
}

void KROWriteVzmFile(const KRO3DBagRep& bag, const std::string& path) {
  const std::string bytes = KROWriteVzmBytes(bag);
  // A durable replacement: the old file stays whole until the new one is.
  if (KROReplaceFile(path.c_str(), bytes.data(), bytes.size(), 0644) != 0) RaiseSystem("SceneFileWrite", path);
}

std::unique_ptr<KRO3DBagRep> KROReadVzmBytes(const std::string& bytes, const char* source) {
  const char* what = source ? source : "";
  Reader r(std::vector<char>(bytes.begin(), bytes.end()));
  char magic[sizeof kMagic];
  // The 12 header bytes are checked up front so that a shorter input is reported as SceneNotVzm
  // and not as a truncated file.
  if (r.Left() < sizeof magic + sizeof(uint32_t)) KRORaiseSceneInput("SceneNotVzm", what);
  r.Bytes(magic, sizeof magic);
  if (std::memcmp(magic, kMagic, sizeof magic) != 0) KRORaiseSceneInput("SceneNotVzm", what);
  if (r.Value<uint32_t>() != kVersion) KRORaiseSceneInput("SceneNotVzm", "unknown version");
  std::unique_ptr<KRO3DRep> root = r.Node(0);
  if (!r.AtEnd()) KRORaiseSceneInput("SceneBadVzm", "bytes after the root node");
  // A mesh at the root parses well but is refused here. The check also makes the downcast below
  // valid, and release hands the ownership over.
  if (std::string(root->GetClassName()) != "KRO3DBagRep") KRORaiseSceneInput("SceneBadVzm", "the root is not a bag");
  return std::unique_ptr<KRO3DBagRep>(static_cast<KRO3DBagRep*>(root.release()));
}

std::unique_ptr<KRO3DBagRep> KROReadVzmFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) RaiseSystem("SceneFileRead", path);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) RaiseSystem("SceneFileRead", path);
  return KROReadVzmBytes(data, path.c_str());
}
