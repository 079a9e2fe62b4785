#ifndef KROPLXContainerFile_h
#define KROPLXContainerFile_h
// Files of newer geometry: a list of geometric objects saved with what
// makes each again, and read back into a factory as the same objects (the
// same kinds, definitions and current limits, so that a file read and
// saved again gives the same bytes).
//
// The format (little-endian): the 8 bytes "KROPLXC1", the version (32 bits,
// 1), the object count (32 bits); then per object its kind, its count of
// integers and its count of reals (32 bits each), the integers (32 bits)
// and the reals (64-bit IEEE). Kinds: 1 cartesian point (x, y, z); 2 line
// (origin, unit direction, limits); 3 circle and 4 ellipse (centre, first
// and second direction, radius or semi-axes, limits); 5 NURBS curve
// (integers: degree, knot count, rational flag, multiplicities; reals:
// knots, poles, weights when rational, limits); 6 plane (origin, first and
// second direction, limits in u then v); 7 NURBS surface (integers: the
// two degrees, the two knot counts, rational flag, multiplicities in u then
// v; reals: knots in u then v, poles in rows of constant u, weights when
// rational, limits); 8 cloud of points (integers: set count, points per
// set; reals: the step, the points); 9 cylinder (origin, first and second
// direction, radius, limits), 10 cone (the same with the radius at the
// origin and the half-angle), 11 sphere (radius), 12 torus (major and
// minor radii); pcurves, whose first integer is the position (from 0) of
// their surface's object, written before them (added when the list does
// not hold it earlier): 13 line (origin and unit direction in the surface's
// parameters, limits), 14 circle (centre, radius, limits), 15 ellipse
// (centre, semi-axes, angle of the major axis, limits), 16 NURBS (degree,
// knot count, rational flag, multiplicities; knots, 2D poles, weights when
// rational, limits).
#include <string>
#include <vector>

#include "KROLegacyDuplicateExport.h"

class KROGeoFactory;
class KROGeometry;

// Writes the objects to path (pcurves' surfaces added before them when the
// list does not hold them), replacing the file whole (KROReplaceFile,
// permission bits 0644). Answers 0; -1 when an object is of a kind the
// format does not hold (a message naming it in why, nothing written) or
// the file could not be written (why tells, the former file kept).
KRO_LEGACYDUPLICATE_EXPORT int KROSavePLXContainer(const std::vector<KROGeometry*>& objects, const char* path,
                                                   std::string* why = nullptr);

// The same bytes, in memory.
KRO_LEGACYDUPLICATE_EXPORT int KROEncodePLXContainer(const std::vector<KROGeometry*>& objects,
                                                     std::vector<unsigned char>& bytes, std::string* why = nullptr);

// Reads a file written by KROSavePLXContainer into factory: the objects in
// their order in made. Answers 0; -1 when the file cannot be read or is not
// one of ours, is damaged (a count beyond the bytes left, a kind or a
// version unknown, data the factory refuses): why tells, and the factory
// holds exactly what it held.
KRO_LEGACYDUPLICATE_EXPORT int KROReadPLXContainer(const char* path, KROGeoFactory* factory,
                                                   std::vector<KROGeometry*>& made, std::string* why = nullptr);

// The same from bytes in memory.
KRO_LEGACYDUPLICATE_EXPORT int KRODecodePLXContainer(const unsigned char* bytes, size_t length,
                                                     KROGeoFactory* factory, std::vector<KROGeometry*>& made,
                                                     std::string* why = nullptr);

#endif
