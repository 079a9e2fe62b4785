// One solved step of a blend ribbon.
#include "KROBlendNuplet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "KROBlendGeoNuplet.h"
#include "KROBlendTool.h"
#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROBoundaryIterator.h"
#include "KROTopSharpness.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEnvironment.h"
#include "KROFace.h"
#include "KROFilletErrors.h"
#include "KROFilletTraces.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROGeoFactory.h"
#include "KROIntersectionCrvCrv.h"
#include "KROIntersectionCrvSur.h"
#include "KROPlane.h"
#include "KROExtandLimits.h"
#include "KROSurfaceValidBox.h"
#include "KROIdentical.h"
#include "KROReportOnPCurve.h"
#include "KROTopologicalUtilities.h"
#include "KRODomain.h"
#include "KROXParam.h"
#include "KROPoint.h"
#include "KROPointOnSurface.h"
#include "KROMathVector.h"
#include "KRORibInit.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"

namespace {

// "AllowBlendTransition", read once when the library is loaded: set (any
// value) lets a transition step reuse the connect saved in its tool.
const bool kAllowBlendTransition = KROGetEnv("AllowBlendTransition") != nullptr;

constexpr double kFaceLimitsRatio = 0.2;  // face supports' limits extended by a fifth
constexpr int kStartPointsMode = 5;
constexpr int kMaxStartValues = 6;

}  // namespace

KROBlendNuplet::KROBlendNuplet(int32_t n, KROTopRibNupletSlot* slots) : KROTopRibNuplet(n, slots) {}

KROBlendNuplet::~KROBlendNuplet() = default;

KROBlendTool* KROBlendNuplet::GetBlendTool() const {
  KROBlendTool* tool = dynamic_cast<KROBlendTool*>(GetTool());
  if (!tool) KRO_FILLET_RAISE(KROFilletInternal);
  return tool;
}

int KROBlendNuplet::GetPosRolling(int i) const {
  if (i >= 1 && i <= _rollingPositions.Size() && _rollingPositions[i] != 0) return _rollingPositions[i];
  return GetBlendTool()->GetPosRolling(i);
}

void KROBlendNuplet::SetPosRolling(int i, int position) {
  if (i < 1) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  if (_rollingPositions.Size() < i) _rollingPositions.Size(i);
  _rollingPositions[i] = position;
}

int KROBlendNuplet::CheckRollingCount() const {
  const int n = GetBlendTool()->GetNbRollingSupp();
  if (n > 2) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  return n;
}

bool KROBlendNuplet::IsASkinSupport(int position, KROFace* face) {
  const KROListPtrKRODomain& domains = GetBlendTool()->GetSupportDomains();
  KRODomain* domain = position >= 1 && position <= domains.Size() ? domains[position] : nullptr;
  const int location = domain ? domain->GetLocation() : 0;
  if (location != -1 && location != 1 && location != 3) KRO_FILLET_RAISE(KROFilletBadLocation);
  if (location != 3 || !face) return false;
  std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  while (KROCell* c = it->Next()) {
    KROEdge* edge = dynamic_cast<KROEdge*>(c);
    if (!edge) continue;
    KROListPtrKROCell faces;
    KROTopTools::GetBnddFacesOnShell(edge, domain, faces);
    if (faces.Size() < 2) return true;
  }
  return false;
}

// ------------------------------------------------------------------ solving

void KROBlendNuplet::ComputeParamOnCommonCurve(int, KROEdge* edge, KROCrvParam& param) {
  KROCrvParam start, end;
  edge->GetVerticesParamsOnEdgeCurve(&start, &end);
  param = KROCrvParam(start, end, 0.5);
}

namespace {

// A face support's face, surface, orientation and limits extended by a
// fifth: its extended limits when set, else the face's own parameter box
// (a face on a closed or unbounded surface is solved near itself, not
// round the whole surface), widened within the surface's valid box.
void FaceGeometry(KROTopRibSupport* support, KROFace*& face, KROSurface*& surface, int& orientation,
                  KROSurLimits& limits) {
  support->GetGeometry(face, surface, orientation, kFaceLimitsRatio, limits);
  if (support->GetExtendedSurLimits()) return;
  KROSurLimits box, valid;
  face->Get2DBoundingBox(box);
  if (box.IsEmpty()) return;
  GetSurfaceValidMaxBox(surface, box.GetParamAtRatio(0.5, 0.5), valid);
  KROExtandSurLimits(box, valid, kFaceLimitsRatio, limits, surface, 0, 0);
}

}  // namespace

int KROBlendNuplet::CreationIndexOf(int s) const {
  KROBlendTool* tool = GetBlendTool();
  if (tool->GetNbRollingSupp() == 2) {
    const int a = GetPosRolling(1), b = GetPosRolling(2);
    if (s == a || s == b) {
      const int other = s == a ? b : a;
      const int ds = GetSupp(s)->GetDimension(), dother = GetSupp(other)->GetDimension();
      if (ds == 1 && dother == 2) return 0;
      if (ds == 2 && dother == 1) return 1;
    }
  }
  return s - 1;
}

KROConnect* KROBlendNuplet::CreateEdgeFaceConnect(KROTopRibSupport* edgeSupport, KROTopRibSupport* faceSupport) {
  KROBlendTool* tool = GetBlendTool();
  const KROConnectTool* connectTool = tool->GetConnectTool();
  KROEdge* edge = nullptr;
  KROEdgeCurve* curve = nullptr;
  int edgeOrientation = 0;
  KROCrvLimits edgeLimits;
  edgeSupport->GetGeometry(edge, curve, edgeOrientation, 0.0, edgeLimits);
  if (edgeSupport->GetNumberOfBumpers() != 2) KRO_FILLET_RAISE(KROFilletBadNuplet);
  if (!tool->HasKeepEdge(edge)) SetTransition(1);
  KROPCurve* pcurves[2] = {nullptr, nullptr};
  int orientations[2] = {0, 0}, sides[2] = {0, 0};
  const int covered = edgeSupport->GetCoveredBumper();
  int16_t curveOrientation = 1;
  edge->GetCurve(&curveOrientation);
  for (int k = 0; k < 2; ++k) {
    const int index = covered == 2 ? 2 - k : k + 1;
    int sigma = 0;
    KROFace* bumper = dynamic_cast<KROFace*>(edgeSupport->GetBumper(index, &sigma));
    if (!bumper) KRO_FILLET_RAISE(KROFilletBadDimension);
    const int16_t side = edge->GetSideOnFace(bumper);
    if (side != 1 && side != -1) KRO_FILLET_RAISE(KROFilletInternal);
    int16_t sense = 0;
    pcurves[k] = edge->GetGeometryOnFace(bumper, side, &sense);
    if (!pcurves[k]) KRO_FILLET_RAISE(KROFilletBadNuplet);
    int orientation = curveOrientation * sense * side;
    int16_t surfaceOrientation = 1;
    bumper->GetSurface(&surfaceOrientation);
    if (surfaceOrientation == -1) {
      orientation = -orientation;
      sigma = -sigma;
    }
    orientations[k] = covered == 0 ? 0 : orientation * sigma;
    sides[k] = sigma;
  }
  // Only a ball of constant radius rolls on an edge.
  if (!connectTool || connectTool->GetType() != 1) return nullptr;
  KROFace* face = nullptr;
  KROSurface* surface = nullptr;
  int faceOrientation = 0;
  KROSurLimits faceLimits;
  FaceGeometry(faceSupport, face, surface, faceOrientation, faceLimits);
  std::unique_ptr<KROConnect> connect(CreateConnect(GetFactory(), curve, pcurves[0], orientations[0], sides[0],
                                                    pcurves[1], orientations[1], sides[1], surface, faceOrientation,
                                                    connectTool, 1));
  if (!connect) return nullptr;
  connect->SetSupportOrder({0, 1});
  connect->SetLimits(0, edgeLimits);
  connect->SetLimits(1, faceLimits);
  connect->SetExtension(0, 1);
  connect->SetExtension(1, 1);
  return connect.release();
}

KROConnect* KROBlendNuplet::CreateOpConnect(int, KROBlendGeoNuplet*& geo) {
  geo = nullptr;
  KROGeoFactory* factory = GetFactory();
  KROBlendTool* tool = GetBlendTool();
  const KROConnectTool* connectTool = tool->GetConnectTool();
  const int n = CheckRollingCount();
  if (n != 2) return nullptr;
  KROTopRibSupport* supports[2] = {GetSupp(GetPosRolling(1)), GetSupp(GetPosRolling(2))};
  for (KROTopRibSupport* s : supports) {
    const int d = s->GetDimension();
    if (d != 1 && d != 2) KRO_FILLET_RAISE(KROFilletBadDimension);
  }
  if (supports[0]->GetDimension() == 1 && supports[1]->GetDimension() == 1) return nullptr;
  if (supports[0]->GetDimension() != 2 || supports[1]->GetDimension() != 2)
    return CreateEdgeFaceConnect(supports[0]->GetDimension() == 1 ? supports[0] : supports[1],
                                 supports[0]->GetDimension() == 1 ? supports[1] : supports[0]);
  KROFace* faces[2] = {nullptr, nullptr};
  KROSurface* surfaces[2] = {nullptr, nullptr};
  int orientations[2] = {0, 0};
  KROSurLimits limits[2];
  for (int k = 0; k < 2; ++k) FaceGeometry(supports[k], faces[k], surfaces[k], orientations[k], limits[k]);
  std::unique_ptr<KROConnect> connect(
      CreateConnect(factory, surfaces[0], orientations[0], surfaces[1], orientations[1], connectTool, 1));
  if (!connect) return nullptr;
  connect->SetSupportOrder({0, 1});
  for (int k = 0; k < 2; ++k) {
    connect->SetLimits(k, limits[k]);
    connect->SetExtension(k, 1);
  }
  // The edge the two faces share, when they share one curve, guides the
  // solver along it.
  KROListPtrKROCell* common = tool->GetCommonCells(faces[0], faces[1]);
  KROEdge* first = nullptr;
  bool oneCurve = true;
  int edges = 0;
  for (int i = 1; common && i <= common->Size(); ++i) {
    KROEdge* e = dynamic_cast<KROEdge*>((*common)[i]);
    if (!e) continue;
    ++edges;
    if (!first)
      first = e;
    else if (e->GetCurve() != first->GetCurve())
      oneCurve = false;
  }
  if (first && (edges == 1 || oneCurve)) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    first->GetVertices(&v0, &v1);
    int flags[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      int16_t sense = 0, surfaceOrientation = 1;
      if (!first->GetGeometryOnFace(faces[k], 0, &sense)) KRO_FILLET_RAISE(KROFilletBadNuplet);
      faces[k]->GetSurface(&surfaceOrientation);
      flags[k] = sense * first->GetSideOnFace(faces[k]) * surfaceOrientation;
    }
    // The solver takes flags of +1 or -1 only: an undetermined side leaves
    // the solver without common curve.
    if ((flags[0] == 1 || flags[0] == -1) && (flags[1] == 1 || flags[1] == -1)) {
      KROCurve* curve = first->GetCurve();
      if (v0 && v1) {
        // The solver seeds at the middle of the range: the parameter
        // ComputeParamOnCommonCurve gives.
        KROCrvParam start, stop;
        first->GetVerticesParamsOnEdgeCurve(&start, &stop);
        const KROCrvLimits range(std::min(start, stop), std::max(start, stop));
        connect->SetCommonCurve(curve, &range, flags[0], flags[1]);
      } else {
        connect->SetCommonCurve(curve, nullptr, flags[0], flags[1]);
      }
    }
  }
  return connect.release();
}

KROBlendGeoNuplet* KROBlendNuplet::CreateGeoNuplet(KROConnectPiece* piece) {
  KROBlendTool* tool = GetBlendTool();
  KROBlendGeoNuplet* geo = tool->CreateGeoNuplet(piece, GetFactory());
  const int guides = tool->GetNbGuideSupp();
  for (int b = 1; b <= guides; ++b) {
    const int p = tool->GetPosGuide(b);
    geo->SetPosGuide(p - 1, guides);
    if (KROEdge* edge = dynamic_cast<KROEdge*>(GetSupp(p)->GetSuppCell())) geo->SetTrack(p - 1, edge->GetCurve());
  }
  return geo;
}

bool KROBlendNuplet::SetInitDataOnConnect(KROConnect* connect, int, bool& firstTaken, bool& others, int32_t& count,
                                          int32_t*& exits) {
  firstTaken = false;
  others = false;
  count = 0;
  exits = nullptr;
  KROTopRibTool* tool = GetTool();
  const int32_t N = tool->GetNbExitContact();
  if (N < 0) return false;
  std::vector<int32_t> indices;
  std::vector<std::vector<double>> points, singular;
  const int n = GetDimension();
  for (int32_t k = 0; k <= N; ++k) {
    bool topological = false, mathematical = false, isSingular = false, status = false;
    tool->GetQuality(k, topological, mathematical, isSingular, status);
    const bool counted = topological && (mathematical || firstTaken) && status;
    if (!counted && !isSingular) continue;
    std::vector<double> point;
    for (int r = 0; r < n; ++r) {
      int found = 0;
      for (int s = 1; s <= n && !found; ++s)
        if (connect->GetConnectIndex(CreationIndexOf(s)) == r) found = s;
      if (!found) KRO_FILLET_RAISE(KROFilletInternal);
      KROXParam& x = tool->GetContactXParam(k, found);
      if (x.GetDimension() == 2) {
        point.push_back(x.GetSurParam().GetU());
        point.push_back(x.GetSurParam().GetV());
      } else if (x.GetDimension() == 1) {
        point.push_back(x.GetCrvParam().GetParam());
      }
      if (static_cast<int>(point.size()) > kMaxStartValues) KRO_FILLET_RAISE(KROFilletInternal);
    }
    (isSingular ? singular : points).push_back(point);
    if (counted) {
      if (k == 0)
        firstTaken = true;
      else
        indices.push_back(k);
      ++count;
    }
  }
  if (!singular.empty()) connect->SetSingularPoints(singular);
  others = !indices.empty();
  if (count == 0) return false;
  if (others) {
    exits = new int32_t[indices.size()];
    std::copy(indices.begin(), indices.end(), exits);
  }
  connect->SetStartPoints(points, kStartPointsMode);
  return true;
}

namespace {

// Whether the piece's sections at both ends and in the middle lie within
// the resolution of one another (a piece of no extent).
bool IsStill(const KROConnectPiece& piece, double resolution) {
  double w0 = 0.0, w1 = 0.0;
  piece.GetRange(w0, w1);
  const KROMathPoint a = piece.GetCentre(w0), b = piece.GetCentre(0.5 * (w0 + w1)), c = piece.GetCentre(w1);
  return a.DistanceTo(b) <= resolution && b.DistanceTo(c) <= resolution && a.DistanceTo(c) <= resolution;
}

}  // namespace

void KROBlendNuplet::ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                                        int32_t& usedExit) {
  usedInit = -1;
  usedExit = -1;
  KROBlendTool* tool = GetBlendTool();
  KROConnect* connect = nullptr;
  KROBlendGeoNuplet* given = nullptr;
  if (kAllowBlendTransition && IsTransition()) connect = tool->GetConnect();
  if (!connect) {
    connect = CreateOpConnect(direction, given);
    if (connect) tool->SaveConnect(connect);
  }
  int m = 0;
  if (connect) {
    bool firstTaken = false, others = false;
    int32_t count = 0;
    int32_t* exits = nullptr;
    SetInitDataOnConnect(connect, direction, firstTaken, others, count, exits);
    delete[] exits;
    connect->Run();
    m = connect->GetNumberOfSolutions();
  } else {
    m = given ? 1 : 0;
  }
  // A piece that does not move (its sections at both ends and in the
  // middle one, as where a ring comes back round to the seam it started
  // from) holds no step: no surface spans it. The pieces kept are the
  // ones the nuplets adopt (each made and parametrised once).
  std::vector<int> pieces;
  std::vector<std::unique_ptr<KROConnectPiece>> kept;
  for (int k = 0; k < m; ++k) {
    if (connect) {
      std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(k));
      if (IsStill(*piece, GetFactory()->GetResolution())) continue;
      kept.push_back(std::move(piece));
    }
    pieces.push_back(k);
  }
  m = static_cast<int>(pieces.size());
  if (m == 0) return;
  if (m > 1) further = new KROListPtrKROTopRibNuplet;
  for (int k = 0; k < m; ++k) {
    KROBlendGeoNuplet* geo = given;
    if (connect) {
      const int index = pieces[static_cast<size_t>(k)];
      std::unique_ptr<KROConnectPiece> piece(std::move(kept[static_cast<size_t>(k)]));
      geo = CreateGeoNuplet(piece.get());
      geo->AdoptPiece(std::move(piece));
      geo->SetInfoPointingPoint(connect->GetPointingPoint(index));
    }
    KROTopRibNuplet* target = this;
    if (k > 0) {
      target = tool->CreateNuplet();
      target->DuplicateContents(this);
    }
    target->SetGeoNuplet(geo);
    if (further) further->Append(target);
  }
}

// -------------------------------------------------------------------- exits

bool KROBlendNuplet::ComputeInitAndExitData(int end) {
  CheckIfPointedBlend(end);
  KROBlendTool* tool = GetBlendTool();
  const KROConnectTool* connectTool = tool->GetConnectTool();
  const int32_t N = tool->GetNbExitContact();
  const int n = GetDimension();
  const double resolution = GetFactory()->GetResolution();
  for (int32_t k = 0; k <= N; ++k) {
    std::vector<KROSupContact> contacts(static_cast<size_t>(n));
    const bool found = tool->GetContacts(k, end, this, contacts.data());
    tool->SetTopQuality(k, found);
    if (!found) continue;
    bool reportable = true, handled = true;
    int guide = 0;
    KROVertex* reference = nullptr;
    int sharing = 0;
    std::vector<KROSurface*> surfaces(static_cast<size_t>(n), nullptr);
    for (int s = 1; s <= n && handled; ++s) {
      const KROSupContact& c = contacts[static_cast<size_t>(s - 1)];
      KROTopRibSupport* support = GetSupp(s);
      KROCell* cell = support->GetSuppCell();
      if (!cell || !c.GetEndVertex()) {
        handled = false;
        break;
      }
      const int type = support->GetSupportType();
      KROXParam& x = tool->GetContactXParam(k, s);
      if (KROFace* face = dynamic_cast<KROFace*>(cell)) {
        // The end vertex on the face through the link, track or support
        // cell (else its nearest point on the face's surface); a vertex
        // the face cannot place leaves the exit without parameters.
        KROSurParam uv;
        if (!c.GetSurParam(face, uv)) {
          handled = false;
          break;
        }
        x.GetSurParam() = uv;
        surfaces[static_cast<size_t>(s - 1)] = face->GetSurface();
        if (type & 2) reportable = false;
      } else if (KROEdge* edge = dynamic_cast<KROEdge*>(cell)) {
        KROCrvParam t;
        c.GetCrvParam(edge, t);
        if ((type & 2) && GetGuideStartParam(k, end, edge, t)) {
          guide = s;
        } else if (type & 2) {
          guide = s;
          // A closed edge whose contact sits at its seam: the far end of
          // its range.
          KROCurve* curve = edge->GetCurve();
          KROCrvLimits range;
          if (curve && edge == c.GetBaseCell()) curve->GetLimits(range);
          if (curve && !range.IsEmpty()) {
            KROMathPoint at, low, high;
            curve->Evaluate(t.GetParam(), &at);
            curve->Evaluate(range.GetLow().GetParam(), &low);
            curve->Evaluate(range.GetHigh().GetParam(), &high);
            if (at.DistanceTo(low) <= resolution && at.DistanceTo(high) <= resolution) {
              const double middle = 0.5 * (range.GetLow().GetParam() + range.GetHigh().GetParam());
              t = t.GetParam() > middle ? range.GetLow() : range.GetHigh();
            }
          }
        }
        x.GetCrvParam() = t;
      }
      if (type & 1) {
        if (!reference) reference = c.GetEndVertex();
        if (c.GetEndVertex() == reference && ++sharing > 1) {
          tool->SetSingular(k, true);
          reportable = false;
        }
      }
    }
    if (!handled) continue;
    bool reported = false;
    if (!GetGeoNuplet() && tool->GetNbRollingSupp() >= 2) {
      const int o = GetPosRolling(1), t = GetPosRolling(2);
      KROSurface* so = surfaces[static_cast<size_t>(o - 1)];
      KROSurface* st = surfaces[static_cast<size_t>(t - 1)];
      bool proceed = false;
      if (so && st) {
        proceed = KROIntersectionIsNull(so, st, tool->GetContactXParam(k, o).GetSurParam(),
                                        tool->GetContactXParam(k, t).GetSurParam()) == 0;
      } else {
        reported = true;
      }
      if (proceed && reportable) {
        const KROSupContact& co = contacts[static_cast<size_t>(o - 1)];
        const KROSupContact& ct = contacts[static_cast<size_t>(t - 1)];
        const bool bo = (co.GetContactType() & KROContactOnLink) != 0;
        const bool bt = (ct.GetContactType() & KROContactOnLink) != 0;
        int first = 0, second = 0;
        if (bo && bt) {
          const bool oAtVertex = co.GetLinkCell() && co.GetLinkCell() == co.GetEndVertex();
          first = oAtVertex ? o : t;
          second = oAtVertex ? t : o;
        } else if (bo) {
          first = o;
        } else if (bt) {
          first = t;
        }
        if (first) {
          reported = ReportOnNextByEdge(first, first == o ? t : o, guide, contacts.data(), k, connectTool);
          if (!reported && second)
            reported = ReportOnNextByEdge(second, second == o ? t : o, guide, contacts.data(), k, connectTool);
        }
      }
    }
    tool->SetMathQuality(k, reported);
  }
  return true;
}

namespace {

int UnitOrZero(int value) { return value == 1 || value == -1 ? value : 0; }

}  // namespace

bool KROBlendNuplet::ReportOnNextByEdge(int i, int j, int g, KROSupContact* contacts, int32_t exit,
                                        const KROConnectTool* connectTool) {
  if (g > 0 && GetSupp(g)->GetDimension() != 1) KRO_FILLET_RAISE(KROFilletBadSupportNumber);
  KROTopRibTool* tool = GetTool();
  const KROSupContact& c = contacts[i - 1];
  KROFace* F = dynamic_cast<KROFace*>(GetSupp(i)->GetSuppCell());
  KROFace* G = dynamic_cast<KROFace*>(GetSupp(j)->GetSuppCell());
  KROEdge* link = dynamic_cast<KROEdge*>(c.GetLinkCell());
  KROVertex* V = link ? c.GetEndVertex() : dynamic_cast<KROVertex*>(c.GetLinkCell());
  if (!V) V = c.GetEndVertex();
  if (c.GetBaseCell() && c.GetBaseCell()->GetDimension() == 1) return true;
  KROFace* H = dynamic_cast<KROFace*>(c.GetBaseCell());
  if (!F || !G || !V) return false;
  // The candidate edges, each with its side on the old face (2: unknown).
  std::vector<std::pair<KROEdge*, int>> candidates;
  if (link) {
    candidates.emplace_back(link, c.GetLinkCellSideVsBaseCell());
  } else if (KROEdge* track = dynamic_cast<KROEdge*>(c.GetTrackCell())) {
    KROListPtrKROCell edges;
    KROTopTools::GetBnddEdgesOnFace(V, F, edges);
    if (H) {
      KROListPtrKROCell more;
      KROTopTools::GetBnddEdgesOnFace(V, H, more);
      for (int32_t m = 1; m <= more.Size(); ++m)
        if (!edges.Locate(more[m])) edges.Append(more[m]);
    }
    for (int32_t m = 1; m <= edges.Size(); ++m)
      if (KROEdge* e = dynamic_cast<KROEdge*>(edges[m])) candidates.emplace_back(e, 2);
    for (size_t m = 0; m + 1 < candidates.size(); ++m)
      if (candidates[m].first == track) std::swap(candidates[m], candidates.back());
  }
  if (candidates.empty()) return false;
  int16_t gSurface = 1;
  KROSurface* gs = G->GetSurface(&gSurface);
  const int oj = GetSupp(j)->GetOrientation();
  const int oG = oj == 0 || gSurface == 2 ? 0 : gSurface * oj;
  int16_t fSurface = 1;
  F->GetSurface(&fSurface);
  const int oF = fSurface == 2 ? 0 : fSurface * GetSupp(i)->GetOrientation();
  KROSurLimits gBox;
  G->Get2DBoundingBox(gBox);
  KROGeoFactory* factory = GetFactory();
  bool reported = false;
  for (const auto& [E, side] : candidates) {
    if (reported) break;
    try {
      KROCrvLimits limits;
      GetLimits(E, limits);
      const int16_t sideOnF = E->GetSideOnFace(F);
      KROCrvParam start, stop;
      int16_t sense = 0;
      KROPCurve* pcurve = E->GetGeometryOnFace(F, static_cast<int16_t>(sideOnF == 2 ? 0 : sideOnF), &sense, &start,
                                               &stop);
      if (!pcurve) continue;
      KROCrvParam onE;
      V->GetParamOnEdgeCurve(E, onE);
      KROMathPoint point;
      E->GetCurve()->Evaluate(onE.GetParam(), &point);
      const KROSurParam otherStart = tool->GetContactXParam(exit, j).GetSurParam();
      std::unique_ptr<KROReportOnPCurve> report(
          g > 0 ? CreateReportOnPCurve(factory, pcurve, UnitOrZero(oF), point, gs, UnitOrZero(oG), otherStart,
                                       tool->GetContactXParam(exit, g).GetCrvParam().GetParam(), connectTool, 1)
                : CreateReportOnPCurve(factory, pcurve, UnitOrZero(oF), point, gs, UnitOrZero(oG), otherStart,
                                       connectTool, i <= j ? 1 : -1, 1));
      report->SetLimits(gBox, KROCrvLimits(std::min(start.GetParam(), stop.GetParam()),
                                           std::max(start.GetParam(), stop.GetParam())));
      report->Run();
      if (report->GetNumberOfPoints() < 1) continue;
      if (report->IsDeformationSmall()) {
        reported = true;
        tool->GetContactXParam(exit, j).GetSurParam() = report->GetSurParam();
        // V through E on F (a track vertex off the edge's curve: its
        // nearest point on F's surface).
        KROSurParam uv;
        if (!GetGeometryOn(F, E, V, uv) && !GetGeometryOn(F, F, V, uv)) KRO_FILLET_RAISE(KROFilletBadNuplet);
        tool->GetContactXParam(exit, i).GetSurParam() = uv;
        if (g > 0) tool->GetContactXParam(exit, g).GetCrvParam() = KROCrvParam(report->GetCrvParamOnSpine());
      } else if (kAllowBlendTransition && candidates.size() <= 1 && H) {
        reported = RollOnSharpEdge(i, j, E, side, H, F, V, oF, exit, connectTool);
      }
    } catch (const KROErrorThrow&) {
      // This edge could not carry the contact: the next one may.
    }
  }
  return reported;
}

bool KROBlendNuplet::RollOnSharpEdge(int i, int j, KROEdge* edge, int side, KROFace* oldFace, KROFace* newFace,
                                     KROVertex* vertex, int oF, int32_t exit, const KROConnectTool* connectTool) {
  KRODomain* domain = GetSupportDomain(i);
  if (!domain || domain->GetLowDimension() != 2 || !domain->Owns(newFace) || !domain->Owns(oldFace))
    KRO_FILLET_RAISE(KROFilletInternal);
  if (!RollsOnSharpEdge(edge, side, oldFace, newFace, vertex, oF, connectTool, GetFactory()->GetResolution()))
    return false;
  KROTopRibSupport* support = GetSupp(i);
  const int16_t sideOnNew = edge->GetSideOnFace(newFace);
  const int sigma = sideOnNew != 2 && side != 2 ? -(sideOnNew * side * support->GetOrientation()) : 0;
  int16_t hSurface = 1;
  oldFace->GetSurface(&hSurface);
  const int oH = hSurface == 2 ? 0 : hSurface * sigma;
  KROPCurve* onOld = edge->GetGeometryOnFace(oldFace, static_cast<int16_t>(side == 2 ? 0 : side));
  KROPCurve* onNew = edge->GetGeometryOnFace(newFace, static_cast<int16_t>(sideOnNew == 2 ? 0 : sideOnNew));
  KROFace* G = dynamic_cast<KROFace*>(GetSupp(j)->GetSuppCell());
  int16_t gSurface = 1;
  KROSurface* gs = G->GetSurface(&gSurface);
  const int oG = gSurface * GetSupp(j)->GetOrientation();
  std::unique_ptr<KROConnect> connect(CreateConnect(GetFactory(), edge->GetCurve(), onOld, UnitOrZero(oH), 1, onNew,
                                                    UnitOrZero(oF), 1, gs, UnitOrZero(oG), connectTool, 1));
  connect->SetSupportOrder({0, 1});
  KROCrvLimits limits;
  GetLimits(edge, limits);
  connect->SetLimits(0, limits);
  KROSurLimits gLimits;
  gs->GetLimits(gLimits);
  connect->SetLimits(1, gLimits);
  SetTransition(1);
  GetBlendTool()->SaveConnect(connect.release());
  const KROTopRibSupport onEdge(edge, oldFace, sigma, newFace, support->GetOrientation());
  SetSupport(i, &onEdge);
  KROCrvParam t;
  vertex->GetParamOnEdgeCurve(edge, t);
  GetTool()->GetContactXParam(exit, i).GetCrvParam() = t;
  return true;
}

// ------------------------------------------------------- end gaps and locks

double KROBlendNuplet::GetLocalRadius(int) { return 0.0; }

unsigned char KROBlendNuplet::GetGapMax(int side, double& gap) {
  gap = 0.0;
  bool answered = false;
  double G = 0.0, A = 0.0;
  for (int32_t i = 1; i <= GetDimension(); ++i) {
    double distance = 0.0, angle = 0.0;
    if (!KROTopRibNuplet::GetGapMax(side, i, 3, distance, angle)) continue;
    answered = true;
    G = std::max(G, distance);
    A = std::max(A, angle);
  }
  if (!answered) return 0;
  gap = std::max(GetLocalRadius(side) * A + G, 10.0 * GetFactory()->GetResolution());
  return 1;
}

int32_t KROBlendNuplet::IsTwisted(int* which) {
  if (IsTransition()) return 0;
  KROCrvParam p1, p2;
  int32_t i1 = 0, i2 = 0;
  KROTopRibNuplet::GetEndParam(-1, p1, i1);
  KROTopRibNuplet::GetEndParam(1, p2, i2);
  if (i1 != i2) KRO_FILLET_RAISE(KROFilletInternal);
  if (i1 == 0) return 0;  // no curve track: nothing to fold back
  KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(GetGeoNuplet());
  if (!geo) KRO_FILLET_RAISE(KROFilletInternal);
  int side = 0;
  const int32_t twisted =
      geo->IsTwisted(p1, p2, i1 - 1, GetPosRolling(1), GetPosRolling(GetBlendTool()->GetNbRollingSupp()), side);
  if (which) *which = side;
  return twisted;
}

bool KROBlendNuplet::IsSolLocked(int32_t index) {
  if (KROTopRibNuplet::IsSolLocked(index)) return true;
  KROCell* track = GetTrack(index);
  if (track && track->GetDimension() == 0) return true;
  if (GetSupp(index)->GetSolType() == SolLocked) return true;
  if (!GetGeoNuplet()) return false;
  const int32_t twisted = IsTwisted();
  return (twisted == 1 && index == 2) || (twisted == 2 && index == 1) || twisted > 2;
}

// ---------------------------------------------------- location of supports

int KROBlendNuplet::GetGlobalSolType() {
  const int n = CheckRollingCount();
  KROBlendTool* tool = GetBlendTool();
  const int mask = SolIn | SolOut | SolUndecided;
  const int f1 = n >= 1 ? GetSupp(GetPosRolling(1))->GetSolType() & mask : 0;
  const int f2 = n >= 2 ? GetSupp(GetPosRolling(2))->GetSolType() & mask : 0;
  for (int b = 1; b <= tool->GetNbGuideSupp(); ++b) {
    const int p = tool->GetPosGuide(b);
    if (!IsSolOkOnSupport(p, SolIn, GetSupp(p)->GetSolType())) return SolOut;
  }
  auto has = [](int f, int bit) { return (f & bit) != 0; };
  if (has(f1, SolIn) && has(f2, SolIn)) return SolIn;
  if (has(f1, SolOut) && has(f2, SolOut)) return SolOut;
  if ((has(f1, SolIn) && has(f2, SolOut)) || (has(f1, SolOut) && has(f2, SolIn))) return SolUndecided;
  if ((has(f1, SolUndecided) && has(f2, SolIn)) || (has(f1, SolIn) && has(f2, SolUndecided))) return SolUndecided;
  if ((has(f1, SolUndecided) && has(f2, SolOut)) || (has(f1, SolOut) && has(f2, SolUndecided))) return SolOut;
  if (has(f1, SolUndecided) && has(f2, SolUndecided)) return SolUndecided;
  KRO_FILLET_RAISE(KROFilletBadSupportNumber);
}

int32_t KROBlendNuplet::GetSupportInOrConfused() {
  if (!(GetGlobalSolType() & SolUndecided)) return 0;
  const int n = CheckRollingCount();
  int32_t undecided = 0;
  for (int i = 1; i <= n; ++i) {
    const int p = GetPosRolling(i);
    const int flags = GetSupp(p)->GetSolType();
    if (flags & SolIn) return p;
    if (flags & SolUndecided) {
      if (undecided) return 0;
      undecided = p;
    }
  }
  return undecided;
}

void KROBlendNuplet::UpdateLocation() {
  const int n = CheckRollingCount();
  KROBlendTool* tool = GetBlendTool();
  for (int i = 1; i <= n; ++i) {
    const int pos = GetPosRolling(i);
    KROTopRibSupport* support = GetSupp(pos);
    int flags = support->GetSolType();
    if (!(flags & SolUndecided)) continue;
    const int16_t sense = tool->GetSideToKeep(pos);
    if (sense == 2) continue;
    bool out = false;
    for (int end : {1, -1}) {
      KROSupContact contact;
      GetSupContact(end, 0, pos, contact);
      const KROCell* before = contact.GetBaseCell();
      KROTopRib::FindEdgeAsLink(end, this, pos, sense, contact, nullptr, nullptr);
      flags &= ~SolUndecided;
      if (contact.GetBaseCell() != before) {
        out = true;
        break;
      }
    }
    support->SetSolType(flags | (out ? SolOut : SolIn));
  }
}

bool KROBlendNuplet::PropagLocation(KROBlendNuplet* other) {
  const int n = CheckRollingCount();
  int undecided = 0, resolved = 0;
  for (int i = 1; i <= n; ++i) {
    const int p = GetPosRolling(i);
    KROTopRibSupport* s = GetSupp(p);
    if (!(s->GetSolType() & SolUndecided) || GetTool()->GetSideToKeep(p) == 2) continue;
    ++undecided;
    if (GetTrack(p) != other->GetTrack(p)) continue;
    const int theirs = other->GetSupp(p)->GetSolType();
    if (theirs & SolUndecided) continue;
    int flags = s->GetSolType() & ~SolUndecided;
    if (theirs & SolIn)
      flags |= SolIn;
    else if (theirs & SolOut)
      flags |= SolOut;
    else
      KRO_FILLET_RAISE(KROFilletBadNuplet);
    s->SetSolType(flags);
    ++resolved;
  }
  return undecided == 0 || resolved == n;
}

// ------------------------------------------------------------------ matching

void KROBlendNuplet::SetSpecMatching(double v1, double v2) {
  _specMatching = 1;
  _specValues[0] = v1;
  _specValues[1] = v2;
}

int KROBlendNuplet::IsSpecMatching() {
  if (_specMatching == -1) {
    KRORibInit* init = GetBlendTool()->GetBlendMacroTool()->GetBlendInit();
    _specMatching = init ? (init->IsMatching(this) ? 1 : 0) : 1;
  }
  return _specMatching;
}

void KROBlendNuplet::UnsetSpecMatching() {
  _specMatching = 0;
  _specValues[0] = _specValues[1] = std::numeric_limits<double>::max();
}

bool KROBlendNuplet::FaceMatching(const KROListPtrKROFace& left, const KROListPtrKROFace& right,
                                  const KROListPtrKROFace& third) {
  const int n = CheckRollingCount();
  bool leftMatch = false, rightMatch = false;
  for (int i = 1; i <= n; ++i) {
    KROFace* face = dynamic_cast<KROFace*>(GetSupp(GetPosRolling(i))->GetSuppCell());
    if (!face) continue;
    if (!leftMatch && left.Locate(face)) {
      leftMatch = true;
    } else if (right.Locate(face)) {
      rightMatch = true;
    } else {
      (void)third.Locate(face);
    }
  }
  return leftMatch && rightMatch;
}

bool KROBlendNuplet::FaceMatching(const KROListPtrKROFace& left, const KROListPtrKROFace& right) {
  const KROListPtrKROFace none;
  return FaceMatching(left, right, none);
}

// ------------------------------------------------- rolling on a sharp edge

namespace {

// The point and the unit normal of a face's surface at the vertex through
// the edge's pcurve on the face; false without pcurve or normal.
bool PointAndNormalAt(KROEdge* edge, int side, KROFace* face, bool atStart, KROMathPoint& point,
                      KROMathDirection& normal) {
  KROCrvParam start, end;
  int16_t sense = 0;
  KROPCurve* pcurve = edge->GetGeometryOnFace(face, static_cast<int16_t>(side == 2 ? 0 : side), &sense, &start, &end);
  if (!pcurve) return false;
  KROMathPoint2D uv;
  pcurve->EvaluateUV((atStart ? start : end).GetParam(), &uv);
  KROSurface* surface = face->GetSurface();
  surface->Evaluate(uv.GetX(), uv.GetY(), &point);
  return surface->EvaluateNormal(uv.GetX(), uv.GetY(), normal) != 0;
}

}  // namespace

bool KROBlendNuplet::RollsOnSharpEdge(KROEdge* edge, int side, KROFace* oldFace, KROFace* newFace, KROVertex* vertex,
                                      int newOrientation, const KROConnectTool* tool, double resolution) {
  KROVertex *v0 = nullptr, *v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  if (vertex != v0 && vertex != v1) KRO_FILLET_RAISE(KROFilletBadTopology);
  const bool atStart = vertex == v0;
  KROMathPoint qh, qf;
  KROMathDirection nh, nf;
  if (!PointAndNormalAt(edge, side, oldFace, atStart, qh, nh) ||
      !PointAndNormalAt(edge, edge->GetSideOnFace(newFace), newFace, atStart, qf, nf))
    KRO_FILLET_RAISE(KROFilletBadNuplet);
  const double cosine = std::fabs(nh * nf);
  const double a = cosine < 1.0 ? 2.0 * std::sqrt((1.0 - cosine) * 0.5) : 0.0;
  const KROMathVector gap(qf.GetX() - qh.GetX(), qf.GetY() - qh.GetY(), qf.GetZ() - qh.GetZ());
  const double d = std::sqrt(gap * gap);
  const auto* ball = tool && tool->GetType() == 1 ? static_cast<const KROConstantFilletTool*>(tool) : nullptr;
  const double r = ball ? ball->GetRadius() : 0.0;
  const bool hole = d >= resolution;
  const bool sharp = a >= KROEpsg;
  const bool bigEnough = r * a >= resolution;
  int convexity = 1;
  if (sharp) {
    KROCrvParam start, end;
    edge->GetVerticesParamsOnEdgeCurve(&start, &end);
    KROMathPoint on;
    KROMathVector tangent;
    edge->GetCurve()->Evaluate((atStart ? start : end).GetParam(), &on, &tangent);
    int16_t oldSurfaceOrientation = 1;
    oldFace->GetSurface(&oldSurfaceOrientation);
    if (tangent * tangent > 0.0 && side != 2) {
      const KROMathVector w = nh ^ tangent;
      convexity = (w * nf) * side * oldSurfaceOrientation * newOrientation > 0.0 ? -1 : 1;
    } else {
      convexity = 0;
    }
  }
  const bool rolls = ball && !hole && sharp && convexity == 1 && bigEnough;
  if (KROFilletTracing()) {
    KROPLXOutput& out = KROPLXOutput::_std_out;
    out << "TrouDansEdge = " << d << "\n";
    out << "TrouABoucher = " << r * a + d << "\n";
    out << "Vivicite ? : " << (sharp ? 1 : 0) << "  avec comme angle ~ " << a << "\n";
    out << "Convexite = " << convexity << "\n";
    out << "RollingAssezGrand ? " << (bigEnough ? 1 : 0) << "\n";
    if (rolls) out << "\n" << "On est bon pour le rolling" << "\n";
  }
  return rolls;
}

bool KROBlendNuplet::IncludeContact(int side, int32_t contact, KROSupContact* contacts, double tolerance) {
  const KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(GetGeoNuplet());
  KROTopRibTool* tool = GetTool();
  if (contacts && tool && !(geo && geo->GetInfoPointingPoint()) &&
      (tool->GetQuality(contact) & KROTopRibTool::QualitySingular)) {
    KROVertex* shared = contacts[0].GetEndVertex();
    bool one = shared != nullptr;
    for (int32_t i = 1; one && i < GetDimension(); ++i) one = contacts[i].GetEndVertex() == shared;
    if (one) return false;
  }
  return KROTopRibNuplet::IncludeContact(side, contact, contacts, tolerance);
}

// ---------------------------------------------------------- matching an edge

namespace {

KROMathVector Between(const KROMathPoint& a, const KROMathPoint& b) {
  return KROMathVector(b.GetX() - a.GetX(), b.GetY() - a.GetY(), b.GetZ() - a.GetZ());
}

double Length(const KROMathVector& v) { return std::sqrt(v * v); }

// The normal of the face's surface at a vertex whose point has a
// representation on that surface.
bool NormalAtVertex(KROVertex* vertex, KROFace* face, KROMathVector& normal) {
  KROPoint* point = vertex->GetPoint();
  if (!point || !face) return false;
  KROSurface* surface = face->GetSurface();
  for (int i = 0; i <= point->GetNbRepresentations(); ++i) {
    KROPoint* r = i == 0 ? point : point->GetRepresentation(i);
    const KROPointOnSurface* on = dynamic_cast<const KROPointOnSurface*>(r);
    if (!on || on->GetSurface() != surface) continue;
    KROSurParam uv;
    on->GetParam(uv);
    KROMathDirection n;
    if (!surface->EvaluateNormal(uv.GetU(), uv.GetV(), n)) return false;
    normal = KROMathVector(n.GetX(), n.GetY(), n.GetZ());
    return true;
  }
  return false;
}

}  // namespace

bool KROBlendNuplet::EdgeMatching(KROEdge* edge, double& distance, double&) {
  const int n = CheckRollingCount();
  if (!edge || n != 2) return false;
  KROEdgeCurve* curve = edge->GetCurve();
  if (!curve) return false;
  KROCrvLimits limits;
  KROVertex *e0 = nullptr, *e1 = nullptr;
  edge->GetVertices(&e0, &e1);
  if (e0 && e1) {
    KROCrvParam a, b;
    edge->GetVerticesParamsOnEdgeCurve(&a, &b);
    limits = KROCrvLimits(std::min(a.GetParam(), b.GetParam()), std::max(a.GetParam(), b.GetParam()));
  }
  KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(GetGeoNuplet());
  KROMathPoint contact[2];
  KROMathVector direction[2];
  bool directed[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    const int pos = GetPosRolling(i + 1);
    KROCell* track = GetTrack(pos);
    if (track && track->GetDimension() == 0) {
      KROVertex* v = static_cast<KROVertex*>(track);
      if (!v->GetPoint()) return false;
      contact[i] = v->GetPoint()->GetMathPoint();
      directed[i] = NormalAtVertex(v, dynamic_cast<KROFace*>(GetSupp(pos)->GetSuppCell()), direction[i]);
      continue;
    }
    // A curve track: the nuplet's edge, else the solution's curve.
    KROCurve* on = nullptr;
    KROCrvParam w0, w1;
    if (track) {
      KROCurve* other = nullptr;
      if (!GetEndParam(-1, pos, w0, on) || !GetEndParam(1, pos, w1, other)) return false;
    } else if (geo && geo->GetTrackDimension(pos - 1) == 1) {
      on = dynamic_cast<KROCurve*>(geo->GetTrack(pos - 1));
      const KROCrvParam* a = geo->GetEndParam(pos - 1, -1);
      const KROCrvParam* b = geo->GetEndParam(pos - 1, 1);
      if (!a || !b) return false;
      w0 = *a;
      w1 = *b;
    }
    if (!on) return false;
    const KROCrvParam middle(0.5 * (w0.GetParam() + w1.GetParam()));
    on->Evaluate(middle.GetParam(), &contact[i]);
    directed[i] = EvalOnNuplet(pos, middle, nullptr, &direction[i]);
  }
  const KROMathPoint m(0.5 * (contact[0].GetX() + contact[1].GetX()), 0.5 * (contact[0].GetY() + contact[1].GetY()),
                       0.5 * (contact[0].GetZ() + contact[1].GetZ()));
  for (int i = 0; i < 2; ++i)
    if (!directed[i]) direction[i] = Between(m, contact[i]);
  const KROMathVector normal = direction[0] ^ direction[1];
  const double size = Length(normal);
  if (!(size > KROEpsg * Length(direction[0]) * Length(direction[1]))) return false;  // no plane
  KROGeoFactory* factory = GetFactory();
  KROPlane* plane = factory->CreatePlane(m, normal * (1.0 / size));
  KROMathPoint q;
  bool found = false;
  {
    std::unique_ptr<KROIntersectionCrvSur> cut(CreateIntersection(factory, curve, plane, 1));
    if (!limits.IsEmpty()) cut->SetCurveLimits(limits);
    cut->Run();
    if (cut->GetNumberOfPoints() > 0) {
      cut->BeginningPoint();
      cut->NextPoint();
      q = cut->GetPointPosition();
      found = true;
    }
  }
  factory->Remove(plane);
  if (!found) return false;
  // The contacts projected on the plane, and the line through them.
  const KROMathVector unit = normal * (1.0 / size);
  KROMathPoint projected[2];
  for (int i = 0; i < 2; ++i) {
    const KROMathVector off = Between(m, contact[i]);
    const double h = off * unit;
    projected[i] = KROMathPoint(contact[i].GetX() - h * unit.GetX(), contact[i].GetY() - h * unit.GetY(),
                                contact[i].GetZ() - h * unit.GetZ());
  }
  const KROMathVector along = Between(projected[0], projected[1]);
  const KROMathVector toQ = Between(projected[0], q);
  const double ll = along * along;
  const double t = ll > 0.0 ? (toQ * along) / ll : 0.0;
  double d = ll > 0.0 ? Length(toQ ^ along) / std::sqrt(ll) : Length(toQ);
  if (d < distance) {
    if (t < 0.0) d += Length(toQ);
    else if (t > 1.0) d += Length(Between(projected[1], q));
  }
  if (!(d < distance)) return false;
  distance = d;
  return true;
}

namespace {

KROCrvLimits GrownRange(const KROCurve* curve) {
  KROCrvLimits current, maximal;
  curve->GetLimits(current);
  curve->GetMaxLimits(maximal);
  if (current.IsEmpty() || maximal.IsEmpty()) return current;
  const double low = current.GetLow().GetParam(), high = current.GetHigh().GetParam(), span = high - low;
  return KROCrvLimits(std::max(low - span, maximal.GetLow().GetParam()),
                      std::min(high + span, maximal.GetHigh().GetParam()));
}

}  // namespace

bool KROBlendNuplet::IsTrackInterferingWith(int position, KROEdge* edge) {
  KROCell* track = GetTrack(position);
  if (track && track->GetDimension() == 0) return static_cast<KROVertex*>(track)->GetGeometryOnEdge(edge) != nullptr;
  KROCurve* curve = nullptr;
  if (track) {
    curve = dynamic_cast<KROCurve*>(track->GetGeometry());
  } else if (KROBlendGeoNuplet* geo = dynamic_cast<KROBlendGeoNuplet*>(GetGeoNuplet())) {
    if (geo->GetTrackDimension(position - 1) == 1) curve = dynamic_cast<KROCurve*>(geo->GetTrack(position - 1));
  }
  KROCurve* other = edge->GetCurve();
  if (!curve || !other) return false;
  // Each curve over its range grown by its length at both ends, within
  // its maximal limits: the crossings beyond the track's and the edge's
  // ends count, the far unbounded rest does not.
  const KROCrvLimits first = GrownRange(curve), second = GrownRange(other);
  if (first.IsEmpty() || second.IsEmpty()) return false;
  std::unique_ptr<KROIntersectionCrvCrv> cut(CreateIntersection(GetFactory(), curve, first, other, second, 0));
  return cut->GetNumberOfPoints() > 0;
}

bool KROBlendNuplet::IsIntereferingWith(KROEdge* edge) {
  const int n = CheckRollingCount();
  if (!edge) return false;
  for (int i = 1; i <= n; ++i)
    if (IsTrackInterferingWith(GetPosRolling(i), edge)) return true;
  return false;
}

// ------------------------------------------------------- tangency and the ends

void KROBlendNuplet::AreTangents(KROTopRibSupport** supports, KROBody*, KROListPtrKROCell& cells,
                                 KROListPtrKROVertex& vertices, KRORawCollint& signs) {
  KROFace* f1 = dynamic_cast<KROFace*>(supports[0]->GetSuppCell());
  KROFace* f2 = dynamic_cast<KROFace*>(supports[1]->GetSuppCell());
  if (!f1 || !f2) return;
  const int o = supports[0]->GetOrientation();
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    KROEdge* edge = dynamic_cast<KROEdge*>(cells[i]);
    if (!edge) continue;
    KROTopSharpness global;
    KROEvalGlobalSharpness(edge, f1, f2, global);
    if (o * global.convexity == -1) continue;
    KROVertex* ends[2] = {nullptr, nullptr};
    edge->GetVertices(&ends[0], &ends[1]);
    KROCrvParam params[2];
    edge->GetVerticesParamsOnEdgeCurve(&params[0], &params[1]);
    const int sideSign = edge->GetSideOnFace(f1) == 1 ? -1 : 1;
    int taken = 0;
    for (int k = 0; k < 2; ++k) {
      if (!ends[k]) continue;
      KROTopSharpness local;
      if (!KROEvalSharpness(edge, f1, f2, params[k], local) || local.sharpness != 2) continue;
      vertices.Append(ends[k]);
      signs.Append(o * sideSign * (k == 0 ? 1 : -1));
      ++taken;
    }
    // Tangent at both ends: the ribbon does not point there.
    if (taken == 2) {
      vertices.Size(vertices.Size() - 2);
      signs.Size(signs.Size() - 2);
    }
  }
}

void KROBlendNuplet::GetTransEdge(int end, int s1, int s2, KROEdge*& edge, KROVertex*& va, KROVertex*& vb) {
  edge = nullptr;
  va = GetEndVertex(end, s1);
  vb = GetEndVertex(end, s2);
  KROFace* face = GetFace(s1, s2);
  if (!face) return;
  std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  while (KROCell* c = it->Next()) {
    KROEdge* e = dynamic_cast<KROEdge*>(c);
    if (!e) continue;
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    if ((a == va && b == vb) || (a == vb && b == va)) {
      edge = e;
      return;
    }
  }
}

// -------------------------------------------------------- following a journal

namespace {

// The one image of a cell through the journal: itself when untouched, null
// when it vanished; 0x20002 with several.
KROCell* ImageOf(const KROPLXJournalList* journal, KROCell* cell) {
  const KROListPtrKROGeometry images = journal->FindLasts(cell);
  if (images.Size() > 1) KRO_FILLET_RAISE(KROFilletBadTopology);
  return images.Size() == 1 ? dynamic_cast<KROCell*>(images[1]) : nullptr;
}

void WriteChange(const char* what, const KROCell* before, const KROCell* after) {
  if (!KROFilletTracing()) return;
  KROPLXOutput& out = KROPLXOutput::_std_out;
  out << "KROBlendNuplet::UpdateWithJournal :" << what << before->GetPersistentTag() << " par ";
  if (after)
    out << after->GetPersistentTag();
  else
    out << "NULL";
  out << "\n";
}

}  // namespace

void KROBlendNuplet::UpdateWithJournal(const KROPLXJournalList* journal) {
  if (!journal) return;
  KROBlendTool* tool = GetBlendTool();
  const int n = tool->GetNbRollingSupp();
  for (int i = 1; i <= n; ++i) {
    const int p = GetPosRolling(i);
    KROTopRibSupport* support = GetSupp(p);
    if (KROCell* cell = support->GetSuppCell()) {
      const KROListPtrKROGeometry images = journal->FindLasts(cell);
      if (images.Size() > 1) KRO_FILLET_RAISE(KROFilletBadTopology);
      KROCell* image = images.Size() == 1 ? dynamic_cast<KROCell*>(images[1]) : nullptr;
      if (image && image != cell) {
        support->SetSuppCell(image);
        WriteChange("Modif du support  :", cell, image);
      }
    }
    if (KROCell* track = GetTrack(p)) {
      KROCell* image = ImageOf(journal, track);
      if (image != track) {
        SwapTrack(p, image);
        WriteChange("Modif de la trace  :", track, image);
      }
    }
  }
  KROBlendMacroTool* macro = tool->GetBlendMacroTool();
  for (int s = 1; s <= macro->GetNbSurface(); ++s) {
    int a = 0, b = 0;
    macro->GetSurfBrdr(s, a, b);
    KROFace* face = GetFace(a, b);
    if (!face) continue;
    KROFace* image = dynamic_cast<KROFace*>(ImageOf(journal, face));
    if (image != face) {
      SetFace(image, a, b);
      WriteChange("Modif de la face pointee  :", face, image);
    }
  }
}

void KROBlendNuplet::SetStoppingFaces(int side) { _stoppingFaces |= side == 1 ? 2 : 1; }

bool KROBlendNuplet::HasStoppingFaces(int side) const { return (_stoppingFaces & (side == 1 ? 2 : 1)) != 0; }
