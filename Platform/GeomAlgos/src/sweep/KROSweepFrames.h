#ifndef KROSweepFrames_h
#define KROSweepFrames_h
// Moving frames of a general sweep along a chain of center curves, and the
// geometry swept with them (OCCT's GeomFill sweep over a corrected Frenet
// trihedron).
//
// On center curve k (OCCT parameter S) the law gives a rotation M(S) and the
// curve point V(S). The profile, placed at P0 (the chain's start), moves to
// X = V(S) + M(S) Q_k (x - P0), where Q_k = M(S_k)^-1 R_(k-1) joins the
// frame at the start S_k of curve k (in the chain's sense) to the end of the
// previous one (R_0 the identity). The swept surface of a profile curve is
// GeomFill_Sweep of the section Q_k (C - P0) along curve k, which lays the
// section at M(S) sec + V(S) as above.
//
// Where the chain turns (two curves meet at an angle) the frame turns with
// it: R_(k-1) is the frame at the end of curve k - 1 followed by the
// rotation about the corner that brings the incoming tangent onto the
// outgoing one. The profile copy at such a corner is the mitre: the copy at
// the end of the incoming curve projected along its tangent onto the
// bisecting plane, where the turned copy projected along the outgoing
// tangent lands too. The legs therefore run past (or stop short of) the
// ends of their curves, to that plane: a straight curve is extended there.
// A curved one is prolonged past its end by its tangent line, the frame
// carried along it unturned (translated), so the part of the profile on
// the corner's outer side reaches the mitre exactly; a profile reaching
// the inner side of a curved leg's corner is refused (its trails there
// would cross the bisecting plane before the corner, where the other
// leg's do not).
#include <vector>

#include <GeomFill_CurveAndTrihedron.hxx>
#include <Geom_Curve.hxx>
#include <gp_Mat.hxx>
#include <gp_Pnt.hxx>

#include "KROExtrude.h"
#include "KROGeomOCCT.h"

class KROCurve;
class KRONurbsCurve;
class KROSurface;

struct KROExtrudeDefSweep::Frames {
  struct Piece {
    KROCurve* curve = nullptr;
    Handle(Geom_Curve) geom;
    kro_platform::KROParamMap1D map;   // our parameter = a S + b
    Handle(GeomFill_CurveAndTrihedron) law;
    gp_Mat q;                          // Q_k
    // Where the chain enters and leaves the piece, and its unit tangents
    // there in the chain's sense (null where the curve stops).
    double enter = 0.0, leave = 0.0;
    gp_Pnt first, last;
    gp_Vec firstTangent, lastTangent;
    double speed = 1.0;                // |dV/dS| where the chain leaves (a line: everywhere)
    double enterSpeed = 1.0;           // |dV/dS| where the chain enters
    bool straight = false;             // a line: the frame is constant on it
  };
  // The joint before piece k: whether the chain turns there, the rotation
  // of the turn, the corner and the bisecting plane's normal (the sum of
  // the two unit tangents). Joint 0 closes a closed chain (from the last
  // piece to the first); it turns only where the frame, carried round the
  // chain and turned there, comes back to the start's (a planar chain).
  struct Joint {
    bool turns = false;
    bool twisted = false;              // joint 0: turns, but the frame comes back twisted
    gp_Mat turn;
    gp_XYZ corner, normal;
  };
  std::vector<Piece> pieces;
  std::vector<Joint> joints;
  // The joints at the ends of piece k, and the piece entering a joint.
  size_t JointBefore(int k) const { return static_cast<size_t>(k); }
  size_t JointAfter(int k) const { return (static_cast<size_t>(k) + 1) % pieces.size(); }
  size_t PieceInto(size_t joint) const { return (joint + pieces.size() - 1) % pieces.size(); }
  gp_Pnt start;                        // P0
  // The piece and OCCT parameter of a center point (the later piece at a
  // joint); -1 when off the chain.
  int Locate(const KROMathPoint& p, double& S, double tolerance) const;
  // Rotation and point of the frame on piece k at S.
  void At(int k, double S, gp_Mat& r, gp_Vec& v) const;
};

namespace kro_platform {
namespace sweep {

// The piece of the chain that carries a center curve (the curve itself or
// an edge curve's reference); -1 when none.
int FindPiece(const KROExtrudeDefSweep& def, const KROCurve* center);
// The surface swept by the profile curve over [t0, t1] along piece k over
// our center parameters [s0, s1], made in the factory. Past a curved
// piece's end it runs on along the tangent line there with the frame
// translated (a ruled part joined to the swept one, exact), and so does
// MakeTrail's trail.
KROSurface* MakeSweptSurface(const KROExtrudeDefSweep& def, KROCurve* profile, double t0, double t1, int k,
                             double s0, double s1);
// The trail of a profile point along piece k over [s0, s1]; its parameter
// is the OCCT parameter S of the piece, so the center parameter s gives
// a S + b there (written to ea, eb as parameter = ea s + eb).
KROCurve* MakeTrail(const KROExtrudeDefSweep& def, const KROMathPoint& x, int k, double s0, double s1, double& ea,
                    double& eb);
// The frame on piece k at our center parameter s of its curve (no
// ambiguity at a joint, where two pieces hold the point).
KROMathTransformation FrameOnPiece(const KROExtrudeDefSweep& def, int k, double s);
// The turning joint whose corner is p (within the resolution), with its
// mitre map; -1 when p is no such corner. Raises KROGeoOpIntError
// "GeoOpIntSweepMitre" at the closing corner of a closed chain round which
// the frame comes back twisted (no mitre closes it).
int MitredJointAt(const KROExtrudeDefSweep& def, const KROMathPoint& p, KROMathTransformation* mitre);
// Whether the chain turns at the end of piece k where it enters it
// (`atEnter`) or leaves it.
bool TurnsAt(const KROExtrudeDefSweep& def, int k, bool atEnter);
// Our center parameter on piece k where the trail of the start-profile
// point x meets the bisecting plane of the turning joint at the piece's
// entering (`atEnter`) or leaving end: beyond the piece's end on the outer
// side of the corner (on its tangent line), short of it on the inner side.
// Raises KROGeoOpIntError "GeoOpIntSweepMitre" for a curved piece whose
// trail would stop short of its end.
double MitredCenterParam(const KROExtrudeDefSweep& def, int k, bool atEnter, const KROMathPoint& x);
// A copy of the profile curve over [t0, t1] carried by an affine map (a
// mitre), exact (the poles of its NURBS form carried), with the same
// parameters at its ends: t0 and t1.
KROCurve* MakeMitredCopy(const KROExtrudeDefSweep& def, KROCurve* profile, double t0, double t1,
                         const KROMathTransformation& map);
// The pcurve on `surface` of the curve over [t0, t1] (lying on it), by
// projection within the resolution, with the curve's parameters; null when
// the projection fails.
KROPCurve* ProjectedPCurve(KROCurve* curve, double t0, double t1, KROSurface* surface);
// The range of our center parameters on piece k, at the given end, that
// the trails of the profile curve over [t0, t1] reach at the bisecting
// plane (an enclosing range, from the curve's box): written to lo, hi.
// Raises KROGeoOpIntError "GeoOpIntSweepMitre" on a curved piece when a
// part of the profile curve may lie on the corner's inner side (read from
// the poles of its NURBS form, which enclose it).
void MitredCenterRange(const KROExtrudeDefSweep& def, int k, bool atEnter, KROCurve* profile, double t0, double t1,
                       double& lo, double& hi);

}  // namespace sweep
}  // namespace kro_platform
#endif
