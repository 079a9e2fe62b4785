#include "KROBlendTopOp.h"

#include <algorithm>
#include <cmath>

#include "FilCstTools.h"
#include "KROBlendFillCorner.h"
#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROBlendTool.h"
#include "KROBodyChecker.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurve.h"
#include "KROEdgeRibbon.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFilletErrors.h"
#include "KROGeoFactory.h"
#include "KROIntersectRib.h"
#include "KROKernelTolerances.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROPLine.h"
#include "KROPLXJournalList.h"
#include "KROProjectionOperators.h"
#include "KROPoint.h"
#include "KRORibInit.h"
#include "KRORibTopoCleanUp.h"
#include "KRORlmBlend.h"
#include "KRORlmBlendMacroTool.h"
#include "KRORlmMacroTool.h"
#include "KROSewing.h"
#include "KROShell.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROTopologicalOperator.h"
#include "KROTopOpIntError.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

[[noreturn]] void RaiseRibbon(int number, const char* key, const char* file, int line) {
  (new KROTopOpIntError(number, key, KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}

KROBlendMacroTool* BlendMacroTool(const KROBlendRib* rib) {
  return rib ? dynamic_cast<KROBlendMacroTool*>(rib->GetMacroTool()) : nullptr;
}

// Whether a shell bounds a volume (closed).
bool IsVolume(KRODomain* d) {
  auto* shell = dynamic_cast<KROShell*>(d);
  return shell && shell->IsClosed();
}

KROMathPoint PointOf(const KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// The x with rows[k] . x = rhs[k]; false for rows too close to dependent
// (the rows are unit normals: their triple product is a singular share).
bool Solve3(const KROMathVector rows[3], const double rhs[3], KROMathVector& x) {
  const double det = rows[0] * (rows[1] ^ rows[2]);
  if (std::fabs(det) < kro_tol::kSingularShare) return false;
  x = ((rows[1] ^ rows[2]) * rhs[0] + (rows[2] ^ rows[0]) * rhs[1] + (rows[0] ^ rows[1]) * rhs[2]) / det;
  return true;
}

}  // namespace

KROBlendTopOp::KROBlendTopOp(KROPLXJournalList* journal, KROBody* body) : KRORibTopOp(journal, body) {}

KROBlendTopOp::~KROBlendTopOp() {
  ReleaseRelimitation();
  ReleaseCorner();
}

KROBlendRib* KROBlendTopOp::GetCurrentBlendRib() const { return dynamic_cast<KROBlendRib*>(GetCurrentRib()); }

KROBlendRib* KROBlendTopOp::GetBlendRib(int32_t index) const { return dynamic_cast<KROBlendRib*>(GetRib(index)); }

void KROBlendTopOp::ReleaseRelimitation() {
  // The driver first: its ribbons use the macro tools.
  _relimitation.reset();
  _rlmTools.clear();
  _rlmDomains.RemoveAll();
  _sidesToKeep.clear();
}

void KROBlendTopOp::ReleaseCorner() {
  _corner.reset();
  _cornerEdges.clear();
}

void KROBlendTopOp::CleanUp() {
  ReleaseRelimitation();
  ReleaseCorner();
  KRORibTopOp::CleanUp();
}

void KROBlendTopOp::ComputeRibbon() { ComputeBlendRibbon(); }

void KROBlendTopOp::CreateRibbon() {
  // The relimitation lives for the run only: it holds the ribbons, which
  // the initialisations free when the run ends, well or not.
  struct Release {
    KROBlendTopOp* op;
    ~Release() { op->ReleaseRelimitation(); }
  } release{this};
  CreateBlendRibbon();
  // Ribbons closing round a vertex leave the corner to the filler: without
  // its filling face the relimitation cannot close round the vertex, and
  // the corner is refused before anything is cut. Chamfers alone need no
  // filling face.
  if (_corner && !_corner->GetFillingFace() && !FlatCorner())
    RaiseRibbon(26, "TopOpIntRibbonRelimitation", __FILE__, __LINE__);
  _sidesToKeep.clear();
  if (KROBlendRib* rib = GetCurrentBlendRib())
    if (KROBlendMacroTool* macro = BlendMacroTool(rib))
      for (int32_t i = 1; i <= macro->GetNbSupports(); ++i) _sidesToKeep.push_back(rib->GetSideToKeep(i));
  RelimitBlendRibbon();
  DisconnectBlendRibbon();
  SewBlendRibbon(0, _sewingOption);
  // Steps that gave up on an error along the way may leave a body that does
  // not hold together: the run ends with the body check.
  if (_deliveryMode != 2 && GetBody()) {
    KROBodyChecker checker(GetBody());
    if (checker.Run()) RaiseRibbon(26, "TopOpIntRibbonRelimitation", __FILE__, __LINE__);
  }
}

KROTopRib* KROBlendTopOp::GetNextRibBlend() {
  for (int32_t i = _currentInit < 1 ? 1 : _currentInit; i <= GetNbRibInits(); ++i) {
    KRORibInit* init = GetRibInit(i);
    if (!init) continue;
    const bool first = !init->Done();
    if (first) {
      init->Run();
      init->SetDone();
    }
    KROTopRib* rib = init->GetNextRib();
    // A ribbon the initialisation seeded with no step (no ball fits
    // between the faces anywhere along the edge) gives nothing.
    if (rib && rib->GetNbNuplets() == 0) rib = nullptr;
    if (rib) {
      _currentInit = i;
      Append(rib);
      return rib;
    }
    // An initialisation asked again after its ribbons is spent; one that
    // gave nothing at all is barren.
    if (first) ++_barren;
  }
  _currentInit = GetNbRibInits() + 1;
  return nullptr;
}

void KROBlendTopOp::ComputeBlendRibbon() {
  AddDomainsToKeep();
  _barren = 0;
  KROTopRib* previous = nullptr;
  int32_t count = 0;
  bool returned = false;
  for (;;) {
    KROTopRib* rib = GetNextRibBlend();
    if (!rib) break;
    // An initialisation handing out its last ribbon again has a solution
    // left that it cannot seed: the request cannot all be built.
    if (rib == previous) {
      returned = true;
      break;
    }
    previous = rib;
    ++count;
    auto* blend = dynamic_cast<KROBlendRib*>(rib);
    if (!blend) KRO_FILLET_RAISE(KROFilletInternal);
    if (KROTopRibMacroTool* macro = blend->GetMacroTool())
      for (int32_t k = 1; k <= macro->GetNbSupports(); ++k)
        if (KRODomain* d = macro->GetSupportDomain(k)) AddShellToDelete(d);
    blend->Run(0, 0);
    // The same initialisation is asked again once its ribbon has run: the
    // solutions that ribbon leaves (sets meeting along separate rims) give
    // further ribbons; a spent initialisation hands over to the next.
  }
  // A request whose ball fits nowhere, or with a solution left unbuilt, is
  // refused, not dropped while the others are made.
  if (count == 0 || _barren > 0 || returned) RaiseRibbon(28, "TopOpIntRibbonInitialization", __FILE__, __LINE__);
  CutAtBallCorner();
}

KROShell* KROBlendTopOp::CreateBlendRibbon() {
  KROBody* body = GetBody();
  if (!_skin) {
    _skin = body->CreateShell(3);
    body->AddDomain(_skin);
    AddShellToDelete(_skin);
  }
  for (int32_t i = 1; i <= GetNbRib(); ++i) {
    KROBlendRib* rib = GetBlendRib(i);
    if (!rib) RaiseRibbon(27, "TopOpIntRibbonLocalReorder", __FILE__, __LINE__);
    const int32_t before = _skin->GetNbCellUses();
    rib->ExportSkinBlend(_skin, GetJournal(), 1);
    if (_skin->GetNbCellUses() == before) RaiseRibbon(27, "TopOpIntRibbonLocalReorder", __FILE__, __LINE__);
    // Twisted parts left without faces: a part that cannot be untwisted
    // leaves a hole in the skin, and the ribbon cannot be exported.
    if (!rib->UnTwist(_skin, GetJournal())) RaiseRibbon(27, "TopOpIntRibbonLocalReorder", __FILE__, __LINE__);
    rib->RemoveUnusedNuplets(-1);
    rib->RemoveUnusedNuplets(1);
  }
  if (_ball) {
    // The ribbons end on the ball's sections: the ball's face closes the
    // skin round the corner.
    if (!FillBallCorner()) RaiseRibbon(26, "TopOpIntRibbonRelimitation", __FILE__, __LINE__);
  } else if (GetNbRib() > 1) {
    ManageIntersection();
  }
  return _skin;
}

bool KROBlendTopOp::FlatCorner() const {
  // Chamfers closing round a vertex: their planes meet at one point and
  // the self-relimitation cuts them along their mitres, no filler needed.
  if (GetNbRib() < 2) return false;
  for (int32_t i = 1; i <= GetNbRib(); ++i)
    if (!dynamic_cast<ChamferMacroTool*>(BlendMacroTool(GetBlendRib(i)))) return false;
  return true;
}

KROVertex* KROBlendTopOp::CornerVertex() const {
  const int32_t n = GetNbRib();
  KROBlendRib* first = n > 1 ? GetBlendRib(1) : nullptr;
  KROBlendMacroTool* macro = BlendMacroTool(first);
  KROEdgeRibbon* chain = macro ? macro->GetSA() : nullptr;
  if (!chain) return nullptr;
  // The vertex every chain ends at (the first chain's start, or its end
  // when the second chain meets that).
  KROVertex* v = chain->GetStartVertex();
  KROVertex* const w = chain->GetEndVertex();
  for (int32_t i = 2; i <= n && v; ++i) {
    KROBlendRib* rib = GetBlendRib(i);
    KROBlendMacroTool* its = BlendMacroTool(rib);
    KROEdgeRibbon* other = its ? its->GetSA() : nullptr;
    if (!other) return nullptr;
    KROVertex* s = other->GetStartVertex();
    KROVertex* t = other->GetEndVertex();
    if (s == v || t == v) continue;
    v = i == 2 && (s == w || t == w) ? w : nullptr;
  }
  return v;
}

bool KROBlendTopOp::CutAtBallCorner() {
  _ball = false;
  if (GetNbRib() != 3) return false;
  KROVertex* v = CornerVertex();
  KROBlendMacroTool* macro = BlendMacroTool(GetBlendRib(1));
  KRODomain* domain = macro ? macro->GetSupportDomain(1) : nullptr;
  KROGeoFactory* factory = GetBody() ? GetBody()->GetFactory() : nullptr;
  if (!v || !domain || !factory) return false;
  const double resolution = factory->GetResolution();
  // One constant radius.
  double r = 0;
  for (int32_t i = 1; i <= 3; ++i) {
    auto* tool = dynamic_cast<FilCstMacroTool*>(BlendMacroTool(GetBlendRib(i)));
    if (!tool || !(tool->GetRadius() > resolution)) return false;
    if (i == 1) r = tool->GetRadius();
    if (std::fabs(tool->GetRadius() - r) > resolution) return false;
  }
  // Three planes at the vertex, each with its normal away from the edge at
  // the vertex that does not lie on it (the solid's side at a convex
  // corner).
  std::vector<KROFace*> faces;
  std::vector<std::vector<KROEdge*>> through;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    auto* face = dynamic_cast<KROFace*>(domain->GetCell(i));
    if (!face) continue;
    KROListPtrKROCell edges;
    KROTopTools::GetBnddEdgesOnFace(v, face, edges);
    if (edges.Size() == 0) continue;
    faces.push_back(face);
    through.emplace_back();
    for (int32_t k = 1; k <= edges.Size(); ++k) through.back().push_back(static_cast<KROEdge*>(edges[k]));
  }
  if (faces.size() != 3) return false;
  const KROMathPoint corner = PointOf(v);
  KROMathVector normals[3];
  double rhs[3];
  for (size_t k = 0; k < 3; ++k) {
    auto* plane = dynamic_cast<KROPlane*>(faces[k]->GetSurface());
    if (!plane) return false;
    KROEdge* away = nullptr;
    for (size_t j = 0; j < 3 && !away; ++j)
      for (KROEdge* edge : through[j])
        if (j != k && std::find(through[k].begin(), through[k].end(), edge) == through[k].end()) away = edge;
    if (!away) return false;
    KROVertex *a = nullptr, *b = nullptr;
    away->GetVertices(&a, &b);
    const KROMathVector d = PointOf(a == v ? b : a) - corner;
    KROMathVector n = plane->GetNormal();
    if (n * d > 0) n = -n;
    normals[k] = n;
    rhs[k] = n * (corner - KROMathPoint(0, 0, 0)) - r;
  }
  // The ball's face is the spherical triangle of the three contacts,
  // bounded by the great circles through the ball's centre across the
  // edges. With one plane at right angles to the other two (the ball's
  // pole), it is bounded by its sphere's equator between the contacts with
  // the other two planes and the two meridians from there to the pole.
  int pole = -1;
  for (int k = 0; k < 3 && pole < 0; ++k)
    if (std::fabs(normals[k] * normals[(k + 1) % 3]) * r <= resolution &&
        std::fabs(normals[k] * normals[(k + 2) % 3]) * r <= resolution)
      pole = k;
  // Any other convex corner: the pole at the first contact, the arc
  // opposite it laid on the sphere.
  if (pole < 0) pole = 0;
  KROMathVector centre;
  if (!Solve3(normals, rhs, centre)) return false;
  const KROMathPoint c = KROMathPoint(0, 0, 0) + centre;
  // Each ribbon cut where its track on its first support passes the ball's
  // contact with that face.
  struct Cut {
    KROBlendRib* rib;
    int32_t index;
    KROCrvParam param;
    int direction;
  };
  std::vector<Cut> cuts;
  for (int32_t i = 1; i <= 3; ++i) {
    KROBlendRib* rib = GetBlendRib(i);
    bool found = false;
    for (int32_t j = rib->GetStartOfRib(); j >= 1 && j <= rib->GetEndOfRib() && !found; ++j) {
      KROTopRibNuplet* n = rib->GetNuplet(j);
      // Only a step on its faces: a contact beyond them means the ball does
      // not fit in the corner.
      if (!(n->GetSolType() & KROBlendNuplet::SolIn)) continue;
      const auto at = std::find(faces.begin(), faces.end(), n->GetSupp(1)->GetSuppCell());
      if (at == faces.end()) continue;
      const KROMathPoint touch = c + normals[at - faces.begin()] * r;
      KROCurve* curve = nullptr;
      KROCrvParam low, high;
      if (!n->GetEndParam(-1, 1, low, curve) || !n->GetEndParam(1, 1, high, curve) || !curve) continue;
      const KROCrvLimits limits(std::min(low.GetParam(), high.GetParam()), std::max(low.GetParam(), high.GetParam()));
      KRODistanceMinPtCrv distance(factory, touch, curve, &limits);
      distance.Run();
      if (distance.GetNumberOfSolutions() < 1 || distance.GetDistance(1) > 10 * resolution) continue;
      // There the contact on the second face is the ball's too.
      const auto second = std::find(faces.begin(), faces.end(), n->GetSupp(2)->GetSuppCell());
      KROMathPoint other;
      if (second == faces.end() || second == at || !n->EvalOnNuplet(2, distance.GetParam(), &other, nullptr) ||
          other.DistanceTo(c + normals[second - faces.begin()] * r) > 10 * resolution)
        return false;
      KROVertex* before = n->GetEndVertex(-1, 1);
      KROVertex* after = n->GetEndVertex(1, 1);
      if (!before || !after) continue;
      const int direction = PointOf(after).DistanceTo(corner) < PointOf(before).DistanceTo(corner) ? 1 : -1;
      cuts.push_back({rib, j, distance.GetParam(), direction});
      found = true;
    }
    if (!found) return false;
  }
  for (const Cut& cut : cuts) {
    int32_t first = 0, second = 0;
    cut.rib->Split(cut.index, cut.param, 1, first, second);
    if (cut.direction == 1) {
      if (!first) KRO_FILLET_RAISE(KROFilletInternal);
      cut.rib->SetEndOfRib(first, 1);
    } else {
      if (!second) KRO_FILLET_RAISE(KROFilletInternal);
      cut.rib->SetStartOfRib(second);
    }
    cut.rib->RemoveUnusedNuplets(cut.direction);
  }
  _ball = true;
  _ballCentre[0] = c.GetX();
  _ballCentre[1] = c.GetY();
  _ballCentre[2] = c.GetZ();
  _ballRadius = r;
  // Kept with the pole's normal last.
  for (int k = 0; k < 3; ++k) {
    const KROMathVector& n = normals[(pole + 1 + k) % 3];
    _ballNormals[k][0] = n.GetX();
    _ballNormals[k][1] = n.GetY();
    _ballNormals[k][2] = n.GetZ();
  }
  return true;
}

KROFace* KROBlendTopOp::FillBallCorner() {
  if (!_ball || !_skin) return nullptr;
  KROBody* body = GetBody();
  KROGeoFactory* factory = body->GetFactory();
  const double resolution = factory->GetResolution();
  const double r = _ballRadius;
  const KROMathPoint c(_ballCentre[0], _ballCentre[1], _ballCentre[2]);
  KROMathVector normals[3];
  KROMathPoint touch[3];
  for (int k = 0; k < 3; ++k) {
    normals[k] = KROMathVector(_ballNormals[k][0], _ballNormals[k][1], _ballNormals[k][2]);
    touch[k] = c + normals[k] * r;
  }
  // The skin's vertices at each contact become one.
  KROListPtrKROCell vertices;
  _skin->GetAllCells(vertices, 0);
  KROVertex* at[3] = {nullptr, nullptr, nullptr};
  KROTopologicalOperator op(factory, nullptr, body);
  for (int32_t i = 1; i <= vertices.Size(); ++i) {
    auto* vertex = static_cast<KROVertex*>(vertices[i]);
    for (int k = 0; k < 3; ++k) {
      if (PointOf(vertex).DistanceTo(touch[k]) > 10 * resolution) continue;
      if (!at[k])
        at[k] = vertex;
      else if (at[k] != vertex)
        op.MergeVertices(at[k], vertex);
      break;
    }
  }
  for (KROVertex* vertex : at)
    if (!vertex) return nullptr;
  // The end edge of each blend face: the skin's edge between two contacts.
  KROListPtrKROCell edges;
  _skin->GetAllCells(edges, 1);
  KROEdge* ends[3] = {nullptr, nullptr, nullptr};  // ends[k]: opposite contact k
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    auto* edge = static_cast<KROEdge*>(edges[i]);
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    int ka = -1, kb = -1;
    for (int k = 0; k < 3; ++k) {
      if (a == at[k]) ka = k;
      if (b == at[k]) kb = k;
    }
    if (ka < 0 || kb < 0 || ka == kb) continue;
    const int opposite = 3 - ka - kb;
    if (ends[opposite]) return nullptr;
    ends[opposite] = edge;
  }
  for (KROEdge* edge : ends)
    if (!edge) return nullptr;
  // The sphere with its pole at contact 2, its seam opposite the contacts
  // 0 and 1, longitude growing from a to b: u = r * longitude, v = r *
  // latitude. The arcs from the pole are meridians; the arc between a and
  // b is the equator when both lie on it (their planes at right angles to
  // the pole's), else the lay-on of the blend face's end edge.
  int a = 0, b = 1;
  if (((normals[0] ^ normals[1]) * normals[2]) < 0) std::swap(a, b);
  const KROMathVector z = normals[2];
  KROMathVector feet[2] = {normals[a] - z * (normals[a] * z), normals[b] - z * (normals[b] * z)};
  for (KROMathVector& foot : feet) {
    if (foot.Norm() * r <= resolution) return nullptr;
    foot = foot / foot.Norm();
  }
  const KROMathVector mid = feet[0] + feet[1];
  if (mid.Norm() * r <= resolution) return nullptr;
  const KROMathVector x = mid / -mid.Norm();
  const KROMathVector y = z ^ x;
  KROSphere* sphere =
      factory->CreateSphere(KROMathAxis(c, KROMathDirection(x), KROMathDirection(y), KROMathDirection(z)), r);
  const double quarter = r * KROPI / 2;
  auto onSphere = [&](const KROMathVector& n, const KROMathVector& foot) {
    double longitude = std::atan2(foot * y, foot * x);
    if (longitude < 0) longitude += 2 * KROPI;
    return KROSurParam(r * longitude, r * std::asin(std::max(-1.0, std::min(1.0, n * z))));
  };
  const KROSurParam ua = onSphere(normals[a], feet[0]), ub = onSphere(normals[b], feet[1]);
  const bool equator = std::fabs(ua.GetV()) <= resolution && std::fabs(ub.GetV()) <= resolution;
  // The corners of the triangle in the order of the loop: a, b, pole; the
  // pole reached along the meridian of b and left along that of a.
  const int order[3] = {a, b, 2};
  const KROSurParam from[3] = {ua, ub, KROSurParam(ua.GetU(), quarter)};
  const KROSurParam to[3] = {ub, KROSurParam(ub.GetU(), quarter), ua};
  std::vector<std::pair<KROEdge*, KROPCurve*>> bounds;
  for (int s = 0; s < 3; ++s) {
    const int k0 = order[s], k1 = order[(s + 1) % 3];
    KROEdge* edge = ends[3 - k0 - k1];
    KROVertex *e0 = nullptr, *e1 = nullptr;
    edge->GetVertices(&e0, &e1);
    const bool forward = e0 == at[k0];
    KROCrvParam p0, p1;
    edge->GetVerticesParamsOnEdgeCurve(&p0, &p1);
    KROPCurve* pcurve = nullptr;
    int16_t sense = 1;
    if (s > 0 || equator) {
      // The line runs from the edge's start to its end; the edge curve's
      // parameter grows that way or the other.
      pcurve = forward ? factory->CreatePLine(from[s], to[s], sphere) : factory->CreatePLine(to[s], from[s], sphere);
      sense = static_cast<int16_t>(p0.GetParam() <= p1.GetParam() ? 1 : -1);
    } else {
      // The end edge's curve laid on the sphere, over the edge: one piece,
      // in the curve's own parameter.
      const KROCrvLimits range(std::min(p0.GetParam(), p1.GetParam()), std::max(p0.GetParam(), p1.GetParam()));
      std::unique_ptr<KROProjectionCrvSur> lay(
          CreateProjection(factory, edge->GetCurve(), sphere, nullptr, 1, 0, &range));
      if (!lay || lay->GetNumberOfSolutions() != 1) return nullptr;
      lay->Beginning();
      lay->NextSolution();
      if (lay->GetDistance() > resolution) return nullptr;
      pcurve = lay->GetPCurve();
    }
    bounds.emplace_back(edge, pcurve);
    edge->GetCurve()->AddCurve(pcurve, 0.0, sense);
  }
  KROFace* face = body->CreateFace();
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  face->SetSurface(sphere, 1);
  for (int s = 0; s < 3; ++s) {
    const auto& bound = bounds[static_cast<size_t>(s)];
    KROVertex *e0 = nullptr, *e1 = nullptr;
    bound.first->GetVertices(&e0, &e1);
    face->AddBoundingCell(bound.first, static_cast<int16_t>(e0 == at[order[s]] ? 1 : -1), loop, bound.second);
  }
  loop->Done();
  _skin->AddCell(face, 1);
  if (GetJournal()) {
    KROListPtrKROGeometry origins, made;
    for (int32_t i = 1; i <= GetNbRib(); ++i)
      if (KROBlendRib* rib = GetBlendRib(i))
        for (int32_t s = 1; s <= 2; ++s)
          if (KROCell* cell = rib->GetNuplet(rib->GetStartOfRib())->GetSupp(s)->GetSuppCell())
            if (origins.Locate(cell) == 0) origins.Append(cell);
    made.Append(face);
    GetJournal()->Report(21, origins, made);
  }
  return face;
}

bool KROBlendTopOp::ManageIntersection() {
  ReleaseCorner();
  const int32_t n = GetNbRib();
  KROBlendRib* first = n > 1 ? GetBlendRib(1) : nullptr;
  KROBlendMacroTool* macro = BlendMacroTool(first);
  KROVertex* v = CornerVertex();
  KRODomain* domain = macro ? macro->GetSupportDomain(1) : nullptr;
  if (!v || !domain) return false;
  // The faces at the vertex, as many as the ribbons.
  std::vector<KROFace*> faces;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    auto* face = dynamic_cast<KROFace*>(domain->GetCell(i));
    if (!face) continue;
    KROListPtrKROCell through;
    KROTopTools::GetBnddEdgesOnFace(v, face, through);
    if (through.Size() > 0) faces.push_back(face);
  }
  if (static_cast<int32_t>(faces.size()) != n) return false;
  // The support at which a ribbon's steps first use a face, 0 when none do.
  auto supportOn = [](KROBlendRib* rib, KROFace* face) -> int32_t {
    KRORawCollint nuplets, supports;
    rib->NupletsUsingCell(face, nuplets, supports);
    return supports.Size() > 0 ? supports[1] : 0;
  };
  KROBlendRib* cornerRib = nullptr;
  for (int32_t i = 1; i <= n && !cornerRib; ++i)
    if (supportOn(GetBlendRib(i), faces[0]) && supportOn(GetBlendRib(i), faces[1])) cornerRib = GetBlendRib(i);
  if (!cornerRib) return false;
  auto edgeOf = [&](KROBlendRib* rib) -> KROBlendRibCornerEdge* {
    for (auto& edge : _cornerEdges)
      if (edge->GetRibbon() == rib) return edge.get();
    _cornerEdges.push_back(std::make_unique<KROBlendRibCornerEdge>());
    _cornerEdges.back()->SetRibbon(rib);
    return _cornerEdges.back().get();
  };
  KROListPtrKROBlendCornerEdge corner;
  KROBlendRib* previous = nullptr;
  for (KROFace* face : faces) {
    KROBlendRib *current = nullptr, *other = nullptr;
    int32_t sc = 0, so = 0;
    for (int32_t i = 1; i <= n && !current; ++i) {
      KROBlendRib* rib = GetBlendRib(i);
      if (rib == previous || (!previous && rib != cornerRib)) continue;
      if ((sc = supportOn(rib, face)) != 0) current = rib;
    }
    for (int32_t i = 1; i <= n && current && !other; ++i) {
      KROBlendRib* rib = GetBlendRib(i);
      if (rib != current && (so = supportOn(rib, face)) != 0) other = rib;
    }
    if (!current || !other) {
      ReleaseCorner();
      return false;
    }
    // The two ribbons' tracks on the face cross once.
    KROIntersectRib crossing(current, 1, current->GetStartOfRib(), current->GetEndOfRib(), sc);
    crossing.SetVsRib(other, 1, other->GetStartOfRib(), other->GetEndOfRib(), so);
    std::vector<KROIntersectRib::ContactPair> found;
    KRORawCollint mine, theirs;
    crossing.Run(found, mine, theirs);
    if (found.size() != 1 || !found[0].first.GetEndVertex()) {
      ReleaseCorner();
      return false;
    }
    KROVertex* at = found[0].first.GetEndVertex();
    edgeOf(current)->SetFirstEnd(at, mine.Size() > 0 ? mine[1] : 0, sc);
    edgeOf(other)->SetSecondEnd(at, theirs.Size() > 0 ? theirs[1] : 0, so);
    corner.Append(edgeOf(current));
    previous = current;
  }
  if (corner.Size() != n) {
    ReleaseCorner();
    return false;
  }
  _corner = std::make_unique<KROBlendFillCorner>(GetBody());
  _corner->Set(corner, v);
  _corner->Run();
  return true;
}

void KROBlendTopOp::GetRlmMacroTool(KRORawCollPV& tools, int32_t index) {
  if (_rlmTools.empty()) {
    for (int32_t i = 1; i <= GetNbRib(); ++i) {
      KROBlendRib* rib = GetBlendRib(i);
      KROBlendMacroTool* macro = BlendMacroTool(rib);
      if (!macro) KRO_FILLET_RAISE(KROFilletBadTopology);
      const int s = rib->GetSkinToRlm();
      KROListPtrKROBody bodies;
      KROListPtrKRODomain domains;
      for (int k = 1; k <= 2; ++k) {
        bodies.Append(macro->GetCreationBody());
        domains.Append(_skin);
      }
      for (int surface = 1; surface <= macro->GetNbSurface(); ++surface) {
        int borders[2] = {0, 0};
        macro->GetSurfBrdr(surface, borders[0], borders[1]);
        for (int border : borders) {
          KRODomain* d = macro->GetSupportDomain(border);
          if (!d || _rlmDomains.Locate(d) != 0) continue;
          bodies[3 - s] = macro->GetSupportBody(border);
          domains[3 - s] = d;
          std::unique_ptr<KRORlmMacroTool> tool(
              new KRORlmBlendMacroTool(macro->GetCreationBody(), s, 1, bodies, &domains, nullptr));
          tool->SetRibTopOp(this);
          tool->SetExtrapolEdge(false);
          _rlmDomains.Append(d);
          _rlmTools.push_back(std::move(tool));
        }
      }
    }
  }
  KROBlendRib* rib = index == 0 ? GetCurrentBlendRib() : GetBlendRib(index);
  KROBlendMacroTool* macro = BlendMacroTool(rib);
  if (!macro) KRO_FILLET_RAISE(KROFilletBadTopology);
  tools.RemoveAll();
  for (int32_t k = 1; k <= macro->GetNbSupports(); ++k) tools.Append(nullptr);
  for (int surface = 1; surface <= macro->GetNbSurface(); ++surface) {
    int borders[2] = {0, 0};
    macro->GetSurfBrdr(surface, borders[0], borders[1]);
    for (int border : borders) {
      const int32_t at = _rlmDomains.Locate(macro->GetSupportDomain(border));
      if (at == 0) KRO_FILLET_RAISE(KROFilletBadTopology);
      tools[border] = _rlmTools[static_cast<size_t>(at - 1)].get();
    }
  }
}

bool KROBlendTopOp::RelimitBlendRibbon() {
  _relimitation.reset(new KRORlmBlend(1, this));
  for (int32_t i = 1; i <= GetNbRib(); ++i) {
    KRORawCollPV tools;
    GetRlmMacroTool(tools, i);
    // A step whose contact is left undecided (in or out of its support: a
    // contact running along a smooth edge of the support) is decided now,
    // as a step left so would make no relimitation step and leave the
    // support's relimitation ribbon open.
    GetBlendRib(i)->UpdateLocation();
    GetBlendRib(i)->GetNupletOfRlm(_relimitation.get(), tools, 0, 1);
  }
  bool result = _relimitation->Run(GetJournal(), true, false) == 1;
  if (!result && _deliveryMode != 2) RaiseRibbon(26, "TopOpIntRibbonRelimitation", __FILE__, __LINE__);
  if (!result) return false;
  _relimitation->UpdateCuttingsAndMerge();
  // Ribbons crossing each other (fillets meeting at a corner) are cut along
  // their crossing: the skin's faces the self-relimitation cuts away go.
  KROListPtrKROFace away;
  _relimitation->ComputeSelfRelimFacesToDelete(GetJournal(), away);
  if (away.Size() > 0) {
    KROListPtrKROCell extra;
    for (int32_t i = 1; i <= away.Size(); ++i) extra.Append(away[i]);
    const KROListPtrKROEdge keep;
    RemoveBadFaces(GetBody(), _skin, nullptr, nullptr, 0, GetJournal(), keep, nullptr, &extra, 0);
  }
  return result;
}

void KROBlendTopOp::DisconnectBlendRibbon() {
  // Edge fillets are not in skin mode and leave no skin to split beyond
  // what the relimitation cut: nothing to do yet.
}

void KROBlendTopOp::SewBlendRibbon(int32_t first, int flip) {
  KROBlendRib* rib = GetCurrentBlendRib();
  KROBlendMacroTool* macro = BlendMacroTool(rib);
  if (!macro || _deliveryMode == 2) return;
  const int32_t from = first ? first : 1, to = first ? first : macro->GetNbSupports();
  for (int32_t i = from; i <= to; ++i) {
    int side = static_cast<size_t>(i) <= _sidesToKeep.size() ? _sidesToKeep[static_cast<size_t>(i - 1)]
                                                             : rib->GetSideToKeep(i);
    if (side == 2) side = 0;
    if (!side) continue;
    if (!_sewn) _sewn = _skin;
    KRODomain* support = macro->GetSupportDomain(i);
    bool rolling = false;
    for (int j = 1; j <= macro->GetNbRollingSupp() && !rolling; ++j) rolling = macro->GetPosRolling(j) == i;
    if (!support || support == _sewn || !rolling) continue;
    side *= _sewingSign;
    const bool volume = IsVolume(support);
    {
      KROSewing sewing(_sewn, support, GetBody(), macro->GetSupportBody(i), GetJournal());
      if (_relimitation) sewing.SetComplement(_relimitation->GetCompl());
      if (_edgeJournal) sewing.SetEdgeReporting(_edgeJournal);
      if (_heldFaces) sewing.HoldRemovedFaces(_heldFaces);
      sewing.LeanedSidesUnturned();
      sewing.Run(flip && _sewn == _skin ? -side : side);
    }
    if (volume && !IsVolume(support)) RaiseRibbon(26, "TopOpIntRibbonRelimitation", __FILE__, __LINE__);
    AddShellToDelete(_sewn);
    RemoveShellToDelete(support);
    _sewn = support;
    _sewingSign = -side;
  }
}
