// Sweep limits: their data, the evaluations along the sweep's axis and the
// operand each contributes to the relimitation.
//
// Evaluation of a limit over the profile's footprint: the four corner lines
// of the footprint, parallel to the axis, are intersected with the limit
// (a surface through the curve/surface intersection, a body through the
// dynamic curve/body intersection, anything else by the mean of its box
// on the line); the answer is the mean distance found, else the middle of
// the limit's box range on those lines.
#include "KROSweepLimit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCurve.h"
#include "KRODynIntersectionCrvBodyCreate.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvSur.h"
#include "KROLine.h"
#include "KROMathBox2D.h"
#include "KROMathConstants.h"
#include "KROMathLine.h"
#include "KROPLXOutput.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSurface.h"
#include "KROSweepBoxes.h"
#include "KROSweepTrace.h"
#include "KROVertex.h"

// The mere presence of the variable turns this on, even with an empty value; it is read once,
// during static initialization.
bool KROSweepLimit::OldShapeOn = std::getenv("KROPLXOldShapeOn") != nullptr;

using namespace kro_brepops;

namespace {

// Margin of BoxCalculation on every side.
constexpr double kBoxMargin = 0.01;

KROGeoFactory* FactoryOf(KROGeometry* g) { return g ? g->GetFactory() : nullptr; }

// The corner lines of a footprint.
std::vector<KROMathLine> CornerLines(const KROMathBox2D* footprint, const KROMathLine* axis) {
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  footprint->GetExtremities(u0, u1, v0, v1);
  return {FootprintLine(*axis, u0, v0), FootprintLine(*axis, u1, v0), FootprintLine(*axis, u0, v1),
          FootprintLine(*axis, u1, v1)};
}

// For these types the operand is the propagation body, and the evaluations also store a value in
// _extra.
bool IsAxisType(KROLimitType t) { return t == NextAlongAxis || t == ThruNextAlongAxis || t == LastAlongAxis; }

}  // namespace

KROSweepLimit::KROSweepLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset,
                             KROGeometry* limit, KROBody* propagationBody, KROPropagationType propagation,
                             unsigned char thickness)
    : _id(id),
      _type(type),
      _reverted(axisReverted),
      _offset(offset),
      _limit(limit),
      _body(propagationBody),
      _propagation(propagation),
      _brep(10),
      _thickness(thickness) {}

// The first cell stands as the limit, or null for an empty list; the full list is kept for
// BoxEvaluation, which spans all the cells when there are several.
KROSweepLimit::KROSweepLimit(KROLimit id, KROLimitType type, unsigned char axisReverted, double offset,
                             KROListPtrKROCell& cells, KROBody* propagationBody, KROPropagationType propagation,
                             unsigned char thickness)
    : KROSweepLimit(id, type, axisReverted, offset, cells.Size() ? cells[1] : nullptr, propagationBody, propagation,
                    thickness) {
  _cells = cells;
}

KROSweepLimit::~KROSweepLimit() = default;

// One step back is remembered: after a second call, _limitInitial holds the first replacement and
// no longer the limit given at construction.
void KROSweepLimit::SetLimit(KROGeometry* limit) {
  _limitInitial = _limit;
  _limit = limit;
}

void KROSweepLimit::SetPropagationBody(KROBody* body) {
  _bodyInitial = _body;
  _body = body;
}

// Positions start at 1 and smaller ones are ignored. The list is grown to reach i, then removing
// and inserting at the same place replaces the entry without shifting those after it.
void KROSweepLimit::SetBrepCell(int i, KROCell* cell) {
  if (i < 1) return;
  if (i > _brep.Size()) _brep.Size(i);
  _brep.RemovePosition(i);
  _brep.InsertAt(i, cell);
}

// Takes ownership of the list, even when its cells are merged into an earlier one and the list
// itself is freed on return. Duplicates are removed on merging, not from the first list given.
void KROSweepLimit::SetFinalBrepCell(KROListPtrKROCell* cells) {
  std::unique_ptr<KROListPtrKROCell> given(cells);
  if (!given) return;
  if (!_final) {
    _final = std::move(given);
    return;
  }
  _final->Append(*given);
  _final->RemoveDuplicates();
}

// Each call that yields an operand allocates a new one; an offset limit has none and gives null.
// An Until limit cuts with its own geometry unless the propagation is Closing, when the body takes
// its place.
kro_brepops::SweepOper* KROSweepLimit::GetOperation() const {
  constexpr int kLimitOperand = 4;
  if (IsAxisType(_type)) return new SweepOper(kLimitOperand, _body);
  if (_type != Until) return nullptr;
  if (_propagation != Closing) return new SweepOper(kLimitOperand, _limit);
  if (!_body && SweepTraceOn()) KROPLXOutput::_std_out << "ERROR : UNTIL avec propagation mais Body NULL\n";
  return new SweepOper(kLimitOperand, _body);
}

// Returns one position along the axis and the range around it. An offset of 10, reverted, gives
// -10 for the result, low, high and _extra. Otherwise the result is the mean over the corner lines
// that meet the limit: hits at 4 and 6 with two misses give 5. With no hit at all, a box range of
// 2 to 10 and a margin of 1 give low 1, high 11 and the middle, 6.
double KROSweepLimit::ExtraEvaluation(const KROMathBox2D* footprint, const KROMathLine* axis, double margin,
                                      double& low, double& high) {
  if (_type == OffsetFromProfile) {
    const double r = _reverted ? -_offset : _offset;
    low = high = _extra = r;
    return r;
  }
  BoxEvaluation(footprint, axis, low, high);
  low -= margin;
  high += margin;
  // The far end in the sweep's direction, margin included, so that the extent reaches past the
  // body's box.
  if (IsAxisType(_type)) _extra = _reverted ? low : high;
  double sum = 0.0;
  int count = 0;
  for (const KROMathLine& line : CornerLines(footprint, axis)) {
    double t = 0.0;
    if (InterEvaluation(&line, t)) {
      sum += t;
      ++count;
    }
  }
  return count ? sum / count : 0.5 * (low + high);
}

// Picks one box to stand for the limit, then takes its range over the four corner lines. Axis
// types and Closing use the propagation body when there is one, ahead of the limit itself.
void KROSweepLimit::BoxEvaluation(const KROMathBox2D* footprint, const KROMathLine* axis, double& low,
                                  double& high) {
  const std::vector<KROMathLine> lines = CornerLines(footprint, axis);
  KROMathBox box;
  if ((IsAxisType(_type) || _propagation == Closing) && _body) {
    _body->GetBoundingBox(box);
  } else if (auto* plane = dynamic_cast<KROPlane*>(_limit)) {
    // The plane where the corner lines cross it.
    const KROMathPoint o = plane->EvalPoint(0.0, 0.0);
    const KROMathDirection n = plane->EvalNormal(KROSurParam(0.0, 0.0));
    for (const KROMathLine& l : lines) {
      // The parameter is the distance to the plane along its normal divided by dn: from the origin
      // along z, a plane at z = 5 gives 5. A line nearly parallel to the plane is skipped, as the
      // division would send its point towards infinity.
      const double dn = l.GetDirection() * n;
      if (std::fabs(dn) > KROEpsg) box.AddInside(l.EvalPoint(((o - l.GetOrigin()) * n) / dn));
    }
  } else if (_limit && dynamic_cast<KROCell*>(_limit) && _cells.Size() > 1) {
    // A list of cells spans every one of them.
    for (int32_t i = 1; i <= _cells.Size(); ++i) {
      const KROMathBox one = BoxCalculation(_cells[i]);
      if (!one.IsEmpty()) box.AddInside(one);
    }
  } else if (_limit) {
    box = BoxCalculation(_limit);
  }
  // Reached with no usable limit, or with a plane parallel to the corner lines; the range
  // collapses to zero.
  if (box.IsEmpty()) {
    low = high = 0.0;
    return;
  }
  // The first line overwrites low and high, so the caller's values are not read; the others widen
  // them. Ranges 2 to 5 and 3 to 8 give 2 to 8.
  bool first = true;
  for (const KROMathLine& l : lines) {
    double lo = 0.0, hi = 0.0;
    BoxRangeOnLine(box, l, lo, hi);
    if (first || lo < low) low = lo;
    if (first || hi > high) high = hi;
    first = false;
  }
}

// Gathers the parameters of all meetings of the line with the limit, then reduces them to one
// according to the type. Returns 0 and leaves t alone when nothing usable is found.
unsigned char KROSweepLimit::InterEvaluation(const KROMathLine* line, double& t) {
  std::vector<double> found;
  KROSurface* surface = dynamic_cast<KROSurface*>(_limit);
  // A face is replaced by its whole surface, so meetings outside the face's boundary count too.
  if (auto* face = dynamic_cast<KROFace*>(_limit)) surface = face->GetSurface();
  KROBody* body = dynamic_cast<KROBody*>(_limit);
  // A limit that is neither body, face nor surface gives way to the propagation body; its box is
  // used when there is no such body.
  if (!body && !surface) body = _body;
  if (surface) {
    KROGeoFactory* f = FactoryOf(surface);
    // The intersection needs a line object in the factory. The inner block destroys the operator
    // before the line it refers to is removed.
    KROLine* l = f->CreateLine(line->GetOrigin(), line->GetDirection());
    {
      std::unique_ptr<KROIntersectionCrvSur> op(CreateIntersection(f, l, surface, 0));
      if (op->IsConfused() && SweepTraceOn()) KROPLXOutput::_std_out << "WARNING : confusion dans l'intersection \n";
      op->BeginningPoint();
      while (op->NextPoint()) {
        KROCrvParam p;
        op->GetCrvParam(p);
        found.push_back(p.GetParam());
      }
    }
    f->Remove(l);
  } else if (body) {
    KROGeoFactory* f = FactoryOf(_limit ? _limit : body);
    KROLine* l = f->CreateLine(line->GetOrigin(), line->GetDirection());
    {
      std::unique_ptr<KRODynIntersectionCrvBody> op(KRODynCreateIntersectionCrvBody(f, l, body, nullptr));
      op->Run();
      op->Beginning();
      while (op->NextSolution()) {
        KROCrvParam p;
        op->GetSolution(p);
        found.push_back(p.GetParam());
      }
    }
    f->Remove(l);
  } else if (_limit) {
    if (SweepTraceOn()) KROPLXOutput::_std_out << "evaluation approximative des intersections avec la limitante\n";
    double mean = 0.0;
    BoxMeanOnLine(BoxCalculation(_limit), *line, mean);
    found.push_back(mean);
  }
  if (found.empty()) return 0;
  switch (_type) {
    case Until: {
      // Several meetings are averaged: 2 and 6 give 4.
      double sum = 0.0;
      for (double d : found) sum += d;
      t = sum / found.size();
      return 1;
    }
    case NextAlongAxis:
    case ThruNextAlongAxis:
    case LastAlongAxis: {
      // Next: nearest ahead (behind when reverted); last: farthest.
      const bool last = _type == LastAlongAxis;
      bool any = false;
      for (double d : found) {
        // Hits at -3, 2 and 7 give 2 for next and 7 for last, -3 being behind. Reverted, hits at
        // -8, -3 and 4 give -3 for next and -8 for last. A hit at exactly 0 is accepted both ways.
        if (_reverted ? d > 0.0 : d < 0.0) continue;
        const bool better = !any || (last != static_cast<bool>(_reverted) ? d > t : d < t);
        if (better) t = d;
        any = true;
      }
      return any ? 1 : 0;
    }
    default:
      return 1;
  }
}

// When a lies strictly outside the span of b and c, the farther of the two from a is returned: a =
// 0, b = 3, c = 8 gives 8. Otherwise an axis type takes b or c by its direction, and the other
// types use d to choose a side.
double KROSweepLimit::ExtraCalculation(double a, double b, double c, double d) {
  const bool axis = IsAxisType(_type);
  if ((a - b) * (a - c) > 0.0) {
    if ((c - a) * (c - b) > 0.0) {
      if (axis) _extra = _reverted ? a : c;
      return c;
    }
    if (axis) _extra = _reverted ? b : a;
    return b;
  }
  if (axis) {
    _extra = _reverted ? b : c;
    return _extra;
  }
  // c is returned when d lies on its side of a: with a = 5, b = 2, c = 9, a d of 7 gives 9 and a d
  // of 3 gives 2.
  return (a - d) * (a - c) > 0.0 ? c : b;
}

void KROSweepLimit::Dump() const {
  if (!SweepTraceOn()) return;
  // These tables are indexed by the enumerators' values, so their order must follow the
  // enumerations; values out of range print a placeholder.
  static const char* const ids[] = {"Start", "End", "StartProfile", "EndProfile"};
  static const char* const types[] = {"OffsetFromProfile", "Until", "NextAlongAxis", "ThruNextAlongAxis",
                                      "LastAlongAxis"};
  static const char* const props[] = {"Single", "Extrapolated", "Closing"};
  auto& out = KROPLXOutput::_std_out;
  out << "------------------------------------------\n";
  out << "KROSweepLimit\n";
  out << "iD : " << (_id >= 0 && _id <= 3 ? ids[_id] : "?") << "\n";
  out << "type : " << (_type >= 0 && _type <= 4 ? types[_type] : "Unknown") << "\n";
  if (_type == OffsetFromProfile || IsAxisType(_type)) out << "axis reversion : " << int(_reverted) << "\n";
  if (_type == OffsetFromProfile) out << "offset : " << _offset << "\n";
  if (_type == Until || IsAxisType(_type)) {
    out << "limit : ";
    if (_limit)
      out << _limit->GetPersistentTag() << " " << _limit->IsA() << "\n";
    else
      out << "NULL\n";
    out << "propagation : " << (_propagation >= 0 && _propagation <= 2 ? props[_propagation] : "?")
        << " body " << (_body ? _body->GetPersistentTag() : 0) << "\n";
  }
  out << "extra value : " << _extra << "\n";
  out << "associate cell : " << (_associate ? _associate->GetPersistentTag() : 0) << "\n";
  out << "brep cells :";
  for (int i = 1; i <= _brep.Size(); ++i) out << " " << (_brep[i] ? _brep[i]->GetPersistentTag() : 0);
  out << "\nthickness : " << int(_thickness) << "\n";
  if (_thickness && _final) {
    out << "final brep cells :";
    for (int i = 1; i <= _final->Size(); ++i) out << " " << (*_final)[i]->GetPersistentTag();
    out << "\n";
  }
}

// The box of a body is extended by its vertices' points. Null or unhandled geometry gives an empty
// box, which is not inflated so that callers can still test for it.
KROMathBox BoxCalculation(KROGeometry* geometry) {
  KROMathBox box;
  if (auto* body = dynamic_cast<KROBody*>(geometry)) {
    body->GetBoundingBox(box);
    KROListPtrKROCell vertices;
    body->GetAllCells(vertices, 0);
    for (int i = 1; i <= vertices.Size(); ++i)
      if (auto* v = dynamic_cast<KROVertex*>(vertices[i]))
        if (v->GetPoint()) box.AddInside(v->GetPoint()->GetMathPoint());
  } else if (auto* cell = dynamic_cast<KROCell*>(geometry)) {
    cell->GetBoundingBox(box);
  } else if (auto* s = dynamic_cast<KROSurface*>(geometry)) {
    s->GetBoundingBox(box);
  } else if (auto* c = dynamic_cast<KROCurve*>(geometry)) {
    c->GetBoundingBox(box);
  } else if (auto* p = dynamic_cast<KROPoint*>(geometry)) {
    box.AddInside(p->GetMathPoint());
  }
  if (!box.IsEmpty()) box.Inflate(kBoxMargin);
  return box;
}
