// The domain driver: the homotopy of one vertex alone against the whole
// run, the vertices' matter behaviours from an attribute of the calling
// operator, and the preparation of the input the driver makes itself
// (edges' touch codes, initial edge-curve objects) on the cone offset
// inwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROManThick.h"
#include "KROMathBox.h"
#include "KROMathPoint.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkHomotp.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;

namespace {

KROVertex* VertexAt(KROBody* body, const KROMathPoint& p) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 0)) {
    KROVertex* v = static_cast<KROVertex*>(c);
    if (v->GetPoint()->GetMathPoint().DistanceTo(p) < 1e-9) return v;
  }
  return nullptr;
}

int ChainSize(KROhkContext& context, KROhkContext::Chain which) {
  int n = 0;
  KROhkChainMaster* chain = context.GetChain(which);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) ++n;
  return n;
}

// The last result of the rep's first thick point, and how many points of
// the rep there are.
KROhkPoint* LastResult(const KROhkVertexRep* rep) {
  KROhkPoint* p = rep ? rep->GetFirstThkPoint() : nullptr;
  while (p && p->GetResult()) p = p->GetResult();
  return p;
}

// Every face of the box [0,10]x[0,20]x[0,30] by +2: the corner (10,20,30)
// run alone (through the driver, which builds the offset surfaces of the
// three faces its point needs on that first call, the others waiting for a
// point) ends Final at (12,22,32), the corner the whole run's final vertex
// rep stands at, both within 1e-9. A second call, on (0,0,0), reuses the
// stage: same homotopy, the first three faces keep their offset surfaces,
// the three others get theirs, no new surface rep; its point ends at
// (-2,-2,-2). Asking for (10,20,30) again answers the same rep and runs
// nothing (no new thick point).
TEST(ThickDriver, OneVertexAloneAsInTheWholeRun) {
  KROMathPoint fromWhole(0, 0, 0);
  {
    kro_fixtures::OffsetFacesRun whole(kro_fixtures::Box, 2.0);
    CapturedStreams quiet;
    const CaughtError stop = CatchError([&] { whole.driver.Run(); });
    quiet.End();
    EXPECT_EQ(stop.number, -1);
    int atCorner = 0;
    for (KROhkVertexRep* v : kro_fixtures::FinalVReps(whole.context)) {
      const KROMathPoint b = v->GetBarycenter(true);
      if (b.DistanceTo(KROMathPoint(12, 22, 32)) < 1e-9) {
        fromWhole = b;
        ++atCorner;
      }
    }
    ASSERT_EQ(atCorner, 1);
  }

  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
  KROVertex* corner = VertexAt(run.body, KROMathPoint(10, 20, 30));
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(run.driver.GetHomotp(), nullptr);
  EXPECT_FALSE(run.driver.GetOffSur()->AreOffsetSurfacesBuilt());
  KROhkVertexRep* rep = run.driver.RunOnOneVertex(corner);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(rep->GetVertex(), corner);
  EXPECT_EQ(rep->IsFinal(), 0);
  EXPECT_EQ(ChainSize(run.context, KROhkContext::VRep), 1);
  KROhkPoint* last = LastResult(rep);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetStatus(), KROhkPoint::Final);
  const KROMathPoint alone = kro_fixtures::ImageOf(last);
  EXPECT_LT(alone.DistanceTo(KROMathPoint(12, 22, 32)), 1e-9);
  EXPECT_LT(alone.DistanceTo(fromWhole), 1e-9);

  KROhkHomotp* stage = run.driver.GetHomotp();
  // The faces x = 10, y = 20, z = 30 (their boxes' low corner at the
  // corner's coordinate in one direction) have their offset surfaces.
  auto atCorner = [](KROFace* face) {
    KROMathBox b;
    face->GetBoundingBox(b);
    return b.GetMin(0) > 9.5 || b.GetMin(1) > 19.5 || b.GetMin(2) > 29.5;
  };
  std::vector<KROSurface*> images;
  for (KROFace* face : kro_fixtures::FacesOf(run.body)) {
    images.push_back(KROhkUtilOffset::GetFaceOffsetSurface(&run.context, face));
    EXPECT_EQ(images.back() != nullptr, atCorner(face));
  }
  const int surfReps = ChainSize(run.context, KROhkContext::SRep);
  KROhkVertexRep* origin = run.driver.RunOnOneVertex(VertexAt(run.body, KROMathPoint(0, 0, 0)));
  ASSERT_NE(origin, nullptr);
  EXPECT_NE(origin, rep);
  EXPECT_EQ(run.driver.GetHomotp(), stage);
  EXPECT_EQ(ChainSize(run.context, KROhkContext::SRep), surfReps);
  std::vector<KROFace*> faces = kro_fixtures::FacesOf(run.body);
  for (size_t i = 0; i < faces.size(); ++i) {
    KROSurface* now = KROhkUtilOffset::GetFaceOffsetSurface(&run.context, faces[i]);
    EXPECT_NE(now, nullptr);
    if (images[i]) {
      EXPECT_EQ(now, images[i]);
    }
  }
  EXPECT_EQ(run.driver.GetOffsetFailure(), 0);
  KROhkPoint* second = LastResult(origin);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetStatus(), KROhkPoint::Final);
  EXPECT_LT(kro_fixtures::ImageOf(second).DistanceTo(KROMathPoint(-2, -2, -2)), 1e-9);

  const int points = ChainSize(run.context, KROhkContext::Tp);
  EXPECT_EQ(run.driver.RunOnOneVertex(corner), rep);
  EXPECT_EQ(ChainSize(run.context, KROhkContext::Tp), points);
  EXPECT_EQ(LastResult(rep), last);
}

// With every face of the box at offset 0 no face is touched: a corner run
// alone gets a final rep without thick points, no homotopy runs, no offset
// surface is built; asked again it answers the same rep.
TEST(ThickDriver, OneVertexOfUntouchedFacesOnly) {
  kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 0.0);
  KROVertex* corner = VertexAt(run.body, KROMathPoint(10, 20, 30));
  KROhkVertexRep* rep = run.driver.RunOnOneVertex(corner);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(rep->IsFinal(), 1);
  EXPECT_EQ(rep->GetVertex(), corner);
  EXPECT_EQ(rep->GetFirstThkPoint(), nullptr);
  EXPECT_EQ(ChainSize(run.context, KROhkContext::Tp), 0);
  EXPECT_EQ(ChainSize(run.context, KROhkContext::SRep), 0);
  for (KROFace* face : kro_fixtures::FacesOf(run.body))
    EXPECT_EQ(KROhkUtilOffset::GetFaceOffsetSurface(&run.context, face), nullptr);
  EXPECT_EQ(run.driver.RunOnOneVertex(corner), rep);
  EXPECT_EQ(ChainSize(run.context, KROhkContext::VRep), 1);
}

// The calling operator's vertex attribute (a short) sets the matter
// behaviour of the reps of the vertices carrying it when the homotopy makes
// its initial reps: as it is without conversion, through the conversion
// (given the run's context) otherwise; the other reps keep the option's
// default 1. Without a key nothing changes. Called again directly, it
// answers the two reps it sets.
KROhkContext* g_seen = nullptr;
int16_t Inverted(int16_t value, KROhkContext* context) {
  g_seen = context;
  return static_cast<int16_t>(value > 0 ? -1 : 1);
}

TEST(ThickDriver, VertexBehavioursFromAnAttribute) {
  struct Case {
    bool key;
    KROManThick::VertexBehaviourFct convert;
    int16_t origin, corner;
  };
  for (const Case& c : {Case{false, nullptr, 1, 1}, Case{true, nullptr, -1, 3}, Case{true, &Inverted, 1, -1}}) {
    kro_fixtures::OffsetFacesRun run(kro_fixtures::Box, 2.0);
    const int32_t key = KROGiveUniqueAttributeKey();
    KROVertex* origin = VertexAt(run.body, KROMathPoint(0, 0, 0));
    KROVertex* corner = VertexAt(run.body, KROMathPoint(10, 20, 30));
    origin->PutAttribute(key, static_cast<int16_t>(-1));
    corner->PutAttribute(key, static_cast<int16_t>(3));
    if (c.key) run.driver.SetVertexBehaviourKey(key, c.convert);
    g_seen = nullptr;
    KROhkHomotp homotopy(&run.driver, run.body->GetDomain(1), nullptr);
    EXPECT_EQ(homotopy.Init(), 8);
    EXPECT_EQ(g_seen, c.convert ? &run.context : nullptr);
    for (KROCell* cell : kro_fixtures::CellsOf(run.body, 0)) {
      KROVertex* v = static_cast<KROVertex*>(cell);
      KROhkVertexRep* rep = KROhkVertexRep::GetCurVRep(&run.context, v);
      ASSERT_NE(rep, nullptr);
      const int16_t expected = v == origin ? c.origin : v == corner ? c.corner : 1;
      EXPECT_EQ(rep->GetMatterBehavior(), expected) << c.key << " " << (c.convert != nullptr);
    }
    EXPECT_EQ(homotopy.SetVertexBehaviours(key, nullptr), 2);
    EXPECT_EQ(KROhkVertexRep::GetCurVRep(&run.context, corner)->GetMatterBehavior(), 3);
    EXPECT_EQ(homotopy.SetVertexBehaviours(KROGiveUniqueAttributeKey(), &Inverted), 0);
  }
}

KROBody* Cone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}

// Cone with apex (0,0,10) over the circle r = 5 on z = 0, every face by -1,
// run through the driver with nothing prepared but the offsets: the driver
// gives the edges their faces' touch codes and the smooth edges (seam and
// split of the lateral face, kinds 0 to 3) their initial edge-curve
// objects, which the inward offset of those edges needs. The run through
// the face reps (RunThroughFaceReps) gives three final vertex reps: the
// apex at
// (0, 0, 10 - sqrt 5) = 7.7639320, the base vertices at x = +-(5 - phi) =
// +-3.3819660 on z = 1 (phi the golden ratio), and four edge reps.
TEST(ThickDriver, ConeInwardsPreparedByTheDriver) {
  kro_fixtures::ThickRun run(Cone);
  KROManThick driver(&run.context, run.body->GetDomain(1));
  KROhkUtilAttrib::CreateInitEdgeReps(&run.context, run.body);
  const int32_t visit = KROGiveUniqueAttributeKey();
  for (KROFace* face : kro_fixtures::FacesOf(run.body)) KROhkUtilAttrib::SetOffset(&run.context, face, visit, -1.0, 0);
  KROhkUtilAttrib::RemoveKeyOnCells(run.body, 0, visit, 2);
  std::vector<KROEdge*> edges;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) edges.push_back(static_cast<KROEdge*>(c));
  for (KROEdge* e : edges) {
    EXPECT_EQ(KROhkInitEdgCrv::Find(&run.context, e->GetCurve()), nullptr);
    EXPECT_EQ(KROhkUtilAttrib::GetTouchFlag(&run.context, e), 0);
  }
  CapturedStreams quiet;
  const CaughtError stop = CatchError([&] { driver.RunThroughFaceReps(); });
  quiet.End();
  EXPECT_EQ(stop.number, -1) << stop.key;
  int objects = 0;
  for (KROEdge* e : edges) {
    EXPECT_NE(KROhkUtilAttrib::GetTouchFlag(&run.context, e), 0);
    const bool withObject = KROhkInitEdgCrv::Find(&run.context, e->GetCurve()) != nullptr;
    EXPECT_EQ(withObject, KROhkUtilOffset::GetEdgeOperationType(&run.context, e) <= 3);
    objects += withObject;
  }
  EXPECT_EQ(objects, 2);
  const double phi = 0.5 * (1 + std::sqrt(5.0)), r = 5 - phi, apex = 10 - std::sqrt(5.0);
  EXPECT_NEAR(apex, 7.7639320, 1e-7);
  EXPECT_NEAR(r, 3.3819660, 1e-7);
  const std::vector<KROMathPoint> expected = {{0, 0, apex}, {r, 0, 1}, {-r, 0, 1}};
  const std::vector<KROhkVertexRep*> finals = kro_fixtures::FinalVReps(run.context);
  ASSERT_EQ(finals.size(), 3u);
  for (const KROMathPoint& p : expected) {
    int found = 0;
    for (KROhkVertexRep* v : finals) found += v->GetBarycenter(true).DistanceTo(p) < 1e-7;
    EXPECT_EQ(found, 1) << p.GetX() << " " << p.GetY() << " " << p.GetZ();
  }
  EXPECT_EQ(driver.GetNbEdgeReps(), 4);
}

}  // namespace
