// Older elements duplicated into a container of newer geometry by their
// type, each result held against its source's closed form: a point's
// vertex, a line's edge, a circle's radius and centre, an ellipse's axes, a
// B-spline's poles, a plane's frame, a composite's chain; solids, volumes,
// skins and faces through the migration engine, with the journal's reports.
// Every element is also built turned 30 degrees about (1,2,3)/sqrt(14) and
// moved by (7,-4,2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KRODuplicate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KRODowngradeRoutines.h"
#include "KROElementDuplExt.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyFixtures.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROSurface.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROVertex.h"
#include "NOVRAModel.h"

namespace {

namespace fx = kro_legacy_fixtures;

// Closed forms agree with the duplicates to this.
constexpr double kClose = 1.0e-9;

// The placement of the turned cases: a rotation of 30 degrees about
// (1,2,3)/sqrt(14), then (7,-4,2).
struct Placement {
  double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // by rows, then the translation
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
  // Moves an element of the current model into the placement.
  void Apply(int32_t element) const {
    int32_t a = 0, b = 0, c = 0, error = 0;
    EXPECT_EQ(ytelfx(element, m, 0, 0, a, b, c, error), 0);
  }
};

// A container of newer geometry: a kind of "PLXGeom" answering its factory.
class GeometryContainer final : public KROIContainer {
 public:
  explicit GeometryContainer(KROGeoFactory* factory) : _factory(factory) {}
  const KROMetaClass* GetMetaObject() const override {
    static const KROMetaClass* meta = [] {
      const KROMetaClass* plx =
          fct_RetrieveMetaObject("PLXGeom", KROMetaKindClass, KROBaseUnknown::MetaObject(), "KRONull", "Tests");
      return fct_RetrieveMetaObject("TestTypeGeometryContainer", KROMetaKindClass, plx, "KRONull", "Tests");
    }();
    return meta;
  }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    if (iid == KROGeoFactory::ClassId()) return _factory->QueryInterface(iid, out);
    return KROBaseUnknown::QueryInterface(iid, out);
  }
  using KROBaseUnknown::QueryInterface;
  std::string GetContainerType() const override { return "PLXGeom"; }
  KROListValKROISpecObject_var* ListMembers() const override { return new KROListValKROISpecObject_var; }

 private:
  KROGeoFactory* _factory;
};

KROMathPoint PointOf(KROVertex* v) {
  double xyz[3];
  v->GetPoint()->GetCoord(xyz);
  return KROMathPoint(xyz[0], xyz[1], xyz[2]);
}

class ByType : public ::testing::Test {
 protected:
  void SetUp() override {
    model = NOVRAModel::Create("bytype");
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    into = KROIContainer_var(static_cast<KROIContainer*>(new GeometryContainer(factory)), 0);
  }
  void TearDown() override {
    KROPLXJournalList::SetJournal(nullptr);
    // The bodies' handles go before their factory.
    made.reset();
    into = KROIContainer_var();
    PLXCloseRootContainer(factory);
    NOVRAModel::Close(model);
  }
  // The duplication of the element into the geometry container.
  std::unique_ptr<KROListValKROBaseUnknown_var> Duplicate(int32_t element, const KROFormat* format = nullptr) {
    KROHandle<KROINewDuplicate> dupl(
        static_cast<KROINewDuplicate*>(NOVRABindInterface(element, KROINewDuplicate::ClassName(), model->GetNumber())),
        0);
    EXPECT_TRUE(dupl);
    if (!dupl) return std::make_unique<KROListValKROBaseUnknown_var>();
    return std::unique_ptr<KROListValKROBaseUnknown_var>(dupl->Duplicate(into, format));
  }
  // The only body the element duplicates into.
  KROBody* BodyOf(int32_t element) {
    made = Duplicate(element);
    EXPECT_EQ(made->Size(), 1);
    if (made->Size() != 1) return nullptr;
    KROHandle<KROBody> body((*made)[1]);
    EXPECT_TRUE(body);
    return body;
  }
  static KROListPtrKROCell Cells(KROBody* body, int dim) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, static_cast<int16_t>(dim));
    cells.RemoveDuplicates();
    return cells;
  }
  // The points of an edge at n + 1 even steps of its edge curve.
  static std::vector<KROMathPoint> Samples(KROEdge* edge, int n = 16) {
    KROCrvParam low, high;
    edge->GetVerticesParamsOnEdgeCurve(&low, &high);
    KROEdgeCurve* curve = edge->GetCurve();
    std::vector<KROMathPoint> points;
    for (int i = 0; i <= n; ++i) {
      const double t = low.GetParam() + (high.GetParam() - low.GetParam()) * i / n;
      points.push_back(curve->EvalPoint(t));
    }
    return points;
  }
  NOVRAModel* model = nullptr;
  KROGeoFactory* factory = nullptr;
  KROIContainer_var into;
  std::unique_ptr<KROListValKROBaseUnknown_var> made;
};

// Geometry elements, in place and turned: each gives one body whose cells
// run along the source's closed form.
TEST_F(ByType, CurvesPointsAndPlanesHoldTheirClosedForms) {
  for (const Placement& at : {Placement(), Placement::Turned()}) {
    SCOPED_TRACE(at.m[9]);
    int32_t e = 0, err = 0;
    // A point: one vertex there.
    ASSERT_EQ(giwpt(model, 1.5, -2, 7, e, err), 0);
    at.Apply(e);
    if (KROBody* body = BodyOf(e)) {
      const KROListPtrKROCell vertices = Cells(body, 0);
      ASSERT_EQ(vertices.Size(), 1);
      EXPECT_LT(PointOf(static_cast<KROVertex*>(vertices[1])).DistanceTo(at.At(1.5, -2, 7)), kClose);
      EXPECT_EQ(body->GetNbDomains(), 1);
    }
    // A line: one edge between its ends.
    const double from[3] = {1, 2, 3}, to[3] = {4, -2, 3};
    e = fx::MakeLineElement(model, from, to);
    at.Apply(e);
    if (KROBody* body = BodyOf(e)) {
      const KROListPtrKROCell edges = Cells(body, 1);
      ASSERT_EQ(edges.Size(), 1);
      KROVertex *s = nullptr, *f = nullptr;
      static_cast<KROEdge*>(edges[1])->GetVertices(&s, &f);
      EXPECT_LT(PointOf(s).DistanceTo(at.At(1, 2, 3)), kClose);
      EXPECT_LT(PointOf(f).DistanceTo(at.At(4, -2, 3)), kClose);
    }
    // A quarter of a circle r = 2 about (1, 2, 3) in the plane x = 1: every
    // point of its edge at 2 from the centre, in the plane, the ends at the
    // arc's angles.
    // Axis matrices by rows: the columns are the normal, the first and the
    // second direction.
    const double yz[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {1, 2, 3};
    ASSERT_EQ(giwcir(model, yz, centre, 2, 0, 90, e, err), 0);
    at.Apply(e);
    if (KROBody* body = BodyOf(e)) {
      const KROListPtrKROCell edges = Cells(body, 1);
      ASSERT_EQ(edges.Size(), 1);
      const KROMathPoint c = at.At(1, 2, 3);
      const KROMathVector normal = at.Dir(1, 0, 0);
      for (const KROMathPoint& p : Samples(static_cast<KROEdge*>(edges[1]))) {
        EXPECT_NEAR(p.DistanceTo(c), 2, kClose);
        EXPECT_NEAR((p - c) * normal, 0, kClose);
      }
      KROVertex *s = nullptr, *f = nullptr;
      static_cast<KROEdge*>(edges[1])->GetVertices(&s, &f);
      EXPECT_LT(PointOf(s).DistanceTo(at.At(1, 4, 3)), kClose);
      EXPECT_LT(PointOf(f).DistanceTo(at.At(1, 2, 5)), kClose);
    }
    // A whole circle: a closed wire (two edges), every point on the circle.
    const double xy[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    ASSERT_EQ(giwcir(model, xy, centre, 3, 0, 360, e, err), 0);
    at.Apply(e);
    if (KROBody* body = BodyOf(e)) {
      const KROListPtrKROCell edges = Cells(body, 1);
      EXPECT_EQ(edges.Size(), 2);
      EXPECT_EQ(Cells(body, 0).Size(), 2);
      for (int k = 1; k <= edges.Size(); ++k)
        for (const KROMathPoint& p : Samples(static_cast<KROEdge*>(edges[k])))
          EXPECT_NEAR(p.DistanceTo(at.At(1, 2, 3)), 3, kClose);
    }
    // An ellipse of semi-axes 6 and 3 turned 0.3 in its plane, from 30 to
    // 150 degrees: every point on (x/6)^2 + (y/3)^2 = 1 in its axes.
    ASSERT_EQ(giwell(model, xy, centre, 6, 3, 0.3, 30, 150, e, err), 0);
    at.Apply(e);
    if (KROBody* body = BodyOf(e)) {
      const KROListPtrKROCell edges = Cells(body, 1);
      ASSERT_EQ(edges.Size(), 1);
      const KROMathVector x = at.Dir(std::cos(0.3), std::sin(0.3), 0), y = at.Dir(-std::sin(0.3), std::cos(0.3), 0);
      const KROMathPoint c = at.At(1, 2, 3);
      for (const KROMathPoint& p : Samples(static_cast<KROEdge*>(edges[1]))) {
        const KROMathVector d = p - c;
        EXPECT_NEAR(std::pow((d * x) / 6, 2) + std::pow((d * y) / 3, 2), 1.0, kClose);
        EXPECT_NEAR(d * at.Dir(0, 0, 1), 0, kClose);
      }
    }
    // A cubic B-spline of 5 poles: its edge's curve holds those poles.
    const double poles[15] = {0, 0, 0, 1, 2, 0, 3, 3, 1, 5, 1, 2, 6, 0, 0};
    const double knots[3] = {0, 0.5, 1};
    const int32_t mults[3] = {4, 1, 4};
    ASSERT_EQ(KROLegacyMakeNurbsCurve(model, 3, 5, poles, nullptr, 3, knots, mults, 0, 1, e, err), 0);
    at.Apply(e);
    if (KROBody* body = BodyOf(e)) {
      const KROListPtrKROCell edges = Cells(body, 1);
      ASSERT_EQ(edges.Size(), 1);
      KROEdgeCurve* curve = static_cast<KROEdge*>(edges[1])->GetCurve();
      auto* nurbs = dynamic_cast<KRONurbsCurve*>(curve->GetCurve(1));
      ASSERT_NE(nurbs, nullptr);
      ASSERT_EQ(nurbs->GetNbPoles(), 5);
      for (int i = 0; i < 5; ++i)
        EXPECT_LT(nurbs->GetPole(i + 1).DistanceTo(at.At(poles[3 * i], poles[3 * i + 1], poles[3 * i + 2])), kClose)
            << i;
    }
    // A plane: a skin of one face on it, its normal the plane's.
    const double origin[3] = {1, 2, 3}, d1[3] = {1, 0, 0}, d2[3] = {0, 1, 0};
    ASSERT_EQ(gcwpln(model, origin, d1, d2, e, err), 0);
    at.Apply(e);
    if (KROBody* body = BodyOf(e)) {
      const KROListPtrKROCell faces = Cells(body, 2);
      ASSERT_EQ(faces.Size(), 1);
      KROSurface* surface = static_cast<KROFace*>(faces[1])->GetSurface();
      KROSurLimits limits;
      surface->GetLimits(limits);
      const KROMathPoint c = at.At(1, 2, 3);
      const KROMathVector n = at.Dir(0, 0, 1);
      for (double s : {0.0, 0.5, 1.0})
        for (double t : {0.0, 0.5, 1.0}) {
          const KROSurParam uv = limits.GetParamAtRatio(s, t);
          EXPECT_NEAR((surface->EvalPoint(uv) - c) * n, 0, kClose);
          EXPECT_LT((KROMathVector(surface->EvalNormal(uv)) ^ n).Norm(), kClose);
        }
    }
  }
}

// W through the journal: one wire of its three segments (length 12), its
// two end vertices then its three edges reported as created, numbered 1 to
// 5; without a journal, the same wire and no report.
TEST_F(ByType, CompositeIsOneWireAndItsBoundingCellsAreReported) {
  const int32_t w = fx::MakeW(model);
  KROPLXJournalList journal;
  KROPLXJournalList::SetJournal(&journal);
  KROBody* body = BodyOf(w);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetNbDomains(), 1);
  const KROListPtrKROCell edges = Cells(body, 1);
  ASSERT_EQ(edges.Size(), 3);
  double length = 0;
  for (int k = 1; k <= edges.Size(); ++k) {
    KROVertex *s = nullptr, *f = nullptr;
    static_cast<KROEdge*>(edges[k])->GetVertices(&s, &f);
    length += PointOf(s).DistanceTo(PointOf(f));
  }
  EXPECT_NEAR(length, 12, kClose);
  ASSERT_EQ(journal.GetNbChildren(), 5);
  for (int k = 1; k <= 5; ++k) {
    auto* item = dynamic_cast<KROPLXJournalItem*>(journal.GetChild(k));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), 21);
    ASSERT_NE(item->GetInfo(), nullptr);
    EXPECT_EQ(item->GetInfo()->GetNumber(), k);
    ASSERT_EQ(item->GetNewObjects().Size(), 1);
    EXPECT_EQ(item->GetOldObjects().Size(), 0);
    auto* cell = dynamic_cast<KROCell*>(item->GetNewObjects()[1]);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetDimension(), k <= 2 ? 0 : 1);
  }
  KROPLXJournalList::SetJournal(nullptr);
  made.reset();
  KROBody* again = BodyOf(w);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Cells(again, 1).Size(), 3);
  EXPECT_EQ(journal.GetNbChildren(), 5);
}

}  // namespace

namespace {

// The items of the journal: (dimension of the cell, number) each.
std::vector<std::pair<int, int>> Reports(const KROPLXJournalList& journal) {
  std::vector<std::pair<int, int>> out;
  for (int k = 1; k <= journal.GetNbChildren(); ++k) {
    auto* item = dynamic_cast<KROPLXJournalItem*>(journal.GetChild(k));
    if (!item || item->GetType() != 21 || item->GetNewObjects().Size() != 1 || !item->GetInfo()) {
      ADD_FAILURE() << "item " << k;
      continue;
    }
    auto* cell = dynamic_cast<KROCell*>(item->GetNewObjects()[1]);
    out.emplace_back(cell ? cell->GetDimension() : -1, item->GetInfo()->GetNumber());
  }
  return out;
}

// B, in place and turned, through the migration engine: one solid of 6
// faces, 12 edges and 8 vertices at the moved corners; each of its 6 faces
// reported alone under its position, nothing on a closed solid's border.
TEST_F(ByType, SolidMigratesWithEachFaceReportedUnderItsPosition) {
  for (const Placement& at : {Placement(), Placement::Turned()}) {
    SCOPED_TRACE(at.m[9]);
    const int32_t b = fx::MakeB(model);
    at.Apply(b);
    KROPLXJournalList journal;
    KROPLXJournalList::SetJournal(&journal);
    KROBody* body = BodyOf(b);
    KROPLXJournalList::SetJournal(nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Cells(body, 2).Size(), 6);
    EXPECT_EQ(Cells(body, 1).Size(), 12);
    const KROListPtrKROCell vertices = Cells(body, 0);
    ASSERT_EQ(vertices.Size(), 8);
    for (int k = 1; k <= 8; ++k) {
      const KROMathPoint p = PointOf(static_cast<KROVertex*>(vertices[k]));
      double nearest = 1e9;
      for (int corner = 0; corner < 8; ++corner)
        nearest = std::min(nearest, p.DistanceTo(at.At(corner & 1 ? 10 : 0, corner & 2 ? 20 : 0, corner & 4 ? 30 : 0)));
      EXPECT_LT(nearest, kClose) << k;
    }
    const std::vector<std::pair<int, int>> reports = Reports(journal);
    ASSERT_EQ(reports.size(), 6u);
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(reports[k].first, 2);
      EXPECT_EQ(reports[k].second, k + 1);
    }
  }
}

// P's skin: its face under number 1, then its border: the vertices of its
// two loops, then their edges (the square's 4 and the hole's, a whole
// circle making one closed edge with one vertex), numbered on from 2. The face element alone: the
// same.
TEST_F(ByType, SkinAndFaceReportTheirCellsThenTheirBorder) {
  const int32_t p = fx::MakeP(model);
  std::vector<int32_t> faces;
  ASSERT_EQ(KROLegacyLinks(p, faces), 0);
  ASSERT_EQ(faces.size(), 1u);
  for (int32_t element : {p, faces.front()}) {
    KROPLXJournalList journal;
    KROPLXJournalList::SetJournal(&journal);
    KROBody* body = BodyOf(element);
    KROPLXJournalList::SetJournal(nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Cells(body, 2).Size(), 1);
    const int edges = Cells(body, 1).Size(), vertices = Cells(body, 0).Size();
    EXPECT_EQ(edges, 5);
    EXPECT_EQ(vertices, 5);
    const std::vector<std::pair<int, int>> reports = Reports(journal);
    ASSERT_EQ(reports.size(), static_cast<size_t>(1 + vertices + edges)) << element;
    EXPECT_EQ(reports[0], std::make_pair(2, 1));
    for (int k = 1; k <= vertices + edges; ++k) EXPECT_EQ(reports[k], std::make_pair(k <= vertices ? 0 : 1, k + 1));
  }
}

// Surfaces through the migration engine, in place and turned: a cylinder
// r = 5 of height 10 gives faces whose points lie 5 from its axis; a
// bicubic B-spline patch keeps its poles; each face reported under 1.
TEST_F(ByType, SurfacesKeepTheirRadiusAxisAndPoles) {
  for (const Placement& at : {Placement(), Placement::Turned()}) {
    SCOPED_TRACE(at.m[9]);
    int32_t e = 0, err = 0;
    const double def[12] = {0, 0, 0, 0, 0, 0, 10, 5, 0, 1, 0, 0};
    const double lim[4] = {0, KROPI, 0, 0};
    ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacyCylinder, def, lim, e, err), 0);
    at.Apply(e);
    KROPLXJournalList journal;
    KROPLXJournalList::SetJournal(&journal);
    KROBody* body = BodyOf(e);
    KROPLXJournalList::SetJournal(nullptr);
    ASSERT_NE(body, nullptr);
    const KROListPtrKROCell faces = Cells(body, 2);
    ASSERT_GE(faces.Size(), 1);
    const KROMathPoint o = at.At(0, 0, 0);
    const KROMathVector axis = at.Dir(0, 0, 1);
    for (int k = 1; k <= faces.Size(); ++k) {
      KROSurface* surface = static_cast<KROFace*>(faces[k])->GetSurface();
      KROSurLimits limits;
      surface->GetLimits(limits);
      for (double s : {0.0, 0.3, 1.0})
        for (double t : {0.0, 0.6, 1.0}) {
          const KROMathVector d = surface->EvalPoint(limits.GetParamAtRatio(s, t)) - o;
          const double along = d * axis;
          EXPECT_NEAR((d - axis * along).Norm(), 5, kClose);
          EXPECT_GT(along, -kClose);
          EXPECT_LT(along, 10 + kClose);
        }
    }
    const std::vector<std::pair<int, int>> reports = Reports(journal);
    ASSERT_GE(reports.size(), static_cast<size_t>(faces.Size()));
    for (int k = 0; k < faces.Size(); ++k) EXPECT_EQ(reports[k], std::make_pair(2, 1));
    made.reset();

    // A bicubic patch of 4 x 4 poles: the face's surface holds them.
    double poles[48];
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        double* p = poles + 3 * (4 * j + i);
        p[0] = i;
        p[1] = j;
        p[2] = 0.25 * (i - 1.5) * (j - 1.5);
      }
    const double knots[2] = {0, 1};
    const int32_t mults[2] = {4, 4};
    const double box[4] = {0, 1, 0, 1};
    ASSERT_EQ(KROLegacyMakeNurbsSurface(model, 3, 3, 4, 4, poles, nullptr, 2, knots, mults, 2, knots, mults, box, e,
                                        err),
              0);
    at.Apply(e);
    body = BodyOf(e);
    ASSERT_NE(body, nullptr);
    const KROListPtrKROCell patches = Cells(body, 2);
    ASSERT_EQ(patches.Size(), 1);
    auto* nurbs = dynamic_cast<KRONurbsSurface*>(static_cast<KROFace*>(patches[1])->GetSurface());
    ASSERT_NE(nurbs, nullptr);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double* p = poles + 3 * (4 * j + i);
        EXPECT_LT(nurbs->GetPole(i + 1, j + 1).DistanceTo(at.At(p[0], p[1], p[2])), kClose) << i << j;
      }
  }
}

// A wireframe (253/51) of one wire, W's three segments (the second run
// against its line), turned, through the migration engine: one body of one
// closed wire of 3 edges, 12 long, through the moved corners, its edges
// reported as its border.
TEST_F(ByType, WireframeMigratesToAWireBody) {
  const Placement at = Placement::Turned();
  const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {3, 4, 0};
  const int32_t edges[3] = {fx::MakeLineElement(model, a, b), fx::MakeLineElement(model, c, b),
                            fx::MakeLineElement(model, c, a)};
  for (int32_t e : edges) at.Apply(e);
  const int32_t counts[1] = {3}, senses[3] = {1, -1, 1};
  int32_t frame = 0, err = 0;
  ASSERT_EQ(crefr1(model, 1, counts, 3, edges, 255, senses, frame, err), 0);
  KROPLXJournalList journal;
  KROPLXJournalList::SetJournal(&journal);
  KROBody* body = BodyOf(frame);
  KROPLXJournalList::SetJournal(nullptr);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetNbDomains(), 1);
  const KROListPtrKROCell cells = Cells(body, 1);
  ASSERT_EQ(cells.Size(), 3);
  double length = 0;
  for (int k = 1; k <= cells.Size(); ++k) {
    KROVertex *s = nullptr, *f = nullptr;
    static_cast<KROEdge*>(cells[k])->GetVertices(&s, &f);
    length += PointOf(s).DistanceTo(PointOf(f));
    double nearest = 1e9;
    for (const double* corner : {a, b, c})
      nearest = std::min(nearest, PointOf(s).DistanceTo(at.At(corner[0], corner[1], corner[2])));
    EXPECT_LT(nearest, kClose);
  }
  EXPECT_NEAR(length, 12, kClose);
  const std::vector<std::pair<int, int>> reports = Reports(journal);
  // Its 3 curves (positions 1 to 3) are no edges of the older model: none
  // of their own; a closed wire has no border vertex: its 3 edges, 4 to 6.
  ASSERT_EQ(reports.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(reports[k], std::make_pair(1, k + 4));
}

// A solid whose face cannot be read raises the error the engine recorded
// (the older routine's), answers nothing and leaves the factory as it was.
TEST_F(ByType, FailedMigrationRaisesTheRecordedErrorAndLeavesTheFactory) {
  const int32_t b = fx::MakeB(model);
  int32_t face = 0;
  for (const auto& e : model->Store().elements)
    if (!e.erased && e.type == KROLegacyFace) face = e.number;
  ASSERT_NE(face, 0);
  kro_legacy::Element* f = &model->Store().elements[static_cast<size_t>(face) - 1];
  const std::vector<int32_t> kept = f->links;
  f->links.assign(kept.size(), 999999);
  const int objects = factory->GetNbObjects();
  KROHandle<KROINewDuplicate> dupl(
      static_cast<KROINewDuplicate*>(NOVRABindInterface(b, KROINewDuplicate::ClassName(), model->GetNumber())), 0);
  ASSERT_TRUE(dupl);
  for (int32_t element : {b, face}) {
    KROHandle<KROINewDuplicate> d(
        static_cast<KROINewDuplicate*>(NOVRABindInterface(element, KROINewDuplicate::ClassName(), model->GetNumber())),
        0);
    bool raised = false;
    KRO_TRY { std::unique_ptr<KROListValKROBaseUnknown_var> none(d->Duplicate(into, nullptr)); }
    KRO_CATCH(KROError, e) {
      raised = true;
      EXPECT_TRUE(e->IsAKindOf(KROInteropKrogeoError::ClassName())) << e->IsA();
      EXPECT_EQ(e->GetId(), static_cast<int>(KROInteropKrogeoMiscError));
    }
    KRO_ENDTRY
    EXPECT_TRUE(raised) << element;
    EXPECT_EQ(factory->GetNbObjects(), objects);
  }
  f->links = kept;
  // Read again, it migrates.
  EXPECT_NE(BodyOf(b), nullptr);
}

}  // namespace
