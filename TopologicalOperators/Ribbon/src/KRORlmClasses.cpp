/*
 * Defines the operations of KROParting so that a call to any of these definitions ends in the
 * internal error raised by KROTopRibObject.
 */
#include "KRORlmClasses.h"

// Until the relimitation defines them, every operation is the framework's
// internal error.
#define KRO_RLM_UNDEFINED KROTopRibObject::ThrowInternalError()





// No return statement follows the throw, so ThrowInternalError must not come back.
// KRORibVertexOnFaceIterator asks this in its constructor when given a parting, so an error raised
// here leaves that constructor.
int KROParting::IsPartingShell(KRODomain*, int*) { KRO_RLM_UNDEFINED; }
int KROParting::IsPartingFace(KROFace*, int*) { KRO_RLM_UNDEFINED; }
KRODomain* KROParting::GetPartingShell(KROFace*) { KRO_RLM_UNDEFINED; }
KRODomain* KROParting::GetInitialShell() { KRO_RLM_UNDEFINED; }
KROBody* KROParting::GetBodyOfInitialShell() { KRO_RLM_UNDEFINED; }
int KROParting::IsCuttingEdge(KROEdge*, KROCell*&, int16_t*) { KRO_RLM_UNDEFINED; }
void KROParting::GetCuttingEdges(KROFace*, KROListPtrKROCell&, void*, void*) { KRO_RLM_UNDEFINED; }
KROFace* KROParting::GetOutPartingFace(KROFace*, KROEdge*, KRODomain*&) { KRO_RLM_UNDEFINED; }
int16_t KROParting::GetRelativeOrientation(int) { KRO_RLM_UNDEFINED; }
void KROParting::GetSupportCandidatesOfInitialShell(KROCell*, KROListPtrKROCell&, KROListPtrKROCell&) {
  KRO_RLM_UNDEFINED;
}
// The candidate arguments are left untouched, so a caller that catches the error must not read
// them as results.
unsigned char KROParting::GetSurroundingCandidatesOfInitialShell(KROEdge*, KROVertex*, int, KROEdge*&, KROFace*&,
                                                                 KROFace*&) {
  KRO_RLM_UNDEFINED;
}
void KROParting::GetDataForExtrSupport(KROVertex*, KROEdge*, KROFace*, KROFace*, KROEdge*&, KROEdge*&, KROFace*&,
                                       KROFace*&) {
  KRO_RLM_UNDEFINED;
}
