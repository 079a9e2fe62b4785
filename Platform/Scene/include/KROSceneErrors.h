#ifndef KROSceneErrors_h
#define KROSceneErrors_h
#include "KROError.h"
#include "KROSceneExport.h"

// Errors of the scene library (catalog "Scene"): bad arguments and files that
// are not representation files of ours.
KRO_DECLARE_ERROR_CLASS(KROSceneInputError, KROInputError, KRO_SCENE_EXPORT)

#define KRO_SCENE_CATALOG "Scene"

// Raises KROSceneInputError with the key and, when given, the text as its
// first message parameter.
[[noreturn]] KRO_SCENE_EXPORT void KRORaiseSceneInput(const char* key, const char* text = nullptr);
#endif
