#ifndef KROConnect_h
#define KROConnect_h
// The connect solver: the sections a connect tool makes between its
// supports inside their limits. A solution is a run of points (u1, v1, u2,
// v2), one contact on each support per section.
//
// The constant ball: between two planes the solution is answered exactly
// (the intersection of the planes offset by the oriented radius, clipped to
// both limits: the two ends of the contact segments). Between other
// supports the sections are traced by continuation inside the limits, from
// the start points when some are given (only the solutions through them),
// otherwise from one point of every curve where the supports' offsets meet,
// so that every solution inside the limits is found. A solution runs from
// border to border of the limits, or round a loop (closed: its last point
// is its first again). A solution is cut where its sections twist (the
// centre's path turns back) and at the singular points given, each part a
// solution of its own. Periodic parameters run on continuously along a
// solution, past the window of the limits where a loop goes round.
//
// A failed run raises KROGeoOpIntError and leaves nothing in the factory.
// The sections of other tools and supports are read the same way; their
// unknowns are named with the function that creates the solver.
#include <memory>
#include <vector>

#include "KROCrvLimits.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"

class KROConnectPiece;
class KROConnectTool;
class KROCurve;
class KROPCurve;
class KROSurface;
namespace kro_platform {
class KROConnectSection;
class KROEdgeBallFunction;
}

class KRO_GEOMALGOS_EXPORT KROConnect : public KROGeoOperator {
 public:
  ~KROConnect() override;
  // The order in which the supports are numbered in the sections' unknowns
  // and the pieces' tracks: for two surfaces the table (0, 1) or (1, 0)
  // (the second surface numbered 0: its parameters first in the unknowns,
  // its contact track 0; limits, extension options, orientations, start
  // and singular points are then given in that numbering); for three
  // (0, 1, 2); a ball of variable radius names its spine 2, (0, 2, 1) or
  // (0, 1, 2), the unknowns (u1, v1, u2, v2, w) either way. Any other table
  // raises KROGeoOpInError "GeoOpInIndexTable", the order kept.
  void SetSupportOrder(const std::vector<int>& order);
  const std::vector<int>& GetSupportOrder() const { return _order; }
  // The connect index the support order gives the support numbered i at
  // creation (its entry in the table: 1 for the first surface under
  // (1, 0)). Another index raises KROGeoOpInError "GeoOpInIndex".
  int GetConnectIndex(int support) const;
  // Limits of support 0 or 1 (or 2 of three; their current limits by
  // default); empty limits or another index raise KROGeoOpInError. Asks for
  // a new run.
  void SetLimits(int support, const KROSurLimits& limits);
  // The range of a curve support (support 0 of a ball on an edge, the
  // guide 1 and the spine 2 of a sweep segment, the spine 2 of a ball of
  // variable radius (within the spine's maximal limits, the radius proven
  // positive over it), the pcurve 0 of a curve mapping; their current
  // limits by default). Empty or non-finite limits,
  // or a support that is not a curve, raise KROGeoOpInError. Asks for a new
  // run.
  void SetLimits(int support, const KROCrvLimits& limits);
  // The orientation (+1 or -1) of a support whose orientation may change
  // after creation: the skin (support 0) of a sweep segment. Another value
  // raises KROGeoOpInError "GeoOpInOrientation", another support
  // "GeoOpInIndex". Asks for a new run.
  void SetOrientation(int support, int orientation);
  // The extension option of a support: 1 lets the sections run beyond the
  // support's limits by the tool's reach (twice a ball's radius, a
  // chamfer's two distances), the surface extrapolated in place so that its
  // maximal limits hold them (a NURBS surface carried on by its extension
  // span, other kinds within their maximal limits); in a periodic
  // direction the face does not go round, the grown limits stay short of a
  // whole turn (a run would otherwise close round it as a loop); 0 (the
  // default) keeps the limits. An edge support is not extended; a full round (its radius
  // unknown) has no reach. Another support index raises KROGeoOpInError
  // "GeoOpInIndex", another option "GeoOpInValue". Asks for a new run.
  void SetExtension(int support, int option);
  int GetExtension(int support) const;
  // Start points, each (u1, v1, u2, v2) near a section; the solutions are
  // then the ones through them. An empty list finds every solution. Points
  // that are not four finite numbers raise KROGeoOpInError at once; a point
  // no section passes near (within the limits) makes Run raise
  // KROGeoOpInError "GeoOpInStartPoint". Asks for a new run.
  void SetStartPoints(const std::vector<std::vector<double>>& points);
  // The same with a mode: 0 as above; kCutAtStartPoints (5) also cuts each
  // solution at its start point, so that its pieces start or end there (a
  // loop through one opens there). Another mode raises KROGeoOpInError
  // "GeoOpInValue".
  static constexpr int kCutAtStartPoints = 5;
  void SetStartPoints(const std::vector<std::vector<double>>& points, int mode);
  // Singular points, each (u1, v1, u2, v2), where the blend degenerates to
  // a point: a solution passing within the resolution of one is cut there,
  // and the solutions starting or ending at one answer 1 to
  // GetPointingPoint. Points that are not four finite numbers raise
  // KROGeoOpInError "GeoOpInSingularPoint". Asks for a new run.
  void SetSingularPoints(const std::vector<std::vector<double>>& points);
  // The curve the two supports share (the edge between their faces) over
  // the range it is shared (null: the curve's limits), with its flags on
  // the two supports (+1 or -1, the orientations of the curve the callers
  // give; kept with it). A ball between two surfaces then seeds its run,
  // when no start point is given, from the curve in closed form: the
  // centre at the middle of the range from the curve's point and the two
  // normals; the solution through it is found. A null or foreign curve, an
  // empty range or a flag other than +1 or -1 raise KROGeoOpInError. Asks
  // for a new run.
  void SetCommonCurve(KROCurve* curve, const KROCrvLimits* range, int o1, int o2);
  // The two common curves of three supports (the first and the second's,
  // the second and the third's) with their ranges and their flags; checked
  // as above, kept for the callers.
  void SetCommonCurves(KROCurve* c1, const KROCrvLimits& r1, KROCurve* c2, const KROCrvLimits& r2, int flag1,
                       int flag2);
  int GetNbCommonCurves() const { return static_cast<int>(_common.size()); }
  // Common curve i with its range and flags (the one flag of each of two
  // common curves twice); another index raises KROGeoOpInError
  // "GeoOpInIndex".
  KROCurve* GetCommonCurve(int i, KROCrvLimits& range, int& o1, int& o2) const;
  // Reusable: every run starts afresh.
  void Run() override;

  int GetNumberOfSolutions() const;
  // The points of solution i (0-based), each (u1, v1, u2, v2), in the
  // solution's sense.
  const std::vector<std::vector<double>>& GetSolutionPoints(int i) const;
  // 1 when solution i is a loop, 0 when it runs between two borders.
  int IsClosed(int i) const;
  // 1 when solution i starts or ends at a singular point, else 0.
  unsigned char GetPointingPoint(int i) const;
  // A piece over the whole of solution i, owned by the caller.
  KROConnectPiece* GetPiece(int i) const;
  // The centre of the section at a point of a solution.
  KROMathPoint GetCentre(const std::vector<double>& point) const;
  // The section whose contact on support `support` lies on the pcurve (a
  // pcurve of that support's track surface, a border of its face): from x,
  // the sections' unknowns near it, and p, the pcurve's parameter near the
  // crossing, both updated when found. Answers 1 when the report could be
  // asked (the pcurve lies on the support's track surface, x holds the
  // sections' unknowns, all finite), 0 otherwise; found is 1 when a section
  // was reached within the resolution with its contact on the pcurve inside
  // the pcurve's limits (x and p are left as they were otherwise). Another
  // support index raises KROGeoOpInError "GeoOpInIndex". Needs no run.
  int ReportSolutionOnPCurve(int support, const KROPCurve* pcurve, std::vector<double>& x, double& p,
                             int& found) const;

 private:
  friend KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory*, KROSurface*, int, KROSurface*, int,
                                                        const KROConnectTool*, KROSkillValue);
  friend KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory*, KROSurface*, int, KROSurface*, int,
                                                        KROSurface*, int, const KROConnectTool*, KROSkillValue);
  friend KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory*, KROCurve*, KROPCurve*, int, int, KROPCurve*,
                                                        int, int, KROSurface*, int, const KROConnectTool*,
                                                        KROSkillValue);
  friend KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory*, KROSurface*, KROCurve*, KROCurve*,
                                                        const KROConnectTool*, KROSkillValue);
  friend KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory*, KROPCurve*, int, KROSurface*, int,
                                                        const KROConnectTool*, KROSkillValue);
  friend KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory*, const KROMathPoint&, KROSurface*, int,
                                                        const KROConnectTool*, KROSkillValue);
  friend KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory*, KROCurve*, int, KROSurface*, int,
                                                        const KROConnectTool*, KROSkillValue);
  KROConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2, const KROConnectTool* tool);
  KROConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2, KROSurface* s3, int o3,
             const KROConnectTool* tool);
  KROConnect(KROGeoFactory* factory, KROCurve* edge, KROPCurve* p1, int o1, int sigma1, KROPCurve* p2, int o2,
             int sigma2, KROSurface* s, int o, const KROConnectTool* tool);
  KROConnect(KROGeoFactory* factory, KROSurface* skin, KROCurve* guide, KROCurve* spine, const KROConnectTool* tool);
  KROConnect(KROGeoFactory* factory, KROPCurve* curve, int og, KROSurface* target, int ot,
             const KROConnectTool* tool);
  KROConnect(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* target, int ot,
             const KROConnectTool* tool);
  KROConnect(KROGeoFactory* factory, KROCurve* guide, int og, KROSurface* target, int ot,
             const KROConnectTool* tool);
  void SolvePlanes();
  void SolveTraced();
  // The ball between two surfaces of revolution about one axis, in closed
  // form from the meridian section; false (nothing added) when it does not
  // apply.
  bool SolveCoaxial();
  void AddSolution(std::vector<std::vector<double>> points, bool closed, bool pointing = false);
  // `tangents`: the march's tangent at each point (empty where it has none).
  // `uniform`: the sections are the same turned all along (a loop about an
  // axis), so they twist everywhere or nowhere and leave the limits
  // nowhere: no scan for cuts.
  void AddCut(std::vector<std::vector<double>> points, std::vector<std::vector<double>> tangents, bool closed,
              bool uniform = false);
  // The limits of the run, grown where the extension is on.
  void ExtendLimits();
  // The number of the sections' unknowns.
  size_t NbUnknowns() const;
  // Seeds of a ball between two surfaces from their common curve (none
  // without one).
  std::vector<std::vector<double>> CommonCurveSeeds() const;
  // True when the centre of x lies on a solution already found.
  bool IsOnSolution(const std::vector<double>& x) const;

  KROSurface* _s[3] = {nullptr, nullptr, nullptr};
  int _o[3] = {1, 1, 1};
  double _radius;
  int _nbSupports = 2;
  // The tool's sections between the supports, shared with the pieces.
  std::shared_ptr<kro_platform::KROConnectSection> _fn;
  std::shared_ptr<kro_platform::KROEdgeBallFunction> _edgeFn;  // of an edge support
  bool _twoSurfaces = true;  // two surfaces (else an edge and a surface, or three)
  bool _curve[3] = {false, false, false};  // supports read along a curve
  KROSurLimits _limits[3];
  KROSurLimits _run[3];  // as the run reads them
  int _extension[3] = {0, 0, 0};
  std::vector<std::vector<double>> _starts;
  bool _cutAtStarts = false;  // the solutions cut at the start points
  std::vector<std::vector<std::vector<double>>> _solutions;
  std::vector<bool> _closed;
  // Whether each solution came from the tool's closed form, and whether the
  // solutions being added do.
  std::vector<bool> _exact;
  bool _addingExact = false;
  std::vector<std::vector<KROMathPoint>> _centres;  // of each solution's points
  std::vector<std::vector<double>> _singular;
  struct Common {
    KROCurve* curve;
    KROCrvLimits range;
    int o1, o2;
  };
  std::vector<Common> _common;
  std::vector<int> _order{0, 1};
  // The two-surface sections with the surfaces the other way round (null
  // for other forms), swapped in by the support order (1, 0).
  std::shared_ptr<kro_platform::KROConnectSection> _swapped;
  bool _variable = false;  // a ball of variable radius (its spine named 2)
  std::vector<unsigned char> _pointing;
};

// The connect solver between two oriented surfaces (orientations +1 or -1)
// driven by a tool (read at creation, not kept). Null arguments, foreign or
// degenerate surfaces, bad orientations and tools whose sections need other
// supports (a ball of radius 0 between two surfaces) raise KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2,
                                               const KROConnectTool* tool, KROSkillValue skill = 0);

// The connect solver of a ball of unknown radius touching three oriented
// surfaces (a full round; the tool a constant fillet tool of radius 0): the
// sections' unknowns are (u1, v1, u2, v2, u3, v3, r), the second support in
// the middle of each section, tracks 0 and 1 on the first and third
// supports; solutions of positive radius only, seeded from where the first
// two supports meet. Its pieces keep their ends. Bad supports or
// orientations and tools other than a ball of radius 0 raise
// KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2,
                                               KROSurface* s3, int o3, const KROConnectTool* tool,
                                               KROSkillValue skill = 0);

// The connect solver of a ball of constant radius rolling on a sharp edge
// (support 0) and an oriented surface (support 1). The edge is its 3D curve
// with its pcurves on its two bumper faces, which share the curve's
// parameter; bumper i has an orientation o_i and a side sigma_i: its face
// lies on the left of the edge run in its sense when o_i = +1, on its right
// when -1, seen from the side sigma_i (Su x Sv) of its surface points to.
// The ball belongs to the edge while its centre lies beyond both faces, in
// the open sector they leave; a solution is cut where it leaves that
// sector. The sections' unknowns are (t, u, v): the edge's parameter and
// the surface's; track 0 lies on the first bumper face, through its pcurve.
// The edge's current limits bound it until SetLimits(0, curve limits). Its
// pieces keep their ends (Deform raises KROGeoOpInError "GeoOpInTool").
// Null or foreign objects, pcurves on no surface, orientations or sides
// other than +1 or -1, tools other than a ball of positive radius raise
// KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory* factory, KROCurve* edge, KROPCurve* p1, int o1,
                                               int sigma1, KROPCurve* p2, int o2, int sigma2, KROSurface* s, int o,
                                               const KROConnectTool* tool, KROSkillValue skill = 0);
// The connect solver of a sweep segment (the tool a KROSweepSegmentTool):
// supports 0 the skin (orientation +1 until SetOrientation), 1 the guide
// curve, 2 the spine (the guide may be the spine itself); the sections'
// unknowns are (u, v, t, w), the skin's parameters, the guide's and the
// spine's. Every solution inside the limits is found, or those through the
// start points. The pieces run on the spine's parameter, increasing, and
// answer the numbered queries. Null or foreign objects and other tools
// raise KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory* factory, KROSurface* skin, KROCurve* guide,
                                               KROCurve* spine, const KROConnectTool* tool, KROSkillValue skill = 0);

// The connect solver of a curve mapping (the tool a KROCurveMappingOpeTool
// whose mappings lay the pcurve's surface and the target flat): supports 0
// the pcurve (orientation og), 1 the target surface (orientation ot); the
// sections' unknowns are (w, u, v), the pcurve's parameter and the
// target's. Null or foreign objects, orientations other than +1 or -1,
// mappings of other surfaces and other tools raise KROGeoOpInError. With
// a KROEuclidianParallelTool the same form traces the parallel of the
// pcurve on the target: unknowns (t, u, v), the pcurve's parameter and
// the target's; contact 0 the guide's point, contact 1 the parallel's.
KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory* factory, KROPCurve* curve, int og, KROSurface* target,
                                               int ot, const KROConnectTool* tool, KROSkillValue skill = 0);

// The connect solver of a corner circle (the tool a KROEuclidianCornerTool):
// the points of the target surface (orientation ot) at the tool's radius
// from the point, |S - P| = r; supports 0 the point (read at its foot on
// the target) and 1 the target; the sections' unknowns are (u, v), the
// target's. The solutions run counter-clockwise about the target's normal
// Su x Sv for side +1, clockwise for -1; a whole circle is a loop. Null or
// foreign objects, orientations other than +1 or -1, a point that is not
// finite and other tools raise KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* target,
                                               int ot, const KROConnectTool* tool, KROSkillValue skill = 0);

// The connect solver of a parallel (the tool a KROEuclidianParallelTool) of
// a guide curve on a target surface: a pcurve as in the form above; any
// other curve (an edge's curve) lies on no surface, so the pieces' track 0
// has none (BuildTrack(0) raises "GeoOpInIndex") and the side is read on
// the target's normal. Support 0 is the guide (SetLimits with curve
// limits), 1 the target. Null or foreign objects, orientations other than
// +1 or -1 and other tools raise KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROConnect* CreateConnect(KROGeoFactory* factory, KROCurve* guide, int og, KROSurface* target,
                                               int ot, const KROConnectTool* tool, KROSkillValue skill = 0);
#endif
