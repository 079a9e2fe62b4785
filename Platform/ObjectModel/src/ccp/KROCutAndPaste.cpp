/*
 * Copies, pastes and deletes specification features through a cut-and-paste interface tied to the
 * feature class. KROCopyPaste drives a copy: Extract lists the originals, then Paste enters them
 * in an association table, has Create make the new features, and calls Update on the copies. The
 * table is the state these steps share, and a null copy in it marks an original still to be
 * copied. Lists are numbered from 1, and those returned by pointer are new and belong to the
 * caller.
 */
#include "KROCutAndPaste.h"

#include "KROFeatureSpecs.h"
#include "KROPathElement.h"
#include "KROTie.h"
#include "specs/SpecCore.h"

using namespace kro_platform;

KRO_IMPLEMENT_INTERFACE(KROICutAndPastable, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_CLASS_KIND(ObjectCCP_SPEC, KROExtension, KROMetaKindExtension, "KROSpecFeature", "FeatureSpecs")

namespace {
KROBaseUnknown* CreateCCPTie(KROBaseUnknown* o) { return KROMakeTie<KROTieCutAndPastable<ObjectCCP_SPEC>>(o); }
// Registered at load time, this lets a query for KROICutAndPastable on a feature reach
// CreateCCPTie, which reuses a live tie or makes one.
KROFillLateTypeDictionary kro_ccp("KROSpecFeature", KROICutAndPastable::MetaObject(), &CreateCCPTie);

KROListValKROUnicodeString* Formats() {
  auto* l = new KROListValKROUnicodeString;
  l->Append(KROUnicodeString(KROFormat::SpecFormat()->GetName()));
  return l;
}

// The feature a target path leads to (its last object), or null.
SpecFeature* TargetFeature(KROListValKROBaseUnknown_var* targets) {
  // Only the first entry of the list is considered; any further targets are ignored.
  if (!targets || targets->Size() < 1 || (*targets)[1].IsNull()) return nullptr;
  KROISpecObject_var leaf((*targets)[1].get());
  return FeatureOf(leaf.get());
}
}  // namespace

const KROFormat* KROFormat::SpecFormat() {
  static const KROFormat* f = new KROFormat("KROSpecFeatures");
  return f;
}

// Both objects are held through handles, so they live at least as long as the table. The copy may
// be null and be given later by SetCopy.
void KROBaseUnknown_Associations::Append(KROBaseUnknown* original, KROBaseUnknown* copy) {
  _pairs.emplace_back(KROBaseUnknown_var(original), KROBaseUnknown_var(copy));
}
KROBaseUnknown* KROBaseUnknown_Associations::GetOriginal(int i) const {
  return i >= 1 && i <= Size() ? _pairs[static_cast<size_t>(i - 1)].first.get() : nullptr;
}
KROBaseUnknown* KROBaseUnknown_Associations::GetCopy(int i) const {
  return i >= 1 && i <= Size() ? _pairs[static_cast<size_t>(i - 1)].second.get() : nullptr;
}
void KROBaseUnknown_Associations::SetCopy(int i, KROBaseUnknown* copy) {
  if (i >= 1 && i <= Size()) _pairs[static_cast<size_t>(i - 1)].second = KROBaseUnknown_var(copy);
}
// Compares with IsEqual and not by address, since one object can be reached through different
// interface pointers. Null means either that the original is not in the table or that it has no
// copy yet.
KROBaseUnknown* KROBaseUnknown_Associations::FindCopy(KROBaseUnknown* original) const {
  for (auto& p : _pairs)
    if (p.first.get() && original && p.first->IsEqual(original)) return p.second.get();
  return nullptr;
}

ObjectCCP_SPEC::ObjectCCP_SPEC() = default;
ObjectCCP_SPEC::~ObjectCCP_SPEC() = default;
KROBaseUnknown* ObjectCCP_SPEC::CreateItself() { return new ObjectCCP_SPEC; }

KROListValKROUnicodeString* ObjectCCP_SPEC::ListExtractFormats() { return Formats(); }
KROListValKROUnicodeString* ObjectCCP_SPEC::ListPasteFormats() { return Formats(); }
// The empty list agrees with Link, which produces no objects.
KROListValKROUnicodeString* ObjectCCP_SPEC::ListLinkFormats() { return new KROListValKROUnicodeString; }
KROListValKROUnicodeString* ObjectCCP_SPEC::ListRemoveFormats() { return Formats(); }

// Adds what is not yet in `objects` and returns the number added: with A present and A, B, B to
// copy, B goes in once and the result is 1. A null `toCopy` adds nothing.
int ObjectCCP_SPEC::BoundaryExtract(KROListValKROBaseUnknown_var& objects, const KROListValKROBaseUnknown_var* toCopy,
                                    const KROFormat*) {
  int n = 0;
  for (int i = 1; toCopy && i <= toCopy->Size(); ++i)
    if (!objects.Locate((*toCopy)[i])) {
      objects.Append((*toCopy)[i]);
      ++n;
    }
  return n;
}

// Copies the list, not the features: its entries are still the originals until Create runs.
KROListValKROBaseUnknown_var* ObjectCCP_SPEC::Extract(KROListValKROBaseUnknown_var& objects, const KROFormat*) {
  return new KROListValKROBaseUnknown_var(objects);
}

KROListValKROBaseUnknown_var* ObjectCCP_SPEC::Paste(KROListValKROBaseUnknown_var& extracted,
                                                    KROListValKROBaseUnknown_var* targets, const KROFormat* format) {
  KROBaseUnknown_Associations associations;
  for (int i = 1; i <= extracted.Size(); ++i) associations.Append(extracted[i].get(), nullptr);
  KROListValKROBaseUnknown_var* copies = Create(associations, format, targets);
  // Update starts only after Create has handled the whole table, so an implementation can look up
  // the copy of any other original with FindCopy.
  for (int i = 1; i <= copies->Size(); ++i) {
    KROICutAndPastable_var ccp((*copies)[i].get());
    if (!ccp.IsNull()) ccp->Update(associations, format, targets);
  }
  return copies;
}

// Fills in the missing copies and returns just those made by this call. List attributes are left
// as the instantiation made them; the others take the original's value when the copy has an
// attribute of the same name.
KROListValKROBaseUnknown_var* ObjectCCP_SPEC::Create(KROBaseUnknown_Associations& associations, const KROFormat*,
                                                     KROListValKROBaseUnknown_var* targets) {
  auto* copies = new KROListValKROBaseUnknown_var;
  SpecFeature* target = TargetFeature(targets);
  for (int i = 1; i <= associations.Size(); ++i) {
    // An entry that already has a copy is left alone, so a caller can supply some copies
    // beforehand.
    if (associations.GetCopy(i)) continue;
    KROISpecObject_var original(associations.GetOriginal(i));
    SpecFeature* f = FeatureOf(original.get());
    // Objects that are not features, and deleted features, are passed over without an error; the
    // result can therefore be shorter than the table.
    if (!f || !f->Alive()) continue;
    // The copy goes into the target's container, or beside its original when there is no target or
    // the target has no container.
    SpecContainer* c = target && target->Container() ? target->Container() : f->Container();
    KROIContainer_var container(static_cast<KROBaseUnknown*>(c));
    KROISpecObject* copy = original->Instanciate(original->GetName(), container, 0);
    if (!copy) continue;
    // The handle takes its own reference before the one from Instanciate is given back; in the
    // opposite order the copy could be destroyed between the two.
    KROBaseUnknown_var held(static_cast<KROBaseUnknown*>(copy));
    copy->Release();
    // A copy holds the values of the original, whatever its type's
    // instantiation wrote.
    if (SpecFeature* made = FeatureOf(held.get()))
      for (SpecAttribute* a : f->AllAttributes())
        if (SpecAttribute* b = made->FindAttribute(a->Name()))
          if (a->Kind() != tk_list) b->CopyValueFrom(*a);
    associations.SetCopy(i, held.get());
    copies->Append(held);
  }
  return copies;
}

int ObjectCCP_SPEC::Update(KROBaseUnknown_Associations&, const KROFormat*, KROListValKROBaseUnknown_var*) {
  return 1;
}

KROListValKROBaseUnknown_var* ObjectCCP_SPEC::Link(KROListValKROBaseUnknown_var&, KROListValKROBaseUnknown_var*,
                                                   const KROFormat*) {
  return new KROListValKROBaseUnknown_var;
}

int ObjectCCP_SPEC::BoundaryRemove(KROListValKROBaseUnknown_var& objects, const KROListValKROBaseUnknown_var* toRemove,
                                   const KROFormat* format) {
  return BoundaryExtract(objects, toRemove, format);
}

// Returns how many features were deleted here; those no longer alive are not counted. The list
// keeps its entries.
int ObjectCCP_SPEC::Remove(KROListValKROBaseUnknown_var& objects, const KROFormat*) {
  int n = 0;
  for (int i = 1; i <= objects.Size(); ++i) {
    SpecFeature* f = FeatureOf(objects[i].get());
    if (f && f->Alive()) {
      f->Delete();
      ++n;
    }
  }
  return n;
}

KROListValKROBaseUnknown_var* KROCopyPaste(const KROListValKROBaseUnknown_var& objects, KROBaseUnknown* target) {
  if (objects.Size() < 1) return new KROListValKROBaseUnknown_var;
  // The first object's implementation handles the whole list, so the list should hold objects of
  // one family. If it lacks the interface, nothing is copied.
  KROICutAndPastable_var ccp(objects[1].get());
  if (ccp.IsNull()) return new KROListValKROBaseUnknown_var;
  // Extract takes a list it may change, so it gets a copy and the caller's list stays as it was.
  KROListValKROBaseUnknown_var toCopy(objects);
  KROListValKROBaseUnknown_var* extracted = ccp->Extract(toCopy, KROFormat::SpecFormat());
  KROListValKROBaseUnknown_var targets;
  if (target) targets.Append(KROBaseUnknown_var(target));
  // Passing null instead of an empty list means no target, which sends each copy to its original's
  // container.
  KROListValKROBaseUnknown_var* copies = ccp->Paste(*extracted, target ? &targets : nullptr, KROFormat::SpecFormat());
  delete extracted;
  return copies;
}
