// The base operator and attribute objects.
#include "HistoryFixture.h"
#include "KROKernelErrors.h"
#include "KROPLXAttribute.h"
#include "KROPLXOperator.h"
#include "KROSoftwareConfiguration.h"

namespace {

// Smallest concrete operator: Run does no work, and the using declaration makes GetConfig callable
// from the tests.
class TestOperator : public KROPLXOperator {
 public:
  explicit TestOperator(KROGeoFactory* f) : KROPLXOperator(f) {}
  int Run() override { return 0; }
  using KROPLXOperator::GetConfig;
};

// Attribute classes as an operator library declares them: an identity whose
// parent is the base's, a definition loaded at load time, a creation function.
KROPLXAttrId g_markId("TestMarkAttr", "TestMarkAttrDomain", &KROPLXAttribute::_UAID, 1);
// The parent chain is two levels deep, length to mark to the base identity, so a lookup by
// g_markId also has to accept LengthAttr objects.
KROPLXAttrId g_lengthId("TestLengthAttr", "TestLengthAttrDomain", &g_markId, 1);
// A sibling of g_markId with no class or definition behind it, used for lookups that must find
// nothing.
KROPLXAttrId g_otherId("TestOtherAttr", "TestOtherAttrDomain", &KROPLXAttribute::_UAID, 1);

class MarkAttr : public KROPLXAttribute {
 public:
  // Constructing a LengthAttr passes through here too, so live counts both classes, including
  // attributes on the stack. The tests read it to see a deletion without touching the deleted
  // object.
  MarkAttr() { ++live; }
  ~MarkAttr() override { --live; }
  const KROPLXAttributeDef* GetAttributeDef() const override;
  static int live;
};
int MarkAttr::live = 0;

class LengthAttr : public MarkAttr {
 public:
  explicit LengthAttr(double l = 0) : length(l) {}
  const KROPLXAttributeDef* GetAttributeDef() const override;
  // Answers from a public field so that a test can turn an attribute local after it has already
  // been put on objects.
  int IsLocal() const override { return local; }
  double length;
  int local = 0;
};

KROPLXAttribute* CreateMark() { return new MarkAttr; }
KROPLXAttribute* CreateLength() { return new LengthAttr; }
// Runs during static initialisation. The identities must stay above the two loads, because objects
// in one source file are initialised in the order they are written.
const KROPLXAttributeDef* g_markDef = LoadAttributeDef(&g_markId, &CreateMark);
const KROPLXAttributeDef* g_lengthDef = LoadAttributeDef(&g_lengthId, &CreateLength);
const KROPLXAttributeDef* MarkAttr::GetAttributeDef() const { return g_markDef; }
const KROPLXAttributeDef* LengthAttr::GetAttributeDef() const { return g_lengthDef; }

}  // namespace

TEST_F(HistoryTest, OperatorIdentifierAndConfiguration) {
  TestOperator op(factory);
  EXPECT_EQ(op.GetFactory(), factory);
  EXPECT_EQ(op.GetOperatorId(), nullptr);
  op.SetOperatorId(KROString("Fillet_1"));
  ASSERT_NE(op.GetOperatorId(), nullptr);
  EXPECT_EQ(op.GetOperatorId()->str(), "Fillet_1");
  op.SetOperatorId(KROString(""));
  EXPECT_EQ(op.GetOperatorId(), nullptr);

  EXPECT_EQ(op.GetSoftwareConfiguration(), nullptr);
  KROSoftwareConfiguration* own = op.GetConfig();  // a default one, kept
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(op.GetConfig(), own);
  // The default that GetConfig made does not count as set: this getter still answers null until a
  // caller supplies a configuration.
  EXPECT_EQ(op.GetSoftwareConfiguration(), nullptr);
  KROSoftwareConfiguration mine;
  mine.SetModificationLevel("Key", 0);
  op.SetSoftwareConfiguration(&mine);
  EXPECT_EQ(op.GetSoftwareConfiguration(), &mine);
  EXPECT_EQ(op.GetConfig(), &mine);
  // The copy shares the pointer to mine rather than duplicating the configuration. mine is
  // declared before copy, so it outlives it.
  TestOperator copy(op);
  EXPECT_EQ(copy.GetConfig(), &mine);
  op.SetSoftwareConfiguration(nullptr);
  EXPECT_NE(op.GetConfig(), &mine);
  TestOperator none(nullptr);  // a missing factory is the derived operator's to report
  EXPECT_EQ(none.GetFactory(), nullptr);
}

TEST_F(HistoryTest, AttributeDefinitionsAndIdentities) {
  EXPECT_EQ(KROPLXAttributeDef::Find(&g_markId), g_markDef);
  EXPECT_EQ(KROPLXAttributeDef::Find("TestLengthAttr"), g_lengthDef);
  ASSERT_NE(KROPLXAttributeDef::Find(&KROPLXAttribute::_UAID), nullptr);
  EXPECT_EQ(KROPLXAttributeDef::Find(&KROPLXAttribute::_UAID)->CreateAttribute(), nullptr);  // abstract
  EXPECT_TRUE(g_lengthId.IsAKindOf(&g_markId));
  EXPECT_TRUE(g_lengthId.IsAKindOf(&KROPLXAttribute::_UAID));
  EXPECT_FALSE(g_markId.IsAKindOf(&g_lengthId));
  // Mark is already the parent of length, so this call would close a loop. The identities are
  // globals shared by the tests here, so a change that went through would outlast this one.
  EXPECT_TRUE(CatchKRO<KROGeoObInError>([] { g_markId.SetParent(&g_lengthId); }).caught);
  EXPECT_EQ(g_lengthId.GetParent(), &g_markId);

  KROPLXAttribute* a = g_lengthDef->CreateAttribute();
  EXPECT_EQ(a->GetPLXAttrId(), &g_lengthId);
  EXPECT_EQ(a->GetAttrFunc(), &CreateLength);
  EXPECT_EQ(a->IsLocal(), 0);
  EXPECT_EQ(a->GetNbAttrRef(), 0);
  MarkAttr m;
  EXPECT_EQ(m.Compare(a), -1 * a->Compare(&m));
  // Without this check the sign test above would also pass if both comparisons gave 0.
  EXPECT_NE(m.Compare(a), 0);
  LengthAttr l2;
  // Two distinct LengthAttr objects compare equal. The class does not override Compare, so length
  // plays no part in the result.
  EXPECT_EQ(a->Compare(&l2), 0);
  // Never put on an object, so no reference will delete it and the test must.
  delete a;
  EXPECT_TRUE(CatchKRO<KROGeoObInError>([] { LoadAttributeDef(nullptr, &CreateMark); }).caught);
}

TEST_F(HistoryTest, AttributesOnObjectsAreCountedFoundAndReleased) {
  MarkAttr::live = 0;
  auto f = Faces(3);
  LengthAttr* len = new LengthAttr(2.5);
  MarkAttr* mark = new MarkAttr;
  EXPECT_EQ(KROPutAttributeObject(f[0], mark), 1);
  EXPECT_EQ(KROPutAttributeObject(f[0], len), 1);
  EXPECT_EQ(len->PutObject(f[0]), 0);  // again: no change
  EXPECT_EQ(len->GetNbAttrRef(), 1);
  struct Case {
    const KROPLXAttrId* id;
    KROPLXAttribute* expected;
  } cases[] = {{&g_lengthId, len}, {&g_markId, mark}, {&KROPLXAttribute::_UAID, mark}, {&g_otherId, nullptr}};
  // An identity also matches derived classes, and the first attribute put wins: g_markId fits both
  // mark and len but gives mark, while g_lengthId fits len alone.
  for (const Case& c : cases) EXPECT_EQ(KROGetAttributeObject(f[0], c.id), c.expected) << c.id->GetClassName();
  KROListPtrKROPLXAttribute marks;
  KROGetListAttributeObjects(f[0], marks, &g_markId);
  EXPECT_EQ(marks.Size(), 2);
  EXPECT_EQ(KROGetAttributeObject(f[1], &g_markId), nullptr);

  // Images of a duplication carry the attributes that are not local.
  EXPECT_EQ(KROFollowAttributeObjects(f[0], f[1]), 2);
  EXPECT_EQ(len->GetNbAttrRef(), 2);
  KROListPtrKROGeometry carriers;
  len->GetListOfAttr(carriers);
  EXPECT_EQ(V(carriers), (std::vector<KROGeometry*>{f[0], f[1]}));
  // Turning local affects later duplications only: len stays on f[0] and f[1], and the next follow
  // carries just mark.
  len->local = 1;
  EXPECT_EQ(KROFollowAttributeObjects(f[0], f[2]), 1);
  EXPECT_EQ(KROGetAttributeObject(f[2], &g_lengthId), nullptr);

  // Releasing hands the reference back; the last one deletes the attribute.
  EXPECT_EQ(KROReleaseAttributeObject(f[0], len), 1);
  EXPECT_EQ(KROReleaseAttributeObject(f[0], len), 0);
  EXPECT_EQ(len->GetNbAttrRef(), 1);
  f[1]->AddRef();                          // keep the tombstone to try it below
  // f[1] held the last reference to len, so len is deleted here and must not be used afterwards.
  // mark drops from three references to two.
  EXPECT_EQ(factory->Remove(f[1], 0), 1);  // the removed object releases its attributes
  EXPECT_EQ(MarkAttr::live, 1);            // mark still on f[0] and f[2]
  EXPECT_EQ(mark->GetNbAttrRef(), 2);
  f[0]->DeleteAllAttribute();
  KROReleaseAttributeObject(f[2], mark);
  EXPECT_EQ(MarkAttr::live, 0);

  MarkAttr* again = new MarkAttr;
  struct Bad {
    KROGeometry* object;
    KROPLXAttribute* attribute;
    const char* key;
  } bad[] = {{nullptr, again, "GeoObInNull"}, {f[2], nullptr, "GeoObInNull"}, {f[1], again, "GeoObInRemoved"}};
  for (const Bad& b : bad) {
    Raised r = CatchKRO<KROGeoObInError>([&] { KROPutAttributeObject(b.object, b.attribute); });
    EXPECT_TRUE(r.caught);
    EXPECT_EQ(r.key, b.key);
  }
  // None of the refused calls took a reference, so again is still unattached and can be put on an
  // object below.
  EXPECT_EQ(again->GetNbAttrRef(), 0);
  f[1]->Release();
  // Attributes of objects of a closed factory are let go.
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROPutAttributeObject(other->CreateBody(), again);
  PLXCloseRootContainer(other);
  KROPutAttributeObject(f[2], new MarkAttr);  // any later attachment purges
  // again was held only by the closed factory's body, so the purge deletes it: two were alive, one
  // goes, and the new one on f[2] remains.
  EXPECT_EQ(MarkAttr::live, 1);
}

TEST_F(HistoryTest, ObjectsPutFindWalkAndReleaseTheirAttributesThemselves) {
  auto f = Faces(1);
  KROGeometry* face = f[0];
  MarkAttr* first = new MarkAttr;
  LengthAttr* second = new LengthAttr(1.5);
  MarkAttr* third = new MarkAttr;
  for (KROPLXAttribute* a : std::vector<KROPLXAttribute*>{first, second, third}) EXPECT_EQ(face->PutAttribute(a), 1);
  EXPECT_EQ(face->PutAttribute(second), 0);
  // The baseline already includes the three attributes just put.
  const int live = MarkAttr::live;  // counted once earlier attachments were purged
  // Keyed values live beside the attribute objects.
  face->PutAttribute(7, int32_t(42));
  int32_t value = 0;
  EXPECT_EQ(face->GetAttribute(7, value), 1);
  EXPECT_EQ(value, 42);

  EXPECT_EQ(face->GetAttribute(&g_lengthId), second);
  EXPECT_EQ(face->GetAttribute(&g_markId), first);
  EXPECT_EQ(face->GetAttribute(&g_otherId), nullptr);
  KROListPtrKROPLXAttribute all, lengths;
  face->GetListAttribute(all);
  face->GetListAttribute(lengths, &g_lengthId);
  EXPECT_EQ(all.Size(), 3);
  // Stops the test if the list is empty, since the next line reads its first element; these lists
  // count from 1.
  ASSERT_EQ(lengths.Size(), 1);
  EXPECT_EQ(lengths[1], second);
  // The walk follows the order of putting.
  std::vector<KROPLXAttribute*> walked;
  KROPLXAttribute* a = nullptr;
  // A null position starts the walk and a null result ends it; a serves as both the current
  // position and the result.
  for (face->GetNextAttribute(nullptr, a); a; face->GetNextAttribute(a, a)) walked.push_back(a);
  EXPECT_EQ(walked, (std::vector<KROPLXAttribute*>{first, second, third}));
  // Lives on the stack and is never put on the face, since releasing a last reference deletes the
  // attribute.
  MarkAttr stranger;
  face->GetNextAttribute(&stranger, a);
  EXPECT_EQ(a, nullptr);

  EXPECT_EQ(face->ReleaseAttribute(second), 1);  // its only reference: deleted
  EXPECT_EQ(face->ReleaseAttribute(second), 0);
  EXPECT_EQ(MarkAttr::live, live);  // the stranger came, the second went
  // With second gone, the walk steps from first straight to third.
  face->GetNextAttribute(first, a);
  EXPECT_EQ(a, third);
  EXPECT_TRUE(CatchKRO<KROGeoObInError>([&] { face->PutAttribute(static_cast<KROPLXAttribute*>(nullptr)); }).caught);
  face->ReleaseAttribute(first);
  face->ReleaseAttribute(third);
  // If live was 3, the swap of second for the stranger kept it at 3, and releasing first and third
  // leaves 1, the stranger.
  EXPECT_EQ(MarkAttr::live, live - 2);
}
