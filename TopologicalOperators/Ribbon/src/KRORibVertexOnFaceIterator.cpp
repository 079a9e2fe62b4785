// The ribbon's walk on a face loop with the parting element of drafts. On
// the parting shell it asks the element for the candidate edge and faces
// of the initial shell around the vertex and stops where the candidate
// edge is sharp between its faces, or where the next edge leaves the
// candidate's faces; off it, it asks for the edges of the extrapolated
// support at the vertex and stops where they leave the face.
#include "KRORibVertexOnFaceIterator.h"

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KRORlmClasses.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

KRORibVertexOnFaceIterator::KRORibVertexOnFaceIterator(KROBody* body, KRODomain* shell, KROCell* start, KROFace* face,
                                                       KRODomain* loop, int direction, unsigned char sharpEdge,
                                                       unsigned char otherEdge, unsigned char concave,
                                                       unsigned char convex, unsigned char smoothNext,
                                                       KROParting* parting)
    : KROVertexOnFaceIterator(body, shell, start, face, loop, direction, sharpEdge, otherEdge, concave, convex,
                              smoothNext),
      _parting(parting) {
  if (_parting) _onPartingShell = _parting->IsPartingShell(shell) ? 1 : 0;
}

KRORibVertexOnFaceIterator::~KRORibVertexOnFaceIterator() { _parting = nullptr; }

bool KRORibVertexOnFaceIterator::StopOnVertex(KROVertex* v, KROEdge* before, KROEdge* after) {
  if (KROVertexOnFaceIterator::StopOnVertex(v, before, after)) return true;
  if (!_parting || GetSmoothNextRule()) return false;
  return _onPartingShell ? StopOnPartingShell(v, before, after) : StopOffPartingShell(v, before, after);
}

namespace {

// Whether `face` is among the faces of `shell` that `edge` bounds.
bool Bounds(KROEdge* edge, KRODomain* shell, KROFace* face) {
  if (!edge || !shell || !face) return false;
  KROListPtrKROCell faces;
  KROTopTools::GetBnddFacesOnShell(edge, shell, faces);
  return faces.Locate(face) != 0;
}

}  // namespace

bool KRORibVertexOnFaceIterator::StopOnPartingShell(KROVertex* v, KROEdge* before, KROEdge* after) {
  KROEdge* candidate = nullptr;
  KROFace *f1 = nullptr, *f2 = nullptr;
  if (!_parting->GetSurroundingCandidatesOfInitialShell(before, v, 1, candidate, f1, f2)) {
    // No candidate along the previous edge: look across the next edge.
    if (!_parting->GetSurroundingCandidatesOfInitialShell(before, v, 2, candidate, f1, f2)) return false;
    if (!_parting->GetSurroundingCandidatesOfInitialShell(before, v, 4, candidate, f1, f2)) return false;
    KROVertex* far = GetOtherVertex(after, v);
    if (!_parting->GetSurroundingCandidatesOfInitialShell(after, far, 1, candidate, f1, f2)) return false;
    KRODomain* initial = _parting->GetInitialShell();
    KROListPtrKROCell faces;
    KROTopTools::GetBnddFacesOnShell(after, initial, faces);
    for (int32_t i = 1; i <= faces.Size(); ++i)
      if (faces[i] == f1 || faces[i] == f2) return true;
    return false;
  }
  KROTopSharpness s;
  KROEvalGlobalSharpness(candidate, f1, f2, s, nullptr, _parting->GetInitialShell());
  return s.convexity == 1;
}

bool KRORibVertexOnFaceIterator::StopOffPartingShell(KROVertex* v, KROEdge* before, KROEdge* after) {
  KROEdge *e1 = nullptr, *e2 = nullptr;
  KROFace *f1 = nullptr, *f2 = nullptr;
  _parting->GetDataForExtrSupport(v, before, GetFace(), nullptr, e1, e2, f1, f2);
  if (!e1 && !e2) return false;
  if (!e1 || !e2) {
    KROEdge* only = e1 ? e1 : e2;
    return only != before && only != after;
  }
  // The faces each edge bounds in the initial body, with the face its
  // parting cut gives.
  KRODomain* initial = _parting->GetInitialShell();
  auto around = [&](KROEdge* e) {
    if (Bounds(e, initial, GetFace())) return true;
    KROCell* cut = nullptr;
    _parting->IsCuttingEdge(e, cut);
    return cut == GetFace();
  };
  if (!around(e1)) return true;
  return !around(e2);
}
