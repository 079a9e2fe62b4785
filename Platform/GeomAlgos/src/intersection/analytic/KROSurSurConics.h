#ifndef KROSurSurConics_h
#define KROSurSurConics_h
// Internal: the analytic pairs. Two planes or quadrics (or a torus with
// one of them) whose intersection is made of conics: the conics from the
// closed forms (Prepare), the stretches of each inside a parameter box
// (intervals), the points of a solution made again from the conic (points),
// and the traces that follow a conic exactly (tracing).
#include <ElCLib.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Hypr.hxx>
#include <gp_Lin.hxx>
#include <gp_Parab.hxx>

#include <cmath>
#include <utility>
#include <vector>

#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROSurLimits.h"
// After KROSurLimits.h, whose class it names.
#include "KROGeomOCCT.h"
#include "intersection/KROSurSurPair.h"

class GeomAdaptor_Surface;
class IntAna_QuadQuadGeo;

namespace kro_platform {

class SurSurConics {
 public:
  explicit SurSurConics(const SurSurPair& pair) : _pair(pair), s{pair.s[0], pair.s[1]}, res(pair.res) {}
  SurSurConics(const SurSurConics&) = delete;
  SurSurConics& operator=(const SurSurConics&) = delete;

  // Decides whether the pair is analytic (conics known) and gets them.
  void Prepare();
  bool IsAnalytic() const { return _analytic; }
  // The surfaces are the same (analytic answer).
  bool AreSame() const { return _same; }
  // The pair is analytic and its solution has a curve.
  bool HasConics() const { return _analytic && !conics.empty(); }
  int NbConics() const { return static_cast<int>(conics.size()); }
  const KROConicData& ConicData(int i) const { return conics[i].data; }
  // Isolated contact points, refined.
  const std::vector<KROSSPoint>& IsolatedPoints() const { return _isolated; }

  // Whether the pcurve of conic i on surface k (0 or 1) is known exactly:
  // a straight line run at a constant speed along the conic, or a circle
  // on a plane.
  bool ExactPCurve(int i, int k) const;
  // The points of a trace along conic i kept as a skeleton (KROSSTrace::fine),
  // filled in at the conic's parameter step `fine`: the definition points.
  // at[j] (when asked) answers the index of pts[j] among them.
  std::vector<KROSSPoint> Densify(const std::vector<KROSSPoint>& pts, int i, double fine,
                                  std::vector<size_t>* at = nullptr) const;
  // The parameters of conic i at the points of a trace along it, unwrapped
  // along the trace.
  std::vector<double> ConicParams(const std::vector<KROSSPoint>& pts, int i) const;
  // The point of conic i at parameter t, its surface parameters continuous
  // with x.
  bool ConicPoint(int i, double t, const KROUV4& x, KROSSPoint& out) const;
  // The unit normals (Su x Sv) of both surfaces at x in closed form, when
  // both are elementary surfaces of an analytic pair; false otherwise.
  bool ElementaryNormals(const KROUV4& x, KROMathVector& n1, KROMathVector& n2) const;
  // A point of every stretch of every conic inside the box, in the box's
  // windows.
  std::vector<KROUV4> Seeds(const KROSSBox& box) const;
  // The tangent at p of the conic through it (within a hundred
  // resolutions); false when no conic passes there.
  bool TangentAt(const KROMathPoint& p, KROMathVector& tangent) const;
  // Distance from p to conic i along the arc of the chord seg of a trace
  // along it, when p's foot lies on that arc; `best` otherwise.
  double DistanceAlongChord(const std::vector<KROSSPoint>& pts, size_t seg, int i, const KROMathPoint& p,
                            double best) const;

  // Follows the conic through x0 in the direction asked.
  KROSSTrace TraceConic(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                        const KROSSBox& box, const KROSSTraceOptions& opt) const;

  struct Conic {
    KROConicKind type = KROConicKind::None;
    gp_Lin lin;
    gp_Circ circ;
    gp_Elips elips;
    gp_Parab parab;
    gp_Hypr hypr;
    KROConicData data;
    bool periodic = false;
    std::vector<double> singular;  // parameters where another conic crosses it
    // The pcurve on each surface is a straight line run at a constant
    // speed along the conic (a generator, a parallel or a meridian, any
    // line of a plane) or, on a plane, a circle.
    bool exactPCurve[2] = {false, false};
    // Whether a pole of the surfaces may lie on it (false only when a line
    // or a circle passes every pole farther than twice the resolution).
    bool nearPole = true;
  };
  // The elementary surfaces of an analytic pair, as OCCT gives them.
  struct Elementary {
    GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
    gp_Ax3 pos;
    double r1 = 0.0, r2 = 0.0, semiAngle = 0.0;  // radius (major), minor radius, cone's half angle
    KROSurfaceMap map;
  };

  static KROMathPoint ToKRO(const gp_Pnt& p) { return KROMathPoint(p.X(), p.Y(), p.Z()); }

 private:
  const SurSurPair& _pair;
  KROSurface* const s[2];
  const double res;
  bool _analytic = false;
  bool _same = false;
  std::vector<KROSSPoint> _isolated;
  Elementary elementary[2];
  std::vector<Conic> conics;
  std::vector<KROMathPoint> poles;  // degenerate points of the surfaces

  // Longest parameter step between the points kept of a periodic conic.
  static constexpr double kSkeletonStep = KROPIBY2;

  // ---------------------------------------------------------------- the conics (Prepare)
  void FindPoles();
  // The elementary surfaces as OCCT gives them; false when one is not.
  bool ReadElementary(const GeomAdaptor_Surface* adaptor[2]);
  // The closed-form intersection of the two elementary surfaces.
  static bool Solve(const GeomAdaptor_Surface* adaptor[2], IntAna_QuadQuadGeo& q, double tol, double tolAng);
  // The conics and isolated points of a closed-form answer.
  static bool ReadSolutions(const IntAna_QuadQuadGeo& q, std::vector<Conic>& found, std::vector<gp_Pnt>& points);
  // Frame data, the check that its points lie on both surfaces, poles and
  // exact pcurves of a conic found; false when it fails the check.
  bool Complete(Conic& c, const GeomAdaptor_Surface* adaptor[2]) const;
  // Where c crosses the other conics found: its singular points.
  void FindCrossings(Conic& c, const Conic& o) const;

  // Whether the pcurve of c on the elementary surface s is known exactly
  // (Conic::exactPCurve).
  static bool StraightPCurve(const GeomAdaptor_Surface& s, const Conic& c);
  // The distance from p to the plane, cylinder, cone, sphere or torus e in
  // closed form; -1 for other surfaces.
  static double ElementaryDistance(const Elementary& e, const gp_Pnt& p);

  gp_Pnt Value(const Conic& c, double t) const {
    switch (c.type) {
      case KROConicKind::Line:
        return ElCLib::Value(t, c.lin);
      case KROConicKind::Circle:
        return ElCLib::Value(t, c.circ);
      case KROConicKind::Ellipse:
        return ElCLib::Value(t, c.elips);
      case KROConicKind::Parabola:
        return ElCLib::Value(t, c.parab);
      default:
        return ElCLib::Value(t, c.hypr);
    }
  }
  gp_Vec D1(const Conic& c, double t) const {
    gp_Pnt p;
    gp_Vec v;
    switch (c.type) {
      case KROConicKind::Line:
        ElCLib::D1(t, c.lin, p, v);
        break;
      case KROConicKind::Circle:
        ElCLib::D1(t, c.circ, p, v);
        break;
      case KROConicKind::Ellipse:
        ElCLib::D1(t, c.elips, p, v);
        break;
      case KROConicKind::Parabola:
        ElCLib::D1(t, c.parab, p, v);
        break;
      default:
        ElCLib::D1(t, c.hypr, p, v);
        break;
    }
    return v;
  }
  double Param(const Conic& c, const gp_Pnt& p) const {
    switch (c.type) {
      case KROConicKind::Line:
        return ElCLib::Parameter(c.lin, p);
      case KROConicKind::Circle: {
        // The angle from the circle's first direction, in [0, 2 pi), as one
        // arc tangent.
        const gp_Ax2& a = c.circ.Position();
        const gp_XYZ w = p.XYZ() - a.Location().XYZ();
        double t = std::atan2(w.Dot(a.YDirection().XYZ()), w.Dot(a.XDirection().XYZ()));
        if (t < 0.0) t += KRO2PI;
        return t < KRO2PI ? t : 0.0;
      }
      case KROConicKind::Ellipse:
        return ElCLib::Parameter(c.elips, p);
      case KROConicKind::Parabola:
        return ElCLib::Parameter(c.parab, p);
      default:
        return ElCLib::Parameter(c.hypr, p);
    }
  }

  // ---------------------------------------------------------------- intervals
  // The common part of the 3D boxes of both patches over a box, each box
  // computed once (the surfaces do not change while the pair lives).
  KROMathBox CommonBox(const KROSSBox& box) const;
  mutable std::vector<std::pair<KROSSBox, KROMathBox>> commonBoxes;

  // Parameter range of a non-periodic conic worth looking at: where it
  // crosses the 3D boxes of both patches.
  void Domain(const Conic& c, const KROSSBox& box, double& lo, double& hi) const;

  // Intervals of the conic's parameter inside the box (split at poles).
  std::vector<std::pair<double, double>> Intervals(const Conic& c, const KROSSBox& box,
                                                   bool splitAtSingular = false) const;
  // The same, not split; found once per conic and box (Intervals keeps them).
  std::vector<std::pair<double, double>> BoxIntervals(const Conic& c, const KROSSBox& box) const;
  struct KnownIntervals {
    const Conic* conic;
    KROSSBox box;
    std::vector<std::pair<double, double>> intervals;
  };
  mutable std::vector<KnownIntervals> knownIntervals;
  void CrossingIntervals(const Conic& c, const KROSSBox& box, double lo, double hi,
                         std::vector<std::pair<double, double>>& out) const;
  bool LineIntervals(const Conic& c, const KROSSBox& box, double lo, double hi,
                     std::vector<std::pair<double, double>>& out) const;

  // ---------------------------------------------------------------- tracing on a conic
  bool IsPole(double t, const Conic& c) const;

  // The parameters of a pole pp reached from x: on a surface degenerate
  // there, the free parameter is the one the curve came with (entry) and
  // the one it leaves with, taken from a point pa just past the pole (exit).
  bool CrossPole(const KROMathPoint& pp, const KROMathPoint& pa, const KROUV4& x, KROUV4& entry, KROUV4& exit) const;

  // A trace along one conic, step by step (TraceConic).
  struct ConicWalk;
  // The conic through x0, along dir where conics cross; -1 when none.
  int NearestConic(const KROMathPoint& p0, const KROMathVector& dir, double& t0) const;
  // The stretch of the walk's conic to follow: its end and the kind of end;
  // false when the start lies outside the box.
  bool WalkEnd(ConicWalk& w, const KROSSBox& box) const;
  // Stops, crossings of other conics and poles ahead on the stretch; the
  // stretch shortened to the first stop or singular point where the walk
  // ends there.
  void WalkEvents(ConicWalk& w, const std::vector<KROSSStop>& stops, const KROSSTraceOptions& opt) const;
  // The advances of the points to place.
  std::vector<double> WalkAdvances(ConicWalk& w, const std::vector<KROSSStop>& stops) const;
  // The points, with the crossings, the singular points and the poles
  // passed on the way; false when a point cannot be put on the surfaces.
  bool WalkPoints(ConicWalk& w, const std::vector<double>& advs, const std::vector<KROSSStop>& stops,
                  const KROSSTraceOptions& opt, KROSSTrace& tr) const;
};

}  // namespace kro_platform
#endif
