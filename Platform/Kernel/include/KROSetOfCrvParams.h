/*
 * Keeps curve parameters in a list and stamps the set's reference curve onto those written through
 * SetParam or AddParam; with a null reference they are stored without stamping.
 */
#ifndef KROSetOfCrvParams_h
#define KROSetOfCrvParams_h
#include "KROCrvParam.h"
#include "KROListVal.h"

class KROCurve;

// An ordered set of curve parameters on one curve (the parameter reference
// of the set), positions from 1.
class KROSetOfCrvParams : public KROListVal<KROCrvParam> {
 public:
  explicit KROSetOfCrvParams(const KROCurve* reference = nullptr, int size = 0) : _reference(reference) {
    if (size > 0) Size(size);
  }
  KROSetOfCrvParams(const KROSetOfCrvParams&) = default;
  KROSetOfCrvParams& operator=(const KROSetOfCrvParams&) = default;
  ~KROSetOfCrvParams() override = default;

  const KROCurve* GetReference() const { return _reference; }
  // Parameters already in the set are not restamped, so give the reference before filling it.
  void SetReference(const KROCurve* reference) { _reference = reference; }

  int GetNumberOfParams() const { return Size(); }
  void SetParam(int position, const KROCrvParam& param) {
    KROCrvParam& p = (*this)[position];
    p = param;
    if (_reference) p.SetReference(_reference);
  }
  const KROCrvParam& GetParam(int position) const { return (*this)[position]; }
  void AddParam(const KROCrvParam& param) {
    Append(param);
    // Positions start at 1, so Size() after the append is the new entry's position: 3 when two
    // were held.
    if (_reference) (*this)[Size()].SetReference(_reference);
  }

 private:
  // Not owned: copies of the set share the pointer, and the destructor leaves the curve alone.
  const KROCurve* _reference;
};
#endif
