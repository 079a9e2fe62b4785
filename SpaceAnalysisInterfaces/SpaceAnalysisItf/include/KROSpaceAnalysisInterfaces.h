#ifndef KROSpaceAnalysisInterfaces_h
#define KROSpaceAnalysisInterfaces_h
#include "KROBaseUnknown.h"
#include "KROGUID.h"
#include "SpatialAnalysisItfExport.h"

// The interfaces between space-analysis applications (measures, section
// planes, distances, interferences or clashes, dimensions, axes) and their
// clients. Their operations belong to the components that implement them;
// this library fixes their names, identifiers, metaobjects and handles. Seven
// metaobjects carry an alias (KROGetMetaAlias) beside the class name.

// Declares an interface with its exported identifier IID_<Interface> and its handle.
#define KRO_SI_INTERFACE(Interface)                                      \
  extern KRO_SPATIALANALYSIS_EXPORT const IID IID_##Interface;            \
  class KRO_SPATIALANALYSIS_EXPORT Interface : public KROBaseUnknown {    \
    KRO_DECLARE_INTERFACE(Interface)                                      \
  };                                                                      \
  KRO_DECLARE_HANDLER(Interface);

KRO_SI_INTERFACE(KROISiAxis)
KRO_SI_INTERFACE(KROISiDimension)
KRO_SI_INTERFACE(KROISiDimensionFactory)
KRO_SI_INTERFACE(KROISiDistance)
KRO_SI_INTERFACE(KROISiDistanceFactory)
KRO_SI_INTERFACE(KROISiDistanceResult)
KRO_SI_INTERFACE(KROISiDistanceResultFactory)
KRO_SI_INTERFACE(KROISiITFClash)
KRO_SI_INTERFACE(KROISiITFClashFactory)
KRO_SI_INTERFACE(KROISiITFClashIrrelevant)
KRO_SI_INTERFACE(KROISiITFClashResult)
KRO_SI_INTERFACE(KROISiITFClashResultFactory)
KRO_SI_INTERFACE(KROISiInterference)
KRO_SI_INTERFACE(KROISiInterferenceFactory)
KRO_SI_INTERFACE(KROISiMeasure)
KRO_SI_INTERFACE(KROISiMeasureFactory)
KRO_SI_INTERFACE(KROISiMeasureRepPath)
KRO_SI_INTERFACE(KROISiSectionPlane)
KRO_SI_INTERFACE(KROISiSectionPlaneFactory)
KRO_SI_INTERFACE(KROISiSectionResult)
KRO_SI_INTERFACE(KROISiSectionResultFactory)

#endif
