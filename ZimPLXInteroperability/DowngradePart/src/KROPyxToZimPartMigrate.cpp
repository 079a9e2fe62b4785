// The part translation's entry: the document's older containers found or
// made, the part read and its two passes run, the translation recorded.
#include <cstdint>
#include <cstring>

#include "KRODocument.h"
#include "KRODowngradeErrors.h"
#include "KRODowngradeRoutines.h"
#include "KROGeoFactory.h"
#include "KROLegacyBridge.h"
#include "KROLegacyRoutines.h"
#include "KROPartDocument.h"
#include "KROPyxToZimPart.h"
#include "KROPyxToZimTrace.h"
#include "NOVRAModel.h"

KRO_IMPLEMENT_CLASS_KIND(KROPyxToZimInteropCont, KROBaseUnknown, KROMetaKindExtension, "KROPyxToZimCont",
                         "PyxToZimPart")

namespace {

// The older entity of a container's implementation, or null.
NOVRAEntity* EntityOf(KROBaseUnknown* container) {
  auto* older = dynamic_cast<KROImplementationNOVRA*>(container);
  return older ? older->GetNOVRAEntity() : nullptr;
}

// An older container of the document: a new workspace of the older model
// its root container is kept in, as the workspace's object.
KROBaseUnknown* MakeOlderContainer(KROPart* part, const char*) {
  NOVRAEntity* root = EntityOf(part ? part->GetRootContainer() : nullptr);
  NOVRAModel* model = root ? root->GetModel() : nullptr;
  int32_t workspace = 0, error = 0;
  if (!model || giwwsp(model, workspace, error)) return nullptr;
  return KROLegacyBindElement(model, workspace);
}

KROBaseUnknown* MakeInteropContainer(KROPart*, const char*) { return new KROPyxToZimInteropCont; }

struct Registration {
  Registration() {
    KRORegisterPartContainerMaker("KROGEO3D", &MakeOlderContainer);
    KRORegisterPartContainerMaker("KROSOLCR", &MakeOlderContainer);
    KRORegisterPartContainerMaker("KROPyxToZimCont", &MakeInteropContainer);
  }
};
const Registration kRegistration;

[[noreturn]] void RaiseTransformation(unsigned id) {
  (new PyxToZimTransformationInternalError(id))->Throw(__FILE__, __LINE__);
}

// The geometry factory of an older container (borrowed), or null.
KROGeoFactory* FactoryOf(KROBaseUnknown* container) {
  NOVRAEntity* entity = EntityOf(container);
  return entity ? KROLegacyContainerFactoryOf(entity->GetModel()->GetNumber(), entity->GetJele()) : nullptr;
}

}  // namespace

void PyxToZimPartMigrate(KRODocument* document, int& code) {
  PyxToZimTraceScope trace("PyxToZimPartMigrate");
  PyxToZimTraceMessage("my_doc = <%8lX>\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(document)));
  auto* part = dynamic_cast<KROPart*>(document);
  // The datum container: the last container whose type begins with
  // "KROGEO3D".
  KROBaseUnknown* geo3d = nullptr;
  if (part)
    for (int i = 0; i < part->GetContainerCount(); ++i)
      if (std::strncmp(part->GetContainerType(i).c_str(), "KROGEO3D", 8) == 0) geo3d = part->GetContainer(i);
  auto* source = part ? dynamic_cast<KROGeoFactory*>(part->GetFactory()) : nullptr;
  if (part && !source) {
    PyxToZimTraceFail("Pas de container PLXGeom");
    trace.Quiet();
    RaiseTransformation(PyxToZimMissingGeometry);
  }
  PyxToZimPartLists lists;
  ReadPart(document, lists);
  if (!geo3d) geo3d = part->CreateContainer("KROGEO3D");
  NOVRAEntity* geoEntity = EntityOf(geo3d);
  if (!geoEntity) RaiseTransformation(PyxToZimMissingGeometry);  // the document keeps no older model
  geoEntity->MakeCurrent();
  int32_t word = 0, status = 0;
  samaut(word, status);
  if (status != 0)
    if (NOVRAEntity* root = EntityOf(part->GetRootContainer())) root->MakeCurrent();
  KROBaseUnknown* solcr = part->CreateContainer("KROSOLCR");
  KROGeoFactory* geoFactory = FactoryOf(geo3d);
  KROGeoFactory* solFactory = FactoryOf(solcr);
  if (!geoFactory || !solFactory) RaiseTransformation(PyxToZimMissingGeometry);
  MigrPart(source, lists.datums.get(), lists.solids.get(), lists.scopes.get(), geoFactory, solFactory, code);
  if (status == 0 && part->GetBrepGraph()) part->CreateContainer("KROPyxToZimCont");
  trace.Done();
}
