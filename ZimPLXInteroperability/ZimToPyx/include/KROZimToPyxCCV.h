#ifndef KROZimToPyxCCV_h
#define KROZimToPyxCCV_h
// Translator of older composite curves: every sub-curve is translated as a
// prerequisite and their results gathered in the composite's order (a
// sub-curve running against the composite contributes its results in
// reverse order), then ordered into a chain when they touch within the
// model's point tolerance. The curves are never reversed.
#include <vector>

#include "KROZimToPyx.h"

class KRO_LEGACYGEOMUPGRADE_EXPORT KROZimToPyxCCV : public KROZimToPyx {
 public:
  KROZimToPyxCCV(NOVRAModel*& model, int element, KROGeoFactory* factory);
  // Erases the sub-curve copies it read; a failed erase is traced and the
  // others still go.
  ~KROZimToPyxCCV() override;
  KROZimToPyxCCV(const KROZimToPyxCCV&) = delete;
  KROZimToPyxCCV& operator=(const KROZimToPyxCCV&) = delete;
  void SetPreReqList() override;
  void Run(KROZimToPyxHashTable& table) override;
  // Number of results each sub-curve contributed, in order.
  const std::vector<int>& GetCCVNbSubElement() const { return _counts; }

 private:
  std::vector<int> _counts;
  std::vector<int> _senses;
};

// Orders curves into a chain whose consecutive curves touch (either end)
// within tolerance, starting from the first; false (curves unchanged) when
// no such chain exists.
KRO_LEGACYGEOMUPGRADE_EXPORT bool ChainCurves(std::vector<KROGeometry*>& curves, double tolerance);

#endif
