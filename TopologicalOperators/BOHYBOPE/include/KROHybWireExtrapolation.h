#ifndef KROHybWireExtrapolation_h
#define KROHybWireExtrapolation_h
// Extension of an open wire at its start, its end or both, continuing its
// end curves: first within the curve's own maximal limits, then, for what
// is still missing, beyond them by the curve's extrapolation. The
// extension either replaces the end edge (one edge spans the old one and
// the extension) or is added as an edge of its own. The result is a new
// wire body running like the input, whose cells are named in the journal
// from the input's (kept edges modified, extensions created from the end
// vertex). The lengths are given, or estimated so that the wire reaches a
// limiting wire. An extended curve keeps its widened maximal limits.
//
// A closed wire (at Run), a body without the wire, a missing limiting wire
// raise KROHybInputError 0x20002; the two extensions crossing each other
// KROHybInternalError 0x20006. A failed run leaves nothing of the
// operator's once it is deleted.
#include "KROHybOperator.h"

class KROBody;
class KROGeoFactory;
class KROPLXJournalList;
class KROSurface;
class KROWire;

// Which ends are extended: 0 the start, 1 the end, 2 both.
enum KROHybExtrapolSelectionMode { KROHybExtrapolStart = 0, KROHybExtrapolEnd = 1, KROHybExtrapolBoth = 2 };
// Which end edges the extensions replace: 0 the start's, 1 the end's, 2
// both, any other value neither.
enum KROHybExtrapolReplaceMode {
  KROHybReplaceStart = 0,
  KROHybReplaceEnd = 1,
  KROHybReplaceBoth = 2,
  KROHybReplaceNone = 3
};

// By lengths, on the body's only domain or on the given wire of the body.
// With a surface (may be null), whose pcurves the end edges must carry, an
// end whose edge is kept goes along that pcurve on the surface (so does a
// replaced end whose 3D curve cannot be carried on far enough), within the
// surface's maximal box and at most one turn round a closed direction.
// Refused with KROHybInputError 0x20007 "OptionModeInconsistent":
// a length not above 0 at an end selected (with selection 2, the start
// length is the one tested), replace mode 0 with selection 1, 1 with 0, 2
// with a selection other than 2. Run when the skill value is 0.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireExtrapolation(KROGeoFactory* factory, const KROBody* body,
                                                              KROSurface* surface, double startLength,
                                                              double endLength, KROHybExtrapolSelectionMode selection,
                                                              KROHybExtrapolReplaceMode replace, KROSkillValue skill,
                                                              KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireExtrapolation(KROGeoFactory* factory, const KROBody* body,
                                                              const KROWire* wire, KROSurface* surface,
                                                              double startLength, double endLength,
                                                              KROHybExtrapolSelectionMode selection,
                                                              KROHybExtrapolReplaceMode replace, KROSkillValue skill,
                                                              KROPLXJournalList* journal);
// Up to a limiting wire: each end is extended by 1.5 times the reach that
// brings it to the limiting wire's box, or to the line of one of the
// limiting wire's end tangents when it misses the box; an end whose way
// the limiting wire lies behind is not extended. A wire whose end edges lie
// on one closed curve goes round it from both ends.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireExtrapolation(KROGeoFactory* factory, const KROBody* body,
                                                              KROSurface* surface, const KROWire* limiting,
                                                              KROHybExtrapolReplaceMode replace, KROSkillValue skill,
                                                              KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireExtrapolation(KROGeoFactory* factory, const KROBody* body,
                                                              const KROWire* wire, KROSurface* surface,
                                                              const KROWire* limiting,
                                                              KROHybExtrapolReplaceMode replace, KROSkillValue skill,
                                                              KROPLXJournalList* journal);

#endif
