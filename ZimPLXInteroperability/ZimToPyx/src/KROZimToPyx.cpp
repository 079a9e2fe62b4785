// Translator base, table, dispatch, and the point, line, circle, ellipse
// and plane translators. Every older routine runs inside autfon/autfof;
// a failing one raises KROInteropInternalError MiscError.
#include "KROZimToPyx.h"
#include "KROZimToPyxCommon.h"
#include "KROZimToPyxBezier.h"
#include "KROZimToPyxCCV.h"
#include "KROZimToPyxNurbs.h"
#include "KROZimToPyxPCurve.h"
#include "KROZimToPyxSurface.h"

#include <algorithm>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCloudOfPoints.h"
#include "KROEllipse.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROInteropErrors.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathSetOfPoints.h"
#include "KROMathTransformation.h"
#include "KROPlane.h"
#include "KROTrace.h"
#include "NOVRAModel.h"

namespace {

using kro_zimtopyx::Bracket;
using kro_zimtopyx::Discarding;

// Takes the caller's file and line, so the error points at the failed check and not at this
// helper. Being noreturn, it lets callers use what they checked without another branch.
[[noreturn]] void RaiseMiscError(const char* file, int line) { kro_zimtopyx::Raise(KROInteropMiscError, file, line); }

// The deepest chain of prerequisites translated (a composite of composites
// of ..., each level one prerequisite run).
constexpr int kMaxPrerequisiteDepth = 256;

// Reads the raw values of an element for the translators below. The type that girmat returns is
// dropped, so a caller recognises a wrong record by its size and must check that before indexing.
std::vector<double> Record(NOVRAModel* model, int element) {
  std::vector<double> record;
  int32_t type = 0, code = 0;
  {
    // The block closes the bracket before the code is tested, so the error is raised outside it.
    // The other bracketed reads that can raise follow the same pattern.
    Bracket b(model);
    girmat(model, element, type, record, code);
  }
  if (code) RaiseMiscError(__FILE__, __LINE__);
  return record;
}

// The record holds a 3 by 3 matrix row by row, so a direction is a column: entries 1, 4, 7 give
// the first and 2, 5, 8 the second. The record must have at least nine values; the callers check
// its exact size first.
KROMathPlane MatrixPlane(const std::vector<double>& r, const KROMathPoint& origin) {
  return KROMathPlane(origin, KROMathVector(r[1], r[4], r[7]), KROMathVector(r[2], r[5], r[8]));
}

}  // namespace

// Current nesting depth of the traced calls, shared by the Level objects and used as the
// indentation of their lines.
long ZimToPyx_Level = 0;

namespace kro_zimtopyx {

// The trace is made on the first call and shared afterwards, so no static initialisation order
// matters to its users.
KROTrace& Trace() {
  static KROTrace trace("ZimToPyx_Trace", "[ZimToPyx_Trace] ", KROTraModeLine, "STDERR", 1024);
  return trace;
}

// Prints at the depth found on entry and then goes one deeper, so calls made during this object's
// life are indented below it. The "%*s" with an empty text writes that many blanks.
Level::Level(const char* enter, int element, const char* leave) : _entry(ZimToPyx_Level), _leave(leave) {
  if (Trace().IsActive()) Trace().TraPrint(static_cast<int>(_entry), "%*s%s %d\n", static_cast<int>(_entry), "", enter, element);
  ++ZimToPyx_Level;
}

// Restores the saved depth instead of subtracting one, so the count is right again even if
// something inside left it changed. As a destructor it also runs when an error unwinds the call.
Level::~Level() {
  ZimToPyx_Level = _entry;
  if (Trace().IsActive()) Trace().TraPrint(static_cast<int>(_entry), "%*s%s\n", static_cast<int>(_entry), "", _leave);
}

// Builds a knot sequence whose spans are the polygon lengths, starting at the first existing knot,
// and tells whether the existing spans are far off. Knots 0, 1, 3 with lengths 1 and 25 give 0, 1,
// 26 and true, since 25 exceeds ten times the span of 2. The lengths must cover all spans.
bool PolygonKnots(const KROKnotVector& k, const std::vector<double>& lengths, std::vector<double>& knots) {
  bool off = false;
  knots.assign(1, k.GetKnot(1));
  for (int i = 2; i <= k.GetNbKnots(); ++i) {
    // The floor keeps a degenerate span, whose polygon has no length, from giving two equal knots.
    const double l = std::max(lengths[static_cast<size_t>(i) - 2], 2 * KROSqrtEpsg);
    const double d = k.GetKnot(i) - k.GetKnot(i - 1);
    // Tests the ratio both ways by multiplying, so a zero span needs no division.
    if (d - 10 * l > 0 || l - 10 * d > 0) off = true;
    knots.push_back(knots.back() + l);
  }
  return off;
}

// Gives the effective type of an element. When lectyp returns the marker KROLegacyTypeInSubtype,
// the real type is in the subtype, which is then cleared; otherwise giuuty supplies both. It opens
// no bracket itself, so the caller must hold one, as AddObject does.
void TypeOf(int element, int32_t& type, int32_t& subtype) {
  lectyp(element, type, subtype);
  if (type == KROLegacyTypeInSubtype) {
    type = subtype;
    subtype = 0;
  } else {
    giuuty(element, type, subtype);
  }
}

// Gives the first two of the model's five tolerances. The curve translator compares point gaps
// with t1 and uses t2 as a lower bound for its knot removal tolerance.
void Tolerances(NOVRAModel* model, double& t1, double& t2) {
  double t3, t4, t5;
  int32_t code = 0;
  {
    Bracket b(model);
    girtol(model, t1, t2, t3, t4, t5, code);
  }
  if (code) Raise(KROInteropMiscError, __FILE__, __LINE__);
}

// Removes an element that a translator made in the model. Destructors call this, and an exception
// leaving one would end the program, so a failure is traced and returned instead of raised.
int32_t EraseMade(NOVRAModel* model, int element, const char* what) {
  int32_t code = 0;
  {
    Bracket b(model);
    gieras(model, element, code);
  }
  if (code && Trace().IsActive()) Trace().TraPrint(" erasing %s %d failed: %d\n", what, element, code);
  return code;
}

}  // namespace kro_zimtopyx

KROZimToPyx::KROZimToPyx(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : _model(model), _element(element), _factory(factory), _orientation(1) {
  // An element that is not shown gets the implicit factory, so its results are created there. A
  // null factory is kept as it is.
  if (_factory && IsShow(model, element) == 0) _factory = _factory->GetImplicitFactory();
}

KROZimToPyx::~KROZimToPyx() = default;

// Adds nothing to _prereq, so RunOnPreReqList has no work unless a translator fills the list.
void KROZimToPyx::SetPreReqList() {}

// A null geometry is dropped, so users of _results need not expect null entries from here.
void KROZimToPyx::Append(KROGeometry* result) {
  if (result) _results.push_back(result);
}

// Makes sure the elements in _prereq are translated before the caller uses them, reusing
// translators already in the table.
void KROZimToPyx::RunOnPreReqList(KROZimToPyxHashTable& table) {
  // Prerequisites are translated depth first: a model whose elements nest
  // deeper than any the older system makes (or refer to one another in a
  // cycle the record check missed) fails its translation instead of
  // exhausting the stack.
  static thread_local int depth = 0;
  // Counts this call for as long as it lasts. The destructor also runs when the check below
  // raises, so a failed translation does not leave the thread's depth too high for the next one.
  struct Nesting {
    Nesting() { ++depth; }
    ~Nesting() { --depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
  } nesting;
  // The count includes this call: 256 nested runs pass and the 257th raises.
  if (depth > kMaxPrerequisiteDepth) RaiseMiscError(__FILE__, __LINE__);
  for (int element : _prereq) {
    KROZimToPyx* t = table.RetrieveKROZimToPyx(element);
    if (!t) {
      std::vector<KROZimToPyx*> list;
      // The new translator receives this one's factory, so what an unshown element needs goes to
      // the implicit factory too. For an element type with no translator the list stays empty and
      // the prerequisite is skipped without an error.
      AddObject(_model, element, _factory, table, list);
      if (!list.empty()) list.front()->Run(table);
    } else if (!t->RunDone()) {
      t->Run(table);
    }
  }
}

KROZimToPyxHashTable::KROZimToPyxHashTable() = default;
KROZimToPyxHashTable::~KROZimToPyxHashTable() = default;

KROZimToPyx* KROZimToPyxHashTable::RetrieveKROZimToPyx(int element) const {
  auto it = _index.find(element);
  return it == _index.end() ? nullptr : _owned[it->second].get();
}

// The table takes ownership. A second translator for the same element takes over the slot and the
// first is deleted, so pointers to the first become invalid.
void KROZimToPyxHashTable::Insert(KROZimToPyx* translator) {
  if (!translator) return;
  auto it = _index.find(translator->GetElement());
  if (it != _index.end()) {
    _owned[it->second].reset(translator);
    return;
  }
  // The size before the append is the position the translator is about to get, so the index must
  // be written first.
  _index.emplace(translator->GetElement(), _owned.size());
  _owned.emplace_back(translator);
}

// Sorts by element number, because _owned is in insertion order. The pointers still belong to the
// table.
std::vector<KROZimToPyx*> KROZimToPyxHashTable::GetTranslators() const {
  std::vector<KROZimToPyx*> out;
  out.reserve(_index.size());
  for (const auto& t : _owned)
    if (t) out.push_back(t.get());
  std::sort(out.begin(), out.end(),
            [](const KROZimToPyx* a, const KROZimToPyx* b) { return a->GetElement() < b->GetElement(); });
  return out;
}

// Hands ownership to the caller, or gives null for an unknown element. The emptied slot stays in
// _owned, since erasing it would shift the positions stored in _index for later translators;
// GetTranslators skips it.
KROZimToPyx* KROZimToPyxHashTable::Remove(int element) {
  auto it = _index.find(element);
  if (it == _index.end()) return nullptr;
  KROZimToPyx* t = _owned[it->second].release();
  _index.erase(it);
  return t;
}

long IsShow(NOVRAModel*& model, int element) {
  int32_t word = 0, flag = 0;
  Bracket b(model);
  lecivi(element, word);
  velshp(word, flag);
  return flag == 1 ? 1 : 0;
}

namespace {

// The translator of a type-5 surface by its kind: the polynomial surface
// translator for the polynomial kinds and for a kind that cannot be read;
// a type-5 subtype-2 surface must pass its check first.
KROZimToPyx* NewSurfaceTranslator(NOVRAModel*& model, int element, KROGeoFactory* factory, int32_t subtype) {
  int32_t code = 0, kind = 0;
  {
    Bracket b(model);
    if (subtype == 2) gsspro(model, element, code);
  }
  // A failed check raises, unlike an unreadable kind below, which falls back to the polynomial
  // translator. For other subtypes the check is not made and the code is still 0.
  if (code) RaiseMiscError(__FILE__, __LINE__);
  {
    Bracket b(model);
    gstisf3(model, element, kind, code);
  }
  if (code) return new KROZimToPyxBezierSurface(model, element, factory);
  switch (kind) {
    case KROLegacyPolynomialSurface:
    case KROLegacyRevolution:
    case KROLegacyTabulatedCylinder:
    case 7:
    case 10:
      return new KROZimToPyxBezierSurface(model, element, factory);
    case KROLegacySphere:
      return new KROZimToPyxSphere(model, element, factory);
    case KROLegacyCylinder:
      return new KROZimToPyxCylinder(model, element, factory);
    case KROLegacyCone:
      return new KROZimToPyxCone(model, element, factory);
    case KROLegacyTorus:
      return new KROZimToPyxTorus(model, element, factory);
    default:
      // Null makes AddObject leave both the table and the list unchanged.
      return nullptr;
  }
}

}  // namespace

// Appends the translator of an element to the list, creating it by type and subtype if the table
// has none. It does not run it. The list is not cleared first, so a caller can collect several
// elements in it.
void AddObject(NOVRAModel*& model, int element, KROGeoFactory* factory, KROZimToPyxHashTable& table,
               std::vector<KROZimToPyx*>& list) {
  int32_t type = 0, subtype = 0;
  {
    Bracket b(model);
    kro_zimtopyx::TypeOf(element, type, subtype);
  }
  // An element reached by several paths thus keeps one translator and is not translated twice. The
  // factory passed in has no effect in that case.
  if (KROZimToPyx* existing = table.RetrieveKROZimToPyx(element)) {
    list.push_back(existing);
    return;
  }
  KROZimToPyx* t = nullptr;
  if (type == KROLegacyPoint && subtype == 1)
    t = new KROZimToPyxCartesianPoint(model, element, factory);
  else if (type == KROLegacyLine && subtype == 1)
    t = new KROZimToPyxLine(model, element, factory);
  else if (type == KROLegacyPlane && (subtype == 1 || subtype == 24))
    t = new KROZimToPyxPlane(model, element, factory);
  else if (type == KROLegacyCircle && subtype == 1)
    t = new KROZimToPyxCircle(model, element, factory);
  else if (type == KROLegacyEllipse && subtype == 1)
    t = new KROZimToPyxEllipse(model, element, factory);
  else if (type == KROLegacyEdge && subtype == 1)
    t = new KROZimToPyxPCurve(model, element, factory);
  else if (type == KROLegacyCloud && subtype == 1)
    t = new KROZimToPyxCloudOfPoints(model, element, factory);
  else if (type == KROLegacyPolynomialCurve)
    t = new KROZimToPyxBezierCurve(model, element, factory, 0);
  else if ((type == KROLegacyParabola || type == KROLegacyHyperbola) && subtype == 1)
    t = new KROZimToPyxConicByPolynomial(model, element, factory);
  else if (type == KROLegacyNurbsCurve && subtype == 1)
    t = new KROZimToPyxNurbsCurve(model, element, factory);
  else if (type == KROLegacyNurbsSurface && subtype == 1)
    t = new KROZimToPyxNurbsSurface(model, element, factory);
  else if (type == KROLegacyNet && subtype == 1)
    t = new KROZimToPyxNet(model, element, factory);
  else if (type == KROLegacyComposite && subtype == 1)
    t = new KROZimToPyxCCV(model, element, factory);
  else if (type == KROLegacySurface)
    t = NewSurfaceTranslator(model, element, factory, subtype);
  if (!t) return;
  // The table owns the translator; the list holds a plain pointer to it, valid while the table
  // keeps it.
  table.Insert(t);
  list.push_back(t);
}

// Splits the 15 values into matrix (0 to 8), centre (9 to 11), radius (12) and limits in degrees
// (13 and 14). Failures are raised, so the returned value is 0.
int ReadCircleData(NOVRAModel*& model, int element, KROMathPoint& centre, double& radius, double& start,
                   double& end, KROMathPlane& plane) {
  const std::vector<double> r = Record(model, element);
  if (r.size() != 15) RaiseMiscError(__FILE__, __LINE__);
  centre = KROMathPoint(r[9], r[10], r[11]);
  radius = r[12];
  start = r[13] * KRODegreeToRadian;
  end = r[14] * KRODegreeToRadian;
  // Cuts the arc to one turn from its start: limits of 10 and 380 degrees become 10 and 370.
  if (end - start > KRO2PI) end = start + KRO2PI;
  plane = MatrixPlane(r, centre);
  return 0;
}

// Follows the circle's layout up to the centre, then has two semi-axes, the rotation and the
// limits in degrees, 17 values in all.
int ReadEllipseData(NOVRAModel*& model, int element, KROMathPoint& centre, double& semiAxis1, double& semiAxis2,
                    double& rotation, double& start, double& end, KROMathPlane& plane) {
  const std::vector<double> r = Record(model, element);
  if (r.size() != 17) RaiseMiscError(__FILE__, __LINE__);
  centre = KROMathPoint(r[9], r[10], r[11]);
  semiAxis1 = r[12];
  semiAxis2 = r[13];
  rotation = r[14];
  start = r[15] * KRODegreeToRadian;
  end = r[16] * KRODegreeToRadian;
  // The kernel's ellipse spans one period, as the circle.
  if (end - start > KRO2PI) end = start + KRO2PI;
  const KROMathPlane flat = MatrixPlane(r, centre);
  // Turning about the normal through the centre keeps the centre and the plane in place and moves
  // just its two directions, from which the ellipse is then built.
  plane = KROMathTransformation::Rotation(centre, flat.GetNormal(), rotation) * flat;
  return 0;
}

KROZimToPyxCartesianPoint::KROZimToPyxCartesianPoint(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {}

void KROZimToPyxCartesianPoint::Run(KROZimToPyxHashTable&) {
  if (RunDone()) return;
  const std::vector<double> r = Record(_model, _element);
  if (r.size() != 3) RaiseMiscError(__FILE__, __LINE__);
  Append(_factory->CreateCartesianPoint(KROMathPoint(r[0], r[1], r[2])));
}

KROZimToPyxLine::KROZimToPyxLine(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {
  SetPreReqList();
}

// The first two values are parameters along the direction in 2 to 4, measured from the origin in 5
// to 7. With origin (1,0,0), direction (0,1,0) and parameters -2 and 3, the line runs from
// (1,-2,0) to (1,3,0).
void KROZimToPyxLine::Run(KROZimToPyxHashTable&) {
  if (RunDone()) return;
  const std::vector<double> r = Record(_model, _element);
  if (r.size() != 8) RaiseMiscError(__FILE__, __LINE__);
  const KROMathPoint origin(r[5], r[6], r[7]);
  const KROMathVector direction(r[2], r[3], r[4]);
  Append(_factory->CreateLine(origin + direction * r[0], origin + direction * r[1]));
}

KROZimToPyxCircle::KROZimToPyxCircle(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {
  SetPreReqList();
}

void KROZimToPyxCircle::Run(KROZimToPyxHashTable&) {
  if (RunDone()) return;
  KROMathPoint centre;
  KROMathPlane plane;
  double radius, start, end;
  ReadCircleData(_model, _element, centre, radius, start, end, plane);
  Append(Discarding([&] { return _factory->CreateCircle(radius, plane, start, end); }));
}

KROZimToPyxEllipse::KROZimToPyxEllipse(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {
  SetPreReqList();
}

void KROZimToPyxEllipse::Run(KROZimToPyxHashTable&) {
  if (RunDone()) return;
  KROMathPoint centre;
  KROMathPlane plane;
  double s1, s2, rotation, start, end;
  if (ReadEllipseData(_model, _element, centre, s1, s2, rotation, start, end, plane)) return;
  Append(Discarding([&] { return _factory->CreateEllipse(s1, s2, plane, start, end); }));
}

KROZimToPyxPlane::KROZimToPyxPlane(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {}

void KROZimToPyxPlane::Run(KROZimToPyxHashTable&) {
  if (RunDone()) return;
  const std::vector<double> r = Record(_model, _element);
  if (r.size() != 9) RaiseMiscError(__FILE__, __LINE__);
  // Here the nine values hold the origin as a column too, at 0, 3 and 6, whereas a circle or
  // ellipse has its centre after the matrix. The factory wants three points, so the directions are
  // added to the origin.
  const KROMathPoint o(r[0], r[3], r[6]);
  Append(_factory->CreatePlane(o, o + KROMathVector(r[1], r[4], r[7]), o + KROMathVector(r[2], r[5], r[8])));
}

KROZimToPyxCloudOfPoints::KROZimToPyxCloudOfPoints(NOVRAModel*& model, int element, KROGeoFactory* factory)
    : KROZimToPyx(model, element, factory) {}

void KROZimToPyxCloudOfPoints::Run(KROZimToPyxHashTable&) {
  if (RunDone()) return;
  int32_t count = 0, code = 0;
  double step = 0;
  std::vector<double> points, second;
  {
    Bracket b(_model);
    iwqcpt(_element, count, step, code);
    // Skipped after a failed first read, so that its code is not overwritten.
    if (!code) iwgdou(_element, points, second, code);
  }
  // The points come as one flat list of coordinates: a count of 4 must come with 12 values, or the
  // set built below would not match its data.
  if (code || static_cast<int32_t>(points.size()) != 3 * count) RaiseMiscError(__FILE__, __LINE__);
  const std::vector<KROMathSetOfPoints> sets{KROMathSetOfPoints(count, points.data())};
  Append(Discarding([&] { return _factory->CreateCloudOfPoints(sets, step); }));
}
