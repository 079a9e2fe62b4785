/*
 * Rejects input faces that lack the geometry or topology for assembling, and lists the faces of a
 * body's shells with their orientations.
 */
#include "KROHybSkinInputs.h"

#include <algorithm>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROHybErrors.h"
#include "KROVertex.h"

void KROHybSkinInputs::CheckFaces(const std::vector<Input>& inputs) {
  for (const KROHybSkinInputs::Input& in : inputs) {
    if (!in.face) continue;
    if (!in.face->GetSurface()) KRO_HYB_RAISE_INPUT(0x20001);
    int loops = 0;
    for (int32_t d = 1; d <= in.face->GetNbDomains(); ++d) {
      KRODomain* loop = in.face->GetDomain(d);
      if (!loop || loop->GetLowDimension() != 1) continue;
      ++loops;
      for (int32_t i = 1; i <= loop->GetNbCellUses(); ++i) {
        KROEdge* e = static_cast<KROEdge*>(loop->GetCell(i));
        KROVertex *a = nullptr, *b = nullptr;
        // Both ends stay null for a missing edge, so the edge and curve test has to come before
        // the vertex test to raise its own code.
        if (e) e->GetVertices(&a, &b);
        if (!e || !e->GetCurve()) KRO_HYB_RAISE_INPUT(0x20001);
        if (!a || !b) KRO_HYB_RAISE_INPUT(0x20002);
      }
    }
    if (loops == 0) KRO_HYB_RAISE_INPUT(0x20002);
  }
}

// With once set, a face met again is skipped even under another orientation, and the first
// orientation stays. Faces already in the list count too; a null body adds nothing.
void KROHybSkinInputs::CollectShellFaces(KROBody* body, std::vector<Input>& faces, bool once) {
  for (int32_t d = 1; body && d <= body->GetNbDomains(); ++d) {
    KRODomain* shell = body->GetDomain(d);
    if (!shell || shell->GetLowDimension() != 2) continue;
    for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
      int16_t o = 1;
      KROFace* f = static_cast<KROFace*>(shell->GetCell(i, &o));
      if (!f) continue;
      const bool seen = once && std::any_of(faces.begin(), faces.end(), [&](const Input& in) { return in.face == f; });
      if (!seen) faces.push_back({f, o});
    }
  }
}
