// The normal line two pocket borders share at a vertex where they continue
// each other. A box whose top is four coplanar squares meeting at its
// centre, the squares y > 0 at an offset d and the others at 0: both
// borders along the x axis lie on one plane (y = 0), and the line is one
// pline on it. A sphere's equator between its northern faces (d) and its
// southern ones (0), upright and turned, and a torus cut the same way
// along its equators and along its meridians: each border is a surface of
// its own (the normals along the cut swept along its pcurve), and the line
// holds a pline on each. At every vertex of the cut the district makes one
// two-face directional sector on the border surfaces, joined along the
// line, an iso-curve of kind 6 of each border surface. The line's truth is
// the closed form: through the vertex V along the outward normal n there,
// from V - d n to V + 2 d n (the border sweeps the offset d with a margin of
// |d| beyond either end, shortened inside a tube to half the room left
// before its centre).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KRORadialIterator.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROManThick.h"
#include "KROSharpTriPoint.h"
#include "KROhkContext.h"
#include "KROhkDistrict.h"
#include "KROhkHomotp.h"
#include "KROhkPoint.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkIsoCurve.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;

namespace {

// The sphere of radius 10 about the axis system of the case, and the torus
// (10, 2) about z.
const KROMathAxis kTurned(KROMathPoint(1, 2, 3), KROMathDirection(2, 2, 1), KROMathDirection(1, -2, 2),
                          KROMathDirection(KROMathVector(2, 2, 1) ^ KROMathVector(1, -2, 2)));

KROBody* UprightSphere(KROGeoFactory* f) { return kro_fixtures::MakeSphere(f, KROMathPoint(0, 0, 0), 10.0); }
KROBody* TurnedSphere(KROGeoFactory* f) { return kro_test::BuildSphere(f, kTurned, 10.0).body; }
KROBody* Torus(KROGeoFactory* f) { return kro_fixtures::MakeTorus(f, KROMathPoint(0, 0, 0), 10.0, 2.0); }
// The box [-5,5]^2 x [0,10] whose top is split into four squares at
// (0, 0, 10), its sides through the top edges' midpoints.
KROBody* CrossTopBox(KROGeoFactory* f) {
  return kro_test::BuildPolyhedron(
             f,
             {KROMathPoint(-5, -5, 0), KROMathPoint(5, -5, 0), KROMathPoint(5, 5, 0), KROMathPoint(-5, 5, 0),
              KROMathPoint(-5, -5, 10), KROMathPoint(5, -5, 10), KROMathPoint(5, 5, 10), KROMathPoint(-5, 5, 10),
              KROMathPoint(0, -5, 10), KROMathPoint(5, 0, 10), KROMathPoint(0, 5, 10), KROMathPoint(-5, 0, 10),
              KROMathPoint(0, 0, 10)},
             {{0, 3, 2, 1},
              {0, 1, 5, 8, 4},
              {1, 2, 6, 9, 5},
              {2, 3, 7, 10, 6},
              {3, 0, 4, 11, 7},
              {12, 9, 6, 10},
              {12, 10, 7, 11},
              {12, 11, 4, 8},
              {12, 8, 5, 9}})
      .body;
}

// A cut through the body: the faces lying on the positive side of the
// plane (origin, normal) get the offset d, the others 0.
struct Cut {
  const char* what;
  KROBody* (*make)(KROGeoFactory*);
  KROMathPoint origin;
  KROMathVector normal;
  // The vertices on the cut, with the outward normal of the body there.
  std::vector<std::pair<KROMathPoint, KROMathVector>> vertices;
  // Both borders on one surface (a plane swept along a straight cut).
  bool oneSurface;
  // The offsets tried (the border sweeps from -|d| beyond the vertex to
  // |d| beyond the offset, short of the centre of curvature inside).
  std::vector<double> offsets;
  // The radius of the faces' normal sections along the cut whose centre
  // lies inside the body, where the sweep's inner margin is shortened to
  // half the room left (none when they bend no nearer than the offsets).
  double innerRadius = std::numeric_limits<double>::infinity();
};

struct CutRun : kro_fixtures::ThickRun {
  CutRun(const Cut& cut, double d) : ThickRun(cut.make) {
    KROhkUtilAttrib::CreateInitEdgeReps(&context, body);
    // A face's side of the cut: its surface's point at the middle of its
    // parameter box.
    const int32_t visit = KROGiveUniqueAttributeKey();
    for (KROFace* face : kro_fixtures::FacesOf(body)) {
      KROSurLimits box;
      face->Get2DBoundingBox(box);
      double u0, u1, v0, v1;
      box.GetExtremities(u0, u1, v0, v1);
      const KROMathPoint c = face->GetSurface()->EvalPoint(KROSurParam(0.5 * (u0 + u1), 0.5 * (v0 + v1)));
      KROhkUtilAttrib::SetOffset(&context, face, visit, (c - cut.origin) * cut.normal > 0.0 ? d : 0.0, 0);
    }
    KROhkUtilAttrib::RemoveKeyOnCells(body, 0, visit, 2);
  }
  KROVertex* VertexAt(const KROMathPoint& p) const {
    for (KROCell* c : kro_fixtures::CellsOf(body, 0))
      if (kro_fixtures::VertexPoint(c).DistanceTo(p) < 1e-9) return static_cast<KROVertex*>(c);
    return nullptr;
  }
  std::unique_ptr<KROhkDistrict> DistrictAt(KROVertex* v) {
    radial.reset(new KRORadialIterator(v, body, KROhkInitEdgeRep::IsSmoothEdge, &context));
    int32_t number = 0;
    KRODomain* domain = radial->NextDomain(nullptr, number);
    return std::unique_ptr<KROhkDistrict>(new KROhkDistrict(&context, domain, radial.get(), number));
  }
  std::unique_ptr<KRORadialIterator> radial;
};

std::vector<Cut> Cuts() {
  const KROMathVector x(1, 0, 0);
  const KROMathVector first(kTurned.GetFirstDirection()), third(kTurned.GetThirdDirection());
  const KROMathPoint o = kTurned.GetOrigin();
  return {
      {"cross-topped box", CrossTopBox, KROMathPoint(0, 0, 10), KROMathVector(0, 1, 0),
       {{KROMathPoint(0, 0, 10), KROMathVector(0, 0, 1)}}, true, {1.0, -1.0, 0.25}},
      {"sphere equator", UprightSphere, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
       {{KROMathPoint(10, 0, 0), x}, {KROMathPoint(-10, 0, 0), x * -1.0}},
       false, {1.0, -1.0, 0.25}},
      {"turned sphere equator", TurnedSphere, o, third,
       {{o + first * 10.0, first}, {o + first * -10.0, first * -1.0}},
       false, {1.0, -1.0, 0.25}},
      {"torus equators", Torus, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
       {{KROMathPoint(12, 0, 0), x},
        {KROMathPoint(-12, 0, 0), x * -1.0},
        {KROMathPoint(8, 0, 0), x * -1.0},
        {KROMathPoint(-8, 0, 0), x}},
       false, {1.0, -1.0, 0.25}},
      {"torus meridians", Torus, KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0),
       {{KROMathPoint(12, 0, 0), x},
        {KROMathPoint(-12, 0, 0), x * -1.0},
        {KROMathPoint(8, 0, 0), x * -1.0},
        {KROMathPoint(-8, 0, 0), x}},
       false, {1.0, -1.0, 0.25}, 2.0},
  };
}

// The distance of p from the line through a along the unit u, and its
// abscissa along it.
double OffLine(const KROMathPoint& p, const KROMathPoint& a, const KROMathVector& u, double* along) {
  const KROMathVector w = p - a;
  if (along) *along = w * u;
  return (w ^ u).Norm();
}

TEST(NormalPLine, PocketBordersContinuingEachOtherShareTheNormalLine) {
  for (const Cut& cut : Cuts()) {
    for (const double d : cut.offsets) {
      const std::string what = std::string(cut.what) + " d=" + std::to_string(d);
      CutRun run(cut, d);
      const double res = run.context.GetTolerance();
      // The normal lines listed by each border surface (a border is made
      // once per pcurve: both ends of a pocket edge share it).
      std::map<KROSurface*, int> lines;
      for (const auto& vn : cut.vertices) {
        const KROMathPoint& at = vn.first;
        const KROMathVector& n = vn.second;
        KROVertex* vertex = run.VertexAt(at);
        ASSERT_NE(vertex, nullptr) << what;
        std::unique_ptr<KROhkDistrict> district = run.DistrictAt(vertex);
        // The face sectors at d and at 0, and one normal sector for both
        // pocket edges.
        ASSERT_EQ(district->GetNbSectors(), 3) << what;
        ASSERT_EQ(district->GetNbBiOffsetEdges(), 2) << what;
        EXPECT_EQ(district->HasCommonNormal(), 0) << what;
        const KROhkSector* normal = district->GetNormalSector(0);
        ASSERT_NE(normal, nullptr) << what;
        EXPECT_EQ(district->GetNormalSector(1), normal) << what;
        int positions = 0;
        for (int k = 0; k < 3; ++k) positions += district->GetSector(k) == normal ? 1 : 0;
        EXPECT_EQ(positions, 1) << what;
        ASSERT_TRUE(normal->IsDirectional()) << what;
        ASSERT_EQ(normal->GetFaceCount(), 2) << what;
        EXPECT_EQ(normal->GetOffset(), 0.0) << what;
        // Its faces: the border surfaces through the vertex, whose normal
        // there is the cut's (the normals along the cut sweep them).
        KROSurface* surfaces[2] = {normal->GetFace(0).surface, normal->GetFace(1).surface};
        EXPECT_EQ(surfaces[0] == surfaces[1], cut.oneSurface) << what;
        for (int i = 0; i < 2; ++i) {
          const KROhkSector::FaceRecord& f = normal->GetFace(i);
          EXPECT_EQ(f.face, nullptr);
          EXPECT_LT(f.surface->EvalPoint(f.params[0]).DistanceTo(at), res) << what;
          const KROMathVector m(f.surface->EvalNormal(f.params[0]));
          EXPECT_NEAR(std::fabs(m * cut.normal.Normalized()), 1.0, 1e-9) << what;
        }
        // The outer records are the two pocket edges, the middle one the
        // line: its pcurve on each face's surface (one pcurve on a single
        // surface), the vertex on its curve.
        KROEdge* pocket[2] = {district->GetBiOffsetEdge(0), district->GetBiOffsetEdge(1)};
        const KROEdge* outer[2] = {normal->GetEdge(0).edge, normal->GetEdge(2).edge};
        EXPECT_TRUE((outer[0] == pocket[0] && outer[1] == pocket[1]) ||
                    (outer[0] == pocket[1] && outer[1] == pocket[0]))
            << what;
        const KROhkSector::EdgeRecord& middle = normal->GetEdge(1);
        EXPECT_EQ(middle.edge, nullptr);
        for (int i = 0; i < 2; ++i) {
          ASSERT_NE(middle.pcurve[i], nullptr) << what;
          EXPECT_EQ(middle.pcurve[i]->GetSurface(), surfaces[i]) << what;
          EXPECT_EQ(std::abs(middle.pcOrient[i]), 1) << what;
        }
        EXPECT_EQ(middle.pcurve[0] == middle.pcurve[1], cut.oneSurface) << what;
        ASSERT_NE(middle.poec, nullptr) << what;
        KROEdgeCurve* curve = middle.poec->GetEdgeCurve();
        ASSERT_NE(curve, nullptr);
        KROCrvParam t;
        ASSERT_TRUE(middle.poec->GetParamOnCurve(curve, t));
        EXPECT_LT(curve->EvalPoint(t).DistanceTo(at), res) << what;
        // The iso-curve owning that curve: a normal line over the pcurves,
        // listed under kind 6 by each border surface's attribute.
        KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(&run.context, curve);
        ASSERT_NE(object, nullptr) << what;
        KROhkNormalPLine* line = dynamic_cast<KROhkNormalPLine*>(object);
        ASSERT_NE(line, nullptr) << what;
        EXPECT_EQ(line->IsClosed(), 1);
        KROPCurve *left = nullptr, *right = nullptr;
        line->GetPCurves(&left, &right);
        EXPECT_EQ(left, middle.pcurve[0]);
        EXPECT_EQ(right, middle.pcurve[1]);
        ++lines[surfaces[0]];
        if (surfaces[1] != surfaces[0]) ++lines[surfaces[1]];
        for (KROSurface* s : surfaces) {
          int16_t coefficient = 0;
          EXPECT_EQ(line->GetCoefOri(s, &coefficient), 1);
          EXPECT_EQ(coefficient, 1);
          KROOffSurAtt* att = KROOffSurAtt::Find(&run.context, s);
          ASSERT_NE(att, nullptr) << what;
          ASSERT_EQ(att->GetNbIsoCurves(6), lines[s]) << what;
          EXPECT_EQ(att->GetIsoCurve(6, 0.0, lines[s] - 1), line) << what;
          // Its offset 0 on the border surfaces holds the line's own curve.
          EXPECT_EQ(object->FindOffsetEdgeCurve(0.0, s), curve) << what;
        }
        EXPECT_EQ(object->GetNbOffsets(), 1) << what;
        // The closed form: on the normal line through the vertex, from
        // V - d n to V + 2 d n (the inner end short of a tube's centre),
        // each pcurve through the vertex at its
        // parameter.
        for (int i = 0; i < 2; ++i) {
          KROPCurve* pc = middle.pcurve[i];
          EXPECT_LT(surfaces[i]->EvalPoint(pc->EvalSurParam(line->GetParam(i))).DistanceTo(at), 1e-9) << what;
          KROCrvLimits limits;
          pc->GetLimits(limits);
          const double lo = limits.GetLowValue(), hi = limits.GetHighValue();
          double ends[2] = {0.0, 0.0};
          for (int k = 0; k <= 8; ++k) {
            double along = 0.0;
            const KROMathPoint q = surfaces[i]->EvalPoint(pc->EvalSurParam(lo + (hi - lo) * k / 8.0));
            EXPECT_LT(OffLine(q, at, n, &along), 1e-9) << what << " " << k;
            if (k == 0) ends[0] = along;
            if (k == 8) ends[1] = along;
          }
          if (ends[0] > ends[1]) std::swap(ends[0], ends[1]);
          const double rho = cut.innerRadius;
          EXPECT_NEAR(ends[0], d > 0.0 ? -std::min(d, 0.5 * rho) : d - std::min(-d, 0.5 * (rho + d)), 1e-9) << what;
          EXPECT_NEAR(ends[1], d > 0.0 ? 2.0 * d : -d, 1e-9) << what;
        }
        // The edge curve runs along the same line.
        KROCrvLimits limits;
        curve->GetLimits(limits);
        for (int k = 0; k <= 4; ++k)
          EXPECT_LT(OffLine(curve->EvalPoint(limits.GetLowValue() +
                                             (limits.GetHighValue() - limits.GetLowValue()) * k / 4.0),
                            at, n, nullptr),
                    res)
              << what << " " << k;
        // The pocket edges are smooth at the vertex.
        for (KROEdge* e : pocket) {
          KROVertex *start = nullptr, *end = nullptr;
          e->GetVertices(&start, &end);
          EXPECT_EQ(KROhkInitEdgeRep::Find(&run.context, e)->GetSmoothEnd(end == vertex ? 1 : 0),
                    KROhkInitEdgeRep::Smooth)
              << what;
        }
      }
    }
  }
}

// The vertex's initial points on the line: a curve/surface tri-point on
// the line (its two border surfaces at 0) and each face around the vertex.
// Run, one with a face at the offset d slides along the line to the face's
// offset image V + d n, where the line meets the offset face; one with a
// face at 0 stays at the vertex (Final). (On the sphere the face whose
// vertex parameter lies on its surface's seam stops there at once: the
// seam rescue, not built.)
struct LineCase {
  int cut;
  double d;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << "cut " << c.cut << " d " << c.d; }
class PointsAlongTheLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PointsAlongTheLine, ReachTheOffsetFaces) {
  {
    const Cut cut = Cuts()[static_cast<size_t>(GetParam().cut)];
    {
      const double d = GetParam().d;
      const std::string what = std::string(cut.what) + " d=" + std::to_string(d);
      CutRun run(cut, d);
      KROhkUtilAttrib::PropagateTouchFlagsToEdges(&run.context, run.body);
      KROManThick driver(&run.context, run.body->GetDomain(1));
      driver.MakeOffSur();
      KROhkHomotp homotopy(&driver, run.body->GetDomain(1), nullptr);
      homotopy.Init();
      const KROMathPoint at = cut.vertices[0].first;
      const KROMathPoint image = at + cut.vertices[0].second * d;
      KROhkVertexRep* rep = KROhkVertexRep::GetInitVRep(&run.context, run.VertexAt(at));
      ASSERT_NE(rep, nullptr) << what;
      rep->SetThkPoints(nullptr);
      ASSERT_NE(rep->GetDistrict(), nullptr) << what;
      const KROhkSector* normal = rep->GetDistrict()->GetNormalSector(0);
      ASSERT_NE(normal, nullptr) << what;
      KROEdgeCurve* line = normal->GetEdge(1).poec->GetEdgeCurve();
      const double res = run.context.GetTolerance();
      int onLine = 0, atD = 0;
      for (KROhkPoint* p = rep->GetFirstThkPoint(); p; p = p->GetNextFromVRep()) {
        KROCrvSurTriPoint* tri = dynamic_cast<KROCrvSurTriPoint*>(p);
        if (!tri || tri->GetEdgeCurve() != line) continue;
        ++onLine;
        ASSERT_EQ(tri->GetNbSurfaces(), 3) << what;
        EXPECT_EQ(tri->GetSurface(0), normal->GetFace(0).surface) << what;
        EXPECT_EQ(tri->GetSurface(1), normal->GetFace(1).surface) << what;
        EXPECT_EQ(tri->GetTargetOffset(0), 0.0) << what;
        // The faces at d move to the image, those at 0 stay.
        const bool moves = std::fabs(tri->GetTargetOffset(2)) > 0.0;
        if (moves) {
          ++atD;
          EXPECT_NEAR(std::fabs(tri->GetTargetOffset(2)), std::fabs(d), 1e-12) << what;
        }
        for (int i = 0; i < 3; ++i)
          EXPECT_LT(tri->GetSurface(i)->EvalPoint(tri->GetSurParam(i)).DistanceTo(at), res) << what;
        tri->Run(1);
        const KROhkPoint* son = tri->GetResult();
        ASSERT_NE(son, nullptr) << what;
        EXPECT_EQ(son->GetStatus(), moves ? KROhkPoint::Waiting : KROhkPoint::Final) << what;
        double spread = 0.0;
        EXPECT_LT(kro_fixtures::ImageOf(son, &spread).DistanceTo(moves ? image : at), res) << what;
        EXPECT_LT(spread, res) << what;
      }
      // One per face of the two face sectors.
      EXPECT_EQ(onLine, 4) << what;
      EXPECT_EQ(atD, 2) << what;
    }
  }
}

// The cross-topped box outwards and inwards; the torus cut along its
// meridians, outwards (inwards, a curve/surface point on the line needs a
// rescue that is not built yet).
INSTANTIATE_TEST_SUITE_P(Cuts, PointsAlongTheLine,
                         ::testing::Values(LineCase{0, 1.0}, LineCase{0, -1.0}, LineCase{4, 1.0}),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                           return std::string(info.param.cut == 0 ? "CrossTopBox" : "TorusMeridians") +
                                  (info.param.d > 0.0 ? "Out" : "In");
                         });

}  // namespace
