// The compute-request flag, the first-time mark and the result-document
// list of the workbench objects.
#include "KROQTOCompute.h"

#include "KROLateTypes.h"
#include "KROTie.h"

KRO_IMPLEMENT_INTERFACE(KROIQTOListDocuments, KROBaseUnknown, "OptimizerStudio")
KRO_IMPLEMENT_INTERFACE(KROIQTOListProducts, KROBaseUnknown, "OptimizerStudio")

namespace {
// One value for the whole process, shared by all workbench objects; -1 stands for no command
// computing.
int computeToDo = -1;
// Starts set, so a computation asked for before any command has run counts as a first one.
int firstTime = 1;
}  // namespace

int KROQTOComputeFlags::GetComputeToDoFlag() { return computeToDo; }
void KROQTOComputeFlags::SetComputeToDoFlag(int value) { computeToDo = value; }
int KROQTOComputeFlags::GetFirstTime() { return firstTime; }
void KROQTOComputeFlags::SetFirstTime(int value) { firstTime = value; }

// The former value is saved before it is overwritten, so nested scopes unwind in order: -1, 1, 0,
// then back to 1 and -1.
KROQTOComputeRequest::KROQTOComputeRequest(int value) : _saved(computeToDo) { computeToDo = value; }
KROQTOComputeRequest::~KROQTOComputeRequest() { computeToDo = _saved; }

// The held list: a data extension of the workbench late type, one per
// workbench object.
class KROIQTOListDocumentsImpl : public KROExtension {
  KRO_DECLARE_CLASS(KROIQTOListDocumentsImpl)
 public:
  static KROBaseUnknown* CreateItself() { return new KROIQTOListDocumentsImpl; }
  // Each entry holds a reference, so a listed document lives at least until the list is replaced
  // or the extension goes.
  KROQTOObjectList _documents;

 protected:
  // Protected, so that outside code cannot delete the extension directly while ties or handles may
  // still use it.
  ~KROIQTOListDocumentsImpl() override = default;
};

KRO_IMPLEMENT_CLASS_KIND(KROIQTOListDocumentsImpl, KROExtension, KROMetaKindExtension, "NOVRAWorkbenchImpl",
                         "OptimizerStudio")

namespace {
// Carries the interface's calls to the extension's list and keeps no documents of its own.
class TIEKROIQTOListDocumentsKROIQTOListDocumentsImpl
    : public KROExtTie<KROIQTOListDocuments, KROIQTOListDocumentsImpl> {
 public:
  explicit TIEKROIQTOListDocumentsKROIQTOListDocumentsImpl(KROBaseUnknown* o)
      : KROExtTie<KROIQTOListDocuments, KROIQTOListDocumentsImpl>(o) {}
  // The caller gets its own copy with its own references; a later SetListDocuments leaves that
  // copy as it was.
  void GetListDocuments(KROQTOObjectList& documents) override { documents = _ext->_documents; }
  void SetListDocuments(const KROQTOObjectList& documents) override { _ext->_documents = documents; }
};
}  // namespace

KRO_OPTIMIZERCOMMON_EXPORT KROBaseUnknown* CreateTIEKROIQTOListDocumentsKROIQTOListDocumentsImpl(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROIQTOListDocumentsKROIQTOListDocumentsImpl>(o);
}
// Built during static initialisation, this entry links the late type and the interface to the
// creator above; its type name matches the one the extension class is declared with.
static KROFillLateTypeDictionary kro_list_documents("NOVRAWorkbenchImpl", KROIQTOListDocuments::MetaObject(),
                                                    &CreateTIEKROIQTOListDocumentsKROIQTOListDocumentsImpl);
