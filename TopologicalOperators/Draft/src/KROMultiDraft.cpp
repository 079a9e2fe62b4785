// The drafts queued on a body, run in order.
#include "KROMultiDraft.h"

#include <algorithm>

#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KROFace.h"
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROScopeExit.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopOpErrors.h"
#include "KROTopRibObject.h"

namespace {

[[noreturn]] void RaiseInternal() {
  (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

// The same body and the same faces in the same order.
bool AreEqual(KROBody* b1, const std::vector<KROFace*>* f1, KROBody* b2, const std::vector<KROFace*>* f2) {
  return b1 == b2 && f1 && f2 && *f1 == *f2;
}

bool Tracing() { return KROTopRibObject::GetTraceOption() > 0; }

}  // namespace

KROMultiDraft::KROMultiDraft(KROBody* initialBody, KROBody* resultBody, KROPLXJournalList* journal)
    : _initialBody(initialBody), _resultBody(resultBody), _journal(journal) {}

KROMultiDraft::~KROMultiDraft() = default;

void KROMultiDraft::AppendDraftLump(KROLump* lump) {
  // A draft whose sewing bounds no single volume has no lump.
  if (lump && std::find(_lumps.begin(), _lumps.end(), lump) == _lumps.end()) _lumps.push_back(lump);
}

void KROMultiDraft::AppendMonoDraft(const std::vector<KROFace*>& faces, const KROMathVector& pull, double angle,
                                    KRODraft::KRODraftType type, const KROPartingData* parting,
                                    const KRONeutralData* neutral) {
  if ((neutral && !neutral->faces) || (parting && !parting->faces)) RaiseInternal();
  // Later drafts are remapped through the journal.
  if (!_queue.empty() && !_journal) RaiseInternal();
  const bool hasNeutral = neutral != nullptr, hasParting = parting != nullptr;
  KROBody* neutralBody = neutral ? neutral->body : nullptr;
  const std::vector<KROFace*> neutralFaces = neutral ? *neutral->faces : std::vector<KROFace*>();
  const bool onNeutral = neutral && parting && AreEqual(neutral->body, neutral->faces, parting->body, parting->faces);
  const KROPartingData given = parting ? *parting : KROPartingData();
  const std::vector<KROFace*> partingFaces = parting ? *parting->faces : std::vector<KROFace*>();
  KROBody* initial = _initialBody;
  KROBody* result = _resultBody;
  Builder build = [=](const Images& to, KROPLXJournalList* journal) {
    std::vector<KROFace*> drafted, neutrals, partings;
    for (KROFace* face : faces) drafted.push_back(to.face(face));
    for (KROFace* face : neutralFaces) neutrals.push_back(to.face(face));
    for (KROFace* face : partingFaces) partings.push_back(to.face(face));
    std::unique_ptr<KRODraft> draft(new KRODraft(to.body(result), to.body(initial), drafted, type, journal));
    draft->AddDirection(pull, angle, hasNeutral ? to.body(neutralBody) : nullptr, hasNeutral ? &neutrals : nullptr);
    if (hasParting) {
      const int side = given.side == 1 ? 1 : given.side == -1 ? -1 : 0;
      if (onNeutral)
        draft->SetPartingElement(to.body(neutralBody), nullptr, neutrals, side, 1, given.partingUntil);
      else
        draft->SetPartingElement(to.body(given.body), nullptr, partings, side, given.facesOrigin, given.partingUntil);
    }
    return draft;
  };
  const Images same{[](KROBody* b) { return b; }, [](KROFace* f) { return f; }};
  _queue.push_back(build(same, _journal));
  _builders.push_back(std::move(build));
}

void KROMultiDraft::AppendBiDraft(const std::vector<KROFace*>& faces, const KROMathVector pulls[2],
                                  const double angles[2], const KRODraft::KRODraftType types[2],
                                  const KROPartingData* parting, const KRONeutralData* const neutral[2]) {
  // Mismatched data is refused, never dropped silently.
  if (!parting || !neutral || !neutral[0] || !neutral[1] || types[0] != types[1]) RaiseInternal();
  if (!neutral[0]->faces || !neutral[1]->faces || !parting->faces) RaiseInternal();
  for (int k : {0, 1})
    if (!AreEqual(neutral[k]->body, neutral[k]->faces, parting->body, parting->faces)) RaiseInternal();
  if (parting->side != 1 && parting->side != -1) RaiseInternal();
  if (!_queue.empty() && !_journal) RaiseInternal();
  KROBody* neutralBody = neutral[0]->body;
  const std::vector<KROFace*> neutralFaces = *neutral[0]->faces;
  const KROMathVector pull[2] = {pulls[0], pulls[1]};
  const double angle[2] = {angles[0], angles[1]};
  const KRODraft::KRODraftType type = types[0];
  const int16_t side = parting->side;
  const bool until = parting->partingUntil;
  KROBody* initial = _initialBody;
  KROBody* result = _resultBody;
  Builder build = [=](const Images& to, KROPLXJournalList* journal) {
    std::vector<KROFace*> drafted, neutrals;
    for (KROFace* face : faces) drafted.push_back(to.face(face));
    for (KROFace* face : neutralFaces) neutrals.push_back(to.face(face));
    std::unique_ptr<KRODraft> draft(new KRODraft(to.body(result), to.body(initial), drafted, type, journal));
    draft->AddDirection(pull[0], angle[0], to.body(neutralBody), &neutrals);
    draft->AddDirection(pull[1], angle[1], to.body(neutralBody), &neutrals);
    draft->SetPartingElement(to.body(neutralBody), nullptr, neutrals, side, 1, until);
    return draft;
  };
  const Images same{[](KROBody* b) { return b; }, [](KROFace* f) { return f; }};
  _queue.push_back(build(same, _journal));
  _builders.push_back(std::move(build));
}

void KROMultiDraft::RunQueue(std::vector<std::unique_ptr<KRODraft>>& queue, KROBody* result,
                             KROPLXJournalList* journal, bool trace, bool& sewn, bool keepLumps) {
  const size_t n = queue.size();
  for (size_t j = 0; j < n; ++j) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    if (trace) out << "\nMULTI DRAFT STEP " << static_cast<int>(j + 1) << "\n\n";
    KRODraft& draft = *queue[j];
    if (draft.CanRun()) {
      draft.Run(0);
      sewn = true;
      if (keepLumps) AppendDraftLump(draft.GetDraftLump());
      std::unique_ptr<KROCellHashTable> faces(result->GetAllCells(2));
      for (size_t k = j + 1; k < n; ++k) queue[k]->Update(result, journal, *faces);
    } else if (trace) {
      out << "Cette etape ne peut pas etre jouee (Draft deja passe)\n";
    }
    queue[j].reset();
  }
}

void KROMultiDraft::Trial(const std::vector<Builder>& builders, unsigned char complete) {
  KROGeoFactory* factory = _resultBody->GetFactory();
  // Everything the trial makes goes, whatever its end.
  KROFactoryTransaction scratch(factory);
  std::vector<KROBody*> bodies;
  auto note = [&](KROBody* b) {
    if (b && std::find(bodies.begin(), bodies.end(), b) == bodies.end()) bodies.push_back(b);
  };
  note(_resultBody);
  note(_initialBody);
  std::vector<std::unique_ptr<KROSmartBodyDuplicator>> copies;
  for (KROBody* b : bodies) {
    copies.push_back(std::make_unique<KROSmartBodyDuplicator>(b, nullptr));
    copies.back()->SetFullDuplication(1);
    copies.back()->Run();
  }
  const Images images{[&](KROBody* b) -> KROBody* {
                        for (size_t i = 0; i < bodies.size(); ++i)
                          if (bodies[i] == b) return copies[i]->GetResult();
                        return b;  // another body: read, never changed
                      },
                      [&](KROFace* f) -> KROFace* {
                        for (const std::unique_ptr<KROSmartBodyDuplicator>& copy : copies)
                          if (auto* image = dynamic_cast<KROFace*>(copy->GetDuplicateCell(f))) return image;
                        return f;
                      }};
  // The journal outlives the drafts, whose own lists it holds.
  std::unique_ptr<KROPLXJournalList> journal(_journal ? new KROPLXJournalList() : nullptr);
  std::vector<std::unique_ptr<KRODraft>> queue;
  for (const Builder& build : builders) queue.push_back(build(images, journal.get()));
  KROBody* result = images.body(_resultBody);
  bool sewn = false;
  RunQueue(queue, result, journal.get(), false, sewn, false);
  result->Completed(complete, "KROMultiDraft");
  queue.clear();
  journal.reset();
  copies.clear();
}

void KROMultiDraft::Run(unsigned char complete) {
  std::vector<std::unique_ptr<KRODraft>> queue;
  queue.swap(_queue);
  std::vector<Builder> builders;
  builders.swap(_builders);
  KROFactoryTransaction made(_resultBody->GetFactory());
  // Whether a draft was sewn into the result body: it changed the body in
  // place, which a later failure cannot undo.
  bool sewn = false;
  {
    KROScopeExit undo(KROOnError, [&] {
      queue.clear();
      // The trial refused the queue before it touched the bodies. Should
      // a draft fail on the bodies all the same, what the drafts before it
      // made stays in the body they changed (removing it would leave the
      // body's shell open); without such a draft nothing stays.
      if (sewn) {
        made.Commit();
        return;
      }
      _lumps.clear();
      made.RollBack();
    });
    if (queue.size() > 1) Trial(builders, complete);
    RunQueue(queue, _resultBody, _journal, Tracing(), sewn, true);
    _resultBody->Completed(complete, "KROMultiDraft");
  }
  made.Commit();
}
