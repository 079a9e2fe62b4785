// Application instances: creation, type tests and attribute access.
#include <new>

#include "SdaiInternal.h"

using kro_platform::RaiseEvent;
using kro_platform::SdaiValue;

// Allocates application instances in the model's arena as one block, the object followed directly
// by one SdaiValue per attribute of its entity, and serves reads and writes on those slots.
// Attribute access first turns a definition or name into a slot index; the by-name forms of
// GetAttr, PutAttr and CreateAggrInstance then forward to the by-definition ones. Writes pass
// through ToStored, reads wrap the slot in a handle. Make and MakeUnknown do not register the
// instance; SdaiModelData::Add does that.
SdaiAppInstance* SdaiAppInstance::Make(SdaiModel* model, const SdaiEntity* entity, long long label, bool clear) {
  const size_t n = static_cast<size_t>(entity->GetAttrCount());
  void* mem = model->Data().arena.Allocate(sizeof(SdaiAppInstance) + n * sizeof(SdaiValue));
  auto* inst = new (mem) SdaiAppInstance(entity, model, label);
  // Tag 0 is TagUnset, so zeroing marks the attributes unset. With clear false the slots hold
  // whatever the arena block held before, and the caller has to write each one before it is read.
  if (n && clear) std::memset(static_cast<void*>(inst->Values()), 0, n * sizeof(SdaiValue));
  return inst;
}

SdaiAppInstance* SdaiAppInstance::MakeUnknown(SdaiModel* model, const SdaiEntity* entity, long long label,
                                              const char* record, size_t length) {
  // The one extra slot carries the raw record text, which UnknownRecord reads back from
  // Values()[0].
  void* mem = model->Data().arena.Allocate(sizeof(SdaiAppInstance) + sizeof(SdaiValue));
  auto* inst = new (mem) SdaiAppInstance(entity, model, label);
  SdaiValue& v = inst->Values()[0];  // beyond the (empty) attribute vector
  std::memset(static_cast<void*>(&v), 0, sizeof v);
  v.tag = kro_platform::TagString;
  v.s = model->Data().MakeString(record, length);
  return inst;
}

const char* SdaiAppInstance::UnknownRecord(size_t* length) const {
  // Slot 0 is known to hold a record string only for an unknown entity; otherwise it may be an
  // ordinary attribute or not exist, so this test has to come first.
  if (!_entity->IsUnknown()) return nullptr;
  const kro_platform::StringRep* s = Values()[0].s;
  if (length) *length = s->length;
  return s->text;
}

const char* SdaiAppInstance::EntityTypeName() const { return _entity->Name(); }

int SdaiAppInstance::IsKindOf(const char* entityName) const { return _entity->IsKindOf(entityName) ? 1 : 0; }

int SdaiAppInstance::IsInstanceOf(const char* entityName) const {
  const SdaiSchema* s = _entity->Schema();
  // Exact match by the address of the definition the schema finds under that name; an entity
  // without a schema answers 0.
  return (s && s->GetEntity(entityName) == _entity) ? 1 : 0;
}

namespace {
// Callers pass either attr or name, and attr wins. A negative result has already raised
// sdaiAT_NDEF, so they just return. TestAttr does without this helper because asking about a
// foreign attribute raises no event.
int Index(const SdaiEntity* e, const SdaiAttr* attr, const char* name) {
  int i = attr ? e->AttrIndex(attr) : e->AttrIndex(name);
  if (i < 0) {
    if (attr && attr->IsInverse())
      RaiseEvent(sdaiAT_NDEF, std::string("inverse attribute ") + attr->Name() + " has no stored value");
    else
      RaiseEvent(sdaiAT_NDEF, std::string("attribute ") + (attr ? attr->Name() : (name ? name : "(null)")) +
                                  " unknown to entity " + e->Name());
  }
  return i;
}
}  // namespace

SdaiPrimitiveH SdaiAppInstance::GetAttr(const SdaiAttr* attr) const {
  if (!attr) {
    RaiseEvent(sdaiAT_NDEF, "no attribute definition");
    return SdaiPrimitiveH();
  }
  int i = Index(_entity, attr, nullptr);
  if (i < 0) return SdaiPrimitiveH();
  const SdaiValue& v = Values()[i];
  if (v.tag == kro_platform::TagUnset) {
    RaiseEvent(sdaiVA_NSET, std::string("attribute ") + attr->Name() + " of #" + std::to_string(_label) + " is unset");
    return SdaiPrimitiveH();
  }
  return SdaiPrimitiveH(v);
}

SdaiPrimitiveH SdaiAppInstance::GetAttr(const char* name) const {
  int i = Index(_entity, nullptr, name);
  if (i < 0) return SdaiPrimitiveH();
  return GetAttr(_entity->GetAttr(i));
}

int SdaiAppInstance::TestAttr(const SdaiAttr* attr) const {
  int i = attr ? _entity->AttrIndex(attr) : -1;
  return (i >= 0 && Values()[i].tag != kro_platform::TagUnset) ? 1 : 0;
}

int SdaiAppInstance::TestAttr(const char* name) const {
  int i = _entity->AttrIndex(name);
  return (i >= 0 && Values()[i].tag != kro_platform::TagUnset) ? 1 : 0;
}

int SdaiAppInstance::PutAttr(const SdaiAttr* attr, int kind, const SdaiPrimitiveH& value) {
  if (!attr) {
    RaiseEvent(sdaiAT_NDEF, "no attribute definition");
    return 0;
  }
  int i = Index(_entity, attr, nullptr);
  if (i < 0) return 0;
  // A null handle passes with any kind code, and ToStored turns it into an unset value.
  if (!value.IsNull() && value.Kind() != kind) {
    RaiseEvent(sdaiVT_NVLD, std::string("kind code ") + std::to_string(kind) + " given for a value of kind " +
                                std::to_string(value.Kind()) + " on " + attr->Name());
    return 0;
  }
  SdaiValue v;
  // Converted into a local first, so a rejected value leaves the stored one as it was.
  if (!kro_platform::ToStored(_model, attr->Domain(), value, v)) return 0;
  Values()[i] = v;
  return 1;
}

int SdaiAppInstance::PutAttr(const char* name, int kind, const SdaiPrimitiveH& value) {
  int i = Index(_entity, nullptr, name);
  return i < 0 ? 0 : PutAttr(_entity->GetAttr(i), kind, value);
}

int SdaiAppInstance::UnsetAttr(const char* name) {
  int i = Index(_entity, nullptr, name);
  if (i < 0) return 0;
  std::memset(static_cast<void*>(&Values()[i]), 0, sizeof(SdaiValue));
  return 1;
}

SdaiAggrInstance* SdaiAppInstance::CreateAggrInstance(const SdaiAttr* attr) {
  if (!attr) {
    RaiseEvent(sdaiAT_NDEF, "no attribute definition");
    return nullptr;
  }
  int i = Index(_entity, attr, nullptr);
  if (i < 0) return nullptr;
  const SdaiType* u = attr->Domain()->Underlying();
  if (!u->IsAggregate()) {
    RaiseEvent(sdaiVT_NVLD, std::string("attribute ") + attr->Name() + " is not an aggregate");
    return nullptr;
  }
  // Starts with room for 4 members; AddMember grows it. The new aggregate replaces whatever the
  // slot held, so a second call detaches the first aggregate from the attribute.
  SdaiAggrInstance* a = SdaiAggrInstance::Make(_model, u, 4);
  SdaiValue& v = Values()[i];
  std::memset(static_cast<void*>(&v), 0, sizeof v);
  v.tag = kro_platform::TagAggr;
  v.aggr = a;
  return a;
}

SdaiAggrInstance* SdaiAppInstance::CreateAggrInstance(const char* name) {
  int i = Index(_entity, nullptr, name);
  return i < 0 ? nullptr : CreateAggrInstance(_entity->GetAttr(i));
}
