#ifndef KROLegacyCreate_h
#define KROLegacyCreate_h
// Creation of older elements in the current workspace of a model. Each
// routine checks its data (finite values, radii above zero, non-zero
// directions, increasing knots, multiplicities at most degree + 1, counts
// that match) and answers an error word; on failure nothing is made and the
// element output is 0.
//
// Record layouts (girmat answers the record; indices from 0):
//   point (1/1)       x, y, z
//   line (2/1)        t0, t1, direction (3), origin (3)
//   plane (4/1)       3x3 matrix by rows: column 0 origin, columns 1 and 2
//                     the two directions
//   circle (20/1)     3x3 matrix by rows (columns 1 and 2: the plane's
//                     directions), centre (3), radius, start and end angles
//                     in degrees
//   ellipse (21/1)    matrix, centre, semi-axes (2), rotation (radians),
//                     start and end angles in degrees
//   polynomial curve (3/1, and parabola 22/1, hyperbola 23/1):
//                     arc count n, degree d, then per arc (d + 1) x 3
//                     power-basis coefficients on [0, 1] (c0 x y z, c1 ...)
//   polynomial surface (5, kind 0):
//                     NCU, NCV, degree U, degree V, then per patch (U index
//                     inner) (dU + 1)(dV + 1) x 3 coefficients, U power
//                     inner: c(i, j) at ((j (dU + 1) + i) x 3)
//   quadric (5, kinds 1-4): request 51 and 52 layouts (12 and 4 values)
//   revolution (5, kind 5): bmcano layout (11 values); links: profile
//   tabulated cylinder (5, kind 6): no record; links: directrix, A, B
//   NURBS curve (46/1): degree, pole count n, knot count k, rational flag,
//                     start, end, poles (3n), weights (n), distinct knots
//                     (k), multiplicities (k)
//   NURBS surface (47/1): degree U, degree V, nU, nV, kU, kV, rational,
//                     u0, u1, v0, v1, poles (3 nU nV, all U indices of V
//                     index 0 first), weights (nU nV, same order), U knots,
//                     U multiplicities, V knots, V multiplicities
//   cloud (11/1)      step, then the points (3 each)
//   net (25/1)        counts nU and nV (at least 2 each), then the nU x nV
//                     points (3 each), U index inner
//   composite (24/1)  senses (1 reversed, 0 not), one per sub-curve; links:
//                     the sub-curves
//   edge (249, user 12/1): a face use of an edge: the pcurve as a 2D
//                     NURBS: degree, n, k, rational, start, end, poles
//                     (2n), weights, knots, multiplicities; support by
//                     recfon; chain 124 to its edge record (246) and the
//                     edge's other uses, chain 122 from the record to the
//                     edge's 3D curve
//   loop (62/1)       one sense (+1, -1) per face use; links: the uses
//   face (6/1)        no record; links: the loops, outer first; support:
//                     the surface
//   lump (254/0)      one sense per face; links: the faces
//   solid (254/1)     no record, no links; chain 122: its lumps
//   solid (17/1)      no record; links: its lumps
//   volume (7/1)      shell count s, faces per shell (s), one sense per
//                     face; links: the faces
//   skin (13/1)       one sense per face; links: the faces
#include <cstdint>

#include "KROLegacyExport.h"
#include "KROLegacyTypes.h"

class NOVRAModel;

// Point.
KRO_LEGACY_EXPORT int32_t giwpt(NOVRAModel* model, double x, double y, double z, int32_t& element,
                                int32_t& error);
// Keeps a live element out of saved files: the views' own elements (the
// points standing for edge ends). gimwrite leaves such an element out when
// no saved element follows it, else writes its number as erased, so that
// the model saves to the bytes it was read from; once a saved element
// refers to it (link, support, set, chain), it is saved as any other.
KRO_LEGACY_EXPORT int32_t KROLegacyKeepUnsaved(NOVRAModel* model, int32_t element, int32_t& error);
// Line from the 8-value line record; zero-length lines are refused.
KRO_LEGACY_EXPORT int32_t giwln(NOVRAModel* model, const double line[8], int32_t& element, int32_t& error);
// Line through two points (modes 1: the points as given).
KRO_LEGACY_EXPORT int32_t gcwln(NOVRAModel* model, const double first[3], int32_t mode1, const double second[3],
                                int32_t mode2, int32_t& element, int32_t& error);
// Circle: axis matrix (9, by rows), centre, radius, angles in degrees.
KRO_LEGACY_EXPORT int32_t giwcir(NOVRAModel* model, const double axis[9], const double centre[3], double radius,
                                 double start, double end, int32_t& element, int32_t& error);
// Ellipse: axis matrix, centre, semi-axes, rotation (radians), angles in degrees.
KRO_LEGACY_EXPORT int32_t giwell(NOVRAModel* model, const double axis[9], const double centre[3], double first,
                                 double second, double rotation, double start, double end, int32_t& element,
                                 int32_t& error);
// Plane through origin with two directions (not parallel).
KRO_LEGACY_EXPORT int32_t gcwpln(NOVRAModel* model, const double origin[3], const double first[3],
                                 const double second[3], int32_t& element, int32_t& error);
// Cloud of count points (3 values each) with its step value.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeCloud(NOVRAModel* model, int32_t count, const double* points, double step,
                                             int32_t& element, int32_t& error);
// Net of countU x countV points (3 values each, U index inner), the
// points not all in one.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeNet(NOVRAModel* model, int32_t countU, int32_t countV, const double* points,
                                           int32_t& element, int32_t& error);
// Polynomial curve of type 3 (or 22 parabola, 23 hyperbola): count arcs of
// degree, coefficients as in the layout.
KRO_LEGACY_EXPORT int32_t KROLegacyMakePolynomialCurve(NOVRAModel* model, int32_t type, int32_t arcs,
                                                       int32_t degree, const double* coefficients,
                                                       int32_t& element, int32_t& error);
// Polynomial surface (type 5, kind 0).
KRO_LEGACY_EXPORT int32_t KROLegacyMakePolynomialSurface(NOVRAModel* model, int32_t patchesU, int32_t patchesV,
                                                         int32_t degreeU, int32_t degreeV,
                                                         const double* coefficients, int32_t& element,
                                                         int32_t& error);
// Sphere, cylinder, cone or torus (type 5, kinds 1-4) from the request 51
// (12 values) and request 52 (4 values) records.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeQuadric(NOVRAModel* model, int32_t kind, const double definition[12],
                                               const double limits[4], int32_t& element, int32_t& error);
// Surface of revolution of profile (bmcano record of 11 values).
KRO_LEGACY_EXPORT int32_t KROLegacyMakeRevolution(NOVRAModel* model, int32_t profile, const double record[11],
                                                  int32_t& element, int32_t& error);
// Tabulated cylinder of directrix along the points A to B.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeTabulatedCylinder(NOVRAModel* model, int32_t directrix, int32_t pointA,
                                                         int32_t pointB, int32_t& element, int32_t& error);
// NURBS curve from distinct knots and multiplicities (weights null: all 1).
KRO_LEGACY_EXPORT int32_t KROLegacyMakeNurbsCurve(NOVRAModel* model, int32_t degree, int32_t poleCount,
                                                  const double* poles, const double* weights, int32_t knotCount,
                                                  const double* knots, const int32_t* multiplicities,
                                                  double start, double end, int32_t& element, int32_t& error);
// B-spline curve from its full knot sequence and poles of 4 values (x, y,
// z, w; w 0 means 1).
KRO_LEGACY_EXPORT int32_t gscbsp(NOVRAModel* model, int32_t degree, const double* knots, int32_t knotLength,
                                 double start, double end, int32_t poleCount, const double* poles,
                                 int32_t& element, int32_t& error);
// NURBS surface (poles and weights V index outer, U index inner).
KRO_LEGACY_EXPORT int32_t KROLegacyMakeNurbsSurface(NOVRAModel* model, int32_t degreeU, int32_t degreeV,
                                                    int32_t countU, int32_t countV, const double* poles,
                                                    const double* weights, int32_t knotCountU,
                                                    const double* knotsU, const int32_t* multsU,
                                                    int32_t knotCountV, const double* knotsV,
                                                    const int32_t* multsV, const double limits[4],
                                                    int32_t& element, int32_t& error);
// B-spline surface from full knot sequences and poles of 4 values, V outer.
KRO_LEGACY_EXPORT int32_t gssbsp(NOVRAModel* model, int32_t degreeU, int32_t degreeV, const double* knotsU,
                                 const double* knotsV, double umin, double umax, double vmin, double vmax,
                                 int32_t lengthU, int32_t lengthV, int32_t countU, int32_t countV,
                                 const double* poles, int32_t& element, int32_t& error);
// Composite curve of count sub-curves with their senses (null: none reversed).
KRO_LEGACY_EXPORT int32_t gcwccv(NOVRAModel* model, int32_t count, const int32_t* curves, const int32_t* senses,
                                 int32_t& element, int32_t& error);
// Older edge on support: the 3D curve element and the pcurve in the
// support's parameters as a 2D NURBS (distinct knots). Makes the edge
// (stored 249, user 12/1), its edge record (246) in chain 124 and links the
// curve into the record's chain 122.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeEdge(NOVRAModel* model, int32_t support, int32_t curve, int32_t degree,
                                            int32_t poleCount, const double* poles2d, const double* weights,
                                            int32_t knotCount, const double* knots,
                                            const int32_t* multiplicities, double start, double end,
                                            int32_t& element, int32_t& error);
// Another face use of the edge of use (an existing face use), on support,
// its pcurve running along the edge's curve: linked into the ring 124 of
// the edge's record, so an edge shared by two faces is one curve, one
// record and two uses.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeFaceUse(NOVRAModel* model, int32_t use, int32_t support, int32_t degree,
                                               int32_t poleCount, const double* poles2d, const double* weights,
                                               int32_t knotCount, const double* knots,
                                               const int32_t* multiplicities, double start, double end,
                                               int32_t& element, int32_t& error);
// Topology. Senses are +1 or -1, one per element linked.
// Loop (62/1) of count face uses in loop order; sense +1 where the loop
// runs along the use's edge curve, -1 against it.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeLoop(NOVRAModel* model, int32_t count, const int32_t* uses,
                                            const int32_t* senses, int32_t& element, int32_t& error);
// Face (6/1) on a surface (plane, type-5 surface or NURBS surface) bounded
// by count loops, the outer one first.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeFace(NOVRAModel* model, int32_t support, int32_t count, const int32_t* loops,
                                            int32_t& element, int32_t& error);
// Lump (254/0) of count faces closing a region; a face's sense is -1 when
// its surface's normal points out of the matter, +1 when it points in.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeLump(NOVRAModel* model, int32_t count, const int32_t* faces,
                                            const int32_t* senses, int32_t& element, int32_t& error);
// Solid (stored 254/1, user 17/1) whose chain 122 holds count members
// (lumps, sets of isolated points 253/0 or wireframes 253/51), each in no
// other solid.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeSolid(NOVRAModel* model, int32_t count, const int32_t* lumps,
                                             int32_t& element, int32_t& error);
// Solid of lump records (17/1) linking count lumps.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeLumpSolid(NOVRAModel* model, int32_t count, const int32_t* lumps,
                                                 int32_t& element, int32_t& error);
// The number of faces of `shells` shells of facesPerShell[i] faces each
// (every shell at least one, in all at most 2^30): KROLegacyOk, else
// KROLegacyErrArgument (also for a missing array).
KRO_LEGACY_EXPORT int32_t KROLegacyShellFaceTotal(int32_t shells, const int32_t* facesPerShell, const int32_t* faces,
                                                  const int32_t* senses, int32_t& total);
// Volume (7/1) of shells: facesPerShell[i] faces each, the outer shell
// first, faces and senses (as a lump's) shell after shell.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeVolume(NOVRAModel* model, int32_t shells, const int32_t* facesPerShell,
                                              const int32_t* faces, const int32_t* senses, int32_t& element,
                                              int32_t& error);
// Skin (13/1) of count faces; sense +1 where the skin's side is its face's
// surface normal.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeSkin(NOVRAModel* model, int32_t count, const int32_t* faces,
                                            const int32_t* senses, int32_t& element, int32_t& error);
// Box solid from corner along the axes by lengths (each above the
// resolution): the solid (stored 254/1, user 17/1) holds its lump (254/0)
// in its chain 122; the lump links its 6 faces (6/1, on planes whose
// normals point out of the box, senses -1), each face its loop (62/1), each
// loop its 4 face uses, counterclockwise about the outer normal. Each of
// the 12 box edges is one line from its corner nearest the box's corner
// along its axis, one record and two face uses, their pcurves running
// along the line. On failure every element made is erased.
KRO_LEGACY_EXPORT int32_t KROLegacyMakeBox(NOVRAModel* model, const double corner[3], const double lengths[3],
                                           int32_t& element, int32_t& error);
// The box's lump alone (254/0, in no solid).
KRO_LEGACY_EXPORT int32_t KROLegacyMakeBoxLump(NOVRAModel* model, const double corner[3],
                                               const double lengths[3], int32_t& element, int32_t& error);
// An element of any type with the given record, checked as the records of
// its user type are (for records the other routines do not make).
KRO_LEGACY_EXPORT int32_t KROLegacyMakeRaw(NOVRAModel* model, int32_t storedType, int32_t storedSubtype,
                                           int32_t userType, int32_t userSubtype, int32_t count,
                                           const double* record, int32_t& element, int32_t& error);
// Sets the support of an element.
KRO_LEGACY_EXPORT int32_t KROLegacySetSupport(int32_t element, int32_t support, int32_t& error);

#endif
