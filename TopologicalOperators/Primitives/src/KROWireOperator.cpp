/*
 * Builds a wire body from one curve or a chain of curves, or makes one by extending or closing an
 * existing wire. The curve constructors only copy and check their input, and the first Run orients
 * the curves, creates the wire and fills it with edges. The extending and closing constructors do
 * their work at once, so for them Run only checks the target and hands the result over. The wire
 * under construction is shared between the steps through _builtDomain, which also tells Run that
 * nothing is left to build.
 */
#include "KROWireOperator.h"

#include <vector>

#include "KROBody.h"
#include "KROCurvesArrange.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROPLXDebug.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitivesInternal.h"
#include "KROTopOpArguments.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireStatus.h"
#include "KROWireTools.h"

namespace {

void WriteWholeCurveBanner() {
  KROPLXOutput::std_err << "\033[41m************************* WARNING *************************\033[0m" << "\n";
  KROPLXOutput::std_err << "\033[41mKROWireOperator : use constructor with KROCrvLimits. MAY-99\033[0m" << "\n";
  KROPLXOutput::std_err << "\033[41m***********************************************************\033[0m" << "\n";
}

// Gives null when the vertex's point is not a macro point. The callers here use it on vertices
// that they have just given one.
KROMacroPoint* MacroOf(KROVertex* v) { return dynamic_cast<KROMacroPoint*>(v->GetPoint()); }

}  // namespace

// ---------------------------------------------------------------- constructors

void KROWireOperator::InitCurves(int count, KROCurve* const* curves, const KROCrvLimits* limits,
                                 const int16_t* orientations, bool banner) {
  // Common part of the constructors that take curves. The arrays are copied, so the caller may
  // release them after construction; limits and orientations stay unset when not given, which
  // later steps test for.
  if (banner) WriteWholeCurveBanner();
  DropFreshResult();
  if (count <= 0 || !curves) KRO_PRIMS_RAISE_NULL();
  const size_t n = static_cast<size_t>(count);
  _curves.reset(new KROCurve*[n]);
  _count = count;
  if (limits) _limits.reset(new KROCrvLimits[n]);
  if (orientations) _orientations.reset(new int16_t[n]);
  // The null test covers the whole array before any curve is passed to the argument check or
  // copied.
  for (int i = 0; i < count; ++i)
    if (!curves[i]) KRO_PRIMS_RAISE_NULL();
  KROTopOpCheckArguments(count, curves, "a curve of the wire");
  for (int i = 0; i < count; ++i) {
    _curves[i] = KROPLXDebug::krocxitf(curves[i]);
    if (limits) {
      // Empty limits are refused here, because later steps take a low and a high parameter from
      // them without a further test.
      if (limits[i].GetEmptyWord() != 0) KRO_PRIMS_RAISE_NULL();
      _limits[i] = limits[i];
    }
    if (orientations) _orientations[i] = orientations[i];
  }
  // The closed and infinite flags make sense only for a lone curve; a chain is not examined for
  // them.
  if (count == 1) SingleCurveFlags();
}

KROWireOperator::KROWireOperator(KROGeoFactory* factory, KROCurve* curve, KROCrvLimits limits, int16_t orientation,
                                 KROBody* target, KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  // The orientation must be exactly 1 or -1. Passing the addresses of the parameters on is fine
  // because InitCurves copies the values.
  if (!curve || (orientation != 1 && orientation != -1)) KRO_PRIMS_RAISE_NULL();
  InitCurves(1, &curve, &limits, &orientation, false);
}

KROWireOperator::KROWireOperator(KROGeoFactory* factory, int count, KROCurve* const* curves,
                                 const KROCrvLimits* limits, const int16_t* orientations, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  if (count <= 0 || !curves || !limits || !orientations) KRO_PRIMS_RAISE_NULL();
  // An orientation of 0 is refused here, unlike in the constructor without limits, which leaves
  // such values to Run.
  for (int i = 0; i < count; ++i)
    if (orientations[i] != 1 && orientations[i] != -1) KRO_PRIMS_RAISE_NULL();
  InitCurves(count, curves, limits, orientations, false);
}

KROWireOperator::KROWireOperator(KROGeoFactory* factory, int count, KROCurve* const* curves, KROBody* target,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  // With neither limits nor orientations, the curves are used over their current range and Run
  // works out how they follow one another.
  InitCurves(count, curves, nullptr, nullptr, true);
}

KROWireOperator::KROWireOperator(KROGeoFactory* factory, int count, KROCurve* const* curves,
                                 const int16_t* orientations, KROBody* target, KROBodyFreezeMode freeze,
                                 KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  // The orientations are not tested at this point. A 0 for a lone curve later becomes 1, while in
  // a chain any value other than 1 or -1 raises in BuildChain.
  InitCurves(count, curves, nullptr, orientations, true);
}

KROWireOperator::KROWireOperator(KROGeoFactory* factory, KROCurve* curve, KROBody* target, KROBodyFreezeMode freeze,
                                 KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, target, freeze, journal) {
  // The banner is written here, before the null test, and InitCurves gets false so that it doesn't
  // appear twice.
  WriteWholeCurveBanner();
  if (!curve) KRO_PRIMS_RAISE_NULL();
  InitCurves(1, &curve, nullptr, nullptr, false);
}

KROWireOperator::KROWireOperator(KROGeoFactory* factory, KROBody* body, KROVertex* vertex, KROCurve* curve,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, nullptr, freeze, journal) {
  DropFreshResult();
  if (!curve || !body || !vertex) KRO_PRIMS_RAISE_NULL();
  KROTopOpCheckArgument(body, "the body of the wire to extend");
  KROTopOpCheckArgument(vertex, "the vertex to extend from");
  KROTopOpCheckArgument(curve, "the curve of the extension");
  // Tells Run not to build from curves, since this constructor fills no curve array.
  _builtAtConstruction = 1;
  Extend(body, KROPLXDebug::krocxitf(vertex), KROPLXDebug::krocxitf(curve));
}

KROWireOperator::KROWireOperator(KROGeoFactory* factory, KROBody* body, KROCurve* curve, int16_t side,
                                 KROBodyFreezeMode freeze, KROPLXJournalList* journal)
    : KROGeoToTopOperator(factory, nullptr, freeze, journal) {
  DropFreshResult();
  if (!curve || !body) KRO_PRIMS_RAISE_NULL();
  KROTopOpCheckArgument(body, "the body of the wire to close");
  KROTopOpCheckArgument(curve, "the closing curve");
  _builtAtConstruction = 1;
  // Side chooses the direction in which the closing curve is run through: 1 along it, any other
  // value against it.
  Close(body, KROPLXDebug::krocxitf(curve), side);
}

KROWireOperator::~KROWireOperator() = default;

// ---------------------------------------------------------------- curves

int KROWireOperator::IsCurveClosed(KROCurve* curve) const {
  if (curve->IsClosed()) return 1;
  if (curve->IsAKindOf("KROLine")) return 0;
  KROCrvLimits maximal;
  curve->GetMaxLimits(maximal);
  // Catches curves that don't report themselves closed but whose ends nearly touch. The ends are
  // those of the maximal limits, not of the range in use, so the answer holds only for the whole
  // curve. Lines have left already and are not evaluated at their limits.
  if (curve->EvalPoint(maximal.GetLow()).DistanceTo(curve->EvalPoint(maximal.GetHigh())) < _tolerance) {
    KROPLXOutput::std_out << " *** la Curve est FERMEE a la resolution pret  *** " << "\n";
    return 1;
  }
  return 0;
}

// Given limits take precedence over the curve's own range. Low and high follow the curve's
// parameter, whatever the orientation.
void KROWireOperator::CurveRange(int i, KROCrvParam& low, KROCrvParam& high) const {
  if (_limits) {
    low = _limits[i].GetLow();
    high = _limits[i].GetHigh();
  } else {
    low = _curves[i]->GetStartParam();
    high = _curves[i]->GetEndParam();
  }
}

void KROWireOperator::SingleCurveFlags() {
  KROCurve* curve = _curves[0];
  KROCrvLimits used, maximal;
  if (_limits)
    used = _limits[0];
  else
    curve->GetLimits(used);
  curve->GetMaxLimits(maximal);
  const double tol = kro_prims::Resolution(GetFactory()) * kro_tol::kFineShare;
  // Both flags need the whole curve. A circle limited to half its range is not treated as closed
  // and becomes a single edge with two distinct ends.
  const bool whole = used.IsEqual(maximal, tol);
  if (whole && IsCurveClosed(curve)) _closedCurve = 1;
  if (whole && curve->IsAKindOf("KROLine")) _infiniteLine = 1;
}

// Makes sure _orientations is filled before building. Values given by the caller are kept, a lone
// curve gets 1, and for a chain the arrangement computes them from the curves, the limits and the
// tolerance.
void KROWireOperator::OrientCurves() {
  if (_orientations) {
    if (_count == 1 && _orientations[0] == 0) _orientations[0] = 1;
    return;
  }
  _orientations.reset(new int16_t[static_cast<size_t>(_count)]());
  if (_count == 1) {
    _orientations[0] = 1;
    return;
  }
  KROCurvesArrange arrange(_count, _curves.get(), _limits.get(), _tolerance, nullptr, KROArrangeOrientWithinGap);
  arrange.Run();
  arrange.GetComputedOrientations(_orientations.get());
}

KROWire* KROWireOperator::NewWire() {
  KROWire* wire = _workingBody->CreateWire();
  _workingBody->AddDomain(wire);
  // BuildSingle and BuildChain read the wire back from _builtDomain, so this must run before them.
  _builtDomain = wire;
  return wire;
}

// ---------------------------------------------------------------- building

KROEdge* KROWireOperator::SingleEdge(KROCurve* curve, const KROCrvParam& low, const KROCrvParam& high,
                                     int16_t orientation) {
  KROGeoFactory* factory = GetFactory();
  KROEdgeCurve* edgeCurve = dynamic_cast<KROEdgeCurve*>(curve);
  if (!edgeCurve) edgeCurve = factory->CreateEdgeCurve(curve, 1);
  // Start and end follow the direction of travel, not the parameter. For a range of 2 to 5 and
  // orientation -1, the edge starts at 5 and ends at 2.
  const KROCrvParam& start = orientation == -1 ? high : low;
  const KROCrvParam& end = orientation == -1 ? low : high;
  _startPoint = factory->CreatePointOnEdgeCurve(curve, start, edgeCurve);
  _endPoint = factory->CreatePointOnEdgeCurve(curve, end, edgeCurve);
  _startMacro = factory->CreateMacroPoint();
  _endMacro = factory->CreateMacroPoint();
  _startMacro->AddPoint(_startPoint);
  _endMacro->AddPoint(_endPoint);
  // The vertices and macro points are kept in members because Close needs them after this call;
  // each call overwrites them.
  _startVertex = _workingBody->CreateVertex();
  _endVertex = _workingBody->CreateVertex();
  _startVertex->SetGeometry(_startMacro, 1);
  _endVertex->SetGeometry(_endMacro, 1);
  _singleEdge = _workingBody->CreateEdge();
  // The edge's orientation is relative to the edge curve, so the wanted direction is multiplied by
  // that of the curve within it: -1 on a curve held as -1 gives 1.
  _singleEdge->SetGeometry(edgeCurve, static_cast<int16_t>(orientation * edgeCurve->GetOrientation(curve)));
  _singleEdge->AddBoundingCell(_startVertex, 1, nullptr, _startPoint);
  _singleEdge->AddBoundingCell(_endVertex, -1, nullptr, _endPoint);
  Report(KROPLXJournal::Creation, curve, _singleEdge, nullptr);
  return _singleEdge;
}

void KROWireOperator::BuildSingle() {
  KROGeoFactory* factory = GetFactory();
  KROWire* wire = dynamic_cast<KROWire*>(_builtDomain);
  KROCurve* curve = _curves[0];
  // Any value other than -1 counts as forward, so the rest works with exactly 1 or -1.
  const int16_t orientation = _orientations[0] == -1 ? -1 : 1;
  KROCrvParam low, high;
  CurveRange(0, low, high);
  // A closed curve is split at its middle into two edges, which gives the wire two distinct
  // vertices instead of one edge starting and ending on the same vertex. A range of 0 to 10 gives
  // edges 0 to 5 and 5 to 10. Forced closure takes the same path.
  if (_closedCurve || _forcedClosure) {
    KROEdgeCurve* edgeCurve = dynamic_cast<KROEdgeCurve*>(curve);
    if (!edgeCurve) edgeCurve = factory->CreateEdgeCurve(curve, 1);
    const KROCrvParam start = orientation == -1 ? high : low;
    const KROCrvParam end = orientation == -1 ? low : high;
    const KROCrvParam middle(start, end, 0.5);
    KROPointOnEdgeCurve* ps = factory->CreatePointOnEdgeCurve(curve, start, edgeCurve);
    KROPointOnEdgeCurve* pm = factory->CreatePointOnEdgeCurve(curve, middle, edgeCurve);
    KROPointOnEdgeCurve* pe = factory->CreatePointOnEdgeCurve(curve, end, edgeCurve);
    KROMacroPoint* ma = factory->CreateMacroPoint();
    KROMacroPoint* mb = factory->CreateMacroPoint();
    ma->AddPoint(ps);
    // Both ends of the curve go into the macro point of one vertex, and this is what closes the
    // wire.
    ma->AddPoint(pe);
    mb->AddPoint(pm);
    KROVertex* a = _workingBody->CreateVertex();
    KROVertex* b = _workingBody->CreateVertex();
    a->SetGeometry(ma, 1);
    b->SetGeometry(mb, 1);
    const int16_t geometry = static_cast<int16_t>(orientation * edgeCurve->GetOrientation(curve));
    KROEdge* e1 = _workingBody->CreateEdge();
    KROEdge* e2 = _workingBody->CreateEdge();
    e1->SetGeometry(edgeCurve, geometry);
    e2->SetGeometry(edgeCurve, geometry);
    e1->AddBoundingCell(a, 1, nullptr, ps);
    e1->AddBoundingCell(b, -1, nullptr, pm);
    e2->AddBoundingCell(b, 1, nullptr, pm);
    // The second edge returns to the first vertex, but through the end point, so its range keeps
    // the end parameter instead of falling back to the start.
    e2->AddBoundingCell(a, -1, nullptr, pe);
    wire->AddCell(e1, 1);
    wire->AddCell(e2, 1);
    Report(KROPLXJournal::Creation, curve, e1, nullptr);
    Report(KROPLXJournal::Creation, curve, e2, nullptr);
    return;
  }
  KROEdge* edge = SingleEdge(curve, low, high, orientation);
  if (_infiniteLine) edge->SetInfinite(1);
  wire->AddCell(edge, 1);
}

// Builds n edges joined by n + 1 vertices. The first loop creates the geometry in parameter order;
// the second applies the orientations, which decide the vertex each end belongs to.
void KROWireOperator::BuildChain() {
  KROGeoFactory* factory = GetFactory();
  KROWire* wire = dynamic_cast<KROWire*>(_builtDomain);
  const size_t n = static_cast<size_t>(_count);
  std::vector<KROVertex*> vertices(n + 1);
  std::vector<KROEdge*> edges(n);
  std::vector<KROEdgeCurve*> curves(n);
  std::vector<KROPointOnEdgeCurve*> lowPoints(n), highPoints(n);
  for (size_t i = 0; i < n; ++i) {
    vertices[i] = _workingBody->CreateVertex();
    // The macro points start empty; the next loop adds the points once the direction of each curve
    // is known.
    vertices[i]->SetGeometry(factory->CreateMacroPoint(), 1);
    curves[i] = factory->CreateEdgeCurve(_curves[i], 1);
    edges[i] = _workingBody->CreateEdge();
    edges[i]->SetGeometry(curves[i], 1);
    KROCrvParam low, high;
    CurveRange(static_cast<int>(i), low, high);
    lowPoints[i] = factory->CreatePointOnEdgeCurve(_curves[i], low, curves[i]);
    highPoints[i] = factory->CreatePointOnEdgeCurve(_curves[i], high, curves[i]);
  }
  vertices[n] = _workingBody->CreateVertex();
  vertices[n]->SetGeometry(factory->CreateMacroPoint(), 1);
  for (size_t i = 0; i < n; ++i) {
    const int16_t o = _orientations[i];
    // Catches a curve whose orientation is still 0 or otherwise not 1 or -1, since its start and
    // end can't be told apart.
    if (o != 1 && o != -1) {
      KROPLXOutput::std_err << "<<< ERROR : KROWireOperator::CreateEdgeOnCurves >>>" << "\n";
      KROPLXOutput::std_err << "<<< Orientation of curve" << static_cast<int>(i + 1) << " is not correct" << "\n";
      KRO_PRIMS_RAISE_BAD_GEOMETRY();
    }
    KROPointOnEdgeCurve* start = o == 1 ? lowPoints[i] : highPoints[i];
    KROPointOnEdgeCurve* end = o == 1 ? highPoints[i] : lowPoints[i];
    // An inner vertex collects one point from each neighbouring curve. With orientations 1 and -1
    // on the first two curves, vertex 1 holds the high point of both.
    MacroOf(vertices[i])->AddPoint(start);
    MacroOf(vertices[i + 1])->AddPoint(end);
    const int16_t inCurve = curves[i]->GetOrientation(_curves[i]);
    if (inCurve < 0) KROPLXOutput::std_err << "WARNING : curves is oriented negative in simcurve !" << "\n";
    // From here on the stored value is relative to the edge curve and no longer the one given or
    // computed. Start and end were chosen from the earlier value, so this must come after them.
    _orientations[i] = static_cast<int16_t>(o * inCurve);
    edges[i]->SetGeometryOrientation(_orientations[i]);
    edges[i]->AddBoundingCell(vertices[i], 1, nullptr, start);
    edges[i]->AddBoundingCell(vertices[i + 1], -1, nullptr, end);
    wire->AddCell(edges[i], 1);
  }
  for (size_t i = 0; i < n; ++i) Report(KROPLXJournal::Creation, _curves[i], edges[i], nullptr);
  // Forced closure merges the first and last vertices of the chain, and only when the wire is
  // still open.
  if (_forcedClosure && n >= 2 && !wire->IsClosed()) {
    KROWireStatus status(wire);
    _auxiliary->MergeVertices(status.GetFirstVertex(), status.GetLastVertex(), 0);
  }
}

int KROWireOperator::Run() {
  CheckTarget();
  // Building is skipped when a constructor has done it or an earlier Run has left a domain. In
  // both cases the result is still handed over below.
  if (!_builtAtConstruction && !_builtDomain) {
    KROTopOpCheckArguments(_count, _curves.get(), "a curve of the wire");
    OrientCurves();
    NewWire();
    if (_count == 1)
      BuildSingle();
    else
      BuildChain();
  }
  HandOver();
  return 0;
}

KROWire* KROWireOperator::GetWire() const {
  FreezeResult("KROWireOperator");
  // The result is null when the built domain is not a wire.
  return dynamic_cast<KROWire*>(_builtDomain);
}

// ---------------------------------------------------------------- extension and closing

void KROWireOperator::Extend(KROBody* body, KROVertex* vertex, KROCurve* curve) {
  KROWireTools tool(GetFactory(), body, vertex, curve, nullptr, GetReport());
  tool.Run();
  KROBody* toolBody = tool.GetResult();
  // Without a result from the tool, nothing is added and nothing is handed over.
  if (!toolBody) return;
  KRODomain* wire = toolBody->GetDomain(1);
  if (wire) {
    _workingBody->AddDomain(wire);
    _builtDomain = wire;
  }
  HandOver();
  // The tool's body goes last, after its wire has been added to the working body and the result
  // handed over.
  _auxiliary->RemoveBody(toolBody);
}

void KROWireOperator::Close(KROBody* body, KROCurve* curve, int16_t side) {
  // Bad input here writes a message and returns without raising. Run won't build anything either,
  // because _builtAtConstruction is already set.
  if (body->GetNbDomains() != 1) {
    KROPLXOutput::std_err << "KROWireOperator ERROR : Bad Input Number of Domains " << "\n";
    return;
  }
  KROWire* input = dynamic_cast<KROWire*>(body->GetDomain(1));
  if (!input || body->GetDomain(1)->GetLowDimension() != 1) {
    KROPLXOutput::std_err << "KROWireOperator ERROR : Bad Input Domain Dimension" << "\n";
    return;
  }
  const int16_t s = side == 1 ? 1 : -1;
  KROWire* wire = NewWire();
  KROCrvParam low = curve->GetStartParam(), high = curve->GetEndParam();
  // The closing edge is built forward, from a at the low parameter to b at the high one. Its
  // direction in the wire comes only from s, when it is added at the end.
  KROEdge* c = SingleEdge(curve, low, high, 1);
  KROVertex* a = _startVertex;
  KROVertex* b = _endVertex;

  KROWireStatus status(input);
  const int32_t n = input->GetNbCellUses();
  int16_t o1 = 1, on = 1;
  KROEdge* e1 = status.GetFirstEdge(&o1);
  KROEdge* en = status.GetLastEdge(&on);
  KROVertex* v0 = status.GetVertex(0);
  KROVertex* v1 = status.GetVertex(1);
  KROVertex* vn = status.GetVertex(n);
  KROVertex* vn1 = status.GetVertex(n - 1);
  // Tells on which side of its edge an end vertex lies. A first edge used forward has the wire's
  // first vertex at its start, 1; used backward, at its end, -1. The last vertex follows the
  // opposite rule.
  const int16_t sideV0 = o1 == 1 ? 1 : -1;
  const int16_t sideVn = on == 1 ? -1 : 1;
  KROPointOnEdgeCurve* pV0 = v0->GetGeometryOnEdge(e1, sideV0);
  KROPointOnEdgeCurve* pV1 = v1->GetGeometryOnEdge(e1, static_cast<int16_t>(-sideV0));
  KROPointOnEdgeCurve* pVn = vn->GetGeometryOnEdge(en, sideVn);
  KROPointOnEdgeCurve* pVn1 = vn1->GetGeometryOnEdge(en, static_cast<int16_t>(-sideVn));

  // The closing edge leaves from the last vertex and returns to the first. With s = 1 it runs from
  // a to b, so a becomes the last vertex and b the first; with s = -1 they change places.
  KROVertex* newFirst = s == 1 ? b : a;
  KROVertex* newLast = s == 1 ? a : b;
  // Each new vertex now holds a point on the closing curve and one on the input edge, which joins
  // the two at that vertex.
  MacroOf(newFirst)->AddPoint(pV0);
  MacroOf(newLast)->AddPoint(pVn);

  // Makes an unbounded edge on the same edge curve and with the same orientation. The end edges
  // need new vertices, so they are replaced by copies and the input edges keep their own bounds.
  auto copyEdge = [&](KROEdge* e) {
    int16_t orientation = 1;
    KROEdgeCurve* curveOf = e->GetCurve(&orientation);
    KROEdge* d = _workingBody->CreateEdge();
    d->SetGeometry(curveOf, orientation);
    return d;
  };
  if (n == 1) {
    // One input edge: it is replaced by one edge from the new first vertex
    // to the new last one.
    KROEdge* d = copyEdge(e1);
    d->AddBoundingCell(newFirst, sideV0, nullptr, pV0);
    d->AddBoundingCell(newLast, sideVn, nullptr, pVn);
    Report(KROPLXJournal::Modification, e1, d, nullptr);
    wire->AddCell(d, o1);
  } else {
    KROEdge* d1 = copyEdge(e1);
    KROEdge* dn = copyEdge(en);
    d1->AddBoundingCell(newFirst, sideV0, nullptr, pV0);
    // Only the outer end changes; the inner end keeps the input's vertex, so the copy still joins
    // its neighbour. With two edges, both copies share that one vertex.
    d1->AddBoundingCell(v1, static_cast<int16_t>(-sideV0), nullptr, pV1);
    dn->AddBoundingCell(newLast, sideVn, nullptr, pVn);
    dn->AddBoundingCell(vn1, static_cast<int16_t>(-sideVn), nullptr, pVn1);
    Report(KROPLXJournal::Modification, e1, d1, nullptr);
    Report(KROPLXJournal::Modification, en, dn, nullptr);
    wire->AddCell(d1, o1);
    // The cells between the first and the last are reused, not copied: for n = 4 these are cells 2
    // and 3, for n = 2 there are none.
    for (int32_t i = 2; i < n; ++i) {
      int16_t o = 1;
      KROCell* e = input->GetCell(i, &o);
      wire->AddCell(e, o);
    }
    wire->AddCell(dn, on);
  }
  // The closing edge comes last, after the cells of the input in their order, so the wire runs on
  // from the last vertex back to the first.
  wire->AddCell(c, s);
  if (KROPLXJournalList* journal = GetReport()) journal->ReportCopy(KROPLXJournal::CopyOther, body, _workingBody);
  HandOver();
}
