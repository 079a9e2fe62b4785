#ifndef RibbonTestFamilies_h
#define RibbonTestFamilies_h
// A ribbon family for the framework's tests, solved in closed form: the
// section ribbon. Its nuplet has one support, a face; the track is the
// face's surface cut by a fixed plane over the face's parameter box widened
// by the ratio 0.2 within the surface's valid box (no extrapolation), as a
// pcurve on the surface.
#include <algorithm>
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSurLimits.h"
#include "KROSolidFixtures.h"
#include "KROSupContact.h"
#include "KROSurface.h"
#include "KROTopRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROXParam.h"

namespace ribbon_test {

// The face box is widened by this share of its size on each side.
constexpr double kSectionRatio = 0.2;

// The box of the surface parameters of a face's edges (both pcurves of a
// seam).
inline KROSurLimits FaceBox(KROFace* face) {
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  bool first = true;
  for (int i = 1; i <= edges.Size(); ++i) {
    for (int16_t side : {1, -1}) {
      KROPCurve* pcurve = static_cast<KROEdge*>(edges[i])->GetGeometryOnFace(face, side);
      if (!pcurve) continue;
      KROSurLimits b;
      pcurve->GetParamBox(b);
      double a0, a1, b0, b1;
      b.GetExtremities(a0, a1, b0, b1);
      if (first) {
        u0 = a0, u1 = a1, v0 = b0, v1 = b1;
        first = false;
      } else {
        u0 = std::min(u0, a0), u1 = std::max(u1, a1), v0 = std::min(v0, b0), v1 = std::max(v1, b1);
      }
    }
  }
  return KROSurLimits(u0, u1, v0, v1, face->GetSurface());
}

// The family's reading of the tool's contacts before a step: whether each
// contact can be carried onto the nuplet's supports (its topological
// quality) and, when every support has its end vertex located on its cell,
// the contact points (its mathematical quality).
inline bool RecordContactPoints(KROTopRibNuplet* nuplet, int end) {
  KROTopRibTool* tool = nuplet->GetTool();
  const int32_t exits = tool->GetNbExitContact();
  std::vector<KROSupContact> contacts(static_cast<size_t>(nuplet->GetDimension()));
  for (int32_t k = 0; k <= exits; ++k) {
    const bool found = tool->GetContacts(k, end, nuplet, contacts.data());
    tool->SetTopQuality(k, found);
    if (!found) continue;
    bool located = true;
    for (int i = 1; i <= nuplet->GetDimension() && located; ++i) {
      const KROSupContact& c = contacts[static_cast<size_t>(i - 1)];
      KROCell* cell = nuplet->GetSupp(i)->GetSuppCell();
      KROXParam& point = tool->GetContactXParam(k, i);
      if (!c.GetEndVertex() || !cell)
        located = false;
      else if (cell->GetDimension() == 2)
        located = c.GetSurParam(static_cast<KROFace*>(cell), point.GetSurParam()) != 0;
      else if (cell->GetDimension() == 1)
        located = c.GetCrvParam(static_cast<KROEdge*>(cell), point.GetCrvParam()) != 0;
    }
    tool->SetMathQuality(k, located);
  }
  return true;
}

// The position of the first piece inside its supports in a solution list,
// 0 when none is.
inline int32_t InsidePiece(const KROListPtrKROTopRibNuplet& list) {
  for (int32_t k = 1; k <= list.Size(); ++k)
    if (list[k] && list[k]->GetSolType() == 1) return k;
  return 0;
}

// One pcurve track on one support, between the pcurve's limits.
class SectionGeoNuplet : public KROTopRibGeoNuplet {
 public:
  explicit SectionGeoNuplet(KROPCurve* track) : _track(track) {
    KROCrvLimits l;
    track->GetLimits(l);
    _ends[0] = l.GetLow();
    _ends[1] = l.GetHigh();
  }
  int32_t GetDimension() override { return 1; }
  KROGeometry* GetTrack(int) override { return _track; }
  KROPCurve* GetReference(int) override { return _track; }
  int16_t GetTrackDimension(int) override { return 1; }
  KROCrvParam* GetEndParam(int, int side) override { return &_ends[side == -1 ? 0 : 1]; }
  void SetTrack(int, KROGeometry* track) override { _track = static_cast<KROPCurve*>(track); }
  int32_t GetSide(int) override { return -1; }

 private:
  KROPCurve* _track;
  KROCrvParam _ends[2];
};

// The plane of a section.
struct SectionPlane {
  KROMathPoint origin;
  KROMathVector normal;
};

// The section of its one face support by the plane.
class SectionNuplet : private KROTopRibNupletStorage<1>, public KROTopRibNuplet {
 public:
  explicit SectionNuplet(const SectionPlane& plane)
      : KROTopRibNuplet(1, _nupletSlots), _origin(plane.origin), _normal(plane.normal) {}
  bool ComputeInitAndExitData(int direction) override { return RecordContactPoints(this, direction); }
  void ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                          int32_t& usedExit) override {
    further = nullptr;
    usedInit = usedExit = -1;
    KROTopRibSupport* support = GetSupp(1);
    support->SetExtendedLimits(FaceBox(static_cast<KROFace*>(support->GetSuppCell())));
    KROFace* face = nullptr;
    KROSurface* surface = nullptr;
    int orientation = 0;
    KROSurLimits box;
    support->GetGeometry(face, surface, orientation, kSectionRatio, box);
    KROGeoFactory* f = GetFactory();
    // Never past the model (a complementary face spans it): within the
    // model size centred on the face's box.
    {
      double u0, u1, v0, v1;
      box.GetExtremities(u0, u1, v0, v1);
      const double half = 0.5 * f->GetModelSize(), cu = 0.5 * (u0 + u1), cv = 0.5 * (v0 + v1);
      box.SetLimits(std::max(u0, cu - half), std::min(u1, cu + half), std::max(v0, cv - half), std::min(v1, cv + half));
    }
    KROPlane* plane = f->CreatePlane(_origin, _normal);
    KROSurLimits planeBox;
    plane->GetLimits(planeBox);
    std::unique_ptr<KROIntersectionSurSur> cut(CreateIntersection(f, surface, plane, 1));
    cut->HoldDomain(box, planeBox);
    cut->Run();
    // A closed section may come in several curves: the one that leaves the
    // previous nuplet's end away from the previous track; else one through
    // that end (a curve that runs on over the previous track as well, as
    // on a complementary face reached at a corner); else the first.
    KROPCurve *chosen = nullptr, *through = nullptr;
    KROMathPoint from, middle;
    const bool after = PreviousEndAndMiddle(direction, from, middle);
    cut->BeginningCurve();
    while (cut->NextCurve()) {
      KROPCurve* curve = cut->GetPCurve(surface);
      if (!chosen) chosen = curve;
      if (!after) break;
      if (Near(f, from, curve)) {
        if (!Near(f, middle, curve)) {
          through = curve;
          break;
        }
        if (!through) through = curve;
      }
    }
    if (through) chosen = through;
    if (chosen) SetGeoNuplet(new SectionGeoNuplet(chosen));
  }

 private:
  static bool Near(KROGeoFactory* f, const KROMathPoint& x, KROCurve* curve) {
    KRODistanceMinPtCrv distance(f, x, curve);
    distance.Run();
    return distance.GetNumberOfSolutions() > 0 && distance.GetDistance(1) <= f->GetResolution(0);
  }
  // The previous nuplet's end in the direction and the middle of its track.
  bool PreviousEndAndMiddle(int direction, KROMathPoint& end, KROMathPoint& middle) {
    KROTopRibNuplet* previous = GetTool() ? GetTool()->GetPrevNuplet() : nullptr;
    KROVertex* v = previous ? previous->GetEndVertex(direction, 1) : nullptr;
    KROEdge* track = previous ? dynamic_cast<KROEdge*>(previous->GetTrack(1)) : nullptr;
    KROCrvParam a, b;
    if (!v || !track || !track->GetCurve() || !track->GetVerticesParamsOnEdgeCurve(&a, &b)) return false;
    end = v->GetPoint()->GetMathPoint();
    middle = track->GetCurve()->EvalPoint(KROCrvParam(0.5 * (a.GetParam() + b.GetParam()), track->GetCurve()));
    return true;
  }

  KROMathPoint _origin;
  KROMathVector _normal;
};

// The tool of a family whose nuplets are made from one datum.
template <class Nuplet, class Datum>
class FamilyTool : public KROTopRibTool {
 public:
  FamilyTool(KROTopRibMacroTool* macro, const Datum& datum)
      : KROTopRibTool(macro, macro->GetCreationBody(), macro->GetSupportBody(), macro->GetSupportDomain()),
        _datum(datum) {}
  using KROTopRibTool::CreateNuplet;
  KROTopRibNuplet* CreateNuplet() override { return new Nuplet(_datum); }

 protected:
  Datum _datum;
};

// The macro tool of such a family on N supports, one body and shell each,
// with one tool; its supports pass sharp edges as well as smooth ones, and
// stop at free edges unless told to go on past them onto the complements.
template <class Nuplet, class Datum, int N, class Tool = FamilyTool<Nuplet, Datum>>
class FamilyMacroTool : public KROTopRibMacroTool {
 public:
  FamilyMacroTool(KROBody* creation, const KROListPtrKROBody& bodies, const KROListPtrKRODomain& domains,
                  const Datum& datum)
      : KROTopRibMacroTool(creation, N, bodies, &domains, nullptr), _datum(datum) {
    for (int i = 1; i <= N; ++i) SetSuppPropagType(i, 1);
  }
  KROTopRibTool* GetTool(KROTopRibSupport**, int32_t) override {
    if (!_tool) {
      _tool = new Tool(this, _datum);
      AddTool(_tool);
    }
    return _tool;
  }
  bool IsStoppedByFreeEdge(int32_t) override { return _stoppedByFreeEdge; }
  void SetStoppedByFreeEdge(bool stopped) { _stoppedByFreeEdge = stopped; }

 private:
  Datum _datum;
  KROTopRibTool* _tool = nullptr;
  bool _stoppedByFreeEdge = true;
};

using SectionTool = FamilyTool<SectionNuplet, SectionPlane>;
using SectionMacroTool = FamilyMacroTool<SectionNuplet, SectionPlane, 1>;

// A first step solved forward on the supports by the macro tool's tool,
// cleared first as the ribbon's initial search does; the nuplet that was
// solved (kept by the macro tool).
inline KROTopRibNuplet* SolveStep(KROTopRibMacroTool& macro, KROTopRibSupport** supports, int32_t n, int32_t& count,
                                  KROListPtrKROTopRibNuplet*& lists) {
  KROTopRibTool* tool = macro.GetTool(supports, n);
  tool->Clear();
  KROTopRibNuplet* nuplet = tool->CreateNuplet(supports, n);
  nuplet->SetTool(tool);
  nuplet->ComputeNuplets(1, count, lists);
  return nuplet;
}

// One step of a section ribbon on a face of a body, solved in a direction.
struct SectionStep {
  SectionStep(KROGeoFactory* f, const kro_test::Solid& s, int face, const KROMathPoint& origin,
              const KROMathVector& normal)
      : support(s.faces[static_cast<size_t>(face)], 1, 1, 1) {
    bodies.Append(s.body);
    domains.Append(s.shell);
    macro.reset(new SectionMacroTool(f->CreateBody(), bodies, domains, SectionPlane{origin, normal}));
    KROTopRibSupport* supports[1] = {&support};
    tool = macro->GetTool(supports, 1);
    solved = tool->CreateNuplet(supports, 1);
    solved->SetTool(tool);
  }
  ~SectionStep() { delete[] lists; }
  SectionStep(const SectionStep&) = delete;
  SectionStep& operator=(const SectionStep&) = delete;

  void Solve(int direction) { solved->ComputeNuplets(direction, count, lists); }
  // Solved forward: the position of the inside piece in the one list, 0
  // when the step gives no single list or no inside piece.
  int32_t SolveInside() {
    Solve(1);
    return count == 1 ? InsidePiece(lists[0]) : 0;
  }
  // Solved forward, the list handed to the ribbon with its inside piece
  // as the live range: that piece's position, 0 when there is none.
  int32_t SeedInside(KROTopRib& ribbon) {
    const int32_t inner = SolveInside();
    if (inner == 0) return 0;
    ribbon.SetMacroTool(macro.get());
    ribbon.SetList(lists[0], inner, inner, 1);
    return inner;
  }
  // Solved forward, the inside piece alone handed to the ribbon (the other
  // pieces deleted), so that each step beyond it is solved afresh: the
  // ribbon's one nuplet, null when there is no inside piece.
  KROTopRibNuplet* SeedInsideAlone(KROTopRib& ribbon) {
    const int32_t inner = SolveInside();
    if (inner == 0) return nullptr;
    KROListPtrKROTopRibNuplet alone;
    for (int32_t i = 1; i <= lists[0].Size(); ++i) {
      if (i == inner)
        alone.Append(lists[0][i]);
      else
        delete lists[0][i];
    }
    lists[0].RemoveAll();
    ribbon.SetMacroTool(macro.get());
    ribbon.SetList(alone, 1, 1, 1);
    return ribbon.GetNuplet(1);
  }

  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KROTopRibSupport support;
  std::unique_ptr<SectionMacroTool> macro;
  KROTopRibTool* tool = nullptr;
  KROTopRibNuplet* solved = nullptr;
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
};

// The ramp: a section that climbs 1 across each face, so it never closes.
// On a face of a box standing on z = 0, from the previous nuplet's end (the
// seed point at first, on a vertical edge) the track runs across the face
// horizontally to its far side while rising by 1, widened by the ratio at
// both ends, as a pline on the face's surface.
class RampNuplet : private KROTopRibNupletStorage<1>, public KROTopRibNuplet {
 public:
  explicit RampNuplet(const KROMathPoint& seed) : KROTopRibNuplet(1, _nupletSlots), _seed(seed) {}
  bool ComputeInitAndExitData(int direction) override { return RecordContactPoints(this, direction); }
  void ComputeSolOnNuplet(int d, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit, int32_t& usedExit) override {
    further = nullptr;
    usedInit = usedExit = -1;
    KROFace* face = static_cast<KROFace*>(GetSupp(1)->GetSuppCell());
    KROSurface* surface = face->GetSurface();
    KROMathPoint start = _seed;
    if (KROTopRibNuplet* previous = GetTool()->GetPrevNuplet())
      if (KROVertex* v = previous->GetEndVertex(d, 1)) start = v->GetPoint()->GetMathPoint();
    double u0, u1, v0, v1;
    FaceBox(face).GetExtremities(u0, u1, v0, v1);
    const KROMathVector half = surface->EvalPoint(KROSurParam(0.5 * (u0 + u1), 0.5 * (v0 + v1))) - start;
    const KROMathVector along = 2.0 * KROMathVector(half.GetX(), half.GetY(), 0.0) + KROMathVector(0, 0, 1);
    KROSurLimits max;
    surface->GetMaxLimits(max);
    KROSurParam a, b;
    surface->GetParamOfPoint(start - kSectionRatio * along, a, &max);
    surface->GetParamOfPoint(start + (1.0 + kSectionRatio) * along, b, &max);
    SetGeoNuplet(new SectionGeoNuplet(GetFactory()->CreatePLine(a, b, surface)));
  }

 private:
  KROMathPoint _seed;
};

using RampMacroTool = FamilyMacroTool<RampNuplet, KROMathPoint, 1>;

// The parallel-lines nuplet: two faces sharing a straight edge; on each,
// the line at distance d from the edge, inwards, over the edge widened by
// the ratio 0.2 at both ends, as a pline on the face's surface. Both tracks
// run alike, so a parameter maps from one to the other by its ratio.
class ParallelGeoNuplet : public KROTopRibGeoNuplet {
 public:
  ParallelGeoNuplet(KROPCurve* first, KROPCurve* second) : _tracks{first, second} {}
  int32_t GetDimension() override { return 2; }
  KROGeometry* GetTrack(int i) override { return _tracks[i]; }
  KROPCurve* GetReference(int i) override { return _tracks[i]; }
  int16_t GetTrackDimension(int) override { return 1; }
  void SetTrack(int i, KROGeometry* track) override { _tracks[i] = static_cast<KROPCurve*>(track); }
  int32_t GetSide(int) override { return -1; }
  void GetPointOnTrack(int i, const KROCrvParam& p, int j, KROCrvParam& q) override {
    KROCrvLimits a, b;
    _tracks[i]->GetLimits(a);
    _tracks[j]->GetLimits(b);
    const double ratio = (p.GetParam() - a.GetLowValue()) / (a.GetHighValue() - a.GetLowValue());
    q = KROCrvParam(b.GetLowValue() + ratio * (b.GetHighValue() - b.GetLowValue()), _tracks[j]);
  }
  unsigned char IsEqual(const KROCrvParam& p, int a, const KROCrvParam& q, int b) override {
    KROCrvParam mapped;
    GetPointOnTrack(a, p, b, mapped);
    return _tracks[b]->EvalPoint(mapped).DistanceTo(_tracks[b]->EvalPoint(q)) <=
                   _tracks[b]->GetFactory()->GetResolution(0)
               ? 1
               : 0;
  }

 private:
  KROPCurve* _tracks[2];
};

// The edge from `from` to `to`; `inward` the unit directions into each face.
struct ParallelLines {
  KROMathPoint from, to;
  KROMathVector inward[2];
  double distance;
};

class ParallelNuplet : private KROTopRibNupletStorage<2>, public KROTopRibNuplet {
 public:
  explicit ParallelNuplet(const ParallelLines& lines) : KROTopRibNuplet(2, _nupletSlots), _lines(lines) {}
  bool ComputeInitAndExitData(int direction) override { return RecordContactPoints(this, direction); }
  void ComputeSolOnNuplet(int, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit, int32_t& usedExit) override {
    further = nullptr;
    usedInit = usedExit = -1;
    const KROMathVector along = _lines.to - _lines.from;
    KROPCurve* tracks[2];
    for (int i = 0; i < 2; ++i) {
      KROFace* face = static_cast<KROFace*>(GetSupp(i + 1)->GetSuppCell());
      KROSurface* surface = face->GetSurface();
      KROSurLimits max;
      surface->GetMaxLimits(max);
      const KROMathVector offset = _lines.distance * _lines.inward[i];
      KROSurParam a, b;
      surface->GetParamOfPoint(_lines.from - kSectionRatio * along + offset, a, &max);
      surface->GetParamOfPoint(_lines.to + kSectionRatio * along + offset, b, &max);
      tracks[i] = GetFactory()->CreatePLine(a, b, surface);
    }
    SetGeoNuplet(new ParallelGeoNuplet(tracks[0], tracks[1]));
  }

 private:
  ParallelLines _lines;
};

using ParallelMacroTool = FamilyMacroTool<ParallelNuplet, ParallelLines, 2>;

}  // namespace ribbon_test

#endif
