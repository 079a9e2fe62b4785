// Duplications of older bodies and solids through the component model.
#include "KROZimDupliExt.h"

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODictionary.h"
#include "KROFace.h"
#include "KROLegacyBridge.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROPLXJournalList.h"
#include "KROTrace.h"
#include "KROZimViewBase.h"
#include "NOVRAModel.h"

// Duplicates older bodies and solids by letting the component model's base classes copy the
// element, then completing the copy. A copied lump record is wrapped in a new solid and answered
// as a KROBody. A copied 254/1 solid is filled by duplicating each source lump through that lump's
// own extension and moving the result across. For other copies, source and copied faces are paired
// and reported to the journal. Source and copy may lie in different models, so the right model
// must be made current before each chain or link is read.
KRO_IMPLEMENT_CLASS_KIND(KRODupliBodyExt, KROElementDuplExt, KROMetaKindExtension, "KRO_7_1",
                         "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KRODupliFrExt, KRODupliBodyExt, KROMetaKindExtension, "KROKROSOLCR_254_0",
                         "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KRONewDupliBodyExt, KROElementNewDuplExt, KROMetaKindExtension, "KRO_7_1",
                         "TopologicObjectsNOVRA")
KRO_IMPLEMENT_CLASS_KIND(KRONewDupliFrExt, KRONewDupliBodyExt, KROMetaKindExtension, "KROKROSOLCR_254_0",
                         "TopologicObjectsNOVRA")

namespace {

KROTrace& Trace() {
  static KROTrace trace("TopObjDuplicate", "[TopObjDuplicate] ", KROTraModeLine, "STDERR", 1024);
  return trace;
}

// Older access on, and the current model kept, for the guard's life.
class Access {
 public:
  // Use switches the current model many times during a duplication; the one read here is what the
  // caller gets back on every way out.
  Access() {
    int32_t error = 0;
    giunum(_former, error);
    autfon();
  }
  ~Access() {
    int32_t error = 0;
    if (_former) giuchg(_former, error);
    autfof();
  }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;

 private:
  NOVRAModel* _former = nullptr;
};

// Makes the model of number current; false when it is gone.
bool Use(int32_t model) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  int32_t error = 0;
  return m && giuchg(m, error) == 0;
}

// The members of an element's chain 122, in ring order, bounded by the
// ring's size (the current model's).
std::vector<int32_t> Members(int32_t element) {
  std::vector<int32_t> members;
  int32_t size = 0;
  // A chain that cannot be read gives the same empty answer as a solid without members.
  if (recchn(element, KROLegacyChainMembers, size) != 0) return members;
  int32_t previous = 0, next = 0;
  for (int32_t step = 0; step < size; ++step) {
    // lecchn finds the next member from the previous one, starting at 0. The walk ends when the
    // ring comes back to the element or after size steps, so a damaged ring cannot loop for ever.
    // A ring of lumps 5 and 9 gives 5, then 9.
    if (lecchn(KROLegacyChainMembers, element, previous, next) != 0 || next == element) break;
    members.push_back(next);
    previous = next;
  }
  return members;
}

// A copied lump record wrapped in a new solid of the current workspace of
// its model; 0 for another record or a failure.
int32_t WrapLump(int32_t model, int32_t record, const char* who) {
  if (!Use(model)) return 0;
  int32_t type = 0, subtype = 0;
  if (lectyp(record, type, subtype) != 0) return 0;
  // Checked before anything is made: a copy that is already a 254/1 solid, or a volume or skin, is
  // answered 0 and left as it is.
  if ((type != KROLegacySolidRoot && type != KROLegacySolidPart) || subtype != KROLegacyLumpSubtype) return 0;
  int32_t solid = 0, error = 0;
  if (KROLegacyMakeSolid(NOVRAModel::FromNumber(model), 1, &record, solid, error) != 0) {
    if (Trace().IsActive()) Trace().TraPrint("%s: no solid for the copied record %d: error %d\n", who, record, error);
    return 0;
  }
  return solid;
}

KROBaseUnknown_var BoundAs(int32_t model, int32_t element, const char* interfaceName) {
  return KROBaseUnknown_var(NOVRABindInterface(element, interfaceName, model), 0);
}

template <class C, class I>
KROBaseUnknown* Make(KROBaseUnknown* object) {
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  if (!impl) return nullptr;
  C* ext = new C;
  ext->SetImpl(impl);
  return static_cast<I*>(ext);
}

}  // namespace

// -------------------------------------------------------- KRODupliBodyExt

KROBaseUnknown* KRODupliBodyExt::CreateItself() { return static_cast<KROIDuplicate*>(new KRODupliBodyExt); }

// The base class's copy is answered only when it is an older element; otherwise the caller gets a
// null handle.
KROBaseUnknown_var KRODupliBodyExt::Duplicate(KROIContainer_var target) {
  KROBaseUnknown_var copy = KROElementDuplExt::Duplicate(target);
  int32_t model = 0, element = 0;
  KROLegacyElementOf(copy, model, element);
  return element ? copy : KROBaseUnknown_var();
}

KROBaseUnknown_var KRODupliBodyExt::KROZimPLXCopy(KROListPtrKROBaseUnknown&, KROGeoFactory*) {
  return KROBaseUnknown_var();
}

// ---------------------------------------------------------- KRODupliFrExt

KROBaseUnknown* KRODupliFrExt::CreateItself() { return static_cast<KROIDuplicate*>(new KRODupliFrExt); }

// Two steps: the inherited copy of the record, then a new solid around it. The caller receives the
// solid, not the record, and a null handle when either step fails.
KROBaseUnknown_var KRODupliFrExt::Duplicate(KROIContainer_var target) {
  KROBaseUnknown_var copy = KRODupliBodyExt::Duplicate(target);
  int32_t model = 0, record = 0;
  KROLegacyElementOf(copy, model, record);
  if (!record) return KROBaseUnknown_var();
  Access access;
  const int32_t solid = WrapLump(model, record, "KRODupliFrExt");
  return solid ? BoundAs(model, solid, KROBody::ClassName()) : KROBaseUnknown_var();
}

// ----------------------------------------------------- KRONewDupliBodyExt

KROBaseUnknown* KRONewDupliBodyExt::CreateItself() {
  return static_cast<KROINewDuplicate*>(new KRONewDupliBodyExt);
}

KROBaseUnknown_var KRONewDupliBodyExt::KROZimPLXCopy(KROListPtrKROBaseUnknown&, KROGeoFactory*) {
  return KROBaseUnknown_var();
}

// The caller owns the list answered. The format is not used, and the base class is given null in
// its place.
KROListValKROBaseUnknown_var* KRONewDupliBodyExt::Duplicate(KROIContainer_var target, const KROFormat*) {
  KROListValKROBaseUnknown_var* list = KROElementNewDuplExt::Duplicate(target, nullptr);
  int32_t sourceModel = 0, source = 0;
  KROLegacyElementOf(this, sourceModel, source);
  Access access;
  for (int k = 1; k <= list->Size(); ++k) {
    int32_t model = 0, copy = 0;
    KROLegacyElementOf((*list)[k], model, copy);
    // A copy that is no older element stays in the list untouched.
    if (!copy || !Use(model)) continue;
    int32_t type = 0, subtype = 0;
    if (lectyp(copy, type, subtype) != 0) continue;
    if (type == KROLegacySolidRoot && subtype == KROLegacySolidSubtype) {
      // The copy holds no lumps: each source lump is duplicated as a solid
      // of its own, whose lump then moves into the copy.
      if (!Use(sourceModel)) continue;
      // The members are gathered into a vector first, so the nested duplications below cannot
      // disturb the walk of the source's chain.
      const std::vector<int32_t> lumps = Members(source);
      for (int32_t lump : lumps) {
        KROHandle<KROINewDuplicate> dupl(BoundAs(sourceModel, lump, KROBaseUnknown::ClassName()));
        if (!dupl) continue;
        // For a 254/0 lump this reaches KRONewDupliFrExt, which answers solids of one lump each. A
        // source with two lumps therefore makes two nested calls, and the copy ends up holding two
        // lumps.
        std::unique_ptr<KROListValKROBaseUnknown_var> solids(dupl->Duplicate(target, nullptr));
        for (int i = 1; solids && i <= solids->Size(); ++i) {
          int32_t wrapModel = 0, wrap = 0;
          KROLegacyElementOf((*solids)[i], wrapModel, wrap);
          // The chain joined below ties elements of one model, so a wrapper made in another model
          // than the copy is passed over. Use is needed again because the nested call and the
          // source reads may have left another model current.
          if (!wrap || wrapModel != model || !Use(model)) continue;
          const std::vector<int32_t> held = Members(wrap);
          // Just one lump is moved per wrapper; a wrapper holding none or several is left alone.
          if (held.size() != 1) continue;
          int32_t error = 0;
          // The order matters: the lump number was read into held beforehand, as the wrapper's
          // chain is gone after this. The lump must be off that chain before ajochn puts it on the
          // copy's, which has the same chain number.
          supchn(KROLegacyChainMembers, wrap);
          supchn(KROLegacyChainMembers, held.front());
          mbueff(wrap, error);
          ajochn(KROLegacyChainMembers, held.front(), copy);
        }
      }
      continue;
    }
    KROPLXJournalList* journal = KROPLXJournalList::GetJournal();
    // The face pairing below serves the journal alone, so without one the copy is already
    // complete.
    if (!journal) continue;
    std::vector<int32_t> from, to;
    if (!Use(sourceModel)) continue;
    // Each list is read with its own model current, since the call takes no model.
    KROLegacyLinks(source, from);
    Use(model);
    KROLegacyLinks(copy, to);
    // Faces are paired by position: links 11, 12 and copies 31, 32 report 11 with 31 and 12 with
    // 32. With unequal counts the positions prove nothing, so no pair is reported and the list is
    // answered as it stands.
    if (from.size() != to.size()) {
      if (Trace().IsActive())
        Trace().TraPrint("KRONewDupliBodyExt: %zu faces copied for %zu\n", to.size(), from.size());
      return list;
    }
    for (size_t i = 0; i < to.size(); ++i) {
      KROFace* was = kro_zim::View<KROFace>(sourceModel, from[i]);
      KROFace* is = kro_zim::View<KROFace>(model, to[i]);
      if (!was || !is) {
        if (Trace().IsActive()) Trace().TraPrint("KRONewDupliBodyExt: no face for %d or %d\n", from[i], to[i]);
        return list;
      }
      // One report per pair, each with a single face on either side, so the journal ties a source
      // face to its own copy.
      KROListPtrKROGeometry before, after;
      before.Append(was);
      after.Append(is);
      journal->Report(23, before, after);
    }
  }
  return list;
}

// ------------------------------------------------------- KRONewDupliFrExt

KROBaseUnknown* KRONewDupliFrExt::CreateItself() { return static_cast<KROINewDuplicate*>(new KRONewDupliFrExt); }

KROListValKROBaseUnknown_var* KRONewDupliFrExt::Duplicate(KROIContainer_var target, const KROFormat*) {
  // The inherited list is only an intermediate one and is freed here; the caller owns the new list
  // of solids.
  std::unique_ptr<KROListValKROBaseUnknown_var> copies(KRONewDupliBodyExt::Duplicate(target, nullptr));
  auto* solids = new KROListValKROBaseUnknown_var;
  // The inherited method's guard has already ended, and WrapLump switches models again.
  Access access;
  for (int k = 1; k <= copies->Size(); ++k) {
    int32_t model = 0, record = 0;
    KROLegacyElementOf((*copies)[k], model, record);
    if (!record) {
      // Newer objects (a migrated body in a container of newer geometry)
      // pass as they are.
      if ((*copies)[k]) solids->Append((*copies)[k]);
      continue;
    }
    const int32_t solid = WrapLump(model, record, "KRONewDupliFrExt");
    // A record that could not be wrapped is dropped, so the answer can be shorter than the list of
    // copies: three records with one failure give two bodies.
    if (!solid) continue;
    KROBaseUnknown_var body = BoundAs(model, solid, KROBody::ClassName());
    if (body) solids->Append(body);
  }
  return solids;
}

// ---------------------------------------------------------- registration

namespace {
struct Registration {
  Registration() {
    const char* const bodies[] = {"KRO_7_1", "KRO_13_1"};
    const char* const solids[] = {"KROKROSOLCR_254_1", "KRO__254_1"};
    const char* const records[] = {"KROKROSOLCR_254_0", "KRO__254_0", "KROKROSOLCR_253_52", "KRO__253_52"};
    for (const char* t : bodies) {
      KROFillDictionary(t, KROIDuplicate::ClassName(), &Make<KRODupliBodyExt, KROIDuplicate>);
      KROFillDictionary(t, KROINewDuplicate::ClassName(), &Make<KRONewDupliBodyExt, KROINewDuplicate>);
    }
    // Whole solids get the list interface alone here, while bodies and lump records get both
    // interfaces.
    for (const char* t : solids)
      KROFillDictionary(t, KROINewDuplicate::ClassName(), &Make<KRONewDupliBodyExt, KROINewDuplicate>);
    for (const char* t : records) {
      KROFillDictionary(t, KROIDuplicate::ClassName(), &Make<KRODupliFrExt, KROIDuplicate>);
      KROFillDictionary(t, KROINewDuplicate::ClassName(), &Make<KRONewDupliFrExt, KROINewDuplicate>);
    }
  }
};
// Its constructor fills the dictionary when the library is loaded, before a duplication can be
// asked for.
const Registration kRegistration;
}  // namespace
