/*
 * Cuts the part of an edge curve between two of its points with a knife surface, giving isolated
 * crossing points and the pieces where the curve runs along the knife. Run copies the results as
 * plain parameters; factory objects are made when a getter first asks for them, then cached. The
 * intersection operator is kept after Run when there are pieces, since their curves are read from
 * it later. The confusion operator at the end wraps a crossing operator and exposes just the
 * pieces.
 */
#include "KROCrossingInterEdgeCrvSur.h"

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIntersectionEdgeCrvSur.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"

namespace {

void CheckPointOf(const KROGeoFactory* f, const KROPointOnEdgeCurve* p, const KROEdgeCurve* c, const char* what) {
  kro_platform::ga::CheckOperatorGeometry(f, p, what);
  if (p->GetEdgeCurve() != c) KRORaiseGeoOpIn("GeoOpInInput", "the point does not lie on the edge curve");
}

}  // namespace

KROCrossingInterEdgeCrvSur::KROCrossingInterEdgeCrvSur(KROGeoFactory* factory, KROEdgeCurve* c,
                                                       KROPointOnEdgeCurve* start, KROPointOnEdgeCurve* end,
                                                       KROSurface* knife, const KROSurLimits* box)
    : KROGeoOperator(factory), _c(c), _start(start), _end(end), _knife(knife) {
  kro_platform::ga::CheckOperatorGeometry(factory, c, "the edge curve");
  CheckPointOf(factory, start, c, "the start point");
  CheckPointOf(factory, end, c, "the end point");
  kro_platform::ga::CheckOperatorGeometry(factory, knife, "the knife");
  // The box is copied, so the caller's may go away after construction. Without one, Run sets no
  // domain on the intersection.
  if (box) {
    if (box->IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the search box is empty");
    _box = *box;
    _hasBox = true;
  }
}

// Defined here because _core can only be deleted where KROIntersectionEdgeCrvSur is a complete
// type.
KROCrossingInterEdgeCrvSur::~KROCrossingInterEdgeCrvSur() = default;

int KROCrossingInterEdgeCrvSur::Related(const KROMathPoint& p) const {
  const double tol = GetTolerance();
  const bool nearStart = p.DistanceTo(_start->GetMathPoint()) <= tol;
  const bool nearEnd = p.DistanceTo(_end->GetMathPoint()) <= tol;
  // Near neither end and near both ends give the same answer. On a closed curve whose start and
  // end coincide, a crossing there cannot be given to one of them, so it gets kNoEnd; a point
  // within the tolerance of the start alone gets kStartEnd.
  if (nearStart == nearEnd) return kNoEnd;
  return nearStart ? kStartEnd : kEndEnd;
}

void KROCrossingInterEdgeCrvSur::Run() {
  _points.clear();
  _pieces.clear();
  _core.reset();
  // The run flag goes down before the work begins, so an exception in the intersection leaves the
  // operator not run rather than showing half-filled lists.
  SetRun(false);
  // Nothing is made in the factory here: the points on C and the pieces
  // are made when asked for.
  std::unique_ptr<KROIntersectionEdgeCrvSur> core(
      new KROIntersectionEdgeCrvSur(GetFactory(), _c, _start, _end, 0, nullptr, _knife));
  if (_hasBox) core->HoldDomain(_box);
  core->Run();
  core->BeginningPoint();
  while (core->NextPoint()) {
    Point p;
    KROCrvParam t;
    core->GetCrvParam(t);
    p.t = t.GetParam();
    // Null marks a point on C that has not been made yet; GetPointOnEdgeCurve fills it from the
    // stored t.
    p.poec = nullptr;
    core->GetSurParam(p.knife);
    p.xyz = _c->EvalPoint(p.t);
    p.related = Related(p.xyz);
    _points.push_back(p);
  }
  core->BeginningCurve();
  while (core->NextCurve()) {
    Piece piece;
    piece.curve = nullptr;
    piece.pcurve = nullptr;
    for (int k = 0; k < 2; ++k) {
      KROCrvParam t;
      core->GetEndCrvParam(k, t);
      piece.t[k] = t.GetParam();
      piece.ends[k] = nullptr;
      core->GetEndSurParam(k, piece.knife[k]);
      piece.related[k] = Related(_c->EvalPoint(piece.t[k]));
    }
    _pieces.push_back(piece);
  }
  // Points live entirely in their stored values, so the intersection is dropped when no piece
  // needs it.
  if (!_pieces.empty()) _core = std::move(core);
  SetRun(true);
}

// Numbers start at 1, so n = 1 is _points[0]. The reference is writable even from const getters
// because they store the objects they make in it.
KROCrossingInterEdgeCrvSur::Point& KROCrossingInterEdgeCrvSur::PointAt(int n) const {
  CheckRun();
  if (n < 1 || n > static_cast<int>(_points.size())) KRORaiseGeoOpIn("GeoOpInIndex", "no crossing point of that number");
  return _points[static_cast<size_t>(n - 1)];
}

KROCrossingInterEdgeCrvSur::Piece& KROCrossingInterEdgeCrvSur::PieceAt(int i) const {
  CheckRun();
  if (i < 1 || i > static_cast<int>(_pieces.size())) KRORaiseGeoOpIn("GeoOpInIndex", "no crossing curve of that number");
  return _pieces[static_cast<size_t>(i - 1)];
}

// Here i starts at 0, unlike in PieceAt, and is not checked: callers go through PieceAt first. A
// cached curve is reused only while the factory still knows it.
void KROCrossingInterEdgeCrvSur::MakePiece(int i) const {
  Piece& piece = _pieces[static_cast<size_t>(i)];
  if (piece.curve && GetFactory()->IsValidObject(piece.curve)) return;
  _core->BeginningCurve();
  // The intersection offers its curves only in sequence, so the walk restarts and takes i + 1
  // steps: for i = 2, NextCurve is called three times. This relies on the order Run saw when it
  // filled _pieces.
  for (int k = 0; k <= i; ++k) _core->NextCurve();
  piece.curve = _core->GetEdgeCurve();
  // The pcurve belongs to the edge curve, so both are renewed together.
  piece.pcurve = piece.curve ? piece.curve->GetPCurveOn(_knife) : nullptr;
}

int KROCrossingInterEdgeCrvSur::GetNbPoints() const {
  CheckRun();
  return static_cast<int>(_points.size());
}

KROMathPoint KROCrossingInterEdgeCrvSur::GetPoint(int n) const { return PointAt(n).xyz; }

KROPointOnEdgeCurve* KROCrossingInterEdgeCrvSur::GetPointOnEdgeCurve(int n) const {
  Point& p = PointAt(n);
  // The cached point may have been removed from the factory since the last call, in which case it
  // is made again at the same parameter.
  if (!p.poec || !GetFactory()->IsValidObject(p.poec))
    p.poec = GetFactory()->CreatePointOnEdgeCurve(_c, KROCrvParam(p.t, _c), _c);
  return p.poec;
}

KROSurParam KROCrossingInterEdgeCrvSur::GetKnifeParam(int n) const { return PointAt(n).knife; }

bool KROCrossingInterEdgeCrvSur::GetParamOn(int n, const KROCurve* curve, KROCrvParam& param) const {
  const Point& p = PointAt(n);
  if (!curve) return false;
  if (curve == _c) {
    param = KROCrvParam(p.t, _c);
    return true;
  }
  // A curve of C's tree: through C's own parameter, nothing made. Others
  // (an edge curve holding C) ask the point on C.
  if (!p.poec && _c->GetOrientation(curve) != 0) {
    _c->TransferParam(_c, KROCrvParam(p.t, _c), curve, param, 1);
    return true;
  }
  // This path can create the point on C in the factory, even though the caller asked only for a
  // parameter.
  return GetPointOnEdgeCurve(n)->GetParamOnCurve(curve, param) != 0;
}

bool KROCrossingInterEdgeCrvSur::GetSurParamThrough(int n, const KROPCurve* pcurve, KROSurParam& param) const {
  KROCrvParam t;
  // A null pcurve also ends here, as GetParamOn returns false for it, so it is never dereferenced
  // below.
  if (!GetParamOn(n, pcurve, t)) return false;
  param = pcurve->EvalSurParam(t);
  return true;
}

int KROCrossingInterEdgeCrvSur::GetRelatedEnd(int n) const { return PointAt(n).related; }

int KROCrossingInterEdgeCrvSur::GetNbCurves() const {
  CheckRun();
  return static_cast<int>(_pieces.size());
}

KROEdgeCurve* KROCrossingInterEdgeCrvSur::GetCurve(int i) const {
  // Called for its checks alone: it raises on a missing run or a bad number before MakePiece
  // indexes the list.
  PieceAt(i);
  MakePiece(i - 1);
  return _pieces[static_cast<size_t>(i - 1)].curve;
}

KROPCurve* KROCrossingInterEdgeCrvSur::GetCurvePCurve(int i) const {
  PieceAt(i);
  MakePiece(i - 1);
  return _pieces[static_cast<size_t>(i - 1)].pcurve;
}

KROPointOnEdgeCurve* KROCrossingInterEdgeCrvSur::GetCurveEnd(int i, int end) const {
  if (end != 0 && end != 1) KRORaiseGeoOpIn("GeoOpInIndex", "the end must be 0 or 1");
  Piece& piece = PieceAt(i);
  // A reference to the stored pointer, so that a newly made point is cached in the piece.
  KROPointOnEdgeCurve*& p = piece.ends[end];
  if (!p || !GetFactory()->IsValidObject(p)) p = GetFactory()->CreatePointOnEdgeCurve(_c, KROCrvParam(piece.t[end], _c), _c);
  return p;
}

KROSurParam KROCrossingInterEdgeCrvSur::GetCurveEndKnifeParam(int i, int end) const {
  if (end != 0 && end != 1) KRORaiseGeoOpIn("GeoOpInIndex", "the end must be 0 or 1");
  return PieceAt(i).knife[end];
}

int KROCrossingInterEdgeCrvSur::GetCurveEndRelated(int i, int end) const {
  if (end != 0 && end != 1) KRORaiseGeoOpIn("GeoOpInIndex", "the end must be 0 or 1");
  return PieceAt(i).related[end];
}

// ---------------------------------------------------------------- confusion

KROConfusionEdgeCurveSur::KROConfusionEdgeCurveSur(KROGeoFactory* factory, KROEdgeCurve* c, KROPointOnEdgeCurve* p0,
                                                   KROPointOnEdgeCurve* p1, KROSurface* knife,
                                                   const KROSurLimits* box)
    : KROGeoOperator(factory), _crossing(new KROCrossingInterEdgeCrvSur(factory, c, p0, p1, knife, box)) {}

KROConfusionEdgeCurveSur::~KROConfusionEdgeCurveSur() = default;

void KROConfusionEdgeCurveSur::Run() {
  // The inner operator has its own run flag; this one is raised only once the inner run has
  // returned.
  _crossing->Run();
  SetRun(true);
}

int KROConfusionEdgeCurveSur::GetNbConfusions() const {
  CheckRun();
  return _crossing->GetNbCurves();
}

// Numbers run from 1 to GetNbConfusions, checked by the inner operator, which makes the curve on
// first request.
KROEdgeCurve* KROConfusionEdgeCurveSur::GetConfusion(int i) const {
  CheckRun();
  return _crossing->GetCurve(i);
}
