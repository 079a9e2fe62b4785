/*
 * Builds the library's input error from a catalog key and optional text, then throws it.
 */
#include "KROSceneErrors.h"

KRO_IMPLEMENT_ERROR_CLASS(KROSceneInputError, KROInputError, "Scene")

void KRORaiseSceneInput(const char* key, const char* text) {
  KROSceneInputError* error = new KROSceneInputError(0, key, KRO_SCENE_CATALOG);
  if (text) error->AddNLSParameter(text);
  KRO_THROW(error);
}
