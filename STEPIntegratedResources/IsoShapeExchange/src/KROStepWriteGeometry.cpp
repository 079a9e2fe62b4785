// Builders of the geometric entities the STEP writers create, each with the
// auxiliary points, directions, vectors and placements it needs.
#include "KROStepWriteGeometry.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "KROStepWriteSupport.h"
#include "StepRuntimeSession.h"

namespace {

using kro_step_write::Instance;
using kro_step_write::New;

// "Start KROStepWriteGeometry::<builder>" and the matching "End" line at level 10.
class Traced : public kro_step_write::Traced {
 public:
  // The class name is fixed here, so a builder passes just its own name. The object must be a
  // named local: it then lives until the builder returns, whereas an unnamed temporary would be
  // destroyed at its own semicolon and the "End" line would come before the work.
  explicit Traced(const char* builder, const char* endPrefix = "")
      : kro_step_write::Traced("KROStepWriteGeometry", builder, endPrefix) {}
};

// The type tag given to PutAttr and the C++ type wrapped in SdaiPrimitiveH must agree: sdaiREAL
// goes with a double here, sdaiINTEGER with an int below.
void Real(SdaiAppInstance* inst, const char* attr, double value) { inst->PutAttr(attr, sdaiREAL, SdaiPrimitiveH(value)); }
void Integer(SdaiAppInstance* inst, const char* attr, int value) {
  inst->PutAttr(attr, sdaiINTEGER, SdaiPrimitiveH(value));
}
using kro_step_write::Boolean;
// For LOGICAL attributes, which have a third state besides true and false. Boolean attributes go
// through kro_step_write::Boolean instead.
void Unknown(SdaiAppInstance* inst, const char* attr) { inst->PutAttr(attr, sdaiLOGICAL, SdaiPrimitiveH(sdaiUNKNOWN)); }
// Finds the UNSPECIFIED item by name in the attribute's own enumeration, so one helper serves
// CURVE_FORM, SURFACE_FORM, KNOT_SPEC and MASTER_REPRESENTATION although their types differ. The
// attribute must exist and be an enumeration containing that item, because the definition and its
// domain are used directly.
void Unspecified(SdaiAppInstance* inst, const char* attr) {
  const SdaiAttr* a = inst->GetEntity()->AttrDefinition(attr);
  const SdaiType* e = a->Domain()->Underlying();
  inst->PutAttr(a, sdaiENUMERATION, SdaiPrimitiveH(SdaiEnum(e, e->ItemPosition("UNSPECIFIED"))));
}
// Appends in array order, so v must hold at least n doubles. With n equal to 0 the aggregate is
// still created, but empty.
void Reals(SdaiAppInstance* inst, const char* attr, const double* v, int n) {
  SdaiAggrInstance* list = inst->CreateAggrInstance(attr);
  for (int i = 0; i < n; ++i) list->AddMember(SdaiPrimitiveH(v[i]));
}

// A conic's POSITION: the placement as a value of the select AXIS2_PLACEMENT.
void SelectPosition(SdaiAppInstance* inst, SdaiAppInstance* placement) {
  // The select type is read from the attribute's domain, and the instance is wrapped in a value of
  // that type before being stored under the sdaiSELECT tag.
  const SdaiAttr* a = inst->GetEntity()->AttrDefinition("POSITION");
  SdaiSelectH value = a->Domain()->AsSelect()->CreateSelect();
  value.set(SdaiPrimitiveH(placement));
  inst->PutAttr(a, sdaiSELECT, SdaiPrimitiveH(value));
}

// KNOTS and multiplicities from the full sequence: one entry per run of
// equal consecutive values (compared exactly).
void Knots(SdaiAppInstance* inst, const char* knotsAttr, const char* multAttr, int count, const double* knots) {
  // For the 9 knots 0,0,0,0,0.5,1,1,1,1 this writes the values (0, 0.5, 1) and the multiplicities
  // (4, 1, 4). Both lists grow in the same step, so entry i of one always belongs to entry i of
  // the other, and the multiplicities add up to count.
  SdaiAggrInstance* values = inst->CreateAggrInstance(knotsAttr);
  SdaiAggrInstance* mults = inst->CreateAggrInstance(multAttr);
  // The header has no increment because k jumps by a whole run at the end of the body. A run is at
  // least 1, so the loop ends, and a count of 0 leaves both lists empty.
  for (int k = 0; k < count;) {
    // Starts at 1 for knot k itself. The bound is tested before the array is read, so knots[count]
    // is never touched. Knots that differ only by rounding become separate entries.
    int run = 1;
    while (k + run < count && knots[k + run] == knots[k]) ++run;
    values->AddMember(SdaiPrimitiveH(knots[k]));
    mults->AddMember(SdaiPrimitiveH(run));
    k += run;
  }
}

// Attribute name and value for the list passed to Placed. The name is a borrowed pointer; the
// callers here use string literals.
struct RealAttr {
  const char* attr;
  double value;
};

// An entity on a new placement (p, a, r) named placementName, with its real
// attributes; conics take the placement as a value of the select
// AXIS2_PLACEMENT, surfaces as an instance.
SdaiAppInstance* Placed(SdaiModel* model, const char* entity, const KROUnicodeString& name, const char* placementName,
                        const double* p, const double* a, const double* r, std::initializer_list<RealAttr> reals,
                        bool conic = false) {
  // The placement is built before the entity that refers to it. A null r is allowed and yields a
  // placement without REF_DIRECTION, while p and a must each point to three doubles.
  SdaiAppInstance* placement = CreateSdaiAxis2Placement3D(model, KROUnicodeString(placementName), p, a, r);
  SdaiAppInstance* inst = New(model, entity, name);
  if (conic) SelectPosition(inst, placement);
  else Instance(inst, "POSITION", placement);
  // The names must be real attributes of the entity. The list may be empty, as it is for a plane.
  for (const RealAttr& x : reals) Real(inst, x.attr, x.value);
  return inst;
}

// Name of a complex entity: its partial entity types joined by plus signs in ASCII order. The two
// literals are concatenated in the middle of RATIONAL_B_SPLINE_CURVE, so no space may be added at
// the break.
const char* const kRationalCurve =
    "BOUNDED_CURVE+B_SPLINE_CURVE+B_SPLINE_CURVE_WITH_KNOTS+CURVE+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_"
    "CURVE+REPRESENTATION_ITEM";
// Used both to look up the entity definition and to create the instance in CreateSdaiNurbsSurface,
// so the two cannot drift apart.
const char* const kRationalSurface =
    "BOUNDED_SURFACE+B_SPLINE_SURFACE+B_SPLINE_SURFACE_WITH_KNOTS+GEOMETRIC_REPRESENTATION_ITEM+RATIONAL_B_SPLINE_"
    "SURFACE+REPRESENTATION_ITEM+SURFACE";

// Shared by the plain and rational builders. The entity and weights must match: weights is null
// for B_SPLINE_CURVE_WITH_KNOTS and an array of count values for kRationalCurve. The points are
// packed as x, y, z, and knots is the full sequence with repeats, normally count + degree + 1
// long, such as 8 for a cubic with 4 poles.
SdaiAppInstance* Curve(SdaiModel* model, const char* entity, const KROUnicodeString& name, int degree, int count,
                       const double* points, const double* weights, int closed, int knotCount, const double* knots) {
  SdaiAppInstance* inst = New(model, entity, name);
  Integer(inst, "DEGREE", degree);
  SdaiAggrInstance* poles = inst->CreateAggrInstance("CONTROL_POINTS_LIST");
  // WEIGHTS_DATA exists only on the rational entity, so the aggregate is created only when weights
  // are supplied.
  SdaiAggrInstance* w = weights ? inst->CreateAggrInstance("WEIGHTS_DATA") : nullptr;
  for (int i = 0; i < count; ++i) {
    // Pole i starts at double 3 * i, so pole 2 uses elements 6, 7 and 8. Each pole gets its own
    // CARTESIAN_POINT, even if coordinates repeat. The coordinates are written as passed, without
    // multiplying or dividing by the weight.
    poles->AddMember(SdaiPrimitiveH(CreateSdaiCartesianPoint(model, KROUnicodeString("Control Point"), points + 3 * i)));
    if (w) w->AddMember(SdaiPrimitiveH(weights[i]));
  }
  Unspecified(inst, "CURVE_FORM");
  Boolean(inst, "CLOSED_CURVE", closed);
  // No intersection test is made here, so the attribute claims neither true nor false.
  Unknown(inst, "SELF_INTERSECT");
  Knots(inst, "KNOTS", "KNOT_MULTIPLICITIES", knotCount, knots);
  Unspecified(inst, "KNOT_SPEC");
  return inst;
}

// Surface counterpart of Curve, with the same pairing of entity and weights. Poles and weights are
// written as lists of lists: the outer index follows u, the inner one v.
SdaiAppInstance* Surface(SdaiModel* model, const char* entity, const KROUnicodeString& name, int uDegree, int vDegree,
                         int uCount, int vCount, const double* points, const double* weights, int uClosed,
                         int vClosed, int uKnotCount, int vKnotCount, const double* uKnots, const double* vKnots) {
  SdaiAppInstance* inst = New(model, entity, name);
  Integer(inst, "U_DEGREE", uDegree);
  Integer(inst, "V_DEGREE", vDegree);
  SdaiAggrInstance* poles = inst->CreateAggrInstance("CONTROL_POINTS_LIST");
  SdaiAggrInstance* w = weights ? inst->CreateAggrInstance("WEIGHTS_DATA") : nullptr;
  for (int i = 0; i < uCount; ++i) {
    // A nested aggregate is opened for each u index. The weight row is opened alongside it, so
    // both lists have the same shape.
    SdaiAggrInstance* row = poles->CreateAggrMember();
    SdaiAggrInstance* wrow = w ? w->CreateAggrMember() : nullptr;
    for (int j = 0; j < vCount; ++j) {
      // In the input arrays u runs fastest, while the output is grouped by u, so each row is
      // gathered with a stride of uCount. With uCount 3 and vCount 2, the rows take the indices
      // (0, 3), (1, 4) and (2, 5). Using i * vCount + j instead would scramble the net.
      const int k = i + j * uCount;
      // The index k counts poles, so it is scaled by 3 for the coordinates but used directly for
      // the weights: pole 4 starts at double 12 and has weights[4].
      row->AddMember(SdaiPrimitiveH(CreateSdaiCartesianPoint(model, KROUnicodeString("Control Point"), points + 3 * k)));
      if (wrow) wrow->AddMember(SdaiPrimitiveH(weights[k]));
    }
  }
  Unspecified(inst, "SURFACE_FORM");
  Boolean(inst, "U_CLOSED", uClosed);
  Boolean(inst, "V_CLOSED", vClosed);
  Unknown(inst, "SELF_INTERSECT");
  // Each direction is compressed on its own, with its own count and its own pair of attributes.
  Knots(inst, "U_KNOTS", "U_MULTIPLICITIES", uKnotCount, uKnots);
  Knots(inst, "V_KNOTS", "V_MULTIPLICITIES", vKnotCount, vKnots);
  Unspecified(inst, "KNOT_SPEC");
  return inst;
}

}  // namespace

// Reads exactly three doubles. It creates no Traced object, so a spline does not produce a pair of
// trace lines for each pole.
SdaiAppInstance* CreateSdaiCartesianPoint(SdaiModel* model, KROUnicodeString name, const double* xyz) {
  SdaiAppInstance* inst = New(model, "CARTESIAN_POINT", name);
  Reals(inst, "COORDINATES", xyz, 3);
  return inst;
}

// The ratios are written as given, without normalising. CreateSdaiVector divides by the length
// before calling this; the placement builders pass the caller's values through.
SdaiAppInstance* CreateSdaiDirection(SdaiModel* model, KROUnicodeString name, const double* xyz) {
  Traced t("CreateSdaiDirection");
  SdaiAppInstance* inst = New(model, "DIRECTION", name);
  Reals(inst, "DIRECTION_RATIOS", xyz, 3);
  return inst;
}

SdaiAppInstance* CreateSdaiVector(SdaiModel* model, KROUnicodeString name, const double* v) {
  Traced t("CreateSdaiVector");
  // Splits the vector into a unit direction and a length. For (3, 0, 4) the length is 5 and the
  // direction (0.6, 0, 0.8).
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  double unit[3] = {1, 0, 0};  // a zero vector keeps a valid direction
  // Guards the division. A zero vector skips it and is written with direction (1, 0, 0) and
  // magnitude 0.
  if (length > 0)
    for (int i = 0; i < 3; ++i) unit[i] = v[i] / length;
  SdaiAppInstance* direction = CreateSdaiDirection(model, KROUnicodeString("Vector Direction"), unit);
  SdaiAppInstance* inst = New(model, "VECTOR", name);
  Instance(inst, "ORIENTATION", direction);
  // The original length goes here, so direction times magnitude gives back the input vector.
  Real(inst, "MAGNITUDE", length);
  return inst;
}

// Both location and axis are required, since three doubles are read from each.
SdaiAppInstance* CreateSdaiAxis1Placement(SdaiModel* model, KROUnicodeString name, const double* location,
                                          const double* axis) {
  Traced t("CreateSdaiAxis1Placement");
  SdaiAppInstance* p = CreateSdaiCartesianPoint(model, KROUnicodeString("Axis1P Location"), location);
  SdaiAppInstance* a = CreateSdaiDirection(model, KROUnicodeString("Axis1P Direction"), axis);
  SdaiAppInstance* inst = New(model, "AXIS1_PLACEMENT", name);
  Instance(inst, "LOCATION", p);
  Instance(inst, "AXIS", a);
  return inst;
}

SdaiAppInstance* CreateSdaiAxis2Placement3D(SdaiModel* model, KROUnicodeString name, const double* location,
                                            const double* axis, const double* ref) {
  Traced t("CreateSdaiAxis2Placement3D");
  SdaiAppInstance* p = CreateSdaiCartesianPoint(model, KROUnicodeString("Axis2P3D Location"), location);
  SdaiAppInstance* a = CreateSdaiDirection(model, KROUnicodeString("Axis2P3D Direction"), axis);
  // Only ref may be null; location and axis are always read.
  SdaiAppInstance* r = ref ? CreateSdaiDirection(model, KROUnicodeString("Axis2P3D XDirection"), ref) : nullptr;
  SdaiAppInstance* inst = New(model, "AXIS2_PLACEMENT_3D", name);
  Instance(inst, "LOCATION", p);
  Instance(inst, "AXIS", a);
  // REF_DIRECTION is optional in the schema, so it is left unset when no X direction was given.
  if (r) Instance(inst, "REF_DIRECTION", r);
  return inst;
}

// The basis curve must already exist; this builder only links to it. The trims are parameters on
// that curve, not points.
SdaiAppInstance* CreateSdaiTrimmedCurve(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* basis, double t1,
                                        double t2, int sense) {
  Traced t("CreateSdaiTrimmedCurve", "\n ");
  SdaiAppInstance* inst = New(model, "TRIMMED_CURVE", name);
  Instance(inst, "BASIS_CURVE", basis);
  // The select type comes from the model's own schema, because the values go into aggregates
  // rather than straight into an attribute.
  const SdaiSelectType* trimming = model->Underlying_schema()->Type("TRIMMING_SELECT")->AsSelect();
  for (auto trim : {std::make_pair("TRIM_1", t1), std::make_pair("TRIM_2", t2)}) {
    SdaiSelectH value = trimming->CreateSelect();
    // TRIMMING_SELECT can hold a point or a parameter, and a bare real does not say which, so the
    // underlying type is named before the value is set.
    value.SetUnderlyingType("PARAMETER_VALUE");
    value.set(SdaiPrimitiveH(trim.second));
    // TRIM_1 and TRIM_2 are aggregates in the schema, so even a single trim value is added as a
    // member.
    inst->CreateAggrInstance(trim.first)->AddMember(SdaiPrimitiveH(value));
  }
  Boolean(inst, "SENSE_AGREEMENT", sense);
  Unspecified(inst, "MASTER_REPRESENTATION");
  return inst;
}

SdaiAppInstance* CreateSdaiLine(SdaiModel* model, KROUnicodeString name, const double* origin,
                                const double* direction) {
  Traced t("CreateSdaiLine");
  SdaiAppInstance* p = CreateSdaiCartesianPoint(model, KROUnicodeString("Line Origine"), origin);
  // The length of direction is kept as the vector's MAGNITUDE, and it scales the line's parameter:
  // with a direction of length 2, parameter 1 lies 2 units from the origin. Trim values for this
  // line must be on the same scale.
  SdaiAppInstance* v = CreateSdaiVector(model, KROUnicodeString("Line Direction"), direction);
  SdaiAppInstance* inst = New(model, "LINE", name);
  Instance(inst, "PNT", p);
  Instance(inst, "DIR", v);
  return inst;
}

SdaiAppInstance* CreateSdaiCircle(SdaiModel* model, KROUnicodeString name, double radius, const double* p,
                                  const double* a, const double* r) {
  Traced t("CreateSdaiCircle");
  // The final true marks a conic, whose POSITION goes through SelectPosition. The surface builders
  // leave the flag at its default.
  return Placed(model, "CIRCLE", name, "Circle Axis2P3D", p, a, r, {{"RADIUS", radius}}, true);
}

SdaiAppInstance* CreateSdaiEllipse(SdaiModel* model, KROUnicodeString name, double semiAxis1, double semiAxis2,
                                   const double* p, const double* a, const double* r) {
  Traced t("CreateSdaiEllipse");
  return Placed(model, "ELLIPSE", name, "Ellipse Axis2P3D", p, a, r,
                {{"SEMI_AXIS_1", semiAxis1}, {"SEMI_AXIS_2", semiAxis2}}, true);
}

SdaiAppInstance* CreateSdaiHyperbola(SdaiModel* model, KROUnicodeString name, double semiAxis, double semiImagAxis,
                                     const double* p, const double* a, const double* r) {
  Traced t("CreateSdaiHyperbola");
  return Placed(model, "HYPERBOLA", name, "Hyperbola Axis2P3D", p, a, r,
                {{"SEMI_AXIS", semiAxis}, {"SEMI_IMAG_AXIS", semiImagAxis}}, true);
}

SdaiAppInstance* CreateSdaiParabola(SdaiModel* model, KROUnicodeString name, double focalDist, const double* p,
                                    const double* a, const double* r) {
  Traced t("CreateSdaiParabola");
  return Placed(model, "PARABOLA", name, "Parabola Axis2P3D", p, a, r, {{"FOCAL_DIST", focalDist}}, true);
}

SdaiAppInstance* CreateSdaiBSplineCurve(SdaiModel* model, KROUnicodeString name, int degree, int count,
                                        const double* points, int closed, int knotCount, const double* knots) {
  Traced t("CreateSdaiBSplineCurve");
  // Null weights keep Curve from creating WEIGHTS_DATA, which this entity does not have.
  return Curve(model, "B_SPLINE_CURVE_WITH_KNOTS", name, degree, count, points, nullptr, closed, knotCount, knots);
}

// The weights must not be null and need one value per pole, because the rational entity is chosen
// here whatever the pointer holds.
SdaiAppInstance* CreateSdaiNurbsCurve(SdaiModel* model, KROUnicodeString name, int degree, int count,
                                      const double* points, const double* weights, int closed, int knotCount,
                                      const double* knots) {
  Traced t("CreateSdaiNurbsCurve");
  return Curve(model, kRationalCurve, name, degree, count, points, weights, closed, knotCount, knots);
}

SdaiAppInstance* CreateSdaiTrimmedSurface(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* basis, double u1,
                                          double u2, double v1, double v2, int usense, int vsense) {
  Traced t("CreateSdaiTrimmedSurface");
  SdaiAppInstance* inst = New(model, "RECTANGULAR_TRIMMED_SURFACE", name);
  Instance(inst, "BASIS_SURFACE", basis);
  // Surface trims are plain reals, unlike the select values in aggregates that a trimmed curve
  // needs.
  Real(inst, "U1", u1);
  Real(inst, "U2", u2);
  Real(inst, "V1", v1);
  Real(inst, "V2", v2);
  Boolean(inst, "USENSE", usense);
  Boolean(inst, "VSENSE", vsense);
  return inst;
}

SdaiAppInstance* CreateSdaiPlane(SdaiModel* model, KROUnicodeString name, const double* p, const double* a,
                                 const double* r) {
  Traced t("CreateSdaiPlane");
  return Placed(model, "PLANE", name, "Plane Axis2P3D", p, a, r, {});
}

SdaiAppInstance* CreateSdaiCylinder(SdaiModel* model, KROUnicodeString name, double radius, const double* p,
                                    const double* a, const double* r) {
  Traced t("CreateSdaiCylinder");
  return Placed(model, "CYLINDRICAL_SURFACE", name, "Cylinder Axis2P3D", p, a, r, {{"RADIUS", radius}});
}

SdaiAppInstance* CreateSdaiCone(SdaiModel* model, KROUnicodeString name, double radius, double semiAngle,
                                const double* p, const double* a, const double* r) {
  Traced t("CreateSdaiCone");
  // The angle is written as passed, with no unit conversion, so it must already be in the angle
  // unit the model uses.
  return Placed(model, "CONICAL_SURFACE", name, "Cone Axis2P3D", p, a, r,
                {{"RADIUS", radius}, {"SEMI_ANGLE", semiAngle}});
}

SdaiAppInstance* CreateSdaiSphere(SdaiModel* model, KROUnicodeString name, double radius, const double* p,
                                  const double* a, const double* r) {
  Traced t("CreateSdaiSphere");
  return Placed(model, "SPHERICAL_SURFACE", name, "Sphere Axis2P3D", p, a, r, {{"RADIUS", radius}});
}

SdaiAppInstance* CreateSdaiTorus(SdaiModel* model, KROUnicodeString name, double majorRadius, double minorRadius,
                                 const double* p, const double* a, const double* r) {
  Traced t("CreateSdaiTorus");
  return Placed(model, "TOROIDAL_SURFACE", name, "Torus Axis2P3D", p, a, r,
                {{"MAJOR_RADIUS", majorRadius}, {"MINOR_RADIUS", minorRadius}});
}

SdaiAppInstance* CreateSdaiSurfaceOfExtrusion(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* sweptCurve,
                                              const double* vector) {
  Traced t("CreateSdaiSurfaceOfExtrusion");
  // Going through CreateSdaiVector preserves the length of the extrusion vector as well as its
  // direction.
  SdaiAppInstance* v = CreateSdaiVector(model, KROUnicodeString("Extrusion Surface Vector"), vector);
  SdaiAppInstance* inst = New(model, "SURFACE_OF_LINEAR_EXTRUSION", name);
  Instance(inst, "SWEPT_CURVE", sweptCurve);
  Instance(inst, "EXTRUSION_AXIS", v);
  return inst;
}

SdaiAppInstance* CreateSdaiSurfaceOfRevolution(SdaiModel* model, KROUnicodeString name, SdaiAppInstance* sweptCurve,
                                               const double* location, const double* axis) {
  Traced t("CreateSdaiSurfaceOfRevolution");
  // A revolution needs only a point and an axis, so this uses an AXIS1_PLACEMENT, which has no
  // reference direction.
  SdaiAppInstance* a = CreateSdaiAxis1Placement(model, KROUnicodeString("Revolution Surface Axis1P"), location, axis);
  SdaiAppInstance* inst = New(model, "SURFACE_OF_REVOLUTION", name);
  Instance(inst, "SWEPT_CURVE", sweptCurve);
  Instance(inst, "AXIS_POSITION", a);
  return inst;
}

SdaiAppInstance* CreateSdaiBSplineSurface(SdaiModel* model, KROUnicodeString name, int uDegree, int vDegree,
                                          int uCount, int vCount, const double* points, int uClosed, int vClosed,
                                          int uKnotCount, int vKnotCount, const double* uKnots,
                                          const double* vKnots) {
  Traced t("CreateSdaiBSplineSurface");
  return Surface(model, "B_SPLINE_SURFACE_WITH_KNOTS", name, uDegree, vDegree, uCount, vCount, points, nullptr,
                 uClosed, vClosed, uKnotCount, vKnotCount, uKnots, vKnots);
}

SdaiAppInstance* CreateSdaiNurbsSurface(SdaiModel* model, KROUnicodeString name, int uDegree, int vDegree,
                                        int uCount, int vCount, const double* points, const double* weights,
                                        int uClosed, int vClosed, int uKnotCount, int vKnotCount,
                                        const double* uKnots, const double* vKnots) {
  Traced t("CreateSdaiNurbsSurface");
  // Tested before anything is created, so a schema without this complex entity leaves the model
  // untouched. The caller gets null and must check for it.
  if (!model->GetEntityDefinition(kRationalSurface)) {
    KROTrace* trace = GetStepTrace();
    // The trace pointer may be null, so it is tested before IsActive is called. The null return
    // below happens whether or not the message is printed.
    if (trace && trace->IsActive())
      trace->TraPrint(4, "<E> CreateSdaiNurbsSurface: erreur dans SdaiModel->GetEntityDefinition\n");
    return nullptr;
  }
  return Surface(model, kRationalSurface, name, uDegree, vDegree, uCount, vCount, points, weights, uClosed, vClosed,
                 uKnotCount, vKnotCount, uKnots, vKnots);
}
