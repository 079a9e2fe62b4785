#ifndef StepTransferTestSupport_h
#define StepTransferTestSupport_h
// Export of bodies through the exchange engine into a STEP file, the file
// read back into a model of its own, and the checks of what was written: the
// dictionary's rules on every instance, and the closed shells' topology and
// planar geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODocument.h"
#include "KROExchangeEngine.h"
#include "KROExchangeResults.h"
#include "KROLateTypes.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROStepAP203.h"
#include "KROTestTempDir.h"
#include "StepFileForm.h"
#include "StepRuntimeSession.h"

namespace step_transfer_test {

inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}
inline void Collect(const SdaiErrorEvent& e) { Events().push_back(e.Message()); }

// Exports the bodies of a new part through the engine into base + ".stp";
// answers the engine's status.
inline HRESULT ExportBodies(const std::vector<KROBody*>& bodies, const std::string& base) {
  if (!KROStepAP203IsRegistered()) return E_FAIL;  // the application protocol comes with its library
  void* made = nullptr;
  if (KROCreateClassInstance("stp", nullptr, 0, KROIExchangeInterface::ClassId(), &made) != 0) return E_FAIL;
  KROBaseUnknown* object = static_cast<KROBaseUnknown*>(made);
  KROIExchangeInterface_var out(object);
  object->Release();
  if (out->InitializeAsOutput(KROUnicodeString(base.c_str())) != S_OK) return E_FAIL;
  KRODocument* doc = KRODocument::Create("KROPart", KROUnicodeString("part"));
  for (KROBody* b : bodies) static_cast<KROPart*>(doc)->AddBody(b);
  HRESULT rc = KROExchangeEngine(doc, out).RunTranscription();
  doc->Release();
  ClearResults();
  return rc;
}

// A file read into a model of its own, with the events the read raised.
class ReadBack {
 public:
  explicit ReadBack(const std::string& path) {
    Events().clear();
    SdaiErrorEvent::SetErrorHandler(&Collect);
    _repo = SdaiSession::CurrentSession()->OpenVolatileModelRepo("read back");
    model = _repo->CreateModel("read", "CONFIG_CONTROL_DESIGN");
    rc = model ? ReadStepFile(model, path.c_str(), 0) : -1;
    events = Events();
  }
  ~ReadBack() {
    _repo->Close();
    SdaiErrorEvent::SetErrorHandler(nullptr);
  }
  ReadBack(const ReadBack&) = delete;
  ReadBack& operator=(const ReadBack&) = delete;

  long Count(const char* entity) const {
    const SdaiEntity* e = model->GetEntityDefinition(entity);
    return e ? model->GetExtentSize(e) : 0;
  }
  std::vector<SdaiAppInstance*> All(const char* entity) const {
    std::vector<SdaiAppInstance*> out;
    const SdaiEntity* e = model->GetEntityDefinition(entity);
    if (!e) return out;
    KROListPtrSdaiAppInstance extent;
    model->GetExtent(e, extent);
    for (int i = 1; i <= extent.Size(); ++i) out.push_back(extent[i]);
    return out;
  }

  SdaiModel* model = nullptr;
  int rc = -1;
  std::vector<std::string> events;

 private:
  SdaiVolatileModelRepo* _repo = nullptr;
};

// ---- the dictionary's rules

inline std::string CheckValue(const SdaiPrimitiveH& v, const SdaiType* type, const std::string& where) {
  const SdaiType* t = type->Underlying();
  switch (t->Kind()) {
    case SdaiEntityType:
      if (v.Kind() != sdaiINSTANCE || !v.AsInstance()) return where + ": not an instance";
      return v.AsInstance()->GetEntity()->IsKindOf(static_cast<const SdaiEntity*>(t))
                 ? ""
                 : where + ": " + v.AsInstance()->GetEntity()->NameString() + " is not a " + t->NameString();
    case SdaiListType:
    case SdaiSetType:
    case SdaiBagType:
    case SdaiArrayType: {
      if (v.Kind() != sdaiAGGR || !v.AsAggr()) return where + ": not an aggregate";
      SdaiAggrInstance* a = v.AsAggr();
      if (a->GetMemberCount() < t->LowerBound() || (t->UpperBound() >= 0 && a->GetMemberCount() > t->UpperBound()))
        return where + ": " + std::to_string(a->GetMemberCount()) + " members out of bounds";
      for (long i = 0; i < a->GetMemberCount(); ++i) {
        std::string d = CheckValue(a->GetMember(i), t->Domain(), where + "[" + std::to_string(i) + "]");
        if (!d.empty()) return d;
      }
      return "";
    }
    case SdaiSelectTypeKind:
      if (v.Kind() == sdaiSELECT || v.Kind() == sdaiINSTANCE) return "";
      return where + ": not a select value";
    case SdaiRealType:
    case SdaiNumberType: return v.Kind() == sdaiREAL || v.Kind() == sdaiINTEGER ? "" : where + ": not a number";
    case SdaiIntegerType: return v.Kind() == sdaiINTEGER ? "" : where + ": not an integer";
    case SdaiStringType: return v.Kind() == sdaiSTRING ? "" : where + ": not a string";
    case SdaiBooleanType:
    case SdaiLogicalType: return v.Kind() == sdaiBOOLEAN || v.Kind() == sdaiLOGICAL ? "" : where + ": not a logical";
    case SdaiEnumerationType: return v.Kind() == sdaiENUMERATION ? "" : where + ": not an enumeration";
    default: return "";
  }
}

// Every instance of a dictionary entity, every required attribute set, every
// value of its attribute's type; empty when all hold, else the first fault.
inline std::string DictionaryFault(SdaiModel* model) {
  for (long i = 0; i < model->GetInstanceCount(); ++i) {
    SdaiAppInstance* inst = model->GetInstance(i);
    const SdaiEntity* e = inst->GetEntity();
    const std::string where = "#" + std::to_string(inst->GetLabel()) + " " + e->NameString();
    if (e->IsUnknown()) return where + ": outside the dictionary";
    for (int k = 0; k < e->GetAttrCount(); ++k) {
      if (e->IsDerived(k)) continue;
      const SdaiAttr* a = e->GetAttr(k);
      if (!inst->TestAttr(a)) {
        if (!a->IsOptional()) return where + "." + a->Name() + ": required and unset";
        continue;
      }
      std::string d = CheckValue(inst->GetAttr(a), a->Domain(), where + "." + a->Name());
      if (!d.empty()) return d;
    }
  }
  return "";
}

// ---- shells

inline SdaiAppInstance* Ref(SdaiAppInstance* inst, const char* attr) { return inst->GetAttr(attr).AsInstance(); }
inline bool Flag(SdaiAppInstance* inst, const char* attr) { return inst->GetAttr(attr).AsLogical().Value() == 1; }
inline std::vector<SdaiAppInstance*> Refs(SdaiAppInstance* inst, const char* attr) {
  std::vector<SdaiAppInstance*> out;
  SdaiAggrInstance* a = inst->GetAttr(attr).AsAggr();
  for (long i = 0; a && i < a->GetMemberCount(); ++i) out.push_back(a->GetMember(i).AsInstance());
  return out;
}
inline KROMathPoint Coordinates(SdaiAppInstance* point) {
  SdaiAggrInstance* c = point->GetAttr("COORDINATES").AsAggr();
  return KROMathPoint(c->GetMember(0).AsReal(), c->GetMember(1).AsReal(), c->GetMember(2).AsReal());
}
inline KROMathVector Ratios(SdaiAppInstance* direction) {
  SdaiAggrInstance* c = direction->GetAttr("DIRECTION_RATIOS").AsAggr();
  return KROMathVector(c->GetMember(0).AsReal(), c->GetMember(1).AsReal(), c->GetMember(2).AsReal());
}
inline SdaiAppInstance* Faces(SdaiAppInstance* shell) {
  return shell->IsKindOf("ORIENTED_CLOSED_SHELL") ? Ref(shell, "CLOSED_SHELL_ELEMENT") : shell;
}

// One use of an edge by a face's loop: the edge and whether the use runs
// from its start to its end.
struct Use {
  SdaiAppInstance* edge;
  bool forward;
};
inline std::vector<std::vector<Use>> Loops(SdaiAppInstance* face) {
  std::vector<std::vector<Use>> loops;
  for (SdaiAppInstance* bound : Refs(face, "BOUNDS")) {
    std::vector<Use> uses;
    for (SdaiAppInstance* oe : Refs(Ref(bound, "BOUND"), "EDGE_LIST"))
      uses.push_back({Ref(oe, "EDGE_ELEMENT"), Flag(oe, "ORIENTATION") == Flag(bound, "ORIENTATION")});
    loops.push_back(uses);
  }
  return loops;
}
inline KROMathPoint StartOf(const Use& u) {
  return Coordinates(Ref(Ref(u.edge, u.forward ? "EDGE_START" : "EDGE_END"), "VERTEX_GEOMETRY"));
}
inline KROMathPoint EndOf(const Use& u) {
  return Coordinates(Ref(Ref(u.edge, u.forward ? "EDGE_END" : "EDGE_START"), "VERTEX_GEOMETRY"));
}

// The closed shell's topology: each loop closed (each use ends where the
// next starts), each edge used twice in opposite directions; empty when so.
inline std::string ShellFault(SdaiAppInstance* shell) {
  std::map<SdaiAppInstance*, int> balance, uses;
  for (SdaiAppInstance* face : Refs(Faces(shell), "CFS_FACES"))
    for (const auto& loop : Loops(face))
      for (size_t k = 0; k < loop.size(); ++k) {
        if (EndOf(loop[k]).DistanceTo(StartOf(loop[(k + 1) % loop.size()])) > 0) return "an open loop";
        balance[loop[k].edge] += loop[k].forward ? 1 : -1;
        ++uses[loop[k].edge];
      }
  for (auto& b : balance)
    if (b.second != 0 || uses[b.first] != 2) return "an edge not used twice in opposite directions";
  return "";
}

// For a shell of planar faces: the volume it bounds by the divergence theorem
// on its loops' polygons, each face's polygon area vector checked against
// its plane's normal as the face takes it.
inline double PlanarVolume(SdaiAppInstance* shell, std::string& fault) {
  double volume = 0;
  for (SdaiAppInstance* face : Refs(Faces(shell), "CFS_FACES")) {
    SdaiAppInstance* plane = Ref(face, "FACE_GEOMETRY");
    if (!plane->IsKindOf("PLANE")) {
      fault = "a face not on a plane";
      return 0;
    }
    KROMathVector normal = Ratios(Ref(Ref(plane, "POSITION"), "AXIS"));
    if (!Flag(face, "SAME_SENSE")) normal = -normal;
    KROMathVector area;
    KROMathPoint origin;
    for (const auto& loop : Loops(face)) {
      origin = StartOf(loop[0]);
      for (const Use& u : loop) area += ((StartOf(u) - origin) ^ (EndOf(u) - origin)) * 0.5;
    }
    if (area * normal <= 0) fault = "a face whose loops turn against its normal";
    volume += (origin - KROMathPoint()) * area / 3;
  }
  return volume;
}

// The length unit our files are written in, and two others to put in its
// place (labels of their own far above those of a written file) with their
// factors to millimetres.
constexpr const char* kMillimetreUnit = "#9=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));";
struct OtherUnit {
  const char* name;
  const char* unit;
  double factor;
};
constexpr OtherUnit kOtherUnits[] = {
    {"metre", "#9=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));", 1000.0},
    {"inch",
     "#9=(CONVERSION_BASED_UNIT('INCH',#99990)LENGTH_UNIT()NAMED_UNIT(*));\n"
     "#99990=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#99991);\n"
     "#99991=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));",
     25.4},
};

}  // namespace step_transfer_test

#endif
