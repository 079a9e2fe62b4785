#ifndef KROObjectArgument_h
#define KROObjectArgument_h
#include "KROKernelExport.h"

class KROGeometry;
class KROGeoFactory;

// The one check of an object handed in by a caller (a body, a cell, a piece
// of geometry), to be made before the argument is touched in any way: the
// address is looked up among the objects that the open factories hold, and
// the object itself is never read unless it is found there. A removed
// object's address is never handed out again while its factory is open
// (KROGeoFactory::ReclaimRemoved), so a stale pointer cannot pass for a new
// object.
//
// Raises KROGeoObInError (catalog "GeomKernel"), the text naming `what`:
//  - "GeoObInNull" for a null object;
//  - "GeoObInForeign" for an address that no open factory made (or, when
//    `factory` is given, that this factory did not make);
//  - "GeoObInRemoved" for an object removed from its factory.
// Operators call it inside their error converter, so that the caller sees
// their own error class with these keys.
KRO_KERNEL_EXPORT void KROCheckObjectArgument(const KROGeometry* object, const char* what,
                                              const KROGeoFactory* factory = nullptr);

#endif
