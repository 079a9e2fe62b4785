/*
 * Builds a skin, that is a body made of faces on one surface, bounded by pcurves lying on that
 * surface. The constructors gather the surface, its limits and the boundary; Build then makes
 * either one face with one loop, or, when the limits span a closed surface, two or four faces laid
 * out by constant tables. Holes are added afterwards: as an inner loop on the single face, or as a
 * boolean difference on several faces. The methods share _workingBody, _builtDomain, _face and
 * _orientations, and _done keeps the faces from being built twice. Only the constructor taking a
 * plane and a box builds at once; the others wait for Run or for the first hole.
 */
#include "KROSkinOperator.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCurvesArrange.h"
#include "KRODomain.h"
#include "KRODynInitItem.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROScopeExit.h"
#include "KROTopOpArguments.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROSurfaceClosure.h"
#include "KROTopologicalOperator.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"

namespace {

// The geometry is a macro point, so the vertex can gather the end points of several edge curves
// that meet there. MacroOf relies on this.
KROVertex* NewVertex(KROBody* body, KROGeoFactory* factory) {
  KROVertex* v = body->CreateVertex();
  v->SetGeometry(factory->CreateMacroPoint(), 1);
  return v;
}

// Gives null when the vertex carries another kind of point. The callers use the result without a
// test, so pass only vertices made by NewVertex.
KROMacroPoint* MacroOf(KROVertex* v) { return dynamic_cast<KROMacroPoint*>(v->GetPoint()); }

void WriteBannerLines(const char* second, const char* third) {
  KROPLXOutput::std_err << "\033[41m******************* WARNING *******************\033[0m" << "\n";
  KROPLXOutput::std_err << second << "\n";
  KROPLXOutput::std_err << third << "\n";
  KROPLXOutput::std_err << "\033[41m***********************************************\033[0m" << "\n";
}

// The low and high parameters of a pcurve: from its limits when given, else
// its own start and end.
void Range(KROPCurve* pcurve, const KROCrvLimits* limits, KROCrvParam& low, KROCrvParam& high) {
  if (limits) {
    low = limits->GetLow();
    high = limits->GetHigh();
  } else {
    low = pcurve->GetStartParam();
    high = pcurve->GetEndParam();
  }
}

// ---- tables of the skins on closed surfaces. Grid coordinates: 0 low,
// 1 middle, 2 high. Vertices A, B, C, D are 0 to 3.
struct GridPCurve {
  // Index of the face whose loop uses this pcurve.
  int face;
  // Start and end of the pcurve in grid coordinates; (0, 0) to (1, 0) runs along the low v side
  // from low u to the middle.
  int u0, v0, u1, v1;
  // Side with which the edge bounds the face. Where two faces share an edge one entry holds 1 and
  // the other -1, so their loops run through it in opposite directions.
  int16_t side;
};
struct GridEdge {
  // Vertex indices, in the direction of pcurves[0]. MakeMultiFaces puts the start point of that
  // pcurve in from and its end point in to.
  int from, to;
  // Number of pcurves in use: 2 for an edge shared by two faces, 1 for an edge on the free border
  // of the skin.
  int count;
  GridPCurve pcurves[2];
};
struct GridCase {
  int faces;
  int edges;
  GridEdge table[8];
  // For each face, its four edge indices in loop order. Row 0 is {0, 1, 2, 3} in the three tables,
  // and the treatment of collapsed sides depends on it.
  int loops[4][4];
};

// Closed both ways, like a full torus. The nine grid points come down to four vertices: A is the
// four corners, B is (1, 0) and (1, 2), C is (1, 1), D is (0, 1) and (2, 1). Every edge therefore
// has two pcurves, and no free border is left.
const GridCase kBothClosed = {
    4,
    8,
    {{0, 1, 2, {{0, 0, 0, 1, 0, 1}, {2, 0, 2, 1, 2, -1}}},
     {1, 2, 2, {{0, 1, 0, 1, 1, 1}, {1, 1, 0, 1, 1, -1}}},
     {2, 3, 2, {{0, 1, 1, 0, 1, 1}, {2, 1, 1, 0, 1, -1}}},
     {3, 0, 2, {{0, 0, 1, 0, 0, 1}, {1, 2, 1, 2, 0, -1}}},
     {1, 0, 2, {{1, 1, 0, 2, 0, 1}, {3, 1, 2, 2, 2, -1}}},
     {3, 2, 2, {{1, 2, 1, 1, 1, 1}, {3, 2, 1, 1, 1, -1}}},
     {2, 1, 2, {{2, 1, 1, 1, 2, 1}, {3, 1, 1, 1, 2, -1}}},
     {0, 3, 2, {{2, 0, 2, 0, 1, 1}, {3, 2, 2, 2, 1, -1}}}},
    {{0, 1, 2, 3}, {4, 3, 5, 1}, {2, 6, 0, 7}, {5, 7, 4, 6}}};

// Closed in u only, like a full cylinder, and cut at the middle u. A is (0, 0) and (2, 0), B is
// (1, 0), C is (1, 2), D is (0, 2) and (2, 2). Edge 3 is the seam: face 0 sees it at low u and
// face 1 at high u.
const GridCase kClosedInU = {
    2,
    6,
    {{0, 1, 1, {{0, 0, 0, 1, 0, 1}, {}}},
     {1, 2, 2, {{0, 1, 0, 1, 2, 1}, {1, 1, 0, 1, 2, -1}}},
     {2, 3, 1, {{0, 1, 2, 0, 2, 1}, {}}},
     {3, 0, 2, {{0, 0, 2, 0, 0, 1}, {1, 2, 2, 2, 0, -1}}},
     {1, 0, 1, {{1, 1, 0, 2, 0, 1}, {}}},
     {3, 2, 1, {{1, 2, 2, 1, 2, 1}, {}}}},
    {{0, 1, 2, 3}, {4, 3, 5, 1}}};

// Closed in v only, cut at the middle v. A is (0, 0) and (0, 2), B is (2, 0) and (2, 2), C is (2,
// 1), D is (0, 1). Edge 0 is the seam here, seen at low v by face 0 and at high v by face 1.
const GridCase kClosedInV = {
    2,
    6,
    {{0, 1, 2, {{0, 0, 0, 2, 0, 1}, {1, 0, 2, 2, 2, -1}}},
     {1, 2, 1, {{0, 2, 0, 2, 1, 1}, {}}},
     {2, 3, 2, {{0, 2, 1, 0, 1, 1}, {1, 2, 1, 0, 1, -1}}},
     {3, 0, 1, {{0, 0, 1, 0, 0, 1}, {}}},
     {2, 1, 1, {{1, 2, 1, 2, 2, 1}, {}}},
     {0, 3, 1, {{1, 0, 2, 0, 1, 1}, {}}}},
    {{0, 1, 2, 3}, {2, 4, 0, 5}}};

}  // namespace

// ---------------------------------------------------------------- constructors

void KROSkinOperator::WriteConstructorLine(const char* arguments) const {
  KROPLXLogBook::GetStream() << "    KROSkinOperator *" << Identifier() << " = new KROSkinOperator(" << arguments
                             << ", Report);" << "\n";
}

// Skin over the surface's current limits. The limits must be read before ComputeFlags, which
// compares them with the maximal ones, and the flags must be known before deciding whether a
// boundary is wanted.
KROSkinOperator::KROSkinOperator(KROGeoFactory* factory, KROSurface* surface, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  _orientedInput = 1;
  kro_prims::LogItem item;
  NameOperator("KROSkinOperator");
  if (surface) KROTopOpCheckArgument(surface, "the surface of the skin");
  if (surface) surface = KROPLXDebug::krocxitf(surface);
  if (item.Records()) {
    const KROString f = KROPLXInitItem(factory), s = KROPLXInitItem(surface), t = KROPLXInitItem(target),
                    m = KROPLXInitItem(freeze);
    WriteConstructorLine((std::string(f.c_str()) + ", " + s.c_str() + ", " + t.c_str() + ", " + m.c_str()).c_str());
  }
  DropFreshResult();
  // Tested after the log line is written, so that a refused call still appears in a recorded log.
  if (!surface) KRO_PRIMS_RAISE_NULL();
  _surface = surface;
  _limits.reset(new KROSurLimits);
  surface->GetLimits(*_limits);
  ComputeFlags();
  // A closed surface gets no boundary pcurves here, since MakeMultiFaces creates its own from the
  // grid tables.
  if (!_closedU && !_closedV) _count = GetSurfaceBoundaries(surface, _boundary);
}

// Common part of the four constructors that take pcurves. It copies the pcurve pointers, limits
// and orientations into arrays of the operator, so the caller's arrays need not outlive the call;
// the pcurves themselves are not copied. Limits or orientations that are absent leave their member
// array empty, which later means "use the pcurve's own ends" and "compute the orientations".
void KROSkinOperator::InitPCurves(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits,
                                  const int16_t* orientations, KROBody* target, bool requireLimits,
                                  bool requireOrientations, bool banner) {
  KROTopOpCheckArguments(count, pcurves, "a pcurve of the skin");
  kro_prims::LogItem item;
  NameOperator("KROSkinOperator");
  if (item.Records()) {
    const KROString f = KROPLXInitItem(GetFactory()), a = KROPLXInitItem(pcurves, count),
                    t = KROPLXInitItem(target),
                    m = KROPLXInitItem(_freeze);
    WriteConstructorLine((std::string(f.c_str()) + ", " + std::to_string(count) + ", (KROPCurve**)" + a.c_str() + ", " +
                          t.c_str() + ", " + m.c_str())
                             .c_str());
  }
  if (banner)
    WriteBannerLines("\033[41mKROSkinOperator : use constructor with KROCrvLimits\033[0m",
                     "\033[41m                  and orientations. MAY-99\033[0m");
  // Together with _orientedInput this makes OrientLoop flip the face rather than an outer loop of
  // negative area.
  _fromPCurves = 1;
  if (count <= 0 || !pcurves || !pcurves[0] || !pcurves[0]->GetSurface()) KRO_PRIMS_RAISE_NULL();
  if ((requireLimits && !limits) || (requireOrientations && !orientations)) KRO_PRIMS_RAISE_NULL();
  // The first pcurve decides the surface; the loop below holds the others to it.
  _surface = pcurves[0]->GetSurface();
  DropFreshResult();
  _limits.reset(new KROSurLimits);
  _surface->GetLimits(*_limits);
  const size_t n = static_cast<size_t>(count);
  _boundary.reset(new KROPCurve*[n]);
  if (orientations) _orientations.reset(new int16_t[n]);
  if (limits) _boundaryLimits.reset(new KROCrvLimits[n]);
  _count = count;
  for (int i = 0; i < count; ++i) {
    if (!pcurves[i]) KRO_PRIMS_RAISE_NULL();
    // Compares pointers: two surface objects with the same geometry are still refused.
    if (pcurves[i]->GetSurface() != _surface) {
      KROPLXOutput::std_err << "Error in KROSkinOperator : PCurves are not on the same surface " << "\n";
      KRO_PRIMS_RAISE_BAD_GEOMETRY();
    }
    _boundary[i] = pcurves[i];
    if (orientations) {
      if (orientations[i] != 1 && orientations[i] != -1) {
        // The index in the message counts from 1, so a bad orientations[0] is shown as [1].
        KROPLXOutput::std_err << "Error in KROSkinOperator : orientation [" << (i + 1) << "] is not valid " << "\n";
        KRO_PRIMS_RAISE_BAD_GEOMETRY();
      }
      _orientations[i] = orientations[i];
    }
    if (limits) {
      // Limits with a missing bound are refused here, because Range later takes both low and high
      // from them without a test.
      if (limits[i].GetEmptyWord() != 0) {
        KROPLXOutput::std_err << "Error in KROSkinOperator : CrvLimits are empty " << "\n";
        KRO_PRIMS_RAISE_BAD_GEOMETRY();
      }
      _boundaryLimits[i] = limits[i];
    }
  }
}

// Neither limits nor orientations: each pcurve is used over its own range, and the orientations
// are computed when the loop is filled.
KROSkinOperator::KROSkinOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  InitPCurves(count, pcurves, nullptr, nullptr, target, false, false, true);
}

KROSkinOperator::KROSkinOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves,
                                 const KROCrvLimits* limits, KROBody* target, KROBodyFreezeMode freeze,
                                 KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  InitPCurves(count, pcurves, limits, nullptr, target, false, false, true);
}

// Limits and orientations are both mandatory in this form. It is the only pcurve constructor that
// sets _orientedInput, so only here does the caller's loop direction win over the face's
// orientation.
KROSkinOperator::KROSkinOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves,
                                 const KROCrvLimits* limits, const int16_t* orientations, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  _orientedInput = 1;
  InitPCurves(count, pcurves, limits, orientations, target, true, true, false);
}

// Takes the orientations as given but leaves _orientedInput alone, so OrientLoop may still invert
// the outer loop.
KROSkinOperator::KROSkinOperator(KROGeoFactory* factory, int count, KROPCurve* const* pcurves,
                                 const int16_t* orientations, KROBody* target, KROBodyFreezeMode freeze,
                                 KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  InitPCurves(count, pcurves, nullptr, orientations, target, false, true, true);
}

// Skin of the part of a plane that lies inside a box. Unlike the other constructors it creates the
// face and fills the loop straight away.
KROSkinOperator::KROSkinOperator(KROGeoFactory* factory, KROPlane* plane, const KROMathBox& box, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  _orientedInput = 1;
  kro_prims::LogItem item;
  NameOperator("KROSkinOperator");
  if (plane) KROTopOpCheckArgument(plane, "the plane of the skin");
  if (plane) plane = KROPLXDebug::krocxitf(plane);
  if (item.Records()) {
    const KROString f = KROPLXInitItem(factory), p = KROPLXInitItem(plane), b = KROPLXInitItem(box),
                    t = KROPLXInitItem(target), m = KROPLXInitItem(freeze);
    WriteConstructorLine(
        (std::string(f.c_str()) + ", " + p.c_str() + ", " + b.c_str() + ", " + t.c_str() + ", " + m.c_str()).c_str());
  }
  DropFreshResult();
  // A refused plane or box leaves nothing behind; the platform's errors
  // reach the caller as this library's.
  kro_prims::GuardedBuild(
      factory,
      [&]() {
        kro_prims::CheckPlaneCrossesBox(plane, box);
        // Creates _face and _loop, which FillLoop needs below.
        Init(plane);
        _limits.reset(new KROSurLimits);
        plane->GetLimits(*_limits);
        std::vector<KROPCurve*> polygon;
        kro_prims::PlaneBoxPolygon(factory, plane, box, polygon);
        // No limits are passed, so each polygon side is used from its own start to its own end.
        FillLoop(_loop, static_cast<int>(polygon.size()), polygon.data(), nullptr);
      },
      [] {});
  // Makes a later Build return at once, so Run adds no second face.
  _done = 1;
  Report(KROPLXJournal::Creation, plane, _face, nullptr);
}

KROSkinOperator::~KROSkinOperator() = default;

// ---------------------------------------------------------------- limits and closure

bool KROSkinOperator::GetSurfaceClosureInU(KROSurface* surface) const {
  // Closure is judged over the maximal limits, not over _limits. Whether the skin itself goes all
  // the way round is a separate test in ComputeFlags.
  KROSurLimits maximal;
  surface->GetMaxLimits(maximal);
  KROSurfaceClosure closure(GetFactory(), surface, &maximal, 1);
  closure.SetLimits(maximal);
  closure.SetIsoparType(1);
  return closure.IsClosedG0() != 0;
}

// Same test as in u, with direction 2 in place of 1 for both the closure and its isopar type.
bool KROSkinOperator::GetSurfaceClosureInV(KROSurface* surface) const {
  KROSurLimits maximal;
  surface->GetMaxLimits(maximal);
  KROSurfaceClosure closure(GetFactory(), surface, &maximal, 2);
  closure.SetLimits(maximal);
  closure.SetIsoparType(2);
  return closure.IsClosedG0() != 0;
}

// A direction counts as closed only if the skin spans the whole surface in it and the surface
// meets itself there. A cylinder with u from 0 to 2*pi has _closedU set; cut down to 0 to pi it
// fails IsEqualU and is built as a single face.
void KROSkinOperator::ComputeFlags() {
  KROSurLimits maximal;
  _surface->GetMaxLimits(maximal);
  const double tol = kro_prims::Resolution(GetFactory());
  // A plane still at its maximal limits is marked infinite, which Init passes on when it creates
  // the face.
  if (_surface->IsATypeOf(KROTypePlane) && _limits->IsEqual(maximal, tol)) _infinite = 1;
  // The limits are compared first, so the closure computation runs only for a skin that spans the
  // surface in u.
  if (_limits->IsEqualU(maximal, tol) && GetSurfaceClosureInU(_surface)) _closedU = 1;
  if (_limits->IsEqualV(maximal, tol) && GetSurfaceClosureInV(_surface)) _closedV = 1;
}

// Leaves the argument untouched when the operator has no limits yet.
void KROSkinOperator::GetLimits(KROSurLimits& limits) const {
  if (_limits) limits = *_limits;
}

// Takes ownership of the new array and frees the old one. The count must match the array, since
// FillLoop reads that many entries.
void KROSkinOperator::ReplaceBoundary(std::unique_ptr<KROPCurve*[]> boundary, int count) {
  _boundary = std::move(boundary);
  _count = count;
  // The per-pcurve limits and orientations belonged to the replaced pcurves.
  _boundaryLimits.reset();
  _orientations.reset();
}

void KROSkinOperator::SetLimits(const KROSurLimits& limits) {
  if (!_limits) _limits.reset(new KROSurLimits);
  *_limits = limits;
  // Without a surface there is nothing to compare or bound, so the limits are only stored.
  if (!_surface) return;
  ComputeFlags();
  // An open skin takes the sides of the new rectangle as its boundary, which also replaces pcurves
  // given to a constructor. Faces already built do not change, as Build does nothing once _done is
  // set.
  if (!_closedU && !_closedV) {
    std::unique_ptr<KROPCurve*[]> boundary;
    const int count = GetSurfaceBoundaries(_surface, boundary);
    ReplaceBoundary(std::move(boundary), count);
  }
}

// Needs _limits to be set. The sides are made between its low and high corners, and each one is
// reported as created from the surface.
int KROSkinOperator::GetSurfaceBoundaries(KROSurface* surface, std::unique_ptr<KROPCurve*[]>& boundary) {
  KROSurParam low = _limits->GetLow(), high = _limits->GetHigh();
  return kro_prims::RectangleSides(GetFactory(), surface, low, high, boundary, [&](KROPCurve* side) {
    Report(KROPLXJournal::Creation, surface, side, nullptr);
  });
}

// ---------------------------------------------------------------- single face

void KROSkinOperator::Init(KROSurface* surface) {
  surface = KROPLXDebug::krocxitf(surface);
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString s = KROPLXInitItem(surface);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->Init(" << s.c_str() << ");" << "\n";
  }
  // Makes the face and its still empty loop together. The edges come later from FillLoop, so
  // _infinite must be settled before this call.
  _face = kro_prims::NewFaceWithLoop(_workingBody, _builtDomain, surface, _infinite != 0, _loop);
  _surface = surface;
}

void KROSkinOperator::MakeSingleFace() {
  kro_prims::LogItem item;
  if (item.Records()) KROPLXLogBook::GetStream() << "    " << Identifier() << "->MakeSinglFace();" << "\n";
  Init(_surface);
  // Without _boundaryLimits each pcurve is taken over its own range. A count of 0 leaves the loop
  // without edges.
  FillLoop(_loop, _count, _boundary.get(), _boundaryLimits.get());
  _done = 1;
}

// Fills in the direction of travel of each pcurve around the loop, 1 from low to high and -1 from
// high to low, then checks that the loop closes. An array already present is taken as the caller's
// choice and kept; otherwise one is allocated and computed.
void KROSkinOperator::GetCurvesOrientation(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits,
                                           std::unique_ptr<int16_t[]>& orientations) {
  bool computing = false;
  if (!orientations) {
    // Starts at zero, so a pcurve for which no orientation is found can be told apart; FillLoop
    // refuses any value other than 1 or -1. At least one entry is allocated because the single
    // pcurve case reads entry 0.
    orientations.reset(new int16_t[static_cast<size_t>(count > 0 ? count : 1)]());
    computing = true;
  }
  // A single pcurve has no neighbour to be arranged with: it runs forward unless told otherwise.
  // FillClosedLoop has already checked that its ends meet.
  if (count == 1) {
    if (orientations[0] == 0) orientations[0] = 1;
    return;
  }
  if (count < 2) return;
  if (computing) {
    std::vector<KROCurve*> curves(pcurves, pcurves + count);
    KROCurvesArrange arrange(count, curves.data(), limits, _tolerance, nullptr, KROArrangeOrientWithinGap);
    arrange.Run();
    arrange.GetComputedOrientations(orientations.get());
  }
  KROCrvParam low, high;
  Range(pcurves[0], limits ? &limits[0] : nullptr, low, high);
  // The loop starts where the first pcurve is entered: its low end if run forward, its high end if
  // reversed.
  const KROMathPoint first = pcurves[0]->EvalPoint(orientations[0] == -1 ? high : low);
  const int last = count - 1;
  Range(pcurves[last], limits ? &limits[last] : nullptr, low, high);
  // The exit end is the opposite one. With orientations {1, -1}, the low end of pcurve 0 must lie
  // within _tolerance of the low end of pcurve 1.
  const KROMathPoint end = pcurves[last]->EvalPoint(orientations[last] == -1 ? low : high);
  if (first.DistanceTo(end) > _tolerance) {
    KROPLXOutput::std_err << "<<< ERROR : KROSkinOperator::GetCurvesOrientation >>>" << "\n";
    KROPLXOutput::std_err << "<<< J'ai trouve un trou entre premiere et derniere courbes " << "\n";
    KRO_PRIMS_RAISE_BAD_TOPOLOGY();
  }
}

// Gives an outer loop (location 1) a positive area and an inner loop (location -1) a negative one.
// An outer loop of area -12 is inverted, unless the caller oriented the pcurves: then the loop
// stays and the face orientation changes from 1 to -1, or back. The loop must have its edges
// before this call.
void KROSkinOperator::OrientLoop(KROLoop* loop) {
  loop->Done();
  const double area = loop->CalcArea();
  const int16_t location = loop->GetLocation();
  // Written as a negation so that a NaN area also counts as wrongly oriented. An area of exactly
  // zero is left alone.
  if (location == 1 && !(area >= 0.0)) {
    if (_fromPCurves && _orientedInput) {
      KROFace* face = dynamic_cast<KROFace*>(loop->GetOwningCell());
      if (face) {
        face->SetGeometryOrientation(static_cast<int16_t>(-face->GetGeometryOrientation()));
        // After the face is flipped, its inner loops have to be measured again.
        InvertInnerLoops();
      }
    } else {
      loop->Invert();
    }
  } else if (location == -1 && area > 0.0) {
    loop->Invert();
  }
}

void KROSkinOperator::InvertInnerLoops() {
  // One domain means the outer loop alone, so there is nothing to invert.
  if (!_face || _face->GetNbDomains() < 2) return;
  // Domains are numbered from 1, and the last index is included.
  for (int32_t i = 1; i <= _face->GetNbDomains(); ++i) {
    KRODomain* d = _face->GetDomain(i);
    KROLoop* loop = dynamic_cast<KROLoop*>(d);
    if (!loop || !d->IsATypeOf(KROTypeLoop) || d->GetLocation() != -1) continue;
    if (loop->CalcArea() > 0.0) loop->Invert();
  }
}

// Builds a loop from one pcurve that returns to its start. It is cut at the middle into two edges,
// so that neither edge begins and ends at the same vertex. For a range 0 to 10 run forward, e1
// goes from 0 to 5 and e2 from 5 to 10; v1 holds the points at 0 and 10, v2 the point at 5.
// Reversed, the order is 10, 5, 0.
void KROSkinOperator::FillClosedLoop(KROLoop* loop, KROPCurve* pcurve, const KROCrvLimits* limits) {
  loop = KROPLXDebug::krocxitf(loop);
  if (pcurve) pcurve = KROPLXDebug::krocxitf(pcurve);
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString l = KROPLXInitItem(loop), p = KROPLXInitItem(pcurve);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->FillClosedLoop(" << l.c_str() << ", " << p.c_str()
                               << ");" << "\n";
  }
  if (!pcurve) KRO_PRIMS_RAISE_NULL();
  KROCrvParam low, high;
  Range(pcurve, limits, low, high);
  // The two ends become one vertex, so they must coincide within _tolerance. Checked before any
  // vertex or edge is created.
  if (pcurve->EvalPoint(low).DistanceTo(pcurve->EvalPoint(high)) > _tolerance) KRO_PRIMS_RAISE_BAD_TOPOLOGY();
  KROGeoFactory* factory = GetFactory();
  KROVertex* v1 = NewVertex(_workingBody, factory);
  KROVertex* v2 = NewVertex(_workingBody, factory);
  KROEdge* e1 = _workingBody->CreateEdge();
  KROEdge* e2 = _workingBody->CreateEdge();
  // Both edges lie on this one edge curve and differ only in their end points.
  KROEdgeCurve* curve = factory->CreateEdgeCurve(pcurve, 1);
  e1->SetGeometry(curve, 1);
  e2->SetGeometry(curve, 1);
  GetCurvesOrientation(1, &pcurve, limits, _orientations);
  int16_t orientation = _orientations[0];
  const KROCrvParam start = orientation == -1 ? high : low;
  const KROCrvParam end = orientation == -1 ? low : high;
  KROPointOnEdgeCurve* a = factory->CreatePointOnEdgeCurve(pcurve, start, curve);
  // The middle is taken in parameter, so the two edges need not have equal lengths.
  KROPointOnEdgeCurve* m = factory->CreatePointOnEdgeCurve(pcurve, KROCrvParam(start, end, 0.5), curve);
  KROPointOnEdgeCurve* b = factory->CreatePointOnEdgeCurve(pcurve, end, curve);
  MacroOf(v1)->AddPoint(a);
  // The second point on v1 is what closes the loop: same place, other end of the parameter range.
  MacroOf(v1)->AddPoint(b);
  MacroOf(v2)->AddPoint(m);
  // Combines the direction of travel on the pcurve with the direction of the pcurve on the edge
  // curve; two reversals cancel out, -1 * -1 = 1.
  orientation = static_cast<int16_t>(orientation * curve->GetOrientation(pcurve));
  e1->SetGeometryOrientation(orientation);
  e2->SetGeometryOrientation(orientation);
  _face->AddBoundingCell(e1, 1, loop, pcurve);
  _face->AddBoundingCell(e2, 1, loop, pcurve);
  e1->AddBoundingCell(v1, 1, nullptr, a);
  e1->AddBoundingCell(v2, -1, nullptr, m);
  e2->AddBoundingCell(v2, 1, nullptr, m);
  e2->AddBoundingCell(v1, -1, nullptr, b);
  OrientLoop(loop);
  Report(KROPLXJournal::Creation, pcurve, e1, nullptr);
  Report(KROPLXJournal::Creation, pcurve, e2, nullptr);
  Report(KROPLXJournal::Creation, e1, _face, nullptr);
  Report(KROPLXJournal::Creation, e2, _face, nullptr);
  // Cleared because a remaining array would be read as given orientations for the next loop.
  _orientations.reset();
}

// Makes one edge per pcurve and joins them in a ring. The pcurves must come in loop order, as each
// is tied to the next one in the array and the last to the first. A single pcurve goes to
// FillClosedLoop instead.
void KROSkinOperator::FillLoop(KROLoop* loop, int count, KROPCurve* const* pcurves, const KROCrvLimits* limits) {
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString l = KROPLXInitItem(loop), a = KROPLXInitItem(pcurves, count);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->FillLoop(" << l.c_str() << ", " << count << ", "
                               << a.c_str() << ");" << "\n";
  }
  if (count <= 0 || !pcurves) {
    _orientations.reset();
    return;
  }
  if (count == 1) {
    FillClosedLoop(loop, pcurves[0], limits);
    return;
  }
  GetCurvesOrientation(count, pcurves, limits, _orientations);
  // A zero here means no orientation was found, so the pcurves do not form a chain. Tested before
  // anything is created in the body.
  for (int i = 0; i < count; ++i)
    if (_orientations[i] != 1 && _orientations[i] != -1) {
      KROPLXOutput::std_err << "<<< ERROR : KROSkinOperator::FillLoop >>>  J'ai trouve un trou " << "\n";
      _orientations.reset();
      KRO_PRIMS_RAISE_BAD_TOPOLOGY();
    }
  KROGeoFactory* factory = GetFactory();
  const size_t n = static_cast<size_t>(count);
  // Vertex i sits where edge i is entered, so n pcurves need exactly n vertices.
  std::vector<KROVertex*> vertices(n);
  std::vector<KROEdge*> edges(n);
  std::vector<KROPointOnEdgeCurve*> S(n), E(n);
  for (size_t i = 0; i < n; ++i) {
    vertices[i] = NewVertex(_workingBody, factory);
    KROEdgeCurve* curve = factory->CreateEdgeCurve(pcurves[i], 1);
    edges[i] = _workingBody->CreateEdge();
    edges[i]->SetGeometry(curve, 1);
    KROCrvParam low, high;
    Range(pcurves[i], limits ? &limits[i] : nullptr, low, high);
    // S and E follow the pcurve's parameters, low and high; the orientation is applied only in the
    // next pass.
    S[i] = factory->CreatePointOnEdgeCurve(pcurves[i], low, curve);
    E[i] = factory->CreatePointOnEdgeCurve(pcurves[i], high, curve);
  }
  // A second pass, because an edge also needs the vertex of its successor, which has to exist by
  // then.
  for (size_t i = 0; i < n; ++i) {
    // Wraps round: with four pcurves, edge 3 runs from vertex 3 back to vertex 0.
    const size_t next = (i + 1) % n;
    const int16_t o = _orientations[i];
    KROPointOnEdgeCurve* entry = o == 1 ? S[i] : E[i];
    KROPointOnEdgeCurve* exit = o == 1 ? E[i] : S[i];
    // Every vertex ends up with two points, the entry of its own edge and the exit of the one
    // before.
    MacroOf(vertices[i])->AddPoint(entry);
    MacroOf(vertices[next])->AddPoint(exit);
    const int16_t geometry = static_cast<int16_t>(o * edges[i]->GetCurve()->GetOrientation(pcurves[i]));
    edges[i]->SetGeometryOrientation(geometry);
    _face->AddBoundingCell(edges[i], 1, loop, pcurves[i]);
    edges[i]->AddBoundingCell(vertices[i], 1, nullptr, entry);
    edges[i]->AddBoundingCell(vertices[next], -1, nullptr, exit);
  }
  for (size_t i = 0; i < n; ++i) {
    Report(KROPLXJournal::Creation, pcurves[i], edges[i], nullptr);
    Report(KROPLXJournal::Creation, edges[i], _face, nullptr);
  }
  // Only now does the loop hold its full set of edges, which the area calculation needs.
  OrientLoop(loop);
  _orientations.reset();
}

// ---------------------------------------------------------------- several faces

void KROSkinOperator::MakeMultiFaces() {
  kro_prims::LogItem item;
  if (item.Records()) KROPLXLogBook::GetStream() << "    " << Identifier() << "->MakeMultiFaces();" << "\n";
  KROGeoFactory* factory = GetFactory();
  // Remembered because a shell created here must be added to the body at the end, while one that
  // was there before is not added again.
  const bool addShell = _builtDomain == nullptr;
  if (!_builtDomain) _builtDomain = _workingBody->CreateDomain(2, 3, 3);

  KROSurParam low, high;
  _limits->GetExtremities(low, high);
  const KROSurParam mid(low, high, 0.5);
  // The three grid values in each direction: a u range from 0 to 360 gives 0, 180 and 360.
  const double us[3] = {low.GetU(), mid.GetU(), high.GetU()};
  const double vs[3] = {low.GetV(), mid.GetV(), high.GetV()};
  const KROSurface* reference = low.GetReference();
  auto grid = [&](int u, int v) { return KROSurParam(us[u], vs[v], reference); };

  // Build comes here only with a closed direction, so the last choice means closed in v alone.
  const GridCase& table = _closedU && _closedV ? kBothClosed : (_closedU ? kClosedInU : kClosedInV);
  std::vector<KROFace*> faces(static_cast<size_t>(table.faces));
  std::vector<KROLoop*> loops(static_cast<size_t>(table.faces));
  for (int f = 0; f < table.faces; ++f) {
    faces[static_cast<size_t>(f)] = _workingBody->CreateFace();
    _builtDomain->AddCell(faces[static_cast<size_t>(f)], 1);
    faces[static_cast<size_t>(f)]->SetSurface(_surface, 1);
    loops[static_cast<size_t>(f)] = _workingBody->CreateLoop(1);
    faces[static_cast<size_t>(f)]->AddDomain(loops[static_cast<size_t>(f)]);
  }
  KROVertex* vertices[4];
  // Four vertices are enough for the three tables, since grid points that coincide across a seam
  // share one.
  for (KROVertex*& v : vertices) v = NewVertex(_workingBody, factory);

  // Pcurves of the table whose side is a true curve.
  KROPCurve* pcurves[8][2] = {};
  for (int e = 0; e < table.edges; ++e)
    for (int k = 0; k < table.table[e].count; ++k) {
      const GridPCurve& g = table.table[e].pcurves[k];
      const KROSurParam a = grid(g.u0, g.v0), b = grid(g.u1, g.v1);
      // A side that shrinks to a point, such as the pole of a sphere, gets no pcurve. Its null
      // entry is what the steps below test.
      if (!_surface->IsDegenerateSide(a, b)) pcurves[e][k] = factory->CreatePLine(a, b, _surface);
    }
  // Edges whose first pcurve exists, on an edge curve holding their pcurves.
  KROEdge* edges[8] = {};
  for (int e = 0; e < table.edges; ++e) {
    if (!pcurves[e][0]) continue;
    const GridEdge& g = table.table[e];
    KROCurve* members[2];
    int n = 0;
    for (int k = 0; k < g.count; ++k)
      if (pcurves[e][k]) members[n++] = pcurves[e][k];
    // One curve holds the one or two pcurves of the edge, so that both faces at a seam or a cut
    // use the same edge.
    KROEdgeCurve* curve = factory->CreateMergedCurve(n, members, nullptr, 0.0);
    edges[e] = _workingBody->CreateEdge();
    edges[e]->SetGeometry(curve, 1);
    KROPCurve* first = pcurves[e][0];
    // The ends are taken from the first pcurve alone, since from and to follow its direction.
    KROPointOnEdgeCurve* start = factory->CreatePointOnEdgeCurve(first, first->GetStartParam(), curve);
    KROPointOnEdgeCurve* end = factory->CreatePointOnEdgeCurve(first, first->GetEndParam(), curve);
    MacroOf(vertices[g.from])->AddPoint(start);
    MacroOf(vertices[g.to])->AddPoint(end);
    edges[e]->AddBoundingCell(vertices[g.from], 1, nullptr, start);
    edges[e]->AddBoundingCell(vertices[g.to], -1, nullptr, end);
  }
  // Loops, in the order of the table.
  for (int f = 0; f < table.faces; ++f)
    for (int i = 0; i < 4; ++i) {
      const int e = table.loops[f][i];
      if (!edges[e]) continue;
      for (int k = 0; k < table.table[e].count; ++k) {
        const GridPCurve& g = table.table[e].pcurves[k];
        // Picks the pcurve that belongs to this face. In kClosedInU edge 3 is listed by both
        // faces: face 0 takes the one at low u with side 1, face 1 the one at high u with side -1.
        if (g.face != f || !pcurves[e][k]) continue;
        faces[static_cast<size_t>(f)]->AddBoundingCell(edges[e], g.side, loops[static_cast<size_t>(f)], pcurves[e][k]);
      }
    }
  // Collapsed sides of the first face: their two vertices are one point.
  for (int e = 0; e < 4; ++e) {
    // Edges 0 to 3 bound face 0 and pass through all four vertices, so looking at them is enough.
    // On a sphere closed in u, edges 0 and 2 collapse at the poles: A merges with B, C with D, and
    // two vertices remain.
    if (pcurves[e][0]) continue;
    // Two collapsed sides in a row would reduce three corners to one point, which is refused.
    if (e > 0 && !pcurves[e - 1][0]) {
      KROPLXOutput::std_err << "<<< ERROR : KROSkinOperator::MakeMultiFaces >>>" << "\n";
      KRO_PRIMS_RAISE_BAD_GEOMETRY();
    }
    KROVertex* a = vertices[table.table[e].from];
    KROVertex* b = vertices[table.table[e].to];
    if (a != b && factory->IsValidObject(a) && factory->IsValidObject(b)) {
      _auxiliary->MergeVertices(a, b, 0);
      // Redirects the entries of the merged vertex to the one that was kept, so a later merge does
      // not use the one that is gone.
      for (KROVertex*& v : vertices)
        if (v == b) v = a;
    }
  }
  for (KROLoop* loop : loops) {
    loop->Done();
    const double area = loop->CalcArea();
    const int16_t location = loop->GetLocation();
    // Same area rule as in OrientLoop, but here the loop is always the one inverted; the faces
    // keep orientation 1 on the surface.
    if ((location == 1 && !(area >= 0.0)) || (location == -1 && area > 0.0)) loop->Invert();
  }
  for (KROFace* face : faces) Report(KROPLXJournal::Creation, _surface, face, nullptr);
  if (addShell) _workingBody->AddDomain(_builtDomain);
  _done = 1;
}

// Cuts the hole by a boolean difference, since a hole on a skin of several faces may cross the
// edges between them. The hole becomes a temporary skin body, which is subtracted from the working
// body and then removed.
void KROSkinOperator::AddInternalLoopMultiFaces(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits) {
  kro_prims::LogItem item;
  if (item.Records()) {
    const KROString a = KROPLXInitItem(pcurves, count);
    KROPLXLogBook::GetStream() << "    " << Identifier() << "->AddInternalLoopMultiFaces(" << count << ", "
                               << a.c_str() << ");" << "\n";
  }
  KROGeoFactory* factory = GetFactory();
  // The hole as a skin of its own.
  std::unique_ptr<KROSkinOperator> hole;
  if (_orientations) {
    // Moved out of the member, which is left empty for the next loop.
    std::unique_ptr<int16_t[]> orientations = std::move(_orientations);
    // The constructor with both arrays raises on null limits, so orientations without limits need
    // the other one.
    if (limits)
      hole = std::make_unique<KROSkinOperator>(factory, count, pcurves, limits, orientations.get(), nullptr,
                                               KROBodyFreezeOn, nullptr);
    else
      hole = std::make_unique<KROSkinOperator>(factory, count, pcurves, orientations.get(), nullptr,
                                               KROBodyFreezeOn, nullptr);
  } else {
    // This constructor accepts null limits, so both cases go through it.
    hole = std::make_unique<KROSkinOperator>(factory, count, pcurves, limits, nullptr, KROBodyFreezeOn, nullptr);
  }
  hole->Run();
  KROBody* holeBody = hole->GetResult();
  hole.reset();
  KROBody* difference = nullptr;
  {
    // The working body stays as it was; the hole goes.
    KROScopeExit removeHole(KROOnError, [&] { _auxiliary->RemoveBody(holeBody); });
    KROTopologicalOperator boolean(factory, GetReport(), nullptr);
    difference = boolean.Diff(_workingBody, holeBody);
  }
  KROBody* old = _workingBody;
  // The new body takes over before the old one is removed, so neither _workingBody nor the result
  // is left pointing at a removed body. The result changes only if it was the old working body.
  _workingBody = difference;
  if (ResultBody() == old) SetResultBody(difference);
  _auxiliary->RemoveBody(old);
  _auxiliary->RemoveBody(holeBody);
  // The skin's shell is now the difference's.
  _builtDomain = nullptr;
  // Looks for the first domain of dimension 2. If there is none, or no difference body,
  // _builtDomain stays null and GetShell returns null.
  for (int32_t i = 1; difference && i <= difference->GetNbDomains(); ++i)
    if (difference->GetDomain(i)->GetLowDimension() == 2) {
      _builtDomain = difference->GetDomain(i);
      break;
    }
}

// ---------------------------------------------------------------- public operations

void KROSkinOperator::Build() {
  // Makes repeated calls harmless, which Run and AddInnerLoop rely on.
  if (_done) return;
  if (_closedU || _closedV)
    MakeMultiFaces();
  else
    MakeSingleFace();
}

int KROSkinOperator::Run() {
  return RunRecorded(KROOperSkin, [this]() {
    // The inputs matter only while the faces are still to be built; a skin already built skips
    // these checks.
    if (!_done) {
      KROTopOpCheckArgument(_surface, "the surface of the skin");
      KROTopOpCheckArguments(_count, _boundary.get(), "a pcurve of the skin");
    }
    Build();
  });
}

KROShell* KROSkinOperator::GetShell() const {
  // Null when nothing has been built or the domain is not a shell; a recorded log then gets a
  // warning line instead.
  KROShell* shell = dynamic_cast<KROShell*>(_builtDomain);
  kro_prims::LogItem item;
  if (item.Records()) {
    KROPLXOutput& out = KROPLXLogBook::GetStream();
    if (shell) {
      const KROString name = KROPLXLogBook::GetPersistentId(shell);
      // The variable is declared in the log only the first time; later calls write just the
      // assignment.
      if (!KROPLXLogBook::IsLogged(shell)) {
        out << "    KROShell *" << name.c_str() << ";" << "\n";
        KROPLXLogBook::StoreRef(shell, nullptr);
      }
      out << "    " << name.c_str() << " = " << Identifier() << "->GetShell();" << "\n";
    } else {
      out << "    WARNING EMPTY RESULT " << Identifier() << "->GetShell();" << "\n";
    }
  }
  FreezeResult("KROSkinOperator");
  return shell;
}

// Common end of the AddInternalLoop overloads. The skin is built first if need be, because a hole
// needs an existing face or body to go into.
void KROSkinOperator::AddInnerLoop(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits) {
  Build();
  if (_closedU || _closedV) {
    AddInternalLoopMultiFaces(count, pcurves, limits);
  } else {
    // Location -1 marks the loop as inner, and OrientLoop then inverts it if its area comes out
    // positive.
    KROLoop* inner = _workingBody->CreateLoop(-1);
    _face->AddDomain(inner);
    FillLoop(inner, count, pcurves, limits);
  }
  HandOver();
}

namespace {

void WriteAddInternalLoopLine(const char* identifier, int count, KROPCurve* const* pcurves) {
  const KROString a = KROPLXInitItem(pcurves, count);
  KROPLXLogBook::GetStream() << "    " << identifier << "->AddInternalLoop(" << count << ", " << a.c_str() << ");"
                             << "\n";
}

void WriteAddInternalLoopBanner() {
  WriteBannerLines("\033[41mKROSkinOperator : use AddInternalLoop with KROCrvLimits\033[0m",
                   "\033[41m                  and orientations. JUN-99\033[0m");
}

}  // namespace

// With neither limits nor orientations given, each pcurve is used over its own range.
void KROSkinOperator::AddInternalLoop(int count, KROPCurve* const* pcurves) {
  KROTopOpCheckArguments(count, pcurves, "a pcurve of the inner loop");
  kro_prims::LogItem item;
  if (item.Records()) WriteAddInternalLoopLine(Identifier(), count, pcurves);
  WriteAddInternalLoopBanner();
  if (!GetFactory() || count <= 0 || !pcurves) KRO_PRIMS_RAISE_NULL();
  AddInnerLoop(count, pcurves, nullptr);
}

void KROSkinOperator::AddInternalLoop(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits) {
  KROTopOpCheckArguments(count, pcurves, "a pcurve of the inner loop");
  kro_prims::LogItem item;
  if (item.Records()) WriteAddInternalLoopLine(Identifier(), count, pcurves);
  WriteAddInternalLoopBanner();
  // Null limits are refused here; the overload without limits serves that case.
  if (!GetFactory() || count <= 0 || !pcurves || !limits) KRO_PRIMS_RAISE_NULL();
  AddInnerLoop(count, pcurves, limits);
}

// Both arrays are mandatory and must hold count entries. As the preferred form, it writes no
// banner.
void KROSkinOperator::AddInternalLoop(int count, KROPCurve* const* pcurves, const KROCrvLimits* limits,
                                      const int16_t* orientations) {
  KROTopOpCheckArguments(count, pcurves, "a pcurve of the inner loop");
  kro_prims::LogItem item;
  if (item.Records()) WriteAddInternalLoopLine(Identifier(), count, pcurves);
  if (!GetFactory() || count <= 0 || !pcurves || !limits || !orientations) KRO_PRIMS_RAISE_NULL();
  _orientations.reset(new int16_t[static_cast<size_t>(count)]);
  for (int i = 0; i < count; ++i) _orientations[i] = orientations[i];
  AddInnerLoop(count, pcurves, limits);
}
