#ifndef KROSetOfSurParams_h
#define KROSetOfSurParams_h
#include "KROListVal.h"
#include "KROSurParam.h"

class KROSurface;

// An ordered set of surface parameters on one surface (the parameter
// reference of the set), positions from 1. Used to hand starting points to
// the geometric operators.
class KROSetOfSurParams : public KROListVal<KROSurParam> {
 public:
  explicit KROSetOfSurParams(const KROSurface* reference = nullptr, int size = 0) : _reference(reference) {
    if (size > 0) Size(size);
  }
  KROSetOfSurParams(const KROSetOfSurParams&) = default;
  KROSetOfSurParams& operator=(const KROSetOfSurParams&) = default;
  ~KROSetOfSurParams() override = default;

  const KROSurface* GetReference() const { return _reference; }
  void SetReference(const KROSurface* reference) { _reference = reference; }

  int GetNumberOfParams() const { return Size(); }
  // Sets the value at a position (the set's reference is given to it).
  void SetParam(int position, const KROSurParam& param) {
    KROSurParam& p = (*this)[position];
    p = param;
    if (_reference) p.SetReference(_reference);
  }
  void SetParam(int position, double u, double v) { SetParam(position, KROSurParam(u, v, _reference)); }
  const KROSurParam& GetParam(int position) const { return (*this)[position]; }
  void AddParam(const KROSurParam& param) {
    Append(param);
    if (_reference) (*this)[Size()].SetReference(_reference);
  }

 private:
  const KROSurface* _reference;
};
#endif
