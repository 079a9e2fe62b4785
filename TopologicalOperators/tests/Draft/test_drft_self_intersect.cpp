// Where a draft ribbon meets itself: the relimitation driver's pairing of
// the crossings with its relimitation ribbons, the crossing analysis's
// planar end ribbons and exported parts, the direction a self-relimitation
// ribbon leaves a crossing in for each kind of crossing, and the refusals
// (TopologicalOperatorsInternalError 0x20002). B = [0,10]x[0,20]x[0,30],
// in place and turned 30 degrees about (1, 2, 3) / sqrt(14), moved by
// (7, -4, 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROBlendDrftRlm.h"
#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KRODomain.h"
#include "KRODrftDomain.h"
#include "KRODrftRib.h"
#include "KRODrftSelfIntersect.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROMathVector.h"
#include "KROPlanarRibMaker.h"
#include "KROPoint.h"
#include "KRORibLists.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSolidFixtures.h"
#include "KROSupContact.h"
#include "KROSurParam.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

KROMathPoint At(const KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// A crossing analysis whose ribbons a test hands in.
class Analysis : public KRODrftSelfIntersect {
 public:
  using KRODrftSelfIntersect::KRODrftSelfIntersect;
  void Add(KRORlmRib* ribbon, int direction) { AppendSelfRelimRib(ribbon, direction, 1); }
};

class DrftSelfIntersect : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) kro_test::TurnedTestFrame(x, y, z, o);
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  kro_test::Solid Box() { return kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0, 0); }
  // A draft ribbon of the type on the box, its macro tool going after it;
  // the box's body is the creation body.
  struct Made {
    std::unique_ptr<KROTopRibMacroTool> macro;
    std::unique_ptr<KRODrftRib> ribbon;
  };
  Made Make(const kro_test::Solid& box, int type) {
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    for (int i = 0; i < (type == KRODrftRib::NeutralDraft ? 2 : 1); ++i) {
      bodies.Append(box.body);
      domains.Append(box.shell);
    }
    const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
    const std::vector<KROFace*> neutral =
        type == KRODrftRib::NeutralDraft ? std::vector<KROFace*>{box.faces[0]} : std::vector<KROFace*>{};
    Made made;
    made.ribbon.reset(new KRODrftRib(box.body, sides, bodies, domains, nullptr, z, 5.0, type, nullptr, neutral));
    made.macro.reset(made.ribbon->GetMacroTool());
    return made;
  }
  // The edge of the face from a to b (either way).
  static KROEdge* EdgeBetween(KROFace* face, KROVertex* a, KROVertex* b) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      auto* e = static_cast<KROEdge*>(edges[i]);
      KROVertex *s = nullptr, *t = nullptr;
      e->GetVertices(&s, &t);
      if ((s == a && t == b) || (s == b && t == a)) return e;
    }
    return nullptr;
  }
  // The tangent of the edge leaving the vertex, from the edge's ends.
  static KROMathVector Leaving(KROEdge* e, KROVertex* v) {
    KROVertex *s = nullptr, *t = nullptr;
    e->GetVertices(&s, &t);
    return v == s ? At(t) - At(s) : At(s) - At(t);
  }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// A relimitation step started from a draft step, with its orientation and
// supports (each a face with its orientation; null for none).
struct Step {
  KRORlmInNuplet* nuplet = new KRORlmInNuplet;
  Step(KROTopRibNuplet* initial, int orientation, KROCell* s1, int o1, KROCell* s2, int o2) {
    nuplet->SetInitialNuplet(initial);
    nuplet->SetOrientation(orientation);
    if (s1) {
      KROTopRibSupport support(s1, o1, 1, 1);
      nuplet->SetSupport(1, &support);
    }
    if (s2) {
      KROTopRibSupport support(s2, o2, 1, 1);
      nuplet->SetSupport(2, &support);
    }
  }
  ~Step() { delete nuplet; }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
};

}  // namespace

// The refusals: the driver's crossing lists of different sizes, a crossing
// whose steps no relimitation ribbon holds, an analysis without driver, a
// direction asked without draft ribbon, a neutral kind-0 crossing whose
// contacts lie on one cell or whose draft steps lie on different faces, a
// kind-1 crossing on a reflect ribbon, a kind-2 crossing of two steps on
// faces or along a smooth edge; the domain's skin update without a
// driver. Lists of one size on a driver without ribbons change nothing,
// and a ribbon that does not cross itself (B's sides, closed at a corner
// between two planes) leaves the drivers and the skin as they were.
TEST_P(DrftSelfIntersect, Refusals) {
  const kro_test::Solid box = Box();
  KROTopRibNuplet* none = nullptr;
  int direction = 7;
  KROSupContact pair[2];
  {
    KROBlendDrftRlm alone(1, false);
    EXPECT_EQ(Raised([&] { alone.RelimitSelfIntersectingPairs({none}, {}); }), 0x20002);
    EXPECT_EQ(Raised([&] { alone.RelimitSelfIntersectingPairs({none}, {none}); }), -1);
    EXPECT_EQ(alone.GetDrftSelfIntersect(), nullptr);
    EXPECT_EQ(Raised([&] { KRODrftSelfIntersect analysis(nullptr); }), 0x20002);
    Analysis analysis(&alone);
    Step a(nullptr, 1, box.faces[1], 1, box.faces[0], 1), b(nullptr, 1, box.faces[2], 1, box.faces[0], 1);
    EXPECT_EQ(Raised([&] { analysis.ComputeSelfRelimDirection(pair, a.nuplet, b.nuplet, 1, 1, direction); }),
              0x20002);
  }
  // B's sides drafted about its bottom: one closed ribbon, no crossing.
  // The drivers, holding the relimitation ribbons, go before the domain.
  const std::vector<KROFace*> bottom = {box.faces[0]};
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  KRODrftDomain domain(box.body, box.body, sides, nullptr, z, 5.0, KRODrftRib::NeutralDraft, nullptr, nullptr,
                       box.body, &bottom);
  KROBlendDrftRlm convex(1, false), concave(-1, false);
  Analysis analysis(&convex);
  domain.ComputeRibbon();
  KRODomain* skin = domain.GetDrftSkin();
  KRODrftRib* ribbon = domain.GetRibbon();
  const int32_t faces = skin->GetNbCellUses();
  domain.InitializeContactRelimitation(3, &convex, &concave);
  ASSERT_EQ(concave.GetNumberOfRibs(), 1);
  domain.SolveDraftFaces(nullptr, nullptr);
  domain.SolveDraftFaces(&convex, &concave);
  EXPECT_EQ(skin->GetNbCellUses(), faces);
  EXPECT_EQ(concave.GetDrftRib(), nullptr);
  EXPECT_EQ(concave.GetDrftSelfIntersect(), nullptr);
  EXPECT_EQ(Raised([&] { domain.MajSkinAndNuplets(nullptr, &concave); }), 0x20002);
  EXPECT_EQ(Raised([&] { domain.MajSkinAndNuplets(&convex, nullptr); }), 0x20002);
  // The last draft step is held by the concave relimitation ribbon; a step
  // it does not hold leaves its pair unmatched.
  KROTopRibNuplet* last = ribbon->GetNuplet(ribbon->GetEndOfRib());
  EXPECT_EQ(Raised([&] { concave.RelimitSelfIntersectingPairs({last}, {none}); }), 0x20002);
  EXPECT_EQ(Raised([&] { concave.RelimitSelfIntersectingPairs({none}, {last}); }), 0x20002);
  EXPECT_EQ(Raised([&] { concave.RelimitSelfIntersectingPairs({last, last}, {last}); }), 0x20002);
  // Directions. Kind 0 on a neutral ribbon: the contacts must lie on
  // different cells and the draft steps on one neutral face.
  convex.SetDrftRib(ribbon);
  ribbon->SetSelfXType(0);
  KROTopRibNuplet* first = ribbon->GetNuplet(ribbon->GetStartOfRib());
  {
    Step a(last, 1, nullptr, 1, nullptr, 1), b(first, 1, nullptr, 1, nullptr, 1);
    KROSupContact same[2] = {KROSupContact(box.vertices[0], nullptr, nullptr, box.faces[1], 0),
                             KROSupContact(box.vertices[0], nullptr, nullptr, box.faces[1], 0)};
    EXPECT_EQ(Raised([&] { analysis.ComputeSelfRelimDirection(same, a.nuplet, b.nuplet, 1, 1, direction); }),
              0x20002);
    Step lone(nullptr, 1, nullptr, 1, nullptr, 1);
    KROSupContact apart[2] = {KROSupContact(box.vertices[0], nullptr, nullptr, box.faces[1], 0),
                              KROSupContact(box.vertices[0], nullptr, nullptr, box.faces[2], 0)};
    EXPECT_EQ(Raised([&] { analysis.ComputeSelfRelimDirection(apart, a.nuplet, lone.nuplet, 1, 1, direction); }),
              0x20002);
    // Draft steps on different faces of the neutral support.
    Step n1(nullptr, 1, box.faces[1], 1, box.faces[0], 1), n2(nullptr, 1, box.faces[2], 1, box.faces[5], 1);
    Step c(n1.nuplet, 1, nullptr, 1, nullptr, 1), d(n2.nuplet, 1, nullptr, 1, nullptr, 1);
    EXPECT_EQ(Raised([&] { analysis.ComputeSelfRelimDirection(apart, c.nuplet, d.nuplet, 1, 1, direction); }),
              0x20002);
  }
  EXPECT_EQ(direction, 7);
  // Another kind leaves the direction as it was.
  ribbon->SetSelfXType(5);
  {
    Step a(last, 1, nullptr, 1, nullptr, 1), b(first, 1, nullptr, 1, nullptr, 1);
    analysis.ComputeSelfRelimDirection(pair, a.nuplet, b.nuplet, 1, 1, direction);
  }
  EXPECT_EQ(direction, 7);
  ribbon->SetSelfXType(0);
  // Kinds 1 and 2 on a reflect ribbon over B's sides (never seeded).
  Made reflect = Make(box, KRODrftRib::ReflectDraft);
  convex.SetDrftRib(reflect.ribbon.get());
  reflect.ribbon->SetSelfXType(1);
  Step n1(nullptr, 1, box.faces[1], 1, nullptr, 1), n2(nullptr, 1, box.faces[2], 1, nullptr, 1);
  Step a(n1.nuplet, 1, box.faces[1], 1, box.faces[0], 1), b(n2.nuplet, 1, box.faces[2], 1, box.faces[0], 1);
  KROSupContact apart[2] = {KROSupContact(box.vertices[0], nullptr, nullptr, box.faces[1], 0),
                            KROSupContact(box.vertices[0], nullptr, nullptr, box.faces[2], 0)};
  EXPECT_EQ(Raised([&] { analysis.ComputeSelfRelimDirection(apart, a.nuplet, b.nuplet, 2, 2, direction); }),
            0x20002);
  reflect.ribbon->SetSelfXType(2);
  EXPECT_EQ(Raised([&] { analysis.ComputeSelfRelimDirection(apart, a.nuplet, b.nuplet, 2, 2, direction); }),
            0x20002);
  // A step along an edge with one bumper only.
  KROEdge* edge = EdgeBetween(box.faces[1], box.vertices[0], box.vertices[1]);
  ASSERT_NE(edge, nullptr);
  Step e1(nullptr, 1, nullptr, 1, nullptr, 1);
  {
    KROTopRibSupport alone(edge, box.faces[1], 1, nullptr, 0);
    e1.nuplet->SetSupport(1, &alone);
  }
  Step c(e1.nuplet, 1, box.faces[1], 1, box.faces[0], 1);
  EXPECT_EQ(Raised([&] { analysis.ComputeSelfRelimDirection(apart, a.nuplet, c.nuplet, 2, 2, direction); }),
            0x20002);
  EXPECT_EQ(direction, 7);
  convex.SetDrftRib(nullptr);
}

// The direction a self-relimitation ribbon leaves a crossing in.
// Kind 0, where a closed neutral ribbon meets itself at a corner of its
// neutral face: with T1, T2 the relimitation tracks' tangents at the
// corner (times the draft steps' orientations) and N the neutral face's
// normal (times the steps' support orientation), +1 where (T1 x T2) . N < 0,
// -1 where it is positive, whichever faces the contacts lie on; the pair
// taken the other way round turns the direction over. Kind 1 reads the
// same on the faces to draft. Kind 2, a reflect step on a face beside one
// along a sharp edge: 1 where the two relimitation steps' skin supports
// have different orientations, else -1, turned over where the edge's
// convexity is not the driver's side (B's edges are convex).
TEST_P(DrftSelfIntersect, DirectionsOfTheThreeKinds) {
  const kro_test::Solid box = Box();
  KROFace* bottom = box.faces[0];
  KROVertex* corner = box.vertices[0];  // o
  KROEdge* alongX = EdgeBetween(bottom, box.vertices[0], box.vertices[1]);
  KROEdge* alongY = EdgeBetween(bottom, box.vertices[0], box.vertices[2]);
  ASSERT_NE(alongX, nullptr);
  ASSERT_NE(alongY, nullptr);
  Made neutral = Make(box, KRODrftRib::NeutralDraft);
  const int index = neutral.ribbon->GetNeutralIndex();
  ASSERT_TRUE(index == 1 || index == 2);
  for (int16_t side : {1, -1}) {
    KROBlendDrftRlm driver(side, false);
    driver.SetDrftRib(neutral.ribbon.get());
    KRODrftSelfIntersect* analysis = driver.CreateDrftSelfIntersect();
    for (int kind : {0, 1}) {
      neutral.ribbon->SetSelfXType(kind);
      // The support read: the bottom (kind 0) or a face to draft, the side
      // y = 0 (kind 1), with two of its edges at o as the tracks.
      KROFace* face = kind == 0 ? bottom : box.faces[1];
      KROEdge* t1 = alongX;
      KROEdge* t2 = kind == 0 ? alongY : EdgeBetween(box.faces[1], box.vertices[0], box.vertices[3]);
      ASSERT_NE(t2, nullptr);
      const int used = kind == 0 ? index : 3 - index;
      for (int orientation : {1, -1})
        for (int o1 : {1, -1})
          for (int o2 : {1, -1}) {
            SCOPED_TRACE(::testing::Message() << "side " << side << " kind " << kind << " support " << orientation
                                              << " steps " << o1 << " " << o2);
            Step n1(nullptr, o1, nullptr, 1, nullptr, 1), n2(nullptr, o2, nullptr, 1, nullptr, 1);
            KROTopRibSupport support(face, orientation, 1, 1);
            n1.nuplet->SetSupport(used, &support);
            n2.nuplet->SetSupport(used, &support);
            Step r1(n1.nuplet, 1, nullptr, 1, nullptr, 1), r2(n2.nuplet, 1, nullptr, 1, nullptr, 1);
            // The contacts on two different draft faces, their tracks the
            // two edges at o.
            KROSupContact pair[2] = {KROSupContact(corner, nullptr, t1, box.faces[2], 0),
                                     KROSupContact(corner, nullptr, t2, box.faces[3], 0)};
            KROSupContact swapped[2] = {pair[1], pair[0]};
            KROSurParam uv;
            ASSERT_TRUE(face->GetSurface()->GetParamOfPoint(At(corner), uv));
            KROMathVector n;
            ASSERT_TRUE(EvalOnFace(uv, face, KROEvalVector, nullptr, &n));
            // Each edge's tangent at o is along its own sense.
            auto sense = [&](KROEdge* e) {
              KROVertex *s = nullptr, *t = nullptr;
              e->GetVertices(&s, &t);
              return s == corner ? Leaving(e, corner) : Leaving(e, corner) * -1.0;
            };
            const double b = ((sense(t1) * o1) ^ (sense(t2) * o2)) * (n * orientation);
            const int expected = b < 0.0 ? 1 : -1;
            int direction = 0, back = 0;
            analysis->ComputeSelfRelimDirection(pair, r1.nuplet, r2.nuplet, 1, 1, direction);
            EXPECT_EQ(direction, expected);
            analysis->ComputeSelfRelimDirection(swapped, r2.nuplet, r1.nuplet, 1, 1, back);
            EXPECT_EQ(back, -expected);
          }
    }
  }
  // Kind 2 on a reflect ribbon: the edge along x between the bottom and
  // the side y = 0, a convex sharp edge of B.
  Made reflect = Make(box, KRODrftRib::ReflectDraft);
  reflect.ribbon->SetSelfXType(2);
  Step onFace(nullptr, 1, box.faces[1], 1, nullptr, 1);
  Step onEdge(nullptr, 1, nullptr, 1, nullptr, 1);
  {
    KROTopRibSupport kept(alongX, box.faces[1], 1, bottom, -1);
    onEdge.nuplet->SetSupport(1, &kept);
  }
  KROSupContact pair[2] = {KROSupContact(corner, nullptr, alongX, box.faces[2], 0),
                           KROSupContact(corner, nullptr, alongY, box.faces[3], 0)};
  for (int16_t side : {1, -1})
    for (int skin1 : {1, -1})
      for (int skin2 : {1, -1}) {
        SCOPED_TRACE(::testing::Message() << "kind 2 side " << side << " skins " << skin1 << " " << skin2);
        KROBlendDrftRlm driver(side, false);
        driver.SetDrftRib(reflect.ribbon.get());
        KRODrftSelfIntersect* analysis = driver.CreateDrftSelfIntersect();
        // The relimitation steps' skins at support 2 (the relimiting
        // support 1 given).
        Step r1(onFace.nuplet, 1, box.faces[2], 1, box.faces[2], skin1);
        Step r2(onEdge.nuplet, 1, box.faces[3], 1, box.faces[3], skin2);
        const int expected = (skin1 != skin2 ? 1 : -1) * (side == 1 ? 1 : -1);
        int direction = 0;
        analysis->ComputeSelfRelimDirection(pair, r1.nuplet, r2.nuplet, 1, 1, direction);
        EXPECT_EQ(direction, expected);
        // The steps the other way round: the same rule.
        analysis->ComputeSelfRelimDirection(pair, r2.nuplet, r1.nuplet, 1, 1, direction);
        EXPECT_EQ(direction, expected);
      }
}

// The planar end ribbons. A relimitation ribbon on B's top face along the
// plane y = 10 (a planar ribbon maker's, from (0, 10, 30) on the top edge
// x = 0, stopped at (10, 10, 30) on the top edge x = 10) stands for a
// self-relimitation ribbon of the analysis, on B's shell (support 1) and
// that plane (support 2). Turned, the plane (cut by B's axis-aligned box)
// reaches beyond the edge x = 10: the ribbon's end links to that edge on
// B and to nothing on the plane, one support free; a planar end ribbon
// carries it on on the plane from (10, 10, 30), straight on along x to the
// plane's border, and joins the ribbons with direction 1 (in place the
// plane ends where the ribbon does). The same ribbon stopped in the middle
// of the top face, (5, 10, 30), ends free on both supports: refused.
TEST_P(DrftSelfIntersect, PlanarEndRibbonOnAFreeSupport) {
  const kro_test::Solid box = Box();
  KROFace* top = box.faces[5];
  KROEdge* edges[2] = {nullptr, nullptr};  // the top edges x = 0 and x = 10
  {
    KROListPtrKROCell all;
    KROTopTools::GetAllEdges(top, all);
    for (int32_t i = 1; i <= all.Size(); ++i) {
      auto* e = static_cast<KROEdge*>(all[i]);
      KROVertex *s = nullptr, *t = nullptr;
      e->GetVertices(&s, &t);
      for (int k = 0; k < 2; ++k)
        if (std::fabs((At(s) - o) * x - 10.0 * k) < 1e-9 && std::fabs((At(t) - o) * x - 10.0 * k) < 1e-9)
          edges[k] = e;
    }
  }
  ASSERT_NE(edges[0], nullptr);
  ASSERT_NE(edges[1], nullptr);
  const KROMathPoint start = o + y * 10.0 + z * 30.0;
  for (bool inside : {false, true}) {
    if (!inside && !GetParam()) continue;
    SCOPED_TRACE(inside ? "stopped inside" : "stopped on the far edge");
    KROVertex* v = kro_test::NewVertex(f, box.body);
    static_cast<KROMacroPoint*>(v->GetPoint())->AddPoint(f->CreateCartesianPoint(start));
    KROVertex* exit = kro_test::NewVertex(f, box.body);
    const KROMathPoint stop = start + x * (inside ? 5.0 : 10.0);
    static_cast<KROMacroPoint*>(exit->GetPoint())->AddPoint(f->CreateCartesianPoint(stop));
    KROPlanarRibMaker maker(box.body, box.shell, 1, box.body, x, 1);
    maker.SetSecondDirection(z);
    if (inside)
      maker.SetExit(exit, top, nullptr, top, KROContactNone);
    else
      maker.SetExit(exit, top, edges[1], edges[1], KROContactOnLink);
    maker.SetInit(v, top, edges[0], 1);
    maker.Run(true);
    KRORlmRib* rib = maker.GetRib();
    ASSERT_NE(rib, nullptr);
    KROBlendDrftRlm driver(1, false);
    Analysis analysis(&driver);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    bodies.Append(box.body);
    bodies.Append(box.body);
    domains.Append(box.shell);
    domains.Append(maker.GetPlanarShell());
    analysis.SetMToolSelfRelim(new KRORlmMacroTool(box.body, 0, 1, bodies, &domains, nullptr));
    analysis.Add(rib, 1);
    if (inside) {
      EXPECT_EQ(Raised([&] { analysis.AddPlanarEndRibbons(); }), 0x20002);
      continue;
    }
    analysis.AddPlanarEndRibbons();
    analysis.UpdateExportedParts();
    ASSERT_EQ(analysis.GetNumberOfSelfRelimRibs(), 2);
    EXPECT_EQ(analysis.GetNumberOfPlanarEndRibbons(), 1);
    EXPECT_EQ(analysis.GetSelfRelimDirection(2), 1);
    EXPECT_EQ(analysis.GetSelfRelimEndKind(2), 1);
    // The end-kind list is not extended: a second call is refused.
    EXPECT_EQ(Raised([&] { analysis.AddPlanarEndRibbons(); }), 0x20002);
    KRORlmRib* end = analysis.GetSelfRelimRib(2);
    // Every vertex of its tracks on the line y = 10, z = 30, at or beyond
    // x = 10; the farthest beyond it.
    double farthest = 0.0;
    int vertices = 0;
    for (int32_t k = end->GetStartOfRib(); k >= 1 && k <= end->GetEndOfRib(); ++k)
      for (int side : {-1, 1})
        for (int32_t s = 1; s <= end->GetNuplet(k)->GetDimension(); ++s) {
          KROVertex* w = end->GetNuplet(k)->GetEndVertex(side, s);
          if (!w) continue;
          ++vertices;
          const KROMathVector d = At(w) - stop;
          EXPECT_NEAR(d * y, 0.0, 1e-6);
          EXPECT_NEAR(d * z, 0.0, 1e-6);
          EXPECT_GE(d * x, -1e-6);
          farthest = std::max(farthest, d * x);
        }
    EXPECT_GT(vertices, 0);
    EXPECT_GT(farthest, 0.1);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, DrftSelfIntersect, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Turned" : "InPlace"; });
