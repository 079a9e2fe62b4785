// Rows of the variable-radius fillet: an edge of a box drawn at random
// (size, frame), filleted through the driver with radii r1 and r2 at its
// two ends (a radius linear in the arc length). The ball of radius r(s)
// stands in the plane across the edge at s, touching both faces, so the
// fillet takes off r(s)^2 (1 - pi/4) there:
//   V = a b h - (1 - pi/4) h (r1^2 + r1 r2 + r2^2) / 3.
// And the top rim of a cylinder whose lateral face closes on a seam (a
// closed chain of two arcs) with one radius given at the ends and middles
// of both arcs (a variable request whose law is constant): the ring closes
// round the rim, Pappus's volume. And the top rim of a cylinder whose
// lateral face is two halves (a closed chain of two arcs meeting where the
// halves meet) with radii drawn at the ends and middles of both arcs: one
// step per half, each guided by its own arc, closing where it started; the
// sections are circles in the meridian half-planes, so the volume is the
// section's moment about the axis integrated round the rim.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeFilletRibbon.h"
#include "KROError.h"
#include "KROInvariants.h"
#include "KROLaw.h"
#include "KROMultiRibbonFillet.h"
#include "KROVariableFilletLaw.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROSolidFixtures.h"
#include "KROVertex.h"

namespace kro_invariants {
namespace {

// Positions on the box's exact planes.
constexpr double kTrack = 1e-6;
// Volumes, relative (the blend surface is approximated within a tenth of
// the resolution).
constexpr double kVolumeRelative = 1e-5;
// The quadrature's tolerance, relative to R^2.
constexpr double kQuadrature = 1e-12;

void CheckVariableEdgeFilletOfABox(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double a = rnd.Uniform(5, 30), b = rnd.Uniform(5, 30), h = rnd.Uniform(5, 30);
  const double most = 0.4 * std::min(a, b);
  const double r1 = rnd.Uniform(0.3, most), r2 = rnd.Uniform(0.3, most);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  c.Describe("box " + Code(o) + " along " + Code(u) + ", " + Code(v) + ", " + Code(w) + " of " + Code(a) + " x " +
             Code(b) + " x " + Code(h) + ", the edge x = a, y = b from r1 = " + Code(r1) + " at z = 0 to r2 = " +
             Code(r2) + " at z = h, through the driver");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + a * u, o + b * v, o + h * w, 0);
  KROEdge* edge = nullptr;
  bool fromBottom = true;
  for (KROEdge* e : box.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    double off = 0;
    for (KROVertex* x : {v0, v1}) {
      const KROMathVector d = x->GetPoint()->GetMathPoint() - o;
      off += std::fabs(d * u - a) + std::fabs(d * v - b);
    }
    if (off < kTrack) {
      edge = e;
      fromBottom = std::fabs((v0->GetPoint()->GetMathPoint() - o) * w) < kTrack;
    }
  }
  if (!edge) {
    c.Fail("the edge x = a, y = b");
    return;
  }
  // The ratios along the edge's own direction.
  const double atBottom = fromBottom ? 0.0 : 1.0, atTop = 1.0 - atBottom;
  KROFilletRadius first(r1, edge, &atBottom), last(r2, edge, &atTop);
  KROEdgeFilletRibbon request(&first, box.body, nullptr, KROBody::KROPropagationTangent, nullptr);
  if (!request.AddSpec(&last) || !request.IsVariable()) {
    c.Fail("a variable request");
    return;
  }
  try {
    KROMultiRibbonFillet driver(box.body, box.body, nullptr);
    driver.AppendEdgeFillet(&request, nullptr);
    driver.Run(false);
  } catch (KROErrorThrow& e) {
    c.Fail("the driver raised " + std::string(e.Get()->GetMsgId()) + " " + e.Get()->GetMessageText());
    return;
  }
  c.Near("one domain", box.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", box.shell->IsClosed() ? 1 : 0, 1, 0);
  KROListPtrKROCell faces;
  box.shell->GetAllCells(faces, 2);
  c.Near("faces", faces.Size(), 7, 0);
  KROBodyChecker checker(box.body);
  if (checker.Run()) c.Fail(std::string("the body checker answers ") + checker.GetKey() + " " + checker.GetMessage());
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(box.body));
  const double volume = a * b * h - (1 - KROPI / 4) * h * (r1 * r1 + r1 * r2 + r2 * r2) / 3;
  c.Near("V = a b h - (1 - pi/4) h (r1^2 + r1 r2 + r2^2) / 3", mp->GetVolume(), volume, kVolumeRelative * volume);
}

// The radius points and the request of a rim's variable fillet, alive as
// long as the run's results are read.
struct RimFillet {
  std::vector<std::unique_ptr<KROFilletRadius>> radii;
  std::unique_ptr<KROEdgeFilletRibbon> request;
};

// Fillets the top rim of a cylinder about the axis from o along w (its two
// arcs, their ends at the height h) through the driver, with the radii
// given at the ends and middles of the arcs; checks one closed domain and
// the body checker. False, the case failed, when the run cannot be made.
bool FilletTopRim(Case& c, const kro_test::Solid& cyl, const KROMathPoint& o, const KROMathVector& w, double h,
                  const double (&given)[4], RimFillet& run) {
  std::vector<KROEdge*> rim;
  for (KROEdge* e : cyl.edges) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    e->GetVertices(&v0, &v1);
    double off = 0;
    for (KROVertex* x : {v0, v1}) off += std::fabs((x->GetPoint()->GetMathPoint() - o) * w - h);
    if (off < kTrack) rim.push_back(e);
  }
  if (rim.size() != 2) {
    c.Fail("the top rim's two arcs");
    return false;
  }
  static const double ratios[2] = {0.0, 0.5};
  for (int k = 0; k < 4; ++k)
    run.radii.emplace_back(new KROFilletRadius(given[k], rim[static_cast<size_t>(k / 2)], &ratios[k % 2]));
  run.request.reset(
      new KROEdgeFilletRibbon(run.radii[0].get(), cyl.body, nullptr, KROBody::KROPropagationTangent, nullptr));
  for (int k = 1; k < 4; ++k)
    if (!run.request->AddSpec(run.radii[static_cast<size_t>(k)].get())) {
      c.Fail("a radius point refused");
      return false;
    }
  if (!run.request->IsVariable()) {
    c.Fail("a variable request");
    return false;
  }
  try {
    KROMultiRibbonFillet driver(cyl.body, cyl.body, nullptr);
    driver.AppendEdgeFillet(run.request.get(), nullptr);
    driver.Run(false);
  } catch (KROErrorThrow& e) {
    c.Fail("the driver raised " + std::string(e.Get()->GetMsgId()) + " " + e.Get()->GetMessageText());
    return false;
  }
  c.Near("one domain", cyl.body->GetNbDomains(), 1, 0);
  c.Near("the shell closed", cyl.shell->IsClosed() ? 1 : 0, 1, 0);
  KROBodyChecker checker(cyl.body);
  if (checker.Run()) c.Fail(std::string("the body checker answers ") + checker.GetKey() + " " + checker.GetMessage());
  return true;
}

// The section r^2 (1 - pi/4) at R - r (5/6 - pi/4) / (1 - pi/4) from the
// axis, swept round it.
void CheckVariableRimOfASeamedCylinder(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double R = rnd.Uniform(4, 20), h = rnd.Uniform(4, 30);
  const double r = rnd.Uniform(0.3, 0.4 * std::min(R, h));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector w = frame.GetThirdDirection();
  c.Describe("cylinder about " + Code(o) + " along " + Code(w) + ", R = " + Code(R) + ", h = " + Code(h) +
             ", its top rim with radius points all " + Code(r) + ", through the driver");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid cyl = kro_test::BuildSeamedCylinder(f, o, o + h * w, R, 0);
  const double given[4] = {r, r, r, r};
  RimFillet run;
  if (!FilletTopRim(c, cyl, o, w, h, given, run)) return;
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(cyl.body));
  const double volume =
      KROPI * R * R * h - 2 * KROPI * (R * r * r * (1 - KROPI / 4) - r * r * r * (5.0 / 6 - KROPI / 4));
  c.Near("V = pi R^2 h - 2 pi [R r^2 (1 - pi/4) - r^3 (5/6 - pi/4)]", mp->GetVolume(), volume,
         kVolumeRelative * volume);
}

// The integral of g over [a, b] by adaptive Simpson to the tolerance.
double Simpson(const std::function<double(double)>& g, double a, double b, double tolerance) {
  std::function<double(double, double, double, double, double, double, int)> step =
      [&](double x0, double x1, double f0, double fm, double f1, double whole, int depth) {
        const double m = 0.5 * (x0 + x1), fl = g(0.5 * (x0 + m)), fr = g(0.5 * (m + x1));
        const double left = (m - x0) / 6 * (f0 + 4 * fl + fm), right = (x1 - m) / 6 * (fm + 4 * fr + f1);
        if (depth <= 0 || std::fabs(left + right - whole) <= 15 * tolerance)
          return left + right + (left + right - whole) / 15;
        return step(x0, m, f0, fl, fm, left, depth - 1) + step(m, x1, fm, fr, f1, right, depth - 1);
      };
  const double fa = g(a), fm = g(0.5 * (a + b)), fb = g(b);
  return step(a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), 40);
}

void CheckVariableRimOfTwoArcs(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const double R = rnd.Uniform(4, 20), h = rnd.Uniform(4, 30);
  const double smallest = 0.1 * std::min(R, h), largest = 0.3 * std::min(R, h);
  double given[4];
  for (double& r : given) r = rnd.Uniform(smallest, largest);
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector w = frame.GetThirdDirection();
  c.Describe("cylinder of two lateral halves about " + Code(o) + " along " + Code(w) + ", R = " + Code(R) +
             ", h = " + Code(h) + ", its top rim with radii " + Code(given[0]) + ", " + Code(given[1]) + ", " +
             Code(given[2]) + ", " + Code(given[3]) + " at the ends and middles of its arcs, through the driver");
  kro_fixtures::FactoryScope f;
  const kro_test::Solid cyl = kro_test::BuildCylinder(f, o, o + h * w, R, 0);
  RimFillet run;
  if (!FilletTopRim(c, cyl, o, w, h, given, run)) return;
  KROLaw* law = run.request->GetLaw() ? run.request->GetLaw()->GetRadiusLaw() : nullptr;
  if (!law) {
    c.Fail("the request's radius law");
    return;
  }
  // The section r^2 (1 - pi/4) at R - r (5/6 - pi/4) / (1 - pi/4) from the
  // axis: its moment R r^2 (1 - pi/4) - r^3 (5/6 - pi/4).
  auto moment = [&](double t) {
    const double r = law->Evaluate(t);
    return R * r * r * (1 - KROPI / 4) - r * r * r * (5.0 / 6 - KROPI / 4);
  };
  const double volume = KROPI * R * R * h - 2 * KROPI * Simpson(moment, 0, 1, kQuadrature * R * R);
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(cyl.body));
  c.Near("V = pi R^2 h - 2 pi integral of the section's moment round the rim", mp->GetVolume(), volume,
         kVolumeRelative * volume);
}

const bool registered =
    Register({"VariableEdgeFilletOfABox", "", Seeds(1, 8), CheckVariableEdgeFilletOfABox});
const bool registeredRim =
    Register({"VariableRimOfASeamedCylinder", "", Seeds(1, 8), CheckVariableRimOfASeamedCylinder});
const bool registeredTwoArcs = Register({"VariableRimOfTwoArcs", "", Seeds(1, 8), CheckVariableRimOfTwoArcs});

}  // namespace
}  // namespace kro_invariants
