#ifndef KRODistanceMinTopo_h
#define KRODistanceMinTopo_h
// Minimum distance between two bodies, two domains or two cells of a
// geometry factory, with the two closest points and the cells that carry
// them. Volumes are measured through their boundary shells, and a cell
// lying inside a volume is at distance 0 from it.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROGeoOperator.h"  // KROSkillValue

class KROBody;
class KROCell;
class KRODomain;
class KROGeoFactory;
class KROPoint;
class KROTopologicalOperator;
class KRODistanceCellBoxCache;
class KRODistanceMinBodyFDM;

class KRO_BREPOPS_EXPORT KRODistanceMinBodyBody {
 public:
  // Raises KROTopOpInError "TopOpInNull" (0) when both bodies are the same
  // non-null body; null bodies are accepted and Run then does nothing.
  KRODistanceMinBodyBody(KROGeoFactory* factory, KROBody* first, KROBody* second);
  virtual ~KRODistanceMinBodyBody();
  KRODistanceMinBodyBody(const KRODistanceMinBodyBody&) = delete;
  KRODistanceMinBodyBody& operator=(const KRODistanceMinBodyBody&) = delete;

  void SetDistanceMax(double distance) { _distanceMax = distance; }
  void SetMaxNumberOfTests(int32_t count) { _maxTests = count; }
  // Non-zero: the two closest points are created in the factory.
  void SetPointComputationMode(unsigned char mode) { _pointMode = mode; }
  unsigned char GetPointComputationMode() const { return _pointMode; }

  virtual void Run();
  // -1.0 until a distance was found.
  double GetDistance() const { return _distance; }
  // The two points (null without the point mode); they are the caller's
  // from then on.
  void GetPoints(KROPoint*& first, KROPoint*& second);
  void GetSupportCells(KROCell*& first, KROCell*& second) const;
  // Measures again against another body in place of one of the two.
  void ReplaceBody(KROBody* old, KROBody* replacement);

 protected:
  void ErasePoint(KROPoint*& point);
  void ClearResult();
  // Builds the missing caches and the engine, hands it the options (the
  // number of tests only when asked) and takes its results.
  void RunEngine(bool withTests);

  KROBody* _first;
  KROBody* _second;
  std::unique_ptr<KRODistanceCellBoxCache> _firstCache, _secondCache;
  KROGeoFactory* _factory;
  std::unique_ptr<KROTopologicalOperator> _operator;
  KROPoint* _firstPoint = nullptr;
  KROPoint* _secondPoint = nullptr;
  KROCell* _firstCell = nullptr;
  KROCell* _secondCell = nullptr;
  double _distance = -1.0;
  double _distanceMax = -1.0;
  bool _pointsHandedOver = false;
  unsigned char _pointMode = 0;
  bool _computed = false;
  int32_t _maxTests = 1;
  std::unique_ptr<KRODistanceMinBodyFDM> _engine;
};

class KRO_BREPOPS_EXPORT KRODistanceMinDomDom : public KRODistanceMinBodyBody {
 public:
  // Raises "TopOpInNull" when both domains are the same non-null domain.
  KRODistanceMinDomDom(KROGeoFactory* factory, KRODomain* first, KRODomain* second);
  ~KRODistanceMinDomDom() override;
  void Run() override;

 protected:
  KRODomain* _firstDomain;
  KRODomain* _secondDomain;
  bool _ownsBodies = false;
};

class KRO_BREPOPS_EXPORT KRODistanceMinCellCell : public KRODistanceMinDomDom {
 public:
  // Raises "TopOpInNull" when both cells are the same non-null cell.
  KRODistanceMinCellCell(KROGeoFactory* factory, KROCell* first, KROCell* second);
  ~KRODistanceMinCellCell() override;
  void Run() override;

 private:
  KROCell* _firstCell0;
  KROCell* _secondCell0;
};

// Creation functions: null operands, a body without domain or a domain
// without cell give null; an operand removed from its factory or made by
// none raises KROTopOpInError "GeoObInRemoved" or "GeoObInForeign" without
// being read; skill 0 runs the operator before returning it.
KRO_BREPOPS_EXPORT KRODistanceMinBodyBody* CreateDistanceMinTopo(KROGeoFactory* factory, KROBody* first,
                                                                  KROBody* second, KROSkillValue skill);
KRO_BREPOPS_EXPORT KRODistanceMinBodyBody* CreateDistanceMinTopo(KROGeoFactory* factory, KRODomain* first,
                                                                  KRODomain* second, KROSkillValue skill);
KRO_BREPOPS_EXPORT KRODistanceMinBodyBody* CreateDistanceMinTopo(KROGeoFactory* factory, KROCell* first,
                                                                  KROCell* second, KROSkillValue skill);
KRO_BREPOPS_EXPORT void Remove(KRODistanceMinBodyBody* op);

class KROVertex;
// The smallest distance between a point of the first vertex's geometry and
// a point of the second's (the members of a macro point, or the point
// itself): 0 with `shared` 1 when the two geometries hold the same point,
// else the smallest distance between their coordinates with `shared` 0;
// -1.0 when a vertex is null or has no point.
KRO_BREPOPS_EXPORT void ComputeVertexVertexDistance(KROVertex* first, KROVertex* second, double& distance,
                                                    int32_t& shared);

#endif
