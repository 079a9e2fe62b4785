#ifndef KROMetaAlias_h
#define KROMetaAlias_h
#include "KROMetaClass.h"
#include "KROObjectModelExport.h"

// Aliases of interface metaobjects: a second, user-facing name that an
// interface carries beside its class name ("Measure" for a measure
// interface). The alias never replaces the class name; an interface is found
// by its alias as well.
KRO_OBJECTMODEL_EXPORT void KROSetMetaAlias(const KROMetaClass* meta, const char* alias);
// The alias, or null when the metaobject has none.
KRO_OBJECTMODEL_EXPORT const char* KROGetMetaAlias(const KROMetaClass* meta);
// The metaobject carrying the alias, or null.
KRO_OBJECTMODEL_EXPORT const KROMetaClass* KROFindMetaByAlias(const char* alias);

// Kinds of classes as the applications number them.
enum ENUMTypeOfClass {
  TypeOfClassImplementation = 1,
  TypeOfClassExtension = 2,      // a data or code extension of a late type
  TypeOfClassInterface = 7
};
// The kind of the class of a metaobject in that numbering.
KRO_OBJECTMODEL_EXPORT ENUMTypeOfClass KROGetTypeOfClass(const KROMetaClass* meta);

#endif
