#ifndef KROShellOperator_h
#define KROShellOperator_h
// The shell operator: a solid hollowed into a shell between an internal
// and an external offset of its faces (the input's faces at offset 0 on a
// side whose offset is 0), open where opening faces are given, with
// groups of faces taking offsets of their own. The result is a new body of
// the input's factory: the body of the external offsets minus the body of
// the internal ones (the offset bodies go once it is made). The input
// keeps its cells; the values live on it as attributes of the runs until
// the difference is made (or the operator goes).
//
// Bad input: an internal offset not below the external one, at
// construction or by the setters, KROTopOpIntError 13 "TopOpIntShell";
// openings whose faces, with those continuing them smoothly, cover the
// body, KROTopOpInError 49 "TopOpInShellEmptyResultDueToOpenings". A
// failed run (the thickness runs' errors, 13 when the difference gives no
// body) leaves no result and the factory with its former objects.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROBody;
class KROFace;
KRO_DECLARE_LISTPTR(KROFace);
class KROOpThick;
class KROPLXJournalInfo;
class KROPLXJournalList;

class KRO_BREPOPS_EXPORT KROShellOperator {
 public:
  // journal may be null.
  KROShellOperator(KROBody* body, double internalOffset, double externalOffset, KROPLXJournalList* journal = nullptr);
  ~KROShellOperator();
  KROShellOperator(const KROShellOperator&) = delete;
  KROShellOperator& operator=(const KROShellOperator&) = delete;

  // New default offsets; a value that leaves the internal offset not below
  // the external one is refused (13), the offsets unchanged.
  void SetInternalDefaultOffset(double value);
  void SetExternalDefaultOffset(double value);
  // Faces the shell is open at (with the faces continuing them smoothly).
  void AppendOpening(const KROListPtrKROFace& faces);
  // Faces (with those continuing them smoothly) taking their own offsets.
  void AppendSpecialOffset(const KROListPtrKROFace& faces, double internalOffset, double externalOffset);

  // Runs once. When neither offset is above KROEpsg in absolute value (nor
  // any group's), nothing is computed and the result stays null.
  void Run();
  KROBody* GetResult() const { return _result; }
  KROPLXJournalList* GetJournal() const { return _journal; }
  KROBody* GetInitialBody() const { return _body; }

 private:
  struct Group {
    std::vector<KROFace*> faces;
    double internal, external;
  };
  KROBody* _body;
  KROBody* _result = nullptr;
  KROPLXJournalList* _journal;
  std::unique_ptr<KROOpThick> _drivers[2];
  double _internal, _external;
  std::vector<KROFace*> _openings;
  std::vector<Group> _groups;
  KROListPtrKROFace _openingFaces;
  std::unique_ptr<KROPLXJournalInfo> _infos[2];
  int32_t _reportKey = 0;

  // The offsets of run 0 (internal) or 1 (external) on the faces of the
  // driver's context.
  void PutThickOffsetAttributeOnFaces(int run);
};

#endif
