#ifndef KRODynCreate_h
#define KRODynCreate_h
// Creation of dynamic operators bound to the modeler that owns the factory
// (the newer modeler's implementations in this library are called directly,
// the older modeler's are looked up by name in "DynamicOpsLegacy.dll").
#include "KROBrepOpsExport.h"
#include "KRODynOperators.h"

class KROBody;
class KROGeoFactory;
class KROPLXJournalList;

// Which modeler owns a factory: 1664 newer, 1515 older, 666 not recognised
// (and a null factory).
enum KROImplementationMode { KROImplementationNewer = 1664, KROImplementationOlder = 1515, KROImplementationUnknown = 666 };
KRO_BREPOPS_EXPORT KROImplementationMode BODynFindMode(KROGeoFactory* factory);

// A transformation of a copy of the body (the caller owns the operator).
// An unrecognised modeler, or an older one whose library or creator is
// missing, writes the binding error lines to the modeler's error stream and
// raises TopologicalOperatorsInternalError 0x20003.
KRO_BREPOPS_EXPORT KRODynTransformation* KRODynCreateTransformation(KROGeoFactory* factory, KROBody* body,
                                                                    KROPLXJournalList* journal);

// The newer modeler's creator, exported under its plain name. Its operator
// moves a copy of the body (smart duplication with copied geometry) by a
// similitude of positive ratio; SetReportMode(0) reports nothing, any other
// mode reports each copied cell as modified into its image. Run raises
// KROTopOpInError 1 "TopOpInNullProfileBody" for a null or removed body and
// KROTopOpIntError 14 "TopOpIntNotImplemented" for a transformation that is
// not such a similitude (mirrors and affinities), before anything is made.
extern "C" KRO_BREPOPS_EXPORT KRODynTransformation* KRODynCreateTransformationNUVO(KROGeoFactory* factory,
                                                                                   KROBody* body,
                                                                                   KROPLXJournalList* journal);
#endif
