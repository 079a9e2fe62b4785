#ifndef KROWireAnalysis_h
#define KROWireAnalysis_h
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROGeoFactory;
class KROLaw;
class KROVariableParallelLaw;
class KROWire;

// Tangent continuity of a wire, with a law of the distance at which it
// will be offset: a kink of sine s counts as a break when s is not below
// half a degree, or when the distance D there gives D s at or above the
// factory's resolution (a constant law gives D directly; another law is
// read along the wire through the mapping laws of a parallel law built on
// its edges).
class KRO_BREPOPS_EXPORT KROWireAnalysis {
 public:
  // The wire and the law (or null) are not owned.
  KROWireAnalysis(KROWire* wire, KROLaw* law);
  ~KROWireAnalysis();
  // The parallel law is owned: a copy would delete it twice.
  KROWireAnalysis(const KROWireAnalysis&) = delete;
  KROWireAnalysis& operator=(const KROWireAnalysis&) = delete;

  // 1 when every inner vertex of the current wire is tangent-continuous, and
  // its closing vertex too when it is closed.
  int IsG1();
  // A body of the factory holding the wire cut at its inner breaks into
  // tangent-continuous wires, in wire order (the edges shared, not copied);
  // the caller removes it. A later call returns the same body.
  KROBody* SplitToG1Wires(KROGeoFactory* factory);
  // After IsG1 answered 0: the number of leading edges of the current wire
  // that join tangentially; the edge count otherwise.
  long GetBreakIndex() const { return _breakIndex; }

 private:
  // The first break of the current wire: the index k (>= 2) of the edge
  // starting at it, 1 for the closing vertex, 0 when none.
  long FindBreak(bool withClosure) const;

  KROWire* _wire;
  KROWire* _currentWire;
  KROBody* _result = nullptr;
  KROLaw* _law;
  std::vector<KROLaw*> _mappingLaws;
  long _breakIndex = 0;
  std::unique_ptr<KROVariableParallelLaw> _parallelLaw;
};

#endif
