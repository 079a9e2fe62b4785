#ifndef KROM2PyxSurfaceSkip_h
#define KROM2PyxSurfaceSkip_h
// Where a contour passes over a grid surface it has no edge on: the
// parameters where it enters and leaves that surface, each with the side of
// the surface's box it crosses. The face rebuild collects them per surface
// and the borders use them when they are relimited.
#include "KROListPtr.h"
#include "KROM2PyxExport.h"
#include "KROM2PyxSurfUtility.h"
#include "KROSurParam.h"

class KRO_M2PYX_EXPORT KROM2PyxSurfaceSkip {
 public:
  KROM2PyxSurfaceSkip(const KROSurParam& from, KROM2PyxSide fromSide, const KROSurParam& to, KROM2PyxSide toSide)
      : _from(from), _to(to), _fromSide(fromSide), _toSide(toSide) {}
  virtual ~KROM2PyxSurfaceSkip();
  void GetSurfaceSkip(KROSurParam& from, KROM2PyxSide& fromSide, KROSurParam& to, KROM2PyxSide& toSide) const {
    from = _from;
    fromSide = _fromSide;
    to = _to;
    toSide = _toSide;
  }

 private:
  KROSurParam _from;
  KROSurParam _to;
  KROM2PyxSide _fromSide;
  KROM2PyxSide _toSide;
};

// Lists of skips own none: the face that collects them deletes them.
KRO_DECLARE_LISTPTR(KROM2PyxSurfaceSkip);

#endif
