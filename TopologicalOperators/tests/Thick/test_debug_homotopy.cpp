// The debugging operator over the vertex homotopy: one vertex of a body
// run alone, what its thick points became shown in the factory (coloured
// offset surfaces, the image point, the lines along the normals), its
// diagnostic, and the clean-up that gives the factory back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROMathDirection.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSolidFixtures.h"
#include "KROPLXDebug.h"
#include "KROPoint.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KRODbgHomotopy.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"
#include "KROhkTestPoints.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::FactoryScope;

namespace {

// Distance within which two computed positions are one point.
const double kSame = 1e-7;

KROMathVector Turned(const KROMathVector& v) {
  const KROMathVector k = KROMathVector(1, 2, 3) * (1 / std::sqrt(14.0));
  const double a = KROPI / 6;
  return v * std::cos(a) + (k ^ v) * std::sin(a) + k * ((k * v) * (1 - std::cos(a)));
}
KROMathPoint Placed(const KROMathPoint& p) {
  const KROMathVector r = Turned(KROMathVector(p.GetX(), p.GetY(), p.GetZ())) + KROMathVector(7, -4, 2);
  return KROMathPoint(r.GetX(), r.GetY(), r.GetZ());
}

// Where the vertex's run took each of its initial thick points (the last
// of their results; the rep itself stays at the vertex).
std::vector<KROMathPoint> Images(const KRODbgHomotopy& debug) {
  std::vector<KROMathPoint> images;
  for (KROhkPoint* t = debug.GetVertexRep()->GetFirstThkPoint(); t; t = t->GetNextFromVRep()) {
    if (t->GetStatus() != KROhkPoint::Initial) continue;
    KROhkPoint* last = t;
    while (last->GetResult()) last = last->GetResult();
    images.push_back(kro_fixtures::ImageOf(last));
  }
  return images;
}

KROVertex* VertexAt(KROBody* body, const KROMathPoint& p) {
  for (KROCell* c : kro_fixtures::CellsOf(body, 0)) {
    KROVertex* v = static_cast<KROVertex*>(c);
    if (v->GetPoint()->GetMathPoint().DistanceTo(p) < kSame) return v;
  }
  return nullptr;
}

struct Colour {
  int r = -1, g = -1, b = -1;
  bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

Colour ColourOf(const void* object) {
  Colour c;
  if (!KROPLXDebug::GetColor(object, c.r, c.g, c.b)) return Colour{};
  return c;
}

KROMathPoint PositionOf(KROGeometry* g) {
  return static_cast<KROCartesianPoint*>(g)->GetMathPoint();
}

// Whether the plane passes through the point.
bool OnPlane(KROSurface* s, const KROMathPoint& p) {
  KROMathDirection n;
  if (!s->EvaluateNormal(0, 0, n)) return false;
  const KROMathPoint o = s->EvalPoint(0, 0);
  const double d = (p.GetX() - o.GetX()) * n.GetX() + (p.GetY() - o.GetY()) * n.GetY() + (p.GetZ() - o.GetZ()) * n.GetZ();
  return std::fabs(d) < kSame;
}

// The box (0,0,0)-(10,20,30) by +2 at its corner (10,20,30): the rep
// (at the corner) has one initial thick point, which ends at (12,22,32), the diagnostic 0 (1 before any run); the three
// offset planes met are shown, coloured by their index in the point, each
// through the image; the image is a green point; each plane gives a green
// line of length 2 along its normal from the image back to the corner's
// face; no point stopped, so no iso-curve. CleanAll leaves the factory
// with its former objects, the colours forgotten, and a second CleanAll
// finds nothing.
TEST(DebugHomotopy, BoxCorner) {
  FactoryScope f;
  KROBody* box = kro_fixtures::Box(f);
  const int before = f.Get()->GetNbObjects();
  KRODbgHomotopy debug(f, box, 2.0, 0);
  EXPECT_EQ(debug.GetHomotopyDiagnostic(), 1);
  EXPECT_EQ(debug.GetVertexRep(), nullptr);
  KROVertex* corner = VertexAt(box, KROMathPoint(10, 20, 30));
  ASSERT_NE(corner, nullptr);
  CapturedStreams quiet;
  debug.RunOnVertex(corner);
  quiet.End();
  EXPECT_EQ(quiet.out, "");
  ASSERT_NE(debug.GetVertexRep(), nullptr);
  EXPECT_LT(debug.GetVertexRep()->GetBarycenter(true).DistanceTo(KROMathPoint(10, 20, 30)), kSame);
  ASSERT_EQ(Images(debug).size(), 1u);
  EXPECT_LT(Images(debug)[0].DistanceTo(KROMathPoint(12, 22, 32)), kSame);
  EXPECT_EQ(debug.GetHomotopyDiagnostic(), 0);

  const KROMathPoint image(12, 22, 32);
  const std::vector<KROSurface*>& shown = debug.GetShownSurfaces();
  ASSERT_EQ(shown.size(), 3u);
  const Colour expected[3] = {{0, 15, 15}, {15, 5, 15}, {15, 15, 0}};
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(ColourOf(shown[i]), expected[i]) << i;
    EXPECT_TRUE(OnPlane(shown[i], image)) << i;
  }
  int green = 0;
  for (KROGeometry* p : debug.GetVisualPoints()) {
    if (!(ColourOf(p) == Colour{0, 15, 0})) continue;
    ++green;
    EXPECT_LT(PositionOf(p).DistanceTo(image), kSame);
  }
  EXPECT_GE(green, 1);
  ASSERT_EQ(debug.GetVisualLines().size(), 3u);
  std::vector<KROMathPoint> feet;
  for (KROGeometry* g : debug.GetVisualLines()) {
    KROLine* line = static_cast<KROLine*>(g);
    EXPECT_EQ(ColourOf(line), (Colour{0, 15, 0}));
    KROCrvLimits limits;
    line->GetLimits(limits);
    const KROMathPoint a = line->EvalPoint(limits.GetLow()), b = line->EvalPoint(limits.GetHigh());
    EXPECT_NEAR(a.DistanceTo(b), 2.0, kSame);
    EXPECT_TRUE(a.DistanceTo(image) < kSame || b.DistanceTo(image) < kSame);
    feet.push_back(a.DistanceTo(image) < kSame ? b : a);
  }
  // The feet lie on the box's three faces through the corner, one each.
  int onX = 0, onY = 0, onZ = 0;
  for (const KROMathPoint& p : feet) {
    onX += std::fabs(p.GetX() - 10) < kSame ? 1 : 0;
    onY += std::fabs(p.GetY() - 20) < kSame ? 1 : 0;
    onZ += std::fabs(p.GetZ() - 30) < kSame ? 1 : 0;
  }
  EXPECT_EQ(onX, 1);
  EXPECT_EQ(onY, 1);
  EXPECT_EQ(onZ, 1);
  EXPECT_TRUE(debug.GetVisualIsoCurves().empty());

  const std::vector<KROGeometry*> made = debug.GetVisualPoints();
  debug.CleanAll();
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  for (KROGeometry* g : made) EXPECT_FALSE(f.Get()->IsValidObject(g));
  EXPECT_EQ(debug.GetContext(), nullptr);
  EXPECT_EQ(debug.GetHomotopyDiagnostic(), 1);
  debug.CleanAll();
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

// Other bodies and values: a face given 0 is never shown (the top of the
// box kept, its corner goes to (12,22,30) on two planes); the box turned
// and moved takes its corner to the image of (12,22,32); the cylinder
// (r = 5, 0 <= z <= 10) by +1 takes a vertex of its top rim to the radius
// 6 at z = 11; a vertex of another body changes nothing. Every run leaves
// the factory as it found it after CleanAll.
TEST(DebugHomotopy, ValuesAndBodies) {
  {
    FactoryScope f;
    KROBody* box = kro_fixtures::Box(f);
    const int before = f.Get()->GetNbObjects();
    KRODbgHomotopy debug(f, box, 2.0, 0);
    KROFace* top = kro_fixtures::FaceInPlane(box, 2, 30);
    const double zero = 0.0;
    debug.SetOffsetFaces(&top, &zero, 1);
    debug.RunOnVertex(VertexAt(box, KROMathPoint(10, 20, 30)));
    ASSERT_NE(debug.GetVertexRep(), nullptr);
    ASSERT_EQ(Images(debug).size(), 1u);
    EXPECT_LT(Images(debug)[0].DistanceTo(KROMathPoint(12, 22, 30)), kSame);
    EXPECT_EQ(debug.GetHomotopyDiagnostic(), 0);
    EXPECT_EQ(debug.GetShownSurfaces().size(), 2u);
    for (KROSurface* s : debug.GetShownSurfaces()) EXPECT_NE(s, top->GetSurface());
    debug.CleanAll();
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
  }
  {
    FactoryScope f;
    KROBody* cylinder = kro_fixtures::Cylinder(f);
    const int before = f.Get()->GetNbObjects();
    KRODbgHomotopy debug(f, cylinder, 1.0, 1);
    KROVertex* rim = nullptr;
    for (KROCell* c : kro_fixtures::CellsOf(cylinder, 0))
      if (static_cast<KROVertex*>(c)->GetPoint()->GetMathPoint().GetZ() > 5) rim = static_cast<KROVertex*>(c);
    ASSERT_NE(rim, nullptr);
    const KROMathPoint p = rim->GetPoint()->GetMathPoint();
    CapturedStreams quiet;
    debug.RunOnVertex(rim);
    quiet.End();
    ASSERT_NE(debug.GetVertexRep(), nullptr);
    ASSERT_EQ(Images(debug).size(), 1u);
    const KROMathPoint q = Images(debug)[0];
    EXPECT_NEAR(std::hypot(q.GetX(), q.GetY()), 6.0, kSame);
    EXPECT_NEAR(q.GetZ(), 11.0, kSame);
    EXPECT_NEAR(std::atan2(q.GetY(), q.GetX()), std::atan2(p.GetY(), p.GetX()), kSame);
    EXPECT_EQ(debug.GetHomotopyDiagnostic(), 0);
    debug.CleanAll();
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
  }
  {
    // The box turned 30° about (1,2,3)/√14 and moved by (7,-4,2): its
    // corner's image is the image of (12,22,32).
    FactoryScope f;
    const KROMathPoint low = Placed(KROMathPoint(0, 0, 0));
    KROBody* box = kro_test::BuildCuboid(f, low, Placed(KROMathPoint(10, 0, 0)), Placed(KROMathPoint(0, 20, 0)),
                                         Placed(KROMathPoint(0, 0, 30)))
                       .body;
    const int before = f.Get()->GetNbObjects();
    KRODbgHomotopy debug(f, box, 2.0, 0);
    CapturedStreams quiet;
    debug.RunOnVertex(VertexAt(box, Placed(KROMathPoint(10, 20, 30))));
    quiet.End();
    ASSERT_NE(debug.GetVertexRep(), nullptr);
    ASSERT_EQ(Images(debug).size(), 1u);
    EXPECT_LT(Images(debug)[0].DistanceTo(Placed(KROMathPoint(12, 22, 32))), kSame);
    EXPECT_EQ(debug.GetHomotopyDiagnostic(), 0);
    EXPECT_EQ(debug.GetShownSurfaces().size(), 3u);
    debug.CleanAll();
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
  }
  {
    FactoryScope f;
    KROBody* box = kro_fixtures::Box(f);
    KROBody* other = kro_fixtures::Cylinder(f);
    KRODbgHomotopy debug(f, box, 2.0, 0);
    const int before = f.Get()->GetNbObjects();
    debug.RunOnVertex(kro_fixtures::CellsOf(other, 0).empty() ? nullptr
                                                               : static_cast<KROVertex*>(kro_fixtures::CellsOf(other, 0)[0]));
    EXPECT_EQ(debug.GetVertexRep(), nullptr);
    EXPECT_EQ(debug.GetHomotopyDiagnostic(), 1);
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
    EXPECT_TRUE(debug.GetVisualPoints().empty());
  }
}

// The traces of the unit's debug row: construction, the offsets given and
// the single-vertex run.
TEST(DebugHomotopy, Traces) {
  FactoryScope f;
  KROBody* box = kro_fixtures::Box(f);
  KROhkDbgPilot* pilot = KROhkDbgPilot::Get();
  const int16_t former = pilot->GetDbg(56);
  pilot->SetDbg(56, 1);
  CapturedStreams streams;
  {
    KRODbgHomotopy debug(f, box, 2.0, 0);
    KROFace* top = kro_fixtures::FaceInPlane(box, 2, 30);
    const double one = 1.0;
    debug.SetOffsetFaces(&top, &one, 1);
    debug.RunOnVertex(VertexAt(box, KROMathPoint(0, 0, 0)));
    debug.CleanAll();
  }
  streams.End();
  pilot->SetDbg(56, former);
  const std::string expected = "  ==> KRODbgHomotopy::KRODbgHomotopy\n  <== KRODbgHomotopy::KRODbgHomotopy\n"
                               " ==> KRODbgHomotopy::SetOffsetFaces\n  Face " +
                               std::to_string(kro_fixtures::FaceInPlane(box, 2, 30)->GetPersistentTag()) +
                               " : Offset = 1\n   ==> KRODbgHomotopy::RunOnVertex\n        ManThick Cree\n"
                               "   <== KRODbgHomotopy::RunOnVertex\n";
  EXPECT_EQ(streams.out.substr(0, expected.size()), expected) << streams.out;
}

}  // namespace
