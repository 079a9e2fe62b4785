// The side of a parting face a direction points to.
#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROMathDirection.h"
#include "KROMathVector.h"
#include "KRORlmClasses.h"
#include "KROSurParam.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

// Returns 1, -1 or 0 for the side of the first listed face on which a direction lies, from the
// sign of its dot product with the face normal at a vertex of the face's first edge. Missing
// geometry also gives 0.
int GetSideFaceVsDirection(KROBody* body, KRODomain* shell, KROListPtrKROFace& faces, int16_t orientation,
                           double dx, double dy, double dz) {
  KROFace* face = faces.Size() > 0 ? faces[1] : nullptr;
  if (!face) return 0;
  KRODomain* loop = face->GetNbDomains() > 0 ? face->GetDomain(1) : nullptr;
  KROCell* first = loop && loop->GetNbCellUses() > 0 ? loop->GetCell(1) : nullptr;
  if (!first || first->GetDimension() != 1) return 0;
  KROVertex* v = nullptr;
  static_cast<KROEdge*>(first)->GetVertices(&v, nullptr);
  if (!v) return 0;
  if (!shell && body) shell = KROTopTools::GetShell(body, face);
  KROSurParam uv;
  KROMathDirection n;
  if (!GetGeometryOn(face, first, v, uv) || !face->EvalNormal(uv, n)) return 0;
  KROMathVector normal(n);
  int16_t inShell = 1;
  // With normal (0,0,1), orientation 1 and inShell -1, direction (0,0,1) gives x = -1 and the
  // result -1.
  if (shell && shell->Owns(face, &inShell) && inShell == -1) normal = -normal;
  const double x = orientation * (normal * KROMathVector(dx, dy, dz));
  return x > 0.0 ? 1 : x < 0.0 ? -1 : 0;
}
