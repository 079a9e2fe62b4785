#ifndef KROOpThick_h
#define KROOpThick_h
// The driver of a thickness run on one body: it owns the run context,
// gives every face the offset 0 before the caller's requests, runs one
// domain driver per domain (each lump of a solid, each skin of a skin
// body) and unites their results into one body.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROBody;
class KROFace;
KRO_DECLARE_LISTPTR(KROFace);
class KROPLXJournalInfo;
class KROPLXJournalList;
class KROhkContext;
class KROhkBorderMapping;
class KROhkDbgPilot;

class KRO_BREPOPS_EXPORT KROOpThick {
 public:
  // Builds the run context on the body (which refuses wire and point
  // bodies and mixed dimensions with their input errors), puts the offset
  // 0 on every face and the initial edge reps on every edge of the body's
  // shells and skins. No body, or a body without faces: KROTopOpIntError
  // 13 "TopOpIntShell". debugPilot: the run's options and debug levels
  // (the process-wide pilot when null).
  explicit KROOpThick(KROBody* body, KROhkDbgPilot* debugPilot = nullptr);
  ~KROOpThick();
  KROOpThick(const KROOpThick&) = delete;
  KROOpThick& operator=(const KROOpThick&) = delete;

  // Runs every domain of the body in order and unites their results (the
  // union reported in the journal when there is one) into the result; the
  // per-domain results made on the way go. Does nothing once a result
  // exists. An error of a domain removes what the run made and deletes
  // the context (a later Run is the internal error 13), then is raised
  // again: the input keeps none of the run's attributes.
  void Run();
  KROBody* GetResult() const { return _result; }
  // The border mapping of a skin body's result (its domains' in order),
  // null for a solid or before a run.
  const KROhkBorderMapping* GetBorderMapping() const { return _borderMapping.get(); }
  // The run context, null after a failed Run.
  KROhkContext* GetContext() const { return _context.get(); }

  // The journal the run reports into (not owned; null: none).
  KROPLXJournalList* GetJournal() const { return _journal; }
  void SetJournal(KROPLXJournalList* journal) { _journal = journal; }
  // The journal type of the offset faces (23 by default, 21 in the shell
  // operator's runs) with the information copied into their reports (not
  // owned; may be null).
  void SetJournalTypeForFaceOffset(int16_t type, const KROPLXJournalInfo* info) {
    _offsetType = type;
    _offsetInfo = info;
  }
  int16_t GetJournalTypeForFaceOffset(const KROPLXJournalInfo*& info) const {
    info = _offsetInfo;
    return _offsetType;
  }
  // The key with which the reported initial faces are marked (0: none).
  void SetReportedFaceKey(int32_t key) { _reportedFaceKey = key; }
  int32_t GetReportedFaceKey() const { return _reportedFaceKey; }

  // The shell operator's run: its number (1 internal, 2 external; 0
  // outside shell runs) and its list of opening faces (not owned).
  void SetShellRun(int32_t number, const KROListPtrKROFace* openings) {
    _shellRun = number;
    _openings = openings;
  }
  int32_t GetShellRun() const { return _shellRun; }
  // The 1-based position of the face among the opening faces, 0 when it
  // is not one (or outside shell runs).
  int32_t LocateFace(KROFace* face) const;

  // Reports the faces of the first driver's body that no driver's run
  // touched and that carry nothing under reportedFaceKey: kept (27) when
  // the result of the first driver holds the face (the result took it
  // over), else deleted (26). Nothing without journal.
  static void ReportUntouchedFaces(KROOpThick* const* drivers, int count, int32_t reportedFaceKey,
                                   KROPLXJournalList* journal);

 private:
  KROBody* _body = nullptr;
  std::unique_ptr<KROhkContext> _context;
  KROBody* _result = nullptr;
  std::unique_ptr<KROhkBorderMapping> _borderMapping;
  KROPLXJournalList* _journal = nullptr;
  int16_t _offsetType = 23;
  const KROPLXJournalInfo* _offsetInfo = nullptr;
  int32_t _reportedFaceKey = 0;
  int32_t _shellRun = 0;
  const KROListPtrKROFace* _openings = nullptr;
};

#endif
