// Result codes of the newer-to-older translation for caught errors.
#include <cstring>

#include "KRODowngradeErrors.h"
#include "KROPyxToZimPart.h"

// Picks the result code from the error's run-time class name, then, for the two internal error
// classes, from its id. Names must match exactly, so a derived class falls through to 1, as a null
// error does. Creation errors ignore the id and share the default code of their internal class, 5
// or 24.
int PyxToZimGetErrorNum(KROError* error) {
  if (!error) return 1;
  const char* name = error->GetMetaObject()->ClassName();
  const unsigned id = static_cast<unsigned>(error->GetId());
  if (std::strcmp(name, PyxToZimGeometryInternalError::ClassName()) == 0) {
    switch (id) {
      case PyxToZimNoResult:
        return 2;
      case PyxToZimElementTooSmall:
        return 3;
      case PyxToZimPointTooSmall:
        return 4;
      default:
        return 5;
    }
  }
  if (std::strcmp(name, PyxToZimGeometryCreationError::ClassName()) == 0) return 5;
  if (std::strcmp(name, PyxToZimTransformationInternalError::ClassName()) == 0) {
    switch (id) {
      case PyxToZimMiscError:
        return 20;
      case PyxToZimBadArgument:
        return 21;
      // Three causes share 22, so the code alone does not tell them apart.
      case PyxToZimMixedTopology:
      case PyxToZimMissingGeometry:
      case PyxToZimBadTransformation:
        return 22;
      case PyxToZimMissingTopology:
        return 23;
      case PyxToZimFaceCreation:
        return 25;
      default:
        return 24;
    }
  }
  if (std::strcmp(name, PyxToZimTransformationCreationError::ClassName()) == 0) return 24;
  return 1;
}
