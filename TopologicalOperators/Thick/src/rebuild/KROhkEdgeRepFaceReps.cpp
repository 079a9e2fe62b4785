// What an edge rep reads of the face reps beside it: the face reps
// themselves with their sides, its walk as a cell over them, and whether
// the face reps on its two sides may be joined.
#include <algorithm>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkGEdge.h"
#include "KROhkVertexRep.h"

namespace {
// Collects the face reps around an edge rep and answers questions from them. GetFaceReps builds
// the list from the p-curve reps, or from the input faces when there is no p-curve rep;
// NextIncidentCell and GetNbIncidentCells rest on that same list. CanMergeFaces looks at the
// ancestors of the end vertex reps and at the input faces instead.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkEdgeRep";

// The face reps of a walk as a cell, made on its first call.
class FaceRepWalk : public KROhkCellRepIter::Walk {
 public:
  // Entry i of both vectors describes one face rep. The lists are filled on the first call, so
  // changes made to the edge rep during the walk do not show.
  std::vector<KROhkFaceRep*> faceReps;
  std::vector<int16_t> sides;
};

// The input faces around an edge, with the edge's orientation in each.
std::vector<std::pair<KROFace*, int16_t>> InputFacesOf(KROEdge* edge, KROBody* body) {
  std::vector<std::pair<KROFace*, int16_t>> faces;
  if (!edge) return faces;
  std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(body));
  int16_t o = 0;
  for (KROCell* c = it ? it->Next(&o) : nullptr; c; c = it->Next(&o))
    if (c->GetDimension() == 2) faces.emplace_back(static_cast<KROFace*>(c), o);
  return faces;
}
}  // namespace

int32_t KROhkEdgeRep::GetFaceReps(bool (*filter)(KROhkAlgoElt*, void*), void* data,
                                  std::vector<KROhkFaceRep*>* faceReps, std::vector<int16_t>* sides,
                                  int16_t mode) const {
  std::vector<KROhkFaceRep*> reps;
  std::vector<int16_t> repSides;
  auto take = [&](KROhkFaceRep* f, int16_t side) {
    if (!f || (filter && !filter(f, data))) return;
    // A reversed face rep swaps 1 and -1; other values pass unchanged.
    if (f->GetOrientation() < 0 && (side == 1 || side == -1)) side = static_cast<int16_t>(-side);
    // Mode 0 lists a face rep once. Met again on another side, as along a seam, its side becomes 0
    // and stays so: 1 then -1 gives 0. In other modes the repeats are kept.
    if (mode == 0) {
      const auto it = std::find(reps.begin(), reps.end(), f);
      if (it != reps.end()) {
        int16_t& known = repSides[static_cast<size_t>(it - reps.begin())];
        if (known != side) known = 0;
        return;
      }
    }
    reps.push_back(f);
    repSides.push_back(side);
  };
  if (!GetFirstPCRep()) {
    KROEdge* edge = GetCurEdge();
    if (!edge) KROhkFail(12312, kUnit);
    for (const auto& [face, o] : InputFacesOf(edge, GetContext()->GetInitialBody()))
      take(KROhkFaceRep::Find(GetContext(), face), o);
  } else {
    for (KROhkPCurveRep* p = GetFirstPCRep(); p; p = p->GetNextInERep())
      for (int16_t side : {int16_t{1}, int16_t{-1}}) take(p->GetFRepOnSurf(side), side);
  }
  if (faceReps) *faceReps = reps;
  if (sides) *sides = repSides;
  return static_cast<int32_t>(reps.size());
}

int32_t KROhkEdgeRep::GetNbIncidentCells() const { return GetFaceReps(nullptr, nullptr, nullptr, nullptr, 0); }

KROhkCellRep* KROhkEdgeRep::NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  // Noted before BeginWalk receives the iterator, since a null one is the sign of a first call.
  const bool first = iter == nullptr;
  KROhkCellRepIter* it = BeginWalk(iter, KROhkCellRepIter::Incident);
  if (first) {
    auto* walk = new FaceRepWalk;
    it->SetWalk(walk);
    GetFaceReps(nullptr, nullptr, &walk->faceReps, &walk->sides, 0);
    it->SetIndex(0);
  }
  auto* walk = static_cast<FaceRepWalk*>(it->GetWalk());
  const size_t i = static_cast<size_t>(it->GetIndex());
  Put(flag, 0);
  if (!walk || i >= walk->faceReps.size()) {
    Put(orientation, 2);
    return EndWalk(iter);
  }
  it->SetIndex(it->GetIndex() + 1);
  Put(orientation, walk->sides[i]);
  return walk->faceReps[i];
}

int16_t KROhkEdgeRep::CanMergeFaces() const {
  KROEdge* input = GetInitEdge();
  if (!input) return 1;
  // Ends of one ancestor.
  KROhkVertexRep* a = GetEndVRep(0);
  KROhkVertexRep* b = GetEndVRep(1);
  if (a && b) {
    const std::vector<KROhkVertexRep*> fromA = a->GetAncestors(), fromB = b->GetAncestors();
    // Exactly one shared ancestor allows the merge at once. With none, or with several, the input
    // faces decide.
    int common = 0;
    for (KROhkVertexRep* v : fromA) common += std::count(fromB.begin(), fromB.end(), v) ? 1 : 0;
    if (common == 1) return 1;
  }
  const auto faces = InputFacesOf(input, GetContext()->GetInitialBody());
  if (faces.empty()) return 1;
  const KROSurface* first = faces.front().first->GetSurface();
  // Surfaces are compared by address. Two input faces on one surface give 0, as the input edge
  // already separated them there; a single face on another surface gives 1.
  for (const auto& f : faces)
    if (f.first->GetSurface() != first) return 1;
  return 0;
}
