// The drafts queued on a body, run in order.
#include "KROMultiDraft.h"

#include <algorithm>

#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROScopeExit.h"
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
  std::unique_ptr<KRODraft> draft(new KRODraft(_resultBody, _initialBody, faces, type, _journal));
  draft->AddDirection(pull, angle, neutral ? neutral->body : nullptr, neutral ? neutral->faces : nullptr);
  if (parting) {
    const int side = parting->side == 1 ? 1 : parting->side == -1 ? -1 : 0;
    if (neutral && AreEqual(neutral->body, neutral->faces, parting->body, parting->faces))
      draft->SetPartingElement(neutral->body, nullptr, *neutral->faces, side, 1, parting->partingUntil);
    else
      draft->SetPartingElement(parting->body, nullptr, *parting->faces, side, parting->facesOrigin,
                               parting->partingUntil);
  }
  _queue.push_back(std::move(draft));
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
  std::unique_ptr<KRODraft> draft(new KRODraft(_resultBody, _initialBody, faces, types[0], _journal));
  draft->AddDirection(pulls[0], angles[0], neutral[0]->body, neutral[0]->faces);
  draft->AddDirection(pulls[1], angles[1], neutral[0]->body, neutral[0]->faces);
  draft->SetPartingElement(neutral[0]->body, nullptr, *neutral[0]->faces, parting->side, 1, parting->partingUntil);
  _queue.push_back(std::move(draft));
}

void KROMultiDraft::Run(unsigned char complete) {
  std::vector<std::unique_ptr<KRODraft>> queue;
  queue.swap(_queue);
  KROFactoryTransaction made(_resultBody->GetFactory());
  {
    KROScopeExit undo(KROOnError, [&] {
      _lumps.clear();
      queue.clear();
      made.RollBack();
    });
    const size_t n = queue.size();
    for (size_t j = 0; j < n; ++j) {
      KROPLXOutput& out = KROPLXOutput::_std_out;
      if (Tracing()) out << "\nMULTI DRAFT STEP " << static_cast<int>(j + 1) << "\n\n";
      KRODraft& draft = *queue[j];
      if (draft.CanRun()) {
        draft.Run(0);
        AppendDraftLump(draft.GetDraftLump());
        std::unique_ptr<KROCellHashTable> faces(_resultBody->GetAllCells(2));
        for (size_t k = j + 1; k < n; ++k) queue[k]->Update(_resultBody, _journal, *faces);
      } else if (Tracing()) {
        out << "Cette etape ne peut pas etre jouee (Draft deja passe)\n";
      }
      queue[j].reset();
    }
    _resultBody->Completed(complete, "KROMultiDraft");
  }
  made.Commit();
}
