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

// A relimitation driver of the draft module held with three values and a
// kind its caller gives them (stored, read by nobody here) and whether the
// holder owns the driver.
class KRO_BREPOPS_EXPORT KROBlendRlmInfo {
 public:
  enum RibType { Unknown = 0 };
  KROBlendRlmInfo() = default;
  // A copy shares the driver and never owns it: the driver is deleted
  // once, by the holder that owns it.
  KROBlendRlmInfo(const KROBlendRlmInfo& other);
  KROBlendRlmInfo& operator=(const KROBlendRlmInfo& other);
  ~KROBlendRlmInfo() { DestroyBlendRlm(); }

  void Update(KROBlendRlm* relimitation, long a, long b, long c, RibType type, bool owner);
  // Deletes the driver when the holder owns it, then forgets it.
  void DestroyBlendRlm();
  KROBlendRlm* GetBlendRlm() const { return _relimitation; }
  long GetValue(int i) const { return _values[i < 0 || i > 2 ? 0 : i]; }
  RibType GetRibType() const { return _type; }
  bool IsOwner() const { return _owner; }

 private:
  KROBlendRlm* _relimitation = nullptr;
  long _values[3] = {0, 0, 0};
  RibType _type = Unknown;
  bool _owner = false;
};

#endif
