#ifndef KROHybSplit_h
#define KROHybSplit_h
// Split, trim and disconnection of wire and shell bodies. The split cuts a
// body by a cutting element and keeps one side of the cut; the trim cuts
// two bodies of one kind where they meet, keeps one side of each and joins
// what is kept; the disconnection keeps every piece and answers, cell by
// cell, the side and the group of the pieces. The cutting element (wires
// lying on the shells to cut, points on the wires to cut) is made by the
// composed functions from the caller's second body: the intersection of two
// bodies. Each operator is run once, its result taken once, then deleted;
// deleting it removes every intermediate body it was handed.
#include "KROHybOperator.h"

class KROBody;
class KROCell;
class KRODomain;
class KROGeoFactory;
class KROPLXJournalList;
class KROShell;
class KROWire;

// Which side of the cut is kept: for a split, 1 and 3 keep the side -1
// (the right of the cutting element on the shell), 2 and 4 the side +1;
// for a trim the first and second body keep (-1, -1), (1, -1), (-1, 1) and
// (1, 1) for 1 to 4.
enum KROHybSelectionMode { KROHybSelection1 = 1, KROHybSelection2 = 2, KROHybSelection3 = 3, KROHybSelection4 = 4 };
// Accepted by the shell split and trim and not used.
enum KROHybExtrapolationMode { KROHybExtrapolationNone = 0 };

// The queries of a disconnection operator (reached from the operator by
// dynamic_cast). While the query mode is on (the default), Run records the
// side (the kernel's position code of its group: +1, -1, 0 undetermined,
// 10 touching no cut) and the group number (from 1) of every result cell.
class KRO_BREPOPS_EXPORT KROHybDisconnect {
 public:
  virtual ~KROHybDisconnect();
  virtual int GetQueryMode() const = 0;
  // Any non-zero value sets the mode on.
  virtual void SetQueryMode(int mode) = 0;
  // The side and group number of a result cell, 0 for a cell not stored.
  // With the query mode off: KROHybInputError 0x20009.
  virtual int GetCorrespondingSide(KROCell* cell) = 0;
  virtual int GetCorrespondingPackNumber(KROCell* cell) = 0;
  // The result cell made from a cell of the cutting element, null when
  // there is none (or before Run). With the query mode off: 0x20009.
  virtual KROCell* GetCorrespondingCell(KROCell* cell) = 0;
};

// ---- direct creations (the cutting body is given); returned unrun.
// Nulls answer null; two equal bodies, a removed body, a body of another
// factory and a cutting body without domains raise KROHybInputError
// 0x20002, and so does a body to split of a dimension other than 1 (wire)
// or 2 (shell).
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSplit(KROGeoFactory* factory, KROBody* body, short side,
                                                 KROBody* second, KROBody* cutting, KROPLXJournalList* journal);
// Both bodies wires (1) or both shells (2), else 0x20002.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybTrim(KROGeoFactory* factory, KROBody* body1, short side1, KROBody* body2,
                                                short side2, KROBody* cutting, KROPLXJournalList* journal);
// A wire body (1) or a shell or lump body (2, 3), else 0x20002. The
// operator answers the queries of KROHybDisconnect.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybDisconnect(KROGeoFactory* factory, KROBody* body, KROBody* second,
                                                      KROBody* cutting, KROPLXJournalList* journal);

// ---- compositions: the cutting element made from the second body, then
// the operator created and, for the skill value 0, run. Null bodies raise
// 0x20002 (the trims answer null); removed bodies, bodies of another
// factory, bodies without domains, a selection mode outside 1..4 and bodies
// of the wrong dimension raise 0x20002. Where the bodies do not meet the
// split answers null; the trims raise 0x20002 when no cutting element is
// left. A failure removes everything the function made.
// A shell body cut by a shell body (their intersection wires) or by a wire
// body (laid on the shell and extended to the shell's border). A cut whose
// groups of faces get contradictory sides raises KROTopOpInError
// "TopOpInSplitShellByMultiWires_ERR_6250".
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSplitShell(KROGeoFactory* factory, const KROBody* shell,
                                                      const KROBody* cutting, KROHybSelectionMode mode,
                                                      KROHybExtrapolationMode extrapolation, KROSkillValue skill,
                                                      KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybTrimShell(KROGeoFactory* factory, const KROBody* shell1,
                                                     const KROBody* shell2, KROHybSelectionMode mode,
                                                     KROHybExtrapolationMode extrapolation, KROSkillValue skill,
                                                     KROPLXJournalList* journal);
// A wire body cut by a shell or wire body (their intersection points) or
// by a body of points (those lying on the wire).
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSplitWire(KROGeoFactory* factory, const KROBody* wire,
                                                     const KROBody* cutting, KROHybSelectionMode mode,
                                                     KROSkillValue skill, KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybTrimWire(KROGeoFactory* factory, const KROBody* wire1,
                                                    const KROBody* wire2, KROHybSelectionMode mode,
                                                    KROSkillValue skill, KROPLXJournalList* journal);

// A shell or solid body disconnected along a wire body laid on it, a wire
// body along a body of points laid on it: the disconnection operator,
// never run here (the caller sets its query mode first). Null bodies and
// bodies of the wrong dimension raise 0x20002; a wire (points) lying
// nowhere on the body answers null. Deleting the operator removes the
// laid-on element.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybDisconnectShell(KROGeoFactory* factory, KROBody* shell, KROBody* wire,
                                                           KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybDisconnectWire(KROGeoFactory* factory, KROBody* wire, KROBody* points,
                                                          KROPLXJournalList* journal);

// The forms naming a domain of each body: the domains are not read, the
// result is the body form's.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSplitShell(KROGeoFactory* factory, const KROBody* shell,
                                                      const KROShell* shellDomain, const KROBody* cutting,
                                                      const KROShell* cuttingDomain, KROHybSelectionMode mode,
                                                      KROHybExtrapolationMode extrapolation, KROSkillValue skill,
                                                      KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybTrimShell(KROGeoFactory* factory, const KROBody* shell1,
                                                     const KROShell* domain1, const KROBody* shell2,
                                                     const KROShell* domain2, KROHybSelectionMode mode,
                                                     KROHybExtrapolationMode extrapolation, KROSkillValue skill,
                                                     KROPLXJournalList* journal);
// The cutting domain: a shell, a wire or a domain of points.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSplitWire(KROGeoFactory* factory, const KROBody* wire,
                                                     const KROWire* wireDomain, const KROBody* cutting,
                                                     const KRODomain* cuttingDomain, KROHybSelectionMode mode,
                                                     KROSkillValue skill, KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybTrimWire(KROGeoFactory* factory, const KROBody* wire1,
                                                    const KROWire* domain1, const KROBody* wire2,
                                                    const KROWire* domain2, KROHybSelectionMode mode,
                                                    KROSkillValue skill, KROPLXJournalList* journal);

#endif
