// A ribbon whose supports are not stopped by free edges rolls past the free
// borders of its skin onto the complementary faces: the section of the skin
// of B's faces x = 0 and y = 0 by z = 15 goes on, at both ends, over the
// plane of the face it leaves, outside that face; so does a section of a
// half cylinder reaching a corner, not one reaching a corner of a closed
// box.
#include <gtest/gtest.h>

#include <string>

#include <cmath>

#include "KROComplFace.h"
#include "KROCylinder.h"
#include "KROMathConstants.h"
#include "KROSupContact.h"
#include "KROSurParam.h"
#include "KROPoint.h"
#include "KROTopRib.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;

using RibbonRollComplement = ribbon_test::WithFactory<::testing::Test>;

TEST_F(RibbonRollComplement, SectionGoesOnOverTheComplementsPastTheFreeBorders) {
  kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  ribbon_test::SectionStep seed(f, skin, 1, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  seed.macro->SetStoppedByFreeEdge(false);
  seed.Solve(1);
  ASSERT_EQ(seed.count, 1);
  ASSERT_EQ(seed.lists[0].Size(), 3);
  KROTopRib r;
  r.SetMacroTool(seed.macro.get());
  r.SetList(seed.lists[0], 2, 2, 1);
  EXPECT_TRUE(r.ContinueRibbon(1, 0));
  EXPECT_TRUE(r.ContinueRibbon(-1, 0));
  // Each end went one step further, onto the complement of the face it
  // left, and no further: a switched support does not leave its
  // complement.
  ASSERT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 4);
  EXPECT_FALSE(r.ContinueRibbon(1, 0));
  EXPECT_FALSE(r.ContinueRibbon(-1, 0));
  EXPECT_NE(r.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(seed.macro->GetNumberOfComplFaces(), 2);
  const int32_t s = r.GetStartOfRib(), e = r.GetEndOfRib();
  for (int32_t i = s; i <= e; ++i) {
    KROTopRibSupport* support = r.GetNuplet(i)->GetSupp(1);
    const bool end = i == s || i == e;
    KROComplFace* complement = support->GetComplFace();
    EXPECT_EQ(complement != nullptr, end) << i;
    // Inside the complement, the orientation reversed; the support
    // still knows the face it left, the neighbouring nuplet's.
    EXPECT_EQ(support->GetSolType(), 1) << i;
    EXPECT_EQ(support->GetOrientation(), end ? -1 : 1) << i;
    if (complement) {
      EXPECT_EQ(support->GetSuppCell(), complement->GetComplementaryFace()) << i;
      // Made for the switch, it was made ready for the support body's
      // duplication (marked modified there).
      EXPECT_TRUE(complement->GetComplementaryFace()->IsTouched(r.GetNuplet(i)->GetSupportBody(1))) << i;
      const int32_t neighbour = i == s ? s + 1 : e - 1;
      EXPECT_EQ(support->GetInitialFace(), r.GetNuplet(neighbour)->GetSupp(1)->GetSuppCell()) << i;
    }
    if (i < e) {
      EXPECT_EQ(r.GetNuplet(i)->GetEndVertex(1, 1), r.GetNuplet(i + 1)->GetEndVertex(-1, 1)) << i;
    }
  }
  // The complements reach the model's border, the model size centred on
  // each face: along x on y = 0 (centred on x = 5), along y on x = 0
  // (centred on y = 10).
  const double half = 0.5 * f->GetModelSize();
  const KROMathPoint first = At(r.GetNuplet(s)->GetEndVertex(-1, 1));
  const KROMathPoint last = At(r.GetNuplet(e)->GetEndVertex(1, 1));
  const bool startOnY0 = first.GetY() == 0.0;
  const KROMathPoint onY0 = startOnY0 ? first : last, onX0 = startOnY0 ? last : first;
  EXPECT_NEAR(onY0.DistanceTo(KROMathPoint(5 + half, 0, 15)), 0.0, 1e-9 * half);
  EXPECT_NEAR(onX0.DistanceTo(KROMathPoint(0, 10 + half, 15)), 0.0, 1e-9 * half);
  // One open wire of the four tracks: (half - 5) + 10 + 20 + (half - 10).
  ribbon_test::ExpectOneWire(r, false, 4, 2.0 * half + 15.0, [](KROVertex* a, KROVertex* b) {
    EXPECT_NEAR(At(a).GetZ(), 15.0, 1e-9);
    EXPECT_NEAR(At(b).GetZ(), 15.0, 1e-9);
  });
}

// A skin of half a cylinder, r = 5, z from 0 to 10, angles 0 to pi, on a
// cylinder whose limits run from z = -10 to 20; every edge is free. The
// plane z = 7.5 + x/2 - y/2 cuts it from (-5, 0, 5), on the straight edge
// at angle pi, to the corner (5, 0, 10) at angle 0; its mirror
// z = 7.5 - x/2 - y/2 from (5, 0, 5) to the corner (-5, 0, 10) at angle
// pi. Either plane is taken with its normal one way or the other, so the
// section runs towards the corner or away from it. Not stopped by free
// edges, the support goes on at the corner over the complement of the
// half face (the rest of the cylinder's limits), and the section, an
// ellipse of half-axes 5 sqrt(3/2) and 5, closes. The ribbon starts from
// the inside piece alone or from the whole first step (the piece beyond
// the straight edge kept outside the live range): the corner's vertex is
// shared either way.
struct CornerCase {
  bool stopped;
  bool whole;
  bool atPi;     // the corner at angle pi
  int sense;     // the plane's normal, +1 or -1
};

class RibbonRollComplementAtVertex
    : public ribbon_test::WithFactory<::testing::TestWithParam<CornerCase>> {};

TEST_P(RibbonRollComplementAtVertex, FreeBorderReachedAtACorner) {
  const CornerCase c = GetParam();
  const double r = 5.0, h = 10.0;
  kro_test::Solid skin;
  kro_test::StartSolid(f, skin);
  KROCylinder* cylinder = f->CreateCylinder(KROMathAxis(), r, -h, 2.0 * h, 0.0, 2.0 * KROPI);
  auto onCylinder = [r](const KROMathPoint& p) {
    double a = std::atan2(p.GetY(), p.GetX());
    if (a < 0.0) a += 2.0 * KROPI;
    return KROSurParam(r * a, p.GetZ());
  };
  kro_test::AddPolyhedronShellWithLoops(
      f, skin, skin.shell, {KROMathPoint(r, 0, 0), KROMathPoint(-r, 0, 0), KROMathPoint(-r, 0, h), KROMathPoint(r, 0, h)},
      {{{0, 1, 2, 3}}}, {kro_test::CurvedFace{0, cylinder, onCylinder}});
  skin.body->Completed(1, "RibbonHalfCylinder");
  const double x = c.atPi ? -r : r;
  ribbon_test::SectionStep seed(f, skin, 0, KROMathPoint(0, 0, 7.5), KROMathVector(-x / r, 1, 2) * c.sense);
  // The ribbon rolls on the macro tool's copy of the skin.
  const kro_test::Solid copy = ribbon_test::InCreationBody(skin, *seed.macro);
  KROVertex* corner = copy.vertices[c.atPi ? 2 : 3];
  seed.macro->SetStoppedByFreeEdge(c.stopped);
  KROTopRib rib;
  const int32_t at = c.whole ? seed.SeedInside(rib) : (seed.SeedInsideAlone(rib) ? 1 : 0);
  ASSERT_NE(at, 0);
  KROTopRibNuplet* first = rib.GetNuplet(at);
  int end = 0;
  for (int e : {-1, 1})
    if (At(first->GetEndVertex(e, 1)).DistanceTo(KROMathPoint(x, 0, h)) < 1e-6) end = e;
  ASSERT_NE(end, 0);
  EXPECT_NEAR(At(first->GetEndVertex(-end, 1)).DistanceTo(KROMathPoint(-x, 0, 5)), 0.0, 1e-6);
  KROSupContact contact;
  first->GetSupContact(end, 0, 1, contact);
  ASSERT_EQ(contact.GetLinkCell(), corner);
  const bool rolled = rib.ContinueRibbon(end, 0) != 0;
  // Stopped by free edges, the corner ends the ribbon there.
  ASSERT_EQ(rolled, !c.stopped);
  if (c.stopped) {
    EXPECT_EQ(rib.GetNuplet(end == 1 ? rib.GetEndOfRib() : rib.GetStartOfRib()), first);
    EXPECT_EQ(seed.macro->GetNumberOfComplFaces(), 0);
    return;
  }
  // The next nuplet starts at the corner on the complement of the half
  // face, its orientation reversed.
  KROTopRibNuplet* next = rib.GetNuplet(end == 1 ? rib.GetEndOfRib() : rib.GetStartOfRib());
  ASSERT_EQ(rib.GetEndOfRib() - rib.GetStartOfRib(), 1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetEndVertex(-end, 1), first->GetEndVertex(end, 1));
  KROTopRibSupport* support = next->GetSupp(1);
  ASSERT_NE(support->GetComplFace(), nullptr);
  EXPECT_EQ(support->GetSuppCell(), support->GetComplFace()->GetComplementaryFace());
  EXPECT_EQ(support->GetInitialFace(), copy.faces[0]);
  EXPECT_EQ(support->GetOrientation(), -1);
  EXPECT_EQ(seed.macro->GetNumberOfComplFaces(), 1);
  // Back from the straight edge (a free edge) onto the same complement,
  // where the ribbon closes: the whole ellipse, 4 a E(e), e^2 = 1 - b^2/a^2
  // (within the section curves' approximation).
  rib.ContinueRibbon(-end, 0);
  EXPECT_EQ(rib.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(seed.macro->GetNumberOfComplFaces(), 1);
  const double a = r * std::sqrt(1.5);
  const double perimeter = 4.0 * a * std::comp_ellint_2(std::sqrt(1.0 - (r * r) / (a * a)));
  const int32_t live = rib.GetEndOfRib() - rib.GetStartOfRib() + 1;
  ribbon_test::ExpectOneWire(rib, true, live, perimeter, [](KROVertex*, KROVertex*) {}, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, RibbonRollComplementAtVertex,
    ::testing::Values(CornerCase{true, false, false, 1}, CornerCase{true, true, false, 1},
                      CornerCase{true, false, true, -1}, CornerCase{false, false, false, 1},
                      CornerCase{false, true, false, 1}, CornerCase{false, false, false, -1},
                      CornerCase{false, true, false, -1}, CornerCase{false, false, true, 1},
                      CornerCase{false, true, true, 1}, CornerCase{false, false, true, -1},
                      CornerCase{false, true, true, -1}),
    [](const ::testing::TestParamInfo<CornerCase>& i) {
      return std::string(i.param.stopped ? "Stopped" : "GoesOn") + (i.param.atPi ? "AtPi" : "AtZero") +
             (i.param.sense > 0 ? "Plus" : "Minus") + (i.param.whole ? "FromTheWholeStep" : "FromTheInsidePiece");
    });

// On a closed box every edge through a corner bounds two faces: the
// section of B by -x + y + z = 30 reaches the corner (0, 0, 30) from x = 0,
// and even a support not stopped by free edges is offered only the faces
// round the corner (y = 0 and z = 30), nothing outside its face.
TEST_F(RibbonRollComplement, ClosedCornerOffersNothingOutside) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  ribbon_test::SectionStep seed(f, box, 2, KROMathPoint(0, 0, 30), KROMathVector(-1, 1, 1));
  seed.macro->SetStoppedByFreeEdge(false);
  KROTopRib rib;
  const int32_t inner = seed.SeedInside(rib);
  ASSERT_NE(inner, 0);
  KROTopRibNuplet* n = rib.GetNuplet(inner);
  const int corner = ribbon_test::EndAt(n, KROMathPoint(0, 0, 30));
  ASSERT_NE(corner, 0);
  KROSupContact contact;
  n->GetSupContact(corner, 0, 1, contact);
  ASSERT_NE(contact.GetLinkCell(), nullptr);
  ASSERT_EQ(contact.GetLinkCell()->GetDimension(), 0);
  ASSERT_NE(rib.GetSupportCandidates(corner, 0, n), nullptr);
  KROTopRibSupCand* set = n->GetSupCand(corner, 1);
  ASSERT_EQ(set->GetNbSupportCandidates(), 2);
  const kro_test::Solid copy = ribbon_test::InCreationBody(box, *seed.macro);
  for (int k = 1; k <= 2; ++k) {
    KROTopRibSupport* c = set->ReadSupportCandidate(k);
    EXPECT_TRUE(c->GetSuppCell() == copy.faces[1] || c->GetSuppCell() == copy.faces[5]) << k;
    EXPECT_EQ(c->GetSolType() & 2, 0) << k;
  }
}

}  // namespace
