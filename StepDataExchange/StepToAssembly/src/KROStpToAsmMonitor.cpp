// STEP import of product structures: references, expanded occurrences,
// placements, and the part geometry the file carries.
#include "KROStpToAsmMonitor.h"

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KRODocument.h"
#include "KRODocumentServices.h"
#include "KROError.h"
#include "KROExchangeEngine.h"
#include "KROLateTypes.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROSTEPInterface.h"
#include "KROStepTraceLine.h"
#include "StepFileForm.h"

namespace {

using Vec = std::array<double, 3>;

// Below this length a direction is taken for zero, and an axis and a
// reference direction whose cross product is shorter are parallel.
constexpr double kDirectionFloor = 1e-12;

SdaiAppInstance* Ref(SdaiAppInstance* inst, const char* attr) {
  if (!inst || !inst->TestAttr(attr)) return nullptr;
  const SdaiPrimitiveH v = inst->GetAttr(attr);
  if (v.Kind() == sdaiINSTANCE) return v.AsInstance();
  if (v.Kind() == sdaiSELECT) return v.AsSelect().getValue().AsInstance();
  return nullptr;
}

std::string Text(SdaiAppInstance* inst, const char* attr) {
  if (!inst || !inst->TestAttr(attr)) return "";
  const SdaiPrimitiveH v = inst->GetAttr(attr);
  return v.Kind() == sdaiSTRING ? v.AsString().str() : "";
}

bool Triple(SdaiAppInstance* inst, const char* attr, Vec& out) {
  if (!inst || !inst->TestAttr(attr)) return false;
  SdaiAggrInstance* a = inst->GetAttr(attr).AsAggr();
  if (!a || a->GetMemberCount() < 3) return false;
  for (int i = 0; i < 3; ++i) {
    out[i] = a->GetMember(i).AsReal();
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
bool Unit(Vec& v) {
  const double n = std::sqrt(Dot(v, v));
  if (!(n > kDirectionFloor)) return false;
  for (double& c : v) c /= n;
  return true;
}

// A rigid transformation: rotation columns then translation.
struct Rigid {
  double m[12];
};

// The frame of an AXIS2_PLACEMENT_3D, its origin scaled to millimetres; a
// missing AXIS or REF_DIRECTION takes ISO 10303-42's defaults. False for a
// placement that states no frame (no location, a zero axis, a reference
// direction along the axis).
bool FrameOf(SdaiAppInstance* placement, double length, Vec& x, Vec& y, Vec& z, Vec& o) {
  if (!placement || !placement->IsKindOf("AXIS2_PLACEMENT_3D")) return false;
  if (!Triple(Ref(placement, "LOCATION"), "COORDINATES", o)) return false;
  for (double& c : o) c *= length;
  SdaiAppInstance* axis = Ref(placement, "AXIS");
  SdaiAppInstance* ref = Ref(placement, "REF_DIRECTION");
  z = {0, 0, 1};
  if (axis && !Triple(axis, "DIRECTION_RATIOS", z)) return false;
  if (!Unit(z)) return false;
  Vec r{1, 0, 0};
  if (ref) {
    if (!Triple(ref, "DIRECTION_RATIOS", r)) return false;
  } else if (z[0] == 1 && z[1] == 0 && z[2] == 0) {
    r = {0, 1, 0};
  }
  const double d = Dot(r, z);
  x = {r[0] - d * z[0], r[1] - d * z[1], r[2] - d * z[2]};
  if (!Unit(x)) return false;
  y = Cross(z, x);
  return true;
}

// One SDAI model of the read, released with the object.
class ReadModel {
 public:
  ReadModel() {
    _handler = SdaiErrorEvent::GetErrorHandler();
    if (!_handler || _handler == &SdaiErrorEvent::DefaultErrorHandler) SdaiErrorEvent::SetErrorHandler(&Trace);
    _repo = SdaiSession::CurrentSession()->OpenVolatileModelRepo("REPO-OPEN");
    model = _repo ? _repo->CreateModel("ASSEMBLY", "CONFIG_CONTROL_DESIGN") : nullptr;
  }
  ~ReadModel() {
    if (_repo) _repo->Close();
    if (SdaiErrorEvent::GetErrorHandler() == &Trace) SdaiErrorEvent::SetErrorHandler(_handler);
  }
  ReadModel(const ReadModel&) = delete;
  ReadModel& operator=(const ReadModel&) = delete;
  std::vector<SdaiAppInstance*> All(const char* entity) const {
    std::vector<SdaiAppInstance*> out;
    const SdaiEntity* e = model->GetEntityDefinition(entity);
    KROListPtrSdaiAppInstance extent;
    if (e) model->GetExtent(e, extent);
    for (int i = 1; i <= extent.Size(); ++i) out.push_back(extent[i]);
    return out;
  }
  SdaiModel* model = nullptr;

 private:
  static void Trace(const SdaiErrorEvent& event) {
    KROStepTraceLine(1, "SDAI error %d: %s\n", event.Code(), event.Message());
  }
  SdaiErrorEvent::Handler _handler = nullptr;
  SdaiVolatileModelRepo* _repo = nullptr;
};

// The name of a DOCUMENT as a plain file name in one of the
// KROPLT_DOCUMENT_PATH folders: its path, or "" when the name is not a plain
// file name (separators, "..", a drive, a root) or no folder holds it.
std::string DocumentFile(const std::string& name) {
  if (name.empty() || name == "." || name.find_first_of("/\\:") != std::string::npos ||
      name.find("..") != std::string::npos)
    return "";
  const char* folders = std::getenv("KROPLT_DOCUMENT_PATH");
  if (!folders) return "";
  const std::string list(folders);
  for (size_t from = 0; from <= list.size();) {
    size_t to = list.find(':', from);
    if (to == std::string::npos) to = list.size();
    const std::string folder = list.substr(from, to - from);
    from = to + 1;
    if (folder.empty()) continue;
    const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
  }
  return "";
}

bool EndsWith(const std::string& s, const char* suffix) {
  const std::string t(suffix);
  return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Everything one read works on.
class AssemblyRead {
 public:
  explicit AssemblyRead(const ReadModel& file) : _file(file) {}

  // The structure of the file checked and counted; false (with the reason
  // traced) when no assembly can be made of it.
  bool Analyse() {
    _occurrences = _file.All("NEXT_ASSEMBLY_USAGE_OCCURRENCE");
    if (_occurrences.empty()) return false;
    _definitions = _file.All("PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS");
    if (_definitions.empty()) _definitions = _file.All("PRODUCT_DEFINITION");
    if (_definitions.empty()) return Refuse("no product definition", nullptr);
    for (size_t i = 0; i < _definitions.size(); ++i) {
      SdaiAppInstance* product = Ref(Ref(_definitions[i], "FORMATION"), "OF_PRODUCT");
      if (!product) return Refuse("a product definition without product", _definitions[i]);
      _index[_definitions[i]] = i;
      _ids.push_back(Text(product, "ID"));
    }
    _children.assign(_definitions.size(), {});
    std::vector<bool> child(_definitions.size(), false);
    for (SdaiAppInstance* n : _occurrences) {
      auto parent = _index.find(Ref(n, "RELATING_PRODUCT_DEFINITION"));
      auto kid = _index.find(Ref(n, "RELATED_PRODUCT_DEFINITION"));
      if (parent == _index.end() || kid == _index.end()) {
        Skip("occurrence relating no product definitions, skipped:", n);
        continue;
      }
      _children[parent->second].push_back({n, kid->second});
      child[kid->second] = true;
    }
    _root = _definitions.size();
    for (size_t i = 0; i < _definitions.size() && _root == _definitions.size(); ++i)
      if (!child[i]) _root = i;
    if (_root == _definitions.size()) return Refuse("every product definition is a component: no root", nullptr);
    return Count();
  }

  // Placements of the occurrences, each from the CDSR that names it.
  void Placements() {
    for (SdaiAppInstance* cdsr : _file.All("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION")) {
      SdaiAppInstance* n = Ref(Ref(cdsr, "REPRESENTED_PRODUCT_RELATION"), "DEFINITION");
      if (!n || _placed.count(n)) continue;
      SdaiAppInstance* rel = Ref(cdsr, "REPRESENTATION_RELATION");
      SdaiAppInstance* op = Ref(rel, "TRANSFORMATION_OPERATOR");
      Vec x1, y1, z1, o1, x2, y2, z2, o2;
      if (!FrameOf(Ref(op, "TRANSFORM_ITEM_1"), Length(rel, Ref(op, "TRANSFORM_ITEM_1")), x1, y1, z1, o1) ||
          !FrameOf(Ref(op, "TRANSFORM_ITEM_2"), Length(rel, Ref(op, "TRANSFORM_ITEM_2")), x2, y2, z2, o2)) {
        Skip("placement stating no frame, occurrence left unplaced:", n);
        continue;
      }
      // ITEM_1 (in the child) onto ITEM_2 (in the parent): R = R2 R1^T,
      // t = O2 - R O1.
      const Vec c1[3] = {x1, y1, z1}, c2[3] = {x2, y2, z2};
      Rigid t;
      for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) {
          double v = 0;
          for (int k = 0; k < 3; ++k) v += c2[k][row] * c1[k][col];
          t.m[3 * col + row] = v;
        }
      for (int row = 0; row < 3; ++row)
        t.m[9 + row] = o2[row] - (t.m[row] * o1[0] + t.m[3 + row] * o1[1] + t.m[6 + row] * o1[2]);
      _placed[n] = t;
    }
  }

  // The product document: the root's reference, a reference per other
  // definition, the products expanded from the root down.
  KROPrdDocument* Build(const std::string& storage) {
    // Held until it is complete: an error on the way releases it.
    std::unique_ptr<KROPrdDocument, void (*)(KROPrdDocument*)> held_doc(
        KROPrdDocument::Create(_ids[_root], KROUnicodeString(storage.c_str())), [](KROPrdDocument* d) { d->Release(); });
    KROPrdDocument* doc = held_doc.get();
    std::vector<KROPrdReference*> refs(_definitions.size(), nullptr);
    refs[_root] = doc->GetRootProduct()->GetReference();
    std::vector<KROBaseUnknown_var> held;
    for (size_t i = 0; i < _definitions.size(); ++i) {
      if (!refs[i]) {
        auto* r = new KROPrdReference(_ids[i]);
        held.emplace_back(r);
        r->Release();
        refs[i] = r;
      }
      Attach(i, refs[i]);
    }
    // Depth first, with a stack of its own (chains may be long).
    std::vector<std::pair<KROPrdProduct*, size_t>> stack{{doc->GetRootProduct(), _root}};
    while (!stack.empty()) {
      auto [father, def] = stack.back();
      stack.pop_back();
      int rank = 0;
      for (const Child& c : _children[def]) {
        ++rank;
        KROPrdProduct* p = nullptr;
        for (const std::string& name : {Text(c.occurrence, "NAME"), Text(c.occurrence, "ID")})
          if (!p && !name.empty()) p = father->AddProduct(refs[c.definition], name);
        for (int k = rank; !p; ++k) p = father->AddProduct(refs[c.definition], _ids[c.definition] + "." + std::to_string(k));
        auto placed = _placed.find(c.occurrence);
        if (placed != _placed.end() && p->SetPosition(placed->second.m) != S_OK)
          Skip("placement that is not a rotation and a translation, occurrence left unplaced:", c.occurrence);
        stack.push_back({p, c.definition});
      }
    }
    return held_doc.release();
  }

  size_t OccurrenceCount() const { return _occurrences.size(); }

 private:
  struct Child {
    SdaiAppInstance* occurrence;
    size_t definition;
  };

  static bool Refuse(const char* why, SdaiAppInstance* inst) {
    KROStepTraceLine(1, "<E> STEP assembly not read: %s #%ld\n", why, inst ? static_cast<long>(inst->GetLabel()) : 0L);
    return false;
  }
  static void Skip(const char* why, SdaiAppInstance* inst) {
    KROStepTraceLine(1, "<E> %s %s #%ld\n", why, Text(inst, "NAME").c_str(), inst ? static_cast<long>(inst->GetLabel()) : 0L);
  }

  // The products the expansion from the root makes, counted before anything
  // is made; false on a cycle or past the limit.
  bool Count() {
    enum : char { kNew, kOpen, kDone };
    std::vector<char> state(_definitions.size(), kNew);
    std::vector<long> below(_definitions.size(), 0);
    std::vector<std::pair<size_t, size_t>> stack{{_root, 0}};
    state[_root] = kOpen;
    while (!stack.empty()) {
      auto& [def, next] = stack.back();
      if (next < _children[def].size()) {
        const size_t c = _children[def][next++].definition;
        if (state[c] == kOpen) return Refuse("the occurrences make a cycle through", _definitions[c]);
        if (state[c] == kNew) {
          state[c] = kOpen;
          stack.push_back({c, 0});
        }
        continue;
      }
      long total = 0;
      for (const Child& c : _children[def]) {
        total += 1 + below[c.definition];
        if (total > kKROStpMaxProducts) total = kKROStpMaxProducts + 1;
      }
      below[def] = total;
      state[def] = kDone;
      stack.pop_back();
    }
    if (below[_root] > kKROStpMaxProducts) return Refuse("more than a million products once expanded", nullptr);
    return true;
  }

  // Millimetres per unit of the context of the representation holding the
  // placement (the relation's first representation when none names it).
  double Length(SdaiAppInstance* rel, SdaiAppInstance* placement) {
    SdaiAppInstance* reps[2] = {Ref(rel, "REP_1"), Ref(rel, "REP_2")};
    SdaiAppInstance* holder = reps[0];
    for (SdaiAppInstance* r : reps) {
      if (!r || !r->TestAttr("ITEMS")) continue;
      SdaiAggrInstance* items = r->GetAttr("ITEMS").AsAggr();
      for (long i = 0; items && i < items->GetMemberCount(); ++i)
        if (items->GetMember(i).Kind() == sdaiINSTANCE && items->GetMember(i).AsInstance() == placement) holder = r;
    }
    double angle = 1, length = 1;
    if (!Units()->GetUnitOfContext(Ref(holder, "CONTEXT_OF_ITEMS"), &angle, &length) || !(length > 0)) length = 1;
    return length;
  }
  KROSTEPInterface* Units() {
    if (_units.IsNull()) {
      auto* s = new KROSTEPInterface;
      _units = KROBaseUnknown_var(static_cast<KROBaseUnknown*>(s));
      s->Release();
    }
    return static_cast<KROSTEPInterface*>(_units.get());
  }

  // The document a definition names, when it is a part document found in
  // the document folders; otherwise the geometry of its representation.
  void Attach(size_t i, KROPrdReference* ref) {
    SdaiAppInstance* def = _definitions[i];
    if (def->IsKindOf("PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS") && def->TestAttr("DOCUMENTATION_IDS")) {
      SdaiAggrInstance* docs = def->GetAttr("DOCUMENTATION_IDS").AsAggr();
      SdaiAppInstance* doc = docs && docs->GetMemberCount() > 0 ? docs->GetMember(0).AsInstance() : nullptr;
      const std::string name = Text(doc, "NAME");
      // A part document, or a document of the older models (".vzt", ".model")
      // that the reference names; the STEP file's geometry stands for any
      // that does not open as a part document here.
      if (EndsWith(name, ".KROPart") || EndsWith(name, ".vzt") || EndsWith(name, ".model")) {
        const std::string path = DocumentFile(name);
        KRODocument* part = nullptr;
        if (!path.empty()) {
          KROStepTraceLine(5, "STEP assembly: %s found in %s\n", name.c_str(), path.c_str());
          ref->SetPartDocument(path);
          if (KRODocumentServices::Open(path.c_str(), part) == S_OK && part && part->IsAKindOf("KROPart")) {
            KROStepTraceLine(5, "STEP assembly: %s attached\n", name.c_str());
            ref->SetPart(part);
            part->Release();
            return;
          }
          if (part) part->Release();
        }
        KROStepTraceLine(5, "STEP assembly: document %s not attached\n", name.c_str());
      }
    }
    ImportGeometry(def, ref);
  }

  // The items of the definition's shape representation, imported into a
  // part document the reference holds (none when they make no body).
  void ImportGeometry(SdaiAppInstance* def, KROPrdReference* ref) {
    SdaiAppInstance* rep = nullptr;
    for (SdaiAppInstance* sdr : _file.All("SHAPE_DEFINITION_REPRESENTATION")) {
      SdaiAppInstance* pds = Ref(sdr, "DEFINITION");
      if (pds && Ref(pds, "DEFINITION") == def) rep = Ref(sdr, "USED_REPRESENTATION");
      if (rep) break;
    }
    if (!rep) return;
    void* made = nullptr;
    if (KROCreateClassInstance("stp", nullptr, 0, KROIExchangeInterface::ClassId(), &made) != 0 || !made) return;
    KROIExchangeInterface_var in(static_cast<KROBaseUnknown*>(made));
    static_cast<KROBaseUnknown*>(made)->Release();
    KROSTEPInterface* step = dynamic_cast<KROSTEPInterface*>(in->GetImpl(1));
    if (!step || step->InitializeAsInput(_file.model, rep) != S_OK) return;
    KROExchangeEngine engine(in, KROUnicodeString((ref->GetPartNumber() + ".KROPart").c_str()),
                             KROUnicodeString("KROPart"));
    if (engine.RunTranscription() != S_OK || !engine.GetDoc()) return;
    KROPart* part = static_cast<KROPart*>(engine.GetDoc());
    if (part->GetBodyCount() > 0) ref->SetPart(part);
  }

  const ReadModel& _file;
  std::vector<SdaiAppInstance*> _occurrences, _definitions;
  std::map<SdaiAppInstance*, size_t> _index;
  std::vector<std::string> _ids;
  std::vector<std::vector<Child>> _children;
  size_t _root = 0;
  std::map<SdaiAppInstance*, Rigid> _placed;
  KROBaseUnknown_var _units;
};

}  // namespace

KROStpToAsmMonitor::~KROStpToAsmMonitor() {
  if (_document) _document->Release();
}

int KROStpToAsmMonitor::ReadStpFile(const char* fileName) {
  if (_document) _document->Release();
  _document = nullptr;
  if (!fileName || !*fileName) return 0;
  ReadModel file;
  if (!file.model || ReadStepFile(file.model, fileName, 0) != 0) return 0;
  AssemblyRead read(file);
  if (!read.Analyse()) return 0;
  read.Placements();
  std::string storage(fileName);
  const size_t dot = storage.find_last_of('.');
  const size_t slash = storage.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) storage.erase(dot);
  _document = read.Build(storage + ".KROProduct");
  return static_cast<int>(read.OccurrenceCount());
}
