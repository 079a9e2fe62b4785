// The debugging operator over the vertex homotopy: one vertex run at a
// time, what its thick points became shown in the factory.
#include "KRODbgHomotopy.h"

#include <cmath>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROLine.h"
#include "KROCrvLimits.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIsoCurve.h"
#include "KROManThick.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROOrderedCellsIter.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPilot.h"
#include "KROhkPoint.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KRODbgHomotopy";
// The unit's row in the debug pilot's table.
const int kRow = 56;
// What the run does with a thick point whose spread is too large: keeps it
// (the debugging shows it rather than stopping).
const int16_t kKeepTooBigPoints = 4;

bool Traced() { return KROhkDbgPilot::InitDbg(kRow) != 0; }

// The offset that brought the point onto its surface i plus the offset it
// still has to travel there.
double WholeOffset(const KROhkPoint* point, int i) { return point->GetDoneOffset(i) + point->GetTargetOffset(i); }

// Gives null when there is no surface, no offset attribute on it, or no offset recorded for that
// value, so callers test the result before colouring or drawing on it.
KROSurface* OffsetSurfaceOf(const KROhkContext* context, const KROSurface* surface, double value) {
  const KROOffSurAtt* att = surface ? KROOffSurAtt::Find(context, surface) : nullptr;
  return att ? att->FindOffset(value) : nullptr;
}

bool IsStopped(const KROhkPoint* point) { return point->GetStatus() == KROhkPoint::Stop; }

// The descendants of a thick point, each son's subtree after the son.
template <class Visit>
void VisitDescendants(KROhkPoint* point, Visit&& visit) {
  // Goes to the last son first and then back through the brothers, so sons come in the reverse of
  // their list order. With sons A, B, C and D a son of B, the visits are C, B, D, A. The starting
  // point itself is not visited.
  KROhkPoint* son = point->GetFirstSon();
  while (son && son->GetNextBrother()) son = son->GetNextBrother();
  for (; son; son = son->GetPrevBrother()) {
    visit(son);
    VisitDescendants(son, visit);
  }
}
}  // namespace

// Gives each face of the body the default offset, then builds one driver per domain on the shared
// context. SetOffsetFaces and the extrapolation setters refine these values before RunOnVertex is
// called.
KRODbgHomotopy::KRODbgHomotopy(KROGeoFactory* factory, KROBody* body, double offset, int16_t propagate,
                               KROhkDbgPilot* debugPilot)
    : _factory(factory), _body(body), _propagate(propagate) {
  const bool dbg = Traced();
  if (dbg) KROPLXOutput::std_out << "  ==> KRODbgHomotopy::KRODbgHomotopy\n";
  if (!factory || !body) KROhkFail(7701, kUnit);
  _context = std::make_unique<KROhkContext>(body, 1, debugPilot);
  _context->GetPilot().SetActionIfTooBigHomTpt(kKeepTooBigPoints);
  KROhkUtilAttrib::CreateInitEdgeReps(_context.get(), body);
  // One key serves the whole loop, so a single removal after it takes the key off all the faces.
  const int32_t key = KROGiveUniqueAttributeKey();
  KROListPtrKROCell faces;
  body->GetAllCells(faces, 2);
  for (int32_t i = 1; i <= faces.Size(); ++i) {
    KROFace* face = static_cast<KROFace*>(faces[i]);
    // The caller's offset is signed relative to the body, so it is multiplied by the face's
    // orientation there: an offset of 2 on a face of orientation -1 is set as -2.
    const int16_t o = KROhkUtil::GetFaceOrientationInBody(face, body, 0);
    KROhkUtilAttrib::SetOffset(_context.get(), face, key, o * offset, propagate);
  }
  KROhkUtilAttrib::RemoveKeyOnCells(body, 0, key, 2);
  // _domains and _drivers are filled in step: RunOnVertex finds a vertex in _domains[d] and runs
  // _drivers[d], so the two must keep the same order and length.
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    _domains.push_back(body->GetDomain(i));
    _drivers.push_back(std::make_unique<KROManThick>(_context.get(), body->GetDomain(i)));
  }
  if (dbg) KROPLXOutput::std_out << "  <== KRODbgHomotopy::KRODbgHomotopy\n";
}

// Display geometry stays in the factory unless CleanAll was called before, since EndRun does not
// touch it.
KRODbgHomotopy::~KRODbgHomotopy() {
  // A destructor raises nothing: what the run's end leaves goes with the
  // context.
  try {
    EndRun();
  } catch (...) {
  }
}

// The drivers were built on the raw context pointer, so they go before the context. _vertexRep
// came from a driver and is dropped with them. Afterwards the null _context makes the setters and
// RunOnVertex fail with 7702, and the diagnostic returns 1. A second call finds everything empty
// and does nothing, which lets the destructor follow CleanAll.
void KRODbgHomotopy::EndRun() {
  _drivers.clear();
  _context.reset();
  _vertexRep = nullptr;
}

// faces and values must hold count entries, and so must propagate when given; a null propagate
// falls back on the constructor's setting for every face.
void KRODbgHomotopy::SetOffsetFaces(KROFace* const* faces, const double* values, int32_t count,
                                    const int16_t* propagate) {
  if (!_context) KROhkFail(7702, kUnit);
  const bool dbg = Traced();
  if (dbg) KROPLXOutput::std_out << " ==> KRODbgHomotopy::SetOffsetFaces\n";
  const int32_t key = KROGiveUniqueAttributeKey();
  for (int32_t i = 0; i < count; ++i) {
    // The trace shows the caller's value, before the face orientation is applied.
    if (dbg)
      KROPLXOutput::std_out << "  Face " << faces[i]->GetPersistentTag() << " : Offset = " << values[i] << "\n";
    const int16_t o = KROhkUtil::GetFaceOrientationInBody(faces[i], _body, 0);
    KROhkUtilAttrib::SetOffset(_context.get(), faces[i], key, o * values[i], propagate ? propagate[i] : _propagate);
  }
  KROhkUtilAttrib::RemoveKeyOnCells(_body, 0, key, 2);
}

// Reaches the free borders: edges that bound exactly one cell of the body, in domains whose low
// dimension is 2. An edge shared by two faces is skipped. Propagation is fixed at 1 here, whatever
// the constructor received.
void KRODbgHomotopy::SetDefaultExtrapolationValue(double value) {
  if (!_context) KROhkFail(7702, kUnit);
  const int32_t key = KROGiveUniqueAttributeKey();
  for (KRODomain* domain : _domains) {
    if (domain->GetLowDimension() != 2) continue;
    KROOrderedCellsIter it(domain, 1);
    while (KROEdge* edge = it.NextEdge())
      if (edge->GetNbBoundedCells(_body) == 1) KROhkUtilAttrib::SetExtrapolationValue(_context.get(), edge, key, value, 1);
  }
  KROhkUtilAttrib::RemoveKeyOnCells(_body, 0, key, 1);
}

// Works as SetOffsetFaces does, but on edges, and the values are passed on unsigned by any
// orientation.
void KRODbgHomotopy::SetExtrapolationEdges(KROEdge* const* edges, const double* values, int32_t count,
                                           const int16_t* propagate) {
  if (!_context) KROhkFail(7702, kUnit);
  const bool dbg = Traced();
  if (dbg) KROPLXOutput::std_out << " ==> KRODbgHomotopy::SetOffsetEdges\n";
  const int32_t key = KROGiveUniqueAttributeKey();
  for (int32_t i = 0; i < count; ++i) {
    if (dbg)
      KROPLXOutput::std_out << "  Edge " << edges[i]->GetPersistentTag() << " : Extrapolation Value = " << values[i]
                            << "\n";
    KROhkUtilAttrib::SetExtrapolationValue(_context.get(), edges[i], key, values[i],
                                           propagate ? propagate[i] : _propagate);
  }
  KROhkUtilAttrib::RemoveKeyOnCells(_body, 0, key, 1);
}

// The first domain holding the vertex decides the driver. If no domain holds it, nothing runs and
// the result of the previous run stays in place.
void KRODbgHomotopy::RunOnVertex(KROVertex* vertex) {
  if (!_context) KROhkFail(7702, kUnit);
  const bool dbg = Traced();
  if (dbg) KROPLXOutput::std_out << "   ==> KRODbgHomotopy::RunOnVertex\n";
  KROManThick* driver = nullptr;
  // The break below leaves just the inner walk; the test on driver is what ends the search over
  // the domains.
  for (size_t d = 0; d < _domains.size() && !driver; ++d) {
    KROOrderedCellsIter it(_domains[d], 0);
    while (KROVertex* v = it.NextVertex())
      if (v == vertex) {
        driver = _drivers[d].get();
        break;
      }
  }
  if (driver) {
    _vertex = vertex;
    _vertexRep = driver->RunOnOneVertex(vertex);
    if (dbg) KROPLXOutput::std_out << "        ManThick Cree\n";
    for (KROhkPoint* t = _vertexRep ? _vertexRep->GetFirstThkPoint() : nullptr; t; t = t->GetNextFromVRep())
      if (t->GetStatus() == KROhkPoint::Initial) CreateVisualOffsetElements(t);
  }
  if (dbg) KROPLXOutput::std_out << "   <== KRODbgHomotopy::RunOnVertex\n";
}

// Adds up the diagnostics of the initial thick points, so values 0 and 3 give 3. Without a vertex
// result it returns 1, so that 0 is not reported for a vertex that was not run.
int32_t KRODbgHomotopy::GetHomotopyDiagnostic() const {
  if (!_vertexRep) return 1;
  int32_t sum = 0;
  for (KROhkPoint* t = _vertexRep->GetFirstThkPoint(); t; t = t->GetNextFromVRep())
    if (t->GetStatus() == KROhkPoint::Initial) sum += t->GetDiag();
  return sum;
}

// Removes the geometry made for display, then ends the run, so the object accepts no further run.
// The offset surfaces in _shown were looked up rather than created here, so they lose their colour
// but stay in the factory.
void KRODbgHomotopy::CleanAll() {
  for (std::vector<KROGeometry*>* made : {&_points, &_lines, &_isoCurves}) {
    for (KROGeometry* g : *made) {
      KROPLXDebug::ForgetColor(g);
      if (_factory->IsValidObject(g)) _factory->Remove(g, 0);
    }
    // Emptying the list keeps a second call from handling pointers to removed objects.
    made->clear();
  }
  for (KROSurface* s : _shown) KROPLXDebug::ForgetColor(s);
  _shown.clear();
  EndRun();
}

void KRODbgHomotopy::CreateVisualOffsetElements(KROhkPoint* point) {
  if (!point) KROhkFail(7704, kUnit);
  for (int i = 0; i < point->GetNbSurfaces(); ++i) {
    const double value = WholeOffset(point, i);
    // A negligible whole offset leaves the surface where it was, so there is no offset surface to
    // colour.
    if (std::fabs(value) < KROEpsg) continue;
    KROSurface* offset = OffsetSurfaceOf(_context.get(), point->GetSurface(i), value);
    if (!offset) continue;
    if (i == 0)
      KROPLXDebug::PutColor(offset, 0, 15, 15);
    else if (i == 1)
      KROPLXDebug::PutColor(offset, 15, 5, 15);
    else
      KROPLXDebug::PutColor(offset, 15, 15, 0);
    _shown.push_back(offset);
  }
  // The return in the visitor skips drawing one descendant only; the walk still goes down to its
  // sons.
  VisitDescendants(point, [&](KROhkPoint* d) {
    const int32_t status = d->GetStatus();
    if (status != KROhkPoint::Final && status != KROhkPoint::Stop && status != KROhkPoint::Degener) return;
    for (int i = 0; i < d->GetNbSurfaces(); ++i) {
      if (!IsStopped(d)) CreateVisuCartesianPoint(d, i);
      CreateVisuTargetLine(d, i);
      // A degenerate point with no surface i has nothing of its own to show there, so the curves
      // are drawn on its father's surface.
      if (IsStopped(d) || (status == KROhkPoint::Degener && !d->GetSurface(i))) CreateVisuIsoCurve(d, i);
    }
  });
}

void KRODbgHomotopy::CreateVisuCartesianPoint(KROhkPoint* point, int i) {
  KROSurface* surface = point->GetSurface(i);
  // A target offset still left on surface i means the point has not arrived there, so no arrival
  // point is drawn; CreateVisuTargetLine shows the missing path instead.
  if (!surface || std::fabs(point->GetTargetOffset(i)) > KROEpsg) return;
  KROGeometry* made = _factory->CreateCartesianPoint(surface->EvalPoint(point->GetSurParam(i)));
  if (point->GetStatus() == KROhkPoint::Final)
    KROPLXDebug::PutColor(made, 0, 15, 0);
  else
    KROPLXDebug::PutColor(made, 15, 0, 0);
  _points.push_back(made);
}

// Draws the path along the surface normal in one of three ways. An arrived point starts on its own
// surface and goes back by the father's whole offset: 2 gives length -2. A point that did not
// arrive starts on the father's surface and goes forward by 2. A stopped point starts on its own
// surface and covers the offset still to travel.
void KRODbgHomotopy::CreateVisuTargetLine(KROhkPoint* point, int i) {
  const bool stopped = IsStopped(point);
  const bool own = stopped || std::fabs(point->GetTargetOffset(i)) < KROEpsg;
  KROhkPoint* father = KROhkPoint::GetFather(point);
  KROSurface* surface = point->GetSurface(i);
  if (!own) {
    if (!father) KROhkFail(1007, kUnit);
    surface = father->GetSurface(i);
    if (!surface) KROhkFail(1008, kUnit);
  }
  if (!surface) return;
  // These are the point's own parameters even when the surface is the father's.
  const KROSurParam uv = point->GetSurParam(i);
  KROMathPoint at;
  KROMathVector su, sv;
  surface->Eval(uv, &at, &su, &sv);
  const KROMathVector normal = su ^ sv;
  const double norm = normal.Norm();
  double length = 0.0;
  if (stopped) {
    length = point->GetTargetOffset(i);
  } else {
    if (!father) KROhkFail(1007, kUnit);
    length = WholeOffset(father, i);
    if (own) length = -length;
  }
  // A zero norm means the surface has no normal at this place, for instance where a derivative
  // vanishes; leaving here also protects the division below. Lengths within the factory's
  // resolution are too short for a line.
  if (norm <= 0.0 || std::fabs(length) <= _factory->GetResolution()) return;
  const KROMathVector along = normal * (1.0 / norm);
  // The direction is a unit vector, so the limits are distances, and fmin and fmax keep them in
  // rising order: length -2 gives -2 to 0, length 2 gives 0 to 2.
  const KROCrvLimits limits(std::fmin(0.0, length), std::fmax(0.0, length));
  KROGeometry* line = _factory->CreateLine(at, along, &limits);
  // Red marks a target not reached, or a stop for which the father records an isoparametric limit
  // on this surface. Another stopped point gets a green line, though its tip is still red.
  const bool red = !own || (stopped && father && father->GetIsoStop(i) != 0);
  if (red)
    KROPLXDebug::PutColor(line, 15, 0, 0);
  else
    KROPLXDebug::PutColor(line, 0, 15, 0);
  _lines.push_back(line);
  if (!own || stopped) {
    KROGeometry* tip = _factory->CreateCartesianPoint(at + along * length);
    KROPLXDebug::PutColor(tip, 15, 0, 0);
    _points.push_back(tip);
  }
}

void KRODbgHomotopy::CreateVisuIsoCurve(KROhkPoint* point, int i) {
  KROhkPoint* father = KROhkPoint::GetFather(point);
  if (!father) return;
  // False for a point without surface i, which sends the drawing to the father's surface and makes
  // both curves appear below.
  const bool own = point->GetSurface(i) && (IsStopped(point) || std::fabs(point->GetTargetOffset(i)) < KROEpsg);
  KROSurface* surface = own ? point->GetSurface(i) : father->GetSurface(i);
  if (!surface) return;
  KROSurParam uv = point->GetSurParam(i);
  const double value = WholeOffset(father, i);
  if (own) {
    // Moves the drawing to the surface at the father's whole offset when one is recorded;
    // otherwise the point's own surface is kept. The parameters must then refer to the new surface
    // before the curve is built on it.
    KROSurface* offset = OffsetSurfaceOf(_context.get(), surface, value);
    if (offset && offset != surface) {
      surface = offset;
      uv.SetReference(surface);
    }
  }
  const int32_t stops = father->GetIsoStop(i);
  for (int k = 0; k < 4; ++k)
    if (stops & (1 << k))
      KROPLXOutput::std_out << "KRODbgHomotopy::CreateVisuIsoCurve" << "\n"
                            << "IsoStopUminUmaxVminVmax numero " << k << "\n"
                            << "sur la surface numero " << i + 1;
  // Constant u (bits 0 and 1 stop in u), then constant v.
  const bool stopU = (stops & 3) != 0, stopV = (stops & 12) != 0;
  for (int kind : {1, 2}) {
    // On its own surface a point gets just the curves its stop bits ask for: stops = 4 sets bit 2,
    // so the constant v curve alone is drawn, and stops = 0 draws none.
    if (!(kind == 1 ? stopU : stopV) && own) continue;
    KROGeometry* iso = KROCreateIsoCurve(_factory, surface, kind, uv);
    KROPLXDebug::PutColor(iso, 15, 0, 0);
    _isoCurves.push_back(iso);
  }
}
