// Geometric-cell intersection: dispatch, face/face and coincident faces, and
// the makers of result vertices and edges.
#include "KROGCellIntersect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCellLocationData.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIdentical.h"
#include "KROInterBoxes.h"
#include "KROIntersectionSurSur.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROSetOfSurParams.h"
#include "KROSurface.h"
#include "KROTangentSurSurSingular.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"

namespace {
const int32_t g_edgeLimitsKey = KROGiveUniqueAttributeKey();
const int32_t g_faceLimitsKey = KROGiveUniqueAttributeKey();
const int32_t g_vertexImageKey = KROGiveUniqueAttributeKey();
const int32_t g_imageListKey = KROGiveUniqueAttributeKey();
const int32_t g_lyingEdgesKey = KROGiveUniqueAttributeKey();

[[noreturn]] void RaiseNonManifold(int line) {
  (new KROTopOpInError(6, "TopOpInNonManifold", KRO_BREPOPS_CATALOG))->Throw(__FILE__, line, nullptr);
}
}  // namespace

int32_t KROGCellIntersect::EdgeLimitsKey() { return g_edgeLimitsKey; }
int32_t KROGCellIntersect::FaceLimitsKey() { return g_faceLimitsKey; }
int32_t KROGCellIntersect::VertexImageKey() { return g_vertexImageKey; }

void KROGCellIntersect::ReleaseImages(KROBody* result) {
  delete static_cast<std::vector<KROVertex*>*>(result->GetAttribute(g_imageListKey));
  result->DeleteAttribute(g_imageListKey);
  delete static_cast<std::vector<KROEdge*>*>(result->GetAttribute(g_lyingEdgesKey));
  result->DeleteAttribute(g_lyingEdgesKey);
}

// The result edges made along an edge of the other body's face, kept on the
// result body.
std::vector<KROEdge*>& LyingEdges(KROBody* result) {
  auto* edges = static_cast<std::vector<KROEdge*>*>(result->GetAttribute(g_lyingEdgesKey));
  if (!edges) {
    edges = new std::vector<KROEdge*>;
    result->PutAttribute(g_lyingEdgesKey, static_cast<void*>(edges));
  }
  return *edges;
}

KROCell* KROGCellIntersect::LyingEdgeImage(KROCell* v1, KROCell* v2, const KROMathPoint& mid) {
  for (KROEdge* e : LyingEdges(_result)) {
    if (!_factory->IsValidObject(e)) continue;
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    if (!((a == v1 && b == v2) || (a == v2 && b == v1))) continue;
    KROCrvParam t(0.0);
    KROEdgeCurve* curve = e->GetCurve();
    if (!curve || !curve->GetParamOfPoint(mid, t)) continue;
    KROMathPoint q;
    curve->Evaluate(t.GetParam(), &q);
    if (q.DistanceTo(mid) > _factory->GetResolution()) continue;
    _traces.Append(new KROGCellTrace(e));
    _state = 1;
    return e;
  }
  return nullptr;
}

void KROGCellIntersect::KeepLyingEdge(KROCell* edge) { LyingEdges(_result).push_back(static_cast<KROEdge*>(edge)); }

KROGCellIntersect::KROGCellIntersect(KROGeoFactory* factory, KROBody* result, KROCell* cell1, KROBody* body1,
                                     KROCell* cell2, KROBody* body2)
    : _factory(factory), _result(result), _body1(body1), _body2(body2), _cell1(cell1), _cell2(cell2) {}

KROGCellIntersect::~KROGCellIntersect() {
  for (int i = 1; i <= _traces.Size(); ++i) delete _traces[i];
}

void KROGCellIntersect::GetResult(KROListPtrKROCell& cells) const {
  for (int i = 1; i <= _traces.Size(); ++i) cells.Append(_traces[i]->GetResult());
  for (int i = 1; i <= _borders.Size(); ++i) _borders[i]->GetResult(cells);
}

void KROGCellIntersect::GetInitsOn(const KROCell* c1, const KROCell* c2, KROListPtrKROGCellInit& inits) const {
  for (int i = 1; i <= _traces.Size(); ++i) _traces[i]->GetInitsOn(c1, c2, inits);
  for (int i = 1; i <= _borders.Size(); ++i) _borders[i]->GetInitsOn(c1, c2, inits);
}

FaceLocationData* KROGCellIntersect::GetFaceLocationData(KROGeoFactory* factory, KROFace* face) {
  if (auto* data = static_cast<FaceLocationData*>(face->GetAttribute(g_faceLimitsKey))) return data;
  auto* data = new FaceLocationData(factory, face);
  face->PutAttribute(g_faceLimitsKey, static_cast<void*>(data));
  return data;
}

void KROGCellIntersect::GetLimits(KROEdge* edge, KROCrvLimits& limits) {
  size_t size = 0;
  if (const void* block = edge->GetAttribute(g_edgeLimitsKey, size)) {
    if (size == 2 * sizeof(double)) {
      const auto* v = static_cast<const double*>(block);
      limits.SetLimits(v[0], v[1]);
      return;
    }
  }
  KROCrvParam a(0.0), b(0.0);
  edge->GetVerticesParamsOnEdgeCurve(&a, &b);
  double v[2] = {std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam())};
  edge->PutAttribute(g_edgeLimitsKey, v, sizeof(v), 0);
  limits.SetLimits(v[0], v[1]);
}

int KROGCellIntersect::ComputeDirection(const KROSurface* s1, const KROSurface* s2, const KROSurParam& uv1,
                                        const KROSurParam& uv2, double duv[4]) {
  KROMathPoint p;
  KROMathVector s1u, s1v, s2u, s2v;
  s1->Evaluate(uv1.GetU(), uv1.GetV(), &p, &s1u, &s1v);
  s2->Evaluate(uv2.GetU(), uv2.GetV(), &p, &s2u, &s2v);
  if (s1u * s1u < KROEpsg || s1v * s1v < KROEpsg || s2u * s2u < KROEpsg || s2v * s2v < KROEpsg) return 0;
  const KROMathVector n1 = s1u ^ s1v, n2 = s2u ^ s2v;
  KROMathVector t = n1 ^ n2;
  const double norm = std::sqrt(t * t);
  if (norm <= KROEpsg * std::sqrt(n1 * n1) * std::sqrt(n2 * n2)) return 0;
  t = t * (1.0 / norm);
  const auto coords = [&t](const KROMathVector& su, const KROMathVector& sv, double& du, double& dv) {
    const double a = su * sv, m = su * su, d = sv * sv, k = 1.0 / (m * d - a * a);
    du = (d * (su * t) - a * (sv * t)) * k;
    dv = (m * (sv * t) - a * (su * t)) * k;
  };
  coords(s1u, s1v, duv[0], duv[1]);
  coords(s2u, s2v, duv[2], duv[3]);
  return 1;
}

void KROGCellIntersect::PutColor(KROGeometry* geometry, int red, int green, int blue) {
  KROPLXDebug::ActivateImplicitEvents();
  KROPLXDebug::PutColor(geometry, red, green, blue);
  KROPLXDebug::DesactivateImplicitEvents();
}

// ------------------------------------------------------------------- run

void KROGCellIntersect::Run() {
  const int d1 = _cell1->GetDimension(), d2 = _cell2->GetDimension();
  _borders.RemoveDuplicates();
  if (d1 == 2 && d2 == 2 && C22() != 0) return;
  if (d1 == 2 && d2 == 2 && TouchOnlyAlongBorders()) return;
  KROListPtrKROGCellInit inits;
  for (int i = 1; i <= _borders.Size(); ++i) _borders[i]->GetInitsOn(_cell1, _cell2, inits);
  inits.RemoveDuplicates();
  if (KROPLXDebug::TraceOn >= 2) {
    KROPLXOutput::std_out << "\nKROGCellIntersect(this=" << ", Cell1=" << static_cast<unsigned>(_cell1->GetPersistentTag())
                          << "(" << d1 << ")" << ", Cell2=" << static_cast<unsigned>(_cell2->GetPersistentTag()) << "("
                          << d2 << ")" << ") with " << inits.Size() << " inits from previous KROGCellIntersect:" << "\n";
  }
  // Each cell is taken as an edge or a face only once its dimension says so.
  auto edge = [](KROCell* c) { return static_cast<KROEdge*>(c); };
  auto face = [](KROCell* c) { return static_cast<KROFace*>(c); };
  if (d1 == 2 && d2 == 2) X22(face(_cell1), face(_cell2), inits);
  else if (d1 == 1 && d2 == 2) X12(edge(_cell1), _body1, face(_cell2), inits);
  else if (d1 == 2 && d2 == 1) X12(edge(_cell2), _body2, face(_cell1), inits);
  else if (d1 == 1 && d2 == 1) X11(edge(_cell1), _body1, edge(_cell2), _body2, inits);
  else if (d1 == 0 && d2 == 2) X02(_cell1, _body1, face(_cell2), inits);
  else if (d1 == 2 && d2 == 0) X02(_cell2, _body2, face(_cell1), inits);
  // Vertex/edge and vertex/vertex make nothing.
}

// ------------------------------------------------------------------- makers

KROGCellTrace* KROGCellIntersect::MakeVertex(KROPoint* point) {
  KROVertex* v = _result->CreateVertex();
  v->SetPoint(point);
  auto* trace = new KROGCellTrace(v);
  _traces.Append(trace);
  return trace;
}

KROGCellTrace* KROGCellIntersect::ImageTrace(KROCell* input, KROPoint* p1, KROPoint* p2) {
  auto* image = static_cast<KROVertex*>(input->GetAttribute(g_vertexImageKey));
  // Input vertices of both bodies at one place share one image.
  auto* images = static_cast<std::vector<KROVertex*>*>(_result->GetAttribute(g_imageListKey));
  if (!images) {
    images = new std::vector<KROVertex*>;
    _result->PutAttribute(g_imageListKey, static_cast<void*>(images));
  }
  if (!image) {
    const KROMathPoint at = static_cast<KROVertex*>(input)->GetPoint()->GetMathPoint();
    for (KROVertex* v : *images) {
      if (_factory->IsValidObject(v) && v->GetPoint()->GetMathPoint().DistanceTo(at) <= _factory->GetResolution()) {
        image = v;
        input->PutAttribute(g_vertexImageKey, static_cast<void*>(image));
        break;
      }
    }
  }
  if (!image || !_factory->IsValidObject(image)) {
    KROPoint* source = static_cast<KROVertex*>(input)->GetPoint();
    KROPoint* copy = _factory->CreatePointCopy(source);
    auto* macro = dynamic_cast<KROMacroPoint*>(copy);
    if (!macro) macro = _factory->CreateMacroPoint(copy);
    image = _result->CreateVertex();
    image->SetPoint(macro);
    input->PutAttribute(g_vertexImageKey, static_cast<void*>(image));
    images->push_back(image);
  }
  if (auto* macro = dynamic_cast<KROMacroPoint*>(image->GetPoint())) {
    if (p1) macro->AddPoint(p1);
    if (p2) macro->AddPoint(p2);
  }
  auto* trace = new KROGCellTrace(image);
  _traces.Append(trace);
  return trace;
}

KROCell* KROGCellIntersect::InputVertexAt(const KROMathPoint& point, std::initializer_list<KROEdge*> edges) const {
  for (KROEdge* e : edges) {
    if (!e) continue;
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    for (KROVertex* v : {a, b})
      if (v && v->GetPoint() && v->GetPoint()->GetMathPoint().DistanceTo(point) <= _factory->GetResolution()) return v;
  }
  return nullptr;
}

KROGCellTrace* KROGCellIntersect::VertexOrImage(KROPoint* p1, KROPoint* p2, std::initializer_list<KROEdge*> edges) {
  if (KROCell* input = InputVertexAt(p1->GetMathPoint(), edges)) return ImageTrace(input, p1, p2);
  return MakeVertex(_factory->CreateMacroPoint(p1, p2));
}

bool KROGCellIntersect::MakeTrace(KROGCellTrace*& trace, KROFace* face, KROCell* vertex, const KROSurParam& uv) {
  if (trace) return true;
  if (GetFaceLocationData(_factory, face)->GetLocation(uv) == 1) return false;
  trace = ImageTrace(vertex, _factory->CreatePointOnSurface(face->GetSurface(), uv), nullptr);
  return true;
}

KROCell* KROGCellIntersect::MakeEdge(KROCell* v1, KROCell* v2, KROEdgeCurve* curve, int16_t orientation,
                                     KROPointOnEdgeCurve* p1, KROPointOnEdgeCurve* p2) {
  if (!p1) p1 = _factory->CreatePointOnEdgeCurve(curve, curve->GetStartParam(), curve);
  if (!p2) p2 = _factory->CreatePointOnEdgeCurve(curve, curve->GetEndParam(), curve);
  if (curve->ConfirmEndPoints(p1, p2) != 2) return nullptr;
  auto* vertex1 = static_cast<KROVertex*>(v1);
  auto* vertex2 = static_cast<KROVertex*>(v2);
  if (auto* m = dynamic_cast<KROMacroPoint*>(vertex1->GetPoint())) m->AddPoint(p1);
  if (auto* m = dynamic_cast<KROMacroPoint*>(vertex2->GetPoint())) m->AddPoint(p2);
  KROEdge* edge = _result->CreateEdge();
  edge->SetCurve(curve, orientation);
  edge->AddBoundingCell(vertex1, orientation == 1 ? 1 : -1, nullptr, p1);
  edge->AddBoundingCell(vertex2, orientation == 1 ? -1 : 1, nullptr, p2);
  if (KROPLXDebug::TraceOn >= 2) {
    KROPLXOutput::std_out << "KROGCellIntersect::MakeEdge() Edge " << static_cast<unsigned>(edge->GetPersistentTag())
                          << " created, Orientation=" << orientation << " from vertex "
                          << static_cast<unsigned>(v1->GetPersistentTag()) << " to vertex "
                          << static_cast<unsigned>(v2->GetPersistentTag()) << "\n";
  }
  _traces.Append(new KROGCellTrace(edge));
  _state = 1;
  return edge;
}

// ------------------------------------------------------------------- face/face

namespace {
struct Entry {
  KROSurParam uv1, uv2;
  KROCell* vertex;
  int signature;
  int16_t uses;
  bool inside;
};
}  // namespace

struct KROGCellIntersect::Registry {
  std::vector<Entry> entries;
  double tolerance;
  void Register(const KROSurParam& uv1, const KROSurParam& uv2, KROCell* vertex, bool inside, int signature) {
    for (Entry& e : entries) {
      if (e.vertex == vertex && e.signature == signature && e.uv1.IsEqual(uv1, tolerance) &&
          e.uv2.IsEqual(uv2, tolerance)) {
        if (!inside) e.inside = false;
        return;
      }
    }
    entries.push_back({uv1, uv2, vertex, signature, 0, inside});
  }
  int Find(const KROSurParam& uv1, const KROSurParam& uv2) const {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].uv1.IsEqual(uv1, tolerance) && entries[i].uv2.IsEqual(uv2, tolerance)) return static_cast<int>(i);
    return -1;
  }
};

void KROGCellIntersect::X22(KROFace* f1, KROFace* f2, const KROListPtrKROGCellInit& inits) {
  int16_t o1 = 1, o2 = 1;
  KROSurface* s1 = f1->GetSurface(&o1);
  KROSurface* s2 = f2->GetSurface(&o2);
  if (s1 == s2) return;
  Registry registry;
  registry.tolerance = KROSqrtEpsg;
  for (int i = 1; i <= inits.Size(); ++i) {
    KROGCellInit* init = inits[i];
    KROSurParam uv1, uv2;
    init->GetSurParamOn(s1, uv1);
    init->GetSurParamOn(s2, uv2);
    KROCell* vertex = init->GetResult();
    bool found = false;
    const auto select = [&](double du1, double dv1, double du2, double dv2) {
      int16_t positive = 1, negative = 1;
      init->Select(s1, du1, dv1, du2, dv2, positive, negative);
      if (positive != -1) registry.Register(uv1, uv2, vertex, positive != 0, 1);
      if (negative != -1) registry.Register(uv1, uv2, vertex, negative != 0, -1);
      found = true;
    };
    double duv[4];
    if (ComputeDirection(s1, s2, uv1, uv2, duv)) {
      select(duv[0], duv[1], duv[2], duv[3]);
    } else {
      // Where no direction is decided (a pole, osculating surfaces: the
      // faces of one surface meet at every init), the init stays without.
      KRO_TRY {
        double dirs[2][4];
        const int count = KROTangentSurSurSingular::TryTangents(s1, uv1, s2, uv2, dirs);
        for (int k = 0; k < count; ++k) select(dirs[k][0], dirs[k][1], dirs[k][2], dirs[k][3]);
      }
      KRO_CATCH(KROError, e) { (void)e; }
      KRO_ENDTRY
    }
    if (!found) {
      registry.Register(uv1, uv2, vertex, false, 1);
      registry.Register(uv1, uv2, vertex, false, -1);
    }
  }
  if (KROPLXDebug::TraceOn >= 1) {
    for (const Entry& e : registry.entries) {
      KROMathPoint p1, p2;
      s1->Evaluate(e.uv1.GetU(), e.uv1.GetV(), &p1);
      s2->Evaluate(e.uv2.GetU(), e.uv2.GetV(), &p2);
      if (p1.DistanceTo(p2) > 0.001 * _factory->GetResolution() * 1000.0) {
        KROPLXOutput::std_out << "KROGCellIntersect::X22 ERROR Init size too large:" << p1.DistanceTo(p2) << "\n";
        RaiseNonManifold(__LINE__);
      }
    }
  }
  KROSurLimits box1, box2;
  f1->Get2DBoundingBox(box1);
  f2->Get2DBoundingBox(box2);
  // Where the faces touch tangentially at a point their curves run through
  // (a sphere and a cylinder touching inside, tori whose tubes touch), the
  // points found on the faces' borders do not lie on both surfaces within
  // the resolution: the contact is not resolved, and the operation refuses
  // it rather than cutting wrongly.
  const auto run = [&]() {
    auto made = std::make_unique<KROIntersectionSurSurWithInits>(_factory, s1, s2);
    KROSetOfSurParams set1(s1), set2(s2);
    std::vector<KROIntersectionSign> signs;
    for (const Entry& e : registry.entries) {
      set1.Append(e.uv1);
      set2.Append(e.uv2);
      signs.push_back(static_cast<KROIntersectionSign>(e.signature));
    }
    if (!signs.empty()) made->SetStartingPoints(set1, set2, signs.data(), nullptr);
    made->HoldDomain(box1, box2);
    bool unresolved = false;
    KRO_TRY { made->Run(); }
    KRO_CATCH(KROError, e) {
      if (std::string(e->GetMsgId()) != "GeoOpInStartPoint") e->Throw(nullptr, 0, nullptr);
      unresolved = true;
    }
    KRO_ENDTRY
    if (unresolved)
      (new KROTopOpIntError(14, "TopOpIntNotImplemented", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
    return made;
  };
  std::unique_ptr<KROIntersectionSurSurWithInits> running = run();
  // A start lies within ten resolutions of the solution, and the marching
  // puts it on it: where a border edge of one face grazes the other surface
  // (a box's edge touching a cylinder within the resolution while the
  // plane's curve with the cylinder passes 0.0018 by), the start of that
  // contact moves farther than the resolution, and a curve ending there
  // would get a vertex off its end. Such starts are not on the solution:
  // the faces are intersected again without them, their curves passing by
  // (each round drops one start at least).
  for (size_t round = 0; round < registry.entries.size(); ++round) {
    std::set<KROCell*> off;
    const int count = static_cast<int>(registry.entries.size());
    running->BeginningCurve();
    while (running->NextCurve()) {
      KROEdgeCurve* curve = running->GetEdgeCurve();
      int ends[2];
      running->GetStartingPointsIndex(ends[0], ends[1]);
      for (int k = 0; k < 2; ++k) {
        if (ends[k] < 0 || ends[k] >= count) continue;
        const int index = StartAtCurveEnd(registry, ends[k], curve, k == 0);
        KROCell* vertex = registry.entries[static_cast<size_t>(index)].vertex;
        KROMathPoint end;
        curve->Evaluate((k == 0 ? curve->GetStartParam() : curve->GetEndParam()).GetParam(), &end);
        auto* v = static_cast<KROVertex*>(vertex);
        if (v && v->GetPoint() && v->GetPoint()->GetMathPoint().DistanceTo(end) > _factory->GetResolution())
          off.insert(vertex);
      }
    }
    if (off.empty()) break;
    std::vector<Entry> kept;
    for (const Entry& e : registry.entries)
      if (!off.count(e.vertex)) kept.push_back(e);
    registry.entries.swap(kept);
    running = run();
  }
  KROIntersectionSurSurWithInits& op = *running;
  FaceLocationData* loc1 = GetFaceLocationData(_factory, f1);
  FaceLocationData* loc2 = GetFaceLocationData(_factory, f2);
  std::map<int, KROCell*> made;
  const int size = static_cast<int>(registry.entries.size());
  op.BeginningCurve();
  while (op.NextCurve()) {
    KROEdgeCurve* curve = op.GetEdgeCurve();
    int ends[2];
    op.GetStartingPointsIndex(ends[0], ends[1]);
    KROCell* vertices[2] = {nullptr, nullptr};
    bool fromRegistry[2] = {false, false};
    bool flagged[2] = {false, false};
    KROPCurve* pc1 = op.GetPCurve(s1);
    KROPCurve* pc2 = op.GetPCurve(s2);
    for (int k = 0; k < 2; ++k) {
      int index = ends[k];
      // The start the marching names for an end lies on the curve's end
      // within the resolution. Where two starts lie close along one curve (an
      // edge of the other face grazing this surface, crossing it twice a
      // little more than a resolution apart), the one named may be the
      // other: the end takes the start it reached.
      if (index >= 0 && index < size) index = StartAtCurveEnd(registry, index, curve, k == 0);
      if (index >= 0 && index < size) {
        Entry& e = registry.entries[index];
        vertices[k] = e.vertex;
        ++e.uses;
        fromRegistry[k] = true;
        flagged[k] = e.inside;
        continue;
      }
      auto m = made.find(index);
      if (m != made.end()) {
        vertices[k] = m->second;
        continue;
      }
      const KROCrvParam t = k == 0 ? curve->GetStartParam() : curve->GetEndParam();
      KROSurParam uv1, uv2;
      KROMathPoint2D q;
      if (pc1) {
        pc1->EvaluateUV(curve->GetParamOnCurve(t, pc1).GetParam(), &q);
        uv1 = KROSurParam(q.GetX(), q.GetY(), s1);
      }
      if (pc2) {
        pc2->EvaluateUV(curve->GetParamOnCurve(t, pc2).GetParam(), &q);
        uv2 = KROSurParam(q.GetX(), q.GetY(), s2);
      }
      const int at = registry.Find(uv1, uv2);
      if (at >= 0) {
        vertices[k] = registry.entries[at].vertex;
        ++registry.entries[at].uses;
        fromRegistry[k] = true;
        flagged[k] = registry.entries[at].inside;
      } else if (loc1->GetLocation(uv1) != 1 && loc2->GetLocation(uv2) != 1) {
        KROVertex* v = _result->CreateVertex();
        v->SetPoint(_factory->CreateMacroPoint(_factory->CreatePointOnEdgeCurve(curve, t, curve)));
        vertices[k] = v;
        made[index] = v;
      } else if (KROPLXDebug::TraceOn >= 4) {
        KROPLXOutput::std_out << "KROGCellIntersect::X22 Geometric extremity outside face eliminated.\n";
      }
    }
    if (KROPLXDebug::TraceOn >= 1 && (vertices[0] == nullptr) != (vertices[1] == nullptr)) {
      KROPLXOutput::std_out << "KROGCellIntersect::X22:Run: ERROR: interval solution found, crossing face limits.\n";
      RaiseNonManifold(__LINE__);
    }
    bool keep = vertices[0] && vertices[1] && vertices[0] != vertices[1];
    if (keep && fromRegistry[0] && fromRegistry[1] && !flagged[0] && !flagged[1]) {
      // Both ends known and neither leads into the matter: keep the curve only
      // when its middle is strictly inside both faces.
      const double mid = 0.5 * (curve->GetStartParam().GetParam() + curve->GetEndParam().GetParam());
      KROMathPoint2D q1, q2;
      keep = false;
      if (pc1 && pc2) {
        pc1->EvaluateUV(curve->GetParamOnCurve(KROCrvParam(mid), pc1).GetParam(), &q1);
        pc2->EvaluateUV(curve->GetParamOnCurve(KROCrvParam(mid), pc2).GetParam(), &q2);
        keep = loc1->GetLocation(KROSurParam(q1.GetX(), q1.GetY(), s1)) == -1 &&
               loc2->GetLocation(KROSurParam(q2.GetX(), q2.GetY(), s2)) == -1;
      }
    }
    if (keep && RunsAlongBorderEdge(curve, vertices[0], vertices[1], {f1, f2})) keep = false;
    KROCell* edge = nullptr;
    if (keep) {
      const int16_t sign = op.GetSignatureOn(s1) == KROIntersectionSignPositive ? 1 : -1;
      edge = MakeEdge(vertices[0], vertices[1], curve, static_cast<int16_t>(sign * o1 * o2), nullptr, nullptr);
    }
    if (!edge) {
      for (int k = 0; k < 2; ++k) {
        // A vertex made for this curve alone goes with it.
        auto m = made.find(ends[k]);
        if (m != made.end() && m->second == vertices[k] && vertices[k]->GetNbBoundedCells(_result) == 0) {
          _factory->Remove(vertices[k], 0);
          made.erase(m);
        }
      }
      _factory->Remove(curve, 0);
    }
  }
  if (KROPLXDebug::TraceOn >= 1) {
    for (size_t i = 0; i < registry.entries.size(); ++i)
      if (registry.entries[i].uses != 1)
        KROPLXOutput::std_out << "KROGCellIntersect::X22() init number " << static_cast<int>(i) << " was used "
                              << registry.entries[i].uses << " times" << "\n";
  }
}

int KROGCellIntersect::StartAtCurveEnd(const Registry& registry, int index, KROEdgeCurve* curve, bool start) const {
  const double resolution = _factory->GetResolution();
  KROMathPoint end;
  curve->Evaluate((start ? curve->GetStartParam() : curve->GetEndParam()).GetParam(), &end);
  const auto gap = [&](int i) {
    auto* v = static_cast<KROVertex*>(registry.entries[static_cast<size_t>(i)].vertex);
    return v && v->GetPoint() ? v->GetPoint()->GetMathPoint().DistanceTo(end) : 2.0 * resolution + 1.0;
  };
  if (gap(index) <= resolution) return index;
  int best = index;
  double nearest = resolution;
  for (int i = 0; i < static_cast<int>(registry.entries.size()); ++i) {
    const double g = gap(i);
    if (g <= nearest) {
      nearest = g;
      best = i;
    }
  }
  return best;
}

bool KROGCellIntersect::SameAsCollected(KROCell* edge, const KROListPtrKROCell& edges) const {
  // Two pairs that found the edge along one place (same vertices, middles
  // within resolution) found one edge.
  auto* e = static_cast<KROEdge*>(edge);
  KROVertex *a = nullptr, *b = nullptr;
  e->GetVertices(&a, &b);
  KROCrvParam ta(0.0), tb(0.0);
  if (!e->GetVerticesParamsOnEdgeCurve(&ta, &tb)) return false;
  KROMathPoint mid;
  e->GetCurve()->Evaluate(0.5 * (ta.GetParam() + tb.GetParam()), &mid);
  for (int i = 1; i <= edges.Size(); ++i) {
    auto* f = static_cast<KROEdge*>(edges[i]);
    KROVertex *c = nullptr, *d = nullptr;
    f->GetVertices(&c, &d);
    if (!((a == c && b == d) || (a == d && b == c))) continue;
    KROCrvParam t(0.0);
    if (!f->GetCurve()->GetParamOfPoint(mid, t)) continue;
    KROMathPoint q;
    f->GetCurve()->Evaluate(t.GetParam(), &q);
    if (q.DistanceTo(mid) <= _factory->GetResolution()) return true;
  }
  return false;
}

bool KROGCellIntersect::RunsAlongBorderEdge(KROEdgeCurve* curve, KROCell* v1, KROCell* v2,
                                            std::initializer_list<KROFace*> faces) const {
  // A border intersector already made the edge between these two vertices
  // (an edge of one body lying on the other's face): the face/face curve
  // along it is the same edge. The marching, held to the faces' boxes in
  // their parameters, may also stop inside such an edge, where the curve
  // touches the border of a box (a plane face's ellipse lying on a
  // cylinder's face, at its point farthest along the plane's u): its
  // pieces, made between a vertex of the edge and a vertex of their own,
  // are each a part of the edge. A piece whose ends and middle lie on the
  // edge within its range is dropped as the whole curve is.
  //
  // The same holds along an edge of either face itself: where a face's
  // border edge lies on the other surface, the pair of that edge with the
  // other face made the pieces of it lying in that face, and nothing else
  // of it. The marching, held to the boxes and not to the faces, may run on
  // along the edge past where it leaves the other face and come back in
  // further on (two equal tori's pieces: the border of one piece's plane
  // face, on the torus, leaving the other piece's torus face across its
  // plane's curve and entering it again): the curve between the two pieces
  // the edge/face pair made, its middle in both faces, made an edge across
  // the part outside, and the disconnection found no loop
  // ("TopOpIntDisconnect"). Such an edge is one the border pairs made a
  // piece of, ending where the curve does.
  KROListPtrKROCell found;
  for (int i = 1; i <= _borders.Size(); ++i) _borders[i]->GetResult(found);
  const int made = found.Size();
  for (KROFace* face : faces) {
    std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
    int16_t orientation = 1;
    while (KROCell* border = it->Next(&orientation))
      if (border->GetDimension() == 1) found.Append(border);
  }
  const double resolution = _factory->GetResolution();
  const double t0 = curve->GetStartParam().GetParam(), t1 = curve->GetEndParam().GetParam();
  KROMathPoint mid, ends[2];
  curve->Evaluate(0.5 * (t0 + t1), &mid);
  curve->Evaluate(t0, &ends[0]);
  curve->Evaluate(t1, &ends[1]);
  for (int i = 1; i <= found.Size(); ++i) {
    if (found[i]->GetDimension() != 1) continue;
    auto* e = static_cast<KROEdge*>(found[i]);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    KROEdgeCurve* along = e->GetCurve();
    if (!along) continue;
    // An edge of a face ends at the operand's vertices, not at the result's.
    if (i > made) a = b = nullptr;
    if (a && ((a == v1 && b == v2) || (a == v2 && b == v1))) {
      KROCrvParam t(0.0);
      if (!along->GetParamOfPoint(mid, t)) continue;
      KROMathPoint q;
      along->Evaluate(t.GetParam(), &q);
      if (q.DistanceTo(mid) <= resolution) return true;
      continue;
    }
    // A piece of the edge: each end a vertex of it or a point of it
    // between its vertices, and the middle on it there too.
    KROCrvParam ta(0.0), tb(0.0);
    if (!e->GetVerticesParamsOnEdgeCurve(&ta, &tb) || ta.GetParam() == tb.GetParam()) continue;
    const KROCrvLimits range(KROCrvParam(std::min(ta.GetParam(), tb.GetParam())),
                             KROCrvParam(std::max(ta.GetParam(), tb.GetParam())));
    const auto onEdge = [&](const KROMathPoint& p) {
      KROCrvParam t(0.0);
      double distance = resolution + 1.0;
      return along->GetParamOfPoint(p, t, &range, &distance) && distance <= resolution;
    };
    KROCell* vertices[2] = {v1, v2};
    bool piece = onEdge(mid);
    for (int k = 0; k < 2 && piece; ++k)
      piece = vertices[k] == a || vertices[k] == b || onEdge(ends[k]);
    // Along a face's own edge, only where its pair with the other face
    // found it lying there: an edge that pair made along it ends at one of
    // the curve's ends. A short curve crossing a border edge twice keeps
    // within the resolution of it without lying along it (a cut 0.003 long
    // off a spline solid's side), and is an edge of its own.
    if (piece && i > made) {
      bool lying = false;
      for (int j = 1; j <= made && !lying; ++j) {
        if (found[j]->GetDimension() != 1) continue;
        auto* m = static_cast<KROEdge*>(found[j]);
        KROVertex *ma = nullptr, *mb = nullptr;
        m->GetVertices(&ma, &mb);
        KROCrvParam sa(0.0), sb(0.0);
        if (!(ma == v1 || ma == v2 || mb == v1 || mb == v2) || !m->GetCurve() ||
            !m->GetVerticesParamsOnEdgeCurve(&sa, &sb))
          continue;
        KROMathPoint middle;
        m->GetCurve()->Evaluate(0.5 * (sa.GetParam() + sb.GetParam()), &middle);
        lying = onEdge(middle);
      }
      piece = lying;
    }
    if (piece) return true;
  }
  return false;
}

// ------------------------------------------------------------------- coincident faces

bool KROGCellIntersect::CrossesAlong(KROFace* f1, KROFace* f2, const KROListPtrKROCell& edges) const {
  KROSurface* s1 = f1->GetSurface();
  KROSurface* s2 = f2->GetSurface();
  if (s1 == s2) return false;
  KROSurLimits box1, box2;
  f1->Get2DBoundingBox(box1);
  f2->Get2DBoundingBox(box2);
  for (int i = 1; i <= edges.Size(); ++i) {
    auto* e = static_cast<KROEdge*>(edges[i]);
    KROCrvParam ta(0.0), tb(0.0);
    if (!e->GetVerticesParamsOnEdgeCurve(&ta, &tb)) continue;
    KROMathPoint mid;
    e->GetCurve()->Evaluate(0.5 * (ta.GetParam() + tb.GetParam()), &mid);
    KROSurParam uv1, uv2;
    double d1 = 0.0, d2 = 0.0;
    if (!s1->GetParamOfPoint(mid, uv1, &box1, &d1) || !s2->GetParamOfPoint(mid, uv2, &box2, &d2)) continue;
    const double res = _factory->GetResolution();
    if (!(d1 <= res && d2 <= res)) continue;
    if (KROIntersectionIsNull(s1, s2, uv1, uv2) == 0) return true;
  }
  return false;
}

bool KROGCellIntersect::TouchOnlyAlongBorders() const {
  // Two faces of one surface whose borders met the other face, and whose
  // common part the partition closed nowhere, meet along those borders
  // only: the edges are made, and there is no curve to march (the marching
  // of a surface against itself refuses its starts). Faces without such
  // edges (one inside the other) still go to the marching, which refuses
  // them rather than leave a common part out.
  int made = 0;
  for (int i = 1; i <= _borders.Size(); ++i)
    if (_borders[i]->GetState() == 1) ++made;
  if (made == 0) return false;
  auto* f1 = static_cast<KROFace*>(_cell1);
  auto* f2 = static_cast<KROFace*>(_cell2);
  KROSurface* s1 = f1->GetSurface();
  KROSurface* s2 = f2->GetSurface();
  if (!s1 || !s2) return false;
  if (s1 == s2) return true;
  KROSurLimits box1, box2;
  f1->Get2DBoundingBox(box1);
  f2->Get2DBoundingBox(box2);
  std::unique_ptr<KROIdentical> same(CreateIdentical(_factory, s1, s2));
  same->SetLimits(box1, box2);
  same->Run();
  return same->IsIdentical() != 0;
}

int KROGCellIntersect::C22() {
  int made = 0;
  for (int i = 1; i <= _borders.Size(); ++i)
    if (_borders[i]->GetState() == 1) ++made;
  if (made == 0) return 0;
  KROListPtrKROCell edges;
  std::vector<int16_t> orientations;
  auto* f1 = static_cast<KROFace*>(_cell1);
  auto* f2 = static_cast<KROFace*>(_cell2);
  for (int i = 1; i <= _borders.Size(); ++i) {
    KROGCellIntersect* b = _borders[i];
    // The input edge of the border pair and the face of this pair it bounds.
    KROCell* inputEdge = b->GetCell1()->GetDimension() == 1 ? b->GetCell1() : b->GetCell2();
    if (inputEdge->GetDimension() != 1) continue;
    KROFace* face = inputEdge->IsOnBorder(f1) ? f1 : f2;
    int16_t o = 1;
    if (!inputEdge->IsOnBorder(face, &o)) continue;
    if (o == 0 || o == 2) o = 1;
    for (int t = 1; t <= b->GetTraces().Size(); ++t) {
      KROCell* r = b->GetTraces()[t]->GetResult();
      if (r->GetDimension() == 1 && edges.Locate(r) == 0 && !SameAsCollected(r, edges)) {
        edges.Append(r);
        orientations.push_back(o);
      }
    }
  }
  if (KROPLXDebug::TraceOn > 1) KROPLXOutput::std_out << "KROGCellIntersect::C22() found " << edges.Size() << " edges.";
  // Edges of one face lying on the other make the faces coincident only
  // where their surfaces are one. Where the surfaces cross along such an
  // edge (a disc or a cone standing on a circle of a cylinder), the edge is
  // where they meet, and the faces are cut by X22.
  if (CrossesAlong(f1, f2, edges)) return 0;
  KROListPtrKROCell faces1, faces2;
  // An error of the partition goes on to the caller.
  KROPartitionnement(_result, f1, f2, edges, orientations, faces1, faces2);
  int count = 0;
  for (int k = 1; k <= faces2.Size(); ++k) {
    auto* face = static_cast<KROFace*>(faces2[k]);
    if (!face) continue;
    for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
      auto* loop = dynamic_cast<KROLoop*>(face->GetDomain(d));
      if (!loop) continue;
      const double area = loop->CalcArea();
      if ((d == 1 && area < 0) || (d > 1 && area > 0)) loop->Invert();
    }
    if (k <= faces1.Size() && faces1[k]) _factory->Remove(faces1[k], 0);
    _traces.Append(new KROGCellTrace(face));
    _state = 2;
    ++count;
  }
  return count;
}
