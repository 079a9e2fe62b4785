/*
 * Measures boxes, bodies and lists of cells against a line, a plane or a centre curve, giving the
 * ranges, means and sides a sweep needs. The box measurements all work from the same eight
 * corners, and the two footprint functions share one pair of axes, so plane coordinates from one
 * can be turned back into a line by the other. The projections of cells start from a reversed
 * range of plus and minus kSweepFar, which callers still see after a false return.
 */
#include "KROSweepBoxes.h"

#include <cmath>
#include <functional>

#include <memory>
#include <utility>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROProjectionOperators.h"
#include "KROMathPlane.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROSweepTrace.h"
#include "KROVertex.h"

namespace kro_brepops {

namespace {
void Corners(const KROMathBox& box, KROMathPoint corners[8]) {
  const KROMathPoint lo = box.GetLow(), hi = box.GetHigh();
  // Bits 0, 1 and 2 of i choose high or low for X, Y and Z: i = 5 gives high X, low Y, high Z.
  for (int i = 0; i < 8; ++i)
    corners[i] = KROMathPoint(i & 1 ? hi.GetX() : lo.GetX(), i & 2 ? hi.GetY() : lo.GetY(),
                              i & 4 ? hi.GetZ() : lo.GetZ());
}
}  // namespace

KROMathPoint BoxCenter(const KROMathBox& box) { return box.GetCenter(); }

void BoxRangeOnLine(const KROMathBox& box, const KROMathLine& line, double& low, double& high) {
  KROMathPoint c[8];
  Corners(box, c);
  // Seeding both bounds from a real corner avoids a sentinel value. The corners suffice because a
  // linear measure over a box has its extremes there.
  low = high = line.Projection(c[0]);
  for (const KROMathPoint& p : c) {
    const double t = line.Projection(p);
    if (t < low) low = t;
    if (t > high) high = t;
  }
}

void BoxMeanOnLine(const KROMathBox& box, const KROMathLine& line, double& mean) {
  KROMathPoint c[8];
  Corners(box, c);
  double sum = 0.0;
  for (const KROMathPoint& p : c) sum += line.Projection(p);
  mean = sum / 8.0;
}

// The axes depend only on the line's direction, so separate calls for the same line agree. For
// direction (0, 0, 1), X wins the tie with Y, giving e1 = (1, 0, 0) and e2 = (0, 1, 0).
void FootprintAxes(const KROMathLine& line, KROMathVector& e1, KROMathVector& e2) {
  const KROMathVector d = line.GetDirection();
  // The world axis least aligned with the line, made normal to it.
  const double ax = std::fabs(d.GetX()), ay = std::fabs(d.GetY()), az = std::fabs(d.GetZ());
  const KROMathVector w = ax <= ay && ax <= az ? KROMathVector(1, 0, 0)
                          : ay <= az           ? KROMathVector(0, 1, 0)
                                               : KROMathVector(0, 0, 1);
  // Removing the part of w along d relies on a unit d. Taking the least aligned axis keeps the
  // remainder well away from zero length, so it can be normalized.
  e1 = (w - d * (w * d)).Normalized();
  e2 = d ^ e1;
}

KROMathBox2D BoxFootprint(const KROMathBox& box, const KROMathLine& line) {
  KROMathVector e1, e2;
  FootprintAxes(line, e1, e2);
  KROMathPoint c[8];
  Corners(box, c);
  KROMathBox2D fp;
  for (const KROMathPoint& p : c) {
    const KROMathVector w = p - line.GetOrigin();
    fp.AddInside(w * e1, w * e2);
  }
  return fp;
}

// Inverse of the mapping in BoxFootprint: (u, v) are offsets from the line's origin along the same
// e1 and e2, and the result is parallel to the line.
KROMathLine FootprintLine(const KROMathLine& line, double u, double v) {
  KROMathVector e1, e2;
  FootprintAxes(line, e1, e2);
  return KROMathLine(line.GetOrigin() + e1 * u + e2 * v, line.GetDirection());
}

// Returns 1 or -1 when every vertex is clearly on the normal's side or the opposite one, and 0
// when the body straddles or touches the plane or has no vertices.
int BodyVsPlane(const KROMathPlane& plane, KROBody* body, double& mean) {
  mean = 0.0;
  KROListPtrKROCell vertices;
  body->GetAllCells(vertices, 0);
  const int n = vertices.Size();
  if (n == 0) return 0;
  const KROMathVector normal = plane.GetNormal();
  bool ahead = false, behind = false, on = false;
  double sum = 0.0;
  for (int i = 1; i <= n && !(ahead && behind); ++i) {
    auto* v = static_cast<KROVertex*>(vertices[i]);
    KROMathBox box;
    v->GetBoundingBox(box);
    // The vertex box's extent along the normal serves as that vertex's own tolerance, widened
    // slightly by KROEpsg. With an extent of 0.02, a vertex 0.01 from the plane counts as on it.
    const double a = std::fabs((box.GetHigh() - box.GetLow()) * normal);
    const double tau = a + (a + 1.0) * KROEpsg;
    const double s = (v->GetPoint()->GetMathPoint() - plane.GetOrigin()) * normal;
    sum += s;
    if (s > tau)
      ahead = true;
    else if (s < -tau)
      behind = true;
    else
      on = true;
  }
  // A straddling body may have ended the loop early with a partial sum, so this return comes first
  // and leaves mean at 0. A touching body also returns 0, but with its mean set.
  if (ahead && behind) return 0;
  mean = sum / n;
  if (on) return 0;
  return behind ? -1 : 1;
}

bool ProjectOnCenterLine(const KROListPtrKROCell& cells, const KROMathLine& line, int& edge, double& mean,
                         double& min, double& max, KROCell*& atMin, KROCell*& atMax) {
  // A line has no edges to choose between, so the edge number is fixed at 1.
  edge = 1;
  min = kSweepFar;
  max = -kSweepFar;
  mean = 0.0;
  atMin = atMax = nullptr;
  if (cells.Size() == 0) {
    if (SweepTraceOn()) KROPLXOutput::_std_out << "Pb de calcul de la projection de la liste sur le center contour \n";
    return false;
  }
  double sum = 0.0;
  for (int i = 1; i <= cells.Size(); ++i) {
    auto* v = dynamic_cast<KROVertex*>(cells[i]);
    if (!v) continue;
    const double t = line.Projection(v->GetPoint()->GetMathPoint());
    sum += t;
    // Strict comparisons keep the first cell in the list when several project to the same value.
    if (t < min) min = t, atMin = cells[i];
    if (t > max) max = t, atMax = cells[i];
  }
  mean = sum / cells.Size();
  if (SweepTraceOn())
    KROPLXOutput::_std_out << "Encombrement de la projection de la liste sur le center contour :\n"
                           << "oMin\t [" << min << "]\n"
                           << "oMean [" << mean << "]\n"
                           << "oMax  [" << max << "]\n";
  return true;
}

namespace {

// The points of the vertices among the cells, with their cells.
std::vector<std::pair<KROMathPoint, KROCell*>> VertexPoints(const KROListPtrKROCell& cells) {
  std::vector<std::pair<KROMathPoint, KROCell*>> points;
  for (int i = 1; i <= cells.Size(); ++i)
    if (auto* v = dynamic_cast<KROVertex*>(cells[i]))
      if (v->GetPoint()) points.emplace_back(v->GetPoint()->GetMathPoint(), cells[i]);
  return points;
}

void ReportProjection(bool found, int edge, double mean, double min, double max) {
  if (!SweepTraceOn()) return;
  if (!found) {
    KROPLXOutput::_std_out << "Pb de calcul de la projection de la liste sur le center contour \n";
    return;
  }
  KROPLXOutput::_std_out << "Encombrement de la projection de la liste sur le center contour :\n"
                         << "oNumEdge [" << edge << "]\n"
                         << "oMin\t    [" << min << "]\n"
                         << "oMean    [" << mean << "]\n"
                         << "oMax     [" << max << "]\n";
}

}  // namespace

bool ProjectOnCenterCurve(const KROListPtrKROCell& cells, KROBody* center, int& edge, double& mean, double& min,
                          double& max, KROCell*& atMin, KROCell*& atMax) {
  edge = 1;
  min = kSweepFar;
  max = -kSweepFar;
  mean = 0.0;
  atMin = atMax = nullptr;
  // Only the first domain of the centre body is used as the wire.
  KRODomain* wire = center && center->GetNbDomains() > 0 ? center->GetDomain(1) : nullptr;
  const auto points = VertexPoints(cells);
  if (!wire || wire->GetNbCellUses() == 0 || points.empty()) {
    ReportProjection(false, edge, mean, min, max);
    return false;
  }
  // A scratch factory for the projections, closed on every exit.
  std::unique_ptr<KROGeoFactory, void (*)(KROGeoFactory*)> scratch(
      PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.0), [](KROGeoFactory* f) { PLXCloseRootContainer(f); });
  // The sense combines the edge's orientation in the wire with its curve's orientation on the
  // edge; two reversals cancel out to 1.
  auto curveOf = [wire](int k, int& sense) {
    int16_t inWire = 1, onEdge = 1;
    auto* e = static_cast<KROEdge*>(wire->GetCell(k, &inWire));
    KROEdgeCurve* c = e->GetCurve(&onEdge);
    sense = inWire * onEdge;
    return c;
  };
  // Projects every point on the curve and returns the total number of solutions. A null callback
  // just counts them.
  auto solutions = [&](KROCurve* curve, const std::function<void(double, KROCell*)>& each) {
    int count = 0;
    for (const auto& pc : points) {
      std::unique_ptr<KROProjectionPtCrv> op(CreateProjection(scratch.get(), pc.first, curve, nullptr, 0));
      const int n = op->GetNumberOfSolutions();
      for (int i = 1; i <= n; ++i) {
        KROCrvParam p;
        op->GetParam(i, p);
        if (each) each(p.GetParam(), pc.second);
      }
      count += n;
    }
    return count;
  };
  int sense = 1;
  if (wire->GetNbCellUses() > 1) {
    // Starting at -1 lets edge 1 be taken even with no solutions, and the strict comparison below
    // keeps the earliest edge on a tie.
    int best = -1;
    for (int32_t k = 1; k <= wire->GetNbCellUses(); ++k) {
      const int n = solutions(curveOf(k, sense), nullptr);
      if (n > best) best = n, edge = k;
    }
  }
  // The counting loop leaves sense at the last edge's value, so it must be fetched again for the
  // chosen one.
  KROCurve* chosen = curveOf(edge, sense);
  double sum = 0.0;
  const int count = solutions(chosen, [&](double t, KROCell* cell) {
    sum += t;
    if (t < min) min = t, atMin = cell;
    if (t > max) max = t, atMax = cell;
  });
  if (count == 0) {
    ReportProjection(false, edge, mean, min, max);
    return false;
  }
  // The mean is over solutions, not points: a point with two projections weighs twice.
  mean = sum / count;
  // On a reversed edge parameters are negated to increase along the wire, which exchanges the
  // extremes and their cells. A range of 2 to 5 with mean 3 becomes -5 to -2 with mean -3.
  if (sense == -1) {
    mean = -mean;
    const double lo = -max, hi = -min;
    min = lo, max = hi;
    std::swap(atMin, atMax);
  }
  ReportProjection(true, edge, mean, min, max);
  return true;
}

}  // namespace kro_brepops
