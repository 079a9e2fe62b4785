/*
 * Free functions shared by the dock and by both operator bases. They select domains of a body,
 * find the ends of wires and the free border of shells, and write journal entries.
 * BoundaryOnJournal ties these together: it gets the border from ShellBorder or WireEnds and gives
 * each entry to a callback, so the caller can filter it before ReportItem writes it. Others check
 * arguments, detect a run mode from the environment and call replay hooks. Cells and domains are
 * numbered from 1.
 */
#include "KROHybTools.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEnvironment.h"
#include "KROPLXOutput.h"
#include "KROPLXDebug.h"
#include "KROGeoFactory.h"
#include "KROTopologicalOperator.h"
#include "KROError.h"
#include "KROObjectArgument.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROTopBodyTools.h"
#include "KROTopOpErrorConverter.h"
#include "KROVertex.h"

namespace kro_hyb {

// A null object is accepted. An error from the check passes through the converter first and then
// goes on to the caller.
void CheckArgument(const KROGeometry* object, const char* what) {
  if (!object) return;
  KRO_TRY { KROCheckObjectArgument(object, what); }
  KRO_CATCH(KROError, e) {
    KROTopOpErrorConverter(e);
    KRO_RETHROW;
  }
  KRO_ENDTRY
}

// The caller owns the cache and must start it below 0. Both variables have to be set for the
// answer 1, and later changes to the environment are not noticed.
int RunningInZrt(int& cache) {
  if (cache < 0) cache = KROGetEnv("ZRT_LOG_NAME") && KROGetEnv("QBL_ZRT_OUT") ? 1 : 0;
  if (cache) KROPLXOutput::std_out << " Mode ZRT Actif ... " << "\n";
  return cache;
}

void CallReplayHook(const char* name, KROBody* body) { CallReplayHook(name, body, nullptr); }

void CallReplayHook(const char* name, KROBody* body, KROBody* second) {
  if (KROCX_NPLXDebugEntry* hook = KROCX_NPLX::GetDebug(name)) hook->Run(body, second, "", 0);
}

void CallReplayHook(const char* name, KROGeoFactory* factory, const KROListPtr<KROBody>& bodies) {
  KROCX_NPLXDebugEntry* hook = KROCX_NPLX::GetDebug(name);
  if (!hook) return;
  // The hook takes a single body, so the domains of all given bodies are gathered in a temporary
  // one. Null entries are skipped.
  KROBody* all = factory->CreateBody();
  for (int i = 1; i <= bodies.Size(); ++i)
    for (int32_t d = 1; bodies[i] && d <= bodies[i]->GetNbDomains(); ++d) all->AddDomain(bodies[i]->GetDomain(d));
  hook->Run(all, nullptr, "", 0);
  // The domains stay with their own bodies.
  while (all->GetNbDomains() > 0) all->RemoveDomain(all->GetDomain(1));
  KROTopologicalOperator(factory).RemoveBody(all);
}

// Gives 0 for a null or empty body, the same as for a body with vertices only. Domains of
// dimension 0 and 2 give 2.
int HighestDimension(const KROBody* body) {
  int d = 0;
  for (int32_t i = 1; body && i <= body->GetNbDomains(); ++i) d = std::max<int>(d, body->GetDomain(i)->GetLowDimension());
  return d;
}

// Expects a non-null body, unlike HighestDimension.
std::vector<KRODomain*> DomainsOf(const KROBody* body, int dimension) {
  std::vector<KRODomain*> out;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (body->GetDomain(i)->GetLowDimension() == dimension) out.push_back(body->GetDomain(i));
  return out;
}

// Collects loose shells and also the shells that bound volumes. One loose shell and one volume
// with two shells give three entries.
std::vector<KRODomain*> ShellsOf(const KROBody* body) {
  std::vector<KRODomain*> out;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* d = body->GetDomain(i);
    if (d->GetLowDimension() == 2) {
      out.push_back(d);
    } else if (d->GetLowDimension() == 3) {
      for (int32_t v = 1; v <= d->GetNbCellUses(); ++v)
        if (KROCell* volume = d->GetCell(v))
          for (int32_t s = 1; s <= volume->GetNbDomains(); ++s) out.push_back(volume->GetDomain(s));
    }
  }
  return out;
}

// A null cell or body counts as 0, which the callers' limits of 1 or 2 let through.
int NbBoundedCells(const KROCell* cell, KROBody* body) { return cell && body ? cell->GetNbBoundedCells(body) : 0; }

// Orientation -1 means the edge is run backwards, so its second vertex is the start. EndVertex
// mirrors this.
KROVertex* StartVertex(KROEdge* edge, int16_t orientation) {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  return orientation == -1 ? b : a;
}

KROVertex* EndVertex(KROEdge* edge, int16_t orientation) {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  return orientation == -1 ? a : b;
}

// Returns true only for a wire with two different end vertices. For a closed wire it returns false
// but leaves the outputs filled, and BoundaryOnJournal depends on that.
bool WireEnds(KRODomain* wire, KROEdge*& first, KROVertex*& start, KROEdge*& last, KROVertex*& end) {
  first = last = nullptr;
  start = end = nullptr;
  if (!wire || wire->GetLowDimension() != 1 || wire->GetNbCellUses() < 1) return false;
  int16_t o1 = 1, o2 = 1;
  first = static_cast<KROEdge*>(wire->GetCell(1, &o1));
  last = static_cast<KROEdge*>(wire->GetCell(wire->GetNbCellUses(), &o2));
  start = StartVertex(first, o1);
  end = EndVertex(last, o2);
  return start && end && start != end;
}

void ShellBorder(KRODomain* shell, const std::function<void(KROCell*, KROCell*)>& visit) {
  // The kernel's free border of the shell, in the order of its faces and
  // their boundaries, each edge with the face that it bounds.
  KROListPtrKROCell border;
  // The shell must already belong to a body, since its first body is passed on.
  KROTopBodyTools::GetDomainBoundingCells(shell->GetBody(1), 1, shell, border);
  for (int k = 1; k <= border.Size(); ++k)
    for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
      KROCell* face = shell->GetCell(i);
      // Stops at the first matching face, so an edge is visited at most once.
      if (face && border[k]->IsOnBorder(face)) {
        visit(face, border[k]);
        break;
      }
    }
}

// A missing origin or result becomes an empty list. The info object is deleted if there is no
// journal to take it.
void ReportItem(KROPLXJournalList* journal, int type, const KROGeometry* origin, const KROGeometry* result,
                KROPLXJournalInfo* info) {
  if (!journal) {
    delete info;
    return;
  }
  KROListPtrKROGeometry a, b;
  if (origin) a.Append(const_cast<KROGeometry*>(origin));
  if (result) b.Append(const_cast<KROGeometry*>(result));
  journal->Report(type, a, b, info);
}

// For code 21 the bounding edge or vertex is the result and the cell it bounds the origin; for 26
// and 27 it is the origin alone. Other codes produce no entries.
void BoundaryOnJournal(int type, KRODomain* domain, bool numbered,
                       const std::function<void(int, KROCell*, KROCell*, KROPLXJournalInfo*)>& report) {
  if (!domain) return;
  if (domain->GetLowDimension() == 2) {
    ShellBorder(domain, [&](KROCell* face, KROCell* edge) {
      if (type == 21)
        report(21, face, edge, nullptr);
      else if (type == 26 || type == 27)
        report(type, edge, nullptr, nullptr);
    });
    return;
  }
  KROEdge *first = nullptr, *last = nullptr;
  KROVertex *start = nullptr, *end = nullptr;
  // A closed wire of several edges has no free end and is left without entries.
  if (!WireEnds(domain, first, start, last, end)) {
    // A wire closed on one edge: its one vertex bounds that edge only and
    // is reported as an end.
    if (!start || start != end || first != last) return;
    if (type == 21)
      report(21, first, start, numbered ? new KROPLXJournalInfo(1) : nullptr);
    else if (type == 26 || type == 27)
      report(type, start, nullptr, nullptr);
    return;
  }
  // With numbering on, the start vertex gets info 1 with the first edge as origin, and the end
  // vertex info 2 with the last edge.
  if (type == 21) {
    report(21, first, start, numbered ? new KROPLXJournalInfo(1) : nullptr);
    report(21, last, end, numbered ? new KROPLXJournalInfo(2) : nullptr);
  } else if (type == 26 || type == 27) {
    report(type, start, nullptr, nullptr);
    report(type, end, nullptr, nullptr);
  }
}

}  // namespace kro_hyb
