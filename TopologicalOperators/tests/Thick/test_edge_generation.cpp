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
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROMathBox.h"
#include "KROMathVector.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROhkAccuPt.h"
#include "KROhkCollVert.h"
#include "KROhkRepBreak.h"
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
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkXEdgeRebuild.h"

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
    error = CatchError([&] { driver.Run(); });
    quiet.End();
    log = quiet.out;
  }
  std::string log;
  std::vector<KROhkEdgeRep*> FinalEdgeReps() {
    std::vector<KROhkEdgeRep*> reps;
    KROhkChainMaster* chain = context.GetChain(KROhkContext::ERep);
    for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e))
      if (KROhkEdgeRep::Cast(e)->GetStatus() == KROhkBasicEdgeRep::Final) reps.push_back(KROhkEdgeRep::Cast(e));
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
  EXPECT_EQ(run.error.number, 14);
  EXPECT_EQ(run.error.key, "TopOpIntNotImplemented");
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
    EXPECT_EQ(run.error.number, 14);
    EXPECT_EQ(run.error.key, "TopOpIntNotImplemented");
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
    EXPECT_EQ(error.number, 14) << error.key << quiet.out.substr(0, 2000);
    EXPECT_EQ(error.key, "TopOpIntNotImplemented");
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
    EXPECT_EQ(run.error.number, 14);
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
    EXPECT_EQ(run.error.number, 14);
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
  EXPECT_EQ(run.error.number, 14);
  EXPECT_EQ(run.error.key, "TopOpIntNotImplemented");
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
    EXPECT_EQ(run.error.number, 14);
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
    EXPECT_EQ(run.error.number, 14);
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
struct RevolvedCase {
  const char* name;
  bool cone;
  double d;
};
class RevolvedTurned : public ::testing::TestWithParam<RevolvedCase> {};
TEST_P(RevolvedTurned, ArcsAndLateralsAboutTheTurnedAxis) {
  const RevolvedCase& c = GetParam();
  const double tol = 1e-6, phi = 0.5 * (1 + std::sqrt(5.0));
  BoxRun run(
      true, [&](const KROMathPoint&) { return c.d; },
      [&](KROGeoFactory* g, const Placement& p) {
        return c.cone ? kro_test::BuildCone(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(0, 0, 10)), 5.0).body
                      : kro_fixtures::MakeCylinder(g, p.Apply(KROMathPoint(0, 0, 0)), p.Apply(KROMathPoint(0, 0, 10)), 5.0);
      });
  EXPECT_EQ(run.error.number, 14);
  EXPECT_EQ(run.error.key, "TopOpIntNotImplemented");
  const double r = c.cone ? 5 + c.d * phi : 5 + c.d, bottom = -c.d;
  const double top = c.cone ? 10 + c.d * std::sqrt(5.0) : 10 + c.d;
  const std::vector<KROhkEdgeRep*> reps = run.FinalEdgeReps();
  ASSERT_EQ(reps.size(), c.cone ? 4u : 6u);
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
    EXPECT_EQ(run.error.number, 14);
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
    EXPECT_EQ(run.error.number, 14) << run.log.substr(0, 3000);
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
    EXPECT_EQ(run.error.number, 14);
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
    EXPECT_EQ(run.error.number, 14) << run.log.substr(0, 2000);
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
    EXPECT_EQ(run.error.number, 14) << side << run.log.substr(0, 2000);
    EXPECT_EQ(run.FinalEdgeReps().size(), 4u) << side;
  }
}

}  // namespace
