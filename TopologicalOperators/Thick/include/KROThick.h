#ifndef KROThick_h
#define KROThick_h
// The thickness operator: the faces of a solid or skin body offset by
// values given per face (a positive value along the body's outward normal,
// a negative one inward; on a skin along the skin's orientation), the
// offset faces joined where they meet, into a new body of the input's
// factory. The journal, when given, reports where the result's cells come
// from. The input body keeps its cells; the values given live on it as
// attributes of the run until the operator goes.
//
// Bad input: no body, KROTopOpIntError 13 "TopOpIntShell"; a wire or point
// body, KROTopOpInError 9 "TopOpInInvalidShellOperand"; domains of mixed
// dimensions, 7 "TopOpInInvalidDimension"; an edge of three faces or more,
// 6 "TopOpInNonManifold"; a face that is not the body's, 13. A run that
// fails (13, 22 "TopOpIntShellCurrentVersion", 15 "TopOpInOffsetValue"
// past a curvature limit, or 14 "TopOpIntNotImplemented" for skins, whose
// rebuild is not built yet) leaves no result and the factory with its
// former objects.
#include <cstdint>
#include <memory>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROEdge;
class KROFace;
KRO_DECLARE_LISTPTR(KROFace);
class KROGeoFactory;
class KROOpThick;
class KROPLXJournalInfo;
class KROPLXJournalList;

class KRO_BREPOPS_EXPORT KROThick {
 public:
  // journal may be null. Every face starts at offset 0.
  explicit KROThick(KROBody* body, KROPLXJournalList* journal = nullptr);
  ~KROThick();
  KROThick(const KROThick&) = delete;
  KROThick& operator=(const KROThick&) = delete;

  // Gives the faces (the face) the offset; with propagation on (the
  // default) the faces continuing them smoothly get it too. A face that is
  // not the body's is refused (13) before any face changes.
  void Append(const KROListPtrKROFace& faces, double offset);
  void Append(KROFace* face, double offset);
  // Every face of the body by the offset; 0 does nothing.
  void SetDefaultOffsetValue(double offset);
  void SetPropagationOn() { _propagation = 1; }
  void SetPropagationOff() { _propagation = 0; }
  // The option of directional surfaces on the offset borders of skins;
  // without run context (after a failed Run) the internal error 13.
  void SetSharpBorderMode(int16_t mode);
  // KROBodyFreezeOn (the default): the result is completed and frozen.
  void SetFreezeMode(KROBodyFreezeMode mode) { _freezeMode = mode; }
  // The journal type of offset faces (23 by default) and the information
  // their reports carry (copied; null: none).
  void SetJournalTypeForFaceOffset(int16_t type, const KROPLXJournalInfo* info);

  // Runs once; a second call does nothing.
  void Run();
  KROBody* GetResult() const { return _result; }
  KROPLXJournalList* GetJournal() const { return _journal; }
  int32_t GetNbDomains() const { return _nbDomains; }
  int16_t GetBodyDimension() const { return _dimension; }

 private:
  KROGeoFactory* _factory = nullptr;
  KROBody* _body = nullptr;
  int32_t _nbDomains = 0;
  int16_t _dimension = 0;
  int16_t _propagation = 1;
  std::unique_ptr<KROOpThick> _driver;
  KROBody* _result = nullptr;
  KROBodyFreezeMode _freezeMode = KROBodyFreezeOn;
  std::unique_ptr<KROPLXJournalInfo> _offsetInfo;
  KROPLXJournalList* _journal = nullptr;
  int32_t _reportedFaceKey = 0;

  // The value on each face, checked first.
  void SetOffsets(const KROFace* const* faces, int32_t count, double offset, int point);
};

#endif
