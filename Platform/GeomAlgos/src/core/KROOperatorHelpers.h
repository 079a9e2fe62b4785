#ifndef KROOperatorHelpers_h
#define KROOperatorHelpers_h
// Small helpers shared by the operators' implementations: the immediate run
// of a freshly created operator, the position of an input point, the items
// a solution cursor designates, and the copy of a solver answer into an
// operator's list of solutions.
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeometry.h"
#include "KROMathPoint.h"
#include "KROPoint.h"
#include "KROSolutionCursor.h"
#include "core/classifier2d/KROLocalSolver.h"

namespace kro_platform {
namespace ga {

// Removes a solution object that the caller never read, keeping the input
// objects it was made on: the factory takes away with an object what only
// it used, so an input curve or surface that nothing else uses would go
// too. Null inputs are skipped.
inline void RemoveUnread(KROGeoFactory* factory, KROGeometry* object, std::initializer_list<KROGeometry*> keep) {
  std::vector<std::pair<KROGeometry*, int>> modes;
  for (KROGeometry* k : keep)
    if (k) {
      modes.emplace_back(k, k->GetMode());
      k->SetMode(1);
    }
  struct Restore {
    std::vector<std::pair<KROGeometry*, int>>& m;
    ~Restore() {
      for (auto& km : m) km.first->SetMode(km.second);
    }
  } restore{modes};
  factory->Remove(object, 0);
}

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

// The cursor's current item; raises KROGeoOpInError `code` with `message`
// when there is none.
template <class Items>
auto& CurrentItem(Items& items, const KROSolutionCursor& cursor, const char* code, const char* message) {
  const int k = cursor.Current(static_cast<int>(items.size()));
  if (k < 0) KRORaiseGeoOpIn(code, message);
  return items[static_cast<size_t>(k)];
}

// Item i (from 1) of a list walked by a cursor, or the cursor's item when i
// is 0 or less; raises "GeoOpInNoSolution" when there is no such item.
template <class Items>
const typename Items::value_type& ItemAt(const Items& items, const KROSolutionCursor& cursor, int i) {
  const int k = cursor.Pick(i, static_cast<int>(items.size()));
  if (k < 0) KRORaiseGeoOpIn("GeoOpInNoSolution", "there is no such solution");
  return items[static_cast<size_t>(k)];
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
