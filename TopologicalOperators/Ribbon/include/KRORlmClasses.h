#ifndef KRORlmClasses_h
#define KRORlmClasses_h
// The relimitation classes the ribbon framework calls: the relimitation
// driver, relimitation ribbons with their macro tool and exit nuplet,
// relimitation candidate faces, the parting element of drafts and the
// planar end-shell maker. Their operations are declared here for the
// framework to compile against; until the relimitation defines them, each
// raises KROTopOpIntError 23 "TopOpIntRibbonInternalError". The framework
// creates none of them and keeps its parting element null.
//
// The relimitation driver, ribbon, its nuplets, macro tool and tool are
// classes of their own (KROBlendRlm.h, KRORlmRib.h, KRORlmNuplet.h,
// KRORlmMacroTool.h).
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROBlendRlm.h"
#include "KROPlanarRibMaker.h"
#include "KRORelimCandidateFaces.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROTopRibObject.h"

class KROBody;
class KRODomain;
class KROFace;
class KROMathPoint;
class KROMathVector;
class KROShell;
class KROSurParam;
class KROTopRib;
class KROTopRibNuplet;
class KROVertex;
KRO_DECLARE_LISTPTR(KROTopRibNuplet);

// The parting element of drafts.
class KRO_BREPOPS_EXPORT KROParting : public KROTopRibObject {
 public:
  int IsPartingShell(KRODomain* shell, int* code = nullptr);
  int IsPartingFace(KROFace* face, int* code = nullptr);
  KRODomain* GetPartingShell(KROFace* face);
  KRODomain* GetInitialShell();
  KROBody* GetBodyOfInitialShell();
  int IsCuttingEdge(KROEdge* edge, KROCell*& cell, int16_t* orientation = nullptr);
  void GetCuttingEdges(KROFace* face, KROListPtrKROCell& edges, void* unused1, void* unused2);
  KROFace* GetOutPartingFace(KROFace* face, KROEdge* edge, KRODomain*& shell);
  // The parting orientation for side bit 1, its opposite for bit 2, else 2.
  int16_t GetRelativeOrientation(int side);
  void GetSupportCandidatesOfInitialShell(KROCell* cell, KROListPtrKROCell& edges, KROListPtrKROCell& faces);
  unsigned char GetSurroundingCandidatesOfInitialShell(KROEdge* edge, KROVertex* vertex, int mode, KROEdge*& outEdge,
                                                       KROFace*& face1, KROFace*& face2);
  void GetDataForExtrSupport(KROVertex* vertex, KROEdge* edge, KROFace* face1, KROFace* face2, KROEdge*& outEdge1,
                             KROEdge*& outEdge2, KROFace*& outFace1, KROFace*& outFace2);
};

// The side of a parting face a direction points to: at the start vertex
// of the first edge of the first face's first loop, the face's normal (its
// orientation in the shell applied when the shell holds it; without a
// shell, the body's shell holding the face) times the orientation, against
// the direction: +1, -1, or 0 when the direction lies in the tangent plane
// (or the face cannot be evaluated there).
KRO_BREPOPS_EXPORT int GetSideFaceVsDirection(KROBody* body, KRODomain* shell, KROListPtrKROFace& faces,
                                              int16_t orientation, double dx, double dy, double dz);

#endif
