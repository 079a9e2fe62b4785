#ifndef KROVzmFile_h
#define KROVzmFile_h
#include <memory>
#include <string>

#include "KRO3DBagRep.h"

// The "vzm" file of a bag representation: the bag tree with its placements
// and meshes. Layout (little-endian): the eight bytes "KROVZM\r\n", a 32-bit
// version (1), then the root node. A node is one byte of kind (1 bag, 2 mesh);
// a bag has its twelve placement doubles, a 32-bit child count and its
// children; a mesh has 64-bit vertex and triangle counts, the coordinates as
// doubles and the indices as 32-bit integers.

// Writes the bag to `path` through a temporary file in the same folder that
// is renamed over the target. Raises KROSceneInputError "SceneFileWrite" with
// the system's error text when the file cannot be written.
KRO_SCENE_EXPORT void KROWriteVzmFile(const KRO3DBagRep& bag, const std::string& path);
// Reads a bag back. Raises KROSceneInputError "SceneFileRead" when the file
// cannot be opened, "SceneNotVzm" when it is not a vzm file of a known
// version, "SceneBadVzm" when it is truncated or its counts, depth or
// indices are out of bounds. Nothing is returned half-read.
KRO_SCENE_EXPORT std::unique_ptr<KRO3DBagRep> KROReadVzmFile(const std::string& path);
// The same on bytes (`source` names them in errors).
KRO_SCENE_EXPORT std::string KROWriteVzmBytes(const KRO3DBagRep& bag);
KRO_SCENE_EXPORT std::unique_ptr<KRO3DBagRep> KROReadVzmBytes(const std::string& bytes, const char* source);
#endif
