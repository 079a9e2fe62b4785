#ifndef StepTransferTestSupport_h
#define StepTransferTestSupport_h
// Export of bodies through the exchange engine into a STEP file, the file
// read back into a model of its own, and the checks of what was written: the
// dictionary's rules on every instance, and the closed shells' topology and
// planar geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROMassProperties1D.h"
#include "KROEllipse.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KROWireOperator.h"
#include "KRODynMassProperties3DPLX.h"
#include "KRODocument.h"
#include "KROExchangeEngine.h"
#include "KROExchangeResults.h"
#include "KROKnotVector.h"
#include "KROLateTypes.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPrimitiveFixtures.h"
#include "KROStepAP203.h"
#include "KROTestTempDir.h"
#include "StepExchangeTestSupport.h"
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

// ---- files edited by hand

// The instances of a written file by label, to be changed, added to and
// written back: "#12=PLANE('',#13);" is label 12 with the text
// "PLANE('',#13)".
class StepText {
 public:
  explicit StepText(const std::string& text) : _text(text) {}
  const std::string& Text() const { return _text; }
  std::string Get(long label) const {
    std::smatch m;
    return std::regex_search(_text, m, Pattern(label)) ? m[1].str() : std::string();
  }
  void Set(long label, const std::string& body) {
    _text = std::regex_replace(_text, Pattern(label), Label(label) + "=" + body + ";",
                               std::regex_constants::format_first_only);
  }
  // Adds an instance under a new label, answered.
  long Add(const std::string& body) {
    const long label = _next++;
    _text.insert(_text.rfind("ENDSEC;"), Label(label) + "=" + body + ";\n");
    return label;
  }
  // The labels of the instances of an entity, in the file's order.
  std::vector<long> Find(const std::string& entity) const {
    std::vector<long> out;
    const std::regex r("#([0-9]+)=" + entity + "\\(");
    for (std::sregex_iterator i(_text.begin(), _text.end(), r), end; i != end; ++i) out.push_back(std::stol((*i)[1]));
    return out;
  }
  // The labels an instance refers to, in order.
  std::vector<long> Refs(long label) const {
    std::vector<long> out;
    const std::string body = Get(label);
    const std::regex r("#([0-9]+)");
    for (std::sregex_iterator i(body.begin(), body.end(), r), end; i != end; ++i) out.push_back(std::stol((*i)[1]));
    return out;
  }
  // The coordinates of a CARTESIAN_POINT or the ratios of a DIRECTION.
  KROMathVector Triple(long label) const {
    const std::string body = Get(label);
    std::smatch m;
    std::regex_search(body, m, std::regex("\\(([^()]*)\\)\\)$"));
    std::istringstream in(m[1].str());
    double c[3] = {0, 0, 0};
    char comma;
    in >> c[0] >> comma >> c[1] >> comma >> c[2];
    return KROMathVector(c[0], c[1], c[2]);
  }
  long Point(const KROMathVector& p) { return Add("CARTESIAN_POINT('',(" + Reals({p.GetX(), p.GetY(), p.GetZ()}) + "))"); }
  long Direction(const KROMathVector& d) {
    return Add("DIRECTION('',(" + Reals({d.GetX(), d.GetY(), d.GetZ()}) + "))");
  }
  // Reals written in full precision, comma-separated.
  static std::string Reals(const std::vector<double>& values) {
    std::ostringstream out;
    out.precision(17);
    for (size_t i = 0; i < values.size(); ++i) {
      out << (i ? "," : "") << values[i];
      if (values[i] == static_cast<long>(values[i])) out << ".";
    }
    return out.str();
  }
  static std::string Label(long label) { return "#" + std::to_string(label); }

 private:
  static std::regex Pattern(long label) { return std::regex(Label(label) + "=([^;]*);"); }
  std::string _text;
  long _next = 90000;
};

// The plane z = 30 of a box as a biquadratic B-spline surface whose poles
// are unevenly spaced (its parameters are not proportional to lengths), the
// same way round as the plane; multiplicities and knots as given.
inline std::string PlanarSpline(StepText& t, const std::string& mults = "(3,3)",
                                const std::string& knots = "(0.,1.)") {
  long face = 0, plane = 0;
  double sign = 0;
  for (long f : t.Find("ADVANCED_FACE")) {
    const long p = t.Refs(f).back();
    if (t.Get(p).rfind("PLANE(", 0) != 0) continue;
    const std::vector<long> place = t.Refs(t.Refs(p)[0]);
    const KROMathVector origin = t.Triple(place[0]), normal = t.Triple(place[1]);
    if (origin.GetZ() == 30 && std::fabs(normal.GetZ()) == 1) face = f, plane = p, sign = normal.GetZ();
  }
  if (!face) return "no face on z = 30";
  const double xs[3] = {-1, 2, 11}, ys[3] = {-1, 4, 21};
  std::string rows;
  for (int i = 0; i < 3; ++i) {
    rows += i ? ",(" : "(";
    for (int j = 0; j < 3; ++j) {
      // u along x and v along y give the normal +z, u along y -z.
      const KROMathVector p = sign > 0 ? KROMathVector(xs[i], ys[j], 30) : KROMathVector(xs[j], ys[i], 30);
      rows += std::string(j ? "," : "") + StepText::Label(t.Point(p));
    }
    rows += ")";
  }
  t.Set(plane, "B_SPLINE_SURFACE_WITH_KNOTS('',2,2,(" + rows + "),.UNSPECIFIED.,.F.,.F.,.F.," + mults + ",(3,3)," +
                   knots + ",(0.,1.),.UNSPECIFIED.)");
  return "";
}

// The first line edge of a file put on another curve from its start to its
// end, same sense: `curve` adds the curve given the line and the edge's end
// points, and answers its label.
inline std::string OnOneLineEdge(StepText& t,
                                 const std::function<long(long, const KROMathVector&, const KROMathVector&)>& curve) {
  for (long e : t.Find("EDGE_CURVE")) {
    const std::vector<long> refs = t.Refs(e);
    if (t.Get(refs[2]).rfind("LINE(", 0) != 0) continue;
    const long c = curve(refs[2], t.Triple(t.Refs(refs[0])[0]), t.Triple(t.Refs(refs[1])[0]));
    t.Set(e, "EDGE_CURVE(''," + StepText::Label(refs[0]) + "," + StepText::Label(refs[1]) + "," + StepText::Label(c) +
                 ",.T.)");
    return "";
  }
  return "no line edge";
}

// One line edge of a box on a quadratic B-spline running from its start to
// its end at an uneven speed; multiplicities and knots as given.
inline std::string SplineEdge(StepText& t, const std::string& mults = "(3,3)", const std::string& knots = "(0.,1.)") {
  return OnOneLineEdge(t, [&](long, const KROMathVector& a, const KROMathVector& b) {
    return t.Add("B_SPLINE_CURVE_WITH_KNOTS('',2,(" + StepText::Label(t.Point(a)) + "," +
                 StepText::Label(t.Point(a + (b - a) * 0.2)) + "," + StepText::Label(t.Point(b)) +
                 "),.UNSPECIFIED.,.F.,.F.," + mults + "," + knots + ",.UNSPECIFIED.)");
  });
}

// A rational bicubic B-spline surface's data: u knots (0, 1, 2) of
// multiplicities (4, 1, 4), v knots (0, 1) of (4, 4), 5 x 4 poles in rows of
// constant u and their weights.
struct SplineGrid {
  KROKnotVector u{3, 0, {0, 1, 2}, {4, 1, 4}}, v{3, 0, {0, 1}, {4, 4}};
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  SplineGrid() {
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 4; ++j) {
        poles.emplace_back(i * 2.5, j * 3.25, 0.1 * i * j + 0.3 * (i % 2));
        weights.push_back(1 + 0.125 * ((i + j) % 3));
      }
  }
};

// Wires of one edge each on a segment of length 10, a quarter of a circle
// of radius 4, an arc of an ellipse and a cubic B-spline, over their curves'
// limits; the curves through the optional pointer.
inline std::vector<KROBody*> WiresOfFourKinds(KROGeoFactory* f, std::vector<KROCurve*>* made = nullptr) {
  const KROMathPlane xy(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const std::vector<KROMathPoint> poles{KROMathPoint(0, 0, 0), KROMathPoint(1, 2, 0), KROMathPoint(3, 2, 1),
                                        KROMathPoint(4, 0, 1)};
  const std::vector<KROCurve*> curves{f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)),
                                      f->CreateCircle(4, xy, 0, KROPI / 2), f->CreateEllipse(6, 3, xy, 0, 1),
                                      f->CreateNurbsCurve(KROKnotVector(3, 0, {0, 1}, {4, 4}), poles)};
  std::vector<KROBody*> wires;
  for (KROCurve* c : curves) {
    KROCrvLimits limits;
    c->GetLimits(limits);
    KROWireOperator op(f, c, limits, 1, nullptr, KROBodyFreezeOff, nullptr);
    op.Run();
    wires.push_back(op.GetResult());
  }
  if (made) *made = curves;
  return wires;
}

// The one solid a file imports as through the engine at the platform level
// 5: valid, of the faces, edges and vertices counted, of the volume within
// the relative tolerance; `more` checks the rest of it.
inline void ExpectImportedSolid(const std::string& base, const kro_fixtures::TopologyCounts& counts, double volume,
                                double relative, const std::function<void(KROBody*)>& more = nullptr) {
  step_env_test::Switches s("5");
  KROExchangeEngine engine(KROUnicodeString(base.c_str()), KROUnicodeString("stp"), KROUnicodeString("KROPart"));
  ASSERT_EQ(engine.RunTranscription(), S_OK);
  auto* part = static_cast<KROPart*>(engine.GetDoc());
  ASSERT_EQ(part->GetBodyCount(), 1);
  auto* body = static_cast<KROBody*>(part->GetBody(0));
  kro_fixtures::ExpectValid(body);
  const kro_fixtures::TopologyCounts got = kro_fixtures::CountTopology(body);
  EXPECT_EQ(got.faces, counts.faces);
  EXPECT_EQ(got.edges, counts.edges);
  EXPECT_EQ(got.vertices, counts.vertices);
  EXPECT_NEAR(KRODynMassProperties3DPLX(body, 1e-9).GetVolume(), volume, volume * relative);
  if (more) more(body);
  ClearResults();
  SdaiErrorEvent::SetErrorHandler(nullptr);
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

// A hand-written file in degrees and the SI length unit of the prefix
// (.MILLI., .CENTI.) whose loose items, from label 30 up, are gathered in a
// GEOMETRIC_SET #50 of its shape representation.
inline std::string DegreesFile(const std::string& prefix, const std::string& items) {
  return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');\n"
         "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n"
         "#9=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(" + prefix + ",.METRE.));\n"
         "#10=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
         "#11=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
         "#12=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.001),#9,'distance_accuracy_value','');\n"
         "#20=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925199433),#10);\n"
         "#21=(CONVERSION_BASED_UNIT('DEGREE',#20)NAMED_UNIT(*)PLANE_ANGLE_UNIT());\n"
         "#13=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#12))"
         "GLOBAL_UNIT_ASSIGNED_CONTEXT((#9,#21,#11))REPRESENTATION_CONTEXT('','3D'));\n" +
         items + "#51=GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION('',(#50),#13);\nENDSEC;\nEND-ISO-10303-21;\n";
}

// The length of a wire's edges between their vertices.
inline double WireLength(KROBody* wire) {
  KROListPtrKROCell edges;
  wire->GetAllCells(edges, 1);
  double length = 0;
  for (int i = 1; i <= edges.Size(); ++i) {
    auto* e = static_cast<KROEdge*>(edges[i]);
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    length += std::fabs(KROMassProperties1D(e->GetCurve()).GetLengthFromParams(a, b));
  }
  return length;
}

}  // namespace step_transfer_test

#endif
