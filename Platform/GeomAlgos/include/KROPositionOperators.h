#ifndef KROPositionOperators_h
#define KROPositionOperators_h
#include <memory>
#include <vector>

#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROFace;
class KROGeoFactory;
class KROPCurve;
class KROSurface;
class KROVolume;

namespace kro_platform {
class KROClassifier2D;
}

// Position of a surface parameter against one loop of pcurves: element i
// (from 0) runs from starts[i] to ends[i] of pcurves[i] (parameters of the
// pcurve; a start above the end runs it backwards), the loop closing from
// the last element's end to the first's start. All pcurves lie on one
// surface. Reusable with a new parameter.
class KRO_GEOMALGOS_EXPORT KROPositionPtLoop : public KROGeoOperator {
 public:
  // Raises KROGeoOpInError for no element, a null pcurve or pcurves on
  // different surfaces; a tolerance that is not positive takes the
  // factory's resolution.
  KROPositionPtLoop(KROGeoFactory* factory, const KROSurParam& uv, int count, KROPCurve* const pcurves[],
                    const KROCrvParam starts[], const KROCrvParam ends[], double tolerance);
  ~KROPositionPtLoop() override;
  void SetUV(const KROSurParam& uv);
  // A box of parameters where the answer is wanted: a parameter outside it
  // answers outside at once (an empty box removes the restriction).
  void SetBoxUV(const KROSurLimits& box);
  void Run() override;
  // 1 inside, 0 on the loop, -1 outside.
  int GetPosition() const;
  // 1 when the loop runs counter-clockwise in the parameter plane, -1
  // clockwise, 0 undecided.
  int GetOrientation() const;
  // On the loop: the element (from 0) and its pcurve parameter. Answers 1,
  // or 0 (outputs unchanged) when the parameter is not on the loop.
  int GetPositionOnFrontier(int& element, KROCrvParam& param) const;

 private:
  kro_platform::KROClassifier2D* _classifier;
  std::vector<KROPCurve*> _pcurves;
  KROSurParam _uv;
  KROSurLimits _box;
  int _position = -1;
  int _element = -1;
  double _param = 0.0;
};

// Orientation of one loop of pcurves (same description as above): 1
// counter-clockwise, -1 clockwise, other values undecided.
class KRO_GEOMALGOS_EXPORT KROOrientationLoop : public KROGeoOperator {
 public:
  KROOrientationLoop(KROGeoFactory* factory, int count, KROPCurve* const pcurves[], const KROCrvParam starts[],
                     const KROCrvParam ends[]);
  void Run() override;
  int GetOrientation() const;

 private:
  std::vector<KROPCurve*> _pcurves;
  std::vector<double> _starts, _ends;
  int _orientation = 0;
};

// Position of a point against the region bounded by faces given as pcurves:
// face f has edgeCounts[f] elements (its loops one after the other, each
// closing where its first element started), taken in order from the
// arrays; faceBoxes (may be null) bound each face's parameters.
class KRO_GEOMALGOS_EXPORT KROPositionPtVol : public KROGeoOperator {
 public:
  KROPositionPtVol(KROGeoFactory* factory, int nbFaces, const int edgeCounts[], KROPCurve* const pcurves[],
                   const KROCrvParam starts[], const KROCrvParam ends[], const KROSurLimits* faceBoxes,
                   const KROMathPoint& point, double tolerance);
  ~KROPositionPtVol() override;
  void SetPoint(const KROMathPoint& point);
  void Run() override;
  // 1 inside, 0 on the boundary, -1 outside.
  int GetPosition() const;

 private:
  struct Face;
  std::vector<std::unique_ptr<Face>> _faces;
  KROMathPoint _point;
  int _position = -1;
};

// Position of a point against a volume cell.
class KRO_GEOMALGOS_EXPORT KROPositionPtVolOperator : public KROGeoOperator {
 public:
  KROPositionPtVolOperator(KROGeoFactory* factory, const KROMathPoint& point, KROVolume* volume);
  void SetPoint(const KROMathPoint& point);
  void Run() override;
  // -1 inside, 1 outside, 2 on the boundary.
  int GetPosition() const;
  // On the boundary: the face and the surface parameter (answers 1), else 0.
  int GetBoundaryInformation(KROFace*& face, KROSurParam& uv) const;

 private:
  KROMathPoint _point;
  KROVolume* _volume;
  int _position = 1;
  const KROFace* _face = nullptr;
  KROSurParam _uv;
};

// Creation function (run by the caller). Raises KROGeoOpInError for a null
// volume.
KRO_GEOMALGOS_EXPORT KROPositionPtVolOperator* KROCreatePositionPtVolOperator(KROGeoFactory* factory,
                                                                              const KROMathPoint& point,
                                                                              KROVolume* volume);

#endif
