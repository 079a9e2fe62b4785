// The general sweep's moving frames and swept geometry (see
// KROSweepFrames.h).
#include <Adaptor3d_Curve.hxx>
#include <Bnd_Box.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2dConvert.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomFill_ConstantBiNormal.hxx>
#include <GeomFill_CorrectedFrenet.hxx>
#include <GeomFill_Sweep.hxx>
#include <GeomFill_UniformSection.hxx>
#include <GeomProjLib.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColgp_Array1OfVec2d.hxx>
#include <algorithm>
#include <cmath>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathPoint2D.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KROSweepFrames.h"
#include "core/KROTolerances.h"

using kro_platform::KROOCCTCall;
using kro_platform::KROParamMap1D;

namespace {

namespace ga = kro_platform::ga;

// Rotation and point of a frame as our transformation: x -> v + r (x - p0).
KROMathTransformation ToFrame(const gp_Mat& r, const gp_Vec& v, const gp_Pnt& p0) {
  const gp_XYZ t = v.XYZ() - r * p0.XYZ();
  auto col = [&r](int j) { return KROMathVector(r(1, j), r(2, j), r(3, j)); };
  return KROMathTransformation(col(1), col(2), col(3), KROMathVector(t.X(), t.Y(), t.Z()));
}

KROCurve* Support(KROCurve* c) {
  if (auto* ec = dynamic_cast<KROEdgeCurve*>(c)) c = ec->GetReferenceCurve();
  return c;
}

// The OCCT curve and map of a swept profile curve, a 3D curve of the kernel
// (an edge curve by its reference; the swept cells carry pcurves on a plane
// into space before they get here). Raises "GeoOpInBadProfile" for others.
void ProfileGeometry(KROCurve* profile, Handle(Geom_Curve)& geom, KROParamMap1D& map) {
  KROCurve* c = Support(profile);
  if (c && kro_platform::KROGetOCCTCurve(c, geom, map)) return;
  KRORaiseGeoOpIn("GeoOpInBadProfile", "a swept profile curve must be a 3D curve of the kernel");
}

// The trail x(S) = V(S) + M(S) q (x - p0) of one point on a piece, for
// OCCT's approximation.
class TrailAdaptor : public Adaptor3d_Curve {
 public:
  TrailAdaptor(const Handle(GeomFill_CurveAndTrihedron)& law, const gp_XYZ& local, double first, double last)
      : _law(law), _local(local), _first(first), _last(last) {}
  Standard_Real FirstParameter() const override { return _first; }
  Standard_Real LastParameter() const override { return _last; }
  GeomAbs_Shape Continuity() const override { return GeomAbs_C1; }
  Standard_Integer NbIntervals(const GeomAbs_Shape) const override { return 1; }
  void Intervals(TColStd_Array1OfReal& T, const GeomAbs_Shape) const override {
    T(T.Lower()) = _first;
    T(T.Lower() + 1) = _last;
  }
  Standard_Real Resolution(const Standard_Real r3d) const override { return r3d; }
  // The approximation cuts the trail where it needs more spans.
  Handle(Adaptor3d_Curve) Trim(const Standard_Real first, const Standard_Real last,
                               const Standard_Real) const override {
    return new TrailAdaptor(_law, _local, first, last);
  }
  gp_Pnt Value(const Standard_Real U) const override {
    gp_Pnt p;
    D0(U, p);
    return p;
  }
  void D0(const Standard_Real U, gp_Pnt& P) const override {
    gp_Mat m;
    gp_Vec v;
    _law->D0(U, m, v);
    P = gp_Pnt(v.XYZ() + m * _local);
  }
  void D1(const Standard_Real U, gp_Pnt& P, gp_Vec& V) const override {
    gp_Mat m, dm;
    gp_Vec v, dv;
    TColgp_Array1OfPnt2d p2d(1, 1);
    TColgp_Array1OfVec2d d2d(1, 1);
    _law->D1(U, m, v, dm, dv, p2d, d2d);
    P = gp_Pnt(v.XYZ() + m * _local);
    V = gp_Vec(dv.XYZ() + dm * _local);
  }

 private:
  Handle(GeomFill_CurveAndTrihedron) _law;
  gp_XYZ _local;
  double _first, _last;
};

// The normal of the plane a spline center lies in (its poles within the
// resolution of one plane, so the whole curve by its convex hull); a null
// vector for a spline off every plane, a straight one, or another curve.
gp_Vec SplinePlane(const Handle(Geom_Curve)& geom, double res) {
  Handle(Geom_Curve) basis = geom;
  while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = trimmed->BasisCurve();
  TColgp_Array1OfPnt poles(1, 1);
  if (auto spline = Handle(Geom_BSplineCurve)::DownCast(basis)) {
    poles.Resize(1, spline->NbPoles(), false);
    spline->Poles(poles);
  } else if (auto bezier = Handle(Geom_BezierCurve)::DownCast(basis)) {
    poles.Resize(1, bezier->NbPoles(), false);
    bezier->Poles(poles);
  } else {
    return gp_Vec();
  }
  // The widest triangle of the first pole, the farthest one and the pole
  // farthest from the line through both spans the plane.
  const gp_Pnt& p0 = poles(poles.Lower());
  int far = poles.Lower();
  for (int i = poles.Lower(); i <= poles.Upper(); ++i)
    if (poles(i).SquareDistance(p0) > poles(far).SquareDistance(p0)) far = i;
  const gp_Vec chord(p0, poles(far));
  if (chord.Magnitude() <= res) return gp_Vec();
  gp_Vec normal;
  for (int i = poles.Lower(); i <= poles.Upper(); ++i) {
    const gp_Vec n = chord.Crossed(gp_Vec(p0, poles(i)));
    if (n.Magnitude() > normal.Magnitude()) normal = n;
  }
  if (normal.Magnitude() <= res * chord.Magnitude()) return gp_Vec();
  normal.Normalize();
  for (int i = poles.Lower(); i <= poles.Upper(); ++i)
    if (std::fabs(gp_Vec(p0, poles(i)).Dot(normal)) > res) return gp_Vec();
  return normal;
}

// The moving frame along a center curve: the corrected Frenet frame, or
// along a spline in a plane the frame whose binormal is that plane's
// normal (the Frenet frame flips at an inflection, where the corrected
// frame of a plane curve answers it turned half about the tangent), turned
// as the Frenet frame where the curve enters.
Handle(GeomFill_CurveAndTrihedron) MakeLaw(const Handle(Geom_Curve)& geom, double first, double last,
                                           double res = 0.0) {
  Handle(GeomFill_CurveAndTrihedron) law = new GeomFill_CurveAndTrihedron(new GeomFill_CorrectedFrenet());
  law->SetCurve(new GeomAdaptor_Curve(geom, first, last));
  if (res <= 0.0) return law;
  gp_Vec normal = SplinePlane(geom, res);
  if (normal.Magnitude() == 0.0) return law;
  gp_Mat m;
  gp_Vec v;
  law->D0(first, m, v);
  if (gp_Vec(m.Column(2)).Dot(normal) < 0.0) normal.Reverse();
  law = new GeomFill_CurveAndTrihedron(new GeomFill_ConstantBiNormal(normal));
  law->SetCurve(new GeomAdaptor_Curve(geom, first, last));
  return law;
}

}  // namespace

namespace {

// The mitre of a turning joint: the frame at the end of the incoming piece,
// then the projection along the incoming tangent a onto the plane through
// the corner normal to n = a + b: y -> y - a (n.(y - corner)) / (n.a), with
// n.a = 1 + cos > 0.
KROMathTransformation MitreMap(const KROExtrudeDefSweep::Frames& frames, int joint) {
  const KROExtrudeDefSweep::Frames::Joint& j = frames.joints[static_cast<size_t>(joint)];
  const size_t into = frames.PieceInto(static_cast<size_t>(joint));
  const KROExtrudeDefSweep::Frames::Piece& in = frames.pieces[into];
  const gp_XYZ a = in.lastTangent.XYZ();
  const gp_XYZ& n = j.normal;
  const double na = n.Dot(a);
  gp_Mat project;
  project.SetIdentity();
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) project(r, c) -= a.Coord(r) * n.Coord(c) / na;
  gp_Mat m;
  gp_Vec v;
  frames.At(static_cast<int>(into), in.leave, m, v);
  const gp_XYZ shift = a * (n.Dot(j.corner) / na);
  return ToFrame(project * m, gp_Vec(project * v.XYZ() + shift), frames.start);
}

}  // namespace

int KROExtrudeDefSweep::Frames::Locate(const KROMathPoint& p, double& S, double tolerance) const {
  // At a joint two pieces hold the point: the later one answers (where the
  // chain turns, its frame is the turned one).
  int best = -1;
  for (size_t k = 0; k < pieces.size(); ++k) {
    KROCrvParam t;
    double d = 0.0;
    if (!pieces[k].curve->GetParamOfPoint(p, t, nullptr, &d) || d > tolerance) continue;
    best = static_cast<int>(k);
    S = pieces[k].map.ToOCCT(t.GetParam());
  }
  return best;
}

void KROExtrudeDefSweep::Frames::At(int k, double S, gp_Mat& r, gp_Vec& v) const {
  const Piece& piece = pieces[static_cast<size_t>(k)];
  gp_Mat m;
  KROOCCTCall("sweep frame", [&] { return piece.law->D0(S, m, v); });
  r = m * piece.q;
}

KROExtrudeDefSweep::KROExtrudeDefSweep(KROGeoFactory* factory) : KROExtrudeDef(factory) {}

KROExtrudeDefSweep::~KROExtrudeDefSweep() = default;

void KROExtrudeDefSweep::CenterCurvesChanged() { _frames.reset(); }

const KROExtrudeDefSweep::Frames& KROExtrudeDefSweep::GetFrames() const {
  if (_frames) return *_frames;
  if (GetNbCenterCurves() == 0) KRORaiseGeoOpIn("GeoOpInNoCenter", "the sweep has no center curves");
  std::unique_ptr<Frames> frames(new Frames);
  const double res = ga::LengthResolution(GetFactory());
  const double ang = ga::AngularResolution(GetFactory());
  for (int i = 0; i < GetNbCenterCurves(); ++i) {
    int orientation = 1;
    KROCurve* c = Support(GetCenterCurve(i, &orientation));
    Frames::Piece piece;
    piece.curve = c;
    if (!c || dynamic_cast<KROPCurve*>(c) || !kro_platform::KROGetOCCTCurve(c, piece.geom, piece.map))
      KRORaiseGeoOpIn("GeoOpInBadCenter", "a center curve of a sweep must be a 3D curve of the kernel");
    KROCrvLimits lim;
    c->GetLimits(lim);
    const double a = piece.map.ToOCCT(lim.GetLowValue()), b = piece.map.ToOCCT(lim.GetHighValue());
    piece.law =
        KROOCCTCall("sweep frame", [&] { return MakeLaw(piece.geom, std::min(a, b), std::max(a, b), res); });
    piece.straight = dynamic_cast<KROLine*>(c) != nullptr;
    // The chain enters the piece at its low end when run forwards.
    const double enter = (orientation > 0) == (piece.map.a > 0.0) ? std::min(a, b) : std::max(a, b);
    const double leave = enter == std::min(a, b) ? std::max(a, b) : std::min(a, b);
    piece.enter = enter;
    piece.leave = leave;
    const double sense = leave >= enter ? 1.0 : -1.0;
    KROOCCTCall("sweep frame", [&] {
      gp_Vec d;
      piece.geom->D1(enter, piece.first, d);
      piece.firstTangent = d * sense;
      piece.geom->D1(leave, piece.last, d);
      piece.lastTangent = d * sense;
    });
    piece.speed = piece.lastTangent.Magnitude();
    piece.enterSpeed = piece.firstTangent.Magnitude();
    for (gp_Vec* t : {&piece.firstTangent, &piece.lastTangent}) {
      if (t->Magnitude() > gp::Resolution())
        t->Normalize();
      else
        *t = gp_Vec();
    }
    frames->pieces.push_back(piece);
  }
  // The joints: where the chain turns, the rotation of the turn.
  // A closed chain (of two pieces at least) also turns where it closes.
  const size_t n = frames->pieces.size();
  frames->joints.resize(n);
  const bool closed = n >= 2 && frames->pieces.back().last.Distance(frames->pieces.front().first) <= res;
  for (size_t k = closed ? 0 : 1; k < n; ++k) {
    const Frames::Piece& in = frames->pieces[frames->PieceInto(k)];
    const Frames::Piece& out = frames->pieces[k];
    Frames::Joint& joint = frames->joints[k];
    if (in.last.Distance(out.first) > res) continue;
    const gp_Vec& ta = in.lastTangent;
    const gp_Vec& tb = out.firstTangent;
    if (ta.Magnitude() == 0.0 || tb.Magnitude() == 0.0) continue;
    // Tangent joints do not turn; a reversal (a, b opposite) has no mitre.
    const gp_Vec axis = ta.Crossed(tb);
    const double sine = axis.Magnitude(), cosine = ta.Dot(tb);
    if (sine <= ang) continue;
    joint.turns = true;
    joint.corner = 0.5 * (in.last.XYZ() + out.first.XYZ());
    joint.normal = (ta + tb).XYZ();
    gp_Trsf rotation;
    rotation.SetRotation(gp_Ax1(gp_Pnt(joint.corner), gp_Dir(axis)), std::atan2(sine, cosine));
    joint.turn = rotation.VectorialPart();
  }
  gp_Mat carried;  // R of the previous piece's end, turned at a corner: the identity first
  carried.SetIdentity();
  for (size_t k = 0; k < frames->pieces.size(); ++k) {
    Frames::Piece& piece = frames->pieces[k];
    if (k > 0 && frames->joints[k].turns) carried = frames->joints[k].turn * carried;
    gp_Mat m;
    gp_Vec v;
    KROOCCTCall("sweep frame", [&] { return piece.law->D0(piece.enter, m, v); });
    if (k == 0) frames->start = gp_Pnt(v.XYZ());
    piece.q = m.Inverted() * carried;
    KROOCCTCall("sweep frame", [&] { return piece.law->D0(piece.leave, m, v); });
    carried = m * piece.q;
  }
  // A profile placed further on along a straight first piece: the frame
  // there is the identity, before it the start's frame translated back.
  if (const KROMathPoint* placed = GetPlacement()) {
    const Frames::Piece& first = frames->pieces.front();
    KROCrvParam t;
    double d = 0.0;
    if (!first.straight || !first.curve->GetParamOfPoint(*placed, t, nullptr, &d) || d > res)
      KRORaiseGeoOpIn("GeoOpInBadCenter", "the profile is placed off the straight start of the center");
    frames->start = gp_Pnt(placed->GetX(), placed->GetY(), placed->GetZ());
  }
  // The closing joint turns the frame back to the start's, or it has no
  // mitre (the chain twists the frame on its way round).
  if (frames->joints[0].turns) {
    const gp_Mat back = frames->joints[0].turn * carried;
    double off = 0.0;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) off = std::max(off, std::fabs(back(r, c) - (r == c ? 1.0 : 0.0)));
    if (off > ang) {
      frames->joints[0].turns = false;
      frames->joints[0].twisted = true;
    }
  }
  _frames = std::move(frames);
  return *_frames;
}

KROMathTransformation KROExtrudeDefSweep::GetFrame(const KROMathPoint& centerPoint) const {
  const Frames& frames = GetFrames();
  double S = 0.0;
  const int k = frames.Locate(centerPoint, S, ga::LengthResolution(GetFactory()));
  if (k < 0) KRORaiseGeoOpIn("GeoOpInBadCenter", "the point is not on the center curves");
  gp_Mat r;
  gp_Vec v;
  frames.At(k, S, r, v);
  return ToFrame(r, v, frames.start);
}

bool KROExtrudeDefSweep::GetCornerMitre(int joint, KROMathTransformation& turn, KROMathTransformation& mitre) const {
  const Frames& frames = GetFrames();
  if (joint < 1 || joint >= static_cast<int>(frames.pieces.size()))
    KRORaiseGeoOpIn("GeoOpInBadCenter", "no joint of the center curves has this number");
  const Frames::Joint& j = frames.joints[static_cast<size_t>(joint)];
  if (!j.turns) return false;
  turn = ToFrame(j.turn, gp_Vec(j.corner), gp_Pnt(j.corner));
  mitre = MitreMap(frames, joint);
  return true;
}

KROMathVector KROExtrudeDefSweep::GetVelocity(const KROMathPoint& x, const KROMathPoint& p,
                                              const KROMathVector& dp) const {
  const Frames& frames = GetFrames();
  double S = 0.0;
  const int k = frames.Locate(p, S, ga::LengthResolution(GetFactory()));
  if (k < 0) KRORaiseGeoOpIn("GeoOpInBadCenter", "the point is not on the center curves");
  const Frames::Piece& piece = frames.pieces[static_cast<size_t>(k)];
  gp_Mat m, dm;
  gp_Vec v, dv;
  TColgp_Array1OfPnt2d p2d(1, 1);
  TColgp_Array1OfVec2d d2d(1, 1);
  KROOCCTCall("sweep frame", [&] { return piece.law->D1(S, m, v, dm, dv, p2d, d2d); });
  // The point turns with the frame: d/ds of M applied to its local
  // coordinates, per unit of our parameter (dS/ds = 1/a).
  const gp_XYZ local = m.Transposed() * gp_XYZ(x.GetX() - p.GetX(), x.GetY() - p.GetY(), x.GetZ() - p.GetZ());
  const gp_XYZ turn = (dm * local) / piece.map.a;
  return dp + KROMathVector(turn.X(), turn.Y(), turn.Z());
}

namespace kro_platform {
namespace sweep {

namespace {

using Frames = KROExtrudeDefSweep::Frames;

// The law and section matrix of piece k over OCCT parameters [first,
// last]: the piece's own within its curve's limits; past them (legs run to
// the mitre of a corner) a law over the wider range on a straight piece,
// whose frame is constant, its matrix joined to the piece's at the
// entering end. A curved piece keeps its own law: [first, last] is cut
// down to its limits, the caller runs on along the tangent lines past
// them (see Prolong).
void LawOver(const Frames::Piece& piece, double& first, double& last, double res,
             Handle(GeomFill_CurveAndTrihedron)& law, gp_Mat& q) {
  const double lo = std::min(piece.enter, piece.leave), hi = std::max(piece.enter, piece.leave);
  const double slack = res / std::max(std::min(piece.speed, piece.enterSpeed), gp::Resolution());
  law = piece.law;
  q = piece.q;
  if (first >= lo - slack && last <= hi + slack) return;
  if (!piece.straight) {
    first = std::max(first, lo);
    last = std::min(last, hi);
    return;
  }
  KROOCCTCall("sweep frame", [&] {
    law = MakeLaw(piece.geom, std::min(first, lo), std::max(last, hi));
    gp_Mat m, e;
    gp_Vec v;
    piece.law->D0(piece.enter, m, v);
    law->D0(piece.enter, e, v);
    q = e.Inverted() * (m * piece.q);
  });
}

// Past a curved piece's end (OCCT parameter `end`, a limit of its curve)
// the center runs on along its tangent line there, V(end) + V'(end)
// (S - end), the frame carried unturned: a swept point moves by V'(end)
// per unit of S. The parts of [first, last] past the piece's limits
// (after LawOver cut it down to them): where each begins and ends.
struct Prolong {
  bool low = false, high = false;
  double lowFar = 0.0, highFar = 0.0;  // the far ends, in OCCT parameters
  gp_Vec lowD, highD;                  // V' at the piece's low and high limits
};

Prolong ProlongOf(const Frames::Piece& piece, double first, double last, double cutFirst, double cutLast) {
  Prolong p;
  if (piece.straight) return p;
  p.low = first < cutFirst;
  p.high = last > cutLast;
  p.lowFar = first;
  p.highFar = last;
  KROOCCTCall("sweep frame", [&] {
    gp_Pnt at;
    if (p.low) piece.geom->D1(cutFirst, at, p.lowD);
    if (p.high) piece.geom->D1(cutLast, at, p.highD);
  });
  return p;
}

// The knots and multiplicities of a clamped parameter (`k`, `m`) joined at
// its low or high end by one span of degree p up to `far`: the former end a
// C0 knot (multiplicity p), the new end clamped.
void JoinedKnots(const TColStd_Array1OfReal& k, const TColStd_Array1OfInteger& m, bool high, int p, double far,
                 TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) {
  const int nk = k.Length();
  const int kshift = high ? 0 : 1;
  for (int i = 1; i <= nk; ++i) {
    knots(i + kshift) = k(k.Lower() + i - 1);
    mults(i + kshift) = m(m.Lower() + i - 1);
  }
  knots(high ? nk + 1 : 1) = far;
  mults(high ? nk + 1 : 1) = p + 1;
  mults(high ? nk : 2) = p;
}

// A B-spline curve joined at its low or high end to the line leaving
// that end with derivative d per unit of its parameter, up to `far`: the
// line as a span of the curve's degree (its poles evenly along it: exact),
// with a C0 knot at the junction.
Handle(Geom_BSplineCurve) JoinLine(const Handle(Geom_BSplineCurve)& bc, bool high, const gp_Vec& d, double far) {
  const int p = bc->Degree(), n = bc->NbPoles(), nk = bc->NbKnots();
  const double end = high ? bc->LastParameter() : bc->FirstParameter();
  const int endPole = high ? n : 1;
  TColgp_Array1OfPnt poles(1, n + p);
  TColStd_Array1OfReal weights(1, n + p), knots(1, nk + 1);
  TColStd_Array1OfInteger mults(1, nk + 1);
  const int shift = high ? 0 : p;
  for (int i = 1; i <= n; ++i) {
    poles(i + shift) = bc->Pole(i);
    weights(i + shift) = bc->Weight(i);
  }
  for (int j = 1; j <= p; ++j) {
    const int at = high ? n + j : p + 1 - j;
    poles(at) = bc->Pole(endPole).Translated(d * ((far - end) * j / p));
    weights(at) = bc->Weight(endPole);
  }
  TColStd_Array1OfReal k(1, nk);
  TColStd_Array1OfInteger m(1, nk);
  bc->Knots(k);
  bc->Multiplicities(m);
  JoinedKnots(k, m, high, p, far, knots, mults);
  return new Geom_BSplineCurve(poles, weights, knots, mults, p);
}

// The same for a surface whose v runs along the center: its v-end iso
// moved by d per unit of v (a ruled part, the end row's weights kept:
// exact).
Handle(Geom_BSplineSurface) JoinRuled(const Handle(Geom_BSplineSurface)& bs, bool high, const gp_Vec& d, double far) {
  const int p = bs->VDegree(), nu = bs->NbUPoles(), nv = bs->NbVPoles(), nk = bs->NbVKnots();
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  bs->Bounds(u0, u1, v0, v1);
  const double end = high ? v1 : v0;
  const int endRow = high ? nv : 1;
  TColgp_Array2OfPnt poles(1, nu, 1, nv + p);
  TColStd_Array2OfReal weights(1, nu, 1, nv + p);
  const int shift = high ? 0 : p;
  for (int i = 1; i <= nu; ++i) {
    for (int j = 1; j <= nv; ++j) {
      poles(i, j + shift) = bs->Pole(i, j);
      weights(i, j + shift) = bs->Weight(i, j);
    }
    for (int j = 1; j <= p; ++j) {
      const int at = high ? nv + j : p + 1 - j;
      poles(i, at) = bs->Pole(i, endRow).Translated(d * ((far - end) * j / p));
      weights(i, at) = bs->Weight(i, endRow);
    }
  }
  TColStd_Array1OfReal uk(1, bs->NbUKnots()), vk(1, nk + 1);
  TColStd_Array1OfInteger um(1, bs->NbUKnots()), vm(1, nk + 1);
  bs->UKnots(uk);
  bs->UMultiplicities(um);
  TColStd_Array1OfReal k(1, nk);
  TColStd_Array1OfInteger m(1, nk);
  bs->VKnots(k);
  bs->VMultiplicities(m);
  JoinedKnots(k, m, high, p, far, vk, vm);
  return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, bs->UDegree(), p, bs->IsUPeriodic(), Standard_False);
}

// Whether a B-spline's end knot is clamped (a junction can be joined
// there).
bool Clamped(int mult, int degree) { return mult == degree + 1; }

}  // namespace

KROMathTransformation FrameOnPiece(const KROExtrudeDefSweep& def, int k, double s) {
  const Frames& frames = def.GetFrames();
  gp_Mat r;
  gp_Vec v;
  frames.At(k, frames.pieces[static_cast<size_t>(k)].map.ToOCCT(s), r, v);
  return ToFrame(r, v, frames.start);
}

int MitredJointAt(const KROExtrudeDefSweep& def, const KROMathPoint& p, KROMathTransformation* mitre) {
  const Frames& frames = def.GetFrames();
  const double res = ga::LengthResolution(def.GetFactory());
  const gp_XYZ x(p.GetX(), p.GetY(), p.GetZ());
  for (size_t k = 0; k < frames.joints.size(); ++k) {
    const Frames::Joint& j = frames.joints[k];
    if ((!j.turns && !j.twisted) || (j.corner - x).Modulus() > res) continue;
    if (j.twisted)
      KRORaiseGeoOpInt("GeoOpIntSweepMitre", "the frame comes back twisted round the closed center: no mitre");
    if (mitre) *mitre = MitreMap(frames, static_cast<int>(k));
    return static_cast<int>(k);
  }
  return -1;
}

bool TurnsAt(const KROExtrudeDefSweep& def, int k, bool atEnter) {
  const Frames& frames = def.GetFrames();
  return frames.joints[atEnter ? frames.JointBefore(k) : frames.JointAfter(k)].turns;
}

namespace {

// The OCCT parameter on piece k where the trail of the start-profile point
// `local` (x - P0) meets the bisecting plane at the given end: the copy y
// there moves along the end's tangent t by n.(C - y) / n.t.
double MitredS(const Frames& frames, int k, bool atEnter, const gp_XYZ& local) {
  const Frames::Piece& piece = frames.pieces[static_cast<size_t>(k)];
  const Frames::Joint& j = frames.joints[atEnter ? frames.JointBefore(k) : frames.JointAfter(k)];
  const double S = atEnter ? piece.enter : piece.leave;
  const gp_Vec& t = atEnter ? piece.firstTangent : piece.lastTangent;
  gp_Mat r;
  gp_Vec v;
  frames.At(k, S, r, v);
  const gp_XYZ y = v.XYZ() + r * local;
  const double lambda = j.normal.Dot(j.corner - y) / j.normal.Dot(t.XYZ());
  const double sense = piece.leave >= piece.enter ? 1.0 : -1.0;
  return S + sense * lambda / (atEnter ? piece.enterSpeed : piece.speed);
}

// How far, in length, the OCCT parameter S on piece k falls short of its
// end (within the piece; negative past the end).
double ShortOfEnd(const Frames::Piece& piece, bool atEnter, double S) {
  const double sense = piece.leave >= piece.enter ? 1.0 : -1.0;
  return atEnter ? sense * (S - piece.enter) * piece.enterSpeed : sense * (piece.leave - S) * piece.speed;
}

// Whether the start-profile point `local` (x - P0), carried to the end of
// curved piece k, lies at or past the centre of curvature there (its
// trail would turn back on itself): the curvature vector K = V''_n /
// |V'|^2 and the offset w from the center point, w.K >= 1.
bool PastCentreOfCurvature(const Frames& frames, int k, bool atEnter, const gp_XYZ& local, double res) {
  const Frames::Piece& piece = frames.pieces[static_cast<size_t>(k)];
  const double S = atEnter ? piece.enter : piece.leave;
  gp_Pnt p;
  gp_Vec d1, d2;
  KROOCCTCall("sweep mitre", [&] { piece.geom->D2(S, p, d1, d2); });
  const double speed2 = d1.SquareMagnitude();
  if (speed2 <= gp::Resolution()) return false;
  const gp_Vec curvature = (d2 - d1 * (d2.Dot(d1) / speed2)) / speed2;
  gp_Mat r;
  gp_Vec v;
  frames.At(k, S, r, v);
  const gp_Vec w(r * local);
  return w.Dot(curvature) >= 1.0 - res * curvature.Magnitude();
}

constexpr const char* kPastCentre =
    "the profile reaches past the centre of curvature of a curved center curve at a corner";

constexpr const char* kInnerSide =
    "the profile reaches the inner side of a corner after a curved center curve: its trails would cross the "
    "bisecting plane before the corner";

}  // namespace

double MitredCenterParam(const KROExtrudeDefSweep& def, int k, bool atEnter, const KROMathPoint& x) {
  const Frames& frames = def.GetFrames();
  const Frames::Piece& piece = frames.pieces[static_cast<size_t>(k)];
  const gp_XYZ local = gp_XYZ(x.GetX(), x.GetY(), x.GetZ()) - frames.start.XYZ();
  const double S = MitredS(frames, k, atEnter, local);
  const double res = ga::LengthResolution(def.GetFactory());
  // A curved piece runs on along its tangent line past its end, where the
  // trails of the corner's outer side meet the mitre; one of the inner side
  // would cross the bisecting plane on the curve, elsewhere than the mitre.
  if (!piece.straight && ShortOfEnd(piece, atEnter, S) > res) KRORaiseGeoOpInt("GeoOpIntSweepMitre", kInnerSide);
  if (!piece.straight && PastCentreOfCurvature(frames, k, atEnter, local, res))
    KRORaiseGeoOpInt("GeoOpIntSweepMitre", kPastCentre);
  return piece.map.FromOCCT(S);
}

void MitredCenterRange(const KROExtrudeDefSweep& def, int k, bool atEnter, KROCurve* profile, double t0, double t1,
                       double& lo, double& hi) {
  const Frames& frames = def.GetFrames();
  const Frames::Piece& piece = frames.pieces[static_cast<size_t>(k)];
  Handle(Geom_Curve) pgeom;
  KROParamMap1D pmap;
  ProfileGeometry(profile, pgeom, pmap);
  // The mitred parameter is affine in the profile point: its extremes over
  // the curve's box bound it over the curve.
  Bnd_Box box;
  KROOCCTCall("sweep mitre", [&] {
    const double u0 = pmap.ToOCCT(t0), u1 = pmap.ToOCCT(t1);
    BndLib_Add3dCurve::Add(GeomAdaptor_Curve(pgeom, std::min(u0, u1), std::max(u0, u1)), 0.0, box);
  });
  double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
  box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
  if (!piece.straight) {
    // The inner side, from the poles (the box of a slanted curve reaches
    // sides the curve does not): the mitred parameter is affine in the
    // point, and the curve lies in its poles' hull.
    const double res = ga::LengthResolution(def.GetFactory());
    Handle(Geom_BSplineCurve) bc = KROOCCTCall("sweep mitre", [&]() -> Handle(Geom_BSplineCurve) {
      const double u0 = pmap.ToOCCT(t0), u1 = pmap.ToOCCT(t1);
      return GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(pgeom, std::min(u0, u1), std::max(u0, u1)));
    });
    if (bc.IsNull()) KRORaiseGeoOpInt("GeoOpIntSweepMitre", "the profile curve has no NURBS form");
    for (int i = 1; i <= bc->NbPoles(); ++i) {
      const gp_XYZ local = bc->Pole(i).XYZ() - frames.start.XYZ();
      if (ShortOfEnd(piece, atEnter, MitredS(frames, k, atEnter, local)) > res)
        KRORaiseGeoOpInt("GeoOpIntSweepMitre", kInnerSide);
      if (PastCentreOfCurvature(frames, k, atEnter, local, res)) KRORaiseGeoOpInt("GeoOpIntSweepMitre", kPastCentre);
    }
  }
  lo = hi = piece.map.FromOCCT(atEnter ? piece.enter : piece.leave);
  for (double x : {xmin, xmax})
    for (double y : {ymin, ymax})
      for (double z : {zmin, zmax}) {
        const double s = piece.map.FromOCCT(MitredS(frames, k, atEnter, gp_XYZ(x, y, z) - frames.start.XYZ()));
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
}

KROCurve* MakeMitredCopy(const KROExtrudeDefSweep& def, KROCurve* profile, double t0, double t1,
                         const KROMathTransformation& map) {
  Handle(Geom_Curve) pgeom;
  KROParamMap1D pmap;
  ProfileGeometry(profile, pgeom, pmap);
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  Handle(Geom_BSplineCurve) bc = KROOCCTCall("sweep mitre", [&]() -> Handle(Geom_BSplineCurve) {
    const double u0 = pmap.ToOCCT(lo), u1 = pmap.ToOCCT(hi);
    return GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(pgeom, std::min(u0, u1), std::max(u0, u1)));
  });
  if (bc.IsNull()) KRORaiseGeoOpInt("GeoOpIntSweepMitre", "the profile curve has no NURBS form");
  // OCCT's parameter may run against ours: then the poles are reversed.
  const bool reversed = pmap.a < 0.0;
  const int nk = bc->NbKnots(), np = bc->NbPoles();
  const double k0 = bc->FirstParameter(), k1 = bc->LastParameter();
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= nk; ++i) {
    const int at = reversed ? nk + 1 - i : i;
    const double r = (bc->Knot(at) - k0) / (k1 - k0);
    knots.push_back(reversed ? lo + (1.0 - r) * (hi - lo) : lo + r * (hi - lo));
    mults.push_back(bc->Multiplicity(at));
  }
  knots.front() = lo;
  knots.back() = hi;
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 1; i <= np; ++i) {
    const int at = reversed ? np + 1 - i : i;
    const gp_Pnt& p = bc->Pole(at);
    poles.push_back(map * KROMathPoint(p.X(), p.Y(), p.Z()));
    weights.push_back(bc->Weight(at));
  }
  return def.GetFactory()->CreateNurbsCurve(KROKnotVector(bc->Degree(), bc->IsPeriodic() ? 1 : 0, knots, mults),
                                            poles, bc->IsRational() ? &weights : nullptr);
}

KROPCurve* ProjectedPCurve(KROCurve* curve, double t0, double t1, KROSurface* surface) {
  Handle(Geom_Curve) c;
  KROParamMap1D cmap;
  Handle(Geom_Surface) sg;
  kro_platform::KROSurfaceMap smap;
  if (!KROGetOCCTCurve(curve, c, cmap) || !kro_platform::KROGetOCCTSurface(surface, sg, smap)) return nullptr;
  const double res = ga::LengthResolution(surface->GetFactory());
  const double u0 = cmap.ToOCCT(t0), u1 = cmap.ToOCCT(t1);
  Handle(Geom2d_BSplineCurve) b = KROOCCTCall("sweep mitre", [&]() -> Handle(Geom2d_BSplineCurve) {
    // The reached tolerance comes back in `reached`: within the resolution.
    Standard_Real reached = res * ga::kApproximationShare;
    Handle(Geom2d_Curve) p = GeomProjLib::Curve2d(c, std::min(u0, u1), std::max(u0, u1), sg, reached);
    if (p.IsNull() || reached > res) return Handle(Geom2d_BSplineCurve)();
    return Geom2dConvert::CurveToBSplineCurve(p);
  });
  if (b.IsNull()) return nullptr;
  // Our parameters: the curve's map on the knots (reversed with it), the
  // surface's on the poles (affine in each coordinate: exact).
  const bool reversed = cmap.a < 0.0;
  const int nk = b->NbKnots(), np = b->NbPoles();
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= nk; ++i) {
    const int at = reversed ? nk + 1 - i : i;
    knots.push_back(cmap.FromOCCT(b->Knot(at)));
    mults.push_back(b->Multiplicity(at));
  }
  std::vector<KROMathPoint2D> poles;
  std::vector<double> weights;
  for (int i = 1; i <= np; ++i) {
    const int at = reversed ? np + 1 - i : i;
    double u = 0.0, v = 0.0;
    smap.FromOCCT(b->Pole(at).X(), b->Pole(at).Y(), u, v);
    poles.emplace_back(u, v);
    weights.push_back(b->Weight(at));
  }
  return surface->GetFactory()->CreatePNurbs(surface, KROKnotVector(b->Degree(), b->IsPeriodic() ? 1 : 0, knots, mults),
                                             poles, b->IsRational() ? &weights : nullptr);
}

int FindPiece(const KROExtrudeDefSweep& def, const KROCurve* center) {
  const auto& pieces = def.GetFrames().pieces;
  const KROCurve* c = Support(const_cast<KROCurve*>(center));
  for (size_t k = 0; k < pieces.size(); ++k)
    if (pieces[k].curve == c) return static_cast<int>(k);
  return -1;
}

KROSurface* MakeSweptSurface(const KROExtrudeDefSweep& def, KROCurve* profile, double t0, double t1, int k,
                             double s0, double s1) {
  const auto& frames = def.GetFrames();
  const auto& piece = frames.pieces[static_cast<size_t>(k)];
  Handle(Geom_Curve) pgeom;
  KROParamMap1D pmap;
  ProfileGeometry(profile, pgeom, pmap);
  const double res = ga::LengthResolution(def.GetFactory());
  const double S0 = piece.map.ToOCCT(s0), S1 = piece.map.ToOCCT(s1);
  const double wideFirst = std::min(S0, S1), wideLast = std::max(S0, S1);
  double first = wideFirst, last = wideLast;
  Handle(GeomFill_CurveAndTrihedron) over;
  gp_Mat q;
  LawOver(piece, first, last, res, over, q);
  const Prolong prolong = ProlongOf(piece, wideFirst, wideLast, first, last);
  Handle(Geom_BSplineSurface) bs = KROOCCTCall("general sweep", [&]() -> Handle(Geom_BSplineSurface) {
    // The section in the frame of the piece: Q_k (C - P0).
    gp_Trsf toLocal;
    const gp_XYZ shift = (q * frames.start.XYZ()).Reversed();
    toLocal.SetValues(q(1, 1), q(1, 2), q(1, 3), shift.X(), q(2, 1), q(2, 2), q(2, 3), shift.Y(), q(3, 1), q(3, 2),
                      q(3, 3), shift.Z());
    Handle(Geom_Curve) section = Handle(Geom_Curve)::DownCast(pgeom->Copy());
    section->Transform(toLocal);
    const double u0 = pmap.ToOCCT(t0), u1 = pmap.ToOCCT(t1);
    Handle(Geom_Curve) trimmed = new Geom_TrimmedCurve(section, std::min(u0, u1), std::max(u0, u1));
    Handle(GeomFill_LocationLaw) law = over->Copy();
    Handle(GeomFill_SectionLaw) sectionLaw = new GeomFill_UniformSection(trimmed, first, last);
    GeomFill_Sweep sweep(law, Standard_False);
    sweep.SetDomain(first, last, first, last);
    // To the fine share of the resolution: the volumes and areas integrated
    // over the surface follow it, and at the approximation share a tube's
    // volume was off by about a tenth of a millionth; the fit costs about
    // the same.
    sweep.SetTolerance(res * ga::kFineShare);
    sweep.Build(sectionLaw, GeomFill_Location);
    if (!sweep.IsDone()) return Handle(Geom_BSplineSurface)();
    Handle(Geom_BSplineSurface) swept = GeomConvert::SurfaceToBSplineSurface(sweep.Surface());
    if (!prolong.low && !prolong.high) return swept;
    // The ruled parts past a curved piece's limits, joined across v (the
    // center's parameter, scaled to the surface's).
    if (swept.IsNull() || sweep.ExchangeUV() || sweep.VReversed() || swept->IsVPeriodic())
      return Handle(Geom_BSplineSurface)();
    double ua = 0.0, ub = 0.0, v0 = 0.0, v1 = 0.0;
    swept->Bounds(ua, ub, v0, v1);
    const double scale = (v1 - v0) / (last - first);
    if (prolong.low) {
      if (!Clamped(swept->VMultiplicity(1), swept->VDegree())) return Handle(Geom_BSplineSurface)();
      swept = JoinRuled(swept, false, prolong.lowD / scale, v0 - (first - prolong.lowFar) * scale);
    }
    if (prolong.high) {
      if (!Clamped(swept->VMultiplicity(swept->NbVKnots()), swept->VDegree())) return Handle(Geom_BSplineSurface)();
      swept = JoinRuled(swept, true, prolong.highD / scale, v1 + (prolong.highFar - last) * scale);
    }
    return swept;
  });
  if (bs.IsNull()) KRORaiseGeoOpInt("GeoOpIntSweep", "the sweep surface could not be approximated");
  std::vector<double> uk, vk;
  std::vector<int> um, vm;
  for (int i = 1; i <= bs->NbUKnots(); ++i) uk.push_back(bs->UKnot(i)), um.push_back(bs->UMultiplicity(i));
  for (int i = 1; i <= bs->NbVKnots(); ++i) vk.push_back(bs->VKnot(i)), vm.push_back(bs->VMultiplicity(i));
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 1; i <= bs->NbUPoles(); ++i)
    for (int j = 1; j <= bs->NbVPoles(); ++j) {
      const gp_Pnt& p = bs->Pole(i, j);
      poles.emplace_back(p.X(), p.Y(), p.Z());
      weights.push_back(bs->Weight(i, j));
    }
  const bool rational = bs->IsURational() || bs->IsVRational();
  return def.GetFactory()->CreateNurbsSurface(KROKnotVector(bs->UDegree(), bs->IsUPeriodic() ? 1 : 0, uk, um),
                                              KROKnotVector(bs->VDegree(), bs->IsVPeriodic() ? 1 : 0, vk, vm),
                                              poles, rational ? &weights : nullptr);
}

KROCurve* MakeTrail(const KROExtrudeDefSweep& def, const KROMathPoint& x, int k, double s0, double s1, double& ea,
                    double& eb) {
  const auto& frames = def.GetFrames();
  const auto& piece = frames.pieces[static_cast<size_t>(k)];
  const double res = ga::LengthResolution(def.GetFactory());
  const double S0 = piece.map.ToOCCT(s0), S1 = piece.map.ToOCCT(s1);
  const double wideFirst = std::min(S0, S1), wideLast = std::max(S0, S1);
  double first = wideFirst, last = wideLast;
  Handle(GeomFill_CurveAndTrihedron) over;
  gp_Mat q;
  LawOver(piece, first, last, res, over, q);
  const Prolong prolong = ProlongOf(piece, wideFirst, wideLast, first, last);
  const gp_XYZ local = q * (gp_XYZ(x.GetX(), x.GetY(), x.GetZ()) - frames.start.XYZ());
  Handle(Geom_BSplineCurve) bc = KROOCCTCall("sweep trail", [&]() -> Handle(Geom_BSplineCurve) {
    Handle(TrailAdaptor) trail = new TrailAdaptor(over, local, first, last);
    GeomConvert_ApproxCurve approx(trail, res * ga::kApproximationShare, GeomAbs_C1, 64, 9);
    if (!approx.HasResult()) return Handle(Geom_BSplineCurve)();
    // Past a curved piece's limits: the lines along its end tangents.
    Handle(Geom_BSplineCurve) c = approx.Curve();
    if (prolong.low) c = JoinLine(c, false, prolong.lowD, prolong.lowFar);
    if (prolong.high) c = JoinLine(c, true, prolong.highD, prolong.highFar);
    return c;
  });
  if (bc.IsNull()) KRORaiseGeoOpInt("GeoOpIntSweep", "the trail of a profile point could not be approximated");
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= bc->NbKnots(); ++i) knots.push_back(bc->Knot(i)), mults.push_back(bc->Multiplicity(i));
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 1; i <= bc->NbPoles(); ++i) {
    poles.emplace_back(bc->Pole(i).X(), bc->Pole(i).Y(), bc->Pole(i).Z());
    weights.push_back(bc->Weight(i));
  }
  ea = 1.0 / piece.map.a;
  eb = -piece.map.b / piece.map.a;
  return def.GetFactory()->CreateNurbsCurve(KROKnotVector(bc->Degree(), bc->IsPeriodic() ? 1 : 0, knots, mults),
                                            poles, bc->IsRational() ? &weights : nullptr);
}

}  // namespace sweep
}  // namespace kro_platform

