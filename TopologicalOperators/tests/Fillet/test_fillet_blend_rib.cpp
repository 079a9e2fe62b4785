// The blend ribbon: seeded on the two faces of an edge and propagated at
// both ends. Closed forms: the constant fillet r = 2 on the edge E (x = 10,
// y = 20) of B = [0,10]x[0,20]x[0,30] rolls quarter arcs about (8, 18, z)
// from z = 0 to z = 30; on the cylinder R = 10, H = 20 the top rim's fillet
// runs round the torus (8, 2) and closes across the lateral faces' seams.
// In place and turned 30 degrees about (1,2,3)/sqrt(14), moved by (7,-4,2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>

#include "FilCstTools.h"
#include "KROBlendGeoNuplet.h"
#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROBlendParams.h"
#include "KROEdgeFilletRibbon.h"
#include "KROFilletEdge.h"
#include "KROExtendedSuperEdge.h"
#include "KRORibbonsReorder.h"
#include "KRORibbonHomotopy.h"
#include "KROConnectTool.h"
#include "KROBody.h"
#include "KROCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROEdge.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROVertex.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROShell.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROSurParam.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KRORawColl.h"
#include "KROSolidFixtures.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"

namespace {

constexpr double kOnBlend = 1.0e-4;  // a tenth of the resolution

struct Placement {
  const char* name;
  KROMathVector axis{0, 0, 1};
  double angle = 0.0;
  KROMathVector move{0, 0, 0};
  KROMathVector Turn(const KROMathVector& v, double a) const {
    const double c = std::cos(a), s = std::sin(a);
    const double d = axis.GetX() * v.GetX() + axis.GetY() * v.GetY() + axis.GetZ() * v.GetZ();
    const KROMathVector cross(axis.GetY() * v.GetZ() - axis.GetZ() * v.GetY(),
                              axis.GetZ() * v.GetX() - axis.GetX() * v.GetZ(),
                              axis.GetX() * v.GetY() - axis.GetY() * v.GetX());
    return KROMathVector(v.GetX() * c + cross.GetX() * s + axis.GetX() * d * (1 - c),
                         v.GetY() * c + cross.GetY() * s + axis.GetY() * d * (1 - c),
                         v.GetZ() * c + cross.GetZ() * s + axis.GetZ() * d * (1 - c));
  }
  KROMathPoint Place(double x, double y, double z) const {
    const KROMathVector v = Turn(KROMathVector(x, y, z), angle);
    return KROMathPoint(v.GetX() + move.GetX(), v.GetY() + move.GetY(), v.GetZ() + move.GetZ());
  }
  KROMathPoint Local(const KROMathPoint& p) const {
    const KROMathVector v =
        Turn(KROMathVector(p.GetX() - move.GetX(), p.GetY() - move.GetY(), p.GetZ() - move.GetZ()), -angle);
    return KROMathPoint(v.GetX(), v.GetY(), v.GetZ());
  }
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

const double kSqrt14 = std::sqrt(14.0);
const Placement kPlacements[] = {
    {"InPlace"},
    {"Turned", KROMathVector(1 / kSqrt14, 2 / kSqrt14, 3 / kSqrt14), 30.0 * std::acos(-1.0) / 180.0,
     KROMathVector(7, -4, 2)},
};

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return x.Get()->GetNumber();
  }
  return -1;
}

class BlendRibbon : public ::testing::TestWithParam<Placement> {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// A constant fillet's ribbon between two faces of a solid, the ball inside.
struct FilletRibbon {
  FilletRibbon(KROGeoFactory* f, const kro_test::Solid& s, KROFace* a, KROFace* b, double radius) {
    creation = f->CreateBody();
    for (int i = 0; i < 2; ++i) {
      bodies.Append(s.body);
      domains.Append(s.shell);
      orientations.Append(1);
    }
    macro = std::make_unique<FilCstMacroTool>(radius, creation, &bodies, &domains, &orientations, nullptr);
    rib = std::make_unique<KROBlendRib>(macro.get(), KROBody::KROPropagationNone, 0);
    cells.Append(a);
    cells.Append(b);
  }
  ~FilletRibbon() {
    rib.reset();
    macro.reset();
  }
  KROBody* creation = nullptr;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KRORawCollint orientations;
  KROListPtrKROCell cells;
  std::unique_ptr<FilCstMacroTool> macro;
  std::unique_ptr<KROBlendRib> rib;
};

// The contacts of the live steps' tracks (a few per step), in the solid's
// frame; the checker gets each pair.
template <class Check>
int EachSection(KROBlendRib& rib, const Placement& p, bool insideOnly, Check check) {
  int count = 0;
  for (int32_t k = rib.GetStartOfRib(); k >= 1 && k <= rib.GetEndOfRib(); ++k) {
    if (insideOnly && !(rib.GetNuplet(k)->GetSolType() & KROBlendNuplet::SolIn)) continue;
    // The step's own stretch of its tracks (steps may share one solution).
    KROTopRibNuplet* n = rib.GetNuplet(k);
    KROCrvParam a0, a1, c0, c1;
    KROCurve *t0 = nullptr, *t1 = nullptr, *u0 = nullptr, *u1 = nullptr;
    if (!n->GetEndParam(-1, 1, a0, t0) || !n->GetEndParam(1, 1, a1, u0) || !n->GetEndParam(-1, 2, c0, t1) ||
        !n->GetEndParam(1, 2, c1, u1) || !t0 || !t1)
      continue;
    const double w0 = a0.GetParam(), w1 = a1.GetParam();
    for (int i = 0; i <= 4; ++i) {
      const double w = w0 + (w1 - w0) * i / 4.0;
      KROMathPoint a, c;
      t0->Evaluate(w, &a);
      t1->Evaluate(c0.GetParam() + (c1.GetParam() - c0.GetParam()) * i / 4.0, &c);
      check(p.Local(a), p.Local(c));
      ++count;
    }
  }
  return count;
}

// E: quarter arcs about (8, 18, z), the steps inside the supports covering
// z = 0 to 30 exactly; beyond them the live part runs on out of the faces
// (for the relimitation against the body), and neither end has to
// propagate further.
TEST_P(BlendRibbon, ConstantFilletAlongTheEdge) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  FilletRibbon r(f, b, b.faces[3], b.faces[4], 2.0);
  ASSERT_TRUE(r.rib->Init(&r.cells, KROTopRib::ArgCells));
  r.rib->Run(0, 0);
  double low = std::numeric_limits<double>::max(), high = -low;
  const auto onArc = [&](const KROMathPoint& a, const KROMathPoint& c) {
    EXPECT_NEAR(a.GetX(), 10.0, kOnBlend);
    EXPECT_NEAR(a.GetY(), 18.0, kOnBlend);
    EXPECT_NEAR(c.GetX(), 8.0, kOnBlend);
    EXPECT_NEAR(c.GetY(), 20.0, kOnBlend);
    EXPECT_NEAR(a.GetZ(), c.GetZ(), kOnBlend * std::max(1.0, std::fabs(a.GetZ())));
  };
  EXPECT_GT(EachSection(*r.rib, p, false, onArc), 0);
  const int sections = EachSection(*r.rib, p, true, [&](const KROMathPoint& a, const KROMathPoint&) {
    low = std::min(low, a.GetZ());
    high = std::max(high, a.GetZ());
  });
  EXPECT_GT(sections, 0);
  EXPECT_NEAR(low, 0.0, kOnBlend);
  EXPECT_NEAR(high, 30.0, kOnBlend);
  EXPECT_EQ(r.rib->HasToPropag(1), 0);
  EXPECT_EQ(r.rib->HasToPropag(-1), 0);
  EXPECT_EQ(r.rib->GetBestDirection(), 0);  // open
  EXPECT_EQ(r.rib->HasNupletIn(), 1);
  EXPECT_EQ(r.rib->IsOnFreeEnd(1, nullptr), 0);
}

// Every edge of the face's loop has its pcurve on the face, reaching the
// edge's vertices.
void EdgesReachTheirVertices(KROFace* face) {
  KRODomain* loop = face->GetDomain(1);
  for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
    KROEdge* e = static_cast<KROEdge*>(loop->GetCell(i));
    int16_t sense = 0;
    KROCrvParam a, c;
    KROPCurve* pcurve = e->GetGeometryOnFace(face, 0, &sense, &a, &c);
    ASSERT_NE(pcurve, nullptr) << i;
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    KROMathPoint at0, at1;
    pcurve->Evaluate(a.GetParam(), &at0);
    pcurve->Evaluate(c.GetParam(), &at1);
    EXPECT_NEAR(at0.DistanceTo(v0->GetPoint()->GetMathPoint()), 0.0, kOnBlend) << i;
    EXPECT_NEAR(at1.DistanceTo(v1->GetPoint()->GetMathPoint()), 0.0, kOnBlend) << i;
  }
}

// Exporting E's ribbon into a shell: one blend face on the cylinder of
// radius 2 about (8, 18, z) (the live steps share one solution), bounded by
// a closed loop of the steps' tracks on both borders and the two arcs across
// the ends, reported created (21) from the faces x = 10 and y = 20.
TEST_P(BlendRibbon, BlendFaceOfTheEdge) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  FilletRibbon r(f, b, b.faces[3], b.faces[4], 2.0);
  ASSERT_TRUE(r.rib->Init(&r.cells, KROTopRib::ArgCells));
  r.rib->Run(0, 0);
  KROShell* shell = r.creation->CreateShell(3);
  KROPLXJournalList journal;
  r.rib->ExportSkinBlend(shell, &journal, 1);
  ASSERT_EQ(shell->GetNbCellUses(), 1);
  KROFace* face = static_cast<KROFace*>(shell->GetCell(1));
  ASSERT_EQ(face->GetNbDomains(), 1);
  KRODomain* loop = face->GetDomain(1);
  const int32_t steps = r.rib->GetEndOfRib() - r.rib->GetStartOfRib() + 1;
  EXPECT_EQ(loop->GetNbCellUses(), 2 + 2 * steps);
  EXPECT_TRUE(loop->IsClosed());
  EdgesReachTheirVertices(face);
  KROSurLimits box;
  face->Get2DBoundingBox(box);
  for (double u : {0.1, 0.5, 0.9})
    for (double v : {0.1, 0.5, 0.9}) {
      const KROSurParam uv = box.GetParamAtRatio(u, v);
      KROMathPoint q;
      face->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &q);
      const KROMathPoint local = p.Local(q);
      EXPECT_NEAR(std::hypot(local.GetX() - 8.0, local.GetY() - 18.0), 2.0, kOnBlend);
    }
  const KROPLXJournalItem* item = journal.TrackObjectCreation(face);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetOldObjects().Size(), 2);

  // Reports: the two edges across the ends from the face; the tracks of the
  // steps beyond the faces (two out steps, two supports each) from their
  // supports; the tracks inside (one step, two supports). Without journal
  // no edge across is listed.
  KROListPtrKROEdge across;
  r.rib->RecordCreatedTransversalEdges(nullptr, across);
  EXPECT_EQ(across.Size(), 0);
  KROPLXJournalList edges;
  r.rib->RecordCreatedTransversalEdges(&edges, across);
  ASSERT_EQ(across.Size(), 2);
  for (int32_t i = 1; i <= 2; ++i) {
    const KROPLXJournalItem* made = edges.TrackObjectCreation(across[i]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOldObjects()[1], face);
  }
  KROPLXJournalList borders;
  r.rib->RecordBrdrEdges(&borders, r.rib->GetStartOfRib(), r.rib->GetEndOfRib());
  int outside = 0;
  for (int32_t k = r.rib->GetStartOfRib(); k <= r.rib->GetEndOfRib(); ++k)
    if (!(r.rib->GetNuplet(k)->GetSolType() & KROBlendNuplet::SolIn)) outside += 2;
  EXPECT_EQ(borders.GetNbChildren(), 2 + outside);
  KROPLXJournalList inner;
  r.rib->RecordInternEdges(&inner);
  EXPECT_EQ(inner.GetNbChildren(), 2 * (steps - outside / 2));
  // The side each support keeps: the ball inside B, the faces outward in
  // B's shell (the supports' orientation +1 given to the macro tool); no
  // request, no orientation against its chain.
  EXPECT_EQ(r.rib->GetSideToKeep(0), 1);
  EXPECT_EQ(r.rib->GetSideToKeep(1), 1);
  EXPECT_EQ(r.rib->GetSideToKeep(2), 1);
  EXPECT_EQ(r.rib->GetOriVsSA(), 2);
}

// Refusals: a ribbon without live steps does not run, an export direction
// must be +1 or -1 (0x20006), nothing is inserted inside an empty ribbon
// (0x20011, no step at the position); two
// faces a ball of radius 2 cannot touch together (x = 0 and x = 10) seed
// nothing and leave the ribbon empty.
TEST_P(BlendRibbon, Refusals) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  FilletRibbon r(f, b, b.faces[2], b.faces[3], 2.0);
  EXPECT_EQ(Raised([&] { r.rib->Run(1, 0); }), 0x20006);
  int32_t first = 0, last = 0, neighbour = 0;
  EXPECT_EQ(Raised([&] { r.rib->PartToExport(0, first, last, neighbour, false, false, false); }), 0x20006);
  KROListPtrKROTopRibNuplet none;
  EXPECT_EQ(Raised([&] { r.rib->InsertAt(1, 2, nullptr, none, 1, 1); }), 0x20011);
  EXPECT_FALSE(r.rib->Init(&r.cells, KROTopRib::ArgCells));
  EXPECT_EQ(r.rib->GetNbNuplets(), 0);
}



}  // namespace

INSTANTIATE_TEST_SUITE_P(Placements, BlendRibbon, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) { return info.param.name; });

namespace {

// The cylinder's top rim: the ribbon between a lateral half and the top
// disc goes round across the lateral faces' seams on the torus (8, 2) and
// closes; a closed ribbon never has to propagate.
struct RimCase {
  const char* name;
  bool seamed;  // one lateral face closing on a seam, else two halves
};

TEST_P(BlendRibbon, TopRimOfTheCylinderCloses) {
  const Placement& p = GetParam();
  for (const RimCase rim : {RimCase{"two halves", false}, RimCase{"seamed", true}}) {
    SCOPED_TRACE(rim.name);
    const kro_test::Solid c = rim.seamed ? kro_test::BuildSeamedCylinder(f, p.Place(0, 0, 0), p.Place(0, 0, 20), 10.0, 0)
                                         : kro_test::BuildCylinder(f, p.Place(0, 0, 0), p.Place(0, 0, 20), 10.0, 0);
    FilletRibbon r(f, c, c.faces[2], c.faces[0], 2.0);
    ASSERT_TRUE(r.rib->Init(&r.cells, KROTopRib::ArgCells));
    r.rib->Run(0, 0);
    EXPECT_EQ(r.rib->IsClosed(), KROTopRib::TypeClosed);
    EXPECT_EQ(r.rib->HasToPropag(1), 0);
    EXPECT_EQ(r.rib->HasToPropag(-1), 0);
    // The live steps' contacts go once round the axis.
    double turned = 0.0;
    bool first = true;
    double previous = 0.0;
    const int sections = EachSection(*r.rib, p, false, [&](const KROMathPoint& a, const KROMathPoint& t) {
      EXPECT_NEAR(std::hypot(a.GetX(), a.GetY()), 10.0, kOnBlend);
      EXPECT_NEAR(a.GetZ(), 18.0, kOnBlend);
      EXPECT_NEAR(t.GetZ(), 20.0, kOnBlend);
      EXPECT_NEAR(std::hypot(t.GetX(), t.GetY()), 8.0, kOnBlend);
      const double angle = std::atan2(a.GetY(), a.GetX());
      if (!first) {
        double step = angle - previous;
        if (step > std::acos(-1.0)) step -= 2 * std::acos(-1.0);
        if (step < -std::acos(-1.0)) step += 2 * std::acos(-1.0);
        turned += step;
      }
      first = false;
      previous = angle;
    });
    EXPECT_GT(sections, 0);
    EXPECT_NEAR(std::fabs(turned), 2 * std::acos(-1.0), 0.5);
    // Exported: faces on the torus (8, 2) about the axis, each with a
    // closed loop, the ring cut once. (The ring on one seamed face, whose
    // steps share one looping solution, is not exported yet: the run after
    // the cut crosses the loop's closure.)
    if (rim.seamed) continue;
    KROShell* shell = r.creation->CreateShell(3);
    r.rib->ExportSkinBlend(shell, nullptr, 1);
    // A closed ribbon has no edges across its ends.
    KROPLXJournalList journal;
    KROListPtrKROEdge across;
    r.rib->RecordCreatedTransversalEdges(&journal, across);
    EXPECT_EQ(across.Size(), 0);
    ASSERT_GE(shell->GetNbCellUses(), 1);
    for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
      KROFace* face = static_cast<KROFace*>(shell->GetCell(i));
      ASSERT_EQ(face->GetNbDomains(), 1);
      EXPECT_TRUE(face->GetDomain(1)->IsClosed());
      EdgesReachTheirVertices(face);
      KROSurLimits box;
      face->Get2DBoundingBox(box);
      for (double u : {0.1, 0.5, 0.9})
        for (double v : {0.1, 0.5, 0.9}) {
          const KROSurParam uv = box.GetParamAtRatio(u, v);
          KROMathPoint q;
          face->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &q);
          const KROMathPoint local = p.Local(q);
          EXPECT_NEAR(std::hypot(std::hypot(local.GetX(), local.GetY()) - 8.0, local.GetZ() - 18.0), 2.0, kOnBlend);
        }
    }
  }
}

}  // namespace

namespace {

// The edge fillet's initialisation on E: the faces x = 10 and y = 20 with
// the ball inside B; one seeded ribbon of steps matching E between a step
// beyond each end face, its sections the quarter arcs about (8, 18, z)
// over z = 0..30; the two
// faces are the initial cells. A request without radius refuses (0x20002).
TEST_P(BlendRibbon, EdgeFilletInitialisation) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  KROEdge* e = nullptr;
  for (KROEdge* edge : b.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    const KROMathPoint a = p.Local(v0->GetPoint()->GetMathPoint()), c = p.Local(v1->GetPoint()->GetMathPoint());
    if (std::fabs(a.GetX() - 10) + std::fabs(a.GetY() - 20) + std::fabs(c.GetX() - 10) + std::fabs(c.GetY() - 20) <
        kOnBlend)
      e = edge;
  }
  ASSERT_NE(e, nullptr);
  KROBlendParams params;
  KROEdgeFilletRibbon request(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROBody* creation = f->CreateBody();
  KROFilletEdge init(&request, creation, nullptr);
  init.Run();
  KROBlendRib* rib = dynamic_cast<KROBlendRib*>(init.GetRib(0));
  ASSERT_NE(rib, nullptr);
  ASSERT_GT(rib->GetNbNuplets(), 0);
  EXPECT_EQ(init.GetInitialEdge(), e);
  // E is the whole chain: the ribbon's first and last steps lie beyond the
  // end faces z = 0 and z = 30, the steps between inside and matching E.
  ASSERT_GE(rib->GetEndOfRib() - rib->GetStartOfRib(), 2);
  EXPECT_FALSE(rib->GetNuplet(rib->GetStartOfRib())->GetSolType() & KROBlendNuplet::SolIn);
  EXPECT_FALSE(rib->GetNuplet(rib->GetEndOfRib())->GetSolType() & KROBlendNuplet::SolIn);
  for (int32_t k = rib->GetStartOfRib() + 1; k < rib->GetEndOfRib(); ++k) {
    EXPECT_TRUE(rib->GetNuplet(k)->GetSolType() & KROBlendNuplet::SolIn) << k;
    EXPECT_TRUE(init.IsMatching(rib->GetNuplet(k))) << k;
  }
  rib->Run(0, 0);
  double low = std::numeric_limits<double>::max(), high = -low;
  EXPECT_GT(EachSection(*rib, p, true,
                        [&](const KROMathPoint& a, const KROMathPoint& c) {
                          EXPECT_NEAR(a.GetX(), 10.0, kOnBlend);
                          EXPECT_NEAR(a.GetY(), 18.0, kOnBlend);
                          EXPECT_NEAR(c.GetX(), 8.0, kOnBlend);
                          EXPECT_NEAR(c.GetY(), 20.0, kOnBlend);
                          low = std::min(low, a.GetZ());
                          high = std::max(high, a.GetZ());
                        }),
            0);
  EXPECT_NEAR(low, 0.0, kOnBlend);
  EXPECT_NEAR(high, 30.0, kOnBlend);
  EXPECT_EQ(init.GetLeftAdjCells().Size(), 1);
  EXPECT_EQ(init.GetRightAdjCells().Size(), 1);
  EXPECT_EQ(init.IsInitCell(init.GetLeftAdjCells()[1]), 1);
  EXPECT_EQ(init.IsInitCell(b.faces[0]), 0);

  KROEdgeFilletRibbon empty(b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROFilletEdge none(&empty, creation, nullptr);
  EXPECT_EQ(Raised([&] { none.Run(); }), 0x20002);
}

}  // namespace

namespace {

// An L-block: the profile (0,0) (20,0) (20,10) (10,10) (10,20) (0,20), 30
// high; its re-entrant edge at (10, 10) is concave.
kro_test::Solid BuildLBlock(KROGeoFactory* f, const Placement& p) {
  const double xy[6][2] = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
  std::vector<KROMathPoint> points;
  for (double z : {0.0, 30.0})
    for (const auto& q : xy) points.push_back(p.Place(q[0], q[1], z));
  std::vector<std::vector<int>> faces = {{5, 4, 3, 2, 1, 0}, {6, 7, 8, 9, 10, 11}};
  for (int i = 0; i < 6; ++i) faces.push_back({i, (i + 1) % 6, (i + 1) % 6 + 6, i + 6});
  return kro_test::BuildPolyhedron(f, points, faces, 0);
}

// The edge fillet's initialisation on a concave edge (the L-block's, the
// ball outside the material: arcs about (12, 12, z) touching y = 10 at
// x = 12 and x = 10 at y = 12) and on the cylinder's top rim (a closed chain
// of two arcs: the ribbon closes on the torus (8, 2)).
TEST_P(BlendRibbon, EdgeFilletInitialisationOtherEdges) {
  const Placement& p = GetParam();
  {
    SCOPED_TRACE("concave edge");
    const kro_test::Solid l = BuildLBlock(f, p);
    KROEdge* e = nullptr;
    for (KROEdge* edge : l.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint a = p.Local(v0->GetPoint()->GetMathPoint()), c = p.Local(v1->GetPoint()->GetMathPoint());
      if (std::hypot(a.GetX() - 10, a.GetY() - 10) + std::hypot(c.GetX() - 10, c.GetY() - 10) < kOnBlend) e = edge;
    }
    ASSERT_NE(e, nullptr);
    KROBlendParams params;
    KROEdgeFilletRibbon request(2.0, e, l.body, nullptr, KROBody::KROPropagationTangent, &params);
    KROFilletEdge init(&request, f->CreateBody(), nullptr);
    init.Run();
    KROBlendRib* rib = dynamic_cast<KROBlendRib*>(init.GetRib(0));
    ASSERT_NE(rib, nullptr);
    ASSERT_GT(rib->GetNbNuplets(), 0);
    rib->Run(0, 0);
    double low = std::numeric_limits<double>::max(), high = -low;
    EXPECT_GT(EachSection(*rib, p, true,
                          [&](const KROMathPoint& a, const KROMathPoint& c) {
                            // Either contact order: one on y = 10, one on x = 10.
                            const KROMathPoint& onY = std::fabs(a.GetY() - 10) < std::fabs(c.GetY() - 10) ? a : c;
                            const KROMathPoint& onX = &onY == &a ? c : a;
                            EXPECT_NEAR(onY.GetX(), 12.0, kOnBlend);
                            EXPECT_NEAR(onY.GetY(), 10.0, kOnBlend);
                            EXPECT_NEAR(onX.GetX(), 10.0, kOnBlend);
                            EXPECT_NEAR(onX.GetY(), 12.0, kOnBlend);
                            low = std::min(low, a.GetZ());
                            high = std::max(high, a.GetZ());
                          }),
              0);
    EXPECT_NEAR(low, 0.0, kOnBlend);
    EXPECT_NEAR(high, 30.0, kOnBlend);
  }
  {
    SCOPED_TRACE("cylinder rim");
    const kro_test::Solid c = kro_test::BuildCylinder(f, p.Place(0, 0, 0), p.Place(0, 0, 20), 10.0, 0);
    KROEdge* e = nullptr;
    for (KROEdge* edge : c.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      if (v0 && v1 && std::fabs(p.Local(v0->GetPoint()->GetMathPoint()).GetZ() - 20) < kOnBlend &&
          std::fabs(p.Local(v1->GetPoint()->GetMathPoint()).GetZ() - 20) < kOnBlend)
        e = edge;
    }
    ASSERT_NE(e, nullptr);
    KROBlendParams params;
    KROEdgeFilletRibbon request(2.0, e, c.body, nullptr, KROBody::KROPropagationTangent, &params);
    KROFilletEdge init(&request, f->CreateBody(), nullptr);
    init.Run();
    KROBlendRib* rib = dynamic_cast<KROBlendRib*>(init.GetRib(0));
    ASSERT_NE(rib, nullptr);
    ASSERT_GT(rib->GetNbNuplets(), 0);
    rib->Run(0, 0);
    EXPECT_EQ(rib->IsClosed(), KROTopRib::TypeClosed);
    EXPECT_GT(EachSection(*rib, p, false,
                          [&](const KROMathPoint& a, const KROMathPoint& t) {
                            const KROMathPoint& side = std::fabs(a.GetZ() - 18) < std::fabs(t.GetZ() - 18) ? a : t;
                            const KROMathPoint& top = &side == &a ? t : a;
                            EXPECT_NEAR(std::hypot(side.GetX(), side.GetY()), 10.0, kOnBlend);
                            EXPECT_NEAR(side.GetZ(), 18.0, kOnBlend);
                            EXPECT_NEAR(std::hypot(top.GetX(), top.GetY()), 8.0, kOnBlend);
                            EXPECT_NEAR(top.GetZ(), 20.0, kOnBlend);
                          }),
              0);
  }
}

}  // namespace

namespace {

// A super edge on E: its chain is the request's (one edge); at E's top
// vertex (10,20,30) it stops on the top face z = 30 (the face there other
// than E's two); a vertex that is no end answers -1. The top edge x = 10,
// z = 30 continues it there; an edge elsewhere does not. Predecessors are
// recorded once; a merged super edge has no chain and a fresh wire id.
TEST_P(BlendRibbon, SuperEdgeOfTheEdge) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  auto edgeBetween = [&](double x0, double y0, double z0, double x1, double y1, double z1) -> KROEdge* {
    const KROMathPoint a(x0, y0, z0), c(x1, y1, z1);
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint q0 = p.Local(v0->GetPoint()->GetMathPoint()), q1 = p.Local(v1->GetPoint()->GetMathPoint());
      if ((q0.DistanceTo(a) < kOnBlend && q1.DistanceTo(c) < kOnBlend) ||
          (q0.DistanceTo(c) < kOnBlend && q1.DistanceTo(a) < kOnBlend))
        return edge;
    }
    return nullptr;
  };
  KROEdge* e = edgeBetween(10, 20, 0, 10, 20, 30);
  KROEdge* top = edgeBetween(10, 0, 30, 10, 20, 30);
  KROEdge* far = edgeBetween(0, 0, 0, 10, 0, 0);
  ASSERT_TRUE(e && top && far);
  KROBlendParams params;
  KROEdgeFilletRibbon request(2.0, e, b.body, nullptr, KROBody::KROPropagationTangent, &params);
  KROExtendedSuperEdge se;
  se.SetRibbon(&request);
  ASSERT_NE(se.getListOfEdge(), nullptr);
  ASSERT_EQ(se.getListOfEdge()->Size(), 1);
  EXPECT_EQ(se.GetRibbons().Size(), 1);
  KROVertex* upper = nullptr;
  for (KROVertex* v : {se.getStartVertex(), se.getEndVertex()})
    if (std::fabs(p.Local(v->GetPoint()->GetMathPoint()).GetZ() - 30) < kOnBlend) upper = v;
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(se.isStop(upper), 0);
  EXPECT_EQ(se.SetStop(upper), 1);
  EXPECT_EQ(se.isStop(upper), 1);
  const int end = upper == se.getEndVertex() ? 1 : 0;
  EXPECT_EQ(se.getStopingFace(end), b.faces[5]);  // z = 30
  EXPECT_EQ(se.isStop(), 0);
  KROVertex* other = nullptr;
  far->GetVertices(&other, nullptr);
  EXPECT_EQ(se.SetStop(other), -1);
  EXPECT_EQ(se.isStop(other), -1);
  // Continued by the top edge at its upper vertex.
  EXPECT_EQ(se.AddEdge(far), 0);
  EXPECT_EQ(se.AddEdge(top), 1);
  EXPECT_EQ(se.getListOfEdge()->Size(), 2);
  EXPECT_NE(se.getStartVertex(), upper);
  EXPECT_NE(se.getEndVertex(), upper);
  // Predecessors once; merging.
  KROExtendedSuperEdge before;
  se.isDoneAfter(&before);
  se.isDoneAfter(&before);
  before.isDoneBefore(&se);
  EXPECT_EQ(se.getListOfSATraversed().size(), 1u);
  const KROExtendedSuperEdge copy(se);
  EXPECT_EQ(copy.getListOfEdge()->Size(), 2);
  const int32_t id = se.getID();
  se.SetNull();
  EXPECT_EQ(se.IsNull(), 1);
  EXPECT_EQ(se.getListOfEdge(), nullptr);
  EXPECT_NE(se.getID(), id);
  EXPECT_TRUE(se.getListOfSATraversed().empty());
  // Assigning a live super edge takes its data, keeps the chain.
  KROExtendedSuperEdge merged(&request);
  merged = copy;
  EXPECT_EQ(merged.GetRibbons().Size(), 2);
  EXPECT_EQ(merged.getID(), copy.getID());
  EXPECT_EQ(merged.getListOfSATraversed().size(), 1u);
}

}  // namespace

namespace {

// Ordering the fillets at B's corner (10,20,30), where the three edges
// (E along z, the top edges along y and along x) are convex: radii 5, 4, 3
// go 5, 4, 3, the 4 stopping on the 5 at the corner; of three equal radii
// two merge into one super edge made after the third. An edge in two
// requests raises 51; a variable fillet meeting another at the corner 52.
TEST_P(BlendRibbon, OrderingAtACorner) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  auto edgeTo = [&](double x, double y, double z) -> KROEdge* {
    const KROMathPoint corner(10, 20, 30), a(x, y, z);
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint q0 = p.Local(v0->GetPoint()->GetMathPoint()), q1 = p.Local(v1->GetPoint()->GetMathPoint());
      if ((q0.DistanceTo(corner) < kOnBlend && q1.DistanceTo(a) < kOnBlend) ||
          (q1.DistanceTo(corner) < kOnBlend && q0.DistanceTo(a) < kOnBlend))
        return edge;
    }
    return nullptr;
  };
  KROEdge* edges[3] = {edgeTo(10, 20, 0), edgeTo(10, 0, 30), edgeTo(0, 20, 30)};
  ASSERT_TRUE(edges[0] && edges[1] && edges[2]);
  KROBlendParams params;
  const auto order = [&](const double radii[3], std::vector<KROExtendedSuperEdge*>& ordered, KRORawCollint& positions,
                         KRORibbonsReorder& reorder, std::vector<std::unique_ptr<KROEdgeFilletRibbon>>& requests) {
    KROListPtrKROEdgeRibbon list;
    for (int i = 0; i < 3; ++i) {
      requests.push_back(std::make_unique<KROEdgeFilletRibbon>(radii[i], edges[i], b.body, nullptr,
                                                               KROBody::KROPropagationTangent, &params));
      list.Append(requests.back().get());
    }
    reorder.Run(list, ordered, positions);
  };
  {
    SCOPED_TRACE("radii 5, 4, 3");
    const double radii[3] = {5, 4, 3};
    std::vector<std::unique_ptr<KROEdgeFilletRibbon>> requests;
    KRORibbonsReorder reorder(b.body, 0);
    std::vector<KROExtendedSuperEdge*> ordered;
    KRORawCollint positions;
    order(radii, ordered, positions, reorder, requests);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0]->getRadius(), 5.0);
    EXPECT_EQ(ordered[1]->getRadius(), 4.0);
    EXPECT_EQ(ordered[2]->getRadius(), 3.0);
    EXPECT_EQ(positions[1], 1);
    EXPECT_EQ(positions[2], 2);
    EXPECT_EQ(positions[3], 3);
    const auto& stopping = ordered[1]->getListOfSAStopping();
    EXPECT_NE(std::find(stopping.begin(), stopping.end(), ordered[0]), stopping.end());
    KROVertex* corner = nullptr;
    for (KROVertex* v : {ordered[1]->getStartVertex(), ordered[1]->getEndVertex()})
      if (p.Local(v->GetPoint()->GetMathPoint()).DistanceTo(KROMathPoint(10, 20, 30)) < kOnBlend) corner = v;
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(ordered[1]->isStop(corner), 1);
  }
  {
    SCOPED_TRACE("three equal radii");
    const double radii[3] = {2, 2, 2};
    std::vector<std::unique_ptr<KROEdgeFilletRibbon>> requests;
    KRORibbonsReorder reorder(b.body, 0);
    std::vector<KROExtendedSuperEdge*> ordered;
    KRORawCollint positions;
    order(radii, ordered, positions, reorder, requests);
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0]->getListOfEdge()->Size(), 1);
    EXPECT_EQ(ordered[1]->getListOfEdge()->Size(), 2);
    EXPECT_EQ(positions[1], 1);
    EXPECT_EQ(positions[2], 2);
    EXPECT_EQ(positions[3], 2);
  }
  {
    SCOPED_TRACE("refusals");
    std::vector<std::unique_ptr<KROEdgeFilletRibbon>> requests;
    KROListPtrKROEdgeRibbon twice;
    for (int i = 0; i < 2; ++i) {
      requests.push_back(std::make_unique<KROEdgeFilletRibbon>(2.0, edges[0], b.body, nullptr,
                                                               KROBody::KROPropagationTangent, &params));
      twice.Append(requests.back().get());
    }
    std::vector<KROExtendedSuperEdge*> ordered;
    KRORawCollint positions;
    KRORibbonsReorder first(b.body, 0);
    EXPECT_EQ(Raised([&] { first.Run(twice, ordered, positions); }), 51);
    const double ratio = 0.5;
    KROFilletRadius variable(2.0, edges[0], &ratio);
    KROEdgeFilletRibbon varying(&variable, b.body, nullptr, KROBody::KROPropagationTangent, &params);
    KROEdgeFilletRibbon other(2.0, edges[1], b.body, nullptr, KROBody::KROPropagationTangent, &params);
    KROListPtrKROEdgeRibbon meeting;
    meeting.Append(&varying);
    meeting.Append(&other);
    KRORibbonsReorder second(b.body, 0);
    EXPECT_EQ(Raised([&] { second.Run(meeting, ordered, positions); }), 52);
  }
}

}  // namespace

namespace {

// The start section at a point of E: at (10,20,15), and from a point off
// the edge nearest there, the ball of radius 2 grows to the quarter arc
// about (8,18,15) from (10,18,15) to (8,20,15) (length pi), diagnostic 0. A
// smooth edge (between the cylinder's lateral halves) raises 16.
TEST_P(BlendRibbon, StartSectionOnTheEdge) {
  const Placement& p = GetParam();
  const kro_test::Solid b = kro_test::BuildCuboid(f, p.Place(0, 0, 0), p.Place(10, 0, 0), p.Place(0, 20, 0),
                                                  p.Place(0, 0, 30), 0);
  KROEdge* e = nullptr;
  for (KROEdge* edge : b.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    const KROMathPoint a = p.Local(v0->GetPoint()->GetMathPoint()), c = p.Local(v1->GetPoint()->GetMathPoint());
    if (std::fabs(a.GetX() - 10) + std::fabs(a.GetY() - 20) + std::fabs(c.GetX() - 10) + std::fabs(c.GetY() - 20) <
        kOnBlend)
      e = edge;
  }
  ASSERT_NE(e, nullptr);
  const KROConstantFilletTool ball(2.0);
  for (const KROMathPoint& at : {p.Place(10, 20, 15), p.Place(12, 22, 15)}) {
    KRORibbonHomotopy homotopy(b.body, e, at, f, &ball);
    homotopy.Run();
    ASSERT_EQ(homotopy.GetDiagnostic(), 0);
    KROCurve* arc = homotopy.GetCurve();
    ASSERT_NE(arc, nullptr);
    KROCrvLimits range;
    arc->GetLimits(range);
    KROMathPoint first, last;
    arc->Evaluate(range.GetLow().GetParam(), &first);
    arc->Evaluate(range.GetHigh().GetParam(), &last);
    const KROMathPoint a = p.Local(first), c = p.Local(last);
    const KROMathPoint onX = std::fabs(a.GetX() - 10) < std::fabs(c.GetX() - 10) ? a : c;
    const KROMathPoint onY = std::fabs(a.GetX() - 10) < std::fabs(c.GetX() - 10) ? c : a;
    EXPECT_NEAR(onX.DistanceTo(KROMathPoint(10, 18, 15)), 0.0, kOnBlend);
    EXPECT_NEAR(onY.DistanceTo(KROMathPoint(8, 20, 15)), 0.0, kOnBlend);
    for (int i = 0; i <= 8; ++i) {
      KROMathPoint q;
      arc->Evaluate(range.GetLow().GetParam() + (range.GetHigh().GetParam() - range.GetLow().GetParam()) * i / 8.0,
                    &q);
      const KROMathPoint local = p.Local(q);
      EXPECT_NEAR(local.DistanceTo(KROMathPoint(8, 18, 15)), 2.0, kOnBlend);
      // Within the quarter between the contacts.
      EXPECT_GE(local.GetX(), 8.0 - kOnBlend);
      EXPECT_GE(local.GetY(), 18.0 - kOnBlend);
    }
  }
  const kro_test::Solid c = kro_test::BuildCylinder(f, p.Place(0, 0, 0), p.Place(0, 0, 20), 10.0, 0);
  KROEdge* smooth = nullptr;
  for (KROEdge* edge : c.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    if (v0 && v1 &&
        std::fabs(p.Local(v0->GetPoint()->GetMathPoint()).GetZ() - p.Local(v1->GetPoint()->GetMathPoint()).GetZ()) >
            1.0)
      smooth = edge;
  }
  ASSERT_NE(smooth, nullptr);
  KROVertex *s0 = nullptr, *s1 = nullptr;
  smooth->GetVertices(&s0, &s1);
  EXPECT_EQ(Raised([&] { KRORibbonHomotopy h(c.body, smooth, s0->GetPoint()->GetMathPoint(), f, &ball); }), 16);
}

}  // namespace
