#ifndef KROConnectPieceData_h
#define KROConnectPieceData_h
// Internal: what a connect piece holds, and its section at a parameter.
#include <functional>
#include <memory>
#include <vector>

#include "KROConnectFunctions.h"
#include "KROConnectPiece.h"
#include "KROContinuation.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "connect/KROFilletSweep.h"

class KROGeoFactory;

struct KROConnectPiece::Data {
  Data(KROGeoFactory* f, std::shared_ptr<const kro_platform::KROConnectSection> section,
       std::vector<std::vector<double>> pts, bool loop);
  KROGeoFactory* factory;
  std::shared_ptr<const kro_platform::KROConnectSection> fn;  // the tool's sections
  std::vector<std::vector<double>> points;  // the unknowns, in the piece's sense
  std::vector<double> w;                    // the parameter of each point
  // The solution's tangent at each point where the march knew it (an empty
  // entry where not, or no entries at all): spares the twist scan a solve.
  std::vector<std::vector<double>> tangents;
  double lo = 0.0, hi = 0.0;                // the range (narrowed by a limitation)
  bool onUnknown = false;                   // w is the tool's piece unknown (else the centres' path length)
  double unknownRate = 1.0;                 // on the unknown: w = unknownRate * unknown
  bool closed;
  // The solution came from the tool's closed form (its sections in closed
  // form along it: the piece's parameter runs at one rate along the tool's
  // unknown, the contacts are lines or circles at constant speed): read
  // without the per-point checks a march needs.
  bool exact = false;
  // The moves of the unknowns at the start and the end of the
  // range (a deformation), shared linearly along it.
  double move[2][4] = {{0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
  bool moved = false;
  // The approximation over the whole range, made once for the tracks.
  mutable std::unique_ptr<kro_platform::KROFilletPatch> whole;
  std::unique_ptr<kro_platform::KROContinuationEngine> engine;  // on fn

  KROMathPoint CentreOf(const std::vector<double>& x) const;
  // Contact i at x: its point and its parameters on its track surface.
  KROMathPoint ContactOf(int i, const std::vector<double>& x, double uv[2]) const;
  // The solution point at parameter w; false where Newton fails. Between
  // two points whose rates are known it is solved on the hyperplane normal
  // to the cubic through them (the unknowns' Hermite cubic on w), so that the
  // sections run smoothly across the points; else on the chord's.
  bool SectionPoint(double w, std::vector<double>& x) const;
  // The rate dx/dw of the unknowns at point i: the unit tangent oriented
  // along the piece over the centre's speed along it (empty where there is
  // no tangent or the centre stays); computed once.
  const std::vector<double>& Rate(size_t i) const;
  mutable std::vector<std::vector<double>> rates;
  mutable std::vector<char> rateKnown;
  // A node of a track: the contact's parameters on its surface at the
  // piece's parameter w and their derivatives along w.
  struct TrackNode {
    double w = 0.0;
    double uv[2] = {0.0, 0.0}, duv[2] = {0.0, 0.0};
    KROMathPoint p;    // the contact
    KROMathVector dp;  // its derivative along w
  };
  // The contact of track i at w on its surface, with the derivative of its
  // parameters along w (periodic ones next to ref when given; without
  // `derivatives`, the contact alone, its derivatives left zero); false
  // where no section is found.
  bool TrackNodeAt(int track, double w, const double* ref, TrackNode& node, bool derivatives = true) const;
  // The track of a tool without a blend surface, created in the factory: a
  // merged edge curve of its 3D curve and its pcurve on the track surface,
  // cubic Hermite pieces on the piece's parameter split until each lies
  // within a tenth of the resolution of the contacts, or a macro point.
  KROGeometry* HermiteTrack(int track) const;
  // The track of an exact solution not moved, in closed form (a line or a
  // circle run at unit speed along w, with a pline or a pcircle): read from
  // a few nodes along the range, each lying on the curves found within the
  // tolerance; null when they do not (the track is then approximated).
  KROGeometry* ExactTrack(int track, KROSurface* support, double res, double tol) const;
  // The middle contact (a full round's middle support) as a track: its
  // number in TrackNodeAt and HermiteTrack.
  static constexpr int kMiddleTrack = 2;
  bool ContactAt(int track, const double* x, double p[3], double uv[2]) const;
  KROSurface* TrackSurface(int track) const;
  // Raises KROGeoOpInError "GeoOpInTool" when the sections make no blend
  // surface.
  void CheckBlend() const;
  // The sweep segment's sections; KROGeoOpInError "GeoOpInTool" for other
  // tools.
  const kro_platform::KROSweepSegmentFunction& Sweep() const;
  // The sign of the guide's side (or of its sense along the spine) over the
  // range: +1, -1, 0, or 2 when it changes inside the range.
  int SweepSign(bool side) const;
  // The piece's parameters at the start, where the guide changes side, and
  // at the end.
  std::vector<double> SideChanges() const;
  // Raises KROGeoOpInError "GeoOpInValue" outside the range.
  void CheckParameter(double w) const;
  // The point of the piece at w, moved by a deformation; false where
  // Newton fails.
  bool Section(double w, std::vector<double>& x) const;
  // The section at w: centre, contacts and their parameters.
  bool SectionAt(double w, kro_platform::KROFilletSection& s) const;
  // The parameter w of each point: the length of the centres' path, the
  // polyline's (on a ball rolling round the axis of a cylinder, cone,
  // sphere or torus standing square on a plane, the centres' circle's arcs
  // between them).
  void Parametrise();
  // The axis a ball of constant radius rolls round between a plane and a
  // cylinder, cone, sphere or torus standing square on it: its centres lie
  // on a circle about it. False for any other tool or supports.
  bool RollsRoundAxis(KROMathPoint& origin, KROMathVector& axis) const;
  // The drift of the section at w along the solution: with N = (P0 - C) x
  // (P1 - C) the section's normal (through a middle contact M, (P0 - C) x
  // (M - C) + (M - C) x (P1 - C)), centre = C'.N and track[k] = Pk'.N for
  // the derivatives along the solution's sense. The centre's drift changes
  // sign where the centre's path turns back (a twist); a track drifting
  // against the centre is the side the blend does not fold on.
  bool Drift(double w, double& centre, double track[2]) const;
  // The twists of the piece: the parameters inside its range where the
  // centre's drift changes sign, each located to a fine share of the
  // resolution, increasing.
  std::vector<double> Twists() const;
  // Where the sections leave the tool's admissible region or come back
  // (the margin changes sign), increasing; and the margin at w.
  std::vector<double> Exits() const;
  bool MarginAt(double w, double& margin) const;
  // The parameters inside the range where a value along the piece changes
  // sign, each located to a fine share of the resolution, increasing.
  std::vector<double> SignChanges(const std::function<bool(double, double&)>& value) const;
  // The blend surface and the contact pcurves over [w0, w1].
  kro_platform::KROFilletPatch Approximate(double w0, double w1) const;
  // The sections' surface when it is an elementary one, known from the
  // tool and its supports: a ball of constant radius between two planes
  // sweeps a circular cylinder about the line where the planes' offsets
  // meet, a chamfer between two planes a plane, a ball of constant radius
  // between a plane and a cylinder, cone, sphere or torus whose axis stands
  // square on the plane a torus about that axis. 0 for any other tool or support, or a
  // piece whose ends were moved.
  enum ElementaryKind { kNoElementary = 0, kCylinderBlend = 1, kPlaneBlend = 2, kTorusBlend = 3 };
  ElementaryKind Elementary() const;
  // That surface over [w0, w1] with its contact tracks (lines in the
  // planes' parameters; on a torus a circle in the plane's and a line in the
  // cylinder's or cone's), made in the factory with the blend surface's
  // parametrisation (u the piece's parameter, v from 0 on support 0 to 1 on
  // support 1, at a constant rate along the arc or the segment); null, and
  // nothing made, when the sections at the ends and the middle of the range
  // (on a torus, at most an eighth of a turn apart along it) do not lie on
  // it within a fine share of the resolution at their own parameters (the
  // surface is then approximated).
  KROFilletSurface* ElementarySurface(double w0, double w1) const;
  KROFilletSurface* TorusSurface(double w0, double w1) const;
  const kro_platform::KROFilletPatch& Whole() const;
};
#endif
