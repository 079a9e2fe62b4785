#ifndef KROCloseOperator_h
#define KROCloseOperator_h
// Closing of an open skin into a solid: the openings of the skin (closed
// chains of its border edges) are closed by planar faces, the faces are
// gathered into shells and each connected shell bounds a volume of positive
// volume in a new body; an optional boolean then unites, intersects or
// subtracts the closed body with an operand body. The input body is never
// changed.
#include <memory>

#include "KROBrepOpsExport.h"
#include "KRODynTypes.h"

class KROBody;
class KROCloseOperatorImp;
class KROGeoFactory;
class KROPLXJournalList;

class KRO_BREPOPS_EXPORT KROCloseOperator {
 public:
  // journal may be null.
  KROCloseOperator(KROGeoFactory* factory, KROBody* body, KROPLXJournalList* journal);
  ~KROCloseOperator();
  KROCloseOperator(const KROCloseOperator&) = delete;
  KROCloseOperator& operator=(const KROCloseOperator&) = delete;
  // Type 1 union, 2 intersection, 3 the operand minus the closed body; any
  // other value: no boolean.
  void SetBooleanOperation(KRODynBooleanType type, KROBody* operand, KROPLXJournalList* operandJournal);
  // Closes the body; answers 0. Raises KROTopOpInError 32
  // "TopOpInCloseInvalidOpening" when the border edges of a group do not
  // form one closed chain, 31 "TopOpInCloseNonPlanarOpening" when no plane
  // carries an opening, KROTopOpIntError 43 "TopOpIntCloseInternalError"
  // when a curve of an opening cannot be put on its plane; the geometry and
  // bodies the run made are removed first.
  int Run();
  // The closed body (null before Run).
  KROBody* GetResult();
  // The boolean's body, null when no boolean ran.
  KROBody* GetBooleanResult();

 private:
  std::unique_ptr<KROCloseOperatorImp> _imp;
};

#endif
