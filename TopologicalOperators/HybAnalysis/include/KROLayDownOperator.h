#ifndef KROLayDownOperator_h
#define KROLayDownOperator_h
// Lays the points and wires of a body down onto the wires and shells of a
// support: what already lies on the support is the result as it is, the
// rest is put onto it by the hybrid lay-on. The diagnostic tells whether
// the laid-down body kept the input's topology.
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROPLXJournal.h"

class KROBody;
class KROGeoFactory;
class KROHybOperator;
class KROPLXJournalList;
class KROTopologicalOperator;

enum KROLayDownDiagnostic {
  KROLayDownNoResult = 0,      // before Run, or the lay-on gave nothing
  KROLayDownAlreadyLying = 1,  // the input lay on the support: it is the result
  KROLayDownMatched = 2,       // each result domain matches an input domain (kind, end vertices)
  KROLayDownUnmatched = 3      // another number of domains, or a domain matching none
};

class KRO_BREPOPS_EXPORT KROLayDownOperator {
 public:
  // Raises KROTopOpInError "TopOpInNull" (0) for a null factory, body or
  // support, the same body twice, a body without points or wires or a
  // support without wires or shells, and "GeoObInRemoved" or
  // "GeoObInForeign" for a body removed from the factory or made by none;
  // nothing is made then.
  KROLayDownOperator(KROGeoFactory* factory, KROBody* body, KROBody* support, KROPLXJournalList* journal);
  virtual ~KROLayDownOperator();
  // The operator owns its working bodies and operators: it is not copied.
  KROLayDownOperator(const KROLayDownOperator&) = delete;
  KROLayDownOperator& operator=(const KROLayDownOperator&) = delete;
  // How the laid cells are reported: creation (21, the default) or
  // modification (23); any other value raises "TopOpInNull" and keeps the
  // former type.
  void SetJournalType(KROPLXJournal::Type type);
  virtual void Run();
  // The result (the input body itself when it already lay on the support,
  // else a new body, frozen and completed when handed over), or null. The
  // result is the caller's from then on.
  KROBody* GetResult();
  KROLayDownDiagnostic GetDiagnostic() const { return _diagnostic; }

 private:
  KROLayDownDiagnostic Diagnose() const;

  KROGeoFactory* _factory;
  std::unique_ptr<KROTopologicalOperator> _topo;
  std::unique_ptr<KROHybOperator> _hybrid;
  KROBody* _body;
  KROBody* _support;
  KROBody* _laid = nullptr;
  KROBody* _supportDomains = nullptr;
  KROBody* _result = nullptr;
  KROLayDownDiagnostic _diagnostic = KROLayDownNoResult;
  bool _taken = false;
  KROPLXJournalList* _journal;
  KROPLXJournal::Type _journalType = KROPLXJournal::Creation;
};

#endif
