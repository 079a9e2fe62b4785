// The geometry status of older bodies, lumps, skins, wires, faces and edges
// (KROICheckGeometry), and of older geometry.
#include "KROICheckGeometry.h"

#include <cmath>
#include <string>
#include <vector>

#include "KRODictionary.h"
#include "KROLegacyBridge.h"
#include "KROLegacyExtension.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROMetaClass.h"
#include "NOVRAModel.h"

// Answers the geometry status of older elements: KindOf sorts an element by its type and subtype,
// and the two GetGeometryStatus methods turn that kind into a text and a status, 0 for good and 2
// for bad or unknown. Beyond its type, the extension examines just a wire and, in the list form, a
// skin; other kinds get a fixed text. A wire is judged by passing its component curves to
// KROGeometryZimStatus, which evaluates points, curves and surfaces itself. These routines change
// the current model, so each status entry point opens an Access guard first. A static object
// registers the extension for its late types at load.
KRO_IMPLEMENT_INTERFACE(KROICheckGeometry, KROBaseUnknown, "TopologicObjectsNOVRA")

namespace {

// What the status is asked of.
enum class Kind { Lump, Skin, Wire, Edge, Solid, SolidLump, Face, None };

// The current model kept, older access on, for the guard's life.
class Access {
 public:
  // The current model is read before anything can switch it. Guards nest: the status method holds
  // one while KROGeometryZimStatus opens another for each curve of a wire, and the inner one gives
  // back the model the outer one was working in.
  Access() {
    int32_t error = 0;
    giunum(_former, error);
    autfon();
  }
  ~Access() {
    int32_t error = 0;
    // With no model current on entry there is nothing to put back. The error word is dropped
    // because a destructor cannot report it.
    if (_former) giuchg(_former, error);
    autfof();
  }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;

 private:
  NOVRAModel* _former = nullptr;
};

// On success the element's model stays current. OffsetSkin and WireSound depend on that, since
// adresc and KROLegacyLinks take an element number but no model.
Kind KindOf(int32_t model, int32_t element) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  int32_t error = 0, type = 0, subtype = 0;
  if (!m || giuchg(m, error) != 0 || lectyp(element, type, subtype) != 0) return Kind::None;
  // Here the subtype carries the real type: a line stored this way becomes KROLegacyLine with
  // subtype 0 and is sorted as an Edge.
  if (type == KROLegacyTypeInSubtype) {
    type = subtype;
    subtype = 0;
  }
  switch (type) {
    case KROLegacyVolume:
      return Kind::Lump;
    case KROLegacySkin:
      return Kind::Skin;
    case KROLegacyComposite:
      return Kind::Wire;
    case KROLegacyFace:
      return Kind::Face;
    case KROLegacySolidRoot:
      // The subtype alone separates the two: 254/1 is a Solid, 254/0 a SolidLump.
      return subtype == KROLegacySolidSubtype ? Kind::Solid : Kind::SolidLump;
    case KROLegacyLine:
    case KROLegacyPolynomialCurve:
    case KROLegacyCircle:
    case KROLegacyEllipse:
    case KROLegacyParabola:
    case KROLegacyHyperbola:
      return Kind::Edge;
    default:
      return Kind::None;
  }
}

// An offset skin: its datum 31 non-zero.
bool OffsetSkin(int32_t element) {
  const double* values = nullptr;
  int32_t length = 0;
  // A block that cannot be read, or is empty, counts as no offset.
  return adresc(element, KROLegacyBlockOffsetSkin, values, length) == 0 && values && length > 0 && values[0] != 0;
}

// The geometry of the element's component curves sound.
bool WireSound(int32_t model, int32_t element) {
  // Stops at the first curve that cannot be bound or has a non-zero status. A wire whose links are
  // read but empty counts as sound.
  std::vector<int32_t> curves;
  if (KROLegacyLinks(element, curves) != 0) return false;
  for (int32_t curve : curves) {
    KROBaseUnknown_var object(NOVRABindInterface(curve, KROBaseUnknown::ClassName(), model), 0);
    if (!object || KROGeometryZimStatus(object) != 0) return false;
  }
  return true;
}

class KROZimCheckGeometry final : public KROLegacyExtension<KROICheckGeometry> {
  KRO_DECLARE_CLASS(KROZimCheckGeometry)
 public:
  static KROBaseUnknown* CreateItself() { return static_cast<KROICheckGeometry*>(new KROZimCheckGeometry); }

  int GetGeometryStatus(KROListPtrKROFormat&, KROFormat*, KROUnicodeString& text) override {
    Access access;
    switch (KindOf(_model, _element)) {
      case Kind::Lump:
        text = " Volume Check OK";
        return 0;
      case Kind::Skin:
        text = " Skin Check is OK";
        return 0;
      case Kind::Wire:
        return WireStatus(text);
      case Kind::Edge:
        text += " Edge check OK";
        return 0;
      case Kind::Solid:
        text = " Boundary representation check is Ok";
        return 0;
      case Kind::SolidLump:
        text = " Volume check is OK";
        return 0;
      case Kind::Face:
        text = " Face check OK ";
        return 0;
      case Kind::None:
        break;
    }
    return 2;
  }

  // Unlike the overload above, this one adds its text to a list and singles out offset skins, for
  // which it answers 2 where the other answers 0.
  int GetGeometryStatus(const KROFormat*, KROListValKROUnicodeString& texts) override {
    Access access;
    KROUnicodeString text;
    int status = 0;
    switch (KindOf(_model, _element)) {
      case Kind::Lump:
        text = " Volume check Ok";
        break;
      case Kind::Skin:
        if (OffsetSkin(_element)) {
          text = "Skin Offset couldn't be converted";
          status = 2;
        } else {
          text = "Skin check is Ok";
        }
        break;
      case Kind::Wire:
        status = WireStatus(text);
        break;
      case Kind::Edge:
        text = " Edge check OK";
        break;
      case Kind::Solid:
        text = " Boundary representation check is Ok";
        break;
      case Kind::SolidLump:
        text = " Volume check is Ok";
        break;
      case Kind::Face:
        text = " Face check OK ";
        break;
      case Kind::None:
        // Leaves before the Append, so an unknown element adds no text to the list.
        return 2;
    }
    texts.Append(text);
    return status;
  }

 protected:
  void Bound(int32_t model, int32_t element) override {
    _model = model;
    _element = element;
  }

 private:
  int WireStatus(KROUnicodeString& text) const {
    if (WireSound(_model, _element)) {
      text = " Topology check OK";
      return 0;
    }
    text = " Topology check Error";
    return 2;
  }

  int32_t _model = 0;
  int32_t _element = 0;
};

}  // namespace

KRO_IMPLEMENT_CLASS_KIND(KROZimCheckGeometry, KROICheckGeometry, KROMetaKindExtension, "KRO_7_1",
                         "TopologicObjectsNOVRA")

int KROGeometryZimStatus(KROBaseUnknown* geometry) {
  // A null geometry, or an object without the older implementation, leaves the element at 0 and so
  // ends in status 2.
  int32_t model = 0, element = 0;
  if (geometry) {
    KROImplementationNOVRA_var impl(geometry);
    if (impl) {
      model = impl->GetNOVRAMnum();
      element = impl->GetNOVRAJele();
    }
  }
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  if (!m || !element) return 2;
  Access access;
  int32_t error = 0, type = 0, subtype = 0;
  if (giuchg(m, error) != 0 || giuuty(element, type, subtype) != 0) return 2;
  if (type == KROLegacyPoint) {
    std::vector<double> record;
    // A point has nothing to evaluate: it is good when its record reads and holds at least three
    // values.
    return girmat(m, element, type, record, error) == 0 && record.size() >= 3 ? 0 : 2;
  }
  double range[2], point[9];
  // This first call asks for the range alone and doubles as the test for a curve. If it succeeds,
  // the verdict is the evaluation at the start of the range; if it fails, the element is tried as
  // a surface.
  if (KROLegacyCurveEval(m, element, 0, nullptr, nullptr, range, error) == 0)
    return KROLegacyCurveEval(m, element, range[0], point, nullptr, nullptr, error) == 0 ? 0 : 2;
  double box[4];
  // The first surface call serves to get the parameter box; the verdict comes from the second,
  // made at the box's lower corner.
  if (KROLegacySupportEval(m, element, 0, 0, point, box, nullptr, error) != 0) return 2;
  // An unbounded surface has no finite corner, so 0 stands in on that axis: lower bounds of minus
  // infinity and 1.5 give the parameters (0, 1.5).
  const double s = std::isfinite(box[0]) ? box[0] : 0, t = std::isfinite(box[2]) ? box[2] : 0;
  return KROLegacySupportEval(m, element, s, t, point, nullptr, nullptr, error) == 0 ? 0 : 2;
}

namespace {

KROBaseUnknown* CheckOf(KROBaseUnknown* object) {
  return KROGetDataExtension(object ? object->GetImpl(0) : nullptr, KROZimCheckGeometry::MetaObject(),
                             &KROZimCheckGeometry::CreateItself);
}

struct Registration {
  Registration() {
    const char* const types[] = {"KRO_7_1",  "KRO_13_1", "KRO_24_1", "KRO_2_1",           "KRO_3_1",
                                 "KRO_3_2",  "KRO_20_1", "KRO_21_1", "KRO_22_1",          "KRO_23_1",
                                 "KRO_6_1",  "KROKROSOLCR_254_1",    "KROKROSOLCR_254_0", "KRO__254_0"};
    for (const char* t : types) {
      // KRO_7_1 is already the late type named in the class declaration macro, so it is not added
      // again; the dictionary still needs an entry for each type.
      if (std::string(t) != "KRO_7_1") const_cast<KROMetaClass*>(KROZimCheckGeometry::MetaObject())->AddLateType(t);
      KROFillDictionary(t, KROICheckGeometry::ClassName(), &CheckOf);
    }
  }
};
const Registration kRegistration;

}  // namespace
