// The tritangent fillet's macro tool, tool and steps.
#include "FilTritgTools.h"

#include <algorithm>
#include <map>
#include <memory>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROExtandLimits.h"
#include "KROFace.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "KROSurLimits.h"
#include "KROSurfaceValidBox.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"

// Builds the steps of a fillet whose ball touches three faces, two rolling supports and a guide
// between them, so no radius is given beforehand. The macro tool holds the support positions and
// its single tool forwards position queries to it. A step gathers its three supports, then
// CreateOpConnect passes their surfaces, limits and any shared curves to the solver's connect
// object. The geometric step takes the guide's track from the resulting piece, where the base
// class serves the two rolling tracks.
KRO_DEFINE_CLASS_POOL(TritgTool, 20)
KRO_DEFINE_CLASS_POOL(TritgNuplet, 50)

namespace {

constexpr double kFaceLimitsRatio = 0.2;  // face supports' limits extended by a fifth
constexpr int kSupports = 3;

// The face support's face, surface, orientation and its parameter box
// extended by a fifth within the surface's valid box (the support's own
// extended limits when it has them).
void FaceGeometry(KROTopRibSupport* support, KROFace*& face, KROSurface*& surface, int& orientation,
                  KROSurLimits& limits) {
  // Also sets the limits, which stand as they are when the support has extended limits of its own
  // or when the face's box turns out empty.
  support->GetGeometry(face, surface, orientation, kFaceLimitsRatio, limits);
  if (support->GetExtendedSurLimits()) return;
  KROSurLimits box, valid;
  face->Get2DBoundingBox(box);
  if (box.IsEmpty()) return;
  // The middle of the face's box tells which valid box of the surface to take; the extension must
  // stay inside it.
  GetSurfaceValidMaxBox(surface, box.GetParamAtRatio(0.5, 0.5), valid);
  KROExtandSurLimits(box, valid, kFaceLimitsRatio, limits, surface, 0, 0);
}

// The curve two faces share and its range between the first edge's
// vertices: one edge, edges on one curve, or edges forming one chain (at
// most two vertices bounding a single one of them). False otherwise.
bool CommonCurve(KROListPtrKROCell* cells, KROCurve*& curve, KROCrvLimits& range) {
  KROEdge* first = nullptr;
  bool oneCurve = true;
  std::map<KROVertex*, int> uses;
  // A null list runs no turn and ends in false through the missing first edge. Cells that are not
  // edges are skipped.
  for (int32_t i = 1; cells && i <= cells->Size(); ++i) {
    KROEdge* e = dynamic_cast<KROEdge*>((*cells)[i]);
    if (!e) continue;
    if (!first)
      first = e;
    else if (e->GetCurve() != first->GetCurve())
      oneCurve = false;
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    // A vertex used once is a free end. A closed edge counts its vertex twice, so it adds none.
    if (a) ++uses[a];
    if (b) ++uses[b];
  }
  if (!first) return false;
  if (!oneCurve) {
    // Three edges in a row have two free ends and pass, and a closed loop has none. Two separate
    // edges have four and are refused, because no single run joins them.
    int free = 0;
    for (const auto& use : uses) free += use.second == 1 ? 1 : 0;
    if (free > 2) return false;
  }
  curve = first->GetCurve();
  if (!curve) return false;
  KROCrvParam start, stop;
  first->GetVerticesParamsOnEdgeCurve(&start, &stop);
  // The edge may run against its curve, so its start parameter can be the larger one; a range
  // needs its low value first.
  range = KROCrvLimits(std::min(start, stop), std::max(start, stop));
  return !range.IsEmpty();
}

}  // namespace

// ------------------------------------------------------- the geometric step

KROGeometry* TritgGeoNuplet::BuildTrack(int i) {
  // Tracks count from 0 here. The ball's contact on the guide face is the piece's middle track;
  // without a piece the base class answers for the guide as well.
  if (i == GetPosGuide(1) && GetConnectPiece()) return GetConnectPiece()->BuildMiddleTrack();
  return KROBlendGeoNuplet::BuildTrack(i);
}

// The guide's track takes the orientation of a rolling track: track 0, or track 1 when the guide
// is itself track 0. Calling the base class directly keeps this from coming back to the guide's
// case.
int16_t TritgGeoNuplet::GetTrackOrientation(int i) {
  if (i == GetPosGuide(1)) return KROBlendGeoNuplet::GetTrackOrientation(i == 0 ? 1 : 0);
  return KROBlendGeoNuplet::GetTrackOrientation(i);
}

// ------------------------------------------------------------------- the tool

TritgTool::TritgTool(TritgMacroTool* macroTool, KROBody* creationBody, const KROListPtrKROBody& supportBodies,
                     const KROListPtrKRODomain& supportDomains)
    : KROBlendTool(macroTool, creationBody, supportBodies, supportDomains),
      _tritg(macroTool),
      _ball(std::make_unique<KROConstantFilletTool>(0.0)) {}

TritgTool::~TritgTool() = default;

KROTopRibNuplet* TritgTool::CreateNuplet() { return new TritgNuplet; }

// Steps must get this geometric type, since the base one does not know the middle track.
KROBlendGeoNuplet* TritgTool::CreateGeoNuplet(KROConnectPiece* const piece, KROGeoFactory* factory) {
  return new TritgGeoNuplet(piece, factory, GetDimension());
}

// This ball was made with radius 0.0, so its radius must not be read as the fillet's; the size
// follows from the three tangencies.
const KROConnectTool* TritgTool::GetConnectTool() { return _ball.get(); }

int TritgTool::GetNbRollingSupp() { return _tritg->GetNbRollingSupp(); }

int TritgTool::GetNbGuideSupp() { return _tritg->GetNbGuideSupp(); }

// Positions are read from the macro tool at each call, so a change made there is seen by the tool
// and its steps at once.
int TritgTool::GetPosRolling(int i) { return _tritg->GetPosRolling(i); }

int TritgTool::GetPosGuide(int i) { return _tritg->GetPosGuide(i); }

// ------------------------------------------------------------- the macro tool

TritgMacroTool::TritgMacroTool(KROBody* creationBody, KROListPtrKROBody* supportBodies,
                               KROListPtrKRODomain* supportDomains, KRORawCollint* supportOrientations,
                               KRORibTopOp* op)
    : KROBlendMacroTool(creationBody, kSupports, supportBodies, supportDomains, supportOrientations, nullptr, op) {}

// One tool serves all calls whatever the supports; each later call clears it first, so results of
// an earlier call must not be expected in it.
KROTopRibTool* TritgMacroTool::GetTool(KROTopRibSupport**, int32_t) {
  if (_tool) {
    _tool->Clear();
    return _tool;
  }
  _tool = new TritgTool(this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
  AddTool(_tool);
  return _tool;
}

// Type 2 marks the guide and type 1 a rolling support, following the guide's current position.
int TritgMacroTool::GetSupportType(int32_t position) { return position == _guide ? 2 : 1; }

// ------------------------------------------------------------------ the steps

TritgNuplet::TritgNuplet() : KROBlendNuplet(kSupports, _nupletSlots) {}

// One face is shared by all pairs and the order of the two numbers does not matter: after
// SetFace(f, 3, 1), GetFace(1, 2) gives f too. Equal or out of range numbers give null.
KROFace* TritgNuplet::GetFace(int a, int b) {
  const int low = std::min(a, b), high = std::max(a, b);
  return low >= 1 && high <= kSupports && low < high ? _face : nullptr;
}

// A pair that GetFace would refuse is ignored without an error, and the last valid call wins for
// every pair.
void TritgNuplet::SetFace(KROFace* face, int a, int b) {
  const int low = std::min(a, b), high = std::max(a, b);
  if (low >= 1 && high <= kSupports && low < high) _face = face;
}

// Support 2 can carry two ribbons: side 1 goes to the ordinary slot, any other side to the dual
// one. For supports 1 and 3 the side is ignored, so a second call replaces the first ribbon.
void TritgNuplet::SetRlmRib(KRORlmRib* ribbon, int support, int side) {
  if (support < 1 || support > kSupports) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  if (support == 2 && side != 1)
    _dual = ribbon;
  else
    _ribbons[support - 1] = ribbon;
}

// For support 2 this is the ribbon of side 1; the other one comes from GetDualRlmRib.
KRORlmRib* TritgNuplet::GetRlmRib(int support) {
  if (support < 1 || support > kSupports) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  return _ribbons[support - 1];
}

KRORlmRib* TritgNuplet::GetDualRlmRib(int support) { return support == 2 ? _dual : nullptr; }

// Leaves both distances untouched, so the caller's values stay and do not rank one edge above
// another.
bool TritgNuplet::EdgeMatching(KROEdge*, double&, double&) {
  if (KROFilletTracing()) KROPLXOutput::_std_out << "TritgNuplet::EdgeMatching : every edge matches\n";
  return true;
}

// Enters no contact in the tool, unlike the constant and variable fillets.
void TritgNuplet::CheckIfPointedBlend(int) {
  if (KROFilletTracing()) KROPLXOutput::_std_out << "TritgNuplet::CheckIfPointedBlend : no pointed end\n";
}

// Combines the supports' flags into one answer. In on all three gives SolIn; In, In, Out stays
// undecided; no In with at least one Out gives SolOut. No In and no Out is undecided too, as is a
// step without supports.
int TritgNuplet::GetGlobalSolType() {
  const int n = GetDimension();
  if (n > kSupports) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  bool all = n > 0, some = false, out = false;
  for (int32_t s = 1; s <= n; ++s) {
    const int flags = GetSupp(s)->GetSolType();
    all = all && (flags & SolIn);
    some = some || (flags & SolIn);
    out = out || (flags & SolOut);
  }
  if (all) return SolIn;
  if (some || !out) return SolUndecided;
  return SolOut;
}

// Returns null when the step does not have three supports, when one of them is not a face, or when
// no connect can be made. The caller owns the result, and geo is always set to null.
KROConnect* TritgNuplet::CreateOpConnect(int, KROBlendGeoNuplet*& geo) {
  geo = nullptr;
  const int n = GetDimension();
  // The arrays below hold exactly three entries, so a larger step raises while a smaller one just
  // gives no connect.
  if (n > kSupports) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  if (n != kSupports) return nullptr;
  KROBlendTool* tool = GetBlendTool();
  // Connect positions: the guide in the middle, rolling support 1 first.
  const int positions[kSupports] = {tool->GetPosRolling(1), tool->GetPosGuide(1), tool->GetPosRolling(2)};
  KROFace* faces[kSupports] = {nullptr, nullptr, nullptr};
  KROSurface* surfaces[kSupports] = {nullptr, nullptr, nullptr};
  int orientations[kSupports] = {0, 0, 0};
  KROSurLimits limits[kSupports];
  for (int k = 0; k < kSupports; ++k) {
    KROTopRibSupport* support = GetSupp(positions[k]);
    if (support->GetDimension() != 2) return nullptr;
    FaceGeometry(support, faces[k], surfaces[k], orientations[k], limits[k]);
  }
  std::unique_ptr<KROConnect> connect(CreateConnect(GetFactory(), surfaces[0], orientations[0], surfaces[1],
                                                    orientations[1], surfaces[2], orientations[2],
                                                    tool->GetConnectTool(), 1));
  if (!connect) return nullptr;
  // The surfaces were passed with the guide already in the middle, so the order is unchanged; the
  // variable fillet needs {0, 2, 1} instead.
  connect->SetSupportOrder({0, 1, 2});
  // From here k counts connect positions, not support positions; positions[k] leads back to the
  // support.
  for (int k = 0; k < kSupports; ++k) connect->SetLimits(k, limits[k]);
  // The side faces' edges with the middle one, when both are shared.
  const KROListPtrKROBody& bodies = tool->GetSupportBodies();
  const KROListPtrKRODomain& domains = tool->GetSupportDomains();
  KROCurve* curves[2] = {nullptr, nullptr};
  KROCrvLimits ranges[2];
  bool found = true;
  // Pair 0 joins the first rolling face to the guide, pair 1 the guide to the second. The loop
  // stops at the first pair without a usable curve, because the curves are passed on together or
  // not at all.
  for (int pair = 0; pair < 2 && found; ++pair) {
    const int a = positions[pair], b = positions[pair + 1];
    KROListPtrKROCell* common = tool->GetCommonCells(faces[pair], faces[pair + 1], bodies[a], domains[a], bodies[b],
                                                     domains[b]);
    found = CommonCurve(common, curves[pair], ranges[pair]);
  }
  if (found) connect->SetCommonCurves(curves[0], ranges[0], curves[1], ranges[1], 1, 1);
  return connect.release();
}
