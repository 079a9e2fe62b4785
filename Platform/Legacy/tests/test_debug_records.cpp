// Debug records of the error models: fields written and read back, the
// list's growth and its searches from the end.
#include <gtest/gtest.h>

#include <string>

#include "KROCartesianPoint.h"
#include "KROGeoFactory.h"
#include "KROM2PyxErrorModel.h"
#include "KROMathPoint.h"

namespace {

// Fills debug records with named fields and reads them back, then fills a list of records tied to
// geometries and searches it. A record's text holds one "name : value" line per field, in the
// order added, and a search of the list answers with the last record that matches. The indexes the
// second test expects follow from its fill loop, so a change to that loop moves them.
TEST(DebugRecords, FieldsReadBackByName) {
  KROM2PyxDebugInfo r;
  EXPECT_EQ(r.InfoEmpty(), 1);
  r.AppendLong("count", 12);
  r.AppendDouble("gap", 0.25);
  r.AppendField("kind", "pcurve");
  r.AppendLong("subcount", 7);
  EXPECT_EQ(r.GetInfo(), "count : 12\ngap : 0.25\nkind : pcurve\nsubcount : 7\n");
  int found = -1;
  EXPECT_EQ(r.GetLong("count", &found), 12);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(r.GetDouble("gap", &found), 0.25);
  EXPECT_EQ(r.GetField("kind", &found), "pcurve");
  // A name the record does not hold, and one that only ends a field's name.
  for (const char* absent : {"missing", "ount"}) {
    // -1 is neither answer, so a call that left the flag alone would show. "ount" ends both
    // "count" and "subcount", so a plain text search would answer 12 here.
    found = -1;
    EXPECT_EQ(r.GetLong(absent, &found), 0) << absent;
    EXPECT_EQ(found, 0) << absent;
  }
  EXPECT_EQ(r.GetLong("subcount", nullptr), 7);
  int pointee = 0;
  r.AppendPtr("at", &pointee);
  // The address is kept as hexadecimal text, hence base 16.
  EXPECT_EQ(std::stoull(r.GetField("at", nullptr), nullptr, 16), reinterpret_cast<uintptr_t>(&pointee));
  r.SetInfo(nullptr);
  EXPECT_EQ(r.InfoEmpty(), 1);
}

TEST(DebugRecords, TheListGrowsByDoublingAndSearchesFromTheEnd) {
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROGeometry* a = factory->CreateCartesianPoint(KROMathPoint(0, 0, 0));
  KROGeometry* b = factory->CreateCartesianPoint(KROMathPoint(1, 0, 0));
  KROM2PyxDebugInfos infos(20);
  for (long i = 0; i < 21; ++i) {
    // Odd i goes to a and even i to b, so the last record of a is 19 and the last of b is 20.
    KROM2PyxDebugInfo* r = infos.Append(i % 2 ? a : b);
    if (i % 3 == 0) r->AppendLong("step", i);
    r->AppendField("parity", i % 2 ? "odd" : "even");
    // The append at i = 20 is the first that needs more than 20 places.
    EXPECT_EQ(infos.GetCapacity(), i < 20 ? 20 : 40);
  }
  EXPECT_EQ(infos.Size(), 21);
  for (long i = 0; i < 21; ++i) EXPECT_EQ(infos.Get(i)->GetLong("step", nullptr), i % 3 == 0 ? i : 0);
  EXPECT_EQ(infos.Get(-1), nullptr);
  EXPECT_EQ(infos.Get(21), nullptr);
  EXPECT_EQ(infos.GetGeometry(21), nullptr);
  EXPECT_EQ(infos.GetWithGeom(a), infos.Get(19));
  EXPECT_EQ(infos.GetWithGeom(b), infos.Get(20));
  EXPECT_EQ(infos.GetWithGeom(nullptr), nullptr);
  EXPECT_EQ(infos.GetWithLong("step", 9), infos.Get(9));
  // A value of 0 is not found in records that lack the field.
  EXPECT_EQ(infos.GetWithLong("step", 0), infos.Get(0));
  EXPECT_EQ(infos.GetWithLong("step", 10), nullptr);
  EXPECT_EQ(infos.GetWithField("parity", "odd"), infos.Get(19));
  EXPECT_EQ(infos.GetWithField("parity", "none"), nullptr);
  EXPECT_EQ(infos.GetNbInfos(), 21);
  // A null record takes a place but does not count as an info: 21 + 2 gives 23 places and 22
  // infos.
  infos.Append(static_cast<KROM2PyxDebugInfo*>(nullptr));
  infos.Append("text : here\n", nullptr);
  EXPECT_EQ(infos.Size(), 23);
  EXPECT_EQ(infos.GetNbInfos(), 22);
  EXPECT_EQ(KROM2PyxDebugTag(nullptr), 0);
  EXPECT_EQ(KROM2PyxDebugTag(a), a->GetPersistentTag());
  PLXCloseRootContainer(factory);
}

}  // namespace
