#ifndef KROIntersectionBodyBody_h
#define KROIntersectionBodyBody_h
// Geometric intersection of a body with a body, a surface or a curve, as
// lists of point and curve solutions with the input cells they lie on. Any
// query runs the operator first when it has not run.
//
// Bad input raises KROTopOpInError (catalog "BrepOps") with the platform's
// argument keys ("GeoObInNull", "GeoObInForeign", "GeoObInRemoved") before
// anything is made; a failed run leaves nothing in the factory.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROSurParam.h"

class KROBody;
class KROCell;
class KROCurve;
class KROEdgeCurve;
class KROFace;
class KROGeoFactory;
class KROMacroPoint;
class KROSurface;
class FaceLocationData;
class KROIntersectionCrvSur;

class KRO_BREPOPS_EXPORT KROIntersectionBodyBody {
 public:
  KROIntersectionBodyBody(KROGeoFactory* factory, KROBody* body1, KROBody* body2);
  virtual ~KROIntersectionBodyBody();
  KROIntersectionBodyBody(const KROIntersectionBodyBody&) = delete;
  KROIntersectionBodyBody& operator=(const KROIntersectionBodyBody&) = delete;
  virtual void Run();

  void BeginningPoint();
  int GetNumberOfPoints();
  int NextPoint();
  // The current point with the cells of body1 and body2 it lies on (the one
  // of lowest dimension of each body; null when none).
  KROMacroPoint* GetPoint(KROCell*& cell1, KROCell*& cell2);
  void BeginningCurve();
  int GetNumberOfCurves();
  int NextCurve();
  KROEdgeCurve* GetCurve(KROCell*& cell1, KROCell*& cell2);
  // Limits of the current result edge between its vertices.
  void GetCurveLimits(KROCrvLimits& limits);
  // The result body; from then on the caller owns it and its cells.
  KROBody* GetBody();

 protected:
  struct Solution {
    KROCell* cell = nullptr;
    KROCell* cell1 = nullptr;
    KROCell* cell2 = nullptr;
    void* geometry = nullptr;
    int16_t dimension = 0;
  };
  KROIntersectionBodyBody(KROGeoFactory* factory, KROBody* body2);
  void SetBody1(KROBody* body1) { _body1 = body1; }
  void RunIfNeeded();
  const Solution* CurrentPoint() const;

  KROGeoFactory* _factory;
  KROBody* _body1 = nullptr;
  std::vector<Solution> _solutions;
  KROBody* _body2;
  int16_t _hasRun = 0;
  int16_t _handedOut = 0;
  int _nbPoints = 0, _pointCursor = -1;
  int _nbCurves = 0, _curveCursor = -1;
  KROBody* _result = nullptr;
};

// A surface with a body: the whole surface as a temporary skin stands in
// body1's place (its cells are not reported).
class KRO_BREPOPS_EXPORT KROIntersectionSurfaceBody : public KROIntersectionBodyBody {
 public:
  KROIntersectionSurfaceBody(KROGeoFactory* factory, KROSurface* surface, KROBody* body);
  ~KROIntersectionSurfaceBody() override;
  void Run() override;
  // The current point's parameters on the surface and the body's cell it
  // lies on. Raises TopologicalOperatorsInternalError 0x20001 when no
  // parameters can be found.
  void GetSurParam(KROSurParam& uv, KROCell*& cell);

 private:
  KROSurface* _surface;
};

// A curve with the faces of a body, without the cell machinery: the points
// of the curve inside the faces.
class KRO_BREPOPS_EXPORT KROIntersectionCurveBody {
 public:
  KROIntersectionCurveBody(KROGeoFactory* factory, KROCurve* curve, KROBody* body);
  virtual ~KROIntersectionCurveBody();
  KROIntersectionCurveBody(const KROIntersectionCurveBody&) = delete;
  KROIntersectionCurveBody& operator=(const KROIntersectionCurveBody&) = delete;
  virtual void Run();
  void SetCurve(KROCurve* curve);
  void BeginningPoint();
  int NextPoint();
  int GetNumberOfPointSolutions();
  void GetCrvParam(KROCrvParam& param);
  void GetSurParam(KROSurParam& param);
  KROFace* GetCell();

 private:
  struct Domain;
  void RunIfNeeded(bool resetCursor);

  KROGeoFactory* _factory;
  KROBody* _body;
  KROCurve* _curve;
  int16_t _hasRun = 0;
  int _cursor = -1;
  bool _domainsPrepared = false;
  std::vector<Domain*> _domains;
  KROIntersectionCrvSur* _op = nullptr;
  FaceLocationData* _faceData = nullptr;
  KROFace* _dataFace = nullptr;
  std::vector<KROCrvParam> _crvParams;
  std::vector<KROSurParam> _surParams;
  std::vector<KROFace*> _faces;
};

#endif
