#ifndef KROSurSurIntersector_h
#define KROSurSurIntersector_h
// Internal: the computation behind KROIntersectionSurSur. The intersector
// drives it: the starting points refined onto both surfaces, the pair
// prepared (analytic or not, KROSurSurTracer), the curves traced from the
// starting points (seeded) or from seeds found by subdivision (unseeded),
// each added once, numbered and ordered; their edge curves built on first
// read (edgecurve/).
#include <array>
#include <memory>
#include <vector>

#include "KROIntersectionSign.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "intersection/KROIntersectionBuild.h"

class KROEdgeCurve;
class KROGeoFactory;
class KROPCurve;
class KROSurface;

namespace kro_platform {

typedef std::array<double, 4> KROUV4;  // (u1, v1, u2, v2)

// One point of a traced solution.
struct KROSSPoint {
  KROUV4 x;
  KROMathPoint p;
};

// A traced piece of solution, in its sense.
struct KROSSTrace {
  std::vector<KROSSPoint> pts;
  enum End { None, Closed, Box, Stop, Singular, Pole, Failed };
  int end = None;
  int endStop = -1;                                // starting point caught (Stop)
  std::vector<std::pair<int, int>> crossings;      // (point index, starting point) passed in non-cutting mode
  std::vector<int> singular;                       // point indices of singular points passed
  int conic = -1;                                  // index of the exact conic it lies on
  int boxSide = -1;                                // unknown bound left (Box): 2 i low, 2 i + 1 high
  // Along an exact conic: the conic's parameter step of the definition
  // points, the points kept being a skeleton of them (0: they are all kept).
  double fine = 0.0;
};

// A starting point as given, refined.
struct KROSSStart {
  KROUV4 x;
  KROMathPoint p;
  KROIntersectionSign sign = KROIntersectionSignBoth;
  bool hasTangent3 = false, hasTangent4 = false;
  KROMathVector tangent3;
  double tangent4[4] = {0, 0, 0, 0};
  bool used = false;
};

// An answered curve.
struct KROSSCurve {
  std::vector<KROSSPoint> pts;
  int conic = -1;
  double fine = 0.0;  // as KROSSTrace::fine
  // Read on a blend's stored contact track (not marched): its points lie on
  // the blend exactly and on the support within the blend's approximation.
  bool onTrack = false;
  int startNo = -1, endNo = -1;
  int signature = 0;
  std::vector<int> exitNumbers;       // start, crossings, end
  std::vector<int> exitPointIndex;    // their point indices
  std::vector<int> singularPointIndex;
  // Built on first read.
  KROEdgeCurve* edge = nullptr;
  KROCurve* curve3d = nullptr;
  KROPCurve* pc[2] = {nullptr, nullptr};
  std::vector<double> pointParams;    // edge-curve parameter of every point
};

class SurSurTracer;
class QuadricPairCurves;
struct KROSSBox;

class SurSurIntersector {
 public:
  SurSurIntersector(KROGeoFactory* f, KROSurface* s1, KROSurface* s2);
  ~SurSurIntersector();

  KROGeoFactory* GetFactory() const { return _f; }
  KROSurface* GetSurface(int i) const { return i == 0 ? _s1 : _s2; }

  void HoldDomain(const KROSurLimits& b1, const KROSurLimits& b2);
  void SetStartingPoints(int count, const KROSurParam* p1, const KROSurParam* p2, const int* signs,
                         const double* tangents);
  void ReachBoundaryOf(const KROSurface* s);
  void SetConvergeInit(int v) { _converge = v != 0; }
  void SetNonCutting(int v) { _nonCutting = v != 0; }
  void SetOnlyBetweenInits() { _onlyBetween = true; }

  void Run();
  bool HasRun() const { return _ran; }

  int NbCurves() const { return static_cast<int>(_curves.size()); }
  KROSSCurve& Curve(int i) { return _curves[i]; }
  // Builds the geometry of curve i when not yet done.
  void Build(int i);
  // The definition points of curve i, in its sense.
  std::vector<KROSSPoint> DefinitionPoints(int i) const;

  int NbPoints() const { return static_cast<int>(_points.size()); }
  const KROSSPoint& Point(int i) const { return _points[i]; }
  int NbStarts() const { return static_cast<int>(_starts.size()); }

  // Shared helpers.
  double Resolution() const { return _res; }
  bool Refine(KROUV4& x) const;
  void Normals(const KROUV4& x, KROMathVector& n1, KROMathVector& n2, KROMathVector* su1 = nullptr,
               KROMathVector* sv1 = nullptr, KROMathVector* su2 = nullptr, KROMathVector* sv2 = nullptr) const;

 private:
  friend class SurSurTracer;
  void Reset();
  // The starting points given, refined onto both surfaces; raises
  // KROGeoOpInError for one that does not lie on both.
  void RefineStarts();
  // The isolated contact points of an analytic pair inside the box.
  void AddIsolatedPoints(const KROSSBox& box);
  // Whether S1's part lies on S2's part (then the intersection has no
  // curve): in closed form for analytic surfaces, otherwise with a proof
  // either way (KROSurSurCoincidence.h); raises KROGeoOpIntError
  // "GeoOpIntCoincidence" when neither is reached.
  bool SurfacesCoincide() const;
  void RunUnseeded();
  // A blend surface against one of its supports, the blend keeping its
  // contact tracks and touching the support along them: the curves are read
  // on the tracks, no march. False (nothing added) when that does not apply
  // or the tracks do not check out over the held boxes.
  bool RunOnStoredTracks();
  void RunSeeded();
  void SplitClosedAndNumber();
  int PlaceNumber(const KROMathPoint& p);
  int SignatureOf(const std::vector<KROSSPoint>& pts) const;
  bool OnExistingCurve(const KROSSPoint& p, double tol) const;
  // Whether a trace leaving `from` runs onto a curve already found: tested at
  // its first point farther than a few resolutions from `from`.
  bool RunsOntoFoundCurve(const KROSSTrace& tr, const KROMathPoint& from) const;
  void AddCurve(KROSSTrace&& trace, int startNo, int endNo, bool closed);
  // The index of the point splitting a closed skeleton along a conic at the
  // middle of its parameter (inserted there when needed, the trace's point
  // indices shifted after it).
  size_t SkeletonMiddle(KROSSCurve& c, KROSSTrace& trace) const;
  // A trace kept as a skeleton given all its definition points.
  void Flatten(KROSSTrace& tr) const;
  // Two traces to be joined made alike: the step of the definition points
  // of the joined trace (0 when both were flattened).
  double JoinFine(KROSSTrace& a, KROSSTrace& b) const;
  std::vector<KROMathVector> StartDirections(const KROSSStart& s) const;
  void FixOrientationAndSort();

  KROGeoFactory* _f;
  KROSurface* _s1;
  KROSurface* _s2;
  KROSurLimits _b1, _b2;
  bool _held = false;
  double _res;
  double _sinAngular;  // sine of the factory's angular resolution
  std::vector<KROSSStart> _starts;
  bool _converge = false, _nonCutting = false, _onlyBetween = false;
  bool _reach[2] = {false, false};
  bool _ran = false;

  std::unique_ptr<SurSurTracer> _tracer;
  // The algebraic form of a quadric pair whose curves it gave (unseeded).
  std::unique_ptr<QuadricPairCurves> _quadrics;
  std::vector<KROSSCurve> _curves;
  std::vector<KROSSPoint> _points;
  std::vector<std::pair<int, KROMathPoint>> _places;  // fresh numbers and their places
  int _nextNumber = 0;
};

// Tangent directions of the intersection of two surfaces at a point where
// they touch (or nearly): 0, 1 or 2 directions, each as (du1, dv1) on S1
// and (du2, dv2) on S2. Raises KROGeoOpIntError for osculating surfaces and
// at a pole.
int SingularTangents(const KROSurface* s1, double u1, double v1, const KROSurface* s2, double u2, double v2,
                     double dirs[2][4]);

// Why TrySingularTangents decided nothing.
enum class SingularTangentsFailure { None, Pole, Osculating };
// The same without raising, for the callers that go on without directions
// where it would raise: -1 then, the reason in *failure (when given). Errors
// of the surfaces' evaluation still raise.
int TrySingularTangents(const KROSurface* s1, double u1, double v1, const KROSurface* s2, double u2, double v2,
                        double dirs[2][4], SingularTangentsFailure* failure = nullptr);

}  // namespace kro_platform
#endif
