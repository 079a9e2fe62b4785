// Body/body and surface/body intersection operators.
#include "KROIntersectionBodyBody.h"

#include <memory>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGCellIntersect.h"
#include "KROGeoFactory.h"
#include "KROInter.h"
#include "KROMacroPoint.h"
#include "KROObjectArgument.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROGuardedBuild.h"
#include "KROSkinOperator.h"
#include "KROSurface.h"
#include "KROTopOpErrorConverter.h"
#include "KROVertex.h"
#include "TopologicalOperatorsInternalError.h"

namespace {
// Checks caller objects inside the converter: a bad argument reaches the
// caller as this library's input error with the platform's key.
template <class F>
void Checked(F check) {
  KRO_TRY { check(); }
  KRO_CATCH(KROError, e) {
    KROTopOpErrorConverter(e);
    e->Throw(nullptr, 0, nullptr);
  }
  KRO_ENDTRY
}
}  // namespace

// Only checks and stores its arguments; the computation waits for Run or for the first accessor
// that needs it. Null bodies are let through and give an empty set of solutions, while a non-null
// body is checked against the factory.
KROIntersectionBodyBody::KROIntersectionBodyBody(KROGeoFactory* factory, KROBody* body1, KROBody* body2)
    : _factory(factory), _body1(body1), _body2(body2) {
  Checked([&] {
    if (!factory) KROCheckObjectArgument(nullptr, "factory");
    if (body1) KROCheckObjectArgument(body1, "body1", factory);
    if (body2) KROCheckObjectArgument(body2, "body2", factory);
  });
}

// Leaves the first body unset for a derived class, which must supply it through SetBody1 before
// Run.
KROIntersectionBodyBody::KROIntersectionBodyBody(KROGeoFactory* factory, KROBody* body2)
    : _factory(factory), _body2(body2) {
  Checked([&] {
    if (!factory) KROCheckObjectArgument(nullptr, "factory");
    if (body2) KROCheckObjectArgument(body2, "body", factory);
  });
}

KROIntersectionBodyBody::~KROIntersectionBodyBody() {
  // A body handed out stays whole with its cells; otherwise it goes.
  if (_result && !_handedOut && _factory->IsValidObject(_result)) {
    // The cells are removed before the body that holds them, each tested first because an earlier
    // removal may have taken it along.
    for (const Solution& s : _solutions)
      if (_factory->IsValidObject(s.cell)) _factory->Remove(s.cell, 0);
    _factory->Remove(_result, 0);
  }
}

void KROIntersectionBodyBody::Run() {
  if (_hasRun) return;
  _pointCursor = _curveCursor = -1;
  _nbPoints = _nbCurves = 0;
  // Set before the work starts, so a failed or empty run is not tried again by later accessors.
  _hasRun = 1;
  _solutions.clear();
  if (!_body1 || !_body2) return;
  kro_prims::GuardedBuild(
      _factory,
      [&] {
        // This object strips its links from the cells when it goes out of scope, so everything
        // needed later is copied into a Solution inside this block.
        KROInter inter(_factory, _body1, _body2, nullptr);
        inter.Run();
        inter.CompleteResult();
        _result = inter.GetResult();
        KROListPtrKROCell cells = inter.GetIntersectionCells();
        cells.RemoveDuplicates();
        for (int i = 1; i <= cells.Size(); ++i) {
          Solution s;
          s.cell = cells[i];
          s.dimension = s.cell->GetDimension();
          // The dimension also tells how geometry may be cast back: a point for 0, an edge curve
          // for 1. Other dimensions get no geometry and are not counted.
          if (s.dimension == 0) {
            s.geometry = static_cast<KROVertex*>(s.cell)->GetPoint();
            ++_nbPoints;
          } else if (s.dimension == 1) {
            s.geometry = static_cast<KROEdge*>(s.cell)->GetCurve();
            ++_nbCurves;
          }
          KROCell** on = nullptr;
          int16_t* sides = nullptr;
          const int32_t n = inter.GetIntersectingCells(s.cell, on, sides);
          // Starts above the highest cell dimension, 3, so the first cell found is accepted. If
          // body 1 contributes an edge, then its end vertex, then a face, lowest1 goes 1, then 0,
          // and cell1 ends as the vertex: the most precise support wins, and a tie keeps the
          // first.
          int lowest1 = 4, lowest2 = 4;
          for (int32_t k = 0; k < n; ++k) {
            const int d = on[k]->GetDimension();
            if (_body1->HoldsCell(on[k]) && d < lowest1) {
              lowest1 = d;
              s.cell1 = on[k];
            } else if (_body2->HoldsCell(on[k]) && d < lowest2) {
              lowest2 = d;
              s.cell2 = on[k];
            }
          }
          _solutions.push_back(s);
        }
      },
      [&] {
        // Undoes a partial build, so that the destructor and the accessors see no result and no
        // leftover cells.
        _result = nullptr;
        _solutions.clear();
        _nbPoints = _nbCurves = 0;
      });
}

void KROIntersectionBodyBody::RunIfNeeded() {
  if (!_hasRun) Run();
}

void KROIntersectionBodyBody::BeginningPoint() { _pointCursor = -1; }

int KROIntersectionBodyBody::GetNumberOfPoints() {
  RunIfNeeded();
  return _nbPoints;
}

// Points and curves share one list, and the cursor is an index into it. With dimensions 1, 0, 1, 0
// it stops at 1, then 3, then returns 0 and goes back to -1, so a further call starts over at the
// first point.
int KROIntersectionBodyBody::NextPoint() {
  RunIfNeeded();
  for (int i = _pointCursor + 1; i < static_cast<int>(_solutions.size()); ++i) {
    if (_solutions[static_cast<size_t>(i)].dimension == 0) {
      _pointCursor = i;
      return 1;
    }
  }
  _pointCursor = -1;
  return 0;
}

const KROIntersectionBodyBody::Solution* KROIntersectionBodyBody::CurrentPoint() const {
  return _pointCursor >= 0 ? &_solutions[static_cast<size_t>(_pointCursor)] : nullptr;
}

// Without a current point it returns null and leaves both cells as they were. Either cell may also
// be null when no support was found in that body.
KROMacroPoint* KROIntersectionBodyBody::GetPoint(KROCell*& cell1, KROCell*& cell2) {
  RunIfNeeded();
  const Solution* s = CurrentPoint();
  if (!s) return nullptr;
  cell1 = s->cell1;
  cell2 = s->cell2;
  return dynamic_cast<KROMacroPoint*>(static_cast<KROPoint*>(s->geometry));
}

void KROIntersectionBodyBody::BeginningCurve() { _curveCursor = -1; }

int KROIntersectionBodyBody::GetNumberOfCurves() {
  RunIfNeeded();
  return _nbCurves;
}

// Has its own cursor, so walking the curves does not disturb a walk over the points.
int KROIntersectionBodyBody::NextCurve() {
  RunIfNeeded();
  for (int i = _curveCursor + 1; i < static_cast<int>(_solutions.size()); ++i) {
    if (_solutions[static_cast<size_t>(i)].dimension == 1) {
      _curveCursor = i;
      return 1;
    }
  }
  _curveCursor = -1;
  return 0;
}

KROEdgeCurve* KROIntersectionBodyBody::GetCurve(KROCell*& cell1, KROCell*& cell2) {
  RunIfNeeded();
  if (_curveCursor < 0) return nullptr;
  const Solution& s = _solutions[static_cast<size_t>(_curveCursor)];
  cell1 = s.cell1;
  cell2 = s.cell2;
  return static_cast<KROEdgeCurve*>(s.geometry);
}

void KROIntersectionBodyBody::GetCurveLimits(KROCrvLimits& limits) {
  RunIfNeeded();
  if (_curveCursor < 0) return;
  KROGCellIntersect::GetLimits(static_cast<KROEdge*>(_solutions[static_cast<size_t>(_curveCursor)].cell), limits);
  // The limits attribute is dropped from the edge once read, so it does not stay on a cell of the
  // result.
  _solutions[static_cast<size_t>(_curveCursor)].cell->DeleteAttribute(KROGCellIntersect::EdgeLimitsKey());
}

KROBody* KROIntersectionBodyBody::GetBody() {
  RunIfNeeded();
  // From here on the destructor leaves the body and its cells alone; the caller has charge of
  // them.
  _handedOut = 1;
  return _result;
}

// ------------------------------------------------------------------- surface

KROIntersectionSurfaceBody::KROIntersectionSurfaceBody(KROGeoFactory* factory, KROSurface* surface, KROBody* body)
    : KROIntersectionBodyBody(factory, body), _surface(surface) {
  Checked([&] { KROCheckObjectArgument(surface, "surface", factory); });
  // The surface is wrapped in a body of its own so that the body/body algorithm can serve
  // unchanged; this object removes that body in its destructor.
  KROSkinOperator skin(factory, surface, nullptr, KROBodyFreezeOn, nullptr);
  skin.Run();
  SetBody1(skin.GetResult());
}

KROIntersectionSurfaceBody::~KROIntersectionSurfaceBody() {
  if (_body1 && _factory->IsValidObject(_body1)) _factory->Remove(_body1, 0);
}

void KROIntersectionSurfaceBody::Run() {
  if (_hasRun) return;
  KROIntersectionBodyBody::Run();
  // The first cells belong to the internal skin body, which the caller never supplied and which
  // disappears with this operator.
  for (Solution& s : _solutions) s.cell1 = nullptr;
}

// Looks for parameters already carried by the point before asking the surface to find them. With
// no current point, uv stays unchanged.
void KROIntersectionSurfaceBody::GetSurParam(KROSurParam& uv, KROCell*& cell) {
  KROCell* unused = nullptr;
  KROMacroPoint* m = GetPoint(unused, cell);
  if (!m) return;
  // A macro point groups several descriptions of one place; the first that gives parameters on
  // this very surface is used.
  for (int i = 1; i <= m->GetNbPoints(); ++i) {
    KROPoint* p = m->GetPoint(i);
    if (auto* ps = dynamic_cast<KROPointOnSurface*>(p)) {
      if (ps->GetSurface() == _surface) {
        ps->GetParam(uv);
        return;
      }
    }
    if (auto* pe = dynamic_cast<KROPointOnEdgeCurve*>(p)) {
      // For a point on an edge curve, the curve parameter is carried to the curve's trace on the
      // surface and evaluated there to get u and v. If either step is unavailable, the next
      // description is tried.
      if (KROPCurve* pc = pe->GetEdgeCurve()->GetPCurveOn(_surface)) {
        KROCrvParam t(0.0);
        if (pe->GetParamOnCurve(pc, t)) {
          KROMathPoint2D q;
          pc->EvaluateUV(t.GetParam(), &q);
          uv = KROSurParam(q.GetX(), q.GetY(), _surface);
          return;
        }
      }
    }
  }
  // Last resort, from the 3D position alone; an internal error is raised if this fails too.
  if (_surface->GetParamOfPoint(m->GetMathPoint(), uv)) return;
  (new TopologicalOperatorsInternalError(0x20001))->Throw(__FILE__, __LINE__, nullptr);
}
