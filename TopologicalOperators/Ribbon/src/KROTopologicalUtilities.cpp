/*
 * Answers topological questions about the vertices, edges and faces of a body (sides, sharpness,
 * convexity, neighbours, order within loops) and builds new borders, complements and sorted face
 * cuts from them. Geometric queries run through EvalOnCell, which finds the parameter of a vertex
 * on an edge or face and passes it to EvalOnEdge or EvalOnFace; the convexity, coverage and gap
 * tests are built on that. Lists are numbered from 1, orientations are 1 or -1, and a side of 2
 * means undetermined. Nothing is remembered between calls. Some queries report failure by null,
 * false or a neutral value, while broken preconditions raise, so callers must handle both.
 */
#include "KROTopologicalUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROComplFace.h"
#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROAttributeStore.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROLocalAnalysis2D.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROObjectArgument.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopOpIntError.h"
#include "KROTopRibObject.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// The edge must not be null here: GetVertices is called on it unchecked. A closed edge gives the
// same vertex from StartOf and EndOf, which several methods below have to allow for.
KROVertex* StartOf(KROEdge* e) {
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  return s;
}
KROVertex* EndOf(KROEdge* e) {
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  return t;
}

KROMathPoint PointOf(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// The line is passed in by the caller so that the internal error points at the place that needed
// the factory rather than at this helper. A null geometry and a geometry without factory raise
// alike.
KROGeoFactory* FactoryOf(KROGeometry* g, int line) {
  KROGeoFactory* f = g ? g->GetFactory() : nullptr;
  if (!f) KRORibRaiseInternal(__FILE__, line);
  return f;
}

double ResolutionOf(KROGeometry* g, int line) { return FactoryOf(g, line)->GetResolution(); }

// Starts the orientation at 2 so that two failures can be told apart after Owns: a cell that is
// not owned, and one that is owned but leaves no single orientation behind. Both return 2 and
// differ just in the traced message, so a caller must test for 2 before multiplying by the side.
int16_t SideInDomain(KRODomain* domain, KROCell* cell, const char* notFound, const char* twice) {
  int16_t o = 2;
  int owned = domain ? domain->Owns(cell, &o) : 0;
  if (owned && o != 2) return o;
  // The cell by its tag: an address differs from run to run.
  if (KROTopRibObject::GetTraceOption() > 0)
    KROPLXOutput::_std_out << (owned ? twice : notFound) << " " << (cell ? cell->GetPersistentTag() : 0) << "\n";
  return 2;
}

}  // namespace

// ---------------------------------------------------------------- sides

int16_t GetSideFaceVsShell(KRODomain* shell, KROFace* face) {
  return SideInDomain(shell, face, "GetSideFaceVsShell : ERROR in Shell->Owns : face non trouvee",
                      "GetSideFaceVsShell : ERROR in Shell->Owns : face plusieurs fois presente");
}

int16_t GetSideCellVsDom(KROBody*, KRODomain* domain, KROCell* cell) {
  return SideInDomain(domain, cell, "GetSideCellVsDom : ERROR in Domaine->Owns : cell non trouvee",
                      "GetSideCellVsDom : ERROR in Domaine->Owns : cell plusieurs fois presente");
}

// ---------------------------------------------------------------- sharpness

KROTopSharpness GetGlobalSharpness(KROEdge* edge, KROFace* face, KROBody* body) {
  // Without a shell around the face, or without a second face across the edge, the record is
  // returned as its constructor left it; no sharpness is evaluated for a free edge.
  KROTopSharpness s;
  KRODomain* shell = KROTopTools::GetShell(body, face);
  KROFace* other = GetAdjFace(edge, face, body);
  if (shell && other) KROEvalGlobalSharpness(edge, face, other, s, nullptr, shell);
  return s;
}

// Smooth is the sharpness value 2, the same value GetAllAdjacentFaces tests when it walks across
// tangent edges.
bool IsSmoothEdge(KROEdge* edge, KROFace* face, KROBody* body) {
  return GetGlobalSharpness(edge, face, body).sharpness == 2;
}

// Takes the sign of the face's curvature across the edge at one parameter: 1, -1, or 0 when it is
// flat or could not be evaluated. The sign is relative to the shell, so a face owned with
// orientation -1 has its curvature negated; with no shell the face's own sign stands.
void EvalConvexityOnFace(const KROCrvParam& param, KROEdge* edge, KROFace* face, int16_t& convexity,
                         KRODomain* shell) {
  convexity = 0;
  int valid = 0;
  double k = KROTopTools::EvalTransversalCurvature(edge, face, param, valid);
  if (!valid) return;
  // Stays 1 when there is no shell, and is set before Owns so that the curvature keeps its sign
  // unless the shell reports -1.
  int16_t o = 1;
  if (shell) shell->Owns(face, &o);
  if (o == -1) k = -k;
  convexity = k > 0.0 ? 1 : (k < 0.0 ? -1 : 0);
}

// Samples the convexity at five evenly spaced parameters between the edge's vertices and keeps it
// just when all agree. The samples 1, 1, -1 stop at the third with 0. A change of sign lying
// wholly between two samples is not seen.
void EvalGlobalConvexityOnFace(KROEdge* edge, KROFace* face, int16_t& convexity, KRODomain* shell) {
  convexity = 0;
  KROCrvParam a, b;
  if (!edge || !edge->GetVerticesParamsOnEdgeCurve(&a, &b)) return;
  const double fractions[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
  for (int i = 0; i < 5; ++i) {
    int16_t c = 0;
    EvalConvexityOnFace(KROCrvParam(a, b, fractions[i]), edge, face, c, shell);
    if (i == 0)
      convexity = c;
    else if (c != convexity)
      convexity = 0;
    // Once the answer is 0 no later sample can restore it, so the remaining evaluations are
    // skipped.
    if (convexity == 0) return;
  }
}

// Measures the turn from E1 to E2 at their vertex by the sine (t1 ^ t2) * n, with both tangents
// taken in the direction of travel. With n = (0,0,1), arriving along (1,0,0) and leaving along
// (0,1,0) gives s = 1 and the answer 1. A loop of location -1 turns the sign round, so the same
// corner answers -1 there.
int ComputeVertexConvexityInFace(KROVertex* v, KROEdge* e1, KROEdge* e2, KRODomain* loop, KROFace* face,
                                 bool& fold) {
  fold = true;
  if (!v || !e1 || !e2 || !loop || !face) KRO_RIB_RAISE(0x20020);
  const int16_t location = loop->GetLocation();
  KROMathVector n, t1, t2;
  if (!EvalOnCell(v, e1, face, KROEvalVector, nullptr, &n, true)) KRO_RIB_RAISE(0x20006);
  if (!EvalOnCell(v, e1, e1, KROEvalVector, nullptr, &t1, true)) KRO_RIB_RAISE(0x20006);
  if (StartOf(e1) == v) t1 = -t1;  // the direction in which E1 arrives at V
  if (!EvalOnCell(v, e2, e2, KROEvalVector, nullptr, &t2, true)) KRO_RIB_RAISE(0x20006);
  if (EndOf(e2) == v) t2 = -t2;  // the direction in which E2 leaves V
  const double sinTol = std::sin(KRORibAngularTolerance);
  double s = (t1 ^ t2) * n;
  // A sine near zero cannot tell straight on from a full reversal, so the cosine between -t1 and
  // t2 decides. Straight on gives -1 and becomes 0; a reversal gives about 1 and is kept as a
  // full-strength turn.
  if (std::fabs(s) < sinTol) {
    const double back = (-t1) * t2;
    s = back > 1.0 - sinTol ? back : 0.0;  // folding back on itself, or straight on
  }
  if (location == -1) s = -s;
  return s > sinTol ? 1 : (s < -sinTol ? -1 : 0);
}

// Normal curvature of the face at the vertex in direction d. With x given, the result is scaled by
// the cosine between the surface normal and x, so an x opposite to the normal flips the sign. The
// normal is the surface's own: the face's orientation is not applied here. A parameter that cannot
// be found gives 0, the same answer as a flat direction.
double GetCurvatureOfFace(KROFace* face, KROCell* cell, KROVertex* v, const KROMathVector& d, const KROMathVector* x) {
  KROSurParam uv;
  if (!face || !GetGeometryOn(face, cell, v, uv)) return 0.0;
  KROLocalAnalysis2D local(face->GetSurface(), uv.GetU(), uv.GetV());
  double k = local.GetCurvatureAlongDirection(d);
  if (x) k *= local.GetNormal() * *x;
  return k;
}

// Returns 0 for equal, 1 when k1 is larger and 2 otherwise. Curvatures are compared through their
// radii: 0.1 and 0.101 give radii 10 and about 9.901, which are equal under tr = 0.1. Curvatures
// of opposite sign, or one flat and one not, are not equal whatever tr is.
int CompareCurvatures(double k1, double k2, double tk, double tr) {
  // Values within tk are set to exactly zero first, which also keeps the divisions below away from
  // tiny curvatures.
  const double c1 = std::fabs(k1) <= tk ? 0.0 : k1;
  const double c2 = std::fabs(k2) <= tk ? 0.0 : k2;
  bool equal = false;
  if (c1 == 0.0 && c2 == 0.0)
    equal = true;
  else if (c1 * c2 > 0.0)
    equal = std::fabs(1.0 / c1 - 1.0 / c2) <= tr;
  if (equal) return 0;
  // The order uses the signed inputs, not the values flattened by tk, so 0.5 against -0.5 answers
  // 1.
  return k1 > k2 ? 1 : 2;
}

bool IsVolume(KROBody* body, KRODomain* shell) {
  if (!body || !shell) return false;
  KROListPtrKROCell faces, edges;
  for (int i = 1; i <= shell->GetNbCellUses(); ++i)
    if (KROCell* c = shell->GetCell(i)) faces.Append(c);
  // An empty shell is refused before the edge test, because a selection without edges would
  // otherwise count as a volume.
  if (faces.Size() == 0) return false;
  body->SelectEdgesFromFaces(faces, edges);
  return edges.Size() == 0;
}

// Finds the edges shared between the faces of list a and those of list b, evaluates each one and
// merges the results: a sharpness or convexity on which the edges disagree becomes 0. The caller's
// edges and records lists are appended to in step, so entry i of one belongs to entry i of the
// other when both start empty.
KROTopSharpness GetCommonEdgesAndSharpnesses(KROBody*, KRODomain* shell, const KROListPtrKROCell& a,
                                             const KROListPtrKROCell& b, KROListPtrKROCell* edges,
                                             std::vector<KROTopSharpness>* records) {
  KROTopSharpness merged;
  bool first = true;
  // A fresh key keeps these marks apart from attributes already stored on the edges by other code.
  const int32_t key = KROGiveUniqueAttributeKey();
  std::vector<KROCell*> marked;
  for (int i = 1; i <= a.Size(); ++i) {
    KROListPtrKROCell bounding;
    KROTopTools::GetAllEdges(static_cast<KROFace*>(a[i]), bounding);
    for (int k = 1; k <= bounding.Size(); ++k) {
      // The mark holds the face of a that the edge bounds, so the second pass gets both the answer
      // and the neighbour from one lookup, without comparing all pairs of faces. An edge met
      // through two faces of a is marked again under the same key.
      bounding[k]->PutAttribute(key, static_cast<void*>(a[i]));
      marked.push_back(bounding[k]);
    }
  }
  for (int j = 1; j <= b.Size(); ++j) {
    KROListPtrKROCell bounding;
    KROTopTools::GetAllEdges(static_cast<KROFace*>(b[j]), bounding);
    for (int k = 1; k <= bounding.Size(); ++k) {
      KROCell* other = static_cast<KROCell*>(bounding[k]->GetAttribute(key));
      // A face present in both lists would otherwise meet its own mark and be compared with
      // itself.
      if (!other || other == b[j]) continue;
      KROTopSharpness s;
      KROEvalGlobalSharpness(static_cast<KROEdge*>(bounding[k]), static_cast<KROFace*>(other),
                             static_cast<KROFace*>(b[j]), s, nullptr, shell);
      if (first) {
        merged = s;
        first = false;
      } else {
        // The two fields are merged separately: edges that are all smooth but of mixed convexity
        // keep their sharpness and lose just the convexity.
        if (s.sharpness != merged.sharpness) merged.sharpness = 0;
        if (s.convexity != merged.convexity) merged.convexity = 0;
      }
      if (edges) edges->Append(bounding[k]);
      if (records) records->push_back(s);
    }
  }
  // The marks sit on edges of the body itself, so they have to be removed before returning. The
  // list may name an edge twice.
  for (KROCell* c : marked) c->DeleteAttribute(key);
  return merged;
}

// A free border edge bounds exactly one face in the body. The face count is returned as well,
// which lets the caller tell an edge without faces (0) from an inner one (2); both answer false.
bool IsFreeBorderEdge(KROBody* body, KROEdge* edge, int& faces, int* supports) {
  KROListPtrKROCell list;
  if (edge) edge->GetBnddFaces(body, list);
  faces = list.Size();
  if (edge && supports) {
    KROListPtrKROCell on;
    KROTopologicalOperator op(FactoryOf(edge, __LINE__));
    op.GetAllCellSupports(edge, on);
    // Counts on top of the value already in supports, so the caller must set it beforehand.
    for (int i = 1; i <= on.Size(); ++i)
      if (on[i] && on[i]->GetDimension() == 2) ++*supports;
  }
  return faces == 1;
}

bool IsOnBorderOfDomain(KROEdge* edge, KROBody*, KRODomain* shell) {
  KROListPtrKROCell faces;
  KROTopTools::GetBnddFacesOnShell(edge, shell, faces);
  // Any count other than two is a border, so an edge the shell does not use at all, with 0 faces,
  // also answers true.
  return faces.Size() != 2;
}

// The direction in which two faces meet at a vertex, as the cross product of their normals.
// Swapping f1 and f2 reverses it. When the faces are tangent the product vanishes and false is
// returned, with d left holding that near-zero vector.
bool EvalIntersectionDirection(KROVertex* v, KROCell* c, KROFace* f1, KROFace* f2, KROMathVector& d, bool normalise) {
  KROMathVector n1, n2;
  // The vertex is located through the cell c on a face that c bounds, and directly on the face
  // otherwise. This is decided separately for the two faces, since c may bound just one of them.
  KROCell* a1 = (c && c->IsOnBorder(f1)) ? c : f1;
  KROCell* a2 = (c && c->IsOnBorder(f2)) ? c : f2;
  if (!EvalOnCell(v, a1, f1, KROEvalVector, nullptr, &n1, true)) KRO_RIB_RAISE(0x20006);
  if (!EvalOnCell(v, a2, f2, KROEvalVector, nullptr, &n2, true)) KRO_RIB_RAISE(0x20006);
  d = n1 ^ n2;
  if (d.SquareNorm() <= KROSquareEpsg) return false;
  if (normalise) d.Normalize();
  return true;
}

// ---------------------------------------------------------------- navigation

KRODomain* GetDomainOfBorderCell(KROBody*, KRODomain* loop, KROEdge* edge, KROFace* face) {
  if (!face) return nullptr;
  auto tryEdge = [&](KROCell* e) -> KRODomain* {
    // The border test comes first so that GetDomainOfBorderCell is asked just about cells that do
    // bound the face.
    return (e && e->IsOnBorder(face)) ? face->GetDomainOfBorderCell(e) : nullptr;
  };
  if (KRODomain* d = tryEdge(edge)) return d;
  if (loop)
    for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i)
      if (KRODomain* d = tryEdge(loop->GetCell(i))) return d;
  return nullptr;
}

// Collects the cells bounding the given one within a single domain, with their orientations in a
// parallel array. The array is grown by realloc, so the caller must pass null or a block from
// malloc, and releases it with free.
void GetBorderCells(KROCell* cell, KRODomain* domain, KROListPtrKROCell& cells, int16_t*& orientations) {
  if (!cell) return;
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  int16_t o = 0;
  KRODomain* d = nullptr;
  while (KROCell* c = it->Next(&o, &d)) {
    if (d != domain) continue;
    cells.Append(c);
    // The size follows the cell list, which is not emptied on entry. Cells already in it therefore
    // need their orientations already in the array, or the first entries would be left unset.
    int16_t* grown = static_cast<int16_t*>(std::realloc(orientations, sizeof(int16_t) * cells.Size()));
    if (!grown) KRO_RIB_RAISE(0x20006);
    orientations = grown;
    orientations[cells.Size() - 1] = o;
  }
}

// Selects the edges of a face that meet a vertex by how the loop runs them: type 1 for those
// leaving the vertex, -1 for those arriving, 2 for both. A null loop accepts every loop of the
// face. Unlike GetBorderCells, the outputs are cleared first.
void GetBnddEdgesOnFaceAndLoop(KROVertex* v, KROFace* face, KRODomain* loop, int type, KROListPtrKROCell& edges,
                               int16_t** orientations) {
  if (type != 1 && type != 2 && type != -1) KRO_RIB_RAISE(0x20013);
  edges.RemoveAll();
  if (orientations) {
    // The old array is released here, so the pointer must be null or come from malloc; an
    // uninitialised pointer would corrupt the heap.
    std::free(*orientations);
    *orientations = nullptr;
  }
  if (!v || !face) return;
  std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  int16_t o = 0;
  KRODomain* d = nullptr;
  while (KROCell* c = it->Next(&o, &d)) {
    if (c->GetDimension() != 1 || (loop && d != loop)) continue;
    KROEdge* e = static_cast<KROEdge*>(c);
    // A closed edge has the vertex at both ends and passes for every type, but is added once per
    // use by the boundary.
    const bool isStart = StartOf(e) == v, isEnd = EndOf(e) == v;
    if (!isStart && !isEnd) continue;
    // An edge's orientation in its loop is the direction the loop runs it
    // (inner loops included).
    const bool forward = o == 1;
    bool take = type == 2;
    // An edge of orientation -1 is run from its end to its start, so it leaves the vertex that is
    // its end: for type 1 a reversed edge is taken when isEnd holds.
    if (type == 1) take = forward ? isStart : isEnd;
    if (type == -1) take = forward ? isEnd : isStart;
    if (!take) continue;
    edges.Append(e);
    if (orientations) {
      int16_t* grown = static_cast<int16_t*>(std::realloc(*orientations, sizeof(int16_t) * edges.Size()));
      if (!grown) KRO_RIB_RAISE(0x20006);
      *orientations = grown;
      grown[edges.Size() - 1] = o;
    }
  }
}

// The vertex that the face's boundary reaches along the edge (direction 1) or comes from
// (direction -1). For an edge of orientation -1 the two swap: direction 1 gives its start. The
// loop found is returned through the last argument, and stays null when the edge does not bound
// the face.
KROVertex* GetBrdrVertexOnFace(KROBody*, KRODomain*, KROEdge* edge, KROFace* face, int direction, KRODomain** loop) {
  if (direction != 1 && direction != -1) KRO_RIB_RAISE(0x20013);
  if (loop) *loop = nullptr;
  int16_t o = 0;
  if (!edge || !face || !edge->IsOnBorder(face, &o)) return nullptr;
  KRODomain* d = face->GetDomainOfBorderCell(edge);
  if (d && d->GetLowDimension() != 1) KRO_RIB_RAISE(0x20014);
  if (loop) *loop = d;
  const bool forward = o == 1;
  return (forward == (direction == 1)) ? EndOf(edge) : StartOf(edge);
}

// The mode chooses which end of e1 may be shared: -1 its start, 1 its end, 0 either. When two
// edges share both ends, mode 0 returns the start of e1 and hands its end to second. Null means
// that no permitted end is shared.
KROVertex* GetSharedVertex(KROEdge* e1, KROEdge* e2, int mode, KROVertex** second) {
  if (second) *second = nullptr;
  if (!e1 || !e2) return nullptr;
  KROVertex *s1, *t1, *s2, *t2;
  e1->GetVertices(&s1, &t1);
  e2->GetVertices(&s2, &t2);
  KROVertex* result = nullptr;
  if ((mode == -1 || mode == 0) && (s1 == s2 || s1 == t2)) result = s1;
  if ((mode == 1 || mode == 0) && (t1 == s2 || t1 == t2)) {
    if (!result)
      result = t1;
    else if (second)
      *second = t1;
  }
  return result;
}

// A closed edge returns the vertex it was given, since both ends are the same. A vertex that does
// not bound the edge, or a null edge, raises instead of returning null.
KROVertex* GetOtherVertex(KROEdge* edge, KROVertex* v) {
  KROVertex *s = nullptr, *t = nullptr;
  if (edge) edge->GetVertices(&s, &t);
  if (edge && v == s) return t;
  if (edge && v == t) return s;
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

// Looks inside the shell of the face, not the whole body, and returns the first face across the
// edge that differs from the given one. Null means a border edge, or an edge that has the same
// face on both sides.
KROFace* GetAdjFace(KROEdge* edge, KROFace* face, KROBody* body) {
  KROListPtrKROCell faces;
  KROTopTools::GetBnddFacesOnShell(edge, KROTopTools::GetShell(body, face), faces);
  for (int i = 1; i <= faces.Size(); ++i)
    if (faces[i] != face) return static_cast<KROFace*>(faces[i]);
  return nullptr;
}

// Finds the two free ends of an open chain whose edges may come in any order and direction. A
// closed chain, a chain in several pieces, or edges whose directions disagree return false. The
// outputs are cleared first, so they are null on those failures.
bool GetBorderVertices(const KROListPtrKROCell& edges, KROFace* face, KROVertex*& start, KROVertex*& end,
                       KROEdge** startEdge, KROEdge** endEdge) {
  start = end = nullptr;
  if (startEdge) *startEdge = nullptr;
  if (endEdge) *endEdge = nullptr;
  // Occurrences of the edges' ends: (vertex, edge, +1 start / -1 end).
  struct End {
    KROVertex* v;
    KROEdge* e;
    int s;
  };
  std::vector<End> open;
  for (int i = 1; i <= edges.Size(); ++i) {
    if (!edges[i] || edges[i]->GetDimension() != 1) return false;
    KROEdge* e = static_cast<KROEdge*>(edges[i]);
    // Each end cancels an earlier occurrence of the same vertex, so inner vertices drop out. For
    // edges A-B and C-B, A and B are pushed, then C, then the second B removes the first, leaving
    // A and C. A closed edge cancels itself.
    for (const End& x : {End{StartOf(e), e, 1}, End{EndOf(e), e, -1}}) {
      int paired = 0;
      for (size_t k = 0; k < open.size();)
        if (open[k].v == x.v) {
          open.erase(open.begin() + static_cast<long>(k));
          ++paired;
        } else {
          ++k;
        }
      if (paired > 2) return false;
      if (paired == 0) open.push_back(x);
    }
  }
  // Two vertices left over are what an open chain leaves: a closed one leaves none, and two
  // separate pieces leave four.
  if (open.size() != 2) return false;
  KROVertex* found[2] = {nullptr, nullptr};
  KROEdge* foundEdge[2] = {nullptr, nullptr};
  for (const End& x : open) {
    // The edge's side on the face decides which way the chain is read: with side -1 the end of an
    // edge counts as a start. With no face the edges' own directions are used.
    const int16_t side = face ? x.e->GetSideOnFace(face) : 1;
    const int slot = (side == x.s) ? 0 : 1;  // 0 the start outputs, 1 the end ones
    // Two free ends of the same kind mean the edges at the two extremities run against each other,
    // so there is no single start and end.
    if (found[slot]) return false;
    found[slot] = x.v;
    foundEdge[slot] = x.e;
  }
  start = found[0];
  end = found[1];
  if (startEdge) *startEdge = foundEdge[0];
  if (endEdge) *endEdge = foundEdge[1];
  return true;
}

// Gives each edge of an ordered chain 1 when it is run from its start and -1 when run from its
// end. The list must already be in chain order; edges after the second are not checked for contact
// with the one before.
void ComputeEdgeOrientationsInChain(const KROListPtrKROCell& edges, KRORawCollint& orientations) {
  orientations.RemoveAll();
  if (edges.Size() == 0) return;
  if (!edges[1] || edges[1]->GetDimension() != 1) KRO_RIB_RAISE(0x20014);
  orientations.Size(edges.Size());
  orientations[1] = 1;
  if (edges.Size() == 1) return;
  KROEdge* first = static_cast<KROEdge*>(edges[1]);
  KROEdge* second = static_cast<KROEdge*>(edges[2]);
  // The first edge has no predecessor, so its direction comes from the second: it must finish at a
  // vertex they share. If its end is not shared the start is tried, with orientation -1.
  KROVertex* free = EndOf(first);
  if (free != StartOf(second) && free != EndOf(second)) {
    orientations[1] = -1;
    free = StartOf(first);
    if (free != StartOf(second) && free != EndOf(second)) return;
  }
  for (int i = 2; i <= edges.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(edges[i]);
    // The vertex reached so far is carried along. For A-B, C-B, C-D the walk is B, then C by
    // running the second edge backwards, then D, giving 1, -1, 1.
    if (free == StartOf(e)) {
      orientations[i] = 1;
      free = EndOf(e);
    } else {
      orientations[i] = -1;
      free = StartOf(e);
    }
  }
}

// Flattens all loops of a face into one list of edges, with a loop number for each edge in the
// parallel list. GetNextInPseudoLoop needs both lists and the count to walk them.
KROListPtrKROCell GetPseudoLoop(KROFace* face, KRORawCollint* numbers, int* count) {
  KROListPtrKROCell edges;
  int loops = 0;
  if (face) {
    std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
    int16_t o = 0, fresh = 0;
    KRODomain* d = nullptr;
    while (KROCell* c = it->Next(&o, &d, &fresh)) {
      // The first cell opens loop 1 even when the iterator does not flag it. The count is raised
      // before the dimension test, so a loop made of a lone vertex takes a number without adding
      // an edge, and the numbers of the edges may have a gap.
      if (fresh || loops == 0) ++loops;
      if (c->GetDimension() != 1) continue;
      edges.Append(c);
      if (numbers) numbers->Append(loops);
    }
  }
  if (count) *count = loops;
  return edges;
}

// Steps to the next or previous edge and wraps round inside the edge's own loop. With numbers
// 1,1,1,1,2,2, the edge after position 4 is position 1, and the edge before position 5 is position
// 6.
KROEdge* GetNextInPseudoLoop(KROEdge* edge, const KROListPtrKROCell& edges, const KRORawCollint& numbers, int count,
                             int direction) {
  const int i = edges.Locate(edge);
  if (i == 0 || numbers.Size() < edges.Size()) KRO_RIB_RAISE(0x20002);
  const int c = numbers[i];
  if (c < 1 || c > count) KRO_RIB_RAISE(0x20002);
  int first = 1, last = edges.Size();
  if (count > 1) {
    // The loop is the run of equal numbers around the edge, which relies on the edges of a loop
    // lying side by side as GetPseudoLoop appends them. With a single loop the whole list is the
    // run.
    first = i;
    while (first > 1 && numbers[first - 1] == c) --first;
    last = i;
    while (last < edges.Size() && numbers[last + 1] == c) ++last;
  }
  if (last < first) KRO_RIB_RAISE(0x20002);
  const int j = direction == 1 ? (i == last ? first : i + 1) : (i == first ? last : i - 1);
  return static_cast<KROEdge*>(edges[j]);
}

// Collects the faces across each edge of a face. In mode 2 just smooth neighbours are taken, and
// the others go to the sharp list; edges in excluded skip that test and are crossed regardless. A
// neighbour that shares several edges is listed once for each of them.
void GetAllAdjacentFaces(KROBody* body, KROFace* face, KROListPtrKROCell& faces, KRODomain* domain, int mode,
                         KROListPtrKROCell* sharp, KROListPtrKROCell* edges, const KROListPtrKROCell* excluded,
                         bool noEdge) {
  KROListPtrKROCell boundary;
  KROTopTools::GetAllEdges(face, boundary);
  for (int i = 1; i <= boundary.Size(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(boundary[i]);
    KROListPtrKROCell on;
    e->GetBnddFaces(body, on);
    // With three or more faces on an edge there is no single neighbour, so the walk raises; with
    // fewer than two there is nothing across and the edge is passed over.
    if (on.Size() >= 3) KRO_RIB_RAISE(0x20002);
    if (on.Size() != 2) continue;
    KROCell* g = on[1] == face ? on[2] : on[1];
    const bool isExcluded = excluded && excluded->Locate(e);
    const bool inDomain = !domain || domain->Owns(g);
    if (mode == 2 && !isExcluded) {
      KROTopSharpness s;
      KROEvalGlobalSharpness(e, face, static_cast<KROFace*>(g), s);
      if (s.sharpness != 2) {
        if (sharp && inDomain) sharp->Append(g);
        continue;
      }
    }
    if (!inDomain) continue;
    faces.Append(g);
    // A null entry is stored in place of an edge that is not wanted, so that the edge list stays
    // aligned with the face list.
    if (edges) edges->Append(noEdge && !isExcluded ? nullptr : e);
  }
}

// Tells whether direction d points to the side where the face lies at the vertex: 1 for yes, -1
// for no, 2 when undecided. The edges leaving the vertex are tried first, and one that points
// against d settles the answer at -1 and ends the loop.
int IsCovered(KROVertex* v, KROFace* face, const KROMathVector& d) {
  KROListPtrKROCell edges;
  KROTopTools::GetBnddEdgesOnFace(v, face, edges);
  int r = 2;
  KROEdge* last = nullptr;
  KROMathVector lastTangent;
  for (int i = 1; i <= edges.Size() && r != -1; ++i) {
    KROEdge* e = static_cast<KROEdge*>(edges[i]);
    KROMathVector t;
    if (!EvalOnCell(v, e, e, KROEvalVector, nullptr, &t, true)) continue;
    double dot = t * d;
    // The tangent follows the edge's direction, so at the edge's end it points into the vertex and
    // is turned round to lead away from it.
    if (EndOf(e) == v) dot = -dot;
    if (dot > KRORibAngularTolerance) r = 1;
    if (dot < -KRORibAngularTolerance) r = -1;
    last = e;
    lastTangent = t;
  }
  // All usable edges were perpendicular to d, so the side of the last one decides. With normal
  // (0,0,1) and tangent (1,0,0), n ^ t is (0,1,0), to the left of the edge; an edge on side -1 has
  // the face on its right, hence the change of sign.
  if (r == 2 && last) {
    KROMathVector n;
    if (EvalOnCell(v, last, face, KROEvalVector, nullptr, &n, true)) {
      double b = (n ^ lastTangent) * d;
      if (last->GetSideOnFace(face) == -1) b = -b;
      if (b > KRORibAngularTolerance) r = 1;
      if (b < -KRORibAngularTolerance) r = -1;
    }
  }
  return r;
}

namespace {

// Follows supports down to the cells that rest on nothing else and collects those. A cell that
// supports itself is removed first, or it would not be recognised as the last one. Cells reached
// by two paths are collected twice.
void LastSupports(KROTopologicalOperator& op, KROCell* cell, KROListPtrKROCell& cells, KROListPtrKROCell* byDim[3],
                  int depth) {
  KROListPtrKROCell on;
  op.GetAllCellSupports(cell, on);
  on.RemoveValue(cell);
  // Supports form no cycle; the depth bounds a damaged record.
  if (on.Size() == 0 || depth > KRORibMaxSupportDepth) {
    cells.Append(cell);
    const int d = cell->GetDimension();
    // Dimensions 0, 1 and 2 index the vertex, edge and face lists; a list the caller left null is
    // passed over, while cells still receives the cell.
    if (d >= 0 && d <= 2 && byDim[d]) byDim[d]->Append(cell);
    return;
  }
  for (int i = 1; i <= on.Size(); ++i) LastSupports(op, on[i], cells, byDim, depth + 1);
}

}  // namespace

void GetAllLastSupportCells(KROBody*, KROCell* cell, KROListPtrKROCell& cells, KROListPtrKROCell* vertices,
                            KROListPtrKROCell* edges, KROListPtrKROCell* faces) {
  if (!cell) KRO_RIB_RAISE(0x20020);
  KROTopologicalOperator op(FactoryOf(cell, __LINE__));
  KROListPtrKROCell* byDim[3] = {vertices, edges, faces};
  LastSupports(op, cell, cells, byDim, 0);
}

// Follows the single support of a cell step by step, where GetAllLastSupportCells branches into
// all of them. The walk ends at a null support or a cell that supports itself, and returns the
// last cell reached, which is the given one when it has no support.
KROCell* GetLastSupportCell(KROCell* cell, KROBody*) {
  if (!cell) return nullptr;
  KROTopologicalOperator op(FactoryOf(cell, __LINE__));
  for (int depth = 0; depth <= KRORibMaxSupportDepth; ++depth) {
    KROCell* next = op.GetCellSupport(cell);
    if (!next || next == cell) break;
    cell = next;
  }
  return cell;
}

// ---------------------------------------------------------------- evaluation

bool EvalOnFace(const KROSurParam& param, KROFace* face, int mode, KROMathPoint* point, KROMathVector* normal,
                KROMathVector* du, KROMathVector* dv) {
  int16_t o = 1;
  KROSurface* surface = face ? face->GetSurface(&o) : nullptr;
  if (!surface) return false;
  KROMathVector su, sv;
  surface->Evaluate(param.GetU(), param.GetV(), (mode & KROEvalPoint) ? point : nullptr, &su, &sv);
  if (!(mode & KROEvalVector)) return (mode & KROEvalPoint) != 0;
  KROMathVector n = su ^ sv;
  // The derivatives are handed over before the test for a vanishing normal, so a caller gets them
  // at a degenerate point even though the result is false. They need both pointers and the vector
  // mode.
  if (du && dv) {
    *du = su;
    *dv = sv;
  }
  if (n.SquareNorm() <= KROSquareEpsg) return false;
  n.Normalize();
  if (normal) *normal = o == -1 ? -n : n;
  return true;
}

// A failed tangent makes the result false, but the point may already have been written, since the
// two parts of the mode are handled one after the other.
bool EvalOnEdge(const KROCrvParam& param, KROEdge* edge, int mode, KROMathPoint* point, KROMathVector* tangent,
                bool normalise) {
  KROEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  if (!curve) return false;
  bool ok = true;
  if (mode & KROEvalPoint) curve->Eval(param, point);
  if (mode & KROEvalVector) {
    KROMathVector t;
    ok = KROTopTools::TangentToCurve(edge, param, t, normalise ? 1 : 0) != 0;
    if (tangent) *tangent = t;
  }
  return ok;
}

// Finds the surface parameter of a vertex on a face. For an edge it comes from the vertex's own
// record on that edge and face; for other cells the vertex's point is projected on the surface.
bool GetGeometryOn(KROFace* face, KROCell* c, KROVertex* v, KROSurParam& param) {
  if (!face || !v) return false;
  if (c && c->GetDimension() == 1) return v->GetGeometryOnEdgeAndFace(static_cast<KROEdge*>(c), face, param) != 0;
  KROSurface* surface = face->GetSurface();
  if (!surface) return false;
  // Over the surface's whole extent: the point may lie beyond the current limits.
  KROSurLimits max;
  surface->GetMaxLimits(max);
  return surface->GetParamOfPoint(PointOf(v), param, &max) != 0;
}

// Evaluates cell b at the vertex, with a telling through which cell the vertex is located. Passing
// the same cell twice evaluates it directly; an edge with a face evaluates the face along that
// edge; a vertex as a takes the place of v. Other pairings return false. The normalise flag
// matters for edges, as face normals come back with unit length regardless.
bool EvalOnCell(KROVertex* v, KROCell* a, KROCell* b, int mode, KROMathPoint* point, KROMathVector* vector,
                bool normalise) {
  if (!v || !a || !b) KRO_RIB_RAISE(0x20020);
  // With a vertex as the locating cell there is no edge to go through, so the call becomes a
  // direct evaluation of b at that vertex.
  if (a->GetDimension() == 0 && a != b) {
    v = static_cast<KROVertex*>(a);
    a = b;
  }
  if (a == b) {
    switch (a->GetDimension()) {
      case 0: {
        KROPoint* p = static_cast<KROVertex*>(a)->GetPoint();
        if ((mode & KROEvalPoint) && p && point) *point = p->GetMathPoint();
        // A vertex has a position but no direction, so asking for a vector fails even when the
        // point was filled in.
        return p && !(mode & KROEvalVector);
      }
      case 1: {
        KROCrvParam t;
        KROEdge* e = static_cast<KROEdge*>(a);
        if (!v->GetParamOnEdgeCurve(e, t)) return false;
        return EvalOnEdge(t, e, mode, point, vector, normalise);
      }
      case 2: {
        KROSurParam uv;
        if (!GetGeometryOn(static_cast<KROFace*>(a), a, v, uv)) return false;
        return EvalOnFace(uv, static_cast<KROFace*>(a), mode, point, vector);
      }
      default:
        return false;
    }
  }
  if (a->GetDimension() != 1 || b->GetDimension() != 2) return false;
  KROSurParam uv;
  // A vertex without a point on the edge (made on another curve that meets
  // it) is seen through the nearest point of the face's surface.
  if (!v->GetGeometryOnEdgeAndFace(static_cast<KROEdge*>(a), static_cast<KROFace*>(b), uv) &&
      !GetGeometryOn(static_cast<KROFace*>(b), b, v, uv))
    return false;
  return EvalOnFace(uv, static_cast<KROFace*>(b), mode, point, vector);
}

namespace {

// The edge curve that holds the other's curve (or the common one), null
// when neither holds the other.
KROEdgeCurve* CommonCurve(KROEdge* a, KROEdge* b) {
  KROEdgeCurve* ca = a->GetCurve();
  KROEdgeCurve* cb = b->GetCurve();
  if (!ca || !cb) return nullptr;
  // An edge curve can contain another. The containing one is returned, since points of both edges
  // can be expressed on it.
  if (ca == cb || ca->GetOrientation(cb) != 0) return ca;
  if (cb->GetOrientation(ca) != 0) return cb;
  return nullptr;
}

KROMathPoint EvalPoint(KROVertex* v, KROCell* a, KROCell* b) {
  // The vertex's own point is the fallback: when the evaluation fails p is left at that value, and
  // a distance can still be measured.
  KROMathPoint p = PointOf(v);
  EvalOnCell(v, a, b, KROEvalPoint, &p, nullptr, false);
  return p;
}

}  // namespace

// Measures how far apart two vertices are, each seen on a support b through a cell a. The gap is
// the distance along the common support, while gapMax is the distance between the two different
// supports. The result tells whether the vertices count as coincident. The same vertex on the same
// support gives 0 and true.
bool ComputeGap(KROVertex* v1, KROCell* a1, KROCell* b1, KROVertex* v2, KROCell* a2, KROCell* b2, double& gap,
                double& gapMax, KROGeometry* geometry) {
  if (!v1 || !a1 || !b1 || !v2 || !a2 || !b2) KRO_RIB_RAISE(0x20020);
  gap = gapMax = 0.0;
  bool result = true;
  // Entered when the supports really differ. Passing a geometry skips this branch, which is what
  // lets the call below measure on the common curve without coming back here.
  if (!geometry && b1 != b2 && (a1 == a2 || b1->GetGeometry() != b2->GetGeometry())) {
    if (a2->GetDimension() > 1) KRO_RIB_RAISE(0x20014);
    if (a2->GetDimension() == 1) {
      KROEdgeCurve* common = a1 == a2 ? static_cast<KROEdge*>(a1)->GetCurve()
                                      : (a1->GetDimension() == 1 ? CommonCurve(static_cast<KROEdge*>(a1),
                                                                               static_cast<KROEdge*>(a2))
                                                                 : nullptr);
      if (!common) KRO_RIB_RAISE(0x20014);
      double unusedMax = 0.0;
      // First the gap along the shared edge curve, with the edges as their own supports; then, at
      // each vertex, the distance between the two faces' positions. The larger of the two becomes
      // gapMax.
      result = ComputeGap(v1, a1, a1, v2, a2, a2, gap, unusedMax, common);
      const double g1 = EvalPoint(v1, a1, b1).DistanceTo(EvalPoint(v1, a1, b2));
      const double g2 = EvalPoint(v2, a2, b1).DistanceTo(EvalPoint(v2, a2, b2));
      gapMax = g1 > g2 ? g1 : g2;
    } else {
      gapMax = EvalPoint(v1, a1, b1).DistanceTo(EvalPoint(v2, a2, b2));
    }
  } else if (v1 != v2) {
    const int dim = b1->GetDimension();
    if (dim != 1 && dim != 2) KRO_RIB_RAISE(0x20014);
    const double resolution = ResolutionOf(v1, __LINE__);
    gap = EvalPoint(v1, a1, b1).DistanceTo(EvalPoint(v2, a2, b2));
    // The kernel tells two parameters apart when their points are.
    result = gap <= resolution;
  }
  const double resolution = ResolutionOf(v1, __LINE__);
  // A second, wider threshold: a gap above the resolution is still accepted up to
  // KRORibCoincidenceFactor times it.
  if (!result && gap <= KRORibCoincidenceFactor * resolution) result = true;
  return result;
}

// ---------------------------------------------------------------- construction

KRODomain* CreateBorder(KROBody* body, KROCell* cell, const KROSurParam* start, const KROSurParam* end) {
  if (!body || !cell) KRO_RIB_RAISE(0x20020);
  if (cell->GetDimension() != 2) KRO_RIB_RAISE(0x20014);
  KROFace* face = static_cast<KROFace*>(cell);
  int16_t o = 1;
  KROSurface* surface = face->GetSurface(&o);
  KROGeoFactory* f = surface ? surface->GetFactory() : nullptr;
  if (!f) KRO_RIB_RAISE_INTERNAL();
  KROSurLimits limits;
  surface->GetLimits(limits);
  const KROSurParam s = start ? *start : limits.GetLow();
  const KROSurParam e = end ? *end : limits.GetHigh();
  const KROSurParam corners[4] = {KROSurParam(s.GetU(), s.GetV()), KROSurParam(e.GetU(), s.GetV()),
                                  KROSurParam(e.GetU(), e.GetV()), KROSurParam(s.GetU(), e.GetV())};
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* vertices[4];
  for (KROVertex*& v : vertices) {
    v = body->CreateVertex();
    // The corner vertices start with empty macro points. Each side later adds its own end point,
    // so a corner gathers one point from each of the two edges that meet there.
    v->SetPoint(f->CreateMacroPoint());
  }
  // Sides in the rectangle's order, or in reverse with orientation -1 on a
  // face reversed on its surface, so that the loop runs the face's way.
  for (int k = 0; k < 4; ++k) {
    // On a reversed face the sides come as 3, 2, 1, 0 and are run backwards, so the loop visits
    // corners 0, 3, 2, 1 and returns to 0. Otherwise it visits 0, 1, 2, 3.
    const int side = o == -1 ? 3 - k : k;
    KROPLine* line = f->CreatePLine(corners[side], corners[(side + 1) % 4], surface);
    KROEdgeCurve* curve = f->CreateEdgeCurve(line, 1);
    KROCrvLimits lim;
    curve->GetLimits(lim);
    KROPointOnEdgeCurve* p0 = f->CreatePointOnEdgeCurve(curve, lim.GetLow(), curve);
    KROPointOnEdgeCurve* p1 = f->CreatePointOnEdgeCurve(curve, lim.GetHigh(), curve);
    KROVertex* v0 = vertices[side];
    KROVertex* v1 = vertices[(side + 1) % 4];
    // p0 and p1 follow the line's direction, not the edge's, so they go to the corners v0 and v1
    // whichever way the edge is run.
    static_cast<KROMacroPoint*>(v0->GetPoint())->AddPoint(p0);
    static_cast<KROMacroPoint*>(v1->GetPoint())->AddPoint(p1);
    KROEdge* edge = body->CreateEdge();
    edge->SetCurve(curve, o);
    // The edge starts where it runs from: the line's end when reversed.
    edge->AddBoundingCell(o == -1 ? v1 : v0, 1, nullptr, o == -1 ? p1 : p0);
    edge->AddBoundingCell(o == -1 ? v0 : v1, -1, nullptr, o == -1 ? p0 : p1);
    face->AddBoundingCell(edge, 1, loop, line);
    if (KROTopRibObject::GetCheckOption()) edge->Completed();
  }
  // The loop is finished once all four edges are in it.
  loop->Done();
  return loop;
}

namespace {

// The vertex bounding an edge at a parameter of its edge curve: the given
// one when its point lies there, else a new one; with its point there.
KROVertex* BoundAt(KROBody* body, KROEdgeCurve* curve, const KROCrvParam& t, KROVertex* given,
                   KROPointOnEdgeCurve*& point) {
  KROGeoFactory* f = curve->GetFactory();
  if (!f) KRO_RIB_RAISE_INTERNAL();
  const KROMathPoint at = curve->EvalPoint(t);
  if (given) {
    KROMacroPoint* macro = dynamic_cast<KROMacroPoint*>(given->GetPoint());
    point = macro ? macro->GetPointOnEdgeCurve(curve) : nullptr;
    if (point && point->GetMathPoint().DistanceTo(at) <= f->GetResolution(0)) return given;
    point = nullptr;
    // Adding a point alters the given vertex, so it must be modifiable and must lie within the
    // resolution of the wanted position; a vertex elsewhere is left untouched.
    if (macro && given->IsModifiable() && macro->GetMathPoint().DistanceTo(at) <= f->GetResolution(0)) {
      point = f->CreatePointOnEdgeCurve(curve, t, curve);
      macro->AddPoint(point);
      return given;
    }
  }
  KROVertex* v = body->CreateVertex();
  point = f->CreatePointOnEdgeCurve(curve, t, curve);
  v->SetPoint(f->CreateMacroPoint(point));
  return v;
}

}  // namespace

// Bounds an edge between two parameters of its curve. The vertices are passed by reference: null
// asks for new ones, and a vertex that does not fit is replaced, so the caller must read them back
// afterwards.
void CreateBorder(KROBody* body, KROEdge* edge, const KROCrvParam& start, const KROCrvParam& end, KROFace* face,
                  KROVertex*& startVertex, KROVertex*& endVertex, KROPCurve* pcurve) {
  if (!body || !edge) KRO_RIB_RAISE(0x20020);
  KROEdgeCurve* curve = edge->GetCurve();
  if (!curve) KRO_RIB_RAISE(0x20014);
  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  // Just the numeric values are kept and attached to the edge's own curve, so start and end must
  // be given in that curve's parametrisation.
  startVertex = BoundAt(body, curve, KROCrvParam(start.GetParam(), curve), startVertex, p0);
  endVertex = BoundAt(body, curve, KROCrvParam(end.GetParam(), curve), endVertex, p1);
  edge->AddBoundingCell(startVertex, 1, nullptr, p0);
  edge->AddBoundingCell(endVertex, -1, nullptr, p1);
  int16_t o = 1;
  edge->GetCurve(&o);
  const int16_t along = curve->GetOrientation(pcurve);
  // The pcurve becomes the edge's geometry on the face when it belongs to the edge curve. Its
  // orientation combines both steps: an edge reversed on its curve with a pcurve reversed in it
  // gives -1 * -1 = 1.
  if (face && pcurve && along != 0) edge->SetGeometryOnSupport(pcurve, static_cast<int16_t>(o * along), p0, p1);
}

namespace {

// The pcurves held in the edge curve's tree.
void CollectPCurves(const KROEdgeCurve* curve, std::vector<KROPCurve*>& pcurves) {
  // Nested edge curves are followed down to their own members, while a curve of another kind is
  // passed over.
  for (int i = 1; i <= curve->GetNbCurves(); ++i) {
    KROCurve* c = curve->GetCurve(i);
    if (KROPCurve* p = dynamic_cast<KROPCurve*>(c))
      pcurves.push_back(p);
    else if (const KROEdgeCurve* e = dynamic_cast<const KROEdgeCurve*>(c))
      CollectPCurves(e, pcurves);
  }
}

// Whether the pcurve over the edge curve's parameters between a and b stays
// within its surface's maximal limits (a relative margin for rounding).
bool StaysOnSurface(const KROEdgeCurve* curve, KROPCurve* pcurve, double a, double b) {
  KROCrvParam pa, pb;
  curve->TransferParam(curve, KROCrvParam(a, curve), pcurve, pa, 0);
  curve->TransferParam(curve, KROCrvParam(b, curve), pcurve, pb, 0);
  // The pcurve may run against the edge curve, which swaps the two transferred ends, so the range
  // is put in order first.
  const KROCrvLimits range(std::min(pa.GetParam(), pb.GetParam()), std::max(pa.GetParam(), pb.GetParam()));
  KROSurLimits box, max;
  pcurve->GetParamBox(box, &range);
  pcurve->GetSurface()->GetMaxLimits(max);
  // The margin grows with the width of the surface: a width of 9 in U allows 10 times KROEpsg.
  const double mu = KROEpsg * (1.0 + max.GetUMax() - max.GetUMin());
  const double mv = KROEpsg * (1.0 + max.GetVMax() - max.GetVMin());
  return box.GetUMin() >= max.GetUMin() - mu && box.GetUMax() <= max.GetUMax() + mu &&
         box.GetVMin() >= max.GetVMin() - mv && box.GetVMax() <= max.GetVMax() + mv;
}

// The far parameter brought back towards `near` to where every pcurve of
// the edge curve stays within its surface's maximal limits. The piece
// [near, t] grows with t, so the largest t that stays is found by halving
// the interval between one that stays and one that leaves.
double ClipToSurfaces(const KROEdgeCurve* curve, double near, double far) {
  std::vector<KROPCurve*> pcurves;
  CollectPCurves(curve, pcurves);
  for (KROPCurve* p : pcurves) {
    if (!p->GetSurface() || StaysOnSurface(curve, p, near, far)) continue;
    // One end stays on the surface and the other leaves it. If no piece stays, the lower end
    // remains at near and the result falls back to it, which ComplementOfEdge then rejects as too
    // short.
    double in = near, out = far;
    for (int k = 0; k < 200 && std::fabs(out - in) > KROEpsg * (1.0 + std::fabs(in)); ++k) {
      const double mid = 0.5 * (in + out);
      (StaysOnSurface(curve, p, near, mid) ? in : out) = mid;
    }
    // The shortened value is what the next pcurve is tested with, so the final one suits them all.
    far = in;
  }
  return far;
}

// The complement of an edge beyond its vertex `link`.
KROCell* ComplementOfEdge(KROBody* body, KROEdge* edge, KROVertex* vertex, KROBody* creationBody) {
  KROVertex *vs = nullptr, *ve = nullptr;
  edge->GetVertices(&vs, &ve);
  // A closed edge is refused, since with one vertex at both ends there is no way to tell on which
  // side to extend it.
  if ((vertex != vs && vertex != ve) || vs == ve) KRO_RIB_RAISE(KRORibFilletBadTopology);
  int16_t o = 1;
  KROEdgeCurve* curve = edge->GetCurve(&o);
  if (!curve) KRO_RIB_RAISE(KRORibBadDimension);
  KROCrvParam a, b;
  if (!edge->GetVerticesParamsOnEdgeCurve(&a, &b)) KRO_RIB_RAISE(KRORibFilletBadTopology);
  KROCrvLimits max;
  curve->GetMaxLimits(max);
  // The far end lies beyond the link along the edge's direction reversed
  // (at the start vertex) or along it (at the end vertex), no farther than
  // the pcurves stay on their surfaces.
  const bool atStart = vertex == vs;
  // At the start vertex the extension goes towards low parameters when the edge follows its curve,
  // and towards high ones when it is reversed; at the end vertex it is the other way round.
  const bool towardsLow = atStart == (o == 1);
  const KROCrvParam& near = atStart ? a : b;
  const double limit = towardsLow ? max.GetLowValue() : max.GetHighValue();
  const bool beyond = towardsLow ? limit < near.GetParam() : limit > near.GetParam();
  const KROCrvParam far(beyond ? ClipToSurfaces(curve, near.GetParam(), limit) : limit, curve);
  KROGeoFactory* f = body->GetFactory();
  const KROMathPoint farPoint = curve->EvalPoint(far), nearPoint = curve->EvalPoint(near);
  // Refuses an extension that is too short in parameter, lies on the wrong side of the vertex, or
  // returns to the same place in space, as happens when it runs a whole turn of a closed curve.
  if (std::fabs(far.GetParam() - near.GetParam()) <= f->GetResolution(0) ||
      (towardsLow ? far.GetParam() > near.GetParam() : far.GetParam() < near.GetParam()) ||
      farPoint.DistanceTo(nearPoint) <= f->GetResolution(0))
    KRO_RIB_RAISE(KRORibFilletBadTopology);
  if (KROTopRibObject::GetTraceOption())
    KROPLXOutput::_std_out << "\nComplementary : Attention : Complementaire d'edge\n\n";
  KROEdge* e = creationBody->CreateEdge();
  e->SetCurve(curve, o);
  // The new edge keeps the direction of the old one, so an extension before the start vertex ends
  // at that vertex. The null end asks CreateBorder for a new vertex.
  KROVertex* start = atStart ? nullptr : vertex;
  KROVertex* end = atStart ? vertex : nullptr;
  CreateBorder(creationBody, e, atStart ? far : near, atStart ? near : far, nullptr, start, end, nullptr);
  return e;
}

// The complement of a face beyond the loop holding the link (an edge of
// it, or a vertex of its edges).
KROCell* ComplementOfFace(KROFace* face, KROCell* link, KROBody* creationBody) {
  KROListPtrKROCell edges;
  if (link->GetDimension() == 1)
    edges.Append(link);
  else
    KROTopTools::GetBnddEdgesOnFace(static_cast<KROVertex*>(link), face, edges);
  KRODomain* loop = nullptr;
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KRODomain* d = face->GetDomainOfBorderCell(edges[i]);
    if (!d || (loop && d != loop)) KRO_RIB_RAISE(KRORibFilletBadTopology);
    loop = d;
  }
  if (!loop) KRO_RIB_RAISE(KRORibFilletBadTopology);
  if (loop->GetLocation() != 1 && loop->GetLocation() != -1) KRO_RIB_RAISE(KRORibBadLocation);
  if (KROTopRibObject::GetTraceOption())
    KROPLXOutput::_std_out << "\nComplementary : Use GetComplementaryFace instead of GetComplementaryCell\n\n";
  return KROBuildComplementaryFace(creationBody, face, static_cast<KROLoop*>(loop), 2);
}

}  // namespace

// Builds the part of an edge beyond one of its vertices, or of a face beyond one of its loops, in
// creationBody or, if that is null, in body. The result list is extended once everything has
// succeeded.
void GetComplementaryCell(KROBody* body, KROCell* cell, KROCell* link, KROListPtrKROCell& result,
                          KROBody* creationBody, KRODomain* domain) {
  if (!body || !cell || !link) KRO_RIB_RAISE(KRORibNullCell);
  if (!creationBody) creationBody = body;
  const int dim = cell->GetDimension(), linkDim = link->GetDimension();
  if (!((dim == 1 && linkDim == 0) || (dim == 2 && (linkDim == 0 || linkDim == 1))))
    KRO_RIB_RAISE(KRORibBadDimension);
  // A vertex bounds a face through the face's edges.
  bool bounds = link->IsOnBorder(cell) != 0;
  if (!bounds && dim == 2 && linkDim == 0) {
    KROListPtrKROCell edges;
    KROTopTools::GetBnddEdgesOnFace(static_cast<KROVertex*>(link), static_cast<KROFace*>(cell), edges);
    bounds = edges.Size() > 0;
  }
  if (!bounds) KRO_RIB_RAISE(KRORibFilletBadTopology);
  // Nothing made stays when a step raises.
  KROFactoryTransaction transaction(creationBody->GetFactory());
  KROCell* made = dim == 1 ? ComplementOfEdge(body, static_cast<KROEdge*>(cell), static_cast<KROVertex*>(link),
                                              creationBody)
                           : ComplementOfFace(static_cast<KROFace*>(cell), link, creationBody);
  // The new cell joins the domain just when the domain holds cells of that dimension; otherwise
  // the domain is left as it is. This comes before the commit so that it is part of the same
  // transaction.
  if (domain && domain->GetLowDimension() == made->GetDimension()) domain->AddCell(made, 1);
  transaction.Commit();
  result.Append(made);
}

// ---------------------------------------------------------------- cut sorted by sides

namespace {

// Whether the object is a live object of the factory (of any open factory
// when null); a null, foreign or removed object is not, and is not read.
bool IsLive(const KROGeometry* object, const KROGeoFactory* factory) {
  bool live = true;
  KRO_TRY { KROCheckObjectArgument(object, "an argument of the sorted face split", factory); }
  KRO_CATCH(KROGeoObInError, e) { live = false; }
  KRO_ENDTRY
  return live;
}

}  // namespace

// Cuts a face along the edges lying on it and sorts the pieces by the side on which they touch the
// given edges. Each edge has a code of 1 or -1 for the expected side, or 2 to be ignored. Pieces
// that touch no coded edge go to untouched, if given; with no edges at all, every piece counts as
// same.
void SplitFaceAndSort(KROBody* body, KRODomain* domain, int side, KROFace* face, const KROListPtrKROEdge& edges,
                      const KRORawCollint& codes, KROListPtrKROCell& same, KROListPtrKROCell& opposite,
                      KROPLXJournalList* journal, KROListPtrKROCell* untouched) {
  // Every argument is checked before the face is cut.
  if (!body || !face) KRO_RIB_RAISE(KRORibNullCell);
  // The body is checked against no particular factory because its own factory is what the
  // remaining checks compare with, and it can be read just once the body is known to be live.
  if (!IsLive(body, nullptr)) KRO_RIB_RAISE(KRORibFilletBadTopology);
  KROGeoFactory* factory = body->GetFactory();
  if (!IsLive(face, factory)) KRO_RIB_RAISE(KRORibFilletBadTopology);
  if (face->GetDimension() != 2) KRO_RIB_RAISE(KRORibBadDimension);
  if (!body->HoldsCell(face) || !face->IsModifiable()) KRO_RIB_RAISE(KRORibFilletBadTopology);
  if (domain) {
    if (!IsLive(domain, factory) || !body->HoldsDomain(domain)) KRO_RIB_RAISE(KRORibFilletBadTopology);
    if (domain->GetLowDimension() != 2) KRO_RIB_RAISE(KRORibBadDimension);
    if (!domain->Owns(face)) KRO_RIB_RAISE(KRORibFilletBadTopology);
  }
  if (side != 1 && side != -1) KRO_RIB_RAISE(KRORibBadSide);
  if (codes.Size() != edges.Size()) KRO_RIB_RAISE(KRORibBadSize);
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    if (!edges[i]) KRO_RIB_RAISE(KRORibNullCell);
    if (!IsLive(edges[i], factory)) KRO_RIB_RAISE(KRORibFilletBadTopology);
    if (edges[i]->GetDimension() != 1) KRO_RIB_RAISE(KRORibBadDimension);
    if (codes[i] != 1 && codes[i] != -1 && codes[i] != 2) KRO_RIB_RAISE(KRORibBadSide);
  }

  // The cut: the boundary edges it splits are reported, the face is not.
  KROTopologicalOperator op(factory, journal, body);
  if (journal) {
    op.SetEdgeReporting(1);
    op.SetFaceReporting(0);
  }
  int count = 0;
  // The array is released on leaving; the faces it points to belong to the body and stay.
  std::unique_ptr<KROFace*[]> pieces(op.DisconnectFace(face, domain, count));

  // The sort, into lists of its own: the caller's lists change only when
  // every piece is sorted.
  KROListPtrKROCell onSame, onOpposite, others;
  for (int k = 0; k < count; ++k) {
    KROFace* piece = pieces[static_cast<size_t>(k)];
    bool isSame = false, isOpposite = false;
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      const int code = codes[i];
      int16_t s = 2;
      if (code == 2 || !edges[i]->IsOnBorder(piece, &s)) continue;
      // The side on the piece is first brought to the requested orientation, then compared with
      // the code. With side = -1, an edge on side 1 of the piece gives -1: it matches code -1 and
      // makes the piece same, while code 1 makes it opposite.
      const int value = side * s;
      if (value == code) {
        isSame = true;
      } else if (value == -code) {
        isOpposite = true;
      } else {
        if (KROTopRibObject::GetTraceOption())
          KROPLXOutput::_std_out << "ERREUR SplitFacesAndSort : side ko " << piece->GetPersistentTag() << "\n";
        KRO_RIB_RAISE(KRORibBadSide);
      }
    }
    // A piece touching one edge on the expected side and another on the other side has no valid
    // place, so the sort raises and leaves the caller's lists as they were. The cut itself has
    // been made by then.
    if (isSame && isOpposite) KRO_RIB_RAISE(KRORibBadSide);
    if (isOpposite)
      onOpposite.Append(piece);
    else if (isSame || edges.Size() == 0)
      onSame.Append(piece);
    else
      others.Append(piece);
  }
  same.Append(onSame);
  opposite.Append(onOpposite);
  if (untouched) untouched->Append(others);
}

// The middle is taken in parameter, halfway between the vertices' parameters, so it need not be
// halfway in length. Closed edges and edges without a point at each vertex return false and leave
// middle unset.
bool GetEdgeMiddle(KROEdge* edge, KROMathPoint& middle) {
  KROEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  KROVertex *a = nullptr, *b = nullptr;
  if (edge) edge->GetVertices(&a, &b);
  if (!curve || !a || !b || a == b || !a->GetPoint() || !b->GetPoint()) return false;
  // The vertices' parameters on the edge's curve, else their points
  // projected on it (which, on a closed curve, may answer the other end of
  // its period for a vertex at its closure: the middle of the other piece).
  KROCrvParam p, q;
  if (!edge->GetVerticesParamsOnEdgeCurve(&p, &q) &&
      (!curve->GetParamOfPoint(a->GetPoint()->GetMathPoint(), p) ||
       !curve->GetParamOfPoint(b->GetPoint()->GetMathPoint(), q)))
    return false;
  // The parameters are those of the edge curve, so it is the edge curve that evaluates its
  // reference curve at the mean: 2 and 6 give 4.
  curve->EvaluateCurve(curve->GetReferenceCurve(), KROCrvParam(p, q, 0.5), &middle);
  return true;
}
