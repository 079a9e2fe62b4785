#include "KROParallelJoin.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtrapolWireOnShell.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybAssembly.h"
#include "KROHybIntersect.h"
#include "KROHybOperator.h"
#include "KROHybSplit.h"
#include "KROKindCast.h"
#include "KROLine.h"
#include "KROPLine.h"
#include "KROMassProperties1D.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopBodyTools.h"
#include "KROTopOpErrors.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireInit.h"

namespace {

[[noreturn]] void Raise(unsigned int number, const char* key) {
  (new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}
[[noreturn]] void RaiseExtrapolation() { Raise(46, "TopOpInParallelExtrapolation"); }
[[noreturn]] void RaiseLoop() { Raise(48, "TopOpInParallelLoop"); }

KROWire* FirstWire(KROBody* body) {
  for (int32_t d = 1; body && d <= body->GetNbDomains(); ++d)
    if (KROWire* w = KROKindCast<KROWire>(body->GetDomain(d))) return w;
  return nullptr;
}

// The point of the wire's edge i at its start or end along the wire, with
// the tangent along the wire there.
KROMathPoint EdgeEnd(KRODomain* wire, int32_t i, bool atEnd, KROMathVector* tangent = nullptr) {
  int16_t o = 1;
  KROEdge* e = static_cast<KROEdge*>(wire->GetCell(i, &o));
  KROCrvParam a, b;
  e->GetVerticesParamsOnEdgeCurve(&a, &b);
  const KROCrvParam& at = (o == 1) == atEnd ? b : a;
  KROMathPoint p;
  KROMathVector d;
  e->GetCurve()->Evaluate(at.GetParam(), &p, &d);
  if (tangent) *tangent = o == 1 ? d : -d;
  return p;
}

// The wire duplicated into the target body, each new edge reported made
// (21) from the edge it copies.
KRODomain* DuplicateReported(KROBody* body, KROBody* target, KRODomain* wire, KROPLXJournalList* journal) {
  KRODomain* copy = DuplicateDomain(body, target, wire);
  for (int32_t i = 1; journal && copy && i <= wire->GetNbCellUses() && i <= copy->GetNbCellUses(); ++i) {
    KROListPtrKROGeometry from, to;
    from.Append(wire->GetCell(i));
    to.Append(copy->GetCell(i));
    journal->Report(21, from, to);
  }
  return copy;
}

// Removes the bodies made here when the scope ends, the kept ones taken
// out first.
class Scratch {
 public:
  Scratch(KROGeoFactory* factory, KROPLXJournalList* journal) : _topo(factory, journal) {}
  ~Scratch() {
    for (KROBody* b : _bodies)
      if (b) _topo.RemoveBody(b);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  KROBody* Add(KROBody* b) {
    if (b) _bodies.push_back(b);
    return b;
  }
  void Keep(KROBody* b) {
    for (KROBody*& x : _bodies)
      if (x == b) x = nullptr;
  }

 private:
  KROTopologicalOperator _topo;
  std::vector<KROBody*> _bodies;
};

// Positions of surface parameters in the shell's faces and the boxes of
// the faces' edges, each face's classifier and boxes made once for the
// queries of a corner (the shell is not changed while they are asked).
class FaceQueries {
 public:
  explicit FaceQueries(KROGeoFactory* factory) : _factory(factory) {}
  FaceQueries(const FaceQueries&) = delete;
  FaceQueries& operator=(const FaceQueries&) = delete;
  // -1 inside, 1 outside, 0 on the boundary (the edge there, when known,
  // and the parameter on its curve), as the topological operator answers.
  int Position(KROFace* face, const KROSurParam& uv, KROEdge** border = nullptr, KROCrvParam* param = nullptr) {
    Entry& e = Of(face);
    if (!e.position) e.position.reset(KROCreatePositionPtFaceOperator(_factory, uv, face));
    e.position->SetParam(uv);
    e.position->Run();
    const int p = e.position->GetPosition();
    if (p != 2) return p;
    KROEdge* edge = nullptr;
    KROCrvParam t;
    if (border && e.position->GetPositionOnFrontier(edge, t)) {
      *border = edge;
      if (param) *param = t;
    }
    return 0;
  }
  // The boxes of the face's edges.
  const std::vector<KROMathBox>& EdgeBoxes(KROFace* face) {
    Entry& e = Of(face);
    if (!e.boxesMade) {
      KROListPtrKROCell borders;
      KROTopTools::GetAllEdges(face, borders);
      for (int32_t i = 1; i <= borders.Size(); ++i) {
        KROMathBox around;
        borders[i]->GetBoundingBox(around);
        e.boxes.push_back(around);
      }
      e.boxesMade = true;
    }
    return e.boxes;
  }

 private:
  struct Entry {
    KROFace* face = nullptr;
    std::unique_ptr<KROPositionPtFaceOperator> position;
    std::vector<KROMathBox> boxes;
    bool boxesMade = false;
  };
  Entry& Of(KROFace* face) {
    for (const std::unique_ptr<Entry>& e : _entries)
      if (e->face == face) return *e;
    _entries.emplace_back(new Entry);
    _entries.back()->face = face;
    return *_entries.back();
  }
  KROGeoFactory* _factory;
  std::vector<std::unique_ptr<Entry>> _entries;
};

// The intersection of two bodies (null when they do not meet).
KROBody* Intersect(KROGeoFactory* factory, KROBody* a, KROBody* b, Scratch& scratch) {
  std::unique_ptr<KROHybOperator> op(CreateHybIntersect(factory, a, b, nullptr));
  if (!op) return nullptr;
  op->Run();
  KROBody* result = scratch.Add(op->GetResult());
  return result && result->GetNbDomains() > 0 ? result : nullptr;
}

// The number of points and of overlapping wires in an intersection.
int CountPoints(KROBody* meet) {
  int n = 0;
  for (int32_t d = 1; meet && d <= meet->GetNbDomains(); ++d) {
    KRODomain* domain = meet->GetDomain(d);
    n += domain->GetLowDimension() == 0 ? domain->GetNbCellUses() : 1;
  }
  return n;
}

// Whether an edge's curve is straight: a line, or a pline of a plane (as
// itself or as an edge curve's reference).
bool LineOf(KROEdge* edge) {
  KROCurve* curve = edge->GetCurve();
  if (const KROEdgeCurve* ec = KROKindCast<KROEdgeCurve>(curve)) curve = ec->GetReferenceCurve();
  if (KROKindCast<KROLine>(curve)) return true;
  const KROPLine* pline = KROKindCast<KROPLine>(curve);
  return pline && pline->GetSurface() && pline->GetSurface()->IsATypeOf(KROTypePlane);
}

// The straight edges of a body's wires as segments (from, to); false when
// the body holds anything else.
bool Segments(KROBody* body, std::vector<std::pair<KROMathPoint, KROMathPoint>>& out) {
  for (int32_t d = 1; body && d <= body->GetNbDomains(); ++d) {
    KRODomain* wire = body->GetDomain(d);
    if (wire->GetLowDimension() != 1) return false;
    for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
      if (!LineOf(static_cast<KROEdge*>(wire->GetCell(i)))) return false;
      out.emplace_back(EdgeEnd(wire, i, false), EdgeEnd(wire, i, true));
    }
  }
  return body != nullptr;
}

// The number of points where the wires of two sets of bodies of straight
// edges meet (within the resolution), in closed form, as CountPoints of
// the intersection of the two sets' unions counts them; -1 when it does not
// apply (an edge that is not straight, two edges overlapping along more
// than a point): the caller then intersects.
using SegmentList = std::vector<std::pair<KROMathPoint, KROMathPoint>>;

// The count over two lists of segments already read from the bodies.
int StraightMeetingCount(KROGeoFactory* factory, const SegmentList& sa, const SegmentList& sb) {
  const double res = factory->GetResolution(0);
  std::vector<KROMathPoint> found;
  auto add = [&](const KROMathPoint& p) {
    for (const KROMathPoint& q : found)
      if (q.DistanceTo(p) <= res) return;
    found.push_back(p);
  };
  for (const auto& x : sa) {
    const KROMathVector u = x.second - x.first;
    const double uu = u * u;
    for (const auto& y : sb) {
      const KROMathVector v = y.second - y.first, w = x.first - y.first;
      const double vv = v * v;
      if (!(uu > 0.0) || !(vv > 0.0)) return -1;
      const double uv = u * v, uw = u * w, vw = v * w, det = uu * vv - uv * uv;
      if (det > KROSqrtEpsg * uu * vv) {
        // The nearest points of the two segments (each parameter clamped,
        // the other's redone on the clamped one).
        double s = std::clamp((uv * vw - vv * uw) / det, 0.0, 1.0);
        double t = std::clamp((uv * s + vw) / vv, 0.0, 1.0);
        s = std::clamp((uv * t - uw) / uu, 0.0, 1.0);
        const KROMathPoint p = x.first + u * s, q = y.first + v * t;
        if (p.DistanceTo(q) <= res) add(p);
        continue;
      }
      // Parallel: apart, touching at an end, or overlapping.
      const double lu = std::sqrt(uu);
      const KROMathVector dir = u / lu;
      auto off = [&](const KROMathPoint& q) {
        const KROMathVector r = q - x.first;
        return (r - dir * (r * dir)).Norm();
      };
      if (off(y.first) > res && off(y.second) > res) continue;
      if (off(y.first) > res || off(y.second) > res) return -1;
      const double t0 = (y.first - x.first) * dir, t1 = (y.second - x.first) * dir;
      const double lo = std::max(0.0, std::min(t0, t1)), hi = std::min(lu, std::max(t0, t1));
      if (hi - lo > res) return -1;
      if (hi - lo >= -res) add(x.first + dir * (0.5 * (lo + hi)));
    }
  }
  return static_cast<int>(found.size());
}

int StraightMeetingCount(KROGeoFactory* factory, const std::vector<KROBody*>& a, const std::vector<KROBody*>& b) {
  SegmentList sa, sb;
  for (KROBody* body : a)
    if (!Segments(body, sa)) return -1;
  for (KROBody* body : b)
    if (!Segments(body, sb)) return -1;
  return StraightMeetingCount(factory, sa, sb);
}

// The number of points where two bodies meet: in closed form when both
// are straight, else by their intersection.
int MeetingCount(KROGeoFactory* factory, KROBody* a, KROBody* b, Scratch& scratch) {
  const int n = StraightMeetingCount(factory, {a}, {b});
  return n >= 0 ? n : CountPoints(Intersect(factory, a, b, scratch));
}

// The length along the body's wire from its start (or its end) to the
// point lying on it; negative when the point is not on it.
double LengthTo(KROGeoFactory* factory, KROBody* body, const KROMathPoint& point, bool fromStart) {
  KROWire* wire = FirstWire(body);
  if (!wire) return -1.0;
  const double res = factory->GetResolution(0);
  const int32_t n = wire->GetNbCellUses();
  double walked = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = fromStart ? k + 1 : n - k;
    int16_t o = 1;
    KROEdge* e = static_cast<KROEdge*>(wire->GetCell(i, &o));
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    KROCurve* curve = e->GetCurve();
    KROMassProperties1D length(curve);
    // The edge's end the walk enters it by.
    const KROCrvParam& entry = (o == 1) == fromStart ? a : b;
    KRODistanceMinPtCrv nearest(factory, point, curve);
    nearest.SetLimits(KROCrvLimits(std::fmin(a.GetParam(), b.GetParam()), std::fmax(a.GetParam(), b.GetParam())));
    nearest.Run();
    if (nearest.GetNumberOfSolutions() > 0 && nearest.GetDistance(1) <= res)
      return walked + std::fabs(length.GetLengthFromParams(entry.GetParam(), nearest.GetParam().GetParam()));
    walked += std::fabs(length.GetLengthFromParams(a, b));
  }
  return -1.0;
}

// The length test between two candidates on a body: -1 the first is nearer
// the corner, 1 the second, 0 undecided.
int Nearer(KROGeoFactory* factory, KROBody* body, bool cornerAtStart, const KROMathPoint& p, const KROMathPoint& q) {
  const double res = factory->GetResolution(0);
  const double l1 = LengthTo(factory, body, p, cornerAtStart), l2 = LengthTo(factory, body, q, cornerAtStart);
  if (l1 < 0.0 || l2 < 0.0) return 0;
  if (l2 - l1 >= res) return -1;
  if (l1 - l2 >= res) return 1;
  return 0;
}

// The wire of the extension result that starts (or ends) at the point, as
// a body of its own; 46 unless exactly one does.
KROBody* ExtensionAt(KROGeoFactory* factory, KROBody* extended, const KROMathPoint& point, bool starting,
                     Scratch& scratch, KROPLXJournalList* journal) {
  const double res = factory->GetResolution(0);
  KRODomain* found = nullptr;
  int count = 0;
  for (int32_t d = 1; extended && d <= extended->GetNbDomains(); ++d) {
    KROWire* w = KROKindCast<KROWire>(extended->GetDomain(d));
    if (!w || w->IsClosed()) continue;
    KROMathPoint s, e;
    GetMathWireExtremity(w, 3, s, e);
    if ((starting ? s : e).DistanceTo(point) <= res && s.DistanceTo(e) > res) {
      found = w;
      ++count;
    }
  }
  // The copy of the extended wire itself also starts and ends there: the
  // extension is the other one, so two are expected at most.
  if (!found || count > 2) RaiseExtrapolation();
  KROBody* body = scratch.Add(factory->CreateBody());
  DuplicateReported(extended, body, found, journal);
  return body;
}

// The wire extended on the shell at one end vertex to the shell's border,
// or by the length when it is above 0 (less where the border comes first).
KROBody* Extend(KROGeoFactory* factory, KROBody* parallel, KROBody* shell, bool atEnd, KROPLXJournalList* journal,
                Scratch& scratch, double length = -1.0) {
  KROWire* w = FirstWire(parallel);
  KROVertex *s = nullptr, *e = nullptr;
  if (!w) RaiseExtrapolation();
  w->GetExtremities(&s, &e);
  if (!s || !e) RaiseExtrapolation();
  KROExtrapolOpWireOnShell op(factory, parallel, shell, journal);
  op.SetJournalFromEdges();
  op.Append(atEnd ? e : s, length);
  op.Run();
  return scratch.Add(op.GetResult());
}

// The straight extension of a parallel on a plane face from its end point
// p (A's end, or B's start when !atEnd) to the point m ahead of it, made in
// closed form: one edge on a pline of the face's plane, in a body of its
// own, oriented as the wire-on-shell extension orients it (away from p,
// used backwards before a start), reported made (21) from the parallel's
// edge there. The face is the first one whose plane holds p and which does
// not leave p outside, as the wire-on-shell extension finds it; the segment
// is cut by that face and kept only when it lies wholly inside or on it.
// Null, nothing kept, when p lies on a free border of the shell or the face
// is not a plane or the segment leaves it: the caller then extends through
// the wire-on-shell operator.
KROBody* StraightExtension(KROGeoFactory* factory, KROBody* shellBody, KROWire* wire, bool atEnd,
                           const KROMathPoint& p, const KROMathPoint& m, KROPLXJournalList* journal,
                           Scratch& scratch, FaceQueries& faces) {
  const double res = factory->GetResolution(0);
  KROShell* shell = static_cast<KROShell*>(shellBody->GetDomain(1));
  KROTopologicalOperator topo(factory);
  KROFace* face = nullptr;
  KROSurParam uvP;
  for (int32_t i = 1; shell && i <= shell->GetNbCellUses(); ++i) {
    KROFace* f = KROKindCast<KROFace>(shell->GetCell(i));
    KROSurface* surface = f ? f->GetSurface() : nullptr;
    KROSurParam uv;
    KROMathPoint q;
    if (!surface || !surface->GetParamOfPoint(p, uv)) continue;
    surface->Evaluate(uv.GetU(), uv.GetV(), &q);
    if (q.DistanceTo(p) > res) continue;
    KROEdge* border = nullptr;
    KROCrvParam t;
    const int position = faces.Position(f, uv, &border, &t);
    if (position == 1) continue;
    if (position == 0 && border) {
      KROListPtrKROCell faces;
      border->GetBnddFaces(shellBody, faces);
      if (faces.Size() == 1 && border->GetSideOnFace(f) != 2) return nullptr;
    }
    if (!face) {
      face = f;
      uvP = uv;
    }
  }
  if (!face || !face->GetSurface()->IsATypeOf(KROTypePlane)) return nullptr;
  KROSurface* surface = face->GetSurface();
  KROSurParam uvM;
  KROMathPoint q;
  if (!surface->GetParamOfPoint(m, uvM)) return nullptr;
  surface->Evaluate(uvM.GetU(), uvM.GetV(), &q);
  if (q.DistanceTo(m) > res) return nullptr;
  KROPLine* line = factory->CreatePLine(uvP, uvM, surface);
  const KROCrvParam low = line->GetStartParam(), high = line->GetEndParam();
  KROBody* body = scratch.Add(factory->CreateBody());
  KROEdgeCurve* edgeCurve = factory->CreateEdgeCurve(line, 1);
  KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(line, low, edgeCurve);
  KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(line, high, edgeCurve);
  KROVertex* first = body->CreateVertex();
  KROVertex* second = body->CreateVertex();
  first->SetGeometry(factory->CreateMacroPoint(start), 1);
  second->SetGeometry(factory->CreateMacroPoint(end), 1);
  KROEdge* edge = body->CreateEdge();
  edge->SetGeometry(edgeCurve, 1);
  edge->SetGeometryOnSupport(line, 1, start, end);
  edge->AddBoundingCell(first, 1);
  edge->AddBoundingCell(second, -1);
  first->SetGeometryOnEdge(edge, 1, start);
  second->SetGeometryOnEdge(edge, -1, end);
  // A segment whose box keeps off every edge of the face and whose middle
  // lies inside it is inside whole (the face would not cut it); else the
  // face cuts it.
  KROMathBox box;
  edge->GetBoundingBox(box);
  const std::vector<KROMathBox>& borders = faces.EdgeBoxes(face);
  bool apart = !box.IsEmpty() && !borders.empty();
  for (size_t i = 0; i < borders.size() && apart; ++i)
    apart = !borders[i].IsEmpty() && !box.IsIntersecting(borders[i], 2.0 * res);
  const KROSurParam uvMiddle(0.5 * (uvP.GetU() + uvM.GetU()), 0.5 * (uvP.GetV() + uvM.GetV()));
  bool inside = apart && faces.Position(face, uvMiddle) == -1;
  if (!inside) {
    topo.SetBody(body);
    topo.SetCreationBody(body);
    int count = 0;
    int16_t* positions = nullptr;
    KROEdge** pieces = topo.SplitEdge(edge, face, count, positions);
    inside = count == 1 && pieces[0] == edge && (positions[0] == -1 || positions[0] == 0);
    delete[] pieces;
    delete[] positions;
  }
  if (!inside) return nullptr;
  KRODomain* extension = body->CreateWire();
  extension->AddCell(edge, atEnd ? 1 : -1);
  body->AddDomain(extension);
  if (journal) {
    KROListPtrKROGeometry from, to;
    from.Append(wire->GetCell(atEnd ? wire->GetNbCellUses() : 1));
    to.Append(edge);
    journal->Report(21, from, to);
  }
  return body;
}

// Whether the point lies on the body's wire.
bool Holds(KROGeoFactory* factory, KROBody* body, const KROMathPoint& point) {
  return body && LengthTo(factory, body, point, true) >= 0.0;
}

// The wire split at the point, keeping the part through the reference
// point (the wire's start or end): the selection given first, then
// the other side when that part does not hold the reference.
KROBody* SplitAt(KROGeoFactory* factory, KROBody* wire, KROBody* point, KROHybSelectionMode mode,
                 const KROMathPoint& reference, KROPLXJournalList* journal) {
  const KROHybSelectionMode other = mode == KROHybSelection4 ? KROHybSelection1 : KROHybSelection4;
  for (KROHybSelectionMode m : {mode, other}) {
    std::unique_ptr<KROHybOperator> op(CreateHybSplitWire(factory, wire, point, m, 1, journal));
    op->Run();
    KROBody* part = op->GetResult();
    if (Holds(factory, part, reference)) return part;
    if (part) KROTopologicalOperator(factory).RemoveBody(part);
  }
  RaiseExtrapolation();
}

double WireLength(KROBody* body) {
  double total = 0.0;
  KROWire* w = FirstWire(body);
  for (int32_t i = 1; w && i <= w->GetNbCellUses(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(w->GetCell(i));
    KROCrvParam a, b;
    e->GetVerticesParamsOnEdgeCurve(&a, &b);
    total += std::fabs(KROMassProperties1D(e->GetCurve()).GetLengthFromParams(a, b));
  }
  return total;
}

// The gap at a corner between two parallels whose ends are straight on a
// plane, closed in closed form: the two lines meet at one point M, ahead of
// A's end and behind B's start; each parallel is extended on the shell by
// its distance to M. Answers false, nothing kept, when the ends are not
// straight on the plane, the lines do not meet ahead of both ends, or an
// extension stops short of M or leaves the face (the border comes first):
// the caller then extends to the border and intersects.
bool StraightMeeting(KROGeoFactory* factory, KROBody* shell, const KROSurface* surface, KROBody* parallelA,
                     KROBody* parallelB, KROBody*& endOfA, KROBody*& startOfB, KROPLXJournalList* journal,
                     Scratch& scratch) {
  FaceQueries faces(factory);
  if (!surface->IsATypeOf(KROTypePlane)) return false;
  KROWire* wa = FirstWire(parallelA);
  KROWire* wb = FirstWire(parallelB);
  if (!wa || !wb || wa->IsClosed() || wb->IsClosed()) return false;
  const int32_t na = wa->GetNbCellUses();
  if (na < 1 || wb->GetNbCellUses() < 1 || !LineOf(static_cast<KROEdge*>(wa->GetCell(na))) ||
      !LineOf(static_cast<KROEdge*>(wb->GetCell(1))))
    return false;
  KROMathVector ua, ub;
  const KROMathPoint a = EdgeEnd(wa, na, true, &ua), b = EdgeEnd(wb, 1, false, &ub);
  const double la = ua.Norm(), lb = ub.Norm();
  if (!(la > 0.0) || !(lb > 0.0)) return false;
  ua = ua / la;
  ub = ub / lb;
  KROSurParam uv;
  if (!surface->GetParamOfPoint(a, uv)) return false;
  const KROMathVector n = surface->EvalNormal(uv);
  const double res = factory->GetResolution(0), angular = factory->GetResolution(1);
  if (std::fabs(ua * n) > angular || std::fabs(ub * n) > angular) return false;
  // a + sA ua = b - sB ub, in the plane.
  const double denom = (ua ^ ub) * n;
  if (!(std::fabs(denom) > angular)) return false;
  const KROMathVector w = b - a;
  const double sa = ((w ^ ub) * n) / denom, sb = ((ua ^ w) * n) / denom;
  if (!(sa > res) || !(sb > res)) return false;
  const KROMathPoint m = a + ua * sa;
  if (m.DistanceTo(b - ub * sb) > res) return false;
  // Each extension straight in its face when it certifies, else through
  // the wire-on-shell operator.
  KROBody* ea = StraightExtension(factory, shell, wa, true, a, m, journal, scratch, faces);
  if (!ea)
    ea = ExtensionAt(factory, Extend(factory, parallelA, shell, true, journal, scratch, sa), a, true, scratch, journal);
  KROBody* eb = StraightExtension(factory, shell, wb, false, b, m, journal, scratch, faces);
  if (!eb)
    eb = ExtensionAt(factory, Extend(factory, parallelB, shell, false, journal, scratch, sb), b, false, scratch,
                     journal);
  // Each extension one straight edge from its parallel's end to M.
  KROMathPoint s, e;
  KROWire* xa = FirstWire(ea);
  KROWire* xb = FirstWire(eb);
  if (!xa || !xb || xa->GetNbCellUses() != 1 || xb->GetNbCellUses() != 1) return false;
  GetMathWireExtremity(xa, 3, s, e);
  if (e.DistanceTo(m) > res) return false;
  GetMathWireExtremity(xb, 3, s, e);
  if (s.DistanceTo(m) > res) return false;
  scratch.Keep(ea);
  scratch.Keep(eb);
  endOfA = ea;
  startOfB = eb;
  return true;
}

}  // namespace

void GetMathWireTangent(KROBody* wireBody, long end, KROMathVector& tangent, KROEdge*& edge) {
  KROWire* w = FirstWire(wireBody);
  edge = nullptr;
  tangent = KROMathVector(0, 0, 0);
  if (!w || w->GetNbCellUses() == 0) return;
  const int32_t i = end == 1 ? 1 : w->GetNbCellUses();
  edge = static_cast<KROEdge*>(w->GetCell(i));
  EdgeEnd(w, i, end != 1, &tangent);
}

void GetMathWireExtremity(KROWire* wire, long end, KROMathPoint& first, KROMathPoint& second) {
  first = second = KROMathPoint(0, 0, 0);
  const int32_t n = wire->GetNbCellUses();
  if (n == 0) return;
  if (end == 1 || end == 3) first = EdgeEnd(wire, 1, false);
  if (end == 2) first = EdgeEnd(wire, n, true);
  if (end == 3) second = EdgeEnd(wire, n, true);
}

void ComputeExtrapol(KROGeoFactory* factory, KROBody* shell, KROBody* pieceA, KROBody* pieceB, KROLaw*, short side,
                     KROBody* parallelA, KROBody* parallelB, KROBody*& endOfA, KROBody*& startOfB,
                     KROPLXJournalList* journal) {
  endOfA = startOfB = nullptr;
  KROMathPoint aStart, aEnd, bStart, bEnd;
  GetMathWireExtremity(FirstWire(parallelA), 3, aStart, aEnd);
  GetMathWireExtremity(FirstWire(parallelB), 3, bStart, bEnd);
  // Whether the parallels leave a gap at the corner: the side's direction
  // at B's start points along A's end.
  KROMathVector tA, tB;
  KROEdge* edge = nullptr;
  GetMathWireTangent(pieceA, 2, tA, edge);
  GetMathWireTangent(pieceB, 1, tB, edge);
  KROShell* shellDomain = static_cast<KROShell*>(shell->GetDomain(1));
  int16_t og = 1, of = 1;
  KROFace* face = KROWireInit::FaceCarrying(edge, shellDomain, &og, &of);
  if (!face) return;
  KROMathPoint corner, unused;
  GetMathWireExtremity(FirstWire(pieceB), 1, corner, unused);
  KROSurface* surface = face->GetSurface();
  KROSurParam uv;
  if (!surface->GetParamOfPoint(corner, uv)) return;
  KROMathVector normal = surface->EvalNormal(uv);
  if (of == -1) normal = -normal;
  KROMathVector c = normal ^ tB;
  if (side == -1) c = -c;
  const double x = c * tA.Normalized();
  if (!(x > KROSqrtEpsg * c.Norm())) return;

  Scratch scratch(factory, journal);
  if (StraightMeeting(factory, shell, surface, parallelA, parallelB, endOfA, startOfB, journal, scratch)) return;
  KROBody* ea = ExtensionAt(factory, Extend(factory, parallelA, shell, true, journal, scratch), aEnd, true, scratch,
                             journal);
  KROBody* eb = ExtensionAt(factory, Extend(factory, parallelB, shell, false, journal, scratch), bStart, false, scratch,
                             journal);
  // Where they meet: the two extensions, else one extension and the other
  // parallel.
  KROBody* first = ea;
  KROBody* second = eb;
  KROBody* meet = Intersect(factory, ea, eb, scratch);
  if (!meet) {
    second = parallelB;
    eb = nullptr;
    meet = Intersect(factory, ea, parallelB, scratch);
  }
  if (!meet) {
    first = parallelA;
    second = eb = ExtensionAt(factory, Extend(factory, parallelB, shell, false, journal, scratch), bStart, false,
                              scratch, journal);
    ea = nullptr;
    meet = Intersect(factory, parallelA, eb, scratch);
  }
  if (!meet) RaiseExtrapolation();
  // The corner faces EA's start, A's end, EB's end, B's start.
  const bool firstAtStart = first == ea, secondAtStart = second == parallelB;
  bool chosen = false;
  KROMathPoint best;
  for (int32_t d = 1; d <= meet->GetNbDomains(); ++d) {
    KRODomain* domain = meet->GetDomain(d);
    std::vector<KROMathPoint> candidates;
    if (domain->GetLowDimension() == 0) {
      for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i)
        candidates.push_back(static_cast<KROVertex*>(domain->GetCell(i))->GetPoint()->GetMathPoint());
    } else if (KROWire* w = KROKindCast<KROWire>(domain)) {
      if (w->IsClosed()) continue;
      KROMathPoint s, e;
      GetMathWireExtremity(w, 3, s, e);
      const int onFirst = Nearer(factory, first, firstAtStart, s, e);
      const int onSecond = Nearer(factory, second, secondAtStart, s, e);
      if (onFirst == 0 && onSecond == 0) RaiseExtrapolation();
      if (onFirst * onSecond < 0) RaiseExtrapolation();
      candidates.push_back((onFirst != 0 ? onFirst : onSecond) < 0 ? s : e);
    }
    for (const KROMathPoint& p : candidates) {
      if (!chosen) {
        best = p;
        chosen = true;
        continue;
      }
      const int onFirst = Nearer(factory, first, firstAtStart, best, p);
      const int onSecond = Nearer(factory, second, secondAtStart, best, p);
      if (onFirst * onSecond < 0) RaiseExtrapolation();
      if (onFirst + onSecond > 0) best = p;
    }
  }
  if (!chosen) RaiseExtrapolation();
  KROPoint* at = factory->CreateCartesianPoint(best);
  KROListPtrKROCell cells;
  KROBody* pointBody = scratch.Add(factory->CreateBody());
  KROVertex* v = pointBody->CreateVertex();
  v->SetPoint(at);
  cells.Append(v);
  KROTopBodyTools::BuildBody(factory, cells, nullptr, pointBody, KROBodyFreezeOff);
  const double res = factory->GetResolution(0);
  if (ea) {
    KROMathPoint s, e;
    GetMathWireExtremity(FirstWire(ea), 3, s, e);
    // The part kept runs from EA's start (A's end) to the point: the side
    // before the point is tried first. A point within resolution of that
    // start keeps the corner's own order, both parts may hold it there.
    const KROHybSelectionMode mode = best.DistanceTo(s) > res ? KROHybSelection1 : KROHybSelection4;
    endOfA = SplitAt(factory, ea, pointBody, mode, s, journal);
    if (endOfA && WireLength(endOfA) <= res) {
      scratch.Add(endOfA);
      endOfA = nullptr;
    }
  }
  if (eb) {
    KROMathPoint s, e;
    GetMathWireExtremity(FirstWire(eb), 3, s, e);
    // From the point to EB's end (B's start): the side after the point first.
    const KROHybSelectionMode mode = best.DistanceTo(e) > res ? KROHybSelection4 : KROHybSelection1;
    startOfB = SplitAt(factory, eb, pointBody, mode, e, journal);
    if (startOfB && WireLength(startOfB) <= res) {
      scratch.Add(startOfB);
      startOfB = nullptr;
    }
  }
}

void AssWire(KROGeoFactory* factory, KROBody* start, KROBody*& parallel, KROBody* end, KROPLXJournalList* journal) {
  Scratch scratch(factory, nullptr);
  if (start && MeetingCount(factory, start, parallel, scratch) > 1) RaiseExtrapolation();
  if (start && end && MeetingCount(factory, start, end, scratch) > 0) RaiseExtrapolation();
  if (!start && !end) return;
  const double res = factory->GetResolution(0);
  // The parallel and its extensions assembled at once, kept in the
  // parallel's direction: it starts where the start extension starts, or
  // where the parallel started.
  KROMathPoint wanted, unused;
  GetMathWireExtremity(FirstWire(start ? start : parallel), 3, wanted, unused);
  KROBody* all = scratch.Add(factory->CreateBody());
  for (KROBody* part : {start, parallel, end})
    if (part) DuplicateReported(part, all, FirstWire(part), journal);
  std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(factory, all, 1, journal));
  op->Run();
  KROBody* assembled = op->GetResult();
  if (!assembled || !FirstWire(assembled)) RaiseExtrapolation();
  KROMathPoint s, e;
  GetMathWireExtremity(FirstWire(assembled), 3, s, e);
  if (s.DistanceTo(wanted) > res && e.DistanceTo(wanted) <= res) {
    KROBody* inverted = nullptr;
    KROTopBodyTools::InvertWire(factory, assembled, inverted);
    scratch.Add(assembled);
    assembled = inverted;
  }
  scratch.Add(parallel);
  parallel = assembled;
}

void TrimParallel(KROGeoFactory* factory, KROBody*, KROBody*, KROBody*, KROLaw*, short, long closing,
                  KROBody* accumulated, KROBody* next, KROBody*& result, KROPLXJournalList* journal) {
  result = nullptr;
  Scratch scratch(factory, nullptr);
  KROBody* first = accumulated;
  KROBody* second = next;
  KROHybSelectionMode mode = closing ? KROHybSelection1 : KROHybSelection2;
  if (accumulated != next) {
    const int points = MeetingCount(factory, accumulated, next, scratch);
    if (points != (closing ? 2 : 1)) RaiseLoop();
    // Parallels extended to meet end to start are joined, not cut; the
    // closing junction of a closed wire likewise.
    KROMathPoint s0, e0, s1, e1;
    GetMathWireExtremity(FirstWire(accumulated), 3, s0, e0);
    GetMathWireExtremity(FirstWire(next), 3, s1, e1);
    const double res = factory->GetResolution(0);
    const bool joined = e0.DistanceTo(s1) <= res && (!closing || e1.DistanceTo(s0) <= res);
    if (joined) {
      KROBody* both = scratch.Add(factory->CreateBody());
      DuplicateReported(accumulated, both, FirstWire(accumulated), journal);
      DuplicateReported(next, both, FirstWire(next), journal);
      std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(factory, both, 1, journal));
      op->Run();
      result = op->GetResult();
      if (!result || result->GetNbDomains() != 1 || !FirstWire(result)) {
        scratch.Add(result);
        result = nullptr;
        RaiseLoop();
      }
      return;
    }
  } else {
    KROWire* w = FirstWire(accumulated);
    if (!w || w->GetNbCellUses() < 2) RaiseLoop();
    const int32_t n = w->GetNbCellUses(), half = n / 2;
    KROListPtrKROCell halves[2];
    std::vector<int16_t> orientations[2];
    for (int32_t i = 1; i <= n; ++i) {
      int16_t o = 1;
      KROCell* e = w->GetCell(i, &o);
      halves[i <= half ? 0 : 1].Append(e);
      orientations[i <= half ? 0 : 1].push_back(o);
    }
    first = scratch.Add(KROTopBodyTools::BuildBody(factory, halves[0], orientations[0].data(), nullptr,
                                                   KROBodyFreezeOff));
    second = scratch.Add(KROTopBodyTools::BuildBody(factory, halves[1], orientations[1].data(), nullptr,
                                                    KROBodyFreezeOff));
    const int points = CountPoints(Intersect(factory, first, second, scratch));
    if (points != 0 && points != 2) RaiseLoop();
    mode = KROHybSelection1;
  }
  // The parts kept: of the first wire the one through its start, of the
  // second the one through its end; of a closed wire's halves the ones
  // through their middles. The corner's selection first, then the others.
  KROMathPoint keep[2];
  for (int k = 0; k < 2; ++k) {
    KROWire* w = FirstWire(k == 0 ? first : second);
    KROMathPoint s, e;
    GetMathWireExtremity(w, 3, s, e);
    if (accumulated == next || closing) {
      const int32_t m = (w->GetNbCellUses() + 1) / 2;
      KROMathPoint a = EdgeEnd(w, m, false), b = EdgeEnd(w, m, true);
      keep[k] = w->GetNbCellUses() % 2 == 1 ? KROMathPoint(0.5 * (a.GetX() + b.GetX()), 0.5 * (a.GetY() + b.GetY()),
                                                             0.5 * (a.GetZ() + b.GetZ()))
                                            : b;
      // The middle of the middle edge, on its curve.
      int16_t o = 1;
      KROEdge* edge = static_cast<KROEdge*>(w->GetCell(m, &o));
      KROCrvParam p0, p1;
      edge->GetVerticesParamsOnEdgeCurve(&p0, &p1);
      keep[k] = edge->GetCurve()->EvalPoint(0.5 * (p0.GetParam() + p1.GetParam()));
    } else {
      keep[k] = k == 0 ? s : e;
    }
  }
  const KROHybSelectionMode order[5] = {mode, KROHybSelection1, KROHybSelection2, KROHybSelection3,
                                        KROHybSelection4};
  bool tried[5] = {false, false, false, false, false};
  for (KROHybSelectionMode m : order) {
    if (tried[m]) continue;
    tried[m] = true;
    std::unique_ptr<KROHybOperator> op(CreateHybTrimWire(factory, first, second, m, 1, journal));
    op->Run();
    KROBody* trimmed = op->GetResult();
    if (trimmed && trimmed->GetNbDomains() == 1 && FirstWire(trimmed) && Holds(factory, trimmed, keep[0]) &&
        Holds(factory, trimmed, keep[1])) {
      result = trimmed;
      return;
    }
    scratch.Add(trimmed);
  }
  RaiseLoop();
}

KROBody* JoinStraightParallels(KROGeoFactory* factory, const std::vector<KROBody*>& starts,
                               const std::vector<KROBody*>& parallels, const std::vector<KROBody*>& ends, bool closed,
                               KROPLXJournalList* journal) {
  const size_t n = parallels.size();
  if (n < 2 || starts.size() != n || ends.size() != n) return nullptr;
  const double res = factory->GetResolution(0);
  // Each piece's parts along the result: its start extension, its
  // parallel, its end extension; each one open wire.
  std::vector<std::vector<KROBody*>> parts(n);
  for (size_t l = 0; l < n; ++l)
    for (KROBody* part : {starts[l], parallels[l], ends[l]}) {
      if (!part) continue;
      KROWire* w = FirstWire(part);
      if (part->GetNbDomains() != 1 || !w || w->IsClosed() || w->GetNbCellUses() < 1) return nullptr;
      parts[l].push_back(part);
    }
  auto startOf = [](KROBody* part) {
    KROMathPoint s, e;
    GetMathWireExtremity(FirstWire(part), 3, s, e);
    return s;
  };
  auto endOf = [](KROBody* part) {
    KROMathPoint s, e;
    GetMathWireExtremity(FirstWire(part), 3, s, e);
    return e;
  };
  // Each part's segments, read once (null parts read as none).
  auto segmentsOf = [](KROBody* part, SegmentList& out) { return !part || Segments(part, out); };
  std::vector<SegmentList> startSegs(n), parallelSegs(n), endSegs(n), pieceSegs(n);
  for (size_t l = 0; l < n; ++l) {
    if (!segmentsOf(starts[l], startSegs[l]) || !segmentsOf(parallels[l], parallelSegs[l]) ||
        !segmentsOf(ends[l], endSegs[l]))
      return nullptr;
    for (const SegmentList* list : {&startSegs[l], &parallelSegs[l], &endSegs[l]})
      pieceSegs[l].insert(pieceSegs[l].end(), list->begin(), list->end());
  }
  // The checks of the assembly of each parallel with its extensions.
  for (size_t l = 0; l < n; ++l) {
    if (!starts[l]) continue;
    const int crossings = StraightMeetingCount(factory, startSegs[l], parallelSegs[l]);
    if (crossings < 0 || crossings > 1) return nullptr;
    if (ends[l] && StraightMeetingCount(factory, startSegs[l], endSegs[l]) != 0) return nullptr;
  }
  // The checks of the trims: each piece meets the ones before it once, where
  // they join end to start; the last of a closed wire twice, at both ends.
  SegmentList before(pieceSegs[0]);
  for (size_t l = 1; l < n; ++l) {
    const bool closing = closed && l == n - 1;
    if (StraightMeetingCount(factory, before, pieceSegs[l]) != (closing ? 2 : 1)) return nullptr;
    if (endOf(parts[l - 1].back()).DistanceTo(startOf(parts[l].front())) > res) return nullptr;
    if (closing && endOf(parts[l].back()).DistanceTo(startOf(parts[0].front())) > res) return nullptr;
    before.insert(before.end(), pieceSegs[l].begin(), pieceSegs[l].end());
  }
  // The parts chained in order into one wire: the chain starts at the
  // first part's first edge and runs its way, as the corner by corner
  // joining runs. Their edges are copied (the points of their vertices
  // copied, the curves shared) into the result, never changed themselves;
  // the copies' vertices where one part ends and the next starts are
  // merged (the part ending there keeps its vertex; the first part's start
  // keeps its own where a closed wire closes). Each copy is reported made
  // (21) from the part's edge it copies.
  Scratch scratch(factory, nullptr);
  KROBody* all = scratch.Add(factory->CreateBody());
  for (const std::vector<KROBody*>& piece : parts)
    for (KROBody* part : piece) {
      KROWire* from = FirstWire(part);
      KRODomain* uses = all->CreateWire();
      for (int32_t i = 1; i <= from->GetNbCellUses(); ++i) {
        int16_t o = 1;
        KROCell* edge = from->GetCell(i, &o);
        uses->AddCell(edge, o);
      }
      all->AddDomain(uses);
    }
  KROBody* result = scratch.Add(factory->CreateBody());
  KROSmartBodyDuplicator copy(all, result);
  copy.SetFullDuplication(2);
  copy.Run();
  struct Use {
    KROEdge* source;
    KROEdge* edge;
    int16_t orientation;
  };
  std::vector<Use> chain;
  std::vector<size_t> partStarts;
  for (int32_t d = 1; d <= all->GetNbDomains(); ++d) {
    KRODomain* uses = all->GetDomain(d);
    partStarts.push_back(chain.size());
    for (int32_t i = 1; i <= uses->GetNbCellUses(); ++i) {
      int16_t o = 1;
      KROEdge* source = static_cast<KROEdge*>(uses->GetCell(i, &o));
      KROEdge* image = static_cast<KROEdge*>(copy.GetDuplicateCell(source));
      if (!image) return nullptr;
      chain.push_back({source, image, o == -1 ? int16_t(-1) : int16_t(1)});
    }
  }
  auto endVertex = [](const Use& u, bool atEnd) {
    KROVertex *a = nullptr, *b = nullptr;
    u.edge->GetVertices(&a, &b);
    return (u.orientation == 1) == atEnd ? b : a;
  };
  KROTopologicalOperator topo(factory, nullptr);
  topo.SetCreationBody(result);
  auto join = [&](const Use& before, const Use& after, bool keepAfter) {
    KROVertex* end = endVertex(before, true);
    KROVertex* start = endVertex(after, false);
    if (!end || !start) return false;
    if (end == start) return true;
    if (!end->GetPoint() || !start->GetPoint()) return false;
    if (end->GetPoint()->GetMathPoint().DistanceTo(start->GetPoint()->GetMathPoint()) > res) return false;
    KROVertex* kept = keepAfter ? start : end;
    KROVertex* merged = keepAfter ? end : start;
    if (!topo.CanMergeVertices(kept, merged)) return false;
    topo.MergeVertices(kept, merged, 0);
    return true;
  };
  for (size_t k = 1; k < partStarts.size(); ++k)
    if (!join(chain[partStarts[k] - 1], chain[partStarts[k]], false)) return nullptr;
  if (closed && !join(chain.back(), chain.front(), true)) return nullptr;
  // The copies of the parts' wires give way to the one wire of the chain
  // (made first: their edges go on in it).
  std::vector<KRODomain*> copies;
  for (int32_t d = 1; d <= result->GetNbDomains(); ++d) copies.push_back(result->GetDomain(d));
  KRODomain* wire = result->CreateWire();
  for (const Use& u : chain) wire->AddCell(u.edge, u.orientation);
  result->AddDomain(wire);
  for (KRODomain* d : copies) {
    result->RemoveDomain(d);
    factory->Remove(d);
  }
  if ((wire->IsClosed() != 0) != closed) return nullptr;
  if (!closed) {
    KROMathPoint s, e;
    GetMathWireExtremity(static_cast<KROWire*>(wire), 3, s, e);
    if (s.DistanceTo(startOf(parts[0].front())) > res || e.DistanceTo(endOf(parts[n - 1].back())) > res)
      return nullptr;
  }
  for (size_t k = 0; journal && k < chain.size(); ++k) {
    KROListPtrKROGeometry from, to;
    from.Append(chain[k].source);
    to.Append(chain[k].edge);
    journal->Report(21, from, to);
  }
  scratch.Keep(result);
  return result;
}
