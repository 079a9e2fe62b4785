// The develop ribbon: its seed, macro tool, tool, steps, ribbon and ribbon
// operator. A step carries its guide edge's pcurve on the source shell onto
// the target face through the two global mappings (the platform's curve
// mapping connect); the ribbon framework propagates the steps edge to edge
// along the wire and face to face over the target shell.
#include "KRODevelopRibbon.h"

#include <algorithm>
#include <cmath>

#include "KROBody.h"
#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROSurParam.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROSupContact.h"
#include "KROSurLimits.h"
#include "KROSurTo2DMapping.h"
#include "KROSurface.h"
#include "KROTopOpIntError.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"
#include "KROXParam.h"

namespace {

// Raised by ComputeRibbon when no rib was found and by CreateRibbon when no wire was exported. The
// caller passes its own file and line so that the error points there. Throw must not return,
// because the code after it is declared unreachable.
[[noreturn]] void RaiseNoRibbon(const char* file, int line) {
  (new KROTopOpIntError("TopOpInInitialization_ERR_5004", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
  __builtin_unreachable();
}

// A 2D mapping the curve mapping can read: exact or within the resolution.
bool Usable(const KROSurTo2DMapping* m) { return m && (m->GetState() == 0 || m->GetState() == 1); }

// The orientation of the face in the shell times its surface's in the face.
int FaceSense(KRODomain* shell, KROFace* face, KROSurface** surface) {
  // Two reversals cancel: a surface sense of -1 in a face used with -1 gives 1. A missing shell,
  // or a face the shell does not own, leaves the face's use at 1, so only the surface's sense
  // counts.
  int16_t os = 1, of = 1;
  KROSurface* s = face->GetSurface(&os);
  if (surface) *surface = s;
  if (!shell || !shell->Owns(face, &of) || (of != 1 && of != -1)) of = 1;
  return (os == -1 ? -1 : 1) * of;
}

}  // namespace

// ---------------------------------------------------------------- init

KRODevelopInit::KRODevelopInit(KROPLXJournalList* journal, KROBody* resultBody, KROBody* wireBody, KRODomain* wire,
                               KROBody* sourceBody, KROShell* sourceShell, KROBody* targetBody,
                               KROShell* targetShell, KROFace* initialFace, KROSurTo2DGlobalMapping* sourceMapping,
                               KROSurTo2DGlobalMapping* targetMapping)
    : KROWireInit(journal, resultBody, wireBody, wire, sourceBody, sourceShell, targetBody, targetShell),
      _initialFace(initialFace),
      _in(sourceMapping),
      _out(targetMapping) {}

KRODevelopInit::~KRODevelopInit() {
  _in = nullptr;
  _out = nullptr;
  _initialFace = nullptr;
}

KROTopRib* KRODevelopInit::CreateNewRib(KROTopRibMacroTool* macroTool) { return new KRODevelopRib(macroTool); }

// Without an initial face the first face of the support shell stands in, and the result is null
// when the shell is missing or empty. The geometry orientation is always 1 because FaceSense
// already folds the surface's sense into the face orientation.
KROFace* KRODevelopInit::FindFaceSupport(int16_t* geometryOrientation, int16_t* faceOrientation) {
  KROShell* shell = GetSupportShell();
  KROFace* face = _initialFace;
  if (!face && shell && shell->GetNbCellUses() > 0) face = static_cast<KROFace*>(shell->GetCell(1));
  if (geometryOrientation) *geometryOrientation = 1;
  if (faceOrientation) *faceOrientation = static_cast<int16_t>(face ? FaceSense(shell, face, nullptr) : 1);
  return face;
}

// Builds the macro tool and the pending rib, then looks for a seed: the first pair of wire edge
// and target face on which one of the two initialisations succeeds. If no pair works, it ends with
// _firstFace still false.
void KRODevelopInit::Init() {
  KROListPtrKROBody bodies;
  // The order of these lists is a contract: the wire comes first and the target shell second. The
  // guide position 1 given to the macro tool, and the GetSupp(1) in ComputeSolOnNuplet, both rely
  // on it.
  bodies.Append(GetWireBody());
  bodies.Append(GetSupportBody());
  KROListPtrKRODomain domains;
  domains.Append(GetWire());
  domains.Append(GetSupportShell());
  KRORawCollint orientations;
  orientations.Append(1);
  orientations.Append(1);
  KRODevelopMacroTool* macro =
      new KRODevelopMacroTool(GetBody(), 2, bodies, domains, 1, GetFirstSupportShell(), _in, _out, orientations);
  SetMacroTool(macro);
  SetPendingRib(CreateNewRib(macro));
  _firstFace = false;

  std::vector<KROFace*> candidates;
  KROShell* shell = GetSupportShell();
  // A given initial face is the only candidate; otherwise every face of the target shell is tried
  // for each edge. A wire of 3 edges over a shell of 4 faces gives up to 12 pairs, with all the
  // faces tried on edge 1 before edge 2.
  if (_initialFace) {
    candidates.push_back(_initialFace);
  } else {
    for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) candidates.push_back(static_cast<KROFace*>(shell->GetCell(i)));
  }
  KRODomain* wire = GetWire();
  for (int32_t e = 1; e <= wire->GetNbCellUses(); ++e) {
    int16_t oe = 1;
    KROCell* edge = wire->GetCell(e, &oe);
    for (KROFace* face : candidates) {
      SetCurrent(edge, face);
      SetSupportOrientations(oe, FaceSense(shell, face, nullptr));
      // _firstFace records which attempt found the seed: it is set only here and stays false when
      // OtherFacesInit succeeds.
      if (FirstFaceInit()) {
        _firstFace = true;
        return;
      }
      if (OtherFacesInit()) return;
    }
  }
}

// ---------------------------------------------------------- macro tool

KRODevelopMacroTool::KRODevelopMacroTool(KROBody* creationBody, int32_t n, const KROListPtrKROBody& bodies,
                                         const KROListPtrKRODomain& domains, int32_t guidePosition,
                                         KRODomain* guideSupport, KROSurTo2DGlobalMapping* sourceMapping,
                                         KROSurTo2DGlobalMapping* targetMapping, const KRORawCollint& orientations)
    : KROTopRibMacroTool(creationBody, n, bodies, &domains, &orientations),
      _guidePosition(guidePosition),
      _guideSupport(guideSupport),
      _wire(guidePosition >= 1 && guidePosition <= domains.Size() ? domains[guidePosition] : nullptr),
      _in(sourceMapping),
      _out(targetMapping) {
  for (int32_t i = 1; i <= n; ++i) SetSuppPropagType(i, 0);
}

KRODevelopMacroTool::~KRODevelopMacroTool() {
  _tool = nullptr;
  _guideSupport = nullptr;
  _wire = nullptr;
  _in = nullptr;
  _out = nullptr;
}

// Position 0 means that no guide is set and raises an error, so callers can use the result
// directly as a 1-based support index.
int32_t KRODevelopMacroTool::GetPosGuide() const {
  if (_guidePosition == 0) KRO_FILLET_RAISE(0x20003);
  return _guidePosition;
}

// One tool serves the whole macro tool. It is created on the first call, and later calls clear it
// and hand the same one back, so its previous content does not survive a new request.
KROTopRibTool* KRODevelopMacroTool::GetTool(KROTopRibSupport**, int32_t) {
  if (_tool) {
    _tool->Clear();
    return _tool;
  }
  _tool = new KRODevelopTool(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
  AddTool(_tool);
  return _tool;
}

// Accepts either an edge of the wire or its image among the supports and returns the wire's own
// edge in both cases. CreateOpConnect needs that one, since its curve is searched for a pcurve on
// the source shell. Null means that the cell belongs to neither.
KROEdge* KRODevelopMacroTool::GetSourceEdge(KROCell* edge) const {
  if (!edge || !_wire) return nullptr;
  for (int32_t i = 1; i <= _wire->GetNbCellUses(); ++i) {
    KROCell* cell = _wire->GetCell(i);
    if (cell == edge || GetSupportImage(cell) == edge) return dynamic_cast<KROEdge*>(cell);
  }
  return nullptr;
}

// Keeps the connect with the macro tool, because the geometric solutions go on reading its pieces
// after the step has been computed.
void KRODevelopMacroTool::SaveConnect(KROConnect* connect) { _connects.emplace_back(connect); }

// ---------------------------------------------------------------- tool

KRODevelopTool::Owned::Owned() = default;
// Must be declared because the destructor below suppresses the implicit move, and AddConnectTool
// moves each entry into the vector.
KRODevelopTool::Owned::Owned(Owned&&) noexcept = default;
KRODevelopTool::Owned::~Owned() {
  // The tool reads its mappings: it goes first.
  tool.reset();
  in.reset();
  out.reset();
}

KRODevelopTool::KRODevelopTool(KRODevelopMacroTool* macro, KROBody* creationBody, const KROListPtrKROBody& bodies,
                               const KROListPtrKRODomain& domains)
    : KROTopRibTool(macro, creationBody, bodies, domains), _macro(macro) {}

KRODevelopTool::~KRODevelopTool() { _tools.clear(); }

KROTopRibNuplet* KRODevelopTool::CreateNuplet() { return new KRODevelopNuplet; }

// Takes ownership of the operator tool and of both mappings it refers to, so the caller must have
// released them first. The getters return const pointers, hence the casts before the mappings can
// be owned.
void KRODevelopTool::AddConnectTool(KROCurveMappingOpeTool* tool) {
  Owned owned;
  owned.in.reset(const_cast<KROSurTo2DMapping*>(tool->GetMappingIn()));
  owned.out.reset(const_cast<KROSurTo2DMapping*>(tool->GetMappingOut()));
  owned.tool.reset(tool);
  _tools.push_back(std::move(owned));
}

// -------------------------------------------------- geometric solution

namespace {
// Bisection steps from the guide back to a piece's parameter: each halves
// the interval, so 64 reach the double's precision on any range.
constexpr int kDevelopBisectionSteps = 64;
}  // namespace

KRODevelopGeoNuplet::KRODevelopGeoNuplet(KROConnectPiece* piece, KROGeoFactory* factory, KROEdgeCurve* guide,
                                         long orientation, KROEdgeCurve* source, KROPCurve* pcurve, double t0,
                                         double t1)
    : KROParallelGeoNuplet(piece, factory, guide, orientation), _source(source), _pcurve(pcurve), _t0(t0), _t1(t1) {}

KRODevelopGeoNuplet::~KRODevelopGeoNuplet() {
  _source = nullptr;
  _pcurve = nullptr;
}

// Turns a parameter of the piece into one on the guide edge's curve. The piece's point on track 0
// is a position on the source surface; it is inverted onto the pcurve within _t0 to _t1, then
// transferred to the edge curve. Without a source curve the pcurve parameter is returned, and when
// the inversion is not possible the point's U is.
double KRODevelopGeoNuplet::GuideParam(double w) const {
  const KROSurParam uv = GetConnectPiece()->GetPointOnTrack(0, w);
  const KROCrvLimits range(_t0, _t1);
  KROCrvParam onPcurve;
  if (!_pcurve || !_pcurve->GetParamOfSurParam(uv, onPcurve, &range)) return uv.GetU();
  if (!_source) return onPcurve.GetParam();
  KROCrvParam onCurve;
  _source->TransferParam(_pcurve, onPcurve, _source, onCurve, 1);
  return onCurve.GetParam();
}

// Only the guide track can run backwards. Comparing the two ends of the piece is enough because
// the guide parameter is monotone along it; equal ends count as forward.
int16_t KRODevelopGeoNuplet::GetTrackOrientation(int i) {
  if (i != 0) return 1;
  double w0, w1;
  GetConnectPiece()->GetRange(w0, w1);
  return GuideParam(w1) < GuideParam(w0) ? -1 : 1;
}

KROCrvParam* KRODevelopGeoNuplet::GetEndParam(int i, int side) {
  if (i != 0) return KROParallelGeoNuplet::GetEndParam(i, side);
  double w0, w1;
  GetConnectPiece()->GetRange(w0, w1);
  const double t0 = GuideParam(w0), t1 = GuideParam(w1);
  // The ends are sorted by guide parameter, not by piece parameter. If w0 maps to 7 and w1 to 3,
  // side -1 gives 3 and the other side gives 7.
  const double t = side == -1 ? std::min(t0, t1) : std::max(t0, t1);
  // The caller receives a bare pointer, so _ends keeps the parameter alive as long as this
  // solution.
  _ends.emplace_back(new KROCrvParam(t, static_cast<KROCurve*>(GetTrack(0))));
  return _ends.back().get();
}

// Carries a parameter from one track to the other. Track 1 shares the piece's own parameter, so
// going from it to the guide is a direct evaluation, while the way back has to be searched. If
// either track is not a curve, q is left as it was.
void KRODevelopGeoNuplet::GetPointOnTrack(int i, const KROCrvParam& p, int j, KROCrvParam& q) {
  if (i == j) {
    q = p;
    return;
  }
  if (GetTrackDimension(i) != 1 || GetTrackDimension(j) != 1) return;
  double w0, w1;
  GetConnectPiece()->GetRange(w0, w1);
  KROCurve* target = static_cast<KROCurve*>(GetTrack(j));
  if (i == 1) {
    // The parameter is clamped to the piece's range first, so GuideParam is not evaluated beyond
    // its ends.
    q = KROCrvParam(GuideParam(std::min(std::max(p.GetParam(), w0), w1)), target);
    return;
  }
  // From the guide to the developed curve: the guide's parameter is
  // monotone along a piece (the mapping keeps lengths), bisected.
  const double t = p.GetParam();
  double a = w0, b = w1;
  const double ta = GuideParam(a), tb = GuideParam(b);
  const bool rising = tb >= ta;
  // A guide parameter outside the piece snaps to the nearest end, which also guarantees that the
  // bisection below starts with the solution between a and b. With the guide falling from 10 to 4,
  // a request for 12 gives w0 and one for 3 gives w1.
  if ((rising && t <= ta) || (!rising && t >= ta)) {
    q = KROCrvParam(w0, target);
    return;
  }
  if ((rising && t >= tb) || (!rising && t <= tb)) {
    q = KROCrvParam(w1, target);
    return;
  }
  for (int k = 0; k < kDevelopBisectionSteps && b - a > 0.0; ++k) {
    const double m = 0.5 * (a + b);
    // Comparing with rising lets one test serve both directions. For w from 0 to 8 and a guide
    // falling evenly from 10 to 2, looking for 5: at m = 4 the guide is 6, so a moves to 4; at m =
    // 6 it is 4, so b moves to 6, and the interval closes on 5.
    if ((GuideParam(m) < t) == rising)
      a = m;
    else
      b = m;
  }
  q = KROCrvParam(0.5 * (a + b), target);
}

// --------------------------------------------------------------- nuplet

KRODevelopNuplet::KRODevelopNuplet() : KROTopRibNuplet(2, _nupletSlots) {}

KRODevelopNuplet::~KRODevelopNuplet() { _face = nullptr; }

KRODevelopTool* KRODevelopNuplet::GetDevelopTool() const { return static_cast<KRODevelopTool*>(GetTool()); }

// Finds the first face, in shell order, whose surface is the very object that a pcurve of the
// given curve lies on. A plain pcurve is tested itself, while an edge curve is searched through
// all its curves. When nothing matches, both the result and the face are null.
KROPCurve* KRODevelopNuplet::FindFaceInShell(KROCurve* curve, KRODomain* shell, KROFace*& face) {
  face = nullptr;
  KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(curve);
  if (!shell) return nullptr;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    KROFace* f = dynamic_cast<KROFace*>(shell->GetCell(i));
    if (!f) continue;
    KROSurface* s = f->GetSurface();
    if (KROPCurve* p = dynamic_cast<KROPCurve*>(curve)) {
      if (p->GetSurface() == s) {
        face = f;
        return p;
      }
      continue;
    }
    for (int k = 1; ec && k <= ec->GetNbCurves(); ++k) {
      KROPCurve* p = dynamic_cast<KROPCurve*>(ec->GetCurve(k));
      if (p && p->GetSurface() == s) {
        face = f;
        return p;
      }
    }
  }
  return nullptr;
}

// Prepares the mapping connect for one step, from the guide's pcurve on the source shell to the
// target face. A missing source edge or pcurve is an internal error and raises, whereas a surface
// without a usable mapping returns null, which the caller takes as no step.
KROConnect* KRODevelopNuplet::CreateOpConnect() {
  KRODevelopTool* tool = GetDevelopTool();
  KRODevelopMacroTool* macro = tool->GetDevelopMacroTool();
  KROGeoFactory* factory = macro->GetCreationBody()->GetFactory();
  const int32_t g = macro->GetPosGuide(), r = macro->GetPosRolling(1);
  // The rolling support: the target face, its surface and side.
  KROFace* face = static_cast<KROFace*>(GetSupp(r)->GetSuppCell());
  _face = face;
  KROSurface* target = nullptr;
  const int ot = FaceSense(macro->GetSupportDomain(r), face, &target);
  KROSurLimits targetLimits;
  target->GetLimits(targetLimits);
  // The guide: the caller's edge behind the copy, its curve's pcurve on the
  // source shell.
  KROCell* copy = GetSupp(g)->GetSuppCell();
  KROEdge* edge = macro->GetSourceEdge(copy);
  if (!edge) KRO_FILLET_RAISE(KROFilletInternal);
  int16_t oc = 1, oe = 1;
  KROEdgeCurve* curve = edge->GetCurve(&oc);
  KRODomain* wire = macro->GetSupportDomain(g);
  // The sense in which the wire uses the edge is read from the support wire, where the copy is a
  // cell; it stays 1 if the copy is not found there.
  for (int32_t i = 1; i <= wire->GetNbCellUses(); ++i) {
    int16_t o = 1;
    if (wire->GetCell(i, &o) == copy) {
      oe = o;
      break;
    }
  }
  KROFace* source = nullptr;
  KROPCurve* pcurve = FindFaceInShell(curve, tool->GetGuideSupport(), source);
  if (!pcurve) KRO_FILLET_RAISE(KROFilletInternal);
  const int16_t op = curve->GetOrientation(pcurve);
  // Two senses are kept apart. orient combines the wire's use of the edge with the edge's use of
  // its curve, and is stored for the solutions, which are expressed on that curve. og adds the
  // pcurve's own sense for the connect: oe = -1, oc = 1 and op = -1 give orient -1 but og 1.
  const int orient = oe * oc;
  const int og = orient * (op == -1 ? -1 : 1);
  SetOrientation(orient);
  KROSurLimits sourceLimits;
  pcurve->GetSurface()->GetLimits(sourceLimits);
  // Both mappings stay in owning pointers until they have been checked, so the early return below
  // frees them.
  std::unique_ptr<KROSurTo2DMapping> in(macro->GetMappingIn()->CreateMapping(pcurve->GetSurface(), 1.0, sourceLimits));
  std::unique_ptr<KROSurTo2DMapping> out(
      macro->GetMappingOut()->CreateMapping(target, static_cast<double>(ot), targetLimits));
  if (!Usable(in.get()) || !Usable(out.get())) {
    if (KROFilletTracing())
      KROPLXOutput::_std_out << "develop: a surface that cannot be laid flat, no step" << "\n";
    return nullptr;
  }
  KROCurveMappingOpeTool* mapping = new KROCurveMappingOpeTool(in.get(), out.get());
  // From here the ownership passes to the tool through AddConnectTool. Keeping it here as well
  // would delete the mappings twice.
  in.release();
  out.release();
  tool->AddConnectTool(mapping);
  KROConnect* connect = CreateConnect(factory, pcurve, og, target, ot, mapping, 0);
  macro->SaveConnect(connect);
  // The pcurve over the edge's range.
  KROCrvParam a, b, pa, pb;
  edge->GetVerticesParamsOnEdgeCurve(&a, &b);
  curve->TransferParam(curve, a, pcurve, pa, 1);
  curve->TransferParam(curve, b, pcurve, pb, 1);
  _source = curve;
  _pcurve = pcurve;
  // The pcurve may run against the edge, so the bounds are sorted: 9 and 2 become the range 2 to
  // 9. GuideParam later searches the same range.
  _t0 = std::min(pa.GetParam(), pb.GetParam());
  _t1 = std::max(pa.GetParam(), pb.GetParam());
  connect->SetLimits(0, KROCrvLimits(_t0, _t1));
  connect->SetLimits(1, targetLimits);
  return connect;
}

// The track's sense times the step's orientation, reduced to 1 or -1: two reversals give 1.
// Without a solution the track counts as forward.
int KRODevelopNuplet::ComputeConventionalOrientation() {
  KROTopRibGeoNuplet* solution = GetGeoNuplet();
  const int t = solution ? solution->GetTrackOrientation(0) : 1;
  return t * GetOrientation() <= 0 ? -1 : 1;
}

// Runs the connect and turns each piece into a solution. The first goes into this nuplet and each
// further one into a copy. The list is created only for several solutions and then starts with
// this nuplet, so three pieces give a list of three. With no connect or no piece, further stays
// null and no solution is set.
void KRODevelopNuplet::ComputeSolOnNuplet(int, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                                          int32_t& usedExit) {
  further = nullptr;
  usedInit = usedExit = -1;
  KROConnect* connect = CreateOpConnect();
  if (!connect) return;
  connect->Run();
  const int n = connect->GetNumberOfSolutions();
  if (n == 0) return;
  if (n > 1) {
    further = new KROListPtrKROTopRibNuplet;
    further->Append(this);
  }
  KROGeoFactory* factory = GetDevelopTool()->GetDevelopMacroTool()->GetCreationBody()->GetFactory();
  int16_t oc = 1;
  KROEdgeCurve* guide = static_cast<KROEdge*>(GetSupp(1)->GetSuppCell())->GetCurve(&oc);
  for (int i = 0; i < n; ++i) {
    KROConnectPiece* piece = connect->GetPiece(i);
    KROParallelGeoNuplet* solution =
        new KRODevelopGeoNuplet(piece, factory, guide, GetOrientation(), _source, _pcurve, _t0, _t1);
    if (piece->IsClosed() != 0) solution->SetClosed();
    if (i == 0) {
      SetGeoNuplet(solution);
      continue;
    }
    KRODevelopNuplet* copy = new KRODevelopNuplet;
    copy->DuplicateContents(this);
    // The contents are duplicated when this nuplet already holds the first solution, so the copy's
    // geometric solution is unset before it receives its own.
    copy->UnsetGeoNuplet();
    copy->SetGeoNuplet(solution);
    copy->SetFace(_face);
    copy->_source = _source;
    copy->_pcurve = _pcurve;
    copy->_t0 = _t0;
    copy->_t1 = _t1;
    further->Append(copy);
  }
}

bool KRODevelopNuplet::ComputeInitAndExitData(int end) {
  KROLocateWireStepContacts(this, end);
  return true;
}

// Only a support of dimension 1, the guide edge, is handled here; a face or a missing cell goes to
// the base class.
KROCell* KRODevelopNuplet::SupportBrdrContact(int side, KROTopRibSupport* support, KROVertex* vertex) {
  KROCell* cell = support->GetSuppCell();
  if (!cell || cell->GetDimension() != 1) return KROTopRibNuplet::SupportBrdrContact(side, support, vertex);
  // The guide's end on that side when the end vertex of the step's guide
  // track (the guide edge's own curve) lies on it.
  return KROWireStepEndAt(this, side, static_cast<KROEdge*>(cell), vertex);
}

// --------------------------------------------------------------- ribbon

KRODevelopRib::KRODevelopRib(KROTopRibMacroTool* macroTool) : KROParallelRib(macroTool) {}

KRODevelopRib::~KRODevelopRib() = default;

// The end of the ribbon depends only on whether it has closed, so the direction and the end are
// not used.
unsigned char KRODevelopRib::CheckIfEnded(int direction, int mode, int32_t end) {
  (void)direction;
  (void)end;
  return CheckIfClosed(mode, true);
}

// ------------------------------------------------------ ribbon operator

KRODevelopTopOp::KRODevelopTopOp(KROPLXJournalList* journal, KROBody* resultBody) : KRORibTopOp(journal, resultBody) {}

KRODevelopTopOp::~KRODevelopTopOp() = default;

// Only the wire initialisations have bodies to check here; other kinds are passed over.
void KRODevelopTopOp::CheckBodies() {
  for (int32_t i = 1; i <= GetNbRibInits(); ++i)
    if (KROWireInit* w = dynamic_cast<KROWireInit*>(GetRibInit(i))) w->CheckBodies();
}

// Hands out the ribs one at a time and runs each initialisation only when its turn comes, once. If
// the first yields two ribs, the first two calls return them; the third finds it exhausted, sets
// _lastExhausted to 1 and goes on to the second within the same call. Null means that all are
// exhausted.
KROTopRib* KRODevelopTopOp::NextRib() {
  // Growing the vector keeps the flags already set, so an initialisation that has run is not run
  // again. The flags count from 0 and the initialisations from 1.
  _done.resize(static_cast<size_t>(GetNbRibInits()), false);
  for (int32_t i = _lastExhausted + 1; i <= GetNbRibInits(); ++i) {
    KRORibInit* init = GetRibInit(i);
    if (!_done[static_cast<size_t>(i - 1)]) {
      init->Run();
      init->SetDone();
      _done[static_cast<size_t>(i - 1)] = true;
    }
    if (KROTopRib* rib = init->GetNextRib()) {
      Append(rib);
      return rib;
    }
    _lastExhausted = i;
  }
  return nullptr;
}

// Checks the bodies before the first initialisation runs, then computes each rib as soon as
// NextRib delivers it. The support domains of its macro tool are registered for deletion before it
// runs.
void KRODevelopTopOp::ComputeRibbon() {
  AddDomainsToKeep();
  CheckBodies();
  KROTopRib* previous = nullptr;
  int32_t count = 0;
  while (KROTopRib* rib = NextRib()) {
    // Getting the same rib twice in a row means that there is no progress, and without this stop
    // the loop could go on forever.
    if (rib == previous) break;
    previous = rib;
    ++count;
    KRODevelopRib* develop = dynamic_cast<KRODevelopRib*>(rib);
    if (!develop) KRO_FILLET_RAISE(KROFilletInternal);
    if (KROTopRibMacroTool* macro = rib->GetMacroTool())
      for (int32_t k = 1; k <= macro->GetNbSupports(); ++k)
        if (KRODomain* d = macro->GetSupportDomain(k)) AddShellToDelete(d);
    develop->Run();
  }
  if (count == 0) RaiseNoRibbon(__FILE__, __LINE__);
}

// Exports the wires of the computed ribs, so it has to come after ComputeRibbon. The list is
// emptied first so that a repeated call does not gather the same wires twice, and ribs of another
// type are skipped.
void KRODevelopTopOp::CreateRibbon() {
  _exported.RemoveAll();
  for (int32_t i = 1; i <= GetNbRib(); ++i) {
    KRODevelopRib* rib = dynamic_cast<KRODevelopRib*>(GetRib(i));
    if (!rib) continue;
    std::vector<KRODomain*> wires;
    rib->ExportWires(GetJournal(), wires);
    for (KRODomain* w : wires) _exported.Append(w);
  }
  if (_exported.Size() == 0) RaiseNoRibbon(__FILE__, __LINE__);
  // Each exported wire is registered as a domain to keep, and this happens only once the list is
  // known not to be empty.
  for (int32_t i = 1; i <= _exported.Size(); ++i) AddDomainsToKeep(_exported[i]);
}
