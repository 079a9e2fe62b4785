#ifndef KROTopCutPieces_h
#define KROTopCutPieces_h
// Questions on the cells of a cut (KROTopologicalOperator::CutBodies) for
// the operators that choose among them: where a piece lies, which faces two
// volume cells share, a point inside a face.
#include "KROListPtr.h"
#include "KROMathPoint.h"
#include "KROSurParam.h"
#include "KROTopoOpsExport.h"

class KROCell;
class KROFace;
class KROTopologicalOperator;
KRO_DECLARE_LISTPTR(KROCell);

// Whether `piece` lies on `original`, a cell of the same dimension (itself
// included): a face by a point inside it, an edge by its middle, a vertex
// by its point, within the resolution of the operator's factory.
KRO_TOPOOPS_EXPORT bool KROTopIsPieceOf(KROTopologicalOperator& op, KROCell* piece, KROCell* original);
// Whether a face, edge or vertex bounding the volume cell lies on one of
// the cells.
KRO_TOPOOPS_EXPORT bool KROTopHoldsPieceOf(KROTopologicalOperator& op, KROCell* volume,
                                           const KROListPtrKROCell& originals);
// The faces bounding both volume cells, appended each once.
KRO_TOPOOPS_EXPORT void KROTopSharedFaces(KROCell* volume1, KROCell* volume2, KROListPtrKROCell& faces);
// A surface parameter and its point strictly inside the face (away from its
// boundary by more than the tolerance); false when none is found.
KRO_TOPOOPS_EXPORT bool KROTopPointInFace(KROFace* face, double tolerance, KROSurParam& uv, KROMathPoint& point);

#endif
