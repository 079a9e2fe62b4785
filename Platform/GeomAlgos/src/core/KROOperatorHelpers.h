#ifndef KROOperatorHelpers_h
#define KROOperatorHelpers_h
// Small helpers shared by the operators' implementations: the immediate run
// of a freshly created operator, the position of an input point, and the
// copy of a solver answer into an operator's list of solutions.
#include <memory>

#include "KROGeomAlgosErrors.h"
#include "KROMathPoint.h"
#include "KROPoint.h"
#include "core/classifier2d/KROLocalSolver.h"

namespace kro_platform {
namespace ga {

// Runs the operator at once unless its creation asked for a later run
// (skill non-zero). An operator whose run raises is deleted before the
// error goes on to the caller.
template <class T>
T* RunUnlessDeferred(T* op, int skill) {
  std::unique_ptr<T> owned(op);
  if (skill == 0) owned->Run();
  return owned.release();
}

// Position of an input point; raises "GeoOpInNullPoint" when it is null.
inline KROMathPoint PointOf(const KROPoint* p) {
  if (!p) KRORaiseGeoOpIn("GeoOpInNullPoint", "the point is null");
  return p->GetMathPoint();
}

// Moves a cursor over count items to the next one: answers 1 when it moved
// to an item, 0 (and sets the cursor back before the first item, -1) when
// it went past the last.
inline int StepCursor(int& cursor, int count) {
  if (++cursor >= count) {
    cursor = -1;
    return 0;
  }
  return 1;
}

// Item i (from 1) of a list walked by a cursor, or the cursor's item when i
// is 0 or less; raises "GeoOpInNoSolution" when there is no such item.
template <class Items>
const typename Items::value_type& ItemAt(const Items& items, int cursor, int i) {
  const int k = i > 0 ? i : cursor;
  if (k < 1 || k > static_cast<int>(items.size())) KRORaiseGeoOpIn("GeoOpInNoSolution", "there is no such solution");
  return items[static_cast<size_t>(k - 1)];
}

// Appends a solution holding the first n parameters, both points and the
// distance of a solver answer; answers the new solution.
template <class Solutions>
typename Solutions::value_type& AppendSolution(Solutions& out, const PairSolution& s, int n) {
  typename Solutions::value_type r;
  for (int i = 0; i < n; ++i) r.x[i] = s.x[i];
  r.pa = s.pa;
  r.pb = s.pb;
  r.distance = s.distance;
  out.push_back(r);
  return out.back();
}

}  // namespace ga
}  // namespace kro_platform
#endif
