// The generic naming of a part's bodies carried over to the older objects
// a translation made for them.
#include <algorithm>
#include <vector>

#include "KROPartDocument.h"
#include "KROPyxToZimPart.h"
#include "KROPyxToZimTrace.h"

int MigrGenericNaming(const PyxToZimScopeList* scopes, int bodies, const KROListPtrKROBaseUnknown& input,
                      const KROListPtrKROBaseUnknown& output) {
  PyxToZimTraceScope trace("MigrGenericNaming");
  if (!scopes || scopes->empty() || !scopes->front()) {  // no graph to rewrite
    trace.Done();
    return 0;
  }
  KROBrpGraph* graph = scopes->front()->GetGraph();
  const int n = std::min(output.Size(), input.Size());

  const int first = std::max(1, n - bodies + 1);
  // Each body's scope, found before any scope is rewritten.
  std::vector<KROBrpScope*> owner(static_cast<size_t>(n + 1), nullptr);
  for (int e = first; e <= n; ++e) owner[static_cast<size_t>(e)] = graph->FindScopeAssociatedTo(input[e]);

  for (int s = 1; s <= graph->GetNbScopes(); ++s) {
    KROBrpScope* scope = graph->GetScope(s);
    KROListPtrKROBaseUnknown older;
    for (int e = first; e <= n; ++e)
      if (owner[static_cast<size_t>(e)] == scope && output[e]) older.Append(output[e]);
    scope->SetAssociatedObjects(older);
  }
  for (int i = 1; i <= graph->GetNbNodes(); ++i) {
    KROBrpObject* node = graph->GetNode(i);
    const KROListPtrKROBaseUnknown newer = node->GetAssociatedObjects();
    KROListPtrKROBaseUnknown older;
    for (int j = 1; j <= newer.Size(); ++j)
      for (int m = 1; m <= n; ++m)
        if (input[m] == newer[j] && output[m]) older.Append(output[m]);
    node->SetAssociatedObjects(older);
  }
  trace.Done();
  return 0;
}
