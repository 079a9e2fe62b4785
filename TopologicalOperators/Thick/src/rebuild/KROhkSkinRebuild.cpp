// The rebuild of a skin domain into one shell rep.
#include "KROhkSkinRebuild.h"

#include <vector>

#include "KROFace.h"
#include "KROPLXOutput.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkFaceRep.h"
#include "KROhkShellRep.h"
#include "KROhkSubset.h"
#include "KROhkUtil.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkSkinRebuild";
// The skin rebuild's row in the debug pilot's unit table.
const int kSkinRebuildRow = 114;
// The lowest trust level of a face rep the rebuild takes.
const int16_t kMinTrustLevel = 2;

int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kSkinRebuildRow); }

bool TrustedEnough(KROhkAlgoElt* cell, void*) {
  KROhkFaceRep* f = KROhkFaceRep::Cast(cell);
  return f && f->GetTrustLevel() >= kMinTrustLevel;
}

// The subsets a step makes, deleted however the step ends (the ones kept
// are taken out first).
struct Subsets {
  std::vector<KROhkSubset*> owned;
  ~Subsets() {
    for (KROhkSubset* s : owned) delete s;
  }
};
}  // namespace

KROhkSkinRebuild::KROhkSkinRebuild(KROhkContext* context) : _context(context) {
  if (!context) KROhkFail(11400, kUnit);
}

KROhkSkinRebuild::~KROhkSkinRebuild() { Clean(); }

void KROhkSkinRebuild::Clean() {
  if (Trace()) KROPLXOutput::std_out << "KROhkSkinRebuild::Clean - Entree\n";
  _context = nullptr;
  _result = nullptr;
}

int16_t KROhkSkinRebuild::Run(KROhkShellRep*& shellRep) {
  if (!_context) KROhkFail(11400, kUnit);
  const int16_t trace = Trace();
  std::vector<KROhkSubset*> components;
  {
    Subsets scratch;
    auto* all = new KROhkSubset2D(_context);
    scratch.owned.push_back(all);
    all->Initialize(TrustedEnough, nullptr);
    if (all->GetNbCellReps() == 0) return 0;
    all->GetCxManifold(components);
    const int32_t n = static_cast<int32_t>(components.size());
    // The components are the subset's own copies unless it is one.
    if (n > 1)
      for (KROhkSubset* c : components) scratch.owned.push_back(c);
    std::vector<int16_t> marks(static_cast<size_t>(n), 0);
    SelectSubsets2D(components.data(), n, marks.data());
    if (trace > 1) {
      KROPLXOutput& out = KROPLXOutput::std_out;
      for (int32_t i = 0; i < n; ++i) {
        out << "KROhkSkinRebuild::Run - composante " << i << " marque " << marks[static_cast<size_t>(i)] << "\n";
        components[static_cast<size_t>(i)]->Dump(out, 0, 0);
      }
    }
    auto* result = new KROhkSubset2D(_context);
    _result = result;
    for (int32_t i = 0; i < n; ++i) {
      if (!marks[static_cast<size_t>(i)]) continue;
      if (!result->AddCellReps(components[static_cast<size_t>(i)])) KROhkFail(11401, kUnit);
    }
  }
  int32_t undecided = 0, known = 0;
  GuessSides(undecided, known);
  if (_result->GetNbCellReps() > 0 && known == 0) KROhkFail(11402, kUnit);
  std::vector<KROhkFaceRep*> faces;
  std::vector<int16_t> sides;
  for (int32_t i = 0; i < _result->GetNbCellReps(); ++i) {
    KROhkFaceRep* f = static_cast<KROhkFaceRep*>(_result->GetCellRep(i));
    faces.push_back(f);
    sides.push_back(f->GetVSideVsFRep());
  }
  if (static_cast<int32_t>(faces.size()) != undecided + known) KROhkFail(11405, kUnit);
  auto* shell = new KROhkShellRep(_context);
  shell->SetFaces(faces.data(), sides.data(), static_cast<int32_t>(faces.size()));
  shellRep = shell;
  shell->PropagateOrientations();
  return 1;
}

void KROhkSkinRebuild::SelectSubsets2D(KROhkSubset* const* components, int32_t count, int16_t* marks) {
  enum { Dropped = 0, Kept = 1, Pending = 2 };
  bool pending = false;
  for (int32_t i = 0; i < count; ++i) {
    auto* c = static_cast<KROhkSubset2D*>(components[i]);
    if (!c->GetCommonAncestorVRep())
      marks[i] = Kept;
    else if (c->GetNbCellReps() > 1)
      marks[i] = Dropped;
    else {
      marks[i] = Pending;
      pending = true;
    }
  }
  if (!pending) return;
  // The border loops of the kept components, each closed at most once.
  struct Loop {
    KROhkSubset* edges;
    bool used;
  };
  std::vector<Loop> loops;
  for (int32_t i = 0; i < count; ++i) {
    if (marks[i] != Kept) continue;
    KROhkSubset* boundary = components[i]->GetSubsetBoundingCells();
    if (!boundary || boundary->GetNbCellReps() == 0) continue;
    std::vector<KROhkSubset*> parts;
    boundary->GetCxManifold(parts);
    for (KROhkSubset* p : parts) loops.push_back(Loop{p, false});
  }
  for (int32_t i = 0; i < count; ++i) {
    if (marks[i] != Pending) continue;
    KROhkSubset* boundary = components[i]->GetSubsetBoundingCells();
    int matched = 0;
    for (Loop& loop : loops) {
      if (!boundary || !boundary->IsSameAs(loop.edges)) continue;
      if (loop.used || ++matched > 1) KROhkFail(11407, kUnit);
      loop.used = true;
    }
    marks[i] = matched ? Kept : Dropped;
  }
}

void KROhkSkinRebuild::GuessSides(int32_t& undecided, int32_t& known) {
  undecided = 0;
  known = 0;
  if (!_result) return;
  const int32_t n = _result->GetNbCellReps();
  for (int32_t i = 0; i < n; ++i) {
    KROhkFaceRep* f = static_cast<KROhkFaceRep*>(_result->GetCellRep(i));
    int16_t side = f->GetVSideVsFRep();
    if (f->GetTrustLevel() == 2 || f->GetCommonAncestorVRep()) {
      side = 2;
    } else if (side != 1 && side != -1) {
      side = 2;
      if (KROFace* face = f->GetSingleAncestorFace()) {
        int16_t own = 0;
        face->GetSurface(&own);
        const int product = KROhkUtil::GetFaceOrientationInBody(face, _context->GetInitialBody(), 1) * own;
        if (product > 0) side = 1;
        if (product < 0) side = -1;
      }
    }
    f->SetVSideVsFRep(side);
    if (side == 2)
      ++undecided;
    else
      ++known;
  }
  if (known == 0 && n > 0) {
    if (n > 1) KROhkFail(11406, kUnit);
    static_cast<KROhkFaceRep*>(_result->GetCellRep(0))->SetVSideVsFRep(1);
    undecided = 0;
    known = 1;
  }
}
