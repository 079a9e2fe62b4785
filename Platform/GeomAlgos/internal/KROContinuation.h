#ifndef KROContinuation_h
#define KROContinuation_h
// Continuation engine: follows the one-dimensional solution set of
// F(x) = 0, F: R^(n+1) -> R^n, from a point of it.
//
// Internal to the geometric operators (their shared numerical core); no
// OCCT type appears here. The engine works in the unknowns' own space and,
// when the function gives one, measures lengths and deflections on the 3D
// image of the solution points (Image).
//
// A step: tangent predictor (the null vector of the Jacobian, oriented so
// that det[J; t^T] > 0, times the sense of the march), Newton corrector on
// F = 0 plus the hyperplane through the predicted point normal to the
// tangent, step length adapted to the chord deflection (measured at the
// middle of the step), the tangent turn and the corrector's iteration count.
// Events met on the way:
// - leaving the box of the unknowns: the border point is solved exactly
//   (F = 0 with the crossed coordinate fixed at its bound); where the
//   function has no value past the box (its domain ends there) a step the
//   corrector cannot take ends on the border by that exact point instead;
// - crossing a seam: a periodic unknown whose box spans a whole period
//   never leaves it; crossings of the period window are recorded;
// - reaching a pole (the function says so);
// - passing a registered stop point within its capture radius, tested on
//   the chord between two marched points: the march snaps onto it, then
//   stops or goes on (recording it);
// - a singular point: a sign change of det[J; t^T] between two steps,
//   located by bisection; then stop or go on through it;
// - reversal of a monitored unknown (its tangent component changes sign);
// - closing on its start.
#include <vector>

#include "KROGeomAlgosExport.h"
#include "KROKernelTolerances.h"

namespace kro_platform {

// The function F: R^(n+1) -> R^n.
class KRO_GEOMALGOS_EXPORT KROContinuationFunction {
 public:
  virtual ~KROContinuationFunction();
  // n, the number of equations; the unknowns are n + 1.
  virtual int GetNbEquations() const = 0;
  // F at x; false when x lies outside the function's domain.
  virtual bool Value(const double* x, double* f) const = 0;
  // The Jacobian, row-major n x (n + 1). The default takes central finite
  // differences of Value.
  virtual bool Jacobian(const double* x, double* jac) const;
  // F and its Jacobian at x together, as the corrector needs them at each
  // iteration. The default calls Value, then Jacobian; a function whose
  // Jacobian evaluates what its value needs answers both from one
  // evaluation.
  virtual bool ValueAndJacobian(const double* x, double* f, double* jac) const;
  // 3D image of a point (lengths and deflections are measured on it);
  // false when the function has no image (the unknowns' space is used).
  virtual bool Image(const double* x, double point[3]) const;
  // True where the parametrisation degenerates (a pole of a surface).
  virtual bool IsPole(const double* x) const;
};

enum KROContinuationEnd {
  KROContinuationClosed = 1,     // back at its start
  KROContinuationBoxExit = 2,    // on the border of the box (endId: 2 i for the low bound of unknown i, 2 i + 1 for the high)
  KROContinuationStopPoint = 3,  // at a stop point (endId: its identifier)
  KROContinuationSingular = 4,   // at a singular point
  KROContinuationPole = 5,       // at a pole
  KROContinuationReversal = 6,   // the monitored unknown turns back
  KROContinuationMaxPoints = 7,  // too many points
  KROContinuationFailed = 8      // the corrector failed at the smallest step
};

enum KROContinuationEventKind {
  KROContinuationEventStopPoint = 1,  // a stop point passed in "go on" mode (id: its identifier)
  KROContinuationEventSingular = 2,   // a singular point passed in "go on" mode
  KROContinuationEventSeam = 3        // a periodic unknown crossed its window (id: the unknown)
};

struct KROContinuationEvent {
  int kind = 0;
  int pointIndex = 0;  // index of the branch point where it happens (0-based)
  int id = 0;
};

struct KROContinuationPoint {
  std::vector<double> x;  // the unknowns
  std::vector<double> t;  // unit tangent in the sense of the march
  double length = 0.0;    // length along the branch from its start (image space)
};

struct KROContinuationBranch {
  std::vector<KROContinuationPoint> points;
  int end = 0;    // KROContinuationEnd
  int endId = -1;
  std::vector<KROContinuationEvent> events;
  // The length of the branch (image space).
  double GetLength() const { return points.empty() ? 0.0 : points.back().length; }
};

struct KRO_GEOMALGOS_EXPORT KROContinuationSettings {
  // Largest distance between a chord and the curve at the middle of a step.
  double chordTolerance = kro_tol::kApproximationShare * kro_tol::kRootLengthResolution;
  // Largest turn of the tangent over one step, radians.
  double maxTurn = 10.0 * 3.14159265358979323846 / 180.0;
  int maxCorrectorIterations = 8;
  // Convergence of the corrector: |F| and the last Newton step.
  double functionTolerance = kro_tol::kConvergedShare * kro_tol::kRootLengthResolution;
  double stepTolerance = kro_tol::kRelativeRounding;
  // Step lengths in the unknowns' space; 0 derives them from the chord tolerance.
  double initialStep = 0.0;
  double minStep = 0.0;
  double maxStep = 0.0;
  // The next step scaled from the last one's deflection and turn (at most
  // twice, at least half as long); otherwise grown by half when the last
  // one was well within both limits.
  bool scaledSteps = false;
  // The middle of a step, where the chord's deflection is measured, read on
  // the cubic through the step's ends and their tangents without
  // correcting it onto the solutions (its distance from them shrinks as the
  // fourth power of the step); otherwise corrected from there.
  bool cubicMiddle = false;
  // The tangent at a step's end taken from the corrector's last Jacobian
  // (at most a converged Newton step away) instead of a fresh one there.
  bool lastJacobianTangent = false;
  int maxPoints = 200000;
  // Capture radius of the start when the branch comes back to it (image
  // space); 0: ten chord tolerances.
  double closeTolerance = 0.0;
  // Unknown whose tangent component must keep its sign (-1: none).
  int monitoredUnknown = -1;
  // Stop at singular points (otherwise record them and go on).
  bool stopAtSingular = true;
  // Accuracy of the location of singular points (image space).
  double singularTolerance = kro_tol::kSingularShare * kro_tol::kRootLengthResolution;
};

class KRO_GEOMALGOS_EXPORT KROContinuationEngine {
 public:
  explicit KROContinuationEngine(const KROContinuationFunction& function);
  ~KROContinuationEngine();
  KROContinuationEngine(const KROContinuationEngine&) = delete;
  KROContinuationEngine& operator=(const KROContinuationEngine&) = delete;

  KROContinuationSettings& Settings() { return _settings; }
  const KROContinuationSettings& Settings() const { return _settings; }
  int GetNbUnknowns() const { return _n + 1; }

  // Box of the unknowns (none by default).
  void SetBounds(const double* low, const double* high);
  void ClearBounds();
  // A periodic unknown (period > 0). When its box spans a whole period it
  // never leaves it; window crossings are recorded as seam events.
  void SetPeriod(int unknown, double period);

  // Stop points. Stop mode 1 ends the march there, 0 records it and goes on.
  // A radius of 0 captures within the current step length. A stop point is
  // armed once the march has been farther than its radius from it, so the
  // stop points at the start only catch the march when it comes back.
  void AddStopPoint(const double* x, double radius, int id, int stopMode = 1);
  void ClearStopPoints();

  // Newton projection of a point onto the solution set (minimum-norm steps).
  bool Correct(std::vector<double>& x, int maxIterations = 30) const;
  // Newton projection of a point onto the solution set inside the
  // hyperplane through it normal to `normal` (n + 1 values).
  bool CorrectAcross(std::vector<double>& x, const std::vector<double>& normal, int maxIterations = 30) const;
  // Unit tangent oriented so that det[J; t^T] > 0; false at a rank loss.
  bool Tangent(const std::vector<double>& x, std::vector<double>& t) const;
  // det[J(x); v^T].
  double Determinant(const std::vector<double>& x, const std::vector<double>& v) const;

  // Traces from x0 (corrected onto the set first). The march follows the
  // oriented tangent times sense (+1 or -1); with a direction given, the
  // sense is chosen so that the march leaves along it.
  KROContinuationBranch Trace(const std::vector<double>& x0, int sense,
                              const std::vector<double>* direction = nullptr) const;

  // Image of a point (or the point itself when the function has none).
  void ImageOf(const std::vector<double>& x, double p[3], std::vector<double>* full = nullptr) const;
  // Distance between two points in image space.
  double Distance(const std::vector<double>& a, const std::vector<double>& b) const;

 private:
  struct StopPoint {
    std::vector<double> x;
    std::vector<double> image;
    double radius;
    int id;
    int mode;
  };
  // Newton on F = 0 within the hyperplane through xp normal to t; on
  // success lastJacobian (n x (n + 1), when given) receives the Jacobian of
  // the last iteration.
  bool Newton(std::vector<double>& x, const std::vector<double>& t, const std::vector<double>& xp, int maxIter,
              int* iterations, double* lastJacobian = nullptr) const;
  bool TangentOf(double* jac, std::vector<double>& t) const;
  // The predicted point x + h t (bent by h^2 / 2 times `bend` when given,
  // across t) corrected on the hyperplane through x + h t normal to t.
  bool Step(const std::vector<double>& x, const std::vector<double>& t, double h, std::vector<double>& out,
            int* iterations, const std::vector<double>* bend = nullptr, double* lastJacobian = nullptr) const;
  bool SolveOnBound(std::vector<double>& x, int unknown, double value) const;
  bool Outside(const std::vector<double>& x, double tol) const;
  bool IsWrapped(int unknown) const;
  double ImageDistanceToChord(const std::vector<double>& q, const std::vector<double>& a,
                              const std::vector<double>& b, double* ratio) const;

  // The steps of Trace, on the state of one march.
  struct March;
  struct MarchEvent;
  // The point at the middle of the step from w.x to w.xn (tangent tn there),
  // into w.xm.
  bool MidStep(March& w, const std::vector<double>& tn, int& iterations) const;
  // Corrects the start and fixes the sense; false when the march ends there.
  bool BeginMarch(March& w, const std::vector<double>& x0, int sense, const std::vector<double>* direction) const;
  // One step from w.x accepted by the step control (w.xn, its tangent w.cn);
  // false when the step shrank below the least step.
  bool AcceptStep(March& w) const;
  // The earliest event on the accepted step (singular point, box, stop
  // point, closure, reversal of the monitored unknown).
  MarchEvent NextEvent(March& w, double stepLength) const;
  // The point on the accepted step at tau along its tangent.
  bool PointOnStep(const March& w, double tau, std::vector<double>& y) const;
  // The point where the step crosses the bound `which` of the box, solved
  // on it; ends the march.
  void ExitBox(March& w, double where, int which) const;
  // A step the corrector could not take because the solutions leave the
  // function's domain where the box ends (a box as large as the domain):
  // the point where the tangent ray meets the box, solved on that bound,
  // taken as the last step when the bound lies within two steps and the
  // step control accepts it (w.border names the bound); false otherwise.
  bool StepOntoBorder(March& w) const;
  // Ends the march on the border point of its last step.
  void EndOnBorder(March& w) const;
  // The point where the monitored unknown turns back; ends the march.
  void LocateReversal(March& w) const;
  // The tangent at y continuing the sense of tRef.
  std::vector<double> TangentAlong(const std::vector<double>& y, const std::vector<double>& tRef) const;
  // The image of y as a vector.
  std::vector<double> ImageVector(const std::vector<double>& y) const;
  // Arms the stop points the march is now farther from than their radius.
  void ArmStops(March& w, double stepLength) const;

  const KROContinuationFunction& _f;
  int _n;
  KROContinuationSettings _settings;
  bool _hasBounds = false;
  std::vector<double> _low, _high, _period;
  std::vector<StopPoint> _stops;
};

}  // namespace kro_platform
#endif
