#ifndef KROhkHomEdgClone_h
#define KROhkHomEdgClone_h
// The copy generator of a couple whose faces are not offset: each input
// edge between two faces of null offset becomes an edge rep on its own edge
// curve, between the final vertex reps that the clones of its ends' thick
// points lead to, with the edge's own pcurves on the couple's surface reps.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROhkEdgGen.h"

class KROhkHomEdgGenData;

class KRO_BREPOPS_EXPORT KROhkHomEdgClone : public KROhkEdgGen {
 public:
  // The generation data are the iterator's (not owned).
  KROhkHomEdgClone(int32_t number, KROhkContext* context, const KROhkHomEdgGenData* data);
  // Copies the couple's init edges in list order; GetNbMade answers how
  // many edge reps it made (an edge rep already recorded for the edge is
  // reused and not counted).
  void Generate() override;
  void Dump(KROPLXOutput& output, int level) const override;
  int32_t GetNbMade() const { return _made; }

 private:
  const KROhkHomEdgGenData* _data;
  int32_t _made = 0;
};
#endif
