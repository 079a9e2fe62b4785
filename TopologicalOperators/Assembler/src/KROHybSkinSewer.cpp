/*
 * Sews loose faces into connected shells inside a target body. Run reads the input into tables
 * linked by index (faces, edges, vertices, vertex groups, pieces of edges), decides the merges on
 * those tables, and only then creates cells in the target: edges with their vertices, then faces,
 * then shells. Each stage reads indices set by an earlier one, so the order matters: groups are
 * needed to cut edges, pieces to pair them, and pairs to know which output edge a loop runs
 * through. The helpers compare curves, refuse unfit input and write to the journal, which may be
 * null.
 */
#include "KROHybSkinSewer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROConfusionCrvCrv.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybErrors.h"
#include "KROHybNeighbVertex.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathBox.h"
#include "KROPCurve.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShell.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

// One passage of a loop along an input edge; a side of -1 means the loop walks the edge from its
// end to its start.
struct LoopUse {
  KROEdge* edge;
  int16_t side;
};

struct FaceData {
  KROFace* face;
  int16_t orientation;
  std::vector<std::pair<int16_t, std::vector<LoopUse>>> loops;  // location, uses
};

// A piece of an input edge between two vertex groups, from its start to its
// end along the edge. An edge not cut is one piece.
struct Piece {
  int edge;                  // input edge
  // The pair follows the edge from start to end, so t0 is greater than t1 when the edge runs down
  // its curve.
  double t0, t1;             // parameters on the edge's curve at its ends
  int start, end;            // vertex groups
  int rep = -1;              // piece it is merged into (itself when none)
  int16_t rel = 1;           // direction against its representative
  KROEdge* out = nullptr;
};

struct EdgeData {
  KROEdge* edge;
  // Index in the table of faces. Merging compares it, so that two edges first met on the same face
  // are not joined.
  int face = -1;  // first face met
  int uses = 0;   // uses by the input faces
  // Curve parameters at the edge's start and end vertices, in that order and not sorted.
  double p0 = 0.0, p1 = 0.0;
  int start = -1, end = -1;
  std::vector<int> pieces;  // along the edge
};

// Records an origin with an empty result list, the form used for dropped slivers and their edges.
void ReportItem(KROPLXJournalList* journal, int type, KROGeometry* origin) {
  if (!journal) return;
  KROListPtrKROGeometry a, b;
  a.Append(origin);
  journal->Report(type, a, b, nullptr);
}

void ReportFrom(KROPLXJournalList* journal, const std::vector<KROGeometry*>& origins, KROGeometry* result) {
  if (!journal) return;
  KROListPtrKROGeometry a, b;
  for (KROGeometry* g : origins)
    if (!a.Locate(g)) a.Append(g);
  b.Append(result);
  // The type follows the number of distinct origins, since a repeated one was skipped above: two
  // edges merged into one give 25, a single edge gives 23.
  journal->Report(a.Size() > 1 ? 25 : 23, a, b, nullptr);
}

// Whether the two pieces' curves coincide over both pieces within the
// tolerance; `orientation` is then the direction of the second curve
// against the first.
bool Confused(KROGeoFactory* factory, KROEdge* a, double a0, double a1, KROEdge* b, double b0, double b1,
              double tolerance, int& orientation) {
  KROEdgeCurve* ca = a->GetCurve();
  KROEdgeCurve* cb = b->GetCurve();
  // The limits take the lower parameter first, while a piece may run downwards, for example from
  // 8.5 to 7.
  const KROCrvLimits la(std::min(a0, a1), std::max(a0, a1)), lb(std::min(b0, b1), std::max(b0, b1));
  bool total = false;
  KRO_TRY {
    KROConfusionCrvCrv op(factory, ca, la, cb, lb, tolerance);
    op.Run();
    if (op.IsTotal()) {
      double x0, x1, y0, y1;
      // Only the orientation is used by the callers; the ranges are dropped, as a total overlap
      // already covers both pieces.
      op.GetPiece(1, x0, x1, y0, y1, orientation);
      total = true;
    }
  }
  KRO_CATCH(KROError, e) {
    // A pair the confusion cannot decide is not merged.
    total = false;
  }
  KRO_ENDTRY
  return total;
}

// Refuses unfit faces before anything is made: a surface, at least one
// loop, and edges with a curve and two vertices.
void CheckFaces(const std::vector<KROHybSkinSewer::Input>& inputs) {
  for (const KROHybSkinSewer::Input& in : inputs) {
    // Null entries are not an error: Run leaves them out when it fills its tables.
    if (!in.face) continue;
    if (!in.face->GetSurface()) KRO_HYB_RAISE_INPUT(0x20001);
    int loops = 0;
    for (int32_t d = 1; d <= in.face->GetNbDomains(); ++d) {
      KRODomain* loop = in.face->GetDomain(d);
      // Only domains of low dimension 1 count as loops, so a face that has none of them is refused
      // below even if it has other domains.
      if (!loop || loop->GetLowDimension() != 1) continue;
      ++loops;
      for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
        KROEdge* e = static_cast<KROEdge*>(loop->GetCell(i));
        KROVertex *a = nullptr, *b = nullptr;
        if (e) e->GetVertices(&a, &b);
        if (!e || !e->GetCurve()) KRO_HYB_RAISE_INPUT(0x20001);
        if (!a || !b) KRO_HYB_RAISE_INPUT(0x20002);
      }
    }
    if (loops == 0) KRO_HYB_RAISE_INPUT(0x20002);
  }
}

}  // namespace

void KROHybSkinSewer::CollectShellFaces(KROBody* body, std::vector<Input>& faces, bool once) {
  for (int32_t d = 1; body && d <= body->GetNbDomains(); ++d) {
    KRODomain* shell = body->GetDomain(d);
    if (!shell || shell->GetLowDimension() != 2) continue;
    for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
      int16_t o = 1;
      KROFace* f = static_cast<KROFace*>(shell->GetCell(i, &o));
      if (!f) continue;
      // The search covers the whole list, including faces appended by earlier calls for other
      // bodies. Without `once`, a face held by two shells is appended twice, each time with its
      // orientation in that shell.
      const bool seen = once && std::any_of(faces.begin(), faces.end(), [&](const Input& in) { return in.face == f; });
      if (!seen) faces.push_back({f, o});
    }
  }
}

// The factory and the journal are borrowed and not freed here, so both must stay alive for as long
// as Run may be called.
KROHybSkinSewer::KROHybSkinSewer(KROGeoFactory* factory, double tolerance, KROPLXJournalList* journal)
    : _factory(factory), _tolerance(tolerance), _journal(journal) {}

void KROHybSkinSewer::Run(const std::vector<Input>& inputs, KROBody* target, std::vector<KROShell*>& shells) {
  _mergedVertices = _mergedEdges = 0;
  shells.clear();
  // The negated comparison refuses NaN as well as zero and negative values.
  if (!(_tolerance > 0.0)) KRO_HYB_RAISE_INPUT(0x20002);
  CheckFaces(inputs);
  _droppedFaces = 0;
  // Slivers: two edges whose curves coincide over both edges.
  auto isSliver = [&](KROFace* face) {
    std::vector<KROEdge*> uses;
    for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
      KRODomain* loop = face->GetDomain(d);
      if (!loop || loop->GetLowDimension() != 1) continue;
      for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) uses.push_back(static_cast<KROEdge*>(loop->GetCell(i)));
    }
    // A sliver has exactly two edge uses over all its loops, by two different edges. A face closed
    // by one edge used twice is therefore kept.
    if (uses.size() != 2 || uses[0] == uses[1]) return false;
    KROCrvParam a0, a1, b0, b1;
    uses[0]->GetVerticesParamsOnEdgeCurve(&a0, &a1);
    uses[1]->GetVerticesParamsOnEdgeCurve(&b0, &b1);
    int orientation = 1;
    if (!Confused(_factory, uses[0], a0.GetParam(), a1.GetParam(), uses[1], b0.GetParam(), b1.GetParam(), _tolerance,
                  orientation))
      return false;
    for (KROEdge* e : uses) ReportItem(_journal, 26, e);
    ReportItem(_journal, 26, face);
    ++_droppedFaces;
    return true;
  };
  // Faces, their loops, their edges and vertices, each once, in input order.
  std::vector<FaceData> faces;
  std::vector<EdgeData> edges;
  std::map<KROEdge*, int> edgeIndex;
  std::vector<KROVertex*> vertices;
  std::map<KROVertex*, int> vertexIndex;
  for (const Input& in : inputs) {
    // CheckFaces has already passed, so the sliver test can count on each edge having a curve and
    // two vertices. A dropped face never enters the tables, and neither do edges that only it
    // uses.
    if (!in.face || (_dropSlivers && isSliver(in.face))) continue;
    // Any orientation other than -1 is stored as 1.
    FaceData fd{in.face, in.orientation == -1 ? int16_t(-1) : int16_t(1), {}};
    for (int32_t d = 1; d <= in.face->GetNbDomains(); ++d) {
      KRODomain* loop = in.face->GetDomain(d);
      if (!loop || loop->GetLowDimension() != 1) continue;
      std::vector<LoopUse> uses;
      for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
        int16_t side = 1;
        KROEdge* e = static_cast<KROEdge*>(loop->GetCell(i, &side));
        uses.push_back({e, side});
        auto found = edgeIndex.find(e);
        if (found != edgeIndex.end()) {
          // An edge met again, on this face or a later one, only raises its count. At two uses it
          // is already shared or a seam, and the cutting stage leaves it whole.
          ++edges[static_cast<size_t>(found->second)].uses;
          continue;
        }
        edgeIndex[e] = static_cast<int>(edges.size());
        EdgeData ed;
        ed.edge = e;
        // The face is appended after its loops are read, so the current size is the index it will
        // get.
        ed.face = static_cast<int>(faces.size());
        ed.uses = 1;
        KROCrvParam p0, p1;
        e->GetVerticesParamsOnEdgeCurve(&p0, &p1);
        ed.p0 = p0.GetParam();
        ed.p1 = p1.GetParam();
        edges.push_back(ed);
        KROVertex *a = nullptr, *b = nullptr;
        e->GetVertices(&a, &b);
        for (KROVertex* v : {a, b})
          if (!vertexIndex.count(v)) {
            vertexIndex[v] = static_cast<int>(vertices.size());
            vertices.push_back(v);
          }
      }
      fd.loops.push_back({loop->GetLocation(), uses});
    }
    faces.push_back(fd);
  }
  // Vertex groups.
  KROHybNeighbVertex neighbours(vertices, _tolerance);
  const std::vector<int>& group = neighbours.GetGroups();
  int groups = 0;
  for (int g : group) groups = std::max(groups, g + 1);
  std::vector<KROMathPoint> groupPoint(static_cast<size_t>(groups));
  std::vector<std::vector<int>> groupFaces(static_cast<size_t>(groups));
  // Vertices of one group overwrite each other here, so the last one in input order supplies the
  // point used by the cutting tests.
  for (size_t i = 0; i < vertices.size(); ++i) groupPoint[static_cast<size_t>(group[i])] = vertices[i]->GetPoint()->GetMathPoint();
  for (EdgeData& ed : edges) {
    KROVertex *a = nullptr, *b = nullptr;
    ed.edge->GetVertices(&a, &b);
    ed.start = group[static_cast<size_t>(vertexIndex[a])];
    ed.end = group[static_cast<size_t>(vertexIndex[b])];
    // Records which faces reach each group through an edge end. The cutting stage uses this to
    // tell foreign vertices from those of the edge's own face.
    groupFaces[static_cast<size_t>(ed.start)].push_back(ed.face);
    groupFaces[static_cast<size_t>(ed.end)].push_back(ed.face);
  }
  // Free edges (used once) are cut at the vertices of other faces that lie
  // on them, so that boundaries split differently still meet piece by piece.
  // The groups sorted by x find the candidates within an edge's box.
  std::vector<int> byX(static_cast<size_t>(groups));
  for (int g = 0; g < groups; ++g) byX[static_cast<size_t>(g)] = g;
  std::sort(byX.begin(), byX.end(), [&](int a, int b) {
    return groupPoint[static_cast<size_t>(a)].GetX() < groupPoint[static_cast<size_t>(b)].GetX();
  });
  std::vector<Piece> pieces;
  for (size_t i = 0; i < edges.size(); ++i) {
    EdgeData& ed = edges[i];
    std::vector<std::pair<double, int>> cuts;
    if (ed.uses == 1) {
      KROEdgeCurve* curve = ed.edge->GetCurve();
      const KROCrvLimits limits(std::min(ed.p0, ed.p1), std::max(ed.p0, ed.p1));
      KROMathBox box;
      curve->GetBoundingBox(box, &limits);
      // A vertex may lie off the curve by up to the tolerance, so the box must grow by as much or
      // such a vertex would be missed.
      box.Inflate(_tolerance);
      auto first = std::lower_bound(byX.begin(), byX.end(), box.GetMin(0),
                                    [&](int g, double x) { return groupPoint[static_cast<size_t>(g)].GetX() < x; });
      for (auto it = first; it != byX.end() && groupPoint[static_cast<size_t>(*it)].GetX() <= box.GetMax(0); ++it) {
        const int g = *it;
        if (g == ed.start || g == ed.end || !box.IsContaining(groupPoint[static_cast<size_t>(g)])) continue;
        const std::vector<int>& fs = groupFaces[static_cast<size_t>(g)];
        // A group reached only by edges of this same face does not cut the edge; at least one
        // other face must meet there.
        if (std::all_of(fs.begin(), fs.end(), [&](int f) { return f == ed.face; })) continue;
        KROCrvParam t;
        double distance = 0.0;
        if (!curve->GetParamOfPoint(groupPoint[static_cast<size_t>(g)], t, &limits, &distance) || distance > _tolerance)
          continue;
        KROMathPoint a, b;
        curve->Evaluate(ed.p0, &a);
        curve->Evaluate(ed.p1, &b);
        const KROMathPoint& q = groupPoint[static_cast<size_t>(g)];
        // A cut this close to an end would leave a tiny piece that could find no proper partner,
        // so the edge keeps its own end instead.
        if (q.DistanceTo(a) <= _tolerance || q.DistanceTo(b) <= _tolerance) continue;
        // The cut is stored as a fraction of the way from start to end, so that sorting gives the
        // order along the edge in either direction. With p0 = 10 and p1 = 4, cuts at 8.5 and 7
        // become 0.25 and 0.5, and the pieces run 10 to 8.5, 8.5 to 7 and 7 to 4.
        cuts.push_back({(t.GetParam() - ed.p0) / (ed.p1 - ed.p0), g});
      }
      std::sort(cuts.begin(), cuts.end());
    }
    double from = ed.p0;
    int fromGroup = ed.start;
    for (const auto& c : cuts) {
      const double t = ed.p0 + c.first * (ed.p1 - ed.p0);
      ed.pieces.push_back(static_cast<int>(pieces.size()));
      pieces.push_back({static_cast<int>(i), from, t, fromGroup, c.second});
      from = t;
      fromGroup = c.second;
    }
    // The remainder up to the end vertex; for an edge without cuts this is its one piece. The
    // exact value of p1 is kept here, which the pcurve lookup below depends on.
    ed.pieces.push_back(static_cast<int>(pieces.size()));
    pieces.push_back({static_cast<int>(i), from, ed.p1, fromGroup, ed.end});
  }
  // Piece merges: a piece of another face with the same two vertex groups
  // and a coinciding curve.
  std::map<std::pair<int, int>, std::vector<int>> byEnds;
  for (size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].rep = static_cast<int>(i);
    // The key has the smaller group first, so pieces running in opposite directions share a
    // bucket: ends 5 to 2 and 2 to 5 both go under (2, 5).
    byEnds[{std::min(pieces[i].start, pieces[i].end), std::max(pieces[i].start, pieces[i].end)}].push_back(
        static_cast<int>(i));
  }
  std::vector<int> mergedCount(pieces.size(), 1);
  for (auto& bucket : byEnds) {
    std::vector<int>& list = bucket.second;
    for (size_t x = 0; x < list.size(); ++x) {
      Piece& a = pieces[static_cast<size_t>(list[x])];
      // A piece takes part in one merge at most. Of three coinciding pieces from three faces, the
      // first two are joined and the third keeps an edge of its own.
      if (a.rep != list[x] || mergedCount[static_cast<size_t>(list[x])] > 1) continue;
      const EdgeData& ea = edges[static_cast<size_t>(a.edge)];
      for (size_t y = x + 1; y < list.size(); ++y) {
        Piece& b = pieces[static_cast<size_t>(list[y])];
        const EdgeData& eb = edges[static_cast<size_t>(b.edge)];
        if (b.rep != list[y] || eb.face == ea.face || mergedCount[static_cast<size_t>(list[y])] > 1) continue;
        int orientation = 1;
        if (!Confused(_factory, ea.edge, a.t0, a.t1, eb.edge, b.t0, b.t1, _tolerance, orientation)) continue;
        if (a.start != a.end) {
          // With two distinct ends the vertex groups alone give the direction, so the orientation
          // found on the curves is not needed.
          b.rel = b.start == a.start ? int16_t(1) : int16_t(-1);
        } else {
          // Along the edges' own directions on their curves.
          const int da = a.t1 >= a.t0 ? 1 : -1, db = b.t1 >= b.t0 ? 1 : -1;
          // A closed piece has the same group at both ends, so the direction must come from the
          // curves. With orientation 1, one piece running up its curve (1) and the other down
          // (-1), the result is -1.
          b.rel = static_cast<int16_t>(orientation * da * db);
        }
        // The representative is always its own representative, so one lookup of rep is enough
        // everywhere below.
        b.rep = list[x];
        ++mergedCount[static_cast<size_t>(list[x])];
        ++_mergedEdges;
        break;
      }
    }
  }
  // The uses of the pieces by the faces' loops, in loop order, each with
  // its pcurve and the pcurve's parameters at the output edge's ends.
  struct PieceUse {
    int piece;
    int16_t side;  // of the output edge in the loop
    KROPCurve* pcurve;
    // Given in the output edge's direction, not the input edge's, so they can be attached to its
    // start and end directly.
    double uStart, uEnd;
  };
  std::vector<std::vector<std::vector<PieceUse>>> faceUses(faces.size());
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    const FaceData& fd = faces[fi];
    for (const auto& l : fd.loops) {
      std::vector<PieceUse> uses;
      for (const LoopUse& u : l.second) {
        const EdgeData& ed = edges[static_cast<size_t>(edgeIndex[u.edge])];
        KROCrvParam ps, pe;
        KROPCurve* pcurve = u.edge->GetGeometryOnFace(fd.face, u.side, nullptr, &ps, &pe);
        KROEdgeCurve* curve = ed.edge->GetCurve();
        // The input edge's own parameters at its ends, the projection of
        // the cut points elsewhere.
        auto onPCurve = [&](double t, const KROCrvParam& own, double end) {
          // The exact comparison is sound because the outer pieces copy p0 and p1 unchanged. Only
          // inner cut points are projected, which keeps the parameters the input edge already had
          // at its vertices.
          if (t == end || !pcurve) return own.GetParam();
          KROMathPoint q;
          curve->Evaluate(t, &q);
          KROCrvParam u2;
          pcurve->GetParamOfPoint(q, u2);
          return u2.GetParam();
        };
        std::vector<int> order = ed.pieces;
        // A loop that walks the edge backwards meets its pieces in reverse: 0, 1, 2 become 2, 1,
        // 0. Otherwise the rebuilt loop would not be continuous.
        if (u.side == -1) std::reverse(order.begin(), order.end());
        for (int k : order) {
          const Piece& pc = pieces[static_cast<size_t>(k)];
          const double a = onPCurve(pc.t0, ps, ed.p0), b = onPCurve(pc.t1, pe, ed.p1);
          // A piece that runs against its representative flips the side and swaps the parameters.
          // With side 1, rel -1 and parameters 0.2 and 0.7, the use is stored with side -1, uStart
          // 0.7 and uEnd 0.2.
          uses.push_back({k, static_cast<int16_t>(u.side * pc.rel), pcurve, pc.rel == 1 ? a : b, pc.rel == 1 ? b : a});
        }
      }
      faceUses[fi].push_back(uses);
    }
  }
  // Holds pointers into faceUses, which is complete at this point and must not grow or change
  // while they are in use.
  std::map<int, std::vector<const PieceUse*>> usesOfRep;
  for (const auto& f : faceUses)
    for (const auto& l : f)
      for (const PieceUse& u : l) usesOfRep[pieces[static_cast<size_t>(u.piece)].rep].push_back(&u);
  // Output vertices, one per group in use.
  std::map<int, KROVertex*> outVertex;
  std::map<int, KROMacroPoint*> outPoint;
  std::map<int, std::vector<KROGeometry*>> groupOrigins;
  for (size_t i = 0; i < vertices.size(); ++i) groupOrigins[group[i]].push_back(vertices[i]);
  // Creates the vertex of a group the first time an edge asks for it and returns the same one
  // afterwards. Its macro point starts without points and receives one from each edge end that
  // meets there.
  auto vertexOf = [&](int g) {
    auto it = outVertex.find(g);
    if (it != outVertex.end()) return it->second;
    KROVertex* v = target->CreateVertex();
    KROMacroPoint* m = _factory->CreateMacroPoint();
    v->SetPoint(m);
    outVertex[g] = v;
    outPoint[g] = m;
    // Counts groups, not vertices: three input vertices that become one add 1.
    if (groupOrigins[g].size() > 1) ++_mergedVertices;
    ReportFrom(_journal, groupOrigins[g], v);
    return v;
  };
  // Output edges, one per representative piece: an edge curve holding the
  // piece's curve and the pcurves of every face that uses it, the ends
  // carrying their parameters on each.
  for (size_t i = 0; i < pieces.size(); ++i) {
    Piece& pc = pieces[i];
    if (pc.rep != static_cast<int>(i)) continue;
    int16_t orientation = 1;
    KROEdgeCurve* curve = edges[static_cast<size_t>(pc.edge)].edge->GetCurve(&orientation);
    std::vector<KROCurve*> members{curve};
    std::vector<KROCrvParam> atStart{KROCrvParam(pc.t0, curve)}, atEnd{KROCrvParam(pc.t1, curve)};
    const int dirOut = pc.t1 >= pc.t0 ? 1 : -1;
    for (const PieceUse* u : usesOfRep[static_cast<int>(i)]) {
      if (!u->pcurve || std::find(members.begin(), members.end(), u->pcurve) != members.end()) continue;
      // Zero is taken to mean that the edge curve does not hold this pcurve yet. The factory's
      // answer then replaces the curve, so later pcurves are added to the new one.
      if (curve->GetOrientation(u->pcurve) == 0) {
        // Compares how the output edge runs on its curve and on the pcurve. A piece going from 5
        // down to 2 while its pcurve goes from 0 up to 1 gives -1.
        const int16_t o = static_cast<int16_t>(dirOut * (u->uEnd >= u->uStart ? 1 : -1));
        curve = _factory->CreateEdgeCurveWithPCurve(curve, u->pcurve, o, 0.0);
      }
      members.push_back(u->pcurve);
      atStart.push_back(KROCrvParam(u->uStart, u->pcurve));
      atEnd.push_back(KROCrvParam(u->uEnd, u->pcurve));
    }
    // The curve may have been replaced in the loop, so the first member and both its parameters
    // are set again to refer to the final one.
    members[0] = curve;
    atStart[0] = KROCrvParam(pc.t0, curve);
    atEnd[0] = KROCrvParam(pc.t1, curve);
    KROEdge* out = target->CreateEdge();
    out->SetCurve(curve, orientation);
    const int n = static_cast<int>(members.size());
    KROPointOnEdgeCurve* s = _factory->CreatePointOnEdgeCurve(curve, n, members.data(), atStart.data());
    KROPointOnEdgeCurve* e = _factory->CreatePointOnEdgeCurve(curve, n, members.data(), atEnd.data());
    // vertexOf must come before the use of outPoint, because it is what fills the entry for the
    // group.
    KROVertex* vs = vertexOf(pc.start);
    KROVertex* ve = vertexOf(pc.end);
    outPoint[pc.start]->AddPoint(s);
    outPoint[pc.end]->AddPoint(e);
    out->AddBoundingCell(vs, 1, nullptr, s);
    out->AddBoundingCell(ve, -1, nullptr, e);
    pc.out = out;
  }
  std::map<int, std::vector<KROGeometry*>> pieceOrigins;
  for (size_t i = 0; i < pieces.size(); ++i) {
    Piece& pc = pieces[i];
    // A merged piece borrows the edge built for its representative, so loops of both faces end up
    // on the same cell.
    if (pc.rep != static_cast<int>(i)) pc.out = pieces[static_cast<size_t>(pc.rep)].out;
    pieceOrigins[pc.rep].push_back(edges[static_cast<size_t>(pc.edge)].edge);
  }
  // One report for each output edge: an input edge cut into three pieces appears as an origin in
  // three of them.
  for (auto& o : pieceOrigins) ReportFrom(_journal, o.second, pieces[static_cast<size_t>(o.first)].out);
  // Output faces: each loop runs through the pieces of its edges.
  KROListPtrKROCell outFaces;
  std::vector<int16_t> orientations;
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    const FaceData& fd = faces[fi];
    int16_t so = 1;
    KROSurface* surface = fd.face->GetSurface(&so);
    KROFace* face = target->CreateFace();
    face->SetSurface(surface, so);
    std::vector<KRODomain*> loops;
    for (size_t li = 0; li < fd.loops.size(); ++li) {
      KROLoop* loop = target->CreateLoop(fd.loops[li].first == -1 ? int16_t(-1) : int16_t(1));
      face->AddDomain(loop);
      // The output edge may be shared, but each use passes the pcurve of its own face.
      for (const PieceUse& u : faceUses[fi][li])
        face->AddBoundingCell(pieces[static_cast<size_t>(u.piece)].out, u.side, loop, u.pcurve);
      loops.push_back(loop);
    }
    for (KRODomain* loop : loops) loop->Done();
    ReportFrom(_journal, {fd.face}, face);
    outFaces.Append(face);
    // Kept parallel to outFaces: the entry at index i - 1 belongs to the face at position i of the
    // list.
    orientations.push_back(fd.orientation);
  }
  // Shells: the faces connected to the first face left, with its orientation.
  while (outFaces.Size() > 0) {
    // Relies on MakeShellFromFaces taking the faces it uses out of outFaces; that is what ends the
    // loop.
    KROFace* first = static_cast<KROFace*>(outFaces[1]);
    // The orientations follow the faces left in the list.
    KROListPtrKROCell before = outFaces;
    KROShell* shell = KROTopTools::MakeShellFromFaces(target, outFaces, first, orientations.front());
    // Rebuilds the orientations in list order. If the shell took the first and third of four
    // faces, the second and fourth values stay, and the front again belongs to the first face
    // left.
    std::vector<int16_t> kept;
    for (int i = 1; i <= before.Size(); ++i)
      if (outFaces.Locate(before[i])) kept.push_back(orientations[static_cast<size_t>(i - 1)]);
    orientations.swap(kept);
    shells.push_back(shell);
  }
}
