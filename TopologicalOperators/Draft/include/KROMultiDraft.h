#ifndef KROMultiDraft_h
#define KROMultiDraft_h
// The public entry of the drafts: drafts queued on a body and run in
// order, each later draft remapped onto the faces the earlier ones left,
// and the lumps they drafted.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KRODraft.h"
#include "KROMathVector.h"

class KROBody;
class KROFace;
class KROLump;
class KROPLXJournalList;

class KRO_BREPOPS_EXPORT KROMultiDraft {
 public:
  // The parting element of a queued draft (read only while it is queued).
  struct KROPartingData {
    KROBody* body = nullptr;
    const std::vector<KROFace*>* faces = nullptr;
    // 1 faces made for this draft, 2 faces of an existing body.
    int32_t facesOrigin = 1;
    // 1 or -1 given, any other value computed (a mono draft only).
    int16_t side = 2;
    // The draft stops at the element (a neutral mono draft, the element's
    // faces on one plane): drafted below it, kept above it, a ledge on it.
    bool partingUntil = false;
  };
  // The neutral element of a direction.
  struct KRONeutralData {
    KROBody* body = nullptr;
    const std::vector<KROFace*>* faces = nullptr;
  };

  // The journal is needed to queue several drafts.
  KROMultiDraft(KROBody* initialBody, KROBody* resultBody, KROPLXJournalList* journal);
  ~KROMultiDraft();
  KROMultiDraft(const KROMultiDraft&) = delete;
  KROMultiDraft& operator=(const KROMultiDraft&) = delete;

  // A draft about one direction. Neutral or parting data without faces,
  // or a second draft without journal, raise
  // TopologicalOperatorsInternalError 0x20002, nothing queued; a
  // parting element on the neutral element (same body, same faces in the
  // same order) is that element; one of its own where the draft stops
  // needs the journal (0x20002). A neutral
  // draft (no parting element other
  // than its neutral element) whose faces fall into chains that share no
  // edge is queued as one draft per chain, the later ones joined to the
  // first: each chain is drafted in turn about the neutral element, and a
  // joined chain that can no longer run raises
  // "TopOpIntDraftInitialization" (39).
  void AppendMonoDraft(const std::vector<KROFace*>& faces, const KROMathVector& pull, double angle,
                       KRODraft::KRODraftType type, const KROPartingData* parting, const KRONeutralData* neutral);
  // A draft on both sides of a parting element that is both directions'
  // neutral element, the side given: anything else (no parting data or
  // neutral elements, faces missing, types that differ, a neutral element
  // that is not the parting element, a side other than 1 or -1) raises
  // TopologicalOperatorsInternalError 0x20002, nothing queued.
  void AppendBiDraft(const std::vector<KROFace*>& faces, const KROMathVector pulls[2], const double angles[2],
                     const KRODraft::KRODraftType types[2], const KROPartingData* parting,
                     const KRONeutralData* const neutral[2]);
  // The drafts queued (a draft whose faces fall into chains apart counts
  // once).
  int32_t GetNbQueued() const;
  // Runs the queued drafts in order; a draft whose faces an earlier one
  // drafted (or left ambiguous) is skipped. The queue is empty afterwards.
  // A failure raises the draft's error and leaves the bodies, the journal
  // and the factory as they were. The drafts sew into the result body in
  // place (what they replace is removed, which no roll-back brings back),
  // so every queue, a single draft too, is first tried whole on copies of
  // its bodies, which then go; only a queue that holds there runs on the
  // bodies. The
  // result body is completed (the flag freezes it) once every draft ran.
  void Run(unsigned char complete);
  // The lumps the drafts made, each once (the driver's own list).
  const std::vector<KROLump*>& GetDraftLumps() const { return _lumps; }

 private:
  void AppendDraftLump(KROLump* lump);
  // The bodies and faces a queued draft is built on, as given (the queue)
  // or as copied (the trial).
  struct Images {
    std::function<KROBody*(KROBody*)> body;
    std::function<KROFace*(KROFace*)> face;
  };
  using Builder = std::function<std::unique_ptr<KRODraft>(const Images&, KROPLXJournalList*)>;
  // Runs the drafts in order on `result`, reporting into `journal`; their
  // lumps go to `lumps` when given. `sewn` tells whether one was sewn.
  // A draft joined to the one before it (a later chain of its faces) that
  // can no longer run raises the draft's initialization error.
  void RunQueue(std::vector<std::unique_ptr<KRODraft>>& queue, const std::vector<bool>& joined, KROBody* result,
                KROPLXJournalList* journal, bool trace, bool& sewn, bool keepLumps);
  // The queue run whole on copies of its bodies, all of which then goes;
  // raises the error of the draft that fails there.
  void Trial(const std::vector<Builder>& builders, const std::vector<bool>& joined, bool reports,
             unsigned char complete);
  // The journal the queue reports into: the caller's, else its own.
  KROPLXJournalList* Journal() const { return _journal ? _journal : _ownJournal.get(); }

  std::vector<std::unique_ptr<KRODraft>> _queue;
  // How each queued draft was built, in queue order.
  std::vector<Builder> _builders;
  // Whether each queued draft is a later chain of the faces of the draft
  // before it, in queue order.
  std::vector<bool> _joined;
  KROBody* _initialBody;
  KROBody* _resultBody;
  KROPLXJournalList* _journal;
  // The journal a draft queued in chains without the caller's reports into.
  std::unique_ptr<KROPLXJournalList> _ownJournal;
  std::vector<KROLump*> _lumps;
};

#endif
