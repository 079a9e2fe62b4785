// The two translation passes of a part: datums into the datum container,
// bodies into the solid container, then the generic naming onto the older
// objects.
#include <set>

#include "KROBaseUnknown.h"
#include "KRODowngradeRoutines.h"
#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "NOVRAModel.h"
#include "KROPyxToZimPart.h"
#include "KROPyxToZimTrace.h"
#include "KROPyxToZimTranslate.h"

namespace {

// Releases each distinct object of a list once.
void ReleaseDistinct(KROListPtrKROBaseUnknown& made) {
  std::set<KROBaseUnknown*> seen;
  for (int i = made.Size(); i >= 1; --i)
    if (made[i] && seen.insert(made[i]).second) made[i]->Release();
  made.RemoveAll();
}

// A pass's answer, each distinct object released once when it goes.
struct Answer {
  ~Answer() { ReleaseDistinct(list); }
  KROListPtrKROBaseUnknown list;
};

// The older container behind a factory made its model's current one and
// the current workspace there while a pass makes its elements in it; the
// former workspace current again afterwards.
class UseContainer {
 public:
  explicit UseContainer(KROGeoFactory* factory) {
    auto* object = static_cast<KROBaseUnknown*>(factory);
    _model = NOVRAModel::FromNumber(GetNOVRAMnum(object));
    NOVRAEntity* workspace = _model ? _model->EntityFromJele(GetNOVRAJele(object)) : nullptr;
    if (!workspace) return;
    workspace->MakeCurrent();
    _former = _model->EntityFromJele(_model->GetCurrentWorkspace());
    // The pass's set made the current one.
    if (zapges(GetNOVRAJele(object)) != 0) _former = nullptr;
  }
  ~UseContainer() {
    if (_former) _model->ChangeWsp(_former);
  }
  UseContainer(const UseContainer&) = delete;
  UseContainer& operator=(const UseContainer&) = delete;

 private:
  NOVRAModel* _model = nullptr;
  NOVRAEntity* _former = nullptr;
};

// Objects held with one reference each (the nodes' geometry).
struct Held {
  ~Held() {
    for (int i = list.Size(); i >= 1; --i)
      if (list[i]) list[i]->Release();
  }
  KROListPtrKROBaseUnknown list;
};

}  // namespace

int MigrPart(KROGeoFactory* source, const KROListPtrKROBaseUnknown* datums, const KROListPtrKROBaseUnknown* solids,
             const PyxToZimScopeList* scopes, KROGeoFactory* geo3d, KROGeoFactory* solcr, int& code) {
  PyxToZimTraceScope trace("MigrPart");
  // Pass 1: datums and other geometry, each as its own older element.
  {
    KROListPtrKROBaseUnknown first;
    if (datums) first.Append(*datums);
    PyxToZimTraceMessage("--- Lancement de PyxToZimGeometryTranslate #1 ---\n");
    Answer made;
    UseContainer use(geo3d);
    PyxToZimTraceMessage("Jset #1 = %d\n", GetNOVRAJele(static_cast<KROBaseUnknown*>(geo3d)));
    made.list = PyxToZimGeometryTranslate(source, first, 0, 0, geo3d, code);
    PyxToZimTraceMessage("---      PyxToZimGeometryTranslate #1 OK      ---\n");
  }
  if (!solids) {  // a part without bodies
    PyxToZimTraceMessage("Part sans Body\n");
    trace.Done();
    return 0;
  }
  // Pass 2: the nodes' geometry, then the bodies, each one older solid.
  Held nodes;
  nodes.list = InterfacesAssociatedToNodes(scopes);
  KROListPtrKROBaseUnknown second;
  second.Append(nodes.list);
  second.Append(*solids);
  const int firstCode = code;
  PyxToZimTraceMessage("--- Lancement de PyxToZimGeometryTranslate #2 ---\n");
  Answer made;
  UseContainer use(solcr);
  PyxToZimTraceMessage("Jset #2 = %d\n", GetNOVRAJele(static_cast<KROBaseUnknown*>(solcr)));
  made.list = PyxToZimGeometryTranslate(source, second, 1, 1, solcr, code);

  if (firstCode != 0) code = firstCode;
  PyxToZimTraceMessage("---      PyxToZimGeometryTranslate #2 OK      ---\n");
  // The generic naming follows only a sound older model.
  int32_t word = 0, status = 0;
  samaut(word, status);
  if (status == 0) MigrGenericNaming(scopes, solids->Size(), second, made.list);
  trace.Done();
  return 0;
}
