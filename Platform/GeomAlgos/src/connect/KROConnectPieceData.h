#ifndef KROConnectPieceData_h
#define KROConnectPieceData_h
// Internal: what a connect piece holds, and its section at a parameter.
#include <memory>
#include <vector>

#include "KROConnectFunctions.h"
#include "KROConnectPiece.h"
#include "KROContinuation.h"
#include "KROMathPoint.h"
#include "connect/KROFilletSweep.h"

class KROGeoFactory;
class KROSurface;

struct KROConnectPiece::Data {
  Data(KROGeoFactory* f, KROSurface* s0, int o0, KROSurface* s1, int o1, double radius,
       std::vector<std::vector<double>> pts, bool loop);
  KROGeoFactory* factory;
  KROSurface* s[2];
  int o[2];
  double r;
  std::vector<std::vector<double>> points;  // (u1, v1, u2, v2), in the piece's sense
  std::vector<double> w;                    // the parameter of each point
  double lo = 0.0, hi = 0.0;                // the range (narrowed by a limitation)
  bool closed;
  // The moves of the supports' parameters at the start and the end of the
  // range (a deformation), shared linearly along it.
  double move[2][4] = {{0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
  bool moved = false;
  // The approximation over the whole range, made once for the tracks.
  mutable std::unique_ptr<kro_platform::KROFilletPatch> whole;
  std::unique_ptr<kro_platform::KROConstantFilletFunction> fn;
  std::unique_ptr<kro_platform::KROContinuationEngine> engine;  // on fn

  KROMathPoint CentreOf(const std::vector<double>& x) const;
  // The solution point at parameter w; false where Newton fails.
  bool SectionPoint(double w, std::vector<double>& x) const;
  // Raises KROGeoOpInError "GeoOpInValue" outside the range.
  void CheckParameter(double w) const;
  // The point of the piece at w, moved by a deformation; false where
  // Newton fails.
  bool Section(double w, std::vector<double>& x) const;
  // The section at w: centre, contacts and their parameters.
  bool SectionAt(double w, kro_platform::KROFilletSection& s) const;
  // The parameter w of each point: the length of the centres' polyline.
  void Parametrise();
  // The drift of the section at w along the solution: with N = (P0 - C) x
  // (P1 - C) the section's normal, centre = C'.N and track[k] = Pk'.N for
  // the derivatives along the solution's sense. The centre's drift changes
  // sign where the centre's path turns back (a twist); a track drifting
  // against the centre is the side the blend does not fold on.
  bool Drift(double w, double& centre, double track[2]) const;
  // The twists of the piece: the parameters inside its range where the
  // centre's drift changes sign, each located to a fine share of the
  // resolution, increasing.
  std::vector<double> Twists() const;
  // The blend surface and the contact pcurves over [w0, w1].
  kro_platform::KROFilletPatch Approximate(double w0, double w1) const;
  const kro_platform::KROFilletPatch& Whole() const;
};
#endif
