// Districts and sectors: the faces around a vertex grouped by how their
// offsets meet there. A box corner (three sharp sectors), the rim vertices
// of a cylinder whose lateral halves have the offsets 0 and 1 (a pocket:
// the district adds the directional sector of the border between them),
// the same halves at 1 and 2 (refused), closed smooth turns on a sphere
// and at a cone's apex, and the last run of a closed turn joining the
// first.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROOffSurAtt.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KRORadialIterator.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROManThick.h"
#include "KROhkHomotp.h"
#include "KROSharpTriPoint.h"
#include "KROhkPoint.h"
#include "KROPlane.h"
#include "KROPLine.h"
#include "KROLoop.h"
#include "KROhkContext.h"
#include "KROhkDistrict.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;

namespace {

// A run on a body whose faces get the offset the rule gives their box
// (no propagation), with the initial edge reps made.
struct DistrictRun : kro_fixtures::ThickRun {
  template <class Rule>
  DistrictRun(KROBody* (*make)(KROGeoFactory*), Rule rule) : ThickRun(make) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    kro_fixtures::SetOffsetsByBox(context, body, rule);
  }
  KROVertex* VertexAt(const KROMathPoint& p) const {
    for (KROCell* c : kro_fixtures::CellsOf(body, 0))
      if (kro_fixtures::VertexPoint(c).DistanceTo(p) < 1e-9) return static_cast<KROVertex*>(c);
    return nullptr;
  }
  // The district of the vertex at p, built from its radial iterator.
  std::unique_ptr<KROhkDistrict> DistrictAt(const KROMathPoint& p) {
    KROVertex* v = VertexAt(p);
    EXPECT_NE(v, nullptr);
    radial.reset(new KRORadialIterator(v, body, KROhkInitEdgeRep::IsSmoothEdge, &context));
    int32_t number = 0;
    KRODomain* domain = radial->NextDomain(nullptr, number);
    return std::unique_ptr<KROhkDistrict>(new KROhkDistrict(&context, domain, radial.get(), number));
  }
  int CountSectors() { return KROhkAlgoElt::GetNbElements(context.GetChain(KROhkContext::Sector)); }
  std::unique_ptr<KRORadialIterator> radial;
};

KROBody* Sphere(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); }
KROBody* Cone(KROGeoFactory* f) {
  return kro_test::BuildCone(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0).body;
}

// The end of the edge at the vertex, from the vertex's place on its curve.
int EndAt(KROEdge* edge, const KROVertex* vertex) {
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  return end == vertex ? 1 : 0;
}

// The edge record's orientation at the vertex, checked on the curve: a
// step along it from the vertex's point moves away from the vertex.
void ExpectLeavesTheVertex(const KROhkSector::EdgeRecord& e, const KROMathPoint& at) {
  ASSERT_NE(e.poec, nullptr);
  KROEdgeCurve* curve = e.edge->GetCurve();
  KROCrvParam t;
  ASSERT_TRUE(e.poec->GetParamOnCurve(curve, t));
  EXPECT_LT(curve->EvalPoint(t).DistanceTo(at), 1e-9);
  const KROMathPoint moved = curve->EvalPoint(KROCrvParam(t.GetParam() + 1e-3 * e.orientAtVertex, curve));
  EXPECT_GT(moved.DistanceTo(at), 1e-4);
}

// Box faces all +2: at each corner three one-face sectors between sharp
// edges, each with its plane's normal; no common normal. The sectors'
// offsets along their surfaces' normals move the corner to the corner of
// the grown box, and every edge is recorded sharp at the corner.
TEST(Districts, BoxCornerThreeSharpSectors) {
  DistrictRun run(kro_fixtures::Box, [](const KROMathBox&) { return 2.0; });
  for (const KROMathPoint& corner : {KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30), KROMathPoint(10, 0, 30)}) {
    std::unique_ptr<KROhkDistrict> district = run.DistrictAt(corner);
    ASSERT_EQ(district->GetNbSectors(), 3);
    EXPECT_EQ(district->HasCommonNormal(), 0);
    EXPECT_EQ(district->IsUniNormal(), 0);
    EXPECT_EQ(district->GetNbBiOffsetEdges(), 0);
    KROMathVector image(0, 0, 0);
    std::set<int> axes;
    for (int k = 0; k < 3; ++k) {
      const KROhkSector* s = district->GetSector(k);
      ASSERT_EQ(s->GetFaceCount(), 1);
      EXPECT_FALSE(s->IsClosed());
      EXPECT_EQ(s->GetEndType(0), KROhkSector::Sharp);
      EXPECT_EQ(s->GetEndType(1), KROhkSector::Sharp);
      EXPECT_EQ(s->GetRadialSectorIndex(), k + 1);
      ASSERT_NE(s->GetNormal(), nullptr);
      const KROMathVector n = *s->GetNormal();
      for (int a = 0; a < 3; ++a)
        if (std::fabs(std::fabs((a == 0 ? n.GetX() : a == 1 ? n.GetY() : n.GetZ())) - 1.0) < 1e-12) axes.insert(a);
      EXPECT_NEAR(std::fabs(s->GetOffset()), 2.0, 1e-12);
      image = image + n * s->GetOffset();
      // The sectors follow each other around the corner.
      EXPECT_EQ(s->GetEdge(1).edge, district->GetSector((k + 1) % 3)->GetEdge(0).edge);
      for (int e = 0; e < 2; ++e) {
        ExpectLeavesTheVertex(s->GetEdge(e), corner);
        KROEdge* edge = s->GetEdge(e).edge;
        EXPECT_EQ(KROhkInitEdgeRep::Find(&run.context, edge)->GetSmoothEnd(EndAt(edge, district->GetVertex())),
                  KROhkInitEdgeRep::Sharp);
      }
    }
    EXPECT_EQ(axes.size(), 3u);
    // Outward by 2 on every face: the corner of [-2,12]x[-2,22]x[-2,32].
    const KROMathPoint moved = corner + image;
    for (int a = 0; a < 3; ++a) {
      const double c = a == 0 ? corner.GetX() : a == 1 ? corner.GetY() : corner.GetZ();
      const double m = a == 0 ? moved.GetX() : a == 1 ? moved.GetY() : moved.GetZ();
      EXPECT_NEAR(m, c > 0 ? c + 2 : -2, 1e-12);
    }
    const std::string dump = kro_fixtures::DumpOf(*district->GetSector(0));
    EXPECT_NE(dump.find("OUVERT !"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" VIVE !"), std::string::npos) << dump;
    KROhkSector* all[3] = {district->GetSector(0), district->GetSector(1), district->GetSector(2)};
    EXPECT_EQ(district->AreSectorsCompatible(all, 3), 1);
    EXPECT_EQ(district->AreSectorsCompatible(all, 2), 1);
    KROhkSector* twice[2] = {all[0], all[0]};
    CapturedStreams quiet;
    EXPECT_EQ(CatchError([&] { district->AreSectorsCompatible(twice, 2); }).key, "TopOpIntShell");
    EXPECT_EQ(CatchError([&] { district->AreSectorsCompatible(all, 1); }).key, "TopOpIntShell");
    EXPECT_EQ(CatchError([&] { district->GetSector(3); }).key, "TopOpIntShell");
  }
  EXPECT_EQ(run.CountSectors(), 0);
}

// The cylinder r = 5, h = 10, caps +1, its lateral half y > 0 at 0 and
// y < 0 at 1: at a rim vertex the lateral radial sector is cut at the
// smooth line between the halves, and the pocket border along that line
// adds a one-face directional sector on the surface swept by the
// cylinder's normal along the line (the plane y = 0 there), held by a
// directional rep of offset 0 that records the line with both faces.
// Both ends of a line share that surface and rep; the other line has its
// own.
TEST(Districts, PocketBetweenCylinderHalvesAddsADirectionalSector) {
  DistrictRun run(kro_fixtures::Cylinder, [](const KROMathBox& b) {
    if (b.GetMax(2) - b.GetMin(2) < 1e-9) return 1.0;  // caps
    return b.GetMin(1) > -1e-9 ? 0.0 : 1.0;
  });
  const double res = run.context.GetTolerance();
  std::vector<KROSurface*> directional;
  for (const KROMathPoint& rim : {KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10), KROMathPoint(-5, 0, 10)}) {
    std::unique_ptr<KROhkDistrict> district = run.DistrictAt(rim);
    ASSERT_EQ(district->GetNbSectors(), 4);
    ASSERT_EQ(district->GetNbBiOffsetEdges(), 1);
    EXPECT_EQ(district->HasCommonNormal(), 0);
    // The bi-offset edge is the lateral line through the vertex.
    KROEdge* line = district->GetBiOffsetEdge(0);
    KROMathBox box;
    line->GetBoundingBox(box);
    EXPECT_NEAR(box.GetMin(0), rim.GetX(), 1e-9);
    EXPECT_NEAR(box.GetMax(1), 0.0, 1e-9);
    EXPECT_NEAR(box.GetMax(2) - box.GetMin(2), 10.0, 1e-9);
    const KROhkSector* normal = district->GetNormalSector(0);
    ASSERT_NE(normal, nullptr);
    int position = -1, zero = -1, one = -1, cap = -1;
    for (int k = 0; k < 4; ++k) {
      const KROhkSector* s = district->GetSector(k);
      if (s == normal) {
        position = k;
        continue;
      }
      ASSERT_EQ(s->GetFaceCount(), 1);
      if (s->GetEndType(0) == KROhkSector::Sharp && s->GetEndType(1) == KROhkSector::Sharp) cap = k;
      else if (std::fabs(s->GetOffset()) < 1e-12) zero = k;
      else one = k;
    }
    ASSERT_GE(position, 0);
    ASSERT_GE(zero, 0);
    ASSERT_GE(one, 0);
    ASSERT_GE(cap, 0);
    EXPECT_NEAR(std::fabs(district->GetSector(one)->GetOffset()), 1.0, 1e-12);
    // The normal sector follows the sector that ends at the line.
    const KROhkSector* before = district->GetSector((position + 3) % 4);
    EXPECT_EQ(before->GetEdge(before->GetFaceCount()).edge, line);
    EXPECT_EQ(before->GetEndType(1), KROhkSector::BiOffset);
    // The directional sector: one face on a surface through the vertex,
    // normal to the cylinder's normal (1, 0, 0) and to the line: +-y.
    ASSERT_TRUE(normal->IsDirectional());
    ASSERT_EQ(normal->GetFaceCount(), 1);
    const KROhkSector::FaceRecord& f = normal->GetFace(0);
    EXPECT_EQ(f.face, nullptr);
    EXPECT_LT(f.surface->EvalPoint(f.params[0]).DistanceTo(rim), res);
    const KROMathVector n(f.surface->EvalNormal(f.params[0]));
    EXPECT_NEAR(std::fabs(n.GetY()), 1.0, 1e-9);
    directional.push_back(f.surface);
    EXPECT_EQ(normal->GetEdge(0).edge, line);
    // Its rep: offset 0 on a pocket attribute, the line recorded with the
    // face at 1 and the face at 0.
    KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, f.surface);
    ASSERT_NE(att, nullptr);
    EXPECT_EQ(att->GetCreationMode(), 2);
    ASSERT_EQ(att->GetNbSurfReps(), 1);
    KROhkDirectionalSurfRep* rep = KROhkDirectionalSurfRep::Cast(att->GetSurfRepAt(0));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetImage(), f.surface);
    ASSERT_EQ(rep->GetNbEdgeInforms(), 2);
    std::set<double> values;
    for (int r = 1; r <= 2; ++r) {
      KROEdge* edge = nullptr;
      KROFace* face = nullptr;
      double value = 0.0;
      int16_t a = 0, b = 0;
      rep->GetEdgeInform(r, edge, face, value, a, b);
      EXPECT_EQ(edge, line);
      EXPECT_EQ(face, district->GetSector(std::fabs(value) < 1e-12 ? zero : one)->GetFace(0).face);
      EXPECT_EQ(std::abs(a), 1);
      EXPECT_EQ(b, -a);
      values.insert(std::fabs(value));
    }
    EXPECT_EQ(values, (std::set<double>{0.0, 1.0}));
    // The line is smooth at the vertex, the rim arcs sharp.
    const KROVertex* v = district->GetVertex();
    EXPECT_EQ(KROhkInitEdgeRep::Find(&run.context, line)->GetSmoothEnd(EndAt(line, v)), KROhkInitEdgeRep::Smooth);
    const KROhkSector* c = district->GetSector(cap);
    for (int e = 0; e < 2; ++e) {
      KROEdge* arc = c->GetEdge(e).edge;
      EXPECT_EQ(KROhkInitEdgeRep::Find(&run.context, arc)->GetSmoothEnd(EndAt(arc, v)), KROhkInitEdgeRep::Sharp);
    }
    // Two sectors of one radial sector cannot carry one point; the cap
    // with either half can.
    KROhkSector* halves[2] = {district->GetSector(zero), district->GetSector(one)};
    KROhkSector* capZero[2] = {district->GetSector(cap), district->GetSector(zero)};
    KROhkSector* capOne[2] = {district->GetSector(one), district->GetSector(cap)};
    EXPECT_EQ(district->AreSectorsCompatible(halves, 2), 0);
    EXPECT_EQ(district->AreSectorsCompatible(capZero, 2), 1);
    EXPECT_EQ(district->AreSectorsCompatible(capOne, 2), 1);
  }
  ASSERT_EQ(directional.size(), 3u);
  EXPECT_EQ(directional[0], directional[1]);
  EXPECT_NE(directional[0], directional[2]);
}

// The initial points of the pocket's rim vertex (5, 0, 0): the cap at 1
// meets the half at 0 and the border surface (offset 0) in one sharp
// tri-point, and the half at 1 and that surface in another; the two
// halves (one radial sector) make none together, and no edge lies inside
// a sector. Both start at the vertex. Their offsets lead below the
// border surface's end (z = -1, the surface spans the edge, z in [0, 10]),
// where a stopped homotopy asks for the extrapolation rescue: the border
// surface's offset is not at work, so it fails with KROTopOpIntError 20.
TEST(Districts, PocketCornerPointsOnTheBorderSurface) {
  DistrictRun run(kro_fixtures::Cylinder, [](const KROMathBox& b) {
    if (b.GetMax(2) - b.GetMin(2) < 1e-9) return 1.0;
    return b.GetMin(1) > -1e-9 ? 0.0 : 1.0;
  });
  KROhkUtilAttrib::PropagateTouchFlagsToEdges(&run.context, run.body);
  KROManThick driver(&run.context, run.body->GetDomain(1));
  driver.MakeOffSur();
  KROhkHomotp homotopy(&driver, run.body->GetDomain(1), nullptr);
  homotopy.Init();
  const KROMathPoint at(5, 0, 0);
  KROhkVertexRep* rep = KROhkVertexRep::GetInitVRep(&run.context, run.VertexAt(at));
  ASSERT_NE(rep, nullptr);
  rep->SetThkPoints(nullptr);
  ASSERT_NE(rep->GetDistrict(), nullptr);
  const KROhkSector* normal = rep->GetDistrict()->GetNormalSector(0);
  ASSERT_NE(normal, nullptr);
  KROSurface* border = normal->GetFace(0).surface;
  const double res = run.context.GetTolerance();
  std::set<double> lateral;
  int points = 0;
  for (KROhkPoint* p = rep->GetFirstThkPoint(); p; p = p->GetNextFromVRep(), ++points) {
    ASSERT_NE(dynamic_cast<KROSharpTriPoint*>(p), nullptr);
    ASSERT_EQ(p->GetNbSurfaces(), 3);
    int onBorder = 0;
    for (int i = 0; i < 3; ++i) {
      KROSurface* s = p->GetSurface(i);
      EXPECT_LT(s->EvalPoint(p->GetSurParam(i)).DistanceTo(at), res);
      if (s == border) {
        ++onBorder;
        EXPECT_EQ(p->GetTargetOffset(i), 0.0);
      } else if (s->IsATypeOf(KROTypePlane)) {
        EXPECT_NEAR(std::fabs(p->GetTargetOffset(i)), 1.0, 1e-12);
      } else {
        lateral.insert(std::fabs(p->GetTargetOffset(i)));
      }
    }
    EXPECT_EQ(onBorder, 1);
  }
  EXPECT_EQ(points, 2);
  EXPECT_EQ(lateral, (std::set<double>{0.0, 1.0}));
  // Both runs stop on the border surface's end and need its extrapolation
  // (error 20: the offset there is not at work); the seam rescue the
  // second one asks first, its surface held by stored limits, finds
  // nothing across (the surface does not close there).
  CapturedStreams quiet;
  std::multiset<std::string> keys;
  for (KROhkPoint* p = rep->GetFirstThkPoint(); p; p = p->GetNextFromVRep())
    keys.insert(CatchError([&] { p->Run(1); }).key);
  quiet.End();
  EXPECT_EQ(keys,
            (std::multiset<std::string>{"TopOpIntShellSurfaceExtrapolation", "TopOpIntShellSurfaceExtrapolation"}));
}

// The halves at 1 and 2: a smooth edge between two non-null offsets has no
// pocket border. The district refuses it and leaves no sector behind; the
// vertex rep keeps no district.
TEST(Districts, TwoNonNullOffsetsAcrossASmoothEdgeAreRefused) {
  DistrictRun run(kro_fixtures::Cylinder, [](const KROMathBox& b) {
    if (b.GetMax(2) - b.GetMin(2) < 1e-9) return 1.0;
    return b.GetMin(1) > -1e-9 ? 2.0 : 1.0;
  });
  {
    CapturedStreams quiet;
    EXPECT_EQ(CatchError([&] { run.DistrictAt(KROMathPoint(5, 0, 0)); }).key, "TopOpIntShell");
    quiet.End();
    EXPECT_NE((quiet.out + quiet.err).find("BFTIER 12417"), std::string::npos) << quiet.out << quiet.err;
  }
  EXPECT_EQ(run.CountSectors(), 0);
  CapturedStreams quiet;
  KROhkVertexRep* rep = new KROhkVertexRep(&run.context, run.VertexAt(KROMathPoint(-5, 0, 10)), 0);
  EXPECT_EQ(CatchError([&] { rep->SetThkPoints(nullptr); }).key, "TopOpIntShell");
  EXPECT_EQ(rep->GetDistrict(), nullptr);
  EXPECT_EQ(rep->CountThkPoints(), 0);
  EXPECT_EQ(run.CountSectors(), 0);
}

// Faces of different offsets on one cone at its apex: the halves at 1 and
// 2 meet across smooth generatrices (no pocket border between non-null
// offsets), the halves at 0 and 1 make two pocket borders whose directions
// in the cone are parallel there; both are refused, leaving no sector.
TEST(Districts, DifferentOffsetsOnOneConeAtItsApex) {
  for (const double other : {2.0, 0.0}) {
    static double value;
    value = other;
    DistrictRun run(Cone, [](const KROMathBox& b) {
      if (b.GetMax(2) - b.GetMin(2) < 1e-9) return 1.0;
      return b.GetMin(1) > -1e-9 ? value : 1.0;
    });
    CapturedStreams quiet;
    EXPECT_EQ(CatchError([&] { run.DistrictAt(KROMathPoint(0, 0, 10)); }).key, "TopOpIntShell") << other;
    quiet.End();
    EXPECT_NE((quiet.out + quiet.err).find(other > 0.0 ? "BFTIER 12417" : "BFTIER 12429"), std::string::npos)
        << quiet.out << quiet.err;
    EXPECT_EQ(run.CountSectors(), 0);
  }
}

// The sphere's equator vertex (10, 0, 0) with its four faces at 0, 1, 0, 1
// in turning order: four smooth edges between different offsets, and a
// vertex holds at most two; refused, leaving no sector.
TEST(Districts, AThirdBiOffsetEdgeIsRefused) {
  DistrictRun run(Sphere, [](const KROMathBox& box) {
    const bool north = box.GetMax(2) + box.GetMin(2) > 0, east = box.GetMax(1) + box.GetMin(1) > 0;
    return north == east ? 0.0 : 1.0;
  });
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { run.DistrictAt(KROMathPoint(10, 0, 0)); }).key, "TopOpIntShell");
  quiet.End();
  EXPECT_NE((quiet.out + quiet.err).find("BFTIER 12415"), std::string::npos) << quiet.out << quiet.err;
  EXPECT_EQ(run.CountSectors(), 0);
}

// Closed smooth turns: at a pole of the sphere R = 10 (+2) and on its
// equator, one closed sector of dead ends whose faces share the normal
// (two parameters at the pole, one normal); at the apex of the cone, one
// closed sector whose faces have two normals each (no sector normal, no
// common normal: the multi-normal vertex).
TEST(Districts, ClosedSmoothTurns) {
  struct Case {
    KROBody* (*make)(KROGeoFactory*);
    KROMathPoint at;
    int faces;
    int params;
    int normals;
    int uniNormal;
  };
  for (const Case c : {Case{Sphere, KROMathPoint(0, 0, 10), 2, 2, 1, 1}, Case{Sphere, KROMathPoint(10, 0, 0), 4, 1, 1, 1},
                       Case{Cone, KROMathPoint(0, 0, 10), 2, 2, 2, 0}}) {
    DistrictRun run(c.make, [](const KROMathBox&) { return 2.0; });
    std::unique_ptr<KROhkDistrict> district = run.DistrictAt(c.at);
    ASSERT_EQ(district->GetNbSectors(), 1);
    const KROhkSector* s = district->GetSector(0);
    ASSERT_EQ(s->GetFaceCount(), c.faces);
    EXPECT_TRUE(s->IsClosed());
    EXPECT_EQ(s->GetEndType(0), KROhkSector::Dead);
    EXPECT_EQ(s->GetEndType(1), KROhkSector::Dead);
    EXPECT_EQ(s->GetEdge(0).edge, s->GetEdge(c.faces).edge);
    for (int i = 0; i < c.faces; ++i) {
      const KROhkSector::FaceRecord& f = s->GetFace(i);
      EXPECT_EQ(f.nParams, c.params);
      EXPECT_EQ(f.nNormals, c.normals);
      EXPECT_EQ(f.side, 1);
      for (int p = 0; p < f.nParams; ++p) EXPECT_LT(f.surface->EvalPoint(f.params[p]).DistanceTo(c.at), 1e-9);
      EXPECT_NEAR(s->GetFaceOffset(i), 2.0, 1e-12);
    }
    EXPECT_EQ(s->GetNormal() != nullptr, c.normals == 1);
    const std::string dump = kro_fixtures::DumpOf(*s);
    EXPECT_NE(dump.find("FERME !"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" MORTE !"), std::string::npos) << dump;
    EXPECT_EQ(district->HasCommonNormal(), c.uniNormal);
    EXPECT_EQ(district->IsUniNormal(), c.uniNormal);
    // Inner edges of a closed smooth turn are smooth at the vertex.
    for (int e = 0; e < c.faces; ++e) {
      KROEdge* edge = s->GetEdge(e).edge;
      EXPECT_EQ(KROhkInitEdgeRep::Find(&run.context, edge)->GetSmoothEnd(EndAt(edge, district->GetVertex())),
                KROhkInitEdgeRep::Smooth);
    }
  }
}

// With the pilot's DupTptIfParmShift 0, a face at the sphere's pole keeps
// one parameter, the midpoint of its two images (still the pole), and the
// district stays uni-normal.
TEST(Districts, OneParameterAtThePoleWithoutDuplication) {
  const std::string path = ::testing::TempDir() + "/kro_thick_district_pilot.txt";
  std::ofstream(path) << "begin DupTptIfParmShift\n0\nend \n";
  setenv("KROPLXDebugThickPilot", "on", 1);
  setenv("KROPLXDebugThickFile", path.c_str(), 1);
  {
    DistrictRun run(Sphere, [](const KROMathBox&) { return 2.0; });
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
    ASSERT_EQ(run.context.GetPilot().GetDupTptIfParmShift(), 0);
    std::unique_ptr<KROhkDistrict> district = run.DistrictAt(KROMathPoint(0, 0, 10));
    ASSERT_EQ(district->GetNbSectors(), 1);
    const KROhkSector* s = district->GetSector(0);
    for (int i = 0; i < s->GetFaceCount(); ++i) {
      const KROhkSector::FaceRecord& f = s->GetFace(i);
      EXPECT_EQ(f.nParams, 1);
      EXPECT_LT(f.surface->EvalPoint(f.params[0]).DistanceTo(KROMathPoint(0, 0, 10)), 1e-9);
    }
    EXPECT_EQ(district->IsUniNormal(), 1);
  }
  std::remove(path.c_str());
}

// The sphere's equator vertex (10, 0, 0) with two neighbouring faces at 1
// and the other two at 2: cut from the radial sector run by run, the run
// that ends at the turn's closing edge joins the first run when both carry
// the same offset. Whichever pair is at 1, two sectors of two faces remain,
// both ends bi-offset. The walk starts inside a run when the faces on both
// sides of its closing edge carry one offset: for two of the four choices
// (that pair at 1, or the opposite pair at 1).
TEST(Sectors, LastRunJoinsTheFirstAcrossTheDeadJunction) {
  // The four faces by the signs of their (y, z) centre, in turning order.
  const int quadrants[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  int joined = 0;
  for (int k = 0; k < 4; ++k) {
    static int a[2], b[2];
    for (int i = 0; i < 2; ++i) {
      a[i] = quadrants[k][i];
      b[i] = quadrants[(k + 1) % 4][i];
    }
    DistrictRun run(Sphere, [](const KROMathBox& box) {
      const int y = box.GetMax(1) + box.GetMin(1) > 0 ? 1 : -1, z = box.GetMax(2) + box.GetMin(2) > 0 ? 1 : -1;
      return (y == a[0] && z == a[1]) || (y == b[0] && z == b[1]) ? 1.0 : 2.0;
    });
    KROVertex* v = run.VertexAt(KROMathPoint(10, 0, 0));
    KRORadialIterator radial(v, run.body, KROhkInitEdgeRep::IsSmoothEdge, &run.context);
    int32_t number = 0;
    KRODomain* domain = radial.NextDomain(nullptr, number);
    ASSERT_EQ(radial.GetNSectors(domain, number), 1);
    ASSERT_EQ(radial.GetNFacesInSector(domain, number, 1), 4);
    std::vector<KROhkSector*> sectors;
    for (int c = 1; c <= 4;) {
      KROhkSector* s = new KROhkSector(&run.context, domain, &radial, number, 1, c);
      c += s->GetFaceCount();
      if (!sectors.empty() && s->GetEndType(0) == KROhkSector::BiOffset && s->GetEndType(1) == KROhkSector::Dead) {
        sectors.front()->AbsorbsOtherSector(s);
        EXPECT_EQ(s, nullptr);
        ++joined;
      }
      if (s) sectors.push_back(s);
    }
    ASSERT_EQ(sectors.size(), 2u);
    for (KROhkSector* s : sectors) {
      EXPECT_EQ(s->GetFaceCount(), 2);
      EXPECT_EQ(s->GetEndType(0), KROhkSector::BiOffset);
      EXPECT_EQ(s->GetEndType(1), KROhkSector::BiOffset);
      EXPECT_FALSE(s->IsClosed());
      for (int i = 0; i < 2; ++i) EXPECT_NEAR(s->GetFaceOffset(i), s->GetOffset(), 1e-12);
      // The faces follow each other through the edge between them.
      EXPECT_NE(s->GetEdge(1).edge, nullptr);
    }
    EXPECT_EQ(sectors[0]->GetEdge(2).edge, sectors[1]->GetEdge(0).edge);
    EXPECT_EQ(sectors[1]->GetEdge(2).edge, sectors[0]->GetEdge(0).edge);
    EXPECT_NEAR(std::fabs(sectors[0]->GetOffset() - sectors[1]->GetOffset()), 1.0, 1e-12);
    EXPECT_EQ(run.CountSectors(), 2);
    // A sector is not copied.
    CapturedStreams quiet;
    EXPECT_EQ(CatchError([&] { KROhkSector copy(*sectors[0]); }).key, "TopOpIntShell");
    for (KROhkSector* s : sectors) delete s;
  }
  EXPECT_EQ(joined, 2);
}

}  // namespace

namespace {

// A skin of one face on the plane z = 0 bounded by the polygon's corners
// (counter-clockwise seen from +z), one straight edge between each two.
KROBody* PlanarPolygon(KROGeoFactory* f, const std::vector<std::array<double, 2>>& corners) {
  kro_test::Solid s;
  KROPlane* plane = kro_test::StartPlanarSkin(f, s);
  KROLoop* loop = s.body->CreateLoop(1);
  s.faces[0]->AddDomain(loop);
  const size_t n = corners.size();
  for (size_t k = 0; k < n; ++k) s.vertices.push_back(kro_test::NewVertex(f, s.body));
  for (size_t k = 0; k < n; ++k) {
    const auto& a = corners[k];
    const auto& b = corners[(k + 1) % n];
    KROPLine* pl = f->CreatePLine(KROSurParam(a[0], a[1]), KROSurParam(b[0], b[1]), plane);
    KROEdge* e = s.body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), s.vertices[k], s.vertices[(k + 1) % n]);
    s.faces[0]->AddBoundingCell(e, 1, loop, pl);
  }
  loop->Done();
  s.shell->AddCell(s.faces[0], 1);
  s.body->Completed(1, "KROTestPolygonSkin");
  return s.body;
}
KROBody* Square(KROGeoFactory* f) { return PlanarPolygon(f, {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}); }
// The square with its edge y = 10 split at (5, 10): two border edges in
// line at that vertex.
KROBody* SplitSquare(KROGeoFactory* f) {
  return PlanarPolygon(f, {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{5, 10}}, {{0, 10}}});
}

// The border edge between the two points, given an extrapolation value.
void Extrapolate(DistrictRun& run, const KROMathPoint& a, const KROMathPoint& b, double value) {
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) {
    KROVertex *s = nullptr, *e = nullptr;
    static_cast<KROEdge*>(c)->GetVertices(&s, &e);
    const KROMathPoint p = kro_fixtures::VertexPoint(s), q = kro_fixtures::VertexPoint(e);
    if ((p.DistanceTo(a) < 1e-9 && q.DistanceTo(b) < 1e-9) || (p.DistanceTo(b) < 1e-9 && q.DistanceTo(a) < 1e-9)) {
      c->PutAttribute(run.context.GetKey(KROhkContext::EdgeExtrapolKey), value);
      return;
    }
  }
  ADD_FAILURE() << "no edge";
}

// Where a directional sector's face takes the vertex: its surface at its
// parameter moved by the sector's offset along the surface's normal.
KROMathPoint Image(const KROhkSector* s) {
  const KROhkSector::FaceRecord& face = s->GetFace(0);
  const KROMathVector n(face.surface->EvalNormal(face.params[0]));
  return face.surface->EvalPoint(face.params[0]) + n * s->GetOffset();
}

// The surface rep of the sector's face for the sector's offset (its
// surface's attribute), null when none.
KROhkSurfRep* RepOf(DistrictRun& run, const KROhkSector* s) {
  KROOffSurAtt* attribute = KROOffSurAtt::Find(&run.context, s->GetFace(0).surface);
  if (!attribute) return nullptr;
  for (int k = 0; k < attribute->GetNbSurfReps(); ++k)
    if (std::fabs(attribute->GetValueAt(k) - s->GetOffset()) < 1e-12) return attribute->GetSurfRepAt(k);
  return nullptr;
}

// A square skin offset by 3 whose edge y = 10 is extrapolated by 2 (its
// neighbours by 0, as the request writes them): at the corner (0, 10) each
// border edge gives a directional sector on the plane across the border,
// the face sector between them in district order; the extrapolated edge's
// sector takes the vertex 2 beyond the border (y = 12), the other leaves
// it on x = 0. Their surface reps are at work; the sectors stay compatible.
TEST(Districts, ExtrapolatedSquareCorner) {
  DistrictRun run(Square, [](const KROMathBox&) { return 3.0; });
  Extrapolate(run, KROMathPoint(10, 10, 0), KROMathPoint(0, 10, 0), 2.0);
  Extrapolate(run, KROMathPoint(0, 10, 0), KROMathPoint(0, 0, 0), 0.0);
  Extrapolate(run, KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), 0.0);
  for (const KROMathPoint& corner : {KROMathPoint(0, 10, 0), KROMathPoint(10, 10, 0)}) {
    std::unique_ptr<KROhkDistrict> district = run.DistrictAt(corner);
    ASSERT_EQ(district->GetNbSectors(), 3);
    ASSERT_EQ(district->GetNbExtrapolationEdges(), 2);
    EXPECT_EQ(district->GetPlaneSector(), nullptr);
    EXPECT_EQ(district->GetCompatibleDirectionalSectors(), 1);
    EXPECT_EQ(district->HasCommonNormal(), 0);
    const KROhkSector* face = district->GetSector(1);
    EXPECT_FALSE(face->IsDirectional());
    EXPECT_EQ(face->GetEndType(0), KROhkSector::Extrapolation);
    EXPECT_EQ(face->GetEndType(1), KROhkSector::Extrapolation);
    // The directional sectors about the face sector, each on its edge.
    EXPECT_EQ(district->GetSector(0)->GetEdge(0).edge, face->GetEdge(0).edge);
    EXPECT_EQ(district->GetSector(2)->GetEdge(0).edge, face->GetEdge(1).edge);
    std::set<double> ys;
    for (int k : {0, 2}) {
      const KROhkSector* s = district->GetSector(k);
      ASSERT_TRUE(s->IsDirectional());
      ASSERT_EQ(s->GetFaceCount(), 1);
      EXPECT_EQ(s->GetFace(0).face, nullptr);
      EXPECT_LT(s->GetFace(0).surface->EvalPoint(s->GetFace(0).params[0]).DistanceTo(corner), 1e-9);
      const KROMathPoint image = Image(s);
      EXPECT_NEAR(image.GetX(), corner.GetX(), 1e-9);
      EXPECT_NEAR(image.GetZ(), 0.0, 1e-9);
      ys.insert(std::round(image.GetY() * 1e6) / 1e6);
      KROhkSurfRep* rep = RepOf(run, s);
      ASSERT_NE(rep, nullptr);
      EXPECT_EQ(rep->GetStatus(), KROhkSurfRep::Work);
    }
    EXPECT_EQ(ys, (std::set<double>{10.0, 12.0}));
    KROhkSector* const pair[2] = {district->GetSector(0), district->GetSector(2)};
    EXPECT_EQ(district->AreSectorsCompatible(pair, 2), 1);
  }
}

// The edge y = 10 split in two at (5, 10): both halves extrapolated by 2
// share one directional sector (one border plane, one rep); by 2 and 1 they
// give a sector each and the plane x = 5 across the border between them,
// and the two directional sectors can no longer carry one point.
TEST(Districts, ExtrapolationsInLine) {
  for (double second : {2.0, 1.0}) {
    DistrictRun run(SplitSquare, [](const KROMathBox&) { return 3.0; });
    const KROMathPoint at(5, 10, 0);
    Extrapolate(run, KROMathPoint(10, 10, 0), at, 2.0);
    Extrapolate(run, at, KROMathPoint(0, 10, 0), second);
    std::unique_ptr<KROhkDistrict> district = run.DistrictAt(at);
    ASSERT_EQ(district->GetNbExtrapolationEdges(), 2);
    const bool same = second == 2.0;
    ASSERT_EQ(district->GetNbSectors(), same ? 2 : 4) << second;
    EXPECT_EQ(district->GetCompatibleDirectionalSectors(), same ? 1 : 0);
    std::set<double> ys;
    for (int k = 0; k < 2; ++k) {
      const KROhkSector* s = district->GetDirectionalSector(k);
      ASSERT_NE(s, nullptr);
      ys.insert(std::round(Image(s).GetY() * 1e6) / 1e6);
      EXPECT_NEAR(Image(s).GetX(), 5.0, 1e-9);
    }
    if (same) {
      EXPECT_EQ(district->GetDirectionalSector(0), district->GetDirectionalSector(1));
      EXPECT_EQ(district->GetPlaneSector(), nullptr);
      EXPECT_EQ(ys, (std::set<double>{12.0}));
      continue;
    }
    EXPECT_EQ(ys, (std::set<double>{11.0, 12.0}));
    const KROhkSector* plane = district->GetPlaneSector();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(district->GetSector(3), plane);
    EXPECT_EQ(plane->GetOffset(), 0.0);
    const KROhkSector::FaceRecord& face = plane->GetFace(0);
    EXPECT_LT(face.surface->EvalPoint(face.params[0]).DistanceTo(at), 1e-9);
    const KROMathVector n(face.surface->EvalNormal(face.params[0]));
    EXPECT_NEAR(std::fabs(n.GetX()), 1.0, 1e-12);
    KROhkSurfRep* rep = RepOf(run, plane);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetStatus(), KROhkSurfRep::Work);
    KROhkSector* const pair[2] = {district->GetDirectionalSector(0), district->GetDirectionalSector(1)};
    EXPECT_EQ(district->AreSectorsCompatible(pair, 2), 0);
  }
}

}  // namespace

namespace {

KROBody* CylinderSkin(KROGeoFactory* f) {
  return kro_fixtures::MakeSurfaceSkin(f, f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI));
}

// The open cylinder r = 5, h = 10 offset by 1 with its top rim (two arcs)
// extrapolated by 1.5: at a vertex between the arcs, away from the seam,
// the two arcs continue each other with one normal and one value: one
// two-face directional sector on their two border surfaces (the plane
// z = 10 swept by each arc) joined by the normal line through the vertex;
// each face carries the vertex up to z = 11.5, the sectors stay compatible.
TEST(Districts, ExtrapolatedArcsContinuingEachOther) {
  DistrictRun run(CylinderSkin, [](const KROMathBox&) { return 1.0; });
  std::vector<KROEdge*> top;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) {
    KROMathBox b;
    static_cast<KROEdge*>(c)->GetBoundingBox(b);
    if (b.GetMin(2) > 9.9) top.push_back(static_cast<KROEdge*>(c));
  }
  ASSERT_EQ(top.size(), 2u);
  for (KROEdge* e : top) e->PutAttribute(run.context.GetKey(KROhkContext::EdgeExtrapolKey), 1.5);
  // The rim vertex off the seam: the one no seam edge reaches.
  KROVertex* at = nullptr;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 0)) {
    const KROMathPoint p = kro_fixtures::VertexPoint(c);
    if (p.GetZ() > 9.9 && p.GetX() < 0) at = static_cast<KROVertex*>(c);
  }
  ASSERT_NE(at, nullptr);
  const KROMathPoint vertex = kro_fixtures::VertexPoint(at);
  std::unique_ptr<KROhkDistrict> district = run.DistrictAt(vertex);
  ASSERT_EQ(district->GetNbExtrapolationEdges(), 2);
  EXPECT_EQ(district->GetCompatibleDirectionalSectors(), 1);
  EXPECT_EQ(district->GetPlaneSector(), nullptr);
  const KROhkSector* s = district->GetDirectionalSector(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(district->GetDirectionalSector(1), s);
  ASSERT_EQ(s->GetFaceCount(), 2);
  EXPECT_NE(s->GetFace(0).surface, s->GetFace(1).surface);
  EXPECT_NE(s->GetEdge(1).pcurve[0], nullptr);
  for (int k = 0; k < 2; ++k) {
    const KROhkSector::FaceRecord& face = s->GetFace(k);
    const KROMathPoint p = face.surface->EvalPoint(face.params[0]);
    EXPECT_LT(p.DistanceTo(vertex), 1e-6) << k;
    const KROMathVector n(face.surface->EvalNormal(face.params[0]));
    const KROMathPoint image = p + n * s->GetFaceOffset(k);
    EXPECT_NEAR(image.GetZ(), 11.5, 1e-6) << k;
    EXPECT_NEAR(std::hypot(image.GetX(), image.GetY()), 5.0, 1e-6) << k;
  }
  EXPECT_EQ(district->GetNbSectors(), 2);
}

}  // namespace
