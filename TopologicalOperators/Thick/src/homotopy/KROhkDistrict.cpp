// Sectors and districts: the faces around an input vertex grouped by how
// their offsets meet there.
#include "KROhkDistrict.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "KROBorderForPocketOffset.h"
#include "KROScopeExit.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORadialIterator.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROOffSurAtt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkIsoCurve.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"

namespace {
// Passed to KROhkFail along with the error number, so a failure can be placed. Most numbers here
// are shared by several checks of one method: 12404, for instance, covers the argument checks of
// the constructor that takes surfaces.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkDistrict";

// Half a degree in radians (0.5 * pi / 180). It is the one threshold in this code for calling two
// normals equal, so that normal counts, edge sharpness and the common normal agree with each
// other.
constexpr double kHalfDegree = 0.0087266463;

// Angle between two directions taken as lines, without regard to their sense. An angle of 3.1 rad
// folds to about 0.04 rad, so two faces whose normals point opposite ways at the vertex still
// count as having one normal. Code that needs the sense has to call GetAngleTo itself, as
// IsUniNormal does.
double FoldedAngle(const KROMathVector& a, const KROMathVector& b) {
  const double angle = a.GetAngleTo(b);
  return angle > KROPI / 2.0 ? KROPI - angle : angle;
}

KROMathVector NormalAt(const KROSurface* surface, const KROSurParam& param) {
  return KROMathVector(surface->EvalNormal(param));
}

const char* EndLabel(int16_t type) {
  switch (type) {
    case KROhkSector::Dead: return " MORTE !";
    case KROhkSector::Sharp: return " VIVE !";
    case KROhkSector::BiOffset: return " BI-OFFSET !";
    case KROhkSector::SkinBorder: return " BORD DE SKIN !";
    case KROhkSector::Extrapolation: return " EXTRAPOL !";
    default: return " INCONNUE !";
  }
}

// Null gives 0 because the traces print tags of things that may be absent: the sectors built from
// surfaces have no face, and their edge records may lack an edge or pcurves.
int32_t TagOf(const KROGeometry* object) { return object ? object->GetPersistentTag() : 0; }

// The units' rows in the debug pilot's table: their trace levels.
const int kSectorRow = 92;
const int kDistrictRow = 93;
int16_t TraceLevel(int row) { return KROhkDbgPilot::Get()->GetDbg(row); }
}  // namespace

// ---------------------------------------------------------------- sectors

KROhkSector::KROhkSector(KROhkContext* context, KRODomain* domain, KRORadialIterator* radial, int32_t domainIndex,
                         int32_t radialSector, int32_t firstFace)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::Sector)), _domain(domain), _domainIndex(domainIndex),
      _radialSector(radialSector), _firstFace(firstFace) {
  // Builds the longest run of faces that share one offset, starting at the 1-based position
  // firstFace of the radial sector. The run stops before the first face whose offset differs. The
  // caller reads GetFaceCount to know where the next run starts, so a sector may hold fewer faces
  // than the radial sector does.
  if (!radial) KROhkFail(12401, kUnit);
  _vertex = &radial->GetVertex();
  const int32_t count = radial->GetNFacesInSector(domain, domainIndex, radialSector);
  // The second test keeps firstFace - 1 a valid index into the arrays filled below, which hold one
  // element per face of the radial sector.
  if (count < 1 || count < firstFace) KROhkFail(12402, kUnit);
  // The faces of the radial sector in turning order, each with the edges
  // before and after it.
  // A face met twice (a face covering its closed surface, on both sides
  // of its seam) has the border edges of each of its places in the fan:
  // they are read at the cursor, right after the face is met.
  std::vector<KROFace*> faces;
  std::vector<std::array<KROEdge*, 2>> borders;
  KROFace* f = nullptr;
  for (int32_t m = 0; m < count && (f = radial->NextFaceInSector(domain, domainIndex, radialSector, f)) != nullptr;
       ++m) {
    faces.push_back(f);
    int16_t sides[2] = {0, 0};
    KROEdge* e[2] = {nullptr, nullptr};
    radial->GetBorderEdges(domain, domainIndex, nullptr, e, sides);
    // The edge after one face must be the edge before the next. If this did not hold, the edge
    // records would no longer separate neighbouring faces and the sides derived from them would be
    // meaningless.
    if (!borders.empty() && borders.back()[1] != e[0]) KROhkFail(12403, kUnit);
    borders.push_back({e[0], e[1]});
  }
  // The loop above also ends when the iterator returns null early; a shorter list than announced
  // is a failure, not a smaller sector.
  if (static_cast<int32_t>(faces.size()) != count) KROhkFail(12402, kUnit);
  const size_t first = static_cast<size_t>(firstFace - 1);
  _edges.emplace_back();
  if (!borders[first][0]) KROhkFail(12403, kUnit);
  // Edge 0 is recorded before any face, since FindFaceInformations reads the edges on both sides
  // of its face. At the first place of the radial sector there is no previous face to give, so
  // null is passed.
  FindEdgeInformations(radial, borders[first][0], first > 0 ? faces[first - 1] : nullptr, faces[first], _edges[0]);
  bool stoppedLast = false;
  for (size_t k = first; k < faces.size(); ++k) {
    const int d = static_cast<int>(k - first);
    const double signedOffset = KROhkUtilOffset::GetSignedOffset(context, faces[k]);
    int16_t side = 1;
    if (d == 0) {
      _offset = signedOffset;
    } else {
      const EdgeRecord& e = _edges[static_cast<size_t>(d)];
      // The side of a face is relative to the first face of the run, whose side is 1. Crossing an
      // edge that has both faces on the same side turns the sign over. With a first offset of 2
      // and edge sides 1 and 1, the next face gets side -1 and stays in the run only if its signed
      // offset is -2, since -1 * -2 equals 2.
      side = static_cast<int16_t>(_faces.back().side * (e.side[0] == e.side[1] ? -1 : 1));
      if (std::fabs(side * signedOffset - _offset) > KROEpsg) {
        // Leaving before the face is stored keeps one more edge record than faces: the last record
        // is the edge where the offset changes, and it becomes the bi-offset end of this sector.
        stoppedLast = true;
        break;
      }
    }
    FaceRecord r;
    r.face = faces[k];
    r.surface = faces[k]->GetSurface();
    r.side = side;
    _faces.push_back(r);
    // The record after the face has to exist and be filled before FindFaceInformations runs, as
    // that method writes the pcurves of the face into both neighbouring edge records.
    _edges.emplace_back();
    KROEdge* after = borders[k][1];
    if (!after) KROhkFail(12403, kUnit);
    FindEdgeInformations(radial, after, faces[k], k + 1 < faces.size() ? faces[k + 1] : nullptr, _edges.back());
    FindFaceInformations(d);
  }
  // A run that does not start at the first face starts where an earlier run was stopped by an
  // offset change, so firstFace > 1 is enough to tell that its first end is such a change.
  ComputeEndTypes(radial, firstFace > 1, stoppedLast);
  ComputeNormal();
}

KROhkSector::KROhkSector(KROhkContext* context, KROSurface* const surfaces[], const KROSurParam params[], int n,
                         KROEdgeCurve* curve, KROPointOnEdgeCurve* point)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::Sector)) {
  // Builds a directional sector from surfaces alone, with no face, vertex or radial position. One
  // surface needs nothing else; two need the curve that joins them and the point of the vertex on
  // that curve.
  if (!surfaces || !params || (n != 1 && n != 2)) KROhkFail(12404, kUnit);
  if (n == 2) {
    if (!curve || !point) KROhkFail(12404, kUnit);
    const double r = context->GetTolerance();
    const KROMathPoint a = surfaces[0]->EvalPoint(params[0]), b = surfaces[1]->EvalPoint(params[1]);
    KROCrvParam t;
    if (!point->GetParamOnCurve(curve, t)) KROhkFail(12404, kUnit);
    const KROMathPoint p = curve->EvalPoint(t);
    // The two surface images and the point on the curve must be one 3D point within tolerance.
    // Comparing both others with the first image is enough, and leaves them at most twice the
    // tolerance apart.
    if (a.DistanceTo(b) > r || a.DistanceTo(p) > r) KROhkFail(12404, kUnit);
  }
  for (int i = 0; i < n; ++i) {
    if (!surfaces[i]) KROhkFail(12404, kUnit);
    FaceRecord r;
    r.surface = surfaces[i];
    r.side = 1;
    r.params[0] = params[i];
    r.params[0].SetReference(surfaces[i]);
    r.nParams = 1;
    r.nNormals = 1;
    _faces.push_back(r);
  }
  // The n + 1 records are left empty apart from the middle point set below. The district fills the
  // outer ones through GetEdgeForUpdate once the sector exists.
  _edges.resize(static_cast<size_t>(n + 1));
  if (n == 2) {
    // Opposed normals give the second surface side -1, so that one sector offset moves both
    // surfaces to the same side in space.
    if (NormalAt(surfaces[0], params[0]) * NormalAt(surfaces[1], params[1]) < 0.0) _faces[1].side = -1;
    _edges[1].poec = point;
  }
  ComputeNormal();
}

KROhkSector::~KROhkSector() = default;

KROhkSector::KROhkSector(const KROhkSector& other) : KROhkAlgoElt(other) {
  if (KROPLXDebug::TraceOn > 0) KROPLXOutput::std_out << "ATTENTION - Ne Pas Utiliser Ce Constructeur par Copie\n";
  // Copying fails at run time. A sector is registered in the context's chain and the district
  // finds and deletes it by its number, so a second object with the same content has no place in
  // that scheme.
  KROhkFail(12405, kUnit);
}

KROhkSector* KROhkSector::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkSector>(element, KROhkContext::Sector);
}

const KROhkSector::FaceRecord& KROhkSector::GetFace(int i) const {
  if (i < 0 || i >= GetFaceCount()) KROhkFail(12406, kUnit);
  return _faces[static_cast<size_t>(i)];
}

const KROhkSector::EdgeRecord& KROhkSector::GetEdge(int i) const {
  // One more edge than faces is allowed: edge i comes before face i and edge i + 1 after it, so
  // index GetFaceCount() is the last edge of the sector.
  if (i < 0 || i > GetFaceCount()) KROhkFail(12406, kUnit);
  return _edges[static_cast<size_t>(i)];
}

KROhkSector::EdgeRecord& KROhkSector::GetEdgeForUpdate(int i) {
  if (i < 0 || i > GetFaceCount()) KROhkFail(12406, kUnit);
  return _edges[static_cast<size_t>(i)];
}

// Brings the common offset back to the face's own orientation: a sector offset of 2 is -2 on a
// face of side -1.
double KROhkSector::GetFaceOffset(int i) const { return _offset * GetFace(i).side; }

int16_t KROhkSector::GetEndType(int end) const {
  if (end != 0 && end != 1) KROhkFail(12406, kUnit);
  return _endType[end];
}

void KROhkSector::FindEdgeInformations(KRORadialIterator* radial, KROEdge* edge, KROFace* previous,
                                       KROFace* current, EdgeRecord& record) const {
  // Fills the record so that slot 0 describes the face before the edge and slot 1 the face after
  // it in turning order. The rest of the class relies on this slot order when it picks sides and
  // pcurves.
  record.edge = edge;
  record.poec = _vertex->GetGeometryOnEdge(edge);
  KROFace* faces[2] = {nullptr, nullptr};
  int16_t sides[2] = {0, 0};
  radial->GetAdjFaces(_domain, _domainIndex, edge, faces, sides);
  // The first face is "before" when it is the previous face or the second
  // one is the current face.
  if (!(faces[0] && faces[0] == previous) && !(faces[1] && faces[1] == current)) {
    // Sides must be swapped with their faces; otherwise the side stored in a slot would belong to
    // the face on the other side of the edge.
    std::swap(faces[0], faces[1]);
    std::swap(sides[0], sides[1]);
  }
  // The value 2 means that there is no face in that slot. ComputeEndTypes uses it to recognise a
  // border edge, so it must stay distinct from the two real sides, -1 and 1.
  for (int k = 0; k < 2; ++k) record.side[k] = faces[k] ? (sides[k] < 0 ? -1 : 1) : 2;
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  int16_t along = 1;
  edge->GetCurve(&along);
  along = along < 0 ? -1 : 1;
  // The sign from GetCurve is kept when the edge starts at the vertex and negated when it ends
  // there. With along = 1, an edge ending at the vertex gets -1. For a closed edge, which has the
  // vertex at both ends, the start is tested first and decides.
  if (start == _vertex)
    record.orientAtVertex = along;
  else if (end == _vertex)
    record.orientAtVertex = static_cast<int16_t>(-along);
  else
    KROhkFail(12407, kUnit);
}

void KROhkSector::FindFaceInformations(int index) {
  // Finds the vertex in the parameter space of the face twice, through the edge before and through
  // the edge after, then decides whether the two images are one parameter and whether they share a
  // normal. Both edge records must already be filled.
  FaceRecord& r = _faces[static_cast<size_t>(index)];
  KROSurParam p[2];
  for (int k = 0; k < 2; ++k) {
    EdgeRecord& e = _edges[static_cast<size_t>(index + k)];
    // The after slot of the edge before the face, the before slot of the
    // edge after it.
    const int slot = k == 0 ? 1 : 0;
    // An edge the face uses twice (its seam) gives the pcurve of the use
    // on this side of the face, so that the vertex's image is the one on
    // the face's side of the seam.
    int16_t use = 0;
    // The use stays 0 unless the face has two different pcurves for this edge, which is the case
    // of a seam. Both uses are tested for null first, so an edge with one pcurve, or the same one
    // twice, is not treated as a seam.
    if ((e.side[slot] == 1 || e.side[slot] == -1) && e.edge->GetGeometryOnFace(r.face, 1) &&
        e.edge->GetGeometryOnFace(r.face, -1) &&
        e.edge->GetGeometryOnFace(r.face, 1) != e.edge->GetGeometryOnFace(r.face, -1))
      use = e.side[slot];
    KROPCurve* pcurve = nullptr;
    KROCrvParam t;
    KROhkUtil::GetVtxGeomOnEdgAndFace(_vertex, 0, e.edge, use, r.face, &pcurve, t);
    int16_t o = 1;
    e.edge->GetGeometryOnFace(r.face, use, &o);
    e.pcurve[slot] = pcurve;
    e.pcOrient[slot] = static_cast<int16_t>(o < 0 ? -1 : 1);
    KROhkUtil::AdjustPCrvParamInSurface(pcurve, t, p[k], r.surface);
  }
  KROhkContext* context = GetContext();
  const double res = context->GetTolerance();
  const int16_t trace = TraceLevel(kSectorRow);
  KROPLXOutput& out = KROPLXOutput::std_out;
  // A diagnostic that runs only when traces are on and the pilot asks for it. A gap above the
  // limit is written out and does not change the result.
  if (trace && context->GetPilot().GetCheckTrigger(KROhkPilot::VrepDiameterCheck) > 1) {
    // The vertex's two images on the face, through the edges before and
    // after it, should be one point.
    const double gap = r.surface->EvalPoint(p[0]).DistanceTo(r.surface->EvalPoint(p[1]));
    if (gap > context->GetPilot().GetHomTptMaxDiam() * res)
      out << "KROhkSector::FindFaceInformations : Trou detecte par evaluation 3 dim : face (tag) " << TagOf(r.face)
          << " ecart = " << gap << "\n";
  }
  // The images are compared in parameter space, where one 3D point can have two distant images, as
  // at the pole of a sphere. If the pilot switch is off, or the distance is within tolerance,
  // their midpoint is kept; (1, 0) and (1, 0.00002) would give (1, 0.00001) when merged. Otherwise
  // both are kept.
  const double du = p[0].GetU() - p[1].GetU(), dv = p[0].GetV() - p[1].GetV();
  if (!context->GetPilot().GetDupTptIfParmShift() || du * du + dv * dv <= res * res) {
    r.params[0] = KROSurParam(p[0], p[1], 0.5);
    r.nParams = 1;
  } else {
    // The order matters: parameter 0 is the image through the edge before the face, parameter 1
    // the one through the edge after it. SetInitEdgeSharpness picks the index by the edge it looks
    // at.
    r.params[0] = p[0];
    r.params[1] = p[1];
    r.nParams = 2;
    if (trace)
      out << "KROhkSector::FindFaceInformations : pole sur la face (tag) " << TagOf(r.face) << " : (u,v) = ("
          << p[0].GetU() << " , " << p[0].GetV() << ") et (" << p[1].GetU() << " , " << p[1].GetV() << ")\n";
  }
  r.nNormals = 1;
  if (r.nParams == 2) {
    // Two images need not mean two normals. At the pole of a sphere both give the same normal,
    // while at the apex of a cone they differ. A second normal is counted only above half a
    // degree, and it deprives the whole sector of its normal in ComputeNormal.
    const double angle = FoldedAngle(NormalAt(r.surface, r.params[0]), NormalAt(r.surface, r.params[1]));
    if (trace > 1) out << "KROhkSector::FindFaceInformations : angle des normales = " << angle << " rad\n";
    if (angle > kHalfDegree) {
      r.nNormals = 2;
      if (trace)
        out << "KROhkSector::FindFaceInformations : le sommet (tag) " << TagOf(_vertex)
            << " n'a pas de normale constante sur la face (tag) " << TagOf(r.face) << "\n";
    }
  }
  for (int k = 0; k < r.nParams; ++k) {
    if (trace > 2)
      out << "KROhkSector::FindFaceInformations : parametre " << k << " reference (tag) "
          << TagOf(r.params[k].GetReference()) << " surface (tag) " << TagOf(r.surface) << "\n";
    if (r.params[k].GetReference() && r.params[k].GetReference() != r.surface)
      KROPLXOutput::std_err << " KROhkSector::FindFaceInformations -" << " KROSurParam reference mismatch\n";
    r.params[k].SetReference(r.surface);
  }
}

void KROhkSector::ComputeEndTypes(KRORadialIterator* radial, bool stoppedFirst, bool stoppedLast) {
  // Classifies the fan around the vertex. turn is 0 when there are several radial sectors or the
  // vertex is on a border, 1 when a single radial sector closes on itself smoothly, and 2 when it
  // closes across a sharp edge.
  const bool one = radial->GetNSectors(_domain, _domainIndex) == 1;
  const bool border = radial->IsOnBorder(_domain, _domainIndex) != 0;
  const bool sharp = radial->GetNSharp(_domain, _domainIndex) > 0;
  const int turn = one && !border ? (sharp ? 2 : 1) : 0;
  const EdgeRecord& first = _edges.front();
  const EdgeRecord& last = _edges.back();
  // The run starts and ends on the same edge and no offset change cut it, so it holds the whole
  // turn. That is possible only for a closing fan, hence the failure when turn is 0.
  if (first.edge == last.edge && !stoppedFirst && !stoppedLast) {
    if (turn == 0) KROhkFail(12408, kUnit);
    _closed = 1;
    _endType[0] = _endType[1] = turn == 2 ? Sharp : Dead;
    return;
  }
  const bool stopped[2] = {stoppedFirst, stoppedLast};
  for (int end = 0; end < 2; ++end) {
    const EdgeRecord& e = end == 0 ? first : last;
    if (stopped[end]) {
      _endType[end] = BiOffset;
    } else if (turn == 0) {
      // An open end without a face on one side is a border. The attribute on the edge tells
      // whether it is to be extrapolated; if both faces exist, the end lies against another radial
      // sector and is sharp.
      if (e.side[0] == 2 || e.side[1] == 2)
        _endType[end] =
            e.edge->HasAttribute(GetContext()->GetKey(KROhkContext::EdgeExtrapolKey)) ? Extrapolation : SkinBorder;
      else
        _endType[end] = Sharp;
    } else if (turn == 2) {
      // With a single radial sector, an end that was not stopped by an offset change can only lie
      // on the edge where the turn closes, which here is the sharp one.
      _endType[end] = Sharp;
    } else {
      // The closing edge of a smooth turn: the offsets of its two faces,
      // each along the same side.
      KROFace* faces[2] = {nullptr, nullptr};
      int16_t sides[2] = {0, 0};
      radial->GetAdjFaces(_domain, _domainIndex, e.edge, faces, sides);
      if (!faces[0] || !faces[1]) KROhkFail(12408, kUnit);
      const double a = KROhkUtilOffset::GetSignedOffset(GetContext(), faces[0]);
      // If both faces lie on the same side of the edge their orientations are opposed, so the
      // second offset is negated before the comparison. Offsets 2 and -2 with equal sides agree
      // and give a dead end, which lets the last run join the first; 2 and 0 give a bi-offset end.
      const double b = KROhkUtilOffset::GetSignedOffset(GetContext(), faces[1]) * (sides[0] == sides[1] ? -1 : 1);
      _endType[end] = std::fabs(a - b) >= KROEpsg ? BiOffset : Dead;
    }
  }
}

void KROhkSector::ComputeNormal() {
  // The normal exists only if each face has a single normal at the vertex; it is then taken from
  // the first face. A null normal means there is none, and both ComputeCommonNormal and
  // IsUniNormal depend on that meaning.
  _normal.reset();
  for (const FaceRecord& f : _faces)
    if (f.nNormals != 1) return;
  if (_faces.empty()) return;
  _normal.reset(new KROMathVector(NormalAt(_faces[0].surface, _faces[0].params[0])));
}

void KROhkSector::AbsorbsOtherSector(KROhkSector*& other) {
  // Joins another sector to this one across a dead junction. On success the other sector is
  // deleted and the caller's pointer becomes null; when the two do not fit, nothing changes and
  // the pointer stays set. The caller tells the cases apart by that pointer, so the other sector
  // must have been allocated with new.
  if (!other || other == this) return;
  if (other->_vertex != _vertex || other->_domain != _domain || other->_domainIndex != _domainIndex ||
      other->_radialSector != _radialSector || other->_closed != _closed)
    return;
  // The two must meet at a dead end and have an offset change at their far ends. Which of them
  // ends at the junction decides the order of the faces in the result.
  const bool otherFirst = other->_endType[0] == BiOffset && other->_endType[1] == Dead && _endType[0] == Dead &&
                          _endType[1] == BiOffset;
  const bool thisFirst = _endType[0] == BiOffset && _endType[1] == Dead && other->_endType[0] == Dead &&
                         other->_endType[1] == BiOffset;
  if (!otherFirst && !thisFirst) return;
  // The sector that ends at the junction comes first.
  if (otherFirst) {
    // The contents are exchanged rather than the roles, so that this object survives with its
    // number. The district has already listed that number, whereas the other sector is about to be
    // deleted.
    std::swap(_offset, other->_offset);
    std::swap(_firstFace, other->_firstFace);
    std::swap(_faces, other->_faces);
    std::swap(_edges, other->_edges);
    std::swap(_endType, other->_endType);
  }
  const EdgeRecord& a = _edges.back();
  const EdgeRecord& b = other->_edges.front();
  // Both sectors recorded the junction edge independently. The two records must describe the same
  // edge in the same way, because one of them is dropped below.
  if (a.edge != b.edge || a.poec != b.poec || a.orientAtVertex != b.orientAtVertex || a.side[0] != b.side[0] ||
      a.side[1] != b.side[1])
    KROhkFail(12409, kUnit);
  // h: +1 when the faces on both sides of the junction keep their relative
  // side, -1 when the other sector's sides turn over.
  const int16_t lastSide = _faces.back().side, firstSide = other->_faces.front().side;
  const bool sidesDiffer = a.side[0] != a.side[1];
  // Uses the same rule as the constructor: the side carries over an edge with different sides and
  // turns over across one with equal sides. If the edge sides differ and the last side is 1 while
  // the first side of the other sector is -1, h is -1, and its faces and its offset are both
  // reversed.
  const int16_t h = ((sidesDiffer && lastSide == firstSide) || (!sidesDiffer && lastSide != firstSide)) ? 1 : -1;
  if (std::fabs(_offset - h * other->_offset) > KROEpsg) KROhkFail(12410, kUnit);
  for (FaceRecord f : other->_faces) {
    f.side = static_cast<int16_t>(f.side * h);
    _faces.push_back(f);
  }
  // The junction is the last edge here and the first edge there, so one copy goes. Two faces with
  // three edges and one face with two edges then give three faces with 3 - 1 + 2 = 4 edges.
  _edges.pop_back();
  for (const EdgeRecord& e : other->_edges) _edges.push_back(e);
  _endType[0] = _endType[1] = BiOffset;
  // The joined sector keeps a normal only if both parts had one, in line with the rule of
  // ComputeNormal.
  if (!other->_normal) _normal.reset();
  delete other;
  other = nullptr;
}

void KROhkSector::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "    Vertex #" << TagOf(_vertex) << " _NbFaces=" << GetFaceCount() << (_closed ? " FERME !" : " OUVERT !")
      << " _Offset=" << _offset << "\n";
  out << "    Edge #" << TagOf(_edges.front().edge) << EndLabel(_endType[0]) << "\n";
  for (int i = 0; i < GetFaceCount(); ++i) {
    const FaceRecord& f = _faces[static_cast<size_t>(i)];
    out << "    Face #" << TagOf(f.face) << " Surface #" << TagOf(f.surface) << " _NbParms=" << f.nParams
        << " _NbNormals=" << f.nNormals << "\n";
    // Only the inner edges are written with their sides and pcurves. The first and last edges are
    // printed outside the loop with their end types instead.
    if (i + 1 < GetFaceCount()) {
      const EdgeRecord& e = _edges[static_cast<size_t>(i + 1)];
      out << "    Edge #" << TagOf(e.edge) << " sides " << e.side[0] << " " << e.side[1] << " pcurves #"
          << TagOf(e.pcurve[0]) << " #" << TagOf(e.pcurve[1]) << " orient " << e.pcOrient[0] << " "
          << e.pcOrient[1] << "\n";
    }
  }
  out << "    Edge #" << TagOf(_edges.back().edge) << EndLabel(_endType[1]) << "\n";
}

// ---------------------------------------------------------------- districts

KROhkDistrict::KROhkDistrict(KROhkContext* context, KRODomain* domain, KRORadialIterator* radial,
                             int32_t domainIndex)
    : _context(context), _domain(domain), _radial(radial), _domainIndex(domainIndex) {
  if (!context || !radial) KROhkFail(12411, kUnit);
  _vertex = &radial->GetVertex();
  {
    // A district that fails leaves no sector behind.
    KROScopeExit undo(KROOnError, [this] { DeleteSectors(); });
    // The order is fixed: the common normal compares the sectors created here, and the sharpness
    // step walks them in the order in which CreateAllSectors leaves them.
    CreateAllSectors();
    ComputeCommonNormal();
    SetInitEdgeSharpness();
  }
  if (TraceLevel(kDistrictRow)) Trace();
}

void KROhkDistrict::Trace() const {
  KROPLXOutput& out = KROPLXOutput::std_out;
  out << "KROhkDistrict : sommet (tag) " << TagOf(_vertex) << " : " << GetNbSectors()
      << " secteur(s), normale commune = " << _commonNormal << ", uni-normal = " << IsUniNormal() << "\n";
  for (const BiOffsetEntry& e : _biOffset)
    out << "  arete bi-offset (tag) " << TagOf(e.edge) << " : secteur avant Sector#" << e.before
        << " , apres Sector#" << e.after << " , cote non nul = " << e.nonNullSide << " , secteur normal Sector#"
        << e.normalSector << "\n";
  for (const ExtrapolEntry& e : _extrapol)
    out << "  arete a extrapoler (tag) " << TagOf(e.edge) << " : Sector#" << e.sector << " , bout " << e.end
        << " , valeur = " << e.value << "\n";
  for (int k = 0; k < GetNbSectors(); ++k) {
    out << "  secteur " << k << " :\n";
    GetSector(k)->Dump(out, 0, 0);
  }
}

KROhkDistrict::~KROhkDistrict() { DeleteSectors(); }

void KROhkDistrict::DeleteSectors() {
  // The district owns its sectors through their numbers in the context's chain, not through
  // pointers. Clearing the list afterwards makes a second call harmless.
  for (int32_t n : _sectors) delete SectorOf(n);
  _sectors.clear();
}

KROhkSector* KROhkDistrict::SectorOf(int32_t number) const {
  // The result may be null when the number does not lead to a sector, for example when an entry
  // has not been given one. Callers that need the sector test it, as GetSector does.
  return KROhkSector::Cast(KROhkAlgoElt::FindByNumber(_context->GetChain(KROhkContext::Sector), number));
}

KROhkSector* KROhkDistrict::GetSector(int index) const {
  if (index < 0 || index >= GetNbSectors()) KROhkFail(12412, kUnit);
  KROhkSector* s = SectorOf(_sectors[static_cast<size_t>(index)]);
  if (!s) KROhkFail(12412, kUnit);
  return s;
}

KROEdge* KROhkDistrict::GetBiOffsetEdge(int k) const {
  if (k < 0 || k >= GetNbBiOffsetEdges()) KROhkFail(12412, kUnit);
  return _biOffset[static_cast<size_t>(k)].edge;
}

KROhkSector* KROhkDistrict::GetNormalSector(int k) const {
  if (k < 0 || k >= GetNbBiOffsetEdges()) KROhkFail(12412, kUnit);
  return SectorOf(_biOffset[static_cast<size_t>(k)].normalSector);
}

void KROhkDistrict::CreateAllSectors() {
  // Face sectors come first because they fill the bi-offset and extrapolation tables that decide
  // what else is needed. The plane sector depends on a decision taken in CreateDirectionalSector.
  // Sorting is needed only when one of the tables is filled; otherwise the turning order of
  // CreateFaceSectors already stands.
  CreateFaceSectors();
  if (!_biOffset.empty()) CreateNormalSectorsForPocket();
  if (!_extrapol.empty()) {
    CreateDirectionalSector();
    if (_planeSector) AddPlaneSector();
  }
  if (!_biOffset.empty() || !_extrapol.empty()) SortSectors();
}

KROEdge* KROhkDistrict::GetExtrapolationEdge(int k) const {
  if (k < 0 || k >= GetNbExtrapolationEdges()) KROhkFail(12412, kUnit);
  return _extrapol[static_cast<size_t>(k)].edge;
}

KROhkSector* KROhkDistrict::GetDirectionalSector(int k) const {
  if (k < 0 || k >= GetNbExtrapolationEdges()) KROhkFail(12412, kUnit);
  return SectorOf(_extrapol[static_cast<size_t>(k)].directionalSector);
}

KROhkSector* KROhkDistrict::GetPlaneSector() const { return _planeSector ? SectorOf(_planeSector) : nullptr; }

KROBorderForPocketOffset* KROhkDistrict::GetBorderForPocketOffset(KROPCurve* pcurve, int extrapolate, double value) {
  const int32_t key = _context->GetKey(KROhkContext::NormalSurfKey);
  // A pcurve has at most one border here, kept as an attribute on it. A later request returns that
  // border as it is, so extrapolate and value count only in the call that creates it.
  if (pcurve->HasAttribute(key)) return static_cast<KROBorderForPocketOffset*>(pcurve->GetAttribute(key));
  KROGeoFactory* factory = _context->GetFactory();
  KROBorderForPocketOffset* border = CreateBorderForPocketOffset(factory, pcurve, nullptr, extrapolate, value, 1);
  border->Run();
  // If an equal offset plane is already known, the border is built again on that plane. Sharing
  // the surface matters because surface representations are looked up by surface: two coplanar
  // borders then get the same attribute, and a junction can be recognised as lying on one surface.
  if (border->GetSurface()->IsATypeOf(KROTypePlane)) {
    const KROMathPlane plane = static_cast<KROPlane*>(border->GetSurface())->GetMathPlane();
    if (KROPlane* existing = KROhkUtilRun::FindOffsetPlane(_context, plane, extrapolate ? 3 : 2)) {
      // The first border has already run on its own plane, so it is removed and a new one is made;
      // the existing plane must be imposed before Run, and the check afterwards confirms that it
      // was really used.
      border->Remove();
      border = CreateBorderForPocketOffset(factory, pcurve, nullptr, extrapolate, value, 1);
      border->ImposePlane(existing);
      border->Run();
      if (border->GetSurface() != existing) KROhkFail(12420, kUnit);
    }
  }
  if (_context->GetPilot().GetSetMaxLimitsToAllSurfaces()) {
    KROSurLimits maximal;
    border->GetSurface()->GetMaxLimits(maximal);
    border->GetSurface()->SetLimits(maximal);
  }
  // Stored only once the border has run and its surface is final, since later callers take it from
  // the attribute without running it again.
  pcurve->PutAttribute(key, static_cast<void*>(border));
  if (pcurve->GetAttribute(key) != static_cast<void*>(border)) KROhkFail(12421, kUnit);
  return border;
}

// Turns the extrapolated edges of the vertex into directional sectors. It collects one junction
// per edge, decides whether two edges share a sector, registers the edges on their surfaces and
// then builds the sectors. Two edges that continue each other with different values also get a
// plane sector, which is only prepared here and is listed by AddPlaneSector.
void KROhkDistrict::CreateDirectionalSector() {
  // The junction of each entry: its sector's face at the edge, the edge's
  // pcurve on that face, the vertex there, the border surface along it and
  // the sign that takes the extrapolation outwards on that surface.
  struct Junction {
    JunctionRef ref;
    KROPCurve* pcurve = nullptr;
    KROCrvParam t;
    KROBorderForPocketOffset* border = nullptr;
    int16_t sign = 0;
    KROhkDirectionalSurfRep* rep = nullptr;
  };
  std::vector<Junction> junctions;
  for (const ExtrapolEntry& e : _extrapol) {
    Junction j;
    KROhkSector* sector = SectorOf(e.sector);
    if (!sector) KROhkFail(12435, kUnit);
    j.ref.edge = e.edge;
    j.ref.sector = sector;
    // The end of the sector selects its outermost face and edge. For a sector of three faces, end
    // 0 gives face 0 and edge 0, end 1 gives face 2 and edge 3.
    j.ref.face = e.end == 0 ? 0 : sector->GetFaceCount() - 1;
    j.ref.edgeIndex = e.end == 0 ? 0 : sector->GetFaceCount();
    const KROhkSector::FaceRecord& face = sector->GetFace(j.ref.face);
    const KROhkSector::EdgeRecord& edge = sector->GetEdge(j.ref.edgeIndex);
    KROhkUtil::GetVtxGeomOnEdgAndFace(_vertex, 0, e.edge, 0, face.face, &j.pcurve, j.t);
    if (face.side != 1 && face.side != -1) KROhkFail(12436, kUnit);
    // The face lies after its first edge and before its last.
    const int16_t pcOrient = edge.pcOrient[e.end == 0 ? 1 : 0];
    // Three signs combine: the pcurve's orientation, the side of the face and the orientation of
    // the border surface. With pcurve orientation -1, face side 1 and border orientation 1 the
    // sign is -1, so a value of 5 is asked for as an offset of -5 on the border surface.
    const int16_t side = static_cast<int16_t>(pcOrient == -1 ? -face.side : face.side);
    j.border = GetBorderForPocketOffset(j.pcurve, 1, -1.0);
    j.sign = static_cast<int16_t>(j.border->GetOrientation() * side);
    // This call also creates the offset attribute of the surface if it is missing.
    // CreateNormalPLine looks that attribute up later and fails without it.
    j.rep = GetDirectionalSurfRep(j.border->GetSurface(), j.sign * e.value, 1);
    junctions.push_back(j);
  }
  int n = 1;
  bool wantLine = false;
  if (junctions.size() == 2) {
    const JunctionRef refs[2] = {junctions[0].ref, junctions[1].ref};
    int parallel = 0;
    const int byNormals = CountSectorsByNormals(refs, parallel);
    const int byContinuity = CountSectorsByContinuity(refs);
    // One shared sector needs both tests to agree: a single normal at the vertex and edges that
    // continue each other. If either counts two, there are two sectors.
    n = std::max(byNormals, byContinuity);
    wantLine = true;
    // The same representation means the same border surface and the same offset, so with
    // continuous edges a single one-face sector covers both and a joining line would have nothing
    // to separate.
    if (junctions[0].rep == junctions[1].rep && byContinuity == 1) {
      // One border surface carries both: no line between them.
      wantLine = false;
      n = 1;
    }
    // A sector has one offset, so two different values can never share one. If the geometry alone
    // would have allowed sharing, the pair is also marked as incompatible, which leads to the
    // plane sector at the end of this method and is read in AreSectorsCompatible.
    if (_extrapol[0].value != _extrapol[1].value) n = 2;
    if (byNormals == 1 && byContinuity == 1 && std::fabs(_extrapol[0].value - _extrapol[1].value) > KROEpsg)
      _compatibleDirectional = 0;
  }
  for (size_t k = 0; k < junctions.size(); ++k) {
    const Junction& j = junctions[k];
    const KROhkSector::FaceRecord& face = j.ref.sector->GetFace(j.ref.face);
    const int16_t inBody = KROhkUtil::GetFaceOrientationInBody(face.face, _context->GetInitialBody(), 0);
    if (!inBody) KROhkFail(12436, kUnit);
    const int16_t side = static_cast<int16_t>(j.border->GetOrientation() * face.side * inBody);
    // The face's own offset is registered, that is the sector offset times the face side. The two
    // signs passed are opposite, and side includes the orientation of the face in the initial
    // body, so a face that is not found there has to fail above.
    j.rep->AddBoundingEdge(j.ref.edge, face.face, j.ref.sector->GetOffset() * face.side, side,
                           static_cast<int16_t>(-side));
    KROSurLimits box;
    KROhkUtilRun::GetCurveUVLimitsOnSurface(_context, j.pcurve, j.ref.edge, j.border->GetSurface(), box);
    // The box grows with each edge registered on the representation, so a surface shared by
    // several edges covers the range of all those curves.
    j.rep->ExtendUVBox(box);
  }
  KROhkNormalPLine* line = nullptr;
  KROPointOnEdgeCurve* point = nullptr;
  const double t[2] = {junctions[0].t.GetParam(), junctions.size() == 2 ? junctions[1].t.GetParam() : 0.0};
  // The line is made even when two separate sectors follow. In that case the sectors do not refer
  // to it, but CreateNormalPLine still registers it as an iso-curve on the border surfaces.
  if (wantLine) {
    KROBorderForPocketOffset* const both[2] = {junctions[0].border, junctions[1].border};
    line = CreateNormalPLine(both, t, _extrapol[0].edge, point);
  }
  // Copies just the edge, its point at the vertex and its orientation from the face sector. Sides
  // and pcurves are left alone, since they describe the faces of the other sector and not the
  // directional surface.
  auto outerRecord = [&](KROhkSector* sector, int index, const Junction& j) {
    const KROhkSector::EdgeRecord& edge = j.ref.sector->GetEdge(j.ref.edgeIndex);
    KROhkSector::EdgeRecord& record = sector->GetEdgeForUpdate(index);
    record.edge = edge.edge;
    record.poec = edge.poec;
    record.orientAtVertex = edge.orientAtVertex;
  };
  auto singleFace = [&](size_t k) {
    const Junction& j = junctions[k];
    KROSurface* surfaces[1] = {j.border->GetSurface()};
    const KROSurParam params[1] = {j.border->GetSurParam(j.t.GetParam())};
    KROhkSector* sector = new KROhkSector(_context, surfaces, params, 1, nullptr, nullptr);
    // The same product as was used to find the representation, so the sector's offset names the
    // offset surface registered for it.
    sector->SetOffset(j.sign * _extrapol[k].value);
    outerRecord(sector, 0, j);
    return sector;
  };
  // With one edge, or with two that cannot share, each entry gets its own sector and its own
  // number.
  if (n == 2 || junctions.size() == 1) {
    for (size_t k = 0; k < junctions.size(); ++k) {
      KROhkSector* sector = singleFace(k);
      _extrapol[k].directionalSector = sector->GetNumber();
      _sectors.push_back(sector->GetNumber());
    }
  } else {
    KROhkSector* sector = nullptr;
    if (line) {
      KROSurface* surfaces[2] = {junctions[0].border->GetSurface(), junctions[1].border->GetSurface()};
      const KROSurParam params[2] = {junctions[0].border->GetSurParam(t[0]), junctions[1].border->GetSurParam(t[1])};
      sector = new KROhkSector(_context, surfaces, params, 2, line->GetEdgeCurve(), point);
      sector->SetOffset(junctions[0].sign * _extrapol[0].value);
      // A two-face sector has three edge records: the first border edge at 0, the normal line at 1
      // and the second border edge at 2.
      outerRecord(sector, 0, junctions[0]);
      outerRecord(sector, 2, junctions[1]);
      KROhkSector::EdgeRecord& middle = sector->GetEdgeForUpdate(1);
      line->GetPCurves(&middle.pcurve[0], &middle.pcurve[1]);
      for (int k = 0; k < 2; ++k) {
        middle.pcOrient[k] = line->GetEdgeCurve()->GetOrientation(middle.pcurve[k]);
        middle.side[k] = sector->GetFace(k).side;
      }
    } else {
      sector = singleFace(0);
    }
    // Both entries point to the same sector. SortSectors therefore has to guard against listing it
    // twice, and AreSectorsCompatible accepts it with the face sector of either edge.
    for (ExtrapolEntry& e : _extrapol) e.directionalSector = sector->GetNumber();
    _sectors.push_back(sector->GetNumber());
  }
  if (_compatibleDirectional) return;
  // Two extrapolations of different values continue each other: the plane
  // across the border at the vertex (through P, along N and N x T) takes
  // the sector between their directional sectors.
  const Junction& j = junctions[0];
  KROSurface* surface = j.pcurve->GetSurface();
  KROSurParam uv;
  KROhkUtil::AdjustPCrvParamInSurface(j.pcurve, j.t, uv, surface);
  const KROMathPoint p = surface->EvalPoint(uv);
  const KROMathVector normal = NormalAt(surface, uv);
  KROCrvParam c;
  if (!_vertex->GetParamOnEdgeCurve(j.ref.edge, c)) KROhkFail(12437, kUnit);
  const KROMathVector tangent(KROhkUtil::GetTangentDirection(j.ref.edge->GetCurve(), c));
  KROGeoFactory* factory = _context->GetFactory();
  // The plane passes through the vertex and contains the normal and the direction across the
  // border, so it is perpendicular to the edge's tangent. With normal (0, 0, 1) and tangent (1, 0,
  // 0), the third point is offset by (0, 1, 0), which gives the plane x = constant.
  KROPlane* plane = factory->CreatePlane(p, p + normal, p + (normal ^ tangent));
  // The parameters of the vertex on the new plane are found by a minimum distance computation and
  // not assumed from the construction points. The operator is removed as soon as its result has
  // been copied.
  KRODistanceMinPtSur* distance = CreateDistanceMin(factory, p, plane, 0);
  const KROSurParam at = distance->GetParam();
  distance->Remove();
  KROSurface* surfaces[1] = {plane};
  const KROSurParam params[1] = {KROSurParam(at.GetU(), at.GetV(), plane)};
  KROhkSector* sector = new KROhkSector(_context, surfaces, params, 1, nullptr, nullptr);
  // Only the number is kept for now; the sector enters the list in AddPlaneSector. A non-zero
  // number is also what tells CreateAllSectors that there is a plane to add.
  _planeSector = sector->GetNumber();
}

void KROhkDistrict::AddPlaneSector() {
  KROhkSector* sector = SectorOf(_planeSector);
  if (!sector) KROhkFail(12438, kUnit);
  KROSurface* plane = sector->GetFace(0).surface;
  KROhkUtilAttrib::UpdateTouchFlag(_context, plane, 6);
  KROOffSurAtt* attribute = KROOffSurAtt::Find(_context, plane);
  // An attribute already on the plane is reused, and the lookup is repeated after creation to
  // confirm that this attribute is the one found on the plane.
  if (!attribute) attribute = new KROOffSurAtt(_context, plane, 3);
  if (KROOffSurAtt::Find(_context, plane) != attribute) KROhkFail(12438, kUnit);
  bool hasZero = false;
  for (int k = 0; k < attribute->GetNbSurfReps(); ++k)
    if (std::fabs(attribute->GetValueAt(k)) < KROEpsg) hasZero = true;
  // The plane is used where it stands, so it needs a representation at offset 0. One already
  // present is kept; adding another would give the same value twice.
  if (!hasZero) {
    KROhkSurfRep* rep = new KROhkSurfRep(_context, attribute, plane);
    attribute->AppendSurfRep(rep, 0.0);
    rep->SetStatus(KROhkSurfRep::Work);
  }
  _sectors.push_back(_planeSector);
}

void KROhkDistrict::CreateFaceSectors() {
  // Cuts each radial sector into runs of equal offset. With offsets 0, 0, 2, 2, 0 the runs start
  // at faces 1, 3 and 5. In a closed smooth turn the last run then joins the first, which ends up
  // with faces 5, 1 and 2.
  const int32_t radialSectors = _radial->GetNSectors(_domain, _domainIndex);
  for (int32_t i = 1; i <= radialSectors; ++i) {
    const int32_t faces = _radial->GetNFacesInSector(_domain, _domainIndex, i);
    KROhkSector* first = nullptr;
    for (int32_t c = 1; c <= faces;) {
      KROhkSector* sector = new KROhkSector(_context, _domain, _radial, _domainIndex, i, c);
      // The position moves on before the join below, because a successful join deletes the sector.
      // The check for zero faces keeps the loop from running forever.
      c += sector->GetFaceCount();
      if (sector->GetFaceCount() < 1) KROhkFail(12414, kUnit);
      if (!first) first = sector;
      // In a closed smooth turn the last run joins the first across their
      // dead junction.
      KROhkSector* absorbed = sector;
      // Only a last run that starts at an offset change and ends dead can join. If the whole turn
      // had one offset, the first sector would be closed and there would be no second run.
      if (first != sector && radialSectors == 1 && sector->GetEndType(0) == KROhkSector::BiOffset &&
          sector->GetEndType(1) == KROhkSector::Dead)
        first->AbsorbsOtherSector(absorbed);
      if (absorbed) {
        _sectors.push_back(sector->GetNumber());
        RecordBiOffsetEdges(sector);
        RecordExtrapolEdges(sector);
      } else {
        // The first sector took the faces: its bi-offset entries are
        // recorded again from it.
        for (BiOffsetEntry& e : _biOffset) {
          if (e.before == first->GetNumber()) e.before = 0;
          if (e.after == first->GetNumber()) e.after = 0;
        }
        _biOffset.erase(std::remove_if(_biOffset.begin(), _biOffset.end(),
                                       [](const BiOffsetEntry& e) { return !e.before && !e.after; }),
                        _biOffset.end());
        // Extrapolation entries need no such update: a join requires that the ends of both sectors
        // be dead or bi-offset, so neither had recorded one.
        RecordBiOffsetEdges(first);
      }
    }
  }
}

namespace {
// The entry of the edge in a table of at most two, added when missing (a
// third edge is the internal error `failure`).
template <class Entry>
Entry* FindOrAddEntry(std::vector<Entry>& table, KROEdge* edge, int failure) {
  // The returned pointer leads into the vector and may become invalid when another entry is added,
  // so callers must fill it at once and not keep it.
  for (Entry& e : table)
    if (e.edge == edge) return &e;
  if (table.size() >= 2) KROhkFail(failure, kUnit);
  table.emplace_back();
  table.back().edge = edge;
  return &table.back();
}
}  // namespace

void KROhkDistrict::RecordBiOffsetEdges(KROhkSector* sector) {
  // An entry is completed by two calls: the sector that ends at the edge sets before, and the
  // sector that starts there sets after. Until both have been recorded, one of the numbers is
  // missing.
  for (int end = 0; end < 2; ++end) {
    if (sector->GetEndType(end) != KROhkSector::BiOffset) continue;
    BiOffsetEntry* entry =
        FindOrAddEntry(_biOffset, sector->GetEdge(end == 0 ? 0 : sector->GetFaceCount()).edge, 12415);
    // The sector is before the edge when the edge is its last edge.
    if (end == 1)
      entry->before = sector->GetNumber();
    else
      entry->after = sector->GetNumber();
    // nonNullSide is 0 if the sector before the edge has the non-zero offset and 1 if the sector
    // after it has. If neither or both have one, the entry does not describe a pocket border, and
    // CreateNormalSectorsForPocket rejects it.
    if (std::fabs(sector->GetOffset()) > KROEpsg) entry->nonNullSide = static_cast<int16_t>(end == 1 ? 0 : 1);
  }
}

void KROhkDistrict::RecordExtrapolEdges(KROhkSector* sector) {
  const int32_t key = _context->GetKey(KROhkContext::EdgeExtrapolKey);
  for (int end = 0; end < 2; ++end) {
    if (sector->GetEndType(end) != KROhkSector::Extrapolation) continue;
    KROEdge* edge = sector->GetEdge(end == 0 ? 0 : sector->GetFaceCount()).edge;
    ExtrapolEntry* entry = FindOrAddEntry(_extrapol, edge, 12416);
    // One sector is enough here, unlike for a bi-offset edge, since a border edge has a face on
    // one side only. The end is kept so that the face and edge index can be found again later.
    entry->sector = sector->GetNumber();
    entry->end = static_cast<int16_t>(end);
    double value = 0.0;
    edge->GetAttribute(key, value);
    entry->value = value;
  }
}

void KROhkDistrict::CreateNormalSectorsForPocket() {
  // Each entry joins a sector of null offset to one of non-null offset.
  for (const BiOffsetEntry& e : _biOffset) {
    KROhkSector* before = SectorOf(e.before);
    KROhkSector* after = SectorOf(e.after);
    if (!before || !after || (e.nonNullSide != 0 && e.nonNullSide != 1)) KROhkFail(12417, kUnit);
    KROhkSector* nonNull = e.nonNullSide == 0 ? before : after;
    KROhkSector* null = e.nonNullSide == 0 ? after : before;
    if (std::fabs(null->GetOffset()) > KROEpsg || std::fabs(nonNull->GetOffset()) < KROEpsg)
      KROhkFail(12417, kUnit);
  }
  // The junction of each entry: the non-null sector's face at the edge, its
  // edge record, the edge's pcurve on that face and the vertex there.
  struct Junction {
    KROhkSector* nonNull;
    KROhkSector* null;
    int face;
    int edgeIndex;
    KROPCurve* pcurve;
    KROCrvParam t;
    double value;
  };
  std::vector<Junction> junctions;
  for (const BiOffsetEntry& e : _biOffset) {
    Junction j;
    j.nonNull = SectorOf(e.nonNullSide == 0 ? e.before : e.after);
    j.null = SectorOf(e.nonNullSide == 0 ? e.after : e.before);
    // If the non-null sector is before the edge, the edge is its last one and the face its last
    // face; otherwise both indices are 0. For two faces before the edge this gives face 1 and edge
    // 2.
    j.face = e.nonNullSide == 0 ? j.nonNull->GetFaceCount() - 1 : 0;
    j.edgeIndex = e.nonNullSide == 0 ? j.nonNull->GetFaceCount() : 0;
    j.pcurve = nullptr;
    KROhkUtil::GetVtxGeomOnEdgAndFace(_vertex, 0, j.nonNull->GetEdge(j.edgeIndex).edge, 0,
                                      j.nonNull->GetFace(j.face).face, &j.pcurve, j.t);
    // The sector offset is turned back into the offset of this face. It is the distance the pocket
    // border has to span from the null side, so a value below tolerance would leave a surface
    // without height.
    j.value = j.nonNull->GetFace(j.face).side * j.nonNull->GetOffset();
    if (std::fabs(j.value) < _context->GetTolerance()) KROhkFail(12419, kUnit);
    junctions.push_back(j);
  }
  // Two pocket borders at one vertex: one normal sector when they continue
  // each other (tangent edges, one normal), over the normal line they
  // share; two otherwise.
  int normalSectors = 1;
  if (junctions.size() == 2) {
    int parallel = 0;
    JunctionRef refs[2];
    for (int k = 0; k < 2; ++k) {
      const Junction& j = junctions[static_cast<size_t>(k)];
      refs[k].edge = _biOffset[static_cast<size_t>(k)].edge;
      refs[k].sector = j.nonNull;
      refs[k].face = j.face;
      refs[k].edgeIndex = j.edgeIndex;
    }
    normalSectors = std::max(CountSectorsByContinuity(refs), CountSectorsByNormals(refs, parallel));
    // The two borders have different normals at the vertex but the same direction across their
    // edges, a configuration for which no normal sector is built.
    if (parallel) KROhkFail(12429, kUnit);
  }
  std::vector<KROBorderForPocketOffset*> borders;
  for (size_t k = 0; k < _biOffset.size(); ++k) {
    BiOffsetEntry& e = _biOffset[k];
    const Junction& j = junctions[k];
    KROhkSector* nonNull = j.nonNull;
    KROhkSector* null = j.null;
    const KROhkSector::FaceRecord& junction = nonNull->GetFace(j.face);
    const KROhkSector::EdgeRecord& edge = nonNull->GetEdge(j.edgeIndex);
    KROPCurve* pcurve = j.pcurve;
    const double value = j.value;
    // The pocket border of the pcurve, shared by both ends of the edge.
    KROBorderForPocketOffset* border = GetBorderForPocketOffset(pcurve, 0, value);
    const int16_t inBody = KROhkUtil::GetFaceOrientationInBody(junction.face, _context->GetInitialBody(), 0);
    if (junction.side != 1 && junction.side != -1) KROhkFail(12422, kUnit);
    if (!inBody) KROhkFail(12422, kUnit);
    const int16_t side = static_cast<int16_t>(border->GetOrientation() * junction.side * inBody);
    KROSurface* surface = border->GetSurface();
    // A pocket border surface is used where it stands, so its representation has offset 0; the
    // faces on either side of the edge supply the two heights between which it lies.
    KROhkDirectionalSurfRep* rep = GetDirectionalSurfRep(surface, 0.0, 0);
    // The null sector is on the other side of the same edge, so its face there is its first when
    // it comes after the edge and its last when it comes before.
    const int otherFace = e.nonNullSide == 0 ? 0 : null->GetFaceCount() - 1;
    // The same edge bounds the surface twice, once at the offset of the non-null face and once at
    // 0 on the null face. For a value of 5, the pocket wall runs from 0 to 5 along the normal.
    rep->AddBoundingEdge(edge.edge, junction.face, value, side, static_cast<int16_t>(-side));
    rep->AddBoundingEdge(edge.edge, null->GetFace(otherFace).face, 0.0, side, static_cast<int16_t>(-side));
    KROSurLimits box;
    KROhkUtilRun::GetCurveUVLimitsOnSurface(_context, pcurve, edge.edge, surface, box);
    rep->ExtendUVBox(box);
    borders.push_back(border);
  }
  if (normalSectors == 1 && junctions.size() == 2) {
    // One two-face sector on both border surfaces, joined along the normal
    // line through the vertex.
    KROBorderForPocketOffset* const both[2] = {borders[0], borders[1]};
    const double t[2] = {junctions[0].t.GetParam(), junctions[1].t.GetParam()};
    KROPointOnEdgeCurve* point = nullptr;
    // This must come after the loop above: the line is registered on the attribute of each border
    // surface, and that attribute is created by GetDirectionalSurfRep.
    KROhkNormalPLine* line = CreateNormalPLine(both, t, _biOffset[0].edge, point);
    KROSurface* surfaces[2] = {borders[0]->GetSurface(), borders[1]->GetSurface()};
    const KROSurParam params[2] = {borders[0]->GetSurParam(t[0]), borders[1]->GetSurParam(t[1])};
    KROhkSector* sector = new KROhkSector(_context, surfaces, params, 2, line->GetEdgeCurve(), point);
    for (int k = 0; k < 2; ++k) {
      // The outer records: the pocket edges, the first entry's before the
      // sector, the second's after it.
      const Junction& j = junctions[static_cast<size_t>(k)];
      const KROhkSector::EdgeRecord& edge = j.nonNull->GetEdge(j.edgeIndex);
      KROhkSector::EdgeRecord& record = sector->GetEdgeForUpdate(k == 0 ? 0 : 2);
      record.edge = edge.edge;
      record.poec = edge.poec;
      record.orientAtVertex = edge.orientAtVertex;
    }
    KROhkSector::EdgeRecord& middle = sector->GetEdgeForUpdate(1);
    line->GetPCurves(&middle.pcurve[0], &middle.pcurve[1]);
    for (int k = 0; k < 2; ++k) {
      middle.pcOrient[k] = line->GetEdgeCurve()->GetOrientation(middle.pcurve[k]);
      middle.side[k] = sector->GetFace(k).side;
    }
    // The line's edge curve is recorded with a zero offset between the two surfaces and their
    // sides, as neither surface is moved. The object for the curve must already exist at this
    // point, hence the failure if it is not found.
    KROhkInitEdgCrv* object = KROhkInitEdgCrv::Find(_context, line->GetEdgeCurve());
    if (!object) KROhkFail(12432, kUnit);
    object->AddOffset(0.0, surfaces[0], surfaces[1], sector->GetFace(0).side, sector->GetFace(1).side, nullptr, 0);
    // Both pocket edges refer to the one sector, so a lookup by either edge finds it; SortSectors
    // lists it once.
    for (BiOffsetEntry& e : _biOffset) e.normalSector = sector->GetNumber();
    _sectors.push_back(sector->GetNumber());
    return;
  }
  // Two borders that do not continue each other, or a single border, get a sector each. The edge
  // goes into record 0, whichever end of the face sector it came from.
  for (size_t k = 0; k < _biOffset.size(); ++k) {
    // One single-face directional sector on the border's surface.
    const Junction& j = junctions[k];
    const KROhkSector::EdgeRecord& edge = j.nonNull->GetEdge(j.edgeIndex);
    KROSurface* surfaces[1] = {borders[k]->GetSurface()};
    const KROSurParam params[1] = {borders[k]->GetSurParam(j.t.GetParam())};
    KROhkSector* sector = new KROhkSector(_context, surfaces, params, 1, nullptr, nullptr);
    KROhkSector::EdgeRecord& record = sector->GetEdgeForUpdate(0);
    record.edge = edge.edge;
    record.poec = edge.poec;
    record.orientAtVertex = edge.orientAtVertex;
    _biOffset[k].normalSector = sector->GetNumber();
    _sectors.push_back(sector->GetNumber());
  }
}

KROhkNormalPLine* KROhkDistrict::CreateNormalPLine(KROBorderForPocketOffset* const borders[2], const double t[2],
                                                   KROEdge* edge, KROPointOnEdgeCurve*& point) {
  // Builds the line that runs along the vertex's normal on the border surfaces, as one pcurve if
  // both edges can share it and as two otherwise. It returns the line and, through point, the
  // vertex as a point on the line's edge curve. The border surfaces must already have their offset
  // attributes.
  KROGeoFactory* factory = _context->GetFactory();
  const double resolution = _context->GetTolerance();
  // On each border surface the line of the vertex's normal: the surface's
  // parameters are linear in (t, s), s running along the normal over the
  // span the border sweeps (0 and the value, with a margin beyond either).
  KROPCurve* pcurves[2] = {nullptr, nullptr};
  double params[2] = {0.0, 0.0};
  auto normalLine = [&](int k) {
    double low = 0.0, high = 0.0;
    borders[k]->GetSweptRange(low, high);
    const KROSurParam a = borders[k]->GetSurParam(t[k], low), b = borders[k]->GetSurParam(t[k], high);
    const KROSurParam at = borders[k]->GetSurParam(t[k], 0.0);
    KROSurface* surface = borders[k]->GetSurface();
    pcurves[k] = factory->CreatePLine(a, b, surface);
    // A pline runs from 0 at its start to the distance between its ends.
    params[k] = std::hypot(at.GetU() - a.GetU(), at.GetV() - a.GetV());
  };
  normalLine(0);
  // Both entries on one surface share its normal line through the vertex:
  // one pcurve, unless the second vertex image lies off it.
  int type = 2;
  KROSurface* surface = borders[0]->GetSurface();
  if (borders[1]->GetSurface() == surface) {
    const KROSurParam second = borders[1]->GetSurParam(t[1], 0.0);
    KROCrvLimits limits;
    pcurves[0]->GetLimits(limits);
    const KROSurParam a = pcurves[0]->EvalSurParam(limits.GetLowValue());
    const KROSurParam b = pcurves[0]->EvalSurParam(limits.GetHighValue());
    const double du = b.GetU() - a.GetU(), dv = b.GetV() - a.GetV();
    const double length = std::hypot(du, dv);
    if (length > 0.0) {
      // Projects the second image onto the line in parameter space and gives the distance from its
      // start. A zero length would make the division meaningless, so the test above leaves type at
      // 2 in that case.
      const double w = ((second.GetU() - a.GetU()) * du + (second.GetV() - a.GetV()) * dv) / length;
      const KROMathPoint on = surface->EvalPoint(pcurves[0]->EvalSurParam(w));
      const KROMathPoint there = surface->EvalPoint(second);
      const KROMathPoint vertex = surface->EvalPoint(pcurves[0]->EvalSurParam(params[0]));
      // A single pcurve needs two agreements in space: the second image must lie on the line, and
      // its foot must be the vertex itself. The test is made on 3D points because parameter
      // distances do not have to equal lengths on the surface.
      if (on.DistanceTo(there) <= resolution && on.DistanceTo(vertex) <= resolution) type = 1;
    }
  }
  if (type == 2) normalLine(1);
  KROhkNormalPLine* line = new KROhkNormalPLine(_context, pcurves, type, params, 3);
  // With type 1 both borders lie on the same surface, so running up to type registers the line
  // once on it instead of twice.
  for (int k = 0; k < type; ++k) {
    KROOffSurAtt* attribute = KROOffSurAtt::Find(_context, borders[k]->GetSurface());
    if (!attribute) KROhkFail(12433, kUnit);
    attribute->AddIsoCurve(line, 6, 0.0);
  }
  // The vertex's point on the line's edge curve.
  KROEdgeCurve* curve = line->GetEdgeCurve();
  KROCrvParam c;
  if (!_vertex->GetParamOnEdgeCurve(edge, c)) KROhkFail(12434, kUnit);
  const KROMathPoint vertex = edge->GetCurve()->EvalPoint(c);
  KRODistanceMinPtCrv* distance = CreateDistanceMin(factory, vertex, curve, 0);
  const double gap = distance->GetDistance();
  const KROCrvParam at(distance->GetParam().GetParam(), curve);
  distance->Remove();
  // Written as a negated comparison so that a distance that is not a number also fails, which gap
  // > resolution would let through.
  if (!(gap <= resolution)) KROhkFail(12434, kUnit);
  point = factory->CreatePointOnEdgeCurve(curve, at, curve);
  return line;
}

int KROhkDistrict::CountSectorsByContinuity(const JunctionRef junctions[2]) const {
  KROEdge* edges[2] = {junctions[0].edge, junctions[1].edge};
  for (int k = 0; k < 2; ++k) {
    const JunctionRef& j = junctions[k];
    // The edge index in each junction must lead to the record of that very edge at this vertex. A
    // wrong index would otherwise go unnoticed, since the rest of this method only looks at the
    // edges.
    if (!j.sector || j.sector->GetEdge(j.edgeIndex).poec != _vertex->GetGeometryOnEdge(j.edge))
      KROhkFail(12430, kUnit);
  }
  // Note the inversion: a result of 2 leads to one shared sector and a result of 1 to two. Any
  // other result is a failure and not a default choice.
  switch (KROTopTools::CheckTangencyContinuity(edges[0], edges[1], _vertex)) {
    case 1: return 2;
    case 2: return 1;
    default: KROhkFail(12430, kUnit);
  }
}

int KROhkDistrict::CountSectorsByNormals(const JunctionRef junctions[2], int& parallel) const {
  parallel = 0;
  KROMathVector normal[2], inSurface[2];
  KROMathPoint point[2];
  for (int k = 0; k < 2; ++k) {
    const JunctionRef& j = junctions[k];
    KROPCurve* pcurve = nullptr;
    KROCrvParam t;
    KROhkUtil::GetVtxGeomOnEdgAndFace(_vertex, 0, j.edge, 0, j.sector->GetFace(j.face).face, &pcurve, t);
    KROSurParam uv;
    KROhkUtil::AdjustPCrvParamInSurface(pcurve, t, uv, pcurve->GetSurface());
    point[k] = pcurve->GetSurface()->EvalPoint(uv);
    // The normal comes from the surface that carries the pcurve, with the parameters adjusted to
    // that surface, so point and normal belong together.
    normal[k] = NormalAt(pcurve->GetSurface(), uv);
    KROCrvParam c;
    if (!_vertex->GetParamOnEdgeCurve(j.edge, c)) KROhkFail(12431, kUnit);
    // Tangent times normal is the direction that lies in the surface and crosses the edge. It is
    // compared only when the normals differ.
    inSurface[k] = KROMathVector(KROhkUtil::GetTangentDirection(j.edge->GetCurve(), c)) ^ normal[k];
  }
  if (point[0].DistanceTo(point[1]) > _context->GetTolerance()) KROhkFail(12431, kUnit);
  // Folding makes opposed normals count as one here. The parallel flag stays 0 on this path, so a
  // caller sees it set only together with a result of 2.
  if (FoldedAngle(normal[0], normal[1]) <= kHalfDegree) return 1;
  parallel = FoldedAngle(inSurface[0], inSurface[1]) <= kHalfDegree ? 1 : 0;
  return 2;
}

KROhkDirectionalSurfRep* KROhkDistrict::GetDirectionalSurfRep(KROSurface* surface, double offset, int forceWork) {
  // The mode is used only if the attribute has to be created; an existing attribute keeps its own.
  // The Work status further down is set in both cases, so a representation found earlier is raised
  // as well when forceWork is given.
  const int16_t mode = forceWork ? 3 : 2;
  KROOffSurAtt* attribute = KROOffSurAtt::Find(_context, surface);
  if (!attribute) attribute = new KROOffSurAtt(_context, surface, mode);
  KROhkSurfRep* rep = nullptr;
  for (int k = 0; k < attribute->GetNbSurfReps() && !rep; ++k)
    if (std::fabs(attribute->GetValueAt(k) - offset) < KROEpsg) rep = attribute->GetSurfRepAt(k);
  KROhkDirectionalSurfRep* directional = rep ? KROhkDirectionalSurfRep::Cast(rep) : nullptr;
  // An ordinary representation already at this offset cannot take bounding edges as a directional
  // one does, so it is a failure instead of being replaced.
  if (rep && !directional) KROhkFail(12423, kUnit);
  if (!directional) {
    directional =
        new KROhkDirectionalSurfRep(_context, attribute, std::fabs(offset) < KROEpsg ? surface : nullptr);
    attribute->AppendSurfRep(directional, offset);
  }
  if (forceWork) directional->SetStatus(KROhkSurfRep::Work);
  return directional;
}

void KROhkDistrict::SortSectors() {
  // From the first face sector that starts at an offset change or a
  // border: each face sector, then the normal sectors of the bi-offset
  // edges it ends at or the directional sectors of the extrapolated edges
  // it ends at; the plane sector last.
  std::vector<int32_t> faceSectors;
  for (int32_t n : _sectors)
    if (!SectorOf(n)->IsDirectional()) faceSectors.push_back(n);
  // The size of the list stands for "none found yet" and ends the search at the first match. If it
  // is still there afterwards, the sectors have no valid place to start from, which is a failure.
  size_t start = faceSectors.size();
  for (size_t k = 0; k < faceSectors.size() && start == faceSectors.size(); ++k) {
    const int16_t type = SectorOf(faceSectors[k])->GetEndType(0);
    if (type == KROhkSector::BiOffset || type == KROhkSector::SkinBorder || type == KROhkSector::Extrapolation)
      start = k;
  }
  if (start == faceSectors.size()) KROhkFail(12424, kUnit);
  std::vector<int32_t> sorted;
  auto once = [&sorted](int32_t n) {
    // Needed for two reasons: the number is 0 when there is no plane sector, and two edges can
    // share one normal or directional sector, which would otherwise be listed twice.
    if (n && std::find(sorted.begin(), sorted.end(), n) == sorted.end()) sorted.push_back(n);
  };
  // The loop below adds directional sectors after the face sector that leads to them, so one at
  // the very start has to be placed before the first face sector.
  if (SectorOf(faceSectors[start])->GetEndType(0) == KROhkSector::Extrapolation)
    for (const ExtrapolEntry& e : _extrapol)
      if (e.sector == faceSectors[start] && e.end == 0) once(e.directionalSector);
  for (size_t k = 0; k < faceSectors.size(); ++k) {
    // Walks the face sectors cyclically from the start. With sectors 1, 2, 3 and start = 1, the
    // order is 2, 3, 1.
    const int32_t n = faceSectors[(start + k) % faceSectors.size()];
    sorted.push_back(n);
    const int16_t last = SectorOf(n)->GetEndType(1);
    if (last == KROhkSector::BiOffset) {
      for (const BiOffsetEntry& e : _biOffset)
        if (e.before == n) once(e.normalSector);
    } else if (last == KROhkSector::Extrapolation) {
      for (const ExtrapolEntry& e : _extrapol)
        if (e.sector == n && e.end == 1) once(e.directionalSector);
    }
  }
  once(_planeSector);
  // The result must contain as many sectors as before. A sector that no edge leads to would be
  // missing here, and since the list is also what DeleteSectors works from, it would be lost for
  // good.
  if (sorted.size() != _sectors.size()) KROhkFail(12424, kUnit);
  _sectors = sorted;
}

void KROhkDistrict::ComputeCommonNormal() {
  _commonNormal = 0;
  if (_sectors.empty()) return;
  const KROMathVector* first = GetSector(0)->GetNormal();
  // A first sector without a normal settles the matter. With a single sector that has one, the
  // loop below does not run and the answer is yes.
  if (!first) return;
  const int16_t trace = TraceLevel(kDistrictRow);
  for (int k = 1; k < GetNbSectors(); ++k) {
    const KROMathVector* n = GetSector(k)->GetNormal();
    if (n && trace > 1)
      KROPLXOutput::std_out << "KROhkDistrict::ComputeCommonNormal : angle du secteur " << k
                            << " a la normale du premier = " << FoldedAngle(*first, *n) << " rad\n";
    // Each sector is compared with the first and not with its neighbour, so small differences
    // cannot add up around the vertex. The folded angle accepts opposed normals; IsUniNormal deals
    // with their sense.
    if (!n || FoldedAngle(*first, *n) > kHalfDegree) return;
  }
  _commonNormal = 1;
}

void KROhkDistrict::SetInitEdgeSharpness() {
  const int count = GetNbSectors();
  for (int k = 0; k < count; ++k) {
    const KROhkSector* s = GetSector(k);
    const KROhkSector* previous = GetSector(k == 0 ? count - 1 : k - 1);
    // The last edge of a sector is left out because it is the first edge of the next one, or a
    // border. Edges inside a sector are smooth by construction; the first edge depends on the
    // sector's end type.
    for (int i = 0; i < s->GetFaceCount(); ++i) {
      KROEdge* edge = s->GetEdge(i).edge;
      // Sectors built from surfaces have records without an edge, such as the normal line in the
      // middle of a two-face sector.
      if (!edge) continue;
      int16_t value = 0;
      if (i > 0) {
        value = KROhkInitEdgeRep::Smooth;
      } else {
        switch (s->GetEndType(0)) {
          case KROhkSector::Dead:
          case KROhkSector::BiOffset: value = KROhkInitEdgeRep::Smooth; break;
          case KROhkSector::Sharp: {
            // The faces on both sides of the edge are needed, so the sector before in the list
            // must really end on it. This is why the method has to run on the sorted list.
            if (previous->GetEdge(previous->GetFaceCount()).edge != edge) KROhkFail(12425, kUnit);
            const KROhkSector::FaceRecord& a = previous->GetFace(previous->GetFaceCount() - 1);
            const KROhkSector::FaceRecord& b = s->GetFace(0);
            // Where a face has two images of the vertex, the one through the shared edge is taken:
            // index 1 on the face before the edge, index 0 on the face after it.
            const double angle = FoldedAngle(NormalAt(a.surface, a.params[a.nParams > 1 ? 1 : 0]),
                                             NormalAt(b.surface, b.params[0]));
            value = angle >= kHalfDegree ? KROhkInitEdgeRep::Sharp : KROhkInitEdgeRep::Smooth;
            break;
          }
          default: break;
        }
      }
      // Border and extrapolated ends leave value at 0, and for those edges no sharpness is
      // written.
      if (!value) continue;
      KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(_context, edge);
      if (!rep) KROhkFail(12426, kUnit);
      KROVertex *start = nullptr, *end = nullptr;
      edge->GetVertices(&start, &end);
      // The sharpness is stored for one end of the edge: 1 if the edge ends at this vertex, 0 if
      // it starts there. An edge closed on this vertex takes end 1.
      rep->SetSmoothEnd(end == _vertex ? 1 : 0, value);
    }
  }
}

int16_t KROhkDistrict::IsUniNormal() const {
  // Without a common normal the answer is no, and one sector has nothing to disagree with, so in
  // both cases the flag is already the result.
  if (_commonNormal == 0 || GetNbSectors() == 1) return _commonNormal;
  const KROhkSector* first = GetSector(0);
  if (!first->GetNormal()) KROhkFail(12427, kUnit);
  const double b = first->GetOffset();
  for (int k = 1; k < GetNbSectors(); ++k) {
    const KROhkSector* s = GetSector(k);
    // With a null first offset the other offsets must be null too, and the sense of the normals
    // does not matter. Otherwise the sense is needed to compare the signs.
    if (std::fabs(b) >= KROEpsg) {
      if (!s->GetNormal()) KROhkFail(12427, kUnit);
      // Opposed normals reverse the meaning of an offset. A first offset of 2 agrees with -2 on a
      // sector whose normal points the other way, since -2 * -1 is 2.
      const int sigma = first->GetNormal()->GetAngleTo(*s->GetNormal()) >= KROPI / 2.0 ? -1 : 1;
      if (std::fabs(b - s->GetOffset() * sigma) > KROEpsg) return 0;
    } else if (std::fabs(s->GetOffset()) > KROEpsg) {
      return 0;
    }
  }
  return 1;
}

int16_t KROhkDistrict::AreSectorsCompatible(KROhkSector* const sectors[], int n) const {
  // Tells whether two or three distinct sectors of this district may be used together. Each is
  // checked on its own and against those before it in the array, and the first conflict gives 0.
  if (n != 2 && n != 3) KROhkFail(12428, kUnit);
  for (int i = 0; i < n; ++i) {
    if (!sectors[i]) KROhkFail(12428, kUnit);
    for (int j = 0; j < i; ++j)
      if (sectors[i] == sectors[j]) KROhkFail(12428, kUnit);
  }
  // The level selects the optional rules: 0 applies both, 1 only the one about normal sectors in
  // between, 2 only the one about extrapolated edges. The rule on radial sectors and the final
  // test on directional sectors apply at any level.
  const int16_t level = _context->GetPilot().GetSectorsCompatibilityLevel();
  auto position = [&](const KROhkSector* s) {
    for (int k = 0; k < GetNbSectors(); ++k)
      if (_sectors[static_cast<size_t>(k)] == s->GetNumber()) return k;
    return -1;
  };
  auto isNormalSector = [&](int32_t number) {
    for (const BiOffsetEntry& e : _biOffset)
      if (e.normalSector == number) return true;
    return false;
  };
  int directional = 0;
  for (int i = 0; i < n; ++i) {
    if (sectors[i]->IsDirectional()) {
      ++directional;
      // A directional sector of an extrapolated edge goes with the face
      // sector that edge bounds.
      // (a sector shared by two edges, with either's).
      if (level == 0 || level == 2) {
        bool produced = false, listed = false;
        for (const ExtrapolEntry& e : _extrapol) {
          if (e.directionalSector != sectors[i]->GetNumber()) continue;
          produced = true;
          for (int j = 0; j < n; ++j) listed = listed || sectors[j]->GetNumber() == e.sector;
        }
        // Sectors that no extrapolated edge produced, such as normal sectors and the plane sector,
        // leave produced false and pass this rule.
        if (produced && !listed) return 0;
      }
      continue;
    }
    for (int j = 0; j < i; ++j) {
      if (sectors[j]->IsDirectional()) continue;
      // Face sectors of one radial sector are separated by an offset change and not by a sharp
      // edge, so they do not go together.
      if (sectors[i]->GetRadialSectorIndex() == sectors[j]->GetRadialSectorIndex()) return 0;
      if ((level == 0 || level == 1) && !_biOffset.empty()) {
        // A normal sector between the two, walking from the first sector.
        int a = position(sectors[i]), b = position(sectors[j]);
        // Ordering the positions makes the answer independent of the order of the arguments. Only
        // the stretch between the two in the sorted list is searched, not the way round past its
        // end.
        if (a > b) std::swap(a, b);
        for (int k = a + 1; k < b; ++k)
          if (isNormalSector(_sectors[static_cast<size_t>(k)])) return 0;
      }
    }
  }
  // Two directional sectors go together unless CreateDirectionalSector found that their edges
  // continue each other with different values.
  if (directional > 1 && _compatibleDirectional != 1) return 0;
  return 1;
}
