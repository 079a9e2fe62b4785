// The disconnect engine with a 2D client: skins are straight polygon edges,
// connections are their shared end points, containment is the crossing
// parity of a ray, and the matter side is the sign of the enclosed area.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "KRODisconnectEngine.h"
#include "KROError.h"
#include "KROTopOpIntError.h"
#include "KROPrimitiveFixtures.h"

namespace {

struct P {
  double x, y;
  bool operator<(const P& o) const { return x < o.x || (x == o.x && y < o.y); }
};
struct Edge {
  P a, b;
};

class PlaneClient : public KRODisconnectEngine {
 public:
  // Adds the edges as skins and every end point as a connection (an edge
  // leaving the point takes part as L, one arriving as R; a free end is a
  // connection of one skin).
  void AddEdges(std::vector<Edge>& edges) {
    for (Edge& e : edges) skins[&e] = AddSkinCell(&e);
    std::map<P, std::vector<std::pair<KROSkinCell*, int>>> at;
    for (Edge& e : edges) {
      at[e.a].push_back({skins[&e], 0});
      at[e.b].push_back({skins[&e], 1});
    }
    for (auto& [p, uses] : at) {
      std::vector<KROSkinCell*> s;
      std::vector<int> f;
      for (auto& u : uses) {
        s.push_back(u.first);
        f.push_back(u.second);
      }
      AddConnection(static_cast<int>(s.size()), s.data(), f.data());
    }
  }
  long IsContainedCB(void* skin, long count, void** boundary) const override {
    const Edge* e = static_cast<Edge*>(skin);
    const P m{(e->a.x + e->b.x) / 2, (e->a.y + e->b.y) / 2};
    int crossings = 0;
    for (long i = 0; i < count; ++i) {
      const Edge* s = static_cast<Edge*>(boundary[i]);
      if ((s->a.y > m.y) != (s->b.y > m.y)) {
        const double x = s->a.x + (m.y - s->a.y) * (s->b.x - s->a.x) / (s->b.y - s->a.y);
        if (x > m.x) ++crossings;
      }
    }
    return crossings % 2;
  }
  long IsMatterInsideCB(long count, void** cells, int* left) const override {
    double area = 0;
    for (long i = 0; i < count; ++i) {
      const Edge* e = static_cast<Edge*>(cells[i]);
      const P a = left[i] ? e->a : e->b, b = left[i] ? e->b : e->a;
      area += a.x * b.y - b.x * a.y;
    }
    return area > 0 ? 1 : 0;
  }
  // The client ids of a region's skins of one side, with their orientations.
  std::vector<std::pair<Edge*, long>> Side(KRODisconnectCell* cell, long side) {
    std::vector<std::pair<Edge*, long>> out;
    for (long i = 0; i < GetNumberOfSkinCells(cell); ++i) {
      long s = 0, o = 0;
      KROSkinCell* skin = GetSkinCell(cell, i, s, o);
      if (s == side) out.push_back({static_cast<Edge*>(GetSkinCellClientId(skin)), o});
    }
    return out;
  }
  std::map<Edge*, KROSkinCell*> skins;
};

std::vector<Edge> Square(double half, bool ccw = true) {
  const P p[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  std::vector<Edge> e;
  for (int i = 0; i < 4; ++i) e.push_back(ccw ? Edge{p[i], p[(i + 1) % 4]} : Edge{p[(i + 1) % 4], p[i]});
  return e;
}

std::set<Edge*> Ids(const std::vector<std::pair<Edge*, long>>& side) {
  std::set<Edge*> s;
  for (auto& e : side) s.insert(e.first);
  return s;
}
std::set<Edge*> Ids(std::vector<Edge>& edges) {
  std::set<Edge*> s;
  for (Edge& e : edges) s.insert(&e);
  return s;
}

TEST(DisconnectEngine, FreshEngineHasOnlyTheExterior) {
  PlaneClient c;
  EXPECT_EQ(c.Disconnect(), 0);
  EXPECT_EQ(c.GetNumberOfDisconnectCells(), 0);
  EXPECT_EQ(c.GetNumberOfSkinCells(nullptr), 0);
}

// Three concentric squares, in either winding and any order of addition:
// three regions, the two rings bounded by their outer square (side 0) and
// their inner square (side 1), the exterior's hole the outer square.
TEST(DisconnectEngine, ConcentricSquares) {
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variant);
    std::vector<Edge> big = Square(3, variant % 2 == 0), mid = Square(2, variant < 2), small = Square(1);
    PlaneClient c;
    if (variant % 2) {
      c.AddEdges(small);
      c.AddEdges(mid);
      c.AddEdges(big);
    } else {
      c.AddEdges(big);
      c.AddEdges(mid);
      c.AddEdges(small);
    }
    ASSERT_EQ(c.Disconnect(), 3);
    int rings = 0, discs = 0;
    for (int i = 0; i < 3; ++i) {
      KRODisconnectCell* d = c.GetDisconnectCell(i);
      const std::set<Edge*> outer = Ids(c.Side(d, 0)), hole = Ids(c.Side(d, 1));
      EXPECT_TRUE(c.Side(d, 2).empty());
      if (outer == Ids(big)) {
        EXPECT_EQ(hole, Ids(mid));
        ++rings;
      } else if (outer == Ids(mid)) {
        EXPECT_EQ(hole, Ids(small));
        ++rings;
      } else {
        EXPECT_EQ(outer, Ids(small));
        EXPECT_TRUE(hole.empty());
        ++discs;
      }
    }
    EXPECT_EQ(rings, 2);
    EXPECT_EQ(discs, 1);
    // The exterior: its hole is the outer square; nothing dangles.
    KRODisconnectCell* exterior = c.GetData().regions[0];
    EXPECT_EQ(Ids(c.Side(exterior, 1)), Ids(big));
    EXPECT_EQ(c.GetNumberOfSkinCells(nullptr), 0);
  }
}

// Two squares sharing an edge: two regions; the shared skin bounds both with
// opposite orientations; each region's boundary is its own square.
TEST(DisconnectEngine, SquaresSharingAnEdge) {
  const P a{0, 0}, b{1, 0}, cc{1, 1}, d{0, 1}, e{2, 0}, f{2, 1};
  for (int order = 0; order < 3; ++order) {
    SCOPED_TRACE(order);
    std::vector<Edge> left = {{a, b}, {cc, d}, {d, a}}, shared = {{b, cc}}, right = {{b, e}, {e, f}, {f, cc}};
    std::vector<Edge> all;
    PlaneClient c;
    std::vector<Edge>* groups[3] = {&left, &shared, &right};
    std::vector<Edge> joined;
    for (int k = 0; k < 3; ++k)
      for (Edge& x : *groups[(k + order) % 3]) joined.push_back(x);
    c.AddEdges(joined);
    ASSERT_EQ(c.Disconnect(), 2);
    Edge* sharedId = nullptr;
    for (Edge& x : joined)
      if (x.a.x == 1 && x.b.x == 1) sharedId = &x;
    long orientation[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
      auto side0 = c.Side(c.GetDisconnectCell(i), 0);
      EXPECT_EQ(side0.size(), 4u);
      EXPECT_TRUE(c.Side(c.GetDisconnectCell(i), 1).empty());
      for (auto& s : side0)
        if (s.first == sharedId) orientation[i] = s.second;
    }
    EXPECT_NE(orientation[0], -1);
    EXPECT_NE(orientation[1], -1);
    EXPECT_NE(orientation[0], orientation[1]);
  }
}

// An open polyline bounds nothing: its skins lie in the exterior with side -1.
TEST(DisconnectEngine, OpenPolylineMakesNoRegion) {
  std::vector<Edge> line = {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {3, 2}}};
  PlaneClient c;
  c.AddEdges(line);
  EXPECT_EQ(c.Disconnect(), 0);
  ASSERT_EQ(c.GetNumberOfSkinCells(nullptr), 3);
  for (long i = 0; i < 3; ++i) {
    long side = 0, o = 5;
    KROSkinCell* s = c.GetSkinCell(nullptr, i, side, o);
    EXPECT_EQ(side, -1);
    EXPECT_EQ(o, 0);
    EXPECT_EQ(Ids(line).count(static_cast<Edge*>(c.GetSkinCellClientId(s))), 1u);
  }
}

// A square with a hair (an open strip attached at a corner) still makes one
// region; the hair lies in the exterior.
TEST(DisconnectEngine, SquareWithHair) {
  std::vector<Edge> e = Square(1);
  e.push_back({{1, 1}, {3, 3}});
  PlaneClient c;
  c.AddEdges(e);
  ASSERT_EQ(c.Disconnect(), 1);
  EXPECT_EQ(c.Side(c.GetDisconnectCell(0), 0).size(), 4u);
}

TEST(DisconnectEngine, BadCallsRaiseInternalError16) {
  PlaneClient c;
  Edge e{{0, 0}, {1, 0}};
  KROSkinCell* s = c.AddSkinCell(&e);
  int flag = 0;
  long side, o;
  const std::vector<std::function<void()>> calls = {
      [&] { c.AddSkinCell(nullptr); },
      [&] { c.AddConnection(0, &s, &flag); },
      [&] { c.GetSkinCell(nullptr, 0, side, o); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    const kro_fixtures::CaughtError r = kro_fixtures::CatchError(calls[i]);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.className, "KROTopOpIntError");
    EXPECT_EQ(r.key, "TopOpIntBadGeometry");
    EXPECT_EQ(r.number, 16);
  }
}

// A call-back that raises while a component is being placed: the error
// reaches the caller, and the engine, deleted, still frees every skin and
// connector (the leak checker of the sanitizer build watches).
TEST(DisconnectEngine, CallBackErrorLeavesNothingBehind) {
  struct Refusing : PlaneClient {
    long IsContainedCB(void*, long, void**) const override {
      KRO_THROW(new KROTopOpIntError(41, "TopOpIntShell", "BrepOps"));
      return 0;
    }
  };
  std::vector<Edge> big = Square(3), small = Square(1);
  auto* c = new Refusing;
  c->AddEdges(big);
  c->AddEdges(small);
  const kro_fixtures::CaughtError r = kro_fixtures::CatchError([&] { c->Disconnect(); });
  EXPECT_TRUE(r.raised);
  EXPECT_EQ(r.number, 41);
  delete c;
}

// A skin whose two ends meet in one connector (the face rep of a face
// closing on a seam, joined to itself along it) has that connector below
// it twice: the engine, deleted before or after placing the skin, frees
// the connector once (the sanitizer build watches).
TEST(DisconnectEngine, SkinJoinedToItselfFreedOnce) {
  for (const bool placed : {false, true}) {
    SCOPED_TRACE(placed);
    Edge e{{0, 0}, {1, 0}};
    auto* c = new PlaneClient;
    KROSkinCell* s = c->AddSkinCell(&e);
    KROSkinCell* both[2] = {s, s};
    int flags[2] = {0, 1};
    c->AddConnection(2, both, flags);
    if (placed) kro_fixtures::CatchError([&] { c->Disconnect(); });
    delete c;
  }
}

}  // namespace
