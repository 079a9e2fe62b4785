// The errors of the newer-to-older translation and their message tables.
#include "KRODowngradeErrors.h"

#include <string>

namespace {

// A number has its meaning only together with the class whose table holds it: 0x20001 is MiscError
// here but CreationError in kGeometryCreation. The rows are self-contained texts without
// parameters, so the numbers given to SetErrorNumbers do not show in them.
const KROErrDsc kGeometryInternal[11] = {
    {0x20001, "MiscError", "Internal error in geometry translation",
     "An internal error occured while translating geometry into the older model. Please report."},
    {0x20002, "BadArgument", "Bad argument", "A translation was called with an argument it cannot use."},
    {0x20003, "MixedTopology", "Isolated points mixed with solids or skins",
     "Isolated points cannot be translated together with solids or skins."},
    {0x20004, "MissingGeometry", "Geometry missing", "A cell to translate has no geometry."},
    {0x20005, "MissingTopology", "Topology missing", "A cell to translate lacks the cells it is made of."},
    {0x20006, "BadTransformation", "Transformation not translated",
     "A transformation could not be carried into the older model."},
    {0x20007, "FaceCreation", "Face not created", "An older face could not be built."},
    {0x20008, "UnknownGeometry", "Geometry of an unknown kind",
     "The geometry has no counterpart in the older model."},
    {0x20009, "NoResult", "No result", "The translation gave no result."},
    {0x2000a, "ElementTooSmall", "Element too small", "The element is too small for the older model."},
    {0x2000b, "PointTooSmall", "Point too small", "The point cannot be created in the older model."},
};

// The texts carry /p2, the second of the two parameters SetErrorNumbers passes on. With
// SetErrorNumbers(5, 12) that is the string 12, so the code of the refused creation has to be
// given as the second number.
const KROErrDsc kGeometryCreation[2] = {
    {0x20001, "CreationError", "Older element not created: error /p2",
     "An older creation routine refused the data (code /p2)."},
    {0x20007, "FaceCreation", "Older face not created: error /p2", "An older face could not be built (code /p2)."},
};

// These are the first seven rows of kGeometryInternal, apart from the wording of 0x20001, which
// speaks of topology. A change to a shared row has to be made in both tables to keep them alike.
const KROErrDsc kTransformationInternal[7] = {
    {0x20001, "MiscError", "Internal error in topology translation",
     "An internal error occured while translating topology into the older model. Please report."},
    {0x20002, "BadArgument", "Bad argument", "A translation was called with an argument it cannot use."},
    {0x20003, "MixedTopology", "Isolated points mixed with solids or skins",
     "Isolated points cannot be translated together with solids or skins."},
    {0x20004, "MissingGeometry", "Geometry missing", "A cell to translate has no geometry."},
    {0x20005, "MissingTopology", "Topology missing", "A cell to translate lacks the cells it is made of."},
    {0x20006, "BadTransformation", "Transformation not translated",
     "A transformation could not be carried into the older model."},
    {0x20007, "FaceCreation", "Face not created", "An older face could not be built."},
};

// This stays an array even with one row, because GetErrorTable works out the length from the
// array's size.
const KROErrDsc kTransformationCreation[1] = {
    {0x20001, "CreationError", "Older topology not created: error /p2",
     "An older creation routine refused the data (code /p2)."},
};

// One counter serves the whole process. PyxToZimRgIncr changes it and keeps it from going below
// zero.
int gTraceLevel = 0;

}  // namespace

// Table has to name an array visible at this point, not a pointer: the length is sizeof(Table)
// divided by the size of a row, which gives 11 for kGeometryInternal. The table handed out is the
// static array itself, so the caller must not free it.
#define KRO_IMPLEMENT_DOWNGRADE_ERROR(Class, Base, Table)                                   \
  KRO_IMPLEMENT_CLASS(Class, Base, "DowngradeErrors")                                       \
  Class::Class(unsigned number) : Base(static_cast<int>(number)) {}                         \
  void Class::SetErrorNumbers(int first, int second) {                                      \
    _first = first;                                                                         \
    _second = second;                                                                       \
    const std::string a = std::to_string(first), b = std::to_string(second);                \
    const char* params[2] = {a.c_str(), b.c_str()};                                         \
    SetNLSParameters(2, params);                                                            \
  }                                                                                         \
  void Class::GetErrorTable(int& length, const KROErrDsc*& table) const {                   \
    length = static_cast<int>(sizeof(Table) / sizeof(KROErrDsc));                           \
    table = Table;                                                                          \
  }

// The third argument ties a class to its table, and a wrong pairing would still compile because
// the tables share one row type.
KRO_IMPLEMENT_DOWNGRADE_ERROR(PyxToZimGeometryInternalError, KROInternalError, kGeometryInternal)
KRO_IMPLEMENT_DOWNGRADE_ERROR(PyxToZimGeometryCreationError, KROInternalError, kGeometryCreation)
KRO_IMPLEMENT_DOWNGRADE_ERROR(PyxToZimTransformationInternalError, KROInternalError, kTransformationInternal)
KRO_IMPLEMENT_DOWNGRADE_ERROR(PyxToZimTransformationCreationError, KROInternalError, kTransformationCreation)

int PyxToZimRgIncr(int step) {
  // Only the sign of step counts: 5 raises the level by one just as 1 does, and 0 reads the level
  // without changing it.
  if (step > 0) {
    ++gTraceLevel;
  } else if (step < 0 && gTraceLevel > 0) {
    // A lowering at level 0 is ignored, so one surplus call does not cancel a later raise: from 0,
    // the steps -1 and 1 end at 1.
    --gTraceLevel;
  }
  return gTraceLevel;
}
