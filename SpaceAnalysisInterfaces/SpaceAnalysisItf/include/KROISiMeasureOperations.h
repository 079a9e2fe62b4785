/*
 * Defines the abstract contract for measuring one item, with the enumerations its signatures use.
 * The kind tests return an int, so a client can use them to choose the queries that fit the item.
 * DistanceBetween has four overloads, formed by two independent choices: with or without
 * measure-as kinds, and with or without realised item types and their vectors. Every operation is
 * pure, so a concrete component implements them all or inherits them from a class that does.
 */
#ifndef KROISiMeasureOperations_h
#define KROISiMeasureOperations_h
#include "KROBaseUnknown.h"
#include "KROGUID.h"
#include "KROMath3x3Matrix.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "SpatialAnalysisItfExport.h"

// Forward declarations are enough, as the signatures use these types only through pointers or
// through a reference to a handle.
class KROGeoFactory;
class KROGeometry;
class KROBody;
class KROIContainer;
typedef KROHandle<KROIContainer> KROIContainer_var;

// Kinds that measure components exchange; the values are ours, from 0.
enum KROSiMeasureEdgeType { KROSiEdgeUnknown = 0, KROSiEdgeLine, KROSiEdgeCircle, KROSiEdgeCurve };
// Enumerators are numbered by position: KROMeasureAsPlane is 3 and would become 4 if one were
// inserted before it. Add new ones at the end, or components already built will disagree on the
// values.
enum KROMeasureAsType { KROMeasureAsIs = 0, KROMeasureAsPoint, KROMeasureAsLine, KROMeasureAsPlane };
enum KRORealisedItemType { KRORealisedNone = 0, KRORealisedPoint, KRORealisedEdge, KRORealisedSurface };
enum KROExtend { KROExtendNone = 0, KROExtendInfinite };

// Declared here but defined beside the identifiers of the other interfaces, in the source that
// also creates the metaobject.
extern KRO_SPATIALANALYSIS_EXPORT const IID IID_KROISiMeasureOperations;

// What a measured item is and what can be measured on it. The reference
// arguments of DistanceBetween, AngleBetween and Intersect carry results as
// each implementation defines.
class KRO_SPATIALANALYSIS_EXPORT KROISiMeasureOperations : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROISiMeasureOperations)
 public:
  // The order of the virtual functions fixes the layout of the call table, so inserting or moving
  // one requires rebuilding both implementers and callers.
  virtual int IsAPoint() = 0;
  virtual int IsAnEdge() = 0;
  virtual int IsASurface() = 0;
  virtual int IsAVolume() = 0;
  virtual int IsAComplexItem() = 0;
  virtual KROMathPoint GetPoint() = 0;
  virtual KROSiMeasureEdgeType GetEdgeType() = 0;
  virtual double GetLength() = 0;
  virtual KROMathPoint GetStartPoint() = 0;
  virtual KROMathPoint GetEndPoint() = 0;
  // The valid range of the parameter is not fixed here; a caller has to know it from the
  // implementing component.
  virtual KROMathPoint GetPointAtParam(double parameter) = 0;
  virtual KROMathVector GetTangentAtParam(double parameter) = 0;
  virtual double GetRadius() = 0;
  virtual double GetAngle() = 0;
  virtual KROMathPoint GetCenterPoint() = 0;
  virtual double GetSurfaceArea() = 0;
  virtual KROMathPoint GetSurfaceCOfG() = 0;
  virtual double GetVolume() = 0;
  virtual double GetVolumeWetArea() = 0;
  virtual KROMathPoint GetVolumeCOfG() = 0;
  virtual KROMath3x3Matrix GetVolumeInertiaMatrix() = 0;
  // Unlike the reference arguments, the four vectors are pointers and can be null, so an
  // implementation has to test them before writing.
  virtual void DistanceBetween(KROBaseUnknown* other, KROMathTransformation& position, KROMeasureAsType as1,
                               KROMeasureAsType as2, double& d1, double& d2, double& d3, double& d4,
                               KROMathPoint& p1, KROMathPoint& p2, KRORealisedItemType& r1, KROMathVector* v1,
                               KROMathVector* v2, KRORealisedItemType& r2, KROMathVector* v3, KROMathVector* v4,
                               KROExtend e1, KROExtend e2) = 0;
  // The third argument separates the overloads: a KROMeasureAsType selects this form or the one
  // above, a double the two below.
  virtual void DistanceBetween(KROBaseUnknown* other, KROMathTransformation& position, KROMeasureAsType as1,
                               KROMeasureAsType as2, double& d1, double& d2, double& d3, double& d4,
                               KROMathPoint& p1, KROMathPoint& p2, KROExtend e1, KROExtend e2) = 0;
  virtual void DistanceBetween(KROBaseUnknown* other, KROMathTransformation& position, double& d1, double& d2,
                               double& d3, double& d4, KROMathPoint& p1, KROMathPoint& p2, KRORealisedItemType& r1,
                               KROMathVector* v1, KROMathVector* v2, KRORealisedItemType& r2, KROMathVector* v3,
                               KROMathVector* v4, KROExtend e1, KROExtend e2) = 0;
  virtual void DistanceBetween(KROBaseUnknown* other, KROMathTransformation& position, double& d1, double& d2,
                               double& d3, double& d4, KROMathPoint& p1, KROMathPoint& p2, KROExtend e1,
                               KROExtend e2) = 0;
  // The kinds follow the points here, whereas DistanceBetween takes them before its distances.
  virtual void AngleBetween(KROBaseUnknown* other, KROMathTransformation& position, KROMathPoint& p1,
                            KROMathPoint& p2, KROMeasureAsType as1, KROMeasureAsType as2, double& angle) = 0;
  virtual void AngleBetween(KROBaseUnknown* other, KROMathTransformation& position, KROMathPoint& p1,
                            KROMathPoint& p2, double& angle) = 0;
  // The array pointer is itself passed by reference, so an implementation can replace it and
  // report the number of entries in count.
  virtual void Intersect(KROBaseUnknown* other, KROMathTransformation& position, KROGeoFactory* factory,
                         int& count, KROBaseUnknown**& results) = 0;
  virtual KROGeometry* GetGeometryEquivalent() = 0;
  virtual KROBody* GetDuplicatedBody(KROIContainer_var& container, KROGeoFactory* factory,
                                     KROMathTransformation& position, KROExtend extend) = 0;
};
KRO_DECLARE_HANDLER(KROISiMeasureOperations);

#endif
