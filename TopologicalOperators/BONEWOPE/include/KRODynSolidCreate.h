#ifndef KRODynSolidCreate_h
#define KRODynSolidCreate_h
// Creation of the dynamic solid operators, bound to the modeler that owns
// the factory as KRODynCreateTransformation is (KRODynCreate.h): the newer
// modeler's creators below are called directly, the older modeler's are
// looked up by name in "DynamicOpsLegacy.dll" (cached once found). An
// unrecognised modeler, or a missing library or creator, writes the binding
// error lines to the modeler's error stream and raises
// TopologicalOperatorsInternalError 0x20003; nothing is made then.
//
// The newer creators are exported under their plain names. Their operators
// check their inputs when run, raising TopologicalOperatorsInputError
// 0x20002 for a null, removed or foreign body; a failed Run leaves the
// factory and the inputs as they were. Each result is reported into the
// operator's journal (the journal checker passes on it) and, while the log
// book keeps journals, its cells are named by the operator's class.
#include "KROBrepOpsExport.h"
#include "KRODynOperators.h"
#include "KRODynTypes.h"

class KROBody;
class KROGeoFactory;
class KROPLXJournalList;

// Union, intersection or removal (the first body minus the second) of two
// solids, into a new body; the inputs stay. Another boolean type raises
// TopologicalOperatorsInternalError 0x20003 when run.
// SetContactFacesForUnion and NoSimplif are accepted as hints.
KRO_BREPOPS_EXPORT KRODynBoolean* KRODynCreateBoolean(KROGeoFactory* factory, KRODynBooleanType type,
                                                      KROBody* first, KROBody* second,
                                                      KROPLXJournalList* journal);
extern "C" KRO_BREPOPS_EXPORT KRODynBoolean* KRODynCreateBooleanNUVO(KROGeoFactory* factory,
                                                                     KRODynBooleanType type, KROBody* first,
                                                                     KROBody* second, KROPLXJournalList* journal);
#endif
