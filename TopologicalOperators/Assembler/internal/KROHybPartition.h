#ifndef KROHybPartition_h
#define KROHybPartition_h
// The recursive partition of space behind the neighbour finders of the
// assemblies. Each part holds the points put into it; a part whose points,
// taken one after the other, stay in a cloud smaller than the tolerance is
// a leaf; any other part is split in eight children about a split point
// (the centre of its cloud, the split on the last flat axis of the cloud
// moved to a third of the way from the part's low end). A point that falls
// within the tolerance of a split plane is marked near the border.
//
// Two services: packs (the points of each leaf together with the points of
// the face-adjacent parts within the tolerance of its points near a border,
// packs sharing a point joined), and rings (for one point, the points of
// the leaves ever further from its leaf through the tree).
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROMathPoint.h"

class KRO_BREPOPS_EXPORT KROHybPartition {
 public:
  // The root box is given (low and high corner).
  KROHybPartition(const std::vector<KROMathPoint>& points, double tolerance, const KROMathPoint& low,
                  const KROMathPoint& high);
  ~KROHybPartition();
  KROHybPartition(const KROHybPartition&) = delete;
  KROHybPartition& operator=(const KROHybPartition&) = delete;

  // The packs of two or more point indices, in the order of the leaves.
  std::vector<std::vector<int>> Packs() const;
  // The point indices of ring n (from 1) about point i, each once.
  std::vector<int> Ring(int i, int n) const;
  // Whether the point is near a split plane; the number of leaves.
  bool IsNearBorder(int i) const;
  int GetNbLeaves() const;
  // The split point of the root (for checks).
  const double* GetRootSplit() const;

  struct Part;

 private:
  void AddPt(Part* part, int i);
  void Finish(Part* part);
  void RealNeighbours(const Part* leaf, int i, std::vector<int>& out) const;

  std::vector<KROMathPoint> _points;
  double _t;
  std::unique_ptr<Part> _root;
  std::vector<Part*> _leafOf;      // leaf of each point
  std::vector<Part*> _borderOf;    // part a point was last near a split plane in
  std::vector<Part*> _leaves;      // in traversal order
};

#endif
