// The shell body of the dynamic layer: binding, and the newer modeler's
// operator, which sews copies of the given faces into shells with the
// hybrid skin assembly; the faces' bodies stay as they were.
#include <memory>

#include "KROBody.h"
#include "KRODynSolidBinding.h"
#include "KRODynSolidCreate.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROHybAssembly.h"
#include "KROPLXLogBook.h"
#include "KROPLXLogBookOper.h"
#include "TopologicalOperatorsInputError.h"

namespace {

class KRODynShellBodyPLX : public KRODynShellBody {
 public:
  KRODynShellBodyPLX(KROGeoFactory* factory, const KROListPtrKROFace& faces, KROPLXJournalList* journal)
      : KRODynShellBody(factory, journal), _faces(faces) {}

  // Every face is checked before the transaction opens, so an empty list or a null or invalid face
  // raises with nothing built. List positions start at 1.
  int Run() override {
    KROGeoFactory* factory = GetFactory();
    if (_faces.Size() == 0) (new TopologicalOperatorsInputError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
    for (int i = 1; i <= _faces.Size(); ++i)
      if (!_faces[i] || !factory->IsValidObject(_faces[i]))
        (new TopologicalOperatorsInputError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
    // An error raised by the assembly leaves before Commit and SetResult, so a failed run sets no
    // result.
    KROFactoryTransaction made(factory);
    std::unique_ptr<KROHybOperator> assembly(CreateHybSkinAssembly(factory, _faces, 1, GetJournal()));
    assembly->Run();
    KROBody* result = assembly->GetResult();
    made.Commit();
    SetResult(result);
    if (KROPLXLogBook::JournalKey) SetLog(KROOperShellBody);
    return 1;
  }

 private:
  // Held by value: the list's own storage lasts as long as the operator, but the faces are only
  // pointed to and must still be valid when Run checks them.
  KROListPtrKROFace _faces;
};

KROEntryPointFct gOlderShellBody = nullptr;
constexpr const char* kFile = "TopologicalOperators/BODYNOPE.m/src/KRODynShellBodyCreate";
const kro_dyn_solid::CreatorSite kSite{"KRODynCreateShellBodyNOVRA", {kFile, 40}, {kFile, 48}};

}  // namespace

KRODynShellBody* KRODynCreateShellBodyNUVO(KROGeoFactory* factory, const KROListPtrKROFace& faces,
                                           KROPLXJournalList* journal) {
  // Only the construction runs inside Build's try block; errors raised later by Run do not pass
  // through this conversion.
  return kro_dyn_solid::Build(
      [&] { return static_cast<KRODynShellBody*>(new KRODynShellBodyPLX(factory, faces, journal)); });
}

KRODynShellBody* KRODynCreateShellBody(KROGeoFactory* factory, const KROListPtrKROFace& faces,
                                       KROPLXJournalList* journal) {
  // The template arguments are spelled out because deduction would conflict: the function pointer
  // gives a const reference for the faces, the argument itself a plain list type.
  return kro_dyn_solid::Bind<KRODynShellBody, KROGeoFactory*, const KROListPtrKROFace&, KROPLXJournalList*>(
      gOlderShellBody, kSite, &KRODynCreateShellBodyNUVO, factory, faces, journal);
}
