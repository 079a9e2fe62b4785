// Sweep ribbons: the macro tool, the tool and the steps on the platform's
// sweep segment solver, the initialisation on the spine wire and the
// operator that builds the swept faces with their characteristic values.
#include "KROSweepRib.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCircle.h"
#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROKernelTolerances.h"
#include "KROLine.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROShell.h"
#include "KROSkinOperator.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROTopRibSupport.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

KRO_DEFINE_CLASS_POOL(KROSweepMacroTool, 10)
KRO_DEFINE_CLASS_POOL(KROSweepTool, 20)
KRO_DEFINE_CLASS_POOL(KROSweepNuplet, 50)
KRO_DEFINE_CLASS_POOL(KROSweepInit, 10)
KRO_DEFINE_CLASS_POOL(KROSweepTopOp, 10)

namespace {

// Does not return. The file and line are parameters so that the error names the place that found
// the bad geometry.
[[noreturn]] void RaiseBadGeometry(const char* file, int line) {
  (new KROTopOpIntError(16, "TopOpIntBadGeometry", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}
// Has to be a macro: __FILE__ and __LINE__ then expand where the check fails.
#define KRO_SWEEP_BAD_GEOMETRY() RaiseBadGeometry(__FILE__, __LINE__)

// The first cell of the domain of that dimension, null when none.
KROCell* FirstCellOf(const KRODomain* domain, int dimension) {
  if (!domain) return nullptr;
  for (int32_t i = 1; i <= domain->GetNbCellUses(); ++i) {
    KROCell* c = domain->GetCell(i);
    if (c && c->GetDimension() == dimension) return c;
  }
  return nullptr;
}

// The parameters of the edge's vertices on its curve, increasing; the
// curve's limits for an edge without both vertices.
KROCrvLimits EdgeLimits(KROEdge* edge) {
  KROCrvLimits limits;
  edge->GetCurve()->GetLimits(limits);
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  KROCrvParam pa, pb;
  // The limits are narrowed only when both vertices have parameters that differ. Vertices at 7 and
  // 2 give the range 2 to 7; a closed edge whose two parameters are equal keeps the limits of the
  // curve.
  if (a && b && a->GetParamOnEdgeCurve(edge, pa) && b->GetParamOnEdgeCurve(edge, pb)) {
    const double t0 = std::min(pa.GetParam(), pb.GetParam()), t1 = std::max(pa.GetParam(), pb.GetParam());
    if (t1 > t0) limits = KROCrvLimits(t0, t1);
  }
  return limits;
}

// The curve a sweep reads: the reference of an edge curve.
const KROCurve* Reference(const KROCurve* c) {
  // An edge curve without a reference is returned itself, so the result is null only for a null
  // argument.
  if (const KROEdgeCurve* ec = dynamic_cast<const KROEdgeCurve*>(c))
    if (ec->GetReferenceCurve()) return ec->GetReferenceCurve();
  return c;
}

// Between two vectors * is the scalar product, with a number it scales; the name keeps the two
// apart in longer formulas.
double Dot(const KROMathVector& a, const KROMathVector& b) { return a * b; }

}  // namespace

// ------------------------------------------------------------- macro tool

KROSweepMacroTool::KROSweepMacroTool(KROBody* creationBody, int n, KROListPtrKROBody* supportBodies,
                                     KROListPtrKRODomain* supportDomains, KRORawCollint* orientations,
                                     KRORawCollint* propagationTypes, KRORibTopOp* op)
    : KROBlendMacroTool(creationBody, n, supportBodies, supportDomains, orientations, propagationTypes, op) {}

KROSweepMacroTool::~KROSweepMacroTool() = default;

// One tool serves the whole macro tool. Later calls clear and return the same object, so whatever
// a caller left in it is lost at the next call.
KROTopRibTool* KROSweepMacroTool::GetTool(KROTopRibSupport**, int32_t) {
  if (_tool) {
    _tool->Clear();
    return _tool;
  }
  _tool = new KROSweepTool(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
  AddTool(_tool);
  return _tool;
}

// A _posGuide of 0 means that there is no guide. The spine is given type 1 like the skin.
int KROSweepMacroTool::GetSupportType(int32_t support) { return _posGuide > 0 && support == _posGuide ? 2 : 1; }

int KROSweepMacroTool::GetNbRollingSupp() { return GetNbSupports() - (_posGuide > 0 ? 1 : 0); }

// Numbers the supports with the guide left out. With the guide at 2 among three supports, 1 stays
// 1 and 2 becomes 3; without a guide the number is unchanged.
int KROSweepMacroTool::GetPosRolling(int i) { return _posGuide > 0 && i >= _posGuide ? i + 1 : i; }

// ------------------------------------------------------------------- tool

KROSweepTool::KROSweepTool(KROSweepMacroTool* macroTool, KROBody* creationBody,
                           const KROListPtrKROBody& supportBodies, const KROListPtrKRODomain& supportDomains)
    : KROBlendTool(macroTool, creationBody, supportBodies, supportDomains),
      _connectTool(new KROSweepSegmentTool) {}

KROSweepTool::~KROSweepTool() = default;

KROTopRibNuplet* KROSweepTool::CreateNuplet() { return new KROSweepNuplet; }

// The tool keeps ownership; the pointer is valid as long as the tool lives.
const KROConnectTool* KROSweepTool::GetConnectTool() { return _connectTool.get(); }

// The cast relies on the constructor, which accepts only a KROSweepMacroTool.
int KROSweepTool::GetPosSpine() const { return static_cast<KROSweepMacroTool*>(GetBlendMacroTool())->GetPosSpine(); }

// Sets up the solver on three supports: 0 the skin surface, 1 the guide, 2 the spine. Without a
// guide the spine takes both places. The caller owns the result, which is null when the face or
// the spine is missing.
KROConnect* KROSweepTool::CreateSweepConnect(KROGeoFactory* factory, const KROConnectTool* tool, KROFace* face,
                                             int orientation, KROEdge* guide, KROEdge* spine) {
  if (!face || !spine) return nullptr;
  KROSurface* surface = face->GetSurface();
  KROSurLimits box;
  face->Get2DBoundingBox(box);
  KROEdge* g = guide ? guide : spine;
  std::unique_ptr<KROConnect> connect(CreateConnect(factory, surface, g->GetCurve(), spine->GetCurve(), tool, 1));
  connect->SetSupportOrder({0, 1, 2});
  // The surface is bounded by the face's parameter box and the curves by their edges, since the
  // underlying geometry can reach further than the cells.
  connect->SetLimits(0, box);
  connect->SetLimits(1, EdgeLimits(g));
  connect->SetLimits(2, EdgeLimits(spine));
  connect->SetOrientation(0, orientation);
  return connect.release();
}

// ------------------------------------------------------------------ steps

KROSweepNuplet::KROSweepNuplet() : KROBlendNuplet(3, _nupletSlots) {}

// Builds the solver for one step from the nuplet's supports, support 1 being the skin. geo comes
// back null, and null is returned when a support is of the wrong dimension.
KROConnect* KROSweepNuplet::CreateOpConnect(int, KROBlendGeoNuplet*& geo) {
  geo = nullptr;
  KROSweepTool* tool = dynamic_cast<KROSweepTool*>(GetTool());
  if (!tool) return nullptr;
  const int s = tool->GetPosSpine();
  int g = tool->GetPosGuide(1);
  // Without a guide position support 2 is read. When that is also the spine, a null guide is
  // passed below, which is how CreateSweepConnect is told to sweep with the spine alone.
  if (g == 0) g = 2;
  if (s < 1 || s > GetDimension()) return nullptr;
  KROTopRibSupport* skin = GetSupp(1);
  KROFace* face = skin->GetDimension() == 2 ? static_cast<KROFace*>(skin->GetSuppCell()) : nullptr;
  KROTopRibSupport* guide = GetSupp(g);
  KROTopRibSupport* spine = GetSupp(s);
  if (!face || guide->GetDimension() != 1 || spine->GetDimension() != 1) return nullptr;
  int16_t surfaceOrientation = 1;
  // The surface's own orientation is combined with the support's, so that two reversals cancel
  // out: -1 times -1 gives 1.
  face->GetSurface(&surfaceOrientation);
  return KROSweepTool::CreateSweepConnect(GetFactory(), tool->GetConnectTool(), face,
                                          skin->GetOrientation() * surfaceOrientation,
                                          g == s ? nullptr : static_cast<KROEdge*>(guide->GetSuppCell()),
                                          static_cast<KROEdge*>(spine->GetSuppCell()));
}

// ---------------------------------------------------------- initialisation

KROSweepInit::KROSweepInit(KROPLXJournalList* journal, KROBody* resultBody, KROBody* skinBody, KROShell* skinShell,
                           KROBody* guideBody, KRODomain* guideWire, KROBody* spineBody, KRODomain* spineWire,
                           int skinOrientation)
    : KRORibInit(journal, resultBody),
      _skinBody(skinBody),
      _skinShell(skinShell),
      _spineBody(spineBody),
      _spineWire(spineWire),
      _guideBody(guideBody),
      _guideWire(guideWire),
      _skinOrientation(skinOrientation) {}

KROSweepInit::~KROSweepInit() {
  // The guide's body and wire are let go, not deleted.
  _guideBody = nullptr;
  _guideWire = nullptr;
}

// Checks the inputs and builds the macro tool. It can be called repeatedly, as the operator does:
// the starting edge, face and guide cell are set again each time, the macro tool is built once.
void KROSweepInit::Init() {
  KROCell* spineEdge = FirstCellOf(GetWire(), 1);
  KROCell* face = FirstCellOf(GetSupportShell(), 2);
  // A sweep needs an edge in the spine wire, a face in the skin shell and an orientation of
  // exactly 1 or -1.
  if (!spineEdge || !face || (_skinOrientation != 1 && _skinOrientation != -1))
    KRO_FILLET_RAISE(KROFilletBadTopology);
  _currentEdge = spineEdge;
  _currentFace = static_cast<KROFace*>(face);
  if (!IsSpineEqualToGuide()) {
    // The guide is held to more than the spine: its very first cell must be an edge, whereas the
    // spine wire is searched for one.
    KROCell* first = _guideWire && _guideWire->GetNbCellUses() > 0 ? _guideWire->GetCell(1) : nullptr;
    if (!first || first->GetDimension() != 1) KRO_FILLET_RAISE(KROFilletBadTopology);
    _guideCells.RemoveAll();
    _guideCells.Append(first);
  }
  if (_macro) return;
  _bodies.RemoveAll();
  _domains.RemoveAll();
  KRORawCollint orientations;
  // The order in which bodies, domains and orientations are appended gives the support numbers.
  // The skin is 1; the spine is 2 when it also serves as guide, otherwise the guide is 2 and the
  // spine 3. SetPosSpine below must follow that order.
  _bodies.Append(GetSupportBody());
  _domains.Append(GetSupportShell());
  orientations.Append(_skinOrientation);
  if (IsSpineEqualToGuide()) {
    _bodies.Append(GetWireBody());
    _domains.Append(GetWire());
    orientations.Append(1);
    _macro.reset(new KROSweepMacroTool(GetBody(), 2, &_bodies, &_domains, &orientations, nullptr, nullptr));
    _macro->SetPosSpine(2);
    return;
  }
  _bodies.Append(_guideBody);
  _domains.Append(_guideWire);
  orientations.Append(1);
  _bodies.Append(GetWireBody());
  _domains.Append(GetWire());
  orientations.Append(1);
  // One entry per support in the same order: the skin and the guide get 1, the spine 0.
  KRORawCollint propagation;
  propagation.Append(1);
  propagation.Append(1);
  propagation.Append(0);
  _macro.reset(new KROSweepMacroTool(GetBody(), 3, &_bodies, &_domains, &orientations, &propagation, nullptr));
  _macro->SetPosSpine(3);
}

// Supports are appended as faces, guide, then the given cells, the same order as in the macro
// tool. The orientations are replaced, but supports keeps what it already held, so a caller
// wanting a fresh list has to empty it.
void KROSweepInit::GetSupports(const KROListPtrKROCell* cells, const KROListPtrKROCell* faces,
                               KROListPtrKROCell& supports, KRORawCollint& orientations) const {
  orientations.RemoveAll();
  // Before Init has built the macro tool the orientations come back empty.
  if (_macro) {
    const KRORawCollint& own = _macro->GetSupportOrientation();
    for (int32_t i = 1; i <= own.Size(); ++i) orientations.Append(own[i]);
  }
  if (faces)
    for (int32_t i = 1; i <= faces->Size(); ++i) supports.Append((*faces)[i]);
  if (!IsSpineEqualToGuide())
    for (int32_t i = 1; i <= _guideCells.Size(); ++i) supports.Append(_guideCells[i]);
  if (cells)
    for (int32_t i = 1; i <= cells->Size(); ++i) supports.Append((*cells)[i]);
}

// ---------------------------------------------------------------- operator

KROSweepTopOp::KROSweepTopOp(KROGeoFactory* factory, KROPLXJournalList* journal, KROBody* resultBody)
    : KRORibTopOp(journal, resultBody), _factory(factory) {}

KROSweepTopOp::~KROSweepTopOp() = default;

// Ranks each face among those of the same kind and orientation: 1 plus the number of values
// smaller by more than the tolerance. Values 2, 5, 5 and 9 get the positions 1, 2, 2 and 4, so
// equal values share a position and the next one is skipped.
std::vector<int> KROSweepTopOp::Positions(const std::vector<KROSweepFaceInfo>& infos, double tolerance) {
  std::vector<int> positions;
  for (size_t i = 0; i < infos.size(); ++i) {
    int p = 1;
    for (size_t j = 0; j < infos.size(); ++j)
      if (j != i && infos[j].kind == infos[i].kind && infos[j].orientation == infos[i].orientation &&
          infos[j].value < infos[i].value - tolerance)
        ++p;
    positions.push_back(p);
  }
  return positions;
}

// Returns the piece parameters strictly between u0 and u1, leaving out the piece's first and last.
// If there are none, kindOut gets the kind of the interval holding the whole range. With
// parameters 0, 3, 10 and kinds 1, -1, the range 2 to 8 gives 3, while 4 to 8 gives nothing and
// kind -1.
std::vector<double> KROSweepTopOp::SplitParameters(const std::vector<double>& pieceParams,
                                                   const std::vector<int>& kinds, double u0, double u1,
                                                   int& kindOut) {
  std::vector<double> split;
  for (size_t i = 1; i + 1 < pieceParams.size(); ++i)
    if (pieceParams[i] > u0 && pieceParams[i] < u1) split.push_back(pieceParams[i]);
  if (!split.empty()) return split;
  // kindOut is left as the caller set it when no single interval holds the range, so it should be
  // given a value beforehand.
  for (size_t i = 0; i + 1 < pieceParams.size() && i < kinds.size(); ++i)
    if (pieceParams[i] <= u0 && u1 <= pieceParams[i + 1]) {
      kindOut = kinds[i];
      break;
    }
  return split;
}

// Numbers start at 1, and the infos follow the order in which the faces were built. The position
// has its final value once CreateRibbon has ranked all the faces.
void KROSweepTopOp::GetCaracteristicInformation(int i, int& kind, int& orientation, int& position) const {
  if (i < 1 || i > GetNbCaracteristicInformation()) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  kind = _infos[i - 1].kind;
  orientation = _infos[i - 1].orientation;
  position = _infos[i - 1].position;
}

double KROSweepTopOp::GetCaracteristicValue(int i) const {
  if (i < 1 || i > GetNbCaracteristicInformation()) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  return _infos[i - 1].value;
}

// Starts from empty results, so an operator can be run again. If the run fails they are emptied
// once more before the error goes on, and no half-filled list can be read afterwards.
void KROSweepTopOp::Run(int freeze) {
  _freeze = freeze;
  _infos.clear();
  _domains.clear();
  // The inputs are checked before the run, so that their faults keep their
  // own errors.
  for (int32_t i = 1; i <= GetNbRibInits(); ++i)
    if (KROSweepInit* init = dynamic_cast<KROSweepInit*>(GetRibInit(i))) init->Init();
  // The base run gets 0 instead of the freeze argument: the body has to stay open for the cleaning
  // that follows, and is completed only after it.
  KRO_TRY { KRORibTopOp::Run(0); }
  KRO_CATCH_ALL {
    _infos.clear();
    _domains.clear();
    KRO_RETHROW;
  }
  KRO_ENDTRY
  KROBody* body = GetBody();
  if (body) {
    KROTopologicalOperator op(_factory, GetJournal(), body);
    // Must come before Completed, because it still removes cells from the body.
    op.CleanNewerUnused(body);
    if (_freeze) body->Completed(1, "SweepSegment");
  }
  if (GetJournal() && KROFilletTracing()) {
    GetJournal()->Dump(KROPLXOutput::_std_out);
  }
}

void KROSweepTopOp::ComputeRibbon() {
  // Init has already run once from Run; the macro tool exists by then and is kept.
  for (int32_t i = 1; i <= GetNbRibInits(); ++i)
    if (KROSweepInit* init = dynamic_cast<KROSweepInit*>(GetRibInit(i))) init->Init();
}

// Sweeps every combination of spine edge, skin face and guide edge of each initialisation, then
// ranks the results. An initialisation without a macro tool is skipped.
void KROSweepTopOp::CreateRibbon() {
  for (int32_t i = 1; i <= GetNbRibInits(); ++i) {
    KROSweepInit* init = dynamic_cast<KROSweepInit*>(GetRibInit(i));
    if (!init || !init->GetSweepMacroTool()) continue;
    std::vector<KROEdge*> spines, guides;
    for (int32_t k = 1; k <= init->GetWire()->GetNbCellUses(); ++k)
      if (KROCell* c = init->GetWire()->GetCell(k); c && c->GetDimension() == 1) spines.push_back(static_cast<KROEdge*>(c));
    if (!init->IsSpineEqualToGuide())
      for (int32_t k = 1; k <= init->GetGuideWire()->GetNbCellUses(); ++k)
        if (KROCell* c = init->GetGuideWire()->GetCell(k); c && c->GetDimension() == 1)
          guides.push_back(static_cast<KROEdge*>(c));
    KROShell* shell = init->GetSupportShell();
    for (KROEdge* spine : spines)
      for (int32_t k = 1; k <= shell->GetNbCellUses(); ++k) {
        // The face's orientation within the shell goes along with it, as SweepFace needs it to
        // orient the skin.
        int16_t inShell = 1;
        KROCell* c = shell->GetCell(k, &inShell);
        if (!c || c->GetDimension() != 2) continue;
        if (init->IsSpineEqualToGuide())
          SweepFace(init, static_cast<KROFace*>(c), inShell, nullptr, spine);
        else
          for (KROEdge* guide : guides) SweepFace(init, static_cast<KROFace*>(c), inShell, guide, spine);
      }
  }
  // Ranking waits until all the faces are known, since it compares each value with those of all
  // the initialisations.
  const std::vector<int> positions = Positions(_infos, kro_tol::LengthResolution(_factory));
  for (size_t i = 0; i < _infos.size(); ++i) _infos[i].position = positions[i];
  // Hands the new shells over as domains to keep.
  for (KRODomain* d : _domains) AddDomainsToKeep(d);
}

// Solves the sweep for one face, guide and spine, and builds a face for each interval of each
// solution. A null guide means that the spine is the guide.
void KROSweepTopOp::SweepFace(KROSweepInit* init, KROFace* face, int16_t faceInShell, KROEdge* guide,
                              KROEdge* spine) {
  // This is the macro tool's single shared tool, cleared by the call.
  KROSweepTool* tool = static_cast<KROSweepTool*>(init->GetSweepMacroTool()->GetTool(nullptr, 0));
  int16_t surfaceOrientation = 1;
  face->GetSurface(&surfaceOrientation);
  // Three signs are multiplied: the requested side, the face in its shell and the surface under
  // the face. Reversing two of them gives the same result as reversing none.
  const int orientation = init->GetSkinOrientation() * faceInShell * surfaceOrientation;
  std::unique_ptr<KROConnect> connect(
      KROSweepTool::CreateSweepConnect(_factory, tool->GetConnectTool(), face, orientation, guide, spine));
  connect->Run();
  for (int s = 0; s < connect->GetNumberOfSolutions(); ++s) {
    std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(s));
    double w0, w1;
    piece->GetRange(w0, w1);
    const int side = piece->QueryInteger(1);
    const int sense = piece->QueryInteger(2);
    // The ribbon's values are set at its first section, whatever comes
    // before on other ribbons.
    const double value = piece->QueryReal(3);
    // By default a piece gives one face over its whole range, with the side as its kind.
    std::vector<double> at{w0, w1};
    std::vector<int> kinds{side};
    // On side 2 the kind changes along the piece, so its own parameters and kinds replace the
    // default ones. There must be at least two intervals and one kind for each: parameters 0, 4,
    // 10 with two kinds give a face over 0 to 4 and another over 4 to 10.
    if (side == 2) {
      at = piece->QueryParameters(4);
      kinds = piece->QueryPerInterval(5);
      if (at.size() < 3 || kinds.size() + 1 != at.size()) KRO_SWEEP_BAD_GEOMETRY();
    }
    for (size_t k = 0; k + 1 < at.size(); ++k)
      BuildFace(init, face, guide, spine, piece.get(), at[k], at[k + 1], kinds[k], sense, value);
  }
}

// Builds one planar face between the track on the skin and the guide, for the range a to b of the
// piece. p is the KROConnectPiece. A face that would have no width is left out without an error;
// geometry that cannot be built this way raises one.
void KROSweepTopOp::BuildFace(KROSweepInit*, KROFace* skinFace, KROEdge* guide, KROEdge* spine,
                              const void* p, double a, double b, int kind, int sense, double value) {
  const KROConnectPiece* piece = static_cast<const KROConnectPiece*>(p);
  const double res = kro_tol::LengthResolution(_factory);
  // A guide on the skin sweeps nothing.
  if (kind == 0 || !(b > a)) return;
  KROSurface* skin = skinFace->GetSurface();
  const KROCurve* guideCurve = (guide ? guide : spine)->GetCurve();
  // Support 0 of the piece is the skin, so its track point is a parameter pair on the surface.
  auto foot = [&](double w) {
    const KROSurParam uv = piece->GetPointOnTrack(0, w);
    return skin->EvalPoint(uv.GetU(), uv.GetV());
  };
  auto guidePoint = [&](double w) {
    KROMathPoint q;
    // Support 1 is a curve, and its parameter is carried in U.
    guideCurve->Evaluate(piece->GetPointOnTrack(1, w).GetU(), &q);
    return q;
  };
  // The track must run straight: the platform builds a line for it then.
  bool straight = false;
  {
    // The track is built just to look at its type and is removed again, so that no stray curve
    // stays in the factory.
    KROGeometry* track = piece->BuildTrack(0);
    if (const KROEdgeCurve* ec = dynamic_cast<const KROEdgeCurve*>(track))
      straight = dynamic_cast<const KROLine*>(Reference(ec)) != nullptr;
    if (track) _factory->Remove(track);
  }
  if (!straight) KRO_SWEEP_BAD_GEOMETRY();
  const KROMathPoint A = foot(a), B = foot(b), Ga = guidePoint(a), Gb = guidePoint(b), Gm = guidePoint(0.5 * (a + b));
  const KROMathVector track = B - A;
  const double length = track.Norm();
  // d is found by dividing by this length, so the two ends of the track must be further apart than
  // the resolution.
  if (!(length > res)) KRO_SWEEP_BAD_GEOMETRY();
  const KROMathVector d = track / length;
  // The guide point farthest from the track's line spans the plane.
  auto offLine = [&](const KROMathPoint& x) {
    // Taking away the part along d leaves the distance from the line: with d along x, the offset
    // (3, 4, 0) gives 4.
    const KROMathVector v = x - A;
    return (v - d * Dot(v, d)).Norm();
  };
  // One end of the guide may lie on the track itself and give no direction; the farthest of the
  // three points gives the most reliable normal.
  const KROMathPoint* far = &Ga;
  for (const KROMathPoint* x : {&Gb, &Gm})
    if (offLine(*x) > offLine(*far)) far = x;
  // All three guide points lie on the track's line, so there is no area to fill.
  if (!(offLine(*far) > res)) return;
  KROMathVector n = d ^ (*far - A);
  n = n / n.Norm();
  const KROCurve* ref = Reference(guideCurve);
  const KROLine* guideLine = dynamic_cast<const KROLine*>(ref);
  const KROCircle* guideCircle = dynamic_cast<const KROCircle*>(ref);
  // The boundary below can be built only for a straight or circular guide.
  if (!guideLine && !guideCircle) KRO_SWEEP_BAD_GEOMETRY();
  // Three points of a line or a circle in the plane put it in the plane.
  for (const KROMathPoint* x : {&Ga, &Gb, &Gm})
    if (std::fabs(Dot(*x - A, n)) > res) KRO_SWEEP_BAD_GEOMETRY();
  // Completes the frame on the side of the guide, so the farthest point gets a positive second
  // coordinate. With A at the origin, d along x and that point at (3, 4, 0), n is along z, e2
  // along y and the plane coordinates are (3, 4).
  const KROMathVector e2 = n ^ d;
  KROPlane* plane = _factory->CreatePlane(A, d, e2);
  auto uvOf = [&](const KROMathPoint& x) {
    const KROMathVector v = x - A;
    return KROSurParam(Dot(v, d), Dot(v, e2));
  };
  // The curves form one closed loop, A to B, B to Gb, Gb to Ga, Ga to A, each starting where the
  // one before ends. The orientation is -1 where a curve is built against the loop.
  std::vector<KROPCurve*> pcurves;
  std::vector<int16_t> orientations;
  std::vector<int> roles;  // 3 the track, 2 the end, 4 the guide, 1 the start
  pcurves.push_back(_factory->CreatePLine(uvOf(A), uvOf(B), plane));
  orientations.push_back(1);
  roles.push_back(3);
  // Where the guide meets the skin the section has no length and is left out; the loop then closes
  // with fewer curves.
  if (B.DistanceTo(Gb) > res) {
    pcurves.push_back(_factory->CreatePLine(uvOf(B), uvOf(Gb), plane));
    orientations.push_back(1);
    roles.push_back(2);
  }
  if (guideLine) {
    pcurves.push_back(_factory->CreatePLine(uvOf(Gb), uvOf(Ga), plane));
    orientations.push_back(1);
  } else {
    KROMathCircle mc;
    double s0, s1;
    guideCircle->GetCircleData(mc, s0, s1);
    const KROSurParam c = uvOf(mc.GetCenter());
    // Angles are measured in the plane's own coordinates, not in those of the circle.
    auto angle = [&](const KROMathPoint& x) {
      const KROSurParam q = uvOf(x);
      return std::atan2(q.GetV() - c.GetV(), q.GetU() - c.GetU());
    };
    // Brings an angle into the range from 0 up to, but not including, a full turn.
    auto wrap = [](double t) {
      while (t < 0.0) t += KRO2PI;
      while (t >= KRO2PI) t -= KRO2PI;
      return t;
    };
    const double ta = angle(Ga), tb = angle(Gb), tm = angle(Gm);
    // Two arcs join Ga and Gb, and the middle point picks the right one. With Ga at 0 and Gb at 90
    // degrees, a middle at 45 lies within the span, so the arc runs from Ga to Gb and is reversed
    // for the loop. A middle at 225 does not, so the arc runs from 90 to 360 degrees, already in
    // the loop's direction.
    const double span = wrap(tb - ta);
    if (wrap(tm - ta) < span) {
      pcurves.push_back(_factory->CreatePCircle(mc.GetRadius(), c, ta, ta + span, plane));
      orientations.push_back(-1);
    } else {
      pcurves.push_back(_factory->CreatePCircle(mc.GetRadius(), c, tb, tb + wrap(ta - tb), plane));
      orientations.push_back(1);
    }
  }
  roles.push_back(4);
  if (Ga.DistanceTo(A) > res) {
    pcurves.push_back(_factory->CreatePLine(uvOf(Ga), uvOf(A), plane));
    orientations.push_back(1);
    roles.push_back(1);
  }
  std::vector<KROCrvLimits> limits(pcurves.size());
  for (size_t k = 0; k < pcurves.size(); ++k) pcurves[k]->GetLimits(limits[k]);
  // The arrays are read by index, so curves, limits and orientations must have the same length and
  // order. The body stays unfrozen because more faces may follow; Run completes it at the end.
  KROSkinOperator op(_factory, static_cast<int>(pcurves.size()), pcurves.data(), limits.data(), orientations.data(),
                     GetBody(), KROBodyFreezeOff, nullptr);
  op.Run();
  KROShell* shell = op.GetShell();
  // The shell must have been made in the result body, as it is handed on as one of its domains.
  if (!shell || !GetBody()->HoldsDomain(shell)) KRO_SWEEP_BAD_GEOMETRY();
  _domains.push_back(shell);
  // Recorded only once the shell exists, so entry i here and entry i of _domains describe the same
  // face. The position is filled in by CreateRibbon.
  KROSweepFaceInfo info;
  info.kind = kind;
  info.orientation = sense;
  info.value = value;
  _infos.push_back(info);
  KROPLXJournalList* journal = GetJournal();
  // The result is complete at this point; the rest only feeds the journal.
  if (!journal) return;
  // The face from its supports; its edges from the skin and the spine (the
  // track), the guide, or nothing (the sections at the start and the end).
  KROListPtrKROCell faces;
  shell->GetAllCells(faces, 2);
  for (int32_t f = 1; f <= faces.Size(); ++f) {
    KROListPtrKROGeometry from;
    from.Append(skinFace);
    if (guide) from.Append(guide);
    from.Append(spine);
    journal->ReportCreation(from, faces[f]);
  }
  KROListPtrKROCell edges, vertices;
  shell->GetAllCells(edges, 1);
  shell->GetAllCells(vertices, 0);
  // Midpoints in the order track, end section, guide, start section. They serve to recognise the
  // shell's edges, so nothing depends on the order in which GetAllCells lists them.
  const KROMathPoint middles[4] = {A + track * 0.5, B + (Gb - B) * 0.5, Gm, Ga + (A - Ga) * 0.5};
  for (int32_t e = 1; e <= edges.Size(); ++e) {
    KROEdge* edge = static_cast<KROEdge*>(edges[e]);
    KROCrvLimits l = EdgeLimits(edge);
    KROMathPoint m;
    edge->GetCurve()->Evaluate(0.5 * (l.GetLowValue() + l.GetHighValue()), &m);
    int best = 0;
    // The nearest midpoint wins rather than an equal one: Gm is taken at the middle of the piece's
    // range and need not be the exact middle of the guide edge.
    for (int r = 1; r < 4; ++r)
      if (m.DistanceTo(middles[r]) < m.DistanceTo(middles[best])) best = r;
    // Turns the index of the midpoint into the journal's number for that edge.
    const int info3[4] = {3, 2, 4, 1};
    KROListPtrKROGeometry from;
    if (best == 0) {
      from.Append(skinFace);
      from.Append(spine);
    } else if (best == 2) {
      from.Append(guide ? guide : spine);
    }
    // The two sections have no parent, so they are reported as created from nothing, like the
    // vertices below.
    if (from.Size() > 0)
      journal->ReportCreation(from, edge, new KROPLXJournalInfo(info3[best]));
    else
      journal->ReportCreation(edge, new KROPLXJournalInfo(info3[best]));
  }
  for (int32_t v = 1; v <= vertices.Size(); ++v) journal->ReportCreation(vertices[v]);
}
