// The seventeen naming classes: registration under their type codes and the
// rule by which each one names the result cells of its operators.
#include <cstdio>

#include "KROBody.h"
#include "KROPLXJournalList.h"
#include "KROPLXJournalTop.h"
#include "KROTopOperator.h"

// Class-level data, constructors, registration and creation of one class.
// The prototype is constructed when the library is loaded.
#define KRO_IMPLEMENT_JOURNAL_NAMING(Class, Base, TypeText, Code)                                  \
  const char* const Class::TYPE = TypeText;                                                        \
  int Class::_Type = Code;                                                                         \
  int Class::CptInstance = 0;                                                                      \
  int Class::_Registered = 0;                                                                      \
  Class::Class(KROBaseUnknown* body) : Base(body) {                                                \
    Init();                                                                                        \
    _Type = Code;                                                                                  \
    char name[50];                                                                                 \
    std::snprintf(name, sizeof name, "%s%d", TYPE, CptInstance);                                   \
    SetName(name);                                                                                 \
    ++CptInstance;                                                                                 \
  }                                                                                                \
  Class::Class(const char* name) : Base(name) {                                                    \
    ++CptInstance;                                                                                 \
    _Type = Code;                                                                                  \
  }                                                                                                \
  Class::~Class() = default;                                                                       \
  void Class::Init() {                                                                             \
    if (_Registered) return;                                                                       \
    _Registered = 1;                                                                               \
    KROPLXJournalOperator::SetPLXOperator(Code, &Class::CreateInstance);                           \
  }                                                                                                \
  KROPLXJournalOperator* Class::CreateInstance(const char* name, int type) {                       \
    if (!name || type != Code) return nullptr;                                                     \
    return new Class(name);                                                                        \
  }                                                                                                \
  int Class::Compare(const KROPLXJournalObj* a, const KROPLXJournalObj* b, int mode) const {       \
    return KROPLXJournalOperator::Compare(a, b, mode);                                             \
  }                                                                                                \
  const char* Class::GetTYPE() const { return TYPE; }                                              \
  int Class::GetType() const { return _Type; }                                                     \
  namespace {                                                                                      \
  Class s_prototype##Class(static_cast<KROBaseUnknown*>(nullptr));                                 \
  }

// Classes naming with the common form: result, walk, adjacency names.
#define KRO_NAMING_COMMON(Class, Rule)                                                              \
  int Class::AssignJournalObj(KROPLXOperator* op) { return AssignCommon(op, Rule); }                 \
  int Class::AssignJournalObj(KROPLXJournal* journal) { return WalkJournal(journal, Rule); }

// Registers the naming classes under their type codes and gives each one its way of naming the
// cells of an operator's result. Each expansion also builds a prototype at library load, whose
// constructor does the registration once. The prototype here is named PRISM0 and leaves the
// counter at 1; an object then made by CreateInstance raises it to 2 but keeps the name it was
// given, so the next body-constructed one is PRISM2. After that, the classes differ in their walk
// rule and in whether neighbour, adjacency and boolean-result names follow.
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalPrism, KROPLXJournalTop, "PRISM", 0)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalRevol, KROPLXJournalTop, "REVOL", 1)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalDraft, KROPLXJournalTop, "DRAFT", 2)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalFillet, KROPLXJournalTop, "FILLET", 3)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalBoolean, KROPLXJournalTop, "BOOLEAN", 4)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalSweep, KROPLXJournalTop, "SWEEP", 7)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalTransfo, KROPLXJournalTop, "TRANSFO", 8)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalShell, KROPLXJournalTop, "SHELL", 9)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalSplit, KROPLXJournalTop, "SPLIT", 10)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalChamfer, KROPLXJournalTop, "CHAMFER", 11)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalThickness, KROPLXJournalTop, "THICKNESS", 12)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalIntersectionSurBody, KROPLXJournalTop, "ISB", 13)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalIntersectionCrvBody, KROPLXJournalTop, "ICB", 14)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalShellBody, KROPLXJournalTop, "SHBOD", 15)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalFace, KROPLXJournalTop, "FACE", 17)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalEdge, KROPLXJournalGeoToTop, "EDGE", 18)
KRO_IMPLEMENT_JOURNAL_NAMING(KROPLXJournalSkin, KROPLXJournalGeoToTop, "SKIN", 19)

KRO_NAMING_COMMON(KROPLXJournalDraft, WalkAllKindsSilent)
KRO_NAMING_COMMON(KROPLXJournalEdge, WalkAllKindsSilent)
KRO_NAMING_COMMON(KROPLXJournalFace, WalkAllKindsSilent)
KRO_NAMING_COMMON(KROPLXJournalSkin, WalkAllKindsSilent)
KRO_NAMING_COMMON(KROPLXJournalFillet, WalkAllKinds)
KRO_NAMING_COMMON(KROPLXJournalChamfer, WalkAllKinds)
KRO_NAMING_COMMON(KROPLXJournalShell, WalkAllKinds)
KRO_NAMING_COMMON(KROPLXJournalShellBody, WalkAllKinds)
KRO_NAMING_COMMON(KROPLXJournalSplit, WalkAllKinds)
KRO_NAMING_COMMON(KROPLXJournalIntersectionCrvBody, WalkCreateModSubd)
KRO_NAMING_COMMON(KROPLXJournalTransfo, WalkModificationOnly)

// Prism, revolution and sweep also name the cells of the boolean result.
int KROPLXJournalPrism::AssignJournalObj(KROPLXOperator* op) { return AssignWithBoolean(op, WalkCreationSilent); }
// The rule is given to both overloads, so a change of rule has to be made in both. With this one
// the answer is 0 whatever kinds the journal holds.
int KROPLXJournalPrism::AssignJournalObj(KROPLXJournal* journal) { return WalkJournal(journal, WalkCreationSilent); }
// Handles the same item kind as the prism but lets the others show in the answer: a journal of
// just two active items of kind 23 gives 1 + 1 = 2, where the prism gives 0.
int KROPLXJournalRevol::AssignJournalObj(KROPLXOperator* op) { return AssignWithBoolean(op, WalkCreationOnly); }
int KROPLXJournalRevol::AssignJournalObj(KROPLXJournal* journal) { return WalkJournal(journal, WalkCreationOnly); }
// Sweep follows the revolution's rule, so items other than creations raise its answer too.
int KROPLXJournalSweep::AssignJournalObj(KROPLXOperator* op) { return AssignWithBoolean(op, WalkCreationOnly); }
int KROPLXJournalSweep::AssignJournalObj(KROPLXJournal* journal) { return WalkJournal(journal, WalkCreationOnly); }

// Boolean: a walk that met an item it cannot name skips the neighbour names
// of subdivided cells and the adjacency names.
int KROPLXJournalBoolean::AssignJournalObj(KROPLXOperator* op) {
  KROTopOperator* top = dynamic_cast<KROTopOperator*>(op);
  // The cast also gives null for a null operator, so that case answers -1 as well.
  if (!top) return -1;
  // The body has to be set before any naming, because the neighbour names look up the other faces
  // of this body.
  SetBody(top->GetResult());
  // The journal argument selects the overload that only walks, not this method again.
  int r = AssignJournalObj(top->GetJournal());
  // A single active creation item, kind 21, gives 1 under this rule and ends the naming here.
  // Names given earlier in the walk stay on their cells.
  if (r) return r;
  // Neighbour names are added to the pieces before the adjacency names, which take the names of
  // faces as their origins.
  r = ResolveJournalObj(top->GetJournal());
  // A null result is accepted: AssignEdge then does nothing.
  if (!r) AssignEdge(top->GetResult());
  // Either 0, or the first non-zero answer of a subdivision item.
  return r;
}
// Creations are left out of this rule, so they count as items that cannot be named, which the
// caller above relies on to stop.
int KROPLXJournalBoolean::AssignJournalObj(KROPLXJournal* journal) { return WalkJournal(journal, WalkNoCreation); }

// Thickness: walk and neighbour names, then adjacency names.
int KROPLXJournalThickness::AssignJournalObj(KROPLXOperator* op) {
  KROTopOperator* top = dynamic_cast<KROTopOperator*>(op);
  // -1 tells an operator of a foreign kind apart from a walk that merely met items it does not
  // handle, each of which counts 1.
  if (!top) return -1;
  SetBody(top->GetResult());
  const int r = AssignJournalObj(top->GetJournal()) + ResolveJournalObj(top->GetJournal());
  // Unlike the boolean, r is not tested first: edges get their adjacency names even when the walk
  // or the neighbour step answered non-zero, and the caller still receives that value.
  AssignEdge(top->GetResult());
  return r;
}
// All four item kinds are handled, and kind 26 adds 0, so it does not raise the answer.
int KROPLXJournalThickness::AssignJournalObj(KROPLXJournal* journal) { return WalkJournal(journal, WalkAllKinds); }

// Surface/body intersection: creations only, no adjacency names.
int KROPLXJournalIntersectionSurBody::AssignJournalObj(KROPLXOperator* op) {
  KROTopOperator* top = dynamic_cast<KROTopOperator*>(op);
  if (!top) return -1;
  // Set even though no adjacency names follow, so that GetBody answers the result of this run
  // during the walk.
  SetBody(top->GetResult());
  // The walk's sum is returned unchanged. The common form is not used here because it would go on
  // to name the edges.
  return AssignJournalObj(top->GetJournal());
}
int KROPLXJournalIntersectionSurBody::AssignJournalObj(KROPLXJournal* journal) {
  // Each active item of a kind other than 21 adds 1, so 0 cannot come from a journal that holds
  // just such items.
  return WalkJournal(journal, WalkCreationOnly);
}
