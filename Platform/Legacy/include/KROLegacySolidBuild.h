#ifndef KROLegacySolidBuild_h
#define KROLegacySolidBuild_h
// Older faces, lumps and edges assembled from face uses made one by one,
// and the volume of a closed older element. Each routine answers an error
// word (0 success) and leaves the model as it was on failure.
#include <cstdint>
#include <vector>

#include "KROLegacyExport.h"

class NOVRAModel;

// Datum holding an older curve's edge code (soacvf), saved with the model.
constexpr int32_t KROLegacyDatumEdgeCode = 170671;

// Diagnostics of crefa2 (its answer is then 1).
enum KROLegacyFaceDiagnostic : int32_t {
  KROLegacyFaceBuilt = 0,
  KROLegacyFaceOpenLoop = 21,      // a loop's uses do not meet end to end
  KROLegacyFaceFlatLoop = 22,      // a loop enclosing no area in the support's parameters
  KROLegacyFaceForeignUse = 23,    // a use lying on another support
};

// Face on support from loopCount loops of face uses: loopSizes[i] uses each,
// given in the order they go round (their senses free), the outer loop
// first. The uses of a loop are chained end to end (their 3D points
// meeting within the model's point tolerance); each loop is then turned so
// that the matter lies on its left in the support's parameters (the outer
// loop counterclockwise, the others clockwise). Makes the loops (62/1) and
// the face (6/1): face. A loop that does not close, encloses no area or
// holds a use of another support answers 1 with the diagnostic and makes
// nothing.
KRO_LEGACY_EXPORT int32_t crefa2(NOVRAModel* model, int32_t loopCount, const int32_t* loopSizes,
                                 const int32_t* uses, int32_t support, int32_t supportType, int32_t& face,
                                 int32_t& diagnostic, int32_t& error);
// Lump (254/0) of the faces of shells shells (facesPerShell[i] each, the
// outer first) with their senses (-1 where the face's surface normal
// points out of the matter). The two leading words are not read.
KRO_LEGACY_EXPORT int32_t crevel(NOVRAModel* model, int32_t, int32_t, int32_t shells, const int32_t* facesPerShell,
                                 const int32_t* faces, const int32_t* senses, int32_t& element, int32_t& error);
// The shells of a skin (13/1: one shell of its faces) or a volume (7/1:
// its shells, the outer first): the faces per shell, the faces and their
// senses as the element's record holds them. Another element answers
// KROLegacyErrWrongType, the lists then empty.
KRO_LEGACY_EXPORT int32_t expfr2(NOVRAModel* model, int32_t element, std::vector<int32_t>& facesPerShell,
                                 std::vector<int32_t>& faces, std::vector<int32_t>& senses, int32_t& error);
// Open lump (254/0) of the faces of shells shells, as crevel makes a lump
// but of faces that need not close (the shells of skins): senses -1 where
// the face's surface normal points to the side the skin faces. The three
// leading words are not read.
KRO_LEGACY_EXPORT int32_t crevel2(NOVRAModel* model, int32_t, int32_t, int32_t, int32_t shells,
                                  const int32_t* facesPerShell, const int32_t* faces, const int32_t* senses,
                                  int32_t& element, int32_t& error);
// Merges the edge of use into the edge of other when their 3D curves
// coincide (same ends in the same sense, and the same middle, within the
// model's point tolerance): the uses of use's edge join other's record and
// use's record and curve are erased; merged is 1. Otherwise nothing
// changes and merged is 0.
// With erasable given, the merged record and curve are appended to it
// instead, left out of every ring of the edge, for the caller to erase
// (KROLegacyEraseAll) once its run of merges is done.
KRO_LEGACY_EXPORT int32_t klumer(NOVRAModel* model, int32_t use, int32_t other, int32_t& merged, int32_t& error,
                                 std::vector<int32_t>* erasable = nullptr);
// Records an edge code on an older curve (123: an edge of one face; 126 and
// 127: shared edges). The two middle words are not read.
KRO_LEGACY_EXPORT int32_t soacvf(NOVRAModel* model, int32_t curve, int32_t, int32_t, int32_t code, int32_t& error);
// The edge code of a curve (0 when none).
KRO_LEGACY_EXPORT int32_t KROLegacyEdgeCode(NOVRAModel* model, int32_t curve, int32_t& code, int32_t& error);
// Validity of a volume-like element (a lump, a solid by its lumps, a
// volume 7/1) or a skin (13/1), option 1. Gaps: in every loop of its
// faces, the distance in space between where each face use ends and the
// next one starts (in the loop's senses); merges: for every edge shared by
// several face uses, the largest distance between the ends of a use and
// those of the edge's first use. Each distance counts in one of five
// classes: below the point tolerance; then, below the curve tolerance,
// below 3 and 10 times the point tolerance and the rest; at or beyond
// the curve tolerance. status: 0 sound; 3 an invalid topology
// (a face use of no edge, a link of the wrong kind); else 2 an invalid
// face (a gap beyond the curve tolerance); else 1 an invalid volume (a
// volume-like element using some edge an odd number of times: open).
// Another option or element answers KROLegacyErrArgument or
// KROLegacyErrWrongType.
KRO_LEGACY_EXPORT int32_t valvom(NOVRAModel* model, int32_t element, int32_t option, int32_t gaps[5],
                                 int32_t merges[5], int32_t& status, int32_t& error);
// The connected sets of count faces (joined where their loops share an
// edge): sets receives the number of sets, then for each set its face
// count and the 1-based positions of its faces in the list, in list order.
// The two leading words are not read. A face that is no face answers
// KROLegacyErrWrongType.
KRO_LEGACY_EXPORT int32_t tocxfa(NOVRAModel* model, int32_t, int32_t, int32_t count, const int32_t* faces,
                                 std::vector<int32_t>& sets, int32_t& error);
// Volume and centre of a closed element (a lump 254/0, a solid 254/1 by
// the lumps of its chain 122, a volume 7/1) of density 1, by the
// divergence theorem over its faces, each face's moments integrated along
// its loops in its support's parameters (span by span, halved until the
// halves agree): on a plane in closed form from the region's moments, on
// another support through the flux densities integrated across s, then
// along the loops. An element that is not closed answers
// KROLegacyErrWrongType; an integration that does not settle answers
// KROLegacyErrArgument.
KRO_LEGACY_EXPORT int32_t ansvo(NOVRAModel* model, int32_t element, double& volume, double centre[3],
                                int32_t& error);

// Skin (13/1) of count faces oriented alike: the first face's sense +1
// (mode 1: the skin's side is its surface normal) or -1 (mode 2), each
// other face's taken across the edges it shares with faces already
// oriented (their only two uses running opposite ways). Faces not all
// joined that way, or joined with both senses, answer KROLegacyErrArgument
// and make nothing. The values are not read.
KRO_LEGACY_EXPORT int32_t gcwski(NOVRAModel* model, int32_t count, const int32_t* faces, const double* values,
                                 int32_t mode, int32_t& skin, int32_t& error);
// Volume (7/1) of shells shells (facesPerShell[i] faces each, the outer
// first) whose senses it finds: each shell oriented alike as gcwski does,
// then turned so that the outer shell encloses the matter and every other
// one a cavity (by the sign of its volume, ansvo). A shell that is not
// closed or not joined answers its error and makes nothing.
KRO_LEGACY_EXPORT int32_t gcwvol(NOVRAModel* model, int32_t shells, const int32_t* facesPerShell,
                                 const int32_t* faces, int32_t& volume, int32_t& error);
// Volume test of a lump, a solid (its lumps) or a volume, option 1: answer
// 0 when its faces close (each edge used an even number of times), 1 when
// they do not (an open lump of skins' faces) or there is none.
KRO_LEGACY_EXPORT int32_t vorvol(NOVRAModel* model, int32_t element, int32_t option, int32_t& answer,
                                 int32_t& error);
// Mass analysis of a closed element at a density above zero (ansvo's
// volume and centre), kept until girana reads it: analysis is its number.
// Analysing an element again replaces its unread analysis.
KRO_LEGACY_EXPORT int32_t gsdifv(NOVRAModel* model, int32_t element, double density, int32_t& analysis,
                                 int32_t& error);
// The volume and centre of an analysis of gsdifv, read once.
KRO_LEGACY_EXPORT int32_t girana(int32_t analysis, double& volume, double centre[3], int32_t& error);

#endif
