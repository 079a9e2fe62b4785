// The drafts queued on a body, run in order.
#include "KROMultiDraft.h"

#include <algorithm>

#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KRODomain.h"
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
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROEdge.h"
#include "KROSurface.h"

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

// The shell of the body that holds the face, null when none does.
KRODomain* ShellOf(KROBody* body, KROFace* face) {
  for (int32_t d = 1; body && face && d <= body->GetNbDomains(); ++d) {
    KRODomain* lump = body->GetDomain(d);
    for (int32_t c = 1; lump && c <= lump->GetNbCellUses(); ++c) {
      KROCell* volume = lump->GetCell(c);
      for (int32_t k = 1; volume && volume->GetDimension() == 3 && k <= volume->GetNbDomains(); ++k)
        if (KRODomain* shell = volume->GetDomain(k); shell && shell->Owns(face)) return shell;
    }
  }
  return nullptr;
}

// Whether the faces all lie in one shell of the body.
bool InOneShell(KROBody* body, const std::vector<KROFace*>& faces) {
  KRODomain* first = faces.empty() ? nullptr : ShellOf(body, faces.front());
  if (!first) return false;
  for (KROFace* face : faces)
    if (ShellOf(body, face) != first) return false;
  return true;
}

// Whether two of the faces meet across a sharp edge where they are not
// both planes: their drafted faces cross there (the D-shaped prism's flat
// and round sides), which the draft relimits and sews in more steps than
// it can check beforehand.
bool MeetAtACurvedCorner(KROBody* body, const std::vector<KROFace*>& faces) {
  std::vector<KROListPtrKROCell> edges(faces.size());
  for (size_t i = 0; i < faces.size(); ++i)
    if (faces[i]) KROTopTools::GetAllEdges(faces[i], edges[i]);
  auto planar = [](KROFace* face) { return face->GetSurface() && face->GetSurface()->IsATypeOf(KROTypePlane); };
  for (size_t i = 0; i < faces.size(); ++i)
    for (size_t j = i + 1; j < faces.size(); ++j) {
      if (!faces[i] || !faces[j] || faces[i] == faces[j] || (planar(faces[i]) && planar(faces[j]))) continue;
      for (int32_t e = 1; e <= edges[i].Size(); ++e)
        if (edges[j].Locate(edges[i][e]) != 0 && !IsSmoothEdge(static_cast<KROEdge*>(edges[i][e]), faces[i], body))
          return true;
    }
  return false;
}

// The faces to draft in chains, each the faces joined to one another
// through the edges they share, in the order of their first face given
// (each chain keeps the order its faces were given in).
std::vector<std::vector<KROFace*>> ChainsOfFaces(const std::vector<KROFace*>& faces) {
  const size_t n = faces.size();
  std::vector<size_t> root(n);
  for (size_t i = 0; i < n; ++i) root[i] = i;
  auto find = [&](size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  std::vector<KROListPtrKROCell> edges(n);
  for (size_t i = 0; i < n; ++i)
    if (faces[i]) KROTopTools::GetAllEdges(faces[i], edges[i]);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      bool shared = faces[i] == faces[j];
      for (int32_t e = 1; e <= edges[i].Size() && !shared; ++e) shared = edges[j].Locate(edges[i][e]) != 0;
      if (shared) root[find(j)] = find(i);
    }
  std::vector<std::vector<KROFace*>> chains;
  std::vector<size_t> rootOfChain;
  for (size_t i = 0; i < n; ++i) {
    const size_t r = find(i);
    const auto at = std::find(rootOfChain.begin(), rootOfChain.end(), r);
    if (at == rootOfChain.end()) {
      rootOfChain.push_back(r);
      chains.push_back({faces[i]});
    } else {
      chains[static_cast<size_t>(at - rootOfChain.begin())].push_back(faces[i]);
    }
  }
  return chains;
}

[[noreturn]] void RaiseDraftInitialization() {
  (new KROTopOpIntError(39, "TopOpIntDraftInitialization", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

}  // namespace

KROMultiDraft::KROMultiDraft(KROBody* initialBody, KROBody* resultBody, KROPLXJournalList* journal)
    : _initialBody(initialBody), _resultBody(resultBody), _journal(journal) {}

KROMultiDraft::~KROMultiDraft() {
  // The drafts hold lists of the journal they report into.
  _queue.clear();
}

int32_t KROMultiDraft::GetNbQueued() const {
  return static_cast<int32_t>(std::count(_joined.begin(), _joined.end(), false));
}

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
  auto builderOf = [=](const std::vector<KROFace*>& chosen) -> Builder {
    return [=](const Images& to, KROPLXJournalList* journal) {
      std::vector<KROFace*> drafted, neutrals, partings;
      for (KROFace* face : chosen) drafted.push_back(to.face(face));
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
  };
  const Images same{[](KROBody* b) { return b; }, [](KROFace* f) { return f; }};
  // A neutral draft whose faces fall into chains apart from one another
  // (B's opposite sides) drafts each chain in turn about the same neutral
  // element, each relimited and sewn as a draft of its own: the chains
  // after the first are queued joined to it, remapped onto what the
  // chains before them left, and the whole is tried on copies first.
  // Faces of several shells stay one draft, which refuses them.
  const std::vector<std::vector<KROFace*>> chains =
      type == KRODraft::Neutral && (!hasParting || onNeutral) && InOneShell(_initialBody, faces)
          ? ChainsOfFaces(faces)
          : std::vector<std::vector<KROFace*>>{faces};
  if (chains.size() == 1) {
    // Such a draft is tried on copies first: it could fail once its sewing
    // has begun to change the body.
    if (MeetAtACurvedCorner(_initialBody, faces)) _tryFirst = true;
    // So is a neutral draft that widens: its neighbours grow onto their
    // planes (a face drafted alone closes its relimitation across their
    // complements), which only the sewing tells for sure.
    if (type == KRODraft::Neutral && angle < 0.0) _tryFirst = true;
    // So is a draft that stops at a parting element of its own: it cuts
    // the body along the element before it is drafted.
    if (hasParting && !onNeutral && given.partingUntil) _tryFirst = true;
    Builder build = builderOf(faces);
    _queue.push_back(build(same, _journal));
    _builders.push_back(std::move(build));
    _joined.push_back(false);
    return;
  }
  // Joined chains are remapped through a journal: the caller's, else one
  // of the queue's own (only a draft alone is queued without journal).
  if (!_journal && !_ownJournal) _ownJournal.reset(new KROPLXJournalList());
  KROPLXJournalList* journal = Journal();
  for (size_t c = 0; c < chains.size(); ++c) {
    Builder part = builderOf(chains[c]);
    _queue.push_back(part(same, journal));
    _builders.push_back(std::move(part));
    _joined.push_back(c > 0);
  }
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
  _joined.push_back(false);
}

void KROMultiDraft::RunQueue(std::vector<std::unique_ptr<KRODraft>>& queue, const std::vector<bool>& joined,
                             KROBody* result, KROPLXJournalList* journal, bool trace, bool& sewn, bool keepLumps) {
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
    } else if (j < joined.size() && joined[j]) {
      // A chain of a draft that the chains before it left without its
      // faces or its neutral element: the draft's ribbons cannot be made.
      RaiseDraftInitialization();
    } else if (trace) {
      out << "Cette etape ne peut pas etre jouee (Draft deja passe)\n";
    }
    queue[j].reset();
  }
}

void KROMultiDraft::Trial(const std::vector<Builder>& builders, const std::vector<bool>& joined, bool reports,
                          unsigned char complete) {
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
  std::unique_ptr<KROPLXJournalList> journal(reports ? new KROPLXJournalList() : nullptr);
  std::vector<std::unique_ptr<KRODraft>> queue;
  for (const Builder& build : builders) queue.push_back(build(images, journal.get()));
  KROBody* result = images.body(_resultBody);
  bool sewn = false;
  RunQueue(queue, joined, result, journal.get(), false, sewn, false);
  result->Completed(complete, "KROMultiDraft");
  queue.clear();
  journal.reset();
  copies.clear();
}

void KROMultiDraft::Run(unsigned char complete) {
  // The queue's own journal goes with the run, after the drafts.
  std::unique_ptr<KROPLXJournalList> own(std::move(_ownJournal));
  std::vector<std::unique_ptr<KRODraft>> queue;
  queue.swap(_queue);
  std::vector<Builder> builders;
  builders.swap(_builders);
  std::vector<bool> joined;
  joined.swap(_joined);
  const bool tryFirst = _tryFirst;
  _tryFirst = false;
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
    if (queue.size() > 1 || tryFirst) Trial(builders, joined, _journal || own, complete);
    RunQueue(queue, joined, _resultBody, _journal ? _journal : own.get(), Tracing(), sewn, true);
    _resultBody->Completed(complete, "KROMultiDraft");
  }
  made.Commit();
}
