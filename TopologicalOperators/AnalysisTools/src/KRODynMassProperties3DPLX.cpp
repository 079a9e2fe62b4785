// Volume, wet area, centre of gravity and inertia of a body.
#include "KRODynMassProperties3DPLX.h"

#include "KROBrepOpsSourcePositions.h"
#include "KRODynMassProperties2DPLX.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROAxialSurface.h"
#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEnvironment.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROMassQuadrature.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROSurface.h"
#include "KROTabulatedCylinder.h"
#include "KROTopOpArguments.h"
#include "KROTopOpInError.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROPoint.h"
#include "TopologicalOperatorsInputError.h"

namespace {

namespace pos = kro_brepops_positions;
using kro_mass::VectorIntegral;

// "DebugMP3D" is read once, when the library is loaded.
const bool kTrace = KROGetEnv("DebugMP3D") != nullptr;

// Slots of the sums of a face, a shell or a body: the volume, the area, the
// three first moments and the six second moments (x^2, y^2, z^2, yz, zx,
// xy), each about the reference point.
constexpr int kVolume = 0;
constexpr int kArea = 1;
constexpr int kFirst = 2;
constexpr int kSecond = 5;
constexpr int kNbSums = kro_mass::kMaxValues;
// Pieces of one adaptive integration at most, along a boundary piece and
// across the face at one of its points.
constexpr int kOuterPieces = 400;
constexpr int kInnerPieces = 100;
// Share of a boundary piece's target left to the inner integrals.
constexpr double kInnerShare = 0.25;
// Share of the precision asked that the targets set from estimated
// magnitudes ask for (the estimates may be off, the error estimates of the
// rules are pessimistic: the answers come out well within the precision).
constexpr double kFirstTargetShare = 0.0001;

[[noreturn]] void RaiseInvalidTopology(const KROSourcePosition& at) {
  TopologicalOperatorsInputError* e = new TopologicalOperatorsInputError(0x20002);
  e->Throw(at.file, at.line, nullptr);
}

void TracePoint(const KROMathPoint& p) {
  KROPLXOutput::_std_out << "(" << p.GetX() << ", " << p.GetY() << ", " << p.GetZ() << ")";
}

// Two parameter points differ when u or v differ at all: the segment
// closing even the smallest gap between two pcurves counts, since what it
// adds depends on where the inner integrals start (the middle of each
// face's box), which two faces on either side of one edge do not share.
bool Differ(const KROSurParam& a, const KROSurParam& b) { return a.GetU() != b.GetU() || a.GetV() != b.GetV(); }

// First and second moments about the origin from those about the point c
// of a part of the given mass.
void ToOrigin(const VectorIntegral& s, const double c[3], double mass, double first[3], double second[6]) {
  const double* m = s.value + kFirst;
  const double* q = s.value + kSecond;
  for (int i = 0; i < 3; ++i) {
    first[i] = m[i] + c[i] * mass;
    second[i] = q[i] + 2.0 * c[i] * m[i] + c[i] * c[i] * mass;
  }
  // The products yz, zx, xy.
  const int pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    const int i = pairs[k][0], j = pairs[k][1];
    second[3 + k] = q[3 + k] + c[i] * m[j] + c[j] * m[i] + c[i] * c[j] * mass;
  }
}

// The degree in the turn of the integrands on a turned surface and the
// nodes that read them (see InnerTurned).
constexpr int kTurnDegree = 4;
constexpr int kTurnNodes = 2 * kTurnDegree + 1;

// The states of a face's axis of turn.
constexpr int kAxisRefused = -1;
constexpr int kAxisToConfirm = 0;
constexpr int kAxisConfirmed = 1;
// The share of a parallel's size its coefficients from three points and
// from one turned about the axis agree to (values accumulated from a few
// evaluations; a wrong axis or turn misses by the parallel's own size), and
// the least radius, as a share of that size, of a parallel that orients the
// axis (nearer the axis it lies beside a pole, where r_u fades).
constexpr double kAxisAgreementShare = kro_tol::kAccumulatedRounding;
constexpr double kAxisOrientShare = kro_tol::kPoleNeighbourhoodRatio;

// The face being integrated.
struct FaceWork {
  const KROSurface* surface = nullptr;
  int mode = 0;  // 0 volume, 1 area
  double shift[3] = {0.0, 0.0, 0.0};
  double u0 = 0.0;
  // The inner integrals are cut into pieces no longer than this (a quarter
  // turn of a periodic u) and at these knots of the surface.
  double spanU = KROMathInfinite;
  std::vector<double> uKnots;
  // The normal has no z component: no volume nor moments of volume.
  bool flat = false;
  // A cylinder, cone, sphere or torus (or an offset of one), whose u is a
  // constant times the angle about its axis: the angle per unit of u, 0
  // for any other surface.
  double turn = 0.0;
  // A sphere or torus (or an offset of one), whose v is a constant times
  // the angle along its meridian circles: that angle per unit of v, 0 for
  // any other surface.
  double turnV = 0.0;
  // The quantities integrated: all of them, or the volume and the area
  // alone when no moment is asked for (the moments are then left at 0).
  int count = kNbSums;
  const double* targets = nullptr;
  // An inner integral that missed its target, and the most it can weigh.
  bool innerMissed = false;
  double innerLost[kNbSums] = {};
  // On a turned surface: the weights of the nodes of the turn in the
  // integral from u0 to the last u asked for (a boundary path of constant u
  // asks for the same u at every one of its points), the cosines and sines
  // of the multiples of u0's angle, read once.
  bool haveStart = false;
  double startCos[kTurnDegree + 1] = {}, startSin[kTurnDegree + 1] = {};
  bool haveWeights = false;
  double weightsU = 0.0;
  double weights[kTurnNodes] = {};
  // The axis of the turn (a point and the unit direction u turns about),
  // read from the surface, to be confirmed on the first parallel (see
  // ConfirmAxis), confirmed or refused.
  int axisState = kAxisRefused;
  double axisOrigin[3] = {0.0, 0.0, 0.0};
  double axisDir[3] = {0.0, 0.0, 0.0};
};

// The integrands at (u, v) about the reference point. Volume mode: the flux
// of fields parallel to z through the surface element, with J the z
// component of r_u x r_v and (x, y, z) the point about the reference:
// volume z J, first moments x z J, y z J, z^2 J / 2, second moments
// x^2 z J, y^2 z J, z^3 J / 3, y z^2 J / 2, x z^2 J / 2, x y z J. Area mode:
// the area element |r_u x r_v| and its moments.
// The integrands at the point p of normal n = r_u x r_v.
void IntegrandAt(const FaceWork& w, const double p[3], const double n[3], double* out) {
  const double x = p[0] - w.shift[0], y = p[1] - w.shift[1], z = p[2] - w.shift[2];
  const double area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  out[kArea] = area;
  if (w.count <= kFirst) {
    out[kVolume] = w.mode == 0 && !w.flat ? z * n[2] : 0.0;
    return;
  }
  if (w.mode == 0) {
    const double base = w.flat ? 0.0 : z * n[2];
    out[kVolume] = base;
    out[kFirst] = base * x;
    out[kFirst + 1] = base * y;
    out[kFirst + 2] = 0.5 * base * z;
    out[kSecond] = base * x * x;
    out[kSecond + 1] = base * y * y;
    out[kSecond + 2] = base * z * z / 3.0;
    out[kSecond + 3] = 0.5 * base * y * z;
    out[kSecond + 4] = 0.5 * base * z * x;
    out[kSecond + 5] = base * x * y;
  } else {
    out[kVolume] = 0.0;
    out[kFirst] = area * x;
    out[kFirst + 1] = area * y;
    out[kFirst + 2] = area * z;
    out[kSecond] = area * x * x;
    out[kSecond + 1] = area * y * y;
    out[kSecond + 2] = area * z * z;
    out[kSecond + 3] = area * y * z;
    out[kSecond + 4] = area * z * x;
    out[kSecond + 5] = area * x * y;
  }
}

void Integrand(const FaceWork& w, double u, double v, double* out) {
  KROMathPoint p;
  KROMathVector su, sv;
  w.surface->Evaluate(u, v, &p, &su, &sv);
  const KROMathVector n = su ^ sv;
  const double pc[3] = {p.GetX(), p.GetY(), p.GetZ()}, nc[3] = {n.GetX(), n.GetY(), n.GetZ()};
  IntegrandAt(w, pc, nc, out);
}

// The surface an offset (of an offset...) is taken from, the surface itself
// when it is no offset; null when a base is missing.
const KROSurface* OffsetBase(const KROSurface* surface) {
  const KROSurface* base = surface;
  while (base && base->IsATypeOf(KROTypeOffsetSurface))
    base = static_cast<const KROOffsetSurface*>(base)->GetBaseSurface();
  return base;
}

// The angle per unit of u of a surface turned about an axis by its u (a
// cylinder, cone, sphere or torus, or an offset of one: an offset keeps
// its base's parameters), 0 for any other surface.
double TurnOf(const KROSurface* surface) {
  const KROSurface* base = OffsetBase(surface);
  if (!base) return 0.0;
  if (!(base->IsATypeOf(KROTypeCylinder) || base->IsATypeOf(KROTypeCone) || base->IsATypeOf(KROTypeSphere) ||
        base->IsATypeOf(KROTypeTorus)))
    return 0.0;
  if (!base->IsUPeriodic()) return 0.0;
  const double period = base->GetUPeriod();
  return std::isfinite(period) && period > 0.0 ? KRO2PI / period : 0.0;
}

// On a surface turned about an axis by its angle t = turn * u, at a given
// v, the point and r_u x r_v are a + b cos t + c sin t (the meridian's
// point and normal turned), so every integrand (a product of at most four
// of their coordinates) is a trigonometric polynomial of degree at most 4
// in t. Three points of the surface give the point and the normal
// everywhere on the parallel; the integrands at nine angles give their
// nine coefficients exactly; the integral across the face is then closed.
struct TurnTables {
  // cos and sin of m * 2 pi k / 9.
  double c[kTurnDegree + 1][kTurnNodes];
  double s[kTurnDegree + 1][kTurnNodes];
  TurnTables() {
    for (int m = 0; m <= kTurnDegree; ++m)
      for (int k = 0; k < kTurnNodes; ++k) {
        const double a = KRO2PI * ((m * k) % kTurnNodes) / kTurnNodes;
        c[m][k] = std::cos(a);
        s[m][k] = std::sin(a);
      }
  }
};

// The weight of each node of the turn in the integral over u from u0 to u,
// kept on the face's work for the next call at the same u.
const double* TurnWeights(FaceWork& w, const TurnTables& tables, double u);

// The coefficients a, b, c of the point and of the normal turned by t
// about the unit axis k through o (turning by +t about k as u grows):
// x(t) = a + b cos t + c sin t, with a the part along the axis (and o's),
// b the rest, c = k x b.
void TurnedAbout(const double o[3], const double k[3], const double p0[3], const double n0[3], double pa[3],
                 double pb[3], double pc[3], double na[3], double nb[3], double nc[3]) {
  const double r[3] = {p0[0] - o[0], p0[1] - o[1], p0[2] - o[2]};
  const double along = r[0] * k[0] + r[1] * k[1] + r[2] * k[2];
  const double nAlong = n0[0] * k[0] + n0[1] * k[1] + n0[2] * k[2];
  for (int i = 0; i < 3; ++i) {
    pa[i] = o[i] + along * k[i];
    pb[i] = r[i] - along * k[i];
    na[i] = nAlong * k[i];
    nb[i] = n0[i] - na[i];
  }
  const auto cross = [k](const double* b, double* c) {
    c[0] = k[1] * b[2] - k[2] * b[1];
    c[1] = k[2] * b[0] - k[0] * b[2];
    c[2] = k[0] * b[1] - k[1] * b[0];
  };
  cross(pb, pc);
  cross(nb, nc);
}

// The face's axis (the surface's, or its basis's for an offset) is taken
// for the turn once the coefficients read from three points of one
// parallel agree with those of its first point turned about it, oriented
// by the three points: to a rounding share of the parallel's size, on a
// parallel far enough from the axis to orient it. Refused for the face on
// a disagreement; a parallel too near the axis leaves it to the next one.
void ConfirmAxis(FaceWork& w, const double p0[3], const double n0[3], const double pa[3], const double pb[3],
                 const double pc[3], const double na[3], const double nb[3], const double nc[3]) {
  const auto norm = [](const double* x) { return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]); };
  const double* k = w.axisDir;
  const double radius = norm(pb);
  const double o[3] = {w.axisOrigin[0], w.axisOrigin[1], w.axisOrigin[2]};
  const double scaleP = norm(o) + norm(pa) + radius;
  const double scaleN = norm(na) + norm(nb);
  if (!(radius > kAxisOrientShare * scaleP)) return;
  // Orientation: b x c along +k when u turns about +k.
  const double turnSign =
      (pb[1] * pc[2] - pb[2] * pc[1]) * k[0] + (pb[2] * pc[0] - pb[0] * pc[2]) * k[1] + (pb[0] * pc[1] - pb[1] * pc[0]) * k[2];
  if (turnSign < 0.0)
    for (int i = 0; i < 3; ++i) w.axisDir[i] = -w.axisDir[i];
  double qa[3], qb[3], qc[3], ma[3], mb[3], mc[3];
  TurnedAbout(o, w.axisDir, p0, n0, qa, qb, qc, ma, mb, mc);
  const auto gap = [](const double* x, const double* y) {
    return std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]));
  };
  const double toleranceP = kAxisAgreementShare * scaleP, toleranceN = kAxisAgreementShare * scaleN;
  const bool agree = gap(qa, pa) <= toleranceP && gap(qb, pb) <= toleranceP && gap(qc, pc) <= toleranceP &&
                     gap(ma, na) <= toleranceN && gap(mb, nb) <= toleranceN && gap(mc, nc) <= toleranceN;
  w.axisState = agree ? kAxisConfirmed : kAxisRefused;
}

// The point's and the normal's coefficients a, b, c at one v: from the
// point and the normal at t = 0 turned about the face's axis once that is
// confirmed, else from three points of the surface (which confirm it).
void TurnCoefficients(FaceWork& w, double v, double pa[3], double pb[3], double pc[3], double na[3], double nb[3],
                      double nc[3]) {
  if (w.axisState == kAxisConfirmed) {
    KROMathPoint q;
    KROMathVector su, sv;
    w.surface->Evaluate(0.0, v, &q, &su, &sv);
    const KROMathVector m = su ^ sv;
    double p0[3], n0[3];
    q.GetCoord(p0);
    m.GetCoord(n0);
    TurnedAbout(w.axisOrigin, w.axisDir, p0, n0, pa, pb, pc, na, nb, nc);
    return;
  }
  // The point and the normal at t = 0, 2 pi / 3, 4 pi / 3 (the nodes 0, 3
  // and 6).
  double p[3][3], n[3][3];
  for (int j = 0; j < 3; ++j) {
    KROMathPoint q;
    KROMathVector su, sv;
    w.surface->Evaluate(KRO2PI * j / (3.0 * w.turn), v, &q, &su, &sv);
    const KROMathVector m = su ^ sv;
    q.GetCoord(p[j]);
    n[j][0] = m.GetX();
    n[j][1] = m.GetY();
    n[j][2] = m.GetZ();
  }
  const double rootThree = std::sqrt(3.0);
  for (int i = 0; i < 3; ++i) {
    pa[i] = (p[0][i] + p[1][i] + p[2][i]) / 3.0;
    pb[i] = (2.0 * p[0][i] - p[1][i] - p[2][i]) / 3.0;
    pc[i] = (p[1][i] - p[2][i]) / rootThree;
    na[i] = (n[0][i] + n[1][i] + n[2][i]) / 3.0;
    nb[i] = (2.0 * n[0][i] - n[1][i] - n[2][i]) / 3.0;
    nc[i] = (n[1][i] - n[2][i]) / rootThree;
  }
  if (w.axisState == kAxisToConfirm) ConfirmAxis(w, p[0], n[0], pa, pb, pc, na, nb, nc);
}

// The integrands at the nine nodes of the turn at height v.
void TurnValues(FaceWork& w, const TurnTables& tables, double v, double g[kTurnNodes][kNbSums]) {
  double pa[3], pb[3], pc[3], na[3], nb[3], nc[3];
  TurnCoefficients(w, v, pa, pb, pc, na, nb, nc);
  for (int k = 0; k < kTurnNodes; ++k) {
    const double ck = tables.c[1][k], sk = tables.s[1][k];
    double pk[3], nk[3];
    for (int i = 0; i < 3; ++i) {
      pk[i] = pa[i] + pb[i] * ck + pc[i] * sk;
      nk[i] = na[i] + nb[i] * ck + nc[i] * sk;
    }
    IntegrandAt(w, pk, nk, g[k]);
  }
}

// The integral of the values g of the nodes by their weights.
VectorIntegral WeighTurn(const FaceWork& w, const double g[kTurnNodes][kNbSums], const double* weight) {
  VectorIntegral r;
  for (int q = 0; q < w.count; ++q) {
    double sum = 0.0, absSum = 0.0;
    for (int k = 0; k < kTurnNodes; ++k) {
      sum += weight[k] * g[k][q];
      absSum += std::fabs(weight[k] * g[k][q]);
    }
    r.value[q] = sum;
    r.absValue[q] = absSum;
  }
  return r;
}

VectorIntegral InnerTurned(FaceWork& w, double v, double u) {
  static const TurnTables tables;
  double g[kTurnNodes][kNbSums];
  TurnValues(w, tables, v, g);
  return WeighTurn(w, g, TurnWeights(w, tables, u));
}


const double* TurnWeights(FaceWork& w, const TurnTables& tables, double u) {
  if (w.haveWeights && w.weightsU == u) return w.weights;
  // The integral from t0 to t1 of cos(m t) and sin(m t), m = 0 to 4 (the
  // multiple angles by the recurrence of their cosines and sines).
  const double t0 = w.turn * w.u0, t1 = w.turn * u;
  double* c0 = w.startCos;
  double* s0 = w.startSin;
  if (!w.haveStart) {
    c0[0] = 1.0;
    s0[0] = 0.0;
    c0[1] = std::cos(t0);
    s0[1] = std::sin(t0);
    for (int m = 2; m <= kTurnDegree; ++m) {
      c0[m] = c0[m - 1] * c0[1] - s0[m - 1] * s0[1];
      s0[m] = s0[m - 1] * c0[1] + c0[m - 1] * s0[1];
    }
    w.haveStart = true;
  }
  double c1[kTurnDegree + 1], s1[kTurnDegree + 1];
  c1[0] = 1.0;
  s1[0] = 0.0;
  c1[1] = std::cos(t1);
  s1[1] = std::sin(t1);
  for (int m = 2; m <= kTurnDegree; ++m) {
    c1[m] = c1[m - 1] * c1[1] - s1[m - 1] * s1[1];
    s1[m] = s1[m - 1] * c1[1] + c1[m - 1] * s1[1];
  }
  double ic[kTurnDegree + 1], is[kTurnDegree + 1];
  ic[0] = (t1 - t0) / kTurnNodes;
  is[0] = 0.0;
  for (int m = 1; m <= kTurnDegree; ++m) {
    ic[m] = 2.0 * (s1[m] - s0[m]) / (m * kTurnNodes);
    is[m] = 2.0 * (c0[m] - c1[m]) / (m * kTurnNodes);
  }
  for (int k = 0; k < kTurnNodes; ++k) {
    double sum = 0.0;
    for (int m = 0; m <= kTurnDegree; ++m) sum += tables.c[m][k] * ic[m] + tables.s[m][k] * is[m];
    w.weights[k] = sum / w.turn;
  }
  w.weightsU = u;
  w.haveWeights = true;
  return w.weights;
}

// The cuts of [a, b] (in the direction from a to b): equal pieces no longer
// than span, and the knots strictly inside.
std::vector<double> Cuts(double a, double b, double span, const std::vector<double>& knots) {
  const double lo = std::min(a, b), hi = std::max(a, b);
  std::vector<double> c{lo};
  if (std::isfinite(span) && span > 0.0) {
    const int n = std::max(1, static_cast<int>(std::ceil((hi - lo) / span - kro_tol::kAccumulatedRounding)));
    for (int i = 1; i < n; ++i) c.push_back(lo + (hi - lo) * i / n);
  }
  for (double k : knots)
    if (k > lo && k < hi) c.push_back(k);
  c.push_back(hi);
  std::sort(c.begin(), c.end());
  c.erase(std::unique(c.begin(), c.end()), c.end());
  if (b < a) std::reverse(c.begin(), c.end());
  return c;
}

// The integral of f over the pieces between the cuts, each piece given the
// share of the targets of its length.
VectorIntegral OverCuts(const std::function<void(double, double*)>& f, const std::vector<double>& cuts,
                        const double* targets, int maxPieces, int n) {
  VectorIntegral r;
  const double whole = std::fabs(cuts.back() - cuts.front());
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    double t[kNbSums];
    const double share = whole > 0.0 ? std::fabs(cuts[i + 1] - cuts[i]) / whole : 1.0;
    for (int k = 0; k < n; ++k) t[k] = targets[k] * share;
    r.Add(kro_mass::IntegrateVector(f, n, cuts[i], cuts[i + 1], t, maxPieces), 1.0, n);
  }
  return r;
}

// The angle per unit of v along the meridian circles of a sphere or a
// torus, or of an offset of one (an offset keeps its base's parameters): a
// sphere's v runs from pole to pole (half a turn), a torus's round its
// period (a whole turn). 0 for any other surface.
double MeridianTurnOf(const KROSurface* surface) {
  const KROSurface* base = OffsetBase(surface);
  if (!base) return 0.0;
  double angle = 0.0, span = 0.0;
  if (base->IsATypeOf(KROTypeSphere)) {
    KROSurLimits whole;
    base->GetMaxLimits(whole);
    angle = KROPI;
    span = whole.GetVMax() - whole.GetVMin();
  } else if (base->IsATypeOf(KROTypeTorus) && base->IsVPeriodic()) {
    angle = KRO2PI;
    span = base->GetVPeriod();
  }
  return std::isfinite(span) && span > 0.0 ? angle / span : 0.0;
}

// The degree along a meridian circle of the integrals across the face: on
// a sphere or a torus the point is of degree 1 in the meridian's angle and
// r_u x r_v of degree 2, the area element |r_u x r_v| (of one sign over the
// face) of degree 1; the moments of volume are of degree 5, the volume of
// degree 3, the moments of area of degree 3.
int MeridianDegree(const FaceWork& w) {
  constexpr int kVolumeAlone = 3, kVolumeMoments = 5, kAreaMoments = 3;
  if (w.count <= kFirst) return kVolumeAlone;
  return w.mode == 0 ? kVolumeMoments : kAreaMoments;
}

// Solves a x = b in place for `rhs` right-hand sides (the columns of b, n
// rows each) by elimination with partial pivoting; false when a is singular.
bool SolveInPlace(std::vector<double>& a, int n, std::vector<double>& b, int rhs) {
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[pivot * n + c])) pivot = r;
    if (!(std::fabs(a[pivot * n + c]) > 0.0)) return false;
    if (pivot != c) {
      for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[pivot * n + k]);
      for (int k = 0; k < rhs; ++k) std::swap(b[c * rhs + k], b[pivot * rhs + k]);
    }
    for (int r = c + 1; r < n; ++r) {
      const double m = a[r * n + c] / a[c * n + c];
      if (m == 0.0) continue;
      for (int k = c; k < n; ++k) a[r * n + k] -= m * a[c * n + k];
      for (int k = 0; k < rhs; ++k) b[r * rhs + k] -= m * b[c * rhs + k];
    }
  }
  for (int c = n - 1; c >= 0; --c)
    for (int k = 0; k < rhs; ++k) {
      double x = b[c * rhs + k];
      for (int j = c + 1; j < n; ++j) x -= a[c * n + j] * b[j * rhs + k];
      b[c * rhs + k] = x / a[c * n + c];
    }
  return true;
}

// The share of the interval's length the sum of the rule's absolute weights
// may reach (a rule whose weights grow past it cancels large terms: left to
// the adaptive one), and the largest number of nodes.
constexpr double kMeridianWeightGrowth = 4.0;
constexpr int kMeridianMaxNodes = 16;

// A rule of the meridian: its nodes at angles from the middle of an
// interval of half-width `half`, the weights that integrate every
// trigonometric polynomial of the degree over it, the point off the nodes
// that confirms the polynomial and the nodes' shares of the value there.
struct MeridianWeights {
  int degree = 0;
  double half = 0.0;
  bool usable = false;
  int n = 0;
  double extra = 0.0;
  double nodes[kMeridianMaxNodes] = {};
  double weights[kMeridianMaxNodes] = {};
  double shares[kMeridianMaxNodes] = {};
};

// The rule for the degree and half-width: 2 degree + 1 nodes at the
// Chebyshev points (clear of the interval's ends, where a pole lies).
// Unusable when its weights would cancel large terms. The last one made is
// kept (the faces of one body share their meridians' lengths).
const MeridianWeights& MeridianWeightsFor(int degree, double half) {
  static thread_local MeridianWeights last;
  if (last.n > 0 && last.degree == degree && last.half == half) return last;
  MeridianWeights r;
  r.degree = degree;
  r.half = half;
  r.n = 2 * degree + 1;
  const int n = r.n;
  // The basis 1, cos(m s), sin(m s) at angle s from the middle (the
  // multiple angles by the recurrence of their cosines and sines).
  auto basis = [degree](double s, double* out) {
    const double c = std::cos(s), si = std::sin(s);
    out[0] = 1.0;
    double cm = 1.0, sm = 0.0;
    for (int m = 1; m <= degree; ++m) {
      const double next = cm * c - sm * si;
      sm = sm * c + cm * si;
      cm = next;
      out[2 * m - 1] = cm;
      out[2 * m] = sm;
    }
  };
  std::vector<double> a(n * n), b(n * 2);
  for (int k = 0; k < n; ++k) {
    r.nodes[k] = half * std::cos((2 * k + 1) * KROPI / (2 * n));
    double phi[kMeridianMaxNodes];
    basis(r.nodes[k], phi);
    for (int j = 0; j < n; ++j) a[j * n + k] = phi[j];
  }
  // Column 0: the integrals of the basis over [-half, half]; column 1: the
  // basis at the extra point.
  r.extra = half * std::cos(KROPI / n);
  double phiExtra[kMeridianMaxNodes];
  basis(r.extra, phiExtra);
  b[0] = 2.0 * half;
  b[1] = phiExtra[0];
  for (int m = 1; m <= degree; ++m) {
    b[(2 * m - 1) * 2] = 2.0 * std::sin(m * half) / m;
    b[2 * m * 2] = 0.0;
    b[(2 * m - 1) * 2 + 1] = phiExtra[2 * m - 1];
    b[2 * m * 2 + 1] = phiExtra[2 * m];
  }
  if (SolveInPlace(a, n, b, 2)) {
    double growth = 0.0;
    for (int k = 0; k < n; ++k) {
      r.weights[k] = b[k * 2];
      r.shares[k] = b[k * 2 + 1];
      growth += std::fabs(r.weights[k]);
    }
    r.usable = growth <= kMeridianWeightGrowth * 2.0 * half;
  }
  last = r;
  return last;
}

// The integral over v from lo to hi of f, a trigonometric polynomial of
// the given degree in the meridian's angle turnV * v, exact but for
// rounding, by the meridian's rule. The rule is taken once the polynomial
// through the nodes also gives f at the extra point, to a rounding share
// of the values; else (or when the rule is unusable) false, left to the
// adaptive rule.
bool MeridianRule(const std::function<void(double, double*)>& f, int count, double turnV, int degree, double lo,
                  double hi, VectorIntegral& out) {
  if (2 * degree + 1 > kMeridianMaxNodes || !(turnV > 0.0) || lo == hi) return false;
  const double mid = 0.5 * (lo + hi), half = 0.5 * turnV * std::fabs(hi - lo);
  const double direction = hi > lo ? 1.0 : -1.0;
  const MeridianWeights& rule = MeridianWeightsFor(degree, half);
  if (!rule.usable) return false;
  const int n = rule.n;
  double values[kMeridianMaxNodes][kNbSums];
  for (int k = 0; k < n; ++k) f(mid + rule.nodes[k] / turnV, values[k]);
  double atExtra[kNbSums];
  f(mid + rule.extra / turnV, atExtra);
  VectorIntegral r;
  for (int q = 0; q < count; ++q) {
    double sum = 0.0, absSum = 0.0, guess = 0.0, scale = std::fabs(atExtra[q]);
    for (int k = 0; k < n; ++k) {
      const double v = values[k][q];
      sum += rule.weights[k] * v;
      absSum += std::fabs(rule.weights[k] * v);
      guess += rule.shares[k] * v;
      scale += std::fabs(rule.shares[k] * v);
    }
    const double miss = std::fabs(guess - atExtra[q]);
    if (miss > kro_tol::kAccumulatedRounding * scale) return false;
    r.value[q] = direction * sum / turnV;
    r.absValue[q] = absSum / turnV;
    r.error[q] = miss * 2.0 * half / turnV;
  }
  out = r;
  return true;
}

// Two boundary pieces of constant u, at u1 and u2, over the same range of v
// run the other way round the face (the two sides of a seam): their sum is
// the integral over v from lo to hi of the integral across the face from
// u2 to u1, times the sign of the first piece. The nodes of the turn at
// each v serve both ends.
VectorIntegral AlongPairOfMeridians(FaceWork& w, double u1, double u2, double lo, double hi, double sign) {
  static const TurnTables tables;
  double weight[kTurnNodes];
  const double* w1 = TurnWeights(w, tables, u1);
  for (int k = 0; k < kTurnNodes; ++k) weight[k] = w1[k];
  const double* w2 = TurnWeights(w, tables, u2);
  for (int k = 0; k < kTurnNodes; ++k) weight[k] -= w2[k];
  auto f = [&](double v, double* out) {
    double g[kTurnNodes][kNbSums];
    TurnValues(w, tables, v, g);
    const VectorIntegral r = WeighTurn(w, g, weight);
    for (int k = 0; k < w.count; ++k) out[k] = sign * r.value[k];
  };
  // On a sphere or a torus the integral across the face is a trigonometric
  // polynomial along the meridian: integrated exactly.
  VectorIntegral exact;
  if (w.turnV > 0.0 && MeridianRule(f, w.count, w.turnV, MeridianDegree(w), lo, hi, exact)) return exact;
  return OverCuts(f, std::vector<double>{lo, hi}, w.targets, kOuterPieces, w.count);
}

// The integral across the face at height v: from u0 to u.
VectorIntegral Inner(FaceWork& w, double v, double u, const double* targets) {
  if (u == w.u0) return VectorIntegral();
  if (w.turn > 0.0) return InnerTurned(w, v, u);
  auto f = [&w, v](double s, double* out) { Integrand(w, s, v, out); };
  return OverCuts(f, Cuts(w.u0, u, w.spanU, w.uKnots), targets, kInnerPieces, w.count);
}

// Green's theorem along one boundary path from t0 to t1 whose point of the
// parameter plane and derivative at t are at(t) = (u, v, du, dv): the
// integral of the inner integral from u0 to u(t) times dv/dt, cut at the
// path's knots.
VectorIntegral AlongPath(FaceWork& w, const std::function<void(double, double*)>& at, double t0, double t1,
                         const std::vector<double>& knots) {
  if (t0 == t1) return VectorIntegral();
  const double length = std::fabs(t1 - t0);
  auto f = [&](double t, double* out) {
    double p[4];
    at(t, p);
    if (p[3] == 0.0) {
      for (int k = 0; k < w.count; ++k) out[k] = 0.0;
      return;
    }
    // The inner errors, weighted by |dv/dt| along the path, take a share
    // of the path's targets.
    double inner[kNbSums];
    const double scale = kInnerShare / (length * std::fabs(p[3]));
    for (int k = 0; k < w.count; ++k) inner[k] = w.targets[k] * scale;
    const VectorIntegral r = Inner(w, p[1], p[0], inner);
    for (int k = 0; k < w.count; ++k) out[k] = r.value[k] * p[3];
    if (!r.converged) {
      w.innerMissed = true;
      for (int k = 0; k < w.count; ++k) w.innerLost[k] = std::max(w.innerLost[k], r.error[k] * std::fabs(p[3]) * length);
    }
  };
  return OverCuts(f, Cuts(t0, t1, KROMathInfinite, knots), w.targets, kOuterPieces, w.count);
}

// One boundary pcurve from its start to its end parameter, moved by `du`
// and `dv` in the parameter plane (whole periods). An iso-v line adds
// nothing (dv is 0 along it).
VectorIntegral AlongPCurve(FaceWork& w, const KROPCurve* pc, double t0, double t1, double du = 0.0,
                           double dv = 0.0) {
  if (pc->IsATypeOf(KROTypePLine)) {
    const KROSurParam ps = pc->EvalSurParam(t0), pe = pc->EvalSurParam(t1);
    if (std::fabs(pe.GetU() - ps.GetU()) >= KROEpsg && std::fabs(pe.GetV() - ps.GetV()) < KROEpsg)
      return VectorIntegral();
  }
  std::vector<double> knots;
  if (pc->IsATypeOf(KROTypePNurbs) || pc->IsATypeOf(KROTypePSpline))
    if (const KROPNurbs* n = dynamic_cast<const KROPNurbs*>(pc)) knots = n->GetKnotVector().GetKnots();
  auto at = [pc, du, dv](double t, double* p) {
    KROMathPoint2D uv;
    KROMathVector2D d;
    pc->EvaluateUV(t, &uv, &d);
    p[0] = uv.GetX() + du;
    p[1] = uv.GetY() + dv;
    p[2] = d.GetX();
    p[3] = d.GetY();
  };
  return AlongPath(w, at, t0, t1, knots);
}

// A straight segment of the parameter plane from P to Q.
VectorIntegral AlongSegment(FaceWork& w, const KROSurParam& from, const KROSurParam& to) {
  const double u = from.GetU(), v = from.GetV(), du = to.GetU() - u, dv = to.GetV() - v;
  auto at = [=](double t, double* p) {
    p[0] = u + t * du;
    p[1] = v + t * dv;
    p[2] = du;
    p[3] = dv;
  };
  return AlongPath(w, at, 0.0, 1.0, std::vector<double>());
}

void TraceSums(const char* indent, const VectorIntegral& s, double factor, int mode) {
  KROPLXOutput& out = KROPLXOutput::_std_out;
  if (mode == 0) out << indent << "Volume " << factor * s.value[kVolume] << "\n";
  out << indent << "Area   " << factor * s.value[kArea] << "\n";
  out << indent << "COG ";
  TracePoint(KROMathPoint(s.value[kFirst], s.value[kFirst + 1], s.value[kFirst + 2]) * factor);
  out << "\n" << indent << "IData";
  for (int k = 0; k < 6; ++k) out << " " << factor * s.value[kSecond + k];
  out << "\n";
}

// The relative error of a value against its magnitude (0 for an exact 0).
double Relative(double error, double magnitude) {
  if (error <= 0.0) return 0.0;
  return magnitude > 0.0 ? error / magnitude : KROMathInfinite;
}

}  // namespace

// ---- client face

KRODynMassProperties3DPLX::KROClientFace::KROClientFace(KROFace* face)
    : _face(face),
      _iterator(nullptr),
      _data(nullptr),
      _getSurface(nullptr),
      _getBox(nullptr),
      _start(nullptr),
      _next(nullptr),
      _end(nullptr) {}

KRODynMassProperties3DPLX::KROClientFace::KROClientFace(void* data, GetSurfaceFct getSurface,
                                                        Get2DBoundingBoxFct getBox, StartBoundaryIteratorFct start,
                                                        NextPCurveFct next, EndBoundaryIteratorFct end)
    : _face(nullptr),
      _iterator(nullptr),
      _data(data),
      _getSurface(getSurface),
      _getBox(getBox),
      _start(start),
      _next(next),
      _end(end) {}

KRODynMassProperties3DPLX::KROClientFace::~KROClientFace() {
  delete _iterator;
  if (_data && _end) _end(_data);
}

KROSurface* KRODynMassProperties3DPLX::KROClientFace::GetSurface() {
  if (_face) return _face->GetSurface();
  return _getSurface ? _getSurface(_data) : nullptr;
}

const KROSurLimits* KRODynMassProperties3DPLX::KROClientFace::Get2DBoundingBox() {
  if (_face) {
    _face->Get2DBoundingBox(_box);
    return &_box;
  }
  return _getBox ? _getBox(_data) : nullptr;
}

void KRODynMassProperties3DPLX::KROClientFace::StartBoundaryIterator() {
  if (_face) {
    delete _iterator;
    _iterator = _face->CreateBoundaryIterator();
  } else if (_start) {
    _start(_data);
  }
}

KROPCurve* KRODynMassProperties3DPLX::KROClientFace::NextPCurve(short& orientation, KROCrvParam& start,
                                                                KROCrvParam& end, short& firstOfLoop, int& tag) {
  if (!_face) return _next ? _next(_data, orientation, start, end, firstOfLoop, tag) : nullptr;
  if (!_iterator) return nullptr;
  int16_t o = 0, fresh = 0;
  KRODomain* d = nullptr;
  bool pendingFirst = false;
  while (KROCell* c = _iterator->Next(&o, &d, &fresh)) {
    if (fresh) pendingFirst = true;
    if (c->GetDimension() != 1) continue;
    KROEdge* e = static_cast<KROEdge*>(c);
    int16_t ro = 1;
    KROCrvParam t0, t1;
    KROPCurve* pc = e->GetGeometryOnFace(_face, o, &ro, &t0, &t1);
    if (!pc) continue;  // an edge without pcurve on the face adds nothing
    tag = e->GetPersistentTag();
    firstOfLoop = pendingFirst ? 1 : 0;
    // The pcurve runs along its own parameter from start to end; the
    // orientation turns when it runs against the edge.
    double a = t0.GetParam(), b = t1.GetParam();
    if (std::fabs(b - a) <= kro_tol::kRelativeRounding * (1.0 + std::fabs(a)) && pc->IsPeriodic())
      b = a + ro * pc->GetPeriod();
    int16_t rel = (b == a) ? ro : (b > a ? 1 : -1);
    start = KROCrvParam(std::min(a, b), pc);
    end = KROCrvParam(std::max(a, b), pc);
    orientation = static_cast<short>(rel < 0 ? -o : o);
    return pc;
  }
  return nullptr;
}

void KRODynMassProperties3DPLX::KROClientFace::EndBoundaryIterator() {
  if (_face) {
    delete _iterator;
    _iterator = nullptr;
  } else if (_end) {
    _end(_data);
  }
}

// ---- calculator

KRODynMassProperties3DPLX::KRODynMassProperties3DPLX(const KROBody* body, double precision)
    : _body(body), _precision(precision) {
  if (!(precision > 0.0)) {
    KROTopOpInError* e = new KROTopOpInError(53, "TopOpInInvalidPrecision", KRO_BREPOPS_CATALOG);
    KRO_THROW(e);
  }
  if (_body) const_cast<KROBody*>(_body)->AddRef();
}

KRODynMassProperties3DPLX::~KRODynMassProperties3DPLX() {
  if (_body) const_cast<KROBody*>(_body)->Release();
}

double KRODynMassProperties3DPLX::GetVolume() {
  if (!_volumeDone) {
    Calculate(&_volume, nullptr, nullptr, nullptr);
    _volumeDone = 1;
  }
  return _volume;
}

double KRODynMassProperties3DPLX::GetWetArea() {
  if (!_wetAreaDone) {
    Calculate(nullptr, &_wetArea, nullptr, nullptr);
    _wetAreaDone = 1;
  }
  return _wetArea;
}

KROMathPoint KRODynMassProperties3DPLX::GetCenterOfGravity() {
  if (KROCX_NPLXDebugEntry* hook = KROCX_NPLX::GetDebug("Centre de gravite"))
    hook->Run(const_cast<KROBody*>(_body), nullptr, "", 0);
  if (!_centreDone) {
    Calculate(_volumeDone ? nullptr : &_volume, nullptr, &_centre, nullptr);
    _volumeDone = 1;
    _centreDone = 1;
  }
  return _centre;
}

KROMath3x3Matrix KRODynMassProperties3DPLX::GetInertiaMatrix() {
  if (!_inertiaDone) {
    GetCenterOfGravity();
    Calculate(nullptr, nullptr, nullptr, &_inertia);
    _inertiaDone = 1;
  }
  return _inertia;
}

void KRODynMassProperties3DPLX::Get(double* volume, double* wetArea, KROMathPoint* centre, KROMath3x3Matrix* inertia) {
  const bool needVolume = !_volumeDone && (volume || centre || inertia);
  const bool needArea = !_wetAreaDone && wetArea;
  const bool needCentre = !_centreDone && (centre || inertia);
  const bool needInertia = !_inertiaDone && inertia;
  if (needVolume || needArea || needCentre || needInertia) {
    Calculate(needVolume ? &_volume : nullptr, needArea ? &_wetArea : nullptr, needCentre ? &_centre : nullptr,
              needInertia ? &_inertia : nullptr);
    if (needVolume) _volumeDone = 1;
    if (needArea) _wetAreaDone = 1;
    if (needCentre) _centreDone = 1;
    if (needInertia) _inertiaDone = 1;
  }
  if (volume) *volume = _volume;
  if (wetArea) *wetArea = _wetArea;
  if (centre) *centre = _centre;
  if (inertia) *inertia = _inertia;
}


void KRODynMassProperties3DPLX::SetTargets(double volume, double area, double radius2, int pieces) {
  const double p = std::max(_precision * kFirstTargetShare, kro_tol::kRelativeRounding) / std::max(1, pieces);
  const double r = std::sqrt(radius2);
  // A magnitude estimated as 0 (a flat box) takes the next one's scale.
  if (!(area > 0.0)) area = radius2;
  if (!(volume > 0.0)) volume = area * r;
  for (int mode = 0; mode < 2; ++mode) {
    double* t = mode == 0 ? _targetsVolume : _targetsArea;
    const double mass = mode == 0 ? volume : area;
    t[kVolume] = mode == 0 ? p * volume : KROMathInfinite;
    t[kArea] = p * area;
    for (int i = 0; i < 3; ++i) {
      t[kFirst + i] = p * mass * r;
      t[kSecond + i] = p * mass * radius2;
      t[kSecond + 3 + i] = p * mass * radius2;
    }
  }
}

void KRODynMassProperties3DPLX::KeepTargets(bool volume, bool area, bool areaMass, bool first, bool second) {
  for (int mode = 0; mode < 2; ++mode) {
    double* t = mode == 0 ? _targetsVolume : _targetsArea;
    if (mode == 0 ? !volume : true) t[kVolume] = KROMathInfinite;
    if (!(mode == 0 ? area : areaMass)) t[kArea] = KROMathInfinite;
    for (int i = 0; i < 3; ++i) {
      if (!first) t[kFirst + i] = KROMathInfinite;
      if (!second) t[kSecond + i] = t[kSecond + 3 + i] = KROMathInfinite;
    }
  }
}

void KRODynMassProperties3DPLX::SetFaceTargets(KROClientFace* face) {
  KROMathBox box;
  const KROSurface* s = face ? face->GetSurface() : nullptr;
  const KROSurLimits* limits = face ? face->Get2DBoundingBox() : nullptr;
  if (s && limits && !limits->IsEmpty()) s->GetBoundingBox(box, limits);
  box.AddInside(KROMathPoint(_shift[0], _shift[1], _z0));
  double l2 = 0.0;
  for (int i = 0; i < 3; ++i) l2 += (box.GetMax(i) - box.GetMin(i)) * (box.GetMax(i) - box.GetMin(i));
  const double l = std::sqrt(l2);
  SetTargets(l2 * l, l2, l2, 8);
}

void KRODynMassProperties3DPLX::Calculate(double* volume, double* wetArea, KROMathPoint* centre,
                                          KROMath3x3Matrix* inertia) {
  if (!_body) RaiseInvalidTopology(pos::kMass3DNotAVolume);
  // 1-2. The body's box (its vertices' when the box raises; nothing at all
  // counts as an empty body). Its middle is the reference point (its height
  // the reference height), its size gives the first estimates of the
  // magnitudes.
  KROMathBox box;
  KRO_TRY { _body->GetBoundingBox(box); }
  KRO_CATCH(KROError, e) {
    e->Flush();
    box.SetToEmpty();
  }
  KRO_ENDTRY
  if (box.IsEmpty()) {
    KROListPtrKROCell vertices;
    _body->GetAllCells(vertices, 0);
    for (int i = 1; i <= vertices.Size(); ++i)
      if (KROPoint* p = static_cast<KROVertex*>(vertices[i])->GetPoint()) box.AddInside(p->GetMathPoint());
  }
  if (box.IsEmpty()) {
    if (volume) *volume = 0.0;
    if (wetArea) *wetArea = 0.0;
    return;
  }
  // 3. The reference point.
  _z0 = 0.5 * (box.GetMin(2) + box.GetMax(2));
  _shift[0] = 0.5 * (box.GetMin(0) + box.GetMax(0));
  _shift[1] = 0.5 * (box.GetMin(1) + box.GetMax(1));
  const double c[3] = {_shift[0], _shift[1], _z0};
  if (kTrace) KROPLXOutput::_std_out << "zmin=" << _z0 << "\n";
  double ext[3];
  for (int i = 0; i < 3; ++i) ext[i] = box.GetMax(i) - box.GetMin(i);
  double estVolume = ext[0] * ext[1] * ext[2];
  double estArea = 2.0 * (ext[0] * ext[1] + ext[1] * ext[2] + ext[2] * ext[0]);
  double estRadius2 = (ext[0] * ext[0] + ext[1] * ext[1] + ext[2] * ext[2]) / 12.0;
  int pieces = 1;
  {
    KROListPtrKROCell edges;
    _body->GetAllCells(edges, 1);
    pieces = std::max(1, 2 * edges.Size());
  }
  // 4. Domains. Lumps give volume, skins area and wires length; the centre
  // and the second moments come from the lumps when the body has volume,
  // else from the skins (area-weighted), else from the wires
  // (length-weighted).
  const bool wantCentre = centre || inertia;
  const bool needVolume = volume || wantCentre;
  VectorIntegral lumps, skins;
  double length = 0.0, wireS[6] = {0, 0, 0, 0, 0, 0};
  KROMathPoint wireM;
  int nbLumps = 0, nbSkins = 0, nbWires = 0;
  struct Pass {
    bool& flag;
    explicit Pass(bool& f) : flag(f) { flag = true; }
    ~Pass() { flag = false; }
  } pass(_inBodyPass);
  for (int round = 0; round < 2; ++round) {
    SetTargets(estVolume, estArea, estRadius2, pieces);
    // Skins weigh by their area; lumps add to the wet area.
    KeepTargets(needVolume, wetArea != nullptr, wetArea || wantCentre, wantCentre, inertia != nullptr);
    lumps = skins = VectorIntegral();
    nbLumps = nbSkins = 0;
    for (int32_t i = 1; i <= _body->GetNbDomains(); ++i) {
      KRODomain* d = _body->GetDomain(i);
      if (!d || d->GetHighDimension() != 3) RaiseInvalidTopology(pos::kMass3DNotAVolume);
      VectorIntegral s;
      switch (d->GetLowDimension()) {
        case 3:
          CalculateOnLump(d, s, wetArea != nullptr);
          lumps.Add(s, 1.0, kNbSums);
          ++nbLumps;
          break;
        case 2:
          if (wetArea || wantCentre) {
            CalculateOnSkin(d, s);
            skins.Add(s, 1.0, kNbSums);
            ++nbSkins;
          }
          break;
        case 1:
          if (wantCentre && round == 0) {
            KROMathPoint dm;
            double ds[6] = {0, 0, 0, 0, 0, 0};
            CalculateOnWire(d, &dm, inertia ? ds : nullptr);
            length += _wireLength;
            wireM = wireM + dm * _wireLength;
            for (int k = 0; k < 6; ++k) wireS[k] += ds[k];
            ++nbWires;
          }
          break;
        default:
          RaiseInvalidTopology(pos::kMass3DNotAVolume);
      }
    }
    // What was reached, each quantity against its own magnitude.
    const bool useLumps = lumps.value[kVolume] != 0.0 || nbSkins == 0;
    const VectorIntegral& main = useLumps ? lumps : skins;
    const double mass = std::fabs(useLumps ? main.value[kVolume] : main.value[kArea]);
    const double trace = std::fabs(main.value[kSecond] + main.value[kSecond + 1] + main.value[kSecond + 2]);
    double reached = 0.0;
    if (needVolume && nbLumps) reached = std::max(reached, Relative(lumps.error[kVolume], std::fabs(lumps.value[kVolume])));
    if (wetArea && (nbLumps || nbSkins))
      reached = std::max(reached, Relative(lumps.error[kArea] + skins.error[kArea],
                                           std::fabs(lumps.value[kArea] + skins.value[kArea])));
    if (wantCentre && (nbLumps || nbSkins))
      for (int k = 0; k < 3; ++k)
        reached = std::max(reached, Relative(main.error[kFirst + k], std::sqrt(mass * trace)));
    if (inertia && (nbLumps || nbSkins))
      for (int k = 0; k < 6; ++k) reached = std::max(reached, Relative(main.error[kSecond + k], trace));
    _reached = reached;
    if (kTrace) KROPLXOutput::_std_out << "Reached precision " << reached << "\n";
    if (reached <= _precision || round == 1) break;
    // Once more, with the magnitudes the results show.
    if (lumps.value[kVolume] != 0.0) estVolume = std::fabs(lumps.value[kVolume]);
    if (lumps.value[kArea] + skins.value[kArea] > 0.0) estArea = lumps.value[kArea] + skins.value[kArea];
    if (mass > 0.0 && trace > 0.0) estRadius2 = trace / mass;
  }
  const double vol = lumps.value[kVolume];
  if (volume) *volume = vol;
  if (wetArea) *wetArea = lumps.value[kArea] + skins.value[kArea];
  const double V = needVolume ? vol : _volume;
  // 5. Centre: about the reference point for lumps and skins, about the
  // origin for wires.
  double first[3] = {0, 0, 0}, second[6] = {0, 0, 0, 0, 0, 0};
  double mass = V, origin[3] = {c[0], c[1], c[2]};
  if (V != 0.0) {
    for (int k = 0; k < 3; ++k) first[k] = lumps.value[kFirst + k];
    for (int k = 0; k < 6; ++k) second[k] = lumps.value[kSecond + k];
  } else if (nbSkins > 0) {
    mass = skins.value[kArea];
    for (int k = 0; k < 3; ++k) first[k] = skins.value[kFirst + k];
    for (int k = 0; k < 6; ++k) second[k] = skins.value[kSecond + k];
  } else if (nbWires > 0) {
    mass = length;
    wireM.GetCoord(first);
    for (int k = 0; k < 6; ++k) second[k] = wireS[k];
    origin[0] = origin[1] = origin[2] = 0.0;
  } else {
    origin[0] = origin[1] = origin[2] = 0.0;
  }
  double g[3];
  for (int k = 0; k < 3; ++k) {
    g[k] = origin[k] + (mass != 0.0 ? first[k] / mass : first[k]);
    if (std::fabs(g[k]) < _precision) g[k] = 0.0;
  }
  if (centre) *centre = KROMathPoint(g[0], g[1], g[2]);
  // 6. Inertia about the centre. Without volume, the raw second moments
  // about the origin.
  if (inertia) {
    double s[6], d[3];
    const KROMathPoint cg = centre ? KROMathPoint(g[0], g[1], g[2]) : _centre;
    if (V != 0.0) {
      for (int k = 0; k < 6; ++k) s[k] = second[k];
      for (int k = 0; k < 3; ++k) d[k] = cg.GetCoord(k) - origin[k];
    } else {
      if (nbSkins > 0) {
        double m[3];
        ToOrigin(skins, c, skins.value[kArea], m, s);
      } else {
        for (int k = 0; k < 6; ++k) s[k] = second[k];
      }
      d[0] = d[1] = d[2] = 0.0;
    }
    const double A = s[2] + s[1], B = s[2] + s[0], C = s[1] + s[0];
    double M = 0.0;
    for (double x : {A, B, C, s[3], s[4], s[5]}) M = std::max(M, std::fabs(x));
    const double eps = M * _precision * _precision * _precision;
    const double xg = d[0], yg = d[1], zg = d[2];
    double Ixx = A - V * yg * yg - V * zg * zg;
    double Iyy = B - V * zg * zg - V * xg * xg;
    double Izz = C - V * xg * xg - V * yg * yg;
    double Pyz = s[3] - yg * zg * V;
    double Pzx = s[4] - xg * zg * V;
    double Pxy = s[5] - xg * yg * V;
    for (double* x : {&Ixx, &Iyy, &Izz, &Pyz, &Pzx, &Pxy})
      if (std::fabs(*x) < eps) *x = 0.0;
    if (std::fabs(Ixx - Iyy) < eps) Ixx = Iyy = 0.5 * (Ixx + Iyy);
    if (std::fabs(Ixx - Izz) < eps) Ixx = Izz = 0.5 * (Ixx + Izz);
    if (std::fabs(Iyy - Izz) < eps) Iyy = Izz = 0.5 * (Iyy + Izz);
    *inertia = KROMath3x3Matrix(KROMathVector(Ixx, -Pxy, -Pzx), KROMathVector(-Pxy, Iyy, -Pyz),
                                KROMathVector(-Pzx, -Pyz, Izz));
  }
}

void KRODynMassProperties3DPLX::CalculateOnLump(KRODomain* lump, VectorIntegral& sums, bool wetArea) {
  _mode = 0;
  sums = VectorIntegral();
  for (int32_t i = 1; i <= lump->GetNbCellUses(); ++i) {
    KROCell* cell = lump->GetCell(i);
    if (!cell || cell->GetDimension() != 3) continue;
    for (int32_t k = 1; k <= cell->GetNbDomains(); ++k) {
      KRODomain* shell = cell->GetDomain(k);
      if (!shell || shell->GetLowDimension() != 2) continue;
      // A volume must be closed: an open shell bounds nothing.
      if (!shell->IsClosed()) RaiseInvalidTopology(pos::kMass3DOpenShell);
      VectorIntegral s;
      CalculateOnShell(shell, s, wetArea && shell->GetLocation() == 1);
      sums.Add(s, 1.0, kNbSums);
    }
  }
}

void KRODynMassProperties3DPLX::CalculateOnShell(KRODomain* shell, VectorIntegral& sums, bool wetArea) {
  sums = VectorIntegral();
  _mode = 0;
  const int32_t n = shell->GetNbCellUses();
  for (int32_t i = 1; i <= n; ++i) {
    int16_t side = 0, orient = 1;
    VectorIntegral fs;
    KROFace* face = IntegrateShellFace(shell, i, side, orient, fs);
    if (!face) continue;
    // The volume and the moments count against the face's side in the
    // shell, the area with the orientation of its surface.
    const double a = fs.value[kArea], ae = fs.error[kArea], aa = fs.absValue[kArea];
    fs.value[kArea] = fs.error[kArea] = fs.absValue[kArea] = 0.0;
    sums.Add(fs, -side, kNbSums);
    if (wetArea) {
      sums.value[kArea] += orient * a;
      sums.error[kArea] += ae;
      sums.absValue[kArea] += aa;
    }
    if (kTrace) {
      KROPLXOutput& out = KROPLXOutput::_std_out;
      out << "Face " << face->GetPersistentTag() << " " << face->GetSurface()->IsA() << " Side=" << side
          << " FaceOri=" << orient << " volume " << -side * fs.value[kVolume] << " (shell " << sums.value[kVolume]
          << ")";
      if (wetArea) out << " area   " << orient * a << " (shell " << sums.value[kArea] << ")";
      TracePoint(KROMathPoint(fs.value[kFirst], fs.value[kFirst + 1], fs.value[kFirst + 2]) * (-side));
      out << "\n";
    }
  }
  if (kTrace) {
    KROPLXOutput::_std_out << "Shell " << shell->GetPersistentTag() << " Volume=" << sums.value[kVolume] << "\n";
    if (wetArea)
      KROPLXOutput::_std_out << "Shell " << shell->GetPersistentTag() << " Area  =" << sums.value[kArea] << "\n";
  }
}

KROFace* KRODynMassProperties3DPLX::IntegrateShellFace(KRODomain* shell, int32_t i, int16_t& side, int16_t& orient,
                                                       VectorIntegral& sums) {
  KROCell* cell = shell->GetCell(i, &side);
  if (!cell || cell->GetDimension() != 2) return nullptr;
  KROFace* face = static_cast<KROFace*>(cell);
  face->GetSurface(&orient);
  KROClientFace client(face);
  IntegrateFace(&client, sums);
  return face;
}

void KRODynMassProperties3DPLX::CalculateOnSkin(KRODomain* shell, VectorIntegral& sums) {
  _mode = 1;
  sums = VectorIntegral();
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    int16_t side = 0, orient = 1;
    VectorIntegral fs;
    KROFace* face = IntegrateShellFace(shell, i, side, orient, fs);
    if (!face) continue;
    sums.Add(fs, orient, kNbSums);
    if (kTrace) {
      KROPLXOutput& out = KROPLXOutput::_std_out;
      out << "Face " << face->GetPersistentTag() << " " << face->GetSurface()->IsA() << " FaceOri=" << orient
          << " area   " << orient * fs.value[kArea] << " (shell " << sums.value[kArea] << ")";
      TracePoint(KROMathPoint(fs.value[kFirst], fs.value[kFirst + 1], fs.value[kFirst + 2]) * orient);
      out << "\n";
    }
  }
  if (kTrace) KROPLXOutput::_std_out << "Skin " << shell->GetPersistentTag() << " Area  =" << sums.value[kArea] << "\n";
}

void KRODynMassProperties3DPLX::CalculateOnWire(KRODomain* wire, KROMathPoint* centre, double* secondMoments) {
  double length = 0.0, sm[6] = {0, 0, 0, 0, 0, 0};
  KROMathPoint first;
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    KROCell* cell = wire->GetCell(i);
    if (!cell || cell->GetDimension() != 1) continue;
    KROEdge* edge = static_cast<KROEdge*>(cell);
    {
      KRODynMassProperties1DOnEdge* lp = CreateMassProperties1DOnEdgeNUVO(edge);
      std::unique_ptr<KRODynMassProperties1DOnEdge> keep(lp);
      length += lp->GetLength();
    }
    KROMathPoint m;
    double s[6] = {0, 0, 0, 0, 0, 0};
    CalculateOnEdge(edge, &m, s);
    first = first + m;
    for (int k = 0; k < 6; ++k) sm[k] += s[k];
  }
  _wireLength = length;
  if (centre) {
    if (length != 0.0) first = first * (1.0 / length);
    *centre = first;
  }
  if (secondMoments)
    for (int k = 0; k < 6; ++k) secondMoments[k] = sm[k];
}

void KRODynMassProperties3DPLX::CalculateOnEdge(KROEdge* edge, KROMathPoint* firstMoments, double* secondMoments) {
  int16_t orient = 1;
  KROEdgeCurve* curve = edge->GetCurve(&orient);
  if (!curve) RaiseInvalidTopology(pos::kMass3DNoEdgeCurve);
  KROCrvParam ps, pe;
  if (!edge->GetVerticesParamsOnEdgeCurve(&ps, &pe)) {
    KROCrvLimits lim;
    curve->GetLimits(lim);
    ps = orient > 0 ? lim.GetLow() : lim.GetHigh();
    pe = orient > 0 ? lim.GetHigh() : lim.GetLow();
  }
  const double t0 = ps.GetParam(), t1 = pe.GetParam();
  // The first moments with the arc-length weight, the second ones over the
  // curve's parameter; every value relative to the integral of its absolute
  // value, which a first rule estimates.
  auto f = [curve](double t, double* out) {
    KROMathPoint p;
    KROMathVector d;
    curve->Evaluate(t, &p, &d);
    const double speed = d.Norm(), x = p.GetX(), y = p.GetY(), z = p.GetZ();
    const double values[9] = {x * speed, y * speed, z * speed, x * x, y * y, z * z, y * z, z * x, x * y};
    for (int k = 0; k < 9; ++k) out[k] = values[k];
  };
  double targets[9];
  for (double& t : targets) t = KROMathInfinite;
  const VectorIntegral pilot = kro_mass::IntegrateVector(f, 9, t0, t1, targets, 1);
  const double p = std::max(_precision * kFirstTargetShare, kro_tol::kRelativeRounding);
  for (int k = 0; k < 9; ++k) targets[k] = p * pilot.absValue[k];
  const VectorIntegral r = kro_mass::IntegrateVector(f, 9, t0, t1, targets, kOuterPieces);
  if (firstMoments) *firstMoments = KROMathPoint(r.value[0], r.value[1], r.value[2]) * orient;
  if (secondMoments)
    for (int k = 0; k < 6; ++k) secondMoments[k] = orient * r.value[3 + k];
}

void KRODynMassProperties3DPLX::CalculateOnFace(KROFace* face, double* volume, double* area,
                                                KROMathPoint* firstMoments, double* secondMoments) {
  if (!face) RaiseInvalidTopology(pos::kMass3DNoFace);
  KROClientFace client(face);
  CalculateOnClientFace(&client, volume, area, firstMoments, secondMoments);
}

void KRODynMassProperties3DPLX::CalculateOnClientFace(KROClientFace* face, double* volume, double* area,
                                                      KROMathPoint* firstMoments, double* secondMoments) {
  if (volume) *volume = 0.0;
  if (area) *area = 0.0;
  if (firstMoments) *firstMoments = KROMathPoint();
  if (secondMoments)
    for (int i = 0; i < 6; ++i) secondMoments[i] = 0.0;
  if (!face) RaiseInvalidTopology(pos::kMass3DNoFace);
  // A face measured alone sets its targets from its own box.
  if (!_inBodyPass) {
    SetFaceTargets(face);
    // The moments about the origin need the mass and the moments below them.
    const bool second = secondMoments != nullptr, first = second || firstMoments;
    KeepTargets(volume || first, area != nullptr, area || first, first, second);
  }
  VectorIntegral s;
  IntegrateFace(face, s);
  if (volume) *volume = s.value[kVolume];
  if (area) *area = s.value[kArea];
  if (firstMoments || secondMoments) {
    const double c[3] = {_shift[0], _shift[1], _z0};
    double m[3], q[6];
    ToOrigin(s, c, _mode == 0 ? s.value[kVolume] : s.value[kArea], m, q);
    if (firstMoments) *firstMoments = KROMathPoint(m[0], m[1], m[2]);
    if (secondMoments)
      for (int i = 0; i < 6; ++i) secondMoments[i] = q[i];
  }
}

void KRODynMassProperties3DPLX::IntegrateFace(KROClientFace* face, VectorIntegral& sums) {
  sums = VectorIntegral();
  KROSurface* surface = face->GetSurface();
  if (!surface) RaiseInvalidTopology(pos::kMass3DNoSurface);
  const KROSurLimits* box = face->Get2DBoundingBox();
  if (!box || box->IsEmpty()) RaiseInvalidTopology(pos::kMass3DNoBox);
  double u0, u1, v0, v1;
  box->GetExtremities(u0, u1, v0, v1);
  FaceWork w;
  w.surface = surface;
  w.mode = _mode;
  w.shift[0] = _shift[0];
  w.shift[1] = _shift[1];
  w.shift[2] = _z0;
  w.u0 = 0.5 * (u0 + u1);
  w.targets = _mode == 0 ? _targetsVolume : _targetsArea;
  if (surface->IsUPeriodic() && surface->GetUPeriod() > 0.0) w.spanU = 0.25 * surface->GetUPeriod();
  if (surface->IsATypeOf(KROTypeNurbsSurface))
    if (const KRONurbsSurface* n = dynamic_cast<const KRONurbsSurface*>(surface))
      w.uKnots = n->GetUKnotVector().GetKnots();
  w.turn = TurnOf(surface);
  if (w.turn > 0.0) w.turnV = MeridianTurnOf(surface);
  if (w.turn > 0.0) {
    const KROSurface* base = OffsetBase(surface);
    if (base && base->IsATypeOf(KROTypeAxialSurface)) {
      const KROMathAxis axis = static_cast<const KROAxialSurface*>(base)->GetAxis();
      axis.GetOrigin().GetCoord(w.axisOrigin);
      const KROMathDirection& k = axis.GetThirdDirection();
      w.axisDir[0] = k.GetX();
      w.axisDir[1] = k.GetY();
      w.axisDir[2] = k.GetZ();
      w.axisState = kAxisToConfirm;
    }
  }
  w.count = kFirst;
  for (int k = kFirst; k < kNbSums; ++k)
    if (w.targets[k] < KROMathInfinite) w.count = kNbSums;
  // Faces whose normal has no z component bound no volume in volume mode;
  // an offset's normals are its base's.
  if (_mode == 0) {
    const KROSurface* base = surface;
    while (base->IsATypeOf(KROTypeOffsetSurface)) {
      const KROSurface* next = static_cast<const KROOffsetSurface*>(base)->GetBaseSurface();
      if (!next) break;
      base = next;
    }
    if (base->IsATypeOf(KROTypePlane)) {
      w.flat = std::fabs(static_cast<const KROPlane*>(base)->GetMathPlane().GetNormal().GetZ()) < KROEpsg;
    } else if (base->IsATypeOf(KROTypeCylinder) || base->IsATypeOf(KROTypeTabulatedCylinder)) {
      const KROMathDirection d = base->IsATypeOf(KROTypeCylinder)
                                     ? static_cast<const KROCylinder*>(base)->GetAxis().GetThirdDirection()
                                     : static_cast<const KROTabulatedCylinder*>(base)->GetDirection();
      w.flat = std::fabs(d.GetX()) < KROEpsg && std::fabs(d.GetY()) < KROEpsg;
    }
  }
  // A face bounding no volume adds nothing but its area: when the area is
  // not asked for, there is nothing to integrate.
  if (w.flat && w.targets[kArea] >= KROMathInfinite) return;
  // The boundary, with the gaps between pcurves that do not meet.
  auto gap = [&](const KROSurParam& from, const KROSurParam& to) {
    const VectorIntegral r = AlongSegment(w, from, to);
    sums.Add(r, 1.0, kNbSums);
    if (kTrace) {
      KROPLXOutput::_std_out << " Traitement gap UV entre " << from.ToString() << " et " << to.ToString() << ":\n";
      TraceSums(" ", r, 1.0, _mode);
    }
  };
  // Boundary pieces of constant u on a turned surface, kept until the
  // boundary is read.
  struct Meridian {
    const KROPCurve* pc = nullptr;
    double t0 = 0.0, t1 = 0.0, du = 0.0, dv = 0.0, factor = 0.0;
    double u = 0.0, lo = 0.0, hi = 0.0, sign = 0.0;
    int tag = 0;
    bool used = false;
  };
  std::vector<Meridian> meridians;
  face->StartBoundaryIterator();
  bool firstOfFace = true, haveLoop = false;
  KROSurParam loopStart, prevEnd;
  short o = 0, fresh = 0;
  int tag = 0;
  KROCrvParam start, end;
  // On a periodic surface a pcurve of a loop may lie whole periods away
  // from the one before it (pieces of a face cut across its seam): when its
  // start is the end of the one before but for whole periods, away from a
  // pole, it is moved there, so that the loop runs on in the parameter
  // plane. (Pcurves that do not meet are joined by segments as they are.)
  const double periods[2] = {surface->IsUPeriodic() ? surface->GetUPeriod() : 0.0,
                             surface->IsVPeriodic() ? surface->GetVPeriod() : 0.0};
  while (KROPCurve* pc = face->NextPCurve(o, start, end, fresh, tag)) {
    const double factor = o == 1 ? 1.0 : (o == -1 ? -1.0 : 0.0);
    KROSurParam p0 = pc->EvalSurParam(start), p1 = pc->EvalSurParam(end);
    double moved[2] = {0.0, 0.0};
    if (!(fresh || firstOfFace)) {
      const KROSurParam s0 = factor > 0 ? p0 : p1;
      const double gaps[2] = {prevEnd.GetU() - s0.GetU(), prevEnd.GetV() - s0.GetV()};
      bool meets = true;
      for (int k = 0; k < 2; ++k) {
        if (periods[k] > 0.0) moved[k] = std::round(gaps[k] / periods[k]) * periods[k];
        meets = meets && std::fabs(gaps[k] - moved[k]) <= kro_tol::kSameParamShare * std::max(1.0, periods[k]);
      }
      // At a pole (the loop passes it without an edge) the pcurves meet
      // whatever their u: nothing is moved there.
      if (meets && (moved[0] != 0.0 || moved[1] != 0.0)) {
        KROMathPoint at;
        KROMathVector su, sv;
        surface->Evaluate(prevEnd.GetU(), prevEnd.GetV(), &at, &su, &sv);
        const double a = su.Norm(), b = sv.Norm();
        meets = a > kro_tol::kPoleRatio * b && b > kro_tol::kPoleRatio * a;
      }
      if (!meets) moved[0] = moved[1] = 0.0;
      if (moved[0] != 0.0 || moved[1] != 0.0) {
        p0 = KROSurParam(p0.GetU() + moved[0], p0.GetV() + moved[1]);
        p1 = KROSurParam(p1.GetU() + moved[0], p1.GetV() + moved[1]);
      }
    }
    const KROSurParam S = factor > 0 ? p0 : p1, E = factor > 0 ? p1 : p0;
    if (fresh || firstOfFace) {
      if (!firstOfFace && haveLoop && Differ(prevEnd, loopStart)) gap(prevEnd, loopStart);
      loopStart = S;
      haveLoop = true;
    } else if (Differ(S, prevEnd)) {
      gap(prevEnd, S);
    }
    prevEnd = E;
    firstOfFace = false;
    if (factor == 0.0) continue;
    if (w.turn > 0.0 && pc->IsATypeOf(KROTypePLine) &&
        static_cast<const KROPLine*>(pc)->GetDirection().GetX() == 0.0 && p0.GetU() == p1.GetU() &&
        p0.GetV() != p1.GetV()) {
      Meridian m;
      m.pc = pc;
      m.t0 = start.GetParam();
      m.t1 = end.GetParam();
      m.du = moved[0];
      m.dv = moved[1];
      m.factor = factor;
      m.u = p0.GetU();
      m.lo = std::min(p0.GetV(), p1.GetV());
      m.hi = std::max(p0.GetV(), p1.GetV());
      m.sign = p1.GetV() > p0.GetV() ? factor : -factor;
      m.tag = tag;
      meridians.push_back(m);
      continue;
    }
    const VectorIntegral r = AlongPCurve(w, pc, start.GetParam(), end.GetParam(), moved[0], moved[1]);
    sums.Add(r, factor, kNbSums);
    if (kTrace) {
      KROPLXOutput::_std_out << " Edge " << tag << " Side=" << o << " IsoType=" << pc->GetIsoType()
                             << " Multiply=" << factor << "\n";
      TraceSums(" ", r, factor, _mode);
    }
  }
  face->EndBoundaryIterator();
  if (haveLoop && Differ(prevEnd, loopStart)) gap(prevEnd, loopStart);
  // The pieces of constant u: two over the same range of v, run the other
  // way round at another u (the sides of a seam), integrated together; any
  // other alone.
  for (size_t i = 0; i < meridians.size(); ++i) {
    Meridian& m = meridians[i];
    if (m.used) continue;
    m.used = true;
    Meridian* other = nullptr;
    for (size_t j = i + 1; j < meridians.size() && !other; ++j) {
      Meridian& n = meridians[j];
      if (!n.used && n.lo == m.lo && n.hi == m.hi && n.sign == -m.sign && n.u != m.u) other = &n;
    }
    VectorIntegral r;
    if (other) {
      other->used = true;
      r = AlongPairOfMeridians(w, m.u, other->u, m.lo, m.hi, m.sign);
      sums.Add(r, 1.0, kNbSums);
    } else {
      r = AlongPCurve(w, m.pc, m.t0, m.t1, m.du, m.dv);
      sums.Add(r, m.factor, kNbSums);
    }
    if (kTrace) {
      KROPLXOutput::_std_out << " Edge " << m.tag << " at u=" << m.u;
      if (other) KROPLXOutput::_std_out << " with edge " << other->tag << " at u=" << other->u;
      KROPLXOutput::_std_out << "\n";
      TraceSums(" ", r, other ? 1.0 : m.factor, _mode);
    }
  }
  if (w.innerMissed) {
    sums.converged = false;
    for (int k = 0; k < kNbSums; ++k) sums.error[k] += w.innerLost[k];
  }
}

KRODynMassProperties3D* CreateMassProperties3DNUVO(const KROBody* body) {
  if (!body) {
    RaiseInvalidTopology(pos::kMass3DNullBody);
  }
  KROTopOpCheckArgument(body, "the body to measure");
  return new KRODynMassProperties3DPLX(body, 0.01);
}
