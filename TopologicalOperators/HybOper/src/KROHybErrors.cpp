/*
 * Defines the input and internal error classes of the hybrid operators, together with the
 * functions that raise them. A raise function receives a number, the class constructor finds the
 * matching key in that class's own table, and Throw sends the error off with the caller's file and
 * line. The two tables reuse the same numbers, so a number identifies an error only together with
 * its class.
 */
#include "KROHybErrors.h"
#include "KROTopOpErrorImpl.h"

#include <string>
#include <vector>

namespace {

const char kFramework[] = "TopologicalOperators";

// Errors about what the caller supplied or the order of its calls. The numbers are local to this
// table: 0x20003 is a closed wire here but a failed edge merge in the internal table.
const KROErrDsc kInputTable[] = {
    {0x20001, "UnexpectedGeometry", "Unexpected Geometry Input",
     "Treatment aborted due to invalid underlying geometry on topology input"},
    {0x20002, "UnexpectedOperatorInput", "Unexpected Operator Input",
     "Treatment aborted due to an invalid or NULL operator input"},
    {0x20003, "ClosedWireOperatorInput", "Unexpected Closed Wire Input",
     "This operator cannot be processed on Closed Wire"},
    {0x20004, "InvalidKindOfProjection", "Invalid kind of Projection",
     "Projection aborted due to an uncompatibility between the dimension of the two bodies"},
    {0x20005, "SuperimposedElementsInput", "Superimposed Elements Input",
     "Treatment aborted due to a superimposition between the topological operandes"},
    {0x20006, "NoIntersectionBetweenElements", "No Intersection between Elements",
     "Treatment aborted due to intersection missing between the topological operandes"},
    {0x20007, "OptionModeInconsistent", "Option Mode Inconsistent",
     "Treatment aborted due to an inconsistency between option mode and operandes"},
    {0x20008, "InvalidRunManagement", "Invalid Run() method management ",
     "Treatment aborted because Run() method can't be call twice"},
    {0x20009, "InvalidGetResultManagement", "Invalid GetResult() method management ",
     "Treatment aborted because Run() method must be call before GetResult() method"},
};

// Errors met during the computation itself. Numbering is hexadecimal, so 0x2000a follows 0x20009
// and the eleven rows end at 0x2000b. Rows 0x20006 and 0x20007 carry identical texts and differ
// only by number and key.
const KROErrDsc kInternalTable[] = {
    {0x20001, "TopologyContourError", "Impossible Topology met",
     "Computation lead to impossible topology, check tolerances"},
    {0x20002, "UnexpectedGeometry", "Unexpected Geometry",
     "Treatment aborted due to invalid underlying geometry on the current topology"},
    {0x20003, "EdgeMergingError", "Error while merging two edges", "Merge Aborted due to invalid conditions on edges"},
    {0x20004, "CuttingWireError", "Error during the build of Cutting Wire",
     "The Cutting Wire is invalid or cannot be computed"},
    {0x20005, "ProjectWireError", "Error during the projection of Cutting Wire",
     "The Cutting Wire is invalid because it generates a non-connex projection"},
    {0x20006, "ExtrapolWireError", "Error during the extrapolation of Cutting Wire",
     "The extrapolation cannot be done until the shell border"},
    {0x20007, "ExtrapolEdgeError", "Error during the extrapolation of Cutting Wire",
     "The extrapolation cannot be done until the shell border"},
    {0x20008, "DuplicateWireError", "Error during the duplication of Cutting Wire",
     "The duplication result in an empty wire"},
    {0x20009, "InvalidWireError", "Error during the treatment of a Wire",
     "The Computation cannot be done on an empty wire"},
    {0x2000a, "InvalidShellError", "Error during the treatment of a Shell",
     "The Computation cannot be done on an empty shell"},
    {0x2000b, "OrientationWireError", "Error during the orientation treatment of a Wire",
     "A wire cannot be oriented properly"},
};

// Taking the table by array reference lets the compiler deduce N, so a new row is searched without
// updating a size.
template <size_t N>
const char* KeyOf(const KROErrDsc (&table)[N], unsigned int number) {
  for (const KROErrDsc& d : table)
    if (static_cast<unsigned int>(d.number) == number) return d.key;
  // An unlisted number is not rejected here: the null key goes on to the base class constructor.
  return nullptr;
}

}  // namespace

// Table must be a real array, since the row count comes from sizeof; a pointer would give a wrong
// count. The one-argument constructor looks the key up and uses the KRO_BREPOPS_CATALOG catalog,
// while the three-argument one passes on the caller's key and catalog without any lookup.
#define KRO_HYB_IMPLEMENT_ERROR(Class, Base, Table)                                                  \
  KRO_TOPOP_IMPLEMENT_ERROR(Class, Base, Table, static_cast<unsigned int>(sizeof(Table) / sizeof((Table)[0]))) \
  Class::Class(unsigned int number) : Base(static_cast<int>(number), KeyOf(Table, number), KRO_BREPOPS_CATALOG) {} \
  Class::Class(unsigned int number, const char* key, const char* catalog)                      \
      : Base(static_cast<int>(number), key, catalog) {}

KRO_HYB_IMPLEMENT_ERROR(KROHybInputError, KROInputError, kInputTable)
KRO_HYB_IMPLEMENT_ERROR(KROHybInternalError, KROInternalError, kInternalTable)

void KROHybRaiseInput(unsigned int number, const char* file, int line) {
  (new KROHybInputError(number))->Throw(file, line, nullptr);
}

// With 0x20009 this raises "InvalidWireError", whereas KROHybRaiseInput with the same number
// raises "InvalidGetResultManagement".
void KROHybRaiseInternal(unsigned int number, const char* file, int line) {
  (new KROHybInternalError(number))->Throw(file, line, nullptr);
}
