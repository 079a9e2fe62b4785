#ifndef KROLegacyGeom_h
#define KROLegacyGeom_h
// Readers of the geometric data of older elements, and the routines that
// cut curves and find their knots below a continuity. Outputs are left
// empty on failure; every routine answers its error word.
#include <cstdint>
#include <vector>

#include "KROLegacyExport.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"

class NOVRAModel;

// ---- polynomial curves (3, and parabolas 22, hyperbolas 23) ----
// Number of reals of the curve's polynomial record.
KRO_LEGACY_EXPORT int32_t girclg(NOVRAModel* model, int32_t element, int32_t& count, int32_t& error);
// The record itself; count must be its length.
KRO_LEGACY_EXPORT int32_t gircrv(NOVRAModel* model, int32_t element, int32_t count, std::vector<double>& values,
                                 int32_t& error);
// A new polynomial curve (type 3) from a polynomial record (arc count and
// degree first, so the record says its own length).
KRO_LEGACY_EXPORT int32_t giwcrv(NOVRAModel* model, const std::vector<double>& values, int32_t& element,
                                 int32_t& error);

// ---- clouds ----
// Number of points and step value.
KRO_LEGACY_EXPORT int32_t iwqcpt(int32_t element, int32_t& count, double& value, int32_t& error);
// Coordinates of the points (3 each); second receives the same.
KRO_LEGACY_EXPORT int32_t iwgdou(int32_t element, std::vector<double>& points, std::vector<double>& second,
                                 int32_t& error);

// ---- NURBS curves (46) ----
// Sizes: rational flag, pole count, dimension (3), degree, distinct knot
// count, length of the full knot sequence.
KRO_LEGACY_EXPORT int32_t gslnbc(NOVRAModel* model, int32_t element, int32_t& rational, int32_t& poleCount,
                                 int32_t& dimension, int32_t& degree, int32_t& knotCount, int32_t& flatLength,
                                 int32_t& error);
// Data: poles (3 each), weights, multiplicities, distinct knots and limits.
KRO_LEGACY_EXPORT int32_t girnbc(NOVRAModel* model, int32_t element, std::vector<double>& poles,
                                 std::vector<double>& weights, int32_t& degree, std::vector<int32_t>& multiplicities,
                                 std::vector<double>& knots, double& start, double& end, int32_t& error);
// The knots of a B-spline where it is less than `continuity` times
// differentiable (multiplicity above degree - continuity), interior knots
// only: their count, 1-based indices and parameters.
KRO_LEGACY_EXPORT int32_t contcn(int32_t continuity, int32_t degree, int32_t knotCount,
                                 const int32_t* multiplicities, const double* knots, int32_t& cutCount,
                                 std::vector<int32_t>& cutIndices, std::vector<double>& cutParams, int32_t& error);
// Cuts a NURBS curve, over its whole knot range whatever its limits, at the
// increasing parameters strictly inside its knots into cutCount + 1 new
// NURBS curve elements (pieces, each limited to its own range), in
// parameter order; done 1 when cut.
KRO_LEGACY_EXPORT int32_t gsclnc(NOVRAModel* model, int32_t element, int32_t mode, int32_t cutCount,
                                 const double* cutParams, int32_t& done, std::vector<int32_t>& pieces,
                                 int32_t& error);

// ---- NURBS surfaces (47) ----
// Sizes: rational flag, pole counts, degrees, distinct knot counts, limits
// (u0, u1, v0, v1).
KRO_LEGACY_EXPORT int32_t gslnbs(NOVRAModel* model, int32_t element, int32_t& rational, int32_t& countU,
                                 int32_t& countV, int32_t& degreeU, int32_t& degreeV, int32_t& knotCountU,
                                 int32_t& knotCountV, double limits[4], int32_t& error);
// Data: poles (all U indices of V index 0 first, 3 each), weights in that
// order, knots and multiplicities of each direction, limits.
KRO_LEGACY_EXPORT int32_t girnbs(NOVRAModel* model, int32_t element, std::vector<double>& poles,
                                 std::vector<double>& weights, std::vector<double>& knotsU,
                                 std::vector<int32_t>& multsU, std::vector<double>& knotsV,
                                 std::vector<int32_t>& multsV, double limits[4], int32_t& error);

// ---- nets (25) ----
// A new polynomial surface (type 5, kind 0) through the points of a net:
// one bicubic patch per cell of the net, the net's points at the patch
// corners, the patches joining C2. Along each direction the points are
// interpolated at the parameters 0, 1, 2, ... by the cubic spline whose
// third derivative is continuous at the second and last-but-one points
// (so it reproduces cubics), the parabola through three points, the line
// through two; the surface is the tensor product of these.
KRO_LEGACY_EXPORT int32_t gsssnt(NOVRAModel* model, int32_t element, int32_t& newElement, int32_t& error);

// ---- composite curves (24) ----
// Number of sub-curves.
KRO_LEGACY_EXPORT int32_t gsntcc(NOVRAModel* model, int32_t element, int32_t& count, int32_t& error);
// Copies of the sub-curves as new elements, in order (the caller erases
// them when done).
KRO_LEGACY_EXPORT int32_t gsctcc(NOVRAModel* model, int32_t element, int32_t count, std::vector<int32_t>& curves,
                                 int32_t& error);
// Sense of the sub-curve at position (1-based): 1 when it runs against the
// composite curve.
KRO_LEGACY_EXPORT int32_t ccvsen(int32_t element, int32_t position, int32_t& sense);

// ---- polynomial views (each arc and patch over [0, 1]) ----
// A curve (polynomial 3, parabola 22, hyperbola 23, line 2, NURBS 46) as
// arcs: their count, the order (degree + 1), the dimension (3) and a work
// area of reals holding, arc after arc, order x 3 power-basis coefficients
// (c0 x y z, c1 ...). Release the area with detes.
KRO_LEGACY_EXPORT int32_t v4creq(NOVRAModel* model, int32_t element, int32_t& arcs, int32_t& order,
                                 int32_t& dimension, KROLegacyWorkArea& coefficients, int32_t& error);
// A surface (polynomial, type 5 kind 0, non-rational NURBS 47, or a torus,
// type 5 kind 4, approximated by quintic patches that join C2, their spans
// halved until within a tenth of the model's point tolerance) as patches:
// their counts NCU and NCV, the orders in U and V, d the largest distance
// between the Bezier poles that neighbouring patches share along their common
// border (0 when the patches join exactly, an upper bound of their gap
// otherwise), and a work area of reals holding two blocks of NCU x NCV
// patches (U index inner), each patch order U x order V points of three
// values, the U index inner: first the power-basis coefficients, then the
// Bezier poles. Release the area with detes.
KRO_LEGACY_EXPORT int32_t v4sreq(NOVRAModel* model, int32_t element, int32_t& patchesU, int32_t& patchesV,
                                 int32_t& orderU, int32_t& orderV, double& d, KROLegacyWorkArea& blocks,
                                 int32_t& error);

// ---- edges on supports ----
// Older parameters of the supports: a plane's own coordinates along its two
// directions; a sphere, cylinder, cone or torus (s, t) in [0, 1] x [0, 1],
// linear in the angle about the axis over its limits (s) and along the axis
// from the first axis point, or in the sphere's angle from the pole, or the
// torus's second angle (t); a polynomial surface of NCU x NCV patches
// (u, v) in [0, NCU] x [0, NCV], patch (i, j) over [i - 1, i] x [j - 1, j];
// a NURBS surface its knot parameters. An edge's pcurve is in these. An
// edge's 3D geometry is its chained 3D curve (a line, circle, ellipse,
// polynomial or NURBS curve) when it has one, else its pcurve on its support.

// Point and first derivatives (values: point, d/ds, d/dt; count of them
// asked, 1 to 3) of a surface of the current model at older parameters;
// on a polynomial surface, at the local parameters of patch (from 1, U
// index inner; the patch is not read elsewhere). mode is 1.
KRO_LEGACY_EXPORT int32_t ypreva(int32_t surface, int32_t patch, int32_t mode, const double params[2],
                                 int32_t count, double values[9], int32_t& error);
// Whether an edge of the current model is iso-parametric: isoKind 1 when
// the first older parameter is constant along it (every pole of its pcurve
// shares it), 2 for the second, 0 otherwise; isoValue the constant; the
// points of its 3D geometry at its start, middle and end; patch the support patch of the
// middle (1 on other than polynomial supports); other is 0.
KRO_LEGACY_EXPORT int32_t isisop(int32_t edge, int32_t& isoKind, double& isoValue, double start[3],
                                 double middle[3], double end[3], int32_t& patch, int32_t& other, int32_t& error);
// An edge (a face use) of model (the current one when null): its pcurve's
// older parameters on its support at t, their derivative and the pcurve's
// limits (each output when given).
KRO_LEGACY_EXPORT int32_t KROLegacyFaceUseEval(NOVRAModel* model, int32_t use, double t, double uv[2],
                                               double duv[2], double limits[2], int32_t& error);
// A support (plane, type-5 surface, NURBS surface) at older parameters
// (s, t), global ones on a polynomial surface: the point and its two
// first derivatives (9 reals); its parameters' box (s0, s1, t0, t1; a
// plane's infinite) and closure per direction (each output when given).
KRO_LEGACY_EXPORT int32_t KROLegacySupportEval(NOVRAModel* model, int32_t surface, double s, double t,
                                               double point[9], double box[4], int32_t closed[2], int32_t& error);
// A 3D curve (line, circle, ellipse, polynomial curve, parabola,
// hyperbola, NURBS curve) of model (the current one when null): its point
// and first derivative at t in its own parameter, and its parameter range
// (each output when given).
KRO_LEGACY_EXPORT int32_t KROLegacyCurveEval(NOVRAModel* model, int32_t curve, double t, double point[3],
                                             double derivative[3], double range[2], int32_t& error);
// The start and end points of an edge of the current model (of its 3D
// geometry).
KRO_LEGACY_EXPORT int32_t tmnext(int32_t element, double points[6], int32_t& error);
// The length of an edge of the current model (of its 3D geometry),
// integrated span by span and
// halved until the halves agree within a ten-thousandth of the model's
// point tolerance.
KRO_LEGACY_EXPORT int32_t ysismp(int32_t element, double& length, int32_t& error);
// The 3D curve chained to an edge (chain 124 to its record, 122 to the
// curve): existing is 1. KROLegacyErrNoElement when the edge has none.
KRO_LEGACY_EXPORT int32_t gscted(NOVRAModel* model, int32_t edge, int32_t& curve, int32_t& existing,
                                 int32_t& error);
// Sizes of an edge's pcurve.
KRO_LEGACY_EXPORT int32_t gslned(NOVRAModel* model, int32_t edge, int32_t& degree, int32_t& poleCount,
                                 int32_t& knotCount, int32_t& rational, int32_t& error);
// The pcurve of an edge on a sphere, cylinder, cone or torus with its older
// parameters mapped linearly onto the ranges A (first parameter) and B
// (second): poles (2 each), weights, distinct knots, multiplicities, degree
// and limits.
KRO_LEGACY_EXPORT int32_t gscned(NOVRAModel* model, int32_t edge, const double rangeA[2], const double rangeB[2],
                                 std::vector<double>& poles, std::vector<double>& weights,
                                 std::vector<double>& knots, std::vector<int32_t>& multiplicities,
                                 int32_t& degree, double& start, double& end, int32_t& error);
// The pcurve of a non-rational edge as polynomial arcs (mode 1): per arc,
// order x 2 power-basis coefficients of its local parameter in [0, 1]
// (c0 u v, c1 ...), in a work area of reals, and its support patch
// (u index, v index, from 1) in a work area of integers. On a polynomial
// support the arcs are cut where the pcurve crosses a patch border and are
// given in their patch's local parameters; on a NURBS support they are cut
// where it crosses an interior knot below C2 (where the support's
// translation is cut into several surfaces), the patch being the block
// between those knots and the coordinates the support's. split is 1 when
// the support has more than one patch or block; elsewhere the patch is
// (1, 1) and the coordinates the support's older parameters. Release both
// areas with detes.
KRO_LEGACY_EXPORT int32_t zimpceq(NOVRAModel* model, int32_t edge, int32_t mode, int32_t& arcs, int32_t& order,
                                  int32_t& dimension, KROLegacyWorkArea& coefficients, KROLegacyWorkArea& patches,
                                  int32_t& split, int32_t& error);

// Moves an element of the current model in place, with everything it is
// made of (the faces, loops, edges, curves and surfaces of a lump or
// volume, the sub-curves of a composite), each once: transformation is a
// 3x3 matrix by rows and a translation, a rotation times a uniform scale
// above zero (else KROLegacyErrArgument). Pcurves keep their parameters.
// Nothing changes on failure; the two integers in are not read, the three
// outputs are 0.
KRO_LEGACY_EXPORT int32_t ytelfx(int32_t element, const double transformation[12], int32_t, int32_t,
                                 int32_t& first, int32_t& second, int32_t& third, int32_t& error);

// Box of an element of the current model, never smaller than it: xmin,
// xmax, ymin, ymax, zmin, zmax. Points, lines and arcs exactly; polynomial
// curves and patches by their Bernstein hulls, NURBS by their poles; a
// face by its edges' curves and its surface over the box of its pcurves
// (a cylinder or cone by its arcs at the box's two ends, a sphere or
// torus whole); lumps, volumes, skins, solids and composites by their
// parts. Revolutions and tabulated cylinders have no bound of their own
// and are refused (KROLegacyErrWrongType), as is an edge without a curve.
// Copies an element of source with everything it is made of (as ytelfx
// walks it, but not the lumps of a solid, which its chain 122 holds) into
// target's current workspace (source and target may be the same model).
// Each element is copied once; links and supports lead to the copies; each
// ring the copies were in holds the copies of its members, in its order.
// copy receives the element's copy. A workspace or a set is refused
// (KROLegacyErrWrongType), nothing copied. The copies are checked as the
// target's own elements are, against its resolution: one the target would
// refuse (a curve too short for its tolerance: KROLegacyErrDegenerate)
// refuses the copy, nothing copied.
KRO_LEGACY_EXPORT int32_t KROLegacyCopyElement(NOVRAModel* source, int32_t element, NOVRAModel* target,
                                               int32_t& copy, int32_t& error);
KRO_LEGACY_EXPORT int32_t tpgbox(int32_t element, int32_t, double box[6], int32_t& error);

#endif
