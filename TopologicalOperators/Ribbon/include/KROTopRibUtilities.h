#ifndef KROTopRibUtilities_h
#define KROTopRibUtilities_h
// Utilities that ribbons, nuplets and relimitations share: tracks handed
// along runs of consecutive nuplets, the join of two ribbon ends, a cell's
// orientation in a domain, the clean-up of several sets of initial
// solutions, and the conversions of ribbon ends for the relimitation. Ends
// and steps are +1 or -1 (else 0x20013); support indices are 1-based.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRORawColl.h"
#include "KRORibLists.h"

class KROBody;
class KROCell;
class KRODomain;
class KROTopRibNuplet;
class KRORibMultiInitManager;
class KRORelimCandidateFaces;
class KRORlmRib;
class KROTopRibMacroTool;
class KROTopRib;
class KROTopRibGeoNuplet;
class KROTopRibSupport;
class KROTopRibTool;
class KROTopRibNupletConnexion;

// From the nuplet at `position` of the list, which keeps its track on
// `support`, the following nuplets (by `step`) holding that same track
// let go of it and of their end vertex at end -`end` on that support.
// Answers the first position past the run (position + step when there is
// no nuplet at position).
KRO_BREPOPS_EXPORT int32_t IsolateSupport(KROListPtrKROTopRibNuplet& list, int32_t position, int32_t support, int end,
                                          int step);
// From the nuplet after `position` (by `step`), the nuplets inside their
// support `support` (solution bit 1) let go of the cuttings that their
// contacts on a link cell mark in a face (the contact left without type or
// link). The first cleans the end -1 when `end` is -1, the end +1 for any
// other nonzero end, both for 0; after a nuplet inside, the next cleans the
// one end so chosen; after one outside, both.
KRO_BREPOPS_EXPORT void RemoveCutting(KROListPtrKROTopRibNuplet& list, int32_t position, int32_t support, int end,
                                      int step);
// The nuplet at `position` (0x20011 outside the list, 0x20021 for an
// empty slot) and the following ones (by `step`) that held its track on
// `support` take `track` instead, up to the first that held another.
// Answers the old track, or null when it went with its last use (or the
// nuplet had none).
KRO_BREPOPS_EXPORT KROCell* UpdateTrack(KROListPtrKROTopRibNuplet& list, int32_t position, int32_t support,
                                        KROCell* track, int step);
// Records in the support faces the cuttings that the contacts of end
// `end1` of `first` and end `end2` of `second` (either may be null) make on
// support `support` (every support for 0). For each support whose contact
// is a cutting one on a link edge (a link vertex ending the track is
// passed over): two different links on one support domain raise 0x20002
// (on different domains the support is passed over). The faces whose
// contact link is that edge are sorted: a switched one gives its initial
// face, when the edge bounds it, to be cut; an unswitched one is a face
// that cuts. Two faces that cut, or none at all, cut nothing; one face in
// all has the other faces of the edge (or of the edge under it that
// bounds the face) in the support domain cut at the contact's end vertex,
// side 2. Both nuplets given with different end vertices raise 0x20002;
// nuplets of different numbers of supports raise 0x20002 first. A link
// vertex other than the contact's end vertex is marked modified in the
// support body (`KROCell::Touch`), the kernel's preparation of a cell
// before the body is duplicated; no face is cut there.
KRO_BREPOPS_EXPORT void UpdateCutting(KROTopRibNuplet* first, int end1, KROTopRibNuplet* second, int end2,
                                      int32_t support);
// Makes a nuplet with the tool on the supports (given the solution when
// one is), solves it at `end` and deletes it: `lists` (new[], the caller's,
// with their nuplets) receives the `count` result lists, and `firsts` and
// `lasts` for each list the first and last index of its first run of
// nuplets inside their supports (solution bit 1; 0 and 0 without one).
// When no list has such a run, the runs along the supports (bit 4) are
// taken instead, counting a nuplet when the made one has the bit 4 too or
// it is inside or totally confused on every support; each nuplet counted
// has its confused supports made inside (UpdateConfusionSolTypes(1)).
KRO_BREPOPS_EXPORT void CreateResultingNuplets(int end, KROTopRibTool* tool, KROTopRibSupport* const* supports,
                                               int32_t n, int32_t& count, KROListPtrKROTopRibNuplet*& lists,
                                               KRORawCollint& firsts, KRORawCollint& lasts,
                                               KROTopRibGeoNuplet* solution);
// Joins end `end1` of the nuplet at `position1` of `first` to end `end2`
// of the nuplet at `position2` of `second`: what lies beyond each is
// removed, the tracks are cut at their stored end vertices, the two ends
// share their vertices and become the ribbons' ends (the positions are
// written back after the removals). The same ribbon at both ends
// becomes closed (type 1). `connexion` stays the caller's. Nothing is
// done when `permission` is given and comes back false. A null ribbon
// or a position outside its list raises 0x20006 before any change.
KRO_BREPOPS_EXPORT void ConnectRib(KROTopRib* first, int32_t& position1, int end1, KROTopRib* second,
                                   int32_t& position2, int end2, KROTopRibNupletConnexion* connexion, bool* permission);
// Clears the relimitation states of the exit nuplets of both ends that
// leave through one loop of a shared complementary face. The walk stops
// at the first support switched on both sides to one complementary face:
// unless both nuplets are exit nuplets of relimitation ribbons, nothing
// changes; otherwise the exit nuplets ending their runs on that support
// are found, and when their links at the far ends lie on one loop of the
// complementary face, every exit nuplet between loses its states and edge
// ribbons at both ends, unless a permission is asked for and either
// nuplet has an extrapolation vertex there towards the other's link (the
// permission then comes back false, nothing changed). `permission` comes
// back true otherwise. Bad ribbons or positions raise 0x20006.
KRO_BREPOPS_EXPORT void UpdateStateOnComplement(KROTopRib* first, int32_t position1, int end1, KROTopRib* second,
                                                int32_t position2, int end2, bool* permission);
// The cell's orientation in the domain (in any domain of the body when
// no domain is given) to `sense`, or `reference` when it is not found
// there; +1 when it equals the reference, else -1. A reference other
// than +-1 raises 0x20002.
KRO_BREPOPS_EXPORT int GetGoodOrientation(KROCell* cell, KROBody* body, KRODomain* domain, int16_t reference,
                                          int16_t& sense);
// Removes the extrapolation edge ribbons of two relimitation ribbons'
// facing exit nuplets when at least one has one and both rest on the same
// relimiting cell: the ribbons go with their macro tools, the ends' states
// become 0. Other nuplets change nothing. A null ribbon, or a position
// outside its live range, raises 0x20006.
KRO_BREPOPS_EXPORT void CleanExtrapolationRib(KRORlmRib* first, int32_t position1, int end1, KRORlmRib* second,
                                              int32_t position2, int end2);
// Converts the nuplets of the ribbon beyond `position` at `end`, up to the
// first one inside (or wholly confused with) the relimiting support (3 minus
// the skin the relimitation ribbon's macro tool relimits), into exit
// nuplets of that macro tool: each support outside its cell goes over to
// its complement (the previous nuplet's when it stands on this cell, else
// across the previous contact) and becomes inside, the others turn over;
// the new nuplets take the old outputs and carry the cutting of the
// switched supports over. From the first switched cutting on, the new
// nuplets replace the converted ones: they leave the ribbon (everything
// beyond `position`, all of it when `position` lies outside the list) and
// become the relimitation ribbon's list, its live range the nuplet next to
// `position`; answers true. Without a switched cutting the ribbon keeps its
// nuplets (false), as does a ribbon not of two supports. A null ribbon, a
// relimitation ribbon without a relimitation macro tool (or whose skin is
// not 1 or 2) raise 0x20006, a relimitation ribbon holding nuplets 0x20002,
// before anything changes.
KRO_BREPOPS_EXPORT bool ConvertToOutNuplet(int end, KROTopRib* ribbon, int32_t position, KRORlmRib* relimitation);

// Sets the relimitation states of the exit nuplets of a relimitation in
// the list (those whose solution lacks the bit 2): on the support 3 -
// `side`, when `restricted` is false and the candidates count more than
// one relimiting face, their first extrapolation vertices on the initial
// face of that support's complementary face, ordered by the support's
// orientation and the side (1 with side 2 or -1 with side 1 keeps them),
// become the exit nuplet's extrapolation contact cells at ends -1 and +1
// with state 1 when the extrapolation vertex that each end reaches from
// its cell is the other cell; with only one of the two vertices the
// nuplet is left as it is; in every other case both ends get state 0.
// Other nuplets are passed over (no nuplet of the framework's families is
// an exit nuplet). A side other than 1 or 2 raises 0x20010 first.
KRO_BREPOPS_EXPORT void SetInitialNupletsStatus(KROListPtrKROTopRibNuplet& list, int side,
                                                KRORelimCandidateFaces* candidates, bool restricted);
// Splits the bumpers of the edge support `support` of the nuplet between
// the side the macro tool keeps (`GetSideToKeep`, 2 without macro tool)
// and the other side: with pi the product of the support edge's
// geometric sense, the nuplet's orientation on its track and the track
// edge's geometric sense, a bumper with side g whose own side along the
// support edge (the edge's side in the bumper's boundary) is f goes to
// `kept` (g to `keptSide`) when the side to keep is pi x f x g, else to
// `other` (g to `otherSide`); a later bumper replaces an earlier one in
// the same output. Both bumpers start null; the sides are written only
// for a bumper found. A null nuplet, a support that is no edge or a track
// on it that is no edge raise 0x20006.
KRO_BREPOPS_EXPORT void GetBumpersOnSides(KROTopRibMacroTool* macro, KROTopRibNuplet* nuplet, int32_t support,
                                          KROCell*& kept, KROCell*& other, int* keptSide, int* otherSide);

// Asks each manager in turn to check and clean its initial solutions
// (CheckAndCleanInits with `force`). While all so far have accepted, each
// accepting manager is deleted and its entry nulled; from the first
// refusal on the answer is false and, with `force`, that manager and every
// later one are deleted and nulled too (without, they are left as they
// are). Null entries are passed over. Whether all accepted.
KRO_BREPOPS_EXPORT bool CheckAndCleanMultipleInits(std::vector<KRORibMultiInitManager*>& managers, bool force);

#endif
