#ifndef KROBlendDrftRlm_h
#define KROBlendDrftRlm_h
// The relimitation driver of one side of a draft (1 convex, -1 concave):
// the blends' relimitation driver with the side, the draft ribbon whose
// skin it relimits and, where the draft ribbon meets itself, the analysis
// of the crossings of its relimitation ribbons.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBlendRlm.h"
#include "KROBrepOpsExport.h"

class KRODrftRib;
class KRODrftSelfIntersect;
class KROTopRibNuplet;

class KRO_BREPOPS_EXPORT KROBlendDrftRlm : public KROBlendRlm {
 public:
  // The side, whether the skin is split, and a crossing analysis made on
  // this driver beforehand (taken over; usually none, made on first need).
  KROBlendDrftRlm(int16_t side, bool splitSkin, KRODrftSelfIntersect* selfIntersect = nullptr);
  // The crossing analysis goes first, then the ribbons.
  ~KROBlendDrftRlm() override;
  KROBlendDrftRlm(const KROBlendDrftRlm&) = delete;
  KROBlendDrftRlm& operator=(const KROBlendDrftRlm&) = delete;

  void SetDrftRib(KRODrftRib* ribbon) { _ribbon = ribbon; }
  KRODrftRib* GetDrftRib() const { return _ribbon; }
  // TopologicalOperatorsInternalError 0x20002 for a side other than 1 or -1.
  int16_t GetSide() const;

  // The crossing analysis of this driver, made now (replacing any former
  // one) and kept.
  KRODrftSelfIntersect* CreateDrftSelfIntersect();
  KRODrftSelfIntersect* GetDrftSelfIntersect() const { return _selfIntersect.get(); }
  // The draft's analysis: its self-relimitation ribbons cut the skin.
  KROSelfIntersect* GetSkinCuttingSelfIntersect() const override;
  // The relimitation ribbons on both sides of the draft ribbon's crossings
  // (pair k: the draft steps firsts[k] and seconds[k]) intersected with
  // each other: each pair's relimitation steps are found among the
  // driver's ribbons (the end leaving the crossing by the orientations of
  // the relimitation step and its draft step), the crossing analysis is
  // made with a self-relimitation macro tool on the skins of the first
  // pair's ribbons, and from the crossings' contacts the self-relimitation
  // ribbons are made, closed by planar end ribbons and exported. Nothing
  // without relimitation ribbons. Lists of different sizes, a pair whose
  // steps are not both found, or a contact on no cell raise
  // TopologicalOperatorsInternalError 0x20002.
  void RelimitSelfIntersectingPairs(const std::vector<KROTopRibNuplet*>& firsts,
                                    const std::vector<KROTopRibNuplet*>& seconds);

 private:
  int16_t _side;
  std::unique_ptr<KRODrftSelfIntersect> _selfIntersect;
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
