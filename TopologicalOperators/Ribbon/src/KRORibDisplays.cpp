// Displays of the ribbon framework. Display geometry goes into the
// factory (the caller removes it with NoShow); the check of a vertex
// compares each point of its macro point with the first.
#include "KRORibDisplays.h"

#include <algorithm>

#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROBody.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROShowGeometry.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopRib.h"
#include "KROTopRibGeoNuplet.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibObject.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalDumps.h"
#include "KROVertex.h"

namespace {

bool Tracing() { return KROTopRibObject::GetTraceOption() > 0; }
// A null pointer gives tag 0, so the traces below can print a missing vertex or face without
// testing for it first.
long long Tag(const KROGeometry* g) { return g ? g->GetPersistentTag() : 0; }

// Two points of one vertex further apart than this are a fault.
constexpr double kVertexSpread = 0.1;

// Codes 1 to 6 pick a row of the table and anything else falls back to row 0, red. Code 3 reads
// table[2], blue; codes 0 and 7 both give red.
void Colour(int code, int& r, int& g, int& b) {
  static const int table[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
  const int* c = table[(code >= 1 && code <= 6 ? code : 1) - 1];
  r = c[0], g = c[1], b = c[2];
}

}  // namespace

void ShowGeometry(KROGeometry* geometry, int red, int green, int blue) {
  // The colour stays (un-colour mode 0); the geometry is the caller's.
  if (geometry) KROShowGeometry(geometry, red, green, blue);
}

// The result is 0 for a null vertex, for one whose point is not a macro point and for an empty
// macro point. Distances are taken from the first point and not between all pairs, so two points
// lying 0.09 on opposite sides of the first still pass although they are 0.18 apart.
unsigned char CheckIsOK(KROVertex* vertex) {
  KROPLXOutput& o = KROPLXOutput::_std_out;
  const bool trace = Tracing();
  if (trace) o << "Entree dans CheckIsOK avec le vertex " << Tag(vertex) << "\n";
  KROMacroPoint* macro = vertex ? dynamic_cast<KROMacroPoint*>(vertex->GetPoint()) : nullptr;
  if (!macro) {
    if (trace)
      o << "pas de MacroPoint associe"
        << "\n";
    return 0;
  }
  if (macro->GetNbPoints() == 0) {
    if (trace)
      o << "pas de Point dans le MacroPoint"
        << "\n";
    return 0;
  }
  unsigned char ok = 1;
  KROPoint* ref = macro->GetPoint(1);
  const KROMathPoint at = ref->GetMathPoint();
  // The loop goes on after a failure so that the trace lists the distance of all the points, not
  // just up to the first bad one.
  for (int i = 2; i <= macro->GetNbPoints(); ++i) {
    KROPoint* next = macro->GetPoint(i);
    const double d = at.DistanceTo(next->GetMathPoint());
    if (trace) o << "dist entre ref: " << Tag(ref) << " et next: " << Tag(next) << " = " << d << "\n";
    if (d > kVertexSpread) {
      if (trace) o << "AIEAIEAIE : vertex foireux : " << Tag(vertex) << "\n";
      ok = 0;
    }
  }
  return ok;
}

void ShowNuplet(KROGeoFactory*, KROTopRibNuplet* nuplet, int32_t support, int colour, int mode,
                KROListPtrKROGeometry& out) {
  // Supports are numbered from 1 here, and an index outside the nuplet's dimension shows nothing
  // instead of raising.
  if (!nuplet || support < 1 || support > nuplet->GetDimension()) return;
  KROEdge* track = dynamic_cast<KROEdge*>(nuplet->GetTrack(support));
  if (!track) return;
  KROPLXOutput& o = KROPLXOutput::_std_out;
  const bool trace = Tracing();
  KROVertex *s = nullptr, *e = nullptr;
  track->GetVertices(&s, &e);
  // The vertex checks feed the trace and do not decide the display: a track with a bad vertex is
  // still shown. CheckIsOK also writes its own trace lines, which come before this one.
  if (!CheckIsOK(s) && trace) o << "pb pour svx = " << Tag(s) << "\n";
  if (!CheckIsOK(e) && trace) o << "pb pour evx = " << Tag(e) << "\n";
  if (s && s == e && trace) o << "pb pour edge: " << Tag(track) << " : vertex deb et fin egaux a :" << Tag(s) << "\n";
  // The face may end up null, when there is no support or its cell is not a face. ShowEdgeOnFace
  // accepts that, as it uses the face for its trace alone.
  KROTopRibSupport* on = nuplet->GetSupp(support);
  KROFace* face = on ? dynamic_cast<KROFace*>(on->GetSuppCell()) : nullptr;
  ShowEdgeOnFace(nuplet->GetFactory(), track, face, colour, mode, out);
}

void ShowEdgeOnFace(KROGeoFactory* factory, KROEdge* edge, KROFace* face, int colour, int mode,
                    KROListPtrKROGeometry& out) {
  if (!edge) return;
  KRO_TRY {
    int r, g, b;
    Colour(colour, r, g, b);
    out.Append(Show(factory ? factory : edge->GetFactory(), edge, mode, r, g, b));
    if (Tracing()) {
      KROPLXOutput& o = KROPLXOutput::_std_out;
      KROVertex *s = nullptr, *e = nullptr;
      edge->GetVertices(&s, &e);
      o << "ShowEdgeOnFace: iEdge = " << Tag(edge) << " -> PersistentTag = " << Tag(edge) << "\n";
      o << "ShowEdgeOnFace: Start = " << Tag(s) << " -> PersistentTag = " << Tag(s) << "\n";
      o << "ShowEdgeOnFace: End   = " << Tag(e) << " -> PersistentTag = " << Tag(e) << "\n";
      o << "ShowEdgeOnFace: iFace = " << Tag(face) << " -> PersistentTag = " << Tag(face) << "\n";
    }
  }
  // An error raised while showing is flushed and goes no further, so a failed display does not
  // interrupt the operator being traced. If Show itself raised, nothing was appended to the list
  // for this edge.
  KRO_CATCH_ALL {
    if (KROError* e = KRO_CAUGHT_ERROR) e->Flush();
  }
  KRO_ENDTRY
}

void ShowRibbon(KROGeoFactory* factory, KROTopRib* ribbon, int colour, int mode, KROListPtrKROGeometry& out) {
  // Both bounds of the ribbon are inclusive, and a start below 1 is taken as a ribbon with nothing
  // to show.
  if (!ribbon || ribbon->GetStartOfRib() < 1) return;
  for (int32_t i = ribbon->GetStartOfRib(); i <= ribbon->GetEndOfRib(); ++i) {
    KROTopRibNuplet* n = ribbon->GetNuplet(i);
    for (int32_t k = 1; n && k <= n->GetDimension(); ++k) ShowNuplet(factory, n, k, colour, mode, out);
  }
}

// Draws the correspondence between tracks: sampled points of the reference track are joined by
// lines to the matching points of the others. Tracks of the geometric nuplet are counted from 0
// here, unlike the supports in ShowNuplet, which start at 1.
void ShowRawTracks(KROGeoFactory* factory, KROTopRibNuplet* nuplet, KROListPtrKROGeometry& out) {
  KROTopRibGeoNuplet* geo = nuplet ? nuplet->GetGeoNuplet() : nullptr;
  if (!factory || !geo || nuplet->GetDimension() < 2 || geo->GetDimension() < 2) return;
  const int ref = geo->GetSuppReference();
  KROPCurve* reference = geo->GetReference(ref);
  if (!reference) return;
  KROCrvLimits limits;
  reference->GetLimits(limits);
  // An end without a parameter of its own falls back to the limit of the reference curve on that
  // side.
  const KROCrvParam* a = geo->GetEndParam(ref, -1);
  const KROCrvParam* b = geo->GetEndParam(ref, 1);
  const double lo = a ? a->GetParam() : limits.GetLowValue();
  const double hi = b ? b->GetParam() : limits.GetHighValue();
  const double resolution = factory->GetResolution(0);
  // Sixteen samples make fifteen equal steps, so both ends are included. With lo = 0 and hi = 30,
  // k = 0 gives 0, k = 1 gives 2 and k = 15 gives 30.
  for (int k = 0; k < 16; ++k) {
    const KROCrvParam p(lo + (hi - lo) * k / 15.0, reference);
    const KROMathPoint from = reference->EvalPoint(p);
    for (int j = 0; j < geo->GetDimension(); ++j) {
      if (j == ref) continue;
      KROPCurve* other = geo->GetReference(j);
      if (!other) continue;
      KROCrvParam q;
      geo->GetPointOnTrack(ref, p, j, q);
      const KROMathPoint to = other->EvalPoint(q);
      // Points that coincide within the factory's resolution get no line, since there would be no
      // usable direction between them.
      if (from.DistanceTo(to) <= resolution) continue;
      KROLine* line = factory->CreateLine(from, to);
      ShowGeometry(line, k, 15 - k, 0);
      out.Append(line);
    }
  }
}

void ShowVertexOnEdge(KROGeoFactory* factory, KROVertex* vertex, KROEdge* edge, int type, KROListPtrKROGeometry& out) {
  // The point drawn is the vertex's position on this particular edge, which can differ from its
  // position on another edge. Without such a geometry nothing is made.
  KROPointOnEdgeCurve* on = factory && vertex && edge ? vertex->GetGeometryOnEdge(edge) : nullptr;
  if (!on) return;
  int r, g, b;
  Colour(type, r, g, b);
  KROGeometry* point = factory->CreateCartesianPoint(on->GetMathPoint());
  ShowGeometry(point, r, g, b);
  out.Append(point);
}

void ShowNormal(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& param, int red, int green, int blue,
                KROListPtrKROGeometry& out) {
  if (!factory || !surface) return;
  KROMathPoint p;
  KROMathVector du, dv;
  surface->Evaluate(param.GetU(), param.GetV(), &p, &du, &dv);
  KROMathVector n = du ^ dv;
  const double norm = n.Norm();
  // Where the two derivatives are parallel or one vanishes, the cross product has no direction.
  // Leaving here avoids a division by zero and happens before anything is created in the factory.
  if (norm <= 0.0) return;
  // The segment is at least one unit long and stays above the resolution: 0.001 gives max(0.0011,
  // 1.0) = 1.0, while a resolution of 2 gives 2.2.
  const double length = std::max(1.1 * factory->GetResolution(0), 1.0);
  KROGeometry* point = factory->CreateCartesianPoint(p);
  KROGeometry* segment = factory->CreateLine(p, p + (length / norm) * n);
  ShowGeometry(point, red, green, blue);
  ShowGeometry(segment, red, green, blue);
  out.Append(point);
  out.Append(segment);
}

// ---- the ribbon's displays

void KROTopRib::ShowTrack(KROGeoFactory* factory, KROPLXActivateDebug* debug) {
  // What is shown is collected in _debug, where it stays until CleanDebug removes it.
  ShowRibbon(factory, this, 1, 0, _debug);
  if (debug) debug->CheckPoint("Entire Ribbon");
}

void KROTopRib::ShowEndOfRib(int direction, KROGeoFactory* factory, KROPLXActivateDebug* debug) {
  KROTopRibNuplet* end = GetEndNuplet(direction);
  if (!end) return;
  for (int32_t i = 1; i <= end->GetDimension(); ++i)
    if (KROEdge* track = dynamic_cast<KROEdge*>(end->GetTrack(i)))
      ShowVertexOnEdge(factory, end->GetEndVertex(direction, i), track, 3, _debug);
  // Direction 1 is named the end of the ribbon, and other values are named its start.
  if (debug) debug->CheckPoint(direction == 1 ? "Actual end of Rib" : "Actual start of Rib");
}

void KROTopRib::CleanDebug() {
  for (int32_t i = 1; i <= _debug.Size(); ++i)
    if (KROGeometry* g = _debug[i]) {
      KROPLXDebug::ForgetColor(g);
      // Remove is called just for objects their factory still reports as valid. The list is
      // emptied afterwards, so a second call has nothing left to do.
      if (KROGeoFactory* f = g->GetFactory())
        if (f->IsValidObject(g)) f->Remove(g, 0);
    }
  _debug.RemoveAll();
}
