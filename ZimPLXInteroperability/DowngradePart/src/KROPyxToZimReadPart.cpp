// The reading of a part: the shown datums, other geometry and solids, the
// bodies' B-rep scopes and the geometry of their nodes.
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODocument.h"
#include "KRODowngradeErrors.h"
#include "KROGeometry.h"
#include "KROPartDocument.h"
#include "KROPyxToZimPart.h"
#include "KROPyxToZimTrace.h"

namespace {

// A null object gives false, since a dynamic_cast of null is null, so list entries can be passed
// unchecked and a true answer means AddRef can be called.
bool IsGeometry(KROBaseUnknown* object) { return dynamic_cast<KROGeometry*>(object) != nullptr; }

[[noreturn]] void RaiseTransformation(unsigned id) {
  (new PyxToZimTransformationInternalError(id))->Throw(__FILE__, __LINE__);
}

}  // namespace

// Gives back the one reference Append took for each entry, so an object listed twice is released
// twice. The scopes are borrowed and are not released here.
PyxToZimPartLists::~PyxToZimPartLists() {
  for (auto* list : {datums.get(), solids.get()})
    if (list)
      for (int i = list->Size(); i >= 1; --i) (*list)[i]->Release();
}

// The list is made only for the first non-null object, so a null list means that nothing was
// found; MigrPart relies on this to recognise a part without bodies.
void PyxToZimPartLists::Append(std::unique_ptr<KROListPtrKROBaseUnknown>& list, KROBaseUnknown* object) {
  if (!object) return;
  if (!list) list = std::make_unique<KROListPtrKROBaseUnknown>();
  object->AddRef();
  list->Append(object);
}

// Adds to the list without clearing it. The answer 0 says only that the container exists: when the
// mode holds no geometry the list may still be null, so callers test it as well.
int GetPyxVisuBody(KROPart* part, std::unique_ptr<KROListPtrKROBaseUnknown>& list, int mode) {
  PyxToZimTraceScope trace("GetPyxVisuBody");
  PyxToZimTraceMessage("mode = %d\n", mode);
  if (!part || !part->HasVisuBodyContainer()) {
    PyxToZimTraceFail("GetVisuBodyIterator KO...");
    // PyxToZimTraceFail has already written the closing line and lowered the level; without Quiet
    // the scope's destructor would do both a second time.
    trace.Quiet();
    return E_FAIL;
  }
  for (KROBaseUnknown* object : part->GetVisuBodies(mode)) {
    PyxToZimTraceMessage("geometry = <%8lX>\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(object)));
    if (IsGeometry(object))
      PyxToZimPartLists::Append(list, object);
    else
      PyxToZimTraceMessage("Invalid Element...\n");
  }
  trace.Done();
  return 0;
}

int ReadPartByVisuBodies(KROPart* part, PyxToZimPartLists& lists) {
  PyxToZimTraceScope trace("ReadPartByVisuBodies");
  if (!part->HasVisuBodyContainer()) {
    PyxToZimTraceFail("Part sans container de Body visualises");
    trace.Quiet();
    return E_FAIL;
  }
  // Modes 2 and 3 share one list, so the size tested next is the count of mode 2 geometry: with
  // two such datums, mode 3 is never read.
  if (GetPyxVisuBody(part, lists.datums, 2) != 0) PyxToZimTraceMessage("Recuperation des Datums impossibles\n");
  // Others only after three datums at least.
  if (lists.datums && lists.datums->Size() >= 3 && GetPyxVisuBody(part, lists.datums, 3) != 0)
    PyxToZimTraceMessage("Recuperation des Others impossibles\n");
  if (GetPyxVisuBody(part, lists.solids, 1) != 0) PyxToZimTraceMessage("Recuperation des Solids impossibles\n");
  // Mode 0 is tried only when both lists are still null, and must really yield an object. Datums
  // alone are a success with solids left null; nothing at all sends ReadPart to the early layout.
  if (lists.solids || lists.datums || (GetPyxVisuBody(part, lists.solids, 0) == 0 && lists.solids)) {
    trace.Done();
    return 0;
  }
  PyxToZimTraceFail("Erreur lors de la recuperation des Body visualises");
  trace.Quiet();
  return E_FAIL;
}

int GetScopesAssocToBodies(KROPart* part, PyxToZimPartLists& lists) {
  PyxToZimTraceScope trace("GetScopesAssocToBodies");
  KROBrpGraph* graph = part->GetBrepGraph();
  if (!graph) {
    PyxToZimTraceFail("Pas de container KROMFBRP");
    trace.Quiet();
    return E_FAIL;
  }
  // Made before the solids are looked at, so a part with a graph gets a list even if it stays
  // empty. A solid without a scope adds no entry, so positions here need not match those of the
  // solids.
  lists.scopes = std::make_unique<PyxToZimScopeList>();
  if (lists.solids)
    for (int i = 1; i <= lists.solids->Size(); ++i)
      if (KROBrpScope* scope = graph->FindScopeAssociatedTo((*lists.solids)[i])) lists.scopes->push_back(scope);
  trace.Done();
  return 0;
}

// Each entry carries a reference the caller must release, as Held does in MigrPart. Duplicates
// stay: an object on two nodes appears twice, with two references.
KROListPtrKROBaseUnknown InterfacesAssociatedToNodes(const PyxToZimScopeList* scopes) {
  PyxToZimTraceScope trace("InterfacesAssociatedToNodes");
  KROListPtrKROBaseUnknown out;
  if (scopes)
    for (KROBrpScope* scope : *scopes) {
      if (!scope) continue;
      for (int i = 1; i <= scope->GetSize(); ++i) {
        const KROListPtrKROBaseUnknown& objects = scope->GetNode(i)->GetAssociatedObjects();
        for (int j = 1; j <= objects.Size(); ++j)
          if (IsGeometry(objects[j])) {
            objects[j]->AddRef();
            out.Append(objects[j]);
          }
      }
    }
  trace.Done();
  return out;
}

int ReadPart(KRODocument* document, PyxToZimPartLists& lists) {
  PyxToZimTraceScope trace("ReadPart");
  auto* part = dynamic_cast<KROPart*>(document);
  if (!part) {
    PyxToZimTraceFail("Erreur d'ouverture de la Part ");
    trace.Quiet();
    RaiseTransformation(PyxToZimMissingTopology);
  }
  PyxToZimTraceMessage("GetPart OK\n");
  PyxToZimTraceMessage("Document Recup : <%8lX>\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(part)));
  if (ReadPartByVisuBodies(part, lists) == 0) {
    // The B-rep graph is required only when there are solids; a part with datums alone passes
    // without one and keeps its scopes null.
    if (lists.solids && GetScopesAssocToBodies(part, lists) != 0) {
      PyxToZimTraceFail("Pas de container PLXGeom");
      trace.Quiet();
      RaiseTransformation(PyxToZimMissingGeometry);
    }
  } else {
    // The early layout: the bodies are the result that the part feature's
    // attribute "ResultOUT" holds, with the B-rep scope of that result.
    PyxToZimTraceMessage("Part sans Body visualises (ancienne structure)\n");
    std::vector<KROBaseUnknown*> candidates;
    KROBrpScope* scope = nullptr;
    if (!part->GetAttributeResult("ResultOUT", candidates, scope)) {
      PyxToZimTraceMessage("Part ne contenant que des Datums\n");
    } else {
      if (scope) {
        lists.scopes = std::make_unique<PyxToZimScopeList>();
        lists.scopes->push_back(scope);
      }
      // The result's objects that are bodies (the list made whenever the
      // result holds objects).
      if (!candidates.empty() && !lists.solids) lists.solids = std::make_unique<KROListPtrKROBaseUnknown>();
      // If no candidate is a body the list stays empty but not null, so MigrPart still runs its
      // second pass; an empty result leaves it null and the part ends after the first.
      for (KROBaseUnknown* candidate : candidates)
        if (dynamic_cast<KROBody*>(candidate)) PyxToZimPartLists::Append(lists.solids, candidate);
    }
  }
  trace.Done();
  return 0;
}
