// The 2D rebuild of one surface rep: its laid edge reps into face reps, by
// walking one closed chain (simple mode) or through the region engine
// (general mode).
#include "KROhkRebuild2D.h"

#include <algorithm>
#include <memory>

#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkGEdge.h"
#include "KROhkLoopRep.h"
#include "KROhkPilot.h"
#include "KROhkSubset.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkRebuild2D";
// The row of the 2D rebuild in the debug pilot's unit table.
const int kRebuild2DRow = 103;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kRebuild2DRow); }

const char* CategoryName(int32_t c) { return c == 1 ? "min" : c == 2 ? "max" : "qcq"; }
}  // namespace

KROhkRebuild2D::KROhkRebuild2D(KROhkContext* context, KROhkSubset1DOnSRep* subset)
    : _context(context), _subset(subset) {}

KROhkRebuild2D::~KROhkRebuild2D() { Reset(); }

// Drops the face rep pointers without deleting the face reps, deletes the engine and gives back
// the mark, which is set to 0 on all AccuPts before its release. Skin cells and connectors are not
// touched here: RunGeneral deletes them on both its ways out.
void KROhkRebuild2D::Reset() {
  std::vector<KROhkFaceRep*>().swap(_faceReps);
  delete _engine;
  _engine = nullptr;
  _vSideGuess = 2;
  if (_mark) {
    KROhkChainMaster* chain = _context->GetChain(KROhkContext::AcPt);
    KROhkAlgoElt::SetMarkOnAll(chain, _mark, 0);
    KROhkAlgoElt::ReleaseMark(chain, _mark, "KROhkRebuild2D::RunGeneral");
    _mark = 0;
  }
}

KROhkSurfRep* KROhkRebuild2D::GetSurfRep() const { return _subset ? _subset->GetSharedSRep() : nullptr; }

KROhkFaceRep* KROhkRebuild2D::GetFaceRep(int32_t index) const {
  if (_faceReps.empty() || index < 0 || index >= GetNbFaceReps()) KROhkFail(10302, kUnit);
  return _faceReps[static_cast<size_t>(index)];
}

// Once CreateConnections has numbered the connectors, a point's mark is its connector's index plus
// one, and 0 means none. Before that the marks hold class numbers, and after DeleteConnections the
// range test gives nullptr for all points.
KROhkConnector2D* KROhkRebuild2D::GetConnectorOf(const KROhkAccuPt* accuPt) const {
  if (!accuPt || !_mark) return nullptr;
  const int32_t at = accuPt->GetMark(_mark);
  return at >= 1 && at <= static_cast<int32_t>(_connectors.size()) ? _connectors[static_cast<size_t>(at - 1)]
                                                                     : nullptr;
}

void KROhkRebuild2D::Dump(KROPLXOutput& out) const {
  out << std::string(48, '=').c_str() << "\n _Subset1D #" << (_subset ? _subset->GetNumber() : 0) << " "
      << GetNbFaceReps() << " reconstruites : ";
  for (size_t i = 0; i < _faceReps.size(); ++i)
    out << "  _FaceReps[" << static_cast<int32_t>(i) << "]=" << _faceReps[i]->GetNumber();
  out << "\n" << std::string(48, '=').c_str() << "\n";
}

// Starts with Reset, so the face reps of an earlier run are no longer reachable from here. A
// result of 0 comes from simple mode alone, when it could not make a loop; the caller may then run
// again in general mode.
int16_t KROhkRebuild2D::Run(int16_t mode) {
  Reset();
  const int16_t trace = Trace();
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (trace)
    out << "KROhkRebuild2D::Run() - Entree \n"
        << (mode ? "   par l'algo du disconnect \n" : "   par reconstruction simple \n") << "   sur le subset #"
        << (_subset ? _subset->GetNumber() : 0) << "\n";
  int16_t built = 0;
  if (mode == Simple)
    built = RunSimple();
  else if (mode == General)
    built = RunGeneral();
  else
    KROhkFail(10301, kUnit);
  ComputeFRepIsoTopology();
  if (trace) out << "KROhkRebuild2D::Run() - Sortie \n";
  if (trace >= 2) Dump(out);
  return built;
}

// ---------------------------------------------------------------- simple mode

int16_t KROhkRebuild2D::RunSimple() {
  int16_t reversed = 0;
  KROhkLoopRep* loop = CreateLoopSimple(reversed);
  if (!loop) return 0;
  KROhkFaceRep* face = new KROhkFaceRep(_context, GetSurfRep()->GetImage(), 2);
  _faceReps.push_back(face);
  face->AddLoop(loop);
  face->SetVSideVsFRep(_vSideGuess);
  loop->CollectInitialFaces(face);
  if (reversed) face->SetTrustLevel(1);
  return 1;
}

// Follows the p-curve reps from point to point, starting from the first edge rep. nullptr says
// that the subset is not one plain closed chain, and the half-built loop is freed by the
// unique_ptr; inconsistent data ends in KROhkFail instead.
KROhkLoopRep* KROhkRebuild2D::CreateLoopSimple(int16_t& reversed) {
  reversed = 0;
  if (!_subset || _subset->GetNbCellReps() == 0) return nullptr;
  KROhkSurfRep* surfRep = GetSurfRep();
  if (!surfRep) KROhkFail(10312, kUnit);
  const int32_t nbEdges = _subset->GetNbCellReps();
  KROhkEdgeRep* firstEdge = KROhkEdgeRep::Cast(_subset->GetCellRep(0));
  if (!firstEdge || !firstEdge->GetFirstPCRep()) KROhkFail(10313, kUnit);
  KROhkPCurveRep* start = nullptr;
  for (KROhkPCurveRep* p = firstEdge->GetFirstPCRep(); p && !start; p = p->GetNextInERep())
    if (p->GetSurfRep() == surfRep) start = p;
  if (!start) return nullptr;
  if (Trace()) KROPLXOutput::std_out << "KROhkRebuild2D::CreateLoop() sur " << surfRep->GetNumber() << " - entree\n";
  std::unique_ptr<KROhkLoopRep> loop(new KROhkLoopRep(_context));
  KROSurface* surface = surfRep->GetImage();
  KROhkPCurveRep* p = start;
  const KROhkAccuPt* arrival = nullptr;  // where the walk came to
  for (int32_t i = 1;; ++i) {
    // Ends a walk that keeps circling without coming back to start.
    if (i > nbEdges) KROhkFail(10314, kUnit);
    KROhkAccuPt* ends[2] = {p->GetEndAccuPt(0), p->GetEndAccuPt(1)};
    // Exactly two p-curve reps must meet at each end. One would be a loose end and three a branch,
    // where the choice of the next one would no longer be forced.
    if (!ends[0] || !ends[1] || ends[0]->GetNbAdjPCReps() != 2 || ends[1]->GetNbAdjPCReps() != 2) return nullptr;
    KROhkEdgeRep* e = p->GetOwningERep();
    if (!e || e->IsTwoSidedOn(surface)) return nullptr;
    const int16_t f = p->GetFaceSideVsERep();
    if (f != 1 && f != -1) return nullptr;
    // A guess turning the walk back where it came from: not one chain.
    KROhkAccuPt* exit = p->GetFaceSideGuess() == 1 ? ends[1] : ends[0];
    if (arrival && (p->GetFaceSideGuess() == 1 ? ends[0] : ends[1]) != arrival) return nullptr;
    arrival = exit;
    // Only the last edge asks for closure: with 4 edges the requests are 0, 0, 0, 1. With 0,
    // Append finds closure and sense from the vertex reps and compares the sense with the one
    // given here, which is that of the p-curve.
    loop->Append(p, static_cast<int16_t>(p->GetOriVsERep() * f), i == nbEdges ? int16_t{1} : int16_t{0}, 0);
    if (p->GetPCurve()->GetSurface() != surface) KROhkFail(10315, kUnit);
    if (p->GetVolSideGuess() != 2) _vSideGuess = KROhkUtil::MergeSides(_vSideGuess, p->GetVolSideGuess());
    // Of the two meeting at the exit, takes the one that is not p. When a single closed edge fills
    // both places, this gives p again, which is start, and the walk ends with i = 1.
    KROhkPCurveRep* next = exit->GetAdjPCRep(0) == p ? exit->GetAdjPCRep(1) : exit->GetAdjPCRep(0);
    if (!next->GetOwningERep() || !_subset->Contains(next->GetOwningERep())) return nullptr;
    if (next == start) {
      // Coming back too early means that edges are left over, as with two separate chains.
      if (i != nbEdges) return nullptr;
      break;
    }
    p = next;
  }
  // A clockwise result is turned so that the loop is counterclockwise, and RunSimple records the
  // change with SetTrustLevel(1).
  if (loop->GetCCW() == -1) {
    loop->Reverse();
    reversed = 1;
  }
  return loop.release();
}

// ---------------------------------------------------------------- general mode

int16_t KROhkRebuild2D::RunGeneral() {
  KROhkChainMaster* accuPts = _context->GetChain(KROhkContext::AcPt);
  _mark = KROhkAlgoElt::FindFreeMark(accuPts);
  KROhkAlgoElt::ReserveMark(accuPts, _mark);
  KROhkAlgoElt::SetMarkOnAll(accuPts, _mark, 0);
  bool done = false;
  // Runs on any way out before done is set, such as an exception from one of the steps below. Skin
  // cells and connectors go before Reset, because the skin cells were built on the engine that
  // Reset deletes.
  struct Cleanup {
    KROhkRebuild2D* rebuild;
    bool& done;
    ~Cleanup() {
      if (done) return;
      if (Trace()) KROPLXOutput::std_out << "KROhkRebuild2D::Run() - KROCatchOthers - Entree \n";
      rebuild->DeleteSkinCells();
      rebuild->DeleteConnections();
      rebuild->Reset();
    }
  } cleanup{this, done};
  // The order matters: skin cells are built on the engine, the connections hand skin cells to it,
  // and Disconnect works on both. The engine itself stays until the next Reset, while skin cells
  // and connectors go once the face reps exist.
  _engine = new KROhkDisconnect2D(_context, this);
  CreateSkinCells();
  CreateConnections();
  _engine->Disconnect();
  CreateFaceRepsGeneral();
  DeleteSkinCells();
  DeleteConnections();
  done = true;
  return 1;
}

void KROhkRebuild2D::CreateSkinCells() {
  KROSurface* surface = GetSurfRep()->GetImage();
  for (int32_t i = 0; i < _subset->GetNbCellReps(); ++i) {
    KROhkEdgeRep* e = KROhkEdgeRep::Cast(_subset->GetCellRep(i));
    if (!e || !e->GetFirstPCRep()) KROhkFail(10305, kUnit);
    for (KROhkPCurveRep* n = e->GetFirstPCRep(); n; n = n->GetNextInERep()) {
      if (n->GetPCurve()->GetSurface() != surface) continue;
      KROhkSkinCell2D* joined = nullptr;
      // Looks only at the p-curve reps before n that already have a skin cell. One running between
      // the same two AccuPts shares it, with the ends compared crosswise if the two run in
      // opposite senses: c from P to Q matches n from Q to P. Different AccuPts give separate
      // cells, even within one edge rep.
      for (KROhkPCurveRep* c = e->GetFirstPCRep(); c != n && !joined; c = c->GetNextInERep()) {
        if (c->GetPCurve()->GetSurface() != surface || !c->GetSkinCell()) continue;
        const bool same = c->GetOriVsERep() == n->GetOriVsERep();
        const bool match = same ? c->GetEndAccuPt(0) == n->GetEndAccuPt(0) && c->GetEndAccuPt(1) == n->GetEndAccuPt(1)
                                : c->GetEndAccuPt(0) == n->GetEndAccuPt(1) && c->GetEndAccuPt(1) == n->GetEndAccuPt(0);
        if (match) joined = c->GetSkinCell();
      }
      if (joined) {
        joined->AppendPCRep(n);
        continue;
      }
      _skinCells.push_back(new KROhkSkinCell2D(_engine));
      _skinCells.back()->AppendPCRep(n);
    }
  }
}

void KROhkRebuild2D::DeleteSkinCells() {
  for (KROhkSkinCell2D* cell : _skinCells) {
    // The back pointers are cleared first; otherwise the p-curve reps would go on pointing at a
    // deleted cell.
    for (int16_t k = 0; k < cell->GetNbPCReps(); ++k) cell->GetPCRep(k)->SetSkinCell(nullptr);
    delete cell;
  }
  _skinCells.clear();
}

void KROhkRebuild2D::DecodeClassNumber(int32_t classNumber, int32_t& classIndex, int32_t categories[2]) const {
  // Undoes the class number made in CreateConnections. With 10 points, class 57 gives 56 / 10 = 5,
  // so U is 5 / 3 = 1 and V is 5 % 3 = 2. Subtracting 1 keeps the last group in its own category:
  // 60 gives 59 / 10 = 5 and not 6.
  classIndex = classNumber <= 0 || _nbAccuPts <= 0 ? 0 : (classNumber - 1) / _nbAccuPts;
  categories[0] = classIndex / 3;
  categories[1] = classIndex % 3;
}

// One mark per point carries the whole work. It is 0 for points left out, -1 for ends of the
// subset's p-curve reps, then a positive class number, the same number negated once a connector
// exists for it, and at last the connector's index plus one. Each pass relies on the sign left by
// the one before.
void KROhkRebuild2D::CreateConnections() {
  KROhkSurfRep* surfRep = GetSurfRep();
  const int32_t n = surfRep->GetNbAccuPts();
  _nbAccuPts = n;
  for (int32_t i = 0; i < n; ++i) surfRep->GetAccuPt(i)->SetMark(_mark, 0);
  // The points the subset's p-curve reps end at.
  int32_t nbPCReps = 0;
  for (int32_t i = 0; i < _subset->GetNbCellReps(); ++i) {
    KROhkEdgeRep* e = KROhkEdgeRep::Cast(_subset->GetCellRep(i));
    if (!surfRep->FindERep(e)) KROhkFail(10307, kUnit);
    for (KROhkPCurveRep* p = e->GetFirstPCRep(); p; p = p->GetNextInERep()) {
      if (p->GetSurfRep() != surfRep) continue;
      for (int end = 0; end < 2; ++end) {
        if (!p->GetEndAccuPt(end)) KROhkFail(10308, kUnit);
        p->GetEndAccuPt(end)->SetMark(_mark, -1);
      }
      ++nbPCReps;
    }
  }
  if (nbPCReps == 0) return;
  // Classes: the ring of twins, and where each point lies against the
  // closing borders.
  const KROOffSurAtt* att = surfRep->GetOffSurAtt();
  const bool closed[2] = {att && att->GetClosureLevel(0) != 0, att && att->GetClosureLevel(1) != 0};
  int32_t group = 0;
  for (int32_t i = 0; i < n; ++i) {
    KROhkAccuPt* a = surfRep->GetAccuPt(i);
    // Also passes over twins that an earlier ring has already classified, so each ring is handled
    // once and group cannot exceed n.
    if (a->GetMark(_mark) != -1) continue;
    ++group;
    std::vector<KROhkAccuPt*> ring;
    KROhkAccuPt* t = a;
    do {
      // Takes in the whole ring, including twins still at 0: those receive a class as well,
      // although no p-curve rep of the subset ends there.
      ring.push_back(t);
      t = t->GetNextTwin();
    } while (t && t != a);
    bool pole = false;
    for (KROhkAccuPt* r : ring)
      if (r->IsAPoleInTwins()) {
        pole = true;
        break;
      }
    std::vector<int32_t> category(ring.size() * 2, 0);
    for (size_t k = 0; k < ring.size(); ++k) {
      for (int d = 0; d < 2; ++d)
        if (closed[d])
          category[2 * k + static_cast<size_t>(d)] =
              ring[k]->IsOnBorder(2 * d) ? 1 : ring[k]->IsOnBorder(2 * d + 1) ? 2 : 0;
      // Category and group share one number. For n = 8, group 3, U on its second border and V on
      // none, it is (3 * 2 + 0) * 8 + 3 = 51. A ring with a pole keeps the bare group, so that all
      // its points fall in one class whatever border they lie on.
      const int32_t value = pole ? group : (3 * category[2 * k] + category[2 * k + 1]) * n + group;
      ring[k]->SetMark(_mark, value);
    }
    if (pole) continue;
    // Points far from a closure that other points of the ring lie on take
    // the class of the nearest of those.
    for (int d = 0; d < 2; ++d) {
      std::vector<size_t> onBorder;
      for (size_t k = 0; k < ring.size(); ++k)
        if (category[2 * k + static_cast<size_t>(d)] > 0) onBorder.push_back(k);
      if (onBorder.empty()) continue;
      for (size_t k = 0; k < ring.size(); ++k) {
        int32_t index = 0, cats[2] = {0, 0};
        // Read back from the mark and not from category, because the U pass may already have given
        // this point another class, and the V pass has to see it.
        DecodeClassNumber(ring[k]->GetMark(_mark), index, cats);
        if (cats[d] != 0) continue;
        KROhkSpecialCase::SpecialCase0006(_context, nullptr);
        size_t nearest = onBorder.front();
        double best = -1;
        for (size_t b : onBorder) {
          const KROSurParam p = ring[k]->GetSurParam(), q = ring[b]->GetSurParam();
          const double du = p.GetU() - q.GetU(), dv = p.GetV() - q.GetV();
          if (best < 0 || du * du + dv * dv < best) {
            best = du * du + dv * dv;
            nearest = b;
          }
        }
        if (best < 0) KROhkFail(10309, kUnit);
        // Takes the neighbour's whole class number, so both its U and V categories come along, not
        // just the one being treated.
        ring[k]->SetMark(_mark, ring[nearest]->GetMark(_mark));
      }
    }
  }
  if (Trace()) {
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "KROhkRebuild2D::CreateConnections - " << " liste des accupts classifies :\n";
    for (int32_t i = 0; i < n; ++i) {
      const KROhkAccuPt* a = surfRep->GetAccuPt(i);
      const int32_t c = a->GetMark(_mark);
      out << "    #" << i << "  : " << a->GetNumber() << " classe " << c;
      if (c <= 0) {
        out << " -> exclu du subset courant\n";
        continue;
      }
      int32_t index = 0, cats[2] = {0, 0};
      DecodeClassNumber(c, index, cats);
      out << " -> categorie " << index << " = U" << CategoryName(cats[0]) << " , V" << CategoryName(cats[1]) << "\n";
    }
  }
  // One connector per class; the points hold its index.
  std::vector<std::pair<int32_t, size_t>> classes;
  for (int32_t i = 0; i < n; ++i) {
    KROhkAccuPt* a = surfRep->GetAccuPt(i);
    const int32_t c = a->GetMark(_mark);
    if (c <= 0) continue;
    _connectors.push_back(new KROhkConnector2D(_context, this));
    classes.emplace_back(c, _connectors.size());
    int counted = 0;
    bool allPoles = true;
    KROhkAccuPt* t = a;
    do {
      if (t->GetMark(_mark) == c) {
        ++counted;
        // The negative sign takes these points out of the outer loop, which skips c <= 0, so their
        // class does not get a second connector.
        t->SetMark(_mark, -c);
        if (!t->IsAPole()) allPoles = false;
      }
      t = t->GetNextTwin();
    } while (t && t != a);
    if (counted > 1) {
      if (allPoles)
        KROhkSpecialCase::SpecialCase0007(_context, nullptr);
      else
        KROhkSpecialCase::SpecialCase0006(_context, nullptr);
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    KROhkAccuPt* a = surfRep->GetAccuPt(i);
    const int32_t m = a->GetMark(_mark);
    if (m >= 0) continue;
    // Classes were stored as positive numbers and the mark is negative, hence -m. If class 57 was
    // the first one, a point marked -57 ends with mark 1 and joins _connectors[0]; being positive,
    // the mark is not treated again.
    const auto it = std::find_if(classes.begin(), classes.end(), [m](const auto& k) { return k.first == -m; });
    if (it == classes.end()) KROhkFail(10310, kUnit);
    a->SetMark(_mark, static_cast<int32_t>(it->second));
    _connectors[it->second - 1]->AppendAccuPt(a);
  }
  for (KROhkConnector2D* c : _connectors) {
    c->ComputeBoundedSkinCells();
    const int32_t k = c->GetNbBoundedSkinCells();
    if (k > nbPCReps) KROhkFail(10311, kUnit);
    if (k == 0) continue;
    std::vector<KROSkinCell*> cells;
    std::vector<int> flags;
    for (int32_t j = 0; j < k; ++j) {
      int16_t side = 0;
      cells.push_back(c->GetBoundedSkinCell(j, &side)->GetEngineCell());
      flags.push_back(side == 1 ? 0 : 1);
    }
    _engine->AddConnection(k, cells.data(), flags.data());
  }
  if (Trace()) {
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "KROhkRebuild2D::CreateConnections - " << " liste des connecteurs :\n";
    for (const KROhkConnector2D* c : _connectors) KROhkConnector2D::DumpConnector(out, c);
  }
}

void KROhkRebuild2D::DeleteConnections() {
  // Empties the context's whole GAcPt chain, not just the connectors listed here, so anything else
  // put in that chain does not outlive a general run.
  KROhkAlgoElt::DeleteAll(_context->GetChain(KROhkContext::GAcPt));
  _connectors.clear();
}

void KROhkRebuild2D::CreateFaceRepsGeneral() {
  if (Trace()) KROPLXOutput::std_out << "KROhkRebuild2D::CreateFaceReps() - Entree \n";
  KROSurface* surface = GetSurfRep()->GetImage();
  const long regions = _engine->GetNumberOfDisconnectCells();
  for (long r = 0; r < regions; ++r) {
    KRODisconnectCell* region = _engine->GetDisconnectCell(static_cast<int>(r));
    const long count = _engine->GetNumberOfSkinCells(region);
    KROhkFaceRep* face = nullptr;
    long current = 0;
    long skipped = 0;
    std::vector<KROhkPCurveRep*> reps;
    std::vector<int16_t> oris;
    // The face rep is made with its first loop, so a region whose skin cells are all skipped gets
    // none. Clearing both lists makes them ready for the next cycle.
    auto closeLoop = [&] {
      if (!face) {
        face = new KROhkFaceRep(_context, surface, 2);
        _faceReps.push_back(face);
      }
      KROhkLoopRep* loop = CreateLoopGeneral(reps, oris, face);
      face->AddLoop(loop);
      loop->CollectInitialFaces(face);
      reps.clear();
      oris.clear();
    };
    // Goes one step past the last skin cell to close the last loop. With cycles 0, 0, 1 the first
    // loop closes at k = 2, when the cycle changes, and the second at k = 3. Cells of one cycle
    // have to come one after another.
    for (long k = 0; k <= count; ++k) {
      if (k == count) {
        if (skipped < count) closeLoop();
        break;
      }
      long cycle = 0, flag = 0;
      KROSkinCell* engineCell = _engine->GetSkinCell(region, k, cycle, flag);
      if (cycle < 0) {
        ++skipped;
        continue;
      }
      if (cycle != current) {
        if (!reps.empty()) closeLoop();
        current = cycle;
      }
      KROhkSkinCell2D* cell = KROhkSkinCell2D::FromClientId(_engine->GetSkinCellClientId(engineCell));
      KROhkPCurveRep* ref = cell && cell->GetNbPCReps() > 0 ? KROhkGEdge::AsPCurveRep(cell->GetPCRep(0)) : nullptr;
      if (!ref) KROhkFail(10304, kUnit);
      // The flag gives the sense along the reference p-curve rep, and the inversion below restates
      // it against the edge rep. It then holds for whichever p-curve rep of the cell is used: flag
      // 1 with an opposed reference gives -1, and CreateLoopGeneral multiplies by the used one's
      // own orientation to return to its p-curve.
      int16_t o = flag ? int16_t{1} : int16_t{-1};
      if (ref->GetOriVsERep() == -1) o = KROhkUtil::InvertSide(o);
      KROhkPCurveRep* used = ref;
      if (cell->GetNbPCReps() > 1) {
        used = cell->FindBestPCRep(ref->GetOwningERep(), o);
        if (used != ref) KROhkSpecialCase::SpecialCase0017(_context, nullptr);
      }
      reps.push_back(used);
      oris.push_back(o);
    }
    const int16_t avoid = _context->GetPilot().GetAvoidSharedVerticesBetweenLoops();
    if (face && avoid != 0) face->MinimizeNumberOfLoopsInNonManifoldSituations(static_cast<int16_t>(avoid - 1), this);
  }
}

KROhkLoopRep* KROhkRebuild2D::CreateLoopGeneral(const std::vector<KROhkPCurveRep*>& reps,
                                                const std::vector<int16_t>& oris, KROhkFaceRep* faceRep) {
  const size_t n = reps.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Only the first pair is tested: if it does not chain in the order received, the whole list is
  // taken backwards. The order is turned through indexes, so reps and oris stay matched.
  if (n >= 2 && KROhkPCurveRep::AreNotChained(reps[0], oris[0], reps[1], oris[1])) std::reverse(order.begin(), order.end());
  std::unique_ptr<KROhkLoopRep> loop(new KROhkLoopRep(_context));
  for (size_t k = 0; k < n; ++k) {
    const size_t i = order[k];
    const int16_t s = oris[i] == 1 ? int16_t{1} : oris[i] == -1 ? int16_t{-1} : int16_t{0};
    // Each request is -1 except the last, which is 1, so closure is settled without asking the
    // vertex reps. With a sense of 1 or -1 as well, Append does not look at them at all, and the
    // order must already be right.
    loop->Append(reps[i], static_cast<int16_t>(s * reps[i]->GetOriVsERep()), k + 1 == n ? int16_t{1} : int16_t{-1}, 0);
  }
  for (size_t i = 0; i < n; ++i)
    if (reps[i]->GetVolSideGuess() != 2)
      faceRep->SetVSideVsSurf(KROhkUtil::MergeSides(faceRep->GetVSideVsSurf(), reps[i]->GetVolSideGuess()));
  return loop.release();
}

void KROhkRebuild2D::ComputeFRepIsoTopology() {
  // Covers the face reps of either mode, and does nothing when simple mode gave none.
  for (KROhkFaceRep* f : _faceReps) {
    f->ComputeInitMatterRelativeOri();
    f->ComputeIsoTopological();
  }
}
