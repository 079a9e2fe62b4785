// The display object: colours set for a call only, the colours found put
// back (or dropped when there were none), an edge's end vertices and its
// arrow point at 0.9 of the way, which goes with the display; the break
// point it makes; an arrow without a body refused with nothing changed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "KROCartesianPoint.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROPLXDebug.h"
#include "KROPoint.h"
#include "KROShowGeometry.h"
#include "KROVertex.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

std::array<int, 4> ColourOf(const void* object) {
  int r = -1, g = -1, b = -1;
  const int had = KROPLXDebug::GetColor(object, r, g, b);
  return {had, r, g, b};
}

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

class RibbonShowGeometry : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  void TearDown() override {
    KROPLXActivateDebug::ResetCheckPoints();
    WithFactory::TearDown();
  }
};

// Un-colour modes on an edge that had a colour and on one that had none:
// 0 leaves the new colour, 1 puts back what was found at the end of Show,
// 2 at RemoveGeometries. Vertex mode 3 colours both ends the same way.
TEST_F(RibbonShowGeometry, ColoursPutBackAsFound) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  KROEdge* coloured = box.edges[0];
  KROEdge* plain = box.edges[1];
  for (int unColor : {0, 1, 2}) {
    SCOPED_TRACE(unColor);
    KROPLXDebug::PutColor(coloured, 1, 2, 3);
    KROPLXDebug::ForgetColor(plain);
    KROVertex *s = nullptr, *e = nullptr;
    plain->GetVertices(&s, &e);
    KROPLXDebug::ForgetColor(s);
    KROPLXDebug::ForgetColor(e);
    {
      KROShowGeometry show(nullptr, 5, 6, 7, 0, nullptr, nullptr, nullptr, unColor, 3, 0, box.body);
      show.Show(coloured);
      show.Show(plain);
      if (unColor == 1) {
        EXPECT_EQ(ColourOf(coloured), (std::array<int, 4>{1, 1, 2, 3}));
        EXPECT_EQ(ColourOf(plain)[0], 0);
        EXPECT_EQ(ColourOf(s)[0], 0);
      } else {
        EXPECT_EQ(ColourOf(coloured), (std::array<int, 4>{1, 5, 6, 7}));
        EXPECT_EQ(ColourOf(plain), (std::array<int, 4>{1, 5, 6, 7}));
        EXPECT_EQ(ColourOf(s), (std::array<int, 4>{1, 5, 6, 7}));
        EXPECT_EQ(ColourOf(e), (std::array<int, 4>{1, 5, 6, 7}));
      }
      // Two edges sharing a vertex, with their ends: 5 remembered once
      // each in mode 2.
      KROVertex *cs = nullptr, *ce = nullptr;
      coloured->GetVertices(&cs, &ce);
      ASSERT_TRUE(cs == s || cs == e || ce == s || ce == e);
      EXPECT_EQ(show.GetNbGeometriesToUnColor(), unColor == 2 ? 5 : 0);
    }
    if (unColor == 0) {
      EXPECT_EQ(ColourOf(plain), (std::array<int, 4>{1, 5, 6, 7}));
    } else {
      EXPECT_EQ(ColourOf(coloured), (std::array<int, 4>{1, 1, 2, 3}));
      EXPECT_EQ(ColourOf(plain)[0], 0);
      EXPECT_EQ(ColourOf(e)[0], 0);
    }
  }
}

// A call's settings hold for that call only; with curve mode 1 and a body
// an edge is shown by its curve; negative components keep the object's.
TEST_F(RibbonShowGeometry, SettingsOfOneCall) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  KROEdge* a = box.edges[0];
  KROEdge* b = box.edges[1];
  KROPLXDebug::ForgetColor(a);
  KROPLXDebug::ForgetColor(a->GetCurve());
  KROShowGeometry show(nullptr, 5, 6, 7);
  show.Show(a, 9, -1, 8, -1, nullptr, -1, -1, -1, box.body, 1);
  EXPECT_EQ(ColourOf(a->GetCurve()), (std::array<int, 4>{1, 9, 6, 8}));
  EXPECT_EQ(ColourOf(a)[0], 0);
  show.Show(b);
  EXPECT_EQ(ColourOf(b), (std::array<int, 4>{1, 5, 6, 7}));
  show.SetColors(-1, 0, -1);
  show.Show(b);
  EXPECT_EQ(ColourOf(b), (std::array<int, 4>{1, 5, 0, 7}));
  int r = 0, g = 0, bl = 0;
  EXPECT_EQ(show.GetColors(b, r, g, bl), 1);
  EXPECT_EQ(g, 0);
  // Something that is neither point, curve, surface nor cell keeps no
  // colour.
  KROPLXDebug::ForgetColor(box.shell);
  show.Show(box.shell);
  EXPECT_EQ(ColourOf(box.shell)[0], 0);
}

// The arrow point lies at 0.9 of the edge's range from its start vertex: 9
// along a box edge of 10, and on the circle r = 5 at 0.9 of the way along
// the seamed cylinder's arc (a chord of 2 r sin(0.45 angle)). It is made
// in the body's factory and goes with the display (at once with un-colour
// 1). Without a body: 0x20008 and the factory unchanged.
TEST_F(RibbonShowGeometry, ArrowPointGoesWithTheDisplay) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  kro_test::Solid cyl = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5);
  struct Case {
    const char* name;
    KROEdge* edge;
    KROBody* body;
  } cases[] = {{"BoxEdge", box.edges[0], box.body}, {"CylinderArc", cyl.edges[0], cyl.body}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROVertex *s = nullptr, *e = nullptr;
    c.edge->GetVertices(&s, &e);
    const double length = ribbon_test::EdgeLength(c.edge);
    const int objects = f->GetNbObjects();
    {
      KROShowGeometry show(nullptr, 1, 2, 3, 0, nullptr, nullptr, nullptr, 0, 0, 1, c.body);
      show.Show(c.edge);
      ASSERT_EQ(show.GetNbGeometriesToRemove(), 1);
      EXPECT_EQ(f->GetNbObjects(), objects + 1);
      auto* arrow = dynamic_cast<KROCartesianPoint*>(show.GetGeometryToRemove(1));
      ASSERT_NE(arrow, nullptr);
      EXPECT_EQ(ColourOf(arrow), (std::array<int, 4>{1, 1, 2, 3}));
      const KROMathPoint p = arrow->GetMathPoint();
      if (s == e) continue;
      if (std::string(c.name) == "BoxEdge") {
        EXPECT_NEAR(p.DistanceTo(At(s)), 0.9 * length, 1e-9);
        EXPECT_NEAR(p.DistanceTo(At(e)), 0.1 * length, 1e-9);
      } else {
        EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1e-9);
        const double angle = length / 5.0;
        EXPECT_NEAR(p.DistanceTo(At(s)), 10.0 * std::sin(0.45 * angle), 1e-9);
      }
    }
    EXPECT_EQ(f->GetNbObjects(), objects);
    {
      KROShowGeometry show(c.edge, 1, 2, 3, 0, nullptr, nullptr, nullptr, 1, 0, 1, c.body);
      EXPECT_EQ(show.GetNbGeometriesToRemove(), 0);
      EXPECT_EQ(f->GetNbObjects(), objects);
    }
    KROShowGeometry bodiless(nullptr, 1, 2, 3);
    EXPECT_EQ(Raised([&] { bodiless.Show(c.edge, -1, -1, -1, -1, nullptr, -1, -1, 1); }), 0x20008);
    EXPECT_EQ(f->GetNbObjects(), objects);
  }
}

// With the break flag a break-point object "KROTopRibDbg" (or the name
// given) is made and its check point stops when activated.
TEST_F(RibbonShowGeometry, BreakPoint) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  KROPLXActivateDebug::ActivateCheckPoint("KROTopRibDbg", "*", 1);
  KROShowGeometry show(box.edges[0], 1, 2, 3, 1);
  ASSERT_NE(show.GetBreakPoint(), nullptr);
  EXPECT_STREQ(show.GetBreakPoint()->GetName(), "KROTopRibDbg");
  EXPECT_EQ(show.GetBreakPoint()->GetNumberOfBreaks(), 1);
  show.Show(box.edges[1], -1, -1, -1, 0);
  EXPECT_EQ(show.GetBreakPoint()->GetNumberOfBreaks(), 1);
  KROShowGeometry named(nullptr, 1, 2, 3, 1, "Mine");
  EXPECT_STREQ(named.GetBreakPoint()->GetName(), "Mine");
  KROShowGeometry quiet(box.edges[0], 1, 2, 3);
  EXPECT_EQ(quiet.GetBreakPoint(), nullptr);
}

}  // namespace
