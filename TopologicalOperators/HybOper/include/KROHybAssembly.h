#ifndef KROHybAssembly_h
#define KROHybAssembly_h
// Creation functions of the hybrid assembly and boundary operators. Each
// checks its arguments (KROHybInputError 0x20001 "UnexpectedGeometry"),
// creates the operator that fits the input form and, given the skill value
// 0, runs it before returning it. The caller deletes the operator; its
// result body stays in the factory. An object argument removed from its
// factory or made by none raises KROTopOpInError "GeoObInRemoved" or
// "GeoObInForeign" without being read. The skin assemblies refuse, before
// making anything, a face without surface or an edge without curve
// (0x20001), a face without loop, an edge without its two vertices or a
// tolerance that is not positive (0x20002); a run that fails leaves nothing
// of the operator's in the factory once it is deleted.
#include "KROBody.h"
#include "KROFace.h"
#include "KROHybOperator.h"

class KROCell;
class KRODomain;
class KROEdge;
class KROSurface;

// Faces of the bodies' shells sewn into shells (the list must outlive the
// operator; returned unrun).
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROListPtrKROBody* bodies,
                                                         KROPLXJournalList* journal);
// Edges of the bodies' wires chained into wires (returned unrun).
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROListPtrKROBody* bodies,
                                                         KROPLXJournalList* journal);

KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROBody* body, KROSkillValue skill,
                                                         KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROBody* body, KROSkillValue skill,
                                                         KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROEdge** edges, int count,
                                                         KROSkillValue skill, KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROFace** faces, int count,
                                                         KROSkillValue skill, KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROListPtrKROFace& faces,
                                                         KROSkillValue skill, KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROFace** faces, int count,
                                                         KROBody* target, KROSkillValue skill,
                                                         KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROListPtrKROFace& faces,
                                                         KROBody* target, KROSkillValue skill,
                                                         KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybSkinAssembly(KROGeoFactory* factory, KROBody* body, KROBody* target,
                                                         KROSkillValue skill, KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROBody* body, KROBody* target,
                                                         KROSkillValue skill, KROPLXJournalList* journal);
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybWireAssembly(KROGeoFactory* factory, KROEdge** edges, int count,
                                                         KROBody* target, KROSkillValue skill,
                                                         KROPLXJournalList* journal);
// One lone face per surface, then the faces sewn as above.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybFillShell(KROGeoFactory* factory, KROSurface** surfaces, int count,
                                                      KROSkillValue skill, KROPLXJournalList* journal);

// The boundary of one domain of a body (the body's only domain when none is
// given): the free border of a shell as wires of the shell's own edges, or
// the end vertices of a wire. With a cell and the modes 1 and 2, only the
// boundary wire through that border edge (mode 2: while the border stays
// tangent-continuous), or the end vertex nearer to that vertex.
KRO_BREPOPS_EXPORT KROHybOperator* CreateHybBoundary(KROGeoFactory* factory, const KROBody* body,
                                                     const KRODomain* domain, const KROCell* cell,
                                                     KROHybPropagateMode mode, KROSkillValue skill,
                                                     KROPLXJournalList* journal);

#endif
