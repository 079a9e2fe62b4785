// Rows of the untwisting of blend ribbons: zipped edge chains keep the
// extent of the first chain and run on one geometry; the touching circle of
// two planes sits on their bisector; a cylinder's rim ribbon starts an
// untwist from the rim circle itself.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROLine.h"
#include "KROMassProperties1D.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPoint.h"
#include "KROSolidFixtures.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRibUnTwistVFill.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROZipEdges.h"
#include "KROPrimitiveFixtures.h"
#include "KROMacroPoint.h"
#include "FilCstTools.h"
#include "KROBlendRib.h"
#include "KROCrvParam.h"
#include "KROShell.h"
#include "KROTopRibNuplet.h"

namespace kro_invariants {
namespace {

constexpr double kRes = 1e-3;  // the factory's resolution
constexpr double kOn = kRes / 10;  // positions on the chains' geometry

// A chain of edges from `start` through the parameters, on a line (t the
// abscissa along the frame's first direction) or on the circle of radius R
// about the frame's third direction (t the angle); `reversed` edges run
// against the chain.
void Chain(KROGeoFactory* f, KROBody* body, const KROMathAxis& frame, bool arc, double R, const std::vector<double>& t,
           bool reversed, KROVertex* start, KROListPtrKROEdge& chain) {
  KROWire* wire = body->CreateWire();
  body->AddDomain(wire);
  KROVertex* previous = start;
  for (size_t i = 1; i < t.size(); ++i) {
    KROVertex* next = kro_test::NewVertex(f, body);
    KROCurve* curve = nullptr;
    if (arc)
      curve = f->CreateCircle(frame, R, t[i - 1], t[i]);
    else
      curve = f->CreateLine(frame.GetOrigin() + frame.GetFirstDirection() * t[i - 1],
                            frame.GetOrigin() + frame.GetFirstDirection() * t[i]);
    const kro_test::EdgeGeometry g = kro_test::MakeEdgeGeometry(f, {curve});
    KROEdge* e = body->CreateEdge();
    if (!reversed) {
      kro_test::BindEdge(e, g, previous, next);
    } else {
      e->SetCurve(g.curve, -1);
      static_cast<KROMacroPoint*>(previous->GetPoint())->AddPoint(g.start);
      static_cast<KROMacroPoint*>(next->GetPoint())->AddPoint(g.end);
      e->AddBoundingCell(next, 1, nullptr, g.end);
      e->AddBoundingCell(previous, -1, nullptr, g.start);
    }
    wire->AddCell(e, static_cast<int16_t>(reversed ? -1 : 1));
    chain.Append(e);
    previous = next;
  }
}

// Random increasing breakpoints from 0 to `length`, at least `gap` apart.
std::vector<double> Breaks(Random& rnd, double length, double gap) {
  std::vector<double> t = {0.0, length};
  const int cuts = rnd.Pick(4);
  for (int k = 0; k < cuts; ++k) {
    const double x = rnd.Uniform(gap, length - gap);
    bool apart = true;
    for (double y : t) apart = apart && std::fabs(x - y) > gap;
    if (apart) t.push_back(x);
  }
  std::sort(t.begin(), t.end());
  return t;
}

// Two chains from one vertex along one line or arc, zipped: the result
// spans chain A's extent (its lengths add up to A's), each result edge's
// ends and middle lie on the geometry, B's wire runs on the result's
// first edges over the common extent, and the body checks.
void CheckZipEdges(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const bool arc = rnd.Coin();
  const double R = rnd.Uniform(2, 20);
  const double unit = arc ? 1.0 / R : 1.0;  // parameter per length
  const double lengthA = rnd.Uniform(2, 30), lengthB = rnd.Coin(0.3) ? lengthA : rnd.Uniform(2, 30);
  const double cap = arc ? 2 * KROPI * R * 0.95 : 1e9;
  const double la = std::min(lengthA, cap), lb = std::min(lengthB, cap);
  std::vector<double> ta = Breaks(rnd, la, 0.2), tb = Breaks(rnd, lb, 0.2);
  for (double& x : ta) x *= unit;
  for (double& x : tb) x *= unit;
  const bool reversedA = rnd.Coin(), reversedB = rnd.Coin();
  std::string a, b;
  for (double x : ta) a += Code(x) + " ";
  for (double x : tb) b += Code(x) + " ";
  c.Describe(std::string(arc ? "arc of radius " + Code(R) : "line") + " in " + Code(frame) + ", A at " + a +
             (reversedA ? "(reversed)" : "") + ", B at " + b + (reversedB ? "(reversed)" : ""));
  kro_fixtures::FactoryScope f;
  KROBody* body = f.Get()->CreateBody();
  KROVertex* start = kro_test::NewVertex(f, body);
  KROListPtrKROEdge chainA, chainB;
  Chain(f, body, frame, arc, R, ta, reversedA, start, chainA);
  Chain(f, body, frame, arc, R, tb, reversedB, start, chainB);
  KROWire* wireB = static_cast<KROWire*>(body->GetDomain(2));
  std::vector<KROEdge*> result;
  try {
    KROZipEdges zip(chainA, body, chainB, body, f, nullptr);
    zip.SetInit(start);
    while (zip.NextEdge()) result.push_back(zip.GetEdge());
  } catch (const KROErrorThrow& e) {
    c.Fail(std::string("the zipping raised ") + e.Get()->GetMessageText());
    return;
  }
  auto onGeometry = [&](const KROMathPoint& p) {
    const KROMathVector d = p - frame.GetOrigin();
    if (!arc) return (d - frame.GetFirstDirection() * (d * frame.GetFirstDirection())).Norm();
    const double z = d * frame.GetThirdDirection();
    const KROMathVector planar = d - frame.GetThirdDirection() * z;
    return std::hypot(planar.Norm() - R, z);
  };
  double total = 0.0;
  int merged = 0;
  const double common = std::min(la, lb);
  for (KROEdge* e : result) {
    KROCrvParam t0, t1;
    e->GetVerticesParamsOnEdgeCurve(&t0, &t1);
    const double length = std::fabs(KROMassProperties1D(e->GetCurve()).GetLengthFromParams(t0, t1));
    total += length;
    KROMathPoint mid;
    e->GetCurve()->Evaluate(0.5 * (t0.GetParam() + t1.GetParam()), &mid);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    c.Near("a result edge's start on the geometry", onGeometry(v0->GetPoint()->GetMathPoint()), 0.0, kOn);
    c.Near("a result edge's end on the geometry", onGeometry(v1->GetPoint()->GetMathPoint()), 0.0, kOn);
    c.Near("a result edge's middle on the geometry", onGeometry(mid), 0.0, kOn);
    if (merged < wireB->GetNbCellUses() && wireB->GetCell(merged + 1) == e) ++merged;
  }
  c.Near("the result's length is A's", total, la, kOn * static_cast<double>(result.size() + 1));
  // Every breakpoint of either chain within the common extent cuts the
  // result there: the merged edges count them.
  std::vector<double> cuts;
  for (double x : ta)
    if (x / unit > 0.0 && x / unit <= common + 1e-9) cuts.push_back(x / unit);
  for (double x : tb)
    if (x / unit > 0.0 && x / unit <= common + 1e-9) cuts.push_back(x / unit);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end(), [](double p, double q) { return std::fabs(p - q) < 2 * kRes; }),
             cuts.end());
  c.Near("B's wire runs on the merged edges", merged, static_cast<double>(cuts.size()), 0.0);
  KROBodyChecker checker(body);
  if (checker.Run()) c.Fail(std::string("the body checker: ") + checker.GetMessage());
  c.Note("zipped " + std::to_string(result.size()) + " edges, " + std::to_string(merged) + " merged");
}

// Two half-planes meeting along a line at an angle theta, a point on each
// at d = r / tan(theta / 2) from the line: the touching circle has the
// radius r and its centre on the bisector at r / sin(theta / 2) from the
// line; its axis is the line.
void CheckTouchingCircleOfAWedge(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double theta = rnd.Uniform(0.35, 2.8), r = rnd.Uniform(0.5, 5), s = rnd.Uniform(-10, 10);
  c.Describe("wedge in " + Code(frame) + " at " + Code(theta) + ", r = " + Code(r) + ", along the line at " + Code(s));
  kro_fixtures::FactoryScope f;
  const KROMathVector line = frame.GetThirdDirection(), a = frame.GetFirstDirection();
  const KROMathVector b = a * std::cos(theta) + frame.GetSecondDirection() * std::sin(theta);
  const KROMathPoint o = frame.GetOrigin();
  KROSurface* p0 = f.Get()->CreatePlane(o, a, line);
  KROSurface* p1 = f.Get()->CreatePlane(o, line, b);
  const double d = r / std::tan(theta / 2);
  const KROMathPoint q0 = o + a * d + line * s, q1 = o + b * d + line * s;
  KROSurParam uv0, uv1;
  if (!p0->GetParamOfPoint(q0, uv0) || !p1->GetParamOfPoint(q1, uv1)) {
    c.Fail("the points on their planes");
    return;
  }
  const KROSurface* surfaces[2] = {p0, p1};
  const KROSurParam params[2] = {uv0, uv1};
  KROMathDirection direction(line);
  KROTopRibUnTwistVFill::TouchingCircle circle;
  if (!KROTopRibUnTwistVFill::CheckInit(surfaces, params, f.Get()->GetResolution(0), f.Get()->GetResolution(1),
                                        direction, circle)) {
    c.Fail("the touching circle");
    return;
  }
  const KROMathVector bisector = (a + b) * (1 / (a + b).Norm());
  const KROMathPoint centre = o + line * s + bisector * (r / std::sin(theta / 2));
  c.Near("the radius", circle.radius, r, 1e-9 * (1 + r));
  c.Near("the centre", circle.centre.DistanceTo(centre), 0.0, 1e-9 * (1 + d));
  c.Near("the axis", std::fabs(direction * line), 1.0, 1e-12);
  c.Near("the slope", circle.slope, 0.0, 1e-9);
}

// A cylinder of radius R with its top rim filleted by r: the ribbon's
// contact with the lateral face is the circle of radius R at r below the
// top. An area of the ribbon's first step, its boundaries at the step's
// ends on that circle, starts the reconfigured ribbon from both ends (the
// touching circle is the contact circle itself: radius R, no change along
// the axis) and may be zipped in the circle's plane.
void CheckDefaultStartOnARim(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  // Up to 0.9 R for the smaller cylinders: the blend torus (major R - r,
  // minor r) is a spindle one for r > R / 2, its quarter off the axis.
  const double R = rnd.Uniform(4, 15), H = rnd.Uniform(8, 25), r = rnd.Uniform(0.5, 0.9 * std::min(R, 5.0));
  c.Describe("cylinder in " + Code(frame) + ", R = " + Code(R) + ", H = " + Code(H) + ", rim fillet r = " + Code(r));
  kro_fixtures::FactoryScope f;
  const KROMathVector axis = frame.GetThirdDirection();
  const KROMathPoint base = frame.GetOrigin();
  const kro_test::Solid cyl = kro_test::BuildCylinder(f.Get(), base, base + axis * H, R, 0);
  KROBody* creation = f.Get()->CreateBody();
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KRORawCollint orientations;
  for (int i = 0; i < 2; ++i) {
    bodies.Append(cyl.body);
    domains.Append(cyl.shell);
    orientations.Append(1);
  }
  FilCstMacroTool macro(r, creation, &bodies, &domains, &orientations, nullptr);
  KROBlendRib rib(&macro, KROBody::KROPropagationNone, 0);
  KROListPtrKROCell cells;
  cells.Append(cyl.faces[2]);
  cells.Append(cyl.faces[0]);
  if (!rib.Init(&cells, KROTopRib::ArgCells)) {
    c.Fail("the rim ribbon starts");
    return;
  }
  rib.Run(0, 0);
  KROShell* skin = creation->CreateShell(3);
  creation->AddDomain(skin);
  rib.ExportSkinBlend(skin, nullptr, 1);
  const int32_t step = rib.GetStartOfRib();
  KROCrvParam a, b;
  KROCurve* curve = nullptr;
  if (!rib.GetNuplet(step)->GetEndParam(-1, 1, a, curve) || !rib.GetNuplet(step)->GetEndParam(1, 1, b, curve)) {
    c.Fail("the step's ends on the lateral face");
    return;
  }
  KROTopRibUnTwistVFill fill(&rib, 1, skin, nullptr, step, a, step, b, nullptr, 1, nullptr, nullptr);
  if (!fill.FindInitForReconfigRib()) {
    c.Fail("a start of the reconfigured ribbon");
    return;
  }
  c.Near("the default start", fill.IsDefaultStart(), 1.0, 0.0);
  c.Near("the radius", fill.GetRadius(), R, kOn);
  c.Near("constant along the axis", fill.IsVariable(), 0.0, 0.0);
  c.Near("the zip allowed", fill.IsZipAllowed(), 1.0, 0.0);
  c.Near("the zip plane's normal", std::fabs(fill.GetPlaneNormal() * axis), 1.0, kOn);
  for (int k = 0; k < 2; ++k) {
    const KROMathVector d = fill.GetBoundaryVertex(k)->GetPoint()->GetMathPoint() - base;
    c.Near("a boundary's height", d * axis, H - r, kOn);
    c.Near("a boundary's distance from the axis", (d - axis * (d * axis)).Norm(), R, kOn);
  }
  c.Note("steps " + std::to_string(rib.GetStartOfRib()) + ".." + std::to_string(rib.GetEndOfRib()));
}

const bool registeredZip = Register({"ZipEdgesAlongALineOrArc", "", Seeds(1, 40), CheckZipEdges});
const bool registeredWedge = Register({"TouchingCircleOfAWedge", "", Seeds(1, 40), CheckTouchingCircleOfAWedge});
const bool registeredRim = Register({"UnTwistDefaultStartOnARim", "", Seeds(1, 20), CheckDefaultStartOnARim});

}  // namespace
}  // namespace kro_invariants
