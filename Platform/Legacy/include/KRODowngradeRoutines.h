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

#endif
