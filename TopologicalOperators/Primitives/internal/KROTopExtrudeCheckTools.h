#ifndef KROTopExtrudeCheckTools_h
#define KROTopExtrudeCheckTools_h
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROError;
class KROGeoFactory;

// Checks that a body of wires can bound faces: every domain a non-empty
// closed wire, no two wires meeting. Each failed check records one error.
class KRO_BREPOPS_EXPORT KROTopExtrudeCheckTools {
 public:
  explicit KROTopExtrudeCheckTools(KROGeoFactory* factory);
  ~KROTopExtrudeCheckTools();
  KROTopExtrudeCheckTools(const KROTopExtrudeCheckTools&) = delete;
  KROTopExtrudeCheckTools& operator=(const KROTopExtrudeCheckTools&) = delete;

  // 1 when the body can bound faces; otherwise 0 with one error recorded:
  // "TopOpInNullProfileBody" (1) for a null body, "TopOpInInvalidDimension"
  // (7) for a domain that is not a wire, "TopOpIntExtrudeEmptyWire" (42)
  // for an empty wire, "TopOpInExtrudeOpenProfile" (30) for an open wire,
  // "TopOpInExtrudeOverlappingProfiles" (28) for wires that meet.
  unsigned char IsProfileOKForFaceGeneration(KROBody* body);
  // The recorded errors in a new array (null when none) that the caller
  // deletes (delete[]); the errors pass to the caller.
  void GetErrorList(int32_t& count, KROError**& errors);

 private:
  void Record(KROError* error);
  KROGeoFactory* _factory;
  std::vector<KROError*> _errors;
};

#endif
