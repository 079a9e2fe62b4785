#ifndef KROTopDevelop_h
#define KROTopDevelop_h
// The develop operator: a wire lying on a first skin carried over to a
// second skin, lengths kept. Each skin is laid flat by its surface-to-plane
// mapping (KROSurTo2DGlobalMapping); the wire's flat image on the first is
// laid onto the second, whose flat image it becomes. The result is a new
// body of the factory holding the developed wires; it belongs to the caller.
#include "KROBrepOpsExport.h"

class KROBody;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;
class KROSurTo2DGlobalMapping;

class KRO_BREPOPS_EXPORT KROTopDevelop {
 public:
  KROTopDevelop() = default;
  KROTopDevelop(const KROTopDevelop&) = delete;
  KROTopDevelop& operator=(const KROTopDevelop&) = delete;
  virtual ~KROTopDevelop();
  // Rolls the develop ribbon and makes the result body. On failure the
  // result body is removed from the factory (GetResult then answers null),
  // the factory holds its former objects and the error is raised converted
  // (an error of the ribbon computation is KROTopOpIntError 23; no ribbon
  // at all "TopOpInInitialization_ERR_5004").
  virtual void Run() = 0;
  // Null before Run and after a failed Run.
  virtual KROBody* GetResult() = 0;
  // The face of the second skin where the ribbon starts (not owned): every
  // wire edge is then tried against that face only.
  virtual void SetStartFace(KROFace* face) = 0;
};

// A new develop operator, owned by the caller, not yet run. Checked in this
// order, raising KROTopOpInError ("BrepOps") at the first failure:
//   - the wire body, then the first, then the second skin body null:
//     "TopOpInNull" (0);
//   - one of the three bodies (same order) without exactly one domain:
//     "TopOpInNonConnectedBody" (12);
//   - the wire body's domain not of dimension 1, then a skin body's not of
//     dimension 2: "TopOpInInvalidDimension" (7) with the expected dimension
//     ("1" or "2") as its parameter.
// Nothing is made when it raises. The mappings and the journal (may be null)
// are not owned and must outlive the operator.
KRO_BREPOPS_EXPORT KROTopDevelop* CreateTopOpDevelop(KROGeoFactory* factory, KROBody* wireBody, KROBody* firstSkin,
                                                     KROBody* secondSkin, KROSurTo2DGlobalMapping* firstMapping,
                                                     KROSurTo2DGlobalMapping* secondMapping,
                                                     KROPLXJournalList* journal);

#endif
