// What the 3D rebuild asks a face rep before the result body exists: where
// a parameter point lies against it, a point inside it, its mass
// properties, and the vertex reps around it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionPCrvPCrv.h"
#include "KROMathConstants.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkLoopRep.h"
#include "KROhkSkinBorder.h"
#include "KROhkSurfRep.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkFaceRep";
// The face reps' row in the debug pilot's unit table.
const int kFaceRepRow = 28;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kFaceRepRow); }

// Each prime n is a number of divisions, so the inner ratios i/n of one pass never recur in
// another: 1/2 comes only with n = 2, 1/3 and 2/3 only with n = 3. A grid search that finds
// nothing costs n * n tests per pass, 4 + 9 + 25 and so on, 2397 for the whole table.
const int kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29};

// The ancestors of a vertex rep, itself when it has none.
std::vector<KROhkVertexRep*> AncestorsOf(KROhkVertexRep* v) {
  std::vector<KROhkVertexRep*> a = v->GetAncestors();
  if (a.empty()) a.push_back(v);
  return a;
}

// One bounding edge of a face rep as the semi-line method and the mass
// properties read it: its p-curve on the face rep's surface with its
// parameter range (low to high) and the face rep's side relative to the
// p-curve (inside on the left for 1).
struct BoundingPCurve {
  KROPCurve* pcurve = nullptr;
  double low = 0, high = 0;
  int16_t side = 0;
  int16_t newLoop = 0;
  int32_t tag = 0;
};

// Walks the edges through NextEdgeRep and turns each into a side, a sorted range and a tag. The
// walk's state is deleted by hand only when the loop is left early, so a null p-curve deletes it
// before failing with the caller's failurePoint.
std::vector<BoundingPCurve> BoundingPCurves(const KROhkFaceRep* faceRep, int failurePoint) {
  std::vector<BoundingPCurve> all;
  KROhkFRepEdgeIter* state = nullptr;
  KROhkEdgeRep* e = nullptr;
  KROPCurve* pc = nullptr;
  KROhkPCurveRep* rep = nullptr;
  int16_t side = 0, newLoop = 0;
  KROCrvParam start, end;
  while (faceRep->NextEdgeRep(state, e, &pc, &rep, &side, &newLoop, &start, &end)) {
    BoundingPCurve b;
    b.pcurve = pc;
    b.newLoop = newLoop;
    if (!pc) {
      delete state;
      KROhkFail(failurePoint, kUnit);
    }
    // Relative to the p-curve: a p-curve rep's side was given against its
    // edge rep; an existing edge's, against the edge in its loop.
    b.side = rep && rep->GetOriVsERep() < 0 ? static_cast<int16_t>(-side) : side;
    // A reversed face rep flips the side once more. With side 1, a p-curve rep running against its
    // edge rep gives -1, and a face rep of orientation -1 brings it back to 1.
    if (faceRep->GetOrientation() < 0) b.side = static_cast<int16_t>(-b.side);
    b.low = std::min(start.GetParam(), end.GetParam());
    b.high = std::max(start.GetParam(), end.GetParam());
    b.tag = rep ? rep->GetNumber() : (e ? e->GetNumber() : 0);
    all.push_back(b);
  }
  return all;
}

// The client face handed to the mass properties: the face rep's surface,
// UV limits and bounding p-curves.
struct ClientFace {
  KROhkFaceRep* faceRep;
  std::vector<BoundingPCurve> pcurves;
  size_t next = 0;
  static KROSurface* Surface(void* d) { return static_cast<ClientFace*>(d)->faceRep->GetSurface(); }
  static const KROSurLimits* Box(void* d) { return &static_cast<ClientFace*>(d)->faceRep->GetUVLimits(); }
  // Fills the list anew and goes back to its first entry, so Next needs a Start before it. After
  // End the list is empty and Next answers nullptr.
  static void Start(void* d) {
    auto* c = static_cast<ClientFace*>(d);
    c->pcurves = BoundingPCurves(c->faceRep, 2808);
    c->next = 0;
  }
  static KROPCurve* Next(void* d, short& orientation, KROCrvParam& start, KROCrvParam& end, short& firstOfLoop,
                         int& tag) {
    auto* c = static_cast<ClientFace*>(d);
    if (c->next >= c->pcurves.size()) return nullptr;
    const BoundingPCurve& b = c->pcurves[c->next++];
    orientation = b.side;
    start = KROCrvParam(b.low, b.pcurve);
    end = KROCrvParam(b.high, b.pcurve);
    firstOfLoop = b.newLoop;
    tag = b.tag;
    return b.pcurve;
  }
  static void End(void* d) { static_cast<ClientFace*>(d)->pcurves.clear(); }
};
}  // namespace

// Answers 1 inside, 0 on the boundary and -1 outside. With loops, the point must be on the face
// rep's side of every one, and the first loop that shuts it out ends the search; without loops the
// existing face decides.
int16_t KROhkFaceRep::PointIsInside(const KROSurParam& uv, KROhkPCurveRep** pcRep, KROCrvParam* param) {
  if (pcRep) *pcRep = nullptr;
  if (!_loops.empty()) {
    const int16_t checkAll = Trace() != 0 ? 1 : 0;
    for (KROhkLoopRep* loop : _loops) {
      const int16_t rc = loop->Position(uv, pcRep, param);
      if (rc == 0) return 0;
      // Position gives 1 inside a counterclockwise loop, 2 inside a clockwise one, and a negative
      // value otherwise, when the loop's own sense is asked. A sense of 0 or 2 then has no usable
      // sign and fails with 2822.
      const int16_t d = rc == 1 ? int16_t{1} : rc == 2 ? int16_t{-1} : loop->GetCCW();
      if (d != 1 && d != -1) KROhkFail(2822, kUnit);
      const int e = loop->GetSideOfFRep(this, checkAll, 1);
      if (e != 1 && e != -1) KROhkFail(2823, kUnit);
      int product = d * e;
      // Being outside the loop turns the answer round. A clockwise hole with d = -1 and e = 1 has
      // product -1: a point outside the hole flips it to 1 and passes, while a point in the hole
      // has rc = 2, keeps -1 and is rejected.
      if (rc < 0) product = -product;
      if (product != 1 && product != -1) KROhkFail(2824, kUnit);
      if (product == -1) return -1;
    }
    return 1;
  }
  if (!_face) KROhkFail(2827, kUnit);
  std::unique_ptr<KROPositionPtFaceOperator> op(KROCreatePositionPtFaceOperator(GetContext()->GetFactory(), uv, _face));
  if (!op) KROhkFail(2826, kUnit);
  op->Run();
  // The operator's signs are the opposite of this method's: its -1 becomes 1 and its 1 becomes -1.
  // Its 2 means on the boundary, and as this branch has no p-curve rep to name, a caller asking
  // for pcRep or param fails there.
  switch (op->GetPosition()) {
    case -1:
      return 1;
    case 1:
      return -1;
    case 2:
      if (pcRep || param) KROhkFail(2825, kUnit);
      return 0;
    default:
      KROhkFail(2826, kUnit);
  }
}

// A grid of points comes first, then semi-lines from the boundary if the pilot allows them. uv is
// written only once PointIsInside has accepted a point; when both searches come to nothing the
// method ends in KROhkFail, so a normal return means uv was set.
void KROhkFaceRep::GiveInsidePoint(KROSurParam& uv) {
  const int16_t trace = Trace();
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (trace) out << " KROhkFaceRep::GiveInsidePoint pour this=" << GetNumber() << "\n";
  const KROSurLimits limits = GetUVLimits();
  // A grid over the UV limits, finer and finer.
  for (int n : kPrimes)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        // Ratios run from 1/n to 1, so the upper limits are sampled and the lower ones are not: n
        // = 2 gives 0.5 and 1 each way. Without the casts, i / n would be 0 for every i below n.
        const KROSurParam p = limits.GetParamAtRatio(static_cast<double>(i) / n, static_cast<double>(j) / n);
        if (PointIsInside(p) >= 1) {
          uv = KROSurParam(p.GetU(), p.GetV(), _surface);
          return;
        }
      }
  if (trace) out << "  La methode n'a rien donne pour l'algo d'echantillonage" << " aleatoire \n";
  if (GetContext()->GetPilot().GetSearchInsidePtInFRepWithNewAlgo() == 0) KROhkFail(2807, kUnit);

  // Semi-lines into the face rep from points of its boundary, cut at the
  // nearest other bounding p-curve.
  const std::vector<BoundingPCurve> edges = BoundingPCurves(this, 2808);
  KROGeoFactory* factory = GetContext()->GetFactory();
  const double resolution = GetContext()->GetTolerance();
  // Width plus height is never less than the diagonal of the UV box, so a line of this length from
  // a point in the box reaches the box's edge in whatever direction it goes: 3 by 4 has a diagonal
  // of 5 and a span of 7.
  const double span = (limits.GetUMax() - limits.GetUMin()) + (limits.GetVMax() - limits.GetVMin());
  for (int n : kPrimes)
    for (size_t k = 0; k < edges.size(); ++k)
      for (int step = 1; step <= n + 1; ++step) {
        const BoundingPCurve& b = edges[k];
        const double t = b.low + (b.high - b.low) * step / n;
        KROMathPoint2D at;
        KROMathVector2D tangent;
        b.pcurve->EvaluateUV(t, &at, &tangent);
        // The tangent turned a quarter to the left: (1, 0) gives (0, 1). That points into the face
        // rep when side is 1; for -1 the sign of reach is changed below.
        const KROMathVector2D normal(-tangent.GetY(), tangent.GetX());
        const double length = std::hypot(normal.GetX(), normal.GetY());
        if (length < KROEpsg) continue;
        double reach = span / length;
        if (b.side == -1) reach = -reach;
        const KROSurParam start(at.GetX(), at.GetY(), _surface);
        const KROSurParam far(at.GetX() + normal.GetX() * reach, at.GetY() + normal.GetY() * reach, _surface);
        KROPCurve* line = factory->CreatePLine(start, far, _surface);
        const KROMathPoint from = _surface->EvalPoint(start);
        double nearest = 0;
        bool hit = false;
        for (size_t m = 0; m < edges.size(); ++m) {
          // The semi-line starts on this p-curve and would meet it at once. A p-curve that bends
          // back across the line is therefore not seen here, so the middle point still has to go
          // through PointIsInside.
          if (m == k) continue;
          if (!edges[m].pcurve) {
            GetContext()->RemoveObject(line, 0);
            KROhkFail(2809, kUnit);
          }
          std::unique_ptr<KROIntersectionPCrvPCrv> x(
              CreateIntersection(factory, nullptr, nullptr, line, nullptr, nullptr, edges[m].pcurve, 0));
          x->Run();
          x->BeginningPoint();
          while (x->NextPoint()) {
            KROCrvParam onLine, onEdge;
            x->GetParams(onLine, onEdge);
            const KROSurParam q = line->EvalSurParam(onLine);
            // Neighbouring p-curves that touch the starting point meet the line there too. Without
            // this test, made in 3D against the context's tolerance, nearest would be the start
            // itself and the middle point would fall on the boundary.
            if (_surface->EvalPoint(q).DistanceTo(from) < resolution) continue;
            const double s = onLine.GetParam();
            if (!hit || s < nearest) nearest = s;
            hit = true;
          }
        }
        bool found = false;
        KROSurParam middle;
        if (hit) {
          const KROCrvParam lineStart = line->GetStartParam();
          // Halfway between the start and the nearest hit: 2 when the line starts at 0 and is cut
          // at 4 and 9.
          middle = line->EvalSurParam(0.5 * (lineStart.GetParam() + nearest));
          found = PointIsInside(middle) >= 1;
          if (trace)
            out << "  Le point UV " << middle.GetU() << " " << middle.GetV() << " est situe"
                << (found ? " dans la facerep. \n" : " hors de la facerep. \n");
        }
        GetContext()->RemoveObject(line, 0);
        if (found) {
          uv = KROSurParam(middle.GetU(), middle.GetV(), _surface);
          return;
        }
      }
  KROhkFail(2810, kUnit);
}

// With no loops the existing face is measured; with neither loops nor face the outputs keep what
// the caller put in them. With loops, the face rep is read through the ClientFace callbacks, so
// data has to live until the call returns.
void KROhkFaceRep::CalculateMassProperties(KRODynMassProperties3DPLX& properties, double* volume, double* area,
                                           KROMathPoint* firstMoments, double* secondMoments) {
  if (_loops.empty()) {
    if (_face) properties.CalculateOnFace(_face, volume, area, firstMoments, secondMoments);
    return;
  }
  ClientFace data{this, {}, 0};
  KRODynMassProperties3DPLX::KROClientFace client(&data, ClientFace::Surface, ClientFace::Box, ClientFace::Start,
                                                 ClientFace::Next, ClientFace::End);
  properties.CalculateOnClientFace(&client, volume, area, firstMoments, secondMoments);
}

// Intersects the ancestor sets of both ends of the edges and answers only when exactly one vertex
// rep is left: {A, B}, {A} and {A, C} give A. An end without a vertex rep has an empty set and so
// empties the result.
KROhkVertexRep* KROhkFaceRep::GetCommonAncestorVRep() const {
  if (GetNbEdges() <= 0) return nullptr;
  std::vector<KROhkVertexRep*> candidates;
  bool first = true;
  KROhkFRepEdgeIter* state = nullptr;
  KROhkEdgeRep* e = nullptr;
  while (NextEdgeRep(state, e)) {
    if (!e) {
      delete state;
      state = nullptr;
      break;
    }
    for (int end = 0; end < 2; ++end) {
      KROhkVertexRep* v = e->GetEndVRep(end);
      const std::vector<KROhkVertexRep*> mine = v ? AncestorsOf(v) : std::vector<KROhkVertexRep*>();
      if (first) {
        candidates = mine;
        first = false;
      } else {
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [&](KROhkVertexRep* c) {
                                          return std::find(mine.begin(), mine.end(), c) == mine.end();
                                        }),
                         candidates.end());
      }
    }
    if (candidates.empty()) {
      delete state;
      state = nullptr;
      break;
    }
  }
  return candidates.size() == 1 ? candidates.front() : nullptr;
}

// Other shared ancestors do no harm here, as long as vertexRep is among those of both ends of each
// edge. A face rep without edges answers 0, because answer becomes 1 only after an edge has
// passed.
int16_t KROhkFaceRep::AllEdgesDescendFrom(KROhkVertexRep* vertexRep) const {
  int16_t answer = 0;
  KROhkFRepEdgeIter* state = nullptr;
  KROhkEdgeRep* e = nullptr;
  while (NextEdgeRep(state, e)) {
    bool all = e != nullptr;
    for (int end = 0; all && end < 2; ++end) {
      KROhkVertexRep* v = e->GetEndVRep(end);
      const std::vector<KROhkVertexRep*> a = v ? AncestorsOf(v) : std::vector<KROhkVertexRep*>();
      all = std::find(a.begin(), a.end(), vertexRep) != a.end();
    }
    if (!all) {
      delete state;
      return 0;
    }
    answer = 1;
  }
  return answer;
}

KROhkVertexRep* KROhkFaceRep::GetCommonSkinBorderVRep() const {
  if (GetContext()->GetBodyDimension() != 2) return nullptr;
  KROhkVertexRep* v = GetCommonAncestorVRep();
  return v && v->GetSkinBorderVRep() ? v : nullptr;
}

// Answers 1 when neighbours of this face rep reach the faces of both border edges, but never both
// across the same edge. The first part finds the one face of the initial body that each border
// edge bounds; the second looks across the face rep's edges for neighbours made from these faces.
int16_t KROhkFaceRep::IsAroundSkinBorderVRep(KROhkVertexRep* vertexRep) const {
  if (GetContext()->GetBodyDimension() != 2 || !vertexRep || !vertexRep->GetSkinBorderVRep())
    KROhkFail(2814, kUnit);
  const KROhkSkinBorderVRep* skbv = vertexRep->GetSkinBorderVRep();
  KROBody* body = GetContext()->GetInitialBody();
  KROFace* borderFaces[2] = {nullptr, nullptr};
  for (int side = 0; side < 2; ++side) {
    KROEdge* edge = skbv->GetBorderEdge(side);
    if (!edge) return 0;
    std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(body));
    for (KROCell* c = it ? it->Next() : nullptr; c; c = it->Next())
      if (c->GetDimension() == 2) {
        if (borderFaces[side] && borderFaces[side] != c) KROhkFail(side == 0 ? 2815 : 2816, kUnit);
        borderFaces[side] = static_cast<KROFace*>(c);
      }
    if (!borderFaces[side]) return 0;
  }
  bool met[2] = {false, false};
  KROhkFRepEdgeIter* state = nullptr;
  KROhkEdgeRep* e = nullptr;
  while (NextEdgeRep(state, e)) {
    if (!e) continue;
    bool here[2] = {false, false};
    for (KROhkPCurveRep* p = e->GetFirstPCRep(); p; p = p->GetNextInERep())
      for (int side : {1, -1}) {
        KROhkFaceRep* f = p->GetFRepOnSurf(side);
        if (!f || f->GetCommonSkinBorderVRep()) continue;
        for (int32_t i = 0; i < f->GetNbInitialFaces(); ++i)
          for (int k = 0; k < 2; ++k)
            if (f->GetInitialFace(i) == borderFaces[k]) here[k] = met[k] = true;
      }
    if (here[0] && here[1]) {
      delete state;
      return 0;
    }
  }
  return met[0] && met[1] ? 1 : 0;
}

int16_t KROhkFaceRep::IsSingleClosedBoundary(KROhkFaceRep* const* faceReps, int32_t count) {
  if (count == 1 && faceReps[0]) {
    const KROhkFaceRep* f = faceReps[0];
    if (f->GetNbLoops() == 1 || (f->GetNbLoops() == 0 && f->_face && f->_face->GetNbDomains() == 1)) return 1;
  }
  std::vector<KROhkEdgeRep*> edges;
  for (int32_t i = 0; i < count; ++i) {
    KROhkFRepEdgeIter* state = nullptr;
    KROhkEdgeRep* e = nullptr;
    while (faceReps[i]->NextEdgeRep(state, e))
      if (e) edges.push_back(e);
  }
  // Edges shared by two of the face reps go with their twins.
  std::vector<KROhkEdgeRep*> kept;
  // The count compares pointers: an edge rep met twice is dropped in both places, and three or
  // more uses fail. When all cancel there is no boundary left and the answer is 0.
  for (KROhkEdgeRep* e : edges) {
    const auto n = std::count(edges.begin(), edges.end(), e);
    if (n >= 3) KROhkFail(2817, kUnit);
    if (n == 1) kept.push_back(e);
  }
  if (kept.empty()) return 0;
  std::vector<bool> used(kept.size(), false);
  used[0] = true;
  size_t nbUsed = 1;
  KROhkVertexRep* current = kept[0]->GetEndVRep(0);
  // Each turn takes the first unused edge touching current and moves to its other end. Edges AB,
  // BC and CA start from A, take CA, then BC, and use 3 of 3. A separate second boundary is never
  // reached, so nbUsed stays short.
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t i = 1; i < kept.size() && !moved; ++i) {
      if (used[i]) continue;
      KROhkVertexRep* a = kept[i]->GetEndVRep(0);
      KROhkVertexRep* b = kept[i]->GetEndVRep(1);
      if (a != current && b != current) continue;
      used[i] = true;
      ++nbUsed;
      current = a == current ? b : a;
      moved = true;
    }
  }
  return nbUsed == kept.size() ? 1 : 0;
}
