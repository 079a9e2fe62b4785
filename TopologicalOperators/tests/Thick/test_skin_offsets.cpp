// Skins thickened as users call it: every face of a skin offset along the
// skin's orientation (or its border extrapolated alone), the result one
// skin shell per input skin, checked by the body checker, its journal by
// the journal checker, its area and place against the closed form (in
// place and turned 30 degrees about (1,2,3)/sqrt 14 and moved by
// (7,-4,2)); its border mapped onto the input's border. The input stays
// unchanged and the factory holds its former objects and the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <type_traits>
#include <memory>
#include <string>
#include <vector>

#include "KROAttributeStore.h"
#include "KROPSpline.h"
#include "KROVertex.h"
#include "KROMathPoint2D.h"
#include "KROKnotVector.h"
#include "KROCylinder.h"
#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPLXJournalList.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSkinExtrapol.h"
#include "KROSolidFixtures.h"
#include "KROhkPlanarSkin.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROThick.h"
#include "KROTopCheckJournal.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkFaceRep.h"
#include "KROhkShellRep.h"
#include "KROhkSkinRebuild.h"
#include "KROhkTestPoints.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

using kro_fixtures::PlanarSkin;

KROMathVector Turned(const KROMathVector& v) {
  const KROMathVector k = KROMathVector(1, 2, 3) * (1 / std::sqrt(14.0));
  const double a = KROPI / 6;
  return v * std::cos(a) + (k ^ v) * std::sin(a) + k * ((k * v) * (1 - std::cos(a)));
}
KROMathPoint Placed(const KROMathPoint& p) {
  const KROMathVector r = Turned(KROMathVector(p.GetX(), p.GetY(), p.GetZ())) + KROMathVector(7, -4, 2);
  return KROMathPoint(r.GetX(), r.GetY(), r.GetZ());
}
KROMathPoint InPlace(const KROMathPoint& p) { return p; }
using Place = KROMathPoint (*)(const KROMathPoint&);
// The frame of a placement: its origin and turned axes.
KROMathAxis FrameOf(Place place) {
  if (place == InPlace) return KROMathAxis();
  return KROMathAxis(Placed(KROMathPoint(0, 0, 0)), Turned(KROMathVector(1, 0, 0)), Turned(KROMathVector(0, 1, 0)),
                     Turned(KROMathVector(0, 0, 1)));
}

double AreaOf(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
  return mass->GetWetArea();
}

// A planar face in the body's new skin: the polygon of the corners
// (counter-clockwise about u ^ v) of the plane through o spanned by u, v.
void AddPolygonSkin(KROGeoFactory* f, KROBody* body, const std::vector<std::array<double, 2>>& corners,
                    const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v) {
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROPlane* plane = f->CreatePlane(o, u, v);
  KROFace* face = body->CreateFace();
  face->SetSurface(plane, 1);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  const size_t n = corners.size();
  std::vector<KROVertex*> vertices;
  for (size_t k = 0; k < n; ++k) vertices.push_back(kro_test::NewVertex(f, body));
  for (size_t k = 0; k < n; ++k) {
    const auto& a = corners[k];
    const auto& b = corners[(k + 1) % n];
    KROPLine* pl = f->CreatePLine(KROSurParam(a[0], a[1]), KROSurParam(b[0], b[1]), plane);
    KROEdge* e = body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), vertices[k], vertices[(k + 1) % n]);
    face->AddBoundingCell(e, 1, loop, pl);
  }
  loop->Done();
  shell->AddCell(face, 1);
}



// A plate bent along the y axis: A on z = 0 over [0, 10]^2 (normal +z), B
// from the fold at the angle a to A over 10 (normal towards A): both
// normals point into the wedge between them.
template <int Degrees>
KROBody* BentPlate(KROGeoFactory* f) {
  const double a = Degrees * KROPI / 180, c = 10 * std::cos(a), s = 10 * std::sin(a);
  return PlanarSkin(f, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {c, 0, s}, {c, 10, s}},
                    {{0, 1, 2, 3}, {0, 3, 5, 4}});
}
// Offset by d into its wedge, each face loses d cot(a/2) at the fold; out
// of it, the faces meet beyond the fold, each d cot(a/2) longer.
template <int Degrees>
double BentArea(double d) {
  return 20 * (10 - d / std::tan(Degrees * KROPI / 360));
}

KROBody* SquareAt(KROGeoFactory* f, Place place) {
  const KROMathAxis a = FrameOf(place);
  return kro_test::BuildRectangleSkin(f, 0, 0, 10, 10, a.GetOrigin(), KROMathVector(a.GetFirstDirection()),
                                      KROMathVector(a.GetSecondDirection()))
      .body;
}
KROBody* Square(KROGeoFactory* f) { return SquareAt(f, InPlace); }
KROBody* TurnedSquare(KROGeoFactory* f) { return SquareAt(f, Placed); }
// Two squares 30 apart in one body, a skin each.
KROBody* TwoSquares(KROGeoFactory* f) {
  KROBody* body = f->CreateBody();
  for (double x : {0.0, 30.0})
    AddPolygonSkin(f, body, {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}, KROMathPoint(x, 0, 0),
                   KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  body->Completed(1, "KROTestTwoSquares");
  return body;
}
// The square [0,10]^2 of z = 0 with a round hole of radius 2 about (5, 5).
KROBody* HoledSquare(KROGeoFactory* f) { return kro_test::BuildHoledSquare(f, 10, 5, 5, 2).body; }
KROBody* CylinderAt(KROGeoFactory* f, Place place) {
  return kro_fixtures::MakeSurfaceSkin(f, f->CreateCylinder(FrameOf(place), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI));
}
KROBody* Cylinder(KROGeoFactory* f) { return CylinderAt(f, InPlace); }
// One face closing on its seam.
KROBody* SeamCylinder(KROGeoFactory* f) { return kro_test::BuildCylinderSkin(f, 5.0, 10.0).body; }
KROBody* TurnedCylinder(KROGeoFactory* f) { return CylinderAt(f, Placed); }
// The sphere R = 10 above z = 6 (latitudes asin 0.6 to the pole).
KROBody* CapAt(KROGeoFactory* f, Place place) {
  return kro_fixtures::MakeSurfaceSkin(
      f, f->CreateSphere(FrameOf(place), 10.0, 0.0, 2.0 * KROPI, std::asin(0.6), KROPI / 2));
}
KROBody* Cap(KROGeoFactory* f) { return CapAt(f, InPlace); }
KROBody* TurnedCap(KROGeoFactory* f) { return CapAt(f, Placed); }
// The skin swept along z over [0, 10] by the cubic Bezier (0,0) (4,0)
// (8,2) (10,6) of (x, y): normal (y', -x', 0).
KROBody* BezierAt(KROGeoFactory* f, Place place) {
  const double c[4][2] = {{0, 0}, {4, 0}, {8, 2}, {10, 6}};
  std::vector<KROMathPoint> poles;
  for (const auto& p : c)
    for (double z : {0.0, 10.0}) poles.push_back(place(KROMathPoint(p[0], p[1], z)));
  return kro_fixtures::MakeSurfaceSkin(f, f->CreateBezierSurface(4, 2, poles));
}
KROBody* Bezier(KROGeoFactory* f) { return BezierAt(f, InPlace); }
KROBody* TurnedBezier(KROGeoFactory* f) { return BezierAt(f, Placed); }

struct SkinCase {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  double d;
  double area;
  double tolerance;                // relative
  std::vector<int32_t> cycles;     // cells per border cycle
  std::vector<int32_t> components;  // border cycles per shell
};

// What every good run answers: the result whole and of the expected area,
// its journal accepted, its border mapped one to one (each input cell one
// image, each cycle as many cells as expected), the input unchanged and
// the factory given back once the result goes.
class SkinOffset : public ::testing::TestWithParam<SkinCase> {};

TEST_P(SkinOffset, AreaBorderAndJournal) {
  const SkinCase& c = GetParam();
  FactoryScope f;
  KROBody* input = c.make(f);
  ASSERT_NE(input, nullptr);
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  const double inputArea = AreaOf(input);
  const kro_fixtures::TopologyCounts inputCounts = kro_fixtures::CountTopology(input);
  std::vector<int> attributes;
  for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) attributes.push_back(cell->GetAttributeStore()->GetCount());
  KROPLXJournalList journal;
  KROBody* result = nullptr;
  std::vector<int32_t> components, cycles, first, last;
  std::vector<KROCell*> initial, images;
  {
    KROThick thick(input, &journal);
    EXPECT_EQ(thick.GetBodyDimension(), 2);
    thick.SetDefaultOffsetValue(c.d);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
    quiet.End();
    ASSERT_EQ(e.number, -1) << e.key << quiet.out.substr(0, 3000) << quiet.err.substr(0, 2000);
    result = thick.GetResult();
    ASSERT_NE(result, nullptr);
    GetSkinBorderMapping(&thick, components, cycles, initial, images, first, last);
    // The run related with itself: one to one, order 1, its own images.
    std::vector<int32_t> mc, my, mf, ml;
    std::vector<KROCell*> i1, i2;
    int16_t order = 0;
    MergeMappings(&thick, &thick, mc, my, i1, i2, mf, ml, order);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(i1, images);
    EXPECT_EQ(i2, images);
    EXPECT_EQ(my, cycles);
    MergeMappings(&thick, nullptr, mc, my, i1, i2, mf, ml, order);
    EXPECT_EQ(order, 0);
    EXPECT_TRUE(mc.empty() && i1.empty());
  }
  {
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0);
  }
  EXPECT_EQ(kro_fixtures::CountTopology(result).shells, static_cast<int>(c.components.size()));
  EXPECT_NEAR(AreaOf(result), c.area, c.tolerance * c.area);
  EXPECT_EQ(components, c.components);
  EXPECT_EQ(cycles, c.cycles);
  ASSERT_EQ(first.size(), initial.size());
  for (size_t i = 0; i < initial.size(); ++i) {
    EXPECT_EQ(first[i], last[i]) << i;
    ASSERT_GE(first[i], 1);
    ASSERT_LE(first[i], static_cast<int32_t>(images.size()));
    // A vertex has a vertex for image, an edge an edge, of the result.
    KROCell* image = images[static_cast<size_t>(first[i] - 1)];
    EXPECT_EQ(image->GetDimension(), initial[i]->GetDimension()) << i;
    EXPECT_TRUE(result->HoldsCell(image)) << i;
    EXPECT_TRUE(input->HoldsCell(initial[i])) << i;
  }
  EXPECT_EQ(images.size(), initial.size());
  KROTopCheckJournal check(&journal, result, input, 0);
  const kro_fixtures::CaughtError e = CatchError([&] { check.Check(); });
  EXPECT_FALSE(e.raised) << e.key << " " << e.number;
  // The input as it was, without the run's attributes.
  EXPECT_NEAR(AreaOf(input), inputArea, 1e-9 * inputArea);
  const kro_fixtures::TopologyCounts after = kro_fixtures::CountTopology(input);
  EXPECT_EQ(after.faces, inputCounts.faces);
  EXPECT_EQ(after.edges, inputCounts.edges);
  EXPECT_EQ(after.vertices, inputCounts.vertices);
  std::vector<int> left;
  for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) left.push_back(cell->GetAttributeStore()->GetCount());
  EXPECT_EQ(left, attributes);
  static_cast<KROGeoFactory*>(f)->Remove(result, 0);
  KROGeometryVector without;
  f.Get()->GetObjects(without);
  EXPECT_EQ(without, before);
}

// The offset of a plane keeps its area; the open cylinder r = 5, h = 10
// has 2 pi (5 + d) 10 (as two faces meeting on the cylinder's closing
// lines, or one face closing on its seam); the cap of R = 10 above z = 6
// (height 4) has 2 pi (10 + d)(4 (10 + d) / 10); the Bezier skin L (10) +
// d (10) times the turn atan2(4, 2) of its curve. Borders: a square's one
// cycle of four vertices and four edges, a hole's cycle of two and two, a
// bent plate's six and six, the cylinder's two rims of two halves each,
// the cap's rim of two halves.
const double kTurn = std::atan2(4.0, 2.0);
const double kBezierLength = 12.2903903;
INSTANTIATE_TEST_SUITE_P(
    Skins, SkinOffset,
    ::testing::Values(SkinCase{"SquareUp", Square, 3, 100, 1e-6, {8}, {1}},
                      SkinCase{"SquareDown", Square, -3, 100, 1e-6, {8}, {1}},
                      SkinCase{"TurnedSquare", TurnedSquare, 3, 100, 1e-6, {8}, {1}},
                      SkinCase{"TwoSquares", TwoSquares, 2, 200, 1e-6, {8, 8}, {1, 1}},
                      SkinCase{"HoledSquare", HoledSquare, 1.5, 100 - 4 * KROPI, 1e-6, {4, 8}, {2}},
                      SkinCase{"BentInward", BentPlate<90>, 1, BentArea<90>(1), 1e-6, {12}, {1}},
                      SkinCase{"BentOutward", BentPlate<90>, -1, BentArea<90>(-1), 1e-6, {12}, {1}},
                      SkinCase{"Bent120Inward", BentPlate<120>, 1, BentArea<120>(1), 1e-6, {12}, {1}},
                      SkinCase{"Bent120Outward", BentPlate<120>, -1.5, BentArea<120>(-1.5), 1e-6, {12}, {1}},
                      SkinCase{"Bent60Outward", BentPlate<60>, -1, BentArea<60>(-1), 1e-6, {12}, {1}},
                      SkinCase{"CylinderOut", Cylinder, 1, 120 * KROPI, 1e-6, {4, 4}, {2}},
                      SkinCase{"CylinderIn", Cylinder, -1, 80 * KROPI, 1e-6, {4, 4}, {2}},
                      SkinCase{"SeamCylinderOut", SeamCylinder, 1, 120 * KROPI, 1e-6, {4, 4}, {2}},
                      SkinCase{"SeamCylinderIn", SeamCylinder, -1, 80 * KROPI, 1e-6, {4, 4}, {2}},
                      SkinCase{"TurnedCylinderOut", TurnedCylinder, 1, 120 * KROPI, 1e-6, {4, 4}, {2}},
                      SkinCase{"CapOut", Cap, 1, 96.8 * KROPI, 1e-6, {4}, {1}},
                      SkinCase{"CapIn", Cap, -1, 64.8 * KROPI, 1e-6, {4}, {1}},
                      SkinCase{"TurnedCapIn", TurnedCap, -1, 64.8 * KROPI, 1e-6, {4}, {1}},
                      SkinCase{"BezierOut", Bezier, 1, 10 * (kBezierLength + kTurn), 1e-4, {8}, {1}},
                      SkinCase{"BezierIn", Bezier, -1, 10 * (kBezierLength - kTurn), 1e-4, {8}, {1}},
                      SkinCase{"TurnedBezierOut", TurnedBezier, 1, 10 * (kBezierLength + kTurn), 1e-4, {8}, {1}}),
    [](const ::testing::TestParamInfo<SkinCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The border edge of the body between the two points.
KROEdge* EdgeBetween(KROBody* body, const KROMathPoint& a, const KROMathPoint& b) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
    KROVertex *s = nullptr, *e = nullptr;
    static_cast<KROEdge*>(c)->GetVertices(&s, &e);
    const KROMathPoint p = kro_fixtures::VertexPoint(s), q = kro_fixtures::VertexPoint(e);
    if ((p.DistanceTo(a) < 1e-9 && q.DistanceTo(b) < 1e-9) || (p.DistanceTo(b) < 1e-9 && q.DistanceTo(a) < 1e-9))
      return static_cast<KROEdge*>(c);
  }
  return nullptr;
}

// Every vertex of the body: its height along the placement's normal.
std::vector<double> Heights(KROBody* body, Place place) {
  const KROMathAxis frame = FrameOf(place);
  const KROMathVector n(frame.GetThirdDirection());
  std::vector<double> out;
  for (KROCell* v : kro_fixtures::CellsOf(body, 0))
    out.push_back((kro_fixtures::VertexPoint(v) - frame.GetOrigin()) * n);
  return out;
}

struct ExtrapolationCase {
  const char* name;
  Place place;
  double offset;     // 0: the skin extrapolation alone
  double area;
};

// The square [0,10]^2 with its edge y = 10 extrapolated by 2: 10 x 12,
// offset by 3 (on z = 3) or alone (on z = 0, through the skin
// extrapolation), in place and turned. Its border keeps one cycle of
// eight cells, one image each.
class SquareExtrapolation : public ::testing::TestWithParam<ExtrapolationCase> {};
TEST_P(SquareExtrapolation, EdgeCarriedBeyondTheBorder) {
  const ExtrapolationCase& c = GetParam();
  FactoryScope f;
  KROBody* input = SquareAt(f, c.place);
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  KROEdge* top = EdgeBetween(input, c.place(KROMathPoint(0, 10, 0)), c.place(KROMathPoint(10, 10, 0)));
  ASSERT_NE(top, nullptr);
  KROPLXJournalList journal;
  KROBody* result = nullptr;
  std::vector<int32_t> components, cycles, first, last;
  std::vector<KROCell*> initial, images;
  {
    std::unique_ptr<KROThick> thick;
    std::unique_ptr<KROSkinExtrapol> alone;
    if (c.offset != 0) {
      thick = std::make_unique<KROThick>(input, &journal);
      thick->SetDefaultOffsetValue(c.offset);
      thick->Append(top, 2.0);
    } else {
      alone = std::make_unique<KROSkinExtrapol>(input, &journal);
      alone->SetPropagationMode(2);  // changes nothing
      alone->Append(top, 2.0);
    }
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick ? thick->Run() : alone->Run(); });
    quiet.End();
    ASSERT_EQ(e.number, -1) << e.key << quiet.out.substr(0, 3000) << quiet.err.substr(0, 2000);
    result = thick ? thick->GetResult() : alone->GetResult();
    ASSERT_NE(result, nullptr);
    if (alone) EXPECT_EQ(alone->GetJournal(), &journal);
    GetSkinBorderMapping(thick ? thick.get() : alone->GetThick(), components, cycles, initial, images, first, last);
  }
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
  EXPECT_NEAR(AreaOf(result), c.area, 1e-6 * c.area);
  for (double h : Heights(result, c.place)) EXPECT_NEAR(h, c.offset, 1e-6);
  EXPECT_EQ(cycles, std::vector<int32_t>{8});
  EXPECT_EQ(images.size(), initial.size());
  KROTopCheckJournal check(&journal, result, input, 0);
  const kro_fixtures::CaughtError e = CatchError([&] { check.Check(); });
  EXPECT_FALSE(e.raised) << e.key << " " << e.number;
  static_cast<KROGeoFactory*>(f)->Remove(result, 0);
  KROGeometryVector without;
  f.Get()->GetObjects(without);
  if (c.offset != 0) {
    EXPECT_EQ(without, before);
    return;
  }
  // Alone, the result's edges lie on the input's own plane: their curves
  // stay while the plane does, and go with the input (nothing of the run
  // is left behind).
  static_cast<KROGeoFactory*>(f)->Remove(input, 0);
  KROGeometryVector none;
  f.Get()->GetObjects(none);
  EXPECT_TRUE(none.empty()) << none.size();
}
INSTANTIATE_TEST_SUITE_P(Squares, SquareExtrapolation,
                         ::testing::Values(ExtrapolationCase{"OffsetBy3", InPlace, 3, 120},
                                           ExtrapolationCase{"TurnedOffsetBy3", Placed, 3, 120},
                                           ExtrapolationCase{"Alone", InPlace, 0, 120},
                                           ExtrapolationCase{"TurnedAlone", Placed, 0, 120}),
                         [](const ::testing::TestParamInfo<ExtrapolationCase>& i) { return std::string(i.param.name); });

// The skin extrapolation owns its thickness operator: it cannot be copied
// or assigned (a copy would delete the operator twice).
static_assert(!std::is_copy_constructible<KROSkinExtrapol>::value, "the skin extrapolation is not copied");
static_assert(!std::is_copy_assignable<KROSkinExtrapol>::value, "the skin extrapolation is not assigned");

}  // namespace

namespace {

// The open cylinder r = 5, h = 10 as two faces (u from 0 to pi r and from
// pi r to 2 pi r) whose inner edge at u = pi r is laid on both faces by a
// spline pcurve (a cubic straight in the parameters) rather than a line;
// the edge at u = 0 by lines on both closing borders.
KROBody* SplineSeamCylinder(KROGeoFactory* f) {
  const double r = 5, h = 10, pr = KROPI * r, tr = 2 * KROPI * r;
  KROBody* body = f->CreateBody();
  KROShell* shell = body->CreateShell(3);
  body->AddDomain(shell);
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), r, 0.0, h, 0.0, 2.0 * KROPI);
  KROFace* faces[2];
  KROLoop* loops[2];
  for (int k = 0; k < 2; ++k) {
    faces[k] = body->CreateFace();
    faces[k]->SetSurface(cyl, 1);
    loops[k] = body->CreateLoop(1);
    faces[k]->AddDomain(loops[k]);
  }
  KROVertex* v[4];  // (0, 0) (pi r, 0) (0, h) (pi r, h)
  for (KROVertex*& x : v) x = kro_test::NewVertex(f, body);
  auto line = [&](double u0, double v0, double u1, double v1) {
    return static_cast<KROPCurve*>(f->CreatePLine(KROSurParam(u0, v0), KROSurParam(u1, v1), cyl));
  };
  KROPCurve* spline =
      f->CreatePSpline(cyl, KROKnotVector(3, 0, {0.0, 1.0}, {4, 4}),
                       {KROMathPoint2D(pr, 0), KROMathPoint2D(pr, h / 3), KROMathPoint2D(pr, 2 * h / 3), KROMathPoint2D(pr, h)});
  KROPCurve* left = line(0, 0, 0, h);
  KROPCurve* right = line(tr, 0, tr, h);
  struct EdgeOf {
    std::vector<KROCurve*> curves;
    int from, to;
  };
  const EdgeOf defs[6] = {{{line(0, 0, pr, 0)}, 0, 1},  {{line(pr, 0, tr, 0)}, 1, 0}, {{line(0, h, pr, h)}, 2, 3},
                          {{line(pr, h, tr, h)}, 3, 2}, {{left, right}, 0, 2},        {{spline}, 1, 3}};
  KROEdge* edges[6];
  kro_test::EdgeGeometry geometry[6];
  for (int e = 0; e < 6; ++e) {
    edges[e] = body->CreateEdge();
    geometry[e] = kro_test::MakeEdgeGeometry(f, defs[e].curves);
    kro_test::BindEdge(edges[e], geometry[e], v[defs[e].from], v[defs[e].to]);
  }
  // Counter-clockwise in the parameters: the first face E1, E6, E3 back,
  // E5 back on u = 0; the second E2, E5 on u = 2 pi r, E4 back, E6 back.
  struct Use {
    int face, edge;
    int16_t orientation;
    KROPCurve* pcurve;
  };
  const Use uses[8] = {{0, 0, 1, nullptr},  {0, 5, 1, spline},  {0, 2, -1, nullptr}, {0, 4, -1, left},
                       {1, 1, 1, nullptr},  {1, 4, 1, right},   {1, 3, -1, nullptr}, {1, 5, -1, spline}};
  for (const Use& u : uses) {
    KROPCurve* pc = u.pcurve ? u.pcurve : static_cast<KROPCurve*>(defs[u.edge].curves[0]);
    faces[u.face]->AddBoundingCell(edges[u.edge], u.orientation, loops[u.face], nullptr);
    edges[u.edge]->SetGeometryOnFace(faces[u.face], u.orientation, pc, geometry[u.edge].start,
                                     geometry[u.edge].end);
  }
  for (KROLoop* l : loops) l->Done();
  for (KROFace* face : faces) shell->AddCell(face, 1);
  body->Completed(1, "KROTestSplineSeamCylinder");
  return body;
}

// A skin whose inner edge between uses of one closed surface is no line
// of the surface's parameters (the cylinder above, by either sign): its
// offset is not built, and the run is refused (KROTopOpIntError 14, point
// 309) rather than answered with the offset surface closed across it.
// Nothing is left: no result, the input without the run's attributes, the
// factory as it was.
struct RefusedCase {
  const char* name;
  KROBody* (*make)(KROGeoFactory*);
  double d;
};
class SkinRefused : public ::testing::TestWithParam<RefusedCase> {};
TEST_P(SkinRefused, SeamOffsetNotBuilt) {
  const RefusedCase& c = GetParam();
  FactoryScope f;
  KROBody* input = c.make(f);
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  std::vector<int> attributes;
  for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) attributes.push_back(cell->GetAttributeStore()->GetCount());
  {
    KROThick thick(input);
    thick.SetDefaultOffsetValue(c.d);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
    quiet.End();
    EXPECT_EQ(e.number, 14) << e.key << quiet.out.substr(0, 2000);
    EXPECT_EQ(e.key, "TopOpIntNotImplemented");
    EXPECT_NE(quiet.out.find("BFTIER 309 "), std::string::npos);
    EXPECT_EQ(thick.GetResult(), nullptr);
  }
  std::vector<int> left;
  for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) left.push_back(cell->GetAttributeStore()->GetCount());
  EXPECT_EQ(left, attributes);
  KROGeometryVector now;
  f.Get()->GetObjects(now);
  EXPECT_EQ(now, before);
}
INSTANTIATE_TEST_SUITE_P(ClosedSurfaces, SkinRefused,
                         ::testing::Values(RefusedCase{"SplineSeamOut", SplineSeamCylinder, 1},
                                           RefusedCase{"SplineSeamIn", SplineSeamCylinder, -1}),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// The open cylinder r = 5, h = 10 as two faces meeting on its closing
// lines, each face at its own non-null offset (propagation off, so that
// the smooth lines between them keep both values): a smooth edge between
// two non-null offsets has no pocket border to join them, and the district
// of each of its vertices refuses it (KROTopOpIntError 13, point 12417),
// in place and turned, outwards on both sides or one side in and one out.
// Nothing is left: no result, an empty journal, the input of the same area
// without the run's attributes, the factory as it was.
struct TwoOffsetsCase {
  const char* name;
  Place place;
  double first, second;
};
class SkinTwoOffsets : public ::testing::TestWithParam<TwoOffsetsCase> {};
TEST_P(SkinTwoOffsets, RefusedLeavingNothing) {
  const TwoOffsetsCase& c = GetParam();
  FactoryScope f;
  KROBody* input = CylinderAt(f, c.place);
  const std::vector<KROFace*> faces = kro_fixtures::FacesOf(input);
  ASSERT_EQ(faces.size(), 2u);
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  const double area = AreaOf(input);
  std::vector<int> attributes;
  for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) attributes.push_back(cell->GetAttributeStore()->GetCount());
  KROPLXJournalList journal;
  {
    KROThick thick(input, &journal);
    thick.SetPropagationOff();
    thick.Append(faces[0], c.first);
    thick.Append(faces[1], c.second);
    CapturedStreams quiet;
    const kro_fixtures::CaughtError e = CatchError([&] { thick.Run(); });
    quiet.End();
    EXPECT_EQ(e.number, 13) << e.key << quiet.out.substr(0, 2000);
    EXPECT_EQ(e.key, "TopOpIntShell");
    EXPECT_NE(quiet.out.find("BFTIER 12417 "), std::string::npos) << quiet.out.substr(0, 2000);
    EXPECT_EQ(thick.GetResult(), nullptr);
  }
  EXPECT_EQ(journal.GetNbChildren(), 0);
  EXPECT_NEAR(AreaOf(input), area, 1e-9 * area);
  {
    KROBodyChecker checker(input);
    EXPECT_EQ(checker.Run(), 0);
  }
  std::vector<int> left;
  for (KROCell* cell : kro_fixtures::CellsOf(input, -1)) left.push_back(cell->GetAttributeStore()->GetCount());
  EXPECT_EQ(left, attributes);
  KROGeometryVector now;
  f.Get()->GetObjects(now);
  EXPECT_EQ(now, before);
}
INSTANTIATE_TEST_SUITE_P(Cylinders, SkinTwoOffsets,
                         ::testing::Values(TwoOffsetsCase{"OneAndTwo", InPlace, 1, 2},
                                           TwoOffsetsCase{"TurnedOneAndTwo", Placed, 1, 2},
                                           TwoOffsetsCase{"InAndOut", InPlace, 1, -1},
                                           TwoOffsetsCase{"TurnedTwoAndHalf", Placed, 2, 0.5}),
                         [](const ::testing::TestParamInfo<TwoOffsetsCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The skin rebuild on face reps made by hand on the square's run: none
// trusted enough (none at all, or one at level 1, guesses conflicting)
// makes no shell rep and leaves the caller's pointer as it was.
TEST(SkinRebuild, NothingTrustedMakesNoShell) {
  FactoryScope f;
  KROBody* body = Square(f);
  KROhkDbgPilot debug(1, 0);
  KROhkContext context(body, 1, &debug);
  KROSurface* plane = kro_fixtures::FacesOf(body)[0]->GetSurface();
  KROhkShellRep* const mark = reinterpret_cast<KROhkShellRep*>(&context);
  {
    KROhkSkinRebuild rebuild(&context);
    KROhkShellRep* shell = mark;
    EXPECT_EQ(rebuild.Run(shell), 0);
    EXPECT_EQ(shell, mark);
  }
  auto* low = new KROhkFaceRep(&context, plane, 0);
  low->SetTrustLevel(1);
  {
    KROhkSkinRebuild rebuild(&context);
    KROhkShellRep* shell = mark;
    EXPECT_EQ(rebuild.Run(shell), 0);
    EXPECT_EQ(shell, mark);
  }
}

}  // namespace
