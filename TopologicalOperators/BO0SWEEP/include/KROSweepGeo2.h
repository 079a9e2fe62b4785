#ifndef KROSweepGeo2_h
#define KROSweepGeo2_h
// The geometry of a sweep's generated cells: a definition holding one of the
// platform's two mechanisms (an extrusion definition with one extrusion per
// cell, or an extruder with one extruded object per cell), and the per-cell
// object that hides which one is behind it.
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvLimits.h"
#include "KROListPtr.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"

class KROBody;
class KROCurve;
class KROEdge;
class KROExtrude;
class KROExtrudeDef;
class KROExtruded;
class KROExtruder;
class KROGeoFactory;
class KROGeometry;
class KROSurParam;
class KROSurface;
class KROVertex;

// Kinds of sweep: 1 prism, 2 revolution, 3 offset, 4 general.
enum KROSweepType : int32_t { KROSweepPrism = 1, KROSweepRevolution = 2, KROSweepOffset = 3, KROSweepGeneral = 4 };

// Every refusal below is KROTopOpInError 2 "TopOpInInvalidProfileBody" (a
// definition of the wrong flavour for the operation, or a kind without
// one), preceded at modeler trace level -10 or lower by the line
// "Functional Error in KROSweepGeo2Def:: Wrong type".
class KRO_BREPOPS_EXPORT KROSweepGeo2Def {
 public:
  // Made for a prism (along any straight center, the profile at the origin)
  // or a revolution (about the axis), making its geometry in the factory
  // given (the result's: cells take geometry of their own factory only):
  // an extrusion definition for flavour 1, an extruder for 0.
  // Owns what it makes.
  KROSweepGeo2Def(KROSweepType type, const KROMathAxis& axis, unsigned char flavour, KROGeoFactory* factory);
  // The general sweep's: given, not owned; flavour 1 needs the definition,
  // 0 the extruder.
  KROSweepGeo2Def(unsigned char flavour, KROExtrudeDef* definition, KROExtruder* extruder);
  ~KROSweepGeo2Def();
  KROSweepGeo2Def(const KROSweepGeo2Def&) = delete;
  KROSweepGeo2Def& operator=(const KROSweepGeo2Def&) = delete;

  unsigned char GetFlavour() const { return _flavour; }
  KROExtrudeDef* GetExtrudeDef() const { return _def; }
  KROExtruder* GetExtruder() const { return _extruder; }
  // Extruder only.
  void SetCenterBody(KROBody* body);
  void SetProfileBody(KROBody* body);
  void SetExistingSurfaces(const KROListPtr<KROSurface>* surfaces);
  void GetDiscontinuityVerticesOnCenter(KROListPtr<KROVertex>& vertices, KROListPtr<KROEdge>& edges,
                                        std::vector<KROCrvLimits>& limits);
  // Definition or extruder.
  void SetCenterCurves(const KROListPtr<KROCurve>& curves, const std::vector<int>& orientations);
  // Where the profile lies along the center (null: the center's start).
  void SetPlacement(const KROMathPoint* point);
  KROMathDirection GetDeriv(KROSurface* surface, const KROSurParam& param, KROCurve* center) const;

 private:
  unsigned char _flavour;
  KROExtrudeDef* _def = nullptr;
  KROExtruder* _extruder = nullptr;
  bool _owned;
};

// The geometric object of one generated cell (owned by the cell's record).
class KRO_BREPOPS_EXPORT KROSweepGeo2 {
 public:
  // Limits are used for curves only; the C1 flag of a center vertex (0: a
  // corner, traced at level -10 or lower) gives the extruder's continuity.
  // Neighbours are the objects of the cells around this one, with the
  // geometries linking them and their signs.
  KROSweepGeo2(int profileDim, KROGeometry* profile, const KROCrvLimits& profileLimits, int centerDim,
               KROGeometry* center, const KROCrvLimits& centerLimits, unsigned char c1,
               const KROListPtr<KROSweepGeo2>& neighbours, const KROListPtr<KROGeometry>& geometries,
               const std::vector<int>& signs, const KROSweepGeo2Def& definition);
  ~KROSweepGeo2();
  KROSweepGeo2(const KROSweepGeo2&) = delete;
  KROSweepGeo2& operator=(const KROSweepGeo2&) = delete;

  KROGeometry* GetResult();
  // The pcurve or point of this cell on the neighbouring cell of `other`.
  KROGeometry* GetResult(KROGeometry* g1, KROGeometry* g2, KROSweepGeo2* other, KROGeometry* g3);
  int IsOrientationChanged();
  // The extruded object's split parameters (null: none); an extrusion
  // object raises.
  void GetCuttingParams(class KROSetOfCrvParams*& params);
  KROExtrude* GetExtrude() const { return _extrude.get(); }
  KROExtruded* GetExtruded() const { return _extruded.get(); }

 private:
  std::unique_ptr<KROExtrude> _extrude;
  std::unique_ptr<KROExtruded> _extruded;
};
#endif
