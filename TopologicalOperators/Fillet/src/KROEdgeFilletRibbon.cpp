// Fillet and chamfer requests along chains of edges.
#include "KROEdgeFilletRibbon.h"

#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROPropagationEdge.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireOperator.h"

// Sets up fillet and chamfer requests along edge chains on top of KROEdgeRibbon. For a fillet,
// ComputeLaw turns the chain's edges, their orientations and the radius specifications into one
// KROVariableFilletLaw, then joins the law's cleaned curves into a wire in the clean-edges body.
// GetSubLaw and GetCleanEdges start that work when no law exists yet, whereas the two vertex
// getters return null until it has been done. The fillet destructor takes the wire out of the body
// again. A chamfer ribbon builds no law here; its own work is to order two support faces by the
// reference elements.
KRO_DEFINE_CLASS_POOL(KROEdgeFilletRibbon, 10)
KRO_DEFINE_CLASS_POOL(KROChamferRibbon, 10)

namespace {

// The edge a specification is placed on; 0x20020 without specification.
KROEdge* SpecEdge(KROFilletRadius* radius) {
  // This runs in the constructors' initialiser lists, before the base class is built, so their
  // bodies can use the specification without testing it again. A location that is not an edge
  // gives null instead of an error.
  if (!radius) KRO_FILLET_RAISE(KROFilletNullCell);
  return dynamic_cast<KROEdge*>(radius->GetLocation());
}

}  // namespace

KROEdgeFilletRibbon::KROEdgeFilletRibbon(KROBody* support, KROBody* cleanEdgesBody, int32_t propagationType,
                                         KROBlendParams* params)
    : KROEdgeRibbon(support, cleanEdgesBody, propagationType, params) {
  SetRibbonType(RibbonFillet);
}

KROEdgeFilletRibbon::KROEdgeFilletRibbon(KROFilletRadius* radius, KROBody* support, KROBody* cleanEdgesBody,
                                         int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(SpecEdge(radius), support, cleanEdgesBody, propagationType, params) {
  SetRibbonType(RibbonFillet);
  AddSpec(radius);
  // A specification with a ratio sits at a position along its edge, so the radius may vary and the
  // ribbon is not marked constant.
  SetConstant(radius->HasRatio() ? 0 : 1);
}

KROEdgeFilletRibbon::KROEdgeFilletRibbon(double radius, KROEdge* edge, KROBody* support, KROBody* cleanEdgesBody,
                                         int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(edge, support, cleanEdgesBody, propagationType, params) {
  SetRibbonType(RibbonFillet);
  AddSpec(radius, edge);
}

// The wire was built inside the clean-edges body, so it is removed from there, and only if the
// body still lists it. The loop stops at once because the removal changes the domain list it
// walks.
KROEdgeFilletRibbon::~KROEdgeFilletRibbon() {
  KROBody* body = GetCleanEdgesBody();
  if (!_cleanWire || !body) return;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (body->GetDomain(i) == _cleanWire) {
      body->RemoveDomain(_cleanWire);
      break;
    }
}

// Raises when there is no chain or the chain is empty; otherwise it replaces the law and returns
// true. Clean edges are made only while no clean wire exists.
bool KROEdgeFilletRibbon::ComputeLaw(KROGeoFactory* factory) {
  if (!GetSA()) KRO_FILLET_RAISE(KROFilletBadNumberOfEdges);
  const KROListPtrKROEdge edges = GetMacroEdge();
  const int32_t n = edges.Size();
  if (n == 0) KRO_FILLET_RAISE(KROFilletBadNumberOfEdges);
  KROListPtrKROCell cells;
  for (int32_t i = 1; i <= n; ++i) cells.Append(edges[i]);
  KRORawCollint chainOrientations;
  ComputeEdgeOrientationsInChain(cells, chainOrientations);
  // Every edge starts as forward (1), so an edge for which the chain computation gives no
  // orientation still has a defined one.
  std::vector<long> orientations(static_cast<size_t>(n), 1);
  for (int32_t i = 1; i <= n && i <= chainOrientations.Size(); ++i)
    orientations[static_cast<size_t>(i - 1)] = chainOrientations[i];
  KROListPtrKROFilletRadius radii;
  GetRadii(radii);
  const size_t m = static_cast<size_t>(radii.Size());
  std::vector<long> positions(m), directionFlags(m);
  std::vector<double> ratios(m), values(m), directions(m);
  for (size_t k = 0; k < m; ++k) {
    KROFilletRadius* r = radii[static_cast<int32_t>(k) + 1];
    KROEdge* at = dynamic_cast<KROEdge*>(r->GetLocation());
    // Positions are 0-based while Locate counts from 1: a radius on the third edge gets 2. A
    // radius whose location is not an edge of the chain gets -1, since Locate then gives 0.
    positions[k] = at ? static_cast<long>(edges.Locate(at)) - 1 : -1;
    ratios[k] = r->GetRatio();
    values[k] = r->GetRadius();
    directionFlags[k] = r->HasDirection() ? 1 : 0;
    directions[k] = r->GetDirection();
  }
  // Closed when the chain's ends meet at one vertex with tangent continuity.
  KROVertex *s0 = nullptr, *s1 = nullptr, *e0 = nullptr, *e1 = nullptr;
  edges[1]->GetVertices(&s0, &s1);
  edges[n]->GetVertices(&e0, &e1);
  // An edge run backwards is entered at its second vertex and left at its first. With a first edge
  // (A, B) of orientation -1, the chain starts at B.
  KROVertex* start = orientations.front() == -1 ? s1 : s0;
  KROVertex* end = orientations.back() == -1 ? e0 : e1;
  const long closed = start && start == end && KROTopTools::CheckTangencyContinuity(edges[1], edges[n], start) == 2;
  SetClosed(closed ? 1 : 0);
  _law.reset(new KROVariableFilletLaw(factory, n, edges, orientations.data(), closed, static_cast<long>(m),
                                      positions.data(), ratios.data(), values.data(), directionFlags.data(),
                                      directions.data()));
  const long k = _law->GetNumberOfCleanedCurves();
  // A law built again (after CleanProvi) keeps the clean edges made on the
  // first one: the spine is the same curve.
  if (_cleanWire) return true;
  std::vector<KROCurve*> curves;
  std::vector<KROCrvLimits> limits;
  std::vector<int16_t> senses;
  for (long i = 1; i <= k; ++i) {
    long orientation = 1;
    // The call also fills in the orientation of the curve. Curves, limits and senses must stay in
    // step, because the wire operator reads the three arrays by the same index.
    curves.push_back(_law->GetOneCleanedCurve(i, orientation));
    KROCrvLimits l;
    curves.back()->GetLimits(l);
    limits.push_back(l);
    senses.push_back(static_cast<int16_t>(orientation == -1 ? -1 : 1));
  }
  KROWireOperator wire(factory, static_cast<int>(k), curves.data(), limits.data(), senses.data(), GetCleanEdgesBody(),
                       KROBodyFreezeOff, nullptr);
  // Closure has to be requested before Run, which builds the wire.
  if (closed) wire.ForceWireClosure();
  wire.Run();
  _cleanWire = wire.GetWire();
  // This is a reference to the ribbon's own list, so the appends below fill it directly, in the
  // order of the wire's cells.
  KROListPtrKROEdge& clean = GetCleanEdgesList();
  if (_cleanWire)
    for (int32_t i = 1; i <= _cleanWire->GetNbCellUses(); ++i)
      if (KROEdge* edge = dynamic_cast<KROEdge*>(_cleanWire->GetCell(i))) clean.Append(edge);
  return true;
}

// Gives the cleaned curve, radius law and mapping law that apply to one clean edge. Returns false,
// with the outputs untouched, when the ribbon is not variable or the edge does not lie on the
// clean edges.
bool KROEdgeFilletRibbon::GetSubLaw(KROGeoFactory* factory, KROEdge* edge, KROCurve*& curve, KROLaw*& radiusLaw,
                                    KROLaw*& mappingLaw) {
  if (!IsVariable() || !IsLyingOnClean(edge)) return false;
  if (!_law) ComputeLaw(factory);
  if (!_law) return false;
  long orientation = 1;
  // Locate counts from 1 and the law expects a 0-based edge position here, hence the -1. The index
  // that comes back serves both the curve and its mapping law, so the two belong together.
  const long index = _law->GetOneCleanedCurveIndex(GetCleanEdgesList().Locate(edge) - 1);
  curve = _law->GetOneCleanedCurve(index, orientation);
  radiusLaw = _law->GetRadiusLaw();
  mappingLaw = _law->GetOneMappingLaw(index);
  return true;
}

KROListPtrKROEdge KROEdgeFilletRibbon::GetCleanEdges(KROBody* body) {
  if (!_law) ComputeLaw(body ? body->GetFactory() : nullptr);
  return GetCleanEdgesList();
}

// The clean edges follow the wire's order, so the chain's start is the first vertex of the first
// edge, and its end, below, the second vertex of the last.
KROVertex* KROEdgeFilletRibbon::GetStartVertexForCleanEdges() {
  KROListPtrKROEdge& clean = GetCleanEdgesList();
  if (!_law || clean.Size() == 0) return nullptr;
  KROVertex *v0 = nullptr, *v1 = nullptr;
  clean[1]->GetVertices(&v0, &v1);
  return v0;
}

KROVertex* KROEdgeFilletRibbon::GetEndVertexForCleanEdges() {
  KROListPtrKROEdge& clean = GetCleanEdgesList();
  if (!_law || clean.Size() == 0) return nullptr;
  KROVertex *v0 = nullptr, *v1 = nullptr;
  clean[clean.Size()]->GetVertices(&v0, &v1);
  return v1;
}

// False means that the base class finds the other chain not contained. Once it is contained, a
// different type, number of radii or radius value raises KROFilletBadInput instead of returning
// false. A variable ribbon accepts the other without comparing radii.
bool KROEdgeFilletRibbon::Contains(KROEdgeRibbon* other) {
  if (!KROEdgeRibbon::Contains(other)) return false;
  if (other->GetRibbonType() != GetRibbonType()) KRO_FILLET_RAISE(KROFilletBadInput);
  if (IsVariable()) return true;
  KROListPtrKROFilletRadius mine, theirs;
  GetRadii(mine);
  other->GetRadii(theirs);
  if (mine.Size() != theirs.Size()) KRO_FILLET_RAISE(KROFilletBadInput);
  // Radii are compared pairwise in list order and exactly, without tolerance: 5.0 against 5.0001
  // raises.
  for (int32_t k = 1; k <= mine.Size(); ++k)
    if (mine[k]->GetRadius() != theirs[k]->GetRadius()) KRO_FILLET_RAISE(KROFilletBadInput);
  return true;
}

KROChamferRibbon::KROChamferRibbon(KROBody* support, KROBody* cleanEdgesBody, KRODynTypeChamfer type,
                                   int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(support, cleanEdgesBody, propagationType, params), _type(type) {
  SetRibbonType(RibbonChamfer);
}

KROChamferRibbon::KROChamferRibbon(KROFilletRadius* value, KROBody* support, KROBody* cleanEdgesBody,
                                   KRODynTypeChamfer type, int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(SpecEdge(value), support, cleanEdgesBody, propagationType, params), _type(type) {
  SetRibbonType(RibbonChamfer);
  AddSpec(value);
  SetConstant(value->HasRatio() ? 0 : 1);
}

KROChamferRibbon::KROChamferRibbon(double value, KROEdge* edge, KROBody* support, KROBody* cleanEdgesBody,
                                   KRODynTypeChamfer type, int32_t propagationType, KROBlendParams* params)
    : KROEdgeRibbon(edge, support, cleanEdgesBody, propagationType, params), _type(type) {
  SetRibbonType(RibbonChamfer);
  AddSpec(value, edge);
}

// Puts the reference face first, or second for KRODynd2a2, and tells whether the faces were
// exchanged. With exactly one reference face, a second call changes nothing, so callers may repeat
// it on the same list.
bool KROChamferRibbon::SwapSup(KROListPtrKROFace& faces) {
  KROListPtrKROFace* refs = GetRefElements();
  if (!refs || faces.Size() < 2) return false;
  const bool first = refs->Locate(faces[1]) != 0;
  const bool second = refs->Locate(faces[2]) != 0;
  bool swap = second && !first;
  // Both faces or neither being a reference leaves the order undecided. Two references raise an
  // error; none goes on with the given order as the starting point.
  if (first == second) {
    if (KROFilletTracing()) {
      KROPLXOutput& out = KROPLXOutput::_std_out;
      out << "\n";
      out << "KROChamferRibbon : Attention chanfrein sans face de reference coherente !";
      out << "\n";
      out << "\n";
    }
    if (first) KRO_FILLET_RAISE(KROFilletBadTopology);
  }
  // This type wants the opposite order. If faces[1] is the reference, swap is false so far and
  // becomes true, which moves the reference to second place.
  if (_type == KRODynd2a2) swap = !swap;
  if (swap) {
    KROFace* f0 = faces[1];
    faces[1] = faces[2];
    faces[2] = f0;
  }
  return swap;
}
