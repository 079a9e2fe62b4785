#ifndef KROStepWriteTopology_h
#define KROStepWriteTopology_h
#include "KROStepError.h"
#include "KROUnicodeString.h"
#include "StepRuntimeTypes.h"

// Builders of the topological entities the STEP writers create: each makes
// one instance of its entity in the model, the name becoming "NAME", and
// sets its explicit attributes from already-written instances. Lists are
// used from their first member (index 1) up to the count given, at most
// their size; a count of 0 gives an empty aggregate. Flags are false at zero.

KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiVertex(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* point);
// SAME_SENSE is false when reversed is non-zero.
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiEdgeCurve(SdaiModel* model, KROUnicodeString name,
                                                         SdaiAppInstance* curve, int reversed, SdaiAppInstance* start,
                                                         SdaiAppInstance* end);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiOrientedEdge(SdaiModel* model, KROUnicodeString name,
                                                            SdaiAppInstance* edge, SdaiBoolean orientation);
// One new oriented edge ("Oriented Edge") per edge, against the edge's
// sense where its reversed flag (reversed[i - 1] for edge i) is non-zero.
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiEdgeLoop(SdaiModel* model, KROUnicodeString name,
                                                        KROListPtrSdaiAppInstance edges, const int* reversed,
                                                        int count);
// A FACE_OUTER_BOUND when outer is non-zero, else a FACE_BOUND; ORIENTATION true.
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiFaceBound(SdaiModel* model, KROUnicodeString name,
                                                         SdaiAppInstance* loop, int outer);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiAdvancedFace(SdaiModel* model, KROUnicodeString name,
                                                            SdaiAppInstance* surface, int reversed,
                                                            KROListPtrSdaiAppInstance bounds, int count);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiClosedShell(SdaiModel* model, KROUnicodeString name,
                                                           KROListPtrSdaiAppInstance faces, int count);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiOpenShell(SdaiModel* model, KROUnicodeString name,
                                                         KROListPtrSdaiAppInstance faces, int count);
// An ORIENTED_CLOSED_SHELL on a new CLOSED_SHELL of the same name and faces.
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiOrientedClosedShell(SdaiModel* model, KROUnicodeString name,
                                                                   KROListPtrSdaiAppInstance faces, int count,
                                                                   int orientation);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiConnectedEdgeSet(SdaiModel* model, KROUnicodeString name,
                                                                SdaiAppInstance* edge);
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiManifoldBrep(SdaiModel* model, KROUnicodeString name,
                                                            SdaiAppInstance* outer);
// OUTER the first shell, VOIDS the others (the last argument is not read).
KRO_ISOSHAPE_EXPORT SdaiAppInstance* CreateSdaiBrepWithVoids(SdaiModel* model, KROUnicodeString name,
                                                             KROListPtrSdaiAppInstance shells, int count, int unused);

#endif
