// The model's serialisation: records of one member (LegacyFileIO).
//
// Record 1, the header: "KROLEGMD", the format version, the model's name,
// its five tolerances, its current workspace and its element count N.
// Records 2 to N + 1: element 1 to N, each with its number, erased flag,
// types, visualisation word, workspace, support, record, limits, links,
// chain places (code, previous, next), data blocks, descriptors and data.
// Last record: "KROLEGEN" and N again. Integers are 32-bit and reals 64-bit
// IEEE, both little-endian, so a model read back is the same bit for bit.
//
// The reader bounds every count by the bytes left in its record, checks
// every number and link against the elements read, requires each chain to
// be a ring (a next whose previous is the element itself, and a walk that
// comes back), checks each record as the creation routines do, and makes
// the model only when everything holds.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "KRODurableFile.h"
#include "KROFileServices.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROZimFile.h"

using kro_legacy::ChainLink;
using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

const char kHeaderMagic[8] = {'K', 'R', 'O', 'L', 'E', 'G', 'M', 'D'};
const char kTrailerMagic[8] = {'K', 'R', 'O', 'L', 'E', 'G', 'E', 'N'};
const int32_t kFormatVersion = 1;
// The coding word written in the member's header and checked on reading.
const int32_t kMemberValue = 0x4B524F31;

using Bytes = std::vector<unsigned char>;

class Writer {
 public:
  Writer() = default;
  // Room for the bytes to come made once (an element's record is written
  // byte by byte: grown step by step, each record would be copied and freed
  // several times over).
  explicit Writer(size_t room) { bytes_.reserve(room); }
  void Int(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<unsigned char>(u >> (8 * i)));
  }
  void Real(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<unsigned char>(u >> (8 * i)));
  }
  void Raw(const char* text, size_t n) { bytes_.insert(bytes_.end(), text, text + n); }
  void Reals(const std::vector<double>& values) {
    Int(static_cast<int32_t>(values.size()));
    for (double v : values) Real(v);
  }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

class Reader {
 public:
  explicit Reader(const Bytes& bytes) : bytes_(bytes) {}
  bool Int(int32_t& v) {
    if (Left() < 4) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool Real(double& v) {
    if (Left() < 8) return false;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 8;
    std::memcpy(&v, &u, sizeof v);
    return true;
  }
  bool Raw(char* out, size_t n) {
    if (Left() < n) return false;
    std::memcpy(out, &bytes_[pos_], n);
    pos_ += n;
    return true;
  }
  // A count of items of itemSize bytes each that the record can still hold.
  bool Count(int32_t& n, size_t itemSize) {
    return Int(n) && n >= 0 && static_cast<size_t>(n) <= Left() / itemSize;
  }
  bool Reals(std::vector<double>& values) {
    int32_t n;
    if (!Count(n, 8)) return false;
    values.resize(static_cast<size_t>(n));
    for (double& v : values)
      if (!Real(v)) return false;
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  size_t Left() const { return bytes_.size() - pos_; }
  const Bytes& bytes_;
  size_t pos_ = 0;
};

// The bytes WriteElement writes for e.
size_t ElementSize(const Element& e) {
  const kro_legacy::ElementExtras& x = e.Extras();
  size_t n = 9 * 4 + (4 + 8 * e.record.size()) + (4 + 8 * x.limits.size()) + (4 + 4 * e.links.size()) +
             (4 + 12 * e.chains.size());
  for (const auto* blocks : {&x.blocks, &x.descriptors}) {
    n += 4;
    for (const auto& b : *blocks) n += 4 + 4 + 8 * b.second.size();
  }
  return n + 4 + 12 * x.data.size();
}

Bytes WriteElement(const Element& e) {
  Writer w(ElementSize(e));
  w.Int(e.number);
  w.Int(e.erased ? 1 : 0);
  w.Int(e.type);
  w.Int(e.subtype);
  w.Int(e.userType);
  w.Int(e.userSubtype);
  w.Int(e.visual);
  w.Int(e.workspace);
  w.Int(e.support);
  w.Reals(e.record);
  w.Reals(e.Extras().limits);
  w.Int(static_cast<int32_t>(e.links.size()));
  for (int32_t l : e.links) w.Int(l);
  w.Int(static_cast<int32_t>(e.chains.size()));
  for (const auto& c : e.chains) {
    w.Int(c.first);
    w.Int(c.second.previous);
    w.Int(c.second.next);
  }
  for (const auto* blocks : {&e.Extras().blocks, &e.Extras().descriptors}) {
    w.Int(static_cast<int32_t>(blocks->size()));
    for (const auto& b : *blocks) {
      w.Int(b.first);
      w.Reals(b.second);
    }
  }
  w.Int(static_cast<int32_t>(e.Extras().data.size()));
  for (const auto& d : e.Extras().data) {
    w.Int(d.first);
    w.Real(d.second);
  }
  return w.Take();
}

bool ReadElement(const Bytes& bytes, Element& e) {
  Reader r(bytes);
  int32_t erased, n;
  kro_legacy::ElementExtras extras;
  if (!r.Int(e.number) || !r.Int(erased) || (erased != 0 && erased != 1) || !r.Int(e.type) ||
      !r.Int(e.subtype) || !r.Int(e.userType) || !r.Int(e.userSubtype) || !r.Int(e.visual) ||
      !r.Int(e.workspace) || !r.Int(e.support) || !r.Reals(e.record) || !r.Reals(extras.limits))
    return false;
  e.erased = erased == 1;
  if (!r.Count(n, 4)) return false;
  e.links.resize(static_cast<size_t>(n));
  for (int32_t& l : e.links)
    if (!r.Int(l)) return false;
  if (!r.Count(n, 12)) return false;
  for (int32_t i = 0; i < n; ++i) {
    int32_t code;
    ChainLink link;
    if (!r.Int(code) || !r.Int(link.previous) || !r.Int(link.next) || !e.chains.emplace(code, link).second)
      return false;
  }
  for (auto* blocks : {&extras.blocks, &extras.descriptors}) {
    if (!r.Count(n, 8)) return false;
    for (int32_t i = 0; i < n; ++i) {
      int32_t code;
      std::vector<double> values;
      if (!r.Int(code) || !r.Reals(values) || !blocks->emplace(code, std::move(values)).second) return false;
    }
  }
  if (!r.Count(n, 12)) return false;
  for (int32_t i = 0; i < n; ++i) {
    int32_t datum;
    double value;
    if (!r.Int(datum) || !r.Real(value) || !extras.data.emplace(datum, value).second) return false;
  }
  if (!extras.limits.empty() || !extras.blocks.empty() || !extras.descriptors.empty() || !extras.data.empty())
    e.EditExtras() = std::move(extras);
  return r.AtEnd();
}

// An erased element holds nothing but its kinds.
bool HoldsNothing(const Element& e) {
  return e.chains.empty() && e.record.empty() && e.Extras().limits.empty() && e.links.empty() && !e.support &&
         e.Extras().blocks.empty() && e.Extras().descriptors.empty() && e.Extras().data.empty();
}

// The chain places of one live element (as CheckChains below).
int32_t CheckChainsOf(const ModelStore& store, const Element& e) {
  const size_t count = store.elements.size();
  for (const auto& c : e.chains) {
    const int32_t code = c.first;
    if (store.Check(c.second.next) || store.Check(c.second.previous) || c.second.next == e.number ||
        c.second.previous == e.number)
      return KROLegacyErrLink;
    const Element& next = store.elements[static_cast<size_t>(c.second.next) - 1];
    const Element& previous = store.elements[static_cast<size_t>(c.second.previous) - 1];
    auto n = next.chains.find(code);
    auto p = previous.chains.find(code);
    if (n == next.chains.end() || p == previous.chains.end() || n->second.previous != e.number ||
        p->second.next != e.number)
      return KROLegacyErrChainLoop;
    // The walk comes back to its start.
    int32_t at = c.second.next;
    size_t steps = 1;
    while (at != e.number && steps <= count) {
      // A member further on may name any number: checked before it is read.
      if (store.Check(at)) return KROLegacyErrLink;
      const Element& m = store.elements[static_cast<size_t>(at) - 1];
      auto it = m.chains.find(code);
      if (it == m.chains.end()) return KROLegacyErrChainLoop;
      at = it->second.next;
      ++steps;
    }
    if (at != e.number) return KROLegacyErrChainLoop;
  }
  return KROLegacyOk;
}

// Every chain place of a live element names live elements that hold the
// same code and point back; each ring closes.
int32_t CheckChains(const ModelStore& store) {
  for (const Element& e : store.elements) {
    if (e.erased) {
      if (!HoldsNothing(e)) return KROLegacyErrFormat;
      continue;
    }
    if (int32_t err = CheckChainsOf(store, e)) return err;
  }
  return KROLegacyOk;
}

int32_t Decode(const std::vector<Bytes>& records, ModelStore& store) {
  if (records.size() < 2) return KROLegacyErrFormat;
  Reader h(records[0]);
  char magic[8];
  int32_t version, nameLength, count;
  if (!h.Raw(magic, 8) || std::memcmp(magic, kHeaderMagic, 8) != 0 || !h.Int(version))
    return KROLegacyErrFormat;
  if (version > kFormatVersion) return KROLegacyErrVersion;
  if (version < 1 || !h.Count(nameLength, 1)) return KROLegacyErrFormat;
  store.name.resize(static_cast<size_t>(nameLength));
  if (nameLength > 0 && !h.Raw(&store.name[0], static_cast<size_t>(nameLength))) return KROLegacyErrFormat;
  for (double& t : store.tolerances)
    if (!h.Real(t)) return KROLegacyErrFormat;
  if (!h.Int(store.currentWorkspace) || !h.Int(count) || !h.AtEnd()) return KROLegacyErrFormat;
  if (count < 1 || static_cast<size_t>(count) != records.size() - 2) return KROLegacyErrFormat;
  for (double t : store.tolerances)
    if (!std::isfinite(t) || !(t > 0)) return KROLegacyErrFormat;
  Reader t(records.back());
  int32_t trailerCount;
  if (!t.Raw(magic, 8) || std::memcmp(magic, kTrailerMagic, 8) != 0 || !t.Int(trailerCount) || !t.AtEnd() ||
      trailerCount != count)
    return KROLegacyErrFormat;
  // Each element is made where it stays and filled while its memory is
  // fresh (a table made whole first would be written twice, the second
  // time cold once the model outgrows the caches).
  store.elements.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    Element& e = store.elements.emplace_back();
    if (!ReadElement(records[static_cast<size_t>(i) + 1], e) || e.number != i + 1) return KROLegacyErrFormat;
  }
  // Workspaces: the current one and every element's are live workspaces.
  auto isWorkspace = [&](int32_t n) {
    return store.Check(n) == KROLegacyOk &&
           store.elements[static_cast<size_t>(n) - 1].userType == KROLegacyWorkspace;
  };
  if (!isWorkspace(store.currentWorkspace)) return KROLegacyErrLink;
  // The checks below in one walk over the elements, each element checked
  // whole while it is in cache; only when one fails are they walked again
  // in their order, so that a damaged model answers the same error word.
  bool whole = true;
  for (const Element& e : store.elements) {
    if (e.erased ? !HoldsNothing(e)
                 : !isWorkspace(e.workspace) || CheckChainsOf(store, e) ||
                       kro_legacy::ValidateElement(store, e, store.tolerances[0])) {
      whole = false;
      break;
    }
  }
  if (whole) return KROLegacyOk;
  for (const Element& e : store.elements)
    if (!e.erased && !isWorkspace(e.workspace)) return KROLegacyErrLink;
  if (int32_t err = CheckChains(store)) return err;
  for (const Element& e : store.elements)
    if (!e.erased)
      if (int32_t err = kro_legacy::ValidateElement(store, e, store.tolerances[0])) return err;
  return KROLegacyOk;
}

// Which elements a file keeps: every live or erased element but the views'
// own (KROLegacyKeepUnsaved) that no kept element refers to, walked from the
// kept ones through links, supports and chain places.
std::vector<bool> SavedElements(const ModelStore& store) {
  const size_t count = store.elements.size();
  std::vector<bool> saved(count, false);
  bool anyLeftOut = false;
  for (size_t i = 0; i < count; ++i) {
    saved[i] = !store.elements[i].unsaved || store.elements[i].erased;
    anyLeftOut = anyLeftOut || !saved[i];
  }
  // With every element kept there is nothing for the walk to bring back
  // (it would read every element's links once more, cold in a large model).
  if (!anyLeftOut) return saved;
  std::vector<size_t> walk;
  for (size_t i = 0; i < count; ++i)
    if (saved[i]) walk.push_back(i);
  auto reach = [&](int32_t number) {
    if (number < 1 || static_cast<size_t>(number) > count || saved[static_cast<size_t>(number) - 1]) return;
    saved[static_cast<size_t>(number) - 1] = true;
    walk.push_back(static_cast<size_t>(number) - 1);
  };
  while (!walk.empty()) {
    const Element& e = store.elements[walk.back()];
    walk.pop_back();
    if (e.erased) continue;
    reach(e.support);
    for (int32_t l : e.links) reach(l);
    for (const auto& c : e.chains) {
      reach(c.second.previous);
      reach(c.second.next);
    }
  }
  return saved;
}

// An element the file leaves out, written as an erased number.
Element ErasedNumber(const Element& e) {
  Element erased;
  erased.number = e.number;
  erased.erased = true;
  erased.type = e.type;
  erased.subtype = e.subtype;
  erased.userType = e.userType;
  erased.userSubtype = e.userSubtype;
  erased.visual = e.visual;
  erased.workspace = e.workspace;
  return erased;
}

}  // namespace

int32_t gimwriteRecords(NOVRAModel* model, std::vector<Bytes>& records, int32_t& error) {
  records.clear();
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return error = KROLegacyErrNoModel;
  Writer h;
  h.Raw(kHeaderMagic, 8);
  h.Int(kFormatVersion);
  h.Int(static_cast<int32_t>(store->name.size()));
  h.Raw(store->name.data(), store->name.size());
  for (double t : store->tolerances) h.Real(t);
  h.Int(store->currentWorkspace);
  // The views' own elements after the last kept one are not written at all.
  const std::vector<bool> saved = SavedElements(*store);
  size_t count = saved.size();
  while (count > 0 && !saved[count - 1]) --count;
  h.Int(static_cast<int32_t>(count));
  // The list made once: grown step by step, a large model's list is moved
  // to new memory again and again.
  records.reserve(count + 2);
  records.push_back(h.Take());
  for (size_t i = 0; i < count; ++i) {
    const Element& e = store->elements[i];
    // Not `saved[i] ? e : ErasedNumber(e)`: that copies every kept element.
    records.push_back(saved[i] ? WriteElement(e) : WriteElement(ErasedNumber(e)));
  }
  Writer t;
  t.Raw(kTrailerMagic, 8);
  t.Int(static_cast<int32_t>(count));
  records.push_back(t.Take());
  return error = KROLegacyOk;
}

int32_t gimreadRecords(const std::vector<Bytes>& records, NOVRAModel*& model, int32_t& error) {
  model = nullptr;
  ModelStore read;
  if (int32_t err = Decode(records, read)) return error = err;
  model = NOVRAModel::Create(read.name.c_str());
  ModelStore& store = model->Store();
  store.elements = std::move(read.elements);
  for (int i = 0; i < 5; ++i) store.tolerances[i] = read.tolerances[i];
  store.currentWorkspace = read.currentWorkspace;
  return error = KROLegacyOk;
}

namespace {

// The scratch member a write makes whole before it replaces the target, and
// the temporary of that replacement: fixed names beside the target, so that
// the next write of the same file finds what a killed one left.
std::string ScratchOf(const std::string& target) { return target + "~"; }
std::string TemporaryOf(const std::string& target) { return target + ".tmp"; }

// Removes what a killed write of the target may have left: the scratch
// member, the copy and the lock file the member routines make beside it
// ("<scratch>_<pid>", "<scratch>.ulk") and the replacement's temporary.
void RemoveStale(const std::string& target) {
  const std::string scratch = ScratchOf(target);
  KROFileUnlink(scratch.c_str());
  KROFileUnlink((scratch + ".ulk").c_str());
  KROFileUnlink(TemporaryOf(target).c_str());
  const std::filesystem::path folder = std::filesystem::path(scratch).parent_path();
  const std::string copies = std::filesystem::path(scratch).filename().string() + "_";
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > copies.size() && name.compare(0, copies.size(), copies) == 0 &&
        name.find_first_not_of("0123456789", copies.size()) == std::string::npos)
      std::filesystem::remove(entry.path(), ignored);
  }
}

// Writes the records as a member at path (a new one, or replacing the
// member's records in place).
int32_t WriteMember(const char* path, std::vector<Bytes>& records) {
  char description[80];
  std::memset(description, ' ', sizeof description);
  const char text[] = "older model";
  std::memcpy(description, text, sizeof text - 1);
  int coding = 1;
  int32_t value = kMemberValue;
  KROZimFile* member = nullptr;
  int code = KROZimOpen(path, "NEW", &member, description, &coding, &value);
  if (code == 4) {  // the member exists: replace its records
    coding = 1;
    value = kMemberValue;
    code = KROZimOpen(path, "REPL", &member, description, &coding, &value);
  }
  if (code != 0) return KROLegacyErrFile;
  bool written = true;
  for (Bytes& r : records) {
    int32_t length = static_cast<int32_t>(r.size()), four = 4;
    if (KROZimWrite(member, &length, &four) != 0 || KROZimWrite(member, r.data(), &length) != 0) {
      written = false;
      break;
    }
  }
  int close = 0;
  if (KROZimClose(&member, &close) != 0) written = false;
  return written ? KROLegacyOk : KROLegacyErrFile;
}

}  // namespace

int32_t gimwrite(const char* path, NOVRAModel* model, int32_t& error) {
  std::vector<Bytes> records;
  if (!path) return error = KROLegacyErrArgument;
  if (gimwriteRecords(model, records, error)) return error;
  const std::string target = path;
  // A member fetched over HTTP is no file of ours to replace.
  if (target.compare(0, 7, "http://") == 0) return error = WriteMember(path, records);
  // A file is never rewritten in place: the member is made whole under the
  // scratch name, then its bytes replace the target through a durable
  // replacement (synced, renamed over it), so that a write killed at any
  // point leaves the old file or the new one whole.
  RemoveStale(target);
  const std::string scratch = ScratchOf(target);
  if (WriteMember(scratch.c_str(), records) != KROLegacyOk) {
    RemoveStale(target);
    return error = KROLegacyErrFile;
  }
  std::ifstream in(scratch, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool read = static_cast<bool>(in) || in.eof();
  in.close();
  KROFileInfo info;
  const unsigned mode = KROGetFileInfo(scratch.c_str(), &info) == 0 ? (info.Mode & 07777u) : 0600u;
  int32_t result = KROLegacyErrFile;
  if (read && !bytes.empty()) {
    KROFileSink sink(path, mode, TemporaryOf(target).c_str());
    if (sink.IsOpen() && sink.Write(bytes.data(), bytes.size()) == 0 && (sink.Commit() == 0 || sink.Replaced()))
      result = KROLegacyOk;
  }
  KROFileUnlink(scratch.c_str());
  return error = result;
}

int32_t gimread(const char* path, NOVRAModel*& model, int32_t& error) {
  model = nullptr;
  if (!path) return error = KROLegacyErrArgument;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  KROZimFile* member = nullptr;
  if (KROZimOpen(path, "SHR", &member, description, &coding, &value) != 0) return error = KROLegacyErrFile;
  std::vector<Bytes> records;
  int32_t result = KROLegacyOk;
  if (value != kMemberValue) result = KROLegacyErrFormat;
  while (result == KROLegacyOk) {
    int32_t length = 0, four = 4;
    const int code = KROZimRead(member, &length, &four);
    if (code == 3) break;  // end of member
    if (code != 0 || length < 1) {
      result = KROLegacyErrFormat;
      break;
    }
    Bytes data(static_cast<size_t>(length));
    int32_t whole = 0;
    if (KROZimRead(member, data.data(), &whole) != 0 || whole != length) {
      result = KROLegacyErrFormat;
      break;
    }
    records.push_back(std::move(data));
  }
  int close = 0;
  KROZimClose(&member, &close);
  if (result) return error = result;
  return gimreadRecords(records, model, error);
}
