// The general sweep's moving frames and swept geometry (see
// KROSweepFrames.h).
#include <Adaptor3d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomFill_CorrectedFrenet.hxx>
#include <GeomFill_Sweep.hxx>
#include <GeomFill_UniformSection.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array1OfVec2d.hxx>
#include <algorithm>
#include <cmath>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKnotVector.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPCurve.h"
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

Handle(GeomFill_CurveAndTrihedron) MakeLaw(const Handle(Geom_Curve)& geom, double first, double last) {
  Handle(GeomFill_CurveAndTrihedron) law = new GeomFill_CurveAndTrihedron(new GeomFill_CorrectedFrenet());
  law->SetCurve(new GeomAdaptor_Curve(geom, first, last));
  return law;
}

}  // namespace

int KROExtrudeDefSweep::Frames::Locate(const KROMathPoint& p, double& S, double tolerance) const {
  int best = -1;
  double bestDistance = tolerance;
  for (size_t k = 0; k < pieces.size(); ++k) {
    KROCrvParam t;
    double d = 0.0;
    if (!pieces[k].curve->GetParamOfPoint(p, t, nullptr, &d) || d > bestDistance) continue;
    best = static_cast<int>(k);
    bestDistance = d;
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
  gp_Mat carried;  // R of the previous piece's end: the identity first
  carried.SetIdentity();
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
    piece.law = KROOCCTCall("sweep frame", [&] { return MakeLaw(piece.geom, std::min(a, b), std::max(a, b)); });
    // The chain enters the piece at its low end when run forwards.
    const double enter = (orientation > 0) == (piece.map.a > 0.0) ? std::min(a, b) : std::max(a, b);
    const double leave = enter == std::min(a, b) ? std::max(a, b) : std::min(a, b);
    gp_Mat m;
    gp_Vec v;
    KROOCCTCall("sweep frame", [&] { return piece.law->D0(enter, m, v); });
    if (i == 0) frames->start = gp_Pnt(v.XYZ());
    piece.q = m.Inverted() * carried;
    KROOCCTCall("sweep frame", [&] { return piece.law->D0(leave, m, v); });
    carried = m * piece.q;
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
    for (gp_Vec* t : {&piece.firstTangent, &piece.lastTangent}) {
      if (t->Magnitude() > gp::Resolution())
        t->Normalize();
      else
        *t = gp_Vec();
    }
    frames->pieces.push_back(piece);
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
  const Frames::Piece& in = frames.pieces[static_cast<size_t>(joint - 1)];
  const Frames::Piece& out = frames.pieces[static_cast<size_t>(joint)];
  if (in.last.Distance(out.first) > ga::LengthResolution(GetFactory())) return false;
  const gp_Vec& a = in.lastTangent;
  const gp_Vec& b = out.firstTangent;
  if (a.Magnitude() == 0.0 || b.Magnitude() == 0.0) return false;
  // Tangent joints do not turn; a reversal (a, b opposite) has no mitre.
  const gp_Vec axis = a.Crossed(b);
  const double sine = axis.Magnitude(), cosine = a.Dot(b);
  if (sine <= ga::AngularResolution(GetFactory())) return false;
  const gp_XYZ corner = 0.5 * (in.last.XYZ() + out.first.XYZ());
  gp_Trsf rotation;
  rotation.SetRotation(gp_Ax1(gp_Pnt(corner), gp_Dir(axis)), std::atan2(sine, cosine));
  const gp_Mat t = rotation.VectorialPart();
  turn = ToFrame(t, gp_Vec(corner), gp_Pnt(corner));
  // Projection along a onto the plane through the corner normal to
  // n = a + b: y -> y - a (n.(y - corner)) / (n.a), with n.a = 1 + cos > 0.
  const gp_XYZ n = (a + b).XYZ();
  const double na = n.Dot(a.XYZ());
  gp_Mat project;
  project.SetIdentity();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) project(i, j) -= a.XYZ().Coord(i) * n.Coord(j) / na;
  gp_Mat r;
  gp_Vec v;
  frames.At(joint - 1, in.leave, r, v);
  const gp_XYZ shift = a.XYZ() * (n.Dot(corner) / na);
  mitre = ToFrame(project * r, gp_Vec(project * v.XYZ() + shift), frames.start);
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
  if (!KROGetOCCTCurve(profile, pgeom, pmap))
    KRORaiseGeoOpIn("GeoOpInBadProfile", "a swept profile curve must be a 3D curve of the kernel");
  const double res = ga::LengthResolution(def.GetFactory());
  Handle(Geom_BSplineSurface) bs = KROOCCTCall("general sweep", [&]() -> Handle(Geom_BSplineSurface) {
    // The section in the frame of the piece: Q_k (C - P0).
    gp_Trsf toLocal;
    const gp_Mat& q = piece.q;
    const gp_XYZ shift = (q * frames.start.XYZ()).Reversed();
    toLocal.SetValues(q(1, 1), q(1, 2), q(1, 3), shift.X(), q(2, 1), q(2, 2), q(2, 3), shift.Y(), q(3, 1), q(3, 2),
                      q(3, 3), shift.Z());
    Handle(Geom_Curve) section = Handle(Geom_Curve)::DownCast(pgeom->Copy());
    section->Transform(toLocal);
    const double u0 = pmap.ToOCCT(t0), u1 = pmap.ToOCCT(t1);
    Handle(Geom_Curve) trimmed = new Geom_TrimmedCurve(section, std::min(u0, u1), std::max(u0, u1));
    const double S0 = piece.map.ToOCCT(s0), S1 = piece.map.ToOCCT(s1);
    const double first = std::min(S0, S1), last = std::max(S0, S1);
    Handle(GeomFill_LocationLaw) law = piece.law->Copy();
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
    return GeomConvert::SurfaceToBSplineSurface(sweep.Surface());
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
  const double first = std::min(S0, S1), last = std::max(S0, S1);
  const gp_XYZ local = piece.q * (gp_XYZ(x.GetX(), x.GetY(), x.GetZ()) - frames.start.XYZ());
  Handle(Geom_BSplineCurve) bc = KROOCCTCall("sweep trail", [&]() -> Handle(Geom_BSplineCurve) {
    Handle(TrailAdaptor) trail = new TrailAdaptor(piece.law, local, first, last);
    GeomConvert_ApproxCurve approx(trail, res * ga::kApproximationShare, GeomAbs_C1, 64, 9);
    return approx.HasResult() ? approx.Curve() : Handle(Geom_BSplineCurve)();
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
