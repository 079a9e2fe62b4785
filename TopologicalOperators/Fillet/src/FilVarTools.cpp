// The variable-radius fillet's macro tool, tool and steps.
#include "FilVarTools.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <algorithm>

#include "KROBlendGeoNuplet.h"
#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KRODistanceOperators.h"
#include "KROMacroPoint.h"
#include "KROPoint.h"
#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROEdgeFilletRibbon.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFilletErrors.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROMathPoint.h"
#include "KRORawColl.h"
#include "KROSupContact.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibSupport.h"
#include "KROVariableFilletLaw.h"
#include "KROVertex.h"

KRO_DEFINE_CLASS_POOL(FilVarMacroTool, 10)
KRO_DEFINE_CLASS_POOL(FilVarTool, 20)
KRO_DEFINE_CLASS_POOL(FilVarNuplet, 50)

namespace {

// The share of the guide edge's range the spine's range grows by at each
// end.
constexpr double kGuideRangeGrowth = 0.2;
// Below this share the range is the guide edge's own.
constexpr double kSmallestGrowth = 1.0 / 64.0;

// The per-support flags of the macro tool: the guide (0) keeps its domain
// out of the copies made into the creation body.
KRORawCollint* SupportFlags() {
  static KRORawCollint flags = [] {
    KRORawCollint f;
    f.Append(1);
    f.Append(0);
    f.Append(1);
    return f;
  }();
  return &flags;
}

}  // namespace

// ------------------------------------------------------------------- the tool

FilVarTool::FilVarTool(KROCurve* spine, KROLaw* radiusLaw, KROLaw* mappingLaw, FilVarMacroTool* macroTool,
                       KROBody* creationBody, const KROListPtrKROBody& supportBodies,
                       const KROListPtrKRODomain& supportDomains)
    : KROBlendTool(macroTool, creationBody, supportBodies, supportDomains), _ball(spine, radiusLaw, mappingLaw) {}

FilVarTool::~FilVarTool() = default;

KROTopRibNuplet* FilVarTool::CreateNuplet() { return new FilVarNuplet; }

KROVariableFilletLaw* FilVarTool::GetCleanCurveLaw() {
  return static_cast<FilVarMacroTool*>(GetBlendMacroTool())->GetCleanCurveLaw();
}

// ------------------------------------------------------------- the macro tool

FilVarMacroTool::FilVarMacroTool(KROEdgeFilletRibbon* request, KROBody* creationBody,
                                 KROListPtrKROBody* supportBodies, KROListPtrKRODomain* supportDomains,
                                 KRORawCollint* supportOrientations, KRORibTopOp* op)
    : KROBlendMacroTool(creationBody, 3, supportBodies, supportDomains, supportOrientations, SupportFlags(), op),
      _request(request) {}

KROTopRibTool* FilVarMacroTool::GetTool(KROTopRibSupport** supports, int32_t count) {
  KROEdge* guide = nullptr;
  if (supports && count >= _guide && supports[_guide - 1])
    guide = dynamic_cast<KROEdge*>(supports[_guide - 1]->GetSuppCell());
  // A guide on a copy of the clean edges' body stands for its clean edge.
  if (_request && guide && !_request->IsLyingOnClean(guide)) {
    const KROListPtrKROEdge clean = _request->GetCleanEdges(GetCreationBody());
    for (int32_t i = 1; i <= clean.Size(); ++i)
      if (clean[i] && GetSupportImage(clean[i]) == guide) guide = clean[i];
  }
  KROCurve* spine = nullptr;
  KROLaw *radius = nullptr, *mapping = nullptr;
  if (!_request || !guide || !_request->GetSubLaw(GetCreationBody()->GetFactory(), guide, spine, radius, mapping))
    KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  auto* tool = new FilVarTool(spine, radius, mapping, this, GetCreationBody(), GetSupportBody(), GetSupportDomain());
  AddTool(tool);
  return tool;
}

int FilVarMacroTool::GetPosGuide(int i) {
  if (i != 1) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  return _guide;
}

void FilVarMacroTool::SetPosRolling(int i, int position) {
  if (i != 1 && i != 2) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  _rolling[i] = position;
}

void FilVarMacroTool::SetPosGuide(int position) {
  if (position != 2) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  _guide = position;
}

KROEdgeRibbon* FilVarMacroTool::GetSA() { return _request ? _request : KROBlendMacroTool::GetSA(); }

KROVariableFilletLaw* FilVarMacroTool::GetCleanCurveLaw() { return _request ? _request->GetLaw() : nullptr; }

// ------------------------------------------------------------------ the steps

FilVarNuplet::FilVarNuplet() : KROBlendNuplet(3, _nupletSlots) {}

void FilVarNuplet::SetRlmRib(KRORlmRib* ribbon, int position, int) {
  if (position < 1 || position > 3) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  _ribbons[position - 1] = ribbon;
}

KRORlmRib* FilVarNuplet::GetRlmRib(int position) {
  if (position < 1 || position > 3) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  return _ribbons[position - 1];
}

bool FilVarNuplet::OpenChain() const {
  KROBlendTool* tool = GetBlendTool();
  KROEdgeRibbon* request = tool ? tool->GetSA() : nullptr;
  return request && !request->IsClosed();
}

KROConnect* FilVarNuplet::CreateOpConnect(int end, KROBlendGeoNuplet*& geo) {
  KROConnect* connect = KROBlendNuplet::CreateOpConnect(end, geo);
  // The solver's unknowns: the first face's parameters, the second's, the
  // spine's; the guide at position 2 is the solver's support 2.
  if (!connect) return nullptr;
  std::unique_ptr<KROConnect> owned(connect);
  connect->SetSupportOrder({0, 2, 1});
  // The spine's range: the guide edge's, grown by a fifth at both ends
  // within the spine's maximal limits (the ball rolls on past the edge's
  // ends, to be cut by the end faces).
  if (KROEdge* guide = dynamic_cast<KROEdge*>(GetSupp(GetBlendTool()->GetPosGuide(1))->GetSuppCell())) {
    KROCrvParam a, b;
    guide->GetVerticesParamsOnEdgeCurve(&a, &b);
    const double lo = std::min(a.GetParam(), b.GetParam()), hi = std::max(a.GetParam(), b.GetParam());
    KROCrvLimits most;
    guide->GetCurve()->GetMaxLimits(most);
    if (!OpenChain()) {
      // A closed chain: the whole turn of its closed spine, whichever of the
      // clean edges guides the step (both halves share the spine and its
      // laws), so that the ring rolls round to where the spine closes.
      connect->SetLimits(2, most);
      return owned.release();
    }
    // Where the radius law falls to zero within that growth (a radius
    // shrinking towards an end), the growth is halved until the solver
    // proves the radius positive over the range, down to none.
    for (double share = kGuideRangeGrowth;; share *= 0.5) {
      const double grow = share > kSmallestGrowth ? share * (hi - lo) : 0.0;
      bool refused = false;
      try {
        connect->SetLimits(
            2, KROCrvLimits(std::max(lo - grow, most.GetLowValue()), std::min(hi + grow, most.GetHighValue())));
      } catch (const KROErrorThrow& e) {
        if (grow == 0.0 || std::strcmp(e.Get()->GetMsgId(), "GeoOpInRadius") != 0) throw;
        e.Get()->Flush();
        refused = true;
      }
      if (!refused) break;
    }
  }
  return owned.release();
}

double FilVarNuplet::GetLocalRadius(int end) {
  // The section at the end: its centre's distance from the first rolling
  // support's contact (the radius the law gives at the end's spine
  // parameter, which the solver's sections hold).
  auto* geo = dynamic_cast<KROBlendGeoNuplet*>(GetGeoNuplet());
  if (!geo || !geo->GetConnectPiece()) return 0.0;
  // The step's own end on the track (the piece may run beyond the step),
  // on the piece's parameter as every track is.
  const int position = GetPosRolling(1);
  KROCrvParam w;
  KROCurve* curve = nullptr;
  KROMathPoint contact;
  if (!KROTopRibNuplet::GetEndParam(end == -1 ? -1 : 1, position, w, curve) ||
      !EvalOnNuplet(end == -1 ? -1 : 1, position, 1, &contact, nullptr))
    return 0.0;
  return contact.DistanceTo(geo->GetConnectPiece()->GetCentre(w.GetParam()));
}

void FilVarNuplet::CheckIfPointedBlend(int direction) {
  KROBlendTool* tool = GetBlendTool();
  auto* request = dynamic_cast<KROEdgeFilletRibbon*>(tool->GetSA());
  const int p1 = GetPosRolling(1), p2 = GetPosRolling(2), guide = tool->GetPosGuide(1);
  KROTopRibSupport* supports[2] = {GetSupp(p1), GetSupp(p2)};
  KROFace* f1 = dynamic_cast<KROFace*>(supports[0]->GetSuppCell());
  KROFace* f2 = dynamic_cast<KROFace*>(supports[1]->GetSuppCell());
  if (!f1 || !f2 || !request) return;
  KROListPtrKROCell* common = tool->GetCommonCells(f1, f2);
  if (!common) return;
  KROListPtrKROVertex vertices;
  KRORawCollint signs;
  AreTangents(supports, tool->GetCreationBody(), *common, vertices, signs);
  // The chain's ends and the clean edges' ends as the supports see them
  // (copies of the support bodies stand for them).
  KROTopRibMacroTool* macro = tool->GetMacroTool();
  KROVertex* const chainEnds[2] = {macro->GetSupportImage(request->GetStartVertex()),
                                   macro->GetSupportImage(request->GetEndVertex())};
  KROVertex* const cleanEnds[2] = {macro->GetSupportImage(request->GetStartVertexForCleanEdges()),
                                   macro->GetSupportImage(request->GetEndVertexForCleanEdges())};
  // An end of an open chain whose radius is null points too.
  KROVariableFilletLaw* law = request->GetLaw();
  const double resolution = GetFactory()->GetResolution();
  if (law && law->IsValid() && !request->IsClosed()) {
    const int o = supports[0]->GetOrientation();
    for (int32_t i = 1; i <= common->Size(); ++i) {
      KROEdge* edge = dynamic_cast<KROEdge*>((*common)[i]);
      if (!edge) continue;
      KROVertex* ends[2] = {nullptr, nullptr};
      edge->GetVertices(&ends[0], &ends[1]);
      const int sideSign = edge->GetSideOnFace(f1) == 1 ? -1 : 1;
      for (int k = 0; k < 2; ++k) {
        const bool start = ends[k] && ends[k] == chainEnds[0];
        const bool finish = ends[k] && ends[k] == chainEnds[1];
        if ((!start && !finish) || vertices.Locate(ends[k])) continue;
        if (std::fabs(law->GetRadiusLaw()->Evaluate(start ? 0.0 : 1.0)) >= resolution) continue;
        vertices.Append(ends[k]);
        signs.Append(o * sideSign * (k == 0 ? 1 : -1));
      }
    }
  }
  const int32_t n = GetDimension();
  for (int32_t k = 1; k <= vertices.Size(); ++k) {
    KROVertex* vertex = vertices[k];
    const bool start = vertex == chainEnds[0], finish = vertex == chainEnds[1];
    // Only a chain's end gives the guide its contact.
    if (!start && !finish) continue;
    std::unique_ptr<KROSupContact[]> contacts(new KROSupContact[static_cast<size_t>(n)]);
    for (int32_t i = 0; i < n; ++i) {
      KROCell* cell = GetSupp(i + 1)->GetSuppCell();
      if (i + 1 == guide) {
        KROVertex* end = cleanEnds[start ? 0 : 1];
        contacts[i] = KROSupContact(end, nullptr, cell, nullptr, 0);
      } else {
        contacts[i] = KROSupContact(vertex, vertex, cell, nullptr, 16);
      }
    }
    const int32_t index = direction * signs[k] == -1 ? tool->SetInitContact(contacts.get(), nullptr)
                                                     : tool->SetExitContact(contacts.get(), direction * signs[k] == 1);
    contacts.release();  // the tool's now
    tool->SetSingular(index, true);
  }
}

bool FilVarNuplet::EdgeMatching(KROEdge* edge, double& distance, double& gap) {
  double own = std::numeric_limits<double>::max();
  const bool matched = KROBlendNuplet::EdgeMatching(edge, own, gap);
  if (!matched) return false;
  distance = std::fmin(distance, own);
  auto* geo = dynamic_cast<KROBlendGeoNuplet*>(GetGeoNuplet());
  const int guide = GetBlendTool()->GetPosGuide(1);
  if (!geo || !edge || !dynamic_cast<KROEdge*>(GetSupp(guide)->GetSuppCell())) return matched;
  // The guide's track is the point under the step's middle section.
  auto* point = dynamic_cast<KROPoint*>(geo->GetTrack(guide - 1));
  if (!point) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  const KROMathPoint middle = point->GetMathPoint();
  KROCrvParam u0, u1;
  edge->GetVerticesParamsOnEdgeCurve(&u0, &u1);
  const KROMathPoint onEdge = edge->GetCurve()->EvalPoint(0.5 * (u0.GetParam() + u1.GetParam()));
  gap = std::fmin(gap, middle.DistanceTo(onEdge));
  return matched;
}

bool FilVarNuplet::IsSolOkOnSupport(int32_t index, int expected, int actual) {
  if (actual & SolOut) return true;
  return KROBlendNuplet::IsSolOkOnSupport(index, expected, actual);
}

int FilVarNuplet::GetSolType(int count, const int* indices) const {
  if (count == 0) {
    KROBlendTool* tool = GetBlendTool();
    const int rolling[2] = {tool->GetPosRolling(1), tool->GetPosRolling(2)};
    return KROBlendNuplet::GetSolType(2, rolling);
  }
  return KROBlendNuplet::GetSolType(count, indices);
}

KROBlendGeoNuplet* FilVarNuplet::CreateGeoNuplet(KROConnectPiece* piece) {
  KROBlendTool* tool = GetBlendTool();
  const int guide = tool->GetPosGuide(1);
  KROEdge* edge = dynamic_cast<KROEdge*>(GetSupp(guide)->GetSuppCell());
  if (!edge) KRO_FILLET_RAISE(KROFilletBadTopology);
  KROGeoFactory* factory = GetFactory();
  std::unique_ptr<KROBlendGeoNuplet> geo(tool->CreateGeoNuplet(piece, factory));
  geo->SetPosGuide(guide - 1, 1);
  double w0 = 0.0, w1 = 0.0;
  piece->GetRange(w0, w1);
  const KROMathPoint centre = piece->GetCentre(0.5 * (w0 + w1));
  // The foot of the middle section's centre on an edge, within its range.
  auto footOn = [&](KROEdge* on, KROMathPoint& at, double& distance) {
    KROCrvParam u0, u1;
    on->GetVerticesParamsOnEdgeCurve(&u0, &u1);
    const KROCrvLimits range(std::min(u0.GetParam(), u1.GetParam()), std::max(u0.GetParam(), u1.GetParam()));
    KRODistanceMinPtCrv foot(factory, centre, on->GetCurve(), &range);
    foot.Run();
    if (foot.GetNumberOfSolutions() < 1) return false;
    at = on->GetCurve()->EvalPoint(foot.GetParam().GetParam());
    distance = at.DistanceTo(centre);
    return true;
  };
  KROMathPoint at;
  double nearest = 0.0;
  if (!footOn(edge, at, nearest)) KRO_FILLET_RAISE(KROFilletBadTopology);
  auto* request = dynamic_cast<KROEdgeFilletRibbon*>(tool->GetSA());
  if (request && request->IsClosed()) {
    // The clean edge under the section (its image where the support bodies
    // were copied): the one nearest the centre, whose foot is no end stop.
    KROTopRibMacroTool* macro = tool->GetMacroTool();
    const KROListPtrKROEdge clean = request->GetCleanEdges(tool->GetCreationBody());
    KROEdge* best = edge;
    for (int32_t i = 1; i <= clean.Size(); ++i) {
      KROEdge* image = clean[i] && !request->IsLyingOnClean(edge) ? macro->GetSupportImage(clean[i]) : clean[i];
      KROMathPoint there;
      double distance = 0.0;
      if (!image || image == edge || !image->GetCurve() || !footOn(image, there, distance)) continue;
      if (distance < nearest) {
        nearest = distance;
        at = there;
        best = image;
      }
    }
    if (best != edge) {
      KROTopRibSupport* current = GetSupp(guide);
      const KROTopRibSupport moved(best, current->GetOrientation(), current->GetSupportType(), current->GetSolType());
      SetSupport(guide, &moved);
    }
  }
  geo->SetTrack(guide - 1, factory->CreateMacroPoint(factory->CreateCartesianPoint(at)));
  return geo.release();
}

bool FilVarNuplet::GetGuideStartParam(int32_t exit, int end, KROEdge* guide, KROCrvParam& param) {
  KROCurve* spine = guide ? guide->GetCurve() : nullptr;
  if (exit != 0 || !spine) return false;
  auto* previous = dynamic_cast<FilVarNuplet*>(GetTool() ? GetTool()->GetPrevNuplet() : nullptr);
  auto* geo = previous ? dynamic_cast<KROBlendGeoNuplet*>(previous->GetGeoNuplet()) : nullptr;
  if (!geo || !geo->GetConnectPiece()) return false;
  // The previous step's sections at its end and at its middle, on the
  // piece's parameter (every track of a piece runs on it), read on its
  // first rolling support; their feet on the spine.
  const int side = end == -1 ? -1 : 1;
  const int32_t rolling = previous->GetPosRolling(1);
  KROCrvParam w, other;
  KROCurve* curve = nullptr;
  if (!previous->KROTopRibNuplet::GetEndParam(side, rolling, w, curve) ||
      !previous->KROTopRibNuplet::GetEndParam(-side, rolling, other, curve))
    return false;
  KROCrvLimits range;
  spine->GetMaxLimits(range);
  KROGeoFactory* factory = GetFactory();
  auto footOf = [&](double at, KROCrvParam& foot) {
    KRODistanceMinPtCrv distance(factory, geo->GetConnectPiece()->GetCentre(at), spine, &range);
    distance.Run();
    if (distance.GetNumberOfSolutions() < 1) return false;
    foot = distance.GetParam();
    return true;
  };
  KROCrvParam middle;
  if (!footOf(w.GetParam(), param) || !footOf(0.5 * (w.GetParam() + other.GetParam()), middle)) return false;
  // At the seam of a closed spine the step goes on from the far end of the
  // range from the one the previous step came up to.
  const double resolution = factory->GetResolution();
  const KROMathPoint at = spine->EvalPoint(param.GetParam());
  if (at.DistanceTo(spine->EvalPoint(range.GetLow().GetParam())) <= resolution &&
      at.DistanceTo(spine->EvalPoint(range.GetHigh().GetParam())) <= resolution) {
    const double centre = 0.5 * (range.GetLow().GetParam() + range.GetHigh().GetParam());
    param = middle.GetParam() > centre ? range.GetLow() : range.GetHigh();
  }
  return true;
}

int FilVarNuplet::IsPointIncludedOnTrack(KROGeoFactory* factory, KROXParam& point, int32_t index, double tolerance,
                                         KROCrvParam& param, KROCurve*& curve) {
  KROTopRibGeoNuplet* geo = GetGeoNuplet();
  if (geo && index == GetBlendTool()->GetPosGuide(1) && geo->GetTrackDimension(static_cast<int>(index) - 1) == 0) {
    curve = nullptr;
    return 1;
  }
  return KROBlendNuplet::IsPointIncludedOnTrack(factory, point, index, tolerance, param, curve);
}

bool FilVarNuplet::HoldsNoEnd(int32_t index) {
  KROTopRibGeoNuplet* geo = GetGeoNuplet();
  KROBlendTool* tool = GetBlendTool();
  return geo && tool && index == tool->GetPosGuide(1) && geo->GetTrackDimension(static_cast<int>(index) - 1) == 0;
}
