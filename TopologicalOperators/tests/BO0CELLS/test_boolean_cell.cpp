// Cell booleans of a box with boxes, a cylinder and a sphere against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "KROBooleanCell.h"
#include "KROBoundaryIterator.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROPLXDebug.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROTopCheckJournal.h"

namespace {
using namespace kro_fixtures;

// Every edge of a face of the body bounds exactly two of its faces.
bool EveryEdgeBoundsTwoFaces(KROBody* body) {
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  std::map<KROCell*, int> uses;
  for (int i = 1; i <= faces.Size(); ++i) {
    std::unique_ptr<KROBoundaryIterator> it(faces[i]->CreateBoundaryIterator());
    while (KROCell* e = it->Next())
      if (e->GetDimension() == 1) ++uses[e];
  }
  for (auto& u : uses)
    if (u.second != 2) return false;
  return !uses.empty();
}

// The body is one lump of the given volume whose edges each bound two of its
// faces, and passes the checker.
void ExpectOneClosedLump(KROBody* body, double volume) {
  std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(body));
  EXPECT_NEAR(mp->GetVolume(), volume, 1e-9 * volume);
  EXPECT_EQ(CountTopology(body).volumes, 1);
  EXPECT_TRUE(EveryEdgeBoundsTwoFaces(body));
  EXPECT_NO_THROW(body->Check());
}

// A = [0,10]^3 against
// - B = [5,15]^3: union 1875, intersection 125, A minus B 875;
// - the cylinder primitive of radius 2 along z through the centre, taller
//   than the box (the top and bottom faces keep an inner loop each: genus 1),
//   and the same cylinder with one lateral face closing on a seam edge used
//   twice;
// - the sphere primitive of radius 3 centred 1 below the middle of the top
//   face (its cap of height 2 outside: 28 pi / 3).
// Edges on the closing lines of the curved surfaces carry a pcurve on each
// side of the parameter window. Each result is one closed shell, every edge
// bounding two faces, V - E + F - (L - F) = 2 (1 - genus).
TEST(BooleanCell, BoxAgainstBoxCylinderAndSphere) {
  const double pi = std::acos(-1.0);
  enum Tool { Box, Cylinder, SeamedCylinder, Sphere };
  const struct {
    const char* name;
    Tool tool;
    int32_t type;
    double volume;
    int genus;
  } cases[] = {{"union of boxes", Box, 1, 1875.0, 0},
               {"intersection of boxes", Box, 2, 125.0, 0},
               {"difference of boxes", Box, 3, 875.0, 0},
               {"box minus cylinder", Cylinder, 3, 1000.0 - 40.0 * pi, 1},
               {"box with cylinder", Cylinder, 2, 40.0 * pi, 0},
               {"box minus seamed cylinder", SeamedCylinder, 3, 1000.0 - 40.0 * pi, 1},
               {"box with seamed cylinder", SeamedCylinder, 2, 40.0 * pi, 0},
               {"box and seamed cylinder", SeamedCylinder, 1, 1000.0 + 8.0 * pi, 0},
               {"box minus sphere", Sphere, 3, 1000.0 - 80.0 * pi / 3.0, 0},
               {"box with sphere", Sphere, 2, 80.0 * pi / 3.0, 0},
               {"box and sphere", Sphere, 1, 1000.0 + 28.0 * pi / 3.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    CapturedStreams quiet;
    KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
    KROBody* b = c.tool == Box      ? MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15))
                 : c.tool == Sphere ? MakeSphere(f, KROMathPoint(5, 5, 9), 3.0)
                 : c.tool == SeamedCylinder
                     ? kro_test::BuildSeamedCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2.0).body
                     : MakeCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2.0);
    KROBooleanCell op(f, a, b, c.type);
    EXPECT_NO_THROW(op.Run());
    KROBody* r = op.GetResult();
    quiet.End();
    ASSERT_TRUE(r);
    std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(r));
    EXPECT_NEAR(mp->GetVolume(), c.volume, 1e-9 * c.volume);
    const TopologyCounts t = CountTopology(r);
    EXPECT_EQ(t.volumes, 1);
    EXPECT_TRUE(EveryEdgeBoundsTwoFaces(r));
    EXPECT_EQ(t.vertices - t.edges + t.faces - (t.loops - t.faces), 2 * (1 - c.genus));
    EXPECT_NO_THROW(r->Check());
  }
}

// With the trace off the cell boolean writes nothing, on the standard output
// or the error stream, whatever the operation and the operands (boxes
// crossing, a cylinder cutting a closed loop inside each of two faces, a
// sphere); with it on, the run is traced.
TEST(BooleanCell, QuietUnlessTraced) {
  enum Tool { Box, Cylinder, Sphere };
  const int trace = KROPLXDebug::TraceOn;
  for (const int level : {0, 1}) {
    KROPLXDebug::TraceOn = level;
    for (const Tool tool : {Box, Cylinder, Sphere}) {
      for (int32_t type = 1; type <= 3; ++type) {
        SCOPED_TRACE(testing::Message() << "trace " << level << " tool " << tool << " type " << type);
        FactoryScope f;
        KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
        KROBody* b = tool == Box      ? MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15))
                     : tool == Sphere ? MakeSphere(f, KROMathPoint(5, 5, 9), 3.0)
                                      : MakeCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2.0);
        KROBooleanCell op(f, a, b, type);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(op.Run());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(op.GetResult());
        if (level == 0) {
          EXPECT_EQ(out, "");
          EXPECT_EQ(err, "");
        } else {
          EXPECT_NE(out.find("Entree dans le Run de KROBooleanCell"), std::string::npos);
          EXPECT_NE(out.find("DISCO CLASS = 5"), std::string::npos);
        }
      }
    }
  }
  KROPLXDebug::TraceOn = trace;
}

TEST(BooleanCell, BadOperandsRaiseAndLeaveNothing) {
  FactoryScope f;
  KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
  KROBody* gone = f.Get()->CreateBody();
  f.Get()->Remove(gone, 0);
  KROBody* wire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(20, 20, 20)});
  KROBody* empty = f.Get()->CreateBody();
  KROGeometryVector before;
  f.Get()->GetObjects(before);
  const struct {
    KROBody* second;
    const char* key;
  } cases[] = {{gone, "GeoObInRemoved"},
               {nullptr, "GeoObInNull"},
               {wire, "TopOpInInvalidDimension"},
               {empty, "TopOpInInvalidDimension"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    KROBooleanCell op(f, a, c.second, 3);
    const CaughtError e = CatchError([&] { op.Run(); });
    EXPECT_EQ(e.className, "KROTopOpInError");
    EXPECT_EQ(e.key, c.key);
    EXPECT_EQ(op.GetResult(), nullptr);
  }
  KROGeometryVector after;
  f.Get()->GetObjects(after);
  EXPECT_EQ(after.size(), before.size());
}

}  // namespace

#include "KROFace.h"
#include "KROSolidFixtures.h"

namespace {

class ExposedBooleanCell : public KROBooleanCell {
 public:
  using KROBooleanCell::KROBooleanCell;
  using KROBooleanCell::Simplify;
};

// Two faces on one plane sharing an edge merge into one face on that plane
// bounded by both boundaries without the shared edge; faces on different
// geometry, or cells of different dimensions, do not merge.
TEST(BooleanCell, SimplifyMergesCellsOnOneGeometry) {
  FactoryScope f;
  const std::vector<KROMathPoint> p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                       {2, 1, 0}, {0, 0, 1}, {2, 0, 1}, {0, 1, 1}, {2, 1, 1}};
  const std::vector<std::vector<int>> faces = {{0, 3, 4, 1}, {1, 4, 5, 2}, {6, 7, 9, 8}, {0, 1, 2, 7, 6},
                                               {3, 8, 9, 5, 4}, {0, 6, 8, 3}, {2, 5, 9, 7}};
  kro_test::Solid s = kro_test::BuildPolyhedron(f, p, faces, 0);
  KROFace* left = s.faces[0];
  KROFace* right = s.faces[1];
  int16_t o = 1;
  KROSurface* plane = left->GetSurface(&o);
  ExposedBooleanCell op(f, s.body, s.body, 1);
  EXPECT_EQ(op.Simplify(f, left, s.faces[2], s.body), nullptr);  // another plane
  EXPECT_EQ(op.Simplify(f, left, s.edges[0], s.body), nullptr);  // another dimension
  right->SetSurface(plane, o);
  KROCell* shared = nullptr;
  for (KROEdge* e : s.edges)
    if (e->IsOnBorder(left) && e->IsOnBorder(right)) shared = e;
  ASSERT_TRUE(shared);
  CapturedStreams quiet;
  KROCell* merged = op.Simplify(f, left, right, s.body);
  quiet.End();
  ASSERT_TRUE(merged);
  int16_t mo = 0;
  EXPECT_EQ(merged->GetGeometry(&mo), plane);
  EXPECT_EQ(mo, o);
  std::unique_ptr<KROBoundaryIterator> it(merged->CreateBoundaryIterator());
  int edges = 0;
  while (KROCell* e = it->Next()) {
    ++edges;
    EXPECT_NE(e, shared);
  }
  EXPECT_EQ(edges, 6);
}

}  // namespace

namespace {

// Two boxes in general position (no parallel faces): the three volumes obey
// union = A + B - intersection and difference = A - intersection.
TEST(BooleanCell, BoxesInGeneralPositionKeepTheVolumeBalance) {
  const KROMathPoint o(5, 4, 3);
  const KROMathVector u(8, 3, 1), v(-3, 8, 2), w = (u ^ v) * (10.0 / 74.0);
  const double volumeB = ((u ^ v) * w);
  double volume[4] = {0, 0, 0, 0};
  for (int32_t type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    FactoryScope f;
    CapturedStreams quiet;
    KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
    KROBody* b = MakeCuboid(f, o, o + u, o + v, o + w);
    KROBooleanCell op(f, a, b, type);
    op.Run();
    quiet.End();
    ASSERT_TRUE(op.GetResult());
    std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(op.GetResult()));
    volume[type] = mp->GetVolume();
    const TopologyCounts t = CountTopology(op.GetResult());
    EXPECT_EQ(t.volumes, 1);
    EXPECT_TRUE(EveryEdgeBoundsTwoFaces(op.GetResult()));
    EXPECT_EQ(t.vertices - t.edges + t.faces, 2);
  }
  EXPECT_GT(volume[2], 1.0);
  EXPECT_NEAR(volume[1], 1000.0 + volumeB - volume[2], 1e-9 * volume[1]);
  EXPECT_NEAR(volume[3], 1000.0 - volume[2], 1e-9 * volume[3]);
}

}  // namespace

namespace {

// A = [0,10]^3 and B = [5,15] x [5,15] x [0,10] share part of their bottom
// and top planes: union 1750, intersection 250, each less the other 750. In
// both operand orders, axis-aligned and turned about a slanted axis (no
// face parallel to a coordinate plane). Each result one closed shell whose
// edges each bound two faces.
TEST(BooleanCell, BoxesSharingPartOfTheirPlanes) {
  const double volumes[4] = {0, 1750, 250, 750};
  // Rotation by 0.7 rad about (1, 2, 3) / |(1, 2, 3)|, then a shift.
  const KROMathVector axis = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const double c = std::cos(0.7), s = std::sin(0.7);
  const auto turn = [&](const KROMathVector& v) { return v * c + (axis ^ v) * s + axis * ((axis * v) * (1 - c)); };
  for (bool turned : {false, true})
    for (int32_t type : {1, 2, 3})
      for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(std::to_string(type) + (order ? " swapped" : "") + (turned ? " turned" : ""));
        FactoryScope f;
        CapturedStreams quiet;
        const auto box = [&](const KROMathVector& low, const KROMathVector& size) {
          const auto at = [&](const KROMathVector& v) {
            const KROMathVector w = turned ? turn(v) + KROMathVector(3, -2, 1) : v;
            return KROMathPoint(w.GetX(), w.GetY(), w.GetZ());
          };
          return MakeCuboid(f, at(low), at(low + KROMathVector(size.GetX(), 0, 0)),
                            at(low + KROMathVector(0, size.GetY(), 0)), at(low + KROMathVector(0, 0, size.GetZ())));
        };
        KROBody* a = box(KROMathVector(0, 0, 0), KROMathVector(10, 10, 10));
        KROBody* b = box(KROMathVector(5, 5, 0), KROMathVector(10, 10, 10));
        if (order) std::swap(a, b);
        KROBooleanCell op(f, a, b, type);
        EXPECT_NO_THROW(op.Run());
        quiet.End();
        ASSERT_TRUE(op.GetResult());
        ExpectOneClosedLump(op.GetResult(), volumes[type]);
      }
}

}  // namespace

namespace {

// A = [0,10]^3 and B = [5,15] x [5,15] x [10,20] touch along part of A's
// top, which B's bottom covers from the other side: the union is one lump
// of 2000, the intersection has no domain, each less the other keeps its
// 1000; in both operand orders.
TEST(BooleanCell, BoxesStackedOnPartOfAFace) {
  const double volumes[4] = {0, 2000, 0, 1000};
  for (int32_t type : {1, 2, 3})
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(std::to_string(type) + (order ? " swapped" : ""));
      FactoryScope f;
      CapturedStreams quiet;
      KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
      KROBody* b = MakeBox(f, KROMathPoint(5, 5, 10), KROMathPoint(15, 15, 20));
      if (order) std::swap(a, b);
      KROBooleanCell op(f, a, b, type);
      EXPECT_NO_THROW(op.Run());
      quiet.End();
      ASSERT_TRUE(op.GetResult());
      if (type == 2) {
        EXPECT_EQ(op.GetResult()->GetNbDomains(), 0);
        continue;
      }
      ExpectOneClosedLump(op.GetResult(), volumes[type]);
    }
}

}  // namespace


// The journal of a cell boolean tells how the result came from both
// operands (the journal checker, both operands inherited): the pieces the
// cutting made and the selection dropped, and the operands' cells dropped
// whole, are reported deleted; volumes merged by the union are reported
// absorbed. A = [0,10]^3 against a box, the cylinder and the sphere of the
// first test, in both argument orders; the volumes are the closed forms
// there (B minus A: 875, 8 pi in two lumps, and 28 pi / 3).
TEST(BooleanCell, JournalAccountsForEveryCell) {
  const double pi = std::acos(-1.0);
  enum Tool { Box, Cylinder, Sphere };
  const struct {
    const char* name;
    Tool tool;
    double a, b, shared;  // the volumes of A, of B and of their intersection
  } tools[] = {{"box", Box, 1000.0, 1000.0, 125.0},
               {"cylinder", Cylinder, 1000.0, 48.0 * pi, 40.0 * pi},
               {"sphere", Sphere, 1000.0, 36.0 * pi, 80.0 * pi / 3.0}};
  for (const auto& t : tools)
    for (int32_t type : {1, 2, 3})
      for (bool swapped : {false, true}) {
        SCOPED_TRACE(std::string(t.name) + ", type " + std::to_string(type) + (swapped ? ", swapped" : ""));
        FactoryScope f;
        KROBody* a = MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 10));
        KROBody* b = t.tool == Box      ? MakeBox(f, KROMathPoint(5, 5, 5), KROMathPoint(15, 15, 15))
                     : t.tool == Sphere ? MakeSphere(f, KROMathPoint(5, 5, 9), 3.0)
                                        : MakeCylinder(f, KROMathPoint(5, 5, -1), KROMathPoint(5, 5, 11), 2.0);
        KROBody* first = swapped ? b : a;
        KROBody* second = swapped ? a : b;
        const double volume = type == 1   ? t.a + t.b - t.shared
                              : type == 2 ? t.shared
                                          : (swapped ? t.b : t.a) - t.shared;
        KROPLXJournalList journal;
        CapturedStreams quiet;
        KROBooleanCell op(f, first, second, type, &journal);
        const CaughtError e = CatchError([&] { op.Run(); });
        quiet.End();
        EXPECT_EQ(e.key, "");
        KROBody* r = op.GetResult();
        ASSERT_TRUE(r);
        // The cylinder runs through A: without A it is two lumps.
        const int lumps = t.tool == Cylinder && type == 3 && swapped ? 2 : 1;
        std::unique_ptr<KRODynMassProperties3D> mp(CreateMassProperties3DNUVO(r));
        EXPECT_NEAR(mp->GetVolume(), volume, 1e-9 * volume);
        EXPECT_EQ(CountTopology(r).volumes, lumps);
        EXPECT_TRUE(EveryEdgeBoundsTwoFaces(r));
        KROTopCheckJournal checker(&journal, r, first, 1);
        checker.AddInputBody(second, 1);
        EXPECT_EQ(CatchError([&] { checker.Check(); }).key, "");
        // Every face of the operands that the result does not hold has no
        // image left; every face it holds is its own image.
        for (KROBody* operand : {first, second}) {
          KROListPtrKROCell faces;
          operand->GetAllCells(faces, 2);
          for (int i = 1; i <= faces.Size(); ++i) {
            const KROListPtrKROGeometry lasts = journal.FindLasts(faces[i]);
            if (r->HoldsCell(faces[i])) {
              EXPECT_EQ(lasts.Size(), 1);
              if (lasts.Size() == 1) EXPECT_EQ(lasts[1], faces[i]);
            } else {
              for (int k = 1; k <= lasts.Size(); ++k) {
                const auto* c = dynamic_cast<const KROCell*>(lasts[k]);
                EXPECT_TRUE(c && r->HoldsCell(c));
              }
            }
          }
        }
      }
}
