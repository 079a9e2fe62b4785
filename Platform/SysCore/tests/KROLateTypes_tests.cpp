// Data extensions per object, code extensions and creation by late-type name.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "KRODictionary.h"
#include "KROLateTypes.h"

namespace {

int g_extensionsAlive = 0;

class KROITestNote : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROITestNote)
 public:
  virtual void SetNote(int v) = 0;
  virtual int GetNote() = 0;
};
KRO_IMPLEMENT_INTERFACE(KROITestNote, KROBaseUnknown, "Tests")
KRO_DECLARE_HANDLER(KROITestNote);

// Data extension of every object of the late type "TestNotable".
class TestNoteExt : public KROExtension {
  KRO_DECLARE_CLASS(TestNoteExt)
 public:
  TestNoteExt() { ++g_extensionsAlive; }
  ~TestNoteExt() override { --g_extensionsAlive; }
  int note = 0;
};
KRO_IMPLEMENT_CLASS_KIND(TestNoteExt, KROExtension, KROMetaKindExtension, "TestNotable", "Tests")
class KROITestAbsent : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROITestAbsent)
};
KRO_IMPLEMENT_INTERFACE(KROITestAbsent, KROBaseUnknown, "Tests")

KROBaseUnknown* CreateTestNoteExt() { return new TestNoteExt; }

class TestNoteTie : public KROITestNote {
 public:
  // Adopts the extension's reference and keeps the extended object alive.
  explicit TestNoteTie(KROBaseUnknown* ext) : _ext(static_cast<TestNoteExt*>(ext)), _object(ext->GetImpl(0)) {
    _object->AddRef();
  }
  ~TestNoteTie() override {
    _ext->Release();
    _object->Release();
  }
  void SetNote(int v) override { _ext->note = v; }
  int GetNote() override { return _ext->note; }
  KROBaseUnknown* GetImpl(int) override { return _ext->GetImpl(0); }

 private:
  TestNoteExt* _ext;
  KROBaseUnknown* _object;
};
KROBaseUnknown* CreateTIEKROITestNoteTestNoteExt(KROBaseUnknown* object) {
  KROBaseUnknown* ext = KROGetDataExtension(object, TestNoteExt::MetaObject(), CreateTestNoteExt);
  return ext ? new TestNoteTie(ext) : nullptr;
}
KROFillDictionary kroFillNote("TestNotable", "KROITestNote", CreateTIEKROITestNoteTestNoteExt);

class TestNotable : public KROBaseUnknown {
  KRO_DECLARE_CLASS(TestNotable)
};
KRO_IMPLEMENT_CLASS_KIND(TestNotable, KROBaseUnknown, KROMetaKindClass, "TestNotable", "Tests")

// Creation of "TestNotable" objects by name, through a code extension.
class TestNotableCreator : public KROICreateInstance {
 public:
  HRESULT CreateInstance(void** out) override {
    *out = static_cast<KROBaseUnknown*>(new TestNotable);
    return S_OK;
  }
};
KROBaseUnknown* CreateTIEKROICreateInstanceTestNotableCreator(KROBaseUnknown*) { return new TestNotableCreator; }
KROFillDictionary kroFillCreator("TestNotable", "KROICreateInstance", CreateTIEKROICreateInstanceTestNotableCreator);

TEST(LateTypes, DataExtensionIsKeptPerObjectAndDiesWithIt) {
  TestNotable* a = new TestNotable;
  TestNotable* b = new TestNotable;
  {
    KROITestNote_var na(a);
    ASSERT_FALSE(na.IsNull());
    na->SetNote(5);
    KROITestNote_var nb(b);
    nb->SetNote(9);
    EXPECT_EQ(g_extensionsAlive, 2);
  }
  // A later query reaches the same extension.
  KROITestNote_var again(a);
  EXPECT_EQ(again->GetNote(), 5);
  EXPECT_EQ(g_extensionsAlive, 2);
  // Handles on the extension and on the object name the same component.
  KROBaseUnknown_var objA(a);
  EXPECT_TRUE(KROBaseUnknown_var(again) == objA);
  b->Release();
  EXPECT_EQ(g_extensionsAlive, 1);
  again.Reset();
  objA.Reset();
  a->Release();
  EXPECT_EQ(g_extensionsAlive, 0);
  // Objects of other late types have no such extension.
  KROBaseUnknown* plain = new TestNotableCreator;
  KROITestNote_var none(plain);
  EXPECT_TRUE(none.IsNull());
  plain->Release();
}

// Many objects with one or two extensions each, dropped in a shuffled
// order while others are still asked for theirs: each object finds its own
// extensions, made once, until it dies with them (the table of extensions
// grows and closes its gaps as objects leave).
TEST(LateTypes, ManyExtendedObjectsDroppedInAnyOrder) {
  constexpr int kObjects = 3000;
  std::vector<TestNotable*> objects;
  std::vector<KROBaseUnknown*> notes, seconds;
  for (int i = 0; i < kObjects; ++i) {
    objects.push_back(new TestNotable);
    notes.push_back(KROGetDataExtension(objects.back(), TestNoteExt::MetaObject(), CreateTestNoteExt));
    static_cast<TestNoteExt*>(notes.back())->note = i;
    // Every third object has a second extension, of another class.
    seconds.push_back(i % 3 ? nullptr
                            : KROGetDataExtension(objects.back(), TestNotableCreator::MetaObject(),
                                                  [] { return static_cast<KROBaseUnknown*>(new TestNotableCreator); }));
  }
  EXPECT_EQ(g_extensionsAlive, kObjects);
  std::vector<int> order(kObjects);
  for (int i = 0; i < kObjects; ++i) order[static_cast<size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  std::vector<bool> gone(kObjects, false);
  for (size_t k = 0; k < order.size(); ++k) {
    const int i = order[k];
    notes[static_cast<size_t>(i)]->Release();
    if (seconds[static_cast<size_t>(i)]) seconds[static_cast<size_t>(i)]->Release();
    objects[static_cast<size_t>(i)]->Release();
    gone[static_cast<size_t>(i)] = true;
    // Now and then, every object left finds its extensions as they were.
    if (k % 500 != 0) continue;
    for (int j = 0; j < kObjects; ++j) {
      if (gone[static_cast<size_t>(j)]) continue;
      KROBaseUnknown* found = KROGetDataExtension(objects[static_cast<size_t>(j)], TestNoteExt::MetaObject(), nullptr);
      ASSERT_EQ(found, notes[static_cast<size_t>(j)]) << j;
      EXPECT_EQ(static_cast<TestNoteExt*>(found)->note, j);
      found->Release();
      KROBaseUnknown* second =
          KROGetDataExtension(objects[static_cast<size_t>(j)], TestNotableCreator::MetaObject(), nullptr);
      EXPECT_EQ(second, seconds[static_cast<size_t>(j)]) << j;
      if (second) second->Release();
    }
    EXPECT_EQ(g_extensionsAlive, kObjects - static_cast<int>(k) - 1);
  }
  EXPECT_EQ(g_extensionsAlive, 0);
}

TEST(LateTypes, ObjectsAreCreatedByLateTypeName) {
  void* out = nullptr;
  ASSERT_EQ(KROCreateClassInstance("TestNotable", nullptr, 0, KROITestNote::ClassId(), &out), S_OK);
  KROITestNote* note = static_cast<KROITestNote*>(static_cast<KROBaseUnknown*>(out));
  EXPECT_STREQ(note->GetImpl(0)->IsA(), "TestNotable");
  note->SetNote(3);
  EXPECT_EQ(note->GetNote(), 3);
  note->Release();
  EXPECT_EQ(g_extensionsAlive, 0);
  EXPECT_EQ(KROCreateClassInstance("NoSuchLateType", nullptr, 0, KROITestNote::ClassId(), &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(KROCreateClassInstance("TestNotable", nullptr, 0, KROITestAbsent::ClassId(), &out), E_NOINTERFACE);
  EXPECT_EQ(KROCreateClassInstance(nullptr, nullptr, 0, KROITestNote::ClassId(), &out), E_INVALIDARG);
  EXPECT_EQ(KROCreateClassInstance("TestNotable", nullptr, 0, KROITestNote::ClassId(), nullptr), E_INVALIDARG);
}

}  // namespace
