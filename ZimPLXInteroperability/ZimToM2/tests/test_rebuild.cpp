// Older elements read by the front end and rebuilt by the registered
// migration driver, each result held against its closed form, in place and
// turned: B and C (a closed cylinder with one seam) become closed solids of
// their volumes; a wireframe of two wires becomes a body of two wires of
// their lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODowngradeRoutines.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KRODomain.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"
#include "KROM2PyxEngineZim.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "NOVRAModel.h"

namespace {

namespace fx = kro_legacy_fixtures;

constexpr double kResolution = 0.001;
// Measures agree with their closed forms to this share.
constexpr double kShare = 1.0e-6;
// Points agree with their closed forms to this.
constexpr double kClose = 1.0e-9;

// A rotation of 30 degrees about (1,2,3)/sqrt(14), then (7,-4,2); or none.
struct Placement {
  double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  static Placement Turned() {
    Placement p;
    const double n = std::sqrt(14.0), a = KROPI / 6;
    const double x = 1 / n, y = 2 / n, z = 3 / n, c = std::cos(a), s = std::sin(a), t = 1 - c;
    const double r[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                         t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    for (int i = 0; i < 9; ++i) p.m[i] = r[i];
    p.m[9] = 7;
    p.m[10] = -4;
    p.m[11] = 2;
    return p;
  }
  KROMathVector Dir(double a, double b, double c) const {
    return KROMathVector(m[0] * a + m[1] * b + m[2] * c, m[3] * a + m[4] * b + m[5] * c,
                         m[6] * a + m[7] * b + m[8] * c);
  }
  KROMathPoint At(double a, double b, double c) const {
    const KROMathVector d = Dir(a, b, c);
    return KROMathPoint(d.GetX() + m[9], d.GetY() + m[10], d.GetZ() + m[11]);
  }
  void Apply(int32_t element) const {
    int32_t a = 0, b = 0, c = 0, error = 0;
    EXPECT_EQ(ytelfx(element, m, 0, 0, a, b, c, error), 0);
  }
};

KROMathPoint PointOf(KROVertex* v) {
  double xyz[3];
  v->GetPoint()->GetCoord(xyz);
  return KROMathPoint(xyz[0], xyz[1], xyz[2]);
}

class Rebuild : public ::testing::Test {
 protected:
  void SetUp() override { factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution); }
  void TearDown() override {
    engine.reset();
    PLXCloseRootContainer(factory);
    if (model) NOVRAModel::Close(model);
  }
  void NewModel(const char* name) {
    engine.reset();
    if (model) NOVRAModel::Close(model);
    model = NOVRAModel::Create(name);
    engine.reset(new KROM2PyxEngineZim(model, factory, kResolution));
  }
  static KROListPtrKROCell Cells(KROBody* body, int dim) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, static_cast<int16_t>(dim));
    cells.RemoveDuplicates();
    return cells;
  }
  // The failures the engine recorded (their errors released).
  int Failures(std::vector<int>& elements, std::vector<unsigned>& numbers) {
    KROListPtrKROGeometry geometries;
    KROListPtrKROError errors;
    const int n = engine->GetUnsuccessfullJeles(elements, geometries, errors);
    for (int k = 1; k <= errors.Size(); ++k) {
      numbers.push_back(errors[k] ? errors[k]->GetNumber() : 0u);
      if (errors[k]) errors[k]->Release();
    }
    return n;
  }
  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  std::unique_ptr<KROM2PyxEngineZim> engine;
};

// Solids of the older store, in place and turned, each one closed solid of
// its volume and centre with nothing recorded as failed: B (the box 10 x 20
// x 30, its faces' senses in the store those of the newer kernel) and C
// (the cylinder r = 5, h = 10 of one seam): its 3 faces, 5 edges (each
// whole circle two, the seam one, bounding the lateral face twice, once on
// each side of the closure) and 4 vertices; volume pi r^2 h.
TEST_F(Rebuild, ClosedSolidsOfTheStoreWithTheirSeams) {
  struct Row {
    const char* name;
    int32_t (*build)(NOVRAModel*);
    int faces, edges, vertices;
    double volume, centre[3];
  };
  const Row rows[] = {{"B", fx::MakeB, 6, 12, 8, 6000, {5, 10, 15}},
                      {"C", fx::MakeC, 3, 5, 4, KROPI * 25 * 10, {0, 0, 5}}};
  for (const Row& row : rows)
    for (const Placement& at : {Placement(), Placement::Turned()}) {
      SCOPED_TRACE(::testing::Message() << row.name << " " << at.m[9]);
      NewModel(row.name);
      const int32_t solid = row.build(model);
      ASSERT_NE(solid, 0);
      at.Apply(solid);
      KROBody* body = engine->Transfer(solid);
      std::vector<int> failed;
      std::vector<unsigned> numbers;
      EXPECT_EQ(Failures(failed, numbers), 0);
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->GetNbDomains(), 1);
      EXPECT_EQ(Cells(body, 3).Size(), 1);
      const KROListPtrKROCell faces = Cells(body, 2);
      EXPECT_EQ(faces.Size(), row.faces);
      EXPECT_EQ(Cells(body, 1).Size(), row.edges);
      EXPECT_EQ(Cells(body, 0).Size(), row.vertices);
      body->Check();
      std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
      EXPECT_NEAR(mass->GetVolume(), row.volume, row.volume * kShare);
      EXPECT_LT(mass->GetCenterOfGravity().DistanceTo(at.At(row.centre[0], row.centre[1], row.centre[2])),
                10 * kShare);
      if (row.faces != 3) continue;
      // The seam: one edge from (5,0,0) to (5,0,10), used twice by one loop
      // of 6 uses, in opposite senses.
      int seams = 0;
      for (int f = 1; f <= faces.Size(); ++f) {
        auto* face = static_cast<KROFace*>(faces[f]);
        for (int d = 1; d <= face->GetNbDomains(); ++d) {
          KRODomain* loop = face->GetDomain(d);
          for (int u = 1; u <= loop->GetNbCellUses(); ++u) {
            int16_t first = 0;
            auto* edge = static_cast<KROEdge*>(loop->GetCell(u, &first));
            KROVertex *s = nullptr, *e = nullptr;
            edge->GetVertices(&s, &e);
            const bool up = PointOf(s).DistanceTo(at.At(5, 0, 0)) < kClose && PointOf(e).DistanceTo(at.At(5, 0, 10)) < kClose;
            const bool down = PointOf(e).DistanceTo(at.At(5, 0, 0)) < kClose && PointOf(s).DistanceTo(at.At(5, 0, 10)) < kClose;
            if (!up && !down) continue;
            ++seams;
            EXPECT_EQ(loop->GetNbCellUses(), 6);
            int twice = 0;
            for (int v = 1; v <= loop->GetNbCellUses(); ++v) {
              int16_t other = 0;
              if (loop->GetCell(v, &other) == edge) {
                ++twice;
                if (v != u) EXPECT_EQ(other, -first);
              }
            }
            EXPECT_EQ(twice, 2);
          }
        }
      }
      EXPECT_EQ(seams, 2);
    }
}

// A wireframe of two wires apart, in place and turned: a segment 3 long,
// then two segments 4 and 5 long meeting at a corner. One body of two wires
// (each its own domain) of 1 and 2 edges, 3 and 9 long, through the moved
// ends; nothing recorded as failed.
TEST_F(Rebuild, WireframeOfTwoWiresKeepsBoth) {
  for (const Placement& at : {Placement(), Placement::Turned()}) {
    SCOPED_TRACE(at.m[9]);
    NewModel("frame");
    const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {0, 5, 0}, d[3] = {0, 9, 0}, e[3] = {3, 13, 0};
    const int32_t edges[3] = {fx::MakeLineElement(model, a, b), fx::MakeLineElement(model, c, d),
                              fx::MakeLineElement(model, d, e)};
    for (int32_t edge : edges) at.Apply(edge);
    const int32_t counts[2] = {1, 2}, senses[3] = {1, 1, 1};
    int32_t frame = 0, err = 0;
    ASSERT_EQ(crefr1(model, 2, counts, 3, edges, 255, senses, frame, err), 0);
    KROBody* body = engine->Transfer(frame);
    std::vector<int> failed;
    std::vector<unsigned> numbers;
    EXPECT_EQ(Failures(failed, numbers), 0);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetNbDomains(), 2);
    const double lengths[2] = {3, 9};
    const size_t sizes[2] = {1, 2};
    for (int w = 1; w <= 2; ++w) {
      KRODomain* wire = body->GetDomain(w);
      ASSERT_NE(dynamic_cast<KROWire*>(wire), nullptr);
      KROListPtrKROCell cells;
      wire->GetAllCells(cells, 1);
      cells.RemoveDuplicates();
      ASSERT_EQ(static_cast<size_t>(cells.Size()), sizes[w - 1]);
      double length = 0;
      for (int k = 1; k <= cells.Size(); ++k) {
        KROVertex *s = nullptr, *f = nullptr;
        static_cast<KROEdge*>(cells[k])->GetVertices(&s, &f);
        length += PointOf(s).DistanceTo(PointOf(f));
        double nearest = 1e9;
        for (const double* p : {a, b, c, d, e}) nearest = std::min(nearest, PointOf(s).DistanceTo(at.At(p[0], p[1], p[2])));
        EXPECT_LT(nearest, kClose);
      }
      EXPECT_NEAR(length, lengths[w - 1], kClose);
    }
  }
}

}  // namespace
