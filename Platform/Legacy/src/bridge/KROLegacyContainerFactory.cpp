// The geometry factory of an older container: a workspace element of an
// older model answers KROGeoFactory. Its objects are the geometry of the
// elements the workspace holds, by element number (the tag); cartesian
// points, lines, circles, ellipses, planes and NURBS curves and surfaces
// made through it are older elements of the workspace. Geometry of other
// kinds, bodies and laws are not made in older containers.
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "KROBaseUnknown.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROEllipse.h"
#include "KRODictionary.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROLateTypes.h"
#include "KROLegacyBridge.h"
#include "KROLegacyExtension.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"
#include "KROCrvLimits.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROPlane.h"
#include "NOVRAModel.h"

namespace {

// Makes and finds geometry in one workspace, which Bound names by a model number and an element
// number; Model() looks both up again at each use and raises once either is gone. A create call
// checks its arguments, lays out arrays for the bridge routine and runs it with the model's
// current workspace switched to this one, then turns the new element number into a typed view.
// Views come from Hand, which keeps one handle per element for creation and lookups alike. Calls
// the container does not serve raise through Refuse. KROLegacyContainerFactoryOf starts from an
// element, finds its workspace and keeps one factory per workspace while the model is open.
class KROLegacyContainerFactory final : public KROLegacyExtension<KROGeoFactory> {
  KRO_DECLARE_CLASS(KROLegacyContainerFactory)
 public:
  // The upcast goes by way of KROGeoFactory, which fixes the base through which the KROBaseUnknown
  // pointer is reached.
  static KROBaseUnknown* CreateItself() { return static_cast<KROGeoFactory*>(new KROLegacyContainerFactory); }

  // The extension behaviour (KROLegacyExtension): the workspace's object
  // owns one reference, every further one keeps the object alive with it.
  void Bound(int32_t model, int32_t element) override {
    // Numbers are kept, not pointers: a model closed later is then found missing by its number
    // instead of being reached through a dangling pointer.
    _model = model;
    _element = element;
  }

  double GetResolution(int kind) const override {
    // Kind 1 is a fixed angular value, the same for each model; any other kind, unknown ones
    // included, gets the model's first tolerance.
    return kind == 1 ? kro_tol::kRootAngularResolution : Tolerances()[0];
  }
  double GetModelSize() const override {
    return Tolerances()[2];
  }
  void SetModelSize(double size) override {
    // Written as a negated comparison so that NaN fails too; infinity needs the second test.
    if (!(size > 0.0) || !std::isfinite(size)) KRORaiseGeoObIn("GeoObInModelSize", "the model size must be positive");
    // gistol sets the tolerances together, so the present ones are read first and handed back
    // unchanged around the new size.
    std::array<double, 5> t = Tolerances();
    int32_t error = 0;
    if (gistol(Model(), t[0], t[1], size, t[3], t[4], error) != 0) Refuse("SetModelSize");
  }
  double GetSmallLengthTolerance() const override {
    return Tolerances()[0];
  }
  KROGeoFactory* GetFactory() override {
    return this;
  }
  KROGeoFactory* GetImplicitFactory() override { Refuse("GetImplicitFactory"); }
  KROGeoFactory* GetParentFactory() const override {
    return nullptr;
  }
  KROBody* CreateBody() override { Refuse("CreateBody"); }
  int Remove(KROGeometry* object, int) override {
    // An object of another model or workspace, an erased one and null all give element 0, and the
    // answer is then 0 with nothing touched.
    const int32_t element = ElementIn(object);
    if (!element) return 0;
    int32_t error = 0;
    if (gieras(Model(), element, error) != 0) return 0;
    // The handle goes only after gieras has succeeded, so a refused removal leaves the view in
    // place. This gives up the factory's own hold on the object: a caller that goes on using it
    // needs a reference of its own.
    _handed.erase(element);
    return 1;
  }
  int IsValidObject(const KROGeometry* object) const override {
    return ElementIn(object) ? 1 : 0;
  }
  int ReclaimRemoved() override {
    return 0;
  }
  int GetNbObjects() const override {
    // Counting collects the objects, so the first call binds a view for each held element, and
    // every call walks the element numbers of the whole model.
    KROGeometryVector objects;
    GetObjects(objects, 0);
    return static_cast<int>(objects.size());
  }
  KROGeometry* GetObjectByTag(int32_t tag) const override {
    return Hand(tag);
  }
  int32_t GetLastTag() const override {
    // This is the count for the whole model, erased elements and those of other workspaces
    // included. A tag up to this value can therefore still answer null from GetObjectByTag.
    return static_cast<int32_t>(Model()->Store().elements.size());
  }
  void GetObjects(KROGeometryVector& objects, int32_t typeCode) const override {
    objects.clear();
    const int32_t last = GetLastTag();
    // Element numbers start at 1. Hand answers null for elements that are erased, held elsewhere
    // or without geometry, so the result holds this container's geometry alone, in increasing tag
    // order; type code 0 takes every kind.
    for (int32_t n = 1; n <= last; ++n)
      if (KROGeometry* g = Hand(n))
        if (typeCode == 0 || g->GetTypeCode() == typeCode) objects.push_back(g);
  }
  void DeclareKey(int32_t key, int code) override {
    // Declaring a key again replaces its code. The keys live in this object and are not written to
    // the model.
    _keys[key] = code;
  }
  int GetKeyCode(int32_t key) const override {
    const auto it = _keys.find(key);
    // An undeclared key answers 0, which a caller cannot tell from a key declared with code 0.
    return it == _keys.end() ? 0 : it->second;
  }
  // A line element (2/1) of this container: origin, unit direction and its
  // limits as the parameter range.
  KROLine* CreateLine(const KROMathPoint& first, const KROMathPoint& second) override {
    // The difference is passed on unscaled, as Line divides by the length itself. With limits 0
    // and length the parameter is the distance from the first point: (0,0,0) to (3,4,0) gives
    // direction (0.6, 0.8, 0) and limits 0 to 5.
    const KROMathVector d = second - first;
    const double length = d.Norm();
    if (!(length > 0) || !std::isfinite(length)) KRORaiseGeoObIn("GeoObInValue", "the line's points are one");
    return Line(first, d, 0, length);
  }
  KROLine* CreateLine(const KROMathPoint& origin, const KROMathVector& direction,
                      const KROCrvLimits* limits) override {
    const double size = GetModelSize();
    return limits ? Line(origin, direction, limits->GetLowValue(), limits->GetHighValue())
                  : Line(origin, direction, -size, size);
  }
  // A circle element (20/1) in the plane (its origin the centre) or the
  // axis system, between two angles in radians (at most one turn).
  KROCircle* CreateCircle(double radius, const KROMathPlane& plane, double startAngle, double endAngle) override {
    return Conic("CreateCircle", plane.GetOrigin(), plane.GetFirstDirection(), plane.GetSecondDirection(), radius,
                 radius, startAngle, endAngle);
  }
  KROCircle* CreateCircle(const KROMathAxis& axis, double radius, double startAngle, double endAngle) override {
    // The axis system's third direction is not read: Conic takes the normal from the first two, so
    // the sense of rotation is from the first to the second.
    return Conic("CreateCircle", axis.GetOrigin(), axis.GetFirstDirection(), axis.GetSecondDirection(), radius,
                 radius, startAngle, endAngle);
  }
  // An ellipse element (21/1) of semi-axes s1 along the plane's first
  // direction and s2.
  KROEllipse* CreateEllipse(double s1, double s2, const KROMathPlane& plane, double startAngle,
                            double endAngle) override {
    // The view type must be named here, since Conic answers a KROCircle by default.
    return Conic<KROEllipse>("CreateEllipse", plane.GetOrigin(), plane.GetFirstDirection(), plane.GetSecondDirection(), s1, s2,
                 startAngle, endAngle);
  }
  // A NURBS curve element (46/1) over the knot vector's whole range.
  KRONurbsCurve* CreateNurbsCurve(const KROKnotVector& knots, const std::vector<KROMathPoint>& poles,
                                  const std::vector<double>* weights) override {
    const std::vector<double>& k = knots.GetKnots();
    const std::vector<int>& m = knots.GetMultiplicities();
    // At least two knots are required before front() and back() are used as the curve's limits
    // below. The pole count must match what the knots imply: for degree 3 with multiplicities 4
    // and 4, the usual count is 8 - 3 - 1 = 4 poles.
    if (knots.IsPeriodic() || k.size() < 2 || m.size() != k.size() ||
        static_cast<int>(poles.size()) != knots.GetNbControlPoints() || (weights && weights->size() != poles.size()))
      KRORaiseGeoObIn("GeoObInValue", "the NURBS curve's knots, poles and weights do not match");
    std::vector<double> xyz;
    for (const KROMathPoint& p : poles) xyz.insert(xyz.end(), {p.GetX(), p.GetY(), p.GetZ()});
    // The lambda holds references to the local arrays, which is sound because MakeHere runs it
    // before returning. A null weights pointer is handed on as it is.
    const int32_t element = MakeHere("CreateNurbsCurve", [&](NOVRAModel* model, int32_t& e, int32_t& error) {
      return KROLegacyMakeNurbsCurve(model, knots.GetDegree(), static_cast<int32_t>(poles.size()), xyz.data(),
                                     weights ? weights->data() : nullptr, static_cast<int32_t>(k.size()), k.data(),
                                     m.data(), k.front(), k.back(), e, error);
    });
    return As<KRONurbsCurve>(element);
  }
  // A plane element (4/1): the mathematical plane's origin and its two
  // unit directions.
  KROPlane* CreatePlane(const KROMathPoint& p1, const KROMathPoint& p2, const KROMathPoint& p3) override {
    // The first point is the origin and the other two give directions from it; coincident or
    // aligned points make a null cross product, which Plane refuses.
    return Plane(p1, p2 - p1, p3 - p1);
  }
  KROPlane* CreatePlane(const KROMathPlane& plane) override {
    return Plane(plane.GetOrigin(), plane.GetFirstDirection(), plane.GetSecondDirection());
  }
  KROPlane* CreatePlane(const KROMathPoint& origin, const KROMathVector& normal) override {
    // Tested before the mathematical plane is built, since a null or infinite normal has no
    // direction to derive one from.
    if (!(normal.Norm() > 0) || !std::isfinite(normal.Norm())) KRORaiseGeoObIn("GeoObInValue", "null normal");
    // The caller gives only the normal, so the two directions stored in the element are those
    // KROMathPlane picks.
    const KROMathPlane plane(origin, normal);
    return Plane(plane.GetOrigin(), plane.GetFirstDirection(), plane.GetSecondDirection());
  }
  KROPlane* CreatePlane(const KROMathPoint& origin, const KROMathVector& first, const KROMathVector& second) override {
    return Plane(origin, first, second);
  }
  KROCylinder* CreateCylinder(const KROMathAxis&, double, double, double, double, double) override { Refuse("CreateCylinder"); }
  KROCone* CreateCone(const KROMathAxis&, double, double, double, double, double, double) override { Refuse("CreateCone"); }
  KROSphere* CreateSphere(const KROMathAxis&, double, double, double, double, double) override { Refuse("CreateSphere"); }
  KROSphere* CreateSphere(const KROMathPoint&, double) override { Refuse("CreateSphere"); }
  KROTorus* CreateTorus(const KROMathAxis&, double, double, double, double, double, double) override { Refuse("CreateTorus"); }
  KRORevolutionSurface* CreateRevolutionSurface(KROCurve*, const KROMathPoint&, const KROMathVector&, double, double) override { Refuse("CreateRevolutionSurface"); }
  KROTabulatedCylinder* CreateTabulatedCylinder(KROCurve*, const KROMathVector&, double, double) override { Refuse("CreateTabulatedCylinder"); }
  // A NURBS surface element (47/1) over the knot vectors' whole ranges;
  // the poles in rows of constant u, as the factories take them.
  KRONurbsSurface* CreateNurbsSurface(const KROKnotVector& uKnots, const KROKnotVector& vKnots,
                                      const std::vector<KROMathPoint>& poles,
                                      const std::vector<double>* weights) override {
    const std::vector<double>&ku = uKnots.GetKnots(), &kv = vKnots.GetKnots();
    const std::vector<int>&mu = uKnots.GetMultiplicities(), &mv = vKnots.GetMultiplicities();
    const int nu = uKnots.GetNbControlPoints(), nv = vKnots.GetNbControlPoints();
    // The counts are tested against 1 before they are cast to size_t, as a negative one would turn
    // into a huge number; the product is formed in size_t so that it does not overflow int.
    if (uKnots.IsPeriodic() || vKnots.IsPeriodic() || ku.size() < 2 || kv.size() < 2 || mu.size() != ku.size() ||
        mv.size() != kv.size() || nu < 1 || nv < 1 ||
        poles.size() != static_cast<size_t>(nu) * static_cast<size_t>(nv) ||
        (weights && weights->size() != poles.size()))
      KRORaiseGeoObIn("GeoObInValue", "the NURBS surface's knots, poles and weights do not match");
    // The store's order: U index inner.
    std::vector<double> xyz, w;
    // The input has v running fastest, the output u. With nu = 2 and nv = 3 the poles are taken
    // from input places 0, 3, 1, 4, 2, 5.
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        const size_t at = static_cast<size_t>(i) * static_cast<size_t>(nv) + static_cast<size_t>(j);
        xyz.insert(xyz.end(), {poles[at].GetX(), poles[at].GetY(), poles[at].GetZ()});
        // Weights are reordered in step with the poles so that each stays with its own; the
        // routine below must get w, not the caller's array.
        if (weights) w.push_back((*weights)[at]);
      }
    // Both u limits come first, then both v limits.
    const double limits[4] = {ku.front(), ku.back(), kv.front(), kv.back()};
    const int32_t element = MakeHere("CreateNurbsSurface", [&](NOVRAModel* model, int32_t& e, int32_t& error) {
      return KROLegacyMakeNurbsSurface(model, uKnots.GetDegree(), vKnots.GetDegree(), nu, nv, xyz.data(),
                                       weights ? w.data() : nullptr, static_cast<int32_t>(ku.size()), ku.data(),
                                       mu.data(), static_cast<int32_t>(kv.size()), kv.data(), mv.data(), limits, e,
                                       error);
    });
    return As<KRONurbsSurface>(element);
  }
  KROBezierSurface* CreateBezierSurface(int, int, const std::vector<KROMathPoint>&, const std::vector<double>*) override { Refuse("CreateBezierSurface"); }
  KROOffsetSurface* CreateOffsetSurface(KROSurface*, double, const KROSurLimits*) override { Refuse("CreateOffsetSurface"); }
  KROFilletSurface* CreateFilletSurface(const KROKnotVector&, const KROKnotVector&, const std::vector<KROMathPoint>&, const std::vector<double>*, KROSurface*, double, KROSurface*, double, int, const KROFilletTracks*) override { Refuse("CreateFilletSurface"); }
  KROPLine* CreatePLine(const KROSurParam&, const KROSurParam&, KROSurface*) override { Refuse("CreatePLine"); }
  KROPLine* CreatePLine(KROSurface*, const KROSurParam&, const KROMathVector2D&, const KROCrvLimits*) override { Refuse("CreatePLine"); }
  KROPCircle* CreatePCircle(double, const KROSurParam&, double, double, KROSurface*) override { Refuse("CreatePCircle"); }
  KROPEllipse* CreatePEllipse(double, double, double, const KROSurParam&, double, double, KROSurface*) override { Refuse("CreatePEllipse"); }
  KROPNurbs* CreatePNurbs(KROSurface*, const KROKnotVector&, const std::vector<KROMathPoint2D>&, const std::vector<double>*) override { Refuse("CreatePNurbs"); }
  KROPSpline* CreatePSpline(KROSurface*, const KROKnotVector&, const std::vector<KROMathPoint2D>&) override { Refuse("CreatePSpline"); }
  KROConstantLaw* CreateConstantLaw(double) override { Refuse("CreateConstantLaw"); }
  KROLaw* CreateLinearLaw() override { Refuse("CreateLinearLaw"); }
  KROSplineLaw* CreateSplineLaw(int, const double*, const double*) override { Refuse("CreateSplineLaw"); }
  KROLaw* CreateLawFromSpline(const KROSplineLaw*) override { Refuse("CreateLawFromSpline"); }
  KROLaw* CreateExtendedLaw(const KROSplineLaw*, double, double, int) override { Refuse("CreateExtendedLaw"); }
  KROLaw* CreatePiecewisePolynomialLaw(int, const double*, const KROMathPolynomX* const*) override { Refuse("CreatePiecewisePolynomialLaw"); }
  KROLaw* CreatePolynomialLaw(double, double, const KROMathPolynomX&) override { Refuse("CreatePolynomialLaw"); }
  KROCartesianPoint* CreateCartesianPoint(const KROMathPoint& position) override {
    NOVRAModel* model = Model();
    // Made in this container, the model's current container restored.
    const int32_t former = model->GetCurrentWorkspace();
    NOVRAEntity* here = model->EntityFromJele(_element);
    if (!here || model->ChangeWsp(here) != 0) Refuse("CreateCartesianPoint");
    int32_t point = 0, error = 0;
    const int32_t word = giwpt(model, position.GetX(), position.GetY(), position.GetZ(), point, error);
    // Restored before the result is looked at, so that a refused point also leaves the caller's
    // workspace current.
    model->ChangeWsp(model->EntityFromJele(former));
    if (word != 0 || error != 0) KRORaiseGeoObIn("GeoObInValue", "the point's coordinates are not finite");
    KROGeometry* made = Hand(point);
    // A made point without a view as KROCartesianPoint answers null here, where As would raise.
    return dynamic_cast<KROCartesianPoint*>(made);
  }
  KROPointOnCurve* CreatePointOnCurve(KROCurve*, const KROCrvParam&) override { Refuse("CreatePointOnCurve"); }
  KROPointOnSurface* CreatePointOnSurface(KROSurface*, const KROSurParam&) override { Refuse("CreatePointOnSurface"); }
  KROPointOnEdgeCurve* CreatePointOnEdgeCurve(KROCurve*, const KROCrvParam&, KROEdgeCurve*) override { Refuse("CreatePointOnEdgeCurve"); }
  KROPointOnEdgeCurve* CreatePointOnEdgeCurve(KROEdgeCurve*, int, KROCurve* const[], const KROCrvParam[]) override { Refuse("CreatePointOnEdgeCurve"); }
  KROCloudOfPoints* CreateCloudOfPoints(const std::vector<KROMathSetOfPoints>&, double) override { Refuse("CreateCloudOfPoints"); }
  KROMacroPoint* CreateMacroPoint(KROPoint*, KROPoint*) override { Refuse("CreateMacroPoint"); }
  KROPoint* CreatePointCopy(KROPoint*) override { Refuse("CreatePointCopy"); }
  KROEdgeCurve* CreateEdgeCurve(KROCurve*, int16_t) override { Refuse("CreateEdgeCurve"); }
  KROEdgeCurve* CreateMergedCurve(int, KROCurve* const[], const int16_t[], double) override { Refuse("CreateMergedCurve"); }
  KROEdgeCurve* CreateEdgeCurveWithPCurve(KROEdgeCurve*, KROPCurve*, int16_t, double) override { Refuse("CreateEdgeCurveWithPCurve"); }
  KROEdgeCurve* CreateEdgeCurveFromTwoCurves(KROCurve*, const KROCrvLimits&, KROCurve*, const KROCrvLimits&, int16_t, double, int, const double[]) override { Refuse("CreateEdgeCurveFromTwoCurves"); }
  KROEdgeCurve* CreateCompositeEdgeCurve(int, KROCurve* const[], const int16_t[], const KROCrvLimits[], double) override { Refuse("CreateCompositeEdgeCurve"); }

 private:
  NOVRAModel* Model() const {
    // An open model is not enough: the workspace element must still be there too. Callers use the
    // answer without a null test, as both failures raise.
    NOVRAModel* m = NOVRAModel::FromNumber(_model);
    if (!m || !m->EntityFromJele(_element)) KRORaiseGeoObIn("GeoObInRemoved");
    return m;
  }
  // Being noreturn, it lets the refusing overrides above have a pointer result and no return
  // statement.
  [[noreturn]] static void Refuse(const char* operation) { KRORaiseGeoObInt("GeoObIntOlderContainer", operation); }
  // An element made by make in this container (the model's current
  // container restored); data the store refuses raise GeoObInValue, nothing
  // made.
  template <class Make>
  int32_t MakeHere(const char* operation, Make make) {
    NOVRAModel* model = Model();
    const int32_t former = model->GetCurrentWorkspace();
    NOVRAEntity* here = model->EntityFromJele(_element);
    // The switch must come before make, because new elements go to the model's current workspace;
    // if it fails, nothing has been made.
    if (!here || model->ChangeWsp(here) != 0) Refuse(operation);
    int32_t element = 0, error = 0;
    const int32_t word = make(model, element, error);
    model->ChangeWsp(model->EntityFromJele(former));
    // Three signs of failure are tested: the returned word, the error word and an element number
    // still 0, which no element has.
    if (word != 0 || error != 0 || element == 0) KRORaiseGeoObIn("GeoObInValue", operation);
    return element;
  }
  // The view of a made element under I.
  template <class I>
  I* As(int32_t element) const {
    // The pointer answered is borrowed: the handle that Hand keeps in the factory owns the view.
    KROGeometry* made = Hand(element);
    I* answer = made ? dynamic_cast<I*>(made) : nullptr;
    if (!answer) Refuse("view");
    return answer;
  }
  KROLine* Line(const KROMathPoint& origin, const KROMathVector& direction, double low, double high) {
    const double length = direction.Norm();
    // The negated comparison refuses equal and reversed limits and NaN in one test.
    if (!(length > 0) || !std::isfinite(length) || !(low < high))
      KRORaiseGeoObIn("GeoObInValue", "null direction or empty limits");
    // The limits lead the record, followed by the unit direction and then the origin.
    const double record[8] = {low,           high,          direction.GetX() / length, direction.GetY() / length,
                              direction.GetZ() / length, origin.GetX(), origin.GetY(), origin.GetZ()};
    const int32_t element = MakeHere("CreateLine", [&](NOVRAModel* model, int32_t& e, int32_t& error) {
      return giwln(model, record, e, error);
    });
    return As<KROLine>(element);
  }
  KROPlane* Plane(const KROMathPoint& origin, const KROMathVector& first, const KROMathVector& second) {
    const KROMathVector normal = first ^ second;
    const double size = normal.Norm();
    // Parallel or null directions give a cross product of length 0. The sum tests three
    // coordinates at once, since one NaN or infinity among them makes it not finite.
    if (!(size > 0) || !std::isfinite(size) || !std::isfinite(origin.GetX() + origin.GetY() + origin.GetZ()))
      KRORaiseGeoObIn("GeoObInValue", "the plane's directions are parallel");
    // The directions are read back from this plane, not from the arguments, whose lengths are
    // free.
    const KROMathPlane plane(origin, first, second);
    const KROMathPoint& o = plane.GetOrigin();
    const KROMathDirection& a = plane.GetFirstDirection();
    const KROMathDirection& b = plane.GetSecondDirection();
    const double p[3] = {o.GetX(), o.GetY(), o.GetZ()}, u[3] = {a.GetX(), a.GetY(), a.GetZ()},
                 v[3] = {b.GetX(), b.GetY(), b.GetZ()};
    const int32_t element = MakeHere("CreatePlane", [&](NOVRAModel* model, int32_t& e, int32_t& error) {
      return gcwpln(model, p, u, v, e, error);
    });
    return As<KROPlane>(element);
  }
  // A circle (s1 = s2, answered as KROCircle) or an ellipse element about
  // origin in the plane of first and second: the matrix's columns are the
  // normal and the two unit directions, the angles stored in degrees. Radii
  // that are not above the resolution, spans that are empty or over a turn,
  // values that are not finite raise GeoObInValue, nothing made.
  template <class C = KROCircle>
  C* Conic(const char* operation, const KROMathPoint& origin, const KROMathVector& first,
           const KROMathVector& second, double s1, double s2, double startAngle, double endAngle) {
    // The operation name is more than error text: exactly "CreateCircle" selects the circle
    // routine and any other name the ellipse one. A caller must therefore pass a name that agrees
    // with its view type C.
    const bool circle = std::string(operation) == "CreateCircle";
    const double resolution = Tolerances()[0];
    const double values[] = {origin.GetX(), origin.GetY(), origin.GetZ(), s1, s2, startAngle, endAngle};
    for (double v : values)
      if (!std::isfinite(v)) KRORaiseGeoObIn("GeoObInValue", operation);
    // The small relative margin lets a full turn pass when rounding has pushed the difference just
    // over it, as can happen from 1 to 1 + 2 pi. Only the span is bounded, not the start angle.
    if (!(s1 > resolution) || !(s2 > resolution) || !(endAngle > startAngle) ||
        endAngle - startAngle > KRO2PI * (1.0 + kro_tol::kRelativeRounding))
      KRORaiseGeoObIn("GeoObInValue", operation);
    // This normal serves only to refuse parallel or null directions before the plane is built; its
    // length depends on the arguments.
    const KROMathVector normal = first ^ second;
    if (!(normal.Norm() > 0) || !std::isfinite(normal.Norm()))
      KRORaiseGeoObIn("GeoObInValue", "the conic's directions are parallel");
    const KROMathPlane plane(origin, first, second);
    const KROMathDirection& a = plane.GetFirstDirection();
    const KROMathDirection& b = plane.GetSecondDirection();
    // Computed afresh from the unit directions: arguments (2,0,0) and (0,3,0) give (0,0,6) above
    // but (0,0,1) here.
    const KROMathVector n = KROMathVector(a) ^ KROMathVector(b);
    // Stored row by row, with the normal as the first column. For the XY plane this is 0,1,0, then
    // 0,0,1, then 1,0,0.
    const double axis[9] = {n.GetX(), a.GetX(), b.GetX(), n.GetY(), a.GetY(), b.GetY(), n.GetZ(), a.GetZ(), b.GetZ()};
    const double centre[3] = {origin.GetX(), origin.GetY(), origin.GetZ()};
    // A half circle from 0 to pi becomes 0 to 180.
    const double start = startAngle / KRODegreeToRadian, end = endAngle / KRODegreeToRadian;
    const int32_t element = MakeHere(operation, [&](NOVRAModel* model, int32_t& e, int32_t& error) {
      // The circle routine takes s1 alone; both CreateCircle overloads pass the radius twice, so
      // s2 is then the same value.
      return circle ? giwcir(model, axis, centre, s1, start, end, e, error)
                    : giwell(model, axis, centre, s1, s2, 0.0, start, end, e, error);
    });
    return As<C>(element);
  }
  std::array<double, 5> Tolerances() const {
    std::array<double, 5> t{};
    int32_t error = 0;
    // Read from the model at each call and not cached, so a change made by SetModelSize or
    // elsewhere shows at once. This class uses entry 0 as the length resolution and entry 2 as the
    // model size.
    if (girtol(Model(), t[0], t[1], t[2], t[3], t[4], error) != 0) Refuse("girtol");
    return t;
  }
  // Whether element is a live element of this container (not the
  // container itself).
  bool Holds(int32_t element) const {
    const kro_legacy::Element* e = Model()->Store().Find(element);
    // Only elements directly in this workspace count; those of a workspace nested in it belong to
    // that one.
    return e && element != _element && e->workspace == _element;
  }
  // The element of object when it is one of this container's, else 0.
  int32_t ElementIn(const KROGeometry* object) const {
    auto* o = const_cast<KROGeometry*>(object);
    // The model is compared first because element numbers repeat from one model to another.
    if (!o || GetNOVRAMnum(o) != _model) return 0;
    const int32_t element = GetNOVRAJele(o);
    return Holds(element) ? element : 0;
  }
  // The geometry of a held element (kept for the factory's life), or null
  // when it has none.
  KROGeometry* Hand(int32_t element) const {
    // Tested before the map is searched, so an element erased by other means is not answered from
    // a handle still kept for it.
    if (!Holds(element)) return nullptr;
    auto found = _handed.find(element);
    if (found != _handed.end()) return found->second.get();
    KROBaseUnknown* object = NOVRABindInterface(element, KROGeometry::ClassName(), _model);
    if (!object) return nullptr;
    KROHandle<KROGeometry> geometry(static_cast<KROGeometry*>(object), 0);
    // The pointer is taken before the handle is moved into the map, as it can no longer be read
    // from the handle afterwards.
    KROGeometry* g = geometry.get();
    _handed.emplace(element, std::move(geometry));
    return g;
  }

  int32_t _model = 0;
  int32_t _element = 0;
  // Mutable because the const lookups fill it as they go. A view stays here until Remove erases
  // its element or the factory goes.
  mutable std::map<int32_t, KROHandle<KROGeometry>> _handed;
  std::map<int32_t, int> _keys;
};

}  // namespace

KRO_IMPLEMENT_CLASS_KIND(KROLegacyContainerFactory, KROGeoFactory, KROMetaKindExtension, "KRO_60_1", "LegacyBridge")

namespace {

KROBaseUnknown* FactoryOf(KROBaseUnknown* object) {
  // A null object is passed on as a null implementation instead of being dereferenced.
  // CreateItself is handed over for making the extension.
  return KROGetDataExtension(object ? object->GetImpl(0) : nullptr, KROLegacyContainerFactory::MetaObject(),
                             &KROLegacyContainerFactory::CreateItself);
}

struct Registration {
  Registration() { KROFillDictionary("KRO_60_1", KROGeoFactory::ClassName(), &FactoryOf); }
};
// Its constructor runs during static initialisation and enters FactoryOf in the dictionary, so no
// explicit set-up call is needed.
const Registration kRegistration;

}  // namespace

namespace {

// The factories answered for the elements of each model, by container,
// kept while the model is open (dropped at the next call once it closed;
// model numbers are never reused). Never destroyed: what a program keeps at
// its end stays reachable.
struct ModelFactories {
  // Kept beside the number so that a later lookup of that number can be compared with it to see
  // whether the model is still the open one.
  NOVRAModel* model = nullptr;
  std::map<int32_t, KROHandle<KROGeoFactory>> byContainer;
};

std::map<int32_t, ModelFactories>& Factories() {
  // Built at the first call, so it is ready even when that call comes from another static object's
  // constructor.
  static auto* factories = new std::map<int32_t, ModelFactories>;
  return *factories;
}

}  // namespace

KROGeoFactory* KROLegacyContainerFactoryOf(int32_t model, int32_t element) {
  auto& all = Factories();
  for (auto it = all.begin(); it != all.end();) {
    // A closed model's number no longer leads to the pointer kept, which marks its factories for
    // dropping. Each call sweeps the entries of all models, not just the one asked for.
    if (NOVRAModel::FromNumber(it->first) != it->second.model) {
      // The handles are moved out first and released at the end of this block, after the entry has
      // left the map. Whatever their release sets off then finds the map whole and the iterator
      // already on the next entry.
      ModelFactories gone = std::move(it->second);
      it = all.erase(it);
    } else {
      ++it;
    }
  }
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  const kro_legacy::Element* e = m ? m->Store().Find(element) : nullptr;
  // Null is the answer for a closed model, an erased or unknown element, or one whose workspace is
  // not live. The order matters: a non-null e also proves that m is non-null.
  if (!e || !m->Store().Find(e->workspace)) return nullptr;
  ModelFactories& kept = all[model];
  // Set before the bind below can fail, so that even an entry left without factories can be
  // matched by the sweep.
  kept.model = m;
  // The key is the workspace, not the element asked about: elements 12 and 15 of workspace 3 share
  // one factory and so one set of views.
  auto found = kept.byContainer.find(e->workspace);
  if (found != kept.byContainer.end()) return found->second.get();
  KROBaseUnknown* object = NOVRABindInterface(e->workspace, KROGeoFactory::ClassName(), model);
  if (!object) return nullptr;
  KROHandle<KROGeoFactory> factory(static_cast<KROGeoFactory*>(object), 0);
  KROGeoFactory* answer = factory.get();
  kept.byContainer.emplace(e->workspace, std::move(factory));
  // The map holds the handle, so the caller gets a borrowed pointer, good until a sweep finds the
  // model closed unless it takes its own reference.
  return answer;
}
