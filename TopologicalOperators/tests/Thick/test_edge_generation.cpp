// The edge generation of a whole run through the driver's edge stage: the
// sharp edges rebuilt from the seeded intersection of their offset faces,
// against the closed forms of offset boxes (every face offset, one face
// alone, three faces by three values), also turned and moved; and the
// rebuild by init edges on one couple of the box (its solution records,
// their connections and init edges, the repair path, its init arrays).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROMathBox.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROhkAccuPt.h"
#include "KROhkCollVert.h"
#include "KROhkAnomaly.h"
#include "KROhkCollisions.h"
#include "KROhkRepBreak.h"
#include "KROhkBiPoint.h"
#include "KRODistanceOperators.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkHomEdgGen.h"
#include "KROhkHomEdgIter.h"
#include "KROhkHomotp.h"
#include "KROhkImport.h"
#include "KROhkMultiERep.h"
#include "KROOffSurAtt.h"
#include "KROhkSurfRep.h"
#include "KROhkHoledBox.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkX2SRebuild.h"
#include "KRODebugThick.h"
#include "KROTypeCodes.h"
#include "KROhkXEdgeRebuild.h"
#include "KROSharpTriPoint.h"
#include "KROhkBallCap.h"
#include "KROhkCutBall.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

// The debug pilot's row of the special cases.
const int kSpecialCaseRow = 107;

// A placement of the box [0,10]x[0,20]x[0,30]: the identity, or turned by
// 30 degrees about (1,2,3)/sqrt(14) and moved by (7,-4,2).
struct Placement {
  bool turned;
  // The turn (angle about a unit axis) and the move; by default the
  // acceptance's placement.
  double angle = KROPI / 6;
  KROMathVector axis = KROMathVector(1, 2, 3) * (1 / std::sqrt(14.0));
  KROMathVector move = KROMathVector(7, -4, 2);
  // Rodrigues: v cos a + (k x v) sin a + k (k.v)(1 - cos a).
  KROMathVector Turn(const KROMathVector& v, double a) const {
    return v * std::cos(a) + (axis ^ v) * std::sin(a) + axis * ((axis * v) * (1 - std::cos(a)));
  }
  KROMathPoint Apply(const KROMathPoint& p) const {
    if (!turned) return p;
    const KROMathVector r = Turn(KROMathVector(p.GetX(), p.GetY(), p.GetZ()), angle) + move;
    return KROMathPoint(r.GetX(), r.GetY(), r.GetZ());
  }
  KROMathPoint Local(const KROMathPoint& q) const {
    if (!turned) return q;
    const KROMathVector r = Turn(KROMathVector(q.GetX(), q.GetY(), q.GetZ()) - move, -angle);
    return KROMathPoint(r.GetX(), r.GetY(), r.GetZ());
  }
};

// The whole run through the driver, through the face reps, each face
// offset by the value the rule answers for its box in local coordinates
// (its centre).
struct BoxRun {
  FactoryScope f;
  Placement place;
  KROBody* body;
  KROhkDbgPilot debug{1, 0};
  KROhkContext context;
  KROManThick driver;
  kro_fixtures::CaughtError error;
  BoxRun(bool turned, const std::function<double(const KROMathPoint&)>& offsetOfCentre)
      : BoxRun(turned, offsetOfCentre, [](KROGeoFactory* g, const Placement& p) {
          return kro_test::BuildCuboid(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(10, 0, 0)),
                                       p.Apply(KROMathPoint(0, 20, 0)), p.Apply(KROMathPoint(0, 0, 30)))
              .body;
        }) {}
  // Another body, made in the placement.
  BoxRun(bool turned, const std::function<double(const KROMathPoint&)>& offsetOfCentre,
         const std::function<KROBody*(KROGeoFactory*, const Placement&)>& make)
      : BoxRun(Placement{turned}, offsetOfCentre, make) {}
  BoxRun(const Placement& placement, const std::function<double(const KROMathPoint&)>& offsetOfCentre,
         const std::function<KROBody*(KROGeoFactory*, const Placement&)>& make)
      : place(placement),
        body(make(f, place)),
        context(body, 1, &debug),
        driver(&context, body->GetDomain(1)) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) {
      KROMathBox box;
      face->GetBoundingBox(box);
      KROhkUtilAttrib::SetOffset(&context, face, visit, offsetOfCentre(place.Local(box.GetCenter())), 0);
    }
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
    CapturedStreams quiet;
    error = CatchError([&] { driver.RunThroughFaceReps(); });
    quiet.End();
    log = quiet.out;
    errors = quiet.err;
  }
  std::string log;
  // What the run wrote on the error output.
  std::string errors;
  std::vector<KROhkEdgeRep*> FinalEdgeReps() {
    std::vector<KROhkEdgeRep*> reps;
    KROhkChainMaster* chain = context.GetChain(KROhkContext::ERep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
      if (KROhkEdgeRep::Cast(e)->GetStatus() == KROhkBasicEdgeRep::Final) reps.push_back(KROhkEdgeRep::Cast(e));
    return reps;
  }
  // The final vertex reps, oldest first.
  std::vector<KROhkVertexRep*> FinalVertexReps() {
    std::vector<KROhkVertexRep*> reps;
    KROhkChainMaster* chain = context.GetChain(KROhkContext::VRep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
      if (KROhkVertexRep* v = KROhkVertexRep::Cast(e); v && v->GetStatus() == 0) reps.push_back(v);
    return reps;
  }
  // The rep's ends in local coordinates.
  KROMathPoint End(KROhkEdgeRep* e, int end) const {
    KROCrvParam p;
    e->GetEndPOEC(end)->GetParamOnCurve(e->GetEdgeCurve(), p);
    return place.Local(e->GetEdgeCurve()->EvalPoint(p));
  }
};

// The edges of the box [lo, hi] (local coordinates), each matched once by
// a rep whose ends are its corners (either way round), with the rep's
// curve the straight segment between them.
void ExpectEdgesOfBox(BoxRun& run, const KROMathPoint& lo, const KROMathPoint& hi, double tol) {
  std::vector<KROhkEdgeRep*> reps = run.FinalEdgeReps();
  ASSERT_EQ(reps.size(), 12u);
  int matched[3] = {0, 0, 0};
  for (KROhkEdgeRep* e : reps) {
    const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
    int along = -1;
    for (int k = 0; k < 3; ++k) {
      const bool atCorners = (std::fabs(a.GetCoord(k) - lo.GetCoord(k)) < tol ||
                              std::fabs(a.GetCoord(k) - hi.GetCoord(k)) < tol) &&
                             (std::fabs(b.GetCoord(k) - lo.GetCoord(k)) < tol ||
                              std::fabs(b.GetCoord(k) - hi.GetCoord(k)) < tol);
      EXPECT_TRUE(atCorners) << k << " " << a.GetCoord(k) << " " << b.GetCoord(k);
      if (std::fabs(a.GetCoord(k) - b.GetCoord(k)) > tol) along = k;
    }
    ASSERT_GE(along, 0);
    ++matched[along];
    EXPECT_NEAR(a.DistanceTo(b), hi.GetCoord(along) - lo.GetCoord(along), tol);
    // The curve between the ends is the segment: its middle too.
    KROCrvParam p0, p1;
    e->GetEndPOEC(0)->GetParamOnCurve(e->GetEdgeCurve(), p0);
    e->GetEndPOEC(1)->GetParamOnCurve(e->GetEdgeCurve(), p1);
    const KROMathPoint m = run.place.Local(
        e->GetEdgeCurve()->EvalPoint(KROCrvParam(0.5 * (p0.GetParam() + p1.GetParam()), e->GetEdgeCurve())));
    EXPECT_LT(m.DistanceTo(KROMathPoint(0.5 * (a.GetX() + b.GetX()), 0.5 * (a.GetY() + b.GetY()),
                                        0.5 * (a.GetZ() + b.GetZ()))),
              tol);
    EXPECT_EQ(e->GetNbPCReps(), 2);
    EXPECT_NE(e->GetInitERep(), nullptr);
    EXPECT_NO_THROW(e->CheckValid(1));
  }
  EXPECT_EQ(matched[0], 4);
  EXPECT_EQ(matched[1], 4);
  EXPECT_EQ(matched[2], 4);
}

struct BoxCase {
  const char* name;
  std::function<double(const KROMathPoint&)> offset;
  KROMathPoint lo, hi;
};

class BoxOffsets : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// Every face by +2 and by -2, and the faces x = 10, y = 20, z = 30 by 1,
// 2, 3 (the others kept): the edge reps are the edges of the offset box,
// each from the intersection of its two offset planes, two p-curve reps
// each; the run goes through the face reps; the same turned and moved.
TEST_P(BoxOffsets, EdgesOfTheOffsetBox) {
  const BoxCase cases[] = {
      {"plus2", [](const KROMathPoint&) { return 2.0; }, KROMathPoint(-2, -2, -2), KROMathPoint(12, 22, 32)},
      {"minus2", [](const KROMathPoint&) { return -2.0; }, KROMathPoint(2, 2, 2), KROMathPoint(8, 18, 28)},
      {"threeFaces",
       [](const KROMathPoint& c) {
         if (std::fabs(c.GetX() - 10) < 1e-6) return 1.0;
         if (std::fabs(c.GetY() - 20) < 1e-6) return 2.0;
         if (std::fabs(c.GetZ() - 30) < 1e-6) return 3.0;
         return 0.0;
       },
       KROMathPoint(0, 0, 0), KROMathPoint(11, 22, 33)},
  };
  const BoxCase& c = cases[std::get<0>(GetParam())];
  SCOPED_TRACE(c.name);
  BoxRun run(std::get<1>(GetParam()), c.offset);
  EXPECT_EQ(run.error.number, -1);
  ExpectEdgesOfBox(run, c.lo, c.hi, std::get<1>(GetParam()) ? 1e-7 : 1e-9);
}
INSTANTIATE_TEST_SUITE_P(ThreeCases, BoxOffsets, ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Bool()));

// Seeded boxes beside the acceptance's: sides of 8 to 30, each face
// offset by its own value in [-2.5, 3.5] (a quarter of them 0), the box
// turned about a random axis by a random angle and moved: the edge reps
// are the edges of the box whose faces moved by their values (a face of
// null offset stays). A failing seed is printed with its values.
TEST(BoxOffsets, SeededBoxesAndOffsets) {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int seed = 0; seed < 16; ++seed) {
    double size[3], low[3], high[3];
    for (int k = 0; k < 3; ++k) size[k] = 8 + 22 * unit(random);
    auto draw = [&] { return unit(random) < 0.25 ? 0.0 : -2.5 + 6 * unit(random); };
    for (int k = 0; k < 3; ++k) {
      low[k] = draw();
      high[k] = draw();
    }
    Placement place{true};
    place.angle = 2 * KROPI * unit(random);
    const double th = std::acos(2 * unit(random) - 1), ph = 2 * KROPI * unit(random);
    place.axis = KROMathVector(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    place.move = KROMathVector(20 * unit(random) - 10, 20 * unit(random) - 10, 20 * unit(random) - 10);
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " size " << size[0] << " " << size[1] << " " << size[2]
                                      << " offsets " << low[0] << " " << high[0] << " " << low[1] << " " << high[1]
                                      << " " << low[2] << " " << high[2] << " angle " << place.angle);
    BoxRun run(
        place,
        [&](const KROMathPoint& c) {
          for (int k = 0; k < 3; ++k) {
            if (std::fabs(c.GetCoord(k)) < 1e-6) return low[k];
            if (std::fabs(c.GetCoord(k) - size[k]) < 1e-6) return high[k];
          }
          return 0.0;
        },
        [&](KROGeoFactory* g, const Placement& p) {
          return kro_test::BuildCuboid(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(size[0], 0, 0)),
                                       p.Apply(KROMathPoint(0, size[1], 0)), p.Apply(KROMathPoint(0, 0, size[2])))
              .body;
        });
    EXPECT_EQ(run.error.number, -1);
    ExpectEdgesOfBox(run, KROMathPoint(-low[0], -low[1], -low[2]),
                     KROMathPoint(size[0] + high[0], size[1] + high[1], size[2] + high[2]), 1e-7);
  }
}

// The box with its top split along x = 5 into two faces on two planes
// (the front and back faces then have five vertices), +2: the box's edges
// offset, the top's two long edges cut at x = 5, and the smooth edge
// between the two top faces offset onto their coincident offset planes:
// 15 reps, each end at a corner of the offset box or at x = 5 on its top.
TEST(BoxOffsets, SplitTopKeepsItsSmoothEdge) {
  for (double d : {2.0, -2.0}) {
    SCOPED_TRACE(d);
    FactoryScope f;
    std::vector<KROMathPoint> points = kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                            KROMathVector(0, 20, 0), KROMathVector(0, 0, 30));
    points.push_back(KROMathPoint(5, 0, 30));
    points.push_back(KROMathPoint(5, 20, 30));
    const std::vector<std::vector<int>> faces = {{0, 2, 4, 1}, {0, 1, 5, 8, 3}, {0, 3, 6, 2},
                                                 {7, 5, 1, 4}, {7, 4, 2, 6, 9}, {7, 9, 8, 5}, {9, 6, 3, 8}};
    KROBody* body = kro_test::BuildPolyhedron(f, points, faces).body;
    KROhkDbgPilot debug{1, 0};
    KROhkContext context(body, 1, &debug);
    KROManThick driver(&context, body->GetDomain(1));
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, [d](const KROMathBox&) { return d; });
    KROhkUtilAttrib::PropagateTouchFlagsToEdges(&context, body);
    KROhkUtilOffset::CreateInitEdgCrvObjects(&context, body->GetDomain(1));
    CapturedStreams quiet;
    const kro_fixtures::CaughtError error = CatchError([&] { driver.Run(); });
    quiet.End();
    // The run goes through: the result is the offset box.
    EXPECT_EQ(error.number, -1) << error.key << quiet.out.substr(0, 2000);
    ASSERT_NE(driver.GetResult(), nullptr);
    EXPECT_NO_THROW(driver.GetResult()->Check());
    {
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(driver.GetResult()));
      const double v = (10 + 2 * d) * (20 + 2 * d) * (30 + 2 * d);
      EXPECT_NEAR(mass->GetVolume(), v, 1e-6 * v);
    }
    int reps = 0, split = 0;
    double total = 0.0;
    KROhkChainMaster* chain = context.GetChain(KROhkContext::ERep);
    for (KROhkAlgoElt* el = KROhkAlgoElt::NextFromOldest(chain, nullptr); el;
         el = KROhkAlgoElt::NextFromOldest(chain, el)) {
      KROhkEdgeRep* e = KROhkEdgeRep::Cast(el);
      if (e->GetStatus() != KROhkBasicEdgeRep::Final) continue;
      ++reps;
      KROMathPoint ends[2];
      for (int k = 0; k < 2; ++k) {
        KROCrvParam t;
        ASSERT_TRUE(e->GetEndPOEC(k)->GetParamOnCurve(e->GetEdgeCurve(), t));
        ends[k] = e->GetEdgeCurve()->EvalPoint(t);
        const double lo[3] = {-d, -d, -d}, hi[3] = {10 + d, 20 + d, 30 + d};
        for (int c = 0; c < 3; ++c) {
          const double x = ends[k].GetCoord(c);
          const bool on = std::fabs(x - lo[c]) < 1e-9 || std::fabs(x - hi[c]) < 1e-9 ||
                          (c == 0 && std::fabs(x - 5) < 1e-9);
          EXPECT_TRUE(on) << c << " " << x;
        }
      }
      if (std::fabs(ends[0].GetX() - 5) < 1e-9 && std::fabs(ends[1].GetX() - 5) < 1e-9) {
        ++split;
        EXPECT_NEAR(ends[0].DistanceTo(ends[1]), 20 + 2 * d, 1e-9);
        EXPECT_NEAR(ends[0].GetZ(), 30 + d, 1e-9);
      }
      total += ends[0].DistanceTo(ends[1]);
      EXPECT_NO_THROW(e->CheckValid(1));
    }
    EXPECT_EQ(reps, 15);
    EXPECT_EQ(split, 1);
    // The offset box's edges and the split line.
    EXPECT_NEAR(total, 4 * (10 + 2 * d) + 4 * (20 + 2 * d) + 4 * (30 + 2 * d) + 20 + 2 * d, 1e-7);
  }
}

// The top face alone by +2: the bottom's four edges are taken over on
// their own edges, the four vertical edges run from z = 0 to z = 32, the
// top's edges (10 and 20 long) lie at z = 32.
TEST(BoxTopAlone, BottomTakenOverSidesAndTopOffset) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "plain");
    BoxRun run(turned, [](const KROMathPoint& c) { return std::fabs(c.GetZ() - 30) < 1e-6 ? 2.0 : 0.0; });
    EXPECT_EQ(run.error.number, -1);
    ExpectEdgesOfBox(run, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 32), turned ? 1e-7 : 1e-9);
    int ownEdges = 0;
    for (KROhkEdgeRep* e : run.FinalEdgeReps())
      if (e->GetCurEdge()) {
        ++ownEdges;
        EXPECT_NEAR(run.End(e, 0).GetZ(), 0.0, 1e-9);
        EXPECT_EQ(e->GetIsoTopological(), 1);
      }
    EXPECT_EQ(ownEdges, 4);
  }
}

// The box with its top alone by +2: after the first walk the bottom, of
// offset 0 and untouched, is copied into the run. It is marked copied
// (touch code 10) and leaves its attribute's list; the surface rep of
// offset 0 on its plane records the 4 edge reps that stand on its own
// edges (no new rep: the walk made them), each with its p-curve rep on the
// plane ending at accumulation points on the corners. A second copy of the
// face is refused without a mark; asking again for a p-curve rep on a
// p-curve the rep has answers that rep. With UntouchedEdgeRepsCreation off
// nothing is copied.
double LengthOf(KROhkEdgeRep* e);

KROFace* BottomOf(BoxRun& run) {
  for (KROFace* face : kro_fixtures::FacesOf(run.body)) {
    KROMathBox box;
    face->GetBoundingBox(box);
    if (std::fabs(run.place.Local(box.GetCenter()).GetZ()) < 1e-6) return face;
  }
  return nullptr;
}

TEST(UntouchedImport, BottomCopiedOntoItsOwnEdges) {
  const auto topAlone = [](const KROMathPoint& c) { return std::fabs(c.GetZ() - 30) < 1e-6 ? 2.0 : 0.0; };
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "plain");
    const double tol = turned ? 1e-7 : 1e-9;
    BoxRun run(turned, topAlone);
    EXPECT_EQ(run.error.number, -1);
    ExpectEdgesOfBox(run, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 32), tol);
    KROFace* bottom = BottomOf(run);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, bottom), 10);
    KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, bottom->GetSurface());
    ASSERT_NE(att, nullptr);
    EXPECT_EQ(att->GetNbUntouchedFaces(), 0);
    KROhkSurfRep* zero = att->GetSurfRep(0.0, 0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->GetImage(), bottom->GetSurface());
    ASSERT_EQ(zero->GetNbEReps(), 4);
    for (int i = 0; i < 4; ++i) {
      KROhkEdgeRep* e = zero->GetERep(i);
      ASSERT_NE(e->GetCurEdge(), nullptr);
      EXPECT_TRUE(e->GetCurEdge()->IsOnBorder(bottom));
      EXPECT_EQ(e->GetStatus(), KROhkBasicEdgeRep::Final);
      EXPECT_EQ(e->GetNbPCReps(), 2);
      KROhkPCurveRep* onBottom = nullptr;
      for (KROhkPCurveRep* pc = e->GetFirstPCRep(); pc; pc = pc->GetNextInERep())
        if (pc->GetPCurve()->GetSurface() == bottom->GetSurface()) onBottom = pc;
      ASSERT_NE(onBottom, nullptr);
      for (int end = 0; end < 2; ++end) {
        KROhkAccuPt* a = onBottom->GetEndAccuPt(end);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetSurfRep(), zero);
        const KROMathPoint p = run.place.Local(a->GetPoint());
        EXPECT_NEAR(p.GetZ(), 0.0, tol);
        EXPECT_TRUE(std::fabs(p.GetX()) < tol || std::fabs(p.GetX() - 10) < tol) << p.GetX();
        EXPECT_TRUE(std::fabs(p.GetY()) < tol || std::fabs(p.GetY() - 20) < tol) << p.GetY();
      }
      EXPECT_EQ(KROhkImport::CreatePCurveRep(&run.context, e, onBottom->GetPCurve(), zero, nullptr, bottom, 1),
                onBottom);
      EXPECT_EQ(e->GetNbPCReps(), 2);
    }
    // A rep of a bottom edge made anew, without p-curve reps: the import
    // gives it one on the bottom's own p-curve, oriented as the rep runs
    // along that p-curve, ending at the zero rep's accumulation points of
    // the rep's ends, recorded once.
    {
      KROhkEdgeRep* model = zero->GetERep(0);
      KROhkVertexRep* ends[2] = {model->GetEndVRep(0), model->GetEndVRep(1)};
      KROPointOnEdgeCurve* poecs[2] = {model->GetEndPOEC(0), model->GetEndPOEC(1)};
      auto* fresh = new KROhkEdgeRep(&run.context, ends, model->GetEdgeCurve(), poecs, model->GetOriECrvVsERep(),
                                     model->GetInitERep(), 1, nullptr);
      KROPCurve* pcurve = model->GetEdgeCurve()->GetPCurveOn(bottom->GetSurface());
      ASSERT_NE(pcurve, nullptr);
      KROhkPCurveRep* made = KROhkImport::CreatePCurveRep(&run.context, fresh, pcurve, zero, nullptr, bottom, 1);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->GetOwningERep(), fresh);
      EXPECT_EQ(fresh->GetNbPCReps(), 1);
      EXPECT_EQ(made->GetOriVsERep(),
                (model->GetEdgeCurve()->GetOrientation(pcurve) < 0 ? -1 : 1) * fresh->GetOriECrvVsERep());
      for (int end = 0; end < 2; ++end) {
        KROhkGEdge* self = nullptr;
        int16_t so = 0;
        ASSERT_NE(made->GetEndAccuPt(end), nullptr);
        EXPECT_EQ(made->GetEndAccuPt(end)->GetSurfRep(), zero);
        EXPECT_EQ(made->GetEndAccuPt(end)->GetVRep(), made->GetEndVRep(end, self, so));
      }
      EXPECT_EQ(KROhkImport::CreatePCurveRep(&run.context, fresh, pcurve, zero, nullptr, bottom, 1), made);
      EXPECT_EQ(fresh->GetNbPCReps(), 1);
      fresh->SetStatus(KROhkBasicEdgeRep::Dead);
    }
    CapturedStreams quiet;
    const kro_fixtures::CaughtError again = CatchError([&] { KROhkImport::CopyInitialFace(&run.context, bottom, 1); });
    quiet.End();
    EXPECT_EQ(again.className, "KROTopOpIntError");
    EXPECT_EQ(again.number, 13);
    EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, bottom), 10);
    EXPECT_EQ(zero->GetNbEReps(), 4);
  }
  setenv("KROPLXDebugThickPilot", "GetEnv", 1);
  setenv("KROPLXDebugThickUntouchedEdgeRepsCreation", "0", 1);
  BoxRun off(false, topAlone);
  unsetenv("KROPLXDebugThickPilot");
  unsetenv("KROPLXDebugThickUntouchedEdgeRepsCreation");
  ASSERT_EQ(off.context.GetPilot().GetUntouchedEdgeRepsCreation(), 0);
  KROFace* bottom = BottomOf(off);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&off.context, bottom), 0);
  EXPECT_EQ(KROOffSurAtt::Find(&off.context, bottom->GetSurface())->GetNbUntouchedFaces(), 1);
  // The debugging copy of the initial faces: stopped at the first face it
  // copies nothing; else it brings the bottom in (the other faces are
  // offset or touched, and passed) onto its own 4 edge reps.
  const int edgeReps = KROhkAlgoElt::GetNbElements(off.context.GetChain(KROhkContext::ERep));
  KROhkUtilRun::CopyInitialFaces(off.body, &off.context, [](KROFace*, void*) { return true; });
  EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&off.context, bottom), 0);
  KROhkUtilRun::CopyInitialFaces(off.body, &off.context);
  EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&off.context, bottom), 10);
  KROhkSurfRep* zero = KROOffSurAtt::Find(&off.context, bottom->GetSurface())->GetSurfRep(0.0, 0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->GetNbEReps(), 4);
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(off.context.GetChain(KROhkContext::ERep)), edgeReps);
}

// The cylinder r = 5, h = 10, turned and moved, its top cap alone by +1:
// the bottom cap is copied onto its own two half-circle edges (5 pi long,
// at radius 5 on z = 0), recorded on its plane's surface rep of offset 0
// with their accumulation points on the rim.
TEST(UntouchedImport, CylinderBottomCapCopied) {
  BoxRun run(
      true, [](const KROMathPoint& c) { return std::fabs(c.GetZ() - 10) < 1e-6 ? 1.0 : 0.0; },
      [](KROGeoFactory* g, const Placement& p) {
        return kro_fixtures::MakeCylinder(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(0, 0, 10)), 5.0);
      });
  EXPECT_EQ(run.error.number, -1);
  KROFace* bottom = BottomOf(run);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, bottom), 10);
  KROhkSurfRep* zero = KROOffSurAtt::Find(&run.context, bottom->GetSurface())->GetSurfRep(0.0, 0);
  ASSERT_NE(zero, nullptr);
  ASSERT_EQ(zero->GetNbEReps(), 2);
  for (int i = 0; i < 2; ++i) {
    KROhkEdgeRep* e = zero->GetERep(i);
    ASSERT_NE(e->GetCurEdge(), nullptr);
    EXPECT_TRUE(e->GetCurEdge()->IsOnBorder(bottom));
    EXPECT_EQ(e->GetStatus(), KROhkBasicEdgeRep::Final);
    EXPECT_NEAR(LengthOf(e), 5 * KROPI, 1e-6 * 5 * KROPI);
    for (KROhkPCurveRep* pc = e->GetFirstPCRep(); pc; pc = pc->GetNextInERep()) {
      if (pc->GetPCurve()->GetSurface() != bottom->GetSurface()) continue;
      for (int end = 0; end < 2; ++end) {
        ASSERT_NE(pc->GetEndAccuPt(end), nullptr);
        const KROMathPoint p = run.place.Local(pc->GetEndAccuPt(end)->GetPoint());
        EXPECT_NEAR(p.GetZ(), 0.0, 1e-7);
        EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1e-7);
      }
    }
  }
}

// The import of the untouched points of the bottom (the box with its top
// alone by +2, nothing copied): filtered by the curve of an edge the
// bottom lacks it does nothing; by one of the bottom's edges it marks the
// bottom 6 and records its 4 corners' thick points on the plane's surface
// rep of offset 0, once: a second import passes the touched face.
TEST(UntouchedImport, PointsOfTheBottomFilteredByAnEdgeCurve) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "plain");
    const double tol = turned ? 1e-7 : 1e-9;
    setenv("KROPLXDebugThickPilot", "GetEnv", 1);
    setenv("KROPLXDebugThickUntouchedEdgeRepsCreation", "0", 1);
    BoxRun run(turned, [](const KROMathPoint& c) { return std::fabs(c.GetZ() - 30) < 1e-6 ? 2.0 : 0.0; });
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickUntouchedEdgeRepsCreation");
    KROFace* bottom = BottomOf(run);
    ASSERT_NE(bottom, nullptr);
    KROSurface* plane = bottom->GetSurface();
    KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, plane);
    ASSERT_NE(att, nullptr);
    KROEdgeCurve* own = nullptr;
    KROEdgeCurve* other = nullptr;
    for (KROCell* cell : kro_fixtures::CellsOf(run.body, 1)) {
      KROEdge* edge = static_cast<KROEdge*>(cell);
      (edge->IsOnBorder(bottom) ? own : other) = edge->GetCurve();
    }
    ASSERT_TRUE(own && other);
    KROhkImport::ImportUntouchedTpts(&run.context, plane, 0, other);
    EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, bottom), 0);
    EXPECT_EQ(att->GetSurfRep(0.0, 0), nullptr);
    KROhkImport::ImportUntouchedTpts(&run.context, plane, 0, own);
    EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, bottom), 6);
    KROhkSurfRep* zero = att->GetSurfRep(0.0, 0);
    ASSERT_NE(zero, nullptr);
    ASSERT_EQ(zero->GetNbAccuPts(), 4);
    for (int i = 0; i < 4; ++i) {
      const KROMathPoint p = run.place.Local(zero->GetAccuPt(i)->GetPoint());
      EXPECT_NEAR(p.GetZ(), 0.0, tol);
      EXPECT_TRUE(std::fabs(p.GetX()) < tol || std::fabs(p.GetX() - 10) < tol) << p.GetX();
      EXPECT_TRUE(std::fabs(p.GetY()) < tol || std::fabs(p.GetY() - 20) < tol) << p.GetY();
    }
    KROhkImport::ImportUntouchedTpts(&run.context, plane, 0, nullptr);
    EXPECT_EQ(zero->GetNbAccuPts(), 4);
  }
}

// The box by +2 with the search switch, plain and turned: the collision
// pass walks the 24 candidates (each offset plane with the 4 edge curves
// across it), finds no crossing away from the ends already on the planes,
// leaves the 12 edges of the offset box as they were and the run goes on
// through the face reps.
TEST(CollisionPass, OffsetBoxHasNoCollision) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "plain");
    setenv("KROPLXDebugThickPilot", "GetEnv", 1);
    setenv("KROPLXDebugThickSearchCollisions", "1", 1);
    BoxRun run(turned, [](const KROMathPoint&) { return 2.0; });
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickSearchCollisions");
    EXPECT_EQ(run.error.number, -1);
    EXPECT_EQ(run.log.find("BFTIER 12123"), std::string::npos) << run.log;
    ExpectEdgesOfBox(run, KROMathPoint(-2, -2, -2), KROMathPoint(12, 22, 32), turned ? 1e-7 : 1e-9);
    EXPECT_EQ(KROhkAlgoElt::GetNbElements(run.context.GetChain(KROhkContext::ERBk)), 0);
    // Every offset plane with each edge curve across it; turned, the
    // boxes of the planes and of the edges parallel to them meet more
    // often, and those pairs are candidates too.
    int candidates = 0, across = 0;
    KROhkCollVertIter it(&run.context, KROhkCollVertIter::EdgeMode);
    while (it.Next()) {
      ++candidates;
      KROhkSurfRep* rep = KROhkSurfRep::Find(&run.context, it.GetData().GetSurface());
      ASSERT_TRUE(rep && rep->GetNbAccuPts() > 0);
      int fixed = -1;
      for (int k = 0; k < 3 && fixed < 0; ++k) {
        bool same = true;
        const double c = run.place.Local(rep->GetAccuPt(0)->GetPoint()).GetCoord(k);
        for (int i = 1; i < rep->GetNbAccuPts(); ++i)
          same = same && std::fabs(run.place.Local(rep->GetAccuPt(i)->GetPoint()).GetCoord(k) - c) < 1e-6;
        if (same) fixed = k;
      }
      KROhkEdgeRep* e = KROhkEdgeRep::Cast(it.GetData().GetECrvRep()->GetRootERep());
      ASSERT_TRUE(fixed >= 0 && e);
      across += std::fabs(run.End(e, 1).GetCoord(fixed) - run.End(e, 0).GetCoord(fixed)) > 1.0;
    }
    EXPECT_EQ(across, 24);
    if (!turned) EXPECT_EQ(candidates, 24);
    EXPECT_GE(candidates, 24);
  }
}

// A knife across the offset box's edge along x (y = z = -2 local), plain
// and turned: the plane x = 3 (local) with a surface rep of offset 0 over
// a wide box. The crossing is recorded, its sharp tri-point made and put in
// a vertex rep at (3, -2, -2), and the edge rep cut there into reps of 5
// and 9.
TEST(CollisionPass, KnifeAcrossAnEdgeCutsIt) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "plain");
    BoxRun run(turned, [](const KROMathPoint&) { return 2.0; });
    EXPECT_EQ(run.error.number, -1);
    KROhkEdgeRep* owner = nullptr;
    for (KROhkEdgeRep* e : run.FinalEdgeReps()) {
      const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
      if (std::fabs(a.GetY() + 2) < 1e-6 && std::fabs(b.GetY() + 2) < 1e-6 && std::fabs(a.GetZ() + 2) < 1e-6 &&
          std::fabs(b.GetZ() + 2) < 1e-6)
        owner = e;
    }
    ASSERT_NE(owner, nullptr);
    const KROMathPoint origin = run.place.Apply(KROMathPoint(3, 0, 0));
    const KROMathVector normal =
        turned ? run.place.Turn(KROMathVector(1, 0, 0), run.place.angle) : KROMathVector(1, 0, 0);
    KROSurface* plane = run.context.GetFactory()->CreatePlane(origin, normal);
    KROOffSurAtt* att = new KROOffSurAtt(&run.context, plane);
    KROhkSurfRep* rep = new KROhkSurfRep(&run.context, att, plane);
    att->AppendSurfRep(rep, 0.0);
    rep->SetStatus(KROhkSurfRep::Final);
    rep->ExtendUVBox(KROSurLimits(-100, 100, -100, 100, plane));
    KROhkCollVertGenData data(&run.context);
    data.SetOffSurObj(att, rep);
    data.SetECrvRep(owner->GetECrvRep());
    KROhkCollVertGen generator(&run.context, &data);
    EXPECT_EQ(generator.GenerateCollisionVReps(), 1);
    KROhkCollVertGen::SortAllBreakPoecs(&run.context);
    KROhkCollVertGen::CreateMissingTptAndVReps(&run.context);
    KROhkEdgeRepBreak* cut = owner->GetBreak();
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->GetNbBkPoecs(), 1);
    ASSERT_NE(cut->GetBkPoec(0).vrep, nullptr);
    EXPECT_LT(run.place.Local(cut->GetBkPoec(0).vrep->GetBarycenter(true)).DistanceTo(KROMathPoint(3, -2, -2)),
              1e-7);
    EXPECT_EQ(KROhkCollVertGen::CutEReps(&run.context), 2);
    EXPECT_EQ(owner->GetStatus(), KROhkBasicEdgeRep::Dead);
    ASSERT_EQ(cut->GetSegments().size(), 2u);
    std::vector<double> lengths;
    for (KROhkEdgeRep* seg : cut->GetSegments()) {
      EXPECT_EQ(seg->GetStatus(), KROhkBasicEdgeRep::Final);
      EXPECT_EQ(seg->GetNbPCReps(), 2);
      lengths.push_back(LengthOf(seg));
    }
    std::sort(lengths.begin(), lengths.end());
    EXPECT_NEAR(lengths[0], 5.0, 1e-6 * 5);
    EXPECT_NEAR(lengths[1], 9.0, 1e-6 * 9);
  }
}

// The same edge rep read as smooth between its two surfaces (their pair
// sharpness -1 on the corner tri-points at both ends): its sharpness is
// -1 (1 before), and the knife's point becomes a curve/surface tri-point
// on the rep's curve, at (3, -2, -2), the rep cut into 5 and 9 as before.
TEST(CollisionPass, SmoothOwnerGetsCurveSurfaceTriPoints) {
  BoxRun run(false, [](const KROMathPoint&) { return 2.0; });
  EXPECT_EQ(run.error.number, -1);
  KROhkEdgeRep* owner = nullptr;
  for (KROhkEdgeRep* e : run.FinalEdgeReps()) {
    const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
    if (std::fabs(a.GetY() + 2) < 1e-6 && std::fabs(b.GetY() + 2) < 1e-6 && std::fabs(a.GetZ() + 2) < 1e-6 &&
        std::fabs(b.GetZ() + 2) < 1e-6)
      owner = e;
  }
  ASSERT_NE(owner, nullptr);
  KROhkPCurveRep* pcs[2] = {owner->GetFirstPCRep(), owner->GetFirstPCRep()->GetNextInERep()};
  ASSERT_NE(pcs[1], nullptr);
  EXPECT_EQ(owner->GetSharpness(pcs[0], pcs[1]), 1);
  const KROSurface* a = pcs[0]->GetPCurve()->GetSurface();
  const KROSurface* b = pcs[1]->GetPCurve()->GetSurface();
  int set = 0;
  for (int end = 0; end < 2; ++end)
    for (KROhkPoint* t = KROhkPoint::NextInVRep(nullptr, owner->GetEndVRep(end)); t;
         t = KROhkPoint::NextInVRep(t, owner->GetEndVRep(end))) {
      KROSharpTriPoint* tri = dynamic_cast<KROSharpTriPoint*>(t);
      if (!tri) continue;
      int i = -1, j = -1;
      for (int k = 0; k < 3; ++k) {
        if (tri->GetSurface(k) == a) i = k;
        if (tri->GetSurface(k) == b) j = k;
      }
      if (i >= 0 && j >= 0 && tri->SetPairSharpness(i, j, -1) >= 0) ++set;
    }
  ASSERT_GE(set, 2);
  EXPECT_EQ(owner->GetSharpness(pcs[0], pcs[1]), -1);
  KROSurface* plane = run.context.GetFactory()->CreatePlane(KROMathPoint(3, 0, 0), KROMathVector(1, 0, 0));
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, plane);
  KROhkSurfRep* rep = new KROhkSurfRep(&run.context, att, plane);
  att->AppendSurfRep(rep, 0.0);
  rep->SetStatus(KROhkSurfRep::Final);
  rep->ExtendUVBox(KROSurLimits(-100, 100, -100, 100, plane));
  KROhkCollVertGenData data(&run.context);
  data.SetOffSurObj(att, rep);
  data.SetECrvRep(owner->GetECrvRep());
  KROhkCollVertGen generator(&run.context, &data);
  EXPECT_EQ(generator.GenerateCollisionVReps(), 1);
  KROhkCollVertGen::SortAllBreakPoecs(&run.context);
  KROhkCollVertGen::CreateMissingTptAndVReps(&run.context);
  KROhkEdgeRepBreak* cut = owner->GetBreak();
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->GetNbBkPoecs(), 1);
  ASSERT_EQ(cut->GetBkPoec(0).tpts.size(), 1u);
  KROCrvSurTriPoint* made = dynamic_cast<KROCrvSurTriPoint*>(cut->GetBkPoec(0).tpts[0]);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetStatus(), KROhkPoint::Final);
  ASSERT_NE(cut->GetBkPoec(0).vrep, nullptr);
  EXPECT_LT(cut->GetBkPoec(0).vrep->GetBarycenter(true).DistanceTo(KROMathPoint(3, -2, -2)), 1e-9);
  EXPECT_EQ(KROhkCollVertGen::CutEReps(&run.context), 2);
  std::vector<double> lengths;
  for (KROhkEdgeRep* seg : cut->GetSegments()) lengths.push_back(LengthOf(seg));
  std::sort(lengths.begin(), lengths.end());
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_NEAR(lengths[0], 5.0, 1e-6 * 5);
  EXPECT_NEAR(lengths[1], 9.0, 1e-6 * 9);
}

// Length of the rep's curve between its end points, by adaptive Simpson
// on the speed (halves agreeing within 1e-12).
double LengthOf(KROhkEdgeRep* e) {
  KROEdgeCurve* c = e->GetEdgeCurve();
  KROCrvParam p0, p1;
  e->GetEndPOEC(0)->GetParamOnCurve(c, p0);
  e->GetEndPOEC(1)->GetParamOnCurve(c, p1);
  double a = p0.GetParam(), b = p1.GetParam();
  if (e->GetOriECrvVsERep() * (b - a) < 0 && c->IsPeriodic()) b += e->GetOriECrvVsERep() * c->GetPeriod();
  if (a > b) std::swap(a, b);
  auto speed = [c](double t) {
    KROMathPoint p;
    KROMathVector d;
    c->Evaluate(t, &p, &d);
    return d.Norm();
  };
  std::function<double(double, double, double, double, double, int)> simpson =
      [&](double lo, double hi, double flo, double fmid, double fhi, int depth) {
        const double m = 0.5 * (lo + hi), flm = speed(0.5 * (lo + m)), frm = speed(0.5 * (m + hi));
        const double whole = (hi - lo) / 6 * (flo + 4 * fmid + fhi);
        const double left = (m - lo) / 6 * (flo + 4 * flm + fmid), right = (hi - m) / 6 * (fmid + 4 * frm + fhi);
        if (depth > 40 || std::fabs(left + right - whole) < 1e-12) return left + right;
        return simpson(lo, m, flo, flm, fmid, depth + 1) + simpson(m, hi, fmid, frm, fhi, depth + 1);
      };
  return simpson(a, b, speed(a), speed(0.5 * (a + b)), speed(b), 0);
}

// The cylinder r = 5, h = 10 and the cone of base r = 5 and apex
// (0,0,10) about the local z axis, turned and moved, every face by +1 and
// -1: the cap arcs are half circles about the axis at the offset caps'
// heights, the laterals run between them (the cylinder's at the offset
// radius, 10 + 2d long; the cone's from the offset apex 10 + d sqrt 5
// to the base arcs of radius 5 + d phi, (5 + d phi) sqrt 5 long).
namespace {
// The pilot's option set from the environment for the runs made in the
// scope.
struct PilotOption {
  std::string name;
  PilotOption(const char* option, const char* value) : name(std::string("KROPLXDebugThick") + option) {
    setenv("KROPLXDebugThickPilot", "GetEnv", 1);
    setenv(name.c_str(), value, 1);
  }
  ~PilotOption() {
    unsetenv(name.c_str());
    unsetenv("KROPLXDebugThickPilot");
  }
};
}  // namespace

struct RevolvedCase {
  const char* name;
  bool cone;
  double d;
  bool bySegments = false;  // the rebuild by segments (PlugWithInits)
};
class RevolvedTurned : public ::testing::TestWithParam<RevolvedCase> {};
TEST_P(RevolvedTurned, ArcsAndLateralsAboutTheTurnedAxis) {
  const RevolvedCase& c = GetParam();
  const double tol = 1e-6, phi = 0.5 * (1 + std::sqrt(5.0));
  std::unique_ptr<PilotOption> plug(c.bySegments ? new PilotOption("PlugWithInits", "1") : nullptr);
  BoxRun run(
      true, [&](const KROMathPoint&) { return c.d; },
      [&](KROGeoFactory* g, const Placement& p) {
        return c.cone ? kro_test::BuildCone(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(0, 0, 10)), 5.0).body
                      : kro_fixtures::MakeCylinder(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(0, 0, 10)), 5.0);
      });
  EXPECT_EQ(run.error.number, -1);
  const double r = c.cone ? 5 + c.d * phi : 5 + c.d, bottom = -c.d;
  const double top = c.cone ? 10 + c.d * std::sqrt(5.0) : 10 + c.d;
  const std::vector<KROhkEdgeRep*> reps = run.FinalEdgeReps();
  ASSERT_EQ(reps.size(), c.cone ? 4u : 6u) << run.log;
  int arcs = 0, lines = 0;
  for (KROhkEdgeRep* e : reps) {
    const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
    const double length = LengthOf(e);
    if (std::fabs(a.GetZ() - b.GetZ()) < tol) {
      ++arcs;
      EXPECT_TRUE(std::fabs(a.GetZ() - bottom) < tol || (!c.cone && std::fabs(a.GetZ() - top) < tol)) << a.GetZ();
      EXPECT_NEAR(std::hypot(a.GetX(), a.GetY()), r, tol);
      EXPECT_NEAR(std::hypot(a.GetX() + b.GetX(), a.GetY() + b.GetY()), 0, tol);
      EXPECT_NEAR(length, KROPI * r, tol * r);
      EXPECT_EQ(e->GetNbPCReps(), 2);
    } else {
      ++lines;
      const KROMathPoint& hi = a.GetZ() > b.GetZ() ? a : b;
      const KROMathPoint& lo = a.GetZ() > b.GetZ() ? b : a;
      EXPECT_NEAR(lo.GetZ(), bottom, tol);
      EXPECT_NEAR(hi.GetZ(), top, tol);
      EXPECT_NEAR(std::hypot(lo.GetX(), lo.GetY()), r, tol);
      EXPECT_NEAR(length, c.cone ? r * std::sqrt(5.0) : 10 + 2 * c.d, tol * length);
    }
    EXPECT_NO_THROW(e->CheckValid(1));
  }
  EXPECT_EQ(arcs, c.cone ? 2 : 4);
  EXPECT_EQ(lines, 2);
}
INSTANTIATE_TEST_SUITE_P(PlusAndMinusOne, RevolvedTurned,
                         ::testing::Values(RevolvedCase{"CylinderOut", false, 1.0}, RevolvedCase{"CylinderIn", false, -1.0},
                                           RevolvedCase{"ConeOut", true, 1.0}, RevolvedCase{"ConeIn", true, -1.0}),
                         [](const ::testing::TestParamInfo<RevolvedCase>& i) { return std::string(i.param.name); });
// The same by segments: the same edge reps.
INSTANTIATE_TEST_SUITE_P(BySegments, RevolvedTurned,
                         ::testing::Values(RevolvedCase{"CylinderOut", false, 1.0, true},
                                           RevolvedCase{"CylinderIn", false, -1.0, true},
                                           RevolvedCase{"ConeOut", true, 1.0, true},
                                           RevolvedCase{"ConeIn", true, -1.0, true}),
                         [](const ::testing::TestParamInfo<RevolvedCase>& i) { return std::string(i.param.name); });

// Seeded cylinders beside the acceptance's: radius 3 to 8, height 6 to
// 20, the lateral face by one value in [-2, 3] and each cap by its own in
// [-2, 3], turned about a random axis and moved: half circles of the
// offset radius at the caps' offset heights, the laterals between them.
TEST(RevolvedTurned, SeededCylinders) {
  std::mt19937 random(1216);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int seed = 0; seed < 8; ++seed) {
    const double r = 3 + 5 * unit(random), h = 6 + 14 * unit(random);
    const double side = -2 + 5 * unit(random), bottom = -2 + 5 * unit(random), top = -2 + 5 * unit(random);
    Placement place{true};
    place.angle = 2 * KROPI * unit(random);
    const double th = std::acos(2 * unit(random) - 1), ph = 2 * KROPI * unit(random);
    place.axis = KROMathVector(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    place.move = KROMathVector(20 * unit(random) - 10, 20 * unit(random) - 10, 20 * unit(random) - 10);
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " r " << r << " h " << h << " offsets " << side << " "
                                      << bottom << " " << top << " angle " << place.angle);
    BoxRun run(
        place,
        [&](const KROMathPoint& c) {
          if (std::fabs(c.GetZ()) < 1e-6 && std::hypot(c.GetX(), c.GetY()) < 1e-6) return bottom;
          if (std::fabs(c.GetZ() - h) < 1e-6 && std::hypot(c.GetX(), c.GetY()) < 1e-6) return top;
          return side;
        },
        [&](KROGeoFactory* g, const Placement& p) {
          return kro_fixtures::MakeCylinder(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(0, 0, h)), r);
        });
    EXPECT_EQ(run.error.number, -1);
    const double tol = 1e-6, radius = r + side, z0 = -bottom, z1 = h + top;
    const std::vector<KROhkEdgeRep*> reps = run.FinalEdgeReps();
    ASSERT_EQ(reps.size(), 6u);
    int arcs = 0, lines = 0;
    for (KROhkEdgeRep* e : reps) {
      const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
      EXPECT_NEAR(std::hypot(a.GetX(), a.GetY()), radius, tol);
      EXPECT_NEAR(std::hypot(b.GetX(), b.GetY()), radius, tol);
      if (std::fabs(a.GetZ() - b.GetZ()) < tol) {
        ++arcs;
        EXPECT_TRUE(std::fabs(a.GetZ() - z0) < tol || std::fabs(a.GetZ() - z1) < tol) << a.GetZ();
        EXPECT_NEAR(LengthOf(e), KROPI * radius, tol * radius);
      } else {
        ++lines;
        EXPECT_NEAR(std::fmin(a.GetZ(), b.GetZ()), z0, tol);
        EXPECT_NEAR(std::fmax(a.GetZ(), b.GetZ()), z1, tol);
        EXPECT_NEAR(LengthOf(e), z1 - z0, tol * (z1 - z0));
      }
      EXPECT_NO_THROW(e->CheckValid(1));
    }
    EXPECT_EQ(arcs, 4);
    EXPECT_EQ(lines, 2);
  }
}

// Seeded cones beside the acceptance's (base r = 5 at z = 0, apex at
// z = 10, tan of the half angle 1/2): the lateral face by one value and
// the base by another, each in [-1.5, 2], turned and moved at random. The
// offset cone's apex is at 10 + d sqrt 5 on the axis; the base arcs lie
// at z = -b with radius (apex + b) / 2; the laterals run from the apex to
// them, (apex + b) sqrt 5 / 2 long.
TEST(RevolvedTurned, SeededCones) {
  std::mt19937 random(51);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int seed = 0; seed < 12; ++seed) {
    const double side = -1.5 + 3.5 * unit(random), base = -1.5 + 3.5 * unit(random);
    Placement place{true};
    place.angle = 2 * KROPI * unit(random);
    const double th = std::acos(2 * unit(random) - 1), ph = 2 * KROPI * unit(random);
    place.axis = KROMathVector(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    place.move = KROMathVector(20 * unit(random) - 10, 20 * unit(random) - 10, 20 * unit(random) - 10);
    SCOPED_TRACE(::testing::Message() << std::setprecision(17) << "seed " << seed << " offsets " << side << " "
                                      << base << " angle " << place.angle << " axis " << place.axis.GetX() << " "
                                      << place.axis.GetY() << " " << place.axis.GetZ() << " move "
                                      << place.move.GetX() << " " << place.move.GetY() << " " << place.move.GetZ());
    BoxRun run(
        place,
        [&](const KROMathPoint& c) { return std::fabs(c.GetZ()) < 1e-6 ? base : side; },
        [](KROGeoFactory* g, const Placement& p) {
          return kro_test::BuildCone(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(0, 0, 10)), 5.0).body;
        });
    EXPECT_EQ(run.error.number, -1) << run.log.substr(0, 3000);
    const double tol = 1e-6, apex = 10 + side * std::sqrt(5.0), r = (apex + base) / 2;
    const std::vector<KROhkEdgeRep*> reps = run.FinalEdgeReps();
    ASSERT_EQ(reps.size(), 4u);
    int arcs = 0, lines = 0;
    for (KROhkEdgeRep* e : reps) {
      const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
      const double length = LengthOf(e);
      if (std::fabs(a.GetZ() - b.GetZ()) < tol) {
        ++arcs;
        EXPECT_NEAR(a.GetZ(), -base, tol);
        EXPECT_NEAR(std::hypot(a.GetX(), a.GetY()), r, tol);
        EXPECT_NEAR(length, KROPI * r, tol * r);
      } else {
        ++lines;
        const KROMathPoint& top = a.GetZ() > b.GetZ() ? a : b;
        EXPECT_LT(top.DistanceTo(KROMathPoint(0, 0, apex)), tol);
        EXPECT_NEAR(length, r * std::sqrt(5.0), tol * length);
      }
      EXPECT_NO_THROW(e->CheckValid(1));
    }
    EXPECT_EQ(arcs, 2);
    EXPECT_EQ(lines, 2);
  }
}

// The ball R = 10 (four faces on two spheres meeting on the equator),
// turned and moved, by +2 and -2: six reps on the sphere of radius 10 + d,
// four quarter meridians (pi (10 + d) / 2) and two half equators
// (pi (10 + d)), every end at that radius.
TEST(RevolvedTurned, BallMeridiansAndEquator) {
  for (double d : {2.0, -2.0}) {
    SCOPED_TRACE(d);
    BoxRun run(
        true, [&](const KROMathPoint&) { return d; },
        [](KROGeoFactory* g, const Placement& p) {
          const KROMathPoint o = p.Apply(KROMathPoint(0, 0, 0));
          auto dir = [&](double x, double y, double z) {
            return KROMathDirection(p.Apply(KROMathPoint(x, y, z)) - o);
          };
          return kro_test::BuildSphere(g, KROMathAxis(o, dir(1, 0, 0), dir(0, 1, 0), dir(0, 0, 1)), 10.0).body;
        });
    EXPECT_EQ(run.error.number, -1);
    const double r = 10 + d, tol = 1e-7;
    const std::vector<KROhkEdgeRep*> reps = run.FinalEdgeReps();
    ASSERT_EQ(reps.size(), 6u);
    int meridians = 0, equators = 0;
    for (KROhkEdgeRep* e : reps) {
      const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
      EXPECT_NEAR(a.DistanceTo(KROMathPoint(0, 0, 0)), r, tol);
      EXPECT_NEAR(b.DistanceTo(KROMathPoint(0, 0, 0)), r, tol);
      const double length = LengthOf(e);
      if (std::fabs(a.GetZ()) < tol && std::fabs(b.GetZ()) < tol) {
        ++equators;
        EXPECT_NEAR(length, KROPI * r, tol * r);
      } else {
        ++meridians;
        EXPECT_NEAR(length, KROPI * r / 2, tol * r);
      }
      EXPECT_NO_THROW(e->CheckValid(1));
    }
    EXPECT_EQ(meridians, 4);
    EXPECT_EQ(equators, 2);
  }
}

// Seeded balls: radius 4 to 12, every face by one value in [-0.7 R, R],
// turned about a random axis and moved: six reps on the offset sphere.
TEST(RevolvedTurned, SeededBalls) {
  std::mt19937 random(1051);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int seed = 0; seed < 6; ++seed) {
    const double radius = 4 + 8 * unit(random), d = radius * (-0.7 + 1.7 * unit(random));
    Placement place{true};
    place.angle = 2 * KROPI * unit(random);
    const double th = std::acos(2 * unit(random) - 1), ph = 2 * KROPI * unit(random);
    place.axis = KROMathVector(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    place.move = KROMathVector(20 * unit(random) - 10, 20 * unit(random) - 10, 20 * unit(random) - 10);
    SCOPED_TRACE(::testing::Message() << std::setprecision(17) << "seed " << seed << " radius " << radius
                                      << " offset " << d << " angle " << place.angle);
    BoxRun run(
        place, [&](const KROMathPoint&) { return d; },
        [&](KROGeoFactory* g, const Placement& p) {
          const KROMathPoint o = p.Apply(KROMathPoint(0, 0, 0));
          auto dir = [&](double x, double y, double z) {
            return KROMathDirection(p.Apply(KROMathPoint(x, y, z)) - o);
          };
          return kro_test::BuildSphere(g, KROMathAxis(o, dir(1, 0, 0), dir(0, 1, 0), dir(0, 0, 1)), radius).body;
        });
    EXPECT_EQ(run.error.number, -1) << run.log.substr(0, 2000);
    const double r = radius + d, tol = 1e-7;
    const std::vector<KROhkEdgeRep*> reps = run.FinalEdgeReps();
    ASSERT_EQ(reps.size(), 6u);
    for (KROhkEdgeRep* e : reps) {
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(run.End(e, k).DistanceTo(KROMathPoint(0, 0, 0)), r, tol);
      const double length = LengthOf(e);
      EXPECT_TRUE(std::fabs(length - KROPI * r) < tol * r || std::fabs(length - KROPI * r / 2) < tol * r) << length;
      EXPECT_NO_THROW(e->CheckValid(1));
    }
  }
}

// The rebuild by init edges on the couple of the box's offset faces
// x = -2 and y = -2 (+2): the operator seeded with the two corners' thick
// points gives one solution between them, recorded (in its own sense, by
// its sign) in the leaving slot of its start and the arriving slot of its
// end, matched with the
// input edge along x = 0, y = 0 spanning both ends; its edge rep runs on
// the line between the corners. The repair of the edge follows it as a
// path of one record from the start flag to the end flag.
TEST(XEdgeRebuild, OneCoupleOfTheBox) {
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  homotopy.Run();
  KROhkHomEdgIter iter(&run.context, 0);
  bool found = false;
  while (!found && iter.NextCoupleOfSurfaces()) {
    const KROhkHomEdgGenData& data = iter.GetData();
    if (iter.GetKind() != 2 || data.GetInitEdgList().size() != 1) continue;
    KROEdge* edge = data.GetInitEdgList()[0].edge;
    KROMathBox b;
    edge->GetCurve()->GetBoundingBox(b);
    if (b.GetMax(0) > 1e-6 || b.GetMax(1) > 1e-6) continue;
    found = true;
    KROhkXEdgeRebuild rebuild(&run.context, &run.driver);
    rebuild.InitializeFrom(data);
    ASSERT_EQ(rebuild.GetNbInits(), 2);
    rebuild.UpdateOpInits();
    rebuild.RunIntersection(0);
    rebuild.FindInitEdges(data);
    int joining = 0, between = -1;
    for (size_t j = 0; j < rebuild.GetRecords().size(); ++j) {
      const KROhkXEdgeRebuild::Record& r = rebuild.GetRecords()[j];
      if (r.init[0] < 0 || r.init[1] < 0) continue;
      ++joining;
      between = static_cast<int>(j);
      ASSERT_NE(r.sign, 0);
      // In the record's own orientation (its sign), it leaves its start.
      const int32_t from = r.init[r.sign > 0 ? 0 : 1], to = r.init[r.sign > 0 ? 1 : 0];
      EXPECT_EQ(rebuild.GetConnected(from, 1), between);
      EXPECT_EQ(rebuild.GetConnected(to, 0), between);
      EXPECT_EQ(r.initEdge, edge);
      EXPECT_EQ(r.bothSides, 1);
      EXPECT_EQ(rebuild.GetOtherEnd(from, between), to);
    }
    ASSERT_EQ(joining, 1);
    rebuild.FindEndPoints(data, 0);
    rebuild.PropagateEndPoints();
    std::vector<int32_t> path;
    ASSERT_EQ(rebuild.IsEdgeRebuilt(path), 1);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0], between);
    KROhkEdgeRep* rep = rebuild.GenerateERep(between, &data);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetNbPCReps(), 2);
    const KROMathPoint a = rep->GetEndVRep(0)->GetBarycenter(), c = rep->GetEndVRep(1)->GetBarycenter();
    EXPECT_NEAR(a.GetX(), -2, 1e-9);
    EXPECT_NEAR(a.GetY(), -2, 1e-9);
    EXPECT_NEAR(std::fabs(a.GetZ() - c.GetZ()), 34, 1e-9);
    EXPECT_EQ(rebuild.IsLoopOnOneVRep(between), 0);
    EXPECT_EQ(rebuild.HasInitFaceMismatch(between), 0);
  }
  EXPECT_TRUE(found);
}

// A second rep of one of the box's edges (+2), its ends swapped and
// running against the curve, on the first rep's edge curve with its
// p-curve on one surface rep: the two are confused there and merged into
// one multi edge rep (the first along it, 1, the second against, -1) and
// one final rep on their curve between the first's ends, with the first's
// two p-curve reps (the second's is the same p-curve, not kept); both
// merged reps turn Dead. Taken the other way round (the second first), the
// merged curve runs against the multi edge rep: special case 18, the ends
// swapped, the same final rep.
TEST(MultiERep, TwoRepsWithReversedEndsOnOneCurve) {
  for (bool secondFirst : {false, true}) {
    SCOPED_TRACE(secondFirst ? "second first" : "first first");
    kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
    KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
    homotopy.Init();
    homotopy.Run();
    ASSERT_EQ(KROhkHomEdgGen2Sur::GenerateAllCouples(&run.context), 12);
    KROhkEdgeRep* a =
        KROhkEdgeRep::Cast(KROhkAlgoElt::NextFromOldest(run.context.GetChain(KROhkContext::ERep), nullptr));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetNbPCReps(), 2);
    KROhkPCurveRep* pa = a->GetFirstPCRep();
    KROhkVertexRep* ends[2] = {a->GetEndVRep(1), a->GetEndVRep(0)};
    KROPointOnEdgeCurve* points[2] = {a->GetEndPOEC(1), a->GetEndPOEC(0)};
    KROhkEdgeRep* b = new KROhkEdgeRep(&run.context, ends, a->GetEdgeCurve(), points,
                                       static_cast<int16_t>(-a->GetOriECrvVsERep()), a->GetInitERep(),
                                       static_cast<int16_t>(-a->GetOriVsInitERep()), nullptr);
    KROhkAccuPt* accu[2] = {pa->GetEndAccuPt(0), pa->GetEndAccuPt(1)};
    b->AppendPCurve(pa->GetPCurve(), static_cast<int16_t>(-pa->GetOriVsERep()), 2, pa->GetVolSideGuess(),
                    pa->GetSurfRep(), accu, nullptr, 0, nullptr);
    b->SetStatus(KROhkBasicEdgeRep::Final);
    ASSERT_TRUE(KROhkMultiERep::AreConfused(&run.context, pa, b->GetFirstPCRep()));
    // The special cases' row of the debug pilot writes them on the
    // standard trace stream.
    KROhkDbgPilot::Get()->SetDbg(kSpecialCaseRow, 1);
    CapturedStreams quiet;
    KROhkMultiERep* m = nullptr;
    if (secondFirst) {
      int16_t created = 0;
      m = KROhkMultiERep::StoreAsMergeable(&run.context, b, a, -1, created);
      EXPECT_EQ(created, 1);
    } else {
      EXPECT_EQ(KROhkMultiERep::Initialize(&run.context), 1);
      m = KROhkMultiERep::Cast(KROhkAlgoElt::NextFromOldest(run.context.GetChain(KROhkContext::MErp), nullptr));
    }
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetERepOrientation(a), secondFirst ? -1 : 1);
    EXPECT_EQ(m->GetERepOrientation(b), secondFirst ? 1 : -1);
    EXPECT_EQ(m->GetNbPCReps(), 3);
    EXPECT_EQ(KROhkMultiERep::MakeAllFinalEReps(&run.context), 1);
    quiet.End();
    KROhkDbgPilot::Get()->SetDbg(kSpecialCaseRow, 0);
    EXPECT_EQ(quiet.out.find("HandleSpecialCase - number  18") != std::string::npos, secondFirst) << quiet.out;
    KROhkEdgeRep* final = m->GetFinalERep();
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->GetStatus(), KROhkBasicEdgeRep::Final);
    EXPECT_EQ(a->GetStatus(), KROhkBasicEdgeRep::Dead);
    EXPECT_EQ(b->GetStatus(), KROhkBasicEdgeRep::Dead);
    EXPECT_EQ(a->GetNbPCReps(), 0);
    EXPECT_EQ(b->GetNbPCReps(), 0);
    EXPECT_EQ(final->GetEdgeCurve(), a->GetEdgeCurve());
    EXPECT_EQ(final->GetNbPCReps(), 2);
    // The final rep runs along its curve between the first rep's ends.
    EXPECT_EQ(final->GetOriECrvVsERep(), 1);
    const int16_t along = a->GetOriECrvVsERep();
    EXPECT_EQ(final->GetEndVRep(0), a->GetEndVRep(along > 0 ? 0 : 1));
    EXPECT_EQ(final->GetEndVRep(1), a->GetEndVRep(along > 0 ? 1 : 0));
    EXPECT_NO_THROW(final->CheckValid(1));
    for (KROhkPCurveRep* p = final->GetFirstPCRep(); p; p = p->GetNextInERep()) {
      int index = -1;
      EXPECT_EQ(p->GetSurfRep()->FindERep(final, &index), 1);
      EXPECT_EQ(p->GetSurfRep()->FindERep(a), 0);
      EXPECT_EQ(p->GetSurfRep()->FindERep(b), 0);
    }
    // A second search finds nothing more to merge.
    EXPECT_EQ(KROhkMultiERep::Initialize(&run.context), 0);
  }
}

// The same couple with its second surface rep at work: the solution's
// curve is released from the work surface (a new edge curve of the other
// surface's pcurve alone) and the rep gets its p-curve rep there only.
TEST(XEdgeRebuild, WorkSurfaceReleasedFromTheCurve) {
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  homotopy.Run();
  KROhkHomEdgIter iter(&run.context, 0);
  bool found = false;
  while (!found && iter.NextCoupleOfSurfaces()) {
    const KROhkHomEdgGenData& data = iter.GetData();
    if (iter.GetKind() != 2 || data.GetInitEdgList().size() != 1) continue;
    found = true;
    data._Srep[1]->SetStatus(KROhkSurfRep::Work);
    KROhkXEdgeRebuild rebuild(&run.context, &run.driver);
    rebuild.InitializeFrom(data);
    rebuild.UpdateOpInits();
    rebuild.RunIntersection(0);
    rebuild.FindInitEdges(data);
    for (size_t j = 0; j < rebuild.GetRecords().size(); ++j) {
      const KROhkXEdgeRebuild::Record& r = rebuild.GetRecords()[j];
      if (r.init[0] < 0 || r.init[1] < 0) continue;
      KROhkEdgeRep* rep = rebuild.GenerateERep(static_cast<int32_t>(j), &data);
      ASSERT_NE(rep, nullptr);
      ASSERT_EQ(rep->GetNbPCReps(), 1);
      EXPECT_EQ(rep->GetFirstPCRep()->GetSurfRep(), data._Srep[0]);
      EXPECT_EQ(rep->GetEdgeCurve()->GetNbCurves(), 1);
      EXPECT_EQ(rep->GetEdgeCurve()->GetPCurveOn(data._ImageSur[1]), nullptr);
      EXPECT_NO_THROW(rep->CheckValid(1));
    }
    data._Srep[1]->SetStatus(KROhkSurfRep::Final);
  }
  EXPECT_TRUE(found);
}

// The edge stage's traces under its row of the debug pilot (24): its
// entry, each generator with the iterator's state, the total of the walk,
// the chains after the generation and the check of the reps' ends.
TEST(EdgeStage, TracesUnderItsRow) {
  const int kEdgeOffRow = 24;
  KROhkDbgPilot::Get()->SetDbg(kEdgeOffRow, 1);
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  homotopy.Run();
  KROhkEdgeOff stage(&run.driver, run.body->GetDomain(1));
  CapturedStreams quiet;
  stage.Run();
  quiet.End();
  KROhkDbgPilot::Get()->SetDbg(kEdgeOffRow, 0);
  EXPECT_EQ(stage.GetNbMade(), 12);
  for (const char* line : {"KROhkEdgeOff::Run - entree", "Generateur #1 : Etat de l'iterateur:",
                           "+------------------ KROhkHomEdgIter", "TotNbEReps=12",
                           "apres generation : 12 ereps"})
    EXPECT_NE(quiet.out.find(line), std::string::npos) << line << "\n" << quiet.out.substr(0, 2000);
  // Off, the stage is quiet.
  kro_fixtures::OffsetFacesRun again(kro_fixtures::Box, 2.0);
  KROhkHomotp second(&again.driver, again.body->GetDomain(1), nullptr);
  second.Init();
  second.Run();
  KROhkEdgeOff silent(&again.driver, again.body->GetDomain(1));
  CapturedStreams none;
  silent.Run();
  none.End();
  EXPECT_EQ(none.out.find("KROhkEdgeOff"), std::string::npos);
}

// With stop points asked for, the box couple's solutions that leave the
// work box without meeting an init end at stop points: bi-points on both
// offset planes in final vertex reps of their own, at the solution's end,
// appended after the inits with their signature (+1 at a start, -1 at an
// end); the records between them and the inits then make edge reps.
TEST(XEdgeRebuild, StopPointsWhereSolutionsLeaveTheBox) {
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  homotopy.Run();
  KROhkHomEdgIter iter(&run.context, 0);
  bool found = false;
  while (!found && iter.NextCoupleOfSurfaces()) {
    const KROhkHomEdgGenData& data = iter.GetData();
    if (iter.GetKind() != 2 || data.GetInitEdgList().size() != 1) continue;
    found = true;
    KROhkXEdgeRebuild rebuild(&run.context, &run.driver);
    rebuild.InitializeFrom(data);
    rebuild.UpdateOpInits();
    rebuild.RunIntersection(1);
    ASSERT_GT(rebuild.GetNbPts(), rebuild.GetNbInits());
    int stops = 0;
    for (const KROhkXEdgeRebuild::Record& r : rebuild.GetRecords())
      for (int k = 0; k < 2; ++k) {
        ASSERT_GE(r.init[k], 0);
        if (r.init[k] < rebuild.GetNbInits()) continue;
        ++stops;
        EXPECT_EQ(rebuild.GetSignature(r.init[k]), k == 0 ? 1 : -1);
      }
    EXPECT_EQ(stops, rebuild.GetNbPts() - rebuild.GetNbInits());
    rebuild.FindInitEdges(data);
    EXPECT_GT(rebuild.GenerateAllEReps(1), 0);
    for (const KROhkXEdgeRebuild::Record& r : rebuild.GetRecords()) {
      if (!r.edgeRep) continue;
      EXPECT_EQ(r.edgeRep->GetNbPCReps(), 2);
      for (int k = 0; k < 2; ++k) {
        KROhkVertexRep* v = r.edgeRep->GetEndVRep(k);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->IsFinal());
        KROCrvParam t;
        ASSERT_TRUE(r.edgeRep->GetEndPOEC(k)->GetParamOnCurve(r.edgeRep->GetEdgeCurve(), t));
        EXPECT_LT(r.edgeRep->GetEdgeCurve()->EvalPoint(t).DistanceTo(v->GetBarycenter()), 1e-9);
      }
      EXPECT_NO_THROW(r.edgeRep->CheckValid(1));
    }
  }
  EXPECT_TRUE(found);
}

// The init arrays: exactly the first request, then 50 beyond the request.
TEST(XEdgeRebuild, InitArraysGrowByFifty) {
  FactoryScope f;
  KROBody* body = kro_fixtures::Box(f);
  KROhkDbgPilot debug{1, 0};
  KROhkContext context(body, 1, &debug);
  KROhkXEdgeRebuild rebuild(&context, nullptr);
  rebuild.MajAllocInits(5);
  EXPECT_EQ(rebuild.GetMaxSizeInits(), 5);
  rebuild.MajAllocInits(3);
  EXPECT_EQ(rebuild.GetMaxSizeInits(), 5);
  rebuild.MajAllocInits(6);
  EXPECT_EQ(rebuild.GetMaxSizeInits(), 56);
  EXPECT_THROW(rebuild.PositionOn(0), KROErrorThrow);
}


// A case the seeded cones found: the cone turned by 4.5934705662126989
// about (-0.857, 0.511, -0.066) and moved, its lateral face offset inwards
// (-0.83, and -1 as well). The lateral face's surface rep was built over
// a box reaching the apex, where the parallels' curvature has no bound:
// whether the offset passed its curvature limit there hung on the last
// digit of the apex's parameter, and here it turned Degener, so the apex's
// multi-normal point found no offset surface for its catch-up (internal
// error). The box now stops at the catch-up feet on the cone too.
TEST(RevolvedTurned, InwardConeAtTheApexTurned) {
  for (double side : {-0.8272348546580367, -1.0}) {
    Placement place{true};
    place.angle = 4.5934705662126989;
    place.axis = KROMathVector(-0.85704948651927093, 0.51101616251258819, -0.065792547510808833);
    place.move = KROMathVector(-5.832489287880616, -8.8249078226985365, -9.3838492048498665);
    BoxRun run(
        place, [&](const KROMathPoint&) { return side; },
        [](KROGeoFactory* g, const Placement& p) {
          return kro_test::BuildCone(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(0, 0, 10)), 5.0).body;
        });
    EXPECT_EQ(run.error.number, -1) << side << run.log.substr(0, 2000);
    EXPECT_EQ(run.FinalEdgeReps().size(), 4u) << side;
  }
}

}  // namespace

// ---------------------------------------------------------- rebuild by segments


class BoxBySegments : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// The box's cases again with the rebuild by segments (PlugWithInits): the
// same edge reps as the rebuild by init edges, plain and turned, and the
// corners' 8 final vertex reps only.
TEST_P(BoxBySegments, SameEdgeRepsAsByInitEdges) {
  const BoxCase cases[] = {
      {"plus2", [](const KROMathPoint&) { return 2.0; }, KROMathPoint(-2, -2, -2), KROMathPoint(12, 22, 32)},
      {"minus2", [](const KROMathPoint&) { return -2.0; }, KROMathPoint(2, 2, 2), KROMathPoint(8, 18, 28)},
      {"threeFaces",
       [](const KROMathPoint& c) {
         if (std::fabs(c.GetX() - 10) < 1e-6) return 1.0;
         if (std::fabs(c.GetY() - 20) < 1e-6) return 2.0;
         if (std::fabs(c.GetZ() - 30) < 1e-6) return 3.0;
         return 0.0;
       },
       KROMathPoint(0, 0, 0), KROMathPoint(11, 22, 33)},
  };
  const BoxCase& c = cases[std::get<0>(GetParam())];
  SCOPED_TRACE(c.name);
  PilotOption plug("PlugWithInits", "1");
  BoxRun run(std::get<1>(GetParam()), c.offset);
  ASSERT_EQ(run.context.GetPilot().GetPlugWithInits(), 1);
  EXPECT_EQ(run.error.number, -1) << run.error.key;
  ExpectEdgesOfBox(run, c.lo, c.hi, std::get<1>(GetParam()) ? 1e-7 : 1e-9);
  // The corners alone: none left where the planes' lines leave the
  // intersection's box.
  EXPECT_EQ(run.FinalVertexReps().size(), 8u);
}
INSTANTIATE_TEST_SUITE_P(ThreeCases, BoxBySegments,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Bool()));

namespace {
// The live embryos of a rebuild by segments, oldest first.
std::vector<KROhkEdgeEmbryo*> LiveEmbryos(const KROhkX2SRebuild& rebuild) {
  std::vector<KROhkEdgeEmbryo*> live;
  for (KROhkEdgeEmbryo* e = rebuild.NextEmbryo(nullptr); e; e = rebuild.NextEmbryo(e))
    if (e->GetStatus() != KROhkBasicEdgeRep::Dead) live.insert(live.begin(), e);
  return live;
}
}  // namespace

// One couple of the box +2 (the offsets of x = 0 and y = 0, sharing the
// vertical edge at the origin): the marching from the first init gives a
// solution to a box exit each way, the upper one through the second init;
// that one is cut there (its embryo Dead): three segments, the middle one on the init
// edge with both sides connected between the inits' vertex reps, the outer
// ones ending at stop points; only the middle one becomes an edge rep (34
// long, two p-curve reps), the outer ones only with `all`; the graph of
// segments matches the init edge's (open, open).
TEST(X2SRebuild, OneCoupleOfTheBoxCutIntoSegments) {
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  homotopy.Run();
  KROhkHomEdgIter iter(&run.context, 0);
  bool found = false;
  while (!found && iter.NextCoupleOfSurfaces()) {
    const KROhkHomEdgGenData& data = iter.GetData();
    if (iter.GetKind() != 2 || data.GetInitEdgList().size() != 1) continue;
    KROEdge* edge = data.GetInitEdgList()[0].edge;
    KROMathBox b;
    edge->GetCurve()->GetBoundingBox(b);
    if (b.GetMax(0) > 1e-6 || b.GetMax(1) > 1e-6) continue;
    found = true;
    KROhkX2SRebuild rebuild(&run.context, &run.driver);
    rebuild.InitializeFrom(data);
    ASSERT_EQ(KROhkAlgoElt::GetNbElements(rebuild.GetInitChain()), 2);
    // Marching both ways from the first init: one solution down to a box
    // exit, one up through the second init to the other exit.
    EXPECT_EQ(rebuild.SimpleRun(0, 0), 2);
    // One op-init per point, both directions.
    ASSERT_EQ(rebuild.GetNbOpInits(), 2);
    EXPECT_EQ(static_cast<int>(rebuild.GetOpInitSigns()[0]), 5);
    std::vector<KROhkEdgeEmbryo*> solutions = LiveEmbryos(rebuild);
    ASSERT_EQ(solutions.size(), 2u);
    KROhkEdgeEmbryo* through = nullptr;
    for (KROhkEdgeEmbryo* e : solutions) {
      std::vector<int32_t> numbers;
      e->GetExitNumero(numbers);
      ASSERT_GE(numbers.size(), 2u);
      if (numbers.size() == 3) through = e;
      // One end an init, the other a box exit (a stop point made there).
      EXPECT_EQ(e->GetEndPoint(0)->IsPrimitive() + e->GetEndPoint(1)->IsPrimitive(), 1);
      EXPECT_EQ(e->HasStopEnd(), 1);
    }
    ASSERT_NE(through, nullptr);
    KROhkInitExit* crossed = rebuild.InitOfOpInit(1);
    ASSERT_NE(crossed, nullptr);
    EXPECT_EQ(crossed->IsPrimitive(), 1);
    EXPECT_EQ(through->IsCrossing(crossed, 0), 1);
    EXPECT_EQ(rebuild.CutIntoSegments(2), 1);
    EXPECT_EQ(through->GetStatus(), KROhkBasicEdgeRep::Dead);
    std::vector<KROhkEdgeEmbryo*> live = LiveEmbryos(rebuild);
    ASSERT_EQ(live.size(), 3u);
    rebuild.FindInitEdges(data);
    int middle = 0;
    for (KROhkEdgeEmbryo* e : live) {
      if (e->HasStopEnd()) continue;
      EXPECT_EQ(e->GetOriginalEmbryo(), through);
      ++middle;
      EXPECT_EQ(e->GetEndPoint(0)->IsPrimitive() + e->GetEndPoint(1)->IsPrimitive(), 2);
      ASSERT_NE(e->GetIEdgeRep(), nullptr);
      EXPECT_EQ(e->GetIEdgeRep()->GetEdge(), edge);
      EXPECT_EQ(e->_bothInitSidesConnected, 1);
    }
    EXPECT_EQ(middle, 1);
    EXPECT_EQ(rebuild.ComputeGraphMatching(data), 1);
    ASSERT_EQ(rebuild.GetWireMatches().size(), 1u);
    EXPECT_EQ(rebuild.GetWireMatches()[0].expected, 1);
    EXPECT_EQ(rebuild.GetWireMatches()[0].reached, 1);
    EXPECT_EQ(rebuild.GenerateAllEReps(0), 1);
    KROhkEdgeRep* rep = nullptr;
    for (KROhkEdgeEmbryo* e : live)
      if (!e->HasStopEnd()) rep = e->GetExistingERep();
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetStatus(), KROhkBasicEdgeRep::Final);
    EXPECT_EQ(rep->GetNbPCReps(), 2);
    EXPECT_EQ(rep->GetInitERep(), KROhkInitEdgeRep::Find(&run.context, edge));
    const KROMathPoint a = rep->GetEndVRep(0)->GetBarycenter(), c = rep->GetEndVRep(1)->GetBarycenter();
    EXPECT_NEAR(a.GetX(), -2, 1e-9);
    EXPECT_NEAR(a.GetY(), -2, 1e-9);
    EXPECT_NEAR(std::fabs(a.GetZ() - c.GetZ()), 34, 1e-9);
    EXPECT_NO_THROW(rep->CheckValid(1));
    // With `all` the outer segments too, to the stop points.
    EXPECT_EQ(rebuild.GenerateAllEReps(1), 3);
  }
  EXPECT_TRUE(found);
}

// The points' op-init ranges and tangent pairs, and the embryos' cutting
// and edge reps at their edges: a range grows by a neighbouring op-init
// and stays for one two beyond (non-adherent); a pair on the same lines
// as a stored one (reversed, or turned by less than half a degree) is not
// appended and keeps its signature only when both agree; two cuts at one
// point give two segments (the piece between them dropped); an embryo
// whose ends share a vertex rep gives no edge rep.
TEST(X2SRebuild, RangesPairsCutsAndLoops) {
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
  KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  homotopy.Run();
  KROhkHomEdgIter iter(&run.context, 0);
  ASSERT_TRUE(iter.NextCoupleOfSurfaces());
  while (iter.GetKind() != 2 || iter.GetData().GetTptList().size() < 2) ASSERT_TRUE(iter.NextCoupleOfSurfaces());
  const KROhkHomEdgGenData& data = iter.GetData();
  KROhkX2SRebuild rebuild(&run.context, &run.driver);
  rebuild.InitializeFrom(data);

  KROhkInitExit* p = new KROhkInitExit(&run.context, rebuild.GetInitChain(), &rebuild, 0);
  int16_t nonAdherent = 1;
  p->AddStartingPoint(7, nonAdherent);
  EXPECT_EQ(nonAdherent, 0);
  p->AddStartingPoint(8, nonAdherent);
  p->AddStartingPoint(6, nonAdherent);
  p->AddStartingPoint(7, nonAdherent);
  int32_t first = 0, last = 0;
  p->GetStartingPoints(first, last);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(last, 8);
  EXPECT_EQ(nonAdherent, 0);
  p->AddStartingPoint(10, nonAdherent);
  EXPECT_EQ(nonAdherent, 1);
  p->GetStartingPoints(first, last);
  EXPECT_EQ(last, 8);
  p->SetStartingPoints(3, -1);
  CapturedStreams quiet;
  const kro_fixtures::CaughtError half = CatchError([&] { p->AddStartingPoint(4, nonAdherent); });
  quiet.End();
  EXPECT_EQ(half.number, 13);

  KROhkInitExit::TangentPair pair{{KROMathVector2D(1, 0), KROMathVector2D(0, 1)}};
  p->AddTangentPair(pair, 1);
  const double nearly = 0.4 * KROPI / 180;
  KROhkInitExit::TangentPair reversed{{KROMathVector2D(-1, 0), KROMathVector2D(-std::sin(nearly), -std::cos(nearly))}};
  p->AddTangentPair(reversed, 1);
  ASSERT_EQ(p->GetNbTangentPairs(), 1);
  KROhkInitExit::TangentPair got;
  EXPECT_EQ(p->GetTangentPair(0, got), 1);
  p->AddTangentPair(reversed, -1);
  EXPECT_EQ(p->GetTangentPair(0, got), 0);
  const double apart = 0.6 * KROPI / 180;
  p->AddTangentPair({{KROMathVector2D(std::cos(apart), std::sin(apart)), KROMathVector2D(-std::sin(apart), std::cos(apart))}},
                    -1);
  ASSERT_EQ(p->GetNbTangentPairs(), 2);
  EXPECT_EQ(p->GetTangentPair(1, got), -1);
  delete p;

  ASSERT_GE(rebuild.SimpleRun(0, 0), 1);
  KROhkEdgeEmbryo* e = LiveEmbryos(rebuild)[0];
  KROhkInitExit* cut = rebuild.InitOfOpInit(1);
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(e->GetEndPoint(0), cut);
  ASSERT_NE(e->GetEndPoint(1), cut);
  KROEdgeCurve* curve = e->GetEdgeCurve();
  const double t = 0.5 * (curve->GetStartParam().GetParam() + curve->GetEndParam().GetParam());
  KROPointOnEdgeCurve* at = run.context.GetFactory()->CreatePointOnEdgeCurve(curve, KROCrvParam(t, curve), curve);
  std::vector<KROhkEdgeEmbryo::Cut> cuts{{t, cut, at}, {t, cut, at}};
  const size_t before = LiveEmbryos(rebuild).size();
  e->CutAtPoints(cuts);
  EXPECT_EQ(e->GetStatus(), KROhkBasicEdgeRep::Dead);
  std::vector<KROhkEdgeEmbryo*> live = LiveEmbryos(rebuild);
  ASSERT_EQ(live.size(), before + 1);
  KROhkEdgeEmbryo* s0 = live[live.size() - 2];
  KROhkEdgeEmbryo* s1 = live.back();
  EXPECT_EQ(s0->GetEndPoint(0), e->GetEndPoint(0));
  EXPECT_EQ(s0->GetEndPoint(1), cut);
  EXPECT_EQ(s0->GetSpecialEndPoec(1), at);
  EXPECT_EQ(s1->GetEndPoint(0), cut);
  EXPECT_EQ(s1->GetEndPoint(1), e->GetEndPoint(1));
  EXPECT_EQ(s1->GetSpecialEndPoec(0), at);
  EXPECT_EQ(s1->GetSpecialEndPoec(1), nullptr);
  // A loop on one vertex rep.
  KROhkEdgeEmbryo* loop = new KROhkEdgeEmbryo(*s0);
  loop->SetEnd(1, s0->GetEndPoint(0));
  EXPECT_EQ(loop->GenerateERep(), nullptr);
  EXPECT_EQ(loop->GetExistingERep(), nullptr);
}

// ------------------------------------------------------------ vertex-rep breaks

namespace {
// The box +2's edge rep at y = z = -2 (along x from -2 to 12).
KROhkEdgeRep* LowerEdgeAlongX(BoxRun& run) {
  for (KROhkEdgeRep* e : run.FinalEdgeReps()) {
    const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
    if (std::fabs(a.GetY() + 2) < 1e-6 && std::fabs(b.GetY() + 2) < 1e-6 && std::fabs(a.GetZ() + 2) < 1e-6 &&
        std::fabs(b.GetZ() + 2) < 1e-6)
      return e;
  }
  return nullptr;
}

// A final vertex rep of one bi-point on the edge rep's two surfaces where
// they pass nearest to the point.
KROhkVertexRep* BiPointRepAt(BoxRun& run, KROhkEdgeRep* e, const KROMathPoint& at) {
  KROSurface* surfaces[2];
  KROSurParam params[2];
  int k = 0;
  for (KROhkPCurveRep* pc = e->GetFirstPCRep(); pc && k < 2; pc = pc->GetNextInERep(), ++k) {
    KRODistanceMinPtCrv d(run.context.GetFactory(), at, pc->GetPCurve());
    d.Run();
    surfaces[k] = pc->GetPCurve()->GetSurface();
    params[k] = pc->GetPCurve()->EvalSurParam(d.GetParam());
    params[k].SetReference(surfaces[k]);
  }
  KROhkVertexRep* v = new KROhkVertexRep(&run.context, nullptr, 1);
  KROhkBiPoint* p = new KROhkBiPoint(&run.context, surfaces, params, nullptr, v);
  p->SetStatus(KROhkPoint::Final);
  return v;
}
}  // namespace

// A vertex rep standing on an edge rep of the box +2 cuts it there: at
// x = 3 the edge rep gets one break point of that vertex rep (it lies on no
// other surface: no knife) and is cut into 5 and 9; a vertex rep 1 away
// from the curve cuts nothing; one within the resolution of the edge
// rep's end absorbs that end's vertex rep and leaves the edge rep whole.
TEST(VertexRepBreak, ARepOnAnEdgeRepCutsIt) {
  {
    BoxRun run(false, [](const KROMathPoint&) { return 2.0; });
    KROhkEdgeRep* owner = LowerEdgeAlongX(run);
    ASSERT_NE(owner, nullptr);
    KROhkVertexRep* v = BiPointRepAt(run, owner, KROMathPoint(3, -2, -2));
    EXPECT_EQ(KROhkVertexRepBreak::CheckIfERepCut(&run.context, owner->GetFirstPCRep(), v, nullptr, 1), 1);
    KROhkEdgeRepBreak* cut = owner->GetBreak();
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->GetNbBkPoecs(), 1);
    EXPECT_EQ(cut->GetBkPoec(0).vrep, v);
    EXPECT_EQ(cut->GetBkPoec(0).surf, nullptr);
    EXPECT_EQ(KROhkCollVertGen::CutEReps(&run.context), 2);
    EXPECT_EQ(owner->GetStatus(), KROhkBasicEdgeRep::Dead);
    std::vector<double> lengths;
    for (KROhkEdgeRep* seg : cut->GetSegments()) {
      EXPECT_TRUE(seg->GetEndVRep(0) == v || seg->GetEndVRep(1) == v);
      lengths.push_back(LengthOf(seg));
    }
    std::sort(lengths.begin(), lengths.end());
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_NEAR(lengths[0], 5.0, 1e-6 * 5);
    EXPECT_NEAR(lengths[1], 9.0, 1e-6 * 9);
  }
  {
    BoxRun run(false, [](const KROMathPoint&) { return 2.0; });
    KROhkEdgeRep* owner = LowerEdgeAlongX(run);
    ASSERT_NE(owner, nullptr);
    KROhkVertexRep* v = BiPointRepAt(run, owner, KROMathPoint(3, -2, -2));
    const KROMathPoint away(3, -2, -1);
    EXPECT_EQ(KROhkVertexRepBreak::CheckIfERepCut(&run.context, owner->GetFirstPCRep(), v, &away, 1), 0);
    EXPECT_EQ(owner->GetBreak(), nullptr);
  }
  {
    BoxRun run(false, [](const KROMathPoint&) { return 2.0; });
    KROhkEdgeRep* owner = LowerEdgeAlongX(run);
    ASSERT_NE(owner, nullptr);
    const int end = run.End(owner, 0).GetX() < 0 ? 0 : 1;
    const double nearly = 0.1 * run.context.GetTolerance();
    KROhkVertexRep* v = BiPointRepAt(run, owner, KROMathPoint(-2 + nearly, -2, -2));
    EXPECT_EQ(KROhkVertexRepBreak::CheckIfERepCut(&run.context, owner->GetFirstPCRep(), v, nullptr, 1), 1);
    EXPECT_EQ(owner->GetEndVRep(end), v);
    auto cutNothing = [](KROhkEdgeRep* e) { return !e->GetBreak() || e->GetBreak()->GetSegments().empty(); };
    // The owner itself is the only segment.
    EXPECT_EQ(KROhkCollVertGen::CutEReps(&run.context), 1);
    EXPECT_EQ(owner->GetStatus(), KROhkBasicEdgeRep::Final);
    EXPECT_TRUE(cutNothing(owner));
  }
}

// The corner (-2, -2, -2) of the box +2 met by the plane x = y through it
// (across the face z = -2, along the edge x = y = -2): its polygon is cut
// at the corner, the vertex rep gets a
// vertex-rep break with one accumulation point on the plane's surface rep
// there, the rep lies on the plane by collision, and its new thick points
// on the plane (one per pair of its surfaces) hold that accumulation point.
TEST(VertexRepBreak, PlaneThroughACornerConfusedWithIt) {
  BoxRun run(false, [](const KROMathPoint&) { return 2.0; });
  KROhkEdgeRep* owner = LowerEdgeAlongX(run);
  ASSERT_NE(owner, nullptr);
  const int end = run.End(owner, 0).GetX() < 0 ? 0 : 1;
  KROhkVertexRep* corner = owner->GetEndVRep(end);
  ASSERT_NE(corner, nullptr);
  const KROMathPoint c(-2, -2, -2);
  KROSurface* plane = run.context.GetFactory()->CreatePlane(c, KROMathVector(1, -1, 0));
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, plane);
  KROhkSurfRep* rep = new KROhkSurfRep(&run.context, att, plane);
  att->AppendSurfRep(rep, 0.0);
  rep->SetStatus(KROhkSurfRep::Final);
  rep->ExtendUVBox(KROSurLimits(-100, 100, -100, 100, plane));
  KROhkCollVertGenData data(&run.context);
  data.SetOffSurObj(att, rep);
  data.SetVRep(corner);
  KROhkCollVertGen generator(&run.context, &data);
  const KROSurLimits limits(-100, 100, -100, 100, plane);
  EXPECT_EQ(generator.GenerateConfusionVReps(limits), 1);
  KROhkVertexRepBreak* b = corner->GetBreak();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetOwner(), corner);
  ASSERT_EQ(b->GetNbAccuPts(), 1);
  KROhkAccuPt* recorded = b->GetAccuPt(0);
  EXPECT_EQ(recorded->GetSurfRep(), rep);
  EXPECT_LT(recorded->GetPoint().DistanceTo(c), 1e-9);
  int16_t byCollision = 0;
  EXPECT_EQ(corner->BelongsTo(plane, &byCollision, nullptr), 1);
  EXPECT_EQ(byCollision, 1);
  int onPlane = 0;
  for (KROhkPoint* t = KROhkPoint::NextInVRep(nullptr, corner); t; t = KROhkPoint::NextInVRep(t, corner))
    for (int i = 0; i < t->GetNbSurfaces(); ++i)
      if (t->GetSurface(i) == plane) {
        ++onPlane;
        EXPECT_EQ(t->GetAccuPt(i), recorded);
        EXPECT_EQ(t->GetNbSurfaces(), 3);
      }
  EXPECT_EQ(onPlane, 3);
  // The plane's surface rep holds no edge rep: nothing to cut through it.
  EXPECT_EQ(b->CutERepsThroughVRep(1), 0);
}

// ---------------------------------------------------------- confused curves

// A knife holding the whole of an edge rep of the box +2 (the plane
// through y = z = -2 of normal (0, 1, 1)): the crossing finds the edge
// rep's curve lying on it from end to end, its ends become break points of
// the edge rep's own end vertex reps and the piece a confused curve
// between them; the cut replaces the edge rep (Dead) by one rep on the
// confused curve between the same ends, 14 long, with the owner's two
// p-curve reps and one on the knife.
TEST(ConfusedCurves, EdgeRepLyingOnAKnife) {
  BoxRun run(false, [](const KROMathPoint&) { return 2.0; });
  KROhkEdgeRep* owner = LowerEdgeAlongX(run);
  ASSERT_NE(owner, nullptr);
  KROSurface* plane = run.context.GetFactory()->CreatePlane(KROMathPoint(0, -2, -2), KROMathVector(0, 1, 1));
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, plane);
  KROhkSurfRep* rep = new KROhkSurfRep(&run.context, att, plane);
  att->AppendSurfRep(rep, 0.0);
  rep->SetStatus(KROhkSurfRep::Final);
  rep->ExtendUVBox(KROSurLimits(-100, 100, -100, 100, plane));
  KROhkCollVertGenData data(&run.context);
  data.SetOffSurObj(att, rep);
  data.SetECrvRep(owner->GetECrvRep());
  KROhkCollVertGen generator(&run.context, &data);
  generator.GenerateCollisionVReps();
  KROhkEdgeRepBreak* cut = owner->GetBreak();
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->GetNbConfCrvs(), 1);
  EXPECT_EQ(cut->GetConfCrv(0).surf, plane);
  KROhkCollVertGen::SortAllBreakPoecs(&run.context);
  KROhkCollVertGen::CreateMissingTptAndVReps(&run.context);
  ASSERT_EQ(cut->GetNbConfCrvs(), 1);
  EXPECT_EQ(cut->HasNothingToCut(), 0);
  KROhkVertexRep* ends[2] = {owner->GetEndVRep(0), owner->GetEndVRep(1)};
  EXPECT_EQ(KROhkCollVertGen::CutEReps(&run.context), 1);
  EXPECT_EQ(owner->GetStatus(), KROhkBasicEdgeRep::Dead);
  ASSERT_EQ(cut->GetSegments().size(), 1u);
  KROhkEdgeRep* seg = cut->GetSegments()[0];
  EXPECT_EQ(seg->GetStatus(), KROhkBasicEdgeRep::Final);
  EXPECT_EQ(seg->GetEdgeCurve(), cut->GetConfCrv(0).curve);
  EXPECT_TRUE((seg->GetEndVRep(0) == ends[0] && seg->GetEndVRep(1) == ends[1]) ||
              (seg->GetEndVRep(0) == ends[1] && seg->GetEndVRep(1) == ends[0]));
  EXPECT_NEAR(LengthOf(seg), 14.0, 1e-6 * 14);
  EXPECT_EQ(seg->GetNbPCReps(), 3);
  int onKnife = 0;
  for (KROhkPCurveRep* pc = seg->GetFirstPCRep(); pc; pc = pc->GetNextInERep())
    if (pc->GetPCurve()->GetSurface() == plane) ++onKnife;
  EXPECT_EQ(onKnife, 1);
  EXPECT_NO_THROW(seg->CheckValid(1));
}

// ---------------------------------------------------------- late collisions

// The same edge rep lying on the seam of a cylinder knife (axis along x
// through (0, -2, 0), radius 2, its seam the line y = -2, z = -2): the
// crossing's piece lies on the knife's closure: its ends' knife parameters
// go on the side of the knife's limits it lies on (the piece is rebuilt
// along that border unless it runs there already, as here), and the cut
// goes on as on a plane: one segment of 14 with one p-curve rep on the
// knife's border. The same with the seam a hundredth of the resolution
// away from the edge: the piece is rebuilt along the border.
TEST(ConfusedCurves, EdgeRepLyingOnTheKnifesSeam) {
  for (const bool shifted : {false, true}) {
  SCOPED_TRACE(shifted ? "seam a hundredth of the resolution away" : "seam on the edge");
  BoxRun run(false, [](const KROMathPoint&) { return 2.0; });
  const double shift = shifted ? run.context.GetTolerance() / 100 : 0.0;
  KROhkEdgeRep* owner = LowerEdgeAlongX(run);
  ASSERT_NE(owner, nullptr);
  const double r = 2.0;
  KROSurface* cylinder = run.context.GetFactory()->CreateCylinder(
      KROMathAxis(KROMathPoint(0, -2 + shift, 0), KROMathVector(0, 0, -1), KROMathVector(0, 1, 0), KROMathVector(1, 0, 0)),
      r, -100.0, 100.0, 0.0, 2.0 * KROPI);
  ASSERT_LT(cylinder->EvalPoint(KROSurParam(0.0, 5.0)).DistanceTo(KROMathPoint(5, -2 + shift, -2)), 1e-9);
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, cylinder);
  KROhkSurfRep* rep = new KROhkSurfRep(&run.context, att, cylinder);
  att->AppendSurfRep(rep, 0.0);
  rep->SetStatus(KROhkSurfRep::Final);
  KROSurLimits limits;
  cylinder->GetLimits(limits);
  rep->ExtendUVBox(limits);
  KROhkCollVertGenData data(&run.context);
  data.SetOffSurObj(att, rep);
  data.SetECrvRep(owner->GetECrvRep());
  KROhkCollVertGen generator(&run.context, &data);
  CapturedStreams quiet;
  const auto error = CatchError([&] { generator.GenerateCollisionVReps(); });
  quiet.End();
  ASSERT_EQ(error.key, "") << quiet.out;
  KROhkEdgeRepBreak* cut = owner->GetBreak();
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->GetNbConfCrvs(), 1);
  EXPECT_EQ(cut->GetConfCrv(0).surf, cylinder);
  // The confused curve holds one p-curve on the knife, running exactly
  // along a border u.
  KROListPtr<KROPCurve> onKnife;
  const int count = cut->GetConfCrv(0).curve->GetPCurvesOn(cylinder, onKnife);
  ASSERT_EQ(count, 1);
  int alongBorder = 0;
  for (int k = 1; k <= count; ++k) {
    KROCrvLimits span;
    onKnife[k]->GetLimits(span);
    const double u0 = onKnife[k]->EvalSurParam(span.GetLowValue()).GetU();
    const double u1 = onKnife[k]->EvalSurParam(span.GetHighValue()).GetU();
    if (u0 == u1 && (u0 == limits.GetUMin() || u0 == limits.GetUMax())) ++alongBorder;
  }
  EXPECT_EQ(alongBorder, 1);
  KROhkCollVertGen::SortAllBreakPoecs(&run.context);
  KROhkCollVertGen::CreateMissingTptAndVReps(&run.context);
  EXPECT_EQ(KROhkCollVertGen::CutEReps(&run.context), 1);
  EXPECT_EQ(owner->GetStatus(), KROhkBasicEdgeRep::Dead);
  ASSERT_EQ(cut->GetSegments().size(), 1u);
  KROhkEdgeRep* seg = cut->GetSegments()[0];
  EXPECT_EQ(seg->GetEdgeCurve(), cut->GetConfCrv(0).curve);
  EXPECT_NEAR(LengthOf(seg), 14.0, 1e-6 * 14);
  int knifeReps = 0;
  for (KROhkPCurveRep* pc = seg->GetFirstPCRep(); pc; pc = pc->GetNextInERep())
    if (pc->GetPCurve()->GetSurface() == cylinder) ++knifeReps;
  EXPECT_EQ(knifeReps, 1);
  EXPECT_NO_THROW(seg->CheckValid(1));
  }
}

// The box +2's edge rep E at y = z = -2 and a second rep F on E's curve
// and p-curve from E's end at x = -2 to a vertex rep at x = 3, assumed
// confused on E's surface rep: F's far end lies on E, so E is cut there
// into 5 and 9, and the piece of 5 and F (same ends, one p-curve) merge
// into one final rep; the answer is 1. A couple sharing both ends cuts
// nothing and answers 0.
TEST(LateCollisions, ConfusedRepsCutAndMerged) {
  BoxRun run(false, [](const KROMathPoint&) { return 2.0; });
  KROhkEdgeRep* e = LowerEdgeAlongX(run);
  ASSERT_NE(e, nullptr);
  const int low = run.End(e, 0).GetX() < 0 ? 0 : 1;
  KROhkVertexRep* v = BiPointRepAt(run, e, KROMathPoint(3, -2, -2));
  KROhkPoint::NextInVRep(nullptr, v)->RecordAllOffSurParams(false);
  KROEdgeCurve* curve = e->GetEdgeCurve();
  KRODistanceMinPtCrv at(run.context.GetFactory(), KROMathPoint(3, -2, -2), curve);
  at.Run();
  KROPointOnEdgeCurve* mid = run.context.GetFactory()->CreatePointOnEdgeCurve(curve, at.GetParam(), curve);
  KROhkVertexRep* ends[2] = {e->GetEndVRep(low), v};
  KROPointOnEdgeCurve* poecs[2] = {e->GetEndPOEC(low), mid};
  KROhkEdgeRep* f = new KROhkEdgeRep(&run.context, ends, curve, poecs, 1, e->GetInitERep(), 1, nullptr);
  KROhkPCurveRep* onS = e->GetFirstPCRep();
  KROhkSurfRep* s = onS->GetSurfRep();
  ASSERT_NE(s, nullptr);
  KROhkAccuPt* accu[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k)
    for (int a = 0; a < s->GetNbAccuPts() && !accu[k]; ++a)
      if (s->GetAccuPt(a) && s->GetAccuPt(a)->GetVRep() == ends[k]) accu[k] = s->GetAccuPt(a);
  ASSERT_NE(accu[0], nullptr);
  ASSERT_NE(accu[1], nullptr);
  const int16_t orientation = curve->GetOrientation(onS->GetPCurve()) < 0 ? -1 : 1;
  if (orientation < 0) std::swap(accu[0], accu[1]);
  f->AppendPCurve(onS->GetPCurve(), orientation, 2, 2, s, accu, nullptr, 0, nullptr);
  f->SetStatus(KROhkBasicEdgeRep::Final);

  KROhkLateCollisions late(&run.context, nullptr);
  late.AppendAssumedConfEReps(e, f, s);
  ASSERT_EQ(late.GetNbEReps(), 1);
  EXPECT_EQ(late.ProcessMergeableEReps(), 1);
  EXPECT_EQ(e->GetStatus(), KROhkBasicEdgeRep::Dead);
  ASSERT_NE(e->GetBreak(), nullptr);
  ASSERT_EQ(e->GetBreak()->GetSegments().size(), 2u);
  EXPECT_EQ(f->GetStatus(), KROhkBasicEdgeRep::Dead);
  // The merged rep between e's low end and v, 5 long.
  int merged = 0;
  for (KROhkEdgeRep* r : run.FinalEdgeReps()) {
    const bool between = (r->GetEndVRep(0) == ends[0] && r->GetEndVRep(1) == v) ||
                          (r->GetEndVRep(1) == ends[0] && r->GetEndVRep(0) == v);
    if (!between) continue;
    ++merged;
    EXPECT_NEAR(LengthOf(r), 5.0, 1e-6 * 5);
  }
  EXPECT_EQ(merged, 1);

  KROhkLateCollisions same(&run.context, nullptr);
  KROhkEdgeRep* g = nullptr;
  for (KROhkEdgeRep* r : run.FinalEdgeReps())
    if (r != e && r->GetEndVRep(0) && r->GetEndVRep(1)) g = r;
  ASSERT_NE(g, nullptr);
  same.AppendAssumedConfEReps(g, g, g->GetFirstPCRep()->GetSurfRep());
  EXPECT_EQ(same.ProcessMergeableEReps(), 0);
}

// ---------------------------------------------------------- debug bodies

namespace {
// The names of the factory's bodies that start with the prefix.
std::vector<std::string> BodiesNamed(KROGeoFactory* factory, const std::string& prefix) {
  KROGeometryVector bodies;
  factory->GetObjects(bodies, KROTypeBody);
  std::vector<std::string> names;
  for (KROGeometry* g : bodies) {
    const char* name = static_cast<KROBody*>(g)->GetName();
    if (name && std::string(name).rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}
}  // namespace

// The rebuild by segments of the box +2 with the wire display on and the
// couple of surface reps 2 and 3 named by the debug options: one cloud
// "CloudForBisurf_2_3", a vertex per init or exit point of that couple
// (its two inits and two exits), each init's carrying its vertex-rep
// record; no wire while its edge reps have no edge yet. With the display
// off, no body at all; the edge reps are those of the box either way.
TEST(X2SRebuild, DebugBodiesOfTheChosenCouple) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "not shown");
    PilotOption plug("PlugWithInits", "1");
    PilotOption first("SurfRepCoupleForDebug1", "2");
    PilotOption second("SurfRepCoupleForDebug2", "3");
    const int16_t wasShown = KRODebugThick::IsShowWire();
    KRODebugThick::SetShowWire(shown ? 1 : 0);
    BoxRun run(false, [](const KROMathPoint&) { return 2.0; });
    KRODebugThick::SetShowWire(wasShown);
    EXPECT_EQ(run.error.number, -1);
    ExpectEdgesOfBox(run, KROMathPoint(-2, -2, -2), KROMathPoint(12, 22, 32), 1e-9);
    const std::vector<std::string> clouds = BodiesNamed(run.f.Get(), "CloudForBisurf_");
    EXPECT_TRUE(BodiesNamed(run.f.Get(), "WireForBisurf_").empty());
    if (!shown) {
      EXPECT_TRUE(clouds.empty());
      continue;
    }
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_TRUE(clouds[0] == "CloudForBisurf_2_3" || clouds[0] == "CloudForBisurf_3_2") << clouds[0];
    KROGeometryVector bodies;
    run.f.Get()->GetObjects(bodies, KROTypeBody);
    for (KROGeometry* g : bodies) {
      KROBody* b = static_cast<KROBody*>(g);
      if (!b->GetName() || clouds[0] != b->GetName()) continue;
      EXPECT_EQ(b->GetNbDomains(), 4);
    }
  }
}

// ---------------------------------------------------------- box with a hole

// The box 20 x 20 x 10 with a hole of radius 3 along z through its centre
// is a valid solid of seven faces. Offset by +4 along the outward normal
// (into the hole, past its axis), the hole's surface rep is Degener (the
// only one), the degeneration's anomaly triggers collisions, so they are
// required with SearchCollisions 0; the box's twelve edges are offset to
// those of [-14, 14]^2 x [-4, 14], and the run goes through the face-rep
// stage; by either rebuild (PlugWithInits 0 and 1), plain and
// turned.
TEST(HoledBox, HoleDegeneratesAndTriggersCollisions) {
  {
    FactoryScope f;
    KROBody* body = kro_fixtures::HoledBox(f, 10.0, 10.0, 3.0);
    EXPECT_NO_THROW(body->Check());
    EXPECT_EQ(kro_fixtures::FacesOf(body).size(), 7u);
  }
  for (const bool turned : {false, true})
  for (const bool bySegments : {false, true}) {
  SCOPED_TRACE(std::string(bySegments ? "by segments" : "by init edges") + (turned ? " turned" : ""));
  std::unique_ptr<PilotOption> plug(bySegments ? new PilotOption("PlugWithInits", "1") : nullptr);
  BoxRun run(turned, [](const KROMathPoint&) { return 4.0; }, [](KROGeoFactory* g, const Placement& p) {
    return kro_fixtures::HoledBox(g, 10.0, 10.0, 3.0, [p](const KROMathPoint& q) { return p.Apply(q); });
  });
  ASSERT_EQ(run.context.GetPilot().GetPlugWithInits(), bySegments ? 1 : 0);
  EXPECT_EQ(run.error.number, -1);
  ASSERT_EQ(run.context.GetPilot().GetSearchCollisions(), 0);
  int degener = 0;
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::SRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    KROhkSurfRep* rep = static_cast<KROhkSurfRep*>(e);
    if (rep->GetStatus() != KROhkSurfRep::Degener) continue;
    ++degener;
    ASSERT_NE(rep->GetOffSurAtt(), nullptr);
    EXPECT_TRUE(rep->GetOffSurAtt()->GetInitSurface()->IsATypeOf(KROTypeCylinder));
  }
  EXPECT_EQ(degener, 1);
  KROhkChainMaster* anomalies = run.context.GetChain(KROhkContext::Anomaly);
  ASSERT_EQ(KROhkAlgoElt::GetNbElements(anomalies), 1);
  KROhkAnomaly* anomaly = KROhkAnomaly::Cast(KROhkAlgoElt::Next(anomalies, nullptr));
  ASSERT_NE(anomaly, nullptr);
  EXPECT_EQ(anomaly->IsCollisionTrigger(), 1);
  EXPECT_EQ(KROhkPilotCollisions(0).CollisionsRequired(&run.context), 1);
  // The box's edges, each once.
  const KROMathPoint lo(-14, -14, -4), hi(14, 14, 14);
  int boxEdges = 0;
  for (KROhkEdgeRep* e : run.FinalEdgeReps()) {
    const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
    bool corners = true;
    for (int k = 0; k < 3; ++k)
      for (const KROMathPoint* p : {&a, &b})
        corners = corners && (std::fabs(p->GetCoord(k) - lo.GetCoord(k)) < 1e-6 ||
                              std::fabs(p->GetCoord(k) - hi.GetCoord(k)) < 1e-6);
    if (!corners) continue;
    ++boxEdges;
    int along = 0;
    for (int k = 0; k < 3; ++k)
      if (std::fabs(a.GetCoord(k) - b.GetCoord(k)) > 1e-6) along = k;
    EXPECT_NEAR(LengthOf(e), hi.GetCoord(along) - lo.GetCoord(along), 1e-6 * 28);
  }
  EXPECT_EQ(boxEdges, 12);
  }
}

// ---------------------------------------------------------- homotopy rescues

// The creased slab by +1 and -1 (all faces): at the crease's end where
// its plane and saddle are tangent, the tri-point's homotopy finds no
// intersection. With ActionIfHomFailure 1 the internal rescue makes sharp
// bi-points around the stop, merged into a sharp tri-point: the origin's
// image (0, -d, d) gets a final vertex rep and the run goes through the
// face-rep stage (14 edge reps). With 0 no rescue is
// built: nothing stands there (12 edge reps), the run going on the same way.
// Plain and turned.
TEST(HomRescues, CreasedSlabThroughTheInternalRescue) {
  for (const bool turned : {false, true})
  for (const bool rescue : {true, false})
    for (const double d : {1.0, -1.0}) {
      SCOPED_TRACE(std::string(rescue ? "rescue " : "none ") + (d > 0 ? "+1" : "-1") + (turned ? " turned" : ""));
      PilotOption action("ActionIfHomFailure", rescue ? "1" : "0");
      BoxRun run(turned, [d](const KROMathPoint&) { return d; }, [](KROGeoFactory* g, const Placement& p) {
        return kro_fixtures::CreasedSlab(g, [p](const KROMathPoint& q) { return p.Apply(q); },
                                         [p](const KROMathPoint& q) { return p.Local(q); });
      });
      ASSERT_EQ(run.context.GetPilot().GetActionIfHomFailure(), rescue ? 1 : 0);
      EXPECT_EQ(run.error.number, -1);
      EXPECT_NE(run.driver.GetFRepGen(), nullptr);
      // The origin's image: moved by d along the faces' common normal
      // (0, 0, 1) there and along the front face's (0, -1, 0).
      const KROMathPoint image(0, -d, d);
      int finals = 0, atImage = 0;
      KROhkChainMaster* chain = run.context.GetChain(KROhkContext::VRep);
      for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e;
           e = KROhkAlgoElt::NextFromOldest(chain, e)) {
        KROhkVertexRep* v = static_cast<KROhkVertexRep*>(e);
        if (v->GetStatus() != 0 || !KROhkPoint::NextInVRep(nullptr, v)) continue;
        ++finals;
        if (run.place.Local(v->GetBarycenter(true)).DistanceTo(image) < 1e-6) ++atImage;
      }
      EXPECT_EQ(atImage, rescue ? 1 : 0);
      EXPECT_EQ(finals, rescue ? 11 : 9);
      EXPECT_EQ(run.FinalEdgeReps().size(), rescue ? 14u : 12u);
    }
}

namespace {

// The ball's frame in the placement: its centre at the origin, its axes
// turned with the body.
KROMathAxis FrameOf(const Placement& p) {
  const KROMathPoint o = p.Apply(KROMathPoint(0, 0, 0));
  auto dir = [&](double x, double y, double z) {
    const KROMathPoint q = p.Apply(KROMathPoint(x, y, z));
    return KROMathDirection(q.GetX() - o.GetX(), q.GetY() - o.GetY(), q.GetZ() - o.GetZ());
  };
  return KROMathAxis(o, dir(1, 0, 0), dir(0, 1, 0), dir(0, 0, 1));
}

// The cap of the ball R = 10 above z = 6 (its rim split on the sphere's
// seam), every face by d = +1 and -1, plain and turned, by either rebuild:
// the rim goes onto the offset sphere R + d at z = 6 - d, two half circles
// of radius sqrt((R + d)^2 - (6 - d)^2) between the rim vertices' images on
// the seam's meridian plane, each on the two offset surfaces; the seam
// (from the rim to the north pole) gets the meridian arc of the offset
// sphere from the rim's image to its pole, R + d by π/2 - asin((6 - d) /
// (R + d)) long, with a p-curve rep on each closing border; the run goes
// through the edge stage to the face reps.
class BallCapRims : public ::testing::TestWithParam<std::tuple<double, bool, bool>> {};
TEST_P(BallCapRims, RimHalvesOnTheOffsetSphere) {
  const double d = std::get<0>(GetParam());
  const bool turned = std::get<1>(GetParam());
  std::unique_ptr<PilotOption> plug;
  if (std::get<2>(GetParam())) plug.reset(new PilotOption("PlugWithInits", "1"));
  BoxRun run(turned, [d](const KROMathPoint&) { return d; },
             [](KROGeoFactory* g, const Placement& p) { return kro_fixtures::BallCap(g, 10.0, 6.0, FrameOf(p)); });
  EXPECT_EQ(run.error.number, -1) << run.error.key;
  EXPECT_NE(run.driver.GetFRepGen(), nullptr);
  const double z = 6 - d, r = std::sqrt((10 + d) * (10 + d) - z * z);
  // The seam's rep: the meridian arc of the offset sphere from the rim's
  // image on the seam to the pole, one p-curve rep on each closing border.
  const KROMathPoint pole(0, 0, 10 + d);
  std::vector<KROhkEdgeRep*> reps;
  int seams = 0;
  for (KROhkEdgeRep* e : run.FinalEdgeReps()) {
    const KROMathPoint a = run.End(e, 0), b = run.End(e, 1);
    if (a.DistanceTo(pole) > 1e-6 && b.DistanceTo(pole) > 1e-6) {
      reps.push_back(e);
      continue;
    }
    ++seams;
    const KROMathPoint& rim = a.DistanceTo(pole) > 1e-6 ? a : b;
    EXPECT_NEAR(rim.DistanceTo(KROMathPoint(r, 0, z)), 0.0, 1e-6);
    EXPECT_NEAR(LengthOf(e), (10 + d) * (KROPI / 2 - std::asin(z / (10 + d))), 1e-6 * 10);
    EXPECT_EQ(e->GetNbPCReps(), 2);
    EXPECT_NO_THROW(e->CheckValid(1));
  }
  EXPECT_EQ(seams, 1);
  ASSERT_EQ(reps.size(), 2u);
  std::set<int> sides;
  for (KROhkEdgeRep* e : reps) {
    EXPECT_EQ(e->GetNbPCReps(), 2);
    EXPECT_NEAR(LengthOf(e), KROPI * r, 1e-6 * KROPI * r);
    EXPECT_NO_THROW(e->CheckValid(1));
    KROMathPoint ends[2] = {run.End(e, 0), run.End(e, 1)};
    for (const KROMathPoint& p : ends) {
      EXPECT_NEAR(p.GetZ(), z, 1e-6);
      EXPECT_NEAR(std::fabs(p.GetX()), r, 1e-6);
      EXPECT_NEAR(p.GetY(), 0.0, 1e-6);
    }
    EXPECT_GT(ends[0].DistanceTo(ends[1]), r);
    // The middle of the curve on one side of the seam's plane each.
    KROEdgeCurve* c = e->GetEdgeCurve();
    KROCrvParam t0, t1;
    e->GetEndPOEC(0)->GetParamOnCurve(c, t0);
    e->GetEndPOEC(1)->GetParamOnCurve(c, t1);
    const KROMathPoint mid = run.place.Local(c->EvalPoint(KROCrvParam(0.5 * (t0.GetParam() + t1.GetParam()), c)));
    EXPECT_NEAR(std::fabs(mid.GetY()), r, 1e-6);
    sides.insert(mid.GetY() > 0 ? 1 : -1);
  }
  EXPECT_EQ(sides.size(), 2u);
  for (KROhkVertexRep* v : kro_fixtures::FinalVReps(run.context)) EXPECT_NO_THROW(v->CheckValid(1));
}
INSTANTIATE_TEST_SUITE_P(PlusMinusTurnedBySegments, BallCapRims,
                         ::testing::Combine(::testing::Values(1.0, -1.0), ::testing::Bool(), ::testing::Bool()));

// The ball R = 10 cut by the plane x = 0.5 (the part x >= 0.5 kept, its
// rim no iso-curve of the sphere, split on the sphere's seam, which parts
// the sphere into two faces), every face by d = -1, plain and turned, by
// either rebuild: the offset sphere R + d meets the offset plane
// x = 0.5 - d in the circle of radius r = sqrt((R + d)^2 - (0.5 - d)^2)
// about (0.5 - d, 0, 0); the rim's halves go onto it between the rim
// vertices' images (0.5 - d, 0, +-r), each pi r long, and the seam onto
// the offset sphere's meridian through (R + d, 0, 0) between the same
// images, 2 (R + d) atan2(r, 0.5 - d) long.
class CutBallRims : public ::testing::TestWithParam<std::tuple<double, bool, bool>> {};
TEST_P(CutBallRims, WhereTheOffsetSphereMeetsTheOffsetPlane) {
  const double d = std::get<0>(GetParam());
  const bool turned = std::get<1>(GetParam());
  std::unique_ptr<PilotOption> plug;
  if (std::get<2>(GetParam())) plug.reset(new PilotOption("PlugWithInits", "1"));
  BoxRun run(turned, [d](const KROMathPoint&) { return d; },
             [](KROGeoFactory* g, const Placement& p) { return kro_fixtures::CutBall(g, 10.0, 0.5, FrameOf(p)); });
  EXPECT_EQ(run.error.number, -1) << run.error.key << run.log << run.errors;
  EXPECT_NE(run.driver.GetFRepGen(), nullptr);
  const double x = 0.5 - d, r = std::sqrt((10 + d) * (10 + d) - x * x);
  const std::vector<KROhkEdgeRep*> reps = run.FinalEdgeReps();
  ASSERT_EQ(reps.size(), 3u);
  int seams = 0;
  std::set<int> sides;
  for (KROhkEdgeRep* e : reps) {
    EXPECT_NO_THROW(e->CheckValid(1));
    KROMathPoint ends[2] = {run.End(e, 0), run.End(e, 1)};
    for (const KROMathPoint& p : ends) {
      EXPECT_NEAR(p.GetX(), x, 1e-6);
      EXPECT_NEAR(std::fabs(p.GetZ()), r, 1e-6);
      EXPECT_NEAR(p.GetY(), 0.0, 1e-6);
    }
    EXPECT_GT(ends[0].DistanceTo(ends[1]), r);
    KROEdgeCurve* c = e->GetEdgeCurve();
    KROCrvParam t0, t1;
    e->GetEndPOEC(0)->GetParamOnCurve(c, t0);
    e->GetEndPOEC(1)->GetParamOnCurve(c, t1);
    const KROMathPoint mid = run.place.Local(c->EvalPoint(KROCrvParam(0.5 * (t0.GetParam() + t1.GetParam()), c)));
    if (std::fabs(mid.GetX() - x) > 1e-3) {
      // The seam, on the offset sphere's meridian through (R + d, 0, 0).
      ++seams;
      EXPECT_NEAR(LengthOf(e), 2 * (10 + d) * std::atan2(r, x), 1e-6 * (10 + d));
      EXPECT_NEAR(mid.DistanceTo(KROMathPoint(10 + d, 0, 0)), 0.0, 1e-3);
      continue;
    }
    // A rim half, on one side of the seam's plane.
    EXPECT_EQ(e->GetNbPCReps(), 2);
    EXPECT_NEAR(LengthOf(e), KROPI * r, 1e-6 * KROPI * r);
    EXPECT_NEAR(std::fabs(mid.GetY()), r, 1e-5);
    sides.insert(mid.GetY() > 0 ? 1 : -1);
  }
  EXPECT_EQ(seams, 1);
  EXPECT_EQ(sides.size(), 2u);
  for (KROhkVertexRep* v : kro_fixtures::FinalVReps(run.context)) EXPECT_NO_THROW(v->CheckValid(1));
}
INSTANTIATE_TEST_SUITE_P(InwardsTurnedBySegments, CutBallRims,
                         ::testing::Combine(::testing::Values(-1.0), ::testing::Bool(), ::testing::Bool()));

// The cut ball outwards by 1: the images of the rim vertices lie past the
// poles, at (-0.5, 0, +-sqrt(11^2 - 0.5^2)) = (-0.5, 0, +-10.9886305). The
// seam's curve/surface tri-point (the seam's meridian on the sphere
// against the plane) carries each vertex up its meridian, over the pole
// and down the far meridian to its image; the seam then goes onto the
// offset sphere's great circle y = 0 between the images through
// (11, 0, 0), 2 x 11 atan2(10.9886305, -0.5) = 35.5579 long in all, cut
// at the offset sphere's poles (0, 0, +-11), which get vertex reps: the
// piece between the poles (11π long) on the two closing borders of the
// sphere's parameters, a whole turn apart, each piece past a pole
// (11 asin(0.5 / 11) long) on the far meridian half a turn from them in
// both its p-curve reps. The rim's halves go onto the offset plane
// x = -0.5 where it meets the offset sphere, the circle of radius
// 10.9886305 about (-0.5, 0, 0), one half on each side of y = 0 between
// the images (their starts lie half a unit from the poles), each
// 34.5218008 long.
class CutBallOverThePoles : public ::testing::TestWithParam<std::tuple<bool, bool>> {};
TEST_P(CutBallOverThePoles, SeamVerticesCarriedPastThePoles) {
  const bool turned = std::get<0>(GetParam());
  std::unique_ptr<PilotOption> plug;
  if (std::get<1>(GetParam())) plug.reset(new PilotOption("PlugWithInits", "1"));
  BoxRun run(turned, [](const KROMathPoint&) { return 1.0; },
             [](KROGeoFactory* g, const Placement& p) { return kro_fixtures::CutBall(g, 10.0, 0.5, FrameOf(p)); });
  EXPECT_EQ(run.error.number, -1) << run.error.key << run.log << run.errors;
  EXPECT_NE(run.driver.GetFRepGen(), nullptr);
  const double z = std::sqrt(121.0 - 0.25);
  ASSERT_NEAR(z, 10.9886305, 1e-7);
  const KROMathPoint poles[2] = {KROMathPoint(0, 0, -11), KROMathPoint(0, 0, 11)};
  auto isPole = [&](const KROMathPoint& p) {
    return p.DistanceTo(poles[0]) < 1e-6 || p.DistanceTo(poles[1]) < 1e-6;
  };
  std::set<int> images, poleReps;
  for (KROhkVertexRep* v : kro_fixtures::FinalVReps(run.context)) {
    EXPECT_NO_THROW(v->CheckValid(1));
    const KROMathPoint p = run.place.Local(v->GetBarycenter(true));
    if (isPole(p)) {
      poleReps.insert(p.GetZ() > 0 ? 1 : -1);
      continue;
    }
    EXPECT_NEAR(p.DistanceTo(KROMathPoint(-0.5, 0, p.GetZ() > 0 ? z : -z)), 0.0, 1e-6);
    images.insert(p.GetZ() > 0 ? 1 : -1);
  }
  EXPECT_EQ(images.size(), 2u);
  EXPECT_EQ(poleReps.size(), 2u);
  EXPECT_EQ(kro_fixtures::FinalVReps(run.context).size(), 4u);
  int between = 0, past = 0;
  double seam = 0;
  std::set<int> sides;
  for (KROhkEdgeRep* e : run.FinalEdgeReps()) {
    EXPECT_NO_THROW(e->CheckValid(1));
    KROEdgeCurve* c = e->GetEdgeCurve();
    KROCrvParam t0, t1;
    e->GetEndPOEC(0)->GetParamOnCurve(c, t0);
    e->GetEndPOEC(1)->GetParamOnCurve(c, t1);
    const KROMathPoint mid = run.place.Local(c->EvalPoint(KROCrvParam(0.5 * (t0.GetParam() + t1.GetParam()), c)));
    const KROMathPoint ends[2] = {run.End(e, 0), run.End(e, 1)};
    ASSERT_EQ(e->GetNbPCReps(), 2);
    if (std::fabs(mid.GetY()) > 1e-3) {
      // A rim half on the circle x = -0.5 of radius z about (-0.5, 0, 0),
      // between the two images, π z = 34.5218008 long.
      EXPECT_NEAR(LengthOf(e), 34.5218008, 1e-6 * 35);
      EXPECT_NEAR(mid.GetX(), -0.5, 1e-6);
      EXPECT_NEAR(std::fabs(mid.GetY()), z, 1e-5);
      EXPECT_NEAR(ends[0].GetZ(), -ends[1].GetZ(), 1e-6);
      sides.insert(mid.GetY() > 0 ? 1 : -1);
      continue;
    }
    // A piece of the seam on the offset sphere's great circle y = 0, both
    // p-curve reps on one surface, the lines u = constant a whole turn
    // apart between the poles and on one line past them.
    seam += LengthOf(e);
    EXPECT_NEAR(mid.DistanceTo(KROMathPoint(0, 0, 0)), 11.0, 1e-6);
    KROhkPCurveRep* reps[2] = {e->GetFirstPCRep(), e->GetFirstPCRep()->GetNextInERep()};
    EXPECT_EQ(reps[0]->GetSurfRep(), reps[1]->GetSurfRep());
    double u[2];
    for (int k = 0; k < 2; ++k) {
      KROCrvLimits l;
      reps[k]->GetPCurve()->GetLimits(l);
      KROMathPoint2D a, b;
      reps[k]->GetPCurve()->EvaluateUV(l.GetLowValue(), &a);
      reps[k]->GetPCurve()->EvaluateUV(l.GetHighValue(), &b);
      EXPECT_NEAR(a.GetX(), b.GetX(), 1e-9);
      u[k] = a.GetX();
    }
    if (isPole(ends[0]) && isPole(ends[1])) {
      ++between;
      EXPECT_NEAR(LengthOf(e), 11.0 * KROPI, 1e-6 * 35);
      EXPECT_NEAR(mid.DistanceTo(KROMathPoint(11, 0, 0)), 0.0, 1e-6);
      EXPECT_NEAR(std::fabs(u[0] - u[1]), 20.0 * KROPI, 1e-6);
    } else {
      ++past;
      EXPECT_TRUE(isPole(ends[0]) || isPole(ends[1]));
      EXPECT_NEAR(LengthOf(e), 11.0 * std::asin(0.5 / 11.0), 1e-6);
      EXPECT_LT(mid.GetX(), 0.0);
      EXPECT_NEAR(u[0], u[1], 1e-9);
    }
  }
  EXPECT_EQ(between, 1);
  EXPECT_EQ(past, 2);
  EXPECT_NEAR(seam, 22.0 * std::atan2(z, -0.5), 1e-6 * 35);
  EXPECT_EQ(sides.size(), 2u);
  EXPECT_EQ(run.FinalEdgeReps().size(), 5u);
}
INSTANTIATE_TEST_SUITE_P(TurnedBySegments, CutBallOverThePoles, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

}  // namespace

// The holed box's hole closes its cylindrical face on a seam (one face on
// both sides of the seam edge). Offset by -1 (the hole widens to r = 4,
// the box shrinks to [-9, 9]² x [1, 9]), the couple of the hole's offset
// cylinder with itself gives the seam's edge rep: the line x = 4, y = 0
// from z = 1 to 9 between the images of the seam's vertices, with a
// p-curve rep on each border of the offset cylinder's closure (u = 0 and
// a whole turn, each at the image of its own use's pcurve). Plain and
// turned, by either rebuild.
TEST(HoledBox, SeamGetsItsEdgeRep) {
  for (const bool turned : {false, true})
    for (const bool bySegments : {false, true}) {
      SCOPED_TRACE(std::string(bySegments ? "by segments" : "by init edges") + (turned ? " turned" : ""));
      std::unique_ptr<PilotOption> plug(bySegments ? new PilotOption("PlugWithInits", "1") : nullptr);
      BoxRun run(turned, [](const KROMathPoint&) { return -1.0; }, [](KROGeoFactory* g, const Placement& p) {
        return kro_fixtures::HoledBox(g, 10.0, 10.0, 3.0, [p](const KROMathPoint& q) { return p.Apply(q); });
      });
      ASSERT_EQ(run.error.number, -1) << run.error.key;
      int seams = 0;
      for (KROhkEdgeRep* e : run.FinalEdgeReps()) {
        KROMathPoint ends[2] = {run.End(e, 0), run.End(e, 1)};
        if (std::fabs(ends[0].GetX() - 4) > 1e-6 || std::fabs(ends[1].GetX() - 4) > 1e-6) continue;
        ++seams;
        for (const KROMathPoint& p : ends) EXPECT_NEAR(p.GetY(), 0.0, 1e-6);
        EXPECT_NEAR(std::fabs(ends[1].GetZ() - ends[0].GetZ()), 8.0, 1e-6);
        EXPECT_NEAR(std::min(ends[0].GetZ(), ends[1].GetZ()), 1.0, 1e-6);
        EXPECT_NEAR(LengthOf(e), 8.0, 1e-6 * 8);
        EXPECT_NO_THROW(e->CheckValid(1));
        ASSERT_EQ(e->GetNbPCReps(), 2);
        // Both on the same offset surface, on its two closing borders.
        KROSurface* s[2];
        double u[2];
        KROhkPCurveRep* reps[2] = {e->GetFirstPCRep(), e->GetFirstPCRep()->GetNextInERep()};
        for (int k = 0; k < 2; ++k) {
          EXPECT_EQ(reps[k]->GetSurfRep(), reps[0]->GetSurfRep());
          KROPCurve* pc = reps[k]->GetPCurve();
          s[k] = pc->GetSurface();
          KROCrvLimits l;
          pc->GetLimits(l);
          KROMathPoint2D uv;
          pc->EvaluateUV(0.5 * (l.GetLowValue() + l.GetHighValue()), &uv);
          u[k] = uv.GetX();
        }
        EXPECT_EQ(s[0], s[1]);
        EXPECT_TRUE(s[0]->IsATypeOf(KROTypeOffsetSurface) || s[0]->IsATypeOf(KROTypeCylinder));
        EXPECT_GT(std::fabs(u[0] - u[1]), 1.0);
      }
      EXPECT_EQ(seams, 1);
    }
}

// The holed box by +1: the images of the hole's vertices at angle π,
// (-2, 0, -1) and (-2, 0, 11), lie past the hole cylinder's height, where
// the closure limits of its face (closing on its seam) once held their
// points. The final edge reps end at the images: the box's corners at
// (±11, ±11, -1 or 11), the hole's rim points at (±2, 0, -1 or 11); the
// seam goes onto the line x = 2, y = 0 from z = -1 to 11, the rims' halves
// onto the circles of radius 2 at z = -1 and 11 (2π each). These 12 are
// the final vertex reps: the rebuild by segments once also left one at
// each end of its planes' lines (where they leave the intersection's box,
// far out, 24 of them), ending no edge rep. Plain and turned, by either
// rebuild.
TEST(HoledBox, OutwardsTheHoleShrinksPastItsCylinder) {
  for (const bool turned : {false, true})
    for (const bool bySegments : {false, true}) {
      SCOPED_TRACE(std::string(bySegments ? "by segments" : "by init edges") + (turned ? " turned" : ""));
      std::unique_ptr<PilotOption> plug(bySegments ? new PilotOption("PlugWithInits", "1") : nullptr);
      BoxRun run(turned, [](const KROMathPoint&) { return 1.0; }, [](KROGeoFactory* g, const Placement& p) {
        return kro_fixtures::HoledBox(g, 10.0, 10.0, 3.0, [p](const KROMathPoint& q) { return p.Apply(q); });
      });
      ASSERT_EQ(run.error.number, -1) << run.error.key;
      // The vertex reps the final edge reps end at: all the final ones.
      std::set<KROhkVertexRep*> used;
      for (KROhkEdgeRep* e : run.FinalEdgeReps())
        for (int end = 0; end < 2; ++end) used.insert(e->GetEndVRep(end));
      const std::vector<KROhkVertexRep*> finals = run.FinalVertexReps();
      EXPECT_EQ(finals.size(), 12u);
      for (KROhkVertexRep* v : finals) EXPECT_EQ(used.count(v), 1u);
      int corners = 0, rims = 0;
      for (KROhkVertexRep* v : used) {
        EXPECT_NO_THROW(v->CheckValid(1));
        const KROMathPoint p = run.place.Local(v->GetBarycenter(true));
        EXPECT_NEAR(std::fabs(p.GetZ() - 5), 6.0, 1e-6);
        if (std::fabs(std::fabs(p.GetX()) - 11) < 1e-6 && std::fabs(std::fabs(p.GetY()) - 11) < 1e-6)
          ++corners;
        else if (std::fabs(std::fabs(p.GetX()) - 2) < 1e-6 && std::fabs(p.GetY()) < 1e-6)
          ++rims;
      }
      EXPECT_EQ(corners, 8);
      EXPECT_EQ(rims, 4);
      int seams = 0, halves = 0;
      for (KROhkEdgeRep* e : run.FinalEdgeReps()) {
        EXPECT_NO_THROW(e->CheckValid(1));
        const KROMathPoint ends[2] = {run.End(e, 0), run.End(e, 1)};
        const bool onHole = std::hypot(ends[0].GetX(), ends[0].GetY()) < 2 + 1e-6;
        if (!onHole) continue;
        if (std::fabs(ends[0].GetZ() - ends[1].GetZ()) > 1e-6) {
          ++seams;
          EXPECT_NEAR(LengthOf(e), 12.0, 1e-6 * 12);
          for (const KROMathPoint& p : ends) EXPECT_NEAR(p.DistanceTo(KROMathPoint(2, 0, p.GetZ())), 0.0, 1e-6);
        } else {
          ++halves;
          EXPECT_NEAR(LengthOf(e), 2 * KROPI, 1e-6 * 2 * KROPI);
        }
      }
      EXPECT_EQ(seams, 1);
      EXPECT_EQ(halves, 4);
    }
}
