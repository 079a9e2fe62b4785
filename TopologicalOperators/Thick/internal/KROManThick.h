#ifndef KROManThick_h
#define KROManThick_h
// The driver of a thickness run on one domain: it runs the stages in their
// order (offset surfaces, vertex homotopy, edge offsets, rebuild). What is
// built so far: the offset-surface stage, the vertex homotopy and the edge
// stage, driven through Run, which stops with KROTopOpIntError 14
// "TopOpIntNotImplemented" where the face-rep stage starts.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROMathBox.h"

class KRODomain;
class KROhkContext;
class KROhkHomotp;
class KROhkOffSur;

class KRO_BREPOPS_EXPORT KROManThick {
 public:
  // A domain starts from empty chains of vertex reps, edge reps, thick
  // points and accumulation points; otherwise an internal error.
  KROManThick(KROhkContext* context, KRODomain* domain);
  ~KROManThick();
  KROManThick(const KROManThick&) = delete;
  KROManThick& operator=(const KROManThick&) = delete;

  // Builds the offset-surface stage, runs the vertex homotopy (both kept
  // until Clean) and the edge stage, then raises KROTopOpIntError 14
  // "TopOpIntNotImplemented" for the stages after them.
  void Run();
  KROhkHomotp* GetHomotp() const { return _homotp.get(); }
  // Builds the offset-surface stage when it is not there yet.
  KROhkOffSur* MakeOffSur();
  // Deletes the stages.
  void Clean();

  KROhkContext* GetContext() const { return _context; }
  KRODomain* GetDomain() const { return _domain; }
  KROhkOffSur* GetOffSur() const { return _offSur.get(); }
  // 1 when a surface rep ended without offset surface.
  int16_t GetOffsetFailure() const { return _offsetFailure; }
  void SetOffsetFailure(int16_t flag) { _offsetFailure = flag; }
  // The edge reps the edge stage made in the last Run.
  int32_t GetNbEdgeReps() const { return _nbEdgeReps; }
  // The domain's bounding box, built once.
  const KROMathBox& GetDomainBox();
  // That box inflated by the largest offset of the offset-surface stage
  // when it exceeds KROEpsg, built once.
  const KROMathBox& GetInflatedDomainBox();

 private:
  KROhkContext* _context;
  KRODomain* _domain;
  std::unique_ptr<KROMathBox> _domainBox;
  std::unique_ptr<KROMathBox> _inflatedBox;
  std::unique_ptr<KROhkOffSur> _offSur;
  std::unique_ptr<KROhkHomotp> _homotp;
  int16_t _offsetFailure = 0;
  int32_t _nbEdgeReps = 0;
};

#endif
