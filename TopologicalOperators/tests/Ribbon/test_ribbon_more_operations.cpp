// Faces that carry cells of a shell, tangent joints between a plane and a
// cylinder, and a complementary face deleted while still in use.
#include <gtest/gtest.h>

#include "KRODraftSurface.h"

#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROComplFace.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLoop.h"
#include "KROCartesianPoint.h"
#include "KROMacroPoint.h"
#include "KROPointOnCurve.h"
#include "KROPointOnSurface.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROOffsetSurface.h"
#include "KRORibGeomUtilities.h"
#include "KROLine.h"
#include "KROPLXDebug.h"
#include "KRORibVisualDebug.h"
#include "KRORlmClasses.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROTrace.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::LoopAt;

class RibbonFaceSupport : public ribbon_test::WithFactory<::testing::Test> {};

// Position of the face in the shell, 0 when absent.
int32_t RankInShell(KROShell* shell, KROCell* face) {
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i)
    if (shell->GetCell(i) == face) return i;
  return 0;
}

// The orientation of the face in the shell times its orientation on its
// surface.
int16_t ExpectedOrientation(KROShell* shell, KROFace* face) {
  int16_t inShell = 0, onSurface = 0;
  shell->Owns(face, &inShell);
  face->GetSurface(&onSurface);
  return static_cast<int16_t>(inShell * onSurface);
}

// Every face of B (faces z = 0, y = 0, x = 0, x = 10, y = 20, z = 30) carries
// itself; each edge is carried by the first of its two faces in the shell;
// each vertex, whose point lies on the curves of its edges, by a face
// around it. Orientations come out as the shell and the surfaces give them.
TEST_F(RibbonFaceSupport, CellsOfABoxAreCarriedByTheirFaces) {
  kro_test::Solid b = ribbon_test::BoxB(f);
  for (KROFace* face : b.faces) {
    int16_t g = 0, o = 0;
    EXPECT_EQ(FindFaceSupportInShell(face, b.shell, nullptr, &g, &o), face);
    EXPECT_EQ(g, face->GetGeometryOrientation());
    EXPECT_EQ(o, ExpectedOrientation(b.shell, face));
  }
  ASSERT_EQ(b.edges.size(), 12u);
  for (KROEdge* e : b.edges) {
    KROListPtrKROCell faces;
    e->GetBnddFaces(b.body, faces);
    ASSERT_EQ(faces.Size(), 2);
    const int32_t r1 = RankInShell(b.shell, faces[1]), r2 = RankInShell(b.shell, faces[2]);
    KROCell* first = r1 < r2 ? faces[1] : faces[2];
    int16_t g = 0, o = 0;
    KROFace* found = FindFaceSupportInShell(e, b.shell, nullptr, &g, &o);
    EXPECT_EQ(found, first);
    EXPECT_EQ(g, e->GetGeometryOrientation());
    if (found) {
      EXPECT_EQ(o, ExpectedOrientation(b.shell, found));
    }
  }
  for (KROVertex* v : b.vertices) {
    KROFace* found = FindFaceSupportInShell(v, b.shell);
    ASSERT_NE(found, nullptr);
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(found, edges);
    bool around = false;
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      KROVertex *s = nullptr, *t = nullptr;
      static_cast<KROEdge*>(edges[i])->GetVertices(&s, &t);
      around = around || s == v || t == v;
    }
    EXPECT_TRUE(around);
  }
  // Outputs not asked for may be null.
  EXPECT_EQ(FindFaceSupportInShell(b.faces[3], b.shell), b.faces[3]);
}

// Cells whose geometry lies on no surface of the shell, and null input,
// give null and leave the outputs alone.
TEST_F(RibbonFaceSupport, CellsOffTheShellGiveNull) {
  kro_test::Solid b = ribbon_test::BoxB(f);
  kro_test::Solid other = ribbon_test::BoxB(f);
  int16_t g = 7, o = 7;
  EXPECT_EQ(FindFaceSupportInShell(other.faces[0], b.shell, nullptr, &g, &o), nullptr);
  EXPECT_EQ(FindFaceSupportInShell(other.edges[0], b.shell, nullptr, &g, &o), nullptr);
  EXPECT_EQ(FindFaceSupportInShell(other.vertices[0], b.shell, nullptr, &g, &o), nullptr);
  EXPECT_EQ(FindFaceSupportInShell(nullptr, b.shell, nullptr, &g, &o), nullptr);
  EXPECT_EQ(FindFaceSupportInShell(b.faces[0], nullptr, nullptr, &g, &o), nullptr);
  EXPECT_EQ(g, 7);
  EXPECT_EQ(o, 7);
}

// On the stadium prism (faces top, bottom, y = -2, right half cylinder,
// y = 2, left half cylinder): a vertex whose point lies on the right
// cylinder's surface is carried by that face; one whose point lies on the
// pcurve of a vertical edge on the plane y = 2 by that plane; the vertical
// edge between the plane y = -2 and the left cylinder by the plane, the
// first of the two in the shell, and the arc of the top rim on the right by
// the top.
TEST_F(RibbonFaceSupport, PointsOnSurfacesAndPcurvesOfAStadiumPrism) {
  kro_test::Solid s = ribbon_test::StadiumPrism(f);
  enum { Top, Bottom, Front, Right, Back, Left };
  KROBody* loose = f->CreateBody();
  KROVertex* onCylinder = loose->CreateVertex();
  onCylinder->SetPoint(
      f->CreateMacroPoint(f->CreatePointOnSurface(s.faces[Right]->GetSurface(), KROSurParam(1.0, 1.5))));
  EXPECT_EQ(FindFaceSupportInShell(onCylinder, s.shell), s.faces[Right]);

  KROEdge* vertical = s.edges[10];  // from (5, 2, 0) up, between the right cylinder and y = 2
  KROPCurve* onBack = vertical->GetGeometryOnFace(s.faces[Back]);
  ASSERT_NE(onBack, nullptr);
  KROCrvLimits limits;
  onBack->GetLimits(limits);
  KROVertex* onPcurve = loose->CreateVertex();
  onPcurve->SetPoint(f->CreatePointOnCurve(onBack, KROCrvParam(limits.GetLow(), limits.GetHigh(), 0.5)));
  EXPECT_EQ(FindFaceSupportInShell(onPcurve, s.shell), s.faces[Back]);

  EXPECT_EQ(FindFaceSupportInShell(s.edges[8], s.shell), s.faces[Front]);
  EXPECT_EQ(FindFaceSupportInShell(s.edges[1], s.shell), s.faces[Top]);
}

// Along the four vertical edges of the stadium prism the planes meet the
// half cylinders (r = 2) tangentially: sharpness 2, convexity 0 from either
// face; across the edge the cylinder bends by 1 / r = 0.5 and the plane
// not at all, all along the edge.
TEST_F(RibbonFaceSupport, PlaneMeetsCylinderTangentially) {
  kro_test::Solid s = ribbon_test::StadiumPrism(f);
  enum { Top, Bottom, Front, Right, Back, Left };
  struct Joint {
    int edge, plane, cylinder;
  };
  const std::vector<Joint> joints = {{8, Front, Left}, {9, Front, Right}, {10, Back, Right}, {11, Back, Left}};
  for (const Joint& j : joints) {
    SCOPED_TRACE(j.edge);
    KROEdge* e = s.edges[static_cast<size_t>(j.edge)];
    for (int face : {j.plane, j.cylinder}) {
      KROTopSharpness sh = GetGlobalSharpness(e, s.faces[static_cast<size_t>(face)], s.body);
      EXPECT_EQ(sh.sharpness, 2);
      EXPECT_EQ(sh.convexity, 0);
      EXPECT_TRUE(IsSmoothEdge(e, s.faces[static_cast<size_t>(face)], s.body));
    }
    KROCrvParam a, z;
    ASSERT_TRUE(e->GetVerticesParamsOnEdgeCurve(&a, &z));
    for (double t : {0.0, 0.3, 0.5, 1.0}) {
      int valid = 0;
      const double kc =
          KROTopTools::EvalTransversalCurvature(e, s.faces[static_cast<size_t>(j.cylinder)], KROCrvParam(a, z, t), valid);
      EXPECT_EQ(valid, 1);
      EXPECT_NEAR(std::fabs(kc), 0.5, 1e-9) << t;
      valid = 0;
      const double kp =
          KROTopTools::EvalTransversalCurvature(e, s.faces[static_cast<size_t>(j.plane)], KROCrvParam(a, z, t), valid);
      EXPECT_EQ(valid, 1);
      EXPECT_NEAR(kp, 0.0, 1e-12) << t;
    }
  }
}

// A complementary face deleted while a nuplet still counts on it: the
// failure is reported as a misuse (debug builds stop on the report), the
// deletion raises nothing, and the face it made stays.
TEST_F(RibbonFaceSupport, ComplementaryFaceDeletedInUseIsReported) {
  kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0);
  KROBody* creation = f->CreateBody();
  KROFace* face = plate.faces[0];
#ifdef NDEBUG
  auto* c = new KROComplFace(creation, face, LoopAt(face, 1));
  c->AddRef();
  KROFace* made = c->GetComplementaryFace();
  ASSERT_NE(made, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(delete c);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("platform misuse"), std::string::npos) << written;
  EXPECT_TRUE(f->IsValidObject(made));
  EXPECT_TRUE(f->IsValidObject(face));
#else
  EXPECT_DEATH(
      {
        auto* c = new KROComplFace(creation, face, LoopAt(face, 1));
        c->AddRef();
        delete c;
      },
      "platform misuse");
#endif
}

// A bare nuplet of one support whose solving step finds nothing.
class LoneNuplet : private KROTopRibNupletStorage<1>, public KROTopRibNuplet {
 public:
  LoneNuplet() : KROTopRibNuplet(1, _nupletSlots) {}
  void ComputeSolOnNuplet(int, KROListPtrKROTopRibNuplet*& further, int32_t&, int32_t&) override {
    further = nullptr;
  }
};

// Turns the "KROTRibExtra" switch on or off for one test, putting back the
// switch and the platform's debug mode.
struct ExtraSwitch {
  explicit ExtraSwitch(int on) : mode(KROPLXActivateDebug::GetDebugMode()) {
    GetTopRibSwitch(KROTRibExtra)->GetTrace()->SetActivation(on);
  }
  ~ExtraSwitch() {
    GetTopRibSwitch(KROTRibExtra)->GetTrace()->SetActivation(0);
    KROPLXActivateDebug::SetDebugMode(mode);
  }
  int mode;
};

class RibbonExtraDisplay : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  // A nuplet showing a point, a line and a second point.
  LoneNuplet* Shown(KROGeometry*& point, KROGeometry*& line, KROGeometry*& other) {
    auto* n = new LoneNuplet;
    point = f->CreateCartesianPoint(KROMathPoint(1, 2, 3));
    line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
    other = f->CreateCartesianPoint(KROMathPoint(4, 5, 6));
    n->AddDebugGeometry(point);
    n->AddDebugGeometry(line);
    n->AddDebugGeometry(other);
    return n;
  }
};

// Hung as an extra nuplet while the extra nuplets are not viewed, a nuplet
// drops all its debug geometry from the factory; when they are viewed, its
// points go and its curves stay, greyed, in their order. The second nuplet
// hangs at the end of the chain.
TEST_F(RibbonExtraDisplay, ExtraNupletsDropPointsAndGreyTheRest) {
  LoneNuplet head;
  KROGeometry *p1 = nullptr, *l1 = nullptr, *q1 = nullptr;
  LoneNuplet* hidden = Shown(p1, l1, q1);
  {
    ExtraSwitch off(0);
    head.SetExtraNuplet(1, hidden);
  }
  EXPECT_EQ(head.NextExtraNuplet(1), hidden);
  EXPECT_EQ(hidden->GetNbDebugGeometry(), 0);
  for (KROGeometry* g : {p1, l1, q1}) EXPECT_FALSE(f->IsValidObject(g));

  KROGeometry *p2 = nullptr, *l2 = nullptr, *q2 = nullptr;
  LoneNuplet* viewed = Shown(p2, l2, q2);
  {
    ExtraSwitch on(1);
    head.SetExtraNuplet(1, viewed);
  }
  EXPECT_EQ(hidden->NextExtraNuplet(1), viewed);
  ASSERT_EQ(viewed->GetNbDebugGeometry(), 1);
  EXPECT_EQ(viewed->GetDebugGeometry(1), l2);
  EXPECT_TRUE(f->IsValidObject(l2));
  EXPECT_FALSE(f->IsValidObject(p2));
  EXPECT_FALSE(f->IsValidObject(q2));
  int red = 0, green = 0, blue = 0;
  ASSERT_EQ(KROPLXDebug::GetColor(l2, red, green, blue), 1);
  EXPECT_EQ(red, 15);
  EXPECT_EQ(green, 15);
  EXPECT_EQ(blue, 15);
  // Shown again while not viewed: the greyed line goes too.
  viewed->DisplayAsExtra();
  EXPECT_EQ(viewed->GetNbDebugGeometry(), 0);
  EXPECT_FALSE(f->IsValidObject(l2));
  // The head owns the chain and deletes it.
}

// Which relimitation ribbon comes first: nothing to compare gives 0 (empty
// lists, lists of different lengths); comparing asks each ribbon for its
// original nuplet: ribbons that exported nothing touch none and give 0; a
// null ribbon is refused with the ribbon internal error.
TEST(RibbonSmallestRelimitation, NothingToCompareAndUndefinedRibbons) {
  KROTopRib ribbon;
  KRORawCollint sides;
  KRORawCollPV ribs;
  EXPECT_EQ(ribbon.GetSmallestRlmRib(sides, ribs, 1), 0);
  sides.Append(1);
  EXPECT_EQ(ribbon.GetSmallestRlmRib(sides, ribs, 1), 0);
  KRORlmRib rlm(nullptr, 1);
  ribs.Append(&rlm);
  ribs.Append(&rlm);
  EXPECT_EQ(ribbon.GetSmallestRlmRib(sides, ribs, -1), 0);
  sides.Append(-1);
  EXPECT_EQ(ribbon.GetSmallestRlmRib(sides, ribs, 1), 0);
  ribs[1] = nullptr;
  EXPECT_EQ(ribbon_test::Raised([&] { ribbon.GetSmallestRlmRib(sides, ribs, 1); }), 23);
}

// Faces on blend surfaces (two supports with signed values), on an offset
// surface (its base), and on plain surfaces.
class RibbonCommonSurface : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  void SetUp() override {
    WithFactory::SetUp();
    body = f->CreateBody();
    z0 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    x0 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
    y0 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
  }
  // A face on a flat strip standing in for a blend between the supports.
  KROFace* OnBlend(KROSurface* a, double va, KROSurface* b, double vb) {
    const KROKnotVector ku = KROKnotVector::Uniform(1, 1, 0.0, 10.0), kv = KROKnotVector::Uniform(1, 1, 0.0, 1.0);
    const std::vector<KROMathPoint> poles = {KROMathPoint(0, 2, 0), KROMathPoint(0, 0, 2), KROMathPoint(10, 2, 0),
                                             KROMathPoint(10, 0, 2)};
    return On(f->CreateFilletSurface(ku, kv, poles, nullptr, a, va, b, vb, 0));
  }
  KROFace* On(KROSurface* s) {
    KROFace* face = body->CreateFace();
    face->SetSurface(s, 1);
    return face;
  }
  KROBody* body = nullptr;
  KROSurface *z0 = nullptr, *x0 = nullptr, *y0 = nullptr;
};

// Two blends sharing one support with equal values share it, in both
// orders; sharing both, or one with values that differ, they share
// nothing. A face on an offset of a support shares that support. Two plain
// faces, and a plain face without edges beside a blend, share nothing,
// with or without the deep search.
TEST_F(RibbonCommonSurface, SupportsSharedByBlendsAndBases) {
  KROFace* onZX = OnBlend(z0, 5, x0, 5);
  KROFace* onZY = OnBlend(z0, 5, y0, -5);
  KROFace* onZXAgain = OnBlend(z0, 5, x0, 5);
  KROFace* onXY = OnBlend(x0, -5, y0, 5);
  KROFace* onOffset = On(f->CreateOffsetSurface(z0, 2.0));
  // A draft surface over z = 0 (its basis) stands on that basis.
  KROFace* onDraft = On(KROCreateDraftSurface(f, z0, 1.0, -10.0, 10.0, KROMathVector(0, 1, 0), 0.1, 1, 1));
  KROFace* plain = On(f->CreatePlane(KROMathPoint(0, 0, 7), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)));
  KROFace* plain2 = On(f->CreatePlane(KROMathPoint(0, 3, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1)));
  struct Case {
    const char* name;
    KROFace *a, *b;
    KROSurface* expected;
  };
  const std::vector<Case> cases = {
      {"one support, equal values", onZX, onZY, z0},
      {"both supports", onZX, onZXAgain, nullptr},
      {"one support, values differ", onZX, onXY, nullptr},
      {"offset of a support", onOffset, onZY, z0},
      {"draft surface over a support", onDraft, onZY, z0},
      {"two plain faces", plain, plain2, nullptr},
      {"plain face beside a blend", plain, onZX, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool deep : {false, true}) {
      EXPECT_EQ(GetCommonSurface(c.a, c.b, nullptr, nullptr, body, deep), c.expected) << deep;
      EXPECT_EQ(GetCommonSurface(c.b, c.a, nullptr, nullptr, body, deep), c.expected) << deep;
    }
  }
  EXPECT_EQ(ribbon_test::Raised([&] { GetCommonSurface(nullptr, onZX, nullptr, nullptr, body, false); }), 23);
}

// On the stadium prism, the plane y = -2 meets the right half cylinder
// tangentially along a vertical edge, where the cylinder bends by 0.5 and
// the plane not at all. Beside a blend on that cylinder, the plane borrows
// the cylinder as its support, valued +1 or -1 by the comparison of the
// two curvatures: of the blend values +1 and -1 exactly one matches, and a
// blend value 0 matches either. A blend on the top plane, which meets the
// plane y = -2 at a sharp edge, shares nothing with it.
TEST_F(RibbonCommonSurface, PlainFaceBorrowsTheSupportItIsTangentTo) {
  kro_test::Solid s = ribbon_test::StadiumPrism(f);
  enum { Top, Bottom, Front, Right, Back, Left };
  KROFace* front = s.faces[Front];
  KROSurface* cylinder = s.faces[Right]->GetSurface();
  int matched = 0;
  for (double v : {1.0, -1.0}) {
    KROSurface* found = GetCommonSurface(front, OnBlend(cylinder, v, x0, 5), nullptr, nullptr, s.body, false);
    EXPECT_TRUE(found == cylinder || found == nullptr) << v;
    matched += found == cylinder ? 1 : 0;
  }
  EXPECT_EQ(matched, 1);
  EXPECT_EQ(GetCommonSurface(front, OnBlend(cylinder, 0, x0, 5), nullptr, nullptr, s.body, false), cylinder);
  EXPECT_EQ(GetCommonSurface(OnBlend(cylinder, 0, x0, 5), front, nullptr, nullptr, s.body, false), cylinder);
  EXPECT_EQ(GetCommonSurface(front, OnBlend(s.faces[Top]->GetSurface(), 0, x0, 5), nullptr, nullptr, s.body, false),
            nullptr);
  // An initial face given is walked instead of the face: the plane y = 2
  // also touches the right cylinder, the top meets it at a sharp edge.
  EXPECT_EQ(GetCommonSurface(front, OnBlend(cylinder, 0, x0, 5), s.faces[Back], nullptr, s.body, false), cylinder);
  EXPECT_EQ(GetCommonSurface(front, OnBlend(cylinder, 0, x0, 5), s.faces[Top], nullptr, s.body, false), nullptr);
}

// A blend on the offset of z = 0 and x = 0 beside a blend on z = 0 and
// y = 0: nothing in common at the first level; the deep search goes down to
// the offset's base and finds z = 0.
TEST_F(RibbonCommonSurface, DeepSearchGoesDownToTheBase) {
  KROSurface* offset = f->CreateOffsetSurface(z0, 2.0);
  KROFace* onOffsetBlend = OnBlend(offset, 5, x0, 5);
  KROFace* onZY = OnBlend(z0, 5, y0, 5);
  EXPECT_EQ(GetCommonSurface(onOffsetBlend, onZY, nullptr, nullptr, body, false), nullptr);
  EXPECT_EQ(GetCommonSurface(onOffsetBlend, onZY, nullptr, nullptr, body, true), z0);
}

}  // namespace
