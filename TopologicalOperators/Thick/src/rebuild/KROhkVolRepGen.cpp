// The 3D rebuild's region engine: the active face reps as skin cells, the
// edge reps (and untouched input edges) as connections, one volume rep per
// region found; and the engine's questions in space.
#include "KROhkVolRepGen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundedCellsIterator.h"
#include "KRODomain.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROOrderedCellsIter.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPositionOperators.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopTools.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkGEdge.h"
#include "KROhkLoopRep.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVolRep.h"

namespace {
// Finds the regions of space that the face reps enclose and makes one volume rep of each.
// KROhkVolRepGen::Run gives the engine the face reps as skin cells, then one connection per edge
// listing the skins that meet there, and lets it separate the regions. KROhkDisconnect3D answers
// the two questions that connections do not settle: whether a skin lies inside others, and on
// which side of a set of skins the matter is. The map `_skinCells` links the two steps, so the
// skins must exist before the connections.
const char kDisconnectUnit[] = "TopologicalOperators/Thick.m/src/KROhkDisconnect3D";
const char kGenUnit[] = "TopologicalOperators/Thick.m/src/KROhkVolRepGen";
// The rows of the two units in the debug pilot's table.
const int kDisconnect3DRow = 24;
const int kVolRepGenRow = 113;
// The mass properties' precision of the numerical matter test.
const double kVolumePrecision = 0.01;

int16_t DisconnectTrace() {
  static const int16_t level = KROhkDbgPilot::InitDbg(kDisconnect3DRow);
  return level;
}
int16_t GenTrace() {
  static const int16_t level = KROhkDbgPilot::InitDbg(kVolRepGenRow);
  return level;
}

int64_t TagOf(const KROGeometry* g) { return g ? static_cast<int64_t>(g->GetPersistentTag()) : 0; }

// The client ids are the face reps passed to AddSkinCell, so this cast back is valid only for ids
// that come from there.
KROhkFaceRep* FaceRepOf(void* clientId) { return static_cast<KROhkFaceRep*>(clientId); }

// The input faces around an edge, each with the edge's orientation in it.
std::vector<std::pair<KROFace*, int16_t>> FacesAround(KROEdge* edge, KROBody* body) {
  // The orientation goes with each use of the edge, so a face met twice by the iterator gives two
  // entries. Without an iterator the list is empty.
  std::vector<std::pair<KROFace*, int16_t>> faces;
  std::unique_ptr<KROBoundedCellsIterator> it(edge->CreateBoundedCellsIterator(body));
  int16_t o = 0;
  for (KROCell* c = it ? it->Next(&o) : nullptr; c; c = it->Next(&o))
    if (c->GetDimension() == 2) faces.emplace_back(static_cast<KROFace*>(c), o);
  return faces;
}

// The boundary of a face rep for the point-in-volume operator: its loops
// one after the other, each p-curve run the way its loop walks it.
void AppendBoundary(KROhkFaceRep* faceRep, std::vector<int>& counts, std::vector<KROPCurve*>& pcurves,
                    std::vector<KROCrvParam>& starts, std::vector<KROCrvParam>& ends) {
  // Exactly one count is added per call, even 0, which keeps the counts in step with the
  // containers and lets the caller detect a face rep without boundary.
  int n = 0;
  if (faceRep->GetNbLoops() > 0) {
    for (int32_t l = 0; l < faceRep->GetNbLoops(); ++l) {
      KROhkLoopRep* loop = faceRep->GetLoop(l);
      KROhkPCIter stack;
      int16_t o = 0;
      for (KROhkPCurveRep* p = loop->NextPCRep(stack, nullptr, o); p; p = loop->NextPCRep(stack, p, o)) {
        // A p-curve walked backwards swaps its ends: parameters 0 and 5 are given as start 5 and
        // end 0. The boundary then runs on from one curve to the next.
        const bool forwards = o >= 0;
        pcurves.push_back(p->GetPCurve());
        starts.push_back(p->GetEndCrvParm(forwards ? 0 : 1));
        ends.push_back(p->GetEndCrvParm(forwards ? 1 : 0));
        ++n;
      }
    }
  } else if (KROFace* face = faceRep->GetFace()) {
    for (int32_t d = 1; d <= face->GetNbDomains(); ++d) {
      KRODomain* domain = face->GetDomain(d);
      for (int32_t c = 1; c <= domain->GetNbCellUses(); ++c) {
        int16_t o = 0;
        auto* edge = static_cast<KROEdge*>(domain->GetCell(c, &o));
        auto* pc = static_cast<KROPCurve*>(edge->GetGeometryOnCell(face, o));
        // An edge without a p-curve on the face is left out and not counted; counting it would
        // shift the curves of the containers that follow.
        if (!pc) continue;
        pcurves.push_back(pc);
        starts.push_back(o >= 0 ? pc->GetStartParam() : pc->GetEndParam());
        ends.push_back(o >= 0 ? pc->GetEndParam() : pc->GetStartParam());
        ++n;
      }
    }
  }
  counts.push_back(n);
}
}  // namespace

// ---------------------------------------------------------------- the engine's questions

KROhkDisconnect3D::KROhkDisconnect3D(KROhkContext* context, KROBody* body) : _context(context), _body(body) {}

KROhkDisconnect3D::~KROhkDisconnect3D() {
  _context = nullptr;
  _body = nullptr;
}

bool KROhkDisconnect3D::Traces() const { return DisconnectTrace() > 0; }

// One inner point of the tested face rep answers for the whole of it. This holds as long as the
// skins do not cross the containers, for a face rep partly inside would be judged by that point
// alone.
long KROhkDisconnect3D::IsContainedCB(void* tested, long count, void** containers) const {
  KROhkFaceRep* faceRep = FaceRepOf(tested);
  KROSurParam uv;
  faceRep->GiveInsidePoint(uv);
  KROMathPoint point;
  faceRep->GetSurface()->Evaluate(uv.GetU(), uv.GetV(), &point);
  std::vector<int> counts;
  std::vector<KROPCurve*> pcurves;
  std::vector<KROCrvParam> starts, ends;
  std::vector<KROSurLimits> boxes;
  // The containers are joined into one boundary: a count and a box for each, and the p-curves with
  // their ends one after the other.
  for (long i = 0; i < count; ++i) {
    KROhkFaceRep* c = FaceRepOf(containers[i]);
    if (!c) KROhkFail(2401, kDisconnectUnit);
    AppendBoundary(c, counts, pcurves, starts, ends);
    if (counts.back() == 0) KROhkFail(2404, kDisconnectUnit);
    boxes.push_back(c->GetUVLimits());
  }
  // Without containers there is no volume to be inside of, and the operator is not built.
  if (counts.empty()) return 0;
  KROPositionPtVol position(_context->GetFactory(), static_cast<int>(counts.size()), counts.data(), pcurves.data(),
                            starts.data(), ends.data(), boxes.data(), point, _context->GetTolerance());
  position.Run();
  const int where = position.GetPosition();
  // Only position 1 counts as contained. A point on the boundary, position 0, is answered as
  // outside and shown in the trace.
  const long answer = where == 1 ? 1 : 0;
  if (answer) KROhkSpecialCase::SpecialCase0014(_context, nullptr);
  if (Traces()) {
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "KROhkDisconnect3D::IsContainedCB - FRep " << faceRep->GetNumber() << " in";
    for (long i = 0; i < count; ++i) out << " " << FaceRepOf(containers[i])->GetNumber();
    out << " : " << answer << "\n";
    if (where == 0) out << "KROhkDisconnect3D::IsContainedCB - PB : the point lies on the containers' boundary\n";
  }
  return answer;
}

// The answer is 1 when the matter is inside and 0 when it is not. The comparison with the input
// comes first, as it needs no integration; the computed volume decides only when that comparison
// gives -1.
long KROhkDisconnect3D::IsMatterInsideCB(long count, void** cells, int* matterToLeft) const {
  if (Traces()) {
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "KROhkDisconnect3D::IsMatterInsideCB -";
    for (long i = 0; i < count; ++i)
      out << " FRep " << FaceRepOf(cells[i])->GetNumber() << " (face " << TagOf(FaceRepOf(cells[i])->GetFace())
          << ", " << matterToLeft[i] << ")";
    out << "\n";
  }
  int16_t answer = IsMatterInsideLogical(count, cells, matterToLeft);
  if (answer == -1)
    answer = IsMatterInsideNumerical(count, cells, matterToLeft);
  else
    KROhkSpecialCase::SpecialCase0021(_context, nullptr);
  if (Traces()) KROPLXOutput::std_out << "KROhkDisconnect3D::IsMatterInsideCB - answer " << answer << "\n";
  return answer;
}

// Lets each face rep vote by its ancestor's topology and keeps the answer only if all agree. It is
// 1, 0, or -1 for undecided; an empty set of cells is undecided too.
int16_t KROhkDisconnect3D::IsMatterInsideLogical(long count, void** cells, const int* matterToLeft) const {
  int16_t result = -1;
  KRODomain* commonShell = nullptr;
  const char* why = nullptr;
  for (long i = 0; i < count && !why; ++i) {
    KROhkFaceRep* f = FaceRepOf(cells[i]);
    // A vote is worth something only if the face rep still matches one input face, for the
    // location of that face's shell is used at the end.
    if (f->GetTrustLevel() != 4 || !f->IsIsoTopological()) {
      why = "a face rep not certain of its ancestor's topology";
      break;
    }
    KROFace* ancestor = f->GetSingleAncestorFace();
    KRODomain* shell = ancestor ? KROTopTools::GetShell(_body, ancestor) : nullptr;
    // One common input shell is required, since its location turns or keeps the votes of all the
    // cells together.
    if (!shell || (i > 0 && shell != commonShell)) {
      why = "face reps of different input shells";
      break;
    }
    commonShell = shell;
    // The engine's 1 or 0 becomes a side of 1 or -1, comparable with the face rep's matter side.
    // Equal sides vote 1, opposite sides vote 0, and any other value of the matter side is
    // undecided.
    const int16_t side = matterToLeft[i] ? 1 : -1;
    int16_t vote = -1;
    if (f->GetVSideVsFRep() == side)
      vote = 1;
    else if (f->GetVSideVsFRep() == -side)
      vote = 0;
    if (vote == -1) {
      why = "an undecided matter side";
      break;
    }
    if (result != -1 && vote != result) {
      why = "contradictory votes";
      break;
    }
    result = vote;
  }
  if (why) result = -1;
  if (result != -1 && commonShell) {
    // Location 1 keeps the vote and -1 turns it: a common vote of 1 becomes 0. The subtraction is
    // right because the result is 0 or 1 at this point.
    const int16_t location = commonShell->GetLocation();
    if (location == -1)
      result = static_cast<int16_t>(1 - result);
    else if (location != 1) {
      why = "an input shell bounding no volume";
      result = -1;
    }
  }
  if (Traces()) {
    KROPLXOutput& out = KROPLXOutput::std_out;
    if (why) out << "KROhkDisconnect3D::IsMatterInsideLogical - undecided: " << why << "\n";
    out << "KROhkDisconnect3D::IsMatterInsideLogical - answer " << result << "\n";
  }
  return result;
}

int16_t KROhkDisconnect3D::IsMatterInsideNumerical(long count, void** cells, const int* matterToLeft) const {
  const double volume = CalculateVolume(count, cells, matterToLeft);
  // A sum of exactly zero answers 0.
  const int16_t answer = volume > 0 ? 1 : 0;
  if (Traces())
    KROPLXOutput::std_out << "KROhkDisconnect3D::IsMatterInsideNumerical - volume " << volume << " answer "
                          << answer << "\n";
  return answer;
}

double KROhkDisconnect3D::CalculateVolume(long count, void** cells, const int* matterToLeft) const {
  KRODynMassProperties3DPLX mass(_body, kVolumePrecision);
  double sum = 0;
  for (long i = 0; i < count; ++i) {
    double volume = 0;
    FaceRepOf(cells[i])->CalculateMassProperties(mass, &volume, nullptr, nullptr, nullptr);
    // A skin with its matter to the left is subtracted and the others are added. Volumes of 5 to
    // the left and 8 not to the left give -5 + 8 = 3, hence the answer 1. One skin's value means
    // nothing by itself; only the sum over the closed set does.
    sum -= matterToLeft[i] ? volume : -volume;
  }
  return sum;
}

void KROhkDisconnect3D::DumpCB(void* clientId) const {
  if (!Traces()) return;
  const KROhkFaceRep* f = FaceRepOf(clientId);
  KROPLXOutput::std_out << "FRep " << (f ? f->GetNumber() : 0) << "\n";
}

// ---------------------------------------------------------------- the generator

KROhkVolRepGen::KROhkVolRepGen(KROhkContext* context, KRODomain* domain) : _context(context), _domain(domain) {}

KROhkVolRepGen::~KROhkVolRepGen() { Clean(); }

// The context goes as well, and Run needs it, so a generator cannot be run again after this.
void KROhkVolRepGen::Clean() {
  _engine.reset();
  _skinCells.clear();
  _context = nullptr;
  _domain = nullptr;
}

// Run puts a new engine in the place of one set here.
void KROhkVolRepGen::SetEngine(std::unique_ptr<KROhkDisconnect3D> engine) {
  if (engine.get() != _engine.get()) _engine = std::move(engine);
}

// Null for a face rep that was not given to the engine.
KROSkinCell* KROhkVolRepGen::SkinCellOf(KROhkFaceRep* faceRep) const {
  const auto it = _skinCells.find(faceRep);
  return it == _skinCells.end() ? nullptr : it->second;
}

// Returns the number of regions, hence of volume reps created. Each run starts from an empty map
// and a new engine, so nothing is carried over from a former run.
int32_t KROhkVolRepGen::Run() {
  _skinCells.clear();
  _engine = std::make_unique<KROhkDisconnect3D>(_context, _context->GetInitialBody());
  const int32_t skins = CreateFaceSkinCells();
  int32_t connectors = 0;
  // With the pilot's option on, the untouched edges have edge reps and are met in
  // CreateERepsConnectors; with it off they are taken from the input domain. An edge thus does not
  // give two connections.
  if (!_context->GetPilot().GetUntouchedEdgeRepsCreation()) connectors += CreateUntouchedEdgesConnectors();
  connectors += CreateERepsConnectors();
  if (GenTrace() > 0)
    KROPLXOutput::std_out << "KROhkVolRepGen::Run - " << skins << " FRep actives, " << connectors
                          << " connecteurs\n";
  _engine->Disconnect();
  const int32_t regions = static_cast<int32_t>(_engine->GetNumberOfDisconnectCells());
  for (int32_t i = 0; i < regions; ++i) {
    auto* volRep = new KROhkVolRep(_context, _engine->GetDisconnectCell(i));
    // The shells are read while the engine is alive, because the skin cells and their shell
    // indexes are asked from it.
    volRep->SetShellsAndFaces(_engine.get());
  }
  _engine.reset();
  // The map holds pointers to the cells of the engine just released, so it is emptied with it.
  _skinCells.clear();
  return regions;
}

int32_t KROhkVolRepGen::CreateFaceSkinCells() {
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::FRep);
  int32_t n = 0;
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkFaceRep* f = KROhkFaceRep::Cast(e);
    // The connectors skip trust levels up to 1, the same limit as here. Changing one without the
    // other would let a face rep without a skin cell into a connection.
    if (!f || f->GetTrustLevel() < 2) continue;
    _skinCells[f] = _engine->AddSkinCell(f);
    if (GenTrace() > 0) {
      KROPLXOutput& out = KROPLXOutput::std_out;
      KROFace* ancestor = f->GetSingleAncestorFace();
      out << "   " << n << " FRep " << f->GetNumber() << " face initiale " << TagOf(ancestor);
      // Marked as intact when the face rep still carries its ancestor face itself.
      if (ancestor && f->GetFace() == ancestor) out << " *INTACTE*";
      if (GenTrace() > 1) {
        out << " " << f->GetNbEdges() << " aretes";
        if (!ancestor || f->GetFace() != ancestor) out << " surface " << TagOf(f->GetSurface());
      }
      out << "\n";
    }
    ++n;
  }
  return n;
}

// Side 1 gives flag 1 and any other side gives 0. With `search` on, an entry with the same cell
// and flag is reused and its index returned; the same cell with the other flag is a new entry, as
// both sides of a skin can meet at one edge.
int32_t KROhkVolRepGen::AddToConnector(KROSkinCell* cell, int16_t side, Connector& connector, int16_t search) {
  const int flag = side == 1 ? 1 : 0;
  if (search)
    for (size_t i = 0; i < connector.cells.size(); ++i)
      if (connector.cells[i] == cell && connector.flags[i] == flag) return static_cast<int32_t>(i);
  connector.cells.push_back(cell);
  connector.flags.push_back(flag);
  return static_cast<int32_t>(connector.cells.size() - 1);
}

int32_t KROhkVolRepGen::Give(Connector& connector) {
  // An edge around which no active face rep was found gives no connection and is not counted.
  if (connector.cells.empty()) return 0;
  _engine->AddConnection(static_cast<int>(connector.cells.size()), connector.cells.data(), connector.flags.data());
  return 1;
}

// Covers the input edges that the run left alone: not touched and without an edge rep. Those with
// an edge rep are left to CreateERepsConnectors.
int32_t KROhkVolRepGen::CreateUntouchedEdgesConnectors() {
  if (!_domain) return 0;
  KROBody* body = _context->GetInitialBody();
  int32_t n = 0;
  KROOrderedCellsIter it(_domain, 1);
  for (KROEdge* edge = it.NextEdge(); edge; edge = it.NextEdge()) {
    if (KROhkUtilAttrib::GetTouchFlag(_context, edge) || KROhkEdgeRep::Find(_context, edge)) continue;
    Connector connector;
    for (const auto& [face, side] : FacesAround(edge, body)) {
      KROhkFaceRep* f = KROhkFaceRep::Find(_context, face);
      // Around an untouched edge each input face must have its face rep; a missing one would leave
      // the connection open, so the run fails.
      if (!f) KROhkFail(11201, kGenUnit);
      if (f->GetTrustLevel() <= 1) continue;
      // No search: each use of the edge by a face is kept, even when the same face comes twice
      // with the same orientation.
      AddToConnector(SkinCellOf(f), side, connector, 0);
      if (GenTrace() > 0)
        KROPLXOutput::std_out << "   " << static_cast<int32_t>(connector.cells.size() - 1) << " FRep "
                              << f->GetNumber() << " side " << side << " vside " << f->GetVSideVsFRep()
                              << " face " << TagOf(face) << "\n";
    }
    n += Give(connector);
  }
  return n;
}

// Gives one connection per final edge rep. The skins come from its p-curve reps, or from the faces
// around its input edge when it has none.
int32_t KROhkVolRepGen::CreateERepsConnectors() {
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::ERep);
  const int16_t untouched = _context->GetPilot().GetUntouchedEdgeRepsCreation();
  int32_t n = 0;
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkEdgeRep* edgeRep = KROhkEdgeRep::Cast(e);
    if (!edgeRep || !edgeRep->IsFinal()) continue;
    Connector connector;
    if (!edgeRep->GetFirstPCRep()) {
      // Such an edge rep counts only when the pilot creates edge reps for untouched edges.
      if (!untouched) continue;
      KROEdge* input = edgeRep->GetInitEdge();
      if (!input) KROhkFail(11202, kGenUnit);
      for (const auto& [face, side] : FacesAround(input, _context->GetInitialBody())) {
        KROhkFaceRep* f = KROhkFaceRep::Find(_context, face);
        // Unlike the untouched edges above, a face without a face rep is passed over here.
        if (!f || f->GetTrustLevel() <= 1) continue;
        AddToConnector(SkinCellOf(f), side, connector, 1);
      }
    } else {
      for (KROhkPCurveRep* p = edgeRep->GetFirstPCRep(); p; p = p->GetNextInERep()) {
        // A p-curve rep can have a face rep on either side of it on the surface, so both are asked
        // for; an absent one is skipped.
        for (int16_t side : {int16_t{1}, int16_t{-1}}) {
          KROhkFaceRep* f = p->GetFRepOnSurf(side);
          if (!f || f->GetTrustLevel() <= 1) continue;
          // The side is known relative to the p-curve, but the engine needs it relative to the
          // edge rep and to the oriented skin. One reversal turns it and two cancel out: side 1
          // with orientations -1 and 1 becomes -1, with -1 and -1 it stays 1.
          const int16_t s = p->GetOriVsERep() * f->GetOrientation() < 0 ? static_cast<int16_t>(-side) : side;
          // The search keeps one entry per skin and side when several p-curve reps of the edge rep
          // lead to the same face rep.
          AddToConnector(SkinCellOf(f), s, connector, 1);
          if (GenTrace() > 0)
            KROPLXOutput::std_out << "   FRep " << f->GetNumber() << " " << KROhkPCurveRep::SideLetter(s) << "\n";
        }
      }
    }
    if (GenTrace() > 0)
      KROPLXOutput::std_out << "   ERep " << edgeRep->GetNumber() << " : " << static_cast<int32_t>(connector.cells.size())
                            << " skins\n";
    n += Give(connector);
  }
  return n;
}
