// The relimitation utility of a nuplet end.
#include "KRORlmUtil.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROExtrapolation.h"
#include "KROFactoryTransaction.h"
#include "KROMathDirection.h"
#include "KRORlmRib.h"
#include "KROTopTools.h"
#include "KRORlmClasses.h"
#include "KROMathVector.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntRib.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROSupContact.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KRORelimitationUtilities.h"
#include "KRORibErrors.h"
#include "KRORibbonTolerances.h"
#include "KROMathConstants.h"
#include "KROTopSharpness.h"
#include "KRORibGeomUtilities.h"
#include "KRORibVertexOnFaceIterator.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

// Fixes everything the other methods read: end must be 1 or -1, and the skin to relimit must be 1
// or 2, otherwise the constructor raises. A tool that is not a KRORlmTool gives skin 0 and is
// refused by the same test.
KRORlmUtil::KRORlmUtil(KRORlmNuplet* nuplet, int end, KROParting* parting, int partingMask, int partingOption)
    : _nuplet(nuplet), _end(end), _parting(parting), _partingMask(partingMask), _partingOption(partingOption) {
  if (end != 1 && end != -1) KRO_RIB_RAISE(KRORibBadTopology);
  if (!nuplet) KRO_RIB_RAISE(KRORibBadTopology);
  _tool = nuplet->GetTool();
  auto* rlm = dynamic_cast<KRORlmTool*>(_tool);
  _skin = rlm ? rlm->GetSkinToRlm() : 0;
  if (_skin != 1 && _skin != 2) KRO_RIB_RAISE(KRORibBadTopology);
  // The relimiting support lies on the skin opposite the one being cut: skin 1 gives k = 2 and
  // skin 2 gives k = 1. Support, body and shell must all be read with this same k, or faces would
  // be looked up in the wrong body.
  const int k = 3 - _skin;
  _support = nuplet->GetSupp(k);
  _body = nuplet->GetSupportBody(k);
  const KROListPtrKRODomain& domains = _tool->GetSupportDomains();
  // The domain list counts from 1, so k is compared with its size directly. A list shorter than k
  // leaves the shell null instead of raising.
  _shell = k <= domains.Size() ? domains[k] : nullptr;
  ReadRelimSupport();
}

// Settles _face, _sign, _state and _complement from the support. State 2 arises in two ways: the
// support was switched to another cell, in which case _face stays the initial face and _complement
// is the current cell, or its solution lies outside, in which case _sign is reversed and
// _complement stays null. State 1 is the plain case. Later methods must tell the two forms of
// state 2 apart by testing _complement.
void KRORlmUtil::ReadRelimSupport() {
  if (!_support) KRO_RIB_RAISE(KRORibBadTopology);
  _sign = _support->GetOrientation();
  _state = 1;
  _complement = nullptr;
  if (KROFace* initial = _support->GetOldSuppCell()) {
    _face = initial;
    _complement = _support->GetSuppCell();
    _state = 2;
  } else {
    _face = dynamic_cast<KROFace*>(_support->GetSuppCell());
    if (_support->GetSolType() & KRORibSolOutside) {
      _state = 2;
      _sign = -_sign;
    }
  }
  if (!_face) KRO_RIB_RAISE(KRORibBadTopology);
  if (_complement && _complement->GetDimension() != 2) KRO_RIB_RAISE(KRORibBadTopology);
  int16_t sense = 1;
  _good = static_cast<int16_t>(::GetGoodOrientation(_face, _body, _shell, 1, sense));
}

// Finds the loop of _face that holds the cell and the direction, 1 or -1, in which to run along
// it. The sign is reversed in turn by the end and skin, the loop location, the side the macro tool
// keeps, and _inverted, so two reversals cancel. For sign 1, state 1, end 1 and skin 1 the first
// step gives -1, and a loop location of -1 turns it back to 1.
void KRORlmUtil::GetLoopAndDirection(KROCell* cell, KRODomain*& loop, int& direction) const {
  loop = GetLoop(_body, cell, _face);
  if (!loop) KRO_RIB_RAISE(KRORibBadTopology);
  int a = _sign;
  if (_state == 2) {
    // State 2 reverses for exactly the end and skin pairs that state 1 leaves alone. With end 1
    // and skin 2, state 2 reverses and state 1 does not, so for the same _sign the two states run
    // the loop in opposite directions.
    if ((_end == 1 && _skin == 2) || (_end == -1 && _skin == 1)) a = -a;
  } else if ((_end == -1 && _skin == 2) || (_end == 1 && _skin == 1)) {
    a = -a;
  }
  direction = a == 1 ? 1 : -1;
  if (loop->GetLocation() == -1) direction = -direction;
  if (_tool->GetMacroTool() && _tool->GetMacroTool()->GetSideToKeep(1) == -1) direction = -direction;
  if (_inverted) direction = -direction;
}

// Walks from the start cell along the loop given by GetLoopAndDirection until the iterator yields
// a vertex or meets the stop cell. State 2 exchanges the two state-dependent iterator flags, and
// sharp edges are let through when the tool allows them to be extrapolated.
KROVertex* KRORlmUtil::GetExtrapolationVertex(KROCell* start, KROEdge*& previous, KROEdge*& current, KROCell* stop,
                                              int* reason) {
  KRODomain* loop = nullptr;
  int direction = 0;
  GetLoopAndDirection(start, loop, direction);
  auto* rlm = dynamic_cast<KRORlmTool*>(_tool);
  const bool sharp = rlm ? rlm->CanSharpEdgesBeExtrapolated() : true;
  KRORibVertexOnFaceIterator walk(_body, _shell, start, _face, loop, direction, 1, _state == 2 ? 1 : 0,
                                  _state != 2 ? 1 : 0, 1, sharp ? 0 : 1, _parting);
  KROVertex* v = walk.GetNextVertex(stop, reason);
  // The edges are read after the step because they describe where the walk has arrived. Reading
  // them before GetNextVertex would report its starting position.
  current = walk.GetCurrentEdge();
  previous = walk.GetPreviousEdge();
  return v;
}

// Returns the edge next to the vertex on its loop: 1 follows the direction of GetLoopAndDirection
// and -1 goes against it. Exactly one edge must be found, so a vertex with none or several that
// way raises rather than letting the caller pick arbitrarily.
KROEdge* KRORlmUtil::GetAdjacentEdge(int direction, KROVertex* vertex) const {
  if (direction != 1 && direction != -1) KRO_RIB_RAISE(KRORibBadTopology);
  KRODomain* loop = nullptr;
  int d = 0;
  GetLoopAndDirection(vertex, loop, d);
  if (direction == -1) d = -d;
  KROListPtrKROCell edges;
  GetBnddEdgesOnFaceAndLoop(vertex, _face, loop, d, edges);
  if (edges.Size() != 1) KRO_RIB_RAISE(KRORibBadTopology);
  return static_cast<KROEdge*>(edges[1]);
}

// Walks the loop from the vertex to see which of two cells comes first. It returns 1 when second
// is met first or cell is the vertex itself, -1 when cell is met first or both are the same cell,
// 2 when second is the vertex, and 0 when a full turn meets neither. On a loop V, E1, V1, E2,
// asking for cell E2 and second V1 gives 1, while cell E1 gives -1.
int KRORlmUtil::GetCellLocation(KROCell* cell, KROVertex* vertex, KROCell* second) const {
  if (cell == vertex) return second == vertex ? 2 : 1;
  if (cell == second) return -1;
  if (second == vertex) return 2;
  KRODomain* loop = nullptr;
  int d = 0;
  GetLoopAndDirection(vertex, loop, d);
  KROVertex* v = vertex;
  // One turn of the loop at most: as many steps as it has edge uses.
  for (int32_t step = 0; step <= loop->GetNbCellUses(); ++step) {
    KROEdge* e = GetAdjacentEdge(1, v);
    if (e == second) return 1;
    if (e == cell) return -1;
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    // Crosses the edge to its other end. A closed edge has the same vertex at both ends, so v does
    // not move, and the test against the starting vertex below ends the walk.
    v = a == v ? b : a;
    if (v == second) return 1;
    if (v == cell) return -1;
    if (v == vertex) break;
  }
  return 0;
}

// Derives the direction to propagate from the vertex, using the matter side of the edge on _face
// and the sharpness between the two faces. The direction stays 0 when the sharpness code is 2, so
// callers must accept 0 as well as 1 and -1.
void KRORlmUtil::ComputePropagationDirection(KROVertex* vertex, KROFace* face, int& direction,
                                             KROTopSharpness& sharpness, KROEdge* edge) const {
  direction = 0;
  sharpness = KROTopSharpness();
  if (!edge) KRO_RIB_RAISE(KRORibBadTopology);
  const int16_t side = edge->GetMatterSide(_face);
  if (side != 1 && side != -1) KRO_RIB_RAISE(KRORibBadTopology);
  KROEvalGlobalSharpness(edge, _face, face, sharpness);
  if (sharpness.sharpness == 2) return;
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  if (vertex != start && vertex != end) KRO_RIB_RAISE(KRORibBadTopology);
  // With matter side 1, the end vertex gives 1 and the start vertex gives -1; matter side -1
  // exchanges them. A complementary face and a convexity of -1 each reverse the result, so when
  // both apply the first value stands.
  direction = ((vertex == end && side == 1) || (vertex == start && side == -1)) ? 1 : -1;
  if (_complement) direction = -direction;
  if (sharpness.convexity == -1) direction = -direction;
}

namespace {

// The face a support stands for: its initial face when switched to a
// complementary face, else its cell.
KROFace* FaceOfSupport(const KROTopRibSupport* support) {
  if (KROFace* initial = support->GetOldSuppCell()) return initial;
  return dynamic_cast<KROFace*>(support->GetSuppCell());
}

// A missing face or surface gives null just as a missing pcurve does, so callers need a single
// test on the result.
KROPCurve* PCurveOnFace(const KROEdgeCurve* curve, KROFace* face) {
  KROSurface* surface = face ? face->GetSurface() : nullptr;
  return surface ? curve->GetPCurveOn(surface) : nullptr;
}

}  // namespace

// Extends the border edge beyond the vertex on the face of the other support and records the
// result in geo. It tries the exit contacts first, then the curve's own limit when strategy is 1,
// and finally a computed extrapolation. Strategy 3 returns at once. The early returns leave geo as
// it was, which the caller takes as no solution; direction may already be set by then, because the
// empty box test comes after it.
void KRORlmUtil::GetExtrapolGeoNuplet(KROVertex* vertex, const KROSupContact* contact, KROEdge* edge,
                                      KROTopRibSupport* const supports[2], int index, const KROSupContact* exit,
                                      int& direction, KROIntRibGeoNuplet*& geo, int& strategy) const {
  if (strategy == 3) return;
  if (!vertex || !supports || !supports[0] || !supports[1] || (index != 1 && index != 2))
    KRO_RIB_RAISE(KRORibBadTopology);
  // The index counts from 1: index 2 makes x the second support and y the first. The border must
  // bound the face of x, and the extrapolation runs on the surface of y.
  KROTopRibSupport* x = supports[index - 1];
  KROTopRibSupport* y = supports[2 - index];
  KROFace* xFace = FaceOfSupport(x);
  KROFace* yFace = FaceOfSupport(y);
  if (!xFace || !yFace) KRO_RIB_RAISE(KRORibBadTopology);

  // The border edge: the contact's link edge, else the first edge at the
  // vertex on the extrapolated face with a pcurve on both faces.
  KROEdge* border = contact ? dynamic_cast<KROEdge*>(contact->GetTrackCell()) : nullptr;
  if (!border) {
    KROListPtrKROCell edges;
    GetBnddEdgesOnFaceAndLoop(vertex, xFace, nullptr, 2, edges);
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      auto* e = dynamic_cast<KROEdge*>(edges[k]);
      KROEdgeCurve* ec = e ? e->GetCurve() : nullptr;
      // Both pcurves are required because they become the two references of the geometric nuplet.
      // An edge lying on one face alone cannot carry the common track.
      if (ec && PCurveOnFace(ec, xFace) && PCurveOnFace(ec, yFace)) {
        border = e;
        break;
      }
    }
  }
  if (!border) return;
  int16_t o = 1;
  KROEdgeCurve* curve = border->GetCurve(&o);
  if (!curve) return;
  KROPCurve* onX = PCurveOnFace(curve, xFace);
  KROPCurve* onY = PCurveOnFace(curve, yFace);
  if (!onY) return;

  // The orientation of x is reversed for index 2 and again for matter side -1. For orientation 1,
  // index 2 and matter side -1 the two reversals cancel and direction is 1.
  int f = x->GetOrientation() * (index == 1 ? 1 : -1);
  if (border->GetMatterSide(xFace) == -1) f = -f;
  direction = f;
  KROVertex *start = nullptr, *end = nullptr;
  border->GetVertices(&start, &end);
  const KROVertex* reached = contact && contact->GetEndVertex() ? contact->GetEndVertex() : vertex;
  // Turns the direction into a sense along the curve, taking in the edge's orientation o on it.
  // With f = 1 and o = 1, reaching the end vertex gives 1, towards the high limit, and reaching
  // the start vertex gives -1, towards the low limit.
  const int sense = (end == reached ? f * o : -f * o) > 0 ? 1 : -1;

  KROGeoFactory* factory = curve->GetFactory();
  if (!factory) KRO_RIB_RAISE_INTERNAL();
  KROSurLimits box;
  Get2DBoundingBox(border, yFace, box);
  if (box.IsEmpty()) return;
  const double r = factory->GetResolution(0);
  const double thin = 50.0 * r;
  // A border running along one surface parameter has a box with almost no width in the other. Such
  // a width, below one resolution r, is inflated by 50 r, so that the extrapolation is not
  // confined to a line. Each parameter is tested on its own.
  if (box.GetUMax() - box.GetUMin() < r) box.Inflate(thin, 0.0);
  if (box.GetVMax() - box.GetVMin() < r) box.Inflate(0.0, thin);
  if (edge) {
    KROSurLimits other;
    Get2DBoundingBox(edge, yFace, other);
    if (!other.IsEmpty()) box.Widen(other);
  }
  KROSurface* surface = yFace->GetSurface();
  const KROMathPoint at = vertex->GetPoint()->GetMathPoint();

  bool built = false;
  KROCrvParam endParam;
  if (exit) {
    KROSurParam p1, p2;
    // Both exit contacts must have parameters on the face of y, and a diagnostic of 1 is the one
    // result accepted. Otherwise built stays false and the next methods are tried, with strategy
    // unchanged.
    if (exit[0].GetSurParam(yFace, p1) && exit[1].GetSurParam(yFace, p2)) {
      std::unique_ptr<KROExtrapolEdgeCrv> run(
          CreateExtrapolation(factory, curve, onY, at, sense, surface, p1, p2, box));
      run->Run();
      if (run->GetSolutionDiagnostic() == 1) {
        endParam = run->GetEndParam();
        strategy = 2;
        built = true;
      }
    }
  }
  if (!built && strategy == 1) {
    KROCrvLimits limits;
    curve->GetLimits(limits);
    // No extrapolation is computed here: the curve already extends to its limit, so the high limit
    // serves for sense 1 and the low one for -1.
    endParam = sense == 1 ? limits.GetHigh() : limits.GetLow();
    built = true;
  }
  if (!built) {
    std::unique_ptr<KROExtrapolEdgeCrv> run(CreateExtrapolation(factory, curve, onY, at, sense, surface, box));
    run->Run();
    endParam = run->ComputeEndParam();
    built = true;
  }
  // A nuplet passed in is reused. Otherwise one is allocated here and the caller has to delete it.
  if (!geo) geo = new KROIntRibGeoNuplet();
  geo->SetEndParam(1, endParam);
  geo->SetCommonTrackOrientation(static_cast<int16_t>(sense));
  geo->SetGeoFactory(factory);
  geo->SetEdgeCurve(curve);
  geo->SetMatterSideOnLeftSurface(-sense);
  geo->SetMatterSideOnRightSurface(sense);
  // The reference slots count from 0 while index counts from 1, so for index 2 the pcurve on x
  // goes to slot 1 and the one on y to slot 0, the same order as the supports array.
  geo->SetReference(index - 1, onX);
  geo->SetReference(2 - index, onY);
  geo->SetIndexOfUsedInit(0);
  if (exit) geo->SetIndexOfUsedExit(1);
}

// Builds a ribbon that prolongs the relimiting face against the next support, in a macro tool of
// its own. On success the caller receives rib, vertex moves to the far end and side holds the side
// found. On failure rib is null and side is 2. Errors thrown inside the try block count as
// failure, while the precondition checks before it raise to the caller.
void KRORlmUtil::CreateExtrapolationEdgeRibbon(KROBody* body, KROVertex*& vertex, KROTopRibSupport* next,
                                               const KROMathDirection* tangent, int& direction, KRORlmRib*& rib,
                                               int& side, const KROSupContact& contact, KROEdge* edge,
                                               int& strategy, const KROSupContact* exit) {
  if (_state == 2 && !_complement) KRO_RIB_RAISE(KRORibBadTopology);
  if (contact.GetEndVertex() != vertex) KRO_RIB_RAISE(KRORibBadTopology);
  if (!next || !body) KRO_RIB_RAISE(KRORibBadTopology);
  side = 2;
  rib = nullptr;

  // The relimiting face (or its complementary face) and the next support.
  std::unique_ptr<KROTopRibSupport> first(new KROTopRibSupport(_state == 1 ? _face : _complement, _sign, 2, 1));
  first->SetComplFace(_support->GetComplFace());
  if (_state == 2) first->UnsetSplitWithFaceMode();
  std::unique_ptr<KROTopRibSupport> second(new KROTopRibSupport(*next));
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  // Bodies and domains run parallel to the supports array, with the relimiting face or its
  // complement first and the next support second. In state 2 the complement is looked up in the
  // body passed in, with no shell. With a parting element the next face is given its own shell,
  // which may differ from _shell.
  bodies.Append(_state == 1 ? _body : body);
  domains.Append(_state == 1 ? _shell : nullptr);
  bodies.Append(_body);
  KROFace* nextFace = second->GetInitialFace();
  domains.Append(_parting && nextFace ? KROTopTools::GetShell(_body, nextFace) : _shell);
  KROTopRibSupport* supports[2] = {first.get(), second.get()};

  KROGeoFactory* factory = body->GetFactory();
  // The transaction is committed on the success path alone, after the last step that can make the
  // ribbon fail. The failure path returns without a commit.
  KROFactoryTransaction made(factory);
  std::unique_ptr<KRORlmMacroTool> macro;
  std::unique_ptr<KRORlmRib> made_rib;
  bool done = false;
  try {
    macro.reset(new KRORlmMacroTool(body, 1, 1, bodies, &domains, nullptr));
    KROTopRibMacroTool* own = _tool->GetMacroTool();
    if (own && own->GetRibTopOp()) macro->SetRibTopOpFromOtherMacroTool(own);
    macro->UnsetPropag(1);
    macro->SetPartingElement(_parting, _partingMask, _partingOption);
    // In state 2 the complement takes the place of _face, which is therefore declared as a face
    // that must not relimit.
    if (_state == 2) macro->AddNonRelimitingFace(_face);
    made_rib.reset(new KRORlmRib(nullptr, 1));
    made_rib->SetMacroTool(macro.get());
    KROTopRibTool* tool = macro->GetTool(supports, 2);
    if (!tool) KRO_RIB_RAISE(KRORibBadTopology);

    // The two contacts follow the order of the supports: the first restates the given contact on
    // the relimiting cell, the second is the contact itself. The arrays stay in smart pointers
    // until SetInitContact has returned, so an earlier throw still frees them.
    std::unique_ptr<KROSupContact[]> init(new KROSupContact[2]);
    init[0] = KROSupContact(contact.GetEndVertex(), contact.GetLinkCell(), contact.GetTrackCell(),
                            first->GetSuppCell(), contact.GetContactType());
    init[1] = contact;
    std::unique_ptr<KROMathDirection[]> directions;
    // A direction of 1 or -1 from the caller is used as it is and sets strategy to 3. Otherwise
    // GetExtrapolGeoNuplet looks for one along the border edge, and the tangent, when given, is
    // the fallback with direction 1. If neither yields a direction, no nuplet is made and the call
    // fails.
    if (direction != 1 && direction != -1) {
      KROIntRibGeoNuplet* geo = nullptr;
      if (strategy != 3) {
        // The exit contacts are passed on when the second one lies on the cell of the next
        // support. Otherwise the search goes ahead without them.
        const bool passExit = exit && second->GetSuppCell() == exit[1].GetBaseCell();
        GetExtrapolGeoNuplet(vertex, &contact, edge, supports, 2, passExit ? exit : nullptr, direction, geo,
                             strategy);
      }
      if (!geo) strategy = 3;
      delete geo;
      if ((direction != 1 && direction != -1) && tangent) {
        direction = 1;
        directions.reset(new KROMathDirection[2]);
        directions[0] = *tangent;
        directions[1] = *tangent;
      }
    } else {
      strategy = 3;
    }
    tool->SetInitContact(init.get(), directions.get());
    init.release();
    directions.release();
    if (exit) {
      auto* out = new KROSupContact[2];
      // Puts the exit contacts in the order of the supports. If the first contact's base cell is
      // not the relimiting cell, the two trade places.
      const bool swap = exit[0].GetBaseCell() != first->GetSuppCell();
      out[0] = exit[swap ? 1 : 0];
      out[1] = exit[swap ? 0 : 1];
      macro->SetExitContact(out);
    }

    if (direction == 1 || direction == -1) {
      // The reversal below cancels the part played by direction, end and skin. With all factors 1
      // and skin 2, side starts at -1 and the reversal makes it 1; with skin 1 it starts at 1 and
      // is left alone. Side is thus the product of the support's and the nuplet's orientations,
      // later multiplied by that of the last nuplet.
      side = direction * first->GetOrientation() * _end * (_skin == 2 ? -1 : 1) * _nuplet->GetOrientation();
      if ((direction == _end && _skin == 2) || (direction == -_end && _skin == 1)) {
        macro->ReverseSides();
        side = -side;
      }
      if (made_rib->MakeAndAddNuplets(direction, tool, supports, 2, nullptr, nullptr)) {
        KROTopRibNuplet* last = made_rib->GetLastNupletInList(direction);
        if (last) {
          if (KROVertex* far = last->GetEndVertex(direction, 2)) vertex = far;
          side *= last->GetOrientation();
          done = true;
        }
      }
    }
  } catch (const KROErrorThrow&) {
    done = false;
  }
  if (!done) {
    // The ribbon is destroyed before the macro tool because it was given a pointer to that tool.
    made_rib.reset();
    macro.reset();
    side = 2;
    return;
  }
  made.Commit();
  // The returned ribbon still works with this macro tool, so the smart pointer must let go of it
  // rather than delete it on return.
  macro.release();
  rib = made_rib.release();
}

// Compares the curvatures of two faces at the vertex, each along its own direction and against the
// same reference vector. SortRelimitationSupports reads 0 as no difference and 2 as a preference
// for the second face.
int KRORlmUtil::BestChoiceOfSupports(KROVertex* vertex, const KROMathVector& reference, KROFace* f1,
                                     const KROMathVector& d1, KROFace* f2, const KROMathVector& d2) const {
  KROGeoFactory* factory = f1 ? f1->GetFactory() : nullptr;
  if (!factory) KRO_RIB_RAISE_INTERNAL();
  const double k1 = GetCurvatureOfFace(f1, f1, vertex, d1, &reference);
  const double k2 = GetCurvatureOfFace(f2, f2, vertex, d2, &reference);
  const double r = factory->GetResolution(0);
  return CompareCurvatures(k1, k2, r, r);
}

// Collects the faces around the vertex that may bound the ribbon. Without a parting element these
// are the surrounding faces of the shell. If _shell is itself a parting shell, the two faces of
// the initial shell are used instead. Otherwise a parting face, if there is one, is put ahead of
// the surrounding faces. Flag 1 marks a surrounding face and 0 a face that came through the
// parting element.
void KRORlmUtil::GetSurroundingCandidates(KROVertex* vertex, KROFace* f1, KROEdge* e1, KROFace* f2, KROEdge* e2,
                                          std::vector<KRORlmSurroundingFace>& records,
                                          std::vector<int>& flags) const {
  std::vector<KRORlmSurroundingFace> parting;
  if (!_parting || !_parting->IsPartingShell(_shell)) {
    if (_parting) {
      KROEdge *edge = nullptr, *across = nullptr;
      KROFace *face = nullptr, *second = nullptr;
      _parting->GetDataForExtrSupport(vertex, e2, f2, f1, edge, across, face, second);
      if (face) {
        if (second && second != face) KRO_RIB_RAISE(KRORibBadTopology);
        KRODomain* shell = _parting->GetPartingShell(face);
        int side = 0;
        _parting->IsPartingShell(shell, &side);
        int16_t sense = 1;
        // The face's orientation in its own shell is multiplied by the relative orientation of its
        // parting side, which makes it comparable with the orientations of the surrounding faces.
        const int o = ::GetGoodOrientation(face, _body, shell, 1, sense) * _parting->GetRelativeOrientation(side);
        parting.push_back({face, static_cast<int16_t>(o), edge, across});
      }
    }
    GetSurroundingFaces(_body, _shell, vertex, f1, e1, f2, e2, records);
  } else {
    KROEdge* edge = nullptr;
    KROFace *a = nullptr, *b = nullptr;
    if (!_parting->GetSurroundingCandidatesOfInitialShell(e2, vertex, 0, edge, a, b) || !edge || !a || !b)
      KRO_RIB_RAISE(KRORibBadTopology);
    KRODomain* initial = _parting->GetInitialShell();
    int side = 0;
    _parting->IsPartingShell(_shell, &side);
    const int relative = _parting->GetRelativeOrientation(side);
    for (KROFace* face : {b, a}) {
      if (!initial || !KROTopTools::GetShell(_parting->GetBodyOfInitialShell(), face) ||
          KROTopTools::GetShell(_parting->GetBodyOfInitialShell(), face) != initial)
        KRO_RIB_RAISE(KRORibBadTopology);
      int16_t sense = 1;
      const int o = ::GetGoodOrientation(face, _parting->GetBodyOfInitialShell(), initial, 1, sense) * relative;
      parting.push_back({face, static_cast<int16_t>(o), edge, nullptr});
    }
  }
  // Flags are sized before the parting records go in front, then grow by the same number at the
  // front, so both lists keep the same indices. Three surrounding faces and one parting face give
  // 0, 1, 1, 1.
  flags.assign(records.size(), 1);
  if (!parting.empty()) {
    records.insert(records.begin(), parting.begin(), parting.end());
    flags.insert(flags.begin(), parting.size(), 0);
  }
}

namespace {

KROVertex* FirstVertex(KROEdge* e) {
  KROVertex *a = nullptr, *b = nullptr;
  e->GetVertices(&a, &b);
  return a;
}

// The side the face's loop runs the edge with (0 when it does not).
int SideOn(KROEdge* e, KROFace* f) {
  int16_t o = 0;
  if (KRODomain* loop = GetDomainOfBorderCell(nullptr, nullptr, e, f)) loop->Owns(e, &o);
  return o;
}

// An angle within the tolerance of 0 or of a whole turn.
bool Tangent(double a) { return a <= KRORibAngularTolerance || a >= 2 * KROPI - KRORibAngularTolerance; }

}  // namespace

// Turns each surrounding face into a candidate support, with a sign, a direction and a contact at
// the same position in three parallel lists, then sorts the new ones. The lists must have equal
// sizes on entry. Entries already there are kept, and sorting touches those added here.
void KRORlmUtil::CreateRelimitationSupports(KROVertex* vertex, KROEdge* edge, KROEdge* edge2,
                                            KROTopRibSupCand& candidates, std::vector<int>& signs,
                                            std::vector<KROMathVector>& directions,
                                            std::vector<std::unique_ptr<KROSupContact>>& contacts,
                                            std::unique_ptr<KROTopRibSupCand>& extra) const {
  extra.reset();
  if (!vertex || !edge || !edge2) KRO_RIB_RAISE(KRORibBadTopology);
  // For an outside solution ReadRelimSupport has already reversed _sign, so this second reversal
  // gives back the support's own orientation.
  const int s0 = _state == 2 ? -_sign : _sign;
  std::vector<KRORlmSurroundingFace> records;
  std::vector<int> flags;
  GetSurroundingCandidates(vertex, _face, edge2, _face, edge, records, flags);
  const size_t n = records.size();
  const int first = candidates.GetNbSupportCandidates() + 1;
  const size_t base = directions.size();
  if (signs.size() != base || contacts.size() != base) KRO_RIB_RAISE(KRORibBadTopology);
  auto* rlmTool = dynamic_cast<KRORlmTool*>(_tool);
  const bool sharpAllowed = rlmTool && rlmTool->CanSharpEdgesBeExtrapolated();
  KROFace* last = n ? records.back().face : nullptr;
  int16_t faceSense = 2;
  KROSurface* supportSurface = _face->GetSurface(&faceSense);
  const int supportSurfaceSide = faceSense * s0;
  KROCurve* trackCurve = nullptr;
  KROCrvLimits trackLimits;
  const KROCrvLimits* limits = nullptr;
  if (KROEdge* track = dynamic_cast<KROEdge*>(_nuplet->GetTrack(1))) {
    KROEdgeCurve* ec = track->GetCurve();
    trackCurve = ec;
    if (ec) {
      ec->GetLimits(trackLimits);
      limits = &trackLimits;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const KRORlmSurroundingFace& r = records[i];
    // The face of the last record may occur earlier as well; its last occurrence is the one kept.
    // For faces A, B, C, B the second record is skipped and the fourth is used.
    if (r.face == last && i + 1 != n) continue;
    auto support = std::make_unique<KROTopRibSupport>(r.face, _good * s0 * r.orientation, 2, 1);
    int h = 0;
    KROTopSharpness sharpness;
    KROEdge* bounding = nullptr;
    // A surrounding face in the first record touches the support along edge2 and one in the last
    // record along edge. The others, and the parting faces, meet it at the vertex without a
    // bounding edge, so their direction is computed from the intersection of the two surfaces.
    if (flags[i]) bounding = i == 0 ? edge2 : (i + 1 == n ? edge : nullptr);
    KROMathVector d;
    if (bounding) {
      ComputePropagationDirection(vertex, r.face, h, sharpness, bounding);
    } else {
      int16_t sense = 2;
      KROSurface* surface = r.face->GetSurface(&sense);
      const int side = sense * support->GetOrientation();
      KROSurParam p1, p2;
      if (!GetGeometryOn(_face, edge2, vertex, p1) || !r.previous || !GetGeometryOn(r.face, r.previous, vertex, p2))
        continue;
      KROMathVector found[2];
      if (GetInitDataOnIntersection(supportSurface, p1, surface, p2, found, sharpness) != 1) continue;
      d = found[0];
      if (sharpness.sharpness == 1) {
        h = -1;
        d = d * static_cast<double>(supportSurfaceSide * side);
      }
      if (_state == 1) d = -d;
      // A flat answer decides nothing, so the test is repeated with other edges and faces until
      // one is not flat or all three have been tried.
      int t = CheckIfComplementNeeded(vertex, _face, edge, nullptr, nullptr, d);
      if (t == KRORlmFlat) t = CheckIfComplementNeeded(vertex, edge, _face, r.face, d);
      if (t == KRORlmFlat) t = CheckIfComplementNeeded(vertex, _face, edge, edge2, nullptr, d);
      // The bit tested is the state itself. For t = 1 in state 1 the direction is kept and h goes
      // from -1 to 1. For t = 1 in state 2 the bits do not match, so h stays -1 and the direction
      // is reversed.
      if (t & _state)
        h = -h;
      else
        d = -d;
    }
    const bool sharp = sharpness.sharpness == 1;
    if (!sharpAllowed && sharp) continue;  // the support is dropped
    int flat = 0;
    const int m = CheckIfComplementNeeded(vertex, r.face, r.previous, r.next, bounding, d, nullptr, &flat);
    int type = 8;
    // When the direction is positive but also flat along one of the face's edges, the test is
    // repeated along that edge, the previous one for flat bit 1 and the next one for bit 2. The
    // starting type of 8 keeps m as the solution unless this second test gives a value with
    // neither bit 4 nor bit 8.
    if (m == (KRORlmPositive | KRORlmFlat) && !bounding) {
      KROEdge* flatEdge = (flat & 1) ? r.previous : ((flat & 2) ? r.next : nullptr);
      if (flatEdge) type = CheckIfComplementNeeded(vertex, flatEdge, r.face, _face, d);
    }
    support->SetSolType((type & (4 | 8)) ? m : type);
    const int solution = support->GetSolType();
    const bool complement = (solution & 2) != 0;
    // A face of a parting shell is never switched to its complement, so a solution that needs one
    // drops the candidate. This must be decided before the switch below.
    if (complement && _parting && _parting->GetPartingShell(r.face)) continue;
    if (r.face == last && (!(solution & 1) || !rlmTool || !rlmTool->CanBadFaceBeUsed())) continue;
    if (complement) {
      support->SwitchToComplement(_tool, 3 - _skin, r.previous, trackCurve, limits);
      h = -h;
    }
    // The candidate list may refuse a support it already holds. The three lists must then not grow
    // either, or each later sign, direction and contact would belong to the wrong support.
    if (!candidates.AddIfNew(support.release(), false)) continue;
    signs.push_back(h);
    directions.push_back(d);
    contacts.push_back(std::make_unique<KROSupContact>(vertex, vertex, bounding, r.face, 16));
  }
  SortRelimitationSupports(vertex, edge, records, candidates, first, signs, contacts, directions, extra);
}

// Orders the supports from first onwards by the angle of their direction from the edge's tangent,
// then takes out leading ones that cannot be told apart from the edge's other face. Fewer than two
// new supports leave everything unchanged and extra empty.
void KRORlmUtil::SortRelimitationSupports(KROVertex* vertex, KROEdge* edge,
                                          const std::vector<KRORlmSurroundingFace>& records,
                                          KROTopRibSupCand& candidates, int first, std::vector<int>& signs,
                                          std::vector<std::unique_ptr<KROSupContact>>& contacts,
                                          std::vector<KROMathVector>& directions,
                                          std::unique_ptr<KROTopRibSupCand>& extra) const {
  const int total = candidates.GetNbSupportCandidates();
  const int w = total - first + 1;
  if (w < 2) return;
  // The new entries are the last w of each list, so position p here is base + p in the lists and
  // first + p among the candidates, which count from 1.
  const size_t base = directions.size() - static_cast<size_t>(w);
  if (signs.size() != directions.size() || contacts.size() != directions.size()) KRO_RIB_RAISE(KRORibBadTopology);
  // The tangent of E leaving V into E, the support face's normal there.
  KROMathVector tangent, normal;
  if (!EvalOnCell(vertex, edge, edge, KROEvalVector, nullptr, &tangent, true)) KRO_RIB_RAISE(KRORibBadTopology);
  // The tangent must point from the vertex into the edge, so it is reversed when the vertex is not
  // the edge's first. The normal follows the side on which the face uses the edge, so that angles
  // turn the same way for either edge orientation.
  const int tsign = vertex == FirstVertex(edge) ? 1 : -1;
  tangent = tangent * static_cast<double>(tsign);
  if (!EvalOnCell(vertex, edge, _face, KROEvalVector, nullptr, &normal, true)) KRO_RIB_RAISE(KRORibBadTopology);
  if (SideOn(edge, _face) * tsign == -1) normal = -normal;
  std::vector<double> angle(static_cast<size_t>(w));
  std::vector<int> start(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i) {
    angle[static_cast<size_t>(i)] = directions[base + static_cast<size_t>(i)].GetAngleTo(tangent, normal);
    // The original position travels with its entry through the swaps and settles ties later on.
    start[static_cast<size_t>(i)] = i;
  }
  KROListPtrKROCell around;
  KROTopTools::GetBnddFacesOnShell(edge, _shell, around);
  KROFace* otherFace = nullptr;
  for (int32_t k = 1; k <= around.Size(); ++k)
    if (around[k] != _face) otherFace = dynamic_cast<KROFace*>(around[k]);
  if (around.Size() < 2 || !otherFace) KRO_RIB_RAISE(KRORibBadTopology);
  const double t = KRORibAngularTolerance;
  auto faceOf = [&](int position) { return FaceOfSupport(candidates.ReadSupportCandidate(first + position)); };
  // Candidates, signs, contacts, directions, angles and original positions describe the same
  // support at the same position, so an exchange has to move all six.
  auto swap = [&](int a, int b) {
    if (a == b) return;
    KROTopRibSupport* sa = candidates.ReadSupportCandidate(first + a);
    candidates.SetSupportCandidate(first + a, candidates.ReadSupportCandidate(first + b));
    candidates.SetSupportCandidate(first + b, sa);
    std::swap(signs[base + static_cast<size_t>(a)], signs[base + static_cast<size_t>(b)]);
    std::swap(contacts[base + static_cast<size_t>(a)], contacts[base + static_cast<size_t>(b)]);
    std::swap(directions[base + static_cast<size_t>(a)], directions[base + static_cast<size_t>(b)]);
    std::swap(angle[static_cast<size_t>(a)], angle[static_cast<size_t>(b)]);
    std::swap(start[static_cast<size_t>(a)], start[static_cast<size_t>(b)]);
  };
  // Selection sort: each pass brings the best remaining support to position p. Angles of 1.2, 0
  // and 0.5 end as 0, 0.5 and 1.2, given a tolerance well below those gaps. Tangent supports come
  // ahead of the rest, and among them the one added later goes first.
  for (int p = 0; p + 1 < w; ++p) {
    int b = p;
    for (int j = p + 1; j < w; ++j) {
      const double aj = angle[static_cast<size_t>(j)], ab = angle[static_cast<size_t>(b)];
      const int sj = start[static_cast<size_t>(j)], sb = start[static_cast<size_t>(b)];
      if (Tangent(aj)) {
        if (sj > sb || !Tangent(ab)) b = j;
        continue;
      }
      if (Tangent(ab)) continue;
      // Two angles count as equal when they match or mirror each other about the tangent: 0.3 and
      // 2π - 0.3 add up to a whole turn. Curvature then decides, and if that is equal too, the
      // support added later wins.
      if (std::fabs(aj - ab) <= t || std::fabs(aj + ab - 2 * KROPI) <= t) {
        const int d = BestChoiceOfSupports(vertex, tangent, faceOf(b), directions[base + static_cast<size_t>(b)],
                                           faceOf(j), directions[base + static_cast<size_t>(j)]);
        if (d == 2 || (d == 0 && sj > sb)) b = j;
        continue;
      }
      // Angles within t of each other were dealt with above, so adding t here cannot let a larger
      // angle through.
      if (aj < ab + t) b = j;
    }
    swap(p, b);
  }
  // Leading tangent supports whose face curves like E's other face.
  KROMathVector otherNormal;
  if (!EvalOnCell(vertex, edge, otherFace, KROEvalVector, nullptr, &otherNormal, true))
    KRO_RIB_RAISE(KRORibBadTopology);
  int p = 0;
  // The count is read again on each pass because Remove shortens the list. After a removal p stays
  // put, since the next support has moved into its position.
  while (p < candidates.GetNbSupportCandidates() - first + 1 && Tangent(angle[static_cast<size_t>(p)])) {
    KROFace* face = faceOf(p);
    const KROMathVector& d = directions[base + static_cast<size_t>(p)];
    if (BestChoiceOfSupports(vertex, otherNormal, otherFace, tangent, face, d) != 0) {
      ++p;
      continue;
    }
    // Offered aside when its face meets the support face regularly at V.
    KROTopRibSupport* support = candidates.ReadSupportCandidate(first + p);
    KROFace* on = support->GetOldSuppCell() ? support->GetOldSuppCell() : face;
    KROCell* through = start[static_cast<size_t>(p)] == 0 && !records.empty() ? records.front().previous : nullptr;
    if (!through) through = on;
    KROSurParam p1, p2;
    KROMathVector found[2];
    KROTopSharpness sharpness;
    const bool regular = GetGeometryOn(_face, edge, vertex, p1) && GetGeometryOn(on, through, vertex, p2) &&
                         GetInitDataOnIntersection(_face->GetSurface(), p1, on->GetSurface(), p2, found,
                                                   sharpness) == 1;
    if (regular) {
      if (!extra) extra = std::make_unique<KROTopRibSupCand>();
      // The copy is made before the original leaves the candidate list, so extra has a support of
      // its own.
      extra->AddIfNew(new KROTopRibSupport(*support, support->GetSolType()), false);
    }
    candidates.Remove(first + p);
    signs.erase(signs.begin() + static_cast<std::ptrdiff_t>(base + static_cast<size_t>(p)));
    contacts.erase(contacts.begin() + static_cast<std::ptrdiff_t>(base + static_cast<size_t>(p)));
    directions.erase(directions.begin() + static_cast<std::ptrdiff_t>(base + static_cast<size_t>(p)));
    angle.erase(angle.begin() + p);
    start.erase(start.begin() + p);
  }
}

void KRORlmUtil::SortRelimitationSupports(const KROSupContact& contact) const {
  if (!dynamic_cast<KROEdge*>(contact.GetTrackCell())) KRO_RIB_RAISE(KRORibBadTopology);
  KRO_RIB_RAISE(KRORibBadTopology);
}
