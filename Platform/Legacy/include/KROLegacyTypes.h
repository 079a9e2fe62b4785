#ifndef KROLegacyTypes_h
#define KROLegacyTypes_h
// Codes of the older-generation model: element types, surface kinds, chain
// codes, data-block codes and the error words the routines answer.
#include <cstdint>

// Element types (the user type that giuuty answers; lectyp answers the
// stored type, which differs for edges (249) and for type 232, whose
// subtype holds the type).
enum KROLegacyType : int32_t {
  KROLegacyPoint = 1,
  KROLegacyLine = 2,
  KROLegacyPolynomialCurve = 3,
  KROLegacyPlane = 4,
  KROLegacySurface = 5,  // kind in the surface-class data block (KROLegacySurfaceKind)
  KROLegacyFace = 6,
  KROLegacyVolume = 7,
  KROLegacyCloud = 11,
  KROLegacyEdge = 12,  // a curve on a support
  KROLegacySkin = 13,
  KROLegacySolid = 17,
  KROLegacyCircle = 20,
  KROLegacyEllipse = 21,
  KROLegacyParabola = 22,
  KROLegacyHyperbola = 23,
  KROLegacyComposite = 24,  // composite curve; also a wire
  KROLegacyNet = 25,
  KROLegacyNurbsCurve = 46,
  KROLegacyNurbsSurface = 47,
  KROLegacyWorkspace = 60,
  KROLegacySet = 61,
  KROLegacyLoop = 62,
  KROLegacyTypeInSubtype = 232,  // stored type whose subtype is the type
  KROLegacyEdgeRecord = 246,     // 246 to 248: the records of an edge
  KROLegacyEdgeRecordLast = 248,
  KROLegacyEdgeUse = 249,  // stored type of an older edge
  KROLegacySolidPart = 253,  // in the solid container: 253/51 wireframes, 253/52 shells
  KROLegacySolidRoot = 254,  // in the solid container: 254/1 solids, 254/0 their lumps
};

// Subtypes of stored type 254: a solid, whose chain 122 holds its lumps,
// and a lump (user type 254/0 too), linking its faces.
const int32_t KROLegacySolidSubtype = 1;
const int32_t KROLegacyLumpSubtype = 0;

// Highest stored type of a curve or surface (the end of a 122 walk).
const int32_t KROLegacyLastGeometryType = 245;

// Kinds of a type-5 surface (gstisf3).
enum KROLegacySurfaceKind : int32_t {
  KROLegacyPolynomialSurface = 0,
  KROLegacySphere = 1,
  KROLegacyCylinder = 2,
  KROLegacyCone = 3,
  KROLegacyTorus = 4,
  KROLegacyRevolution = 5,
  KROLegacyTabulatedCylinder = 6,
};

// Chain codes.
const int32_t KROLegacyChainMembers = 122;  // members: lumps of a solid, the edge record and curve of an edge
const int32_t KROLegacyChainEdge = 124;     // the curve and records of an older edge

// Data blocks (adresc).
const int32_t KROLegacyBlockTransformation = 2;  // 12 values: 3x3 matrix by rows, then translation
const int32_t KROLegacyBlockOffsetSkin = 31;     // offset-skin flag
const int32_t KROLegacyBlockSurfaceClass = 51;   // surface class word

// Descriptors (defdes, supdes).
const int32_t KROLegacyDescriptorExact = 51;  // exact description of a fitted surface
const int32_t KROLegacyDescriptorFitted = 75;

// Datum marking the component curves of a wire.
const int32_t KROLegacyDatumWireComponent = 170669;

// Show flag byte of the visualisation word (velshp): 1 shown, 0 hidden.
const int32_t KROLegacyShown = 1;

// Error words: 0 success, these on failure.
enum KROLegacyError : int32_t {
  KROLegacyOk = 0,
  KROLegacyErrNoModel = 1001,        // no such model, or no current model
  KROLegacyErrNoElement = 1002,      // no such element in the model
  KROLegacyErrErased = 1003,         // the element was erased
  KROLegacyErrWrongType = 1004,      // the routine does not apply to this type
  KROLegacyErrRecordSize = 1005,     // record too short or counts inconsistent with it
  KROLegacyErrNotFinite = 1006,      // a NaN or infinite value
  KROLegacyErrRadius = 1007,         // a radius or semi-axis not above zero
  KROLegacyErrDirection = 1008,      // a zero or parallel direction
  KROLegacyErrKnots = 1009,          // knots not increasing
  KROLegacyErrMultiplicity = 1010,   // a multiplicity above degree + 1, or counts not matching
  KROLegacyErrDegenerate = 1011,     // a curve collapsed to a point
  KROLegacyErrLink = 1012,           // a link names a missing or erased element
  KROLegacyErrChainLoop = 1013,      // a chain that does not close on itself
  KROLegacyErrNotChained = 1014,     // the element is in no chain of that code
  KROLegacyErrChainEnd = 1015,       // the walk came back to its start
  KROLegacyErrNoBlock = 1016,        // no data block or descriptor of that code
  KROLegacyErrArgument = 1017,       // an argument out of its range
  KROLegacyErrWorkArea = 1018,       // no such work area
  KROLegacyErrFile = 1019,           // the member could not be opened, read or written
  KROLegacyErrFormat = 1020,         // the member is not a model of ours, or is damaged
  KROLegacyErrVersion = 1021,        // a model written by a newer version
  KROLegacyErrEndOfList = 1022,      // a set walk has no further item
  KROLegacyErrNotInSolid = 27,       // a face that is not one of the solid's (itmxfa)
};

#endif
