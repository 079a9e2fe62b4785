/*
 * Presents the intersection of two surfaces as a set of curves and a set of points that the caller
 * walks and reads. The base operator checks the surfaces and creates the computation together with
 * its two reading cursors. Counting and walking start the run when needed, while the reading
 * methods want a current curve or point and raise without one. Edges and pcurves are asked of the
 * computation only when read, through a build of the current curve. The derived operator adds
 * options for starting points and reads the exit and singular points.
 */
#include "KROIntersectionSurSur.h"

#include <vector>

#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"
#include "core/KROOperatorHelpers.h"
#include "intersection/KROSurSurIntersector.h"

using kro_platform::SurSurIntersector;

namespace {

// Curves and points are walked independently: moving one cursor leaves the other where it is.
struct Cursor {
  KROSolutionCursor curve{KROSolutionCursor::Clear};
  KROSolutionCursor point{KROSolutionCursor::Clear};
};

// The cursors live beside the computation (the public classes hold no data
// of their own beyond the implementation pointer).
Cursor& CursorOf(SurSurIntersector* impl);

}  // namespace

namespace kro_platform {
// The computation with its reading cursors.
class SurSurReader : public SurSurIntersector {
 public:
  using SurSurIntersector::SurSurIntersector;
  Cursor cursor;
};
}  // namespace kro_platform

namespace {
// The downcast holds because the base constructor creates a SurSurReader. An implementation of
// another type put there would make this undefined behaviour.
Cursor& CursorOf(SurSurIntersector* impl) { return static_cast<kro_platform::SurSurReader*>(impl)->cursor; }

// Goes through the operator's Run rather than the computation's, so that the cursors are reset and
// the operator is marked as run too.
void EnsureRun(KROIntersectionSurSur* op, SurSurIntersector* impl) {
  if (!impl->HasRun()) op->Run();
}

// The index of the current curve / point; raises when there is none.
int CurrentCurveIndex(SurSurIntersector* impl) {
  // The cursor is checked against the number of curves, and a negative index means that none is
  // current. Nothing here starts the run.
  const int c = CursorOf(impl).curve.Current(impl->NbCurves());
  if (c < 0) KRORaiseGeoOpIn("GeoOpInNoCurrentCurve", "no intersection curve is current");
  return c;
}
int CurrentPointIndex(SurSurIntersector* impl) {
  const int i = CursorOf(impl).point.Current(impl->NbPoints());
  if (i < 0) KRORaiseGeoOpIn("GeoOpInNoCurrentPoint", "no intersection point is current");
  return i;
}

kro_platform::KROSSCurve& Current(SurSurIntersector* impl) { return impl->Curve(CurrentCurveIndex(impl)); }
}  // namespace

// ---------------------------------------------------------------- Gen

KROIntersectionSurSurGen::KROIntersectionSurSurGen(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2)
    : KROGeoOperator(factory) {
  // The null test comes first, since the constructor goes on to use both surfaces.
  if (!s1 || !s2) KRORaiseGeoOpIn("GeoOpInNullSurface", "a surface of the intersection is null");
  if (!factory->IsValidObject(s1) || !factory->IsValidObject(s2))
    KRORaiseGeoOpIn("GeoOpInSurface", "a surface is not a valid object of the factory");
  kro_platform::ga::CheckSurfaceInput(s1);
  kro_platform::ga::CheckSurfaceInput(s2);
  // Must be the reader class, not its plain base, because CursorOf relies on it.
  _impl = std::make_unique<kro_platform::SurSurReader>(factory, s1, s2);
}

KROIntersectionSurSurGen::~KROIntersectionSurSurGen() = default;

void KROIntersectionSurSurGen::HoldDomain(const KROSurLimits& box1, const KROSurLimits& box2) {
  // Both boxes are checked before either is handed on.
  kro_platform::ga::CheckLimitsInput(box1);
  kro_platform::ga::CheckLimitsInput(box2);
  _impl->HoldDomain(box1, box2);
}

// An index other than 0 gives the second surface, whereas GetPCurve raises for an index outside 0
// and 1.
KROSurface* KROIntersectionSurSurGen::GetSurface(int index) const { return _impl->GetSurface(index == 0 ? 0 : 1); }

// ---------------------------------------------------------------- SurSur

KROIntersectionSurSur::KROIntersectionSurSur(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2)
    : KROIntersectionSurSurGen(factory, s1, s2) {}

KROIntersectionSurSur::~KROIntersectionSurSur() = default;

void KROIntersectionSurSur::SetStartingPoints(const KROSetOfSurParams& set1, const KROSetOfSurParams& set2,
                                              const KROIntersectionSign* signs, const double* tangents, int) {
  const int n = set1.Size();
  // Point i of one set is paired with point i of the other, so the sizes must agree before the
  // loop reads both.
  if (set2.Size() != n) KRORaiseGeoOpIn("GeoOpInStartPoints", "the two sets of starting points differ in size");
  std::vector<KROSurParam> p1, p2;
  std::vector<int> sg;
  for (int i = 1; i <= n; ++i) {
    p1.push_back(set1[i]);
    p2.push_back(set2[i]);
    // The sets count from 1 and the signs from 0, so set1[1] goes with signs[0]. Without signs
    // each point gets the same value.
    sg.push_back(signs ? static_cast<int>(signs[i - 1]) : 5);
  }
  // The vectors end with this call, so the pointers passed here are valid only during it. The
  // tangents are passed on as given, null included.
  _impl->SetStartingPoints(n, p1.data(), p2.data(), sg.data(), tangents);
}

void KROIntersectionSurSur::ReachBoundaryOf(const KROSurface* surface) { _impl->ReachBoundaryOf(surface); }

void KROIntersectionSurSur::Run() {
  Cursor& c = CursorOf(_impl.get());
  // Both walks restart before the computation, so an index from an earlier run is not applied to
  // new results.
  c.curve.Beginning();
  c.point.Beginning();
  _impl->Run();
  SetRun(true);
}

int KROIntersectionSurSur::GetNumberOfCurves() {
  EnsureRun(this, _impl.get());
  return _impl->NbCurves();
}

void KROIntersectionSurSur::BeginningCurve() {
  EnsureRun(this, _impl.get());
  CursorOf(_impl.get()).curve.Beginning();
}

int KROIntersectionSurSur::NextCurve() {
  EnsureRun(this, _impl.get());
  return CursorOf(_impl.get()).curve.Next(_impl->NbCurves());
}

KROEdgeCurve* KROIntersectionSurSur::GetEdgeCurve() {
  kro_platform::KROSSCurve& c = Current(_impl.get());
  // The curve is found first, which raises when none is current, then built. The edge is read
  // through the reference taken before, so Build must not move the stored curves.
  _impl->Build(CurrentCurveIndex(_impl.get()));
  return c.edge;
}

KROPCurve* KROIntersectionSurSur::GetPCurve(const KROSurface* surface) {
  kro_platform::KROSSCurve& c = Current(_impl.get());
  _impl->Build(CurrentCurveIndex(_impl.get()));
  // Surfaces are matched by address. If both sides are the same surface this gives the first
  // pcurve, and the second is reached by index. A surface of neither side gives null.
  if (surface == _impl->GetSurface(0)) return c.pc[0];
  if (surface == _impl->GetSurface(1)) return c.pc[1];
  return nullptr;
}

KROPCurve* KROIntersectionSurSur::GetPCurve(int index) {
  kro_platform::KROSSCurve& c = Current(_impl.get());
  // Checked before the build, so a wrong index builds nothing.
  if (index != 0 && index != 1) KRORaiseGeoOpIn("GeoOpInIndex", "a pcurve index is 0 or 1");
  _impl->Build(CurrentCurveIndex(_impl.get()));
  return c.pc[index];
}

KROIntersectionSign KROIntersectionSurSur::GetSignatureOn(const KROSurface* surface) {
  kro_platform::KROSSCurve& c = Current(_impl.get());
  int s = c.signature;
  // The stored signature is taken with respect to the first surface and changes sign for the
  // second: 1 reads as 1 on the first and -1 on the second. If both are one surface, the stored
  // sign is kept.
  if (surface == _impl->GetSurface(1) && surface != _impl->GetSurface(0)) s = -s;
  else if (surface != _impl->GetSurface(0))
    KRORaiseGeoOpIn("GeoOpInSurface", "the surface is not one of the intersection");
  return static_cast<KROIntersectionSign>(s);
}

void KROIntersectionSurSur::GetStartingPointsIndex(int& start, int& end) {
  kro_platform::KROSSCurve& c = Current(_impl.get());
  start = c.startNo;
  end = c.endNo;
}

void KROIntersectionSurSur::GetDefinitionPoints(KROMathSetOfPointsNDTwoTangents& points) {
  Current(_impl.get());
  const std::vector<kro_platform::KROSSPoint> pts = _impl->DefinitionPoints(CurrentCurveIndex(_impl.get()));
  // Four coordinates a point, in the order GetPointParams uses: u, v on the first surface, then u,
  // v on the second.
  points.SetDimension(4);
  // A set used before may carry tangents, and a curve with fewer than two points sets none below.
  points.RemoveTangents();
  for (const auto& p : pts) points.AddPoint(p.x.data());
  if (pts.size() >= 2) {
    const auto& a = pts[0].x;
    const auto& b = pts[1].x;
    // End tangents are the plain differences of neighbouring points, not scaled to unit length:
    // (0, 0, 1, 1) followed by (0.5, 0, 1, 1.5) gives (0.5, 0, 0, 0.5). With exactly two points
    // both tangents are equal.
    double t0[4] = {b[0] - a[0], b[1] - a[1], b[2] - a[2], b[3] - a[3]};
    const auto& y = pts[pts.size() - 2].x;
    const auto& z = pts.back().x;
    double t1[4] = {z[0] - y[0], z[1] - y[1], z[2] - y[2], z[3] - y[3]};
    points.SetStartTangent(t0);
    points.SetEndTangent(t1);
  }
}

int KROIntersectionSurSur::AreThereSingularities() {
  kro_platform::KROSSCurve& c = Current(_impl.get());
  // Reads the list that GetSingularPoints also uses, but needs no build as no edge parameter is
  // asked for.
  return c.singularPointIndex.empty() ? 0 : 1;
}

int KROIntersectionSurSur::GetNumberOfPoints() {
  EnsureRun(this, _impl.get());
  return _impl->NbPoints();
}

void KROIntersectionSurSur::BeginningPoint() {
  EnsureRun(this, _impl.get());
  CursorOf(_impl.get()).point.Beginning();
}

int KROIntersectionSurSur::NextPoint() {
  EnsureRun(this, _impl.get());
  return CursorOf(_impl.get()).point.Next(_impl->NbPoints());
}

void KROIntersectionSurSur::GetPointParams(KROSurParam& onS1, KROSurParam& onS2) {
  const int i = CurrentPointIndex(_impl.get());
  const auto& p = _impl->Point(i);
  onS1 = KROSurParam(p.x[0], p.x[1], _impl->GetSurface(0));
  onS2 = KROSurParam(p.x[2], p.x[3], _impl->GetSurface(1));
}

KROMathPoint KROIntersectionSurSur::GetPointPosition() {
  const int i = CurrentPointIndex(_impl.get());
  return _impl->Point(i).p;
}

// ---------------------------------------------------------------- WithInits

KROIntersectionSurSurWithInits::KROIntersectionSurSurWithInits(KROGeoFactory* factory, KROSurface* s1,
                                                               KROSurface* s2)
    : KROIntersectionSurSur(factory, s1, s2) {}

KROIntersectionSurSurWithInits::~KROIntersectionSurSurWithInits() = default;

void KROIntersectionSurSurWithInits::SetConvergeInit(int converge) { _impl->SetConvergeInit(converge); }

void KROIntersectionSurSurWithInits::SetNonCutting(int nonCutting) { _impl->SetNonCutting(nonCutting); }

void KROIntersectionSurSurWithInits::SetOnlyBetweenInits(int) { _impl->SetOnlyBetweenInits(); }

void KROIntersectionSurSurWithInits::GetExitNumero(KROMathSetOfLongs& numbers) {
  kro_platform::KROSSCurve& c = Current(_impl.get());
  numbers.RemoveAll();
  // The numbers are kept with the curve itself, so they are copied without building its edge.
  for (int n : c.exitNumbers) numbers.Append(n);
}

void KROIntersectionSurSurWithInits::GetExitPoints(KROSetOfCrvParams& params) {
  kro_platform::KROSSCurve& c = Current(_impl.get());
  _impl->Build(CurrentCurveIndex(_impl.get()));
  params.RemoveAll();
  params.SetReference(c.edge);
  // Exit points are stored as indices into the parameters of the curve's points: indices 0 and 4
  // give pointParams[0] and pointParams[4]. The build comes first because the parameters refer to
  // the edge.
  for (int idx : c.exitPointIndex) params.AddParam(KROCrvParam(c.pointParams[idx], c.edge));
}

void KROIntersectionSurSurWithInits::GetSingularPoints(KROSetOfCrvParams& params) {
  kro_platform::KROSSCurve& c = Current(_impl.get());
  _impl->Build(CurrentCurveIndex(_impl.get()));
  params.RemoveAll();
  params.SetReference(c.edge);
  // Same indirection as for the exit points, through the list of singular points.
  for (int idx : c.singularPointIndex) params.AddParam(KROCrvParam(c.pointParams[idx], c.edge));
}

// ---------------------------------------------------------------- creation

KROIntersectionSurSur* CreateIntersection(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2, int skill, int) {
  // The object is of the derived class even though the base type is returned, which lets
  // CreateIntersectionWithInits share this function.
  KROIntersectionSurSur* op = new KROIntersectionSurSurWithInits(factory, s1, s2);
  return kro_platform::ga::RunUnlessDeferred(op, skill);
}

KROIntersectionSurSur* CreateIntersectionWithInits(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2,
                                                   int skill) {
  return CreateIntersection(factory, s1, s2, skill, 0);
}
