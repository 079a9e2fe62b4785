// Rows of the circular relimitation ribbon: a planar ribbon maker with
// forced circularity, started on a solid of revolution turned and moved at
// random, in the plane of one of its circles: the ribbon closes on that
// circle across the solid's faces, as long as the circle, every track on
// it, the radius it measured the circle's, and no stop recorded.
//
// Of the seeds 1 to 300, 75, 96, 178 and 186 (tube circles of thick tori)
// end short: the ribbon stops inside a face, before any choice of the next
// face, and a relimitation ribbon that is not circular stops at the same
// place (the march of the plane's section, not the circular choice).
#include <cmath>
#include <memory>
#include <string>

#include "KROCartesianPoint.h"
#include "KROCircRib.h"
#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROInvariants.h"
#include "KROMacroPoint.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPlanarRibMaker.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROTopRibNuplet.h"
#include "KROTopologicalUtilities.h"

namespace kro_invariants {
namespace {

// A cylinder (two lateral halves) cut at a random height from its
// generatrix between the halves, or a torus (four faces) cut along a
// parallel (outer or inner) from its meridian at angle 0 or along a tube
// circle from its outer equator.
void CheckCircularSectionOfARevolution(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector x = frame.GetFirstDirection(), y = frame.GetSecondDirection(), z = frame.GetThirdDirection();
  const int kind = rnd.Pick(3);  // 0 cylinder, 1 torus parallel, 2 torus tube
  kro_fixtures::FactoryScope f;
  kro_test::Solid s;
  KROFace* face = nullptr;
  KROEdge* link = nullptr;
  KROMathPoint start, centre;
  KROMathVector tangent, second, normal;
  double radius = 0.0;
  if (kind == 0) {
    const double r = rnd.Uniform(2, 10), h = rnd.Uniform(5, 20), at = rnd.Uniform(0.2, 0.8);
    c.Describe("cylinder of radius " + Code(r) + ", height " + Code(h) + " about " + Code(frame) + ", cut at " +
               Code(at) + " of its height");
    s = kro_test::BuildCylinder(f, o, o + z * h, r, 0);
    // E5 runs from N1 to N3 at angle 0; F3 on the angles from 0 to pi.
    const KROMathPoint n1 = s.vertices[0]->GetPoint()->GetMathPoint();
    const KROMathVector radial = (n1 - o) * (1 / r);
    start = n1 + z * (at * h);
    tangent = z ^ radial;
    second = radial * -1.0;
    face = s.faces[2];
    link = s.edges[4];
    centre = o + z * (at * h);
    normal = z;
    radius = r;
  } else {
    const double R = rnd.Uniform(6, 15), m = rnd.Uniform(1, R / 2);
    s = kro_test::BuildTorus(f, frame, R, m, 0);
    face = s.faces[0];
    if (kind == 1) {
      // The tube angle away from the top, where the plane touches the tube.
      const double phi = rnd.Coin() ? rnd.Uniform(0.2, KROPI / 2 - 0.3) : rnd.Uniform(KROPI / 2 + 0.3, KROPI - 0.2);
      c.Describe("torus (" + Code(R) + ", " + Code(m) + ") about " + Code(frame) + ", the parallel at tube angle " +
                 Code(phi));
      radius = R + m * std::cos(phi);
      start = o + x * radius + z * (m * std::sin(phi));
      tangent = y;
      second = x * -1.0;
      link = s.edges[4];  // E5, the meridian at angle 0 of F1
      centre = o + z * (m * std::sin(phi));
      normal = z;
    } else {
      const double theta = rnd.Uniform(0.2, KROPI - 0.2);
      c.Describe("torus (" + Code(R) + ", " + Code(m) + ") about " + Code(frame) + ", the tube circle at angle " +
                 Code(theta));
      const KROMathVector radial = x * std::cos(theta) + y * std::sin(theta);
      radius = m;
      start = o + radial * (R + m);
      tangent = z;
      second = radial * -1.0;
      link = s.edges[0];  // E1, the outer equator of F1
      centre = o + radial * R;
      normal = z ^ radial;
    }
  }
  KROBody* other = f.Get()->CreateBody();
  KROVertex* v = kro_test::NewVertex(f, s.body);
  static_cast<KROMacroPoint*>(v->GetPoint())->AddPoint(f.Get()->CreateCartesianPoint(start));
  KROPlanarRibMaker maker(s.body, s.shell, 1, other, tangent, 1);
  maker.SetSecondDirection(second);
  maker.ForceCircularity();
  maker.SetInit(v, face, link, 1);
  maker.Run(true);
  std::unique_ptr<KRORlmRib> owned(maker.GetRib());
  KROCircRib* rib = dynamic_cast<KROCircRib*>(owned.get());
  if (!rib) {
    c.Fail("a circular ribbon");
    return;
  }
  c.Near("radius measured", rib->GetRadius(), radius, 1e-9 * radius);
  c.Near("stops", rib->GetStopFaces().Size(), 0, 0.0);
  // Every track's ends and middle on the circle; the tracks' lengths add
  // up to the circle's.
  double length = 0.0, off = 0.0;
  for (int32_t i = rib->GetStartOfRib(); i >= 1 && i <= rib->GetEndOfRib(); ++i) {
    KROEdge* e = dynamic_cast<KROEdge*>(rib->GetNuplet(i)->GetTrack(1));
    KROCrvParam a, b;
    if (!e || !e->GetVerticesParamsOnEdgeCurve(&a, &b)) {
      c.Fail("tracks on the skin");
      return;
    }
    KROMassProperties1D mp(e->GetCurve());
    length += std::fabs(mp.GetLengthFromParams(a, b));
    for (double t : {0.0, 0.5, 1.0}) {
      KROMathPoint p;
      if (!EvalOnEdge(KROCrvParam(a.GetParam() + t * (b.GetParam() - a.GetParam()), e->GetCurve()), e, KROEvalPoint,
                      &p, nullptr, false))
        continue;
      const KROMathVector w = p - centre;
      off = std::fmax(off, std::fabs(w * normal));
      off = std::fmax(off, std::fabs((w - normal * (w * normal)).Norm() - radius));
    }
  }
  c.Near("length", length, 2 * KROPI * radius, 1e-4 * 2 * KROPI * radius);
  c.Near("off the circle", off, 0.0, 1e-4);
  c.Note(std::string(kind == 0 ? "cylinder" : kind == 1 ? "parallel" : "tube") + " r " + Code(radius) + ", length " +
         Code(length));
}

// The radius the circular ribbon reads at a vertex of a solid of
// revolution for a plane through it: the circle's own plane gives the
// circle's radius, and so does that plane leant by a fifth of what the
// resolutions allow (the angular one, and the length one over the radius:
// the centre off the plane by a fifth of the resolution at most); a plane
// leant by 0.05 to 1.2 rad in any direction cuts no iso circle, and gives
// no radius.
void CheckCircularityOfAnObliquePlane(Case& c) {
  Random& rnd = c.Draw();
  const KROMathAxis frame = rnd.Frame(KROMathPoint(rnd.Uniform(-20, 20), rnd.Uniform(-20, 20), rnd.Uniform(-20, 20)));
  const KROMathPoint o = frame.GetOrigin();
  const KROMathVector x = frame.GetFirstDirection(), y = frame.GetSecondDirection(), z = frame.GetThirdDirection();
  const int kind = rnd.Pick(4);  // 0 cylinder, 1 frustum, 2 torus parallel, 3 torus tube
  kro_fixtures::FactoryScope f;
  kro_test::Solid s;
  KROVertex* vertex = nullptr;
  KROEdge* edge = nullptr;
  KROFace* face = nullptr;
  KROMathVector axis;
  double radius = 0.0;
  if (kind <= 1) {
    const double r = rnd.Uniform(2, 10), h = rnd.Uniform(5, 20), top = kind == 1 ? rnd.Uniform(0.3, 0.9) * r : -1.0;
    c.Describe(std::string(kind == 0 ? "cylinder" : "frustum") + " of radius " + Code(r) + " (top " + Code(top) +
               "), height " + Code(h) + " about " + Code(frame));
    s = kro_test::BuildCylinder(f, o, o + z * h, r, 0, top);
    // N1 on E5, at angle 0 of F3's base.
    vertex = s.vertices[0];
    edge = s.edges[4];
    face = s.faces[2];
    axis = z;
    radius = r;
  } else {
    const double R = rnd.Uniform(6, 15), m = rnd.Uniform(1, R / 2);
    c.Describe("torus (" + Code(R) + ", " + Code(m) + ") about " + Code(frame) +
               (kind == 2 ? ", its outer parallel" : ", its tube circle") + " at N1");
    s = kro_test::BuildTorus(f, frame, R, m, 0);
    // N1 on E1, the outer equator of F1, at angle 0.
    vertex = s.vertices[0];
    edge = s.edges[0];
    face = s.faces[0];
    axis = kind == 2 ? z : y;
    radius = kind == 2 ? R + m : m;
  }
  // A unit vector across the axis, in a random direction.
  KROMathVector across = rnd.Direction();
  across = across - axis * (across * axis);
  if (across.Norm() < 1e-3) across = axis ^ x;
  across = across * (1 / across.Norm());
  auto leant = [&](double angle) { return KROMathDirection(axis * std::cos(angle) + across * std::sin(angle)); };
  KROGeoFactory* factory = f.Get();
  const double small = 0.2 * std::fmin(factory->GetResolution(1), factory->GetResolution(0) / radius);
  const double oblique = rnd.Uniform(0.05, 1.2);
  c.Near("its own plane", KROCircRib::CheckCircularity(vertex, edge, face, KROMathDirection(axis)), radius,
         1e-9 * radius);
  c.Near("leant within the resolutions", KROCircRib::CheckCircularity(vertex, edge, face, leant(small)), radius,
         1e-9 * radius);
  c.Near("oblique", KROCircRib::CheckCircularity(vertex, edge, face, leant(oblique)), 0.0, 0.0);
  c.Note("r " + Code(radius) + ", oblique by " + Code(oblique));
}

const bool registered =
    Register({"CircularSectionOfARevolution", "", Seeds(1, 12), CheckCircularSectionOfARevolution});
const bool obliqueRegistered =
    Register({"CircularityOfAnObliquePlane", "", Seeds(1, 30), CheckCircularityOfAnObliquePlane});

}  // namespace
}  // namespace kro_invariants
