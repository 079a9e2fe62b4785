#ifndef KROHybRegularize_h
#define KROHybRegularize_h
// Regularisation, inversion and wire simplification of bodies.
//
// The regularisation rebuilds a body cleanly in a new body: a wire or skin
// body is assembled again (wire or skin assembly, with the operator's
// tolerance); a solid is rebuilt volume by volume: each shell of a volume
// is assembled and closed into a solid, and the cavities' solids are
// subtracted from the outer shell's solid. The inversion puts into its
// result a domain of the input reversed: its cells, shared with the input,
// in the reverse order with the opposite orientations. The wire
// simplification merges, in place, consecutive edges of the body's wires as
// its option byte asks (1: edges on one edge curve, 2: straight edges on
// one line); it makes no result: the caller reads its own body and the
// operator's report. Each is run once (the simplification may run again),
// then GetResult, then deleted.
#include "KROHybOperator.h"

class KROBody;
class KRODomain;
class KROGeoFactory;
class KROPLXJournalList;
class KROSurface;

// A body without domains answers null; a null factory or body raises
// KROHybInputError 0x20001. Returned unrun. A Run that fails leaves nothing
// of the operator's once it is deleted.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybRegularize(KROGeoFactory* factory, KROBody* body,
                                                      KROPLXJournalList* journal);
// The domain (the body's only domain when null) reversed; run when the
// skill value is 0. A null body, no domain given to a body that has not
// exactly one, or a domain that is not the body's raise KROHybInputError
// 0x20002.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybInvert(KROGeoFactory* factory, const KROBody* body,
                                                  const KRODomain* domain, KROSkillValue skill,
                                                  KROPLXJournalList* journal);
// A null body, a body with a domain that is not a wire (0x20002) or an
// option byte with bits other than 1 and 2 (0x20007 "OptionModeInconsistent")
// are refused before anything is made. Never run here; the surface may be
// null.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireSimplification(KROGeoFactory* factory, KROBody* body,
                                                              KROPLXJournalList* journal, KROSurface* surface,
                                                              unsigned char option);

#endif
