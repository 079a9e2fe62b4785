// Walking the loops of older faces: B's faces of four edges each, wrapping
// at both ends; C's lateral face holding its seam twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROError.h"
#include "KROKernelErrors.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROZimLoops.h"
#include "NOVRAModel.h"

namespace {

// Turns an error into text the tests can compare: the first parameter of the raised
// KROTopObIntError, which holds the error number. An error without that parameter gives an empty
// string, so it still differs from "nothing raised".
template <class F>
std::string Raised(F&& f) {
  std::string parameter = "nothing raised";
  KRO_TRY { f(); }
  KRO_CATCH(KROTopObIntError, e) { parameter = e->GetNLSParameter(1) ? e->GetNLSParameter(1) : ""; }
  KRO_ENDTRY
  return parameter;
}

// Faces are gathered in rising element number and added to the list without clearing it, so each
// test opens one fixture. After the model is closed, no work area may remain.
class ZimLoops : public ::testing::Test {
 protected:
  void Open(const char* name) {
    int32_t err = 0;
    ASSERT_EQ(gimread(kro_legacy_fixtures::FixturePath(name).c_str(), model, err), 0);
    for (int32_t e = 1; e < 2000; ++e) {
      int32_t type = 0, subtype = 0;
      if (model->EntityFromJele(e) && lectyp(e, type, subtype) == 0 && type == KROLegacyFace) faces.push_back(e);
    }
  }
  void TearDown() override {
    if (model) NOVRAModel::Close(model);
    EXPECT_EQ(KROLegacyWorkAreaCount(), 0);
  }
  NOVRAModel* model = nullptr;
  std::vector<int32_t> faces;
};

TEST_F(ZimLoops, BoxLoopsWrapBothWays) {
  Open("B");
  const int32_t m = model->GetNumber();
  ASSERT_EQ(faces.size(), 6u);
  for (int32_t face : faces) {
    const std::vector<KROZimFaceLoop> loops = KROZimFaceLoops(m, face);
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<int32_t>& edges = loops[0].edges;
    ASSERT_EQ(edges.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      int16_t orientation = 0;
      // The step wraps: from i = 3 forwards the next is (3 + 1) % 4 = 0.
      EXPECT_EQ(KROZimNextInLoop(m, edges[i], face, 1, &orientation), edges[(i + 1) % 4]);
      // The orientation reported is that of the edge started from, not of the edge reached.
      EXPECT_EQ(orientation, loops[0].senses[i]);
      // Adding 3 modulo 4 steps back by one: from i = 0 it gives 3, the last edge.
      EXPECT_EQ(KROZimNextInLoop(m, edges[i], face, -1), edges[(i + 3) % 4]);
    }
    // A step of 2 is refused with the same number as an edge that is not in the face.
    EXPECT_EQ(Raised([&] { KROZimNextInLoop(m, edges[0], face, 2); }), "9510");
    // An edge of another face only.
    for (int32_t otherFace : faces) {
      if (otherFace == face) continue;
      const std::vector<KROZimFaceLoop> otherLoops = KROZimFaceLoops(m, otherFace);
      for (int32_t other : otherLoops[0].edges) {
        bool mine = false;
        for (int32_t e : edges) mine = mine || e == other;
        // An edge shared with the other face is also in this loop and is skipped; a neighbouring
        // face of the box leaves three edges to refuse, the opposite one all four.
        if (!mine) EXPECT_EQ(Raised([&] { KROZimNextInLoop(m, other, face, 1); }), "9510");
      }
    }
  }
}

TEST_F(ZimLoops, SeamHeldTwice) {
  Open("C");
  const int32_t m = model->GetNumber();
  int seams = 0;
  for (int32_t face : faces)
    for (const KROZimFaceLoop& loop : KROZimFaceLoops(m, face))
      for (int32_t edge : loop.edges) {
        // Set to 0 for each edge, so a value from the edge before cannot be counted again.
        int16_t orientation = 0;
        KROZimNextInLoop(m, edge, face, 1, &orientation);
        // Orientation 2 marks an edge the face holds twice. The loop lists the seam at both its
        // places, so that one edge is counted twice.
        if (orientation == 2) ++seams;
      }
  // The lateral loop: bottom, seam, top, seam.
  EXPECT_EQ(seams, 2);
}

}  // namespace
