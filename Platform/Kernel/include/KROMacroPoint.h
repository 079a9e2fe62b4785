#ifndef KROMacroPoint_h
#define KROMacroPoint_h
#include "KROKernelExport.h"
#include "KROListPtr.h"
#include "KROPoint.h"

class KROCurve;
class KROPointOnEdgeCurve;

// The point of a vertex: a set of points (mostly points on edge curves, also
// points on surfaces, on curves, Cartesian points) that stand for one
// location. Its members are its representations (KROPoint), in the order
// they were added; its position is the position of its first member.
class KRO_KERNEL_EXPORT KROMacroPoint : public KROPoint {
  KRO_DECLARE_INTERFACE(KROMacroPoint)
 public:
  // ---- members (helpers over the representations)
  // Adds a point; answers 1 when added, 0 when it was already a member.
  int AddPoint(KROPoint* point) { return AttachPoint(point); }
  // Removes a point; answers 1 when it was a member.
  int RemovePoint(KROPoint* point) { return DetachPoint(point); }
  int ContainsPoint(const KROPoint* point) const { return HasRepresentation(point); }
  int GetNbPoints() const { return GetNbRepresentations(); }
  // Positions from 1.
  KROPoint* GetPoint(int position) const { return GetRepresentation(position); }
  void GetPoints(KROListPtr<KROPoint>& points) const { GetRepresentations(points); }

  // The member point on the given edge curve; otherwise the member point on
  // the first curve of that edge curve's tree (depth first, in member order)
  // that carries one; null when none. The search looks at the members that
  // are points on edge curves.
  KROPointOnEdgeCurve* GetPointOnEdgeCurve(const KROCurve* edgeCurve) const;

 protected:
  KROMacroPoint() = default;
};

KRO_DECLARE_LISTPTR(KROMacroPoint);
#endif
