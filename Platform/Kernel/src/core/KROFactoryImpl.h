#ifndef KROFactoryImpl_h
#define KROFactoryImpl_h
#include <deque>
#include <map>
#include <vector>

#include "KROGeoFactory.h"
#include "KROMergedCurveMaps.h"
#include "KROObjectNode.h"
#include "KROObjectPool.h"

namespace kro_kernel {

// Hook through which the B-rep part of the kernel creates bodies for the
// factory (set once when the library loads).
typedef KROBody* (*BodyCreator)(FactoryImpl* factory);
void SetBodyCreator(BodyCreator creator);

// Our geometry factory. Its metaobject answers "KRORootContainerPLX".
class FactoryImpl : public KROGeoFactory {
  KRO_DECLARE_CLASS(FactoryImpl)
 public:
  FactoryImpl(FactoryImpl* parent, double resolution);

  double GetResolution(int kind = 0) const override;
  double GetModelSize() const override { return _modelSize; }
  void SetModelSize(double size) override;
  double GetSmallLengthTolerance() const override { return _resolution; }
  KROGeoFactory* GetFactory() override { return this; }
  KROGeoFactory* GetImplicitFactory() override;
  KROGeoFactory* GetParentFactory() const override { return _parent; }
  KROBody* CreateBody() override;
  int Remove(KROGeometry* object, int mode = 0) override;
  int IsValidObject(const KROGeometry* object) const override;
  int ReclaimRemoved() override;
  int GetNbObjects() const override { return _live; }
  KROGeometry* GetObjectByTag(int32_t tag) const override;
  int32_t GetLastTag() const override { return static_cast<int32_t>(_byTag.size()); }
  void GetObjects(KROGeometryVector& objects, int32_t typeCode = 0) const override;
  void DeclareKey(int32_t key, int code) override { _keys[key] = code; }
  int GetKeyCode(int32_t key) const override;

  // ---- geometry creation (defined in src/geom/KROFactoryGeometry.cpp)
  KROLine* CreateLine(const KROMathPoint& first, const KROMathPoint& second) override;
  KROLine* CreateLine(const KROMathPoint& origin, const KROMathVector& direction,
                      const KROCrvLimits* limits = nullptr) override;
  KROCircle* CreateCircle(double radius, const KROMathPlane& plane, double startAngle, double endAngle) override;
  KROCircle* CreateCircle(const KROMathAxis& axis, double radius, double startAngle, double endAngle) override;
  KROEllipse* CreateEllipse(double s1, double s2, const KROMathPlane& plane, double startAngle,
                            double endAngle) override;
  KRONurbsCurve* CreateNurbsCurve(const KROKnotVector& knots, const std::vector<KROMathPoint>& poles,
                                  const std::vector<double>* weights = nullptr) override;
  KROPlane* CreatePlane(const KROMathPoint& p1, const KROMathPoint& p2, const KROMathPoint& p3) override;
  KROPlane* CreatePlane(const KROMathPlane& plane) override;
  KROPlane* CreatePlane(const KROMathPoint& origin, const KROMathVector& normal) override;
  KROPlane* CreatePlane(const KROMathPoint& origin, const KROMathVector& first, const KROMathVector& second) override;
  KROCylinder* CreateCylinder(const KROMathAxis& axis, double radius, double heightStart, double heightEnd,
                              double angleStart, double angleEnd) override;
  KROCone* CreateCone(const KROMathAxis& axis, double radius, double coneAngle, double angleStart, double angleEnd,
                      double slantStart, double slantEnd) override;
  KROSphere* CreateSphere(const KROMathAxis& axis, double radius, double longitudeStart, double longitudeEnd,
                          double latitudeStart, double latitudeEnd) override;
  KROSphere* CreateSphere(const KROMathPoint& center, double radius) override;
  KROTorus* CreateTorus(const KROMathAxis& axis, double majorRadius, double majorStart, double majorEnd,
                        double minorRadius, double minorStart, double minorEnd) override;
  KRORevolutionSurface* CreateRevolutionSurface(KROCurve* profile, const KROMathPoint& origin,
                                                const KROMathVector& direction, double angleStart,
                                                double angleEnd) override;
  KROTabulatedCylinder* CreateTabulatedCylinder(KROCurve* directrix, const KROMathVector& direction, double start,
                                                double end) override;
  KRONurbsSurface* CreateNurbsSurface(const KROKnotVector& uKnots, const KROKnotVector& vKnots,
                                      const std::vector<KROMathPoint>& poles,
                                      const std::vector<double>* weights = nullptr) override;
  KROBezierSurface* CreateBezierSurface(int nbUPoles, int nbVPoles, const std::vector<KROMathPoint>& poles,
                                        const std::vector<double>* weights = nullptr) override;
  KROOffsetSurface* CreateOffsetSurface(KROSurface* base, double value, const KROSurLimits* limits = nullptr) override;
  KROFilletSurface* CreateFilletSurface(const KROKnotVector& uKnots, const KROKnotVector& vKnots,
                                        const std::vector<KROMathPoint>& poles, const std::vector<double>* weights,
                                        KROSurface* support0, double value0, KROSurface* support1, double value1,
                                        int circularIsos, const KROFilletTracks* tracks = nullptr) override;
  KROPLine* CreatePLine(const KROSurParam& start, const KROSurParam& end, KROSurface* surface) override;
  KROPLine* CreatePLine(KROSurface* surface, const KROSurParam& origin, const KROMathVector2D& direction,
                        const KROCrvLimits* limits = nullptr) override;
  KROPCircle* CreatePCircle(double radius, const KROSurParam& center, double startAngle, double endAngle,
                            KROSurface* surface) override;
  KROPEllipse* CreatePEllipse(double s1, double s2, double axisAngle, const KROSurParam& center, double startAngle,
                              double endAngle, KROSurface* surface) override;
  KROPNurbs* CreatePNurbs(KROSurface* surface, const KROKnotVector& knots, const std::vector<KROMathPoint2D>& poles,
                          const std::vector<double>* weights = nullptr) override;
  KROPSpline* CreatePSpline(KROSurface* surface, const KROKnotVector& knots,
                            const std::vector<KROMathPoint2D>& poles) override;
  KROConstantLaw* CreateConstantLaw(double value) override;
  KROLaw* CreateLinearLaw() override;
  // (the five below are defined in src/geom/KROGeomLaws.cpp)
  KROSplineLaw* CreateSplineLaw(int nbPoints, const double* x, const double* y) override;
  KROLaw* CreateLawFromSpline(const KROSplineLaw* spline) override;
  KROLaw* CreateExtendedLaw(const KROSplineLaw* spline, double low, double high, int mode) override;
  KROLaw* CreatePiecewisePolynomialLaw(int nbIntervals, const double* knots,
                                       const KROMathPolynomX* const* polynomials) override;
  KROLaw* CreatePolynomialLaw(double low, double high, const KROMathPolynomX& polynomial) override;
  // ---- end of geometry creation

  // ---- points and edge curves (defined in src/points/KROFactoryPoints.cpp)
  KROCartesianPoint* CreateCartesianPoint(const KROMathPoint& position) override;
  // (defined in src/points/KROCloudOfPoints.cpp)
  KROCloudOfPoints* CreateCloudOfPoints(const std::vector<KROMathSetOfPoints>& sets, double step) override;
  KROPointOnCurve* CreatePointOnCurve(KROCurve* curve, const KROCrvParam& param) override;
  KROPointOnSurface* CreatePointOnSurface(KROSurface* surface, const KROSurParam& param) override;
  KROPointOnEdgeCurve* CreatePointOnEdgeCurve(KROCurve* curve, const KROCrvParam& param,
                                              KROEdgeCurve* edgeCurve) override;
  KROPointOnEdgeCurve* CreatePointOnEdgeCurve(KROEdgeCurve* edgeCurve, int count, KROCurve* const curves[],
                                              const KROCrvParam params[]) override;
  KROMacroPoint* CreateMacroPoint(KROPoint* first = nullptr, KROPoint* second = nullptr) override;
  KROPoint* CreatePointCopy(KROPoint* point) override;
  KROEdgeCurve* CreateEdgeCurve(KROCurve* curve, int16_t orientation = 1) override;
  KROEdgeCurve* CreateMergedCurve(int count, KROCurve* const curves[], const int16_t orientations[],
                                  double tolerance) override;
  // As CreateMergedCurve, with the maps of members known by construction
  // (see KROMergedCurveMaps.h).
  KROEdgeCurve* CreateMergedCurveAlong(int count, KROCurve* const curves[], const int16_t orientations[],
                                       const kro_platform::KROKnownParamMap maps[], double tolerance);
  KROEdgeCurve* CreateEdgeCurveWithPCurve(KROEdgeCurve* edgeCurve, KROPCurve* pcurve, int16_t orientation = 1,
                                          double tolerance = 0.0) override;
  KROEdgeCurve* CreateEdgeCurveFromTwoCurves(KROCurve* first, const KROCrvLimits& firstLimits, KROCurve* second,
                                             const KROCrvLimits& secondLimits, int16_t orientation,
                                             double value = 1.0, int count = 0,
                                             const double pairs[] = nullptr) override;
  KROEdgeCurve* CreateCompositeEdgeCurve(int count, KROCurve* const curves[], const int16_t orientations[],
                                         const KROCrvLimits limits[], double tolerance = 0.0) override;
  // ---- end of points and edge curves

  // Internal services.
  // The node of an object of this factory; raises KROGeoObInError for null,
  // removed or foreign objects (the text names the caller's argument).
  // (A factory's implementation is the factory itself: GetImpl is not
  // overridden.)
  ObjectNode* Check(const KROGeometry* object, const char* what) const {
    return CheckArgument(object, what ? what : "object", this);
  }
  // The factory that made the object at this address and still holds it
  // (live or tombstone), or null; the object is not read.
  static FactoryImpl* Holder(const KROGeometry* object);
  // KROCheckObjectArgument's check, answering the object's node: `factory`
  // is the implementation the object must belong to (GetImpl(0) of the
  // caller's factory), or null for any open factory. Check calls it with
  // itself, sparing the caller's lookup of its implementation; the table's
  // probe is made here, in line.
  static ObjectNode* CheckArgument(const KROGeometry* object, const char* what, const KROBaseUnknown* factory);
  bool Closing() const { return _closing; }
  void Register(ObjectNode* node) { Register(node, node->AsGeometry()); }
  void Register(ObjectNode* node, KROGeometry* object);
  // Testing seam: the nth creation from now raises (once); 0 disarms.
  void RaiseAtCreation(int nth) { _raiseAt = nth > 0 ? nth : 0; }
  void Close();
  // The memory of the factory's objects.
  ObjectPool& Pool() { return _pool; }

 protected:
  ~FactoryImpl() override;

 private:
  void RemoveNode(ObjectNode* node);

  // First: it goes last, after every object (Close, in the destructor).
  ObjectPool _pool;
  FactoryImpl* _parent;
  FactoryImpl* _implicit = nullptr;
  double _resolution;
  double _angular = 0.001;
  double _modelSize = 1.0e6;
  std::vector<ObjectNode*> _byTag;  // index tag - 1; null once freed
  std::vector<int32_t> _tombstones;  // tags of removed objects not yet freed
  int _live = 0;
  bool _closing = false;
  int _raiseAt = 0;
  std::map<int32_t, int> _keys;
  // The links of the objects being removed, one list per depth of a
  // cascading removal, kept from one removal to the next (a deque: a deeper
  // level never moves a shallower one's list).
  std::deque<std::vector<KROGeometry*>> _removalLinks;
  size_t _removalDepth = 0;
};

// The node's factory answers whether uses are still counted (not while it
// closes), as ObjectNode::Use does.
inline void ObjectNode::AddUse() {
  if (_factory && _factory->Closing()) return;
  ++_uses;
}

}  // namespace kro_kernel
#endif
