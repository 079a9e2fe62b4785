// The selection of the volume reps of a thickness run: which regions are
// matter, their lumps, the non-manifold edges of the selection, and the
// merge of neighbouring volume reps of one lump.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "KROFace.h"
#include "KROPLXOutput.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpInError.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkShellRep.h"
#include "KROhkSwallowTest.h"
#include "KROhkVertexRep.h"
#include "KROhkVolRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkVolRep";

// The level is read on the first call and kept in a static, so a debug setting changed later in
// the process has no effect here.
int16_t TraceLevel() {
  static const int16_t level = KROhkDbgPilot::InitDbg(54);
  return level;
}

// The selection's input error: the matter meets itself at an edge in a
// way no candidate settles.
[[noreturn]] void KROTopOpInErrorAt(int point) {
  // The abort after this call keeps the noreturn promise even if control were to come back from
  // it.
  KRObftier(point, kUnit, KROErrThrower, new KROTopOpInError(6, "TopOpInNonManifold", KRO_BREPOPS_CATALOG));
  std::abort();
}

// Copies the chain into a vector, so callers can change or delete reps without disturbing a chain
// walk. The pointers are not owned, and a snapshot goes stale once a rep in it is deleted.
std::vector<KROhkVolRep*> VolReps(KROhkContext* context) {
  std::vector<KROhkVolRep*> reps;
  KROhkChainMaster* chain = context->GetChain(KROhkContext::VolRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkVolRep* v = KROhkVolRep::Cast(e)) reps.push_back(v);
  return reps;
}

std::vector<KROhkShellRep*> ShellReps(KROhkContext* context) {
  std::vector<KROhkShellRep*> reps;
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ShellRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkShellRep* s = KROhkShellRep::Cast(e)) reps.push_back(s);
  return reps;
}

// The shell rep on the other side of face rep i of the shell.
KROhkShellRep* OtherSide(const KROhkShellRep* shell, int32_t i, KROhkFaceRep** faceRep = nullptr) {
  int16_t side = 0;
  KROhkFaceRep* f = shell->GetFaceRep(i, &side);
  if (faceRep) *faceRep = f;
  // Without a side of 1 or -1 there is no opposite to ask for. The face rep has already been
  // handed out by then, so a null result can still come with a non-null faceRep.
  if (!f || (side != 1 && side != -1)) return nullptr;
  return f->GetShellRep(-side);
}

void DumpChain(KROhkContext* context) {
  KROhkAlgoElt::DumpClass(KROPLXOutput::std_out, context->GetChain(KROhkContext::VolRep), 0, nullptr, nullptr);
}
}  // namespace

// Counts how often each initial face turns up among the face reps of all shells that have a volume
// rep, then records the face reps whose initial face was met exactly once. A face rep listed by
// the shells on both its sides counts twice, so it is not recorded through that face.
void KROhkVolRep::InitSingleImageFReps(KROhkContext* context) {
  struct Record {
    KROhkVolRep* volRep;
    KROhkFaceRep* faceRep;
    int32_t count;
  };
  // Keeps the faces in the order first met. Walking the map instead would make the order of the
  // AddSingleImageFRep calls depend on pointer hashing.
  std::vector<KROFace*> order;
  std::unordered_map<KROFace*, Record> records;
  for (KROhkShellRep* s : ShellReps(context)) {
    KROhkVolRep* v = s->GetVolRep();
    if (!v) continue;
    for (int32_t i = 0; i < s->GetNbFaces(); ++i) {
      KROhkFaceRep* f = s->GetFaceRep(i);
      if (!f) continue;
      for (int32_t k = 0; k < f->GetNbInitialFaces(); ++k) {
        KROFace* face = f->GetInitialFace(k);
        if (!face) continue;
        // A repeated face leaves the first record in place and just raises its count. With a count
        // of 1, the stored volume rep and face rep are therefore the sole ones.
        auto [at, made] = records.emplace(face, Record{v, f, 0});
        if (made) order.push_back(face);
        ++at->second.count;
      }
    }
  }
  for (KROFace* face : order) {
    const Record& r = records[face];
    if (r.count == 1) r.volRep->AddSingleImageFRep(r.faceRep, 1);
    if (TraceLevel() > 1)
      KROPLXOutput::std_out << "   face " << static_cast<int64_t>(face->GetPersistentTag()) << " VolRep "
                            << r.volRep->GetNumber() << " count " << r.count << " FRep " << r.faceRep->GetNumber()
                            << "\n";
  }
  if (TraceLevel() > 0) DumpChain(context);
}

// A shell qualifies when all its faces lead back to one vertex rep; a single such shell is enough
// to mark its volume rep. The return value counts shells, so a volume rep with two qualifying
// shells adds 2 and keeps the ancestor of the later one. SelectVolumes reads the mark, so this has
// to run before it.
int32_t KROhkVolRep::SetCommonAncestors(KROhkContext* context, int16_t filter) {
  int32_t n = 0;
  for (KROhkShellRep* s : ShellReps(context)) {
    KROhkVolRep* v = s->GetVolRep();
    // A negative filter admits every volume rep; otherwise the selection state must equal the
    // filter.
    if (!v || (filter >= 0 && v->_includedInResult != filter) || s->GetNbFaces() == 0) continue;
    KROhkFaceRep* first = s->GetFaceRep(0);
    KROhkVertexRep* ancestor = first ? first->GetCommonAncestorVRep() : nullptr;
    if (!ancestor) continue;
    bool all = true;
    // Face 0 supplied the ancestor, so the test starts at face 1. A null face rep disqualifies the
    // shell.
    for (int32_t i = 1; i < s->GetNbFaces() && all; ++i) {
      KROhkFaceRep* f = s->GetFaceRep(i);
      all = f && f->AllEdgesDescendFrom(ancestor);
    }
    if (!all) continue;
    v->_commonAncestorVRep = ancestor;
    ++n;
  }
  return n;
}

// Settles each volume rep as 0 (left out), 1 (kept, not certified) or 2 (kept and certified), and
// returns how many stay at 1. Reps without a common ancestor are decided by a vote of their face
// reps; the others skip the vote and follow the matter behaviour of their ancestor.
int32_t KROhkVolRep::SelectVolumes(KROhkContext* context, KROhkSwallowTest* swallowed) {
  const std::vector<KROhkVolRep*> reps = VolReps(context);
  for (KROhkVolRep* v : reps) {
    // States 0 and 2 are final, so a repeated call keeps them and works again on the rest.
    if (v->_includedInResult == 0 || v->_includedInResult == 2) continue;
    v->_includedInResult = 1;
    if (!v->_commonAncestorVRep) {
      // 0 undecided, 1 matter, -1 void.
      int verdict = 0;
      // The first shell that yields a verdict decides for the whole volume rep; later shells are
      // then skipped.
      for (const KROhkShellRep* s : v->_shells) {
        if (!s || verdict != 0) continue;
        // Higher trust levels speak first, and a lower one is consulted only if those above gave
        // no verdict. For example, with no vote at level 4 and one agreeing face at level 3, the
        // verdict is 1 and level 2 is not read.
        for (int16_t level : {int16_t{4}, int16_t{3}, int16_t{2}}) {
          if (verdict != 0) break;
          for (int32_t i = 0; i < s->GetNbFaces(); ++i) {
            int16_t side = 0;
            KROhkFaceRep* f = s->GetFaceRep(i, &side);
            if (!f || f->GetTrustLevel() != level) continue;
            const int16_t guess = f->GetVSideVsFRep();
            if ((side == 1 && guess == -1) || (side == -1 && guess == 1)) {
              // A face rep inside the matter bounds matter on both sides:
              // its guess, made before the collisions swallowed it, is
              // no vote against this volume rep.
              if (swallowed && swallowed->IsSwallowed(f)) {
                if (TraceLevel() > 1)
                  KROPLXOutput::std_out << "   FRep" << f->GetNumber() << " dans la matiere, VolRep" << v->GetNumber()
                                        << "\n";
                verdict = 1;
                continue;
              }
              // One contradiction outweighs agreement at the same level: a face with side 1 and
              // guess 1 sets 1, then a face with side -1 and guess 1 turns it to -1 and ends the
              // scan.
              verdict = -1;
              break;
            }
            if (side == guess) verdict = 1;
          }
        }
      }
      // An undecided volume rep is dropped just like one voted void.
      if (verdict != 1) {
        v->_includedInResult = 0;
        continue;
      }
    }
    // This comes before the ancestor test, which handles state 1 alone, so a volume rep certified
    // by its single faces is not dropped by the behaviour of its ancestor.
    if (v->_includedInResult > 0 && !v->_singleFaces.empty()) v->_includedInResult = 2;
    if (v->_includedInResult == 1 && v->_commonAncestorVRep) {
      const int16_t behaviour = v->_commonAncestorVRep->GetMatterBehavior();
      if (behaviour == 1) v->_includedInResult = 2;
      if (behaviour == -1) v->_includedInResult = 0;
    }
    if (v->_includedInResult == 1 && !v->_singleEdges.empty()) v->_includedInResult = 2;
  }
  int32_t uncertified = 0;
  for (KROhkVolRep* v : reps)
    if (v->_includedInResult == 1) ++uncertified;
  if (TraceLevel() > 0) {
    KROPLXOutput::std_out << "KROhkVolRep::SelectVolumes - " << uncertified << " non certifies\n";
    DumpChain(context);
  }
  return uncertified;
}

// Numbers the connected groups of kept volume reps from 1 and returns the last number, which
// SimplifyLumps expects as nbLumps. Left-out reps stay at 0. SolveNonManifoldEdges compares these
// numbers, so they must be set before it runs.
int32_t KROhkVolRep::InitLumps(KROhkContext* context) {
  const std::vector<KROhkVolRep*> reps = VolReps(context);
  for (KROhkVolRep* v : reps) v->_lumpNumber = 0;
  int32_t lumps = 0;
  for (KROhkVolRep* v : reps) {
    if (v->_includedInResult == 0 || v->_lumpNumber) continue;
    v->_lumpNumber = ++lumps;
    v->PropagateLumpNumber();
  }
  if (TraceLevel() > 0) {
    KROPLXOutput::std_out << "KROhkVolRep::InitLumps - " << lumps << " lumps\n";
    DumpChain(context);
  }
  return lumps;
}

void KROhkVolRep::PropagateLumpNumber() {
  // Depth first, on a stack of the walk rather than by recursion.
  std::vector<KROhkVolRep*> pending{this};
  while (!pending.empty()) {
    KROhkVolRep* v = pending.back();
    pending.pop_back();
    for (const KROhkShellRep* s : v->_shells) {
      if (!s) continue;
      for (int32_t i = s->GetNbFaces() - 1; i >= 0; --i) {
        KROhkShellRep* other = OtherSide(s, i);
        // A shell found on both sides of one of its own faces would not separate anything, so this
        // is treated as an internal failure.
        if (other == s) KROhkFail(5413, kUnit);
        KROhkVolRep* n = other ? other->GetVolRep() : nullptr;
        if (!n || n->_includedInResult == 0) continue;
        if (n->_lumpNumber == 0) {
          // The number is set when the rep is pushed, not when it is popped, so no rep enters the
          // stack twice.
          n->_lumpNumber = _lumpNumber;
          pending.push_back(n);
        } else if (n->_lumpNumber != _lumpNumber) {
          // A neighbour with another number means an earlier walk reached it without reaching this
          // rep, so the adjacency is not symmetric.
          KROhkFail(5414, kUnit);
        }
      }
    }
  }
}

// Finds final edges where more than two boundary faces of the selection meet, keeps one volume rep
// among those touching each such edge and deselects the others. Returns the number deselected.
int32_t KROhkVolRep::SolveNonManifoldEdges(KROhkContext* context) {
  int32_t kept = 0;
  for (KROhkVolRep* v : VolReps(context))
    if (v->_includedInResult > 0) ++kept;
  if (kept <= 1) return 0;
  struct Decision {
    std::vector<KROhkVolRep*> candidates;
    KROhkVolRep* chosen;
  };
  // Decisions are gathered first and applied after the walk, so every edge is judged against the
  // same selection, whatever the order of the edges.
  std::vector<Decision> decisions;
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERep);
  auto inResult = [](KROhkAlgoElt* e, void*) { return KROhkFaceRep::Cast(e)->IsInResult() != 0; };
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    KROhkEdgeRep* edgeRep = KROhkEdgeRep::Cast(e);
    if (!edgeRep || !edgeRep->IsFinal()) continue;
    std::vector<KROhkFaceRep*> faces;
    if (edgeRep->GetFaceReps(inResult, nullptr, &faces, nullptr, 0) <= 2) continue;
    int32_t boundary = 0;
    std::vector<KROhkVolRep*> candidates;
    for (KROhkFaceRep* f : faces) {
      KROhkVolRep* selected[2] = {nullptr, nullptr};
      int sides = 0;
      for (int side : {1, -1}) {
        KROhkShellRep* s = f->GetShellRep(side);
        KROhkVolRep* v = s ? s->GetVolRep() : nullptr;
        if (v && v->_includedInResult != 0) selected[sides++] = v;
      }
      // A face with selected matter on both sides lies inside, and one with none bounds nothing;
      // neither counts as boundary.
      if (sides != 1) continue;
      ++boundary;
      if (std::find(candidates.begin(), candidates.end(), selected[0]) == candidates.end())
        candidates.push_back(selected[0]);
    }
    if (boundary == 1) KROhkFail(5418, kUnit);
    // Two boundary faces are the ordinary manifold case. Four, say two from A and two from B, mean
    // that A and B touch along the edge.
    if (boundary <= 2) continue;
    if (candidates.size() < 2) KROhkFail(5415, kUnit);
    // A volume rep without a common ancestor vertex outranks one that has it.
    auto score = [](const KROhkVolRep* v) { return v->_commonAncestorVRep ? 1 : 2; };
    // The best of each lump, in the order the lumps first appear.
    std::vector<KROhkVolRep*> bests;
    std::vector<int32_t> lumps;
    for (KROhkVolRep* c : candidates) {
      if (std::find(lumps.begin(), lumps.end(), c->_lumpNumber) != lumps.end()) continue;
      lumps.push_back(c->_lumpNumber);
      KROhkVolRep* best = nullptr;
      bool tie = false;
      // A tie counts only at the top score: scores 1, 1, 2 raise the flag at the second and clear
      // it at the third.
      for (KROhkVolRep* d : candidates) {
        if (d->_lumpNumber != c->_lumpNumber) continue;
        if (!best || score(d) > score(best)) {
          best = d;
          tie = false;
        } else if (score(d) == score(best)) {
          tie = true;
        }
      }
      if (tie) KROTopOpInErrorAt(5416);
      bests.push_back(best);
    }
    KROhkVolRep* chosen = nullptr;
    bool tie = false;
    // The winners of the lumps now compete. With A (2) and B (1) in lump 1 and C (1) in lump 2, A
    // and C go forward, A is chosen, and B and C are rejected.
    for (KROhkVolRep* b : bests) {
      if (!chosen || score(b) > score(chosen)) {
        chosen = b;
        tie = false;
      } else if (score(b) == score(chosen)) {
        tie = true;
      }
    }
    if (tie) KROTopOpInErrorAt(5417);
    decisions.push_back({candidates, chosen});
  }
  int32_t rejected = 0;
  for (const Decision& d : decisions)
    for (KROhkVolRep* c : d.candidates)
      if (c != d.chosen && c->_includedInResult > 0) {
        // Clearing the state here also keeps a rep rejected at several edges from being counted
        // again.
        c->_includedInResult = 0;
        ++rejected;
      }
  return rejected;
}

// Joins two neighbouring volume reps into a new one across their common faces. A null return means
// they cannot be joined and leaves both untouched. On success the operands have given up their
// shells but still exist; the caller deletes them.
KROhkVolRep* KROhkVolRep::Stick(KROhkVolRep* a, KROhkVolRep* b) {
  std::vector<KROhkFaceRep*> common;
  KROhkShellRep* commonA = nullptr;
  KROhkShellRep* commonB = nullptr;
  bool spreadA = false, spreadB = false;
  for (KROhkShellRep* sa : a->_shells) {
    if (!sa) continue;
    for (int32_t i = 0; i < sa->GetNbFaces(); ++i) {
      KROhkFaceRep* f = nullptr;
      KROhkShellRep* other = OtherSide(sa, i, &f);
      if (!other || other->GetVolRep() != b) continue;
      if (std::find(common.begin(), common.end(), f) != common.end()) continue;
      if (common.empty()) {
        commonA = sa;
        commonB = other;
      } else {
        // The join needs all common faces in one shell of each operand. A second shell on either
        // side clears that operand's common shell below, and the join is refused.
        if (sa != commonA) spreadA = true;
        if (other != commonB) spreadB = true;
      }
      common.push_back(f);
    }
  }
  if (common.empty()) KROhkFail(5402, kUnit);
  if (spreadA) commonA = nullptr;
  if (spreadB) commonB = nullptr;
  if (!commonA || !commonB) return nullptr;
  auto onlyCommon = [&common](const KROhkShellRep* s) {
    for (int32_t i = 0; i < s->GetNbFaces(); ++i)
      if (std::find(common.begin(), common.end(), s->GetFaceRep(i)) == common.end()) return false;
    return true;
  };
  const bool fullA = onlyCommon(commonA), fullB = onlyCommon(commonB);
  // The number of shells that disappear: 2 when both common shells consist wholly of common faces,
  // 1 when the two merge into one.
  int32_t kind = 0;
  if (fullA != fullB) KROhkFail(5403, kUnit);
  if (fullA && fullB) {
    if (commonA->GetKind() == commonB->GetKind()) KROhkFail(5404, kUnit);
    kind = 2;
  } else if (KROhkFaceRep::IsSingleClosedBoundary(common.data(), static_cast<int32_t>(common.size()))) {
    if (commonA->GetKind() == -1 && commonB->GetKind() == -1) KROhkFail(5405, kUnit);
    kind = 1;
  } else {
    return nullptr;
  }
  // The base gives the new volume rep its context, region and lump number, and its shells come
  // first. It is the operand whose common shell has kind -1, with b tested first and a as the
  // default.
  KROhkVolRep* base = commonB->GetKind() == -1 ? b : a;
  KROhkVolRep* other = base == a ? b : a;
  KROhkShellRep* baseCommon = base == a ? commonA : commonB;
  KROhkShellRep* otherCommon = base == a ? commonB : commonA;
  // For example, operands with 2 and 1 shells leave 1 shell for kind 2 and 2 shells for kind 1.
  const int32_t expected = a->GetNbShells() + b->GetNbShells() - kind;
  if (expected <= 0) KROhkFail(5406, kUnit);
  std::vector<KROhkShellRep*> shells;
  shells.reserve(static_cast<size_t>(expected));
  for (KROhkVolRep* v : {base, other}) {
    for (KROhkShellRep* s : v->_shells) {
      if (s == otherCommon) continue;
      if (s == baseCommon) {
        // For kind 2 both common shells vanish; for kind 1 the merged shell takes the place of the
        // base's common shell.
        if (kind != 1) continue;
        KROhkShellRep* merged = KROhkShellRep::MergeShells(commonA, commonB, common.data(),
                                                           static_cast<int32_t>(common.size()));
        if (!merged) KROhkFail(5408, kUnit);
        s = merged;
      }
      if (static_cast<int32_t>(shells.size()) >= expected) KROhkFail(v == base ? 5407 : 5409, kUnit);
      shells.push_back(s);
    }
  }
  if (static_cast<int32_t>(shells.size()) != expected) KROhkFail(5410, kUnit);
  auto* stuck = new KROhkVolRep(base->GetContext(), base->_region);
  stuck->_lumpNumber = base->_lumpNumber;
  // Certification of either operand carries over to the result.
  stuck->_includedInResult = static_cast<int16_t>(a->_includedInResult == 2 || b->_includedInResult == 2 ? 2 : 1);
  // The operands let their shells go (the ones moved name the new volume
  // rep, the common ones are detached and then deleted).
  for (KROhkShellRep* s : shells) s->SetVolRep(nullptr);
  a->ClearShells(0);
  b->ClearShells(0);
  stuck->SetShells(shells.data(), static_cast<int32_t>(shells.size()));
  delete commonA;
  delete commonB;
  if (TraceLevel() > 0) {
    KROPLXOutput::std_out << "KROhkVolRep::Stick - VolRep " << a->GetNumber() << " + VolRep " << b->GetNumber()
                          << " -> VolRep " << stuck->GetNumber() << "\n";
    stuck->Dump(KROPLXOutput::std_out, 0, 0);
  }
  return stuck;
}

// Joins neighbours inside each lump until a full pass finds no further join. Returns 1 if no join
// was refused; a single refusal leaves 0, even if later merges succeed.
int16_t KROhkVolRep::SimplifyLumps(KROhkContext* context, int32_t nbLumps) {
  int16_t allDone = 1;
  int32_t merges = 0;
  for (int32_t lump = 1; lump <= nbLumps; ++lump) {
    bool merged = true;
    while (merged) {
      merged = false;
      // The shell list is rebuilt after every merge because the old snapshot may name deleted
      // shells. Each merge replaces two volume reps by one, so the loop ends.
      for (KROhkShellRep* s : ShellReps(context)) {
        KROhkVolRep* v = s->GetVolRep();
        if (!v || v->_lumpNumber != lump) continue;
        // A merge may take the shell rep itself: the walk stops there.
        for (int32_t i = 0; i < s->GetNbFaces(); ++i) {
          KROhkShellRep* other = OtherSide(s, i);
          KROhkVolRep* n = other ? other->GetVolRep() : nullptr;
          if (!n || n == v || n->_includedInResult == 0) continue;
          if (Stick(v, n)) {
            ++merges;
            // Both operands are already emptied by Stick, so their remaining shells live on in the
            // new volume rep.
            delete v;
            delete n;
            merged = true;
            break;
          }
          allDone = 0;
        }
        if (merged) break;
      }
    }
  }
  if (TraceLevel() > 0) {
    KROPLXOutput::std_out << "KROhkVolRep::SimplifyLumps - " << nbLumps << " lumps, " << merges << " fusions, "
                          << allDone << "\n";
    if (merges) DumpChain(context);
  }
  return allDone;
}

// Deselects the kept volume reps that have a common ancestor vertex, certified ones included. They
// are only marked 0, not deleted, and the number changed is returned.
int32_t KROhkVolRep::RemoveVertexVolumes(KROhkContext* context) {
  int32_t n = 0;
  for (KROhkVolRep* v : VolReps(context))
    if (v->_includedInResult > 0 && v->_commonAncestorVRep) {
      v->_includedInResult = 0;
      ++n;
    }
  return n;
}
