#ifndef KRODistanceMinFDM_h
#define KRODistanceMinFDM_h
// The minimum-distance engines: the body-level search walks the pairs of
// cells of two box caches, prunes pairs whose boxes are too far apart, and
// hands the others to the cell-pair engine, which measures two cells by
// the case of their dimensions.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROMathPoint.h"
#include "KROSurParam.h"

class KROCell;
class KROCurve;
class KROGeoFactory;
class KROPoint;
class KROSurface;
class KROTopologicalOperator;
class KRODistanceCellBoxCache;
class KRODistanceCellBoxRecord;

// Where a closest point lies, kept as a description until a point object is
// asked for (only the best pair's points are ever made).
struct KRODistancePoint {
  int kind = -1;  // -1 none, 0 cartesian, 1 on a curve, 2 on a surface
  KROMathPoint position;
  KROCurve* curve = nullptr;
  double t = 0.0;
  KROSurface* surface = nullptr;
  KROSurParam uv;
  // A new point of the factory (null for kind -1).
  KROPoint* Make(KROGeoFactory* factory) const;
};

class KRODistanceMinCellFDM;

class KRODistanceMinBodyFDM {
 public:
  // Raises KROTopOpInError "TopOpInNull" when both caches belong to the
  // same body.
  KRODistanceMinBodyFDM(KROGeoFactory* factory, KRODistanceCellBoxCache* first, KRODistanceCellBoxCache* second);
  virtual ~KRODistanceMinBodyFDM();
  KRODistanceMinBodyFDM(const KRODistanceMinBodyFDM&) = delete;
  KRODistanceMinBodyFDM& operator=(const KRODistanceMinBodyFDM&) = delete;

  void SetPointComputationMode(unsigned char mode) { _pointMode = mode; }
  void SetDistanceMax(double d) { _distanceMax = d; }
  void SetMaxNumberOfTests(int32_t n) { _maxTests = n; }
  virtual void Run();
  double GetDistance() const { return _minimum; }
  void GetPoints(KRODistancePoint& first, KRODistancePoint& second) const;
  void GetSupportCells(KROCell*& first, KROCell*& second) const;
  void ReplaceBody(KRODistanceCellBoxCache* old, KRODistanceCellBoxCache* replacement);
  virtual void InvertData();

 protected:
  void ClearResult();
  // A distance replaces the minimum when it is >= 0 and smaller (or the
  // first one).
  bool Accept(double d, const KRODistancePoint& p1, const KRODistancePoint& p2, KROCell* c1, KROCell* c2);

  KROGeoFactory* _factory;
  std::unique_ptr<KROTopologicalOperator> _operator;
  double _minimum = -1.0;
  double _distanceMax = -1.0;
  KRODistancePoint _firstPoint, _secondPoint;
  KROCell* _firstCell = nullptr;
  KROCell* _secondCell = nullptr;
  unsigned char _pointMode = 1;
  bool _computed = false;
  double _resolution;
  KRODistanceCellBoxCache* _firstCache;
  KRODistanceCellBoxCache* _secondCache;

 private:
  void RunHighPerformance();
  void IdentifyClosestCells();
  bool BoxesAreTooFar(KRODistanceCellBoxRecord* a, KRODistanceCellBoxRecord* b) const;
  bool IsAlreadyTested(int i, int j) const;
  bool Stop() const { return _minimum >= 0.0 && _minimum <= _resolution; }
  void ComputePair(KRODistanceCellBoxRecord* a, KRODistanceCellBoxRecord* b);

  std::unique_ptr<KRODistanceMinCellFDM> _cellEngine;
  KRODistanceCellBoxRecord* _currentFirst = nullptr;
  KRODistanceCellBoxRecord* _currentSecond = nullptr;
  int32_t _maxTests = -1;
  std::vector<int> _firstIndex, _secondIndex;
};

class KRODistanceMinCellFDM : public KRODistanceMinBodyFDM {
 public:
  // Raises "TopOpInNull" when both records carry the same cell.
  KRODistanceMinCellFDM(KROGeoFactory* factory, KRODistanceCellBoxRecord* first, KRODistanceCellBoxRecord* second);
  ~KRODistanceMinCellFDM() override;
  void ReplaceCell(KRODistanceCellBoxRecord* old, KRODistanceCellBoxRecord* replacement);
  // Loads another pair (the same cell twice is measured, at distance 0).
  void Load(KRODistanceCellBoxRecord* first, KRODistanceCellBoxRecord* second);
  void Run() override;
  void InvertData() override;
  KRODistanceCellBoxRecord* GetFirstRecord() const { return _first; }
  KRODistanceCellBoxRecord* GetSecondRecord() const { return _second; }

 private:
  void ComputeOnVertexVertex();
  void ComputeOnVertexEdge();
  void ComputeOnVertexFace();
  void ComputeOnEdgeEdge();
  void ComputeOnEdgeFace();
  void ComputeOnFaceFace();
  void ComputeAgainstVolume();
  // Nested searches against a boundary.
  double ComputeOnCellLoops(KRODistanceCellBoxRecord* a, KRODistanceCellBoxRecord* b, double bound,
                            KRODistancePoint& pa, KRODistancePoint& pb, KROCell*& ca, KROCell*& cb);
  double ComputeOnCellVertices(KRODistanceCellBoxRecord* a, KRODistanceCellBoxRecord* e, double bound,
                               KRODistancePoint& pa, KRODistancePoint& pe, KROCell*& ca, KROCell*& ce);
  double SearchBodies(KRODistanceCellBoxCache* a, KRODistanceCellBoxCache* b, double bound, KRODistancePoint& pa,
                      KRODistancePoint& pb, KROCell*& ca, KROCell*& cb);
  // The bound of the boundary steps: the current distance when known and
  // below the maximum distance, else the maximum distance.
  double Bound() const;
  double InclusionTolerance() const;
  // 1 inside the edge, 2 at its first vertex, 3 at its second, 0 outside.
  int GetCrvParamLocation(class KROEdge* edge, double t) const;
  KROCell* GetCellUnderCrvParam(class KROEdge* edge, double t) const;
  // -1 inside the face, 0 on its boundary (with the edge and parameter), 1 outside.
  int FacePosition(class KROFace* face, const KROSurParam& uv, KROCell*& under);
  void AcceptBoundary(double x, const KRODistancePoint& pa, const KRODistancePoint& pb, KROCell* ca, KROCell* cb,
                      bool exchanged);

  KRODistanceCellBoxRecord* _first;
  KRODistanceCellBoxRecord* _second;
  int16_t _firstDim;
  int16_t _secondDim;
};

#endif
