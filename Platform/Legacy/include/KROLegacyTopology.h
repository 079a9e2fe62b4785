#ifndef KROLegacyTopology_h
#define KROLegacyTopology_h
// Reading the older topology (the layouts are in KROLegacyCreate.h): what
// an element points to, the faces of skins and volumes with their senses,
// the loops of a face as work stacks, a face's loop turns and its centre.
// Routines without a model argument work on the current model; each
// answers an error word (0 success), outputs 0 on failure.
//
// A face's geometry orientation: pptfax answers one byte per loop, 1 when
// the loop turns counterclockwise in its surface's parameters (about the
// surface's normal Su x Sv), 0 when it turns clockwise. The face's geometry
// orientation is +1 when its first (outer) loop's byte is 1, else -1: the
// matter of a face lies on its loops' left seen along its normal, the
// surface's normal times that orientation.
#include <cstdint>
#include <vector>

#include "KROLegacyExport.h"
#include "KROLegacyRoutines.h"

class NOVRAModel;

// Number of elements an element points to (the faces of a volume, skin or
// lump, the loops of a face, the face uses of a loop, the lumps of a solid
// of lump records, the sub-curves of a composite), and the first count of
// them (count at most that number).
KRO_LEGACY_EXPORT int32_t lectp0(int32_t element, int32_t& count);
KRO_LEGACY_EXPORT int32_t lectp1(int32_t element, int32_t count, int32_t* elements);

// Wires of a wireframe (253/51) of the current model: their count, and in
// area, for each wire its number of edges followed by, per edge, its
// element and its sense (+1 along its curve, -1 against). Another element
// answers KROLegacyErrWrongType, a record that does not match its links
// KROLegacyErrRecordSize; area is made only on success (release it with
// detes).
KRO_LEGACY_EXPORT int32_t expfr1(int32_t element, int32_t& wires, KROLegacyWorkArea& area, int32_t& error);

// Faces of a skin: their count, and the index-th (from 1) with its
// orientation in the skin (+1 or -1); other is 0.
KRO_LEGACY_EXPORT int32_t skifac(int32_t skin, int32_t& count);
KRO_LEGACY_EXPORT int32_t skirfa(int32_t skin, int32_t index, int32_t& face, int16_t& orientation, int32_t& other,
                                 int32_t& error);

// Shells and face uses of a volume; then the faces per shell, the faces
// shell after shell and their senses (1 for +1, 2 for -1: 2 where the
// face's surface normal points out of the matter), into arrays of those
// sizes; other is 0.
KRO_LEGACY_EXPORT int32_t gsrvol(NOVRAModel* model, int32_t volume, int32_t& shells, int32_t& faceUses,
                                 int32_t& error);
KRO_LEGACY_EXPORT int32_t gsvofa(NOVRAModel* model, int32_t volume, int32_t& other, int32_t* facesPerShell,
                                 int32_t* faces, int32_t* senses, int32_t& error);

// Loops of a face as three integer work stacks: counts (the number of face
// uses of each loop), uses (the face uses of all loops, loop after loop)
// and senses (+1 or -1 each, as in the loop); other is 0. The caller ends
// each stack with finpil.
KRO_LEGACY_EXPORT int32_t gsfaed(NOVRAModel* model, int32_t face, int32_t& loops, int32_t& other,
                                 KROLegacyWorkArea& counts, KROLegacyWorkArea& uses, KROLegacyWorkArea& senses,
                                 int32_t& error);
// Entry index (from 1) of an integer work stack; ends a stack.
KRO_LEGACY_EXPORT int32_t lecpil(const KROLegacyWorkArea& stack, int32_t index, int32_t& value);
KRO_LEGACY_EXPORT int32_t finpil(KROLegacyWorkArea& stack);

// One byte per loop of a face: 1 counterclockwise, 0 clockwise in the
// surface's parameters (its signed area by Green's formula over the
// pcurves). A loop of no area is refused (KROLegacyErrDegenerate).
KRO_LEGACY_EXPORT int32_t pptfax(int32_t face, std::vector<unsigned char>& bytes, int32_t& error);
// A face's centre: its surface's point at the centroid of the face's
// region in the surface's parameters.
KRO_LEGACY_EXPORT int32_t facpt(int32_t face, double centre[3], int32_t& error);

// ---- the older topology structure ----
// What a volume, skin, lump or solid (option 3: its shells) or a single
// face (option 2: face number 1) is made of, taken from the store once
// when built. istini starts a structure, istchx builds it for element and
// answers its number, istdel ends it (the last one started first; 0 ends
// the last one started, built or not, as after a failed istchx); the
// last structure started is the current one, which topfad reads. Faces are
// numbered from 1 in shell order, a face met twice once. Each answers an
// error word (KROLegacyErrArgument for a structure not started, not built,
// or not the last).
KRO_LEGACY_EXPORT int32_t istini();
KRO_LEGACY_EXPORT int32_t istchx(int32_t element, int32_t, int32_t, int32_t& structure, int32_t option,
                                 int32_t& error);
// -1 when an edge of the structure is used by one face use only (an open
// shell), else 0; istch3, istch22 and iss052 check the structure (0).
KRO_LEGACY_EXPORT int32_t istch23(int32_t structure);
KRO_LEGACY_EXPORT int32_t istch3(int32_t structure);
KRO_LEGACY_EXPORT int32_t istch22(int32_t structure);
KRO_LEGACY_EXPORT int32_t iss052(int32_t structure);
KRO_LEGACY_EXPORT int32_t istdel(int32_t structure);
// Structures alive (for tests of balanced use).
KRO_LEGACY_EXPORT int32_t KROLegacyStructureCount();
// Shells of a structure: their count, and four integer work areas: faces
// per shell, then for every face in shell order its element (its record),
// its face number and its orientation in the shell (the shell's sense: -1
// where the face's surface normal points out of the matter).
KRO_LEGACY_EXPORT int32_t topfr2(int32_t structure, int32_t& shells, KROLegacyWorkArea& faceCounts,
                                 KROLegacyWorkArea& faces, KROLegacyWorkArea& faceNumbers,
                                 KROLegacyWorkArea& orientations, int32_t& error);
// Loops of face faceNumber of the current structure: their count, and one
// integer work area: for each loop its number of face uses and its sign
// (+1 the outer loop, -1 the others, which turn the other way), then the
// face uses of all loops one loop after another, then their orientations
// in the loop (+1 along the edge's curve, -1 against; in the low 16 bits).
KRO_LEGACY_EXPORT int32_t topfad(int32_t faceNumber, int32_t& loops, KROLegacyWorkArea& area, int32_t& error);
// The record referred to at index 124 (the only one): a face use's edge
// record, the same for every use of one edge; an edge record itself.
KRO_LEGACY_EXPORT int32_t recbig(int32_t record, int32_t index, int32_t& referred);

// Common edges of two lists of faces of a solid (254/1 or of lump
// records), a lump, a volume or a skin: the curves of the edges that a
// face of each list uses, in the order the first list meets them, in one
// integer work area, and in the other one value per edge (2, the lists it
// joins). A face that is not the solid's is refused with
// KROLegacyErrNotInSolid (27).
KRO_LEGACY_EXPORT int32_t itmxfa(int32_t solid, const int32_t* faces1, int32_t count1, const int32_t* faces2,
                                 int32_t count2, KROLegacyWorkArea& edges, KROLegacyWorkArea& values,
                                 int32_t& error);

// Propagations over the faces of a lump, volume or skin. ytfrvi: the faces
// reached from the seed faces across edges where two faces join
// tangentially all along (decided exactly: faces on one support, on two
// coplanar planes, or on a plane and a cylinder tangent to it; any other
// pair counts as not tangent), the seeds first, each face once, in one
// integer work area. ytpoed: the edge curves reached from the seed edges
// (type 0: the seeds alone; 1: across common ends where lines or circles
// run on with parallel tangents; other curves do not join); the
// fifth and sixth arguments are not read. A seed that is not the
// volume's is refused with KROLegacyErrNotInSolid.
KRO_LEGACY_EXPORT int32_t ytfrvi(int32_t volume, int32_t count, const int32_t* faces, KROLegacyWorkArea& area,
                                 int32_t& error);
KRO_LEGACY_EXPORT int32_t ytpoed(int32_t volume, int32_t count, const int32_t* edges, int32_t type, int32_t,
                                 const int32_t*, KROLegacyWorkArea& area, int32_t& error);
// Neighbours in a solid (254/1 or of lump records), a lump, a volume or a
// skin: for each of count (element, code) pairs, code 1 (any other is
// refused), one record of its neighbours: a face's the faces sharing an
// edge with it (in the solid's face order), an edge curve's the faces it
// bounds. The integer work area holds count, then per record its size k
// and its k elements. An element that is neither a face nor an edge of the
// solid is refused with KROLegacyErrNotInSolid.
KRO_LEGACY_EXPORT int32_t itmlim(int32_t solid, const int32_t* pairs, int32_t count, KROLegacyWorkArea& area,
                                 int32_t& error);

// The lump records of a solid of lump records (17/1): from previous (0:
// the first) the next one, end 1 when there is none; the second argument
// is not read.
KRO_LEGACY_EXPORT int32_t sofrsa(int32_t solid, int32_t, int32_t previous, int32_t& next, int32_t& end,
                                 int32_t& error);

#endif
