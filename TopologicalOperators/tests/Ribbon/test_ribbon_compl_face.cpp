// The complementary face of a face across one of its loops, its chains of
// nuplets, and the switch of a ribbon's supports onto it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROComplFace.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KRODraftSurface.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROSupContact.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "RibbonBoxSide.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::LoopAt;
using ribbon_test::Raised;

int NbLoops(KROFace* face) {
  int n = 0;
  for (int i = 1; i <= face->GetNbDomains(); ++i)
    if (face->GetDomain(i) && face->GetDomain(i)->GetLowDimension() == 1) ++n;
  return n;
}

// Whether `copy` holds the uses of `loop` in the same order and
// orientations (forward) or last first with opposite orientations.
bool IsCopyOf(KRODomain* loop, KRODomain* copy, bool forward) {
  const int n = loop->GetNbCellUses();
  if (copy->GetNbCellUses() != n) return false;
  for (int i = 1; i <= n; ++i) {
    int16_t o = 0, oc = 0;
    KROCell* e = loop->GetCell(i, &o);
    KROCell* c = copy->GetCell(forward ? i : n + 1 - i, &oc);
    if (c != e || oc != (forward ? o : -o)) return false;
  }
  return true;
}

class RibbonComplFace : public ribbon_test::WithFactory<::testing::Test> {};

// A hole's complement is the disc: one outer loop, the hole walked
// backwards, area 4 pi. The plate's outer loop gives a face bounded by the
// surface's border with the square as a hole (area -400). The seamed
// cylinder's side: the seam copied on both sides, the hole's area the
// side's 100 pi, the border the surface's limits.
TEST_F(RibbonComplFace, SetOnInnerAndOuterLoops) {
  kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0);
  KROBody* creation = f->CreateBody();
  KROFace* face = plate.faces[0];
  {
    KROComplFace disc(creation, face, LoopAt(face, -1));
    KROFace* made = disc.GetComplementaryFace();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(disc.GetInitialFace(), face);
    EXPECT_EQ(disc.GetCreatedLoop(), nullptr);
    EXPECT_EQ(made->GetSurface(), face->GetSurface());
    ASSERT_EQ(NbLoops(made), 1);
    KROLoop* outer = LoopAt(made, 1);
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(IsCopyOf(LoopAt(face, -1), outer, false));
    EXPECT_NEAR(outer->CalcArea(), 4 * KROPI, 1e-9);
    EXPECT_EQ(made->Check(), 0);
  }
  KROComplFace around(creation, face, LoopAt(face, 1));
  KROFace* made = around.GetComplementaryFace();
  ASSERT_NE(around.GetCreatedLoop(), nullptr);
  EXPECT_EQ(LoopAt(made, 1), around.GetCreatedLoop());
  // The plane has no end: its border is cut to the model size around the
  // face, so it holds the square with room to spare.
  const double model = f->GetModelSize();
  EXPECT_GT(around.GetCreatedLoop()->CalcArea(), 400 * 100);
  EXPECT_LE(around.GetCreatedLoop()->CalcArea(), model * model * (1 + 1e-9));
  EXPECT_EQ(made->Check(), 0);
  ASSERT_NE(LoopAt(made, -1), nullptr);
  EXPECT_TRUE(IsCopyOf(LoopAt(face, 1), LoopAt(made, -1), false));
  EXPECT_NEAR(LoopAt(made, -1)->CalcArea(), -400, 1e-9);

  kro_test::Solid cyl = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5, 0);
  KROFace* side = cyl.faces[2];
  KROComplFace other(creation, side, LoopAt(side, 1));
  KROLoop* hole = LoopAt(other.GetComplementaryFace(), -1);
  ASSERT_NE(hole, nullptr);
  EXPECT_TRUE(IsCopyOf(LoopAt(side, 1), hole, false));
  // The seam keeps on each side the pcurve it has on the side face there.
  int16_t o = 0;
  for (int i = 1; i <= hole->GetNbCellUses(); ++i) {
    KROCell* e = hole->GetCell(i, &o);
    EXPECT_EQ(e->GetGeometryOnCell(other.GetComplementaryFace(), o), e->GetGeometryOnCell(side, -o)) << i;
  }
  EXPECT_NEAR(hole->CalcArea(), -100 * KROPI, 1e-9 * 100 * KROPI);
  // The cylinder's limits are the side's own box: the border encloses the
  // same area.
  EXPECT_NEAR(other.GetCreatedLoop()->CalcArea(), 100 * KROPI, 1e-9 * 100 * KROPI);
}

// A half cylinder's face (u over a half turn, one end ruling on the
// surface's seam) has its complement bordered by one turn centred on the
// face, the seam across the far side: the surface's current limits become
// that turn, and a point of the cylinder a little past the face's end
// ruling on the seam gets a parameter beside the face, not a turn away.
// Along the axis a face of a skin (its edges free borders) keeps the
// surface's height, where its border stops what runs on it; the D-shaped
// prism's round side, closed across every edge by the planes around it,
// is bordered by the model size centred on it, as a plane's, and a point
// far up the axis is placed where it lies. A face in the middle of the
// turn (from 0.3 to 0.7 of it) keeps the surface's own limits as the
// border, as before. A half cone's face alike (a D-shaped frustum's round
// side, widening or narrowing along its axis). Upright and turned.
TEST_F(RibbonComplFace, HalfCylinderBorderedByATurnAboutIt) {
  struct Row {
    const char* name;
    double from, to;  // the face's angles, in turns (a skin's face)
    bool turned;      // whether the complement takes one turn about it
    bool prism;       // the D-shaped prism's round side instead
    KROMathVector axisX, axisY;
    double coneAngle;  // a cone's (its half-angle pi / 2 less), 0 for a cylinder
  };
  const double c = std::cos(0.3), s = std::sin(0.3);
  const Row rows[] = {{"half turn from the seam", 0.0, 0.5, true, false, {1, 0, 0}, {0, 1, 0}, 0.0},
                      {"half turn up to the seam, turned", 0.5, 1.0, true, false, {c, s * s, s * c}, {0, c, -s}, 0.0},
                      {"middle of the turn", 0.3, 0.7, false, false, {1, 0, 0}, {0, 1, 0}, 0.0},
                      {"prism's round side", 0.0, 0.5, true, true, {1, 0, 0}, {0, 1, 0}, 0.0},
                      {"prism's round side, turned", 0.0, 0.5, true, true, {c, s * s, s * c}, {0, c, -s}, 0.0},
                      {"half cone from the seam", 0.0, 0.5, true, false, {1, 0, 0}, {0, 1, 0}, 1.4},
                      {"half cone up to the seam, turned", 0.5, 1.0, true, false, {c, s * s, s * c}, {0, c, -s}, 1.8},
                      {"middle of a cone's turn", 0.3, 0.7, false, false, {1, 0, 0}, {0, 1, 0}, 1.4}};
  const double model = f->GetModelSize(), res = f->GetResolution(0), r = 10.0, h = 10.0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KROMathVector axis = row.axisX ^ row.axisY;
    const KROMathPoint origin(3, -2, 7);
    KROFace* face = nullptr;
    KROLoop* loop = nullptr;
    KROSurLimits built;
    double low = 0.0, high = 0.0;  // the face's u range
    if (row.prism) {
      const kro_test::Solid prism = kro_test::BuildDPrism(f, origin, axis, r, h);
      face = prism.faces[2];
      loop = LoopAt(face, 1);
      face->GetSurface()->GetLimits(built);
      KROSurLimits box;
      face->Get2DBoundingBox(box);
      low = box.GetUMin();
      high = box.GetUMax();
    } else {
      const KROMathAxis frame(origin, row.axisX, row.axisY, axis);
      KROSurface* cylinder = row.coneAngle != 0.0 ? static_cast<KROSurface*>(f->CreateCone(
                                                        frame, r, row.coneAngle, 0.0, KRO2PI, 0.0, h))
                                                  : f->CreateCylinder(frame, r, 0.0, h, 0.0, KRO2PI);
      cylinder->GetLimits(built);
      const double period = cylinder->GetUPeriod();
      KROBody* body = f->CreateBody();
      face = body->CreateFace();
      face->SetSurface(cylinder, 1);
      low = built.GetUMin() + row.from * period;
      high = built.GetUMin() + row.to * period;
      const KROSurParam lowUV(low, 0.0), highUV(high, h);
      loop = static_cast<KROLoop*>(CreateBorder(body, face, &lowUV, &highUV));
    }
    KROSurface* cylinder = face->GetSurface();
    ASSERT_TRUE(cylinder->IsUPeriodic());
    const double period = cylinder->GetUPeriod();
    KROBody* creation = f->CreateBody();
    KROComplFace complement(creation, face, loop);
    ASSERT_NE(complement.GetCreatedLoop(), nullptr);
    KROFace* made = complement.GetComplementaryFace();
    EXPECT_EQ(made->Check(), 0);
    KROSurLimits box, now;
    made->Get2DBoundingBox(box);
    cylinder->GetLimits(now);
    if (!row.turned) {
      EXPECT_NEAR(box.GetUMin(), built.GetUMin(), 1e-9);
      EXPECT_NEAR(box.GetUMax(), built.GetUMax(), 1e-9);
      EXPECT_NEAR(box.GetVMin(), built.GetVMin(), 1e-9);
      EXPECT_NEAR(box.GetVMax(), built.GetVMax(), 1e-9);
      for (double (KROSurLimits::*get)() const :
           {&KROSurLimits::GetUMin, &KROSurLimits::GetUMax, &KROSurLimits::GetVMin, &KROSurLimits::GetVMax})
        EXPECT_EQ((now.*get)(), (built.*get)());
      continue;
    }
    const double cu = 0.5 * (low + high), cv = 0.5 * (built.GetVMin() + built.GetVMax());
    EXPECT_NEAR(box.GetUMin(), cu - period / 2, 1e-9 * period);
    EXPECT_NEAR(box.GetUMax(), cu + period / 2, 1e-9 * period);
    EXPECT_NEAR(now.GetUMin(), box.GetUMin(), 1e-9 * period);
    EXPECT_NEAR(now.GetUMax(), box.GetUMax(), 1e-9 * period);
    if (row.prism) {
      EXPECT_NEAR(box.GetVMin(), cv - model / 2, 1e-9 * model);
      EXPECT_NEAR(box.GetVMax(), cv + model / 2, 1e-9 * model);
      EXPECT_LE(now.GetVMin(), box.GetVMin());
      EXPECT_GE(now.GetVMax(), box.GetVMax());
    } else {
      EXPECT_NEAR(box.GetVMin(), built.GetVMin(), 1e-9);
      EXPECT_NEAR(box.GetVMax(), built.GetVMax(), 1e-9);
    }
    // Just past the face's end on the seam side (a tenth of a radian) and,
    // for the prism, far up the axis.
    const double past = std::fabs(low - built.GetUMin()) < 1e-9 ? low - 0.1 * r : high + 0.1 * r;
    std::vector<KROSurParam> points = {KROSurParam(past, cv)};
    if (row.prism) points.emplace_back(cu, 1000.0 * h);
    for (const KROSurParam& near : points) {
      KROMathPoint p;
      cylinder->Evaluate(near.GetU(), near.GetV(), &p);
      KROSurParam found;
      double distance = -1.0;
      cylinder->GetParamOfPoint(p, found, nullptr, &distance);
      EXPECT_LE(distance, res);
      EXPECT_NEAR(found.GetU(), near.GetU(), 1e-7);
      EXPECT_NEAR(found.GetV(), near.GetV(), 1e-7 * std::max(1.0, std::fabs(near.GetV())));
    }
  }
}

// A face on a draft surface ruled along a straight edge lies on the plane
// the surface is based on: across its outer loop its complement is
// bordered as that plane's is (cut to the model size centred on the face),
// not by the extent the surface was built to, and the surface's current
// limits grow to that border, so that a point of the plane far beyond the
// face gets its parameters there (placed back on itself). A draft surface
// based on a cone keeps its own limits as the border. Planes and cones
// leaning at 5 and -9 degrees, upright and turned.
TEST_F(RibbonComplFace, DraftSurfaceBasedOnAPlaneBorderedAsThePlane) {
  struct Row {
    const char* name;
    bool planar;
    double angle;
    KROMathVector axisX, axisY;  // the frame the surface is made in
  };
  const double c = std::cos(0.3), s = std::sin(0.3);
  const Row rows[] = {{"plane by 5", true, 5.0, {1, 0, 0}, {0, 1, 0}},
                      {"plane by -9, turned", true, -9.0, {c, s * s, s * c}, {0, c, -s}},
                      {"cone by 5", false, 5.0, {1, 0, 0}, {0, 1, 0}},
                      {"cone by -9, turned", false, -9.0, {c, s * s, s * c}, {0, c, -s}}};
  const double model = f->GetModelSize(), res = f->GetResolution(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KROMathVector pull = row.axisX ^ row.axisY;
    const KROMathPoint origin(3, -2, 7);
    const double t = std::tan(row.angle * KROPI / 180.0);
    KROSurface* basis = nullptr;
    if (row.planar) {
      // The plane through the edge along axisX leaning by the angle about it.
      KROPlane* plane = f->CreatePlane(origin, row.axisX, row.axisY * t + pull);
      plane->SetLimits(KROSurLimits(0, 20, 0, 30));
      basis = plane;
    } else {
      const double coneAngle = KROPIBY2 - std::fabs(std::atan(t));
      basis = f->CreateCone(KROMathAxis(origin, row.axisX, row.axisY, pull), 5.0, coneAngle, 0.0, KRO2PI, 0.0, 30.0);
    }
    KRODraftSurface* draft = KROCreateDraftSurface(f, basis, 1.0, 0.0, 30.0, pull, row.angle, 1, 1);
    KROSurLimits built;
    draft->GetLimits(built);
    KROBody* body = f->CreateBody();
    KROFace* face = body->CreateFace();
    face->SetSurface(draft, 1);
    const KROSurParam low(built.GetUMin() + 0.25 * (built.GetUMax() - built.GetUMin()), 5.0),
        high(built.GetUMax() - 0.25 * (built.GetUMax() - built.GetUMin()), 20.0);
    auto* loop = static_cast<KROLoop*>(CreateBorder(body, face, &low, &high));
    KROBody* creation = f->CreateBody();
    KROComplFace complement(creation, face, loop);
    ASSERT_NE(complement.GetCreatedLoop(), nullptr);
    KROFace* made = complement.GetComplementaryFace();
    EXPECT_EQ(made->GetSurface(), draft);
    KROSurLimits box, now;
    made->Get2DBoundingBox(box);
    draft->GetLimits(now);
    if (!row.planar) {
      // The cone's own extent bounds its complement; nothing grew.
      EXPECT_NEAR(box.GetUMin(), built.GetUMin(), 1e-9);
      EXPECT_NEAR(box.GetUMax(), built.GetUMax(), 1e-9);
      EXPECT_NEAR(box.GetVMin(), built.GetVMin(), 1e-9);
      EXPECT_NEAR(box.GetVMax(), built.GetVMax(), 1e-9);
      for (double (KROSurLimits::*get)() const :
           {&KROSurLimits::GetUMin, &KROSurLimits::GetUMax, &KROSurLimits::GetVMin, &KROSurLimits::GetVMax})
        EXPECT_EQ((now.*get)(), (built.*get)());
      continue;
    }
    // The model size around the face's centre in both directions.
    const double cu = 0.5 * (low.GetU() + high.GetU()), cv = 0.5 * (low.GetV() + high.GetV());
    EXPECT_NEAR(box.GetUMin(), cu - model / 2, 1e-9 * model);
    EXPECT_NEAR(box.GetUMax(), cu + model / 2, 1e-9 * model);
    EXPECT_NEAR(box.GetVMin(), cv - model / 2, 1e-9 * model);
    EXPECT_NEAR(box.GetVMax(), cv + model / 2, 1e-9 * model);
    EXPECT_LE(now.GetUMin(), box.GetUMin());
    EXPECT_GE(now.GetUMax(), box.GetUMax());
    EXPECT_LE(now.GetVMin(), box.GetVMin());
    EXPECT_GE(now.GetVMax(), box.GetVMax());
    EXPECT_EQ(made->Check(), 0);
    // A point of the plane well beyond the built extent (along the edge and
    // up the rulings) is found where it lies.
    const KROSurParam beyond[2] = {KROSurParam(built.GetUMax() + 40.0, 75.0),
                                   KROSurParam(built.GetUMin() - 35.0, -60.0)};
    for (const KROSurParam& far : beyond) {
      KROMathPoint p;
      draft->Evaluate(far.GetU(), far.GetV(), &p);
      KROSurParam found;
      double distance = -1.0;
      draft->GetParamOfPoint(p, found, nullptr, &distance);
      EXPECT_LE(distance, res);
      EXPECT_NEAR(found.GetU(), far.GetU(), 1e-7);
      EXPECT_NEAR(found.GetV(), far.GetV(), 1e-7);
    }
  }
}

// With a second face: its loops other than the one named bound the new
// face in their own order (an outer loop crossed: its outer loop too).
TEST_F(RibbonComplFace, SecondFaceLoopsKeepTheirOrder) {
  kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0);
  kro_test::Solid second = kro_test::BuildHoledSquare(f, 8, 4, 4, 1, 0);
  KROBody* creation = f->CreateBody();
  KROFace* g = second.faces[0];
  KROComplFace c;
  c.Set(creation, plate.faces[0], LoopAt(plate.faces[0], 1), g, LoopAt(g, 1));
  KROFace* made = c.GetComplementaryFace();
  EXPECT_EQ(c.GetCreatedLoop(), nullptr);
  ASSERT_EQ(NbLoops(made), 2);
  int copies = 0, forward = 0;
  for (int i = 1; i <= made->GetNbDomains(); ++i) {
    KRODomain* d = made->GetDomain(i);
    if (!d || d->GetLowDimension() != 1) continue;
    copies += IsCopyOf(LoopAt(plate.faces[0], 1), d, false);
    forward += IsCopyOf(LoopAt(g, -1), d, true);
  }
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(forward, 1);
  // Every loop of a face copied as a hole: its outer loop walked backwards,
  // its hole forwards.
  c.CopyFace(g, 0);
  ASSERT_EQ(NbLoops(made), 4);
  int outerBack = 0, holeForward = 0;
  for (int i = 1; i <= made->GetNbDomains(); ++i) {
    KRODomain* d = made->GetDomain(i);
    if (!d || d->GetLowDimension() != 1) continue;
    EXPECT_EQ(d->GetLocation(), -1) << i;
    outerBack += IsCopyOf(LoopAt(g, 1), d, false);
    holeForward += IsCopyOf(LoopAt(g, -1), d, true);
  }
  EXPECT_EQ(outerBack, 1);
  EXPECT_EQ(holeForward, 2);
  // A loop of another face and a null input are refused.
  EXPECT_EQ(Raised([&] { c.Set(creation, plate.faces[0], LoopAt(g, 1)); }), 15);
  EXPECT_EQ(Raised([&] { c.Set(creation, nullptr, LoopAt(g, 1)); }), 23);
  EXPECT_EQ(c.GetComplementaryFace(), made);  // unchanged by the refusals
}

// Counting, export and the removal of an unexported face: the initial
// face's edges stay, the border edges and the face go.
TEST_F(RibbonComplFace, ReferencesExportAndReset) {
  kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0);
  KROBody* creation = f->CreateBody();
  KROFace* face = plate.faces[0];
  KROComplFace c(creation, face, LoopAt(face, 1));
  KROFace* made = c.GetComplementaryFace();
  KROListPtrKROCell borderEdges;
  KROLoop* border = c.GetCreatedLoop();
  for (int i = 1; i <= border->GetNbCellUses(); ++i) borderEdges.Append(border->GetCell(i));
  EXPECT_EQ(Raised([&] { c.Release(); }), 0x20002);
  c.AddRef();
  EXPECT_EQ(Raised([&] { c.Reset(); }), 15);
  EXPECT_TRUE(f->IsValidObject(made));
  EXPECT_EQ(c.Release(), 0);
  c.Reset();
  EXPECT_FALSE(f->IsValidObject(made));
  for (int i = 1; i <= borderEdges.Size(); ++i) EXPECT_FALSE(f->IsValidObject(borderEdges[i])) << i;
  for (KROEdge* e : plate.edges) EXPECT_TRUE(f->IsValidObject(e));
  EXPECT_EQ(face->Check(), 0);
  plate.body->Check();
  EXPECT_EQ(Raised([&] { c.ExportComplementaryFace(); }), 15);

  c.Set(creation, face, LoopAt(face, -1));
  KROFace* disc = c.ExportComplementaryFace();
  EXPECT_TRUE(c.IsExported());
  c.Reset();
  EXPECT_TRUE(f->IsValidObject(disc));
}

// The link: an edge of the loop, a vertex of it; not a cell elsewhere.
TEST_F(RibbonComplFace, CellsOnTheLink) {
  kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0);
  KROFace* face = plate.faces[0];
  KROComplFace c(f->CreateBody(), face, LoopAt(face, -1));
  EXPECT_EQ(c.IsCellOnLink(plate.edges[4], false), LoopAt(face, -1));
  EXPECT_EQ(c.IsCellOnLink(plate.vertices[5], true), LoopAt(face, -1));
  EXPECT_EQ(c.IsCellOnLink(plate.edges[0], true), nullptr);
  EXPECT_EQ(c.IsCellOnLink(plate.vertices[0], false), nullptr);
  EXPECT_EQ(c.IsCellOnLink(face, false), nullptr);
  KROComplFace empty;
  EXPECT_EQ(empty.IsCellOnLink(plate.edges[4], false), nullptr);
}

// ---------------------------------------------------------------- chains

class RibbonComplFaceChains : public ribbon_test::BoxSideTest {
 protected:
  void SetUp() override {
    WithFactory::SetUp();
    SolveBoxSide();
    for (int k = 1; k <= 3; ++k) pieces[k - 1] = step->lists[0][k];
  }
  KROTopRibNuplet* pieces[3] = {nullptr, nullptr, nullptr};
};

TEST_F(RibbonComplFaceChains, AppendWritesBackChainPositionAndOrientation) {
  KROComplFace c;
  int32_t chain = 0, position = 0;
  int16_t o = 2;
  c.AppendNuplet(pieces[1], 1, &chain, &position, o);
  EXPECT_EQ(o, 1);
  EXPECT_EQ(chain, 1);
  EXPECT_EQ(position, 1);
  int16_t back = -1;
  position = 1;
  c.AppendNuplet(pieces[0], 1, &chain, &position, back);  // inserted in front
  EXPECT_EQ(c.GetChainLength(1), 2);
  EXPECT_EQ(c.GetChainNuplet(1, 1), pieces[0]);
  EXPECT_EQ(c.GetChainOrientation(1, 1), -1);
  EXPECT_EQ(c.GetChainNuplet(1, 2), pieces[1]);
  int32_t fresh = 0;
  c.AppendNuplet(pieces[2], 1, &fresh, nullptr, o);
  EXPECT_EQ(fresh, 2);
  EXPECT_EQ(c.GetNbChains(), 2);
  EXPECT_EQ(c.GetChainNuplet(3, 1), nullptr);
  EXPECT_EQ(c.GetChainLength(0), 0);
}

// The section's pieces follow each other: [middle] and [first reversed]
// start at one vertex, so the second joins the first reversed; the third
// chain ([last], starting where the middle ends) is not looked at in that
// pass.
TEST_F(RibbonComplFaceChains, ChainsMeetingAtTheirEndsJoin) {
  ASSERT_EQ(pieces[0]->GetEndVertex(1, 1), pieces[1]->GetEndVertex(-1, 1));
  ASSERT_EQ(pieces[1]->GetEndVertex(1, 1), pieces[2]->GetEndVertex(-1, 1));
  KROComplFace c;
  int16_t plus = 1, minus = -1;
  c.AppendNuplet(pieces[1], 1, nullptr, nullptr, plus);
  c.AppendNuplet(pieces[0], 1, nullptr, nullptr, minus);
  c.AppendNuplet(pieces[2], 1, nullptr, nullptr, plus);
  c.ConcatNupletList();
  ASSERT_EQ(c.GetNbChains(), 2);
  ASSERT_EQ(c.GetChainLength(1), 2);
  EXPECT_EQ(c.GetChainNuplet(1, 1), pieces[1]);
  EXPECT_EQ(c.GetChainNuplet(1, 2), pieces[0]);
  EXPECT_EQ(c.GetChainOrientation(1, 2), 1);  // reversed: the orientation negated
  EXPECT_EQ(c.GetChainNuplet(2, 1), pieces[2]);
  // The joined chain runs from the middle's start and back there; the
  // third, from the middle's end, meets neither end and stays apart.
  c.ConcatNupletList();
  EXPECT_EQ(c.GetNbChains(), 2);
  // Removing unneeded extrapolations finds no relimitation nuplet.
  c.RemoveUnnecessaryExtrRib();
  EXPECT_EQ(c.GetNbChains(), 2);
}

// ---------------------------------------------------------------- switch

TEST(RibbonSupportSwitch, SolutionTypesAndEquivalence) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid plate = kro_test::BuildHoledSquare(f, 20, 10, 10, 2, 0);
    KROFace* face = plate.faces[0];
    KROComplFace c(f->CreateBody(), face, LoopAt(face, -1));
    KROTopRibSupport s(face, 1, 1, 5);
    s.SwitchToComplement(&c);
    EXPECT_EQ(s.GetSolType(), 6);
    EXPECT_EQ(s.GetOrientation(), -1);
    EXPECT_EQ(s.GetSuppCell(), c.GetComplementaryFace());
    EXPECT_EQ(s.GetComplementaryFace(), c.GetComplementaryFace());
    EXPECT_EQ(s.GetInitialFace(), face);
    EXPECT_EQ(s.GetOldSuppCell(), face);
    EXPECT_EQ(Raised([&] { s.SetSuppCell(face); }), 0x20002);
    EXPECT_EQ(Raised([&] { s.SwitchToComplement(&c); }), 0x20002);
    s.SwitchBackToInitial();
    EXPECT_EQ(s.GetSolType(), 5);
    EXPECT_EQ(s.GetSuppCell(), face);
    EXPECT_EQ(s.GetOrientation(), 1);
    EXPECT_EQ(s.GetOldSuppCell(), nullptr);
    // Back from 5 (bit 4 held) stays 5.
    s.SwitchToComplement(&c);
    s.SetSolType(5);
    s.SwitchBackToInitial();
    EXPECT_EQ(s.GetSolType(), 5);

    KROTopRibSupport switched(face, 1, 1, 2);
    switched.SwitchToComplement(&c);  // type 1, orientation -1
    KROTopRibSupport plain(face, 1, 1, 2);
    EXPECT_TRUE(switched.IsEquivalentTo(plain));
    EXPECT_TRUE(plain.IsEquivalentTo(switched));
    plain.SetSolType(3);  // 1 + 3 = 4: neither bit 1 nor 2
    EXPECT_FALSE(switched.IsEquivalentTo(plain));
    plain.SetSolType(2);
    plain.SwitchOrientation();
    EXPECT_FALSE(switched.IsEquivalentTo(plain));
  }
  PLXCloseRootContainer(f);
}

// The section of B's face x = 0 by z = 15: a candidate on that face
// outside it (type 2) at the end of the inside piece switches to the
// complementary face across the face's outer loop, made once by the macro
// tool and found again for the next candidate.
class RibbonSupportSwitchOnRibbon : public ribbon_test::BoxSideTest {
 protected:
  void SetUp() override {
    WithFactory::SetUp();
    SolveBoxSide();
  }
};

TEST_F(RibbonSupportSwitchOnRibbon, CandidateOutsideSwitchesToTheComplement) {
  KROFace* face = copy.faces[2];
  ASSERT_EQ(inner->GetSupp(1)->GetSuppCell(), face);
  ASSERT_FALSE(inner->GetSupp(1)->GetSolType() & 2);
  KROSupContact contact;
  inner->GetSupContact(1, 0, 1, contact);
  ASSERT_NE(contact.GetLinkCell(), nullptr);
  KROTopRibMacroTool* macro = step->macro.get();
  EXPECT_EQ(macro->GetNumberOfComplFaces(), 0);
  KROTopRibSupport* got[2] = {nullptr, nullptr};
  KROTopRibSupCand sets[2];
  for (int k = 0; k < 2; ++k) {
    sets[k].AddIfNew(new KROTopRibSupport(face, inner->GetSupp(1)->GetOrientation(), 1, 2), false);
    got[k] = sets[k].GetSupportCandidateOnly(1, 1, inner, 1);
    ASSERT_NE(got[k], nullptr);
    EXPECT_EQ(got[k]->GetSolType(), 1);
    EXPECT_EQ(got[k]->GetOrientation(), -inner->GetSupp(1)->GetOrientation());
    EXPECT_EQ(got[k]->GetInitialFace(), face);
    EXPECT_EQ(macro->GetNumberOfComplFaces(), 1);
  }
  KROComplFace* c = macro->GetComplFace(1);
  EXPECT_EQ(got[0]->GetComplFace(), c);
  EXPECT_EQ(got[1]->GetComplFace(), c);
  EXPECT_EQ(c->GetInitialLoop(), face->GetDomainOfBorderCell(contact.GetLinkCell()));
  EXPECT_EQ(macro->LocateComplFace(c), 1);
  EXPECT_EQ(macro->LocateComplFace(face, c->GetInitialLoop()), 1);
  EXPECT_EQ(Raised([&] { macro->GetComplFace(2); }), 0x20002);
  // The complement holds the face's outer loop as a hole.
  KROLoop* hole = LoopAt(c->GetComplementaryFace(), -1);
  ASSERT_NE(hole, nullptr);
  EXPECT_TRUE(IsCopyOf(c->GetInitialLoop(), hole, false));
  // Outside the face on the nuplet's support too: no switch, type 2.
  KROTopRibSupCand outside;
  KROTopRibSupport* own = inner->GetSupp(1);
  const int kept = own->GetSolType();
  own->SetSolType(2);
  outside.AddIfNew(new KROTopRibSupport(face, 1, 1, 2), false);
  KROTopRibSupport* same = outside.GetSupportCandidateOnly(1, 1, inner, 1);
  EXPECT_EQ(same->GetComplFace(), nullptr);
  EXPECT_EQ(same->GetSolType(), 2);
  own->SetSolType(kept);
}

// A corner of the face as contact: the complement of the loop holding its
// edges, the one already made for that loop.
TEST_F(RibbonSupportSwitchOnRibbon, VertexContactFindsTheLoopsComplement) {
  KROFace* face = copy.faces[2];
  KROTopRibMacroTool* macro = step->macro.get();
  KROLoop* outer = LoopAt(face, 1);
  KROVertex *vs = nullptr, *ve = nullptr;
  static_cast<KROEdge*>(outer->GetCell(1))->GetVertices(&vs, &ve);
  KROTopRibSupport first(face, 1, 1, 1), second(face, -1, 1, 2);
  first.SwitchToComplement(macro, 1, vs, nullptr, nullptr);
  second.SwitchToComplement(macro, 1, outer->GetCell(2), nullptr, nullptr);
  EXPECT_EQ(macro->GetNumberOfComplFaces(), 1);
  EXPECT_EQ(first.GetComplFace(), macro->GetComplFace(1));
  EXPECT_EQ(second.GetComplFace(), macro->GetComplFace(1));
  EXPECT_EQ(first.GetSolType(), 2);
  EXPECT_EQ(second.GetSolType(), 1);
  EXPECT_EQ(macro->GetComplFace(1)->GetInitialLoop(), outer);
  // A switched support and the one it came from are one candidate.
  EXPECT_TRUE(second.IsEquivalentTo(KROTopRibSupport(face, -1, 1, 2)));
  EXPECT_FALSE(second.IsEquivalentTo(KROTopRibSupport(face, 1, 1, 2)));
}

// On a bicubic patch the support's surface is carried on beyond the border
// the contact edge lies on (the side s = 1 here), by the ratio asked; the
// patch is unchanged over its own box.
TEST(RibbonSupportExtrapolation, PatchCarriedOnBeyondTheContactBorder) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid s = kro_test::BuildSplineTopBox(f, KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                    KROMathVector(0, 20, 0), KROMathVector(0, 0, 30), 2.0, 0);
    KROFace* face = s.faces[5];
    KROSurface* patch = face->GetSurface();
    KROEdge* border = nullptr;
    for (KROEdge* e : s.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      if (e->IsOnBorder(face) && std::fabs(v0->GetPoint()->GetMathPoint().GetX() - 10) < 1e-9 &&
          std::fabs(v1->GetPoint()->GetMathPoint().GetX() - 10) < 1e-9)
        border = e;
    }
    ASSERT_NE(border, nullptr);
    const KROSurParam probes[3] = {KROSurParam(0.3, 0.7), KROSurParam(1.0, 0.5), KROSurParam(0.9, 0.1)};
    KROMathPoint before[3];
    for (int i = 0; i < 3; ++i) before[i] = patch->EvalPoint(probes[i]);
    KROTopRibSupport support(face, 1, 1, 1);
    support.ExtrapolSupportOnBorder(1.0, border, border, nullptr, nullptr);
    KROSurLimits max;
    patch->GetMaxLimits(max);
    EXPECT_NEAR(max.GetUMin(), 0.0, 1e-12);
    EXPECT_NEAR(max.GetUMax(), 2.0, 1e-9);
    EXPECT_NEAR(max.GetVMin(), 0.0, 1e-12);
    EXPECT_NEAR(max.GetVMax(), 1.0, 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_LE(patch->EvalPoint(probes[i]).DistanceTo(before[i]), 1e-3) << i;
    // Beyond the border the surface goes on from it.
    EXPECT_LT(patch->EvalPoint(KROSurParam(1.001, 0.5)).DistanceTo(before[1]), 0.1);
    // Not a face support: nothing; no cell: error 23.
    KROTopRibSupport edgeSupport(border, 1, 1, 1);
    edgeSupport.ExtrapolSupportOnBorder(1.0, border, border, nullptr, nullptr);
    KROTopRibSupport none;
    EXPECT_EQ(Raised([&] { none.ExtrapolSupportOnBorder(1.0, border, border, nullptr, nullptr); }), 23);
  }
  PLXCloseRootContainer(f);
}

// An edge support moves beyond the contact vertex onto the complement of
// its edge, made in the creation body.
TEST_F(RibbonSupportSwitchOnRibbon, EdgeSupportMovesToTheEdgeComplement) {
  KROEdge* edge = copy.edges[0];
  KROVertex *vs = nullptr, *ve = nullptr;
  edge->GetVertices(&vs, &ve);
  KROTopRibSupport s(edge, 1, 1, 1);
  s.SwitchToComplement(step->macro.get(), 1, ve, nullptr, nullptr);
  ASSERT_NE(s.GetSuppCell(), edge);
  ASSERT_EQ(s.GetDimension(), 1);
  EXPECT_EQ(s.GetComplFace(), nullptr);
  EXPECT_EQ(s.GetSolType(), 2);
  EXPECT_EQ(s.GetOrientation(), -1);
  KROVertex *ns = nullptr, *ne = nullptr;
  static_cast<KROEdge*>(s.GetSuppCell())->GetVertices(&ns, &ne);
  EXPECT_EQ(ns, ve);
  EXPECT_EQ(static_cast<KROEdge*>(s.GetSuppCell())->GetCurve(), edge->GetCurve());
  // Without a contact nothing is found.
  KROTopRibSupport lone(edge, 1, 1, 1);
  EXPECT_EQ(Raised([&] { lone.SwitchToComplement(step->macro.get(), 1, nullptr, nullptr, nullptr); }), 0x20002);
  EXPECT_EQ(lone.GetSuppCell(), edge);
}

}  // namespace
