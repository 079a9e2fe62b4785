#ifndef KROBlendDrftRlm_h
#define KROBlendDrftRlm_h
// The relimitation driver of one side of a draft (1 convex, -1 concave):
// the blends' relimitation driver with the side and the draft ribbon whose
// skin it relimits.
#include <cstdint>

#include "KROBlendRlm.h"
#include "KROBrepOpsExport.h"

class KRODrftRib;

class KRO_BREPOPS_EXPORT KROBlendDrftRlm : public KROBlendRlm {
 public:
  // The side, and whether the skin is split.
  KROBlendDrftRlm(int16_t side, bool splitSkin);
  ~KROBlendDrftRlm() override;
  KROBlendDrftRlm(const KROBlendDrftRlm&) = delete;
  KROBlendDrftRlm& operator=(const KROBlendDrftRlm&) = delete;

  void SetDrftRib(KRODrftRib* ribbon) { _ribbon = ribbon; }
  KRODrftRib* GetDrftRib() const { return _ribbon; }
  // TopologicalOperatorsInternalError 0x20002 for a side other than 1 or -1.
  int16_t GetSide() const;

 private:
  int16_t _side;
  KRODrftRib* _ribbon = nullptr;
};

#endif
