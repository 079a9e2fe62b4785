// The blend step: the connect solver between its two rolling face supports
// (seeded from the edge they share), its solutions, the location of its
// supports, its matching state. Closed forms: on B = [0,10]x[0,20]x[0,30]
// and its edge E (x = 10, y = 20) the ball r = 2 touches x = 10 at y = 18
// and y = 20 at x = 8 in one section (a quarter arc about (8, 18, z)); on
// the cylinder R = 10, H = 20 its top rim gives the torus (8, 2): contacts
// at radius 10 on z = 18 and at radius 8 on z = 20. Both in place and
// turned 30 degrees about (1,2,3)/sqrt(14), moved by (7,-4,2).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FilCstTools.h"
#include "KROBlendGeoNuplet.h"
#include "KROMathBox.h"
#include "KROBlendNuplet.h"
#include "KROBlendTool.h"
#include "KROBody.h"
#include "KROConnect.h"
#include "KROConnectTool.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRORawColl.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROFilletTraces.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROTopRibObject.h"
#include "KROPoint.h"
#include "KROCartesianPoint.h"
#include "KROVertex.h"
#include "KROEdgeCurve.h"
#include "KROSolidFixtures.h"
#include "KROSupContact.h"
#include "KROTopRibSupport.h"

namespace {

constexpr double kOnFace = 1.0e-6;   // contacts on exact planes and cylinders
constexpr double kOnBlend = 1.0e-4;  // the solver's sections (a tenth of the resolution)

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return x.Get()->GetNumber();
  }
  return -1;
}

// A placement: rotation by an angle about a unit axis, then a move.
struct Placement {
  const char* name;
  KROMathVector axis{0, 0, 1};
  double angle = 0.0;
  KROMathVector move{0, 0, 0};
  KROMathVector Turn(const KROMathVector& v) const {
    const double c = std::cos(angle), s = std::sin(angle);
    const double d = axis.GetX() * v.GetX() + axis.GetY() * v.GetY() + axis.GetZ() * v.GetZ();
    const KROMathVector cross(axis.GetY() * v.GetZ() - axis.GetZ() * v.GetY(),
                              axis.GetZ() * v.GetX() - axis.GetX() * v.GetZ(),
                              axis.GetX() * v.GetY() - axis.GetY() * v.GetX());
    return KROMathVector(v.GetX() * c + cross.GetX() * s + axis.GetX() * d * (1 - c),
                         v.GetY() * c + cross.GetY() * s + axis.GetY() * d * (1 - c),
                         v.GetZ() * c + cross.GetZ() * s + axis.GetZ() * d * (1 - c));
  }
  KROMathPoint Place(double x, double y, double z) const {
    const KROMathVector v = Turn(KROMathVector(x, y, z));
    return KROMathPoint(v.GetX() + move.GetX(), v.GetY() + move.GetY(), v.GetZ() + move.GetZ());
  }
  // Back to B's frame.
  KROMathPoint Local(const KROMathPoint& p) const {
    const Placement back{name, axis, -angle, {0, 0, 0}};
    const KROMathVector v =
        back.Turn(KROMathVector(p.GetX() - move.GetX(), p.GetY() - move.GetY(), p.GetZ() - move.GetZ()));
    return KROMathPoint(v.GetX(), v.GetY(), v.GetZ());
  }
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

const double kSqrt14 = std::sqrt(14.0);
const Placement kPlacements[] = {
    {"InPlace"},
    {"Turned", KROMathVector(1 / kSqrt14, 2 / kSqrt14, 3 / kSqrt14), 30.0 * std::acos(-1.0) / 180.0,
     KROMathVector(7, -4, 2)},
};

// A blend step of two face supports.
class PairNuplet : private KROTopRibNupletStorage<2>, public KROBlendNuplet {
 public:
  PairNuplet() : KROBlendNuplet(2, _nupletSlots) {}
  KROFace* GetFace(int, int) override { return _face; }
  void SetFace(KROFace* face, int, int) override { _face = face; }
  void SetRlmRib(KRORlmRib*, int, int) override {}
  KRORlmRib* GetRlmRib(int) override { return nullptr; }
  using KROBlendNuplet::IsASkinSupport;
  using KROBlendNuplet::SetPosRolling;

 private:
  KROFace* _face = nullptr;
};

class PairTool : public KROBlendTool {
 public:
  using KROBlendTool::KROBlendTool;
  using KROBlendTool::CreateNuplet;
  KROTopRibNuplet* CreateNuplet() override { return new PairNuplet; }
  const KROConnectTool* GetConnectTool() override { return &_ball; }

 private:
  KROConstantFilletTool _ball{2.0};
};

class PairMacroTool : public KROBlendMacroTool {
 public:
  PairMacroTool(KROBody* creation, KROListPtrKROBody& bodies, KROListPtrKRODomain& domains, std::vector<int> rolling,
                std::vector<int> guides)
      : KROBlendMacroTool(creation, bodies.Size(), &bodies, &domains, nullptr, nullptr, nullptr),
        _rolling(std::move(rolling)),
        _guides(std::move(guides)) {}
  KROTopRibTool* GetTool(KROTopRibSupport**, int32_t) override {
    if (!_tool) {
      _tool = new PairTool(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
      AddTool(_tool);
    }
    return _tool;
  }
  int GetSupportType(int32_t) override { return supportType; }
  int GetNbRollingSupp() override { return static_cast<int>(_rolling.size()); }
  int GetNbGuideSupp() override { return static_cast<int>(_guides.size()); }
  int GetPosRolling(int i) override { return _rolling[static_cast<size_t>(i - 1)]; }
  int GetPosGuide(int i) override { return _guides[static_cast<size_t>(i - 1)]; }
  int supportType = 1;

 private:
  std::vector<int> _rolling, _guides;
  KROTopRibTool* _tool = nullptr;
};

double Distance(const KROMathPoint& a, const KROMathPoint& b) {
  const double dx = a.GetX() - b.GetX(), dy = a.GetY() - b.GetY(), dz = a.GetZ() - b.GetZ();
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A step between two faces of a solid, its supports turned inwards (the
// ball inside the solid).
struct Step {
  Step(KROGeoFactory* f, const kro_test::Solid& s, KROFace* a, KROFace* b, std::vector<int> rolling = {1, 2},
       std::vector<int> guides = {}, int n = 2) {
    creation = f->CreateBody();
    for (int i = 0; i < n; ++i) {
      bodies.Append(s.body);
      domains.Append(s.shell);
    }
    macro = std::make_unique<PairMacroTool>(creation, bodies, domains, std::move(rolling), std::move(guides));
    tool = static_cast<PairTool*>(macro->GetTool(nullptr, n));
    KROTopRibSupport sa(a, -1, 1, KROBlendNuplet::SolIn), sb(b, -1, 1, KROBlendNuplet::SolIn);
    KROTopRibSupport* supports[2] = {&sa, &sb};
    nuplet.reset(static_cast<PairNuplet*>(tool->CreateNuplet(supports, 2)));
    nuplet->SetTool(tool);
  }
  ~Step() {
    nuplet.reset();
    macro.reset();
  }
  KROBody* creation = nullptr;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<PairMacroTool> macro;
  PairTool* tool = nullptr;
  std::unique_ptr<PairNuplet> nuplet;
};

// The contacts of the solution's tracks at a few parameters of its range.
std::vector<std::pair<KROMathPoint, KROMathPoint>> Sections(KROBlendGeoNuplet* geo) {
  std::vector<std::pair<KROMathPoint, KROMathPoint>> out;
  KROCurve* t0 = dynamic_cast<KROCurve*>(geo->GetTrack(0));
  KROCurve* t1 = dynamic_cast<KROCurve*>(geo->GetTrack(1));
  if (!t0 || !t1) return out;
  const double w0 = geo->GetEndParam(0, -1)->GetParam(), w1 = geo->GetEndParam(0, 1)->GetParam();
  for (int i = 0; i <= 4; ++i) {
    const double w = w0 + (w1 - w0) * i / 4.0;
    KROMathPoint p, q;
    t0->Evaluate(w, &p);
    t1->Evaluate(w, &q);
    out.emplace_back(p, q);
  }
  return out;
}

class BlendNupletSolved : public ::testing::TestWithParam<Placement> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// E's two faces: one solution, seeded from E (no start point given), a
// quarter arc about (8, 18, z) in every section; the solver is kept by the
// tool.
TEST_P(BlendNupletSolved, EdgeOfTheBlock) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  Step step(f, b, b.faces[3], b.faces[4]);
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = 0, usedExit = 0;
  step.nuplet->ComputeSolOnNuplet(1, further, usedInit, usedExit);
  EXPECT_EQ(further, nullptr);
  EXPECT_EQ(usedInit, -1);
  EXPECT_EQ(usedExit, -1);
  ASSERT_NE(step.tool->GetConnect(), nullptr);
  EXPECT_EQ(step.tool->GetConnect()->GetNbCommonCurves(), 1);
  // The parameter on a common curve: the middle of the edge's vertices.
  KROCrvParam middle;
  step.nuplet->ComputeParamOnCommonCurve(1, b.edges[0], middle);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  b.edges[0]->GetVertices(&v0, &v1);
  KROMathPoint m;
  b.edges[0]->GetCurve()->Evaluate(middle.GetParam(), &m);
  const KROMathPoint p0 = v0->GetPoint()->GetMathPoint(), p1 = v1->GetPoint()->GetMathPoint();
  EXPECT_NEAR(Distance(m, KROMathPoint((p0.GetX() + p1.GetX()) / 2, (p0.GetY() + p1.GetY()) / 2,
                                       (p0.GetZ() + p1.GetZ()) / 2)),
              0.0, kOnFace);
  KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(step.nuplet->GetGeoNuplet());
  ASSERT_NE(geo, nullptr);
  const auto sections = Sections(geo);
  ASSERT_EQ(sections.size(), 5u);
  for (const auto& s : sections) {
    const KROMathPoint a = p.Local(s.first), c = p.Local(s.second);
    EXPECT_NEAR(a.GetX(), 10.0, kOnFace);
    EXPECT_NEAR(a.GetY(), 18.0, kOnBlend);
    EXPECT_NEAR(c.GetY(), 20.0, kOnFace);
    EXPECT_NEAR(c.GetX(), 8.0, kOnBlend);
    EXPECT_NEAR(a.GetZ(), c.GetZ(), kOnBlend);  // one section
    // Both on the circle of radius 2 about (8, 18, z).
    EXPECT_NEAR(Distance(a, KROMathPoint(8, 18, a.GetZ())), 2.0, kOnBlend);
    EXPECT_NEAR(Distance(c, KROMathPoint(8, 18, c.GetZ())), 2.0, kOnBlend);
  }
}

// The cylinder's top disc and a lateral half: the torus (8, 2), contacts at
// radius 10 on z = 18 and radius 8 on z = 20, in one section.
TEST_P(BlendNupletSolved, TopRimOfTheCylinder) {
  const Placement& p = GetParam();
  const kro_test::Solid c = kro_test::BuildCylinder(f, p.Place(0, 0, 0), p.Place(0, 0, 20), 10.0, 0);
  Step step(f, c, c.faces[2], c.faces[0]);
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = 0, usedExit = 0;
  step.nuplet->ComputeSolOnNuplet(1, further, usedInit, usedExit);
  EXPECT_EQ(further, nullptr);
  KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(step.nuplet->GetGeoNuplet());
  ASSERT_NE(geo, nullptr);
  const auto sections = Sections(geo);
  ASSERT_EQ(sections.size(), 5u);
  for (const auto& s : sections) {
    const KROMathPoint a = p.Local(s.first), t = p.Local(s.second);
    EXPECT_NEAR(std::hypot(a.GetX(), a.GetY()), 10.0, kOnBlend);
    EXPECT_NEAR(a.GetZ(), 18.0, kOnBlend);
    EXPECT_NEAR(t.GetZ(), 20.0, kOnFace);
    EXPECT_NEAR(std::hypot(t.GetX(), t.GetY()), 8.0, kOnBlend);
    // One section: the same angle about the axis.
    EXPECT_NEAR(a.GetX() * t.GetY() - a.GetY() * t.GetX(), 0.0, kOnBlend * 10.0);
  }
}

// The constant fillet r = 2 on E through its own macro tool, tool and step:
// the same quarter arcs, the radius at both ends.
TEST_P(BlendNupletSolved, ConstantFilletOnTheEdge) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  KROBody* creation = f->CreateBody();
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int i = 0; i < 2; ++i) {
    bodies.Append(b.body);
    domains.Append(b.shell);
  }
  FilCstMacroTool macro(2.0, creation, &bodies, &domains, nullptr, nullptr);
  KROTopRibTool* tool = macro.GetTool(nullptr, 2);
  KROTopRibSupport sa(b.faces[3], -1, 1, KROBlendNuplet::SolIn), sb(b.faces[4], -1, 1, KROBlendNuplet::SolIn);
  KROTopRibSupport* supports[2] = {&sa, &sb};
  std::unique_ptr<FilCstNuplet> n(dynamic_cast<FilCstNuplet*>(tool->CreateNuplet(supports, 2)));
  ASSERT_NE(n, nullptr);
  n->SetTool(tool);
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = 0, usedExit = 0;
  n->ComputeSolOnNuplet(1, further, usedInit, usedExit);
  EXPECT_EQ(further, nullptr);
  KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(n->GetGeoNuplet());
  ASSERT_NE(geo, nullptr);
  const auto sections = Sections(geo);
  ASSERT_EQ(sections.size(), 5u);
  for (const auto& s : sections) {
    const KROMathPoint a = p.Local(s.first), c = p.Local(s.second);
    EXPECT_NEAR(Distance(a, KROMathPoint(10, 18, a.GetZ())), 0.0, kOnBlend);
    EXPECT_NEAR(Distance(c, KROMathPoint(8, 20, a.GetZ())), 0.0, kOnBlend);
  }
  EXPECT_EQ(n->GetLocalRadius(-1), 2.0);
  EXPECT_EQ(n->GetLocalRadius(1), 2.0);
  n.reset();
}

// The valley: a block [0,10]x[-20,20]x[-10,..] whose top is the plane
// z = 0 for y <= 0 and the saddle z = xy/100 for y >= 0. The two top faces
// share the edge y = 0, z = 0; the saddle's normal there is (0, -x/10, 1)
// (normalised): tangent to the plane at x = 0 only, a valley elsewhere.
// Faces: 0 the plane, 1 the saddle; vertex 3 is (0, 0, 0), 2 is (10, 0, 0).
kro_test::Solid BuildValley(KROGeoFactory* f, const Placement& p) {
  const std::vector<KROMathPoint> points = {p.Place(0, -20, 0),  p.Place(10, -20, 0),  p.Place(10, 0, 0),
                                            p.Place(0, 0, 0),    p.Place(10, 20, 2),   p.Place(0, 20, 0),
                                            p.Place(0, -20, -10), p.Place(10, -20, -10), p.Place(10, 20, -10),
                                            p.Place(0, 20, -10)};
  // The bilinear patch (10s, 20t, 2st): poles along s outer, t inner.
  const KROKnotVector linear = KROKnotVector::Uniform(1, 1);
  KROSurface* saddle =
      f->CreateNurbsSurface(linear, linear, {points[3], points[5], points[2], points[4]});
  auto params = [p](const KROMathPoint& q) {
    const KROMathPoint l = p.Local(q);
    return KROSurParam(l.GetX() / 10.0, l.GetY() / 20.0);
  };
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  kro_test::AddPolyhedronShellWithLoops(
      f, s, s.shell, points,
      {{{0, 1, 2, 3}}, {{3, 2, 4, 5}}, {{6, 9, 8, 7}}, {{0, 6, 7, 1}}, {{5, 4, 8, 9}}, {{1, 7, 8, 4, 2}},
       {{0, 3, 5, 9, 6}}},
      {{1, saddle, params}});
  s.body->Completed(0, "KROTestValley");
  return s;
}

// The edge of a solid between two corners given in its own frame.
KROEdge* EdgeBetween(const kro_test::Solid& s, const Placement& p, const KROMathPoint& a, const KROMathPoint& c) {
  for (KROEdge* e : s.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    const KROMathPoint p0 = p.Local(v0->GetPoint()->GetMathPoint()), p1 = p.Local(v1->GetPoint()->GetMathPoint());
    if ((Distance(p0, a) < kOnFace && Distance(p1, c) < kOnFace) ||
        (Distance(p0, c) < kOnFace && Distance(p1, a) < kOnFace))
      return e;
  }
  return nullptr;
}

// The edges crossing the step solved on E: its section plane cuts E at
// sqrt(2) from the chord between the contacts (10, 18) and (8, 20), and
// the edge x = 10, y = 0 at 18/sqrt(2) from the chord's line plus 18
// beyond its end; an edge along x on the top misses the section; a match
// must beat the best distance so far, which it lowers.
TEST_P(BlendNupletSolved, MatchingAnEdge) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  Step step(f, b, b.faces[3], b.faces[4]);
  KROEdge* e = EdgeBetween(b, p, KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  KROEdge* parallel = EdgeBetween(b, p, KROMathPoint(10, 0, 0), KROMathPoint(10, 0, 30));
  KROEdge* across = EdgeBetween(b, p, KROMathPoint(0, 20, 30), KROMathPoint(10, 20, 30));
  ASSERT_TRUE(e && parallel && across);
  const double far = std::numeric_limits<double>::max();
  double best = far, gap = far;
  // No solution yet: no track.
  EXPECT_FALSE(step.nuplet->EdgeMatching(e, best, gap));
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = 0, usedExit = 0;
  step.nuplet->ComputeSolOnNuplet(1, further, usedInit, usedExit);
  EXPECT_TRUE(step.nuplet->EdgeMatching(e, best, gap));
  // The solution's tracks are made at the first query, the section plane
  // goes with each.
  const int objects = f->GetNbObjects();
  EXPECT_NEAR(best, std::sqrt(2.0), kOnBlend);
  EXPECT_EQ(gap, far);
  const double first = best;
  EXPECT_FALSE(step.nuplet->EdgeMatching(e, best, gap));
  EXPECT_EQ(best, first);
  best = far;
  EXPECT_TRUE(step.nuplet->EdgeMatching(parallel, best, gap));
  EXPECT_NEAR(best, 18.0 / std::sqrt(2.0) + 18.0, kOnBlend);
  best = far;
  EXPECT_FALSE(step.nuplet->EdgeMatching(across, best, gap));
  EXPECT_EQ(best, far);
  EXPECT_EQ(f->GetNbObjects(), objects);
}

// The tracks of the step solved on E (the lines x = 10, y = 18 and x = 8,
// y = 20, unlimited) meet the top edge y = 20, z = 30 (at (8, 20, 30)) and
// the bottom edge x = 10, z = 0 (at (10, 18, 0)); E and the edge x = 0,
// y = 0 run beside them.
TEST_P(BlendNupletSolved, TracksMeetingAnEdge) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  Step step(f, b, b.faces[3], b.faces[4]);
  KROEdge* e = EdgeBetween(b, p, KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  KROEdge* top = EdgeBetween(b, p, KROMathPoint(0, 20, 30), KROMathPoint(10, 20, 30));
  KROEdge* bottom = EdgeBetween(b, p, KROMathPoint(10, 0, 0), KROMathPoint(10, 20, 0));
  KROEdge* corner = EdgeBetween(b, p, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  ASSERT_TRUE(e && top && bottom && corner);
  EXPECT_FALSE(step.nuplet->IsIntereferingWith(top));  // no solution: no track
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = 0, usedExit = 0;
  step.nuplet->ComputeSolOnNuplet(1, further, usedInit, usedExit);
  EXPECT_TRUE(step.nuplet->IsIntereferingWith(top));
  EXPECT_TRUE(step.nuplet->IsIntereferingWith(bottom));
  EXPECT_FALSE(step.nuplet->IsIntereferingWith(e));
  EXPECT_FALSE(step.nuplet->IsIntereferingWith(corner));
}

// The tangency vertices of two face supports: none on B's sharp edge, the
// valley's corner (0, 0, 0) alone, on the side of the ribbon (the sign
// turns with the order of the supports).
TEST_P(BlendNupletSolved, TangencyVertices) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  const auto tangents = [](KROFace* a, KROFace* c, int orientation, KROBody* body, KRORawCollint& signs) {
    KROTopRibSupport sa(a, orientation, 1, KROBlendNuplet::SolIn), sc(c, orientation, 1, KROBlendNuplet::SolIn);
    KROTopRibSupport* supports[2] = {&sa, &sc};
    KROListPtrKROCell cells;
    a->GetCommonBorderCells(c, cells);
    KROListPtrKROVertex vertices;
    KROBlendNuplet::AreTangents(supports, body, cells, vertices, signs);
    return vertices;
  };
  for (int o : {-1, 1}) {
    KRORawCollint signs;
    EXPECT_EQ(tangents(b.faces[3], b.faces[4], o, b.body, signs).Size(), 0);
    EXPECT_EQ(signs.Size(), 0);
  }
  const kro_test::Solid v = BuildValley(f, p);
  KRORawCollint signs, swapped;
  const KROListPtrKROVertex one = tangents(v.faces[0], v.faces[1], -1, v.body, signs);
  ASSERT_EQ(one.Size(), 1);
  EXPECT_EQ(one[1], v.vertices[3]);
  ASSERT_EQ(signs.Size(), 1);
  EXPECT_EQ(std::abs(signs[1]), 1);
  const KROListPtrKROVertex again = tangents(v.faces[1], v.faces[0], -1, v.body, swapped);
  ASSERT_EQ(again.Size(), 1);
  EXPECT_EQ(again[1], v.vertices[3]);
  ASSERT_EQ(swapped.Size(), 1);
  EXPECT_EQ(swapped[1], -signs[1]);
  // Sharp faces of the valley: none.
  KRORawCollint none;
  EXPECT_EQ(tangents(v.faces[0], v.faces[6], -1, v.body, none).Size(), 0);
}

// The edge closing the face the blend points to: E between its corners on
// the face y = 20, in either order; none without pointed face or when the
// corners are not joined by an edge of that face.
TEST_P(BlendNupletSolved, TransversalEdge) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  KROListPtrKROCell common;
  b.faces[3]->GetCommonBorderCells(b.faces[4], common, 1);
  ASSERT_EQ(common.Size(), 1);
  KROEdge* e = static_cast<KROEdge*>(common[1]);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  e->GetVertices(&v0, &v1);
  Step step(f, b, b.faces[3], b.faces[4]);
  KROEdge* edge = e;
  KROVertex *va = nullptr, *vb = nullptr;
  step.nuplet->SwapEndVertex(v0, 1, 1);
  step.nuplet->SwapEndVertex(v1, 2, 1);
  step.nuplet->GetTransEdge(1, 1, 2, edge, va, vb);
  EXPECT_EQ(edge, nullptr);  // no pointed face
  EXPECT_EQ(va, v0);
  EXPECT_EQ(vb, v1);
  step.nuplet->SetFace(b.faces[4], 1, 2);
  step.nuplet->GetTransEdge(1, 1, 2, edge, va, vb);
  EXPECT_EQ(edge, e);
  step.nuplet->GetTransEdge(1, 2, 1, edge, va, vb);
  EXPECT_EQ(edge, e);
  EXPECT_EQ(va, v1);
  // A face not bounded by E.
  step.nuplet->SetFace(b.faces[0], 1, 2);
  step.nuplet->GetTransEdge(1, 1, 2, edge, va, vb);
  EXPECT_EQ(edge, nullptr);
}

// A constant fillet between two faces of a solid (the ball inside).
struct ConstantStep {
  ConstantStep(KROGeoFactory* f, const kro_test::Solid& s, KROFace* a, KROFace* c) {
    creation = f->CreateBody();
    for (int i = 0; i < 2; ++i) {
      bodies.Append(s.body);
      domains.Append(s.shell);
    }
    macro = std::make_unique<FilCstMacroTool>(2.0, creation, &bodies, &domains, nullptr, nullptr);
    tool = macro->GetTool(nullptr, 2);
    KROTopRibSupport sa(a, -1, 1, KROBlendNuplet::SolIn), sc(c, -1, 1, KROBlendNuplet::SolIn);
    KROTopRibSupport* supports[2] = {&sa, &sc};
    nuplet.reset(dynamic_cast<FilCstNuplet*>(tool->CreateNuplet(supports, 2)));
    nuplet->SetTool(tool);
  }
  ~ConstantStep() {
    nuplet.reset();
    macro.reset();
  }
  KROBody* creation = nullptr;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<FilCstMacroTool> macro;
  KROTopRibTool* tool = nullptr;
  std::unique_ptr<FilCstNuplet> nuplet;
};

// The ribbon between the valley's plane and saddle ends in a point at
// their tangency corner (0, 0, 0): a singular contact of both supports
// there, initial when propagating one way, an exit the other way; a second,
// different initial contact is refused. B's edge has no pointed end.
TEST_P(BlendNupletSolved, PointedEnds) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  ConstantStep onE(f, b, b.faces[3], b.faces[4]);
  onE.nuplet->CheckIfPointedBlend(1);
  onE.nuplet->CheckIfPointedBlend(-1);
  EXPECT_EQ(onE.tool->GetInitContact(), nullptr);
  EXPECT_EQ(onE.tool->GetNbExitContact(), 0);

  const kro_test::Solid v = BuildValley(f, p);
  KROVertex* corner = v.vertices[3];
  int initialDirection = 0;
  for (int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    ConstantStep step(f, v, v.faces[0], v.faces[1]);
    step.nuplet->CheckIfPointedBlend(direction);
    const KROSupContact* contacts = step.tool->GetInitContact();
    if (!contacts) {
      // An exit (its contacts are the tool's own).
      EXPECT_EQ(step.tool->GetNbExitContact(), 1);
      EXPECT_NE(step.tool->GetQuality(1) & KROTopRibTool::QualitySingular, 0);
      continue;
    }
    initialDirection = direction;
    EXPECT_EQ(step.tool->GetNbExitContact(), 0);
    // The macro tool works on its images of the support body's cells.
    KROCell* image = step.macro->GetSupportImage(corner);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(contacts[i].GetEndVertex(), image);
      EXPECT_EQ(contacts[i].GetLinkCell(), image);
      EXPECT_EQ(contacts[i].GetBaseCell(), nullptr);
      EXPECT_EQ(contacts[i].GetTrackCell(), step.macro->GetSupportImage(v.faces[static_cast<size_t>(i)]));
      EXPECT_EQ(contacts[i].GetContactType(), 16);
    }
    EXPECT_NE(step.tool->GetQuality(0) & KROTopRibTool::QualitySingular, 0);
    // Once more the other way gives an exit; the same way again a second
    // initial contact.
    step.nuplet->CheckIfPointedBlend(-direction);
    EXPECT_EQ(step.tool->GetNbExitContact(), 1);
    EXPECT_EQ(Raised([&] { step.nuplet->CheckIfPointedBlend(direction); }), 0x20002);
  }
  EXPECT_NE(initialDirection, 0);  // one way the contact is initial
}

// B with its face y = 20 split at z = 15 into a lower face H and an upper
// face F on the edge L from (10,20,15) to (0,20,15); with `lean` the upper
// face leans out to y = 22 at z = 30 (a convex edge L). Faces: 3 the face
// x = 10, 4 H, 5 F.
kro_test::Solid BuildSplitBlock(KROGeoFactory* f, const Placement& p, double lean) {
  const std::vector<KROMathPoint> points = {
      p.Place(0, 0, 0),   p.Place(10, 0, 0),         p.Place(10, 20, 0),        p.Place(0, 20, 0),
      p.Place(0, 0, 30),  p.Place(10, 0, 30),        p.Place(10, 20 + lean, 30), p.Place(0, 20 + lean, 30),
      p.Place(10, 20, 15), p.Place(0, 20, 15)};
  return kro_test::BuildPolyhedron(
      f, points, {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 8, 6, 5}, {2, 3, 9, 8}, {8, 9, 7, 6}, {0, 4, 7, 9, 3}},
      0);
}

// A step between x = 10 (support 1) and F (support 2) leaving through the
// exit whose contact on F sits on L at (8,20,15), coming from H, and whose
// contact on x = 10 sits at (10,18,15).
struct SplitExit {
  SplitExit(KROGeoFactory* f, const Placement& p, double lean)
      : block(BuildSplitBlock(f, p, lean)), step(f, block, block.faces[3], block.faces[5]) {
    // The step's supports are the images of the block's cells in the
    // macro tool's copy of the support body.
    link = static_cast<KROEdge*>(
        step.macro->GetSupportImage(EdgeBetween(block, p, KROMathPoint(10, 20, 15), KROMathPoint(0, 20, 15))));
    lower = static_cast<KROFace*>(step.macro->GetSupportImage(block.faces[4]));
    side = step.nuplet->GetSupp(1)->GetSuppCell();
    onF = step.creation->CreateVertex();
    onF->SetPoint(f->CreateCartesianPoint(p.Place(8, 20, 15)));
    onG = step.creation->CreateVertex();
    onG->SetPoint(f->CreateCartesianPoint(p.Place(10, 18, 15)));
    KROSupContact* contacts = new KROSupContact[2];
    contacts[0] = KROSupContact(onG, nullptr, nullptr, side, 0);
    contacts[1] = KROSupContact(onF, link, nullptr, lower, KROContactOnLink);
    exit = step.tool->SetExitContact(contacts, true);
  }
  KROMathPoint At(int support, const Placement& p) {
    const KROSurParam& uv = step.tool->GetContactXParam(exit, support).GetSurParam();
    KROMathPoint q;
    static_cast<KROFace*>(step.nuplet->GetSupp(support)->GetSuppCell())->GetSurface()->Evaluate(uv.GetU(), uv.GetV(),
                                                                                                 &q);
    return p.Local(q);
  }
  kro_test::Solid block;
  Step step;
  KROEdge* link = nullptr;
  KROFace* lower = nullptr;
  KROCell* side = nullptr;
  KROVertex* onF = nullptr;
  KROVertex* onG = nullptr;
  int32_t exit = 0;
};

// The contact on F's border is carried across L: on the plane y = 20 the
// ball does not move (the other contact stays at (10,18,15)), the exit is
// mathematically good and the solver starts there: the quarter arcs about
// (8,18,z). The entry has no contacts (no previous step): not topological.
TEST_P(BlendNupletSolved, ExitCarriedAcrossAnEdge) {
  const Placement& p = GetParam();
  SplitExit s(f, p, 0.0);
  ASSERT_NE(s.link, nullptr);
  EXPECT_TRUE(s.step.nuplet->ComputeInitAndExitData(1));
  bool topological = false, mathematical = false, singular = false, status = false;
  s.step.tool->GetQuality(0, topological, mathematical, singular, status);
  EXPECT_FALSE(topological);
  s.step.tool->GetQuality(s.exit, topological, mathematical, singular, status);
  EXPECT_TRUE(topological);
  EXPECT_TRUE(mathematical);
  EXPECT_FALSE(singular);
  EXPECT_NEAR(Distance(s.At(1, p), KROMathPoint(10, 18, 15)), 0.0, kOnBlend);
  EXPECT_NEAR(Distance(s.At(2, p), KROMathPoint(8, 20, 15)), 0.0, kOnBlend);
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = 0, usedExit = 0;
  s.step.nuplet->ComputeSolOnNuplet(1, further, usedInit, usedExit);
  // The solution is cut at its start point: two steps, this one and a new
  // one, meeting at z = 15.
  ASSERT_NE(further, nullptr);
  std::unique_ptr<KROListPtrKROTopRibNuplet> list(further);
  ASSERT_EQ(list->Size(), 2);
  EXPECT_EQ((*list)[1], s.step.nuplet.get());
  std::unique_ptr<KROTopRibNuplet> second((*list)[2]);
  int atStart = 0;
  for (KROTopRibNuplet* n : {(*list)[1], (*list)[2]}) {
    KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(n->GetGeoNuplet());
    ASSERT_NE(geo, nullptr);
    const auto sections = Sections(geo);
    ASSERT_EQ(sections.size(), 5u);
    for (const auto& section : sections) {
      const KROMathPoint a = p.Local(section.first), c = p.Local(section.second);
      EXPECT_NEAR(Distance(a, KROMathPoint(10, 18, a.GetZ())), 0.0, kOnBlend);
      EXPECT_NEAR(Distance(c, KROMathPoint(8, 20, a.GetZ())), 0.0, kOnBlend);
    }
    for (const auto* end : {&sections.front(), &sections.back()})
      if (std::fabs(p.Local(end->first).GetZ() - 15.0) < kOnBlend) ++atStart;
  }
  EXPECT_EQ(atStart, 2);
}


// F leaning out (a convex edge L): carried onto F the ball moves its other
// contact by about 0.26 (its centre 2 from F's plane); without blend
// transitions the exit is then not reported, and nothing is printed.
TEST_P(BlendNupletSolved, ExitAcrossAConvexEdgeNotCarried) {
  const Placement& p = GetParam();
  SplitExit s(f, p, 2.0);
  ASSERT_NE(s.link, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.step.nuplet->ComputeInitAndExitData(1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  bool topological = false, mathematical = false, singular = false, status = false;
  s.step.tool->GetQuality(s.exit, topological, mathematical, singular, status);
  EXPECT_TRUE(topological);
  EXPECT_FALSE(mathematical);
  // The parameters stay those of the contacts' vertices.
  EXPECT_NEAR(Distance(s.At(1, p), KROMathPoint(10, 18, 15)), 0.0, kOnBlend);
  EXPECT_NEAR(Distance(s.At(2, p), KROMathPoint(8, 20, 15)), 0.0, kOnBlend);
}

// Reports refused or done at once: a contact whose base cell is an edge is
// reported without geometry; a border contact with neither a link edge nor
// a track edge has no edge to cross; a guide position that is not an edge
// support raises 0x2001A.
TEST_P(BlendNupletSolved, ReportsWithoutGeometry) {
  const Placement& p = GetParam();
  SplitExit s(f, p, 0.0);
  const KROConnectTool* ball = s.step.tool->GetConnectTool();
  KROSupContact contacts[2] = {KROSupContact(s.onG, nullptr, nullptr, s.side, 0),
                               KROSupContact(s.onF, s.link, nullptr, s.link, KROContactOnLink)};
  EXPECT_TRUE(s.step.nuplet->ReportOnNextByEdge(2, 1, 0, contacts, s.exit, ball));
  contacts[1] = KROSupContact(s.onF, s.onF, nullptr, s.lower, KROContactOnLink);
  EXPECT_FALSE(s.step.nuplet->ReportOnNextByEdge(2, 1, 0, contacts, s.exit, ball));
  EXPECT_EQ(Raised([&] { s.step.nuplet->ReportOnNextByEdge(2, 1, 1, contacts, s.exit, ball); }), 0x2001A);
}

// Two supports of type bit 1 sharing their end vertex make the exit
// singular (and unreported); on the cylinder's rim the entry at the seam's
// top vertex gives each face the vertex's own parameters.
TEST_P(BlendNupletSolved, SingularEntryAtAVertex) {
  const Placement& p = GetParam();
  const kro_test::Solid c = kro_test::BuildCylinder(f, p.Place(0, 0, 0), p.Place(0, 0, 20), 10.0, 0);
  Step step(f, c, c.faces[2], c.faces[0]);
  KROVertex* top = nullptr;
  for (KROVertex* v : c.vertices)
    if (std::fabs(p.Local(v->GetPoint()->GetMathPoint()).GetZ() - 20.0) < kOnFace) top = v;
  ASSERT_NE(top, nullptr);
  KROSupContact* init = new KROSupContact[2];
  init[0] = KROSupContact(top, nullptr, nullptr, step.nuplet->GetSupp(1)->GetSuppCell(), 0);
  init[1] = KROSupContact(top, nullptr, nullptr, step.nuplet->GetSupp(2)->GetSuppCell(), 0);
  step.tool->SetInitContact(init, nullptr);
  EXPECT_TRUE(step.nuplet->ComputeInitAndExitData(1));
  bool topological = false, mathematical = false, singular = false, status = false;
  step.tool->GetQuality(0, topological, mathematical, singular, status);
  EXPECT_TRUE(topological);
  EXPECT_TRUE(singular);
  EXPECT_FALSE(mathematical);
  const KROMathPoint vertex = top->GetPoint()->GetMathPoint();
  for (int s = 1; s <= 2; ++s) {
    const KROSurParam& uv = step.tool->GetContactXParam(0, s).GetSurParam();
    KROMathPoint q;
    static_cast<KROFace*>(step.nuplet->GetSupp(s)->GetSuppCell())->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &q);
    EXPECT_NEAR(Distance(q, vertex), 0.0, kOnFace);
  }
}

// A ball of radius 2 rolling on E (x = 10, y = 20, convex; its bumpers the
// faces x = 10 and y = 20) against the face y = 23 of a slab beyond it: its
// centre 2 from E and from the face, at (10 + sqrt(3), 21, z), touches the
// face at (10 + sqrt(3), 23, z). E is not kept by the tool: a transition
// step. The edge solves first (connect index 0).
TEST_P(BlendNupletSolved, EdgeRollingAgainstAFace) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  const kro_test::Solid slab = kro_test::BuildCuboid(f, p.Place(0, 23, -5), p.Place(30, 23, -5),
                                                     p.Place(0, 28, -5), p.Place(0, 23, 35), 0);
  KROEdge* e = EdgeBetween(b, p, KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30));
  ASSERT_NE(e, nullptr);
  KROBody* creation = f->CreateBody();
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(b.body);
  domains.Append(b.shell);
  bodies.Append(slab.body);
  domains.Append(slab.shell);
  PairMacroTool macro(creation, bodies, domains, {1, 2}, {});
  KROTopRibTool* tool = macro.GetTool(nullptr, 2);
  KROTopRibSupport onEdge(e, b.faces[3], 1, b.faces[4], 1);
  onEdge.SetCoveredBumper(1);
  KROTopRibSupport onFace(slab.faces[1], 1, 1, KROBlendNuplet::SolIn);
  KROTopRibSupport* supports[2] = {&onFace, &onEdge};
  std::unique_ptr<PairNuplet> n(static_cast<PairNuplet*>(tool->CreateNuplet(supports, 2)));
  n->SetTool(tool);
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = 0, usedExit = 0;
  n->ComputeSolOnNuplet(1, further, usedInit, usedExit);
  EXPECT_EQ(further, nullptr);
  EXPECT_TRUE(n->IsTransition());
  KROConnect* connect = static_cast<KROBlendTool*>(tool)->GetConnect();
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(connect->GetConnectIndex(0), 0);
  KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(n->GetGeoNuplet());
  ASSERT_NE(geo, nullptr);
  const auto sections = Sections(geo);
  ASSERT_EQ(sections.size(), 5u);
  for (const auto& s : sections) {
    const KROMathPoint a = p.Local(s.first), c = p.Local(s.second);
    EXPECT_NEAR(Distance(a, KROMathPoint(10, 20, a.GetZ())), 0.0, kOnBlend);
    EXPECT_NEAR(Distance(c, KROMathPoint(10 + std::sqrt(3.0), 23, a.GetZ())), 0.0, kOnBlend);
  }
  n.reset();
  // An edge support with one bumper: 0x20011.
  KROTopRibSupport lone(e, b.faces[3], 1, nullptr, 0);
  KROTopRibSupport* alone[2] = {&onFace, &lone};
  std::unique_ptr<PairNuplet> m(static_cast<PairNuplet*>(tool->CreateNuplet(alone, 2)));
  m->SetTool(tool);
  KROBlendGeoNuplet* none = nullptr;
  EXPECT_EQ(Raised([&] { m->CreateOpConnect(1, none); }), 0x20011);
}

INSTANTIATE_TEST_SUITE_P(Placements, BlendNupletSolved, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) { return info.param.name; });

class BlendNupletState : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                              KROMathPoint(0, 0, 30), 0);
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
  kro_test::Solid b;
};

// The global solution type from the two rolling supports' flags, a guide
// not in making it out.
TEST_F(BlendNupletState, GlobalSolutionTypeAndSupportIn) {
  Step step(f, b, b.faces[3], b.faces[4]);
  PairNuplet& n = *step.nuplet;
  const struct {
    int f1, f2, type, inOrConfused;
  } rows[] = {
      {1, 1, 1, 0}, {2, 2, 2, 0}, {1, 2, 8, 1}, {2, 1, 8, 2}, {8, 1, 8, 2}, {1, 8, 8, 1},
      {8, 2, 2, 0}, {2, 8, 2, 0}, {8, 8, 8, 0}, {9, 8, 8, 1},  // bit 1 wins over bit 8
      {4, 1, -1, -1}, {0, 0, -1, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.f1 << " " << row.f2);
    n.GetSupp(1)->SetSolType(row.f1);
    n.GetSupp(2)->SetSolType(row.f2);
    if (row.type < 0) {
      EXPECT_EQ(Raised([&] { n.GetGlobalSolType(); }), 0x2001a);
      continue;
    }
    EXPECT_EQ(n.GetGlobalSolType(), row.type);
    EXPECT_EQ(n.GetSupportInOrConfused(), row.inOrConfused);
  }
  // One undecided support of the two: that one.
  n.GetSupp(1)->SetSolType(8);
  n.GetSupp(2)->SetSolType(2);
  EXPECT_EQ(n.GetGlobalSolType(), 2);
  n.GetSupp(2)->SetSolType(1);
  EXPECT_EQ(n.GetSupportInOrConfused(), 2);
  // The nuplet's own rolling positions take over the tool's.
  n.SetPosRolling(1, 2);
  n.SetPosRolling(2, 1);
  EXPECT_EQ(n.GetSupportInOrConfused(), 2);
  n.GetSupp(2)->SetSolType(8);
  n.GetSupp(1)->SetSolType(1);
  EXPECT_EQ(n.GetSupportInOrConfused(), 1);
}

TEST_F(BlendNupletState, GuideNotInGivesOut) {
  Step step(f, b, b.faces[3], b.faces[4], {1}, {2});
  step.nuplet->GetSupp(1)->SetSolType(1);
  step.nuplet->GetSupp(2)->SetSolType(2);
  EXPECT_EQ(step.nuplet->GetGlobalSolType(), 2);
}

TEST_F(BlendNupletState, MoreThanTwoRollingSupportsRefused) {
  Step step(f, b, b.faces[3], b.faces[4], {1, 2, 2});
  KROBlendGeoNuplet* geo = nullptr;
  EXPECT_EQ(Raised([&] { step.nuplet->GetGlobalSolType(); }), 0x2001a);
  EXPECT_EQ(Raised([&] { step.nuplet->CreateOpConnect(1, geo); }), 0x2001a);
  EXPECT_EQ(Raised([&] { step.nuplet->GetSupportInOrConfused(); }), 0x2001a);
  const KROListPtrKROFace none;
  EXPECT_EQ(Raised([&] { step.nuplet->FaceMatching(none, none); }), 0x2001a);
  double best = std::numeric_limits<double>::max(), gap = best;
  EXPECT_EQ(Raised([&] { step.nuplet->EdgeMatching(b.edges[0], best, gap); }), 0x2001a);
  EXPECT_EQ(Raised([&] { step.nuplet->IsIntereferingWith(b.edges[0]); }), 0x2001a);
  EXPECT_EQ(Raised([&] { step.nuplet->UpdateLocation(); }), 0x2001a);
}

// A support on a skin: a face touching its free border; the solid's
// shell is no skin; a support without a located domain is refused.
TEST_F(BlendNupletState, SkinSupports) {
  Step solid(f, b, b.faces[3], b.faces[4]);
  EXPECT_FALSE(solid.nuplet->IsASkinSupport(1, b.faces[3]));
  const kro_test::Solid skin = kro_test::BuildRectangleSkin(f, 0, 0, 10, 20);
  Step onSkin(f, skin, skin.faces[0], skin.faces[0]);
  EXPECT_TRUE(onSkin.nuplet->IsASkinSupport(1, skin.faces[0]));
  EXPECT_FALSE(onSkin.nuplet->IsASkinSupport(2, nullptr));
  // The whole cylinder as a skin: its seam bounds its one face twice, its
  // rims once.
  const kro_test::Solid tube = kro_test::BuildCylinderSkin(f, 5.0, 10.0);
  Step onTube(f, tube, tube.faces[0], tube.faces[0]);
  EXPECT_TRUE(onTube.nuplet->IsASkinSupport(1, tube.faces[0]));
  // A position without domain has no location.
  EXPECT_EQ(Raised([&] { onSkin.nuplet->IsASkinSupport(3, skin.faces[0]); }), 0x20008);
}

// The undecided supports of the step on E: their contacts stay on their
// faces, so both are in; the other flags are kept; a support whose side is
// not kept stays undecided.
TEST_F(BlendNupletState, DecidingTheLocation) {
  Step step(f, b, b.faces[3], b.faces[4]);
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = 0, usedExit = 0;
  step.nuplet->ComputeSolOnNuplet(1, further, usedInit, usedExit);
  step.nuplet->GetSupp(1)->SetSolType(KROBlendNuplet::SolUndecided);
  step.nuplet->GetSupp(2)->SetSolType(KROBlendNuplet::SolUndecided | KROBlendNuplet::SolLocked);
  step.nuplet->UpdateLocation();
  EXPECT_EQ(step.nuplet->GetSupp(1)->GetSolType(), KROBlendNuplet::SolIn);
  EXPECT_EQ(step.nuplet->GetSupp(2)->GetSolType(), KROBlendNuplet::SolIn | KROBlendNuplet::SolLocked);
  EXPECT_EQ(step.nuplet->GetGlobalSolType(), 1);

  // Supports of another type keep no side.
  step.macro->supportType = 2;
  step.nuplet->GetSupp(1)->SetSolType(KROBlendNuplet::SolUndecided);
  step.nuplet->UpdateLocation();
  EXPECT_EQ(step.nuplet->GetSupp(1)->GetSolType(), KROBlendNuplet::SolUndecided);
}

// A singular exit whose contacts share one vertex is refused before the
// framework looks at it (a bad side would raise there); any other exit,
// or a solution that knows its pointing point, goes to the framework.
TEST_F(BlendNupletState, SingularExitsSharingAVertex) {
  Step step(f, b, b.faces[3], b.faces[4]);
  KROListPtrKROTopRibNuplet* further = nullptr;
  int32_t usedInit = 0, usedExit = 0;
  step.nuplet->ComputeSolOnNuplet(1, further, usedInit, usedExit);
  KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(step.nuplet->GetGeoNuplet());
  ASSERT_NE(geo, nullptr);
  const auto exit = [&](KROVertex* a, KROVertex* c, bool singular) {
    KROSupContact* contacts = new KROSupContact[2];
    contacts[0] = KROSupContact(a, a, b.faces[3], nullptr, 16);
    contacts[1] = KROSupContact(c, c, b.faces[4], nullptr, 16);
    const int32_t index = step.tool->SetExitContact(contacts, true);
    step.tool->SetSingular(index, singular);
    return std::make_pair(index, contacts);
  };
  KROVertex* v = b.vertices[0];
  KROVertex* w = b.vertices[1];
  const double tolerance = 1.0e-3;
  const auto shared = exit(v, v, true);
  EXPECT_FALSE(step.nuplet->IncludeContact(0, shared.first, shared.second, tolerance));
  const auto plain = exit(v, v, false);
  EXPECT_EQ(Raised([&] { step.nuplet->IncludeContact(0, plain.first, plain.second, tolerance); }), 0x20008);
  const auto apart = exit(v, w, true);
  EXPECT_EQ(Raised([&] { step.nuplet->IncludeContact(0, apart.first, apart.second, tolerance); }), 0x20008);
  geo->SetInfoPointingPoint(1);
  EXPECT_EQ(Raised([&] { step.nuplet->IncludeContact(0, shared.first, shared.second, tolerance); }), 0x20008);
}

TEST_F(BlendNupletState, LocationFromANeighbour) {
  Step step(f, b, b.faces[3], b.faces[4]);
  std::unique_ptr<PairNuplet> other(static_cast<PairNuplet*>(step.tool->CreateNuplet()));
  other->SetTool(step.tool);
  other->DuplicateContents(step.nuplet.get());
  PairNuplet& n = *step.nuplet;
  // Nothing undecided.
  n.GetSupp(1)->SetSolType(1);
  n.GetSupp(2)->SetSolType(2);
  EXPECT_TRUE(n.PropagLocation(other.get()));
  // One undecided of two, resolved: not all rolling supports.
  n.GetSupp(1)->SetSolType(8);
  other->GetSupp(1)->SetSolType(2);
  EXPECT_FALSE(n.PropagLocation(other.get()));
  EXPECT_EQ(n.GetSupp(1)->GetSolType(), 2);
  // Both undecided, both resolved.
  n.GetSupp(1)->SetSolType(8);
  n.GetSupp(2)->SetSolType(8);
  other->GetSupp(1)->SetSolType(1);
  other->GetSupp(2)->SetSolType(2);
  EXPECT_TRUE(n.PropagLocation(other.get()));
  EXPECT_EQ(n.GetSupp(1)->GetSolType(), 1);
  EXPECT_EQ(n.GetSupp(2)->GetSolType(), 2);
  // A neighbour support without location.
  n.GetSupp(1)->SetSolType(8);
  other->GetSupp(1)->SetSolType(4);
  EXPECT_EQ(Raised([&] { n.PropagLocation(other.get()); }), 0x20011);
}

TEST_F(BlendNupletState, MatchingAndStoppingFaces) {
  Step step(f, b, b.faces[3], b.faces[4]);
  PairNuplet& n = *step.nuplet;
  const double largest = std::numeric_limits<double>::max();
  double v1 = 0, v2 = 0;
  n.GetSpecMatchingValues(v1, v2);
  EXPECT_EQ(v1, largest);
  EXPECT_EQ(v2, largest);
  EXPECT_EQ(n.IsSpecMatching(), 1);  // no initialisation: matching
  n.UnsetSpecMatching();
  EXPECT_EQ(n.IsSpecMatching(), 0);
  n.SetSpecMatching(1.5, 2.5);
  EXPECT_EQ(n.IsSpecMatching(), 1);
  n.GetSpecMatchingValues(v1, v2);
  EXPECT_EQ(v1, 1.5);
  EXPECT_EQ(v2, 2.5);
  n.UnsetSpecMatching();
  n.GetSpecMatchingValues(v1, v2);
  EXPECT_EQ(v1, largest);
  EXPECT_EQ(v2, largest);

  EXPECT_FALSE(n.HasStoppingFaces(1));
  n.SetStoppingFaces(1);
  EXPECT_TRUE(n.HasStoppingFaces(1));
  EXPECT_FALSE(n.HasStoppingFaces(2));
  n.SetStoppingFaces(2);
  EXPECT_TRUE(n.HasStoppingFaces(-1));  // every side other than 1
  EXPECT_TRUE(n.HasStoppingFaces(1));

  // The supports' faces (the macro tool's images of E's faces).
  KROFace* x10 = dynamic_cast<KROFace*>(n.GetSupp(1)->GetSuppCell());
  KROFace* y20 = dynamic_cast<KROFace*>(n.GetSupp(2)->GetSuppCell());
  ASSERT_NE(x10, nullptr);
  ASSERT_NE(y20, nullptr);
  KROListPtrKROFace left, right, none;
  left.Append(x10);
  right.Append(y20);
  EXPECT_TRUE(n.FaceMatching(left, right));
  EXPECT_TRUE(n.FaceMatching(right, left));
  EXPECT_FALSE(n.FaceMatching(left, none));
  EXPECT_FALSE(n.FaceMatching(left, left));  // one face cannot match both sides
}

// A step without solution is propagated from as the framework does.
TEST_F(BlendNupletState, PreviousStepWithoutSolution) {
  Step step(f, b, b.faces[3], b.faces[4]);
  step.tool->SetPrevNuplet(step.nuplet.get());
  EXPECT_EQ(step.tool->GetPrevNuplet(), step.nuplet.get());
  step.tool->SetPrevNuplet(nullptr);
  EXPECT_EQ(step.tool->GetPrevNuplet(), nullptr);
}

std::string Written(const std::function<void()>& call) {
  KROPLXOutput::_std_out.BeginCapture();
  try {
    call();
  } catch (...) {
    KROPLXOutput::_std_out.EndCapture();
    throw;
  }
  return KROPLXOutput::_std_out.EndCapture();
}

// The ribbon trace at a level for a scope.
struct RibbonTraceAt {
  explicit RibbonTraceAt(unsigned int level) : saved(KROTopRibObject::_TraceOption) {
    KROTopRibObject::_TraceOption = level;
  }
  ~RibbonTraceAt() { KROTopRibObject::_TraceOption = saved; }
  RibbonTraceAt(const RibbonTraceAt&) = delete;
  RibbonTraceAt& operator=(const RibbonTraceAt&) = delete;
  unsigned int saved;
};

std::string Tag(const KROCell* cell) { return std::to_string(cell->GetPersistentTag()); }

// A support replaced, the pointed face deleted: both follow the journal,
// the changes written only under the trace; a split support raises
// 0x20002.
TEST_F(BlendNupletState, FollowingAJournal) {
  for (const unsigned int level : {0u, 1u}) {
    SCOPED_TRACE(level);
    const RibbonTraceAt trace(level);
    const bool tracing = level != 0 || KROFilletTraceLevel() != 0;
    Step step(f, b, b.faces[3], b.faces[4]);
    PairNuplet& n = *step.nuplet;
    KROFace* x10 = dynamic_cast<KROFace*>(n.GetSupp(1)->GetSuppCell());
    KROFace* y20 = dynamic_cast<KROFace*>(n.GetSupp(2)->GetSuppCell());
    KROFace* other = b.faces[0];
    KROFace* pointed = b.faces[5];
    n.SetFace(pointed, 1, 2);
    KROPLXJournalList journal;
    KROListPtrKROGeometry before, after;
    before.Append(x10);
    after.Append(other);
    journal.ReportUnspecModify(before, after);
    journal.ReportDeletion(pointed);
    const std::string written = Written([&] { n.UpdateWithJournal(&journal); });
    EXPECT_EQ(n.GetSupp(1)->GetSuppCell(), static_cast<KROCell*>(other));
    EXPECT_EQ(n.GetSupp(2)->GetSuppCell(), static_cast<KROCell*>(y20));  // untouched
    EXPECT_EQ(n.GetFace(1, 2), nullptr);
    const std::string expected = "KROBlendNuplet::UpdateWithJournal :Modif du support  :" + Tag(x10) + " par " +
                                 Tag(other) + "\nKROBlendNuplet::UpdateWithJournal :Modif de la face pointee  :" +
                                 Tag(pointed) + " par NULL\n";
    EXPECT_EQ(written, tracing ? expected : std::string());

    KROPLXJournalList split;
    KROListPtrKROGeometry one, two;
    one.Append(y20);
    two.Append(b.faces[1]);
    two.Append(b.faces[2]);
    split.ReportUnspecModify(one, two);
    EXPECT_EQ(Raised([&] { n.UpdateWithJournal(&split); }), 0x20002);
  }
}

// Rolling on E from x = 10 onto y = 20 at its vertices: no hole, sharpness
// the chord sqrt(2) between the unit normals. A ball outside B (the edge
// bulging towards it) rolls on E with r = 2; a ball inside B sees E as a
// concave corner (it touches both faces) and does not roll; nor does a ball
// whose r sqrt(2) is below the resolution, nor a ball of variable radius.
// The five lines (and the verdict) are written only under the trace.
TEST_F(BlendNupletState, RollingOnASharpEdge) {
  KROEdge* e = nullptr;
  for (KROEdge* edge : b.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    const KROMathPoint p = v0->GetPoint()->GetMathPoint(), q = v1->GetPoint()->GetMathPoint();
    if (p.GetX() == 10 && q.GetX() == 10 && p.GetY() == 20 && q.GetY() == 20) e = edge;
  }
  ASSERT_NE(e, nullptr);
  KROFace* x10 = b.faces[3];
  KROFace* y20 = b.faces[4];
  KROVertex *v0 = nullptr, *v1 = nullptr;
  e->GetVertices(&v0, &v1);
  const int side = e->GetSideOnFace(x10);
  int16_t o = 1;
  y20->GetSurface(&o);
  const int inside = -o;  // the ball inside B, as the connect takes it
  const KROConstantFilletTool ball(2.0), tiny(0.0005);
  const KROConstantFilletTool* none = nullptr;
  const std::string sharp = "TrouDansEdge = 0\nTrouABoucher = ";
  const std::string angle = "\nVivicite ? : 1  avec comme angle ~ 1.4142135623731\nConvexite = ";
  const struct {
    const char* name;
    const KROConstantFilletTool* tool;
    int orientation;
    bool rolls;
    std::string lines;
  } rows[] = {
      {"BallOutside", &ball, -inside, true,
       sharp + "2.82842712474619" + angle + "1\nRollingAssezGrand ? 1\n\nOn est bon pour le rolling\n"},
      {"BallInside", &ball, inside, false, sharp + "2.82842712474619" + angle + "-1\nRollingAssezGrand ? 1\n"},
      {"TooSmall", &tiny, -inside, false, sharp + "0.000707106781186548" + angle + "1\nRollingAssezGrand ? 0\n"},
      {"NoConstantBall", none, -inside, false, sharp + "0" + angle + "1\nRollingAssezGrand ? 0\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (KROVertex* v : {v0, v1}) {
      for (const unsigned int level : {0u, 1u}) {
        const RibbonTraceAt trace(level);
        const bool tracing = level != 0 || KROFilletTraceLevel() != 0;
        bool rolls = false;
        const std::string written = Written([&] {
          rolls = KROBlendNuplet::RollsOnSharpEdge(e, side, x10, y20, v, row.orientation, row.tool, 0.001);
        });
        EXPECT_EQ(rolls, row.rolls);
        EXPECT_EQ(written, tracing ? row.lines : std::string());
      }
    }
  }
  // A vertex off the edge.
  KROVertex* off = b.vertices[0];
  EXPECT_EQ(Raised([&] { KROBlendNuplet::RollsOnSharpEdge(e, side, x10, y20, off, -inside, &ball, 0.001); }),
            0x20002);
}

// The constant fillet's macro tool and tool: one tool for every step,
// cleared; two rolling supports, one surface, no guide; the boxes of
// supports farther apart than twice the radius plus the resolution are
// rejected.
TEST_F(BlendNupletState, ConstantFilletTools) {
  KROBody* creation = f->CreateBody();
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int i = 0; i < 2; ++i) {
    bodies.Append(b.body);
    domains.Append(b.shell);
  }
  FilCstMacroTool macro(2.0, creation, &bodies, &domains, nullptr, nullptr);
  EXPECT_EQ(macro.GetBlendType(), 1);
  EXPECT_EQ(macro.GetRadius(), 2.0);
  EXPECT_EQ(macro.GetNbSurface(), 1);
  int b1 = 0, b2 = 0;
  macro.GetSurfBrdr(7, b1, b2);
  EXPECT_EQ(b1, 1);
  EXPECT_EQ(b2, 2);
  EXPECT_EQ(macro.GetNbRollingSupp(), 2);
  EXPECT_EQ(macro.GetNbGuideSupp(), 0);
  EXPECT_EQ(macro.GetPosRolling(2), 2);
  EXPECT_EQ(Raised([&] { macro.GetPosGuide(1); }), 0x2001a);
  FilCstTool* tool = dynamic_cast<FilCstTool*>(macro.GetTool(nullptr, 2));
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(macro.GetTool(nullptr, 2), tool);
  EXPECT_TRUE(tool->IsFilletMode());
  EXPECT_EQ(tool->GetNbRollingSupp(), 2);
  EXPECT_EQ(tool->GetNbGuideSupp(), 0);
  EXPECT_EQ(tool->GetPosRolling(1), 1);
  EXPECT_EQ(Raised([&] { tool->GetPosGuide(1); }), 0x20006);
  const auto* ball = dynamic_cast<const KROConstantFilletTool*>(tool->GetConnectTool());
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->GetRadius(), 2.0);

  KROMathBox unit(0, 1, 0, 1, 0, 1);
  KROMathBox near(4.9, 6, 0, 1, 0, 1);  // 3.9 away: within 4 + resolution
  KROMathBox far(5.1, 6, 0, 1, 0, 1);   // 4.1 away
  KROMathBox* meet[2] = {&unit, &near};
  KROMathBox* apart[2] = {&unit, &far};
  KROMathBox* missing[2] = {&unit, nullptr};
  EXPECT_TRUE(tool->DoBoxesIntersect(meet));
  EXPECT_FALSE(tool->DoBoxesIntersect(apart));
  EXPECT_TRUE(tool->DoBoxesIntersect(missing));

  std::unique_ptr<FilCstNuplet> n(dynamic_cast<FilCstNuplet*>(tool->CreateNuplet()));
  ASSERT_NE(n, nullptr);
  n->SetTool(tool);
  EXPECT_EQ(n->GetDimension(), 2);
  EXPECT_EQ(n->GetFace(1, 2), nullptr);
  n->SetFace(b.faces[5], 0, 0);
  EXPECT_EQ(n->GetFace(2, 1), b.faces[5]);
  KRORlmRib* r1 = reinterpret_cast<KRORlmRib*>(&unit);  // an address only, never used
  n->SetRlmRib(r1, 2, 0);
  EXPECT_EQ(n->GetRlmRib(1), nullptr);
  EXPECT_EQ(n->GetRlmRib(2), r1);
  EXPECT_EQ(n->GetDualRlmRib(2), nullptr);
  EXPECT_EQ(Raised([&] { n->GetRlmRib(3); }), 0x2001a);
  EXPECT_EQ(n->GetLocalRadius(1), 2.0);
  n.reset();
}

// Locked on a support whose flags are 4, or when the step is locked; not
// otherwise while the step has no solution.
TEST_F(BlendNupletState, LockedSupports) {
  Step step(f, b, b.faces[3], b.faces[4]);
  PairNuplet& n = *step.nuplet;
  n.GetSupp(1)->SetSolType(4);
  n.GetSupp(2)->SetSolType(1);
  EXPECT_TRUE(n.IsSolLocked(1));
  EXPECT_FALSE(n.IsSolLocked(2));
  n.GetSupp(1)->SetSolType(5);  // locked only when the flags are exactly 4
  EXPECT_FALSE(n.IsSolLocked(1));
  n.LockSol();
  EXPECT_TRUE(n.IsSolLocked(2));
}

// The gap at an end is never below ten times the resolution once a support
// answered; without tracks none answers.
TEST_F(BlendNupletState, GapAtAnEndWithoutTracks) {
  Step step(f, b, b.faces[3], b.faces[4]);
  double gap = -1.0;
  EXPECT_EQ(step.nuplet->GetGapMax(1, gap), 0);
  EXPECT_EQ(gap, 0.0);
  EXPECT_EQ(step.nuplet->GetLocalRadius(1), 0.0);
}

}  // namespace
