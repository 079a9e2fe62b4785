#ifndef KROStorageName_h
#define KROStorageName_h
#include <string>

#include "KROObjectModelExport.h"

// Storage names: how documents name where they are kept. A storage name is
// a file path, or four parts, the first the file path and the fourth a
// hint, for a document whose file may not exist yet (a tessellation kept
// in the file cache). A hint is four parts itself: the kind of shape
// manager that can make the file (KROShapeManager.h) and the name of the
// document it manages, then two parts of the manager's own.
//
// Parts are separated by the control character 0x1F in a storage name and
// 0x1E in a hint; a part holding either separator cannot be made into a
// name. Storage names are byte strings (no encoding assumed).

// The file a storage name names: the name itself when it has no parts, else
// its first part; empty for a malformed name (parts but not four).
KRO_OBJECTMODEL_EXPORT std::string GetFileFromName_B(const std::string& storageName);
// The four parts of a storage name: a plain path gives itself and three
// empty parts. False, the parts emptied, for a malformed name.
KRO_OBJECTMODEL_EXPORT bool KROSplitName_B(const std::string& storageName, std::string parts[4]);
// The four parts of a hint: false, the parts emptied, unless the hint has
// exactly four.
KRO_OBJECTMODEL_EXPORT bool KROSplitHint_B(const std::string& hint, std::string parts[4]);
// A storage name of four parts and a hint of four parts: false, `made`
// untouched, when a part holds a separator (the fourth part of a storage
// name, empty or a hint, holds the hint's own ones) or the fourth part of
// a storage name is not a hint.
KRO_OBJECTMODEL_EXPORT bool KROMakeStorageName_B(const std::string parts[4], std::string& made);
KRO_OBJECTMODEL_EXPORT bool KROMakeHint_B(const std::string parts[4], std::string& made);
#endif
