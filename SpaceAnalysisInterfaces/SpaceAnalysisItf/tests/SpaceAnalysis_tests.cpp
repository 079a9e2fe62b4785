/*
 * Checks the library from two sides. A table of expected texts is compared with the metaobject,
 * identifier and alias of each interface, which also proves that registration took place. The
 * adapter is then tested bare, where every query must raise, and through a small derived class
 * that answers for a point. Adapters are created with new and given up with Release(), as their
 * protected destructor rules out stack objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "KROExtISiMeasureOperations.h"
#include "KROFeatureSpecs.h"
#include "KROMetaAlias.h"
#include "KROSpaceAnalysisInterfaces.h"

namespace {

// One expected row: what the library provides (meta, iid) beside the literals it must match. A
// null alias means that none may be set.
struct ItfCase {
  const KROMetaClass* meta;
  const IID* iid;
  const char* name;
  const char* iidText;
  const char* alias;
};

std::string Text(const IID& g) {
  // The text takes 32 digits and 4 hyphens, 37 bytes with the terminator, so 40 are enough.
  char b[40];
  // The widths keep leading zeros: 0x0BE9 prints as 0BE9, without which the comparison would fail.
  std::snprintf(b, sizeof b, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return b;
}

// Derives the metaobject, identifier and name from one token, so a row cannot mix two interfaces.
#define ROW(I, text, alias) {I::MetaObject(), &IID_##I, #I, text, alias}

TEST(SpaceAnalysisInterfaces, IdentifiersNamesAndAliases) {
  const ItfCase cases[] = {
      ROW(KROISiAxis, "82A7658E-0BE9-0000-0280-030A2F000000", nullptr),
      ROW(KROISiDimension, "8794BDB7-F46B-0000-0280-020BD5000000", nullptr),
      ROW(KROISiDimensionFactory, "8794C784-8D6B-0000-0280-020BD5000000", nullptr),
      ROW(KROISiDistance, "816F13B0-34E6-0000-0280-030A2F000000", "Distance"),
      ROW(KROISiDistanceFactory, "816FBE05-A6F0-0000-0280-030A2F000000", nullptr),
      ROW(KROISiDistanceResult, "81D84219-C719-0000-0280-030A2F000000", "DistanceResults"),
      ROW(KROISiDistanceResultFactory, "81D83706-357C-0000-0280-030A2F000000", nullptr),
      ROW(KROISiITFClash, "82CEBE53-9F64-0000-0280-020CBC000000", "Interference"),
      ROW(KROISiITFClashFactory, "82CF3FE2-CE1C-0000-0280-020CBC000000", nullptr),
      ROW(KROISiITFClashIrrelevant, "8C429990-F3FD-0000-0280-030D08000000", nullptr),
      ROW(KROISiITFClashResult, "82EE4240-91BD-0000-0280-020CBC000000", "InterferenceResults"),
      ROW(KROISiITFClashResultFactory, "82EE3F28-6DE7-0000-0280-020CBC000000", nullptr),
      ROW(KROISiInterference, "828D6039-613E-0000-0280-020BD5000000", nullptr),
      ROW(KROISiInterferenceFactory, "828D5E13-1899-0000-0280-020BD5000000", nullptr),
      ROW(KROISiMeasure, "87FF7D05-68EF-0000-0280-020BD5000000", "Measure"),
      ROW(KROISiMeasureFactory, "87FFD234-B3C6-0000-0280-020BD5000000", nullptr),
      ROW(KROISiMeasureOperations, "87FFD34C-8E96-0000-0280-020BD5000000", nullptr),
      ROW(KROISiMeasureRepPath, "2BE5B840-AEEE-11D2-A3BB-00104B7E86DF", nullptr),
      ROW(KROISiSectionPlane, "80D7CD5F-ED7E-0000-0280-020BD5000000", "SectionPlane"),
      ROW(KROISiSectionPlaneFactory, "80D7CCC8-A1E3-0000-0280-020BD5000000", nullptr),
      ROW(KROISiSectionResult, "827F1FB9-6BDA-0000-0280-020B26000000", "SectionPlaneResults"),
      ROW(KROISiSectionResultFactory, "827F1FE3-20F4-0000-0280-020B26000000", nullptr),
  };
  for (const ItfCase& c : cases) {
    // Adds the interface name to any failure in the loop, which would otherwise not tell which row
    // broke.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(*c.iid), c.iidText);
    EXPECT_EQ(c.meta->ClassId(), *c.iid);
    EXPECT_STREQ(c.meta->ClassName(), c.name);  // an alias never replaces the name
    EXPECT_EQ(c.meta->GetKind(), KROMetaKindInterface);
    EXPECT_EQ(c.meta->GetBase(), KROBaseUnknown::MetaObject());
    EXPECT_STREQ(c.meta->GetFramework(), "SpaceAnalysisInterfaces");
    // Compares pointers: a lookup by identifier must find the very same metaobject, not an equal
    // one.
    EXPECT_EQ(KROMetaClass::FindInterface(*c.iid), c.meta);
    const char* alias = KROGetMetaAlias(c.meta);
    if (c.alias)
      EXPECT_STREQ(alias, c.alias);
    else
      EXPECT_EQ(alias, nullptr);
  }
  EXPECT_STREQ(KROISiITFClash::ClassName(), "KROISiITFClash");
}

// A component measuring a point: overrides what it supports.
class PointMeasure : public KROExtISiMeasureOperations {
 public:
  PointMeasure() = default;
  int IsAPoint() override { return 1; }
  // Moves the origin by the stored position, so a translation by (1, 2, 3) gives the point (1, 2,
  // 3). Before SetPosition it falls back to a default point.
  KROMathPoint GetPoint() override { return Position() ? *Position() * KROMathPoint(0, 0, 0) : KROMathPoint(); }
};

TEST(DefaultMeasureAdapter, KindTestsAnswerZeroAndQueriesRaise) {
  KROExtISiMeasureOperations* m = new KROExtISiMeasureOperations;
  EXPECT_EQ(m->IsAPoint() + m->IsAnEdge() + m->IsASurface() + m->IsAVolume() + m->IsAComplexItem(), 0);
  KROMathTransformation t;
  KROMathPoint p1, p2;
  // Starting values that a query could overwrite; the check for 28 (4 times 7) below shows that
  // none did.
  double d = 7, d2 = 7, d3 = 7, d4 = 7;
  KRORealisedItemType r1 = KRORealisedNone, r2 = KRORealisedNone;
  int count = 3;
  KROBaseUnknown** results = nullptr;
  KROIContainer_var none;
  // The lambdas capture by reference, so a write by any query would show in the variables checked
  // after the loop.
  const std::function<void()> queries[] = {
      [&] { m->GetPoint(); }, [&] { m->GetEdgeType(); }, [&] { m->GetLength(); }, [&] { m->GetStartPoint(); },
      [&] { m->GetEndPoint(); }, [&] { m->GetPointAtParam(0.5); }, [&] { m->GetTangentAtParam(0.5); },
      [&] { m->GetRadius(); }, [&] { m->GetAngle(); }, [&] { m->GetCenterPoint(); }, [&] { m->GetSurfaceArea(); },
      [&] { m->GetSurfaceCOfG(); }, [&] { m->GetVolume(); }, [&] { m->GetVolumeWetArea(); },
      [&] { m->GetVolumeCOfG(); }, [&] { m->GetVolumeInertiaMatrix(); },
      [&] {
        // Null pointers will do here, as the adapter raises without looking at its arguments.
        m->DistanceBetween(nullptr, t, KROMeasureAsIs, KROMeasureAsIs, d, d2, d3, d4, p1, p2, r1, nullptr, nullptr,
                           r2, nullptr, nullptr, KROExtendNone, KROExtendNone);
      },
      [&] { m->DistanceBetween(nullptr, t, KROMeasureAsIs, KROMeasureAsIs, d, d2, d3, d4, p1, p2, KROExtendNone, KROExtendNone); },
      [&] {
        m->DistanceBetween(nullptr, t, d, d2, d3, d4, p1, p2, r1, nullptr, nullptr, r2, nullptr, nullptr,
                           KROExtendNone, KROExtendNone);
      },
      [&] { m->DistanceBetween(nullptr, t, d, d2, d3, d4, p1, p2, KROExtendNone, KROExtendNone); },
      [&] { m->AngleBetween(nullptr, t, p1, p2, KROMeasureAsIs, KROMeasureAsIs, d); },
      [&] { m->AngleBetween(nullptr, t, p1, p2, d); }, [&] { m->Intersect(nullptr, t, nullptr, count, results); },
      [&] { m->GetGeometryEquivalent(); }, [&] { m->GetDuplicatedBody(none, nullptr, t, KROExtendNone); },
  };
  // A query that returned normally would skip the catch block and its checks unnoticed; only this
  // count reveals it.
  int raised = 0;
  for (auto& q : queries) {
    KRO_TRY { q(); }
    KRO_CATCH(KROSiMeasureError, e) {
      ++raised;
      EXPECT_EQ(e->GetId(), 1);
      // Starts at -1 so that a 0 can only have come from GetErrorTable.
      int length = -1;
      const KROErrDsc* table = nullptr;
      e->GetErrorTable(length, table);
      EXPECT_EQ(length, 0);
      EXPECT_EQ(table, KROSiMeasureError::errorTable);
      KROError* clone = e->CloneSelf();
      // The clone is held as a KROError*, so this shows that the copy kept its derived class.
      EXPECT_TRUE(clone->IsAKindOf("KROSiMeasureError"));
      EXPECT_EQ(clone->GetId(), 1);
      // The clone is a separate object owned by the test, unlike e, which the catch macros hand
      // in.
      clone->Release();
    }
    KRO_ENDTRY
  }
  // The array holds 25 queries, one for each interface operation other than the five kind tests.
  // Extend it when an operation is added.
  EXPECT_EQ(raised, static_cast<int>(sizeof queries / sizeof queries[0]));
  EXPECT_EQ(d + d2 + d3 + d4, 28.0);  // reference arguments untouched
  EXPECT_EQ(count, 3);
  EXPECT_EQ(KROSiMeasureError::errorTableLength, 0);
  m->Release();
}

TEST(DefaultMeasureAdapter, DerivedMeasuresSeeACopyOfThePosition) {
  PointMeasure* m = new PointMeasure;
  KROMathTransformation t = KROMathTransformation::Translation(KROMathVector(1, 2, 3));
  m->SetPosition(t);
  // Changes the caller's transformation after the call: had the adapter kept a reference, GetX()
  // would now give 9 instead of 1.
  t = KROMathTransformation::Translation(KROMathVector(9, 9, 9));
  EXPECT_EQ(m->GetPoint().GetX(), 1.0);
  EXPECT_EQ(m->GetPoint().GetZ(), 3.0);
  EXPECT_EQ(m->IsAPoint(), 1);
  // The handle is built from the general base pointer, so it has to find the interface on the
  // object by itself.
  KROISiMeasureOperations_var ops(static_cast<KROBaseUnknown*>(m));
  ASSERT_FALSE(ops.IsNull());
  // A handle of an interface the object lacks is empty.
  KROISiMeasure_var measure(static_cast<KROBaseUnknown*>(m));
  EXPECT_TRUE(measure.IsNull());
  // Starts from a handle instead of a raw pointer; the missing interface must give an empty handle
  // this way too.
  KROISiAxis_var axis(ops);
  EXPECT_TRUE(axis.IsNull());
  // Gives back the reference that the test has held since new.
  m->Release();
}

}  // namespace
