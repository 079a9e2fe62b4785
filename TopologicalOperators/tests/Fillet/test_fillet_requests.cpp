// Fillet and chamfer requests along chains of edges: B = [0,10]x[0,20]x[0,30]
// and its edge E at x = 10, y = 20; a seamed cylinder whose top rim closes in
// two arcs. Their kinds, constancy, own and given radii, which requests
// cover which (the driver's merge of a request given twice), and the
// chamfer's reference face put first.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "KROBlendParams.h"
#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KROError.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROSolidFixtures.h"
#include "KROTopRibObject.h"
#include "KROVertex.h"

namespace {

constexpr int32_t kTangent = KROBody::KROPropagationTangent;

class FilletRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                              KROMathPoint(0, 0, 30));
    e = EdgeAt(10, 20);
    other = EdgeAt(10, 0);
  }
  void TearDown() override { PLXCloseRootContainer(f); }

  // The vertical edge of B at (x, y).
  KROEdge* EdgeAt(double x, double y) const {
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = v0->GetPoint()->GetMathPoint(), q = v1->GetPoint()->GetMathPoint();
      if (p.GetX() == x && q.GetX() == x && p.GetY() == y && q.GetY() == y) return edge;
    }
    return nullptr;
  }

  KROGeoFactory* f = nullptr;
  kro_test::Solid b;
  KROEdge* e = nullptr;
  KROEdge* other = nullptr;
};

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return x.Get()->GetNumber();
  }
  return -1;
}

// The ribbon trace at a level for a scope.
struct RibbonTraceAt {
  explicit RibbonTraceAt(unsigned int level) : saved(KROTopRibObject::_TraceOption) {
    KROTopRibObject::_TraceOption = level;
  }
  ~RibbonTraceAt() { KROTopRibObject::_TraceOption = saved; }
  RibbonTraceAt(const RibbonTraceAt&) = delete;
  RibbonTraceAt& operator=(const RibbonTraceAt&) = delete;
  unsigned int saved;
};

std::string Written(const std::function<void()>& call) {
  KROPLXOutput::_std_out.BeginCapture();
  try {
    call();
  } catch (...) {
    KROPLXOutput::_std_out.EndCapture();
    throw;
  }
  return KROPLXOutput::_std_out.EndCapture();
}

TEST_F(FilletRequests, KindsRadiiAndConstancy) {
  ASSERT_NE(e, nullptr);
  KROBlendParams params;
  // A radius of its own on E: a fillet of one edge (B's edges are sharp),
  // constant.
  KROEdgeFilletRibbon own(2.0, e, b.body, nullptr, kTangent, &params);
  EXPECT_EQ(own.GetRibbonType(), KROEdgeRibbon::RibbonFillet);
  EXPECT_FALSE(own.IsVariable());
  EXPECT_EQ(own.CastToEdgeFilletRibbon(), &own);
  ASSERT_EQ(own.GetMacroEdge().Size(), 1);
  EXPECT_EQ(own.GetMacroEdge()[1], e);
  EXPECT_EQ(own.GetInitEdge(), e);
  KROListPtrKROFilletRadius radii;
  own.GetRadii(radii);
  ASSERT_EQ(radii.Size(), 1);
  EXPECT_EQ(radii[1]->GetRadius(), 2.0);
  EXPECT_EQ(radii[1]->GetLocation(), e);

  // A given specification is placed, not owned; with a ratio the request is
  // variable, without one constant.
  const double ratio = 0.5;
  KROFilletRadius withRatio(1.0, e, &ratio), plain(1.0, e);
  for (KROFilletRadius* spec : {&withRatio, &plain}) {
    KROEdgeFilletRibbon fillet(spec, b.body, nullptr, kTangent, nullptr);
    EXPECT_EQ(fillet.IsVariable(), spec->HasRatio());
    KROListPtrKROFilletRadius given;
    fillet.GetRadii(given);
    ASSERT_EQ(given.Size(), 1);
    EXPECT_EQ(given[1], spec);
    KROChamferRibbon chamfer(spec, b.body, nullptr, KRODynd1a1, kTangent, nullptr);
    EXPECT_EQ(chamfer.GetRibbonType(), KROEdgeRibbon::RibbonChamfer);
    EXPECT_EQ(chamfer.GetChamferType(), KRODynd1a1);
    EXPECT_EQ(chamfer.IsVariable(), spec->HasRatio());
  }

  // Empty chains: kinds set, constant, no chain to read yet.
  KROEdgeFilletRibbon emptyFillet(b.body, nullptr, kTangent, nullptr);
  KROChamferRibbon emptyChamfer(b.body, nullptr, KRODynd2a2, kTangent, nullptr);
  EXPECT_EQ(emptyFillet.GetRibbonType(), KROEdgeRibbon::RibbonFillet);
  EXPECT_EQ(emptyChamfer.GetRibbonType(), KROEdgeRibbon::RibbonChamfer);
  EXPECT_FALSE(emptyFillet.IsVariable());
  EXPECT_EQ(Raised([&] { emptyFillet.GetMacroEdge(); }), 0x20020);
  // The chain grows from a first edge added later.
  EXPECT_TRUE(emptyFillet.AddEdge(e));
  EXPECT_EQ(emptyFillet.GetInitEdge(), e);

  // Pooled objects go back to their pools.
  std::unique_ptr<KROEdgeFilletRibbon> pooled(new KROEdgeFilletRibbon(3.0, other, b.body, nullptr, kTangent, nullptr));
  std::unique_ptr<KROChamferRibbon> pooledChamfer(
      new KROChamferRibbon(3.0, other, b.body, nullptr, KRODynd1d2, kTangent, nullptr));
  EXPECT_EQ(pooled->GetMacroEdge()[1], other);
  EXPECT_EQ(pooledChamfer->GetMacroEdge()[1], other);
}

TEST_F(FilletRequests, BadSpecificationsRefused) {
  // No specification, or one on a vertex or on no cell: the edge ribbon's
  // 0x20020.
  KROVertex* v = nullptr;
  KROVertex* w = nullptr;
  e->GetVertices(&v, &w);
  KROFilletRadius onVertex(2.0, v), onNothing(2.0, nullptr);
  EXPECT_EQ(Raised([&] { KROEdgeFilletRibbon r(nullptr, b.body, nullptr, kTangent, nullptr); }), 0x20020);
  EXPECT_EQ(Raised([&] { KROEdgeFilletRibbon r(&onVertex, b.body, nullptr, kTangent, nullptr); }), 0x20020);
  EXPECT_EQ(Raised([&] { KROChamferRibbon r(&onNothing, b.body, nullptr, KRODynd1d2, kTangent, nullptr); }),
            0x20020);
  EXPECT_EQ(Raised([&] { KROChamferRibbon r(nullptr, b.body, nullptr, KRODynd1d2, kTangent, nullptr); }), 0x20020);
  EXPECT_EQ(Raised([&] { KROEdgeFilletRibbon r(2.0, nullptr, b.body, nullptr, kTangent, nullptr); }), 0x20020);
}

TEST_F(FilletRequests, WhichRequestsCoverWhich) {
  KROEdgeFilletRibbon a(2.0, e, b.body, nullptr, kTangent, nullptr);
  KROEdgeFilletRibbon same(2.0, e, b.body, nullptr, kTangent, nullptr);
  KROEdgeFilletRibbon elsewhere(2.0, other, b.body, nullptr, kTangent, nullptr);
  const double nextUp = std::nextafter(2.0, 3.0);
  KROEdgeFilletRibbon lastDecimal(nextUp, e, b.body, nullptr, kTangent, nullptr);
  KROChamferRibbon chamfer(2.0, e, b.body, nullptr, KRODynd1d2, kTangent, nullptr);
  // The same edge given twice with the same radius: one fillet.
  EXPECT_TRUE(a.Contains(&same));
  EXPECT_TRUE(same.Contains(&a));
  // Another chain is not covered, whatever its radius or kind.
  EXPECT_FALSE(a.Contains(&elsewhere));
  EXPECT_FALSE(a.Contains(nullptr));
  KROChamferRibbon chamferElsewhere(2.0, other, b.body, nullptr, KRODynd1d2, kTangent, nullptr);
  EXPECT_FALSE(a.Contains(&chamferElsewhere));
  // The same chain with another radius (by one unit in the last place),
  // another kind, or another count of radii: 0x2000f.
  EXPECT_EQ(Raised([&] { a.Contains(&lastDecimal); }), 0x2000f);
  EXPECT_EQ(Raised([&] { a.Contains(&chamfer); }), 0x2000f);
  KROEdgeFilletRibbon twoRadii(2.0, e, b.body, nullptr, kTangent, nullptr);
  EXPECT_TRUE(twoRadii.AddSpec(2.0, e));
  EXPECT_EQ(Raised([&] { a.Contains(&twoRadii); }), 0x2000f);
  // A variable request covers any fillet request of its chain; a constant
  // one covered by it is compared radius by radius.
  const double ratio = 0.5;
  KROFilletRadius varying(1.0, e, &ratio);
  KROEdgeFilletRibbon variable(&varying, b.body, nullptr, kTangent, nullptr);
  EXPECT_TRUE(variable.Contains(&lastDecimal));
  EXPECT_TRUE(variable.Contains(&twoRadii));
  EXPECT_EQ(Raised([&] { variable.Contains(&chamfer); }), 0x2000f);
  EXPECT_EQ(Raised([&] { a.Contains(&variable); }), 0x2000f);
}

TEST_F(FilletRequests, ClosedChainCoversEachOfItsEdges) {
  // The cylinder's top rim: two arcs in one tangent chain; a request from
  // either arc covers the other's.
  kro_test::Solid c = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROEdgeFilletRibbon fromFirst(2.0, c.edges[2], c.body, nullptr, kTangent, nullptr);
  KROEdgeFilletRibbon fromSecond(2.0, c.edges[3], c.body, nullptr, kTangent, nullptr);
  KROEdgeFilletRibbon bottom(2.0, c.edges[0], c.body, nullptr, kTangent, nullptr);
  EXPECT_EQ(fromFirst.GetMacroEdge().Size(), 2);
  EXPECT_TRUE(fromFirst.Contains(&fromSecond));
  EXPECT_TRUE(fromSecond.Contains(&fromFirst));
  EXPECT_FALSE(fromFirst.Contains(&bottom));
}

TEST_F(FilletRequests, ChamferPutsItsReferenceFaceFirst) {
  // E's faces x = 10 (index 3) and y = 20 (index 4).
  KROFace* x10 = b.faces[3];
  KROFace* y20 = b.faces[4];
  KROFace* z0 = b.faces[0];
  const std::string warning = "\nKROChamferRibbon : Attention chanfrein sans face de reference coherente !\n\n";
  struct Row {
    const char* name;
    KRODynTypeChamfer type;
    KROFace* reference;  // null: no reference face set
    KROFace* second;     // a second reference face, or null
    int raised;
    bool swapped;
    bool warned;
  };
  const Row rows[] = {
      {"NoReference", KRODynd1d2, nullptr, nullptr, -1, false, false},
      {"ReferenceFirst", KRODynd1d2, x10, nullptr, -1, false, false},
      {"ReferenceSecond", KRODynd1d2, y20, nullptr, -1, true, false},
      {"Neither", KRODynd1d2, z0, nullptr, -1, false, true},
      {"Both", KRODynd1d2, x10, y20, 0x20002, false, true},
      // d2a2 inverts the decision: the reference face goes second.
      {"D2A2ReferenceFirst", KRODynd2a2, x10, nullptr, -1, true, false},
      {"D2A2ReferenceSecond", KRODynd2a2, y20, nullptr, -1, false, false},
      {"D2A2Neither", KRODynd2a2, z0, nullptr, -1, true, true},
      {"D2A2NoReference", KRODynd2a2, nullptr, nullptr, -1, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KROChamferRibbon chamfer(2.0, e, b.body, nullptr, row.type, kTangent, nullptr);
    if (row.reference) {
      KROListPtrKROFace refs;
      refs.Append(row.reference);
      if (row.second) refs.Append(row.second);
      chamfer.SetRefElements(refs);
    }
    // Quiet without a trace; the warning is written under the ribbon trace.
    for (const unsigned int level : {0u, 1u}) {
      SCOPED_TRACE(level);
      const RibbonTraceAt trace(level);
      KROListPtrKROFace pair;
      pair.Append(x10);
      pair.Append(y20);
      int raised = -1;
      bool swapped = false;
      const std::string written = Written([&] { raised = Raised([&] { swapped = chamfer.SwapSup(pair); }); });
      EXPECT_EQ(raised, row.raised);
      EXPECT_EQ(swapped, row.swapped);
      EXPECT_EQ(pair[1], row.swapped ? y20 : x10);
      EXPECT_EQ(pair[2], row.swapped ? x10 : y20);
      const bool tracing = level != 0 || KROFilletTraceLevel() != 0;
      EXPECT_EQ(written, row.warned && tracing ? warning : std::string());
    }
  }
}

// "KROFilTraces" reads as a whole decimal number; anything else is off.
TEST(FilletTraces, LevelReadChecked) {
  const struct {
    const char* text;
    long level;
  } rows[] = {{nullptr, 0}, {"", 0},   {"0", 0},    {"1", 1},   {"12", 12}, {"-3", 0},
              {"abc", 0},   {"2x", 0}, {"1.5", 0}, {" 4", 4}, {"99999999999999999999999", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text ? row.text : "(null)");
    EXPECT_EQ(KROFilletParseTraceLevel(row.text), row.level);
  }
}

}  // namespace
