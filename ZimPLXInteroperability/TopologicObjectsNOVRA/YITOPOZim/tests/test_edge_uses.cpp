// The face uses of older edges on the kept models: B's twelve edges each
// used by two of its faces, C's seam twice by its lateral face, P's circle
// once (refused), an edge given a third use (refused).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KROError.h"
#include "KROKernelErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROZimEdgeUses.h"
#include "KROZimTopErrors.h"
#include "NOVRAModel.h"

namespace {

template <class F>
std::string Raised(F&& f) {
  std::string parameter = "nothing raised";
  KRO_TRY { f(); }
  KRO_CATCH(KROTopObIntError, e) { parameter = e->GetNLSParameter(1) ? e->GetNLSParameter(1) : ""; }
  KRO_ENDTRY
  return parameter;
}

class ZimEdgeUses : public ::testing::Test {
 protected:
  void Open(const char* name) {
    int32_t err = 0;
    ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), model, err), 0);
    for (int32_t e = 1; e < 2000; ++e) {
      int32_t type = 0, subtype = 0;
      if (!model->EntityFromJele(e) || lectyp(e, type, subtype) != 0) continue;
      if (type == KROLegacyFace) faces.push_back(e);
      if (KROZimIsEdgeElement(model->GetNumber(), e)) {
        if (type == KROLegacyLine || type == KROLegacyPolynomialCurve ||
            (type >= KROLegacyCircle && type <= KROLegacyHyperbola))
          edges.push_back(e);
      }
    }
  }
  void TearDown() override {
    EXPECT_EQ(KROLegacyBracketDepth(), 0);
    if (model) NOVRAModel::Close(model);
  }
  NOVRAModel* model = nullptr;
  std::vector<int32_t> faces, edges;
};

TEST_F(ZimEdgeUses, BoxEdgesUsedByTwoFaces) {
  Open("B");
  ASSERT_EQ(faces.size(), 6u);
  ASSERT_EQ(edges.size(), 12u);

  const int32_t m = model->GetNumber();
  std::map<int32_t, int> edgesPerFace;
  for (int32_t edge : edges) {
    const std::vector<KROZimEdgeUse> uses = KROZimEdgeFaceUses(m, edge);
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_NE(uses[0].support, uses[1].support) << edge;
    int bounded = 0;
    for (int32_t face : faces) {
      int32_t use = 0;
      const std::string raised = Raised([&] { use = KROZimEdgeUseOnFace(m, edge, face); });
      if (raised == "nothing raised") {
        ++bounded;
        ++edgesPerFace[face];
        EXPECT_TRUE(use == uses[0].use || use == uses[1].use);
      } else {
        EXPECT_EQ(raised, "9005");
      }
    }
    EXPECT_EQ(bounded, 2) << edge;
  }
  for (int32_t face : faces) EXPECT_EQ(edgesPerFace[face], 4) << face;
  // Not an edge: a face has no edge record.
  EXPECT_EQ(Raised([&] { KROZimEdgeFaceUses(m, faces[0]); }), "9003");
  EXPECT_EQ(KROZimIsEdgeElement(m + 1000, edges[0]), 0);
}

TEST_F(ZimEdgeUses, SeamTwiceOnOneFaceCircleOnceRefused) {
  Open("C");
  const int32_t m = model->GetNumber();
  // Two circles and the seam.
  ASSERT_EQ(edges.size(), 3u);
  int seams = 0;
  for (int32_t edge : edges) {
    const std::vector<KROZimEdgeUse> uses = KROZimEdgeFaceUses(m, edge);
    if (uses[0].support == uses[1].support) ++seams;
  }
  EXPECT_EQ(seams, 1);
  NOVRAModel::Close(model);
  faces.clear();
  edges.clear();
  Open("P");
  ASSERT_EQ(edges.size(), 5u);
  int once = 0;
  for (int32_t edge : edges)
    if (Raised([&] { KROZimEdgeFaceUses(model->GetNumber(), edge); }) == "9005") ++once;
  // Every edge of the plate's one face is used once.
  EXPECT_EQ(once, 5);
}

TEST_F(ZimEdgeUses, ThirdUseRefused) {
  Open("B");
  const int32_t m = model->GetNumber();
  const std::vector<KROZimEdgeUse> uses = KROZimEdgeFaceUses(m, edges[0]);
  const int32_t use = kro_legacy_fixtures::SegmentUse(model, uses[0].use, uses[0].support, 0, 0, 0, 1, 0, 0, 1);
  ASSERT_NE(use, 0);
  EXPECT_EQ(Raised([&] { KROZimEdgeFaceUses(m, edges[0]); }), "9005");
}

}  // namespace

namespace {

// C's circles answer their centres, B's lines their middles.
TEST_F(ZimEdgeUses, EdgeCentres) {
  Open("C");
  const int32_t m = model->GetNumber();
  std::vector<double> heights;
  for (int32_t edge : edges) {
    int32_t type = 0, subtype = 0;
    ASSERT_EQ(lectyp(edge, type, subtype), 0);
    double c[3] = {9, 9, 9};
    KROZimEdgeCentre(m, edge, c);
    if (type == KROLegacyCircle) {
      EXPECT_NEAR(c[0], 0, 1.0e-12);
      EXPECT_NEAR(c[1], 0, 1.0e-12);
      heights.push_back(c[2]);
    } else {
      // The seam from (5, 0, 0) to (5, 0, 10).
      EXPECT_NEAR(c[0], 5, 1.0e-12);
      EXPECT_NEAR(c[2], 5, 1.0e-12);
    }
  }
  std::sort(heights.begin(), heights.end());
  EXPECT_EQ(heights, std::vector<double>({0, 10}));
  // A face has no curve.
  EXPECT_EQ(Raised([&] {
              double c[3];
              KROZimEdgeCentre(m, faces[0], c);
            }),
            "9002");
}

}  // namespace

namespace {

// A polynomial curve's centre: its point at half its arc count.
TEST(ZimEdgeCentre, PolynomialCurveAtHalfItsArcs) {
  NOVRAModel* model = NOVRAModel::Create("centre");
  // Three straight arcs (0,0,0)-(1,0,0)-(1,1,0)-(1,1,1): c0, c1 per arc.
  const double three[18] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1};
  int32_t curve = 0, err = 0;
  ASSERT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, 3, 1, three, curve, err), 0);
  double c[3];
  KROZimEdgeCentre(model->GetNumber(), curve, c);
  EXPECT_EQ(std::vector<double>(c, c + 3), std::vector<double>({1, 0.5, 0}));
  // Two arcs: the second arc's start.
  ASSERT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyPolynomialCurve, 2, 1, three, curve, err), 0);
  KROZimEdgeCentre(model->GetNumber(), curve, c);
  EXPECT_EQ(std::vector<double>(c, c + 3), std::vector<double>({1, 0, 0}));
  NOVRAModel::Close(model);
}

}  // namespace
