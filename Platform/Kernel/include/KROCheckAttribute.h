#ifndef KROCheckAttribute_h
#define KROCheckAttribute_h
#include <vector>

#include "KROKernelExport.h"
#include "KROPLXAttribute.h"

class KROBody;
class KROEdge;
class KROCheckAttribute;

// Checks the edge against its faces in the body (every face bounded by
// the edge when null) and puts the check on the edge. A maximum that is
// not positive is not checked (no result of that kind; the measure is
// still made). Raises KROGeoObInError "GeoObInNull" for a null edge or an
// edge without curve, "GeoObInValue" for a non-finite maximum.
KRO_KERNEL_EXPORT KROCheckAttribute* KROCreateCheckAttribute(KROEdge* edge, double maxGap, double maxAngle,
                                                             KROBody* body = nullptr);

// The check of an edge against its faces, kept on the edge as an attribute
// until it is released (KROGeometry::ReleaseAttribute). Two defects are
// measured along the edge, between its vertices: the gap, the largest 3D
// distance between the edge's curve and the image of its pcurve on each of
// its faces at corresponding parameters, and the angle between the normals
// of its two faces (each with the face's orientation; for a seam, the two
// sides of its face). A result is one stretch of the edge where a defect
// exceeds its maximum, told at its worst point. It does not follow
// duplication and is not saved.
class KRO_KERNEL_EXPORT KROCheckAttribute : public KROPLXAttribute {
 public:
  enum Kind { kGap = 1, kAngle = 3 };
  struct Result {
    int kind;          // kGap or kAngle
    double parameter;  // edge-curve parameter of the worst point
    double value;      // the gap (length) or the angle (radians) there
  };

  KROEdge* GetEdge() const { return _edge; }
  double GetMaxGap() const { return _maxGap; }
  double GetMaxAngle() const { return _maxAngle; }
  // The largest gap and angle measured (the angle is 0 when the edge has
  // not two face uses).
  double GetGap() const { return _gap; }
  double GetAngle() const { return _angle; }
  // 1 when the angle was measured (two face uses).
  int HasAngle() const { return _hasAngle ? 1 : 0; }
  // The results of one kind (0 for both).
  int GetNbResults(int kind = 0) const;
  // Result i (from 1) in order along the edge, of one kind (0 for both);
  // null outside the count.
  const Result* GetResult(int i, int kind = 0) const;
  // Forgets the results (the measures stay).
  void DeleteResults() { _results.clear(); }

  int IsLocal() const override { return 1; }
  const KROPLXAttrId* GetPLXAttrId() const override { return &_UAID; }
  static KROPLXAttrId _UAID;

 private:
  friend KRO_KERNEL_EXPORT KROCheckAttribute* KROCreateCheckAttribute(KROEdge*, double, double, KROBody*);
  KROCheckAttribute(KROEdge* edge, double maxGap, double maxAngle)
      : _edge(edge), _maxGap(maxGap), _maxAngle(maxAngle) {}
  KROEdge* _edge;
  double _maxGap, _maxAngle;
  double _gap = 0.0, _angle = 0.0;
  bool _hasAngle = false;
  std::vector<Result> _results;
};


#endif
