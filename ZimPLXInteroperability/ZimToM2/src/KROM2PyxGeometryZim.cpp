// Newer geometry of the intermediate curves, pcurves and surfaces, and the
// check of an edge's pcurves against the older edge.
#include <cmath>

#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomZimToPyx.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROM2PyxErrorModel.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxEngineZim.h"
#include "KROM2PyxObjectsZim.h"
#include "KROM2PyxZimCommon.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROSurface.h"

using namespace kro_m2pyx_zim;

namespace {

// Room the debug records of an error model start with.
constexpr long kDebugRecords = 20;

// The cast is unchecked. It holds because the constructors of the curve, pcurve and surface
// classes accept nothing but a KROM2PyxEngineZim.
KROM2PyxEngineZim* ZimEngine(const KROMMMObject* object) {
  return static_cast<KROM2PyxEngineZim*>(object->GetEngine());
}

// File and line come from the caller, so the error names the place that found the problem and not
// this helper.
[[noreturn]] void RaiseInternal(unsigned number, const char* file, int line) {
  (new KROInteropInternalError(number))->Throw(file, line);
}

// Squared, so that callers compare with a squared resolution and need no root. The pointer must
// lead to three coordinates.
double Distance2(const KROMathPoint& a, const double* b) {
  const double dx = a.GetX() - b[0], dy = a.GetY() - b[1], dz = a.GetZ() - b[2];
  return dx * dx + dy * dy + dz * dz;
}

double Distance2(const KROMathPoint& a, const KROMathPoint& b) {
  const double c[3] = {b.GetX(), b.GetY(), b.GetZ()};
  return Distance2(a, c);
}

void WritePoints(const KROMathPoint& a, const KROMathPoint& b, const double* p, const double* q) {
  if (!Out().IsActive()) return;
  Out().Print(2, " KROM2PyxPCurveZim::MakeC2: crv Pyx entre :", a);
  Out().Print(" et \n", b);
  Out().Print(2, "arete Zim entre :", KROMathPoint(p[0], p[1], p[2]));
  Out().Print(" et \n", KROMathPoint(q[0], q[1], q[2]));
}

// The error model of an edge whose pcurves do not join: all its pcurves.
// A save that fails leaves the migration as it was.
void SaveGapModel(const std::vector<KROGeometry*>& pcurves) {
  try {
    KROM2PyxDebugInfos infos(kDebugRecords);
    for (KROGeometry* g : pcurves) infos.Append(g);
    char name[] = "PCurveZimMakeC2_GapInterPCurve";
    // The save routine may be absent, so it is tested before it is called.
    if (KROM2PyxSaveErrorModel) KROM2PyxSaveErrorModel(name, infos);
  } catch (...) {  // the error model only helps whoever looks into the gap
  }
}

}  // namespace

// Nothing is appended until the front has answered with at least one curve, so a failure leaves
// the caller's list as it was. Whatever error the front raises is replaced by CurveError.
void KROM2PyxCurveZim::MakeC2(KROListPtrKROCurve& curves, int16_t& orientation) {
  int element = static_cast<int>(GetId());
  int front = 0;
  std::vector<KROGeometry*> made;
  KRO_TRY { made = ZimEngine(this)->GetGeomZimToPyx()->TransfertCurve(element, front); }
  KRO_CATCH(KROError, e) {
    Err().Print(2, "KROM2PyxCurveZim::MakeC2 : KROError catchee sur jele :%i\n", element);
    RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
  }
  KRO_ENDTRY
  if (made.empty()) {
    Err().Print("KROM2PyxCurveZim::MakeC2 : No result from KROGeomZimToPyx::TransfertCurve\n");
    RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
  }
  for (KROGeometry* g : made) curves.Append(static_cast<KROCurve*>(g));
  // A front orientation of 0 gives -1 here, whereas the surface version below turns 0 into 1.
  orientation = front > 0 ? 1 : -1;
  // The rest only writes the trace; leaving here saves evaluating the end points of each curve.
  if (!Out().IsActive()) return;
  for (size_t i = 0; i < made.size(); ++i) {
    const KROCurve* c = static_cast<KROCurve*>(made[i]);
    Out().Print("courbe Pyx nu %d", static_cast<int>(i + 1));
    Out().Print(" entre : ", c->EvalPoint(c->GetStartParam()));
    Out().Print(" et ", c->EvalPoint(c->GetEndParam()));
    Out().Print(" orient/Zim :%d \n", front);
  }
}

// An error of the front is not caught here and reaches the caller unchanged, unlike for curves and
// pcurves.
void KROM2PyxSurfaceZim::MakeC2(KROListPtrKROSurface& surfaces, int& nbU, int& nbV, int16_t& orientation) {
  int element = static_cast<int>(GetId());
  long u = 0, v = 0;
  int front = 0;
  const std::vector<KROGeometry*> made = ZimEngine(this)->GetGeomZimToPyx()->TransfertSurface(element, u, v, front);
  if (front == 0) {
    front = 1;
    Err().Print(2, "KROM2PyxSurfaceZim:Pb Surface : Orientation nulle.\n");
  }
  for (KROGeometry* g : made) surfaces.Append(static_cast<KROSurface*>(g));
  nbU = static_cast<int>(u);
  nbV = static_cast<int>(v);
  // An own orientation of 1 with a front of -1 gives -1, and two negatives give 1.
  orientation = _orientation * front > 0 ? 1 : -1;
}

void KROM2PyxPCurveZim::MakeC2(KROListPtrKROPCurve& pcurves, int& orientation) {
  // The element comes from the member, because the id of a pcurve object is 0.
  int element = _element;
  std::vector<KROGeometry*> made;
  KRO_TRY {
    made = ZimEngine(this)->GetGeomZimToPyx()->TransfertEdge(element, orientation, KROGeomZimToPyx::Default);
  }
  KRO_CATCH(KROError, e) {
    if (Err().IsActive()) Err().Print("KROM2PyxPCurveZim::MakeC2 : KROError catchee sur jele :%i\n", element);
    (new KROInteropInputError(KROInteropUSurface))->Throw(__FILE__, __LINE__);
  }
  KRO_ENDTRY
  if (made.empty()) {
    Err().Print("KROM2PyxPCurveZim::MakeC2 : No result from KROGeomZimToPyx::TransfertEdge\n");
    RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
  }
  for (KROGeometry* g : made) pcurves.Append(static_cast<KROPCurve*>(g));

  // The check runs whether the trace is on or not: the trace only decides
  // what is written.
  double ends[6];
  int32_t error = 0;
  // Fills six numbers, the older edge's start and then its end, read below as p and q. If only the
  // status tells of a failure, 1 is raised as the error code.
  if (tmnext(element, ends, error) != 0 || error != 0) RaiseRoutine(error ? error : 1, "tmnext", __FILE__, __LINE__);
  const double* p = ends;
  const double* q = ends + 3;
  const KROPCurve* first = static_cast<KROPCurve*>(made.front());
  const KROPCurve* last = static_cast<KROPCurve*>(made.back());
  // The pcurves count as one chain: a is the start of the first and b the end of the last,
  // whatever lies between them.
  const KROMathPoint a = first->EvalPoint(first->GetStartParam());
  const KROMathPoint b = last->EvalPoint(last->GetEndParam());
  const double r = GetEngine()->GetResolution();
  const double r2 = r * r;
  const double ab = Distance2(a, b);
  const double pq = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
  const double ap = Distance2(a, p), aq = Distance2(a, q), bp = Distance2(b, p), bq = Distance2(b, q);
  // A positive orientation expects a at p and b at q, a negative one a at q and b at p. The closed
  // case has to be tested first: there all four points can coincide, and the test for a reversed
  // edge would match too.
  const int o = orientation;
  if (ab < r2 && pq < r2) {
    WritePoints(a, b, p, q);
    Out().Print("KROM2PyxPCurveZim::MakeC2 : Arete fermee\n");
  } else if ((aq < r2 && bp < r2 && o > 0) || (ap < r2 && bq < r2 && o < 0)) {
    // For example, p and a stand at opposite ends: p = (0,0,0), q = (1,0,0), a = (1,0,0), b =
    // (0,0,0) with orientation 1 makes aq and bp 0, so the edge runs against its stated sense and
    // is raised as an error.
    WritePoints(a, b, p, q);
    Out().Print("KROM2PyxPCurveZim::MakeC2 : Arete inversee\n");
    RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
  } else if ((aq < r2 && bp < r2 && o < 0) || (ap < r2 && bq < r2 && o > 0) || (ap <= r2 && bq <= r2)) {
    // Consistent.
  } else if (made.size() > 1) {
    // With several pieces a mismatch of the ends is only traced. The finer tests of the next
    // branch measure one pcurve and would not fit a chain.
    WritePoints(a, b, p, q);
    Out().Print("KROM2PyxPCurveZim::MakeC2 : Arete differente\n");
  } else {
    // A single pcurve whose ends miss the older ones may still be accepted if its length, its
    // position and its sense are close enough.
    const double lpyx = KROM2PyxCurveBuilder::GetCurveLength(first);
    double lzim = 0;
    ysismp(element, lzim, error);
    const double ratio = lzim > 0 ? lpyx / lzim : HUGE_VAL;
    const double mean = (lzim + lpyx) / 2;
    // The vector between the midpoints of the two end pairs, which stays the same when either edge
    // is turned round; c is its squared length.
    const double mx = (p[0] + q[0] - a.GetX() - b.GetX()) / 2, my = (p[1] + q[1] - a.GetY() - b.GetY()) / 2,
                 mz = (p[2] + q[2] - a.GetZ() - b.GetZ()) / 2;
    const double c = mx * mx + my * my + mz * mz;
    if (Out().IsActive()) {
      KROM2PyxDumpCurve(first, &Out());
      Out().Print("arete Zim entre :", KROMathPoint(p[0], p[1], p[2]));
      Out().Print(" et \n", KROMathPoint(q[0], q[1], q[2]));
    }
    // Lengths of 10 and 8.5 give a ratio of 0.85 and raise. When the mean length is within the
    // resolution the ratio is ignored, since tiny lengths can differ by a large factor without
    // mattering.
    if (mean > r && (ratio > 1.1 || ratio < 0.9)) {
      Out().Print("KROM2PyxPCurveZim::MakeC2 : Aretes tres differentes. jele Zim=%i lg Zim=%f lg Pyx=%f ratio:%f\n",
                  element, lzim, lpyx, ratio);
      RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
    }
    // Both sides are squared, so the limit is 100 times the resolution: with 0.001 the midpoints
    // may lie 0.1 apart.
    if (c > 10000 * r2) {
      Out().Print("KROM2PyxPCurveZim::MakeC2 : Aretes decalees. lg Zim=%f lg Pyx=%f distance centre Zim-Pyx=%f\n",
                  lzim, lpyx, std::sqrt(c));
      RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
    }
    // Each end must not be nearer to the wrong older end than to its own. With orientation 1, ap =
    // 4 and aq = 1, the start lies closer to the older end and the edge is refused.
    if ((o > 0 && (aq < ap || bp < bq)) || (o < 0 && (ap < aq || bq < bp))) {
      Out().Print("KROM2PyxPCurveZim::MakeC2 : Aretes dissemblables. lg Zim=%f lg Pyx=%f ratio:%f\n", lzim, lpyx,
                  ratio);
      RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
    }
    Out().Print("KROM2PyxPCurveZim::MakeC2 : Arete differente. lg Zim=%f lg Pyx=%f ratio:%f\n", lzim, lpyx, ratio);
  }
  // Gaps between consecutive pcurves: written, never raised.
  const double t = GetEngine()->GetFactory() ? GetEngine()->GetFactory()->GetResolution(0) : r;
  // The limit t is the factory's resolution, or the engine's when there is no factory. A single
  // piece has no neighbour and the loop does not run.
  for (size_t i = 0; i + 1 < made.size(); ++i) {
    const KROPCurve* c1 = static_cast<KROPCurve*>(made[i]);
    const KROPCurve* c2 = static_cast<KROPCurve*>(made[i + 1]);
    const KROMathPoint e = c1->EvalPoint(c1->GetEndParam());
    const KROMathPoint s = c2->EvalPoint(c2->GetStartParam());
    const double d = std::sqrt(Distance2(e, s));
    if (d > t) {
      if (Out().IsActive()) {
        Out().Print(" KROM2PyxPCurveZim::MakeC2: gap entre :", e);
        Out().Print(" et ", s);
        Out().Print(" Jele Zim=%i Distance=%f > resolution=%f\n", element, d, t);
      }
      Err().Print(2, "KROM2PyxPCurveZim::MakeC2 : PCurves consecutives non jointes\n");
      // The whole chain is saved, not just the two pieces at the gap, and this happens once per
      // gap.
      if (KROM2PyxErrorModel != 0) SaveGapModel(made);
    }
  }
}
