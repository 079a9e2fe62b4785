// The feature modeler's file format.
//
//   "KROSPECC" version(u32 = 1) containerType(str)
//   counters: n(u32) { startUpName(str) value(i32) }
//   members: n(u32) { name(ustr) type(str) startUp(u8) ready(u8)
//                     startUpOf(u32) super(u32) father(u32)
//                     attributes: n(u32) { name(ustr) kind(i32) element(i32) quality(i32)
//                                          value(u8: 0 none, 1 string, 2 double, 3 list)
//                                          string(ustr) | double(8 bytes) | list n(u32) {member(u32)} }
//                     publishers: n(u32) { member(u32), 0 for the container } }
//   container publishers: n(u32) { member(u32) }
// Integers are little-endian; str is u32 length + UTF-8 bytes; ustr is u32
// count + UTF-16 units; members are numbered from 1 in order, 0 meaning none.
// Doubles are stored as their 8 bytes, so values come back bit for bit.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "KRODurableFile.h"
#include "SpecCore.h"

using namespace kro_platform;

namespace {

const char kMagic[8] = {'K', 'R', 'O', 'S', 'P', 'E', 'C', 'C'};
const uint32_t kVersion = 1;

// Raises every failure of this code: key picks the message and detail becomes its parameter. It
// does not return, so the checks that call it need no else branch.
[[noreturn]] void Fail(const char* key, const std::string& detail) {
  KROSpecFileError* e = new KROSpecFileError(0, key, "ObjectModel");
  e->AddNLSParameter(detail.c_str());
  e->Throw(__FILE__, __LINE__);
}

class Writer {
 public:
  void U8(uint8_t v) { _out.push_back(static_cast<char>(v)); }
  // Emits the low byte first whatever the machine's own byte order: 0x01020304 goes out as 04 03
  // 02 01.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bytes(const void* p, size_t n) { _out.append(static_cast<const char*>(p), n); }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    _out += s;
  }
  // Writes the count of UTF-16 units, not of characters or bytes, so a character outside the basic
  // plane counts as two. The reader's UStr relies on the same unit.
  void UStr(const KROUnicodeString& s) {
    const std::u16string& t = s.ConvertToUCChar();
    U32(static_cast<uint32_t>(t.size()));
    for (char16_t c : t) {
      U8(static_cast<uint8_t>(c & 0xFF));
      U8(static_cast<uint8_t>(c >> 8));
    }
  }
  void Double(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(b >> (8 * i)));
  }
  std::string& Out() { return _out; }

 private:
  std::string _out;
};

// Walks the bytes with _pos, which never passes the end: each read checks the space left before
// moving it. That keeps the subtraction _in.size() - _pos from wrapping. The string is held by
// reference and must outlive the reader.
class Reader {
 public:
  explicit Reader(const std::string& in) : _in(in), _pos(0) {}
  void Need(size_t n) {
    if (_in.size() - _pos < n) Fail("SpecFileTruncated", "offset " + std::to_string(_pos));
  }
  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(_in[_pos++]);
  }
  uint32_t U32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(_in[_pos + i])) << (8 * i);
    _pos += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // A count of records of at least minSize bytes each, bounded by what is left.
  uint32_t Count(size_t minSize) {
    // The product is taken in 64 bits, so a huge count cannot wrap to a small one. With 100 bytes
    // left and minSize 31, a count of 3 passes (93) and 4 fails (124). Callers may therefore size
    // their vectors from the result.
    uint32_t n = U32();
    if (static_cast<uint64_t>(n) * minSize > _in.size() - _pos) Fail("SpecFileTruncated", "count at " + Where());
    return n;
  }
  std::string Str() {
    uint32_t n = Count(1);
    std::string s = _in.substr(_pos, n);
    _pos += n;
    return s;
  }
  KROUnicodeString UStr() {
    // Count(2) has already proved that two bytes per unit are there, so the loop indexes without
    // further checks.
    uint32_t n = Count(2);
    std::u16string t(n, u'\0');
    for (uint32_t i = 0; i < n; ++i) {
      t[i] = static_cast<char16_t>(static_cast<uint8_t>(_in[_pos]) | (static_cast<uint8_t>(_in[_pos + 1]) << 8));
      _pos += 2;
    }
    return KROUnicodeString::FromCodeUnits(t.data(), static_cast<int>(n));
  }
  double Double() {
    Need(8);
    uint64_t b = 0;
    for (int i = 0; i < 8; ++i) b |= static_cast<uint64_t>(static_cast<uint8_t>(_in[_pos + i])) << (8 * i);
    _pos += 8;
    double d;
    std::memcpy(&d, &b, 8);
    return d;
  }
  // Compares from the start of the input rather than from _pos, so it has to be the first read.
  void Magic() {
    Need(8);
    if (std::memcmp(_in.data(), kMagic, 8) != 0) Fail("SpecFileCorrupt", "not a feature container file");
    _pos += 8;
  }
  bool AtEnd() const { return _pos == _in.size(); }
  std::string Where() const { return "offset " + std::to_string(_pos); }

 private:
  const std::string& _in;
  size_t _pos;
};

// A container being read; released on failure.
struct Holder {
  SpecContainer* c = nullptr;
  ~Holder() {
    if (c) c->Release();
  }
};

}  // namespace

// Numbers the members by their order in the container, then writes every link as such a number.
// The order of the writes is the format: a change here needs the same change in
// KROReadSpecContainer.
std::string KROWriteSpecContainer(KROIContainer* container) {
  SpecContainer* c = ContainerOf(container);
  if (!c) Fail("SpecFileCorrupt", "no feature container to write");
  Writer w;
  w.Bytes(kMagic, 8);
  w.U32(kVersion);
  w.Str(c->GetContainerType());
  w.U32(static_cast<uint32_t>(c->Counters().size()));
  for (auto& kv : c->Counters()) {
    w.Str(kv.first);
    w.I32(kv.second);
  }
  const std::vector<SpecFeature*>& members = c->Members();
  // One map serves both kinds of link. A feature and its events object have different addresses,
  // and both lead to the member's number, since publishers are known only as SpecEvents pointers.
  std::map<const void*, uint32_t> index;
  for (size_t i = 0; i < members.size(); ++i) {
    index[members[i]] = static_cast<uint32_t>(i + 1);
    index[&members[i]->Events()] = static_cast<uint32_t>(i + 1);
  }
  // Answers 0 for a null pointer or one that is not in the map, which is how an absent start-up,
  // super or father gets written.
  auto idx = [&](const void* p) -> uint32_t {
    auto it = index.find(p);
    return it == index.end() ? 0 : it->second;
  };
  w.U32(static_cast<uint32_t>(members.size()));
  for (SpecFeature* f : members) {
    w.UStr(f->Name());
    w.Str(f->Type());
    w.U8(f->IsStartUp());
    w.U8(f->Ready());
    w.U32(idx(f->StartUp()));
    w.U32(idx(f->SuperStartUp()));
    w.U32(idx(f->Father()));
    std::vector<SpecAttribute*> attrs = f->AllAttributes();
    w.U32(static_cast<uint32_t>(attrs.size()));
    for (SpecAttribute* a : attrs) {
      w.UStr(a->Name());
      w.I32(a->Kind());
      w.I32(a->ElementKind());
      w.I32(a->Quality());
      // The kind is tested before HoldsValue, so an empty list is still written as a list, with a
      // count of 0.
      if (a->Kind() == tk_list) {
        w.U8(3);
        // This byte stands between the value code and the element count, and the reader has to
        // consume it as well.
        w.U8(a->HoldsValue());
        w.U32(static_cast<uint32_t>(a->Elements().size()));
        for (SpecFeature* e : a->Elements()) w.U32(idx(e));
      } else if (a->HoldsValue() && a->IsString()) {
        w.U8(1);
        w.UStr(a->StringValue());
      } else if (a->HoldsValue() && a->IsDouble()) {
        w.U8(2);
        w.Double(a->DoubleValue());
      } else {
        w.U8(0);
      }
    }
    const std::vector<SpecEvents*>& pubs = f->Events().Publishers();
    w.U32(static_cast<uint32_t>(pubs.size()));
    for (SpecEvents* p : pubs) w.U32(p == &c->Events() ? 0 : idx(p));
  }
  const std::vector<SpecEvents*>& pubs = c->Events().Publishers();
  w.U32(static_cast<uint32_t>(pubs.size()));
  for (SpecEvents* p : pubs) w.U32(idx(p));
  return std::move(w.Out());
}

// Works in two passes: first every member is created with its attributes and plain values, its
// links kept as numbers; then the numbers become pointers and the resulting tree is checked. The
// caller receives the container's reference. Malformed input ends in Fail, and the holder then
// releases the container.
KROIContainer* KROReadSpecContainer(const std::string& bytes) {
  Reader r(bytes);
  r.Magic();
  if (r.U32() != kVersion) Fail("SpecFileCorrupt", "unknown version");
  const std::string type = r.Str();
  if (type.empty()) Fail("SpecFileCorrupt", "no container type");
  Holder h;
  h.c = new SpecContainer(type);
  SpecContainer* c = h.c;
  // The smallest counter takes 8 bytes: an empty name's length and the value.
  for (uint32_t n = r.Count(8), i = 0; i < n; ++i) {
    // Read into a local first, so that the name is taken from the input before the value. A name
    // that comes twice keeps its last value.
    std::string name = r.Str();
    c->Counters()[name] = r.I32();
  }
  // Links of one member, waiting for the second pass because a number may point to a member
  // further on. The father is kept only to be compared with what the lists produce.
  struct Pending {
    SpecFeature* f;
    uint32_t startUpOf, super, father;
    std::vector<std::pair<SpecAttribute*, std::vector<uint32_t>>> lists;
    std::vector<uint32_t> publishers;
  };
  std::vector<Pending> pending;
  // 31 is the smallest member: 4 for the name's length, 5 for a type of one letter, 2 flags, 12
  // for three links, and 4 each for the attribute and publisher counts.
  const uint32_t n = r.Count(31);
  pending.reserve(n);
  std::map<std::string, const KROMetaClass*> metas;
  for (uint32_t i = 0; i < n; ++i) {
    Pending p{};
    KROUnicodeString name = r.UStr();
    std::string ftype = r.Str();
    bool startUp = r.U8() != 0;
    bool ready = r.U8() != 0;
    p.startUpOf = r.U32();
    p.super = r.U32();
    p.father = r.U32();
    // Link numbers run from 0 to n. A start-up's super must come earlier, so member 3 may name 1
    // or 2 but not itself; this makes the pending lookup below valid and rules out a loop of
    // supers. Only start-ups have a super, and only other features have a start-up.
    if (ftype.empty() || p.startUpOf > n || p.super > n || p.father > n || p.father == i + 1 ||
        (startUp && p.super >= i + 1) || (startUp && p.startUpOf) || (!startUp && p.super))
      Fail("SpecFileCorrupt", "member " + std::to_string(i + 1));
    // A start-up's type derives from its super start-up's, read before it.
    const KROMetaClass* superMeta = p.super ? pending[p.super - 1].f->GetMetaObject() : nullptr;
    const KROMetaClass* meta = nullptr;
    if (startUp) {
      meta = SpecFeature::TypeMeta(ftype, superMeta);
      metas[ftype] = meta;
    } else {
      // A feature shares the metaobject of the start-up of its type when that start-up was read
      // before it.
      auto it = metas.find(ftype);
      meta = it != metas.end() ? it->second : SpecFeature::TypeMeta(ftype, nullptr);
    }
    // Also refuses a type whose metaobject has a base other than the super start-up's.
    if (!meta || (superMeta && meta->GetBase() != superMeta)) Fail("SpecFileCorrupt", "type " + ftype);
    p.f = new SpecFeature(c, name, ftype, meta, startUp);
    // Adopt takes over the creator's reference, so nothing has to release the feature separately
    // when a later check fails.
    c->Adopt(p.f);
    if (ready) p.f->SetReady();
    // 17 bytes is the smallest attribute: an empty name's length, three integers and the value
    // code.
    for (uint32_t na = r.Count(17), j = 0; j < na; ++j) {
      KROUnicodeString an = r.UStr();
      int kind = r.I32(), elem = r.I32(), quality = r.I32();
      if (p.f->FindAttribute(an)) Fail("SpecFileCorrupt", "attribute named twice in member " + std::to_string(i + 1));
      SpecAttribute* a = p.f->AddAttribute(an, kind, elem, quality);
      switch (r.U8()) {
        case 0:
          break;
        case 1:
          a->SetString(r.UStr(), 0);
          break;
        case 2:
          a->SetDouble(r.Double());
          break;
        case 3: {
          if (kind != tk_list) Fail("SpecFileCorrupt", "list value on another kind");
          r.U8();
          std::vector<uint32_t> elems(r.Count(4));
          for (uint32_t& e : elems) {
            e = r.U32();
            // An element must be a real member other than the list's owner, so 0 is refused here
            // although it means none elsewhere.
            if (e == 0 || e > n || e == i + 1) Fail("SpecFileCorrupt", "list element " + std::to_string(e));
          }
          p.lists.emplace_back(a, std::move(elems));
          break;
        }
        default:
          Fail("SpecFileCorrupt", "value kind at " + r.Where());
      }
    }
    p.publishers.resize(r.Count(4));
    for (uint32_t& q : p.publishers) {
      q = r.U32();
      if (q > n) Fail("SpecFileCorrupt", "publisher " + std::to_string(q));
    }
    // Pushed in reading order, so member k is always pending[k - 1].
    pending.push_back(std::move(p));
  }
  std::vector<uint32_t> containerPublishers(r.Count(4));
  for (uint32_t& q : containerPublishers) {
    q = r.U32();
    // Here 0 would mean the container publishing to itself, so unlike a member's publisher it is
    // refused.
    if (q == 0 || q > n) Fail("SpecFileCorrupt", "publisher " + std::to_string(q));
  }
  if (!r.AtEnd()) Fail("SpecFileCorrupt", "data after the end at " + r.Where());
  // Links, once every member exists.
  for (Pending& p : pending) {
    if (p.startUpOf) {
      SpecFeature* s = pending[p.startUpOf - 1].f;
      if (!s->IsStartUp()) Fail("SpecFileCorrupt", "start-up link");
      // The setter only stores the pointer while the field counts as a held reference, so the
      // reference is added here. The super link below does the same.
      s->AddRef();
      p.f->SetStartUpOf(s);
    }
    if (p.super) {
      SpecFeature* s = pending[p.super - 1].f;
      s->AddRef();
      p.f->SetSuper(s);
    }
    for (auto& l : p.lists)
      for (uint32_t e : l.second) {
        SpecFeature* child = pending[e - 1].f;
        // A father already set means the child was appended before, to this list or another; a
        // feature has one place only.
        if (child->Father()) Fail("SpecFileCorrupt", "member " + std::to_string(e) + " held twice");
        l.first->AppendFeature(child);
      }
    for (uint32_t q : p.publishers) p.f->Events().SubscribeTo(q ? &pending[q - 1].f->Events() : &c->Events());
  }
  // Fathers come from the lists, so the stored number must agree: 0 with no father, or the very
  // member it names.
  for (Pending& p : pending) {
    const uint32_t expected = p.father;
    SpecFeature* father = p.f->Father();
    if ((expected == 0) != (father == nullptr) || (father && father != pending[expected - 1].f))
      Fail("SpecFileCorrupt", "father link");
  }
  // No feature holds one of its fathers.
  for (Pending& p : pending) {
    // Among n members a proper chain has at most n - 1 fathers. Two members holding each other
    // would reach a third step, more than 2, and fail instead of walking forever.
    size_t steps = 0;
    for (SpecFeature* up = p.f->Father(); up; up = up->Father())
      if (++steps > pending.size()) Fail("SpecFileCorrupt", "children in a loop");
  }
  for (uint32_t q : containerPublishers) c->Events().SubscribeTo(&pending[q - 1].f->Events());
  // Disarms the holder, so the reference passes to the caller.
  h.c = nullptr;
  return c;
}

void KROSaveSpecContainer(KROIContainer* container, const char* path) {
  if (!path || !*path) Fail("SpecFileOpen", "no file name");
  // The bytes are complete before the file is touched, so a container that cannot be written
  // leaves the old file as it was.
  const std::string bytes = KROWriteSpecContainer(container);
  // A durable replacement: the old file stays whole until the new one is.
  if (KROReplaceFile(path, bytes.data(), bytes.size(), 0600) != 0) Fail("SpecFileOpen", path);
}

// An empty file opens normally and is then refused as truncated when the magic is read.
KROIContainer* KROLoadSpecContainer(const char* path) {
  if (!path || !*path) Fail("SpecFileOpen", "no file name");
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("SpecFileOpen", path);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) Fail("SpecFileOpen", path);
  return KROReadSpecContainer(ss.str());
}
