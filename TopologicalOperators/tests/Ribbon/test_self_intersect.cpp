// The self-intersection of relimitation ribbons: the direction a
// self-relimitation ribbon leaves a crossing in, from the face normal and
// the two base edges' tangents; the object's ownership and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

#include "KROEdge.h"
#include "KROMathConstants.h"
#include "KRORlmClasses.h"
#include "KRORlmNuplet.h"
#include "KROSelfIntersect.h"
#include "KROSupContact.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

// The object owns its macro tool and ribbons: it is not copied.
static_assert(!std::is_copy_constructible<KROSelfIntersect>::value &&
                  !std::is_copy_assignable<KROSelfIntersect>::value,
              "a self-intersection is not copied");

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// B, turned by 30 degrees about (1, 2, 3) / sqrt(14) and moved by
// (7, -4, 2) when asked.
KROMathPoint Place(const KROMathPoint& p, bool turned) {
  if (!turned) return p;
  const KROMathVector axis = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const double a = KROPI / 6.0, c = std::cos(a), s = std::sin(a);
  const KROMathVector v = p - KROMathPoint(0, 0, 0);
  return KROMathPoint(7, -4, 2) + v * c + (axis ^ v) * s + axis * ((axis * v) * (1.0 - c));
}

class SelfRelimDirection : public ribbon_test::WithFactory<::testing::TestWithParam<bool>> {
 protected:
  void SetUp() override {
    WithFactory::SetUp();
    const bool t = GetParam();
    b = kro_test::BuildCuboid(f, Place(KROMathPoint(0, 0, 0), t), Place(KROMathPoint(10, 0, 0), t),
                              Place(KROMathPoint(0, 20, 0), t), Place(KROMathPoint(0, 0, 30), t), 0);
    const double r = f->GetResolution();
    for (KROVertex* v : b.vertices)
      if (At(v).DistanceTo(Place(KROMathPoint(0, 0, 30), t)) <= r) corner = v;
    for (KROEdge* e : b.edges) {
      KROVertex *s = nullptr, *x = nullptr;
      e->GetVertices(&s, &x);
      if (s != corner && x != corner) continue;
      const KROMathPoint far = At(s == corner ? x : s);
      if (far.DistanceTo(Place(KROMathPoint(10, 0, 30), t)) <= r) alongX = e;
      if (far.DistanceTo(Place(KROMathPoint(0, 20, 30), t)) <= r) alongY = e;
    }
    top = b.faces[5];
    ASSERT_TRUE(corner && alongX && alongY);
  }
  // The nuplet orientation that turns the edge's tangent at the corner
  // along `towards`.
  int Towards(KROEdge* e, const KROMathPoint& towards) {
    KROMathVector t;
    EXPECT_TRUE(EvalOnCell(corner, e, e, KROEvalVector, nullptr, &t, true));
    return t * (Place(towards, GetParam()) - At(corner)) > 0.0 ? 1 : -1;
  }
  // The direction for base edges e1, e2 (each seen along +x or +y), with
  // the supports given.
  int Direction(KROEdge* e1, KROEdge* e2, KROTopRibSupport& s1, KROTopRibSupport& s2, KROCell* track2 = nullptr) {
    KROSupContact pair[2] = {KROSupContact(corner, top, top, e1, 2),
                             KROSupContact(corner, top, track2 ? track2 : top, e2, 2)};
    KRORlmInNuplet n1, n2;
    n1.SetSupport(1, &s1);
    n2.SetSupport(1, &s2);
    n1.SetOrientation(Towards(e1, e1 == alongX ? KROMathPoint(10, 0, 30) : KROMathPoint(0, 20, 30)));
    n2.SetOrientation(Towards(e2, e2 == alongX ? KROMathPoint(10, 0, 30) : KROMathPoint(0, 20, 30)));
    KROSelfIntersect self(reinterpret_cast<KROBlendRlm*>(&driverStandIn));
    int d = 7;
    self.ComputeSelfRelimDirection(pair, &n1, &n2, 1, 1, d);
    return d;
  }
  kro_test::Solid b;
  KROVertex* corner = nullptr;
  KROEdge *alongX = nullptr, *alongY = nullptr;
  KROFace* top = nullptr;
  int driverStandIn = 0;  // the direction reads no driver
};

// On B's top face (N = +z): T1 = x, T2 = y gives -1, swapped +1, parallel
// 0; support 1 reversed flips N; a second support that is an edge bumping
// into the top face counts as the face; contacts on two tracks, or a
// vertex support, give 0.
TEST_P(SelfRelimDirection, SignOfTheCrossProductAgainstTheNormal) {
  KROTopRibSupport face(top, 1, 2, 1), reversed(top, -1, 2, 1);
  KROTopRibSupport edge(alongX, top, 1, b.faces[1], 1);
  KROTopRibSupport vertex(corner, 1, 2, 1);
  EXPECT_EQ(Direction(alongX, alongY, face, face), -1);
  EXPECT_EQ(Direction(alongY, alongX, face, face), 1);
  EXPECT_EQ(Direction(alongX, alongX, face, face), 0);
  EXPECT_EQ(Direction(alongX, alongY, reversed, face), 1);
  EXPECT_EQ(Direction(alongX, alongY, face, edge), -1);
  EXPECT_EQ(Direction(alongX, alongY, face, face, b.faces[1]), 0);
  EXPECT_EQ(Direction(alongX, alongY, vertex, face), 0);
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndTurned, SelfRelimDirection, ::testing::Values(false, true));

// A null driver is refused (0x20002); a macro tool given is owned.
TEST(SelfIntersect, NullDriverAndOwnership) {
  EXPECT_EQ(Raised([] { KROSelfIntersect self(nullptr); }), 0x20002);
  int standIn = 0;
  KROSelfIntersect self(reinterpret_cast<KROBlendRlm*>(&standIn));
  EXPECT_EQ(self.GetSelfRelimVerticesToRemove(), nullptr);
  EXPECT_EQ(self.GetNumberOfSelfRelimRibs(), 0);
  EXPECT_FALSE(self.CheckTwisted(nullptr, nullptr, nullptr));
  EXPECT_TRUE(self.CheckIntersectRib(nullptr, nullptr, nullptr, false));
  self.PartialClean();
}

}  // namespace
