// Simplification of a wire: consecutive edges that continue each other
// through a vertex of no other edge become one edge (on their common edge
// curve, or on one line for straight edges), as the option byte asks.
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROLine.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROMacroPoint.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROTopCutting.h"
#include "KROTopCuttingMarks.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

using kro_topoops::KROTopCheckArgument;

namespace {

// Walks the edge uses of a wire in order and replaces neighbouring pairs by one edge where the
// option bits and the geometry allow it. Bit 1 permits merging on a shared edge curve, bit 2
// merging straight edges onto a new line, and 3 permits both. All argument checks run before the
// wire is touched. Each merge builds the new edge, swaps it into the wire, reports it to the
// journal and only then removes cells that have lost their last use.
constexpr unsigned char kSameCurve = 1;
constexpr unsigned char kOneLine = 2;

// The vertex a use of an edge starts from and the one it arrives at.
KROVertex* From(const KROEdge* e, int16_t o) {
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  return o > 0 ? s : t;
}
KROVertex* To(const KROEdge* e, int16_t o) {
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  return o > 0 ? t : s;
}

// A line, or a straight pcurve of a plane.
bool StraightCurve(const KROCurve* c) {
  if (dynamic_cast<const KROLine*>(c)) return true;
  const KROPLine* pl = dynamic_cast<const KROPLine*>(c);
  return pl && dynamic_cast<const KROPlane*>(pl->GetSurface());
}

// An edge curve holding more than one curve is refused, even if all of them are lines.
bool Straight(const KROEdge* e) {
  const KROEdgeCurve* ec = e->GetCurve();
  if (!ec || ec->GetNbCurves() != 1) return false;
  return StraightCurve(ec->GetCurve(1)) || StraightCurve(ec->GetCurve(0));
}

KROMathPoint At(const KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

}  // namespace

int KROTopologicalOperator::Simplify(KROBody* body, KRODomain* wire, KROSurface* surface, unsigned char option,
                                     int* simplified) {
  if (simplified) *simplified = 0;
  KROTopCheckArgument(body, "the body of the wire", _factory);
  KROTopCheckArgument(wire, "the wire to simplify", _factory);
  if (surface) KROTopCheckArgument(surface, "the surface of the wire", _factory);
  if (wire->GetLowDimension() != 1) KRORaiseTopObIn("TopObInDimension", "the domain to simplify is not a wire");
  if (option & ~(kSameCurve | kOneLine)) KRORaiseTopObIn("TopObInOption", "the simplification option has unknown bits");
  if (!wire->IsModifiable()) KRORaiseTopObIn("TopObInFrozen", "a frozen body holds the wire");
  const double tolerance = _factory->GetResolution();
  int merges = 0;
  // r stays put after a merge, so the new edge is tried against its next neighbour: three
  // collinear edges merge twice at r = 1 and the result is 2. The use count is read again on each
  // pass because a merge shortens the wire by one.
  for (int32_t r = 1; r < wire->GetNbCellUses();) {
    int16_t o1 = 1, o2 = 1;
    KROEdge* e1 = dynamic_cast<KROEdge*>(wire->GetCell(r, &o1));
    KROEdge* e2 = dynamic_cast<KROEdge*>(wire->GetCell(r + 1, &o2));
    KROVertex* v = e1 && e2 ? To(e1, o1) : nullptr;
    // The two uses must meet at v in wire order, be different edges, and neither may close on
    // itself at v.
    bool merge = v && v == From(e2, o2) && e1 != e2 && From(e1, o1) != v && To(e2, o2) != v;
    if (merge) {
      KROListPtrKROCell around;
      v->GetBnddCells(body, around, 1);
      // Exactly two edges of the body may end at v; a third would still need the vertex that the
      // merge drops.
      merge = around.Size() == 2;
    }
    int16_t c1 = 1, c2 = 1;
    // The product of use and curve orientation is the direction of travel along the curve. A use
    // of 1 on a curve at -1 matches a use of -1 on a curve at 1, as both give -1.
    const bool sameCurve = merge && (option & kSameCurve) && e1->GetCurve(&c1) == e2->GetCurve(&c2) && o1 * c1 == o2 * c2;
    bool oneLine = false;
    if (merge && !sameCurve && (option & kOneLine) && Straight(e1) && Straight(e2)) {
      const KROMathPoint a = At(From(e1, o1)), m = At(v), b = At(To(e2, o2));
      const KROMathVector ab(b.GetX() - a.GetX(), b.GetY() - a.GetY(), b.GetZ() - a.GetZ());
      const double len = ab.Norm();
      if (len > tolerance) {
        const KROMathVector am(m.GetX() - a.GetX(), m.GetY() - a.GetY(), m.GetZ() - a.GetZ());
        // The cross product over len is the distance of m from the line a-b, and the dot product
        // must place m strictly between the ends. With a at 0 and b at 10 on one axis, m at 4
        // gives 40, within 0 to 100; m at 12 gives 120 and is refused, since the wire doubles back
        // there.
        oneLine = (ab ^ am).Norm() / len <= tolerance && (ab * am) > 0.0 && (ab * am) < len * len;
      }
    }
    if (!sameCurve && !oneLine) {
      ++r;
      continue;
    }
    KROVertex* first = From(e1, o1);
    KROVertex* last = To(e2, o2);
    KROEdge* merged = body->CreateEdge();
    int16_t orientation = 1;
    if (sameCurve) {
      // Along the curve: from the use that comes first on it.
      KROPointOnEdgeCurve *s1 = nullptr, *t1 = nullptr, *s2 = nullptr, *t2 = nullptr;
      e1->GetVerticesPointsOnEdgeCurve(&s1, &t1);
      e2->GetVerticesPointsOnEdgeCurve(&s2, &t2);
      merged->SetCurve(e1->GetCurve(), c1);
      // Here first and last follow the wire, while the bounding cells follow the edge, so the
      // vertices swap when e1 is used backwards: last then becomes the start.
      const bool forward = o1 > 0;
      merged->AddBoundingCell(forward ? first : last, 1, nullptr, forward ? s1 : s2);
      merged->AddBoundingCell(forward ? last : first, -1, nullptr, forward ? t2 : t1);
      orientation = o1;
    } else {
      // The line is drawn in wire direction, so the use orientation stays 1 whatever o1 and o2
      // were.
      KROLine* line = _factory->CreateLine(At(first), At(last));
      KROEdgeCurve* ec = _factory->CreateEdgeCurve(line);
      merged->SetCurve(ec, 1);
      KROPointOnEdgeCurve* p0 = _factory->CreatePointOnEdgeCurve(ec, ec->GetStartParam(), ec);
      KROPointOnEdgeCurve* p1 = _factory->CreatePointOnEdgeCurve(ec, ec->GetEndParam(), ec);
      first->GetPoint()->AttachPoint(p0);
      last->GetPoint()->AttachPoint(p1);
      merged->AddBoundingCell(first, 1, nullptr, p0);
      merged->AddBoundingCell(last, -1, nullptr, p1);
    }
    wire->RemoveCell(e1);
    wire->RemoveCell(e2);
    // With both old uses gone, position r is where e1 stood, which keeps the wire's order.
    wire->InsertAt(r, merged, orientation);
    // Reported while e1 and e2 still exist, as the loop below may remove them.
    if (_journal && _journalReporting && _edgeReporting) {
      KROListPtrKROGeometry olds, news;
      olds.Append(e1);
      olds.Append(e2);
      news.Append(merged);
      _journal->Report(KROPLXJournal::Absorption, olds, news);
    }
    for (KROCell* gone : {static_cast<KROCell*>(e1), static_cast<KROCell*>(e2), static_cast<KROCell*>(v)})
      if (gone->GetUseCount() == 0) {
        // Must precede Remove, because it still needs the cell.
        kro_topoops::KROTopForgetCell(gone);
        _factory->Remove(gone, 1);
      }
    ++merges;
  }
  if (simplified) *simplified = merges > 0 ? 1 : 0;
  return merges;
}
