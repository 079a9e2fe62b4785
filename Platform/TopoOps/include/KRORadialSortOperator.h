#ifndef KRORadialSortOperator_h
#define KRORadialSortOperator_h
#include <cstdint>
#include <vector>

#include "KROTopoOpsExport.h"

class KROEdge;
class KROPCurve;
class KROSurface;

// Orders curves leaving one point of a surface by the angle of their
// tangents about the surface normal Su x Sv (second derivatives breaking
// ties between tangent curves). Each curve is appended with a key of the
// caller's; after Run, Next(key) answers the key of the curve that follows
// around the point: counter-clockwise for SetCCW(+1) (the default),
// clockwise for SetCCW(-1).
class KRO_TOPOOPS_EXPORT KRORadialSortOperator {
 public:
  explicit KRORadialSortOperator(KROSurface* surface);
  ~KRORadialSortOperator();
  KRORadialSortOperator(const KRORadialSortOperator&) = delete;
  KRORadialSortOperator& operator=(const KRORadialSortOperator&) = delete;

  // An edge at one of its vertices (side +1 its start vertex, -1 its end
  // vertex), leaving that vertex along the edge, by its pcurve on the
  // surface. Answers 0 (nothing appended) when the edge has none.
  int AppendEdge(KROEdge* edge, int16_t vertexSide, int32_t key);
  // A pcurve at its parameter, run forwards (orientation +1) or backwards.
  void AppendEdge(KROPCurve* pcurve, int16_t orientation, double parameter, int32_t key);
  void SetCCW(int sign) { _sign = sign < 0 ? -1 : 1; }
  // Sorts; answers 1, or 0 when fewer than one curve or a curve has no
  // tangent at its point.
  int Run();
  // The key following `key`, or `key` itself when alone; raises
  // KROTopObInError "TopObInNotFound" for an unknown key or before Run.
  int32_t Next(int32_t key) const;
  // The keys in order (counter-clockwise for +1).
  const std::vector<int32_t>& GetSortedKeys() const { return _sorted; }

 private:
  struct Entry {
    KROPCurve* pcurve;
    int16_t orientation;
    double parameter;
    int32_t key;
  };
  KROSurface* _surface;
  int _sign = 1;
  bool _done = false;
  std::vector<Entry> _entries;
  std::vector<int32_t> _sorted;
};

#endif
