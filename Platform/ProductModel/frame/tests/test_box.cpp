#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "KRO3DViewer.h"
#include "KROSi3DBoxRepManipulable.h"
#include "KROSurfacicRep.h"

namespace {

// A box counting its manipulations.
class CountingBox : public KROSi3DBoxRepManipulable {
 public:
  using KROSi3DBoxRepManipulable::KROSi3DBoxRepManipulable;
  int manipulated = 0;

 protected:
  void BoxHasBeenManipulated() override { ++manipulated; }
};

// The enclosed volume of the representation's meshes under their
// placements (divergence theorem), and their box.
double Volume(const KRO3DBagRep& bag, double low[3], double high[3]) {
  double volume = 0;
  for (int k = 0; k < 3; ++k) low[k] = 1e300, high[k] = -1e300;
  bag.ForEachMesh([&](const KROSurfacicRep& mesh, const KROMathTransformation& placement) {
    double c[12];
    placement.GetCoef(c);
    const std::vector<double>& xyz = mesh.GetCoordinates();
    std::vector<double> p(xyz.size());
    for (size_t i = 0; i + 2 < xyz.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        p[i + k] = c[k] * xyz[i] + c[3 + k] * xyz[i + 1] + c[6 + k] * xyz[i + 2] + c[9 + k];
        low[k] = std::fmin(low[k], p[i + k]);
        high[k] = std::fmax(high[k], p[i + k]);
      }
    for (size_t t = 0; t < mesh.GetTriangleCount(); ++t) {
      const double* a = &p[3 * mesh.GetTriangles()[3 * t]];
      const double* b = &p[3 * mesh.GetTriangles()[3 * t + 1]];
      const double* d = &p[3 * mesh.GetTriangles()[3 * t + 2]];
      volume += (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                 a[2] * (b[0] * d[1] - b[1] * d[0])) / 6;
    }
  });
  return volume;
}

}  // namespace

TEST(ManipulableBox, TheRepresentationFollowsTheBoxAndOnlyDragsTellTheBox) {
  KRONavigation3DViewer* viewer =
      new KRONavigation3DViewer(nullptr, "Viewer", 0, 100, 100);  // the test holds it
  const double first[12] = {-10, -10, -10, 20, 0, 0, 0, 20, 0, 0, 0, 20};
  CountingBox* box = new CountingBox(nullptr, "Box", viewer, first);
  ASSERT_EQ(viewer->GetReps().size(), 1u);
  EXPECT_EQ(viewer->GetReps()[0], box->GetRep());
  double low[3], high[3];
  EXPECT_NEAR(Volume(*box->GetRep(), low, high), 8000, 1e-9);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(low[k], -10);
    EXPECT_EQ(high[k], 10);
  }
  // A turned, sheared box: the volume is the triple product of its vectors.
  const double sheared[12] = {1, 2, 3, 0, 2, 0, -3, 0, 0, 1, 1, 4};
  ASSERT_TRUE(box->SetBox(sheared));
  EXPECT_EQ(box->manipulated, 0);  // set, not dragged
  EXPECT_NEAR(Volume(*box->GetRep(), low, high), 24, 1e-12);  // |det[(0,2,0) (-3,0,0) (1,1,4)]|
  EXPECT_EQ(viewer->GetReps()[0], box->GetRep());            // the same representation shown
  double back[12];
  box->GetBox(back);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(back[i], sheared[i]);
  // Drags: a change is told once; the same box or a bad one is not.
  const double moved[12] = {2, -5, 2, 3, 0, 0, 0, 7, 0, 0, 0, 2};
  box->UserDrag(moved);
  box->UserDrag(moved);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double bad[12] = {nan, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  box->UserDrag(bad);
  EXPECT_FALSE(box->SetBox(bad));
  EXPECT_EQ(box->manipulated, 1);
  EXPECT_NEAR(Volume(*box->GetRep(), low, high), 42, 1e-12);
  EXPECT_EQ(low[1], -5);
  EXPECT_EQ(high[1], 2);
  // Gone, the box leaves the viewer; a box without a viewer shows nowhere.
  box->Release();
  EXPECT_TRUE(viewer->GetReps().empty());
  CountingBox* alone = new CountingBox(nullptr, "Alone", nullptr, bad);
  alone->GetBox(back);
  const double unit[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(back[i], unit[i]);  // a bad box array gives the unit box
  alone->Release();
  viewer->Release();
}
