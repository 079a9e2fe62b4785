#ifndef KROLegacyRoutines_h
#define KROLegacyRoutines_h
// Routines of the older-generation model: element access, chains, data
// blocks, tolerances, erasing, sets and workspaces, work areas, brackets and
// files. Every routine answers an error word (0 success, a KROLegacyError
// otherwise), also through its last argument where it has one; outputs are
// left at 0 on failure. Routines without a model argument work on the
// current model. Record layouts of each type are in KROLegacyCreate.h.
#include <cstdint>
#include <vector>

#include "KROLegacyExport.h"
#include "KROLegacyTypes.h"

class NOVRAModel;

// ---- current model ----
// Makes model the current model.
KRO_LEGACY_EXPORT int32_t giuchg(NOVRAModel* model, int32_t& error);
// The current model (null and KROLegacyErrNoModel when none).
KRO_LEGACY_EXPORT int32_t giunum(NOVRAModel*& model, int32_t& error);

// ---- types and flags ----
// Stored type and subtype (249 for an older edge; 232 holds the type in the
// subtype).
KRO_LEGACY_EXPORT int32_t lectyp(int32_t element, int32_t& type, int32_t& subtype);
// User type and subtype (12/1 for an older edge).
KRO_LEGACY_EXPORT int32_t giuuty(int32_t element, int32_t& type, int32_t& subtype);
// What cutting and pasting the element of model takes: kind 0 for
// geometry, 5 for topology (faces, volumes, skins, solids, loops, edge
// records, lumps), 6 for containers (workspaces, sets).
KRO_LEGACY_EXPORT int32_t girtps(NOVRAModel* model, int32_t element, int32_t& kind, int32_t& error);
// Visualisation word of the element.
KRO_LEGACY_EXPORT int32_t lecivi(int32_t element, int32_t& word);
// Sets the visualisation word.
KRO_LEGACY_EXPORT int32_t ecrivi(int32_t element, int32_t word);
// Show flag byte of a visualisation word (its low byte): 1 shown, 0 hidden.
KRO_LEGACY_EXPORT int32_t velshp(int32_t word, int32_t& flag);

// ---- chains (rings of elements, one ring per element and code) ----
// From owner (previous 0) or from previous (a member of owner's ring), the
// next element of the ring. When the ring comes back to owner, next is
// owner and the answer is KROLegacyErrChainEnd; KROLegacyErrNotChained when
// owner (or previous) is in no ring of that code.
KRO_LEGACY_EXPORT int32_t lecchn(int32_t chain, int32_t owner, int32_t previous, int32_t& next);
// 0 when element is in a ring of that code (output: the ring's size), else
// KROLegacyErrNotChained.
KRO_LEGACY_EXPORT int32_t recchn(int32_t element, int32_t chain, int32_t& output);
// Links element into owner's ring, just before owner (at the end of the walk
// from owner); an element already in a ring of that code is unlinked first.
KRO_LEGACY_EXPORT int32_t ajochn(int32_t chain, int32_t element, int32_t owner);
// Unlinks element from its ring of that code.
KRO_LEGACY_EXPORT int32_t supchn(int32_t chain, int32_t element);

// ---- links ----
// Support of an edge or face and its kind (the support's user type: 4 plane,
// 5 surface, 47 NURBS surface).
KRO_LEGACY_EXPORT int32_t recfon(int32_t element, int32_t& support, int32_t& kind);
// The elements an element links, in order (the sub-curves of a composite,
// the faces of a lump, the loops of a face, the edges of a loop).
KRO_LEGACY_EXPORT int32_t KROLegacyLinks(int32_t element, std::vector<int32_t>& links);
// Workspace of the element.
KRO_LEGACY_EXPORT int32_t recwsp(int32_t element, int32_t& workspace);
// Record number of an element and element of a record number (the same
// numbers in this store).
KRO_LEGACY_EXPORT int32_t giucnz(int32_t element, int32_t& record, int32_t& error);
KRO_LEGACY_EXPORT int32_t giurec(int32_t record, int32_t& element, int32_t& error);

// ---- tolerances ----
// Point tolerance, curve tolerance, model size, two more.
KRO_LEGACY_EXPORT int32_t girtol(NOVRAModel* model, double& t1, double& t2, double& t3, double& t4, double& t5,
                                 int32_t& error);
// Sets them; each must be finite and above zero.
KRO_LEGACY_EXPORT int32_t gistol(NOVRAModel* model, double t1, double t2, double t3, double t4, double t5,
                                 int32_t& error);

// ---- records ----
// The definition record of a point, line, circle, ellipse or plane (and of
// every other type: its record as stored); type receives the user type.
KRO_LEGACY_EXPORT int32_t girmat(NOVRAModel* model, int32_t element, int32_t& type, std::vector<double>& record,
                                 int32_t& error);
// Request 51: definition of a sphere, cylinder, cone or torus; request 52:
// its limits. flag is 0.
KRO_LEGACY_EXPORT int32_t ymrdes(int32_t element, int32_t request, int32_t flag, std::vector<double>& record,
                                 int32_t& error);
// Revolution data: 1..3 point A, 4..6 axis direction, 7..9 axis origin, 10
// end angle.
KRO_LEGACY_EXPORT int32_t bmcano(int32_t element, std::vector<double>& record, int32_t& error);
// Directrix and the two points of a tabulated cylinder.
KRO_LEGACY_EXPORT int32_t gsgots(NOVRAModel* model, int32_t element, int32_t& directrix, int32_t& pointA,
                                 int32_t& pointB, int32_t& error);
// Profile of a surface of revolution (out receives the surface itself).
KRO_LEGACY_EXPORT int32_t gsctis(NOVRAModel* model, int32_t element, int32_t& out, int32_t mode, double value,
                                 int32_t& profile, int32_t& error);
// Kind of a type-5 surface (KROLegacySurfaceKind).
KRO_LEGACY_EXPORT int32_t gstisf3(NOVRAModel* model, int32_t element, int32_t& kind, int32_t& error);
// Checks a type-5 surface: 0 when its record is sound.
KRO_LEGACY_EXPORT int32_t gsspro(NOVRAModel* model, int32_t element, int32_t& error);

// ---- data blocks, descriptors ----
// 0 when the block exists: address of its values (valid until the element
// changes) and their count.
KRO_LEGACY_EXPORT int32_t adresc(int32_t element, int32_t block, const double*& address, int32_t& length);
// Sets a data block.
KRO_LEGACY_EXPORT int32_t ecresc(int32_t element, int32_t block, int32_t count, const double* values);
// Adds (replaces) a descriptor of that kind; removes it.
KRO_LEGACY_EXPORT int32_t defdes(int32_t element, int32_t kind, int32_t count, const double* values,
                                 int32_t& error);
KRO_LEGACY_EXPORT int32_t supdes(int32_t element, int32_t kind, int32_t flag, int32_t& error);
// Reads a descriptor.
KRO_LEGACY_EXPORT int32_t lecdes(int32_t element, int32_t kind, std::vector<double>& values, int32_t& error);

// ---- erasing ----
// Erases the element: unlinked from its chains and sets, its number never
// given again. Erasing an erased element answers KROLegacyErrErased.
KRO_LEGACY_EXPORT int32_t gieras(NOVRAModel* model, int32_t element, int32_t& error);
KRO_LEGACY_EXPORT int32_t mbueff(int32_t element, int32_t& error);
// Erases the elements of a list as gieras would one by one, in one walk
// over the model: an element stays when an element outside the list is
// made of it (links or stands on it), or it is erased, missing or a
// workspace; the others are erased together. Answers an error word.
KRO_LEGACY_EXPORT int32_t KROLegacyEraseAll(NOVRAModel* model, const std::vector<int32_t>& elements,
                                            int32_t& error);

// ---- sets and workspaces ----
// Next set after current (0: the first); end 1 when there is none.
KRO_LEGACY_EXPORT int32_t gisset(NOVRAModel* model, int32_t current, int32_t& next, int32_t& end, int32_t& word);
// Next element of set after current (0: the first); end 1 when none.
KRO_LEGACY_EXPORT int32_t gisels(NOVRAModel* model, int32_t set, int32_t current, int32_t& next, int32_t& end,
                                 int32_t& word);
// Current workspace.
KRO_LEGACY_EXPORT int32_t gircur(NOVRAModel* model, int32_t& workspace, int32_t& error);
// A new workspace (not made current); a new empty set; adds an element to a set.
KRO_LEGACY_EXPORT int32_t giwwsp(NOVRAModel* model, int32_t& workspace, int32_t& error);
KRO_LEGACY_EXPORT int32_t giwset(NOVRAModel* model, int32_t& set, int32_t& error);
KRO_LEGACY_EXPORT int32_t gisadd(NOVRAModel* model, int32_t set, int32_t element, int32_t& error);

// ---- work areas ----
// A work area: five words (the area's number in the store, 0 when none;
// the offset of the first value; the size of a value in 32-bit words, 1 or
// 2; the count; the kind, 2 integers, 3 reals). Never an address.
struct KROLegacyWorkArea {
  int32_t words[5] = {0, 0, 0, 0, 2};
};
// Integers or reals of an area (null when the area is not of that kind).
KRO_LEGACY_EXPORT const int32_t* lecwai(const KROLegacyWorkArea& area);
KRO_LEGACY_EXPORT const double* lecwar(const KROLegacyWorkArea& area);
// Releases the area and resets its words.
KRO_LEGACY_EXPORT int32_t detes(KROLegacyWorkArea& area);
// Areas alive in the process (for tests of balanced use).
KRO_LEGACY_EXPORT int32_t KROLegacyWorkAreaCount();

// ---- brackets ----
// autfon opens and autfof closes a run of older calls; every autfon is
// matched by one autfof. An autfof without its autfon changes nothing and
// is counted as a misuse.
KRO_LEGACY_EXPORT void autfon();
KRO_LEGACY_EXPORT void autfof();
KRO_LEGACY_EXPORT int32_t KROLegacyBracketDepth();
KRO_LEGACY_EXPORT int32_t KROLegacyBracketMisuses();

// ---- files ----
// Writes the model as the member at path ("<directory>/<name>.<type>"),
// replacing it when it exists. The file is never rewritten in place: the
// member is made whole beside it ("<path>~") and then replaces it durably
// (through "<path>.tmp", synced and renamed over it), so a write killed at
// any point leaves the old file or the new one whole; the next write of the
// same path removes what a killed one left.
KRO_LEGACY_EXPORT int32_t gimwrite(const char* path, NOVRAModel* model, int32_t& error);
// Reads a member written by gimwrite into a new model, which becomes
// current. Every count, index and link is checked and chains must close;
// on failure no model is made (model null).
KRO_LEGACY_EXPORT int32_t gimread(const char* path, NOVRAModel*& model, int32_t& error);
// The same from the bytes of the member's records, in order (for the fuzzer
// and the tests).
KRO_LEGACY_EXPORT int32_t gimreadRecords(const std::vector<std::vector<unsigned char>>& records,
                                         NOVRAModel*& model, int32_t& error);
// The records gimwrite writes.
KRO_LEGACY_EXPORT int32_t gimwriteRecords(NOVRAModel* model, std::vector<std::vector<unsigned char>>& records,
                                          int32_t& error);

#endif
