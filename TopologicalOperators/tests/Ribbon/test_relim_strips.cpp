// Strips on B's edge E relimited by B's faces z = 0 and z = 30 through the
// relimitation driver: each relimitation ribbon is seeded half way along
// its track and propagated to the strip's tracks (its stopping edges).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBlendRlm.h"
#include "KROComplFace.h"
#include "KROSewing.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROMassProperties1D.h"
#include "KROMathBox.h"
#include "KROPoint.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROVertex.h"
#include "KROFilletSurface.h"
#include "KROKnotVector.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KRORelimCandidateFaces.h"
#include "KROTopTools.h"
#include "KROWire.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROTopologicalOperator.h"
#include "RibbonStripRelimitation.h"
#include "RibbonStrips.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Placement;

constexpr double kResolution = 0.001;

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

double EdgeLength(KROEdge* e) {
  KROVertex *a = nullptr, *b = nullptr;
  e->GetVertices(&a, &b);
  KROEdgeCurve* ec = e->GetCurve();
  KROCrvParam p, q;
  if (!ec->GetParamOfPoint(At(a), p) || !ec->GetParamOfPoint(At(b), q)) return -1;
  KROMassProperties1D m(ec);
  KROCrvLimits piece(p, q);
  return m.GetLength(piece);
}

struct StripCase {
  const char* name;
  bool blend;
  int skin;
  bool turned;
};

class RelimStrips : public ::testing::TestWithParam<StripCase> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// The strip (flat, d = 2, or blend, r = 2) on E is the skin (support 1 or
// 2) and B the relimiting support. On each of z = 0 and z = 30 one
// relimitation ribbon is seeded from the point of its track half way
// between the strip's tracks, solved towards the track on y = 20, and
// propagated back by the driver until it reaches the track on x = 10 (a
// stopping edge). Run answers 1; each ribbon's live tracks run from
// (10, 18, z) to (8, 20, z): the segment of length 2 sqrt(2) or the quarter
// circle of length pi about (8, 18, z), every point within the resolution
// of it.
TEST_P(RelimStrips, RelimitedByTheEndsOfE) {
  const StripCase& c = GetParam();
  const Placement place =
      c.turned ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                              KROMathVector(7, -4, 2))
               : Placement();
  const double size = 2.0;
  const kro_test::Solid b = ribbon_test::PlacedB(f, place);
  const kro_test::Solid strip =
      c.blend ? ribbon_test::BlendStrip(f, size, place) : ribbon_test::FlatStrip(f, size, place);
  const int skin = c.skin, other = 3 - skin;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int k = 1; k <= 2; ++k) {
    bodies.Append(k == skin ? strip.body : b.body);
    domains.Append(k == skin ? strip.shell : b.shell);
  }
  std::unique_ptr<KRORlmMacroTool> owner(new KRORlmMacroTool(f->CreateBody(), skin, 1, bodies, &domains, nullptr));
  KRORlmMacroTool* macro = owner.get();
  const kro_test::Solid sc = ribbon_test::InCreationBody(strip, *macro);
  const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
  KROBlendRlm driver;
  driver.SetSelfIntersectMode(0);
  // A null face or edge is refused before anything is recorded.
  EXPECT_EQ(ribbon_test::Raised([&] { driver.SetStoppingEdge(nullptr, sc.edges[1], 1, macro); }), 0x20002);
  EXPECT_EQ(ribbon_test::Raised([&] { driver.SetStoppingEdge(sc.faces[0], nullptr, 1, macro); }), 0x20002);
  EXPECT_EQ(driver.GetStoppingEdges(), nullptr);
  for (KROEdge* e : ribbon_test::StripTracks(sc)) driver.SetStoppingEdge(sc.faces[0], e, 1, macro);
  driver.SetStoppingEdge(sc.faces[0], sc.edges[2], 1, macro);  // once only
  ASSERT_EQ(driver.GetStoppingEdges()->Size(), 6);
  // The point of the track half way round (the middle of the segment, or
  // of the quarter circle).
  const double half = c.blend ? size * (1 - std::sqrt(0.5)) : size / 2;
  for (int end : {0, 1}) {
    const double z = end ? 30 : 0;
    auto* ribbon = new KRORlmRib(nullptr, 1);
    ribbon->SetMacroTool(macro);
    ribbon->SetTypeOfRlmRib(4);
    driver.Append(ribbon);
    KROVertex* mid = macro->GetCreationBody()->CreateVertex();
    mid->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(place.At(10 - half, 20 - half, z))));
    const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
    // As a blend seeds its relimitation nuplets: the skin reversed.
    int orientations[2] = {1, 1};
    orientations[skin - 1] = -1;
    KROCell* faces[2] = {nullptr, nullptr};
    faces[skin - 1] = sc.faces[0];
    faces[other - 1] = bc.faces[end ? 5 : 0];
    KROVertex* vertices[2] = {mid, mid};
    KROCell* links[2] = {nullptr, nullptr};
    // Solved one way from the seed point, propagated the other way.
    int seeded = 0;
    for (int d : {1, -1})
      if (!seeded &&
          ribbon->MakeAndAddNupletWithInits(d, kinds, solTypes, orientations, faces, types, vertices, links, nullptr))
        seeded = d;
    ASSERT_NE(seeded, 0) << end;
    EXPECT_EQ(ribbon->GetNbNuplets(), 1);
    ribbon->SetDirection(-seeded);
  }
  ASSERT_EQ(driver.Run(nullptr, true, false), 1);
  ASSERT_EQ(driver.GetNumberOfRibs(), 2);
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const double z = i == 2 ? 30 : 0;
    KRORlmRib* r = driver.GetRlmRib(i);
    EXPECT_FALSE(r->HasToPropag(-1));
    EXPECT_FALSE(r->HasToPropag(1));
    EXPECT_FALSE(r->HasFreeEnd(-1));
    double length = 0;
    std::vector<KROMathPoint> ends;
    for (int32_t k = r->GetStartOfRib(); k >= 1 && k <= r->GetEndOfRib(); ++k) {
      KROTopRibNuplet* n = r->GetNuplet(k);
      ASSERT_EQ(n->GetTrack(1), n->GetTrack(2));
      auto* track = static_cast<KROEdge*>(n->GetTrack(1));
      ASSERT_EQ(track->GetDimension(), 1);
      length += EdgeLength(track);
      // Points of the track on the segment or the circle.
      KROEdgeCurve* ec = track->GetCurve();
      KROVertex *a = nullptr, *e = nullptr;
      track->GetVertices(&a, &e);
      KROCrvParam p, q;
      ASSERT_TRUE(ec->GetParamOfPoint(At(a), p) && ec->GetParamOfPoint(At(e), q));
      for (int s = 0; s <= 8; ++s) {
        KROMathPoint x;
        ec->EvaluateCurve(ec->GetReferenceCurve(), KROCrvParam(p, q, s / 8.0), &x);
        const KROMathVector w = x - place.origin;
        const double lx = w.DotProduct(place.ex), ly = w.DotProduct(place.ey), lz = w.DotProduct(place.ez);
        EXPECT_NEAR(lz, z, kResolution);
        if (c.blend)
          EXPECT_NEAR(std::hypot(lx - (10 - size), ly - (20 - size)), size, kResolution);
        else
          EXPECT_NEAR(lx + ly, 28, kResolution);
      }
      ends.push_back(At(n->GetEndVertex(-1, 1)));
      ends.push_back(At(n->GetEndVertex(1, 1)));
    }
    EXPECT_NEAR(length, c.blend ? KROPI : 2 * std::sqrt(2.0), kResolution);
    // The relimitation tracks go into a wire (the inside nuplets' tracks).
    KROWire* wire = macro->GetCreationBody()->CreateWire();
    r->PutEdgesInWire(wire);
    EXPECT_EQ(wire->GetNbCellUses(), r->GetEndOfRib() - r->GetStartOfRib() + 1);
    // From one track of the strip to the other, whichever way round.
    const KROMathPoint onX = place.At(10, 18, z), onY = place.At(8, 20, z);
    const bool forward = ends.front().DistanceTo(onX) < kResolution;
    EXPECT_LT(ends.front().DistanceTo(forward ? onX : onY), kResolution);
    EXPECT_LT(ends.back().DistanceTo(forward ? onY : onX), kResolution);
  }
  // The first ribbon made inactive: the driver takes over the splitting
  // edges of its macro tool (the strip's six tracks, given back as copies),
  // and the skin tracks of the other ribbon on the same skin become
  // splitting edges of the strip face too.
  ASSERT_EQ(macro->GetNbCuttingEdges(sc.faces[0]), 6);
  driver.CuttingEdgesForInactiveRib(1);
  const KROTopRibMacroTool::SplittingEdges& taken = driver.GetTakenSplittingEdges();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].face, sc.faces[0]);
  EXPECT_EQ(taken[0].edges.size(), 6u);
  KRORlmRib* second = driver.GetRlmRib(2);
  EXPECT_EQ(macro->GetNbCuttingEdges(sc.faces[0]), 6 + second->GetEndOfRib() - second->GetStartOfRib() + 1);
  for (int32_t k = second->GetStartOfRib(); k <= second->GetEndOfRib(); ++k) {
    int16_t o = 0;
    auto* track = static_cast<KROEdge*>(second->GetNuplet(k)->GetTrack(skin));
    EXPECT_TRUE(macro->IsACuttingEdge(sc.faces[0], track, &o)) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strips, RelimStrips,
    ::testing::Values(StripCase{"Flat1", false, 1, false}, StripCase{"Flat2", false, 2, false},
                      StripCase{"Flat1Turned", false, 1, true}, StripCase{"Flat2Turned", false, 2, true},
                      StripCase{"Blend1", true, 1, false}, StripCase{"Blend2", true, 2, false},
                      StripCase{"Blend1Turned", true, 1, true}, StripCase{"Blend2Turned", true, 2, true}),
    [](const ::testing::TestParamInfo<StripCase>& i) { return std::string(i.param.name); });

// The sewing complement of a relimitation ribbon: the flat strip (skin 1)
// relimited by B's face z = 0 as above, then each live nuplet's relimiting
// support switched to the complementary face of that face's loop. The
// ribbon's complement is one entry (that loop), its cutting edges the
// ribbon's tracks, each of the side kept of the relimiting support times
// its orientation (-1 once switched, the macro tool keeping side -1 of
// the last support: kind 1), the face exported. The driver's complement
// holds them until the ribbon leaves the driver: its tracks go, the entry
// with them, and the face is no longer exported.
class RelimComplement : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

TEST_F(RelimComplement, SewingComplementOfTheRibbonTracks) {
  const Placement place;
  const double size = 2.0;
  const kro_test::Solid b = ribbon_test::PlacedB(f, place);
  const kro_test::Solid strip = ribbon_test::FlatStrip(f, size, place);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(strip.body);
  bodies.Append(b.body);
  domains.Append(strip.shell);
  domains.Append(b.shell);
  std::unique_ptr<KRORlmMacroTool> owner(new KRORlmMacroTool(f->CreateBody(), 1, 1, bodies, &domains, nullptr));
  KRORlmMacroTool* macro = owner.get();
  const kro_test::Solid sc = ribbon_test::InCreationBody(strip, *macro);
  const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
  KROComplFace complement(macro->GetCreationBody(), bc.faces[0], ribbon_test::LoopAt(bc.faces[0], 1));
  ASSERT_NE(complement.GetComplementaryFace(), nullptr);
  auto driver = std::make_unique<KROBlendRlm>();
  driver->SetSelfIntersectMode(0);
  for (KROEdge* e : ribbon_test::StripTracks(sc)) driver->SetStoppingEdge(sc.faces[0], e, 1, macro);
  auto* ribbon = new KRORlmRib(nullptr, 1);
  ribbon->SetMacroTool(macro);
  ribbon->SetTypeOfRlmRib(4);
  driver->Append(ribbon);
  KROVertex* mid = macro->GetCreationBody()->CreateVertex();
  mid->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(place.At(9, 19, 0))));
  const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
  int orientations[2] = {-1, 1};
  KROCell* faces[2] = {sc.faces[0], bc.faces[0]};
  KROVertex* vertices[2] = {mid, mid};
  KROCell* links[2] = {nullptr, nullptr};
  int seeded = 0;
  for (int d : {1, -1})
    if (!seeded &&
        ribbon->MakeAndAddNupletWithInits(d, kinds, solTypes, orientations, faces, types, vertices, links, nullptr))
      seeded = d;
  ASSERT_NE(seeded, 0);
  ribbon->SetDirection(-seeded);
  ASSERT_EQ(driver->Run(nullptr, true, false), 1);
  std::vector<KROEdge*> tracks;
  for (int32_t k = ribbon->GetStartOfRib(); k <= ribbon->GetEndOfRib(); ++k) {
    KROTopRibNuplet* n = ribbon->GetNuplet(k);
    n->GetSupp(2)->SwitchToComplement(&complement);
    tracks.push_back(static_cast<KROEdge*>(n->GetTrack(2)));
  }
  ASSERT_GE(tracks.size(), 2u);
  KROSewingCompl own;
  ribbon->GetCompl(own);
  ASSERT_EQ(own.GetNbEntries(), 1);
  EXPECT_EQ(own.GetInitialFace(1), bc.faces[0]);
  EXPECT_EQ(own.GetComplFace(1), complement.GetComplementaryFace());
  ASSERT_EQ(own.GetCuttingEdges(1)->Size(), static_cast<int32_t>(tracks.size()));
  for (size_t i = 0; i < tracks.size(); ++i) {
    EXPECT_EQ((*own.GetCuttingEdges(1))[static_cast<int32_t>(i + 1)], tracks[i]) << i;
    EXPECT_EQ((*own.GetEdgeKinds(1))[static_cast<int32_t>(i + 1)], 1) << i;
  }
  EXPECT_TRUE(complement.IsExported());
  // No exit nuplet carries an edge ribbon: the driver adds nothing.
  EXPECT_EQ(driver->GetCompl().GetNbEntries(), 0);
  ribbon->GetCompl(driver->GetCompl());
  ASSERT_EQ(driver->GetCompl().GetNbEntries(), 1);
  driver->RemovePosition(1);
  EXPECT_EQ(driver->GetNumberOfRibs(), 0);
  EXPECT_EQ(driver->GetCompl().GetNbEntries(), 0);
  EXPECT_FALSE(complement.IsExported());
  driver.reset();
  delete ribbon;
}

}  // namespace

namespace {

// A sheet on the plane z = 15 over [-5, 15] x [-5, 31] is the skin and B
// the relimiting support: the relimitation ribbon seeded on B's face x = 0
// from (0, 10, 15) is propagated round B's four sides by the driver and
// meets its own start: Run answers 1, the ribbon is closed on itself, the
// connexion (R, R) is recorded, and its tracks make the rectangle of 60.
// In place and turned.
class RelimRound : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

TEST_P(RelimRound, RibbonClosesOnItself) {
  const Placement place =
      GetParam() ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                KROMathVector(7, -4, 2))
                 : Placement();
  const kro_test::Solid b = ribbon_test::PlacedB(f, place);
  KROPlane* plane = f->CreatePlane(place.At(-5, -5, 15), place.ex, place.ey);
  const kro_test::Solid sheet = ribbon_test::StripOn(f, plane, 20.0);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(sheet.body);
  bodies.Append(b.body);
  domains.Append(sheet.shell);
  domains.Append(b.shell);
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(f->CreateBody(), 1, 1, bodies, &domains, nullptr));
  const kro_test::Solid sc = ribbon_test::InCreationBody(sheet, *macro);
  const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
  KROBlendRlm driver;
  driver.SetSelfIntersectMode(0);
  auto* ribbon = new KRORlmRib(nullptr, 1);
  ribbon->SetMacroTool(macro.get());
  ribbon->SetTypeOfRlmRib(4);
  driver.Append(ribbon);
  KROVertex* seed = macro->GetCreationBody()->CreateVertex();
  seed->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(place.At(0, 10, 15))));
  const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, orientations[2] = {1, 1}, types[2] = {0, 0};
  KROCell* faces[2] = {sc.faces[0], bc.faces[2]};
  KROVertex* vertices[2] = {seed, seed};
  KROCell* links[2] = {nullptr, nullptr};
  ASSERT_TRUE(ribbon->MakeAndAddNupletWithInits(1, kinds, solTypes, orientations, faces, types, vertices, links,
                                                nullptr));
  ribbon->SetDirection(1);
  // Standing on B's side x = 0 as a relimitation candidate face of B's
  // bottom border: the next border edge (to the next side) is sharp the
  // same way, so the entry nuplet needs no switch.
  {
    KRORelimCandidateFaces border;
    border.SetBody(bc.body);
    border.SetShell(bc.shell);
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(bc.faces[0], edges);
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      auto* e = static_cast<KROEdge*>(edges[k]);
      KROFace* across = nullptr;
      for (KROFace* face : bc.faces)
        if (face != bc.faces[0] && e->IsOnBorder(face)) across = face;
      border.AddBorderElement(e, bc.faces[0], across, nullptr);
    }
    ASSERT_TRUE(border.SortBorderElements(1));
    int32_t at = 0;
    for (int32_t k = 1; k <= border.GetNumberOfBorderEdges(); ++k) {
      KROFace* face = nullptr;
      KROTopSharpness sharpness;
      border.GetRelimCandidateFace(k, face, sharpness);
      if (face == bc.faces[2]) at = k;
    }
    ASSERT_NE(at, 0);
    auto* entry = dynamic_cast<KRORlmNuplet*>(ribbon->GetNuplet(ribbon->GetStartOfRib()));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->GetRlmType(), 1);
    for (int d : {1, -1}) {
      ribbon->SetRelimCandidateFaces(d, &border, at);
      KROVertex* v = nullptr;
      EXPECT_FALSE(ribbon->InNupletHasToBeCompleted(d, entry, &v, nullptr)) << d;
      EXPECT_EQ(entry->GetExtrapolationCandidates(d), nullptr);
      ribbon->SetRelimCandidateFaces(d, nullptr, 0);
    }
  }
  ASSERT_EQ(driver.Run(nullptr, true, false), 1);
  EXPECT_EQ(ribbon->GetType(), KROTopRib::TypeClosed);
  ASSERT_EQ(driver.GetNbConnexion(), 1);
  KRORlmRib *first = nullptr, *second = nullptr;
  int shared = 0;
  driver.GetConnexion(1, first, second, &shared);
  EXPECT_EQ(first, ribbon);
  EXPECT_EQ(second, ribbon);
  EXPECT_EQ(shared, 1);
  EXPECT_FALSE(ribbon->HasFreeEnd(1));
  EXPECT_FALSE(ribbon->HasToPropag(1));
  // One nuplet per side of B (the face x = 0 may keep two, parted at the
  // seed), end to end round the rectangle.
  const int32_t live = ribbon->GetEndOfRib() - ribbon->GetStartOfRib() + 1;
  EXPECT_TRUE(live == 4 || live == 5) << live;
  double length = 0;
  for (int32_t k = ribbon->GetStartOfRib(); k <= ribbon->GetEndOfRib(); ++k) {
    KROTopRibNuplet* n = ribbon->GetNuplet(k);
    // The sides are straight: the distance between the track's vertices.
    auto* track = dynamic_cast<KROEdge*>(n->GetTrack(1));
    ASSERT_NE(track, nullptr);
    KROVertex *a = nullptr, *e = nullptr;
    track->GetVertices(&a, &e);
    length += At(a).DistanceTo(At(e));
    const int32_t next = k == ribbon->GetEndOfRib() ? ribbon->GetStartOfRib() : k + 1;
    EXPECT_EQ(n->GetEndVertex(1, 1), ribbon->GetNuplet(next)->GetEndVertex(-1, 1)) << k;
    const KROMathVector w = At(n->GetEndVertex(1, 1)) - place.origin;
    EXPECT_NEAR(w.DotProduct(place.ez), 15, kResolution);
  }
  EXPECT_NEAR(length, 60, kResolution);
}

// A ribbon seeded on its own from face lists (the sheet z = 15 and B's
// side x = 0): every pair of the lists' faces is solved, the seed lies on
// the plane z = 15 on that side, and both ends are run away from it.
TEST_P(RelimRound, SelfInitializedFromFaceLists) {
  const Placement place =
      GetParam() ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                KROMathVector(7, -4, 2))
                 : Placement();
  const kro_test::Solid b = ribbon_test::PlacedB(f, place);
  KROPlane* plane = f->CreatePlane(place.At(-5, -5, 15), place.ex, place.ey);
  const kro_test::Solid sheet = ribbon_test::StripOn(f, plane, 20.0);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(sheet.body);
  bodies.Append(b.body);
  domains.Append(sheet.shell);
  domains.Append(b.shell);
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(f->CreateBody(), 1, 1, bodies, &domains, nullptr));
  const kro_test::Solid sc = ribbon_test::InCreationBody(sheet, *macro);
  const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
  KROBlendRlm driver;
  driver.SetSelfIntersectMode(0);
  auto* ribbon = new KRORlmRib(nullptr, 1);
  ribbon->SetMacroTool(macro.get());
  ribbon->SetTypeOfRlmRib(4);
  driver.Append(ribbon);
  KROListPtrKROFace skin, side;
  skin.Append(sc.faces[0]);
  side.Append(bc.faces[2]);
  int seeded = 0;
  ASSERT_EQ(ribbon_test::Raised([&] { seeded = driver.SelfInitialize(1, &skin, &side); }), -1);
  ASSERT_EQ(seeded, 1);
  ASSERT_GE(ribbon->GetStartOfRib(), 1);
  ASSERT_GE(ribbon->GetEndOfRib(), ribbon->GetStartOfRib());
  for (int32_t k = ribbon->GetStartOfRib(); k <= ribbon->GetEndOfRib(); ++k) {
    KROTopRibNuplet* n = ribbon->GetNuplet(k);
    for (int e : {-1, 1}) {
      const KROMathVector w = At(n->GetEndVertex(e, 1)) - place.origin;
      EXPECT_NEAR(w.DotProduct(place.ez), 15, kResolution) << k;
    }
  }
  KROTopRibNuplet* first = ribbon->GetNuplet(ribbon->GetStartOfRib());
  EXPECT_EQ(first->GetSupp(1)->GetSuppCell(), sc.faces[0]);
  // Empty lists give no seed and no error.
  KROListPtrKROFace none;
  auto* idle = new KRORlmRib(nullptr, 1);
  idle->SetMacroTool(macro.get());
  idle->SetTypeOfRlmRib(4);
  driver.Append(idle);
  EXPECT_EQ(driver.SelfInitialize(2, &none, &side), 0);
  EXPECT_EQ(idle->GetNbNuplets(), 0);
}

INSTANTIATE_TEST_SUITE_P(Placements, RelimRound, ::testing::Bool());

class RelimTwo : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// Two relimitation ribbons of the same sheet and B, seeded on B's faces
// x = 0 and x = 10 half way along, each propagated forwards: each reaches
// the other's start and is joined to it (Run 1, two connexions: A then B,
// B then A), the two making the rectangle of 60 between them.
TEST_F(RelimTwo, RibbonsJoinEachOther) {
  const kro_test::Solid b = ribbon_test::BoxB(f);
  KROPlane* plane = f->CreatePlane(KROMathPoint(-5, -5, 15), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const kro_test::Solid sheet = ribbon_test::StripOn(f, plane, 20.0);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(sheet.body);
  bodies.Append(b.body);
  domains.Append(sheet.shell);
  domains.Append(b.shell);
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(f->CreateBody(), 1, 1, bodies, &domains, nullptr));
  const kro_test::Solid sc = ribbon_test::InCreationBody(sheet, *macro);
  const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
  KROBlendRlm driver;
  driver.SetSelfIntersectMode(0);
  KRORlmRib* ribbons[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    ribbons[i] = new KRORlmRib(nullptr, 1);
    ribbons[i]->SetMacroTool(macro.get());
    ribbons[i]->SetTypeOfRlmRib(4);
    driver.Append(ribbons[i]);
    KROVertex* seed = macro->GetCreationBody()->CreateVertex();
    seed->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(KROMathPoint(i ? 10 : 0, 10, 15))));
    const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, orientations[2] = {1, 1}, types[2] = {0, 0};
    KROCell* faces[2] = {sc.faces[0], bc.faces[i ? 3 : 2]};
    KROVertex* vertices[2] = {seed, seed};
    KROCell* links[2] = {nullptr, nullptr};
    ASSERT_TRUE(ribbons[i]->MakeAndAddNupletWithInits(1, kinds, solTypes, orientations, faces, types, vertices,
                                                      links, nullptr));
    ribbons[i]->SetDirection(1);
  }
  ASSERT_EQ(driver.Run(nullptr, true, false), 1);
  ASSERT_EQ(driver.GetNumberOfRibs(), 2);
  ASSERT_EQ(driver.GetNbConnexion(), 2);
  for (int k = 1; k <= 2; ++k) {
    KRORlmRib *first = nullptr, *second = nullptr;
    int shared = 0;
    driver.GetConnexion(k, first, second, &shared);
    EXPECT_NE(first, second);
    EXPECT_EQ(shared, 1) << k;
  }
  EXPECT_EQ(driver.GetNextRib(1, ribbons[0], true), ribbons[1]);
  EXPECT_EQ(driver.GetNextRib(1, ribbons[1], true), ribbons[0]);
  double length = 0;
  for (KRORlmRib* r : ribbons) {
    EXPECT_FALSE(r->HasFreeEnd(1));
    EXPECT_FALSE(r->HasFreeEnd(-1));
    for (int32_t k = r->GetStartOfRib(); k <= r->GetEndOfRib(); ++k) {
      auto* track = dynamic_cast<KROEdge*>(r->GetNuplet(k)->GetTrack(1));
      ASSERT_NE(track, nullptr);
      KROVertex *a = nullptr, *e = nullptr;
      track->GetVertices(&a, &e);
      length += At(a).DistanceTo(At(e));
    }
  }
  EXPECT_NEAR(length, 60, kResolution);
}

// A skin whose face lies on a fillet surface between B's faces x = 10 and
// y = 20 (a flat patch standing in for it): a relimiting candidate on
// either of its supports does not carry the rolling on; another face of B
// does, with its orientation; a non-relimiting face does not.
TEST_F(RelimTwo, CandidatesOnTheSupportsOfAFilletSkin) {
  const kro_test::Solid b = ribbon_test::BoxB(f);
  const double w = 2 * std::sqrt(2.0);
  const KROKnotVector ku = KROKnotVector::Uniform(1, 1, 0.0, w), kv = KROKnotVector::Uniform(1, 1, 0.0, 36.0);
  const std::vector<KROMathPoint> poles = {KROMathPoint(10, 18, -3), KROMathPoint(10, 18, 33), KROMathPoint(8, 20, -3),
                                           KROMathPoint(8, 20, 33)};
  KROFilletSurface* fillet =
      f->CreateFilletSurface(ku, kv, poles, nullptr, b.faces[3]->GetSurface(), 2.0, b.faces[4]->GetSurface(), 2.0, 0);
  const kro_test::Solid strip = ribbon_test::StripOn(f, fillet, w);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(strip.body);
  bodies.Append(b.body);
  domains.Append(strip.shell);
  domains.Append(b.shell);
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(f->CreateBody(), 1, 1, bodies, &domains, nullptr));
  const kro_test::Solid sc = ribbon_test::InCreationBody(strip, *macro);
  const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
  KROTopRibSupport skin(sc.faces[0], 1, 2, 1), top(bc.faces[5], 1, 2, 1);
  KROTopRibSupport* supports[2] = {&skin, &top};
  KROTopRibTool* tool = macro->GetTool(supports, 2);
  std::unique_ptr<KROTopRibNuplet> n(tool->CreateNuplet(supports, 2));
  n->SetTool(tool);
  KRORlmRib ribbon(nullptr, 1);
  ribbon.SetMacroTool(macro.get());
  for (int k : {3, 4, 1}) {
    SCOPED_TRACE(k);
    KROEdge* link = nullptr;
    for (KROEdge* e : bc.edges)
      if (e->IsOnBorder(bc.faces[5]) && e->IsOnBorder(bc.faces[static_cast<size_t>(k)])) link = e;
    ASSERT_NE(link, nullptr);
    KROSupContact contact(nullptr, link, nullptr, bc.faces[5], KROContactOnLink);
    int orientation = 5;
    // The copies' surfaces lie on the fillet's supports (copied too).
    KROFace* candidate = bc.faces[static_cast<size_t>(k)];
    const unsigned char rolls = ribbon.IsNextRolling(1, n.get(), 2, contact, candidate, 0, orientation);
    EXPECT_EQ(rolls != 0, k == 1);
    if (k == 1) {
      EXPECT_TRUE(orientation == 1 || orientation == -1);
      macro->AddNonRelimitingFace(bc.faces[1]);
      EXPECT_EQ(ribbon.IsNextRolling(1, n.get(), 2, contact, bc.faces[1], 0, orientation), 0);
    }
  }
}

}  // namespace

namespace {

// The strips on E relimited by z = 0 and z = 30 through the driver with the
// skin to relimit, the skin as support 1 and as support 2, in place and
// turned, seeded half way or at the track's end: the relimitation tracks
// cut the strip's face (the split of each track by its face records it as
// a cutting edge, the merge of the two tracks of a nuplet keeps that
// record, and the tracks' ends cut the strip's border), and the pieces beyond the tracks go: one face of
// 60 sqrt(2) (flat, d = 2) or 30 pi (blend, r = 2) is left, and B's faces
// z = 0 and z = 30 are marked as cut by the tracks.
class RelimStripCut : public ::testing::TestWithParam<std::tuple<bool, int, bool, bool>> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

TEST_P(RelimStripCut, StripFaceCutToItsLimits) {
  const bool blend = std::get<0>(GetParam());
  const int skin = std::get<1>(GetParam());
  const Placement place = std::get<2>(GetParam())
                              ? ribbon_test::TurnedPlacement(KROMathVector(1, 2, 3) / std::sqrt(14.0), KROPI / 6,
                                                             KROMathVector(7, -4, 2))
                              : Placement();
  const double size = 2.0;
  const kro_test::Solid b = ribbon_test::PlacedB(f, place);
  const kro_test::Solid strip =
      blend ? ribbon_test::BlendStrip(f, size, place) : ribbon_test::FlatStrip(f, size, place);
  // The rolled skin is a working body: it is the creation body, where the
  // relimitation cuts it in place.
  strip.body->Freeze(KROBodyFreezeOff);
  const int other = 3 - skin;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  for (int k = 1; k <= 2; ++k) {
    bodies.Append(k == skin ? strip.body : b.body);
    domains.Append(k == skin ? strip.shell : b.shell);
  }
  std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(strip.body, skin, 1, bodies, &domains, nullptr));
  const kro_test::Solid sc = ribbon_test::InCreationBody(strip, *macro);
  const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
  ASSERT_EQ(sc.faces[0], strip.faces[0]);
  KROBlendRlm driver(true);
  driver.SetSplitSkinToRlm();
  driver.SetSelfIntersectMode(0);
  for (KROEdge* e : ribbon_test::StripTracks(sc)) driver.SetStoppingEdge(sc.faces[0], e, 1, macro.get());
  // Seeded half way along the track, or at the strip's vertex on x = 10 as
  // a blend seeds its relimitation: solved there in one direction only and
  // at once from track to track (one nuplet, both ends stopped by the
  // strip's tracks before the run).
  const bool atEnd = std::get<3>(GetParam());
  if (atEnd) {
    ASSERT_EQ(ribbon_test::SeedStripRelimitation(driver, macro.get(), sc, bc, skin), 0);
    ASSERT_EQ(driver.GetNumberOfRibs(), 2);
    for (int i = 1; i <= 2; ++i) {
      KRORlmRib* r = driver.GetRlmRib(i);
      EXPECT_EQ(r->GetNbNuplets(), 1) << i;
      for (int d : {-1, 1}) {
        EXPECT_FALSE(r->HasToPropag(d)) << i << d;
        EXPECT_FALSE(r->HasFreeEnd(d)) << i << d;
      }
    }
  }
  const double half = blend ? size * (1 - std::sqrt(0.5)) : size / 2;
  for (int end : {0, 1}) {
    if (atEnd) break;
    auto* ribbon = new KRORlmRib(nullptr, 1);
    ribbon->SetMacroTool(macro.get());
    ribbon->SetTypeOfRlmRib(4);
    // The skin's side beyond the relimiting face is the one cut away.
    ribbon->SetOrientation(-1);
    driver.Append(ribbon);
    KROVertex* mid = macro->GetCreationBody()->CreateVertex();
    mid->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(place.At(10 - half, 20 - half, end ? 30 : 0))));
    const int kinds[2] = {2, 2}, solTypes[2] = {1, 1}, types[2] = {0, 0};
    int orientations[2] = {1, 1};
    orientations[skin - 1] = -1;
    KROCell* faces[2] = {nullptr, nullptr};
    faces[skin - 1] = sc.faces[0];
    faces[other - 1] = bc.faces[end ? 5 : 0];
    KROVertex* vertices[2] = {mid, mid};
    KROCell* links[2] = {nullptr, nullptr};
    int seeded = 0;
    for (int d : {1, -1})
      if (!seeded &&
          ribbon->MakeAndAddNupletWithInits(d, kinds, solTypes, orientations, faces, types, vertices, links, nullptr))
        seeded = d;
    ASSERT_NE(seeded, 0);
    ribbon->SetDirection(-seeded);
  }
  ASSERT_EQ(driver.Run(nullptr, true, false), 1);
  KROListPtrKROCell left;
  sc.shell->GetAllCells(left, 2);
  ASSERT_EQ(left.Size(), 1);
  std::unique_ptr<KRODynMassProperties2D> mp(KRODynCreateMassProperties2D(static_cast<KROFace*>(left[1])));
  const double expected = blend ? 30.0 * KROPI : 60.0 * std::sqrt(2.0);
  EXPECT_NEAR(mp->GetArea(), expected, 1e-4 * expected);
  // B's end faces: each cut inside by its track.
  KROTopologicalOperator op(f, nullptr, macro->GetCreationBody());
  for (int i : {0, 5}) EXPECT_EQ(op.RetrieveCuttingStatus(bc.faces[static_cast<size_t>(i)]) & 1, 1) << i;
}

// The splitting edges of the skin: the tracks of the open relimitation
// ribbons' parts beyond their ends (the strip's flat face seeded at its
// vertices on x = 10, before the run), with the skin's orientation; a closed
// ribbon names none (nothing lies beyond its ends), the orientation is set
// all the same.
TEST(RelimStripSplitting, ClosedRibbonsNameNoSplittingEdge) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const Placement place;
    const kro_test::Solid b = ribbon_test::PlacedB(f, place);
    const kro_test::Solid strip = ribbon_test::FlatStrip(f, 2.0, place);
    strip.body->Freeze(KROBodyFreezeOff);
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    bodies.Append(strip.body);
    domains.Append(strip.shell);
    bodies.Append(b.body);
    domains.Append(b.shell);
    std::unique_ptr<KRORlmMacroTool> macro(new KRORlmMacroTool(strip.body, 1, 1, bodies, &domains, nullptr));
    const kro_test::Solid sc = ribbon_test::InCreationBody(strip, *macro);
    const kro_test::Solid bc = ribbon_test::InCreationBody(b, *macro);
    KROBlendRlm driver(true);
    driver.SetSplitSkinToRlm();
    driver.SetSelfIntersectMode(0);
    ASSERT_EQ(ribbon_test::SeedStripRelimitation(driver, macro.get(), sc, bc, 1), 0);
    KROListPtrKROEdge open;
    int16_t orientation = 2;
    driver.GetSplittingEdge(open, orientation);
    EXPECT_GT(open.Size(), 0);
    EXPECT_EQ(orientation, -1);
    for (int i = 1; i <= driver.GetNumberOfRibs(); ++i) driver.GetRlmRib(i)->SetType(KROTopRib::TypeClosed);
    KROListPtrKROEdge closed;
    orientation = 2;
    driver.GetSplittingEdge(closed, orientation);
    EXPECT_EQ(closed.Size(), 0);
    EXPECT_EQ(orientation, -1);
  }
  PLXCloseRootContainer(f);
}

INSTANTIATE_TEST_SUITE_P(FlatAndBlend, RelimStripCut,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2), ::testing::Bool(),
                                            ::testing::Bool()));

}  // namespace
