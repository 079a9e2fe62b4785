// Shells from connected faces; tangency of two edges at a vertex.
#include "KROTopTools.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROMassProperties1D.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROShell.h"
#include "KROVertex.h"

namespace {

// One edge on a face's boundary with the sign of that use; MakeShellFromFaces multiplies these
// signs to orient neighbouring faces.
struct EdgeUse {
  KROEdge* edge;
  int16_t side;
};

// Collects the edges of a face in iterator order, skipping its other boundary cells. An edge the
// boundary runs twice, such as a seam, gives two entries.
std::vector<EdgeUse> EdgeUses(KROFace* face) {
  std::vector<EdgeUse> uses;
  std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  int16_t o = 1;
  while (KROCell* c = it->Next(&o))
    if (c->GetDimension() == 1) uses.push_back({static_cast<KROEdge*>(c), o});
  return uses;
}

// The direction along which a chain runs at the vertex on the edge:
// leaving it (leave) or arriving there.
bool DirectionAt(KROEdge* edge, KROVertex* vertex, bool leave, KROMathVector& dir) {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  // On a closed edge both ends are the same vertex, so the test order decides: leaving takes the
  // start (1), arriving takes the end (-1). 0 means the vertex is at neither end.
  int16_t side;
  if (leave)
    side = a == vertex ? 1 : (b == vertex ? -1 : 0);
  else
    side = b == vertex ? -1 : (a == vertex ? 1 : 0);
  if (side == 0) return false;
  int16_t orientation = 1;
  KROEdgeCurve* curve = edge->GetCurve(&orientation);
  if (!curve) return false;
  KROCrvParam p;
  if (!vertex->GetParamOnEdgeCurve(edge, p, side)) return false;
  KROMathVector d1;
  curve->Eval(p, nullptr, &d1);
  // Along the edge's own direction, then reversed when the chain runs the
  // edge from its end (leaving) or arrives at its start.
  double sign = orientation == -1 ? -1.0 : 1.0;
  if (leave && side == -1) sign = -sign;
  if (!leave && side == 1) sign = -sign;
  dir = d1 * sign;
  // A zero derivative has no direction; refusing it here keeps the caller from dividing by a zero
  // norm.
  return dir.Norm() > 0.0;
}

}  // namespace

// Grows one shell from the first face across shared edges, breadth first, giving each face reached
// the orientation opposite to its neighbour's along their edge. Faces that go into the shell leave
// the caller's list; the unconnected ones stay, so another call can build the next shell from
// them.
KROShell* KROTopTools::MakeShellFromFaces(KROBody* body, KROListPtrKROCell& faces, KROFace* first,
                                          int16_t orientation) {
  if (!body || faces.Size() == 0) KRORaiseTopObIn("TopObInNull", "no body or no face to make a shell from");
  if (!first) first = static_cast<KROFace*>(faces[1]);
  // Faces of the list by the edges that bound them.
  std::map<KROEdge*, std::vector<std::pair<KROFace*, int16_t>>> byEdge;
  std::vector<KROFace*> listed;
  for (int i = 1; i <= faces.Size(); ++i) {
    KROCell* c = faces[i];
    if (!c || c->GetDimension() != 2) continue;
    KROFace* f = static_cast<KROFace*>(c);
    listed.push_back(f);
    for (const EdgeUse& u : EdgeUses(f)) byEdge[u.edge].push_back({f, u.side});
  }
  std::map<KROFace*, int16_t> placed;
  std::vector<KROFace*> order{first};
  placed[first] = orientation == -1 ? int16_t(-1) : int16_t(1);
  // Walked by index because the loop appends to the vector, which could invalidate iterators.
  for (size_t k = 0; k < order.size(); ++k) {
    KROFace* f = order[k];
    const int16_t of = placed[f];
    for (const EdgeUse& u : EdgeUses(f))
      for (const auto& g : byEdge[u.edge]) {
        // The first orientation given to a face stands; this also skips the face itself, which is
        // listed under its own edges.
        if (placed.count(g.first)) continue;
        // Opposite sides in the shell: of * u.side == -(og * g.second).
        placed[g.first] = static_cast<int16_t>(-of * u.side * g.second);
        // For example, a face placed at 1 using the edge on side 1 puts a neighbour also using it
        // on side 1 at -1, and one using it on side -1 at 1.
        order.push_back(g.first);
      }
  }
  // The shell is created in the body but not added to its domains here.
  KROShell* shell = body->CreateShell(3);
  for (KROFace* f : order) {
    shell->AddCell(f, placed[f]);
    faces.RemoveValue(f);
  }
  return shell;
}

// Compares the direction arriving on e1 with the one leaving on e2, so the order of the edges
// matters. Answers 2 when the angle is within the tolerance and 1 otherwise; the angle, from 0 to
// pi, is optional.
int KROTopTools::CheckTangencyContinuity(KROEdge* e1, KROEdge* e2, KROVertex* vertex, double* angle) {
  if (!e1 || !e2 || !vertex) KRORaiseTopObIn("TopObInNull", "a cell of the tangency test is null");
  KROMathVector in, out;
  if (!DirectionAt(e1, vertex, false, in) || !DirectionAt(e2, vertex, true, out))
    KRORaiseTopObIn("TopObInNotBounding", "the vertex does not bound both edges");
  // Rounding can push the cosine just past 1, where acos would give NaN and parallel edges would
  // fail the test.
  const double c = std::max(-1.0, std::min(1.0, (in * out) / (in.Norm() * out.Norm())));
  const double a = std::acos(c);
  if (angle) *angle = a;
  const double tolerance = vertex->GetFactory()->GetResolution(1);
  return a <= tolerance ? 2 : 1;
}

// ---- groups of connected cells

int KROTopTools::GroupCells(const KROListPtrKROCell& cells, KROListPtrKROCell& grouped, KRORawColllong& counts) {
  // Reorders the cells so that each connected group is contiguous, with its size in counts. If
  // only the first and third of three cells touch, grouped holds 1, 3, 2 and counts holds 2, 1.
  const int n = cells.Size();
  if (n == 0) return 0;
  // Checked before the outputs are cleared, so a null cell leaves them as they were.
  for (int i = 1; i <= n; ++i)
    if (!cells[i]) KRORaiseTopObIn("TopObInNull", "a cell to group is null");
  grouped.RemoveAll();
  counts.RemoveAll();
  // Adjacency through a shared boundary cell, decided once per pair.
  std::vector<std::vector<char>> touches(static_cast<size_t>(n), std::vector<char>(static_cast<size_t>(n), 0));
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      KROListPtrKROCell common;
      cells[i]->GetCommonBorderCells(cells[j], common);
      touches[i - 1][j - 1] = touches[j - 1][i - 1] = common.Size() > 0 ? 1 : 0;
    }
  std::vector<char> placed(static_cast<size_t>(n), 0);
  int groups = 0;
  for (int start = 0; start < n; ++start) {
    if (placed[start]) continue;
    long size = 0;
    std::vector<int> stack{start};
    placed[start] = 1;
    // Depth first, neighbours in list order.
    std::vector<int> order;
    while (!stack.empty()) {
      const int c = stack.back();
      stack.pop_back();
      order.push_back(c);
      // Pushed from last to first so that the lowest index is popped first; marking on the push
      // keeps a cell from entering the stack twice.
      for (int k = n - 1; k >= 0; --k)
        if (!placed[k] && touches[c][k]) {
          placed[k] = 1;
          stack.push_back(k);
        }
    }
    for (int c : order) {
      grouped.Append(cells[c + 1]);
      ++size;
    }
    counts.Append(size);
    ++groups;
  }
  return groups;
}

// ---- end and middle points of edges

namespace {

// Shared by the two evaluations below: yields the edge's curve and the parameters of its vertices
// on it, or raises.
void EdgeEnds(const KROEdge* edge, KROEdgeCurve*& curve, double& a, double& b) {
  if (!edge) KRORaiseTopObIn("TopObInNull", "the edge is null");
  int16_t o = 1;
  curve = edge->GetCurve(&o);
  KROCrvParam pa, pb;
  if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&pa, &pb))
    KRORaiseTopObIn("TopObInNoCurve", "the edge has no curve or no vertices on it");
  a = pa.GetParam();
  b = pb.GetParam();
}

}  // namespace

void KROTopTools::EvalExtremities(const KROEdge* edge, KROMathPoint& start, KROMathPoint& end) {
  KROEdgeCurve* c = nullptr;
  double a = 0.0, b = 0.0;
  EdgeEnds(edge, c, a, b);
  start = c->EvalPoint(a);
  end = c->EvalPoint(b);
}

// The middle is by arc length, not by parameter: if length grew as t squared from 0 to 2, half of
// 4 would lie at t = 1.41, not at 1.
KROMathPoint KROTopTools::EvalMiddle(const KROEdge* edge) {
  KROEdgeCurve* c = nullptr;
  double a = 0.0, b = 0.0;
  EdgeEnds(edge, c, a, b);
  KROMassProperties1D length(c);
  const double half = 0.5 * length.GetLengthFromParams(a, b);
  return c->EvalPoint(length.GetParamFromLength(KROCrvParam(a, c), half));
}
