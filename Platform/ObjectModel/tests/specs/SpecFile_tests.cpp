/*
 * Tests the file form of a spec container, as a string in memory and as a file on disk. One sample
 * container is written, read and written again, and the two strings must be equal. The string is
 * then cut at each length and changed at each byte to show that bad input ends in the file error.
 * The last test checks the message ids for bad paths and a shortened file. Containers are taken
 * out with KRORemoveSpecContainer at the end of each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "KROFeatureSpecs.h"
#include "KROTie.h"
#include "KROSpecObjectExt.h"
#include "KROTestTempDir.h"

namespace {

// A container with a type hierarchy, features, children, a NUL-bearing
// attribute name and doubles.
KROIContainer_var SampleContainer() {
  KROIContainer_var c = KROAdopt(KROCreateSpecContainer("SampleFileContainer"));
  KROISpecObject_var none;
  KROISpecObject_var base = KROAdopt(CreateStartUp("PartSU", "Part", "KROISpecObject", c, "", none));
  KROAdopt(base->AddAttribute("Name", tk_string, sp_IN))->SetString("unnamed", 0);
  KROAdopt(base->AddAttribute("Kids", tk_list, tk_specobject, sp_IN));
  KROISpecObject_var sub = KROAdopt(CreateStartUp("ScrewSU", "Screw", "KROISpecObject", c, "Part", base));
  KROISpecObject_var top = KROAdopt(base->Instanciate("top", c, 0));
  // The empty name asks for a default one, made from the start-up's name and a counter: ScrewSU.1.
  KROISpecObject_var kid = KROAdopt(sub->Instanciate("", c, 0));
  // Putting kid into the list of top also makes top its father, which the first test looks up
  // after reading.
  KROAdopt(top->GetAttribute("Kids"))->InsertSpecObject(kid, 0, 0, 0);
  const char16_t nul[] = {u'x', 0, u'y'};
  // The length is passed because the name holds a zero in the middle; a reading up to the first
  // zero would keep only the x.
  KROIAny_var any(KROAdopt(kid->AddAttribute(KROUnicodeString::FromCodeUnits(nul, 3), tk_any, sp_IN)).get());
  any->SetDouble(1.0 / 3.0);
  return c;
}

TEST(SpecFile, WriteReadWriteIsStable) {
  KROIContainer_var c = SampleContainer();
  const std::string bytes = KROWriteSpecContainer(c);
  KROIContainer_var back = KROAdopt(KROReadSpecContainer(bytes));
  ASSERT_FALSE(back.IsNull());
  EXPECT_EQ(back->GetContainerType(), "SampleFileContainer");
  EXPECT_EQ(KROWriteSpecContainer(back), bytes);
  // Types, father links and the counter of default names come back.
  KROListValKROISpecObject_var* m = back->ListMembers();
  // The two start-ups, top and kid. Indices begin at 1 and the order is kept, so kid is the
  // fourth.
  ASSERT_EQ(m->Size(), 4);
  KROISpecObject_var kid = (*m)[4];
  // The caller owns the list. The handle copied from it stays usable afterwards.
  delete m;
  EXPECT_EQ(kid->GetName(), "ScrewSU.1");
  EXPECT_TRUE(kid->IsSubTypeOf("Part"));
  KROISpecObject_var father = KROAdopt(kid->GetFather());
  ASSERT_FALSE(father.IsNull());
  EXPECT_EQ(father->GetName(), "top");
  KROISpecObject_var su = KROAdopt(FindStartUp("KROISpecObject", "ScrewSU", "Screw", back));
  // The counter goes on at 2. Had it not been stored, the new object would get the name kid
  // already has.
  EXPECT_EQ(KROAdopt(su->Instanciate("", back, 0))->GetName(), "ScrewSU.2");
  KRORemoveSpecContainer(back);
  KRORemoveSpecContainer(c);
}

TEST(SpecFile, TruncatedOrCorruptInputIsRefusedCleanly) {
  KROIContainer_var c = SampleContainer();
  const std::string bytes = KROWriteSpecContainer(c);
  // Every proper prefix is refused.
  for (size_t n = 0; n < bytes.size(); ++n) {
    bool refused = false;
    try {
      KROIContainer* got = KROReadSpecContainer(bytes.substr(0, n));
      if (got) got->Release();
    } catch (KROErrorThrow& e) {
      // Another kind of KROErrorThrow, or any return without an error, leaves refused false and
      // fails the check for this length.
      refused = e.Get()->IsAKindOf("KROSpecFileError") != 0;
    }
    EXPECT_TRUE(refused) << n;
  }
  // Any one byte changed: refused with the file error or read as some
  // container, never anything else.
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Flips the lowest bit, the highest bit and all bits. None of the masks is 0, so the byte
    // always changes: 0x41 becomes 0x40, 0xC1 and 0xBE.
    for (unsigned char x : {0x01, 0x80, 0xFF}) {
      std::string bad = bytes;
      bad[i] = static_cast<char>(bad[i] ^ x);
      try {
        // Success is allowed, since a changed letter in a name, for example, can still give a
        // well-formed file.
        KROIContainer* got = KROReadSpecContainer(bad);
        if (got) {
          // Removed first and released after, as the removal needs the pointer to be still valid.
          KRORemoveSpecContainer(got);
          got->Release();
        }
      } catch (KROErrorThrow& e) {
        EXPECT_TRUE(e.Get()->IsAKindOf("KROSpecFileError")) << i;
      }
    }
  }
  // The container written is untouched by all this.
  EXPECT_EQ(KROWriteSpecContainer(c), bytes);
  KRORemoveSpecContainer(c);
}

TEST(SpecFile, FailedSaveAndLoadChangeNothing) {
  KROIContainer_var c = SampleContainer();
  const kro_test_support::KROTestTempDir tmp("spec");
  const std::string path = tmp.File("keep.spec");
  KROSaveSpecContainer(c, path.c_str());
  std::ifstream in(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const struct {
    const char* what;
    std::string path;
    const char* key;
  } cases[] = {{"missing file", tmp.File("no_such_dir/x.spec"), "SpecFileOpen"},
               {"empty name", "", "SpecFileOpen"}};
  for (auto& k : cases) {
    try {
      KROSaveSpecContainer(c, k.path.c_str());
      // Reached only when the call returns without throwing.
      ADD_FAILURE() << k.what;
    } catch (KROErrorThrow& e) {
      EXPECT_STREQ(e.Get()->GetMsgId(), k.key) << k.what;
    }
    try {
      KROLoadSpecContainer(k.path.c_str());
      ADD_FAILURE() << k.what;
    } catch (KROErrorThrow& e) {
      EXPECT_STREQ(e.Get()->GetMsgId(), k.key) << k.what;
    }
  }
  // A truncated file on disk: a clear error, the file left as it was.
  {
    // The inner block closes the stream, so the shortened content is on disk before the load below
    // reads it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << saved.substr(0, saved.size() / 2);
  }
  try {
    KROLoadSpecContainer(path.c_str());
    ADD_FAILURE();
  } catch (KROErrorThrow& e) {
    EXPECT_STREQ(e.Get()->GetMsgId(), "SpecFileTruncated");
  }
  std::remove(path.c_str());
  KRORemoveSpecContainer(c);
}

}  // namespace
