/*
 * Defines the module's error classes and two helpers that build an error from a catalogue key,
 * attach the text as its parameter when there is one, and throw it instead of returning.
 */
#include "KROGeomAlgosErrors.h"

KRO_IMPLEMENT_ERROR_CLASS(KROGeoOpInError, KROInputError, "GeomAlgos")
KRO_IMPLEMENT_ERROR_CLASS(KROGeoOpIntError, KROInternalError, "GeomAlgos")
KRO_IMPLEMENT_ERROR_CLASS(KROGeoOpeInputError, KROInputError, "GeomAlgos")
KRO_IMPLEMENT_ERROR_CLASS(KROGeoOpeInternError, KROInternalError, "GeomAlgos")

void KRORaiseGeoOpIn(const char* key, const char* text) {
  KROGeoOpInError* e = new KROGeoOpInError(0, key, KRO_GEOMALGOS_CATALOG);
  if (text) e->AddNLSParameter(text);
  KRO_THROW(e);
}

void KRORaiseGeoOpInt(const char* key, const char* text) {
  KROGeoOpIntError* e = new KROGeoOpIntError(0, key, KRO_GEOMALGOS_CATALOG);
  if (text) e->AddNLSParameter(text);
  KRO_THROW(e);
}
