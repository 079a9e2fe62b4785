// Sphere, cylinder, cone and torus: the older definition (request 51) and
// limits (request 52) become an axis system whose first direction is the
// older angle-0 direction, third the older axis, second their cross product
// (third first), and the factory's surface over the converted limits.
#include <cmath>
#include <vector>

#include "KROCone.h"
#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxCommon.h"
#include "KROZimToPyxPNurbs.h"
#include "KROZimToPyxSurface.h"

namespace {

using kro_zimtopyx::Bracket;
using kro_zimtopyx::Discarding;

// Request 51 or 52 of the element; a failure of request 51 raises MiscError,
// request 52's code is the caller's to read.
std::vector<double> Describe(NOVRAModel* model, int element, int request, int32_t& code) {
  // The bracket is a local, so it is already closed when a caller looks at the code and raises.
  std::vector<double> record;
  Bracket b(model);
  ymrdes(element, request, 0, record, code);
  return record;
}

std::vector<double> Definition(NOVRAModel* model, int element) {
  int32_t code = 0;
  std::vector<double> r = Describe(model, element, 51, code);
  // The translators below index r up to 11 without a check of their own, so a record of another
  // length has to stop here.
  if (code || r.size() != 12) kro_zimtopyx::Raise(KROInteropMiscError, __FILE__, __LINE__);
  return r;
}

std::vector<double> Limits(NOVRAModel* model, int element, bool raise) {
  int32_t code = 0;
  std::vector<double> r = Describe(model, element, 52, code);
  if ((code || r.size() != 4) && raise) kro_zimtopyx::Raise(KROInteropMiscError, __FILE__, __LINE__);
  // With raise false, a short or empty record is padded with zeros, so callers can read four
  // limits whatever the request answered.
  r.resize(4, 0.0);
  return r;
}

// Angles from 2 pi on are brought back by one turn.
void Normalise(double& u0, double& u1) {
  // Both ends move together, which keeps the span: 2 pi to 5 pi / 2 becomes 0 to pi / 2. Just the
  // start is tested, so 3 pi / 2 to 5 pi / 2 stays as it is.
  if (u0 >= KRO2PI) {
    u0 -= KRO2PI;
    u1 -= KRO2PI;
  }
}

KROMathAxis Axis(const KROMathPoint& origin, const KROMathVector& x, const KROMathVector& z) {
  const KROMathDirection dz(z), dx(x);
  // Third cross first gives the second direction of a right-handed system: z = (0,0,1) and x =
  // (1,0,0) give (0,1,0). x is not made perpendicular to z here, so the record has to supply it
  // that way.
  return KROMathAxis(origin, dx, KROMathDirection(dz ^ dx), dz);
}

}  // namespace

KROZimToPyxSurface::KROZimToPyxSurface(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {}

void KROZimToPyxSurface::Orient() {
  if (!_results.empty()) _orientation = ComputeSurfaceOrientation(_model, _element, _results);
}

void KROZimToPyxSurface::RunInPlace(std::unique_ptr<KROZimToPyxSurface> support, KROZimToPyxHashTable& table) {
  // The support is kept as a member because ComputeNurbsSurData later asks it for the NURBS data;
  // the copies below let this translator answer for the grid, the cuts and the results as if it
  // had built them.
  _effective = std::move(support);
  _effective->Run(table);
  _nbU = _effective->_nbU;
  _nbV = _effective->_nbV;
  _newSurfaces = _effective->_newSurfaces;
  _cutIndexU = _effective->_cutIndexU;
  _cutIndexV = _effective->_cutIndexV;
  _cutParamU = _effective->_cutParamU;
  _cutParamV = _effective->_cutParamV;
  _results = _effective->GetResults();
}

KROZimToPyxCylinder::KROZimToPyxCylinder(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyxSurface(model, element, factory) {}

void KROZimToPyxCylinder::Run(KROZimToPyxHashTable&) {
  // A second run returns here, so the surface is not appended twice.
  if (RunDone()) return;
  const std::vector<double> r = Definition(_model, _element);
  const KROMathPoint p1(r[1], r[2], r[3]), p2(r[4], r[5], r[6]);
  const KROMathVector d = p2 - p1;
  const double length = d.Norm();
  KROMathPoint origin = p1;
  double h0 = 0, h1 = length;
  // A long cylinder is measured from its middle, which halves the largest height limit. With a
  // model size of 1000, a length of 200 gives heights -100 to 100 about the midpoint, while a
  // length of 50 keeps 0 to 50 from p1. Both forms cover the same stretch of axis.
  if (length > 0.1 * _factory->GetModelSize()) {
    origin = p1 + d * 0.5;
    h0 = -length / 2;
    h1 = length / 2;
  }
  const KROMathAxis axis = Axis(origin, KROMathVector(r[9], r[10], r[11]), d);
  // Missing limits are an error here, whereas the other quadrics pass false and go on with zeros.
  std::vector<double> l = Limits(_model, _element, true);
  Normalise(l[0], l[1]);
  Append(Discarding([&] { return _factory->CreateCylinder(axis, r[7], h0, h1, l[0], l[1]); }));
  Orient();
}

KROZimToPyxCone::KROZimToPyxCone(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyxSurface(model, element, factory) {}

void KROZimToPyxCone::Run(KROZimToPyxHashTable&) {
  if (RunDone()) return;
  const std::vector<double> r = Definition(_model, _element);
  KROMathPoint origin(r[1], r[2], r[3]), other(r[4], r[5], r[6]);
  double rmin = r[7], rmax = r[8];
  // The end with the smaller radius becomes the origin, so the radius grows along the axis and
  // rmin belongs to slant 0.
  const bool swap = r[7] > r[8];
  if (swap) {
    std::swap(origin, other);
    std::swap(rmin, rmax);
  }
  const KROMathVector d = other - origin;
  const double length = d.Norm();
  const KROMathAxis axis = Axis(origin, KROMathVector(r[9], r[10], r[11]), d);
  std::vector<double> l = Limits(_model, _element, false);
  double u0 = l[0], u1 = l[1];
  // Swapping the ends reverses the axis but not the angle-0 direction, so angles run the other way
  // and a becomes 2 pi - a. The limits also trade places to stay increasing: 0 to pi / 2 becomes 3
  // pi / 2 to 2 pi.
  if (swap) {
    u0 = KRO2PI - l[1];
    u1 = KRO2PI - l[0];
  }
  // The mirrored start can reach a full turn: limits -pi / 2 to 0 mirror to 2 pi to 5 pi / 2,
  // brought back to 0 to pi / 2.
  Normalise(u0, u1);
  // The angle lies between the base plane and the generator. Radii 5 and 10 over a length of 10
  // give pi / 2 - atan(0.5), about 1.107, and a slant of sqrt(125), about 11.18.
  const double angle = KROPIBY2 - std::fabs(std::atan((rmin - rmax) / length));
  const double slant = std::sqrt(length * length + (rmin - rmax) * (rmin - rmax));
  // The cosine equals the radius difference over the slant. Near zero the radii agree, the
  // generator is parallel to the axis, and the slant serves as the cylinder's height.
  if (std::cos(angle) < KROEpsg)
    Append(_factory->CreateCylinder(axis, rmin, 0, slant, u0, u1));
  else
    Append(Discarding([&] { return _factory->CreateCone(axis, rmin, angle, u0, u1, 0, slant); }));
  Orient();
}

KROZimToPyxSphere::KROZimToPyxSphere(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyxSurface(model, element, factory) {}

void KROZimToPyxSphere::Run(KROZimToPyxHashTable&) {
  if (RunDone()) return;
  const std::vector<double> r = Definition(_model, _element);
  const KROMathAxis axis = Axis(KROMathPoint(r[1], r[2], r[3]), KROMathVector(r[9], r[10], r[11]),
                                KROMathVector(r[6], r[7], r[8]));
  const std::vector<double> l = Limits(_model, _element, false);
  // The record measures from the pole and the factory from the equator, so the order reverses and
  // l[3] gives the lower latitude: 0 to pi / 2 becomes latitudes 0 to pi / 2, and pi / 2 to pi
  // becomes -pi / 2 to 0. The clamps keep rounding from passing a pole.
  const double lat0 = std::max(KROPIBY2 - l[3], -KROPIBY2), lat1 = std::min(KROPIBY2 - l[2], KROPIBY2);
  Append(_factory->CreateSphere(axis, r[4], l[0], l[1], lat0, lat1));
  Orient();
}

KROZimToPyxTorus::KROZimToPyxTorus(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyxSurface(model, element, factory) {}

void KROZimToPyxTorus::Run(KROZimToPyxHashTable& table) {
  if (RunDone()) return;
  // Nothing leaves: any failure leaves the result empty.
  try {
    const std::vector<double> r = Definition(_model, _element);
    const KROMathPoint centre(r[1], r[2], r[3]), q(r[9], r[10], r[11]);
    const double dist = centre.DistanceTo(q), major = r[5];
    // Here the last three values are a point, not a direction. Unless its distance from the centre
    // matches the major radius within the resolution, the element is translated as a Bezier
    // surface instead: a major radius of 10 with the point at 12 goes that way.
    if (std::fabs(dist - major) > _factory->GetResolution(0)) {
      RunInPlace(std::unique_ptr<KROZimToPyxSurface>(new KROZimToPyxBezierSurface(_model, _element, _factory)),
                 table);
      return;
    }
    // The first direction points from the centre to q, which sets where the major angle is 0.
    const KROMathAxis axis = Axis(centre, q - centre, KROMathVector(r[6], r[7], r[8]));
    std::vector<double> l = Limits(_model, _element, false);
    if (dist < major) {
      l[2] -= KROPI;
      l[3] -= KROPI;
      if (l[2] < 0) {
        l[2] += KRO2PI;
        l[3] += KRO2PI;
      }
    }
    Append(_factory->CreateTorus(axis, major, l[0], l[1], r[4], l[2], l[3]));
  } catch (const KROErrorThrow&) {
  }
}
