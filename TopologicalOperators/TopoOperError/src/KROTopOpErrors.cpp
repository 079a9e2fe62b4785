// The five error classes of the topological operators and their tables.
#include <vector>

#include "KROOperatorError.h"
#include "KROTopOpErrorImpl.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "TopologicalOperatorsInputError.h"
#include "TopologicalOperatorsInternalError.h"

namespace {

const char* const kFramework = "TopologicalOperators";


// Older input errors: number, key, short text, detailed text.
const KROErrDsc kInputTable[] = {
    {0x20001, "InvalidGeometry", "Geometry is NULL.", "Geometry is Invalid."},
    {0x20002, "InvalidTopology", "Topology is NULL.", "Topology is Invalid."},
    {0x20003, "InvalidProfileBody", "Invalid ProfileBody pointer.", "ProfileBody pointer is NULL."},
    {0x20004, "InvalidProfileDimension", "Volume are not accepted.", "Volume cannot be extruded or revolved."},
    {0x20005, "InvalidCenterBody", "Invalid CenterBody pointer.", "CenterBody pointer is NULL."},
    {0x20006, "InvalidCenterDimension", "CenterBody must be a manifold wire.", "CenterBody is not a manifold wire."},
    {0x20007, "NonManifoldBody", "Invalid body", "Illegal attempt to handle a non-manifold body."},
    {0x20008, "ShellIn001NonManifoldOpd", "Invalid operand for shell or thickness",
     "Illegal attempt to shell or thicken a non-manifold body."},
    {0x20009, "ShellIn002InvalidOpdDim", "Invalid operand for shell or thickness",
     "Body dimension is invalid: points and wires do not qualify for this operation."},
};

// Older internal errors, numbered 0x20001 to 0x20033 in table order.
const KROErrDsc kInternalTable[] = {
    {0x20001, "BadGeometry", "Geometry is NULL.", "Geometry is NULL."},
    {0x20002, "BadTopology", "Topology is NULL.", "Topology is NULL."},
    {0x20003, "InvalidTopoMethodCall", "Method not available.", "Method should not be called for this object."},
    {0x20004, "BadSweepGeometry", "Extruded or revolved Geometry is NULL.", "Extruded or revolved Geometry is NULL."},
    {0x20005, "BadSweepTopology", "Extruded or revolved Topology is NULL.", "Extruded or revolved Topology is NULL."},
    {0x20006, "FilletInternalError", "Internal error", "Internal Error in Fillet:  check your inputs"},
    {0x20007, "FilletProhibitedCall", "Prohibited call", "Internal Error in Fillet: a prohibited call has been made"},
    {0x20008, "FilletBadTopology", "Bad topology", "Error in Fillet: bad topology"},
    {0x20009, "FilletBadGeometry", "Bad geometry", "Error in Fillet: bad geometry"},
    {0x2000a, "FilletBadNumber", "Bad number", "Error in Fillet: bad number"},
    {0x2000b, "FilletBadNumberOfFaces", "Bad number of faces", "Error in Fillet: bad number of faces"},
    {0x2000c, "FilletBadNumberOfEdges", "Bad number of edges", "Error in Fillet: bad number of edges"},
    {0x2000d, "FilletBadNumberOfRadii", "Bad number of radii", "Error in Fillet: bad number of radii"},
    {0x2000e, "FilletBadNumberOfSupports", "Bad number of supports", "Error in Fillet: bad number of supports"},
    {0x2000f, "FilletBadInput", "Bad Input", "Error in Fillet: bad input"},
    {0x20010, "FilletBadIndex", "Bad index", "Error in Fillet: bad index value"},
    {0x20011, "FilletBadNuplet", "Bad nuplet", "Error in Fillet: bad nuplet"},
    {0x20012, "FilletBadSize", "Bad size", "Error in Fillet: bad size"},
    {0x20013, "FilletBadDirection", "Bad direction", "Error in Fillet: bad fillet direction"},
    {0x20014, "FilletBadDimension", "Bad dimension", "Error in Fillet: bad dimension value"},
    {0x20015, "FilletBadOrientation", "Bad orientation", "Error in Fillet: bad orientation value"},
    {0x20016, "FilletBadSide", "Bad side", "Error in Fillet: bad side value"},
    {0x20017, "FilletBadLocation", "Bad location", "Error in Fillet: bad location value"},
    {0x20018, "FilletBadPosition", "Bad position", "Error in Fillet: bad position on limits"},
    {0x20019, "FilletBadTypeSol", "Bad solution type", "Error in Fillet: bad type of solution"},
    {0x2001a, "FilletBadSupportNumber", "Bad support number", "Error in Fillet: bad support number"},
    {0x2001b, "FilletBadNupletType", "Bad nuplet type", "Error in Fillet: bad nuplet type"},
    {0x2001c, "FilletNoExtrapolation", "No extrapolation", "Error in Fillet: an extrapolation information is missing"},
    {0x2001d, "FilletNoWire", "No wire", "Error in Fillet: a wire information is missing"},
    {0x2001e, "FilletNoGeometry", "No geometry", "Error in Fillet: no geometry, check your inputs"},
    {0x2001f, "FilletNoCommonEdge", "No common edge", "Error in Fillet: cannot find a common edge"},
    {0x20020, "FilletNULLCell", "NULL cell", "Error in Fillet: cell is NULL"},
    {0x20021, "FilletNULLNuplet", "NULL nuplet", "Error in Fillet: nuplet is NULL"},
    {0x20022, "FilletTooManySolution", "Too many solution", "Error in Fillet: too many solutions"},
    {0x20023, "ShellInt101NonConnectedBody", "Non connected body.",
     "Illegal attempt to process a body that is not piecewise connected."},
    {0x20024, "ShellInt102NotFound", "Object not found.",
     "Error in shell algorithm: topological object not found where expected."},
    {0x20025, "ShellInt103NotInitialized", "Object not yet initialized.",
     "Error in shell algorithm: unset data is read in a non-initialized object."},
    {0x20026, "ShellInt199NotYetImplemented", "Not Yet Implemented.", "Method not yet implemented in shell algorithm."},
    {0x20027, "DisconnectInternalError", "Disconnect Internal Error.", "Error in disconnect algorithm: internal error."},
    {0x20028, "DisconnectOpenLoop", "Open Loop in Disconnect.", "Error in disconnect algorithm: edges missing to close loop."},
    {0x20029, "DisconnectTooManyEdges", "Too many edges in Disconnect.",
     "Error in disconnect algorithm: too many edges in loop."},
    {0x2002a, "DisconnectLeftRecursion", "Left Recursion in Disconnect.",
     "Error in disconnect algorithm: left recursion detected."},
    {0x2002b, "DisconnectRightRecursion", "Right Recursion in Disconnect.",
     "Error in disconnect algorithm: right recursion detected."},
    {0x2002c, "DisconnectRecursion", "Recursive in Disconnect.",
     "Error in disconnect algorithm: recursive disconnect error detected."},
    {0x2002d, "DisconnectFirstBodyError", "Error in First Body Disconnect.",
     "Error in disconnect algorithm: cannot disconnect the first body."},
    {0x2002e, "DisconnectSecondBodyError", "Error in Second Body Disconnect.",
     "Error in disconnect algorithm: cannot disconnect the second body."},
    {0x2002f, "DisconnectFirstCellMissing", "First Cell Missing in Disconnect.",
     "Error in disconnect algorithm: the first cell is missing."},
    {0x20030, "DisconnectNextCellMissing", "Next Cell Missing in Disconnect.",
     "Error in disconnect algorithm: the next cell is missing."},
    {0x20031, "DisconnectEdgeCurveMissing", "Edge Curve Missing.", "Error in disconnect algorithm: an edge curve is missing."},
    {0x20032, "DisconnectVertexGeometryMissing", "Vertex Geometry Missing.",
     "Error in disconnect algorithm: a vertex geometry is missing."},
    {0x20033, "DisconnectDataStructureMissing", "Disconnect Data Structure Missing.",
     "Error in disconnect algorithm: a cell does not have its own disconnect data structure."},
};

// An array cannot have zero length, so the empty table is one record of zeros. The class therefore
// reports a count of 1 and a non-null table, unlike the new-style classes with their null table
// and count 0. Code that walks this table must accept null key and text pointers. The record's
// number 0 is also the number the default constructor passes.
const KROErrDsc kOperatorTable[] = {{0, nullptr, nullptr, nullptr}};

}  // namespace

// Divides the array's size by the size of one record, so a row added to a table is counted without
// further edits: 9 for kInputTable, 51 (0x33) for kInternalTable. The argument must be the array
// itself. A pointer such as errorTable would compile but give the size of a pointer divided by
// that of a record.
#define KRO_TOPOP_COUNT(Table) static_cast<unsigned int>(sizeof(Table) / sizeof((Table)[0]))

// Each use names the class, its direct base, its table and the record count. The base must be the
// one in the class's header, and the count must be taken from the same array as the table. The two
// new-style classes pass a null table and 0, as their errors are identified by key and catalog.
// The constructors are not part of this and follow by hand.
KRO_TOPOP_IMPLEMENT_ERROR(KROTopOpInError, KROInputError, nullptr, 0)
KRO_TOPOP_IMPLEMENT_ERROR(KROTopOpIntError, KROInternalError, nullptr, 0)
KRO_TOPOP_IMPLEMENT_ERROR(TopologicalOperatorsInputError, KROInputError, kInputTable, KRO_TOPOP_COUNT(kInputTable))
KRO_TOPOP_IMPLEMENT_ERROR(TopologicalOperatorsInternalError, KROInternalError, kInternalTable,
                          KRO_TOPOP_COUNT(kInternalTable))
KRO_TOPOP_IMPLEMENT_ERROR(KROOperatorError, KROInternalError, kOperatorTable, KRO_TOPOP_COUNT(kOperatorTable))

// ---------------------------------------------------------------- constructors

KROTopOpInError::KROTopOpInError(unsigned int number) : KROInputError(static_cast<int>(number)) {}
// The converter comes here for older input errors: 0x20005 arrives as number 4 with
// "TopOpInNullCenterBody" and "BrepOps". It also does so for platform input errors numbered below
// 100: a KROGeoOpInError with number 42 arrives as 19, with its own key and "GeomAlgos". In that
// second case the key points into a string local to the converter, so nothing may depend on that
// pointer once the raise has left it.
KROTopOpInError::KROTopOpInError(unsigned int number, const char* key, const char* catalog)
    : KROInputError(static_cast<int>(number), key, catalog) {}
// Chosen by the converter when the caught platform number is 100 or more. That number is not
// handed on; only the key and the family's catalog are, so a KROTopObInError numbered 250 keeps
// its key under "BrepKernel".
KROTopOpInError::KROTopOpInError(const char* key, const char* catalog) : KROInputError(key, catalog) {}

// With neither key nor catalog given, and no table in this class, the number is all the caller
// supplies to identify the failure.
KROTopOpIntError::KROTopOpIntError(unsigned int number) : KROInternalError(static_cast<int>(number)) {}
// Input errors can end up here too: an older input number outside 0x20001 to 0x20009 becomes 18
// with "TopOpIntAllTopo", and KROMathInputError becomes 17 with "TopOpIntMath". Message parameters
// are not taken here. The converter adds them, such as the single blank of the summary errors,
// after construction and before the raise.
KROTopOpIntError::KROTopOpIntError(unsigned int number, const char* key, const char* catalog)
    : KROInternalError(static_cast<int>(number), key, catalog) {}
// Counterpart for platform internal errors numbered 100 or more, for example a KROMathIntError
// that keeps its key under "MathBase".
KROTopOpIntError::KROTopOpIntError(const char* key, const char* catalog) : KROInternalError(key, catalog) {}

// The number is not checked against kInputTable. It decides the conversion: 0x20007 and 0x20008
// both become "TopOpInNonManifold" with number 6, while an unlisted number turns into an internal
// error.
TopologicalOperatorsInputError::TopologicalOperatorsInputError(unsigned int number)
    : KROInputError(static_cast<int>(number)) {}
// Key and catalog do not survive conversion, because the converter chooses the replacement from
// the number alone.
TopologicalOperatorsInputError::TopologicalOperatorsInputError(unsigned int number, const char* key,
                                                               const char* catalog)
    : KROInputError(static_cast<int>(number), key, catalog) {}

// Number ranges steer the conversion: 0x20023 to 0x20026 give "TopOpIntShell" (13), 0x20027 to
// 0x20033 give "TopOpIntDisconnect" (0), and the rest, the fillet numbers included, give
// "TopOpIntAllTopo" (18). Renumbering kInternalTable therefore means changing ChooseForOldInternal
// as well.
TopologicalOperatorsInternalError::TopologicalOperatorsInternalError(unsigned int number)
    : KROInternalError(static_cast<int>(number)) {}
// As with the older input error, a key or catalog given here is dropped on conversion.
TopologicalOperatorsInternalError::TopologicalOperatorsInternalError(unsigned int number, const char* key,
                                                                     const char* catalog)
    : KROInternalError(static_cast<int>(number), key, catalog) {}

// Number 0 matches the single record of kOperatorTable.
KROOperatorError::KROOperatorError() : KROInternalError(0) {}
// Any number other than 0 has no record in this class's table.
KROOperatorError::KROOperatorError(unsigned int number) : KROInternalError(static_cast<int>(number)) {}
// The converter tests for neither this class nor its base KROInternalError, so number, key and
// catalog reach the operator's caller as given here, provided the handler rethrows after the
// converter returns.
KROOperatorError::KROOperatorError(unsigned int number, const char* key, const char* catalog)
    : KROInternalError(static_cast<int>(number), key, catalog) {}

// The lists are not cleared either, so entries from earlier calls remain, and a non-empty list
// does not show that this error supplied geometry. An override in a derived class should append in
// the same way and keep what is already there.
void KROOperatorError::GetGeometry(KROListPtrKROGeometry&, KROListPtrKROGeometry&) {}
