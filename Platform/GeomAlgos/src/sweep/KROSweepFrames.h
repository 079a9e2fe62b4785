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
  };
  std::vector<Piece> pieces;
  gp_Pnt start;                        // P0
  // The piece and OCCT parameter of a center point; -1 when off the chain.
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
// our center parameters [s0, s1], made in the factory.
KROSurface* MakeSweptSurface(const KROExtrudeDefSweep& def, KROCurve* profile, double t0, double t1, int k,
                             double s0, double s1);
// The trail of a profile point along piece k over [s0, s1]; its parameter
// is the OCCT parameter S of the piece, so the center parameter s gives
// a S + b there (written to ea, eb as parameter = ea s + eb).
KROCurve* MakeTrail(const KROExtrudeDefSweep& def, const KROMathPoint& x, int k, double s0, double s1, double& ea,
                    double& eb);

}  // namespace sweep
}  // namespace kro_platform
#endif
