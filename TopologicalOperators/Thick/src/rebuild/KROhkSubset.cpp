// Subsets of cell reps: filling, membership, the cells bounding them,
// their boundary, their topological closing and their connected manifold
// components.
#include "KROhkSubset.h"

#include <algorithm>

#include "KROPLXOutput.h"
#include "KROhkCellRep.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkSubset";
// The subsets' row in the debug pilot's unit table.
const int kSubsetRow = 119;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kSubsetRow); }

// A mark slot of a chain reserved for one operation, cleared on every
// element, and released (cleared again) however the operation ends.
class ReservedMark {
 public:
  ReservedMark(KROhkChainMaster* chain, const char* owner) : _chain(chain), _owner(owner) {
    _slot = KROhkAlgoElt::FindFreeMark(chain);
    KROhkAlgoElt::ReserveMark(chain, _slot);  // no free slot is refused there
    KROhkAlgoElt::SetMarkOnAll(chain, _slot, 0);
  }
  ~ReservedMark() {
    KROhkAlgoElt::SetMarkOnAll(_chain, _slot, 0);
    KROhkAlgoElt::ReleaseMark(_chain, _slot, _owner);
  }
  ReservedMark(const ReservedMark&) = delete;
  ReservedMark& operator=(const ReservedMark&) = delete;
  int Slot() const { return _slot; }

 private:
  KROhkChainMaster* _chain;
  const char* _owner;
  int _slot = 0;
};

// A subset of the run that goes with the operation unless kept.
struct OwnedSubset {
  KROhkSubset* subset = nullptr;
  ~OwnedSubset() { delete subset; }
};
}  // namespace

KROhkSubset::KROhkSubset(KROhkContext* context, int16_t dimension)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::Subset)), _dim(dimension) {
  if (Trace()) KROPLXOutput::std_out << "KROhkSubset::KROhkSubset Sortie du constructeur \n";
}

KROhkSubset::~KROhkSubset() = default;

KROhkSubset* KROhkSubset::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkSubset>(element, KROhkContext::Subset);
}

void KROhkSubset::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << " KROhkSubset: _Dim =" << _dim << " _NbCellRep =" << GetNbCellReps() << "\n";
  out << "               _SubsetBoundingCells  =" << (_subsetBoundingCells ? _subsetBoundingCells->GetNumber() : 0)
      << "\n";
  if (_cells.empty()) {
    out << "    Le Subset est VIDE \n";
    return;
  }
  out << "    Les elements du subset :\n";
  for (const KROhkCellRep* c : _cells) out << "      " << c->GetShortClassName() << "#" << c->GetNumber() << "\n";
}

void KROhkSubset::DumpCellReps(KROPLXOutput& out) const {
  out << "{";
  for (const KROhkCellRep* c : _cells) out << c->GetShortClassName() << "#" << c->GetNumber() << " ";
  out << "}";
}

void KROhkSubset::Initialize(KROhkSubsetFilter filter, void* data) {
  if (Trace())
    KROPLXOutput::std_out << " KROhkSubset::Initialize\n"
                          << "   Initialisation par une fonction filtre du subset" << GetNumber() << "\n";
  KROhkChainMaster* chain = GetCellChain();
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    auto* cell = static_cast<KROhkCellRep*>(e);
    if (cell->GetStatus() == 0 && (!filter || filter(cell, data))) AddCellRep(cell);
  }
  if (Trace() >= 2) Dump(KROPLXOutput::std_out, 0, 0);
}

int16_t KROhkSubset::IsCandidate(KROhkCellRep* cell) const {
  return cell && cell->GetDimension() == _dim && cell->GetStatus() == 0 ? 1 : 0;
}

KROhkSubset* KROhkSubset::CreateSubset(KROhkContext* context, int16_t dimension) const {
  switch (dimension) {
    case 0:
      return new KROhkSubset0D(context);
    case 1:
      if (_dim == 1) KROhkFail(11916, kUnit);
      return new KROhkSubset1D(context, context->GetChain(KROhkContext::ERep));
    case 2:
      return new KROhkSubset2D(context);
    default:
      KROhkFail(11917, kUnit);
  }
}

void KROhkSubset::ClearCaches() { std::vector<KROhkSubset*>().swap(_components); }

void KROhkSubset::Changed() {
  // The cached boundary is an element of the chain: it stays there.
  _subsetBoundingCells = nullptr;
  ClearCaches();
}

KROhkCellRep* KROhkSubset::GetCellRep(int32_t index) const {
  if (index < 0 || index >= GetNbCellReps()) KROhkFail(11915, kUnit);
  return _cells[static_cast<size_t>(index)];
}

int16_t KROhkSubset::Contains(const KROhkCellRep* cell) const {
  return std::find(_cells.begin(), _cells.end(), cell) != _cells.end() ? 1 : 0;
}

int16_t KROhkSubset::AddCellRep(KROhkCellRep* cell) {
  if (!cell || Contains(cell)) return 0;
  _cells.push_back(cell);
  Changed();
  return 1;
}

int16_t KROhkSubset::AddCellReps(const KROhkSubset* other) {
  int16_t all = 1;
  for (KROhkCellRep* c : other->_cells)
    if (!AddCellRep(c)) all = 0;
  return all;
}

int16_t KROhkSubset::RemoveCellRep(KROhkCellRep* cell) {
  const auto it = std::find(_cells.begin(), _cells.end(), cell);
  if (it == _cells.end()) return 0;
  _cells.erase(it);
  Changed();
  return 1;
}

int16_t KROhkSubset::IsSameAs(const KROhkSubset* other) const {
  if (!other || other->_dim != _dim || other->GetNbCellReps() != GetNbCellReps()) return 0;
  for (const KROhkCellRep* c : other->_cells)
    if (!Contains(c)) return 0;
  return 1;
}

KROhkSubset* KROhkSubset::GetAllBoundingCells(int mark, Incidences* incidences) {
  if (_cells.empty()) KROhkFail(11909, kUnit);
  if (Trace())
    KROPLXOutput::std_out << " KROhkSubset::GetAllBoundingCells\n"
                          << "   Calcul du subset#";
  OwnedSubset result{CreateSubset(GetContext(), static_cast<int16_t>(_dim - 1))};
  for (size_t i = 0; i < _cells.size(); ++i) {
    KROhkCellRepIter* iter = nullptr;
    while (KROhkCellRep* b = _cells[i]->NextBoundingCell(iter)) {
      result.subset->AddCellRep(b);
      if (!mark || !incidences) continue;
      int32_t at = b->GetMark(mark);
      if (at == 0) {
        incidences->emplace_back();
        at = static_cast<int32_t>(incidences->size());
        b->SetMark(mark, at);
      }
      (*incidences)[static_cast<size_t>(at - 1)].push_back(static_cast<int32_t>(i));
    }
  }
  if (Trace())
    KROPLXOutput::std_out << result.subset->GetNumber() << " = Cellules bordantes du subset#" << GetNumber() << "\n";
  KROhkSubset* made = result.subset;
  result.subset = nullptr;
  return made;
}

KROhkSubset* KROhkSubset::GetSubsetBoundingCells() {
  if (_cells.empty()) KROhkFail(11910, kUnit);
  if (_subsetBoundingCells) return _subsetBoundingCells;
  OwnedSubset boundary{CreateSubset(GetContext(), static_cast<int16_t>(_dim - 1))};
  {
    ReservedMark mark(GetBoundingCellChain(), "KROhkSubset::GetSubsetBoundingCells");
    Incidences incidences;
    OwnedSubset all{GetAllBoundingCells(mark.Slot(), &incidences)};
    if (!all.subset) KROhkFail(11911, kUnit);
    for (int32_t i = 0; i < all.subset->GetNbCellReps(); ++i) {
      KROhkCellRep* b = all.subset->GetCellRep(i);
      const int32_t at = b->GetMark(mark.Slot());
      if (at == 0) KROhkFail(11912, kUnit);
      const std::vector<int32_t>& list = incidences[static_cast<size_t>(at - 1)];
      if (list.empty()) KROhkFail(11913, kUnit);
      if (list.size() == 1) boundary.subset->AddCellRep(b);
    }
  }
  _subsetBoundingCells = boundary.subset;
  boundary.subset = nullptr;
  return _subsetBoundingCells;
}

int16_t KROhkSubset::AddClosingCells(KROhkSubsetFilter filter, void* data) {
  if (Trace())
    KROPLXOutput::std_out << " KROhkSubset::AddClosingCells\n"
                          << "   Bouchage topologique par une fonction filtre du subset" << GetNumber() << "\n";
  if (_cells.empty()) KROhkFail(11914, kUnit);
  int16_t added = 0;
  for (bool again = true; again;) {
    again = false;
    KROhkSubset* boundary = GetSubsetBoundingCells();
    for (int32_t i = 0; i < boundary->GetNbCellReps() && !again; ++i) {
      KROhkCellRep* b = boundary->GetCellRep(i);
      KROhkCellRep* candidate = nullptr;
      int count = 0;
      KROhkCellRepIter* iter = nullptr;
      while (KROhkCellRep* c = b->NextIncidentCell(iter)) {
        if ((filter && !filter(c, data)) || !IsCandidate(c) || Contains(c)) continue;
        if (c != candidate) ++count;
        candidate = c;
      }
      if (count != 1) continue;
      if (Trace())
        KROPLXOutput::std_out << "     La cellule " << candidate->GetShortClassName() << "#" << candidate->GetNumber()
                              << " est rajoutee au subset \n";
      // The former boundary stays in the chain (a caller may hold it).
      AddCellRep(candidate);
      added = 1;
      again = true;
    }
  }
  return added;
}

int32_t KROhkSubset::GetCxManifold(std::vector<KROhkSubset*>& components) {
  if (_components.empty()) {
    if (_cells.empty()) KROhkFail(11901, kUnit);
    const int16_t trace = Trace();
    if (trace)
      KROPLXOutput::std_out << " KROhkSubset::GetCxManifold\n"
                            << "   Decomposition en composantes connexes manifold du Subset#" << GetNumber() << "\n";
    if (_cells.size() == 1) {
      _components.push_back(this);
    } else {
      std::vector<int32_t> component(_cells.size(), 0);
      int32_t nbComponents = 0;
      {
        ReservedMark mark(GetBoundingCellChain(), "KROhkSubset::ComputeCxManifold");
        Incidences incidences;
        OwnedSubset all{GetAllBoundingCells(mark.Slot(), &incidences)};
        if (!all.subset) KROhkFail(11902, kUnit);
        std::vector<int32_t> visits(incidences.size(), 0);
        // The walk's stack: a cell's position and its bounding-cell walk.
        struct Frame {
          int32_t cell;
          KROhkCellRepIter* iter;
        };
        std::vector<Frame> stack;
        auto release = [&stack] {
          for (Frame& f : stack) delete f.iter;
          stack.clear();
        };
        for (size_t start = 0; start < _cells.size(); ++start) {
          if (component[start] != 0) continue;
          if (trace)
            KROPLXOutput::std_out << "   La nouvelle cellule non visitee : " << _cells[start]->GetShortClassName()
                                  << "#" << _cells[start]->GetNumber() << "\n";
          ++nbComponents;
          component[start] = nbComponents;
          std::fill(visits.begin(), visits.end(), 0);
          stack.push_back(Frame{static_cast<int32_t>(start), nullptr});
          while (!stack.empty()) {
            Frame& top = stack.back();
            KROhkCellRep* b = _cells[static_cast<size_t>(top.cell)]->NextBoundingCell(top.iter);
            if (!b) {
              stack.pop_back();
              continue;
            }
            const int32_t at = b->GetMark(mark.Slot());
            if (at == 0) {
              release();
              KROhkFail(11903, kUnit);
            }
            const std::vector<int32_t>& list = incidences[static_cast<size_t>(at - 1)];
            if (list.empty()) {
              release();
              KROhkFail(11904, kUnit);
            }
            if (list.size() == 2) {
              const int32_t other = list[0] == top.cell ? list[1] : list[0];
              const int32_t known = component[static_cast<size_t>(other)];
              if (known == nbComponents) continue;
              if (known != 0) {
                release();
                KROhkFail(11905, kUnit);
              }
              component[static_cast<size_t>(other)] = nbComponents;
              stack.push_back(Frame{other, nullptr});  // invalidates `top`
              continue;
            }
            if (++visits[static_cast<size_t>(at - 1)] > 2) {
              KROPLXOutput& out = KROPLXOutput::std_out;
              if (trace) {
                out << "La cellule " << b->GetShortClassName() << "#" << b->GetNumber()
                    << " presente une configuration non manifold " << "non soluble \n"
                    << "  Les cellules qu'elle borde :\n   ";
                for (int32_t k : list) out << _cells[static_cast<size_t>(k)]->GetNumber() << " ";
                out << "\n";
              }
              release();
              KROhkFail(11907, kUnit);
            }
          }
        }
      }
      std::vector<KROhkSubset*> made;
      if (nbComponents == 1) {
        made.push_back(this);
        if (trace) KROPLXOutput::std_out << " Le KROhkSubest etait deja connexes et manifold\n";
      } else {
        for (int32_t c = 0; c < nbComponents; ++c) made.push_back(CreateSubset(GetContext(), _dim));
        for (size_t i = 0; i < _cells.size(); ++i) {
          if (component[i] == 0) {
            for (KROhkSubset* s : made) delete s;
            KROhkFail(11908, kUnit);
          }
          made[static_cast<size_t>(component[i] - 1)]->AddCellRep(_cells[i]);
        }
      }
      _components = made;
    }
    if (trace) {
      KROPLXOutput::std_out << "Dump de tous les KROhkSubest connexes manifold resultat:\n";
      for (const KROhkSubset* s : _components) s->Dump(KROPLXOutput::std_out, 0, 0);
    }
  }
  components = _components;
  return static_cast<int32_t>(_components.size());
}
