#ifndef KRODynMassPropertiesCreate_h
#define KRODynMassPropertiesCreate_h
// Creation of the mass-property calculators for the modeler that owns the
// topology given: the calculators of this library for the newer modeler's
// objects, the older modeler's creators (looked up by name in
// "DynamicOpsLegacy.dll") for its objects; anything else writes a binding
// error line and raises TopologicalOperatorsInternalError 0x20003.
#include "KROBrepOpsExport.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassProperties2D.h"
#include "KRODynMassProperties3D.h"
#include "KROFace.h"

class KROBody;
class KROEdge;
class KROFace;

KRO_BREPOPS_EXPORT KRODynMassProperties1DOnEdge* KRODynCreateMassProperties1DOnEdge(const KROEdge* edge);
// Null (and nothing written) for an empty list or a null first face; the
// modeler is read from the first face.
KRO_BREPOPS_EXPORT KRODynMassProperties2D* KRODynCreateMassProperties2D(const KROListPtrKROFace& faces);
KRO_BREPOPS_EXPORT KRODynMassProperties2D* KRODynCreateMassProperties2D(const KROFace* face);
KRO_BREPOPS_EXPORT KRODynMassProperties3D* KRODynCreateMassProperties3D(const KROBody* body);

#endif
