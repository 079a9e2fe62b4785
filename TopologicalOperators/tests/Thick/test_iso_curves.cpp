// Iso-curves of a thickness run: borders, lines of constant u or v and
// normal lines, their edge curves, closures and stop points, the initial
// data they give the edge generation, and their record on the surface's
// offset-surface attribute.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCrvParam.h"
#include "KROCylinder.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkIsoCurve.h"
#include "KROhkTestPoints.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;
using kro_fixtures::StillPoint;

namespace {

// A run on the box [0,10]x[0,20]x[0,30], with a cylinder r = 5 about z and
// a torus (10, 2) about z that carry offset-surface attributes of the run.
struct IsoRun {
  FactoryScope f;
  KROhkDbgPilot debug{1, 0};
  KROBody* body;
  KROhkContext context;
  KROSurface* cylinder;
  KROSurface* torus;
  IsoRun()
      : body(kro_fixtures::MakeBox(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30))),
        context(body, 1, &debug),
        cylinder(f.Get()->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * KROPI)),
        torus(f.Get()->CreateTorus(KROMathAxis(), 10.0, 0.0, 2.0 * KROPI, 2.0, 0.0, 2.0 * KROPI)) {
    new KROOffSurAtt(&context, cylinder);
    new KROOffSurAtt(&context, torus);
  }
  KROFace* FaceAt(int axis, double value) { return kro_fixtures::FaceInPlane(body, axis, value); }
  KROVertex* VertexAt(const KROMathPoint& p) {
    for (KROCell* c : kro_fixtures::CellsOf(body, 0)) {
      KROVertex* v = static_cast<KROVertex*>(c);
      if (v->GetPoint()->GetMathPoint().DistanceTo(p) < 1e-9) return v;
    }
    return nullptr;
  }
  // A thick point of three surfaces stopped on the curve's side, son of an
  // initial point of the vertex's rep.
  KROhkPoint* StoppedAt(const KROMathPoint& p, KROhkIsoCurve* curve, int side) {
    KROhkVertexRep* rep = new KROhkVertexRep(&context, VertexAt(p), 0);
    StillPoint* root = new StillPoint(&context, 3, nullptr, rep);
    root->SetStatus(KROhkPoint::Initial);
    StillPoint* son = new StillPoint(&context, 3, root);
    son->SetStatus(KROhkPoint::Stop);
    root->SetResult(son);
    if (curve) curve->AddStopPoint(son, side);
    return son;
  }
};

// The largest distance between the curves of a merged edge curve over a few
// parameters of the reference.
double MergedGap(const KROEdgeCurve* curve) {
  const KROCurve* reference = curve->GetCurve(1);
  KROCrvLimits limits;
  reference->GetLimits(limits);
  double worst = 0.0;
  for (int i = 0; i <= 4; ++i) {
    const KROCrvParam t(limits.GetLowValue() + (limits.GetHighValue() - limits.GetLowValue()) * i / 4.0, reference);
    for (int k = 2; k <= curve->GetNbCurves(); ++k) {
      KROCrvParam s;
      curve->TransferParam(reference, t, curve->GetCurve(k), s, 1);
      worst = std::fmax(worst, reference->EvalPoint(t).DistanceTo(curve->GetCurve(k)->EvalPoint(s)));
    }
  }
  return worst;
}

// Borders: the curve is closed when the surface is closed along the border
// (the seam of the torus, a circle of the cylinder), open along the
// cylinder's seam line; the first surface is on the left of its high u and
// low v borders, on the right otherwise, and stays the original surface.
struct BorderCase {
  bool torus;
  int borders[2];
  int16_t closed;
  int originalIndex;
};
class BorderCurves : public ::testing::TestWithParam<BorderCase> {};

TEST_P(BorderCurves, ClosureSidesAndEdgeCurve) {
  const BorderCase c = GetParam();
  IsoRun run;
  KROSurface* s = c.torus ? run.torus : run.cylinder;
  KROSurface* surfaces[2] = {s, s};
  KROhkBorder* border = new KROhkBorder(&run.context, surfaces, c.borders);
  EXPECT_EQ(border->IsClosed(), c.closed);
  EXPECT_EQ(border->GetType(), 2);
  int index = -1;
  EXPECT_EQ(border->GetOriginalSurface(&index), s);
  EXPECT_EQ(index, c.originalIndex);
  KROPCurve* pcurves[2] = {nullptr, nullptr};
  border->GetPCurves(&pcurves[0], &pcurves[1]);
  ASSERT_NE(pcurves[0], nullptr);
  ASSERT_NE(pcurves[1], nullptr);
  // The original surface's border is the pcurve on its side.
  double value = 0.0;
  KROSurLimits m;
  s->GetMaxLimits(m);
  const int type = pcurves[c.originalIndex]->GetIsoType(&value);
  EXPECT_EQ(type, c.borders[0] <= 2 ? 1 : 2);
  const double expected[4] = {m.GetUMin(), m.GetUMax(), m.GetVMin(), m.GetVMax()};
  EXPECT_NEAR(value, expected[c.borders[0] - 1], 1e-12);
  // One edge curve through both pcurves, found from the curve, owned.
  KROEdgeCurve* curve = border->GetEdgeCurve();
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(KROhkInitEdgCrv::Find(&run.context, curve), border);
  EXPECT_EQ(KROhkIsoCurve::Cast(border), border);
  EXPECT_EQ(curve->GetOrientation(pcurves[0]), 1);
  EXPECT_EQ(curve->GetOrientation(pcurves[1]), 1);
  EXPECT_LT(MergedGap(curve), run.f.Get()->GetResolution());
  int16_t coefficient = 0;
  EXPECT_EQ(border->GetCoefOri(s, &coefficient), 1);
  EXPECT_EQ(coefficient, 1);
  EXPECT_EQ(border->GetCoefOri(c.torus ? run.cylinder : run.torus, &coefficient), 0);
  EXPECT_EQ(border->DeletesEdgeCurve(), 1);
  delete border;
  EXPECT_EQ(run.context.IsValidObject(curve), 0);
}
INSTANTIATE_TEST_SUITE_P(
    Borders, BorderCurves,
    ::testing::Values(BorderCase{true, {1, 2}, 1, 1}, BorderCase{true, {2, 1}, 1, 0},
                      BorderCase{false, {1, 2}, 0, 1}, BorderCase{false, {3, 3}, 1, 0},
                      BorderCase{false, {4, 4}, 1, 1}));

// A border needs the attribute of its first surface; border numbers are 1
// to 4.
TEST(IsoCurve, BadBordersAndLinesAreInternalErrors) {
  IsoRun run;
  CapturedStreams quiet;
  KROSurface* plane = run.FaceAt(2, 30.0)->GetSurface();
  KROSurface* noAttribute[2] = {plane, plane};
  const int borders[2] = {1, 2};
  const int badBorders[2] = {1, 5};
  KROSurface* cylinders[2] = {run.cylinder, run.cylinder};
  KROPCurve* pcurves[2] = {nullptr, nullptr};
  const double params[2] = {0.0, 0.0};
  for (const auto& e :
       {CatchError([&] { new KROhkBorder(&run.context, noAttribute, borders); }),
        CatchError([&] { new KROhkBorder(&run.context, cylinders, badBorders); }),
        CatchError([&] { new KROhkMonoIsoCrv(&run.context, nullptr, 0, 1.0); }),
        CatchError([&] { new KROhkNormalPLine(&run.context, pcurves, 1, params, 3); })}) {
    EXPECT_EQ(e.key, "TopOpIntShell");
    EXPECT_EQ(e.number, 13);
  }
  quiet.End();
}

// Lines of constant u and v of the cylinder (u is the arc length along
// the circle): the u line (a generatrix) is open, the v line (a circle,
// across the seam) closed; the edge curve is the pcurve, at the value.
TEST(IsoCurve, MonoIsoLinesOfTheCylinder) {
  IsoRun run;
  KROhkMonoIsoCrv* generatrix = new KROhkMonoIsoCrv(&run.context, run.cylinder, 0, 2.5 * KROPI);
  KROhkMonoIsoCrv* circle = new KROhkMonoIsoCrv(&run.context, run.cylinder, 1, 3.0);
  EXPECT_EQ(generatrix->GetDirection(), 1);
  EXPECT_EQ(circle->GetDirection(), 2);
  EXPECT_EQ(generatrix->IsClosed(), 0);
  EXPECT_EQ(circle->IsClosed(), 1);
  for (KROhkMonoIsoCrv* line : {generatrix, circle}) {
    KROPCurve* left = nullptr;
    KROPCurve* right = nullptr;
    line->GetPCurves(&left, &right);
    EXPECT_EQ(left, right);
    KROEdgeCurve* curve = line->GetEdgeCurve();
    ASSERT_NE(curve, nullptr);
    KROCrvLimits limits;
    curve->GetLimits(limits);
    for (int i = 0; i <= 4; ++i) {
      const KROMathPoint p =
          curve->EvalPoint(limits.GetLowValue() + (limits.GetHighValue() - limits.GetLowValue()) * i / 4.0);
      EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, 1e-9);
      if (line == generatrix) {
        EXPECT_NEAR(p.GetX(), 0.0, 1e-9);
        EXPECT_NEAR(p.GetY(), 5.0, 1e-9);
      } else {
        EXPECT_NEAR(p.GetZ(), 3.0, 1e-9);
      }
    }
    int index = -1;
    EXPECT_EQ(line->GetOriginalSurface(&index), run.cylinder);
    EXPECT_EQ(index, 0);
  }
}

// A normal line of one pcurve uses it on both sides with orientation 1; of
// two pcurves running opposite ways, the second is turned over. It has no
// original surface; its initial data only swap the pcurves to the couple's
// order.
TEST(IsoCurve, NormalLines) {
  IsoRun run;
  KROFace* top = run.FaceAt(2, 30.0);
  KROFace* side = run.FaceAt(1, 20.0);
  KROEdge* shared = nullptr;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    if (e->IsOnBorder(top) && e->IsOnBorder(side)) shared = e;
  }
  ASSERT_NE(shared, nullptr);
  KROPCurve* onTop = shared->GetGeometryOnFace(top);
  KROPCurve* onSide = shared->GetGeometryOnFace(side);
  ASSERT_NE(onTop, nullptr);
  ASSERT_NE(onSide, nullptr);
  KROCrvLimits lt, ls;
  onTop->GetLimits(lt);
  onSide->GetLimits(ls);
  const double mid[2] = {0.5 * (lt.GetLowValue() + lt.GetHighValue()), 0.5 * (ls.GetLowValue() + ls.GetHighValue())};
  KROPCurve* both[2] = {onTop, onSide};

  KROhkNormalPLine* one = new KROhkNormalPLine(&run.context, both, 1, mid, 3);
  EXPECT_EQ(one->GetType(), 3);
  EXPECT_EQ(one->IsClosed(), 1);
  KROPCurve* l = nullptr;
  KROPCurve* r = nullptr;
  one->GetPCurves(&l, &r);
  EXPECT_EQ(l, onTop);
  EXPECT_EQ(r, onTop);
  EXPECT_EQ(one->GetParam(1), mid[0]);
  EXPECT_EQ(one->GetEdgeCurve()->GetOrientation(onTop), 1);

  KROhkNormalPLine* two = new KROhkNormalPLine(&run.context, both, 2, mid, 3);
  const KROMathVector d0 = onTop->EvalFirstDeriv(KROCrvParam(mid[0], onTop));
  const KROMathVector d1 = onSide->EvalFirstDeriv(KROCrvParam(mid[1], onSide));
  EXPECT_EQ(two->GetEdgeCurve()->GetOrientation(onSide), d0 * d1 > 0.0 ? 1 : -1);
  EXPECT_EQ(two->GetCoefOri(top->GetSurface(), nullptr), 1);
  EXPECT_EQ(two->GetCoefOri(side->GetSurface(), nullptr), 1);
  EXPECT_EQ(two->GetCoefOri(run.cylinder, nullptr), 0);

  KROSurface* reversed[2] = {side->GetSurface(), top->GetSurface()};
  KROhkIsoCurve::InitData data;
  two->FindInitData(nullptr, reversed, data);
  EXPECT_EQ(data.pcurves[0], onSide);
  EXPECT_EQ(data.pcurves[1], onTop);
  EXPECT_EQ(data.faceSides[0], 2);
  EXPECT_EQ(data.volumeSides[1], 2);
  EXPECT_EQ(data.edges[0], nullptr);

  CapturedStreams quiet;
  const auto e = CatchError([&] { two->GetOriginalSurface(nullptr); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpIntShell");
}

// Only points of two or three surfaces are kept, on side 0 or 1.
TEST(IsoCurve, StopPointsOfTwoOrThreeSurfaces) {
  IsoRun run;
  KROhkMonoIsoCrv* line = new KROhkMonoIsoCrv(&run.context, run.cylinder, 0, 1.0);
  std::vector<KROhkPoint*> points;
  for (int n = 1; n <= 4; ++n) points.push_back(new StillPoint(&run.context, n));
  for (KROhkPoint* p : points) line->AddStopPoint(p, 0);
  line->AddStopPoint(points[1], 1);
  line->AddStopPoint(points[2], 2);
  EXPECT_EQ(line->GetNbStopPoints(0), 2);
  EXPECT_EQ(line->GetNbStopPoints(1), 1);
  int16_t left = -1, right = -1;
  const int16_t expected[4][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    line->IsStopPoint(points[static_cast<size_t>(i)], &left, &right);
    EXPECT_EQ(left, expected[i][0]) << i;
    EXPECT_EQ(right, expected[i][1]) << i;
  }
}

// A line on the box's top plane stopped on its left side at the corners
// (10,20,30) and (0,20,30): the left side's face is the top face, its input
// edge the one edge both corners share, its volume side that of a solid;
// the right side, where nothing stopped, takes the left side's volume side
// and edge. With one corner counted the two edges of the top face there
// leave the edge unknown. An end without initial ancestor is refused.
TEST(IsoCurve, InitialDataAtTheStoppedEnds) {
  IsoRun run;
  KROFace* top = run.FaceAt(2, 30.0);
  KROSurface* plane = top->GetSurface();
  KROhkMonoIsoCrv* line = new KROhkMonoIsoCrv(&run.context, plane, 1, 0.0);
  KROhkPoint* ends[2] = {run.StoppedAt(KROMathPoint(10, 20, 30), line, 0),
                         run.StoppedAt(KROMathPoint(0, 20, 30), line, 0)};
  KROSurface* couple[2] = {plane, nullptr};
  KROhkIsoCurve::InitData data;
  line->FindInitData(ends, couple, data);
  KROEdge* expected = nullptr;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) {
    KROEdge* e = static_cast<KROEdge*>(c);
    KROMathBox b;
    e->GetBoundingBox(b);
    if (b.GetMin(1) > 19.5 && b.GetMin(2) > 29.5) expected = e;
  }
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(data.faceSides[0], 1);
  EXPECT_EQ(data.faceSides[1], -1);
  EXPECT_EQ(data.edges[0], expected);
  EXPECT_EQ(data.edges[1], expected);
  EXPECT_TRUE(data.volumeSides[0] == 1 || data.volumeSides[0] == -1) << data.volumeSides[0];
  EXPECT_EQ(data.volumeSides[1], data.volumeSides[0]);
  KROPCurve* pcurve = nullptr;
  line->GetPCurves(&pcurve, nullptr);
  EXPECT_EQ(data.pcurves[0], pcurve);
  EXPECT_EQ(data.pcurves[1], pcurve);

  KROhkPoint* lone[2] = {run.StoppedAt(KROMathPoint(10, 0, 30), line, 0),
                         run.StoppedAt(KROMathPoint(0, 0, 30), nullptr, 0)};
  line->FindInitData(lone, couple, data);
  EXPECT_EQ(data.edges[0], nullptr);
  EXPECT_EQ(data.edges[1], nullptr);

  StillPoint* orphan = new StillPoint(&run.context, 3);
  KROhkPoint* bad[2] = {orphan, ends[1]};
  CapturedStreams quiet;
  const auto e = CatchError([&] { line->FindInitData(bad, couple, data); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpIntShell");
}

// The edge curve stays in the factory once it is the final curve of an
// edge-curve rep.
TEST(IsoCurve, FinalCurveIsKept) {
  IsoRun run;
  KROhkMonoIsoCrv* line = new KROhkMonoIsoCrv(&run.context, run.cylinder, 1, 2.0);
  KROEdgeCurve* curve = line->GetEdgeCurve();
  new KROhkEdgCrvRep(&run.context, curve, line);
  EXPECT_EQ(line->DeletesEdgeCurve(), 0);
  delete line;
  EXPECT_EQ(run.context.IsValidObject(curve), 1);
}

// The attribute lists borders by side, lines by value within the run's
// tolerance, normal lines by index; a reset forgets borders and lines.
TEST(IsoCurve, RecordedOnTheAttribute) {
  IsoRun run;
  KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, run.cylinder);
  ASSERT_NE(att, nullptr);
  const double tol = run.context.GetTolerance();
  KROSurface* s[2] = {run.cylinder, run.cylinder};
  const int b[2] = {1, 2};
  KROhkBorder* border = new KROhkBorder(&run.context, s, b);
  KROhkMonoIsoCrv* u = new KROhkMonoIsoCrv(&run.context, run.cylinder, 0, 1.0);
  KROhkMonoIsoCrv* v = new KROhkMonoIsoCrv(&run.context, run.cylinder, 1, 4.0);
  att->AddIsoCurve(border, 0, 0.0);
  att->AddIsoCurve(border, 1, 0.0);
  att->AddIsoCurve(u, 4, 1.0);
  att->AddIsoCurve(v, 5, 4.0);
  att->AddIsoCurve(v, 6, 0.0);
  att->AddIsoCurve(u, 7, 0.0);
  EXPECT_EQ(att->GetIsoCurve(0, 0.0, 0), border);
  EXPECT_EQ(att->GetIsoCurve(1, 0.0, 0), border);
  EXPECT_EQ(att->GetIsoCurve(2, 0.0, 0), nullptr);
  EXPECT_EQ(att->GetIsoCurve(4, 1.0 + 0.5 * tol, 0), u);
  EXPECT_EQ(att->GetIsoCurve(4, 1.0 + 2.0 * tol, 0), nullptr);
  EXPECT_EQ(att->GetIsoCurve(5, 4.0 - 0.5 * tol, 0), v);
  EXPECT_EQ(att->GetIsoCurve(4, 4.0, 0), nullptr);
  EXPECT_EQ(att->GetIsoCurve(6, 0.0, 0), v);
  EXPECT_EQ(att->GetIsoCurve(6, 0.0, 1), nullptr);
  EXPECT_EQ(att->GetIsoCurve(7, 0.0, 0), nullptr);
  att->ResetIsoCurves(4);
  EXPECT_EQ(att->GetIsoCurve(4, 1.0, 0), nullptr);
  EXPECT_EQ(att->GetIsoCurve(5, 4.0, 0), v);
  att->ResetIsoCurves(-1);
  EXPECT_EQ(att->GetIsoCurve(0, 0.0, 0), nullptr);
  EXPECT_EQ(att->GetIsoCurve(5, 4.0, 0), nullptr);
  EXPECT_EQ(att->GetIsoCurve(6, 0.0, 0), v);
}

}  // namespace
