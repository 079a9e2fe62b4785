#ifndef KROSolidPyramid_h
#define KROSolidPyramid_h
#include "KROSolidPrimitive.h"

class KROFace;
class KROLoop;
class KROMathPoint;
class KROSurParam;

// Pyramid from a base to an apex: over a triangle of three points, or over a
// copy of a face (its outer loop and its inner loops, each base edge giving
// a lateral triangle to the apex). Nothing is reported in the journal.
//
// Over a face: a face without outer loop, or whose loops are not all
// found, gives no body (null result) and raises nothing. A base face whose
// first edge has no pcurve on it, or whose boundary holds a cell that is not
// an edge, writes a message to the modeler's error stream and leaves an
// incomplete body.
class KRO_BREPOPS_EXPORT KROSolidPyramid : public KROSolidPrimitive {
 public:
  KROSolidPyramid(KROGeoFactory* factory, const KROMathPoint& p0, const KROMathPoint& p1, const KROMathPoint& p2,
                  const KROMathPoint& apex, KROPLXJournalList* journal = nullptr);
  KROSolidPyramid(KROGeoFactory* factory, KROFace* base, const KROMathPoint& apex,
                  KROPLXJournalList* journal = nullptr);
  ~KROSolidPyramid() override;

 private:
  // A closed polygonal loop of n edges on the face through the parameters
  // (n + 1 entries, the last repeating the first).
  KROLoop* CreateLoop(KROFace* face, const KROSurParam* params, int n);
  // The solid over a base face that already has its loops.
  void InternalBuild(KROFace* base, const KROMathPoint& apex);
};

#endif
