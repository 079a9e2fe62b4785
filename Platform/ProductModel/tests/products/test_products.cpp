/*
 * Builds small product trees and checks them mostly through the geometry they yield. Shapes are
 * set on references, positions on products, and GiveRep combines the two into a bag that BoxOf and
 * Volume measure. Several products can share one reference, so reference counts are checked
 * alongside placement. Each test holds its tree through Root, and the other product pointers are
 * borrowed from that tree unless the test adds a reference of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROMeshFixtures.h"
#include "KROPrdProduct.h"
#include "KROSurfacicRep.h"

namespace {

std::unique_ptr<KRO3DBagRep> UnitCube() { return kro_test_support::BoxBag(0, 0, 0, 1, 1, 1); }

// The box of every vertex of a bag in the bag's parent frame.
void BoxOf(const KRO3DBagRep& bag, double lo[3], double hi[3]) {
  // The box starts inverted, so the first vertex sets both bounds. A bag without vertices leaves
  // lo at +infinity and hi at -infinity.
  for (int i = 0; i < 3; ++i) lo[i] = HUGE_VAL, hi[i] = -HUGE_VAL;
  bag.ForEachMesh([&](const KROSurfacicRep& mesh, const KROMathTransformation& t) {
    const auto& c = mesh.GetCoordinates();
    // Coordinates are flat triples. Testing k + 2 against the size keeps an empty array from being
    // read and skips an incomplete last triple.
    for (size_t k = 0; k + 2 < c.size(); k += 3) {
      const KROMathPoint p = t * KROMathPoint(c[k], c[k + 1], c[k + 2]);
      const double v[3] = {p.GetX(), p.GetY(), p.GetZ()};
      for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
    }
  });
}

double Volume(const KRO3DBagRep& bag) {
  double v = 0.0;
  // A mesh's volume is measured in its own frame, so the determinant of its placement brings it to
  // the parent's: 1 for a rotation or a move, 8 for a doubling along all three axes.
  bag.ForEachMesh([&](const KROSurfacicRep& m, const KROMathTransformation& t) { v += m.SignedVolume() * t.Determinant(); });
  return v;
}

struct Root {
  KROPrdProduct* p;
  Root() : p(KROPrdProduct::CreateRoot("Assembly")) {}
  ~Root() { p->Release(); }
};

const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Callers pass .data() of the returned temporary straight to SetPosition; the vector lives until
// that full expression ends, so the pointer must not be stored for later use.
std::vector<double> Translation(double x, double y, double z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}; }

}  // namespace

TEST(Products, OneReferencePlacedSeveralTimesGivesItsShapeAtEachPlace) {
  Root root;
  KROPrdProduct* c = root.p->AddProduct(nullptr, "C", "Cube");
  ASSERT_TRUE(c);
  // The shape goes on the reference, not on the product, which is why the products placed below
  // show the cube without a SetShape of their own.
  ASSERT_EQ(c->GetReference()->SetShape("vzm", UnitCube()), S_OK);
  struct Placed {
    const char* name;
    double x, y, z;
  } placed[] = {{"N1", 1.3, 0, 0}, {"N2", -1.8, 0, 0}, {"N3", 3, 0, 0}, {"N4", 0.5, 0.5, 0}};
  for (const Placed& n : placed) {
    KROPrdProduct* p = root.p->AddProduct(c->GetReference(), n.name);
    ASSERT_TRUE(p) << n.name;
    ASSERT_EQ(p->SetPosition(Translation(n.x, n.y, n.z).data()), S_OK);
  }
  KROPrdProduct* bare = root.p->AddProduct(nullptr, "P");
  // C, the four placed products and P make six.
  EXPECT_EQ(root.p->GetChildCount(), 6);
  EXPECT_EQ(c->GetReference()->GetRefCount(), 5u);  // C and the four placed
  for (const Placed& n : placed) {
    KROPrdProduct* p = root.p->FindChild(n.name);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetFather(), root.p);
    EXPECT_EQ(p->GetRoot(), root.p);
    EXPECT_EQ(p->GetReference(), c->GetReference());
    std::unique_ptr<KRO3DBagRep> rep = p->GiveRep();
    ASSERT_TRUE(rep);
    double lo[3], hi[3];
    BoxOf(*rep, lo, hi);
    const double at[3] = {n.x, n.y, n.z};
    for (int i = 0; i < 3; ++i) {
      // The unit cube spans 0 to 1 on each axis, so N2, moved by -1.8, must span -1.8 to -0.8 in
      // x.
      EXPECT_DOUBLE_EQ(lo[i], at[i]) << n.name;
      EXPECT_DOUBLE_EQ(hi[i], at[i] + 1.0) << n.name;
    }
  }
  EXPECT_EQ(bare->GiveRep(), nullptr);  // no representation
  EXPECT_EQ(root.p->AddProduct(nullptr, "N1"), nullptr);  // names are unique among children
  EXPECT_EQ(root.p->AddProduct(nullptr, ""), nullptr);
}

TEST(Products, PositionsComposeFromTheRootDown) {
  Root root;
  // A sub-assembly turned a quarter turn about z and moved by (10, 0, 0);
  // inside it a cube moved by (2, 0, 0): its origin lands at (10, 2, 0).
  const double quarter[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0};
  KROPrdProduct* sub = root.p->AddProduct(nullptr, "Sub");
  ASSERT_EQ(sub->SetPosition(quarter), S_OK);
  KROPrdProduct* cube = sub->AddProduct(nullptr, "Cube");
  cube->GetReference()->SetShape("vzm", UnitCube());
  ASSERT_EQ(cube->SetPosition(Translation(2, 0, 0).data()), S_OK);
  const KROMathPoint origin = cube->GetAbsolutePosition() * KROMathPoint(0, 0, 0);
  EXPECT_NEAR(origin.GetX(), 10.0, 1e-12);
  EXPECT_NEAR(origin.GetY(), 2.0, 1e-12);
  std::unique_ptr<KRO3DBagRep> rep = cube->GiveRep();
  ASSERT_TRUE(rep);
  double lo[3], hi[3];
  BoxOf(*rep, lo, hi);
  // Under Sub the cube spans x 2 to 3 and y 0 to 1. The quarter turn takes (x, y) to (-y, x),
  // giving x -1 to 0 and y 2 to 3; the move by 10 then gives x 9 to 10.
  EXPECT_NEAR(lo[0], 9.0, 1e-12);
  EXPECT_NEAR(hi[0], 10.0, 1e-12);
  EXPECT_NEAR(lo[1], 2.0, 1e-12);
  EXPECT_NEAR(hi[1], 3.0, 1e-12);
  EXPECT_NEAR(Volume(*rep), 1.0, 1e-12);
  // The root's own position applies too.
  ASSERT_EQ(root.p->SetPosition(Translation(0, 0, 5).data()), S_OK);
  EXPECT_NEAR((cube->GetAbsolutePosition() * KROMathPoint(0, 0, 0)).GetZ(), 5.0, 1e-12);
  // The order is father before child, and the flag decides whether the product asked is itself
  // listed.
  EXPECT_EQ(root.p->ListDescendants(true), (std::vector<KROPrdProduct*>{root.p, sub, cube}));
  EXPECT_EQ(root.p->ListDescendants(false), (std::vector<KROPrdProduct*>{sub, cube}));
}

TEST(Products, BadPositionsAreRefusedAndTheFormerOneKept) {
  Root root;
  KROPrdProduct* p = root.p->AddProduct(nullptr, "P");
  ASSERT_EQ(p->SetPosition(Translation(1, 2, 3).data()), S_OK);
  // The third column is zero, which makes the matrix singular.
  const double flat[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  const double notANumber[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, NAN, 0, 0};
  for (const double* bad : {flat, notANumber, static_cast<const double*>(nullptr)})
    EXPECT_EQ(p->SetPosition(bad), E_INVALIDARG);
  double got[12];
  p->GetPosition(got);
  // Entries 9 to 11 hold the translation, so these show that no refused matrix was partly written.
  EXPECT_EQ(got[9], 1.0);
  EXPECT_EQ(got[10], 2.0);
  EXPECT_EQ(got[11], 3.0);
  EXPECT_EQ(got[8], kIdentity[8]);
}

TEST(Products, NamedShapesActiveAndDefault) {
  Root root;
  KROPrdProduct* p = root.p->AddProduct(nullptr, "P");
  KROPrdReference* ref = p->GetReference();
  EXPECT_EQ(ref->GetRepresentation(), nullptr);
  EXPECT_EQ(ref->SetShape("", UnitCube()), E_INVALIDARG);
  EXPECT_EQ(ref->SetShape("A", nullptr), E_INVALIDARG);
  ASSERT_EQ(ref->SetShape("vzm", UnitCube()), S_OK);
  auto big = UnitCube();
  const double twice[12] = {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
  big->SetMatrix(twice);
  ASSERT_EQ(ref->SetShape("FreeSpace", std::move(big)), S_OK);
  EXPECT_EQ(ref->GetActiveShape(), "vzm");  // the first shape is active and default
  EXPECT_EQ(ref->GetDefaultShape(), "vzm");
  // vzm was set first yet comes second, so the list does not follow the order of insertion.
  EXPECT_EQ(ref->ListShapes(), (std::vector<std::string>{"FreeSpace", "vzm"}));
  ASSERT_EQ(ref->SetActiveShape("FreeSpace"), S_OK);
  EXPECT_NEAR(Volume(*p->GiveRep()), 8.0, 1e-12);
  EXPECT_EQ(ref->SetActiveShape("none"), E_FAIL);
  EXPECT_EQ(ref->GetActiveShape(), "FreeSpace");
  // Removing the active shape falls back on the default one.
  ASSERT_EQ(ref->RemoveShape("FreeSpace"), S_OK);
  // The active name is now empty, but GiveRep still yields the unit cube of vzm: the volume drops
  // from 8 to 1.
  EXPECT_EQ(ref->GetActiveShape(), "");
  EXPECT_NEAR(Volume(*p->GiveRep()), 1.0, 1e-12);
  EXPECT_EQ(ref->RemoveShape("FreeSpace"), E_FAIL);
  ASSERT_EQ(ref->RemoveShape("vzm"), S_OK);
  EXPECT_EQ(p->GiveRep(), nullptr);
}

TEST(Products, RemovingAProductReleasesItsSubtreeAndKeepsSharedReferences) {
  Root root;
  KROPrdProduct* a = root.p->AddProduct(nullptr, "A");
  KROPrdReference* shared = a->GetReference();
  KROPrdProduct* sub = root.p->AddProduct(nullptr, "Sub");
  KROPrdProduct* b = sub->AddProduct(shared, "B");
  ASSERT_TRUE(b);
  b->AddRef();  // kept by the test past its removal
  EXPECT_EQ(shared->GetRefCount(), 2u);
  ASSERT_EQ(root.p->RemoveProduct(sub), S_OK);
  EXPECT_EQ(b->GetFather(), nullptr);  // its father went with the subtree
  // The extra reference keeps b alive outside the tree, and b still holds the shared reference, so
  // the count falls to 1 only once b is released.
  EXPECT_EQ(shared->GetRefCount(), 2u);
  b->Release();
  EXPECT_EQ(shared->GetRefCount(), 1u);
  EXPECT_EQ(root.p->RemoveProduct(sub), E_FAIL);
  EXPECT_EQ(root.p->GetChildCount(), 1);
  EXPECT_EQ(root.p->GetChild(0), a);
  EXPECT_EQ(root.p->GetChild(1), nullptr);
  EXPECT_EQ(root.p->GetChild(-1), nullptr);
}
