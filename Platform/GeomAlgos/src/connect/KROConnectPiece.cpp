// A piece of a connect solution: its solution points, parameterised by the
// length of the centre's polyline, and the exact section at any parameter
// (the point interpolated between two solution points, then put back on the
// ball's equations inside the hyperplane through it normal to the chord, so
// that the section moves smoothly along the piece).
#include "KROConnectPiece.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "KROConnectFunctions.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKnotVector.h"
#include "KROCrvLimits.h"
#include "KROLine.h"
#include "KROCircle.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROEdgeCurve.h"
#include "KROMacroPoint.h"
#include "KRONurbsCurve.h"
#include "KROPNurbs.h"
#include "KROPointOnSurface.h"
#include "KROMergedCurveMaps.h"
#include "KROPoint.h"
#include "KROSurLimits.h"
#include "KROMathVector.h"
#include "KROPLine.h"
#include "KROPCircle.h"
#include "KROSurParam.h"
#include "KROTypeCodes.h"
#include "KROSurface.h"
#include "connect/KROConnectPieceData.h"
#include "connect/KROFilletSweep.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"

KROConnectPiece::Data::Data(KROGeoFactory* f, std::shared_ptr<const kro_platform::KROConnectSection> section,
                            std::vector<std::vector<double>> pts, bool loop)
    : factory(f),
      fn(std::move(section)),
      points(std::move(pts)),
      closed(loop),
      engine(new kro_platform::KROContinuationEngine(*fn)) {
  const double res = kro_platform::ga::LengthResolution(f);
  kro_platform::KROContinuationSettings& st = engine->Settings();
  st.chordTolerance = kro_tol::kApproximationShare * res;
  st.functionTolerance = kro_tol::kConvergedShare * res;
}

KROMathPoint KROConnectPiece::Data::CentreOf(const std::vector<double>& x) const {
  double c[3];
  if (!fn->SectionCentre(x.data(), c)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal at a contact");
  return KROMathPoint(c[0], c[1], c[2]);
}

KROMathPoint KROConnectPiece::Data::ContactOf(int i, const std::vector<double>& x, double uv[2]) const {
  double p[3];
  if (!fn->Contact(i, x.data(), p, uv)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no contact at a section");
  return KROMathPoint(p[0], p[1], p[2]);
}

void KROConnectPiece::Data::CheckBlend() const {
  if (!fn->HasBlendSurface()) KRORaiseGeoOpIn("GeoOpInTool", "this tool's sections make no blend surface");
}

const kro_platform::KROSweepSegmentFunction& KROConnectPiece::Data::Sweep() const {
  const auto* sweep = dynamic_cast<const kro_platform::KROSweepSegmentFunction*>(fn.get());
  if (!sweep) KRORaiseGeoOpIn("GeoOpInTool", "only a sweep segment's pieces answer the numbered queries");
  return *sweep;
}

void KROConnectPiece::Data::CheckParameter(double wq) const {
  const double tol = kro_platform::ga::LengthResolution(factory);
  if (!std::isfinite(wq) || wq < lo - tol || wq > hi + tol)
    KRORaiseGeoOpIn("GeoOpInValue", "the parameter lies outside the piece");
}

bool KROConnectPiece::Data::SectionPoint(double wq, std::vector<double>& x) const {
  const size_t n = points.size();
  size_t i = static_cast<size_t>(std::upper_bound(w.begin(), w.end(), wq) - w.begin());
  i = std::min(std::max<size_t>(i, 1), n - 1);
  // At a solution point itself: that point.
  if (w[i] == wq || w[i - 1] == wq) {
    x = points[w[i] == wq ? i : i - 1];
    return true;
  }
  // A span of no length (a point met twice at an end) gives no hyperplane:
  // its neighbour does.
  while (i > 1 && !(w[i] - w[i - 1] > kro_tol::kFineShare * kro_platform::ga::LengthResolution(factory))) --i;
  while (i + 1 < n && !(w[i] - w[i - 1] > kro_tol::kFineShare * kro_platform::ga::LengthResolution(factory))) ++i;
  const double span = w[i] - w[i - 1];
  const double t = span > 0.0 ? (wq - w[i - 1]) / span : 0.0;
  const size_t m = points[i].size();
  std::vector<double> normal(m);
  x.assign(m, 0.0);
  const std::vector<double>& r0 = onUnknown ? points[i] : Rate(i - 1);
  const std::vector<double>& r1 = onUnknown ? points[i] : Rate(i);
  if (!onUnknown && r0.size() == m && r1.size() == m) {
    const double t2 = t * t, t3 = t2 * t;
    const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0, h10 = (t3 - 2.0 * t2 + t) * span, h01 = 3.0 * t2 - 2.0 * t3,
                 h11 = (t3 - t2) * span;
    const double d00 = 6.0 * (t2 - t), d10 = (3.0 * t2 - 4.0 * t + 1.0) * span, d01 = -d00,
                 d11 = (3.0 * t2 - 2.0 * t) * span;
    for (size_t k = 0; k < m; ++k) {
      x[k] = h00 * points[i - 1][k] + h10 * r0[k] + h01 * points[i][k] + h11 * r1[k];
      normal[k] = d00 * points[i - 1][k] + d10 * r0[k] + d01 * points[i][k] + d11 * r1[k];
    }
    return engine->CorrectAcross(x, normal);
  }
  for (size_t k = 0; k < m; ++k) {
    normal[k] = points[i][k] - points[i - 1][k];
    x[k] = points[i - 1][k] + t * normal[k];
  }
  // A piece on one of the unknowns holds that unknown at w.
  if (onUnknown) {
    const size_t k = static_cast<size_t>(fn->PieceParameterUnknown());
    normal.assign(m, 0.0);
    normal[k] = 1.0;
    x[k] = wq / unknownRate;
  }
  return engine->CorrectAcross(x, normal);
}

const std::vector<double>& KROConnectPiece::Data::Rate(size_t i) const {
  if (rateKnown.size() != points.size()) {
    rateKnown.assign(points.size(), 0);
    rates.assign(points.size(), std::vector<double>());
  }
  if (rateKnown[i]) return rates[i];
  rateKnown[i] = 1;
  std::vector<double> t;
  if (!engine->Tangent(points[i], t)) return rates[i];
  // Along the piece: the chord to the next point (from the previous at
  // the last).
  const size_t a = i + 1 < points.size() ? i : i - 1, b = a + 1;
  double along = 0.0;
  for (size_t k = 0; k < t.size(); ++k) along += t[k] * (points[b][k] - points[a][k]);
  if (!(std::fabs(along) > 0.0)) return rates[i];
  double dc[3], dp[2][3];
  if (!fn->Motion(points[i].data(), t.data(), dc, dp)) return rates[i];
  const double speed = std::sqrt(dc[0] * dc[0] + dc[1] * dc[1] + dc[2] * dc[2]);
  if (!(speed > kro_tol::kFineShare)) return rates[i];
  const double s = (along > 0.0 ? 1.0 : -1.0) / speed;
  for (double& v : t) v *= s;
  rates[i] = std::move(t);
  return rates[i];
}

bool KROConnectPiece::Data::Section(double wq, std::vector<double>& x) const {
  if (!SectionPoint(wq, x)) return false;
  if (moved) {
    const double t = hi > lo ? (wq - lo) / (hi - lo) : 0.0;
    for (int k = 0; k < 4; ++k) x[k] += (1.0 - t) * move[0][k] + t * move[1][k];
  }
  return true;
}

bool KROConnectPiece::Data::SectionAt(double wq, kro_platform::KROFilletSection& sec) const {
  std::vector<double> x;
  if (!Section(wq, x)) return false;
  sec.straight = fn->GetCircularIsos() == 0;
  double pm[3], uvm[2];
  sec.through = fn->MiddleContact(x.data(), pm, uvm);
  if (sec.through) sec.middle = KROMathPoint(pm[0], pm[1], pm[2]);
  double c[3], p[2][3], uv[2][2];
  auto keepContacts = [&] {
    for (int k = 0; k < 2; ++k) {
      sec.contact[k] = KROMathPoint(p[k][0], p[k][1], p[k][2]);
      sec.param[k] = KROMathPoint2D(uv[k][0], uv[k][1]);
    }
  };
  if (!moved) {
    if (!fn->SectionOf(x.data(), c, p, uv)) return false;
    keepContacts();
    sec.centre = KROMathPoint(c[0], c[1], c[2]);
    return true;
  }
  for (int k = 0; k < 2; ++k)
    if (!fn->Contact(k, x.data(), p[k], uv[k])) return false;
  keepContacts();
  // A moved section: the mean of the supports' offsets at its contacts.
  const double value[2] = {fn->GetSupportValue(0), fn->GetSupportValue(1)};
  KROMathPoint mean(0.0, 0.0, 0.0);
  for (int k = 0; k < 2; ++k) {
    KROMathDirection n;
    if (!fn->GetTrackSurface(k)->EvaluateNormal(sec.param[k].GetX(), sec.param[k].GetY(), n)) return false;
    const KROMathPoint ck = sec.contact[k] + KROMathVector(n) * value[k];
    mean = KROMathPoint(mean.GetX() + 0.5 * ck.GetX(), mean.GetY() + 0.5 * ck.GetY(), mean.GetZ() + 0.5 * ck.GetZ());
  }
  sec.centre = mean;
  return true;
}

kro_platform::KROFilletPatch KROConnectPiece::Data::Approximate(double w0, double w1) const {
  using namespace kro_platform;
  KROFilletScale scale;
  // The supports' parameter speeds near the contacts: at the solution
  // points inside the range and at its ends.
  double speed[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  auto sample = [&](double wi) {
    KROFilletSection sec;
    if (!SectionAt(wi, sec)) return;
    scale.Add(sec);
    for (int k = 0; k < 2; ++k) {
      KROMathPoint q;
      KROMathVector su, sv;
      fn->GetTrackSurface(k)->Evaluate(sec.param[k].GetX(), sec.param[k].GetY(), &q, &su, &sv);
      speed[k][0] = std::max(speed[k][0], su.Norm());
      speed[k][1] = std::max(speed[k][1], sv.Norm());
    }
  };
  sample(w0);
  sample(w1);
  for (double wi : w)
    if (wi > w0 && wi < w1) sample(wi);
  auto sectionAt = [this](double wq, KROFilletSection& sec) { return SectionAt(wq, sec); };
  const double res = ga::LengthResolution(factory);
  return ApproximateFillet(sectionAt, w0, w1, scale, speed, ga::kApproximationShare * res,
                           ga::AngularResolution(factory));
}

const kro_platform::KROFilletPatch& KROConnectPiece::Data::Whole() const {
  if (!whole) whole.reset(new kro_platform::KROFilletPatch(Approximate(lo, hi)));
  return *whole;
}

void KROConnectPiece::Data::Parametrise() {
  w.assign(points.size(), 0.0);
  // The tool's own parameter where it gives one and it runs on, at the
  // rate the tool reads at the first point. The rates read at the points
  // stay within a factor kRateSpread of each other (else the centre's
  // speed along the unknown grows without bound somewhere, a parallel
  // leaving tangent to a support's border, and the length of the centres'
  // path serves).
  constexpr double kRateSpread = 4.0;
  bool own = fn->PieceParameterUnknown() >= 0 && !points.empty();
  double low = HUGE_VAL, high = 0.0;
  // A closed-form solution runs at one rate along the unknown: read at its
  // first point only.
  for (size_t i = 0; i < (exact ? std::min<size_t>(points.size(), 1) : points.size()) && own; ++i) {
    const double r = fn->PieceParameterRate(points[i].data());
    own = r >= kro_platform::ga::kLowestPieceRate && r <= kro_platform::ga::kHighestPieceRate;
    low = std::min(low, r);
    high = std::max(high, r);
  }
  own = own && high <= kRateSpread * low;
  unknownRate = own ? fn->PieceParameterRate(points[0].data()) : 1.0;
  for (size_t i = 0; i < points.size() && own; ++i) {
    own = fn->PieceParameter(points[i].data(), w[i]) && (i == 0 || w[i] * unknownRate >= w[i - 1]);
    w[i] *= unknownRate;
  }
  if (own && points.size() >= 2 && w.back() > w.front()) {
    lo = w.front();
    hi = w.back();
    onUnknown = true;
    return;
  }
  onUnknown = false;
  unknownRate = 1.0;
  w.assign(points.size(), 0.0);
  // Round an axis each chord is the arc of the centres' circle it spans
  // (2 rho asin(chord / 2 rho)): the parameter is the circle's arc length,
  // at one rate along the angle about the axis.
  KROMathPoint origin;
  KROMathVector axis;
  const bool round = RollsRoundAxis(origin, axis);
  auto offAxis = [&](const KROMathPoint& p) {
    const KROMathVector d = p - origin;
    return (d - axis * (d * axis)).Norm();
  };
  KROMathPoint prev = CentreOf(points[0]);
  for (size_t i = 1; i < points.size(); ++i) {
    const KROMathPoint c = CentreOf(points[i]);
    double step = c.DistanceTo(prev);
    if (round) {
      const double rho = 0.5 * (offAxis(c) + offAxis(prev));
      if (rho > 0.0 && step < 2.0 * rho) step = 2.0 * rho * std::asin(0.5 * step / rho);
    }
    w[i] = w[i - 1] + step;
    prev = c;
  }
  lo = w.front();
  hi = w.back();
}

bool KROConnectPiece::Data::Drift(double wq, double& centre, double track[2]) const {
  std::vector<double> x, t;
  size_t i = static_cast<size_t>(std::upper_bound(w.begin(), w.end(), wq) - w.begin());
  i = std::min(std::max<size_t>(i, 1), points.size() - 1);
  // At a solution point whose tangent the march kept: that tangent.
  const size_t at = w[i] == wq ? i : i - 1;
  if (tangents.size() == points.size() && w[at] == wq && tangents[at].size() == points[at].size()) {
    x = points[at];
    t = tangents[at];
  } else if (!SectionPoint(wq, x) || !engine->Tangent(x, t)) {
    return false;
  }
  // The solution's sense: its chord there.
  double along = 0.0;
  for (size_t k = 0; k < t.size(); ++k) along += t[k] * (points[i][k] - points[i - 1][k]);
  if (along < 0.0)
    for (double& tk : t) tk = -tk;
  double c[3], p[2][3], dc[3], dp[2][3];
  if (!fn->SectionMotion(x.data(), t.data(), c, p, dc, dp)) return false;
  const KROMathVector a(p[0][0] - c[0], p[0][1] - c[1], p[0][2] - c[2]), b(p[1][0] - c[0], p[1][1] - c[1], p[1][2] - c[2]);
  KROMathVector n = a ^ b;
  // A section through a middle contact: the normal of its two halves (the
  // ends may lie opposite on the ball).
  double pm[3], uvm[2];
  if (fn->MiddleContact(x.data(), pm, uvm)) {
    const KROMathVector m(pm[0] - c[0], pm[1] - c[1], pm[2] - c[2]);
    n = (a ^ m) + (m ^ b);
  }
  centre = KROMathVector(dc[0], dc[1], dc[2]) * n;
  for (int k = 0; k < 2; ++k) track[k] = KROMathVector(dp[k][0], dp[k][1], dp[k][2]) * n;
  return true;
}

std::vector<double> KROConnectPiece::Data::SignChanges(const std::function<bool(double, double&)>& value) const {
  std::vector<double> found;
  const double fine = kro_tol::kFineShare * kro_platform::ga::LengthResolution(factory);
  double prevValue = 0.0, prevW = 0.0;
  bool prevKnown = false;
  for (size_t i = 0; i < points.size(); ++i) {
    if (w[i] < lo || w[i] > hi) continue;
    double v;
    if (!value(w[i], v)) {
      prevKnown = false;
      continue;
    }
    if (prevKnown && (v > 0.0) != (prevValue > 0.0) && v != 0.0 && prevValue != 0.0) {
      // Bisection on the parameter until the contacts at both ends of the
      // bracket agree to a fine share of the resolution.
      double a = prevW, b = w[i], fa = prevValue;
      for (;;) {
        std::vector<double> xa, xb;
        if (!SectionPoint(a, xa) || !SectionPoint(b, xb)) break;
        double gap = 0.0;
        double uv[2];
        for (int k = 0; k < 2; ++k) gap = std::max(gap, ContactOf(k, xa, uv).DistanceTo(ContactOf(k, xb, uv)));
        const double m = 0.5 * (a + b);
        if (gap <= fine || !(m > a && m < b)) break;
        double fm;
        if (!value(m, fm)) break;
        if ((fm > 0.0) == (fa > 0.0)) {
          a = m;
          fa = fm;
        } else {
          b = m;
        }
      }
      found.push_back(0.5 * (a + b));
    }
    prevValue = v;
    prevW = w[i];
    prevKnown = true;
  }
  return found;
}

std::vector<double> KROConnectPiece::Data::Twists() const {
  return SignChanges([this](double wq, double& value) {
    double track[2];
    return Drift(wq, value, track);
  });
}

bool KROConnectPiece::Data::MarginAt(double wq, double& margin) const {
  std::vector<double> x;
  return SectionPoint(wq, x) && fn->Margin(x.data(), margin);
}

std::vector<double> KROConnectPiece::Data::Exits() const {
  return SignChanges([this](double wq, double& margin) { return MarginAt(wq, margin); });
}

KROConnectPiece::KROConnectPiece(std::unique_ptr<Data> data) : _d(std::move(data)) { _d->Parametrise(); }

KROConnectPiece::~KROConnectPiece() = default;

void KROConnectPiece::GetRange(double& w0, double& w1) const {
  w0 = _d->lo;
  w1 = _d->hi;
}

void KROConnectPiece::Limit(double w0, double w1) {
  _d->CheckParameter(w0);
  _d->CheckParameter(w1);
  if (!(w1 > w0)) KRORaiseGeoOpIn("GeoOpInValue", "the limited range is empty");
  const double tol = kro_platform::ga::LengthResolution(_d->factory);
  w0 = std::max(w0, _d->lo);
  w1 = std::min(w1, _d->hi);
  if (_d->closed && (w0 > _d->lo + tol || w1 < _d->hi - tol)) _d->closed = false;
  // A deformation keeps its moves: re-expressed at the new ends.
  if (_d->moved) {
    const double span = _d->hi - _d->lo;
    double m[2][4];
    for (int e = 0; e < 2; ++e) {
      const double t = ((e == 0 ? w0 : w1) - _d->lo) / span;
      for (int k = 0; k < 4; ++k) m[e][k] = (1.0 - t) * _d->move[0][k] + t * _d->move[1][k];
    }
    for (int e = 0; e < 2; ++e)
      for (int k = 0; k < 4; ++k) _d->move[e][k] = m[e][k];
  }
  _d->lo = w0;
  _d->hi = w1;
  _d->whole.reset();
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
  _d->CheckBlend();
  // At the middle of the piece: the other contact seen from this one, in
  // the tangent plane of this support, against the left of the track.
  const double wm = 0.5 * (_d->lo + _d->hi), h = 0.25 * (_d->hi - _d->lo);
  std::vector<double> x, a, b;
  if (!_d->Section(wm, x) || !_d->Section(wm - h, a) || !_d->Section(wm + h, b))
    KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at the middle of the piece");
  const KROSurface* s = _d->fn->GetTrackSurface(track);
  double uv[2], other[2];
  const KROMathPoint p = _d->ContactOf(track, x, uv);
  // A full round's section runs through its middle contact: the chord to
  // the other end may lie along this support's normal (a slab's round).
  double pm[3], uvm[2];
  const KROMathPoint q = _d->fn->MiddleContact(x.data(), pm, uvm) ? KROMathPoint(pm[0], pm[1], pm[2])
                                                                  : _d->ContactOf(1 - track, x, other);
  const KROMathVector t = _d->ContactOf(track, b, other) - _d->ContactOf(track, a, other);
  KROMathDirection n;
  if (!s->EvaluateNormal(uv[0], uv[1], n)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal on the track");
  const KROMathVector side = KROMathVector(n) * static_cast<double>(_d->fn->GetOrientation(track));
  return ((side ^ t) * (q - p)) >= 0.0 ? 1 : -1;
}

KROSurParam KROConnectPiece::GetPointOnTrack(int track, double w) const {
  CheckTrack(track);
  _d->CheckParameter(w);
  std::vector<double> x;
  if (!_d->Section(w, x)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at this parameter");
  double uv[2];
  _d->ContactOf(track, x, uv);
  return KROSurParam(uv[0], uv[1]);
}

double KROConnectPiece::GetParamOnTrack(int from, double w, int to) const {
  CheckTrack(from);
  CheckTrack(to);
  _d->CheckParameter(w);
  return w;
}

int KROConnectPiece::GetParameterMap(int track, double& scale, double& offset) const {
  CheckTrack(track);
  scale = 1.0;
  offset = 0.0;
  if (!_d->onUnknown || _d->moved || !_d->fn->ContactRunsOnPieceUnknown(track)) return 0;
  scale = _d->unknownRate;
  return 1;
}

int KROConnectPiece::IsTwisted(double w0, double w1, int track) const {
  CheckTrack(track);
  _d->CheckBlend();
  _d->CheckParameter(w0);
  _d->CheckParameter(w1);
  // Pieces end at twists: the middle of the range tells.
  double centre, drift[2];
  if (!_d->Drift(0.5 * (w0 + w1), centre, drift)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section inside the range");
  const bool against[2] = {drift[0] * centre < 0.0, drift[1] * centre < 0.0};
  if (against[0] == against[1]) return 0;
  return against[0] ? 2 : 1;
}

KROMathPoint KROConnectPiece::GetCentre(double w) const {
  _d->CheckParameter(w);
  kro_platform::KROFilletSection sec;
  if (!_d->SectionAt(w, sec)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at this parameter");
  return sec.centre;
}

namespace {

// Periodic parameters moved by whole periods next to the reference.
void Unwrap(const KROSurface* s, double uv[2], const double ref[2]) {
  const bool periodic[2] = {s->IsUPeriodic() != 0, s->IsVPeriodic() != 0};
  for (int j = 0; j < 2; ++j) {
    if (!periodic[j]) continue;
    const double period = j == 0 ? s->GetUPeriod() : s->GetVPeriod();
    if (period > 0.0) uv[j] -= std::round((uv[j] - ref[j]) / period) * period;
  }
}

// The splines of a track: the 3D contact curve and its pcurve on the
// support, on one parameter.
struct TrackSplines {
  KROKnotVector knots3, knots2;
  std::vector<KROMathPoint> poles3;
  const std::vector<double>* weights3 = nullptr;
  std::vector<KROMathPoint2D> poles2;
  // A straight track at unit speed: its 3D curve is the line origin + w dir
  // over [lo, hi] instead of the spline.
  bool straight = false;
  KROMathPoint origin;
  KROMathVector dir;
  double lo = 0.0, hi = 0.0;
  // A track running round a circle at unit speed: its 3D curve is the
  // circle of `axis` (centre, angle 0 along its first direction, normal its
  // third) and `radius`, whose parameter (the arc length) is w, over
  // [lo, hi] instead of the spline.
  bool circular = false;
  KROMathAxis axis;
  double radius = 0.0;
  // A line's or a circle's parameter (its length) at the piece's w:
  // speed3 w, the contact's speed along w (1 but for a guide's own track,
  // which runs at the guide's speed over the parallel's).
  double speed3 = 1.0;
  // The pcurve in closed form: 0 the spline, 1 a pline (origin q, unit
  // direction dq, limits [plo, phi]), 2 a pcircle (centre q, radius prho,
  // angles [plo, phi]); its parameter is pscale w + poffset, its orientation
  // porient (-1 when it runs against w).
  int pkind = 0;
  double q[2] = {0.0, 0.0}, dq[2] = {0.0, 0.0}, prho = 0.0, plo = 0.0, phi = 0.0, pscale = 1.0, poffset = 0.0;
  int16_t porient = 1;
};

// A track created in the factory: a macro point at `at` on the support when
// the contact spreads within the resolution, else the merged curve of the
// two splines. What was made is removed again when a creation fails.
KROGeometry* MakeTrack(KROGeoFactory* f, KROSurface* support, double spread, const KROMathPoint2D& at,
                       const TrackSplines& s) {
  using namespace kro_platform;
  const double res = ga::LengthResolution(f);
  std::vector<KROGeometry*> made;
  struct Undo {
    KROGeoFactory* f;
    KROSurface* keep;
    std::vector<KROGeometry*>& made;
    bool done = false;
    ~Undo() {
      if (done) return;
      for (size_t i = made.size(); i > 0; --i) ga::RemoveUnread(f, made[i - 1], {keep});
    }
  } undo{f, support, made};
  KROGeometry* answer = nullptr;
  if (spread <= res) {
    // The contact stays at one point: the track is that point.
    KROPoint* point = f->CreatePointOnSurface(support, KROSurParam(at.GetX(), at.GetY()));
    made.push_back(point);
    answer = f->CreateMacroPoint(point);
  } else {
    KROCurve* curves[2];
    if (s.straight) {
      const KROCrvLimits range(s.lo, s.hi);
      curves[0] = f->CreateLine(s.origin, s.dir, &range);
    } else if (s.circular) {
      curves[0] = f->CreateCircle(s.axis, s.radius, s.lo / s.radius, s.hi / s.radius);
    } else {
      curves[0] = f->CreateNurbsCurve(s.knots3, s.poles3, s.weights3);
    }
    made.push_back(curves[0]);
    if (s.pkind == 1) {
      const KROCrvLimits range(s.plo, s.phi);
      curves[1] = f->CreatePLine(support, KROSurParam(s.q[0], s.q[1]), KROMathVector2D(s.dq[0], s.dq[1]), &range);
    } else if (s.pkind == 2) {
      curves[1] = f->CreatePCircle(s.prho, KROSurParam(s.q[0], s.q[1]), s.plo, s.phi, support);
    } else {
      curves[1] = f->CreatePNurbs(support, s.knots2, s.poles2);
    }
    made.push_back(curves[1]);
    KROKnownParamMap maps[2];
    maps[0].known = (s.straight || s.circular) && s.speed3 != 1.0;
    maps[0].scale = s.speed3;
    maps[1].known = true;
    maps[1].scale = s.pscale;
    maps[1].offset = s.poffset;
    const int16_t orientations[2] = {1, s.porient};
    answer = KROCreateMergedCurveAlong(f, 2, curves, orientations, maps, res);
  }
  undo.done = true;
  return answer;
}

// The cubic Hermite middle between two nodes, in the parameters and in
// space.
template <class Node>
void HermiteMiddle(const Node& a, const Node& b, double uv[2], KROMathPoint& p) {
  const double h = (b.w - a.w) / 8.0;
  for (int j = 0; j < 2; ++j) uv[j] = 0.5 * (a.uv[j] + b.uv[j]) + h * (a.duv[j] - b.duv[j]);
  p = a.p + ((b.p - a.p) * 0.5 + (a.dp - b.dp) * h);
}

// Every node on the curve at its parameter, and with middles each span's
// cubic middle too (on(p, w): the point p lies within the tolerance of the
// curve's point at w).
template <class Node, class On>
bool NodesOn(const std::vector<Node>& nodes, bool middles, On&& on) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!on(nodes[i].p, nodes[i].w)) return false;
    if (i > 0 && middles) {
      double h[2];
      KROMathPoint hp;
      HermiteMiddle(nodes[i - 1], nodes[i], h, hp);
      if (!on(hp, 0.5 * (nodes[i - 1].w + nodes[i].w))) return false;
    }
  }
  return true;
}

// A contact running straight at unit speed along the piece's parameter is
// the line through the first and last nodes: each node, and each span's
// cubic middle when `middles`, lies within the track's tolerance of the
// line's point at the same parameter.
template <class Node>
void StraightTrack(const std::vector<Node>& nodes, double tol, TrackSplines& splines, bool middles = true,
                   bool anySpeed = false) {
  const Node &a = nodes.front(), &b = nodes.back();
  const KROMathVector chord = b.p - a.p;
  const double length = chord.Norm(), span = b.w - a.w;
  if (!(length > 0.0) || !(span > 0.0) || (!anySpeed && std::fabs(length - span) > tol)) return;
  // The line's parameter at w: speed w (its length itself where the two
  // stay within the tolerance along the range).
  double speed = anySpeed ? length / span : 1.0;
  if (std::fabs(speed - 1.0) * std::max(std::fabs(a.w), std::fabs(b.w)) <= tol) speed = 1.0;
  const KROMathVector dir = chord / length;
  const KROMathPoint origin = a.p - dir * (speed * a.w);
  auto onLine = [&](const KROMathPoint& p, double wq) { return p.DistanceTo(origin + dir * (speed * wq)) <= tol; };
  if (!NodesOn(nodes, middles, onLine)) return;
  splines.straight = true;
  splines.origin = origin;
  splines.dir = dir;
  splines.lo = speed * a.w;
  splines.hi = speed * b.w;
  splines.speed3 = speed;
}

// A contact running round a circle at unit speed along the piece's
// parameter (the parallel of a circle on a plane about its axis, of a
// latitude on a surface of revolution about its axis: its parameter runs
// at the parallel's speed) is made as that circle, its parameter (the arc
// length) w itself: its meetings and overlaps with other curves are then
// read in closed form. The circle through three nodes spread along the
// track, oriented by the first node's derivative, its angle 0 turned back
// from the first node by w / r; each node and each span's cubic middle lie
// within the track's tolerance of the circle's point at the same parameter.
// The merged curve's gap to the pcurve is proven as for the spline.
template <class Node>
void CircularTrack(const std::vector<Node>& nodes, double tol, TrackSplines& splines, bool middles = true,
                   bool anySpeed = false) {
  const size_t n = nodes.size();
  const Node &a = nodes.front(), &b = nodes.back();
  const KROMathPoint &p0 = a.p, &p1 = nodes[n / 3].p, &p2 = nodes[(2 * n) / 3].p;
  const KROMathVector e1 = p1 - p0, e2 = p2 - p0;
  KROMathVector normal = e1 ^ e2;
  const double area = normal.Norm();
  if (!(area > tol * (e1.Norm() + e2.Norm()))) return;
  // The circumcentre: p0 + ((|e1|^2 e2 - |e2|^2 e1) x (e1 x e2)) / (2 |e1 x e2|^2).
  const KROMathVector toCentre = ((e2 * (e1 * e1) - e1 * (e2 * e2)) ^ normal) / (2.0 * area * area);
  const KROMathPoint centre = p0 + toCentre;
  const double r = toCentre.Norm();
  if (!(r > tol) || !std::isfinite(r)) return;
  normal = normal / area;
  // Counter-clockwise about the normal along the track.
  const KROMathVector radial = (p0 - centre) / r;
  if (((radial ^ a.dp) * normal) < 0.0) normal = normal * -1.0;
  const KROMathVector side = normal ^ radial;
  // The circle's parameter (its length) at w: speed w; the speed read from
  // the angle turned node by node when it may differ from 1.
  double speed = 1.0;
  if (anySpeed) {
    double turned = 0.0, prev = 0.0;
    for (size_t i = 1; i < n; ++i) {
      const KROMathVector cp = nodes[i].p - centre;
      const double angle = std::atan2(cp * side, cp * radial);
      double step = angle - prev;
      step -= KRO2PI * std::round(step / KRO2PI);
      turned += step;
      prev = angle;
    }
    const double span = b.w - a.w;
    if (!(turned > 0.0) || !(span > 0.0)) return;
    speed = r * turned / span;
    if (std::fabs(speed - 1.0) * std::max(std::fabs(a.w), std::fabs(b.w)) <= tol) speed = 1.0;
  }
  // Angle 0 where the parameter is 0: the first node's direction turned
  // back by its angle speed w / r.
  const double back = -speed * a.w / r;
  const KROMathVector x = radial * std::cos(back) + side * std::sin(back);
  const KROMathVector y = normal ^ x;
  auto onCircle = [&](const KROMathPoint& p, double wq) {
    const double angle = speed * wq / r;
    return p.DistanceTo(centre + (x * std::cos(angle) + y * std::sin(angle)) * r) <= tol;
  };
  // At most one turn.
  if (speed * (b.w - a.w) / r > KRO2PI + tol / r) return;
  if (!NodesOn(nodes, middles, onCircle)) return;
  splines.circular = true;
  splines.axis = KROMathAxis(centre, KROMathDirection(x), KROMathDirection(y), KROMathDirection(normal));
  splines.radius = r;
  splines.lo = speed * a.w;
  splines.hi = std::min(speed * b.w, speed * a.w + KRO2PI * r);
  splines.speed3 = speed;
}

// The pcurve of a track in closed form where its nodes allow: a straight
// run in the parameters at a constant rate along w (a straight track on a
// plane, a latitude's parallel along a surface of revolution's parameter
// of constant v) is a pline, a circular one at a constant angle rate (a
// circle's parallel on a plane) a pcircle; the pcurve's parameter is then
// affine in w. Each node and each span's middle (the cubic's) lie within
// the track's tolerance of the pcurve's point at the same parameter, on
// the support; the merged curve's gap between the 3D curve and the pcurve
// is then in closed form for lines and circles.
template <class Node>
void ClosedFormPCurve(const std::vector<Node>& nodes, const KROSurface* support, double tol, TrackSplines& splines,
                      bool middles = true) {
  const size_t n = nodes.size();
  const Node &a = nodes.front(), &b = nodes.back();
  const double span = b.w - a.w;
  if (!(span > 0.0)) return;
  auto fits = [&](const std::function<void(double, double[2])>& at) {
    for (size_t i = 0; i < n; ++i) {
      double uv[2];
      at(nodes[i].w, uv);
      if (support->EvalPoint(uv[0], uv[1]).DistanceTo(nodes[i].p) > tol) return false;
      if (i > 0 && middles) {
        double h[2];
        KROMathPoint hp;
        HermiteMiddle(nodes[i - 1], nodes[i], h, hp);
        at(0.5 * (nodes[i - 1].w + nodes[i].w), uv);
        if (support->EvalPoint(uv[0], uv[1]).DistanceTo(hp) > tol) return false;
      }
    }
    return true;
  };
  // Straight: uv(w) = a.uv + rate (w - a.w).
  const double du = b.uv[0] - a.uv[0], dv = b.uv[1] - a.uv[1], length = std::hypot(du, dv);
  if (length > 0.0 && fits([&](double wq, double uv[2]) {
        const double t = (wq - a.w) / span;
        uv[0] = a.uv[0] + t * du;
        uv[1] = a.uv[1] + t * dv;
      })) {
    // The pline from a.uv along the unit direction: its parameter is the
    // length from a.uv, (w - a.w) length / span.
    splines.pkind = 1;
    splines.q[0] = a.uv[0];
    splines.q[1] = a.uv[1];
    splines.dq[0] = du / length;
    splines.dq[1] = dv / length;
    splines.pscale = length / span;
    splines.poffset = -a.w * splines.pscale;
    splines.plo = 0.0;
    splines.phi = length;
    return;
  }
  if (n < 3 || !support->IsATypeOf(KROTypePlane)) return;
  // Circular: the circle through three nodes in the parameters, turned at
  // a constant rate along w.
  const double* p0 = a.uv;
  const double* p1 = nodes[n / 3].uv;
  const double* p2 = nodes[(2 * n) / 3].uv;
  const double ax = p1[0] - p0[0], ay = p1[1] - p0[1], bx = p2[0] - p0[0], by = p2[1] - p0[1];
  const double det = 2.0 * (ax * by - ay * bx);
  if (!(std::fabs(det) > 0.0)) return;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  const double cu = p0[0] + (by * a2 - ay * b2) / det, cv = p0[1] + (ax * b2 - bx * a2) / det;
  const double rho = std::hypot(p0[0] - cu, p0[1] - cv);
  if (!(rho > 0.0) || !std::isfinite(rho)) return;
  // The angle turned from the first node to the last, node by node.
  double turned = 0.0, prev = std::atan2(p0[1] - cv, p0[0] - cu);
  const double start = prev;
  for (size_t i = 1; i < n; ++i) {
    const double angle = std::atan2(nodes[i].uv[1] - cv, nodes[i].uv[0] - cu);
    double step = angle - prev;
    step -= KRO2PI * std::round(step / KRO2PI);
    turned += step;
    prev = angle;
  }
  if (std::fabs(turned) > KRO2PI + tol / rho) return;
  turned = std::max(-KRO2PI, std::min(KRO2PI, turned));
  const double rate = turned / span;
  if (!(std::fabs(rate) > 0.0)) return;
  if (!fits([&](double wq, double uv[2]) {
        const double angle = start + rate * (wq - a.w);
        uv[0] = cu + rho * std::cos(angle);
        uv[1] = cv + rho * std::sin(angle);
      }))
    return;
  // The pcircle's parameter is rho times its angle.
  splines.pkind = 2;
  splines.q[0] = cu;
  splines.q[1] = cv;
  splines.prho = rho;
  splines.plo = std::min(start, start + turned);
  splines.phi = std::max(start, start + turned);
  splines.pscale = rho * rate;
  splines.poffset = rho * (start - rate * a.w);
  splines.porient = rate > 0.0 ? 1 : -1;
}

}  // namespace

bool KROConnectPiece::Data::TrackNodeAt(int track, double wq, const double* ref, TrackNode& node,
                                        bool derivatives) const {
  std::vector<double> x, t;
  double p[3];
  node.w = wq;
  if (!Section(wq, x) || !ContactAt(track, x.data(), p, node.uv)) return false;
  const KROSurface* s = TrackSurface(track);
  if (ref) Unwrap(s, node.uv, ref);
  if (!derivatives) {
    node.duv[0] = node.duv[1] = 0.0;
    node.p = s->EvalPoint(node.uv[0], node.uv[1]);
    node.dp = KROMathVector(0.0, 0.0, 0.0);
    return true;
  }
  if (!engine->Tangent(x, t)) return false;
  // Central differences along the solution's tangent.
  double scale = 1.0;
  for (double v : x) scale = std::max(scale, std::fabs(v));
  const double e = kro_platform::ga::kDifferenceShare * scale;
  std::vector<double> a(x), b(x);
  for (size_t k = 0; k < x.size(); ++k) {
    a[k] -= e * t[k];
    b[k] += e * t[k];
  }
  double ua[2], ub[2], pa[3], pb[3];
  if (!ContactAt(track, a.data(), pa, ua) || !ContactAt(track, b.data(), pb, ub)) return false;
  Unwrap(s, ua, node.uv);
  Unwrap(s, ub, node.uv);
  // The piece's parameter along the tangent: an unknown, else the length
  // of the centres' path, increasing along the stored points.
  double rate;
  const int k = fn->PieceParameterUnknown();
  if (onUnknown && k >= 0) {
    rate = t[static_cast<size_t>(k)] * unknownRate;
  } else {
    double ca[3], cb[3];
    if (!fn->SectionCentre(a.data(), ca) || !fn->SectionCentre(b.data(), cb)) return false;
    rate = std::sqrt((cb[0] - ca[0]) * (cb[0] - ca[0]) + (cb[1] - ca[1]) * (cb[1] - ca[1]) +
                     (cb[2] - ca[2]) * (cb[2] - ca[2])) /
           (2.0 * e);
    size_t i = static_cast<size_t>(std::upper_bound(w.begin(), w.end(), wq) - w.begin());
    i = std::min(std::max<size_t>(i, 1), points.size() - 1);
    double along = 0.0;
    for (size_t q = 0; q < x.size(); ++q) along += (points[i][q] - points[i - 1][q]) * t[q];
    if (along < 0.0) rate = -rate;
  }
  if (!(std::fabs(rate) > kro_platform::ga::kDegenerateRatio)) return false;
  for (int j = 0; j < 2; ++j) node.duv[j] = (ub[j] - ua[j]) / (2.0 * e * rate);
  KROMathVector su, sv;
  s->Evaluate(node.uv[0], node.uv[1], &node.p, &su, &sv);
  node.dp = su * node.duv[0] + sv * node.duv[1];
  return true;
}

bool KROConnectPiece::Data::ContactAt(int track, const double* x, double p[3], double uv[2]) const {
  return track == kMiddleTrack ? fn->MiddleContact(x, p, uv) : fn->Contact(track, x, p, uv);
}

KROSurface* KROConnectPiece::Data::TrackSurface(int track) const {
  return track == kMiddleTrack ? fn->GetMiddleSurface() : fn->GetTrackSurface(track);
}

KROGeometry* KROConnectPiece::Data::ExactTrack(int track, KROSurface* support, double res, double tol) const {
  // The nodes spread evenly along the range, each a fraction of a turn from
  // the last (its periodic parameters taken next to the last's). The line
  // or circle and the pcurve are read from the contacts alone (no span's
  // cubic middle is checked); the first node's derivative orients a circle.
  constexpr int kSpans = 8;
  std::vector<TrackNode> nodes(kSpans + 1);
  for (int i = 0; i <= kSpans; ++i) {
    const double wq = i == kSpans ? hi : lo + (hi - lo) * i / kSpans;
    if (!TrackNodeAt(track, wq, i > 0 ? nodes[static_cast<size_t>(i - 1)].uv : nullptr,
                     nodes[static_cast<size_t>(i)], i == 0))
      return nullptr;
  }
  double spread = 0.0;
  for (const TrackNode& n : nodes) spread = std::max(spread, n.p.DistanceTo(nodes[0].p));
  if (!(spread > res)) return nullptr;
  TrackSplines splines;
  // A guide's own track runs at its speed over the parallel's.
  StraightTrack(nodes, tol, splines, false, true);
  if (!splines.straight) CircularTrack(nodes, tol, splines, false, true);
  if (!splines.straight && !splines.circular) return nullptr;
  ClosedFormPCurve(nodes, support, tol, splines, false);
  if (splines.pkind == 0) return nullptr;
  return MakeTrack(factory, support, spread, KROMathPoint2D(nodes[0].uv[0], nodes[0].uv[1]), splines);
}

KROGeometry* KROConnectPiece::Data::HermiteTrack(int track) const {
  using namespace kro_platform;
  KROSurface* support = TrackSurface(track);
  if (!support) KRORaiseGeoOpIn("GeoOpInIndex", "this track lies on no surface");
  const double res = ga::LengthResolution(factory);
  const double tol = kro_tol::kApproximationShare * res;
  auto fail = []() { KRORaiseGeoOpInt("GeoOpIntApproximation", "no section along the track"); };
  if (exact && !moved) {
    if (KROGeometry* made = ExactTrack(track, support, res, tol)) return made;
  }
  // Spans split until the Hermite cubic's middle, on the surface, lies
  // within a tenth of the resolution of the contact there (a few levels
  // at least, so that a turn between the first nodes is seen).
  const int minDepth = 2, maxDepth = 30;
  std::vector<TrackNode> nodes(1);
  if (!TrackNodeAt(track, lo, nullptr, nodes[0])) fail();
  // Periodic parameters are taken next to the value the neighbour's
  // derivative predicts; over a long span that guess may miss by a period,
  // so the nodes are accepted from the start on and each span starts at the
  // last node accepted, with the parameters it was accepted with: the
  // pcurve runs on continuously across a seam, a turn past the period
  // included.
  auto predicted = [](const TrackNode& from, double wq, double ref[2]) {
    for (int j = 0; j < 2; ++j) ref[j] = from.uv[j] + from.duv[j] * (wq - from.w);
  };
  const bool periodic[2] = {support->IsUPeriodic() != 0, support->IsVPeriodic() != 0};
  const double period[2] = {periodic[0] ? support->GetUPeriod() : 0.0, periodic[1] ? support->GetVPeriod() : 0.0};
  // The span from the last node to b: b taken next to the middle's
  // prediction; accepted when the cubic's middle also lies within a quarter
  // period of the middle's periodic parameters (ends a period apart make a
  // middle half a period off, whatever the surface's point there).
  std::function<void(TrackNode, int)> split = [&](TrackNode b, int depth) {
    const TrackNode a = nodes.back();
    TrackNode m;
    const double wm = 0.5 * (a.w + b.w);
    double ref[2];
    predicted(a, wm, ref);
    if (depth > maxDepth || !TrackNodeAt(track, wm, ref, m)) fail();
    predicted(m, b.w, ref);
    Unwrap(support, b.uv, ref);
    double h[2];
    KROMathPoint hp;
    HermiteMiddle(a, b, h, hp);
    bool inPhase = depth >= minDepth;
    for (int j = 0; inPhase && j < 2; ++j) inPhase = !(period[j] > 0.0) || std::fabs(h[j] - m.uv[j]) <= 0.25 * period[j];
    if (inPhase && support->EvalPoint(h[0], h[1]).DistanceTo(m.p) <= tol && hp.DistanceTo(m.p) <= tol) {
      nodes.push_back(b);
      return;
    }
    split(m, depth + 1);
    split(b, depth + 1);
  };
  TrackNode last;
  if (!TrackNodeAt(track, hi, nodes[0].uv, last)) fail();
  split(last, 0);
  double spread = 0.0;
  for (const TrackNode& n : nodes) spread = std::max(spread, n.p.DistanceTo(nodes[0].p));
  // Cubic pieces with triple inner knots: the Hermite cubics exactly.
  std::vector<double> knots;
  std::vector<int> mults;
  TrackSplines splines;
  for (size_t i = 0; i < nodes.size(); ++i) {
    knots.push_back(nodes[i].w);
    mults.push_back(i == 0 || i + 1 == nodes.size() ? 4 : 3);
    const KROMathPoint& p = nodes[i].p;
    const KROMathVector& dp = nodes[i].dp;
    const KROMathPoint2D q(nodes[i].uv[0], nodes[i].uv[1]);
    const KROMathVector2D dq(nodes[i].duv[0], nodes[i].duv[1]);
    if (i > 0) {
      const double h = (nodes[i].w - nodes[i - 1].w) / 3.0;
      splines.poles2.push_back(q - dq * h);
      splines.poles3.push_back(p - dp * h);
    }
    splines.poles2.push_back(q);
    splines.poles3.push_back(p);
    if (i + 1 < nodes.size()) {
      const double h = (nodes[i + 1].w - nodes[i].w) / 3.0;
      splines.poles2.push_back(q + dq * h);
      splines.poles3.push_back(p + dp * h);
    }
  }
  if (nodes.size() >= 2) splines.knots3 = splines.knots2 = KROKnotVector(3, 0, knots, mults);
  // A contact running straight at unit speed along the piece's parameter
  // (the parallel of a straight guide on a plane, whose parameter is the
  // length along it) is a line, made as one: its meetings and overlaps
  // with other curves are then read in closed form. The merged curve's gap
  // to the pcurve is proven as for the spline.
  if (nodes.size() >= 2 && spread > res) StraightTrack(nodes, tol, splines);
  if (nodes.size() >= 3 && spread > res && !splines.straight) CircularTrack(nodes, tol, splines);
  if (nodes.size() >= 2 && spread > res) ClosedFormPCurve(nodes, support, tol, splines);
  return MakeTrack(factory, support, spread, KROMathPoint2D(nodes[0].uv[0], nodes[0].uv[1]), splines);
}

KROGeometry* KROConnectPiece::BuildMiddleTrack() const {
  if (!_d->fn->GetMiddleSurface()) return nullptr;
  return _d->HermiteTrack(Data::kMiddleTrack);
}

KROGeometry* KROConnectPiece::BuildTrack(int track) const {
  using namespace kro_platform;
  CheckTrack(track);
  if (!_d->fn->HasBlendSurface()) return _d->HermiteTrack(track);
  KROGeoFactory* f = _d->factory;
  KROSurface* support = _d->fn->GetTrackSurface(track);
  // On an elementary blend the contact runs straight at the centre's speed
  // (a line with its pline), read without approximating the surface.
  if (_d->Elementary() != Data::kNoElementary) {
    const double res = ga::LengthResolution(f);
    if (KROGeometry* made = _d->ExactTrack(track, support, res, kro_tol::kApproximationShare * res)) return made;
  }
  const KROFilletPatch& p = _d->Whole();
  // The contact curve: the surface's border row on this support (the
  // sections' arcs start on support 0 and end on support 1).
  const int nu = p.uKnots.GetNbControlPoints(), nv = p.vKnots.GetNbControlPoints();
  const int column = track == 0 ? 0 : nv - 1;
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  double spread = 0.0;
  for (int i = 0; i < nu; ++i) {
    poles.push_back(p.poles[static_cast<size_t>(i * nv + column)]);
    weights.push_back(p.weights[static_cast<size_t>(i * nv + column)]);
    spread = std::max(spread, poles.back().DistanceTo(poles.front()));
  }
  TrackSplines splines;
  splines.knots3 = p.uKnots;
  splines.poles3 = std::move(poles);
  splines.weights3 = &weights;
  splines.knots2 = p.trackKnots;
  splines.poles2 = p.trackPoles[track];
  return MakeTrack(f, support, spread, p.trackPoles[track].front(), splines);
}

int KROConnectPiece::Deform(const KROSurParam* const start[2], const KROSurParam* const end[2]) {
  Data& d = *_d;
  if (!d.fn->HoldsContactParameters())
    KRORaiseGeoOpIn("GeoOpInTool", "the pieces of this tool keep their ends");
  const KROSurParam* const* target[2] = {start, end};
  double delta[2][4] = {{0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
  for (int e = 0; e < 2; ++e) {
    if (!target[e]) continue;
    std::vector<double> x;
    if (!d.Section(e == 0 ? d.lo : d.hi, x)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at an end of the piece");
    for (int k = 0; k < 2; ++k) {
      const KROSurParam* q = target[e][k];
      if (!q) continue;
      const double uv[2] = {q->GetU(), q->GetV()};
      KROSurLimits lim;
      const KROSurface* sk = d.fn->GetTrackSurface(k);
      sk->GetMaxLimits(lim);
      const double low[2] = {lim.GetUMin(), lim.GetVMin()}, high[2] = {lim.GetUMax(), lim.GetVMax()};
      const bool periodic[2] = {sk->IsUPeriodic() != 0, sk->IsVPeriodic() != 0};
      const double period[2] = {periodic[0] ? sk->GetUPeriod() : 0.0, periodic[1] ? sk->GetVPeriod() : 0.0};
      for (int j = 0; j < 2; ++j) {
        if (!std::isfinite(uv[j]) || (!periodic[j] && (uv[j] < low[j] || uv[j] > high[j])))
          KRORaiseGeoOpIn("GeoOpInValue", "a new end of the piece lies off its support");
        double m = uv[j] - x[2 * k + j];
        // Periodic parameters move by less than half a turn.
        if (periodic[j]) m -= std::round(m / period[j]) * period[j];
        delta[e][2 * k + j] = m;
      }
    }
  }
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < 4; ++k) d.move[e][k] += delta[e][k];
  d.moved = true;
  d.whole.reset();
  return 0;
}

KROFilletSurface* KROConnectPiece::ComputeSurface(double w0, double w1, KROPCurve* pcurves[4], int& orientation,
                                                  KROCrvLimits limits[4]) const {
  using namespace kro_platform;
  if (!pcurves || !limits) KRORaiseGeoOpIn("GeoOpInNull", "the pcurve and limit arrays are needed");
  _d->CheckBlend();
  _d->CheckParameter(w0);
  _d->CheckParameter(w1);
  if (!(w1 > w0)) KRORaiseGeoOpIn("GeoOpInValue", "the surface's range is empty");
  const Data& d = *_d;
  auto sectionAt = [&d](double w, KROFilletSection& s) { return d.SectionAt(w, s); };
  KROGeoFactory* f = d.factory;
  KROSurface* support[2] = {d.fn->GetTrackSurface(0), d.fn->GetTrackSurface(1)};
  // An elementary surface where the tool and its supports make one; else
  // the approximation, which keeps its contact tracks (its intersection
  // with a support is read on them).
  KROFilletSurface* surface = d.ElementarySurface(w0, w1);
  if (!surface) {
    const bool whole = w0 <= d.lo && w1 >= d.hi;
    const KROFilletPatch patch = whole ? d.Whole() : d.Approximate(w0, w1);
    KROFilletTracks tracks;
    tracks.knots = patch.trackKnots;
    for (int k = 0; k < 2; ++k) tracks.poles[k] = patch.trackPoles[k];
    surface = f->CreateFilletSurface(patch.uKnots, patch.vKnots, patch.poles, &patch.weights, support[0],
                                     d.fn->GetSupportValue(0), support[1], d.fn->GetSupportValue(1),
                                     d.fn->GetCircularIsos(), &tracks);
  }
  // Removed again, supports kept, when what follows fails.
  struct Made {
    KROGeoFactory* f;
    KROFilletSurface* s;
    KROSurface* keep[2];
    ~Made() {
      if (s) ga::RemoveUnread(f, s, {keep[0], keep[1]});
    }
  } made{f, surface, {support[0], support[1]}};
  const KROSurParam corner[4] = {KROSurParam(w0, 0.0), KROSurParam(w0, 1.0), KROSurParam(w1, 1.0), KROSurParam(w1, 0.0)};
  // Along border 1, across the start, along border 2, across the end.
  const int from[4] = {0, 0, 1, 3}, to[4] = {3, 1, 2, 2};
  // No pcurve across an end whose section is a point (within the
  // resolution): that side of the surface is degenerate.
  const double res = ga::LengthResolution(f);
  bool point[2] = {false, false};
  for (int e = 0; e < 2; ++e) {
    KROFilletSection end;
    point[e] = sectionAt(e == 0 ? w0 : w1, end) && end.contact[0].DistanceTo(end.contact[1]) <= res &&
               end.contact[0].DistanceTo(end.centre) <= res;
  }
  for (int k = 0; k < 4; ++k) {
    if ((k == 1 && point[0]) || (k == 3 && point[1])) {
      pcurves[k] = nullptr;
      limits[k].SetEmpty();
      continue;
    }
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

namespace {

// The sign of a value, 0 within the tolerance.
int SignOf(double v, double tol) { return v > tol ? 1 : (v < -tol ? -1 : 0); }

}  // namespace

// A sweep value along the piece: its sign, 2 where it changes sign inside
// the range.
int KROConnectPiece::Data::SweepSign(bool side) const {
  const kro_platform::KROSweepSegmentFunction& sweep = Sweep();
  auto value = [this, &sweep, side](double wq, double& v) {
    std::vector<double> x;
    return Section(wq, x) && (side ? sweep.Side(x.data(), v) : sweep.Direction(x.data(), v));
  };
  if (!SignChanges(value).empty()) return 2;
  double v;
  if (!value(0.5 * (lo + hi), v)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at the middle of the piece");
  return SignOf(v, side ? kro_tol::kFineShare * kro_platform::ga::LengthResolution(factory) : 0.0);
}

std::vector<double> KROConnectPiece::Data::SideChanges() const {
  const kro_platform::KROSweepSegmentFunction& sweep = Sweep();
  std::vector<double> at{lo};
  for (double wq : SignChanges([this, &sweep](double wi, double& v) {
         std::vector<double> x;
         return Section(wi, x) && sweep.Side(x.data(), v);
       }))
    at.push_back(wq);
  at.push_back(hi);
  return at;
}

int KROConnectPiece::QueryInteger(int number) const {
  if (number != 1 && number != 2) {
    _d->Sweep();
    KRORaiseGeoOpIn("GeoOpInValue", "queries 1 and 2 answer an integer");
  }
  return _d->SweepSign(number == 1);
}

double KROConnectPiece::QueryReal(int number) const {
  const kro_platform::KROSweepSegmentFunction& sweep = _d->Sweep();
  if (number != 3) KRORaiseGeoOpIn("GeoOpInValue", "query 3 answers a real");
  std::vector<double> x;
  double length;
  if (!_d->Section(_d->lo, x) || !sweep.Length(x.data(), length))
    KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section at the start of the piece");
  return length;
}

std::vector<double> KROConnectPiece::QueryParameters(int number) const {
  const kro_platform::KROSweepSegmentFunction& sweep = _d->Sweep();
  if (number != 4) KRORaiseGeoOpIn("GeoOpInValue", "query 4 answers parameters");
  std::vector<double> spine;
  for (double wq : _d->SideChanges()) {
    std::vector<double> x;
    double w;
    if (!_d->Section(wq, x) || !sweep.PieceParameter(x.data(), w))
      KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section where the guide changes side");
    spine.push_back(w);
  }
  return spine;
}

std::vector<int> KROConnectPiece::QueryPerInterval(int number) const {
  const kro_platform::KROSweepSegmentFunction& sweep = _d->Sweep();
  if (number != 5) KRORaiseGeoOpIn("GeoOpInValue", "query 5 answers one integer per interval");
  const std::vector<double> at = _d->SideChanges();
  const double tol = kro_tol::kFineShare * kro_platform::ga::LengthResolution(_d->factory);
  std::vector<int> sides;
  for (size_t i = 1; i < at.size(); ++i) {
    std::vector<double> x;
    double side;
    if (!_d->Section(0.5 * (at[i - 1] + at[i]), x) || !sweep.Side(x.data(), side))
      KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section inside an interval of the piece");
    sides.push_back(SignOf(side, tol));
  }
  return sides;
}

KROFilletSurface* KROConnectPiece::ComputeSurface(double w0, double w1, int track, long code, int border1,
                                                  int border2, KROPCurve* pcurves[4], int& orientation,
                                                  KROCrvLimits limits[4]) const {
  if (track != 0 && track != 1) KRORaiseGeoOpIn("GeoOpInIndex", "the range is read on track 0 or 1");
  if ((border1 != 0 && border1 != 1) || (border2 != 0 && border2 != 1) || border1 == border2)
    KRORaiseGeoOpIn("GeoOpInIndex", "the borders are the two tracks 0 and 1");
  if (code != kUnknownDegeneracy && (code < 0 || code > 15))
    KRORaiseGeoOpIn("GeoOpInValue", "the degeneracy code holds the bits 1, 2, 4 and 8, or is 255");
  KROFilletSurface* surface = ComputeSurface(w0, w1, pcurves, orientation, limits);
  // Border 1 first: along track 1 when it is named first.
  if (border1 == 1) {
    std::swap(pcurves[0], pcurves[2]);
    std::swap(limits[0], limits[2]);
  }
  if (code == kUnknownDegeneracy) return surface;
  // A border or an end the code says is a point has no pcurve: bits 1 and 2
  // the borders, 4 the start, 8 the end.
  const long bits[4] = {1, 4, 2, 8};
  for (int k = 0; k < 4; ++k)
    if (!(code & bits[k]) && pcurves[k]) {
      _d->factory->Remove(pcurves[k], 0);
      pcurves[k] = nullptr;
      limits[k] = KROCrvLimits();
    }
  return surface;
}
