// The relimitation of a swept solid on the graph of the pieces its limits'
// bodies cut it into.
#include "KROSweepRelimit2.h"

#include <algorithm>
#include <map>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalItem.h"
#include "KROPLXOutput.h"
#include "KROPositionOperators.h"
#include "KROMathBox.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "KROScopeExit.h"
#include "KROSimplifyOperator.h"
#include "KROSkinOperator.h"
#include "KROPlane.h"
#include "KROSurface.h"
#include "KROSweepKinds.h"
#include "KROSweepBoxes.h"
#include "KROSweepGraph.h"
#include "KROSweepJournal.h"
#include "KROSweepTrace.h"
#include "KROTopBodyTools.h"
#include "KROTopCutPieces.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"
#include "KROTopologicalOperator.h"
#include "KROVolume.h"

using kro_brepops::SGraph;
using kro_brepops::SGraphElem;
using kro_brepops::SGraphIter;
using kro_brepops::SGraphTrans;

namespace {

[[noreturn]] void Refuse() {
  (new KROTopOpInError(10, "TopOpInInvalidGeometry", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
}

// A point inside a piece is looked for this share of the split skin's box
// away from it, then nearer.
constexpr double kProbeShare = 0.01;

bool Holds(const std::vector<int>& list, int element) {
  return std::find(list.begin(), list.end(), element) != list.end();
}

// Transitions a flood may cross: any but those of the blocked body.
std::function<bool(const SGraphTrans*)> NotThrough(const KROBody* blocked) {
  return [blocked](const SGraphTrans* transition) { return transition->GetOrigin() != blocked; };
}

bool Anywhere(const SGraphTrans*) { return true; }

}  // namespace

KROSweepRelimit2::KROSweepRelimit2(KROGeoFactory* factory, KROSweepEngine* sweep, KROBody* swept,
                                   KROPLXJournalList* report)
    : _factory(factory), _sweep(sweep), _swept(swept), _report(report) {}

KROSweepRelimit2::~KROSweepRelimit2() {
  _graph.reset();
  if (_cut && _op) _op->RemoveBody(_cut);
}

void KROSweepRelimit2::SetLimitBody(KROLimit id, KROBody* body) {
  if (id == Start || id == End) _limitBodies[id] = body;
}

void KROSweepRelimit2::SetEnds(const KROListPtrKROCell& bottom, const KROListPtrKROCell& top) {
  _bottomCells = bottom;
  _topCells = top;
}

void KROSweepRelimit2::SetSplit(KROBody* skin, const KROMathPoint& at, const KROMathVector& along) {
  _split = skin;
  _splitAt = at;
  _splitAlong = along;
}

void KROSweepRelimit2::AddSplitPoint(const KROMathPoint& at, const KROMathVector& along,
                                     const KROMathPoint* reference) {
  _splitPoints.push_back(SplitPoint{at, along, reference ? *reference : at});
}

KROBody* KROSweepRelimit2::Run() {
  bool solid = false;
  for (int32_t i = 1; _swept && i <= _swept->GetNbDomains(); ++i)
    if (_swept->GetDomain(i)->GetLowDimension() == 3) solid = true;
  if (!solid) (new KROTopOpIntError(14, "TopOpIntNotImplemented", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  StiffenerSetUp();
  Divide();
  GraphConstruct();
  const std::vector<int> selection = SelectEachDomain();
  if (_operand) {
    // Which side of the operand each cell lies on, once; the result is
    // the operand as it was when the kept pieces are all on one side.
    KROListPtrKROCell volumes;
    _cut->GetAllCells(volumes, 3);
    for (int32_t i = 1; i <= volumes.Size(); ++i) {
      _volumes.push_back(volumes[i]);
      _inOperand.push_back(InsideOperand(volumes[i]));
    }
    const bool wantInside = _operandType != KROBoolUnion;
    _invariant = true;
    for (int e : selection)
      if (_inOperand[static_cast<size_t>(Volume(_pieces[static_cast<size_t>(e)]))] == wantInside) _invariant = false;
  }
  KROBody* result = IsBothResultMode() ? ConstructBoth(selection) : Construct(selection);
  if (_stiffener) {
    // The combination built beside the relimited sweep merges its faces as
    // well, reported in its own journal.
    if (_booleanResult) StiffenerSimplify(_booleanResult, _booleanReport);
    StiffenerSimplify(result, _report);
  }
  return result;
}

void KROSweepRelimit2::MergeSplitEdges(KROBody* built, KROPLXJournalList* journal, bool last) {
  if (!built) return;
  // The swept body's faces and the tools' stay as they are, and the cut's
  // own faces (those the result holds unmerged) while another body is
  // still to be built from the cut.
  KROListPtrKROBody untouched;
  untouched.Append(_swept);
  if (!last) untouched.Append(_cut);
  for (KROBody* tool : _tools) untouched.Append(tool);
  KROSimplifyOperator simplify(_factory, journal);
  simplify.SetBody(built);
  simplify.SetUntouchedBodies(untouched);
  const int merges = simplify.MergeStraightEdges();
  if (kro_brepops::SweepTraceOn() && merges)
    KROPLXOutput::_std_out << "MergeSplitEdges : " << merges << " aretes fusionnees\n";
}

void KROSweepRelimit2::SetOperand(KROBody* operand, int type, bool both, KROPLXJournalList* booleanReport) {
  _operand = operand;
  _operandType = type;
  _both = both;
  _booleanReport = both ? booleanReport : nullptr;
}

void KROSweepRelimit2::SetReference(const KROMathPoint& profile) {
  _hasReference = true;
  _referenceAt = profile;
}

// ---------------------------------------------------------------- the cut

void KROSweepRelimit2::Divide() {
  std::vector<KROBody*> bodies{_limitBodies[0], _limitBodies[1]};
  bodies.insert(bodies.end(), _profileBodies.begin(), _profileBodies.end());
  bodies.push_back(_split);
  bodies.push_back(_operand);
  for (KROBody* body : bodies)
    if (body && std::find(_tools.begin(), _tools.end(), body) == _tools.end()) _tools.push_back(body);
  KROListPtrKROBody toTrim, trimming;
  toTrim.Append(_swept);
  for (KROBody* tool : _tools) trimming.Append(tool);
  _op.reset(new KROTopologicalOperator(_factory, _report ? &_work : nullptr));
  _op->SetFreezeResultBody(0);
  if (kro_brepops::SweepTraceOn()) KROPLXOutput::_std_out << "Divide : " << _tools.size() << " bodies trimmant\n";
  _cut = _op->CutBodies(toTrim, trimming, _cells1, _cells2, _cells12);
  for (int32_t i = 1; i <= _cells1.Size(); ++i) _pieces.push_back(_cells1[i]);
  for (int32_t i = 1; i <= _cells12.Size(); ++i) _pieces.push_back(_cells12[i]);
}

KROBody* KROSweepRelimit2::TransOrigin(int a, int b) {
  // The tool whose faces hold the faces the two pieces share.
  KROListPtrKROCell shared;
  KROTopSharedFaces(_pieces[static_cast<size_t>(a)], _pieces[static_cast<size_t>(b)], shared);
  for (KROBody* tool : _tools) {
    KROListPtrKROCell faces;
    tool->GetAllCells(faces, 2);
    for (int32_t i = 1; i <= shared.Size(); ++i)
      for (int32_t k = 1; k <= faces.Size(); ++k)
        if (KROTopIsPieceOf(*_op, shared[i], faces[k])) return tool;
  }
  if (kro_brepops::SweepTraceOn()) KROPLXOutput::_std_out << "KROSweepRelimit2::TransOriginBody NULL\n";
  return nullptr;
}

void KROSweepRelimit2::GraphConstruct() {
  const int n = static_cast<int>(_pieces.size());
  _graph.reset(new SGraph(n, n * (n - 1) / 2));
  // The tool volume: the last tool with volume cells.
  KROBody* toolVolume = nullptr;
  for (KROBody* tool : _tools) {
    KROListPtrKROCell volumes;
    tool->GetAllCells(volumes, 3);
    if (volumes.Size()) toolVolume = tool;
  }
  const int blanks = _cells1.Size();
  for (int i = 0; i < n; ++i) {
    auto* element = new SGraphElem(nullptr, i < blanks ? _swept : toolVolume);
    _graph->AddElem(element);
    KROListPtrKROCell adjacent;
    _op->GetAdjacentTrimmedCells(_pieces[static_cast<size_t>(i)], adjacent);
    for (int32_t k = 1; k <= adjacent.Size(); ++k) {
      const auto at = std::find(_pieces.begin(), _pieces.end(), adjacent[k]);
      if (at == _pieces.end()) continue;  // a tool's own region
      const int j = static_cast<int>(at - _pieces.begin());
      if (j >= i) continue;  // made when that element comes
      SGraphElem* other = _graph->GetElem(j + 1);
      auto* transition = new SGraphTrans(nullptr, TransOrigin(i, j), element, other);
      element->AddAdjacent(transition);
      other->AddAdjacent(transition);
      _graph->AddTrans(transition);
    }
  }
  _graph->Dump();
}

int KROSweepRelimit2::Containing(const KROMathPoint& point) const {
  for (size_t i = 0; i < _pieces.size(); ++i) {
    KROPositionPtVolOperator position(_factory, point, static_cast<KROVolume*>(_pieces[i]));
    position.Run();
    if (position.GetPosition() == -1) return static_cast<int>(i);
  }
  return -1;
}

void KROSweepRelimit2::FindEnds() {
  if (_split) {
    // Ahead of the split lies the start of the sweep, behind it the end.
    KROMathBox box;
    _split->GetBoundingBox(box);
    KROMathVector along = _splitAlong;
    if (along.Norm() > 0.0) along = along * (1.0 / along.Norm());
    const double resolution = _factory->GetResolution(0);
    for (double step = kProbeShare * (box.GetHigh() - box.GetLow()).Norm();
         step >= 2.0 * resolution && (_top < 0 || _bottom < 0); step *= 0.5) {
      if (_bottom < 0) _bottom = Containing(_splitAt + along * step);
      if (_top < 0) _top = Containing(_splitAt - along * step);
    }
  } else {
    for (size_t i = 0; i < _pieces.size(); ++i) {
      if (_top < 0 && KROTopHoldsPieceOf(*_op, _pieces[i], _topCells)) _top = static_cast<int>(i);
      if (_bottom < 0 && KROTopHoldsPieceOf(*_op, _pieces[i], _bottomCells)) _bottom = static_cast<int>(i);
    }
  }
  if (_hasReference) _reference = Containing(_referenceAt);
  if (kro_brepops::SweepTraceOn())
    KROPLXOutput::_std_out << "Pieces extremites : bas " << _bottom << " haut " << _top << "\n";
}

// ---------------------------------------------------------------- choice

std::vector<int> KROSweepRelimit2::SelectEachDomain() {
  const int32_t domains = std::max(_bottomCells.Size(), _topCells.Size());
  if (_split && !_splitPoints.empty()) {
    // A full turn split by its profile: each domain's pieces from the
    // point of the split in that domain.
    std::vector<int> selection;
    const SplitPoint first{_splitAt, _splitAlong, _referenceAt};
    std::vector<SplitPoint> points{first};
    points.insert(points.end(), _splitPoints.begin(), _splitPoints.end());
    for (const SplitPoint& point : points) {
      _splitAt = point.at;
      _splitAlong = point.along;
      _referenceAt = point.reference;
      _top = _bottom = _reference = -1;
      FindEnds();
      for (int e : Select())
        if (!Holds(selection, e)) selection.push_back(e);
    }
    _splitAt = first.at;
    _splitAlong = first.along;
    _referenceAt = first.reference;
    return selection;
  }
  if (_split || domains <= 1) {
    FindEnds();
    return Select();
  }
  // The pieces of one profile domain's sweep meet none of another's: each
  // is chosen from its own ends, and the choices are joined.
  const KROListPtrKROCell bottom = _bottomCells, top = _topCells;
  std::vector<int> selection;
  for (int32_t d = 1; d <= domains; ++d) {
    _bottomCells.RemoveAll();
    _topCells.RemoveAll();
    if (d <= bottom.Size() && bottom[d]) _bottomCells.Append(bottom[d]);
    if (d <= top.Size() && top[d]) _topCells.Append(top[d]);
    if (!_bottomCells.Size() && !_topCells.Size()) continue;
    _top = _bottom = -1;
    FindEnds();
    for (int e : Select())
      if (!Holds(selection, e)) selection.push_back(e);
  }
  _bottomCells = bottom;
  _topCells = top;
  return selection;
}

int KROSweepRelimit2::IndexOf(const SGraphElem* element) const {
  for (int i = 1; i <= _graph->GetNbElem(); ++i)
    if (_graph->GetElem(i) == element) return i - 1;
  return -1;
}

std::vector<int> KROSweepRelimit2::Flood(const std::vector<int>& seeds, const std::vector<bool>& excluded,
                                         const std::function<bool(const SGraphTrans*)>& pass) const {
  std::vector<int> visited, work;
  std::vector<bool> seen(excluded);
  for (int s : seeds)
    if (s >= 0 && !seen[static_cast<size_t>(s)]) {
      seen[static_cast<size_t>(s)] = true;
      work.push_back(s);
    }
  while (!work.empty()) {
    const int e = work.back();
    work.pop_back();
    visited.push_back(e);
    SGraphIter it(_graph->GetElem(e + 1));
    SGraphTrans* transition = nullptr;
    while (SGraphElem* next = it.Next(transition)) {
      // The split is where the sweep starts and ends: nothing crosses it.
      if (_split && transition->GetOrigin() == _split) continue;
      if (!pass(transition)) continue;
      const int k = IndexOf(next);
      if (k < 0 || seen[static_cast<size_t>(k)]) continue;
      seen[static_cast<size_t>(k)] = true;
      work.push_back(k);
    }
  }
  return visited;
}

void KROSweepRelimit2::Analyse(LimitChoice& choice, int spec, int other) {
  const size_t n = _pieces.size();
  std::vector<int> all;
  for (size_t i = 0; i < n; ++i) all.push_back(static_cast<int>(i));
  const std::vector<bool> none(n, false);
  const KROLimitType type = choice.limit ? choice.limit->GetType() : OffsetFromProfile;
  if (!choice.body || type == OffsetFromProfile || type == LocationAlongAxis) {
    // Everything stays; the piece at the limit's end must, unless that end
    // lies in several pieces.
    choice.lists.push_back(all);
    if (spec >= 0 && !SplitEnd(spec)) choice.keep.push_back(spec);
    return;
  }
  if (_sweep->IsLocation(choice.limit->GetId())) {
    // A location splits off, of what the other limit keeps, the piece at
    // its own end, beyond its body; the rest stays, the pieces inside the
    // body included.
    std::vector<int> kept;
    for (int e : all)
      if (e != spec) kept.push_back(e);
    choice.lists.push_back(kept);
    if (spec >= 0) choice.remove.push_back(spec);
    return;
  }
  // The piece at this end is cut off by the limit; the search starts from
  // the profile's piece, else from the other end.
  if (spec >= 0) choice.remove.push_back(spec);
  if (_hasReference) other = _reference;
  const std::vector<int> seeds{other};
  switch (type) {
    case NextAlongAxis:
    case ThruNextAlongAxis: {
      // From the other end up to the body's first faces ...
      std::vector<int> keep = Flood(seeds, none, NotThrough(choice.body));
      if (type == ThruNextAlongAxis) {
        // ... or through the body met there, up to its far faces.
        std::vector<bool> inside(n, true);
        for (size_t i = static_cast<size_t>(_cells1.Size()); i < n; ++i) inside[i] = Holds(keep, static_cast<int>(i));
        std::vector<int> entered;
        for (int e : keep) {
          SGraphIter it(_graph->GetElem(e + 1));
          SGraphTrans* transition = nullptr;
          while (SGraphElem* next = it.Next(transition)) {
            const int k = IndexOf(next);
            if (transition->GetOrigin() == choice.body && k >= _cells1.Size() && !Holds(keep, k)) entered.push_back(k);
          }
        }
        for (int k : Flood(entered, inside, Anywhere))
          if (!Holds(keep, k)) keep.push_back(k);
      }
      choice.lists.push_back(keep);
      break;
    }
    case LastAlongAxis: {
      // Beyond the last faces: what the end reaches without crossing the
      // body; the rest of what the other end reaches stays.
      const std::vector<int> beyond = spec >= 0 ? Flood({spec}, none, NotThrough(choice.body)) : std::vector<int>();
      std::vector<bool> out(n, false);
      for (int e : beyond) out[static_cast<size_t>(e)] = true;
      choice.lists.push_back(Flood(seeds, out, Anywhere));
      break;
    }
    default: {  // Until: the regions the body separates, the other end's first
      choice.until = true;
      // Given by cells of its body, the limit parts the pieces only where
      // they meet on those cells; given as a body, wherever they meet on
      // it.
      if (dynamic_cast<KROCell*>(choice.limit->GetLimit()) && choice.body == choice.limit->GetPropagationBody()) {
        if (const KROListPtrKROCell* list = choice.limit->GetListOfLimitCells())
          choice.cells = *list;
        else
          choice.cells.Append(static_cast<KROCell*>(choice.limit->GetLimit()));
      }
      std::vector<const SGraphTrans*> through;
      for (int t = 1; choice.cells.Size() && t <= _graph->GetNbTrans(); ++t)
        if (ThroughCells(_graph->GetTrans(t), choice.cells)) through.push_back(_graph->GetTrans(t));
      const std::function<bool(const SGraphTrans*)> pass =
          choice.cells.Size() ? std::function<bool(const SGraphTrans*)>([&through](const SGraphTrans* transition) {
            return std::find(through.begin(), through.end(), transition) == through.end();
          })
                              : NotThrough(choice.body);
      std::vector<bool> taken(n, false);
      const auto region = [&](int seed) {
        std::vector<int> list = Flood({seed}, taken, pass);
        for (int e : list) taken[static_cast<size_t>(e)] = true;
        return list;
      };
      if (other >= 0) choice.lists.push_back(region(other));
      for (int e = static_cast<int>(n) - 1; e >= 0; --e)
        if (!taken[static_cast<size_t>(e)]) choice.lists.push_back(region(e));
      bool separates = choice.lists.size() > 1;
      for (const std::vector<int>& list : choice.lists)
        if (_top >= 0 && Holds(list, _top) && Holds(list, _bottom)) separates = false;
      if (!separates) {
        UntilAnalyse2(choice);
        choice.byPosition = true;
      }
      break;
    }
  }
}

KROSweepRelimit2::Position KROSweepRelimit2::PositionOf(const KROListPtrKROCell& vertices) const {
  Position at;
  double low = 0.0, high = 0.0;
  KROCell *atLow = nullptr, *atHigh = nullptr;
  const KROSweepType type = _sweep->GetSweepType();
  if (type == KROSweepGeneral || type == KROSweepOffset) {
    if (!kro_brepops::ProjectOnCenterCurve(vertices, _sweep->GetCenter(), at.edge, at.mean, low, high, atLow, atHigh))
      at = Position();
  } else {
    const KROMathLine line(KROMathPoint(0, 0, 0), KROMathVector(_sweep->GetRefPlane().GetNormal()));
    if (!kro_brepops::ProjectOnCenterLine(vertices, line, at.edge, at.mean, low, high, atLow, atHigh)) at = Position();
  }
  return at;
}

void KROSweepRelimit2::UntilAnalyse2(LimitChoice& choice) const {
  const auto vertices = [](KROCell* cell, KROListPtrKROCell& out) {
    if (cell) cell->GetCommonBorderCells(cell, out, 0);
  };
  const auto after = [](const Position& p, const Position& q) {
    return q.edge < p.edge || (q.edge == p.edge && p.mean > q.mean);
  };
  KROListPtrKROCell untilVertices, profileVertices;
  if (choice.cells.Size()) {
    for (int32_t i = 1; i <= choice.cells.Size(); ++i) {
      KROCell* cell = choice.cells[i];
      if (cell->GetDimension() == 0)
        untilVertices.Append(cell);
      else
        vertices(cell, untilVertices);
    }
    untilVertices.RemoveDuplicates();
  } else {
    choice.body->GetAllCells(untilVertices, 0);
  }
  _sweep->GetProfile()->GetAllCells(profileVertices, 0);
  const Position until = PositionOf(untilVertices);
  const bool profileAfter = after(PositionOf(profileVertices), until);
  choice.lists.assign(2, std::vector<int>());
  for (int t = 1; t <= _graph->GetNbTrans(); ++t) {
    const SGraphTrans* transition = _graph->GetTrans(t);
    if (_split && transition->GetOrigin() == _split) continue;  // the sweep's own seam
    const int a = IndexOf(transition->GetAdjacent1()), b = IndexOf(transition->GetAdjacent2());
    if (a < 0 || b < 0) continue;
    // The vertices the two pieces share.
    KROListPtrKROCell first, second, shared;
    vertices(_pieces[static_cast<size_t>(a)], first);
    vertices(_pieces[static_cast<size_t>(b)], second);
    for (int32_t i = 1; i <= first.Size(); ++i)
      if (second.Locate(first[i]) > 0) shared.Append(first[i]);
    std::vector<int>& list = choice.lists[after(PositionOf(shared), until) == profileAfter ? 0 : 1];
    for (int e : {a, b})
      if (!(e == _top && e == _bottom) && !Holds(list, e)) list.push_back(e);
  }
  if (kro_brepops::SweepTraceOn()) {
    KROPLXOutput::_std_out << "UntilAnalyse2 : " << choice.lists[0].size() << " / " << choice.lists[1].size()
                           << " elements\n";
  }
}

bool KROSweepRelimit2::ThroughCells(const SGraphTrans* transition, const KROListPtrKROCell& cells) const {
  const int a = IndexOf(transition->GetAdjacent1()), b = IndexOf(transition->GetAdjacent2());
  if (a < 0 || b < 0) return false;
  KROCell* first = _pieces[static_cast<size_t>(a)];
  KROCell* second = _pieces[static_cast<size_t>(b)];
  KROListPtrKROCell shared;
  KROTopSharedFaces(first, second, shared);
  for (int32_t c = 1; c <= cells.Size(); ++c) {
    KROCell* cell = cells[c];
    if (cell->GetDimension() == 2) {
      for (int32_t i = 1; i <= shared.Size(); ++i)
        if (KROTopIsPieceOf(*_op, shared[i], cell)) return true;
      continue;
    }
    KROListPtrKROCell one;
    one.Append(cell);
    if (KROTopHoldsPieceOf(*_op, first, one) && KROTopHoldsPieceOf(*_op, second, one)) return true;
  }
  return false;
}

bool KROSweepRelimit2::Borders(const std::vector<int>& list, const SGraphTrans* transition) const {
  return Holds(list, IndexOf(transition->GetAdjacent1())) != Holds(list, IndexOf(transition->GetAdjacent2()));
}

bool KROSweepRelimit2::ListeInter(const LimitChoice& first, size_t i, const LimitChoice& second, size_t j,
                                  std::vector<int>& result) const {
  const std::vector<int>& a = first.lists[i];
  const std::vector<int>& b = second.lists[j];
  result.clear();
  for (int e : a)
    if (Holds(b, e)) result.push_back(e);
  if (result.empty()) return false;
  for (const LimitChoice* c : {&first, &second}) {
    for (int e : c->remove)
      if (Holds(result, e)) return false;
    for (int e : c->keep)
      if (!Holds(result, e)) return false;
  }
  if (first.until || second.until)
    for (const std::vector<int>* input : {&a, &b}) {
      bool bordered = false, reached = false;
      for (int t = 1; t <= _graph->GetNbTrans(); ++t) {
        const SGraphTrans* transition = _graph->GetTrans(t);
        if (!Borders(*input, transition)) continue;
        bordered = true;
        if (Borders(result, transition)) reached = true;
      }
      if (bordered && !reached) return false;
    }
  return true;
}

std::vector<int> KROSweepRelimit2::Select() {
  LimitChoice choices[2];
  for (int id : {0, 1}) {
    choices[id].limit = _sweep->GetLimit(id);
    choices[id].body = _limitBodies[id];
    Analyse(choices[id], id == End ? _top : _bottom, id == End ? _bottom : _top);
    ProfileEdit(choices[id]);
  }
  std::vector<int> selection;
  if (!ListeInter(choices[0], 0, choices[1], 0, selection)) {
    std::vector<std::vector<int>> candidates;
    for (size_t i = 0; i < choices[0].lists.size(); ++i)
      for (size_t j = 0; j < choices[1].lists.size(); ++j) {
        std::vector<int> result;
        if ((i || j) && ListeInter(choices[0], i, choices[1], j, result)) candidates.push_back(result);
      }
    // Candidates holding the same pieces count once.
    const auto same = [](std::vector<int> x, std::vector<int> y) {
      std::sort(x.begin(), x.end());
      std::sort(y.begin(), y.end());
      return x == y;
    };
    for (size_t k = candidates.size(); k-- > 1;)
      if (same(candidates[k], candidates[0])) candidates.erase(candidates.begin() + static_cast<long>(k));
    if (candidates.size() != 1) {
      if (kro_brepops::SweepTraceOn())
        KROPLXOutput::_std_out << "Select : " << candidates.size() << " listes de solutions ==> ERROR\n";
      selection = NoConsistentChoice(choices);
    } else {
      selection = candidates[0];
    }
  } else if (kro_brepops::SweepTraceOn()) {
    KROPLXOutput::_std_out << "Select : Succes de la solution KEEP-KEEP\n";
  }
  StiffenerRemove(selection);
  if (selection.empty()) Refuse();
  return selection;
}

std::vector<int> KROSweepRelimit2::NoConsistentChoice(const LimitChoice (&choices)[2]) const {
  // A stiffener keeps only what its wire bounds; a prism's center was
  // extended past its limits' boxes, a length no one asked for.
  if (_stiffener || _sweep->GetSweepType() == KROSweepPrism || !(choices[0].byPosition || choices[1].byPosition))
    Refuse();
  int type = 0;
  if (_sweep->GetBoolean(type) && (type == KROBoolUnion || type == KROBoolIntersection)) Refuse();
  std::vector<int> all;
  for (size_t i = 0; i < _pieces.size(); ++i) all.push_back(static_cast<int>(i));
  return all;
}

// ---------------------------------------------------------------- result

int KROSweepRelimit2::Volume(const KROCell* cell) const {
  return static_cast<int>(std::find(_volumes.begin(), _volumes.end(), cell) - _volumes.begin());
}

KROBody* KROSweepRelimit2::Build(const std::vector<int>& selection, bool combine) {
  KROListPtrKROCell volumes;
  _cut->GetAllCells(volumes, 3);
  for (int32_t i = 1; i <= volumes.Size(); ++i) {
    KROCell* cell = volumes[i];
    bool wanted = false;
    for (int e : selection) wanted = wanted || _pieces[static_cast<size_t>(e)] == cell;
    if (combine) {
      // The operand's side is every cell inside it, the pieces the limits
      // leave out included.
      const bool inOperand = _inOperand[static_cast<size_t>(Volume(cell))];
      wanted = _operandType == KROBoolUnion          ? wanted || inOperand
               : _operandType == KROBoolIntersection ? wanted && inOperand
                                                     : !wanted && inOperand;
    }
    if (wanted != (_op->IsSelected(cell) != 0)) _op->ToggleSelection(cell);
  }
  KROBody* result = _factory->CreateBody();
  KROScopeExit drop(KROOnError, [&] { _op->RemoveBody(result); });
  _op->BuildTrimmedBody(result);
  return result;
}

KROBody* KROSweepRelimit2::Construct(const std::vector<int>& selection, bool last) {
  // The relimited sweep, or, for a boolean that is not virtual, its
  // combination with the operand in its place.
  const bool combined = _operand && !_both;
  KROBody* result = Build(selection, combined);
  if (_report) {
    ReportGone(_work, result);
    // As the kernel's booleans: the result holds the operand's unchanged
    // cells themselves, a copy of the operand into it.
    if (combined) _work.ReportCopy(KROPLXJournal::CopyOther, _operand, result);
    // The merges go through the transfer as the cut's reports do: pieces
    // of the swept body's edges no item names stay unnamed.
    MergeSplitEdges(result, &_work, last);
    kro_brepops::Journal::Transfer(_work, _report, _swept, _report);
  } else {
    MergeSplitEdges(result, nullptr, last);
  }
  return result;
}

void KROSweepRelimit2::ReportGone(KROPLXJournalList& journal, const KROBody* built) {
  // What the choice leaves out goes: the swept body's cells and the pieces
  // the cut reported, in its body or made on the way by one tool (since
  // removed with that step's body, which the factory keeps until it
  // closes); the tools' own cells stay theirs.
  KROListPtrKROCell cells;
  _cut->GetAllCells(cells, -1);
  std::vector<KROPLXJournalList*> lists{&_work};
  for (size_t l = 0; l < lists.size(); ++l)
    for (int i = 1; i <= lists[l]->GetNbChildren(); ++i) {
      KROPLXJournal* child = lists[l]->GetChild(i);
      if (KROPLXJournalList* nested = child->CastToReportList()) lists.push_back(nested);
      if (KROPLXJournalItem* item = child->CastToReportItem())
        for (int32_t k = 1; k <= item->GetNewObjects().Size(); ++k) {
          KROGeometry* made = item->GetNewObjects()[k];
          if (auto* cell = dynamic_cast<KROCell*>(made))
            if (cells.Locate(cell) == 0) cells.Append(cell);
        }
    }
  KROListPtrKROGeometry gone, none;
  for (int32_t i = 1; i <= cells.Size(); ++i) {
    KROCell* c = cells[i];
    if (built->HoldsCell(c)) continue;
    if ((_swept->HoldsCell(c) || journal.SearchReportsAbout(c)) && journal.FindLasts(c).Locate(c) > 0) gone.Append(c);
  }
  if (gone.Size()) journal.Report(KROPLXJournal::Deletion, gone, none);
}

bool KROSweepRelimit2::InsideOperand(KROCell* volume) const {
  KROListPtrKROCell faces, operandVolumes;
  volume->GetCommonBorderCells(volume, faces, 2);
  _operand->GetAllCells(operandVolumes, 3);
  const double resolution = _factory->GetResolution(0);
  KROMathBox box;
  static_cast<KROVolume*>(volume)->GetBoundingBox(box);
  const double size = (box.GetHigh() - box.GetLow()).Norm();
  const auto inside = [&](KROVolume* v, const KROMathPoint& p) {
    KROPositionPtVolOperator position(_factory, p, v);
    position.Run();
    return position.GetPosition() == -1;
  };
  for (int32_t f = 1; f <= faces.Size(); ++f) {
    auto* face = static_cast<KROFace*>(faces[f]);
    KROSurParam uv;
    KROMathPoint at;
    if (!face->GetSurface() || !KROTopPointInFace(face, resolution, uv, at)) continue;
    const KROMathVector n(face->GetSurface()->EvalNormal(uv));
    // Off the face, nearer and nearer, until a point falls inside the cell.
    for (double step = kProbeShare * size; step >= 2.0 * resolution; step *= 0.5)
      for (double side : {1.0, -1.0}) {
        const KROMathPoint p = at + n * (side * step);
        if (!inside(static_cast<KROVolume*>(volume), p)) continue;
        for (int32_t k = 1; k <= operandVolumes.Size(); ++k)
          if (inside(static_cast<KROVolume*>(operandVolumes[k]), p)) return true;
        return false;
      }
  }
  return false;
}

KROBody* KROSweepRelimit2::ConstructBoth(const std::vector<int>& selection) {
  // The relimited sweep first, as without the operand.
  const int cutReports = _work.GetNbChildren();
  KROBody* relimited = Construct(selection, false);
  const int relimitReports = _work.GetNbChildren();
  // Then, on the same cut, the combination.
  KROBody* combined = nullptr;
  {
    KROScopeExit drop(KROOnError, [&] { _op->RemoveBody(relimited); });
    combined = Build(selection, true);
  }
  _booleanResult = combined;
  if (_report && _booleanReport) {
    // The boolean's journal: the cut and the combination, without what
    // built the relimited sweep.
    std::unique_ptr<KROPLXJournalList> reports(_work.Duplicate());
    for (int i = relimitReports; i > cutReports; --i) delete reports->GetChild(i);
    ReportGone(*reports, combined);
    reports->ReportCopy(KROPLXJournal::CopyOther, _operand, combined);
    MergeSplitEdges(combined, reports.get(), true);
    kro_brepops::Journal::Transfer(*reports, _booleanReport, _swept, _report);
  } else {
    MergeSplitEdges(combined, nullptr, true);
  }
  return relimited;
}

// ---------------------------------------------------------------- limits on skins

namespace {

bool CenterUntil(const KROSweepLimit* limit) {
  return limit && limit->GetType() == Until && limit->GetOffset() == 0.0 &&
         (limit->GetId() == Start || limit->GetId() == End);
}

// The cells a limit is given by: its list, or its cell alone.
KROListPtrKROCell LimitCells(const KROSweepLimit* limit) {
  KROListPtrKROCell cells;
  if (const KROListPtrKROCell* list = limit->GetListOfLimitCells())
    cells = *list;
  else if (auto* cell = dynamic_cast<KROCell*>(limit->GetLimit()))
    cells.Append(cell);
  return cells;
}

bool SameCells(const KROListPtrKROCell& a, const KROListPtrKROCell& b) {
  if (a.Size() != b.Size()) return false;
  for (int32_t i = 1; i <= a.Size(); ++i)
    if (b.Locate(a[i]) == 0) return false;
  return true;
}

// The skin of the whole surface within its limits, in the factory,
// reported made from the surface.
KROBody* SurfaceSkin(KROGeoFactory* factory, KROSurface* surface, KROPLXJournalList* report) {
  KROSkinOperator skinner(factory, surface, nullptr, KROBodyFreezeOn, nullptr);
  skinner.Run();
  KROBody* skin = skinner.GetResult();
  KROListPtrKROCell faces;
  skin->GetAllCells(faces, 2);
  constexpr int kMostFaces = 4;
  if (faces.Size() == 0 || faces.Size() > kMostFaces) {
    KROTopologicalOperator(factory).RemoveBody(skin);
    (new KROTopOpIntError(16, "TopOpIntBadGeometry", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  }
  if (report) {
    // Its edges and vertices with its faces: the cut's reports may start
    // from them (a seam lying on a swept face).
    KROListPtrKROGeometry olds, news;
    olds.Append(surface);
    for (int16_t dim : {2, 1, 0}) {
      KROListPtrKROCell cells;
      skin->GetAllCells(cells, dim);
      for (int32_t i = 1; i <= cells.Size(); ++i) news.Append(cells[i]);
    }
    report->Report(KROPLXJournal::Creation, olds, news);
  }
  return skin;
}

}  // namespace

KROSurface* KROSweepEngine::UntilSurface(const KROSweepLimit* limit) {
  if (!CenterUntil(limit)) return nullptr;
  auto* surface = dynamic_cast<KROSurface*>(limit->GetLimit());
  return surface && !dynamic_cast<KROPlane*>(surface) ? surface : nullptr;
}

bool KROSweepEngine::UntilFaces(const KROSweepLimit* limit) {
  if (!CenterUntil(limit) || limit->GetPropagationBody() || !dynamic_cast<KROCell*>(limit->GetLimit())) return false;
  const KROListPtrKROCell cells = LimitCells(limit);
  if (cells.Size() < 2) return false;
  for (int32_t i = 1; i <= cells.Size(); ++i)
    if (cells[i]->GetDimension() != 2) return false;
  return true;
}

bool KROSweepEngine::CellsWithoutBody(const KROSweepLimit* limit) {
  if (!limit || limit->GetPropagationBody() || !dynamic_cast<KROCell*>(limit->GetLimit())) return false;
  const KROListPtrKROCell cells = LimitCells(limit);
  for (int32_t i = 1; i <= cells.Size(); ++i)
    if (cells[i]->GetDimension() != 2) return true;
  return false;
}

void KROSweepEngine::PrepareLimitSkins() {
  for (KROLimit id : {Start, End}) {
    KROSweepLimit* limit = GetLimit(id);
    KROSurface* surface = UntilSurface(limit);
    if (!surface && !UntilFaces(limit)) continue;
    const KROListPtrKROCell cells = LimitCells(limit);
    KROBody* skin = nullptr;
    for (const PreparedLimit& done : _prepared)
      if (done.given == limit->GetLimit() && SameCells(LimitCells(done.limit), cells)) skin = done.skin;
    if (!skin) skin = surface ? SurfaceSkin(_factory, surface, _topReport) : KROTopBodyTools::BuildBody(_factory, cells);
    _prepared.push_back(PreparedLimit{limit, limit->GetLimit(), limit->GetLimitInitial(), skin});
    limit->SetLimit(skin);
  }
}

void kro_brepops::ReportUnusedSkinFaces(KROPLXJournalList* report, KROBody* skin) {
  if (!report || !skin) return;
  KROListPtrKROCell cells;
  skin->GetAllCells(cells, -1);
  KROListPtrKROGeometry gone, none;
  for (int32_t i = 1; i <= cells.Size(); ++i)
    if (report->SearchReportsAbout(cells[i]) && report->FindLasts(cells[i]).Locate(cells[i]) > 0) gone.Append(cells[i]);
  if (gone.Size()) report->Report(KROPLXJournal::Deletion, gone, none);
}
