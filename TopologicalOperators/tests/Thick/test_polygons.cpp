// Polygons at vertex reps: around a thick point (one side per surface of
// the point, both ends at the point), around an input vertex (one side per
// face met turning around it, both ends at the vertex), their cuts by knife
// planes through a box corner, the reps that own them and the dumps that
// list them; the companion dump of the edge reps of a vertex rep on one
// surface rep.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLXOutput.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkEdgeRep.h"
#include "KROhkHomEdgGen.h"
#include "KROhkHomotp.h"
#include "KROhkPoint.h"
#include "KROhkPolygon.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::VertexPoint;

namespace {

KROBody* Cone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}

// A run whose homotopy stage made its initial reps (and, when asked, ran,
// then generated the edges).
struct PolygonRun : kro_fixtures::OffsetFacesRun {
  KROhkHomotp homotopy;
  PolygonRun(KROBody* (*make)(KROGeoFactory*), double d, bool run, bool edges = false)
      : OffsetFacesRun(make, d), homotopy(&driver, body->GetDomain(1), nullptr) {
    homotopy.Init();
    if (run) homotopy.Run();
    if (edges) KROhkHomEdgGen2Sur::GenerateAllCouples(&context);
  }
  std::vector<KROVertex*> Vertices() const {
    std::vector<KROVertex*> vertices;
    for (KROCell* c : kro_fixtures::CellsOf(body, 0)) vertices.push_back(static_cast<KROVertex*>(c));
    return vertices;
  }
};

std::string DumpText(const KROhkPolygon& polygon, int withCuts) {
  KROPLXOutput::std_out.BeginCapture();
  polygon.Dump(KROPLXOutput::std_out, withCuts);
  return KROPLXOutput::std_out.EndCapture();
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool HasAddress(const std::string& text) { return std::regex_search(text, std::regex("0x(?!00000000)")); }

// Around each thick point of the final reps: as many sides as the point
// has surfaces, the surfaces its own, both ends its parameter there, which
// the surface takes to the rep's barycentre (the offset corner).
TEST(PolygonAroundAThickPoint, SidesAreThePointOnItsSurfaces) {
  struct Case {
    KROBody* (*make)(KROGeoFactory*);
    double d;
    int reps;
  };
  for (const Case& c : {Case{kro_fixtures::Box, 2.0, 8}, Case{kro_fixtures::Cylinder, 1.0, 4}, Case{Cone, 1.0, 3}}) {
    PolygonRun run(c.make, c.d, true);
    const std::vector<KROhkVertexRep*> finals = kro_fixtures::FinalVReps(run.context);
    EXPECT_EQ(static_cast<int>(finals.size()), c.reps);
    for (KROhkVertexRep* v : finals) {
      const KROMathPoint centre = v->GetBarycenter(true);
      for (KROhkPoint* p = v->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) {
        KROhkPolygon polygon(&run.context, v, p);
        ASSERT_EQ(polygon.GetNbSurf(), p->GetNbSurfaces());
        EXPECT_GE(polygon.GetNbSurf(), 2);
        EXPECT_EQ(polygon.GetThkPoint(), p);
        for (int i = 0; i < polygon.GetNbSurf(); ++i) {
          EXPECT_EQ(polygon.GetSurface(i), p->GetSurface(i));
          EXPECT_TRUE(polygon.GetSideParam(i, 0) == p->GetSurParam(i));
          EXPECT_TRUE(polygon.GetSideParam(i, 1) == p->GetSurParam(i));
          EXPECT_LT(polygon.GetSurface(i)->EvalPoint(polygon.GetSideParam(i, 0)).DistanceTo(centre), 1e-6);
        }
        EXPECT_EQ(polygon.GetCutsSize(), 0);
      }
    }
  }
}

// Around an input vertex: one side per face at the vertex (box corner 3;
// the split cylinder's rim vertex: the cap and both lateral halves, 3; the
// cone's apex: both lateral halves, 2, the apex a pole of each), the
// halves of the cylinder and of the cone on one surface, and both ends of
// every side at the vertex.
TEST(PolygonAroundAnInputVertex, OneSidePerFaceAtTheVertex) {
  struct Case {
    KROBody* (*make)(KROGeoFactory*);
    KROMathPoint vertex;
    int sides;
    int surfaces;
  };
  const Case cases[] = {{kro_fixtures::Box, {10, 20, 30}, 3, 3}, {kro_fixtures::Box, {0, 0, 0}, 3, 3},
                        {kro_fixtures::Cylinder, {5, 0, 10}, 3, 2}, {kro_fixtures::Cylinder, {-5, 0, 0}, 3, 2},
                        {Cone, {0, 0, 10}, 2, 1}};
  for (const Case& c : cases) {
    PolygonRun run(c.make, 1.0, false);
    KROhkVertexRep* rep = nullptr;
    for (KROVertex* v : run.Vertices())
      if (VertexPoint(v).DistanceTo(c.vertex) < 1e-9) rep = KROhkVertexRep::GetInitVRep(&run.context, v);
    ASSERT_NE(rep, nullptr);
    KROhkPolygon polygon(&run.context, rep, nullptr);
    EXPECT_EQ(polygon.GetThkPoint(), nullptr);
    ASSERT_EQ(polygon.GetNbSurf(), c.sides) << c.vertex.GetX() << " " << c.vertex.GetZ();
    std::set<KROSurface*> surfaces;
    for (int i = 0; i < polygon.GetNbSurf(); ++i) {
      surfaces.insert(polygon.GetSurface(i));
      for (int end = 0; end < 2; ++end)
        EXPECT_LT(polygon.GetSurface(i)->EvalPoint(polygon.GetSideParam(i, end)).DistanceTo(c.vertex), 1e-9)
            << i << " " << end;
    }
    EXPECT_EQ(static_cast<int>(surfaces.size()), c.surfaces);
    const std::string dump = DumpText(polygon, 1);
    EXPECT_NE(dump.find("_Tpt = (sommet initial) VRep#" + std::to_string(rep->GetNumber()) +
                        " _NbSurf = " + std::to_string(c.sides) + " _CutsSize = 0"),
              std::string::npos)
        << dump;
    EXPECT_EQ(Occurrences(dump, "   cote "), c.sides) << dump;
  }
  // A rep without vertex has no input vertex to turn around.
  PolygonRun run(kro_fixtures::Box, 1.0, false);
  KROhkVertexRep* bare = new KROhkVertexRep(&run.context, nullptr, 1);
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { KROhkPolygon p(&run.context, bare, nullptr); }).key, "TopOpIntShell");
  EXPECT_EQ(CatchError([&] { KROhkPolygon p(&run.context, nullptr, nullptr); }).key, "TopOpIntShell");
}

// The axis (0 x, 1 y, 2 z) of the plane's normal at the parameter.
int NormalAxis(KROSurface* s, const KROSurParam& p) {
  double n[3];
  KROMathVector(s->EvalNormal(p)).GetCoord(n);
  for (int axis = 0; axis < 3; ++axis)
    if (std::fabs(std::fabs(n[axis]) - 1.0) < 1e-9) return axis;
  return -1;
}

// Knife planes through the corner (10, 20, 30) of the box, cutting the
// polygon of the input vertex, whose sectors are the box's faces there
// (the octant x <= 10, y <= 20, z <= 30). The half-lines the knife leaves
// along, by hand: x + y + z = 60 leaves the octant at once (no cut);
// x + y - z = 0 enters the faces x = 10 and y = 20 (two vertex-by-face
// cuts); x - y = -10 follows the edge x = 10, y = 20 and enters the face
// z = 30 (one by edge, one by face); x + y = 30 follows that edge only; the
// plane z = 30 holds both edges of its face (two mixed cuts, one a side).
// Every cut's parameter on its knife is the corner, and a vertex-by-face
// cut's parameter on its side too. Cutting twice doubles the cuts and keeps
// their mean; a knife far away cuts nothing.
TEST(PolygonCuts, KnifePlanesThroughABoxCorner) {
  PolygonRun run(kro_fixtures::Box, 1.0, false);
  const KROMathPoint corner(10, 20, 30);
  KROhkVertexRep* rep = nullptr;
  for (KROVertex* v : run.Vertices())
    if (VertexPoint(v).DistanceTo(corner) < 1e-9) rep = KROhkVertexRep::GetInitVRep(&run.context, v);
  ASSERT_NE(rep, nullptr);
  KROGeoFactory* f = run.f;
  struct Case {
    KROMathVector normal;
    int vbf, vbe, mixed;
    std::set<int> vbfAxes;  // the normal axes of the faces entered
  };
  const Case cases[] = {{KROMathVector(1, 1, 1), 0, 0, 0, {}},
                        {KROMathVector(1, 1, -1), 2, 0, 0, {0, 1}},
                        {KROMathVector(1, -1, 0), 1, 1, 0, {2}},
                        {KROMathVector(1, 1, 0), 0, 1, 0, {}},
                        {KROMathVector(0, 0, 1), 0, 0, 2, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.normal.GetX() << " " << c.normal.GetY() << " " << c.normal.GetZ());
    KROSurface* knife = f->CreatePlane(corner, c.normal);
    KROhkPolygon polygon(&run.context, rep, nullptr);
    ASSERT_EQ(polygon.GetNbSurf(), 3);
    EXPECT_EQ(polygon.IntersectSurface(knife, nullptr), c.vbf + c.vbe + c.mixed > 0 ? 1 : 0);
    ASSERT_EQ(polygon.GetCutsSize(), c.vbf + c.vbe + c.mixed);
    int vbf = 0, vbe = 0, mixed = 0;
    std::set<int> axes;
    for (int k = 0; k < polygon.GetCutsSize(); ++k) {
      const KROhkPolygon::Cut& cut = polygon.GetCut(k);
      EXPECT_EQ(cut.vertexSolution, 0);
      EXPECT_EQ(cut.knife, knife);
      EXPECT_LT(knife->EvalPoint(cut.onKnife).DistanceTo(corner), 1e-9);
      if (cut.vbfSide >= 0) {
        ++vbf;
        KROSurface* side = polygon.GetSurface(cut.vbfSide);
        EXPECT_LT(side->EvalPoint(cut.onSide).DistanceTo(corner), 1e-9);
        axes.insert(NormalAxis(side, cut.onSide));
      } else if (cut.vbeIndex >= 0) {
        ++vbe;
        // The edge at the start of side i, shared with side i - 1: the
        // edge x = 10, y = 20, between the faces normal to x and to y.
        const int i = cut.vbeIndex, prev = (i + 2) % 3;
        const std::set<int> pair = {NormalAxis(polygon.GetSurface(i), polygon.GetSideParam(i, 0)),
                                    NormalAxis(polygon.GetSurface(prev), polygon.GetSideParam(prev, 0))};
        EXPECT_EQ(pair, (std::set<int>{0, 1}));
      } else {
        ++mixed;
        EXPECT_GE(cut.mixedIndex, 0);
      }
    }
    EXPECT_EQ(vbf, c.vbf);
    EXPECT_EQ(vbe, c.vbe);
    EXPECT_EQ(mixed, c.mixed);
    EXPECT_EQ(axes, c.vbfAxes);
    int32_t count = -1;
    KROSurParam mean;
    // The answer read first: the call fills count.
    const int answered = polygon.GetMeanCutParam(knife, count, mean);
    EXPECT_EQ(answered, count > 0 ? 1 : 0);
    EXPECT_EQ(count, polygon.GetCutsSize());
    EXPECT_EQ(mean.GetReference(), knife);
    if (count == 0) continue;
    EXPECT_LT(knife->EvalPoint(mean).DistanceTo(corner), 1e-9);
    EXPECT_EQ(polygon.IntersectSurface(knife, nullptr), 1);
    KROSurParam again;
    EXPECT_EQ(polygon.GetMeanCutParam(knife, count, again), 1);
    EXPECT_EQ(count, 2 * (c.vbf + c.vbe + c.mixed));
    EXPECT_TRUE(again.IsEqual(mean, 1e-12));
    const std::string dump = DumpText(polygon, 1);
    EXPECT_EQ(Occurrences(dump, "   {Knife "), count) << dump;
    EXPECT_EQ(Occurrences(dump, " = VBF (surface#"), 2 * c.vbf) << dump;
    EXPECT_EQ(Occurrences(dump, " = VBE (surface#"), 2 * c.vbe) << dump;
    EXPECT_EQ(Occurrences(dump, " = Mixed (surparam#"), 2 * c.mixed) << dump;
    EXPECT_EQ(Occurrences(DumpText(polygon, 0), "{Knife"), 0);
    EXPECT_FALSE(HasAddress(dump)) << dump;
  }

  KROSurface* far = f->CreatePlane(KROMathPoint(0, 0, 40), KROMathVector(0, 0, 1));
  KROhkPolygon polygon(&run.context, rep, nullptr);
  EXPECT_EQ(polygon.IntersectSurface(far, nullptr), 0);
  EXPECT_EQ(polygon.GetCutsSize(), 0);
  int32_t count = -1;
  KROSurParam mean;
  EXPECT_EQ(polygon.GetMeanCutParam(far, count, mean), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(mean.GetU(), 0.0);
  EXPECT_EQ(mean.GetV(), 0.0);
  EXPECT_EQ(mean.GetReference(), far);
  polygon.Clean();
  EXPECT_EQ(polygon.GetNbSurf(), 0);
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { polygon.IntersectSurface(far, nullptr); }).key, "TopOpIntShell");
}

// A vertex rep owns the polygons recorded on it, one per thick point (a
// second one replaces and deletes the first), and its dump lists them.
TEST(VertexRepPolygons, OnePerThickPointListedInTheDump) {
  PolygonRun run(kro_fixtures::Box, 2.0, true);
  KROhkVertexRep* final = kro_fixtures::FinalVReps(run.context).front();
  KROhkPoint* p = final->GetFirstThkPoint();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(final->GetPolygon(p), nullptr);
  final->AppendPolygon(p, new KROhkPolygon(&run.context, final, p));
  KROhkPolygon* second = new KROhkPolygon(&run.context, final, p);
  final->AppendPolygon(p, second);
  final->AppendPolygon(p, second);
  EXPECT_EQ(final->GetNbPolygons(), 1);
  EXPECT_EQ(final->GetPolygon(p), second);
  const std::string dump = kro_fixtures::DumpOf(*final);
  EXPECT_NE(dump.find("    1 polygone(s)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("KROhkPolygon : _Tpt = Tp#" + std::to_string(p->GetNumber()) + " VRep#" +
                      std::to_string(final->GetNumber()) + " _NbSurf = 3 _CutsSize = 0"),
            std::string::npos)
      << dump;
  EXPECT_EQ(Occurrences(dump, "   cote "), 3) << dump;
  EXPECT_FALSE(HasAddress(dump)) << dump;

  // The initial rep keeps the polygon of its input vertex under no point.
  KROhkVertexRep* initial = final->GetAncestor();
  ASSERT_NE(initial, nullptr);
  initial->AppendPolygon(nullptr, new KROhkPolygon(&run.context, initial, nullptr));
  EXPECT_NE(initial->GetPolygon(nullptr), nullptr);
  EXPECT_EQ(initial->GetPolygon(p), nullptr);
  EXPECT_NE(kro_fixtures::DumpOf(*initial).find("_Tpt = (sommet initial)"), std::string::npos);
  // Clearing the initial rep's thick points takes their polygons along.
  initial->ClearThkPoints();
  EXPECT_EQ(initial->GetNbPolygons(), 0);
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { final->AppendPolygon(p, nullptr); }).key, "TopOpIntShell");
  EXPECT_EQ(final->GetPolygon(p), second);
}

// The edge reps of a final corner rep on one surface rep: on the offset of
// the face z = 30, the two edge reps along its edges at a top corner (none
// at a bottom corner), as the rep's own edge table tells; each dumped once.
TEST(VertexRepDump, EdgeRepsOnOneSurfaceRep) {
  PolygonRun run(kro_fixtures::Box, 2.0, true, true);
  KROhkSurfRep* top =
      KROhkSurfRep::Find(&run.context, KROhkUtilOffset::GetFaceOffsetSurface(&run.context, run.FaceAt(2, 30.0)));
  ASSERT_NE(top, nullptr);
  int corners = 0;
  for (KROhkVertexRep* v : kro_fixtures::FinalVReps(run.context)) {
    std::set<int> expected;
    for (int i = 0; i < top->GetNbEReps(); ++i) {
      const KROhkEdgeRep* e = top->GetERep(i);
      if (e->GetEndVRep(0) == v || e->GetEndVRep(1) == v) expected.insert(e->GetNumber());
    }
    const bool upper = v->GetBarycenter(true).GetZ() > 31.0;
    EXPECT_EQ(expected.size(), upper ? 2u : 0u);
    KROPLXOutput::std_out.BeginCapture();
    v->DumpERepsOnSRep(KROPLXOutput::std_out, top, 0);
    const std::string dump = KROPLXOutput::std_out.EndCapture();
    EXPECT_EQ(dump.rfind("KROhkVertexRep::DumpERepsOnSRep : VRep#" + std::to_string(v->GetNumber()) + " sur SRep#" +
                             std::to_string(top->GetNumber()) + " : " + std::to_string(expected.size()) +
                             " ERep(s)\n",
                         0),
              0u)
        << dump;
    std::set<int> dumped;
    const std::regex header("(^|\n) ERep#([0-9]+):");
    int headers = 0;
    for (std::sregex_iterator it(dump.begin(), dump.end(), header), end; it != end; ++it, ++headers)
      dumped.insert(std::stoi((*it)[2]));
    EXPECT_EQ(headers, static_cast<int>(expected.size())) << dump;
    EXPECT_EQ(dumped, expected);
    EXPECT_FALSE(HasAddress(dump)) << dump;
    corners += upper ? 1 : 0;
  }
  EXPECT_EQ(corners, 4);
  CapturedStreams quiet;
  KROhkVertexRep* any = kro_fixtures::FinalVReps(run.context).front();
  EXPECT_EQ(CatchError([&] { any->DumpERepsOnSRep(KROPLXOutput::std_out, nullptr, 0); }).key, "TopOpIntShell");
}

}  // namespace
