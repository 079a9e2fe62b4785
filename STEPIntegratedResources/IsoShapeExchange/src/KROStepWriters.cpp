// The STEP writers of points, curves, surfaces and topology, the body writer
// and the write map.
#include "KROStepWriters.h"

#include <cmath>
#include <memory>
#include <vector>

#include "KRODictionary.h"
#include "KROExchangeGeometry.h"
#include "KROExchangeResults.h"
#include "KROSTEPInterface.h"
#include "KROStepWriteGeometry.h"
#include "KROStepTraceLine.h"
#include "KROStepWriteTopology.h"
#include "KROTieBase.h"

// Turns the modeler's exchange elements into STEP instances, from points up to whole bodies. The
// write map picks a writer by interface; a body's writer hands its solids and shells to their
// writers' Create, or wraps lone faces and edges itself. A writer's CreateInStep reads its
// element, gets the instances below it, mostly through Below, and calls a builder. Outcomes are
// recorded per element together with the writer, and that record lets a later element share an
// instance already written. Topology writers gather children in member lists, so one writer serves
// one element.
KRO_IMPLEMENT_CLASS(KROStepPoint, KROStepElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepCurve, KROStepElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepLine, KROStepCurve, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepCircle, KROStepCurve, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepEllipse, KROStepCurve, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepBSplineCurve, KROStepCurve, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepSurface, KROStepElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepPlane, KROStepSurface, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepCylinder, KROStepSurface, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepCone, KROStepSurface, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepSphere, KROStepSurface, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepTorus, KROStepSurface, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepRevolutionSurface, KROStepSurface, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepTabulatedCylinder, KROStepSurface, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepBSplineSurface, KROStepSurface, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepTopologyElement, KROStepElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepVertex, KROStepTopologyElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepEdge, KROStepTopologyElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepLoop, KROStepTopologyElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepFace, KROStepTopologyElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepShell, KROStepTopologyElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepBrep, KROStepTopologyElement, "STEPIntegratedResources")
KRO_IMPLEMENT_CLASS(KROStepTopology, KROBaseUnknown, "STEPIntegratedResources")

namespace {

// Names of the shape representations the writers ask for through GetRepName: points, curves,
// surfaces and vertices use the first, edges and loops the wireframe one, faces and shells the
// surface one, solids the last.
const char* const kGeometryRep = "GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION";
const char* const kWireframeRep = "EDGE_BASED_WIREFRAME_SHAPE_REPRESENTATION";
const char* const kSurfaceRep = "MANIFOLD_SURFACE_SHAPE_REPRESENTATION";
const char* const kBrepRep = "ADVANCED_BREP_SHAPE_REPRESENTATION";


// Records the writer's outcome for the element.
void Record(KROBaseUnknown_var& element, KROBaseUnknown* writer, int code) {
  // The writer is recorded along with the code, so that GetResult on the same element can later
  // lead through WriterOf to the instance the writer holds.
  KROBaseUnknown_var w(writer);
  PutResult(element, w, code);
}

// Adds a line for the element to the engine's report.
void Report(KROBaseUnknown_var& element, int status) {
  // The report is addressed through the element's property interface, so the handle is converted
  // first.
  KROIExchangeProperty_var property(element.get());
  StaticReport()->PutReport(property, status, 1);
}

// The writer behind a writer handle or a recorded result, when it is one of ours.
KROStepElement* WriterOf(const KROBaseUnknown_var& handle) {
  // GetImpl leads from the interface handle to the object behind it, and the class check must come
  // before the cast, since the map also makes writers that are no KROStepElement, such as
  // KROStepTopology. The pointer returned is borrowed: the caller keeps a handle for as long as it
  // uses it.
  KROIExchangeElement_var e(handle.get());
  if (e.IsNull()) return nullptr;
  KROBaseUnknown* impl = e->GetImpl(0);
  return impl && impl->IsAKindOf(KROStepElement::MetaObject()) ? static_cast<KROStepElement*>(impl) : nullptr;
}

// The instance of an element below: the one written for it before when
// reuse is asked and there is one, else written anew by the writer the
// engine's mapping makes for it. unknown is set when no writer takes the
// element; writer receives the writer that holds the instance.
SdaiAppInstance* Below(KROBaseUnknown_var element, KROSTEPInterface* exchange, const char* kind, bool reuse,
                       bool* unknown = nullptr, KROBaseUnknown_var* writer = nullptr) {
  if (unknown) *unknown = false;
  // A missing element counts as an unknown type, so the caller sees the same outcome as for an
  // element without a writer.
  if (element.IsNull()) {
    if (unknown) *unknown = true;
    return nullptr;
  }
  // A recorded result is not enough for reuse: its writer may have failed and hold no instance. In
  // that case the search goes on below and the element is written again.
  if (reuse) {
    KROBaseUnknown_var result = GetResult(element);
    if (!result.IsNull()) {
      KROStepElement* done = WriterOf(result);
      SdaiAppInstance* inst = done ? done->GetSdaiInstance() : nullptr;
      KROStepTraceLine(7, inst ? "Re usable %s\n" : "NOT Re usable %s\n", kind);
      if (inst) {
        if (writer) *writer = result;
        return inst;
      }
    }
  }
  // A fresh writer per element matters, because writers keep their role flags and child lists in
  // members.
  KROIExchangeElement_var made = KROExchangeMapping::StaticMapping()->Construct(element);
  KROStepElement* w = WriterOf(KROBaseUnknown_var(made.get()));
  if (!w) {
    KROStepTraceLine(7, "%s Type unknown\n", kind);
    if (unknown) *unknown = true;
    return nullptr;
  }
  // Holds the writer during the call and gives it to the caller. The caller may need it, since
  // CreateInStep can return a trimmed curve while the writer also keeps the curve it was cut from.
  KROBaseUnknown_var keep(w);
  if (writer) *writer = keep;
  return w->CreateInStep(element, exchange);
}

// The writer's body, run in a try context: a platform error is traced,
// recorded 0 for the element and raised again.
template <class F>
SdaiAppInstance* Guarded(const char* where, KROBaseUnknown_var& element, KROBaseUnknown* writer, F body) {
  // The work comes as a lambda, so its early returns leave only the lambda and control still
  // passes through the end of the try block. On an error the rethrow goes on to the guarded
  // writers above, each recording a failure for its own element: an error in a vertex also marks
  // the edge and loop being written.
  SdaiAppInstance* result = nullptr;
  KRO_TRY { result = body(); }
  KRO_CATCH(KROError, e) {
    KROStepTraceLine(4, "<E> Error in %s\n", where);
    Record(element, writer, KROExchangeFailed);
    KRO_RETHROW;
  }
  KRO_ENDTRY
  return result;
}

// Answers null for a missing exchange too, so writers test the model alone.
SdaiModel* ModelOf(KROSTEPInterface* exchange) { return exchange ? exchange->GetSdaiModel() : nullptr; }

}  // namespace

// ---------------------------------------------------------------- points

KROUnicodeString KROStepPoint::GetRepName() { return KROUnicodeString(kGeometryRep); }

// A missing model is recorded as a failure, but an element without the point interface as having
// no writer, so the two causes stay apart in the record.
SdaiAppInstance* KROStepPoint::CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  return Guarded("KROStepPoint::CreateInStep", element, this, [&]() -> SdaiAppInstance* {
    SdaiModel* model = ModelOf(exchange);
    if (!model) {
      Record(element, this, KROExchangeFailed);
      return nullptr;
    }
    KROIExchangePoint_var point(element.get());
    if (point.IsNull()) {
      Record(element, this, KROExchangeNoWriter);
      return nullptr;
    }
    double xyz[3] = {0, 0, 0};
    point->GetPointData(xyz);
    SdaiAppInstance* inst = CreateSdaiCartesianPoint(model, KROUnicodeString("generated_point"), xyz);
    Record(element, this, KROExchangeWritten);
    return inst;
  });
}

// ---------------------------------------------------------------- curves

KROUnicodeString KROStepCurve::GetRepName() { return KROUnicodeString(kGeometryRep); }

// Gets the unlimited curve first, from an earlier result or from the subclass's CreateCurveStep,
// and trims it only if asked. The unlimited curve is the one kept in _basis; the caller receives
// the trimmed one. Here outcomes go to the engine's report as well as to the record.
SdaiAppInstance* KROStepCurve::CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  return Guarded("KROStepCurve::CreateInStep", element, this, [&]() -> SdaiAppInstance* {
    SdaiModel* model = ModelOf(exchange);
    KROIExchangeCurve_var curve(element.get());
    if (!model || curve.IsNull()) {
      Record(element, this, KROExchangeFailed);
      Report(element, KROExchangeFailed);
      return nullptr;
    }
    SdaiAppInstance* basis = nullptr;
    // An earlier writer of this same curve may already hold the basis. Taking it lets a trimmed
    // and an untrimmed use of the curve refer to one basis instance.
    KROBaseUnknown_var result = GetResult(element);
    if (!result.IsNull()) {
      KROStepElement* done = WriterOf(result);
      basis = done ? done->GetSdaiInstance() : nullptr;
      KROStepTraceLine(8, basis ? "Re usable curve\n" : "NOT Re usable curve\n");
    }
    if (!basis) {
      // The writer made here is dropped at once; the call only asks whether the map knows the
      // curve's type. The instance itself comes from this object's own CreateCurveStep.
      if (KROExchangeMapping::StaticMapping()->Construct(element).IsNull()) {
        KROStepTraceLine(8, "curve Type unknown\n");
        Record(element, this, KROExchangeNoWriter);
        Report(element, KROExchangeNoWriter);
        return nullptr;
      }
      basis = CreateCurveStep(element, exchange);
    }
    // CreateCurveStep may have recorded its own code before returning null; the failure recorded
    // here comes after it and is also reported.
    if (!basis) {
      KROStepTraceLine(8, "Sdai NOT LIMITED Curve not Created ...\n");
      Record(element, this, KROExchangeFailed);
      Report(element, KROExchangeFailed);
      return nullptr;
    }
    // Set before trimming, so that _basis is never the trimmed curve made below.
    _basis = basis;
    SdaiAppInstance* inst = basis;
    // Profile asks for trimming before it calls CreateInStep, because a swept surface needs a
    // bounded profile, while an edge is already limited by its vertices.
    if (_trimmed) {
      double t1 = 0, t2 = 0;
      curve->GetParamExtents(t1, t2);
      // The smaller parameter must come first: extents read as 5 and 2 are passed on as 2 and 5.
      if (t1 > t2) std::swap(t1, t2);
      inst = CreateSdaiTrimmedCurve(model, KROUnicodeString("Trimmed curve"), basis, t1, t2, 1);
    }
    Record(element, this, KROExchangeWritten);
    Report(element, KROExchangeWritten);
    return inst;
  });
}

// Origin and direction are handed over as the modeler gives them, with no scaling here. The limits
// of the line play no part, since CreateInStep does the trimming.
SdaiAppInstance* KROStepLine::CreateCurveStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangeLine_var line(element.get());
  if (line.IsNull()) {
    KROStepTraceLine(9, "Line is not a KROIExchangeElement\n");
    Record(element, this, KROExchangeNoWriter);
    return nullptr;
  }
  double origin[3], direction[3];
  line->GetLineData(origin, direction);
  Record(element, this, KROExchangeWritten);
  return CreateSdaiLine(ModelOf(exchange), KROUnicodeString("Line"), origin, direction);
}

// Writes the full circle; an arc comes about only when CreateInStep trims it by the curve's
// parameter extents.
SdaiAppInstance* KROStepCircle::CreateCurveStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangeCircle_var circle(element.get());
  if (circle.IsNull()) {
    KROStepTraceLine(9, "Circle is not a KROIExchangeElement\n");
    Record(element, this, KROExchangeNoWriter);
    return nullptr;
  }
  double centre[3], axis[3], ref[3], radius = 0;
  circle->GetCircleData(centre, axis, radius);
  // The reference direction fixes where the angle parameter starts.
  circle->GetCircleInfo(ref);
  Record(element, this, KROExchangeWritten);
  return CreateSdaiCircle(ModelOf(exchange), KROUnicodeString("generated circle"), radius, centre, axis, ref);
}

SdaiAppInstance* KROStepEllipse::CreateCurveStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangeEllipse_var ellipse(element.get());
  if (ellipse.IsNull()) {
    KROStepTraceLine(9, "Ellipse is not a KROIExchangeElement\n");
    Record(element, this, KROExchangeNoWriter);
    return nullptr;
  }
  // The modeler gives two in-plane directions with their half lengths, while the builder wants the
  // normal of the plane and one reference direction.
  double c[3], d1[3], d2[3], s1 = 0, s2 = 0;
  ellipse->GetEllipseData(c, d1, d2, s1, s2);
  // The cross product d1 x d2 is the normal: d1 = (1,0,0) and d2 = (0,1,0) give (0,0,1). Swapping
  // the factors would turn the axis round and with it the sense of the angle. The reference
  // direction passed below is d1, so s1 must stay the first half length.
  const double axis[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
  Record(element, this, KROExchangeWritten);
  return CreateSdaiEllipse(ModelOf(exchange), KROUnicodeString("Ellipse"), s1, s2, c, axis, d1);
}

SdaiAppInstance* KROStepBSplineCurve::CreateCurveStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangeBSplineCurve_var b(element.get());
  if (b.IsNull()) {
    KROStepTraceLine(9, "BSplineCurve is not a KROIExchangeElement\n");
    Record(element, this, KROExchangeNoWriter);
    return nullptr;
  }
  // Two calls are needed: the first answers the sizes, the second fills arrays the caller has
  // allocated to those sizes.
  int degree = 0, count = 0, knotCount = 0, reservedCount = 0;
  short rational = 0, closed = 0, periodic = 0, reserved = 0;
  b->GetBSplineInfo(degree, count, knotCount, rational, closed, periodic, reserved, reservedCount);
  // A pole takes three doubles and one weight, so 4 poles need 12 coordinates and 4 weights. The
  // sizes must match the counts passed to GetBSplineData.
  std::vector<double> points(static_cast<size_t>(3 * count)), knots(static_cast<size_t>(knotCount)),
      weights(static_cast<size_t>(count));
  b->GetBSplineData(count, knotCount, count, points.data(), knots.data(), weights.data());
  SdaiModel* model = ModelOf(exchange);
  // Weights are fetched in both cases, but only the rational builder receives them.
  SdaiAppInstance* inst =
      rational ? CreateSdaiNurbsCurve(model, KROUnicodeString("Rational BSpline Curve"), degree, count, points.data(),
                                      weights.data(), closed, knotCount, knots.data())
               : CreateSdaiBSplineCurve(model, KROUnicodeString("BSpline Curve"), degree, count, points.data(), closed,
                                        knotCount, knots.data());
  Record(element, this, KROExchangeWritten);
  return inst;
}

// ---------------------------------------------------------------- surfaces

KROUnicodeString KROStepSurface::GetRepName() { return KROUnicodeString(kGeometryRep); }

// Checks model and interface, then leaves the geometry to the subclass's CreateSurfaceStep, which
// also records the outcome. Nothing goes to the engine's report from here; a face reports for
// itself when its surface is missing.
SdaiAppInstance* KROStepSurface::CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  return Guarded("KROStepSurface::CreateInStep", element, this, [&]() -> SdaiAppInstance* {
    if (!ModelOf(exchange)) {
      Record(element, this, KROExchangeFailed);
      return nullptr;
    }
    KROIExchangeSurface_var surface(element.get());
    if (surface.IsNull()) {
      KROStepTraceLine(8, "Surface is not a KROIExchangeElement\n");
      Record(element, this, KROExchangeNoWriter);
      return nullptr;
    }
    // Kept also when null, so a failed surface holds no instance.
    _surface = CreateSurfaceStep(element, exchange);
    return _surface;
  });
}

namespace {
// The surface interface of the writer's kind on the element, or a null
// handle after recording 3.
template <class H>
H KindOf(KROBaseUnknown_var& element, KROBaseUnknown* writer, const char* name) {
  // The caller must test the handle and return at once when it is null, since the outcome is
  // already recorded by then.
  H h(element.get());
  if (h.IsNull()) {
    KROStepTraceLine(9, "%s is not a KROIExchangeElement\n", name);
    Record(element, writer, KROExchangeNoWriter);
  }
  return h;
}
}  // namespace

SdaiAppInstance* KROStepPlane::CreateSurfaceStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangePlane_var plane = KindOf<KROIExchangePlane_var>(element, this, "Plane");
  if (plane.IsNull()) return nullptr;
  // The tangent in u at parameter (0, 0) becomes the reference direction, which lines up the STEP
  // plane's first axis with the modeler's u direction. The origin and normal alone would leave the
  // plane free to turn about its normal.
  const double uv[2] = {0, 0};
  double du[3], dv[3], origin[3], normal[3];
  plane->GetTangeants(1, uv, du, dv);
  KROBaseUnknown_var none;
  plane->GetPlaneData(origin, normal, none);
  Record(element, this, KROExchangeWritten);
  return CreateSdaiPlane(ModelOf(exchange), KROUnicodeString("Plane"), origin, normal, du);
}

SdaiAppInstance* KROStepCylinder::CreateSurfaceStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangeCylinder_var c = KindOf<KROIExchangeCylinder_var>(element, this, "Cylinder");
  if (c.IsNull()) return nullptr;
  // The cylinder data hold no reference direction, so one is taken from the surface: the normal at
  // the low corner of the parameter rectangle. On a cylinder it is perpendicular to the axis, as a
  // reference direction has to be. The range must be read first, because low is the point where
  // the normal is asked.
  double origin[3], axis[3], radius = 0, low[2], high[2], n[3];
  KROBaseUnknown_var none;
  c->GetCylinderData(origin, axis, radius, none);
  c->GetParamRangeRect(low, high, none);
  c->GetNormal(1, low, n);
  Record(element, this, KROExchangeWritten);
  return CreateSdaiCylinder(ModelOf(exchange), KROUnicodeString("generated cylinder"), radius, origin, axis, n);
}

SdaiAppInstance* KROStepCone::CreateSurfaceStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangeCone_var c = KindOf<KROIExchangeCone_var>(element, this, "Cone");
  if (c.IsNull()) return nullptr;
  // Axis, reference direction, radius and half angle all come from one call; only the axis may be
  // changed afterwards.
  double origin[3], axis[3], ref[3], radius = 0, angle = 0, r1 = 0, r2 = 0;
  int expanding = 0, direct = 1;
  KROBaseUnknown_var none;
  c->GetConeData(origin, axis, radius, angle, expanding, r1, r2, none, ref);
  c->IsAxisDirect(direct);
  // A left-handed axis system is only traced; the data are written the same way.
  if (!direct) KROStepTraceLine(9, "WARNING : Cone in KROPart had not a direct axis\n");
  // A STEP conical surface widens along its axis, so a cone that narrows along the modeler's axis
  // has the axis turned round: (0,0,1) becomes (0,0,-1). Radius, angle and origin stay as they
  // are.
  if (expanding != 1)
    for (double& a : axis) a = -a;
  Record(element, this, KROExchangeWritten);
  return CreateSdaiCone(ModelOf(exchange), KROUnicodeString("Cone"), radius, angle, origin, axis, ref);
}

SdaiAppInstance* KROStepSphere::CreateSurfaceStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangeSphere_var s = KindOf<KROIExchangeSphere_var>(element, this, "Sphere");
  if (s.IsNull()) return nullptr;
  // Centre, radius and axis come from one call and the reference direction from another; both are
  // needed before the builder can place the sphere.
  double centre[3], axis[3], ref[3], radius = 0;
  KROBaseUnknown_var none;
  s->GetSphereData(centre, radius, axis, none);
  s->GetSphereInfo(ref);
  Record(element, this, KROExchangeWritten);
  return CreateSdaiSphere(ModelOf(exchange), KROUnicodeString("generated Sphere"), radius, centre, axis, ref);
}

SdaiAppInstance* KROStepTorus::CreateSurfaceStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangeTorus_var t = KindOf<KROIExchangeTorus_var>(element, this, "Torus");
  if (t.IsNull()) return nullptr;
  double centre[3], axis[3], ref[3], major = 0, minor = 0;
  int direct = 1;
  KROBaseUnknown_var none;
  t->GetTorusData(centre, axis, major, minor, none);
  t->IsAxisDirect(direct);
  if (!direct) KROStepTraceLine(9, "WARNING : Torus in KROPart had not a direct axis\n");
  t->GetTorusInfo(ref);
  SdaiModel* model = ModelOf(exchange);
  const KROUnicodeString name("homeo Torus");
  // The ordinary case, where the tube does not pass beyond the axis, is written directly as a
  // torus. A minor radius larger than the major one goes on to the surface of revolution below.
  if (major >= minor) {
    Record(element, this, KROExchangeWritten);
    return CreateSdaiTorus(model, name, major, minor, centre, axis, ref);
  }
  if (minor <= 0) {
    KROStepTraceLine(9, "<E> Impossible Torus Data\n");
    Record(element, this, KROExchangeFailed);
    return nullptr;
  }
  // A spindle torus: the outer part as the revolution of an arc of its tube.
  double c[3], k[3], x[3];
  // The tube's circle is centred at distance major from the torus centre along ref. Its reference
  // direction is -ref, so angle 0 lies on the side facing the axis and angle pi at the outermost
  // point.
  for (int i = 0; i < 3; ++i) {
    c[i] = centre[i] + major * ref[i];
    x[i] = -ref[i];
  }
  // The circle's normal is axis x ref, which makes its plane contain the torus axis. With x =
  // -ref, the angle then runs from the inner side towards +axis.
  k[0] = axis[1] * ref[2] - axis[2] * ref[1];
  k[1] = axis[2] * ref[0] - axis[0] * ref[2];
  k[2] = axis[0] * ref[1] - axis[1] * ref[0];
  SdaiAppInstance* circle = CreateSdaiCircle(model, KROUnicodeString("revolution circle"), minor, c, k, x);
  // At angle t a point of the circle lies at major - minor * cos(t) from the axis, measured along
  // ref. This is zero at t = acos(major / minor), where the circle meets the axis. With major 1
  // and minor 2, a is pi/3 and the arc runs from pi/3 to 5*pi/3, reaching its greatest distance,
  // 3, at pi. The part left out lies across the axis and would give the inner sheet.
  const double a = std::acos(major / minor);
  SdaiAppInstance* arc =
      CreateSdaiTrimmedCurve(model, KROUnicodeString("Trimmed curve"), circle, a, 2 * M_PI - a, 1);
  Record(element, this, KROExchangeWritten);
  return CreateSdaiSurfaceOfRevolution(model, name, arc, centre, axis);
}

namespace {
// The profile of a swept surface as a trimmed curve, or null after recording 4.
SdaiAppInstance* Profile(KROBaseUnknown_var& element, KROBaseUnknown* writer, KROBaseUnknown_var profile,
                         KROSTEPInterface* exchange) {
  // A missing profile is not passed to the map; it leaves w null and takes the same way out as a
  // profile without a writer. The handle made also holds the writer that w points to until the
  // curve is written.
  KROIExchangeElement_var made =
      profile.IsNull() ? KROIExchangeElement_var() : KROExchangeMapping::StaticMapping()->Construct(profile);
  KROStepElement* w = WriterOf(KROBaseUnknown_var(made.get()));
  // The profile has to be a curve writer, not just any writer, because the cast below relies on
  // it.
  if (!w || !w->IsAKindOf(KROStepCurve::MetaObject())) {
    KROStepTraceLine(9, "Swept Curve is not a KROIExchangeElement\n");
    Record(element, writer, KROExchangeSubElementFailed);
    return nullptr;
  }
  // Must come before CreateInStep, which reads the flag when it decides between the bare curve and
  // the trimmed one.
  static_cast<KROStepCurve*>(w)->SetTrimmedCurve();
  SdaiAppInstance* curve = w->CreateInStep(profile, exchange);
  if (!curve) {
    KROStepTraceLine(9, "Sdai Swept Curve not Created\n");
    // Recorded for the swept surface, not for the profile, whose own writer has recorded its
    // outcome.
    Record(element, writer, KROExchangeSubElementFailed);
  }
  return curve;
}
}  // namespace

SdaiAppInstance* KROStepRevolutionSurface::CreateSurfaceStep(KROBaseUnknown_var& element,
                                                             KROSTEPInterface* exchange) {
  KROIExchangeSurfaceOfRevolution_var r =
      KindOf<KROIExchangeSurfaceOfRevolution_var>(element, this, "RevolutionSurface");
  if (r.IsNull()) return nullptr;
  // The profile is read together with the axis and must be written first, since the surface refers
  // to it. When Profile fails it has already recorded the outcome, so null is simply passed on.
  double axis[3], point[3], r1 = 0, r2 = 0;
  KROBaseUnknown_var none;
  KROBaseUnknown_var profile = r->GetSurfaceOfRevolutionData(axis, point, r1, r2, none);
  SdaiAppInstance* curve = Profile(element, this, profile, exchange);
  if (!curve) return nullptr;
  Record(element, this, KROExchangeWritten);
  return CreateSdaiSurfaceOfRevolution(ModelOf(exchange), KROUnicodeString("Surface of Revolution"), curve, point,
                                       axis);
}

SdaiAppInstance* KROStepTabulatedCylinder::CreateSurfaceStep(KROBaseUnknown_var& element,
                                                             KROSTEPInterface* exchange) {
  KROIExchangeTabulatedCylinder_var t =
      KindOf<KROIExchangeTabulatedCylinder_var>(element, this, "Tabulated Cylinder");
  if (t.IsNull()) return nullptr;
  // Works as the surface of revolution does, with a direction in place of the axis. The direction
  // is handed to the builder as read.
  double direction[3], r1 = 0, r2 = 0;
  KROBaseUnknown_var none;
  KROBaseUnknown_var profile = t->GetTabulatedCylinderData(direction, r1, r2, none);
  SdaiAppInstance* curve = Profile(element, this, profile, exchange);
  if (!curve) return nullptr;
  Record(element, this, KROExchangeWritten);
  return CreateSdaiSurfaceOfExtrusion(ModelOf(exchange), KROUnicodeString("generated tabulated cylinder"), curve,
                                      direction);
}

SdaiAppInstance* KROStepBSplineSurface::CreateSurfaceStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  KROIExchangeBSplineSurface_var b = KindOf<KROIExchangeBSplineSurface_var>(element, this, "BSplineSurface");
  if (b.IsNull()) return nullptr;
  // Index 0 stands for u and index 1 for v in all these pairs.
  int degree[2] = {0, 0}, count[2] = {0, 0}, knots[2] = {0, 0}, reserved = 0;
  short rational = 0, periodic[2] = {0, 0}, closed[2] = {0, 0};
  KROBaseUnknown_var none;
  b->GetBSplineInfo(degree, count, knots, rational, periodic, closed, reserved, none);
  // The poles form a grid, so 4 by 3 poles make n = 12, with 36 coordinates and 12 weights. The
  // knots are counted separately for each direction.
  const int n = count[0] * count[1];
  std::vector<double> points(static_cast<size_t>(3 * n)), uk(static_cast<size_t>(knots[0])),
      vk(static_cast<size_t>(knots[1])), weights(static_cast<size_t>(n));
  b->GetBSplineData(n, knots[0], knots[1], n, points.data(), uk.data(), vk.data(), weights.data());
  SdaiModel* model = ModelOf(exchange);
  SdaiAppInstance* inst =
      rational ? CreateSdaiNurbsSurface(model, KROUnicodeString("Rational BSpline Surface"), degree[0], degree[1],
                                        count[0], count[1], points.data(), weights.data(), closed[0], closed[1],
                                        knots[0], knots[1], uk.data(), vk.data())
               : CreateSdaiBSplineSurface(model, KROUnicodeString("BSpline Surface"), degree[0], degree[1], count[0],
                                          count[1], points.data(), closed[0], closed[1], knots[0], knots[1],
                                          uk.data(), vk.data());
  // The outcome depends on the builder here, so a null instance is recorded as a failure.
  Record(element, this, inst ? KROExchangeWritten : KROExchangeFailed);
  return inst;
}

// ---------------------------------------------------------------- vertices, edges, loops

KROUnicodeString KROStepVertex::GetRepName() { return KROUnicodeString(kGeometryRep); }

// Makes the point directly from the vertex's coordinates instead of going through the point
// writer. The VERTEX_POINT is kept in _instance, which lets a second edge ending here refer to the
// same one.
SdaiAppInstance* KROStepVertex::CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  return Guarded("KROStepVertex::CreateInStep", element, this, [&]() -> SdaiAppInstance* {
    KROIExchangeVertex_var vertex(element.get());
    SdaiModel* model = ModelOf(exchange);
    if (vertex.IsNull() || !model) {
      Record(element, this, KROExchangeFailed);
      return nullptr;
    }
    double xyz[3] = {0, 0, 0};
    vertex->GetPoint(xyz);
    SdaiAppInstance* point = CreateSdaiCartesianPoint(model, KROUnicodeString("Cartesian Point"), xyz);
    _instance = CreateSdaiVertex(model, KROUnicodeString("Vertex Point"), point);
    Record(element, this, KROExchangeWritten);
    return _instance;
  });
}

KROUnicodeString KROStepEdge::GetRepName() { return KROUnicodeString(kWireframeRep); }

// Writes the curve first and gives up without it, then the two end vertices, then the EDGE_CURVE
// that ties them together. A failure of the curve is recorded for the edge as that of an element
// below.
SdaiAppInstance* KROStepEdge::CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  return Guarded("KROStepEdge::CreateInStep", element, this, [&]() -> SdaiAppInstance* {
    KROIExchangeEdge_var edge(element.get());
    SdaiModel* model = ModelOf(exchange);
    if (edge.IsNull() || !model) {
      Record(element, this, KROExchangeFailed);
      return nullptr;
    }
    // The curve's writer is asked for along with the instance, because the unwrapping below needs
    // it.
    KROBaseUnknown_var curveWriter;
    SdaiAppInstance* curve =
        Below(KROBaseUnknown_var(edge->GetCurve().get()), exchange, "curve", true, nullptr, &curveWriter);
    // An edge is limited by its vertices, so its geometry should be the unlimited curve. When a
    // trimmed one comes back, the writer is asked for the instance it holds instead.
    if (curve && curve->IsKindOf("TRIMMED_CURVE")) {
      KROStepElement* w = WriterOf(curveWriter);
      curve = w ? w->GetSdaiInstance() : nullptr;
    }
    if (!curve) {
      KROStepTraceLine(7, "Underlinked Sdai Curve not Created ...\n");
      Record(element, this, KROExchangeSubElementFailed);
      return nullptr;
    }
    // Reuse matters here: two edges meeting at a vertex must refer to the same VERTEX_POINT, or
    // the written topology falls apart into unconnected edges.
    SdaiAppInstance* start = Below(KROBaseUnknown_var(edge->GetStartVertex().get()), exchange, "vertex deb", true);
    SdaiAppInstance* end = Below(KROBaseUnknown_var(edge->GetEndVertex().get()), exchange, "vertex end", true);
    _instance = CreateSdaiEdgeCurve(model, KROUnicodeString("Edge Curve"), curve, edge->IsParamReversed(), start, end);
    Record(element, this, KROExchangeWritten);
    return _instance;
  });
}

KROUnicodeString KROStepLoop::GetRepName() { return KROUnicodeString(kWireframeRep); }

// Turns the edge uses into one list of edges and one of directions, makes an EDGE_LOOP of them and
// wraps it in a face bound. What the face receives is the bound, not the loop.
SdaiAppInstance* KROStepLoop::CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  return Guarded("KROStepLoop::CreateInStep", element, this, [&]() -> SdaiAppInstance* {
    KROIExchangeLoop_var loop(element.get());
    SdaiModel* model = ModelOf(exchange);
    if (loop.IsNull() || !model) {
      Record(element, this, KROExchangeFailed);
      return nullptr;
    }
    KROStepTraceLine(6, _outer ? "Loop externe\n" : "Loop interne\n");
    // The list is owned here and freed on leaving, on the early returns as well.
    std::unique_ptr<KROListValKROIExchangeEdgeUse_var> uses(loop->EnumEdgeUses());
    if (!uses || uses->Size() == 0) {
      KROStepTraceLine(6, "No EdgeUses\n");
      Record(element, this, KROExchangeFailed);
      return nullptr;
    }
    // Runs parallel to _edges: reversed[0] belongs to _edges[1]. This holds only if _edges is
    // empty at the start, so the writer must not be used for a second loop.
    std::vector<int> reversed;
    for (int i = 1; i <= uses->Size(); ++i) {
      KROIExchangeEdgeUse_var use = (*uses)[i];
      // An edge shared by two faces is written once and reused. Each use keeps its own direction,
      // which goes to the oriented edge and not to the EDGE_CURVE.
      SdaiAppInstance* edge =
          use.IsNull() ? nullptr : Below(KROBaseUnknown_var(use->GetEdge().get()), exchange, "edge", true);
      if (!edge) {
        KROStepTraceLine(6, "Sdai Edge not Created ...\n");
        // An edge that fails is left out of both lists, so the flags of the following edges stay
        // with their edges.
        continue;
      }
      _edges.Append(edge);
      reversed.push_back(use->IsReversed() ? 1 : 0);
    }
    if (_edges.Size() == 0) {
      // No edge below could be written: no bound, and the loop says so.
      Record(element, this, KROExchangeSubElementFailed);
      return nullptr;
    }
    SdaiAppInstance* edgeLoop =
        CreateSdaiEdgeLoop(model, KROUnicodeString("Oriented Loop"), _edges, reversed.data(), _edges.Size());
    // The _outer flag, set by the face before this call, chooses between an outer bound and a
    // plain one.
    _instance = edgeLoop ? CreateSdaiFaceBound(model, KROUnicodeString("Face Bound"), edgeLoop, _outer) : nullptr;
    Record(element, this, _instance ? KROExchangeWritten : KROExchangeFailed);
    return _instance;
  });
}

// ---------------------------------------------------------------- faces, shells, solids

KROUnicodeString KROStepFace::GetRepName() { return KROUnicodeString(kSurfaceRep); }

// Goes from the surface to the loops and then to the ADVANCED_FACE. Without a surface or without a
// single bound there is no face; both cases are recorded as a failure below and reported.
SdaiAppInstance* KROStepFace::CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  return Guarded("KROStepFace::CreateInStep", element, this, [&]() -> SdaiAppInstance* {
    KROIExchangeFace_var face(element.get());
    SdaiModel* model = ModelOf(exchange);
    if (face.IsNull() || !model) {
      Record(element, this, KROExchangeFailed);
      Report(element, KROExchangeFailed);
      return nullptr;
    }
    bool unknown = false;
    KROBaseUnknown_var surfaceWriter;
    SdaiAppInstance* surface =
        Below(KROBaseUnknown_var(face->GetSurface().get()), exchange, "surface", true, &unknown, &surfaceWriter);
    // The bounds already limit the face, so the surface beneath a rectangular trim is wanted, and
    // the surface writer is asked for the instance it holds.
    if (surface && surface->IsKindOf("RECTANGULAR_TRIMMED_SURFACE")) {
      KROStepElement* w = WriterOf(surfaceWriter);
      surface = w ? w->GetSdaiInstance() : nullptr;
    }
    if (!surface) {
      KROStepTraceLine(5, unknown ? "Surface Type unknown\n" : "Sdai underlinked surface not created\n");
      Record(element, this, KROExchangeSubElementFailed);
      Report(element, KROExchangeSubElementFailed);
      return nullptr;
    }
    // On a surface of revolution ISO's normal is the opposite of the modeler's.
    int reversed = face->IsParamReversed() == 1 ? 1 : 0;
    // A face with reversed 0 on such a surface is written with 1, hence SAME_SENSE FALSE, and the
    // other way round. The type is read from the written instance, so a spindle torus written as a
    // revolution is included.
    if (surface->IsKindOf("SURFACE_OF_REVOLUTION")) reversed = !reversed;
    std::unique_ptr<KROListValKROIExchangeLoop_var> loops(face->EnumLoops());
    if (!loops) {
      KROStepTraceLine(5, "No Exchanged Loop\n");
      Record(element, this, KROExchangeSubElementFailed);
      Report(element, KROExchangeSubElementFailed);
      return nullptr;
    }
    // Loops do not go through Below, because the writer must be told it is the external loop
    // between its making and its CreateInStep.
    for (int i = 1; i <= loops->Size(); ++i) {
      KROBaseUnknown_var loop((*loops)[i].get());
      KROIExchangeElement_var made = KROExchangeMapping::StaticMapping()->Construct(loop);
      KROStepElement* w = WriterOf(KROBaseUnknown_var(made.get()));
      if (!w || !w->IsAKindOf(KROStepLoop::MetaObject())) continue;
      // The first loop is taken as the outer one by its position. If the modeler says otherwise,
      // this is only traced and the first loop still becomes the outer bound.
      if (i == 1) {
        static_cast<KROStepLoop*>(w)->IsExternalLoop();
        short outer = 1;
        (*loops)[i]->IsOuterLoop(&outer);
        if (!outer) KROStepTraceLine(5, "<E> *** La premiere frontiere n'est pas la frontiere externe\n");
      }
      // A loop that fails is traced and left out, while the others are still written.
      if (SdaiAppInstance* bound = w->CreateInStep(loop, exchange)) _bounds.Append(bound);
      else KROStepTraceLine(5, "<E> *** Sdai Loop not Created ...\n");
    }
    if (_bounds.Size() == 0) {
      Record(element, this, KROExchangeSubElementFailed);
      Report(element, KROExchangeSubElementFailed);
      return nullptr;
    }
    _instance =
        CreateSdaiAdvancedFace(model, KROUnicodeString("Advanced Face"), surface, reversed, _bounds, _bounds.Size());
    Record(element, this, KROExchangeWritten);
    Report(element, KROExchangeWritten);
    return _instance;
  });
}

KROUnicodeString KROStepShell::GetRepName() { return KROUnicodeString(kSurfaceRep); }

// Writes the faces and gathers those that succeed, then picks the shell entity from the role the
// caller has set. A failed face costs a report line for the shell, but the shell is given up only
// when no face is left.
SdaiAppInstance* KROStepShell::CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  return Guarded("KROStepShell::CreateInStep", element, this, [&]() -> SdaiAppInstance* {
    KROIExchangeShell_var shell(element.get());
    SdaiModel* model = ModelOf(exchange);
    if (shell.IsNull() || !model) {
      Record(element, this, KROExchangeFailed);
      Report(element, KROExchangeFailed);
      return nullptr;
    }
    std::unique_ptr<KROListValKROIExchangeFace_var> faces(shell->EnumFaces());
    if (!faces) {
      KROStepTraceLine(4, "No Face under Shell\n");
      Record(element, this, KROExchangeSubElementFailed);
      Report(element, KROExchangeSubElementFailed);
      return nullptr;
    }
    for (int i = 1; i <= faces->Size(); ++i) {
      KROBaseUnknown_var face((*faces)[i].get());
      // Only a warning: the face is written again below, because reuse is off. Each shell thus
      // gets a face instance of its own, while edges and vertices are still shared through Below.
      if (!GetResult(face).IsNull()) KROStepTraceLine(4, "WARNING : Face already used by an other Shell\n");
      if (SdaiAppInstance* f = Below(face, exchange, "face", false)) {
        _faces.Append(f);
      } else {
        KROStepTraceLine(4, "Sdai Face not Created ...\n");
        Report(element, KROExchangeSubElementFailed);
      }
    }
    if (_faces.Size() == 0) {
      Record(element, this, KROExchangeSubElementFailed);
      Report(element, KROExchangeSubElementFailed);
      return nullptr;
    }
    // The outer role is tested first. A void becomes an oriented shell around a closed one, and a
    // shell with neither role, such as one outside a solid, is written as open.
    if (_outer) _instance = CreateSdaiClosedShell(model, KROUnicodeString("Closed Shell"), _faces, _faces.Size());
    else if (_void)
      _instance = CreateSdaiOrientedClosedShell(model, KROUnicodeString("Oriented Closed Shell"), _faces,
                                                _faces.Size(), 1);
    else _instance = CreateSdaiOpenShell(model, KROUnicodeString("Open Shell"), _faces, _faces.Size());
    Record(element, this, KROExchangeWritten);
    Report(element, KROExchangeWritten);
    return _instance;
  });
}

KROUnicodeString KROStepBrep::GetRepName() { return KROUnicodeString(kBrepRep); }

// Writes the shells in the modeler's order, the first one as the outer shell and the others as
// voids. The number of shells written, not the number listed, decides the entity type at the end.
SdaiAppInstance* KROStepBrep::CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange) {
  return Guarded("KROStepBrep::CreateInStep", element, this, [&]() -> SdaiAppInstance* {
    KROIExchangeVolume_var volume(element.get());
    SdaiModel* model = ModelOf(exchange);
    // An element that is no volume gives an empty pointer here, so a single test below covers the
    // wrong type, the missing list and the empty list.
    std::unique_ptr<KROListValKROIExchangeShell_var> shells(volume.IsNull() ? nullptr : volume->EnumShells());
    if (!model || !shells || shells->Size() == 0) {
      Record(element, this, KROExchangeFailed);
      Report(element, KROExchangeFailed);
      return nullptr;
    }
    for (int i = 1; i <= shells->Size(); ++i) {
      KROBaseUnknown_var shell((*shells)[i].get());
      SdaiAppInstance* written = nullptr;
      // A shell written before is taken over as it stands, with the role it was given then.
      // Otherwise it is written now.
      KROBaseUnknown_var holder = GetResult(shell);
      KROStepElement* w = holder.IsNull() ? nullptr : WriterOf(holder);
      if (w) written = w->GetSdaiInstance();
      if (!written) {
        KROIExchangeElement_var made = KROExchangeMapping::StaticMapping()->Construct(shell);
        w = WriterOf(KROBaseUnknown_var(made.get()));
        // Keeps the new writer beyond this block, because made ends with it and w is still read
        // for the face count below.
        holder = KROBaseUnknown_var(w);
        if (w && w->IsAKindOf(KROStepShell::MetaObject())) {
          // The role must be set before CreateInStep, since the shell writer chooses its entity
          // type by it.
          if (i == 1) static_cast<KROStepShell*>(w)->IsOuterBrepShell();
          else static_cast<KROStepShell*>(w)->IsInnerBrepWithVoidsShell();
          written = w->CreateInStep(shell, exchange);
        }
      }
      if (!written) {
        KROStepTraceLine(3, "Sdai Shell not Created ...\n");
        if (i == 1) {
          // Without its outer shell there is no solid: a void never takes its place.
          Record(element, this, KROExchangeSubElementFailed);
          Report(element, KROExchangeSubElementFailed);
          return nullptr;
        }
        // A lost void is reported, yet the solid is still written without it.
        Report(element, KROExchangeSubElementFailed);
        continue;
      }
      _shells.Append(written);
      // The count takes in reused shells as well as new ones. The class check is repeated because
      // w may come from an earlier result.
      if (w && w->IsAKindOf(KROStepShell::MetaObject())) _faceCount += static_cast<KROStepShell*>(w)->CountSdaiFaces();
    }
    // With one shell there are no voids and a manifold solid is enough. Two listed shells of which
    // the void failed also end here, with _shells[1] still the outer one.
    _instance = _shells.Size() == 1
                    ? CreateSdaiManifoldBrep(model, KROUnicodeString("Manifold Brep"), _shells[1])
                    : CreateSdaiBrepWithVoids(model, KROUnicodeString("Brep With Voids"), _shells, _shells.Size(), 1);
    Record(element, this, KROExchangeWritten);
    Report(element, KROExchangeWritten);
    return _instance;
  });
}

// ---------------------------------------------------------------- bodies

namespace {
// Shared by all bodies written in this process: the KROStepTopology constructor can turn it on,
// and nothing here turns it off again.
bool g_skipHidden = false;

// An element is hidden only when skipping is on, it has the property interface and its show state
// is 0. An element without that interface counts as visible.
bool Visible(const KROBaseUnknown_var& element) {
  KROIExchangeProperty_var property(element.get());
  if (g_skipHidden && !property.IsNull() && property->IsShow() == 0) {
    KROStepTraceLine(4, "Entite en No Show => non exportee\n");
    return false;
  }
  return true;
}

// Writes each visible element of the list through its writer's Create (the
// writer stores it); answers the number of elements listed.
template <class L>
int WriteEach(L* list, KROIExchangeInterface_var& exchange, const char* what) {
  // Counts what is listed, not what is written: two hidden solids still answer 2, and the body
  // writer then does not go on to its lone faces and edges. A missing list answers 0.
  if (!list) return 0;
  for (int i = 1; i <= list->Size(); ++i) {
    KROBaseUnknown_var element((*list)[i].get());
    if (!Visible(element)) continue;
    KROIExchangeElement_var writer = KROExchangeMapping::StaticMapping()->Construct(element);
    if (writer.IsNull()) KROStepTraceLine(2, "<E> %s not Created ...\n", what);
    else writer->Create(element, exchange);
  }
  return list->Size();
}
}  // namespace

// The level is read whenever a body writer is made, hence before its Create tests any element for
// visibility.
KROStepTopology::KROStepTopology() {
  if (KRODXGetNovraLevel() > 3) g_skipHidden = true;
}

// Tries the contents of the body in order: solids and shells together, then lone faces, then lone
// edges. The first kind that lists anything ends the search, so a body with solids never has its
// edges written a second time as wireframe. The answer is a null handle; the results are the
// stored instances and the records.
KROBaseUnknown_var KROStepTopology::Create(KROBaseUnknown_var& element, KROIExchangeInterface_var& exchange) {
  KROStepTraceLine(2, "Begin KROStepTopology::Create\n");
  KROBaseUnknown* impl = exchange.IsNull() ? nullptr : exchange->GetImpl(1);
  // The cast below needs the STEP implementation, so any other exchange is left at once, before
  // anything is recorded.
  if (!impl || !impl->IsAKindOf(KROSTEPInterface::MetaObject())) return KROBaseUnknown_var();
  KROSTEPInterface* step = static_cast<KROSTEPInterface*>(impl);
  KRO_TRY {
    KROIExchangeSurfaceBody_var body(element.get());
    if (body.IsNull()) {
      KROStepTraceLine(2, "No ExchangedBody\n");
      Record(element, this, KROExchangeFailed);
      return KROBaseUnknown_var();
    }
    // Solids, and beside them the shells that bound no volume.
    std::unique_ptr<KROListValKROIExchangeVolume_var> volumes(body->EnumVolumes());
    std::unique_ptr<KROListValKROIExchangeShell_var> shells(body->EnumShells());
    const int solids = WriteEach(volumes.get(), exchange, "Volume");
    const int open = WriteEach(shells.get(), exchange, "Shell");
    if (solids + open > 0) {
      Record(element, this, KROExchangeWritten);
      return KROBaseUnknown_var();
    }
    // Lone faces, each as an open shell of its own.
    std::unique_ptr<KROListValKROIExchangeFace_var> faces(body->EnumFaces());
    for (int i = 1; faces && i <= faces->Size(); ++i) {
      KROBaseUnknown_var face((*faces)[i].get());
      if (!Visible(face)) continue;
      KROBaseUnknown_var writer;
      // Reuse is off, so the face is written anew. It goes through CreateInStep, which stores
      // nothing; only the shell around it is stored below.
      SdaiAppInstance* f = Below(face, step, "face", false, nullptr, &writer);
      SdaiAppInstance* shell =
          f ? CreateSdaiOpenShell(step->GetSdaiModel(), KROUnicodeString("Open Shell"), KROListPtrSdaiAppInstance(), 0)
            : nullptr;
      if (shell) {
        // The shell was made from an empty list, but its builder has created the CFS_FACES
        // aggregate all the same, so the face can be added to it here.
        shell->GetAttr("CFS_FACES").AsAggr()->AddMember(SdaiPrimitiveH(f));
        KROUnicodeString rep(kSurfaceRep);
        step->StoreElement(shell, rep);
      } else {
        KROStepTraceLine(2, "<E> Sdai Face not Created ...\n");
      }
    }
    if (faces && faces->Size() > 0) {
      Record(element, this, KROExchangeWritten);
      return KROBaseUnknown_var();
    }
    // Lone edges and wires, each as a connected edge set.
    std::unique_ptr<KROListValKROIExchangeEdge_var> edges(body->EnumEdges());
    for (int i = 1; edges && i <= edges->Size(); ++i) {
      KROBaseUnknown_var edge((*edges)[i].get());
      if (!Visible(edge)) continue;
      // An edge already written is reused. Each one still gets its own CONNECTED_EDGE_SET, which
      // is what is stored, under the wireframe representation.
      SdaiAppInstance* e = Below(edge, step, "edge", true);
      KROIExchangeProperty_var property(edge.get());
      if (!e) {
        KROStepTraceLine(2, "<E> Sdai Edge not Created ...\n");
        StaticReport()->PutReport(property, KROExchangeFailed, 1);
        continue;
      }
      SdaiAppInstance* set = CreateSdaiConnectedEdgeSet(step->GetSdaiModel(), KROUnicodeString("ConnectedEdgeSet"), e);
      KROUnicodeString rep(kWireframeRep);
      step->StoreElement(set, rep);
      StaticReport()->PutReport(property, KROExchangeWritten, 1);
    }
    Record(element, this, KROExchangeWritten);
  }
  KRO_CATCH(KROError, e) {
    KROStepTraceLine(2, "<E> Exception capturee dans KROStepTopology::Create\n");
    // The body gets its own code for an exception, apart from the plain failure used when the
    // element is no body. The error is then raised again for the caller.
    Record(element, this, KROExchangeError);
    KRO_RETHROW;
  }
  KRO_ENDTRY
  KROStepTraceLine(2, "End KROStepTopology::Create\n");
  return KROBaseUnknown_var();
}

// ---------------------------------------------------------------- write map

namespace {

// Makes KROStepTopology reachable through the exchange element interface by passing Create on to
// it. The cast is unchecked, so impl has to be a KROStepTopology; the class needs this adapter
// because it derives from KROBaseUnknown and not from KROStepElement.
class TIEKROIExchangeElementKROStepTopology : public KROTieBase<KROIExchangeElement> {
  KRO_DECLARE_CLASS(TIEKROIExchangeElementKROStepTopology)
 public:
  explicit TIEKROIExchangeElementKROStepTopology(KROBaseUnknown* impl) : KROTieBase<KROIExchangeElement>(impl) {}
  KROBaseUnknown_var Create(KROBaseUnknown_var& element, KROIExchangeInterface_var& exchange) override {
    return static_cast<KROStepTopology*>(_impl)->Create(element, exchange);
  }
};
KRO_IMPLEMENT_CLASS_KIND(TIEKROIExchangeElementKROStepTopology, KROIExchangeElement, KROMetaKindAdapter, "KRONull",
                         "STEPIntegratedResources")

template <class W>
KROBaseUnknown* Make() {
  // One function per writer class with the same signature, so the table below can hold them as
  // plain factories. Each call makes a new writer with empty lists and unset roles.
  return new W;
}

}  // namespace

// Without an implementation there is nothing to forward to, so no adapter is made.
KRO_EXTERN_C_EXPORT KROBaseUnknown* CreateTIEKROIExchangeElementKROStepTopology(KROBaseUnknown* impl) {
  return impl ? new TIEKROIExchangeElementKROStepTopology(impl) : nullptr;
}
// A static object, so its constructor hands over the factory during static initialization, with
// the class and interface names it belongs to.
static KROFillDictionary kroFillStepTopology("KROStepTopology", "KROIExchangeElement",
                                             CreateTIEKROIExchangeElementKROStepTopology);

// Links each exchange interface to the writer that takes it; Construct in the code above depends
// on these rows. An interface without a row ends as an unknown type in Below. A new writer needs
// its row here, and those written through Below must derive from KROStepElement, or WriterOf
// answers null for them.
void InitializeP42Mapping(KROExchangeMapping* mapping) {
  if (!mapping) return;
  const struct {
    const KROGUID& id;
    KROExchangeFactory factory;
  } rows[] = {
      {KROIExchangeCircle::ClassId(), Make<KROStepCircle>},
      {KROIExchangeCone::ClassId(), Make<KROStepCone>},
      {KROIExchangeEllipse::ClassId(), Make<KROStepEllipse>},
      {KROIExchangeLine::ClassId(), Make<KROStepLine>},
      {KROIExchangeBSplineCurve::ClassId(), Make<KROStepBSplineCurve>},
      {KROIExchangePlane::ClassId(), Make<KROStepPlane>},
      {KROIExchangePoint::ClassId(), Make<KROStepPoint>},
      {KROIExchangeTabulatedCylinder::ClassId(), Make<KROStepTabulatedCylinder>},
      {KROIExchangeTorus::ClassId(), Make<KROStepTorus>},
      {KROIExchangeCylinder::ClassId(), Make<KROStepCylinder>},
      {KROIExchangeSphere::ClassId(), Make<KROStepSphere>},
      {KROIExchangeSurfaceOfRevolution::ClassId(), Make<KROStepRevolutionSurface>},
      {KROIExchangeBSplineSurface::ClassId(), Make<KROStepBSplineSurface>},
      {KROIExchangeSurfaceBody::ClassId(), Make<KROStepTopology>},
      {KROIExchangeVolume::ClassId(), Make<KROStepBrep>},
      {KROIExchangeShell::ClassId(), Make<KROStepShell>},
      {KROIExchangeFace::ClassId(), Make<KROStepFace>},
      {KROIExchangeLoop::ClassId(), Make<KROStepLoop>},
      {KROIExchangeEdge::ClassId(), Make<KROStepEdge>},
      {KROIExchangeVertex::ClassId(), Make<KROStepVertex>},
  };
  // Each row gets its own constructor object on the heap, handed to the mapping; no pointer to it
  // is kept here. The table itself is local and ends with the function.
  for (const auto& r : rows) mapping->Add(new KROExchangeInstanceConstructor(r.id, r.factory));
}
