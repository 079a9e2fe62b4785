// The display object of the ribbon framework: colours what it is given
// through the platform's debug colours, remembering what it found so that
// the display can be undone, and makes the arrow points it needs in the
// body's factory.
#include "KROShowGeometry.h"

#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCell.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROPLXDebug.h"
#include "KROPoint.h"
#include "KRORibErrors.h"
#include "KROScopeExit.h"
#include "KROSurface.h"
#include "KROVertex.h"

// The settings are stored first because Show works from them; a null geometry only prepares the
// object. A break point passed in stays the caller's.
KROShowGeometry::KROShowGeometry(KROGeometry* geometry, int red, int green, int blue, int breakFlag,
                                 const char* breakName, const char* text, KROPLXActivateDebug* breakPoint,
                                 int unColor, int vertexMode, int arrow, KROBody* body)
    : _s{{red, green, blue}, breakFlag, unColor, vertexMode, arrow, body},
      _breakName(breakName ? breakName : ""),
      _text(text ? text : ""),
      _breakPoint(breakPoint) {
  if (_s.breakFlag && !_breakPoint) CreateBreakPointManager();
  if (geometry) Show(geometry);
}

// Undoes whatever display is still pending. An error is reported instead of passed on, because an
// exception leaving a destructor ends the program.
KROShowGeometry::~KROShowGeometry() {
  try {
    RemoveGeometries();
  } catch (const KROErrorThrow& e) {
    KROReportMisuse(e.Get()->CloneSelf());
  }
  if (_ownBreakPoint) delete _breakPoint;
}

// Replaces the current break point, deleting the old one only if it was made here.
void KROShowGeometry::CreateBreakPointManager() {
  if (_ownBreakPoint) delete _breakPoint;
  _breakPoint = new KROPLXActivateDebug(_breakName.empty() ? "KROTopRibDbg" : _breakName.c_str());
  _ownBreakPoint = true;
}

// A negative component keeps its present value: -1, 128, -1 changes green only.
void KROShowGeometry::SetColors(int red, int green, int blue) {
  const int given[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i)
    if (given[i] >= 0) _s.colour[static_cast<size_t>(i)] = given[i];
}

int KROShowGeometry::GetColors(const KROGeometry* geometry, int& red, int& green, int& blue) const {
  return KROPLXDebug::GetColor(geometry, red, green, blue);
}

void KROShowGeometry::AddGeometryToRemove(KROGeometry* geometry) {
  if (geometry) _toRemove.push_back(geometry);
}

// The value had tells whether the geometry had a colour of its own; when it is zero, the undo
// forgets the colour instead of putting one back.
void KROShowGeometry::AddGeometryToUnColor(KROGeometry* geometry, int had, int red, int green, int blue) {
  if (!geometry) return;
  for (const Saved& s : _toUnColor)
    if (s.geometry == geometry) return;  // the first colour found is the one to put back
  _toUnColor.push_back({geometry, had, {red, green, blue}});
}

void KROShowGeometry::Colorize(KROGeometry* geometry) {
  if (!dynamic_cast<KROPoint*>(geometry) && !dynamic_cast<KROCurve*>(geometry) &&
      !dynamic_cast<KROSurface*>(geometry) && !dynamic_cast<KROCell*>(geometry))
    return;
  // Implicit events are on only around the colouring call, so other work does not trigger them.
  KROPLXDebug::ActivateImplicitEvents();
  KROPLXDebug::PutColor(geometry, _s.colour[0], _s.colour[1], _s.colour[2]);
  KROPLXDebug::DesactivateImplicitEvents();
}

// Makes a coloured point on the edge's curve to show its direction. It needs a body, whose factory
// owns the point, and the caller has to register the point for removal.
KROGeometry* KROShowGeometry::CreateArrowPoint(KROEdge* edge) {
  if (!_s.body) KRO_RIB_RAISE(KRORibFilletBadTopology);
  KROEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  KROCrvParam a, b;
  if (!curve || !edge->GetVerticesParamsOnEdgeCurve(&a, &b)) KRO_RIB_RAISE(KRORibNullCell);
  // Nine tenths of the way from start to end: parameters 2 and 12 give 11, and a reversed pair 12
  // and 2 gives 3, so the point is near the end vertex either way.
  const KROCrvParam at(a.GetParam() + 0.9 * (b.GetParam() - a.GetParam()), curve);
  KROGeometry* point = _s.body->GetFactory()->CreateCartesianPoint(curve->EvalPoint(at));
  Colorize(point);
  return point;
}

// Puts the colours back first, which needs no body, then deletes the geometry made for the
// display, which does.
void KROShowGeometry::RemoveGeometries() {
  for (const Saved& s : _toUnColor) {
    if (s.had)
      KROPLXDebug::PutColor(s.geometry, s.colour[0], s.colour[1], s.colour[2]);
    else
      KROPLXDebug::ForgetColor(s.geometry);
  }
  _toUnColor.clear();
  if (_toRemove.empty()) return;
  if (!_s.body) KRO_RIB_RAISE(KRORibFilletBadTopology);
  KROGeoFactory* f = _s.body->GetFactory();
  std::vector<KROGeometry*> made;
  // The list is emptied before the loop, so an error halfway does not leave pointers to deleted
  // geometry for the next call.
  made.swap(_toRemove);
  // Last made, first removed. The colour is forgotten while the object still exists, and objects
  // already gone are skipped.
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    KROPLXDebug::ForgetColor(*it);
    if (f->IsValidObject(*it)) f->Remove(*it, 0);
  }
}

// Colours one geometry and, for an edge, its vertices and arrow point as the settings ask. With
// curveMode 1 and a body set, the edge's curve is coloured in its place. The recursion stops at
// the vertices, which are not edges.
void KROShowGeometry::ShowOne(KROGeometry* geometry, int curveMode) {
  KROEdge* edge = dynamic_cast<KROEdge*>(geometry);
  KROGeometry* shown = geometry;
  if (curveMode == 1 && _s.body && edge && edge->GetCurve()) shown = edge->GetCurve();
  int r = 0, g = 0, b = 0;
  // Read before colouring, or the display colour would be saved as the original one.
  const int had = GetColors(shown, r, g, b);
  if (_s.unColor == 1 || _s.unColor == 2) AddGeometryToUnColor(shown, had, r, g, b);
  Colorize(shown);
  if (!edge) return;
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  if ((_s.vertexMode == 1 || _s.vertexMode == 3) && start) ShowOne(start, 0);
  if ((_s.vertexMode == 2 || _s.vertexMode == 3) && end) ShowOne(end, 0);
  // The arrow point is display geometry: it goes with the display.
  if (_s.arrow) AddGeometryToRemove(CreateArrowPoint(edge));
}

// Shows a geometry with settings that hold for this call only. A negative number or a null pointer
// means that the current setting is used.
void KROShowGeometry::Show(KROGeometry* geometry, int red, int green, int blue, int breakFlag, const char* breakName,
                           int unColor, int vertexMode, int arrow, KROBody* body, int curveMode) {
  if (!geometry) return;
  const Settings kept = _s;
  const std::string keptName = _breakName;
  SetColors(red, green, blue);
  if (breakFlag >= 0) _s.breakFlag = breakFlag;
  if (unColor >= 0) _s.unColor = unColor;
  if (vertexMode >= 0) _s.vertexMode = vertexMode;
  if (arrow >= 0) _s.arrow = arrow;
  if (body) _s.body = body;
  if (breakName) _breakName = breakName;
  {
    // A failed display gives the settings back.
    KROScopeExit restore(KROOnError, [&] {
      _s = kept;
      _breakName = keptName;
    });
    ShowOne(geometry, curveMode);
    // The break point comes before the removal, so the display can still be seen when it stops
    // there.
    if (_s.breakFlag) {
      if (!_breakPoint) CreateBreakPointManager();
      _breakPoint->CheckPoint(_breakName.empty() ? "Show Geometry" : _breakName.c_str(),
                              _text.empty() ? "Show Geometry" : _text.c_str());
    }
    // Mode 1 undoes the display at once; mode 2 leaves it until RemoveGeometries or the destructor
    // runs.
    if (_s.unColor == 1) RemoveGeometries();
  }
  // The body stays known to the display while it holds geometry to remove.
  KROBody* made = _s.body;
  _s = kept;
  _breakName = keptName;
  // Without a body, RemoveGeometries would raise when it came to the arrow points. A body already
  // in the settings is not replaced.
  if (!_toRemove.empty() && !_s.body) _s.body = made;
}
