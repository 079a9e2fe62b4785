// The face reps chosen for the result made into faces of the result body:
// each loop rep becomes a loop of the face, its edge reps edges (and their
// vertex reps vertices) on the way; faces marked simplifiable together
// merged back afterwards; the journal's reports of the faces made.
#include <cstdio>
#include <memory>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCellHashTable.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROLoop.h"
#include "KROPCurve.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROSimplifyOperator.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkGEdge.h"
#include "KROhkLoopRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkFaceRepInst";
// The face rep's row in the debug pilot's unit table.
const int kFaceRepRow = 28;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kFaceRepRow); }
}  // namespace

KROLoop* KROhkLoopRep::Instanciate(KROBody* resultBody, int16_t orientation) {
  KROhkContext* context = GetContext();
  if (_loop && context->IsValidObject(_loop)) return _loop;
  _loop = nullptr;
  KROFace* face = _owningFRep ? _owningFRep->GetFace() : nullptr;
  if (!face || !resultBody) KROhkFail(2841, kUnit);
  KROLoop* loop = resultBody->CreateLoop(orientation);
  if (!loop) KROhkFail(2842, kUnit);
  face->AddDomain(loop);
  _loop = loop;
  KROhkPCIter stack;
  int16_t o = 0;
  for (KROhkPCurveRep* p = NextPCRep(stack, nullptr, o); p; p = NextPCRep(stack, p, o)) {
    KROhkEdgeRep* edgeRep = p->GetOwningERep();
    if (!edgeRep) KROhkFail(2843, kUnit);
    KROEdge* edge = edgeRep->Instanciation(resultBody);
    const int product = p->GetOriVsERep() * o;
    const int16_t side = product == 1 ? int16_t{1} : product == -1 ? int16_t{-1} : int16_t{2};
    face->AddBoundingCell(edge, side, loop, p->GetPCurve());
  }
  loop->Done();
  return loop;
}

KROFace* KROhkFaceRep::Instanciation(KROBody* resultBody) {
  if (_face) return _face;
  if (!resultBody) KROhkFail(2844, kUnit);
  KROFace* face = resultBody->CreateFace();
  if (!face) KROhkFail(2845, kUnit);
  SetFace(face);
  face->SetSurface(_surface, 1);
  for (int32_t i = 0; i < GetNbLoops(); ++i) GetLoop(i)->Instanciate(resultBody, static_cast<int16_t>(i == 0 ? 1 : -1));
  if (Trace() >= 1) {
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "KROhkFaceRep::Instanciation - frep en sortie =\n";
    Dump(out, 0, 0);
  }
  return face;
}

// ---------------------------------------------------------------- simplification

void KROhkFaceRep::CollectSimplifiableFaces(KROCellHashTable& cells) {
  // Each turn removes a link, and a partner's collection may remove others
  // from this list: the search starts over each time.
  while (_face) {
    KROhkFaceRep* partner = nullptr;
    for (KROhkFaceRep* candidate : _simplifiableFaces)
      if (candidate->IsInResult() && candidate->GetFace()) {
        partner = candidate;
        break;
      }
    if (!partner) return;
    cells.Insert(_face);
    cells.Insert(partner->GetFace());
    RemoveSimplifiableFace(partner);
    partner->RemoveSimplifiableFace(this);
    partner->CollectSimplifiableFaces(cells);
  }
}

int16_t KROhkFaceRep::SimplifyFaces(KROhkContext* context, KROBody* resultBody, KROPLXJournalList* journal) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::FRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    KROhkFaceRep* rep = KROhkFaceRep::Cast(e);
    if (!rep || rep->GetTrustLevel() <= 1 || rep->GetNbSimplifiableFaces() == 0) continue;
    KROCellHashTable cells(KROCellHashTable::HashKeyFunction, KROCellHashTable::CompareFunction, 10);
    KROCellHashTable outputCells(KROCellHashTable::HashKeyFunction, KROCellHashTable::CompareFunction, 10);
    rep->CollectSimplifiableFaces(cells);
    if (cells.Size() < 2) continue;
    // One operation per group, so that faces of another group never merge
    // with these.
    KROSimplifyOperator simplify(context->GetFactory(), journal);
    simplify.SetBody(resultBody);
    KROListPtrKROCell faces;
    cells.GetList(faces);
    simplify.SimplifyCells(faces);
    simplify.Run();
    KROListPtrKROCell left;
    simplify.RegisterOutputCellsInTable(left);
    for (int32_t i = 1; i <= left.Size(); ++i) outputCells.Insert(left[i]);
    KROhkSpecialCase::SpecialCase0011(context, nullptr);
  }
  return 1;
}

void KROhkFaceRep::ReportInJournal(KROPLXJournalList* journal, int16_t offsetType, const KROPLXJournalInfo* info,
                                   int32_t markerKey) {
  if (!journal || !_face) return;
  KROhkContext* context = GetContext();
  const int32_t offsetKey = context->GetKey(KROhkContext::FaceOffsetKey);
  KROListPtrKROGeometry origins;
  double last = 0;
  for (int32_t i = 0; i < GetNbInitialFaces(); ++i) {
    KROFace* initial = GetInitialFace(i);
    if (!initial) KROhkFail(2831, kUnit);
    if (initial == _face && GetNbInitialFaces() >= 2) {
      char text[64];
      std::snprintf(text, sizeof text, "%s %d %s", "Untouched face ", static_cast<int>(_face->GetPersistentTag()),
                    " yields other face in journal");
      if (Trace() > 0) KROPLXOutput::std_out << text << "\n";
      const char* comment = text;
      KROhkSpecialCase::SpecialCase0025(context, &comment);
    }
    double offset = 0;
    if (!initial->GetAttribute(offsetKey, offset)) offset = 0;
    last = offset;
    int32_t marked = 0;
    if (markerKey && (offset == 0 || offsetType == KROPLXJournal::Modification) &&
        !initial->GetAttribute(markerKey, marked))
      initial->PutAttribute(markerKey, int32_t{1});
    origins.Append(initial);
  }
  KROListPtrKROGeometry results;
  results.Append(_face);
  // The new cells that bound the face alone (a seam, the pole or the lone
  // vertex at its end) go with it: no other face of the result reports
  // them. Cells the input holds (a face taken over) are not new.
  KROBody* input = context->GetInitialBody();
  std::unique_ptr<KROBoundaryIterator> it(_face->CreateBoundaryIterator());
  while (KROCell* c = it->Next()) {
    if (c->GetDimension() != 1 || c->GetNbBoundedCells(nullptr) > 1 || (input && input->HoldsCell(c))) continue;
    if (results.Locate(c)) continue;
    results.Append(c);
    KROVertex* ends[2] = {nullptr, nullptr};
    static_cast<KROEdge*>(c)->GetVertices(&ends[0], &ends[1]);
    for (KROVertex* v : ends)
      if (v && v->GetNbBoundedCells(nullptr) <= 1 && !(input && input->HoldsCell(v)) && !results.Locate(v))
        results.Append(v);
  }
  if (origins.Size() == 0) {
    journal->Report(KROPLXJournal::Creation, origins, results);
  } else if (last == 0) {
    journal->Report(KROPLXJournal::Modification, origins, results);
  } else {
    journal->Report(offsetType, origins, results, info ? info->Copy() : nullptr);
  }
}
