#ifndef KRODowngradeRoutines_h
#define KRODowngradeRoutines_h
// The older routines the newer-to-older translation calls beside the
// creation routines of KROLegacyCreate.h. Each answers an error word (0
// success) and changes nothing on failure.
#include <cstdint>

#include "KROLegacyExport.h"

class NOVRAModel;

// Datum holding an element's type modifier (modtys), saved with the model.
constexpr int32_t KROLegacyDatumTypeModifier = 170670;

// Cloud of count points of the model (mode 0) from three float arrays, the
// cloud's box (6 floats: minimum x, y, z, maximum x, y, z), the three words
// 1, 1, 0, a flag byte per point and the step. The box must hold every
// point (within the float rounding); the flags are not kept.
KRO_LEGACY_EXPORT int32_t gcwcpt(NOVRAModel* model, int32_t mode, int32_t count, const float* x, const float* y,
                                 const float* z, const float box[6], int32_t word1, int32_t word2, int32_t word3,
                                 const unsigned char* flags, float step, int32_t& element, int32_t& error);
// Sets the type modifier of an element of the current model (a plane made
// as a datum plane takes 1). Answers an error word.
KRO_LEGACY_EXPORT int32_t modtys(int32_t element, int32_t modifier);
// The type modifier (0 when never set).
KRO_LEGACY_EXPORT int32_t KROLegacyTypeModifier(int32_t element, int32_t& modifier);
// Shows an element of the model (mode 0: its own visualisation, shown).
// Answers an error word.
KRO_LEGACY_EXPORT int32_t gicsho(NOVRAModel* model, int32_t element, int32_t mode);

// The older model's status after a run of calls: status 0 when there is a
// current model and every autfon has had its autfof, else 1; word is set
// to 0. Answers 0.
KRO_LEGACY_EXPORT int32_t samaut(int32_t& word, int32_t& status);

// Edge on an older plane from a polynomial pcurve in the plane's
// coordinates: the four counts and arrays of surface knot data are unused
// (0 and null); poleCount (u, v) poles of degree over the full knot
// sequence (knots; distinctCount distinct knots whose running totals of
// multiplicities are totals), limited to [start, end]. Makes the edge's 3D
// curve (the pcurve carried exactly into space: a NURBS curve of the same
// knots) and the edge on the plane (a face use with its record, as
// KROLegacyMakeEdge). A pcurve collapsing to a point answers
// KROLegacyErrDegenerate; a support that is no plane KROLegacyErrWrongType.
// Nothing is left on failure.
KRO_LEGACY_EXPORT int32_t gcwned(NOVRAModel* model, int32_t support, int32_t count1, const double* data1,
                                 int32_t count2, const double* data2, int32_t count3, const double* data3,
                                 int32_t count4, const double* data4, int32_t poleCount, const double* poles2d,
                                 int32_t degree, const double* knots, double start, double end,
                                 int32_t distinctCount, const int32_t* totals, int32_t& curve, int32_t& edge,
                                 int32_t& error);

// Subtypes of stored type 253 made below: a set of isolated points and a
// wireframe, each a member a solid's chain 122 may hold beside lumps.
const int32_t KROLegacyPointSetSubtype = 0;
const int32_t KROLegacyWireframeSubtype = 51;

// Set of count isolated points (253/0, linking them in order): each a live
// point of the model, none twice. Answers an error word.
KRO_LEGACY_EXPORT int32_t crefr0(NOVRAModel* model, int32_t count, const int32_t* points, int32_t& element,
                                 int32_t& error);
// Wireframe (253/51) of wireCount wires, edgeCounts[i] edges each (total in
// all), their edges (3D curves, or edges whose curve is taken) and senses
// (+1 along the curve, -1 against) concatenated in wire order. Within a
// wire each edge, in its sense, starts where the one before it ends
// (within the model's point tolerance). Its record holds the wire count,
// the edge counts and the senses; it links the edges. The flag byte is not
// read. A wire whose edges do not meet answers KROLegacyErrArgument, an
// element that is no curve KROLegacyErrWrongType; nothing is made then.
KRO_LEGACY_EXPORT int32_t crefr1(NOVRAModel* model, int32_t wireCount, const int32_t* edgeCounts, int32_t total,
                                 const int32_t* edges, unsigned char flag, const int32_t* senses, int32_t& element,
                                 int32_t& error);

// Curves of the newer-to-older edges. A curve an edge is made of already
// (its record in the curve's chain 122) is not changed: KROLegacyErrArgument.
// Each routine checks what it makes as the creation routines do and
// changes nothing on failure.
//
// Reverses a line, circle, ellipse or NURBS curve in place: the same
// points, run the other way over the negated (NURBS: mirrored) range.
KRO_LEGACY_EXPORT int32_t mnpinv(NOVRAModel* model, int32_t curve, int32_t& error);
// Cuts a line, circle or ellipse at point (on it within the model's point
// tolerance, strictly inside its span): side 0 keeps the part from the
// point on, side 1 the part up to it. Another curve answers
// KROLegacyErrWrongType.
KRO_LEGACY_EXPORT int32_t courel(NOVRAModel* model, int32_t curve, const double point[3], int32_t side,
                                 int32_t& error);
// A line laid on an older plane: a copy of the line (both ends on the plane
// within the point tolerance) on that support.
KRO_LEGACY_EXPORT int32_t gslplp(NOVRAModel* model, int32_t line, int32_t support, int32_t& onSupport,
                                 int32_t& error);
// The line between two points laid on an older plane: the elements gcwln,
// gslplp and gieras of the first line make (the line through the points,
// erased, then its copy on the plane), without gieras's walk over the
// model, which grows with it (nothing can be made of a line this routine
// has just made). stage tells which step answered: 1 gcwln, 2 gslplp (the
// first line is erased then too).
KRO_LEGACY_EXPORT int32_t KROLegacyLineOnPlane(NOVRAModel* model, const double first[3], const double second[3],
                                               int32_t plane, int32_t& onPlane, int32_t& stage, int32_t& error);
// A line or NURBS curve projected along the normal onto an older plane
// (exact: a line, or a NURBS curve of the same knots and weights), on that
// support. The work values are not read. Other curves and supports answer
// KROLegacyErrWrongType.
KRO_LEGACY_EXPORT int32_t gscpmb(NOVRAModel* model, int32_t curve, int32_t support, const double* work,
                                 int32_t& onSupport, int32_t& error);
// Edge from a curve on an older plane (gslplp, gscpmb): the curve is the
// edge's 3D curve and its pcurve the curve in the plane's coordinates
// (exact). The flag is not read.
KRO_LEGACY_EXPORT int32_t gisedg(NOVRAModel* model, int32_t onSupport, int32_t flag, int32_t& edge, int32_t& error);
// Edge on an older NURBS surface: the surface's degree, distinct knots and
// multiplicities in u and in v (which must be the support's own:
// KROLegacyErrKnots), then the pcurve as gcwned takes it. Its 3D curve is
// spaceCurve, a NURBS curve in the pcurve's parameter made beforehand and
// no edge's yet; curve answers it.
KRO_LEGACY_EXPORT int32_t gcwnen(NOVRAModel* model, int32_t support, int32_t degreeU, int32_t countU,
                                 const double* knotsU, const int32_t* multsU, int32_t degreeV, int32_t countV,
                                 const double* knotsV, const int32_t* multsV, int32_t poleCount,
                                 const double* poles2d, int32_t degree, const double* knots, double start,
                                 double end, int32_t distinctCount, const int32_t* totals, int32_t spaceCurve,
                                 int32_t& curve, int32_t& edge, int32_t& error);
// Skin (13/1) of one face on an older plane (an unbounded face of the
// newer model): the plane within the model's size, the square of half side
// the model size about the plane's origin, bounded by four edges laid on
// it; orientation (+1, -1) the face's sense in the skin. Nothing is left on
// failure.
KRO_LEGACY_EXPORT int32_t plnfr2(NOVRAModel* model, int32_t plane, int32_t orientation, int32_t& skin,
                                 int32_t& error);
// Makes the workspace set the current model's current one, so that what
// follows is made in it. Answers an error word.
KRO_LEGACY_EXPORT int32_t zapges(int32_t set);

#endif
