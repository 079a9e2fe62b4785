// Tri-points: their poecs as the district gives them, pair sharpness,
// diagnostics, the sharp bi-point of two identical surfaces, the curve
// extension case; the district's bi-point builders; the axis normal of a
// sharp bi-point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KRONurbsCurve.h"
#include "KROPCurve.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KRORadialIterator.h"
#include "KROSharpTriPoint.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkDistrict.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUniSectorPoint.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

// A run whose faces have offsets by their boxes, with the district of a
// vertex at hand. An optional pilot text is read by the run's options.
struct TriRun {
  static std::string PilotPath() { return ::testing::TempDir() + "/kro_thick_tri_points_pilot.txt"; }
  static int16_t PilotFrom(const std::string& text) {
    if (text.empty()) return 1;
    std::ofstream(PilotPath()) << text;
    setenv("KROPLXDebugThickPilot", "on", 1);
    setenv("KROPLXDebugThickFile", PilotPath().c_str(), 1);
    return 1;
  }
  FactoryScope f;
  KROBody* body;
  KROhkDbgPilot debug;
  KROhkContext context;
  std::unique_ptr<KRORadialIterator> radial;
  const bool piloted;

  template <class Rule>
  TriRun(KROBody* (*make)(KROGeoFactory*), Rule rule, const std::string& pilot = "")
      : f(), body(make(f)), debug(PilotFrom(pilot), 0), context(body, 1, &debug), piloted(!pilot.empty()) {
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, rule);
  }
  ~TriRun() {
    if (piloted) std::remove(PilotPath().c_str());
  }
  KROFace* FaceAt(int axis, double value) const { return kro_fixtures::FaceInPlane(body, axis, value); }
  KROVertex* VertexAt(const KROMathPoint& p) const {
    for (KROCell* c : kro_fixtures::CellsOf(body, 0))
      if (kro_fixtures::VertexPoint(c).DistanceTo(p) < 1e-9) return static_cast<KROVertex*>(c);
    return nullptr;
  }
  std::unique_ptr<KROhkDistrict> DistrictAt(KROVertex* v) {
    radial.reset(new KRORadialIterator(v, body, KROhkInitEdgeRep::IsSmoothEdge, &context));
    int32_t number = 0;
    KRODomain* domain = radial->NextDomain(nullptr, number);
    return std::unique_ptr<KROhkDistrict>(new KROhkDistrict(&context, domain, radial.get(), number));
  }
  // The curve of the box's edge x = 10, y = 20.
  KROEdgeCurve* BoxEdgeAlongZ() const {
    for (KROCell* c : kro_fixtures::CellsOf(body, 1)) {
      KROMathBox b;
      static_cast<KROEdge*>(c)->GetBoundingBox(b);
      if (b.GetMin(0) > 9.9 && b.GetMin(1) > 19.9 && b.GetMax(2) - b.GetMin(2) > 29.0)
        return static_cast<KROEdge*>(c)->GetCurve();
    }
    return nullptr;
  }
  void Attach(KROSurface* s) {
    if (!KROOffSurAtt::Find(&context, s)) new KROOffSurAtt(&context, s);
  }
};

double Two(const KROMathBox&) { return 2.0; }
double Zero(const KROMathBox&) { return 0.0; }

using kro_fixtures::ImageOf;
using kro_fixtures::ParamOf;
using kro_fixtures::Signed;

// The tangent of a poec's edge curve at the poec.
KROMathVector TangentAt(KROPointOnEdgeCurve* poec) {
  KROEdgeCurve* curve = poec->GetEdgeCurve();
  KROCrvParam t;
  EXPECT_TRUE(poec->GetParamOnCurve(curve, t));
  return curve->EvalFirstDeriv(t).Normalized();
}

struct Visit {
  KROPointOnEdgeCurve* poec;
  int indexes[2];
  int16_t sides[2];
};

std::vector<Visit> Walk(const KROhkPoint* point) {
  std::vector<Visit> visits;
  int iterator = 0;
  Visit v;
  while ((v.poec = point->NextPoec(iterator, v.indexes, v.sides))) visits.push_back(v);
  return visits;
}

// The corner (10, 20, 30) of the box: three one-face sectors give one sharp
// tri-point and nothing else. Each surface's end poec starts the next
// surface: it lies on the edge between their faces (its tangent normal to
// both planes), and the walk meets each such poec twice with the same
// surfaces and sides, the faces' uses of the edge. A run without offset
// keeps the poecs on its copy.
TEST(TriPoints, BoxCornerPoecsPairTheSurfaces) {
  TriRun run(kro_fixtures::Box, Two);
  KROVertex* v = run.VertexAt(KROMathPoint(10, 20, 30));
  ASSERT_NE(v, nullptr);
  std::unique_ptr<KROhkDistrict> district = run.DistrictAt(v);
  KROhkVertexRep* rep = new KROhkVertexRep(&run.context, v, 0);
  EXPECT_EQ(KROhkUtilDistrict::SetCrvSurTriPts(&run.context, district.get(), rep), 0);
  EXPECT_EQ(KROhkUtilDistrict::SetCrvSurBiPts(&run.context, district.get(), rep), 0);
  EXPECT_EQ(KROhkUtilDistrict::SetSharpBiPts(&run.context, district.get(), rep), 0);
  ASSERT_EQ(KROhkUtilDistrict::SetSharpTriPts(&run.context, district.get(), rep), 1);
  KROhkPoint* point = rep->GetFirstThkPoint();
  ASSERT_NE(dynamic_cast<KROSharpTriPoint*>(point), nullptr);
  KROTriPoint* tri = KROTriPoint::Cast(point);
  ASSERT_NE(tri, nullptr);
  for (int i = 0; i < 3; ++i) {
    KROPointOnEdgeCurve* common = tri->GetCommonPoec(i);
    ASSERT_NE(common, nullptr) << i;
    EXPECT_EQ(common, tri->GetPoec(i, 1));
    EXPECT_EQ(common, tri->GetPoec((i + 1) % 3, 0));
    const KROMathVector t = TangentAt(common);
    for (int k : {i, (i + 1) % 3}) {
      const KROMathVector n(point->GetSurface(k)->EvalNormal(point->GetSurParam(k)));
      EXPECT_LT(std::fabs(n * t), 1e-12) << i << " " << k;
    }
  }
  EXPECT_NE(tri->GetCommonPoec(0), tri->GetCommonPoec(1));
  EXPECT_NE(tri->GetCommonPoec(1), tri->GetCommonPoec(2));
  const std::vector<Visit> visits = Walk(point);
  ASSERT_EQ(visits.size(), 6u);
  for (size_t k = 0; k < visits.size(); ++k) {
    const Visit& a = visits[k];
    // Slot (c, start) follows (c - 1, end) around the turn: slot 0 pairs
    // with slot 5, 1 with 2, 3 with 4.
    const Visit& b = visits[k == 0 ? 5 : (k == 5 ? 0 : (k % 2 ? k + 1 : k - 1))];
    EXPECT_EQ(a.poec, b.poec) << k;
    EXPECT_EQ((a.indexes[1] - a.indexes[0] + 3) % 3, 1) << k;
    EXPECT_EQ(a.indexes[0], b.indexes[0]) << k;
    EXPECT_EQ(a.indexes[1], b.indexes[1]) << k;
    EXPECT_EQ(a.sides[0], b.sides[0]) << k;
    EXPECT_EQ(a.sides[1], b.sides[1]) << k;
    EXPECT_NE(a.sides[0], 2) << k;
    EXPECT_NE(a.sides[1], 2) << k;
  }
  KROSurface* s[3];
  KROSurParam p[3];
  double target[3], done[3];
  point->GetRunInputs(3, s, p, target, done);
  const double zero[3] = {0.0, 0.0, 0.0};
  KROSharpTriPoint* still = new KROSharpTriPoint(&run.context, nullptr, nullptr, s, p, zero);
  still->SetPoec(0, std::vector<KROPointOnEdgeCurve*>{tri->GetPoec(0, 0), tri->GetPoec(0, 1)}.data(), nullptr);
  still->Run(1);
  ASSERT_NE(still->GetResult(), nullptr);
  EXPECT_EQ(still->GetResult()->GetStatus(), KROhkPoint::Final);
  EXPECT_EQ(KROTriPoint::Cast(still->GetResult())->GetPoec(0, 1), tri->GetPoec(0, 1));
  EXPECT_EQ(still->GetResult()->GetCommonPoec(0), nullptr);
  // A kind without poec slots refuses them; indexes outside 0..2 too.
  CapturedStreams quiet;
  KROPointOnEdgeCurve* none[2] = {nullptr, nullptr};
  for (const auto& e : {CatchError([&] { tri->SetPoec(3, none, nullptr); }),
                        CatchError([&] { tri->GetCommonPoec(-1); })})
    EXPECT_EQ(e.key, "TopOpIntShell");
}

// The rim vertex (5, 0, 0) of the cylinder, every face at 1: the halves
// make one sector, whose inner edge (the vertical line x = 5) carried along
// them meets the bottom cap. The curve/surface tri-point's first common
// poec is that edge's; the pair of the halves is smooth, the others not
// known.
TEST(TriPoints, CurveSurfacePointTakesTheInnerEdge) {
  TriRun run(kro_fixtures::Cylinder, [](const KROMathBox&) { return 1.0; });
  KROVertex* v = run.VertexAt(KROMathPoint(5, 0, 0));
  ASSERT_NE(v, nullptr);
  std::unique_ptr<KROhkDistrict> district = run.DistrictAt(v);
  KROhkVertexRep* rep = new KROhkVertexRep(&run.context, v, 0);
  EXPECT_EQ(KROhkUtilDistrict::SetSharpTriPts(&run.context, district.get(), rep), 0);
  ASSERT_EQ(KROhkUtilDistrict::SetCrvSurTriPts(&run.context, district.get(), rep), 1);
  KROhkPoint* point = rep->GetFirstThkPoint();
  ASSERT_NE(dynamic_cast<KROCrvSurTriPoint*>(point), nullptr);
  KROPointOnEdgeCurve* inner = point->GetCommonPoec(0);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetEdgeCurve(), static_cast<KROCrvSurTriPoint*>(point)->GetEdgeCurve());
  EXPECT_NEAR(std::fabs(TangentAt(inner).GetZ()), 1.0, 1e-12);
  int twice = 0;
  for (const Visit& visit : Walk(point)) twice += visit.poec == inner ? 1 : 0;
  EXPECT_EQ(twice, 2);
  struct Pair {
    int i, j, sharpness;
  };
  for (const Pair& c : {Pair{0, 1, -1}, Pair{1, 0, -1}, Pair{1, 2, 0}, Pair{2, 0, 0}, Pair{0, 0, 0}})
    EXPECT_EQ(point->GetPairSharpness(c.i, c.j), c.sharpness) << c.i << c.j;
}

// A sharp tri-point's pairs are sharp until told otherwise; a value set
// for a pair answers in both orders and leaves the others at 1; a pair that
// is not two distinct indexes of 0..2 is refused and answers 0.
TEST(TriPoints, PairSharpness) {
  TriRun run(kro_fixtures::Box, Zero);
  const KROMathPoint at(10, 20, 30);
  KROSurface* s[3] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(1, 20.0)->GetSurface(),
                      run.FaceAt(2, 30.0)->GetSurface()};
  const KROSurParam p[3] = {ParamOf(s[0], at), ParamOf(s[1], at), ParamOf(s[2], at)};
  const double targets[3] = {0.0, 0.0, 0.0};
  KROSharpTriPoint* point = new KROSharpTriPoint(&run.context, nullptr, nullptr, s, p, targets);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(point->GetPairSharpness(i, (i + 1) % 3), 1);
  EXPECT_EQ(point->SetPairSharpness(2, 1, -1), 1);
  EXPECT_EQ(point->GetPairSharpness(1, 2), -1);
  EXPECT_EQ(point->GetPairSharpness(2, 1), -1);
  EXPECT_EQ(point->GetPairSharpness(0, 1), 1);
  EXPECT_EQ(point->GetPairSharpness(0, 2), 1);
  EXPECT_EQ(point->SetPairSharpness(0, 1, 0), 0);
  EXPECT_EQ(point->SetPairSharpness(0, 2, -1), 2);
  EXPECT_EQ(point->GetPairSharpness(1, 0), 0);
  for (const auto& bad : {std::vector<int>{1, 1}, std::vector<int>{0, 3}, std::vector<int>{-1, 2}}) {
    EXPECT_EQ(point->SetPairSharpness(bad[0], bad[1], 5), -1);
    EXPECT_EQ(point->GetPairSharpness(bad[0], bad[1]), 0);
  }
  // The copy a run makes keeps the values.
  point->Run(1);
  ASSERT_NE(point->GetResult(), nullptr);
  EXPECT_EQ(point->GetResult()->GetPairSharpness(2, 1), -1);
  EXPECT_EQ(point->GetResult()->GetPairSharpness(2, 0), -1);
}

// Diagnostics. The box corner reaches its offsets: 0. The third plane held
// within u <= 10.5 stops the run on its limits: HomStop and
// SpecifiedLimits. Three planes whose normals are coplanar (x = 10, y = 20
// and x + y = 30) have no isolated meeting point: NoIntersection (with
// HomStop). A curve/surface point on the box edge x = 10, y = 20 meets the
// plane z = 30 across: no NoIntersection; against the plane x + y = 30,
// which holds the edge, the curve is tangent: NoIntersection.
TEST(TriPoints, DiagnosticsOfLimitsAndDegenerateNormals) {
  TriRun run(kro_fixtures::Box, Zero);
  const KROMathPoint at(10, 20, 30);
  KROSurface* x = run.FaceAt(0, 10.0)->GetSurface();
  KROSurface* y = run.FaceAt(1, 20.0)->GetSurface();
  KROSurface* z = run.FaceAt(2, 30.0)->GetSurface();
  KROSurface* slant = run.f.Get()->CreatePlane(at, KROMathVector(1, 1, 0));
  for (KROSurface* s : {x, y, z, slant}) run.Attach(s);
  auto sharp = [&](KROSurface* third, const KROSurLimits* limits) {
    KROSurface* s[3] = {x, y, third};
    const KROSurParam p[3] = {ParamOf(x, at), ParamOf(y, at), ParamOf(third, at)};
    const double targets[3] = {Signed(x, p[0], KROMathVector(1, 0, 0), 1.0),
                               Signed(y, p[1], KROMathVector(0, 1, 0), 2.0),
                               Signed(third, p[2], KROMathVector(0, 0, 1), 3.0)};
    KROSharpTriPoint* point = new KROSharpTriPoint(&run.context, nullptr, nullptr, s, p, targets);
    if (limits) point->SetLimits(2, *limits);
    point->Run(0);
    return point;
  };
  KROSharpTriPoint* corner = sharp(z, nullptr);
  EXPECT_EQ(corner->GetDiag(), 0);
  ASSERT_NE(corner->GetResult(), nullptr);
  EXPECT_LT(ImageOf(corner->GetResult()).DistanceTo(KROMathPoint(11, 22, 33)), 1e-9);
  // The third plane held to x <= 10.5 in whichever direction runs along x.
  KROSurLimits max, held;
  z->GetMaxLimits(max);
  const KROSurParam lo = ParamOf(z, KROMathPoint(-100, 20, 30)), hi = ParamOf(z, KROMathPoint(10.5, 20, 30));
  if (std::fabs(hi.GetU() - lo.GetU()) > 1.0)
    held.SetLimits(std::min(lo.GetU(), hi.GetU()), std::max(lo.GetU(), hi.GetU()), max.GetVMin(), max.GetVMax());
  else
    held.SetLimits(max.GetUMin(), max.GetUMax(), std::min(lo.GetV(), hi.GetV()), std::max(lo.GetV(), hi.GetV()));
  held.SetReference(z);
  KROSharpTriPoint* stopped = sharp(z, &held);
  ASSERT_NE(stopped->GetResult(), nullptr);
  EXPECT_EQ(stopped->GetResult()->GetStatus(), KROhkPoint::Stop);
  EXPECT_EQ(stopped->GetDiag() & (KROhkPoint::HomStop | KROhkPoint::SpecifiedLimits | KROhkPoint::NoIntersection),
            KROhkPoint::HomStop | KROhkPoint::SpecifiedLimits);
  EXPECT_LT(ImageOf(stopped->GetResult()).DistanceTo(KROMathPoint(10.5, 21, 31.5)), 1e-6);
  KROSharpTriPoint* flat = sharp(slant, nullptr);
  EXPECT_EQ(flat->GetDiag() & (KROhkPoint::HomStop | KROhkPoint::NoIntersection),
            KROhkPoint::HomStop | KROhkPoint::NoIntersection);

  KROEdgeCurve* curve = run.BoxEdgeAlongZ();
  ASSERT_NE(curve, nullptr);
  const KROMathPoint middle(10, 20, 15);
  KROCrvParam t;
  ASSERT_TRUE(curve->GetParamOfPoint(middle, t));
  const int16_t signs[2] = {1, 1};
  for (KROSurface* third : {z, slant}) {
    const KROMathPoint on = third == z ? at : middle;
    KROCrvParam c;
    ASSERT_TRUE(curve->GetParamOfPoint(on, c));
    KROSurface* s[3] = {x, y, third};
    const KROSurParam p[3] = {ParamOf(x, on), ParamOf(y, on), ParamOf(third, on)};
    KROCrvSurTriPoint* point =
        new KROCrvSurTriPoint(&run.context, nullptr, nullptr, s, p, curve, c.GetParam(), 0.0, signs, 1.0);
    CapturedStreams quiet;
    point->Run(0);
    quiet.End();
    EXPECT_EQ((point->GetDiag() & KROhkPoint::NoIntersection) != 0, third == slant);
  }
}

// Two faces of one surface in a sharp tri-point: the point is where that
// surface's offset meets the other's. The run leaves a Stop copy as its
// result and a sharp bi-point son on surface 0 and the other surface,
// which runs at once: the box's planes x = 10 and y = 20 moved by 2 put
// the edge point (10, 20, 15) at (12, 22, 15) whichever two places hold
// the same plane; on the cylinder's bottom rim at (0, 5, 0), its lateral
// surface and the bottom cap moved inward by 1 give (0, 4, 1) (outward the
// point would leave the lateral face's height, a rescue not built yet).
TEST(TriPoints, TwoIdenticalSurfacesGiveASharpBiPoint) {
  struct Case {
    KROBody* (*make)(KROGeoFactory*);
    KROMathPoint at;
    int twice;  // the surface at two places: 0 first, else second
    int order;  // where the other surface stands: 0, 1 or 2
    KROMathPoint image;
  };
  const KROMathPoint boxAt(10, 20, 15), rim(0, 5, 0);
  for (const Case& c : {Case{kro_fixtures::Box, boxAt, 0, 2, KROMathPoint(12, 22, 15)},
                        Case{kro_fixtures::Box, boxAt, 0, 1, KROMathPoint(12, 22, 15)},
                        Case{kro_fixtures::Box, boxAt, 1, 0, KROMathPoint(12, 22, 15)},
                        Case{kro_fixtures::Cylinder, rim, 0, 2, KROMathPoint(0, 4, 1)},
                        Case{kro_fixtures::Cylinder, rim, 1, 0, KROMathPoint(0, 4, 1)}}) {
    TriRun run(c.make, Zero);
    const bool box = c.make == kro_fixtures::Box;
    KROSurface* a = box ? run.FaceAt(0, 10.0)->GetSurface() : nullptr;
    KROSurface* b = box ? run.FaceAt(1, 20.0)->GetSurface() : run.FaceAt(2, 0.0)->GetSurface();
    if (!box)
      for (KROFace* face : kro_fixtures::FacesOf(run.body))
        if (!face->GetSurface()->IsATypeOf(KROTypePlane)) a = face->GetSurface();
    ASSERT_NE(a, nullptr);
    run.Attach(a);
    run.Attach(b);
    KROSurface* twice = c.twice == 0 ? a : b;
    KROSurface* once = c.twice == 0 ? b : a;
    KROSurface* s[3];
    KROSurParam p[3];
    double targets[3];
    for (int i = 0; i < 3; ++i) {
      s[i] = i == c.order ? once : twice;
      p[i] = ParamOf(s[i], c.at);
      const KROMathVector outward = s[i] == a ? KROMathVector(box ? 1 : 0, box ? 0 : 1, 0) : (box ? KROMathVector(0, 1, 0)
                                                                                : KROMathVector(0, 0, -1));
      targets[i] = Signed(s[i], p[i], outward, box ? 2.0 : -1.0);
    }
    KROSharpTriPoint* point = new KROSharpTriPoint(&run.context, nullptr, nullptr, s, p, targets);
    point->SetStatus(KROhkPoint::Initial);
    SCOPED_TRACE(testing::Message() << "box " << box << " twice " << c.twice << " order " << c.order);
    CapturedStreams quiet;
    const std::string key = CatchError([&] { point->Run(1); }).key;
    quiet.End();
    ASSERT_EQ(key, "");
    ASSERT_NE(point->GetResult(), nullptr);
    EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
    EXPECT_EQ(point->GetDiag(), 0);
    KROhkHomSharpBiPoint* bi = nullptr;
    for (KROhkPoint* son = point->GetFirstSon(); son; son = son->GetNextBrother())
      if (auto* q = dynamic_cast<KROhkHomSharpBiPoint*>(son)) bi = q;
    ASSERT_NE(bi, nullptr);
    EXPECT_EQ(bi->GetSurface(0), s[0]);
    EXPECT_EQ(bi->GetSurface(1), c.order == 0 ? s[1] : (s[0] == s[1] ? s[2] : s[1]));
    ASSERT_NE(bi->GetResult(), nullptr);
    EXPECT_EQ(bi->GetResult()->GetStatus(), KROhkPoint::Waiting);
    double spread = 1.0;
    EXPECT_LT(ImageOf(bi->GetResult(), &spread).DistanceTo(c.image), 1e-6) << c.twice << c.order;
    EXPECT_LT(spread, run.context.GetTolerance());
  }
}

// Under a run's flag the option CreateSharp3PtWith2IdentSurf decides: at
// 1 the Stop copy stays alone; at 2 (the default) the bi-point is made.
TEST(TriPoints, TheOptionKeepsTheIdenticalSurfacesStopped) {
  for (int option : {1, 2}) {
    TriRun run(kro_fixtures::Box, Zero, "begin CreateSharp3PtWith2IdentSurf\n" + std::to_string(option) + "\nend \n");
    ASSERT_EQ(run.context.GetPilot().GetCreateSharp3PtWith2IdentSurf(), option);
    const KROMathPoint at(10, 20, 15);
    KROSurface* a = run.FaceAt(0, 10.0)->GetSurface();
    KROSurface* b = run.FaceAt(1, 20.0)->GetSurface();
    run.Attach(a);
    run.Attach(b);
    KROSurface* s[3] = {a, a, b};
    const KROSurParam p[3] = {ParamOf(a, at), ParamOf(a, at), ParamOf(b, at)};
    const double targets[3] = {Signed(a, p[0], KROMathVector(1, 0, 0), 2.0),
                               Signed(a, p[1], KROMathVector(1, 0, 0), 2.0),
                               Signed(b, p[2], KROMathVector(0, 1, 0), 2.0)};
    for (int16_t flag : {1, 0}) {
      KROSharpTriPoint* point = new KROSharpTriPoint(&run.context, nullptr, nullptr, s, p, targets);
      point->Run(flag);
      int sons = 0;
      for (KROhkPoint* son = point->GetFirstSon(); son; son = son->GetNextBrother()) ++sons;
      EXPECT_EQ(sons, option == 1 && flag ? 1 : 2) << option << " " << flag;
      EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
    }
  }
}

// An edge curve ending where the box edge x = 10, y = 20 ends, at the
// corner (10, 20, 30): a straight NURBS curve from z = 0 to z = 30 holding
// the edge's pcurves on both planes. Carried outward with the planes it
// would meet the plane z = 30 moved up at z = 32, past its end, while the
// planes go on: the run stops at the curve end and reports that the curve
// would have to go on; under the flag the curve crosses the plane, which
// is KROTopOpIntError 21.
TEST(TriPoints, ACurveEndingBeforeTheSurfaceNeedsExtending) {
  TriRun run(kro_fixtures::Box, Zero);
  const KROMathPoint at(10, 20, 30);
  KROSurface* s[3] = {run.FaceAt(0, 10.0)->GetSurface(), run.FaceAt(1, 20.0)->GetSurface(),
                      run.FaceAt(2, 30.0)->GetSurface()};
  for (KROSurface* q : s) run.Attach(q);
  KROEdgeCurve* edgeCurve = run.BoxEdgeAlongZ();
  ASSERT_NE(edgeCurve, nullptr);
  KROGeoFactory* g = run.f.Get();
  const KROKnotVector knots(1, 0, {0.0, 1.0}, {2, 2});
  KROEdgeCurve* curve =
      g->CreateEdgeCurve(g->CreateNurbsCurve(knots, {KROMathPoint(10, 20, 0), KROMathPoint(10, 20, 30)}));
  for (KROSurface* q : {s[0], s[1]}) {
    KROPCurve* pc = edgeCurve->GetPCurveOn(q);
    ASSERT_NE(pc, nullptr);
    curve = g->CreateEdgeCurveWithPCurve(curve, pc, 1, run.context.GetTolerance());
  }
  KROCrvParam t;
  ASSERT_TRUE(curve->GetParamOfPoint(at, t));
  const KROSurParam p[3] = {ParamOf(s[0], at), ParamOf(s[1], at), ParamOf(s[2], at)};
  const double sx = Signed(s[0], p[0], KROMathVector(1, 0, 0), 1.0);
  const int16_t signs[2] = {static_cast<int16_t>(sx),
                            static_cast<int16_t>(sx * Signed(s[1], p[1], KROMathVector(0, 1, 0), 1.0))};
  const double up = Signed(s[2], p[2], KROMathVector(0, 0, 1), 2.0);
  {
    KROCrvSurTriPoint* point =
        new KROCrvSurTriPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), 2.0 * sx, signs, up);
    CapturedStreams quiet;
    point->Run(0);
    quiet.End();
    ASSERT_NE(point->GetResult(), nullptr);
    EXPECT_EQ(point->GetResult()->GetStatus(), KROhkPoint::Stop);
    EXPECT_EQ(point->GetCurveStop(0), 2);
    EXPECT_EQ(point->GetCurveStop(1), 0);
    EXPECT_NE(quiet.err.find("Case Of Extrapolation Of EdgeCurve necessary\n"), std::string::npos) << quiet.err;
  }
  KROCrvSurTriPoint* point =
      new KROCrvSurTriPoint(&run.context, nullptr, nullptr, s, p, curve, t.GetParam(), 2.0 * sx, signs, up);
  CapturedStreams quiet;
  const auto e = CatchError([&] { point->Run(1); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpIntShellCurveExtrapolation");
  EXPECT_EQ(e.number, 21);
}

// A sharp bi-point at the pole of a sphere (R = 10, on its axis) takes the
// axis as the sphere's normal there: against the plane through the pole
// with normal (1, 1, 0) the work plane is spanned by the axis and that
// normal, its own normal along (1, -1, 0).
TEST(TriPoints, SharpBiPointOnAnAxisTakesTheAxis) {
  TriRun run([](KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); }, Zero);
  KROSurface* sphere = kro_fixtures::FacesOf(run.body).front()->GetSurface();
  const KROMathPoint pole(0, 0, 10);
  KROSurface* plane = run.f.Get()->CreatePlane(pole, KROMathVector(1, 1, 0));
  run.Attach(sphere);
  run.Attach(plane);
  KROSurface* s[2] = {sphere, plane};
  const KROSurParam p[2] = {ParamOf(sphere, pole), ParamOf(plane, pole)};
  ASSERT_LT(sphere->EvalPoint(p[0]).DistanceTo(pole), 1e-9);
  const double targets[2] = {2.0, 0.0};
  KROhkHomSharpBiPoint* point = new KROhkHomSharpBiPoint(&run.context, nullptr, nullptr, s, p, targets);
  CapturedStreams quiet;
  point->Run(0);
  quiet.End();
  ASSERT_NE(point->GetWorkPlane(), nullptr);
  const KROMathVector n(point->GetWorkPlane()->EvalNormal(ParamOf(point->GetWorkPlane(), pole)));
  EXPECT_LT(std::fabs(n.GetZ()), 1e-12);
  EXPECT_NEAR(std::fabs(n.GetX()), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(n.GetX() + n.GetY(), 0.0, 1e-12);
  EXPECT_LT(point->GetWorkPlane()->EvalPoint(ParamOf(point->GetWorkPlane(), pole)).DistanceTo(pole), 1e-9);
  ASSERT_NE(point->GetHomologousTriPoint(), nullptr);
}

}  // namespace
