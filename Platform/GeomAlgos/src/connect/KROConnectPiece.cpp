// A piece of a connect solution: its solution points, parameterised by the
// length of the centre's polyline, and the exact section at any parameter
// (the point interpolated between two solution points, then put back on the
// ball's equations inside the hyperplane through it normal to the chord, so
// that the section moves smoothly along the piece).
#include "KROConnectPiece.h"

#include <algorithm>
#include <cmath>

#include "KROConnectFunctions.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKnotVector.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROSurface.h"
#include "connect/KROConnectPieceData.h"
#include "connect/KROFilletSweep.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"

KROConnectPiece::Data::Data(KROGeoFactory* f, KROSurface* s0, int o0, KROSurface* s1, int o1, double radius,
                            std::vector<std::vector<double>> pts, bool loop)
    : factory(f),
      s{s0, s1},
      o{o0, o1},
      r(radius),
      points(std::move(pts)),
      closed(loop),
      fn(new kro_platform::KROConstantFilletFunction(s0, o0, s1, o1, radius)),
      engine(new kro_platform::KROContinuationEngine(*fn)) {
  const double res = kro_platform::ga::LengthResolution(f);
  kro_platform::KROContinuationSettings& st = engine->Settings();
  st.chordTolerance = kro_tol::kApproximationShare * res;
  st.functionTolerance = kro_tol::kConvergedShare * res;
}

KROMathPoint KROConnectPiece::Data::CentreOf(const std::vector<double>& x) const {
  double c[3];
  if (!fn->Centre(0, x.data(), c)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal at a contact");
  return KROMathPoint(c[0], c[1], c[2]);
}

void KROConnectPiece::Data::CheckParameter(double wq) const {
  const double tol = kro_platform::ga::LengthResolution(factory);
  if (!std::isfinite(wq) || wq < w.front() - tol || wq > w.back() + tol)
    KRORaiseGeoOpIn("GeoOpInValue", "the parameter lies outside the piece");
}

bool KROConnectPiece::Data::SectionPoint(double wq, std::vector<double>& x) const {
  const size_t n = points.size();
  size_t i = static_cast<size_t>(std::upper_bound(w.begin(), w.end(), wq) - w.begin());
  i = std::min(std::max<size_t>(i, 1), n - 1);
  const double span = w[i] - w[i - 1];
  const double t = span > 0.0 ? (wq - w[i - 1]) / span : 0.0;
  double d[4];
  x.assign(4, 0.0);
  for (int k = 0; k < 4; ++k) {
    d[k] = points[i][k] - points[i - 1][k];
    x[k] = points[i - 1][k] + t * d[k];
  }
  const std::vector<double> normal(d, d + 4);
  return engine->CorrectAcross(x, normal);
}

KROConnectPiece::KROConnectPiece(std::unique_ptr<Data> data) : _d(std::move(data)) {
  const std::vector<std::vector<double>>& x = _d->points;
  _d->w.assign(x.size(), 0.0);
  KROMathPoint prev = _d->CentreOf(x[0]);
  for (size_t i = 1; i < x.size(); ++i) {
    const KROMathPoint c = _d->CentreOf(x[i]);
    _d->w[i] = _d->w[i - 1] + c.DistanceTo(prev);
    prev = c;
  }
}

KROConnectPiece::~KROConnectPiece() = default;

void KROConnectPiece::GetRange(double& w0, double& w1) const {
  w0 = _d->w.front();
  w1 = _d->w.back();
}

int KROConnectPiece::IsClosed() const { return _d->closed ? 1 : 0; }

namespace {

void CheckTrack(int track) {
  if (track != 0 && track != 1) KRORaiseGeoOpIn("GeoOpInIndex", "a piece has tracks 0 and 1");
}

}  // namespace

int KROConnectPiece::GetSense(int track) const {
  CheckTrack(track);
  return _d->closed ? 2 : 1;
}

int KROConnectPiece::GetSide(int track) const {
  CheckTrack(track);
  // At the middle of the piece: the other contact seen from this one, in
  // the tangent plane of this support, against the left of the track.
  const double wm = 0.5 * (_d->w.front() + _d->w.back()), h = 0.25 * (_d->w.back() - _d->w.front());
  std::vector<double> x, a, b;
  if (!_d->SectionPoint(wm, x) || !_d->SectionPoint(wm - h, a) || !_d->SectionPoint(wm + h, b))
    KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at the middle of the piece");
  const KROSurface* s = _d->s[track];
  const KROMathPoint p = s->EvalPoint(x[2 * track], x[2 * track + 1]);
  const KROMathPoint q = _d->s[1 - track]->EvalPoint(x[2 - 2 * track], x[3 - 2 * track]);
  const KROMathVector t = s->EvalPoint(b[2 * track], b[2 * track + 1]) - s->EvalPoint(a[2 * track], a[2 * track + 1]);
  KROMathDirection n;
  if (!s->EvaluateNormal(x[2 * track], x[2 * track + 1], n)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal on the track");
  const KROMathVector side = KROMathVector(n) * static_cast<double>(_d->o[track]);
  return ((side ^ t) * (q - p)) >= 0.0 ? 1 : -1;
}

KROSurParam KROConnectPiece::GetPointOnTrack(int track, double w) const {
  CheckTrack(track);
  _d->CheckParameter(w);
  std::vector<double> x;
  if (!_d->SectionPoint(w, x)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at this parameter");
  return KROSurParam(x[2 * track], x[2 * track + 1]);
}

KROMathPoint KROConnectPiece::GetCentre(double w) const {
  _d->CheckParameter(w);
  std::vector<double> x;
  if (!_d->SectionPoint(w, x)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at this parameter");
  return _d->CentreOf(x);
}

KROFilletSurface* KROConnectPiece::ComputeSurface(double w0, double w1, KROPCurve* pcurves[4], int& orientation,
                                                  KROCrvLimits limits[4]) const {
  using namespace kro_platform;
  if (!pcurves || !limits) KRORaiseGeoOpIn("GeoOpInNull", "the pcurve and limit arrays are needed");
  _d->CheckParameter(w0);
  _d->CheckParameter(w1);
  if (!(w1 > w0)) KRORaiseGeoOpIn("GeoOpInValue", "the surface's range is empty");
  const Data& d = *_d;
  auto sectionAt = [&d](double w, KROFilletSection& s) {
    std::vector<double> x;
    if (!d.SectionPoint(w, x)) return false;
    s.centre = d.CentreOf(x);
    for (int k = 0; k < 2; ++k) s.contact[k] = d.s[k]->EvalPoint(x[2 * k], x[2 * k + 1]);
    return true;
  };
  std::vector<KROFilletSection> samples;
  for (const std::vector<double>& x : d.points) {
    KROFilletSection s;
    s.centre = d.CentreOf(x);
    for (int k = 0; k < 2; ++k) s.contact[k] = d.s[k]->EvalPoint(x[2 * k], x[2 * k + 1]);
    samples.push_back(s);
  }
  const double res = ga::LengthResolution(d.factory);
  const KROFilletPatch patch = ApproximateFillet(sectionAt, w0, w1, samples, ga::kApproximationShare * res,
                                                 ga::AngularResolution(d.factory));
  KROGeoFactory* f = d.factory;
  KROFilletSurface* surface = f->CreateFilletSurface(patch.uKnots, patch.vKnots, patch.poles, &patch.weights, d.s[0],
                                                     d.o[0] * d.r, d.s[1], d.o[1] * d.r, 1);
  // Removed again, supports kept, when what follows fails.
  struct Made {
    KROGeoFactory* f;
    KROFilletSurface* s;
    KROSurface* keep[2];
    ~Made() {
      if (s) ga::RemoveUnread(f, s, {keep[0], keep[1]});
    }
  } made{f, surface, {d.s[0], d.s[1]}};
  const KROSurParam corner[4] = {KROSurParam(w0, 0.0), KROSurParam(w0, 1.0), KROSurParam(w1, 1.0), KROSurParam(w1, 0.0)};
  // Along border 1, across the start, along border 2, across the end.
  const int from[4] = {0, 0, 1, 3}, to[4] = {3, 1, 2, 2};
  for (int k = 0; k < 4; ++k) {
    pcurves[k] = f->CreatePLine(corner[from[k]], corner[to[k]], surface);
    pcurves[k]->GetLimits(limits[k]);
  }
  // The normal against the centre at the middle.
  const double wm = 0.5 * (w0 + w1);
  KROFilletSection mid;
  if (!sectionAt(wm, mid)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at the middle of the surface");
  KROMathDirection n;
  if (!surface->EvaluateNormal(wm, 0.5, n)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal on the blend surface");
  orientation = KROMathVector(n) * (mid.centre - surface->EvalPoint(wm, 0.5)) > 0.0 ? 1 : -1;
  made.s = nullptr;
  return surface;
}
