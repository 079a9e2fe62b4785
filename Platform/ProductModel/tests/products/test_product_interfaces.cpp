#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROI3DGeoVisu.h"
#include "KROMeshFixtures.h"
#include "KROPrdDocument.h"
#include "KROPrdInterfaces.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"

namespace {

struct Root {
  KROPrdProduct* p;
  explicit Root(const char* partNumber = "Assembly") : p(KROPrdProduct::CreateRoot(partNumber)) {}
  ~Root() { p->Release(); }
};

void ExpectNear(const KROMathTransformation& a, const KROMathTransformation& b, const char* what) {
  double x[12], y[12];
  a.GetCoef(x);
  b.GetCoef(y);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(x[i], y[i], 1e-12) << what << " coefficient " << i;
}

// A quarter turn about z, then a move.
KROMathTransformation QuarterTurnAndMove(double x, double y, double z) {
  const double c[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, x, y, z};
  return KROMathTransformation(c);
}

KROMathTransformation Move(double x, double y, double z) {
  const double c[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
  return KROMathTransformation(c);
}

}  // namespace

TEST(ProductInterfaces, TheAliasIsTheInstanceNameAndRenamesLikeIt) {
  Root root;
  KROPrdProduct* a = root.p->AddProduct(nullptr, "A", "Part");
  ASSERT_TRUE(root.p->AddProduct(a->GetReference(), "B"));
  KROIAlias_var alias(static_cast<KROBaseUnknown*>(a));
  ASSERT_FALSE(alias.IsNull());
  EXPECT_EQ(alias->GetAlias().ConvertToUTF8(), "A");
  EXPECT_EQ(alias->GetImpl(0), a);  // the adapter leads back to the product
  EXPECT_EQ(alias->SetAlias(KROUnicodeString("B")), E_FAIL);  // a brother's name
  EXPECT_EQ(alias->SetAlias(KROUnicodeString("")), E_INVALIDARG);
  EXPECT_EQ(a->GetName(), "A");
  EXPECT_EQ(alias->SetAlias(KROUnicodeString("Renamed")), S_OK);
  EXPECT_EQ(a->GetName(), "Renamed");
  EXPECT_EQ(root.p->FindChild("Renamed"), a);
  // The same interface asked again is the same component.
  KROIAlias_var again(static_cast<KROBaseUnknown*>(a));
  EXPECT_TRUE(alias == again);
}

TEST(ProductInterfaces, ReplaysAndShuttlesAnswerTheirNames) {
  KROPrdDocument* document = KROPrdDocument::Create("Assembly", KROUnicodeString("a.product"));
  NOVRAReplay* first = new NOVRAReplay;
  NOVRAReplay* named = new NOVRAReplay;
  NOVRAReplay* third = new NOVRAReplay;
  named->SetAlias("Docking");
  for (NOVRAReplay* r : {first, named, third}) document->AddReplay(r);
  struct Case {
    KROBaseUnknown* object;
    const char* alias;
  } cases[] = {{first, "Replay.1"}, {named, "Docking"}, {third, "Replay.3"}};
  for (const Case& k : cases) {
    KROIAlias_var alias(k.object);
    ASSERT_FALSE(alias.IsNull()) << k.alias;
    EXPECT_EQ(alias->GetAlias().ConvertToUTF8(), k.alias);
  }
  KROSiShuttle* shuttle = new KROSiShuttle("Carriage");
  KROIAlias_var alias(static_cast<KROBaseUnknown*>(shuttle));
  ASSERT_FALSE(alias.IsNull());
  EXPECT_EQ(alias->GetAlias().ConvertToUTF8(), "Carriage");
  EXPECT_EQ(alias->SetAlias(KROUnicodeString("")), E_INVALIDARG);
  EXPECT_EQ(alias->SetAlias(KROUnicodeString("Lift")), S_OK);
  EXPECT_EQ(shuttle->GetAlias(), "Lift");
  alias.Reset();
  shuttle->Release();
  for (NOVRAReplay* r : {first, named, third}) r->Release();
  document->Release();
}

TEST(ProductInterfaces, PositionsInTheFatherAndInAnotherProductsFrameRoundTrip) {
  // Root moved by (0,0,1); sub-assembly S under it, turned a quarter about z
  // and moved by (5,0,0); P under S at (1,0,0); Q under the root at (0,3,0).
  Root root;
  double c[12];
  Move(0, 0, 1).GetCoef(c);
  ASSERT_EQ(root.p->SetPosition(c), S_OK);
  KROPrdProduct* s = root.p->AddProduct(nullptr, "S", "Sub");
  KROPrdProduct* p = s->AddProduct(nullptr, "P", "Part");
  KROPrdProduct* q = root.p->AddProduct(nullptr, "Q", "Part");
  KROIMovable_var ms(static_cast<KROBaseUnknown*>(s)), mp(static_cast<KROBaseUnknown*>(p));
  ASSERT_FALSE(ms.IsNull());
  ASSERT_FALSE(mp.IsNull());
  ASSERT_EQ(ms->SetPosition(QuarterTurnAndMove(5, 0, 0)), S_OK);
  KROMathTransformation applied;
  ASSERT_EQ(mp->SetPosition(Move(1, 0, 0), nullptr, &applied), S_OK);
  ExpectNear(applied, Move(1, 0, 0), "applied");
  Move(0, 3, 0).GetCoef(c);
  ASSERT_EQ(q->SetPosition(c), S_OK);

  struct Case {
    const char* what;
    KROBaseUnknown* reference;
    KROMathTransformation expected;
  } cases[] = {
      {"in the father", nullptr, Move(1, 0, 0)},
      {"in the father given", s, Move(1, 0, 0)},
      // Root * S * P: the turn takes (1,0,0) to (0,1,0).
      {"in the root", root.p, QuarterTurnAndMove(5, 1, 0)},
      // Q's frame is the root's moved by (0,3,0).
      {"in a brother of the father", q, QuarterTurnAndMove(5, -2, 0)},
      {"in itself", p, KROMathTransformation()},
  };
  for (const Case& k : cases) {
    KROMathTransformation got;
    ASSERT_EQ(mp->GetPosition(got, k.reference), S_OK) << k.what;
    ExpectNear(got, k.expected, k.what);
    // Setting what was read moves nothing; setting a new placement in that
    // frame reads back the same.
    ASSERT_EQ(mp->SetPosition(got, k.reference), S_OK) << k.what;
    ExpectNear(p->GetAbsolutePosition(), QuarterTurnAndMove(5, 1, 1), k.what);
    if (k.reference == p) continue;  // its own frame moves with it
    const KROMathTransformation wanted = QuarterTurnAndMove(-2, 4, 7);
    ASSERT_EQ(mp->SetPosition(wanted, k.reference, &applied), S_OK) << k.what;
    ASSERT_EQ(mp->GetPosition(got, k.reference), S_OK);
    ExpectNear(got, wanted, k.what);
    KROMathTransformation local;
    ASSERT_EQ(mp->GetPosition(local), S_OK);
    ExpectNear(applied, local, k.what);
    ASSERT_EQ(mp->SetPosition(Move(1, 0, 0)), S_OK);
  }

  // Refused, nothing moved: a product of another assembly, an object that
  // is no product, a singular or non-finite placement.
  Root other;
  KROMathTransformation got;
  EXPECT_EQ(mp->GetPosition(got, other.p), E_INVALIDARG);
  ExpectNear(got, KROMathTransformation(), "refused read");
  EXPECT_EQ(mp->SetPosition(Move(9, 9, 9), other.p), E_INVALIDARG);
  EXPECT_EQ(mp->SetPosition(Move(9, 9, 9), mp.get()), S_OK);  // an adapter of a product is that product
  ASSERT_EQ(mp->SetPosition(Move(1, 0, 0)), S_OK);
  const double flat[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  const double nan[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, std::nan(""), 0, 0};
  EXPECT_EQ(mp->SetPosition(KROMathTransformation(flat), root.p), E_INVALIDARG);
  EXPECT_EQ(mp->SetPosition(KROMathTransformation(nan)), E_INVALIDARG);
  ExpectNear(p->GetAbsolutePosition(), QuarterTurnAndMove(5, 1, 1), "after refusals");
}

TEST(ProductInterfaces, NamedShapesAreSharedByTheInstancesOfAReference) {
  Root root;
  KROPrdProduct* a = root.p->AddProduct(nullptr, "A", "Part");
  KROPrdProduct* b = root.p->AddProduct(a->GetReference(), "B");
  KROIProductInSession_var sa(static_cast<KROBaseUnknown*>(a)), sb(static_cast<KROBaseUnknown*>(b));
  ASSERT_FALSE(sa.IsNull());
  KROUnicodeString name("x");
  int index = 0;
  ASSERT_EQ(sa->GetActiveShapeName(name, index), S_OK);
  EXPECT_EQ(name.ConvertToUTF8(), "");
  EXPECT_EQ(sa->AddShape(KROUnicodeString(""), kro_test_support::BoxBag(0, 0, 0, 1, 1, 1)), E_INVALIDARG);
  EXPECT_EQ(sa->AddShape(KROUnicodeString("Big"), nullptr), E_INVALIDARG);
  ASSERT_EQ(sa->AddShape(KROUnicodeString("Unit"), kro_test_support::BoxBag(0, 0, 0, 1, 1, 1)), S_OK);
  ASSERT_EQ(sa->AddShape(KROUnicodeString("Big"), kro_test_support::BoxBag(0, 0, 0, 2, 2, 2)), S_OK);
  // The first shape is active and default, for both instances.
  ASSERT_EQ(sb->GetActiveShapeName(name, index), S_OK);
  EXPECT_EQ(name.ConvertToUTF8(), "Unit");
  EXPECT_EQ(sb->IsShapeExisting(KROUnicodeString("Big")), S_OK);
  EXPECT_EQ(sb->IsShapeExisting(KROUnicodeString("None")), S_FALSE);
  EXPECT_EQ(sb->GetShape(KROUnicodeString("Big")), a->GetReference()->GetShape("Big"));
  EXPECT_EQ(sb->GetShape(KROUnicodeString("None")), nullptr);

  EXPECT_EQ(sb->ActivateShape(KROUnicodeString("None"), 1, 0), E_FAIL);
  ASSERT_EQ(sb->ActivateShape(KROUnicodeString("Big"), 1, 0), S_OK);
  ASSERT_EQ(sa->GetActiveShapeName(name, index), S_OK);
  EXPECT_EQ(name.ConvertToUTF8(), "Big");
  EXPECT_EQ(a->GetReference()->GetRepresentation(), a->GetReference()->GetShape("Big"));
  // An empty name goes back to the default shape.
  ASSERT_EQ(sa->ActivateShape(KROUnicodeString(""), 1, 1), S_OK);
  EXPECT_EQ(a->GetReference()->GetActiveShape(), "Unit");
  EXPECT_EQ(sa->SetDefaultShape(KROUnicodeString("None")), E_FAIL);
  ASSERT_EQ(sa->SetDefaultShape(KROUnicodeString("Big")), S_OK);
  EXPECT_EQ(a->GetReference()->GetDefaultShape(), "Big");
  EXPECT_EQ(sa->RemoveShape(KROUnicodeString("None")), E_FAIL);
  ASSERT_EQ(sa->RemoveShape(KROUnicodeString("Big")), S_OK);
  EXPECT_EQ(sb->IsShapeExisting(KROUnicodeString("Big")), S_FALSE);
  // No default left: an empty name activates nothing.
  EXPECT_EQ(sa->ActivateShape(KROUnicodeString(""), 1, 1), E_FAIL);
  EXPECT_EQ(a->GetReference()->GetActiveShape(), "Unit");
}

TEST(ProductInterfaces, ContextKindAndStructureNames) {
  Root root("Top");
  KROPrdProduct* s = root.p->AddProduct(nullptr, "S", "Sub");
  KROPrdProduct* p = s->AddProduct(nullptr, "P", "Part");
  KROIProductContext_var ctx(static_cast<KROBaseUnknown*>(p));
  ASSERT_FALSE(ctx.IsNull());
  EXPECT_EQ(ctx->GetContextKind(), 0);  // nothing to show
  ASSERT_EQ(p->GetReference()->SetShape("Unit", kro_test_support::BoxBag(0, 0, 0, 1, 1, 1)), S_OK);
  EXPECT_EQ(ctx->GetContextKind(), 2);  // its current representation
  p->GetReference()->SetRepresentationFile("/tmp/part.vzm");
  EXPECT_EQ(ctx->GetContextKind(), 1);  // its representation document

  KROIAsmNavigateStruct_var nav(static_cast<KROBaseUnknown*>(p));
  ASSERT_FALSE(nav.IsNull());
  std::unique_ptr<KROListValKROUnicodeString> names(nav->ListNames());
  ASSERT_TRUE(names);
  ASSERT_EQ(names->Size(), 4);
  const char* expected[] = {"P", "Part", "S", root.p->GetName().c_str()};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ((*names)[i].ConvertToUTF8(), expected[i - 1]) << i;
  KROIAsmNavigateStruct_var top(static_cast<KROBaseUnknown*>(root.p));
  std::unique_ptr<KROListValKROUnicodeString> rootNames(top->ListNames());
  ASSERT_EQ(rootNames->Size(), 2);
  EXPECT_EQ((*rootNames)[2].ConvertToUTF8(), "Top");
}

namespace {
// The box of what a bag shows, in the bag's frame.
void ShownBox(const KRO3DBagRep* bag, double low[3], double high[3]) {
  std::vector<double> points;
  bag->AppendPoints(KROMathTransformation(), points);
  for (int i = 0; i < 3; ++i) {
    low[i] = HUGE_VAL;
    high[i] = -HUGE_VAL;
  }
  for (size_t k = 0; k + 2 < points.size(); k += 3)
    for (int i = 0; i < 3; ++i) {
      low[i] = std::fmin(low[i], points[k + static_cast<size_t>(i)]);
      high[i] = std::fmax(high[i], points[k + static_cast<size_t>(i)]);
    }
}
}  // namespace

// What a product shows: its shape under the positions from the root down,
// in one bag that stays the same object while the assembly moves and the
// shape goes and comes back, so a viewer showing it never holds a freed one.
TEST(ProductInterfaces, AProductShowsItsShapeInTheRootsFrameInOneLastingBag) {
  Root root;
  KROPrdProduct* sub = root.p->AddProduct(nullptr, "Sub", "Sub");
  KROPrdProduct* a = sub->AddProduct(nullptr, "A", "Part");
  KROPrdProduct* b = sub->AddProduct(a->GetReference(), "B");
  KROPrdProduct* bare = sub->AddProduct(nullptr, "Bare", "Bare");
  ASSERT_EQ(a->GetReference()->SetShape("Unit", kro_test_support::BoxBag(0, 0, 0, 1, 1, 1)), S_OK);
  double c[12];
  QuarterTurnAndMove(0, 0, 5).GetCoef(c);
  ASSERT_EQ(a->SetPosition(c), S_OK);
  Move(10, 0, 0).GetCoef(c);
  ASSERT_EQ(sub->SetPosition(c), S_OK);

  KROI3DGeoVisu_var visu(static_cast<KROBaseUnknown*>(a));
  ASSERT_FALSE(visu.IsNull());
  KRO3DBagRep* shown = visu->GiveRep();
  ASSERT_NE(shown, nullptr);
  // [0,1]^3 turned a quarter about z, raised by 5, then moved by 10 in x.
  struct Case {
    const char* what;
    double low[3], high[3];
  };
  auto expectBox = [&](const Case& k) {
    double low[3], high[3];
    ShownBox(shown, low, high);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(low[i], k.low[i], 1e-12) << k.what << " low " << i;
      EXPECT_NEAR(high[i], k.high[i], 1e-12) << k.what << " high " << i;
    }
  };
  expectBox({"placed", {9, 0, 5}, {10, 1, 6}});
  EXPECT_EQ(visu->GiveRep(), shown);
  EXPECT_EQ(KROI3DGeoVisu_var(static_cast<KROBaseUnknown*>(a))->GiveRep(), shown);

  // The father moves: the same bag shows the new place.
  Move(20, 0, 0).GetCoef(c);
  ASSERT_EQ(sub->SetPosition(c), S_OK);
  EXPECT_EQ(visu->GiveRep(), shown);
  expectBox({"moved", {19, 0, 5}, {20, 1, 6}});
  // Another instance of the reference shows its own bag at its own place.
  KRO3DBagRep* other = KROI3DGeoVisu_var(static_cast<KROBaseUnknown*>(b))->GiveRep();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, shown);
  // The shape goes: nothing shown; it comes back bigger in the same bag.
  ASSERT_EQ(a->GetReference()->RemoveShape("Unit"), S_OK);
  EXPECT_EQ(visu->GiveRep(), nullptr);
  ASSERT_EQ(a->GetReference()->SetShape("Big", kro_test_support::BoxBag(0, 0, 0, 2, 2, 2)), S_OK);
  EXPECT_EQ(visu->GiveRep(), shown);
  expectBox({"bigger", {18, 0, 5}, {20, 2, 7}});
  // A product without a shape shows nothing.
  EXPECT_EQ(KROI3DGeoVisu_var(static_cast<KROBaseUnknown*>(bare))->GiveRep(), nullptr);
}
