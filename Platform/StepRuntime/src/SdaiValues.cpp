// Values: handles, selects, enumerations, aggregates and the conversion
// between handles and stored values.
#include <new>

#include "SdaiInternal.h"

using kro_platform::RaiseEvent;
using kro_platform::SdaiValue;

// Converts between handles, which callers hold by value, and the compact SdaiValue slots inside a
// model. ToStored checks a handle against a declared type, picks a member type for plain values
// given to a select, and copies strings into the arena; the SdaiPrimitiveH constructor from
// SdaiValue goes the other way. The As methods read a handle, look into a select where needed, and
// on a wrong kind raise an event and return a fallback. Aggregates run new members through
// ToStored and keep lists of reals as bare doubles until another sort of value arrives.
const SdaiBoolean sdaiTRUE(true);
const SdaiBoolean sdaiFALSE(false);
const SdaiLogical sdaiUNKNOWN(2);

namespace kro_platform {

const SdaiType* EnumerationOf(const SdaiType* type) {
  const SdaiType* u = type ? type->Underlying() : nullptr;
  return (u && u->Kind() == SdaiEnumerationType) ? u : nullptr;
}

const char* SelectTypeName(const SdaiValue& v) {
  return (v.tag == TagSelect && v.sel->type) ? v.sel->type->Name() : "";
}

namespace {

const char* KindName(int kind) {
  static const char* names[] = {"null",        "integer", "real",   "boolean",  "logical", "string",
                                "binary",      "enumeration", "select", "instance", "aggregate"};
  return (kind >= 0 && kind <= 10) ? names[kind] : "unknown";
}

// Does a (non-select) underlying type hold a value of this kind?
bool Holds(const SdaiType* u, int kind) {
  // No type means no restriction. Below, an integer fits real and number types, but a real does
  // not fit an integer type. Select and null kinds end in the default, as ToStored deals with them
  // without this test.
  if (!u) return true;
  switch (kind) {
    case sdaiINTEGER: return u->Kind() == SdaiIntegerType || u->Kind() == SdaiRealType || u->Kind() == SdaiNumberType;
    case sdaiREAL: return u->Kind() == SdaiRealType || u->Kind() == SdaiNumberType;
    case sdaiBOOLEAN: return u->Kind() == SdaiBooleanType || u->Kind() == SdaiLogicalType;
    case sdaiLOGICAL: return u->Kind() == SdaiLogicalType || u->Kind() == SdaiBooleanType;
    case sdaiSTRING: return u->Kind() == SdaiStringType;
    case sdaiBINARY: return u->Kind() == SdaiBinaryType;
    case sdaiENUMERATION: return u->Kind() == SdaiEnumerationType;
    case sdaiINSTANCE: return u->Kind() == SdaiEntityType;
    case sdaiAGGR: return u->IsAggregate();
    default: return false;
  }
}

// The first member of a select (through nested selects) holding the kind.
const SdaiType* PickMember(const SdaiType* select, int kind, int depth = 0) {
  // The depth limit ends the search when selects contain each other.
  if (!select || depth > 16) return nullptr;
  for (int i = 0; i < select->GetMemberCount(); ++i) {
    const SdaiType* m = select->GetMember(i);
    const SdaiType* u = m->Underlying();
    if (u->Kind() == SdaiSelectTypeKind) {
      if (const SdaiType* f = PickMember(u, kind, depth + 1)) return f;
    } else if (u->Kind() != SdaiEntityType && Holds(u, kind)) {
      // Returns the member as declared, not its underlying type, so the defined type's name is
      // kept with the value. The first fit wins: in a select listing a real type before an integer
      // type, integer 5 takes the real one and is stored as 5.0.
      return m;
    }
  }
  return nullptr;
}

bool EntityAllowed(const SdaiType* u, const SdaiAppInstance* inst, int depth = 0) {
  // No type, or nesting deeper than 16 levels, counts as allowed; the limit ends the recursion for
  // selects that contain each other.
  if (!u || depth > 16) return true;
  u = u->Underlying();
  if (u->Kind() == SdaiEntityType) return inst->GetEntity()->IsKindOf(static_cast<const SdaiEntity*>(u));
  if (u->Kind() == SdaiSelectTypeKind) {
    for (int i = 0; i < u->GetMemberCount(); ++i)
      if (EntityAllowed(u->GetMember(i), inst, depth + 1)) return true;
  }
  return false;
}

bool Mismatch(const SdaiType* type, int kind) {
  RaiseEvent(sdaiVT_NVLD, std::string("a value of kind ") + KindName(kind) + " does not fit the type " +
                              (type ? (type->Name()[0] ? type->Name() : "(anonymous)") : "(any)"));
  return false;
}

}  // namespace

bool ToStored(SdaiModel* model, const SdaiType* type, const SdaiPrimitiveH& value, SdaiValue& out) {
  // Cleared before any test: tag 0 is TagUnset, so a null value and a rejected one both leave out
  // unset. Only the return value tells them apart.
  std::memset(&out, 0, sizeof out);
  const int kind = value.Kind();
  if (kind == sdaiNULL) return true;
  const SdaiType* u = type ? type->Underlying() : nullptr;
  if (u && u->Kind() == SdaiSelectTypeKind && kind != sdaiSELECT && kind != sdaiINSTANCE) {
    // A plain value for a select: chosen as the first member that holds it.
    const SdaiType* member = PickMember(u, kind);
    if (!member) return Mismatch(type, kind);
    SdaiSelectH sel(u);
    // The type goes in before the value, because set picks a member itself only while none is
    // chosen. The repeated call arrives with kind sdaiSELECT and so does not enter this branch
    // again.
    sel.SetUnderlyingType(member);
    sel.set(value);
    return ToStored(model, type, SdaiPrimitiveH(sel), out);
  }
  switch (kind) {
    case sdaiINTEGER:
      if (!Holds(u, kind)) return Mismatch(type, kind);
      // The declared type decides the form: integer 7 becomes 7.0 for a real type, which also lets
      // packed aggregates stay packed, but remains the integer 7 for a number type.
      if (u && u->Kind() == SdaiRealType) {
        out.tag = TagReal;
        out.r = static_cast<double>(value.AsInteger());
      } else {
        out.tag = TagInteger;
        out.i = value.AsInteger();
      }
      return true;
    case sdaiREAL:
      if (!Holds(u, kind)) return Mismatch(type, kind);
      out.tag = TagReal;
      out.r = value.AsReal();
      return true;
    case sdaiBOOLEAN:
    case sdaiLOGICAL: {
      if (!Holds(u, kind)) return Mismatch(type, kind);
      int v = value.AsLogical().Value();
      // 2 is the code for unknown, which a boolean type cannot hold.
      if (u && u->Kind() == SdaiBooleanType && v == 2) return Mismatch(type, kind);
      // The declared type sets the tag, not the handle: a boolean given to a logical attribute is
      // tagged TagLogical, and a logical 0 or 1 given to a boolean one TagBoolean. Without a type
      // the handle's own kind is kept.
      out.tag = (u && u->Kind() == SdaiLogicalType) || (!u && kind == sdaiLOGICAL) ? TagLogical : TagBoolean;
      out.i = v;
      return true;
    }
    case sdaiSTRING:
    case sdaiBINARY: {
      if (!Holds(u, kind)) return Mismatch(type, kind);
      const std::string& t = value.BinaryDigits();
      out.tag = kind == sdaiSTRING ? TagString : TagBinary;
      out.s = model->Data().MakeString(t.data(), t.size());
      return true;
    }
    case sdaiENUMERATION: {
      SdaiEnum e = value.AsEnum();
      // A value without an enumeration type of its own takes the declared one; if both are known
      // they must be the same definition. The position has to lie between 0 and the item count
      // minus 1.
      const SdaiType* et = u ? u : e.Type();
      if (!et || et->Kind() != SdaiEnumerationType || (e.Type() && e.Type() != et) || e.Position() < 0 ||
          e.Position() >= et->GetItemCount())
        return Mismatch(type, kind);
      out.tag = TagEnum;
      out.aux = static_cast<uint32_t>(e.Position());
      out.type = et;
      return true;
    }
    case sdaiINSTANCE: {
      SdaiAppInstance* inst = value.AsInstance();
      // A reference across models would dangle once the other model and its arena are deleted.
      // inst is not null here, since a null pointer makes a handle of kind sdaiNULL.
      if (inst->GetModel() != model) {
        RaiseEvent(sdaiVT_NVLD, "an instance of another model cannot be referenced");
        return false;
      }
      if (u && !EntityAllowed(u, inst)) return Mismatch(type, kind);
      out.tag = TagInstance;
      out.inst = inst;
      return true;
    }
    case sdaiAGGR: {
      if (!Holds(u, kind)) return Mismatch(type, kind);
      SdaiAggrInstance* a = value.AsAggr();
      if (a->Model() != model) {
        RaiseEvent(sdaiVT_NVLD, "an aggregate of another model cannot be used");
        return false;
      }
      out.tag = TagAggr;
      out.aggr = a;
      return true;
    }
    case sdaiSELECT: {
      if (u && u->Kind() != SdaiSelectTypeKind) return Mismatch(type, kind);
      SdaiSelectH sel = value.AsSelect();
      SdaiPrimitiveH inner = sel.getValue();
      // Instances need no chosen type; untyped plain values are chosen by kind.
      if (inner.Kind() == sdaiINSTANCE || inner.Kind() == sdaiNULL || !sel.Underlying())
        return ToStored(model, type, inner, out);
      const SdaiType* chosen = sel.Underlying();
      auto* rep = static_cast<SelectRep*>(model->Data().arena.Allocate(sizeof(SelectRep)));
      new (rep) SelectRep{chosen, SdaiValue{}, nullptr};
      // The value is checked against the chosen type, not the select. out is tagged only
      // afterwards, so a failure leaves it unset, and the unused rep stays in the arena until the
      // model goes.
      if (!ToStored(model, chosen, inner, rep->value)) return false;
      out.tag = TagSelect;
      out.sel = rep;
      return true;
    }
    default:
      return Mismatch(type, kind);
  }
}

}  // namespace kro_platform

// ---------------------------------------------------------------------------
// Handles.

SdaiPrimitiveH::SdaiPrimitiveH(const SdaiString& value) : _kind(sdaiSTRING), _text(value.str()) {}
// Null text gives an empty string, not a null handle, whereas null instance and aggregate pointers
// do become null handles.
SdaiPrimitiveH::SdaiPrimitiveH(const char* utf8) : _kind(sdaiSTRING), _text(utf8 ? utf8 : "") {}
SdaiPrimitiveH::SdaiPrimitiveH(const SdaiEnum& value) : _kind(sdaiENUMERATION), _type(value.Type()) {
  _u.i = value.Position();
}
SdaiPrimitiveH::SdaiPrimitiveH(const SdaiSelectH& value)
    : _kind(sdaiSELECT), _select(std::make_shared<SdaiSelectH>(value)) {}
SdaiPrimitiveH::SdaiPrimitiveH(SdaiAppInstance* instance) : _kind(instance ? sdaiINSTANCE : sdaiNULL) {
  _u.inst = instance;
}
SdaiPrimitiveH::SdaiPrimitiveH(SdaiAggrInstance* aggregate) : _kind(aggregate ? sdaiAGGR : sdaiNULL) {
  _u.aggr = aggregate;
}

SdaiPrimitiveH SdaiPrimitiveH::Binary(const char* hexDigits) {
  SdaiPrimitiveH h;
  h._kind = sdaiBINARY;
  h._text = hexDigits ? hexDigits : "";
  return h;
}

// Text is copied into the handle, but instances and aggregates stay pointers into the model, so
// such a handle must not be used after the model is deleted. TagUnset and TagRef both come out as
// null.
SdaiPrimitiveH::SdaiPrimitiveH(const SdaiValue& v) {
  using namespace kro_platform;
  switch (v.tag) {
    case TagInteger: _kind = sdaiINTEGER; _u.i = v.i; break;
    case TagReal: _kind = sdaiREAL; _u.r = v.r; break;
    case TagBoolean: _kind = sdaiBOOLEAN; _u.i = v.i; break;
    case TagLogical: _kind = sdaiLOGICAL; _u.i = v.i; break;
    case TagString: _kind = sdaiSTRING; _text.assign(v.s->text, v.s->length); break;
    case TagBinary: _kind = sdaiBINARY; _text.assign(v.s->text, v.s->length); break;
    case TagEnum: _kind = sdaiENUMERATION; _u.i = v.aux; _type = v.type; break;
    case TagInstance: _kind = sdaiINSTANCE; _u.inst = v.inst; break;
    case TagAggr: _kind = sdaiAGGR; _u.aggr = v.aggr; break;
    case TagSelect: {
      _kind = sdaiSELECT;
      SdaiSelectH s;
      s.SetUnderlyingType(v.sel->type);
      s.set(SdaiPrimitiveH(v.sel->value));
      _select = std::make_shared<SdaiSelectH>(s);
      break;
    }
    default: _kind = sdaiNULL; break;
  }
}

namespace {
void BadConversion(int from, const char* to) {
  RaiseEvent(sdaiVT_NVLD, std::string("a value of kind ") + std::to_string(from) + " read as " + to);
}
}  // namespace

long SdaiPrimitiveH::AsInteger() const {
  // Reals are not truncated: 5.0 read as an integer raises an event and gives 0, while AsReal does
  // accept integers.
  if (_kind == sdaiINTEGER) return static_cast<long>(_u.i);
  if (_kind == sdaiSELECT && _select->getValue().Kind() == sdaiINTEGER) return _select->getValue().AsInteger();
  BadConversion(_kind, "integer");
  return 0;
}

double SdaiPrimitiveH::AsReal() const {
  if (_kind == sdaiREAL) return _u.r;
  if (_kind == sdaiINTEGER) return static_cast<double>(_u.i);
  if (_kind == sdaiSELECT) {
    int k = _select->getValue().Kind();
    if (k == sdaiREAL || k == sdaiINTEGER) return _select->getValue().AsReal();
  }
  BadConversion(_kind, "real");
  return 0.0;
}

SdaiLogical SdaiPrimitiveH::AsLogical() const {
  if (_kind == sdaiLOGICAL || _kind == sdaiBOOLEAN) return SdaiLogical(static_cast<int>(_u.i));
  if (_kind == sdaiSELECT) return _select->getValue().AsLogical();
  BadConversion(_kind, "logical");
  return sdaiUNKNOWN;
}

SdaiBoolean SdaiPrimitiveH::AsBoolean() const {
  // Unknown, coded 2, has no boolean counterpart, so it falls through to the error and returns
  // false.
  if ((_kind == sdaiLOGICAL || _kind == sdaiBOOLEAN) && _u.i != 2) return SdaiBoolean(_u.i == 1);
  if (_kind == sdaiSELECT) return _select->getValue().AsBoolean();
  BadConversion(_kind, "boolean");
  return sdaiFALSE;
}

SdaiString SdaiPrimitiveH::AsString() const {
  if (_kind == sdaiSTRING) return SdaiString(_text);
  if (_kind == sdaiSELECT) return _select->getValue().AsString();
  BadConversion(_kind, "string");
  return SdaiString();
}

SdaiEnum SdaiPrimitiveH::AsEnum() const {
  if (_kind == sdaiENUMERATION) return SdaiEnum(_type, static_cast<int>(_u.i));
  if (_kind == sdaiSELECT) return _select->getValue().AsEnum();
  BadConversion(_kind, "enumeration");
  return SdaiEnum();
}

SdaiSelectH SdaiPrimitiveH::AsSelect() const {
  if (_kind == sdaiSELECT) return *_select;
  SdaiSelectH s;
  if (_kind == sdaiNULL) {
    BadConversion(_kind, "select");
    return s;
  }
  // The plain value is wrapped without a declared select, so no member type is chosen yet;
  // ToStored picks one once the target type is known.
  s.set(*this);
  return s;
}

SdaiAppInstance* SdaiPrimitiveH::AsInstance() const {
  if (_kind == sdaiINSTANCE) return _u.inst;
  if (_kind == sdaiSELECT && _select->getValue().Kind() == sdaiINSTANCE) return _select->getValue()._u.inst;
  BadConversion(_kind, "instance");
  return nullptr;
}

SdaiAggrInstance* SdaiPrimitiveH::AsAggr() const {
  if (_kind == sdaiAGGR) return _u.aggr;
  if (_kind == sdaiSELECT && _select->getValue().Kind() == sdaiAGGR) return _select->getValue()._u.aggr;
  BadConversion(_kind, "aggregate");
  return nullptr;
}

// ---------------------------------------------------------------------------
// Selects and enumerations.

const char* SdaiSelectH::UnderlyingTypeName() const { return _underlying ? _underlying->Name() : ""; }

void SdaiSelectH::set(const SdaiPrimitiveH& value) {
  // A select replaces this one whole, its declared select and chosen type included, which keeps
  // selects from nesting.
  if (value.Kind() == sdaiSELECT) {
    *this = SdaiSelectH(*value._select);
    return;
  }
  _value = value;
  // An instance drops the chosen type. Otherwise a type chosen earlier stays even if the new value
  // is of another kind, and the mismatch shows up only in ToStored.
  if (value.Kind() == sdaiINSTANCE) {
    _underlying = nullptr;
  } else if (!_underlying && _select) {
    _underlying = kro_platform::PickMember(_select->Underlying(), value.Kind());
  }
}

int SdaiSelectH::SetUnderlyingType(const char* typeName) {
  const SdaiSelectType* s = _select ? _select->AsSelect() : nullptr;
  const SdaiType* t = s ? s->FindMemberType(typeName) : nullptr;
  if (!t) {
    RaiseEvent(sdaiVT_NVLD, std::string("the select has no member type ") + (typeName ? typeName : ""));
    return 0;
  }
  _underlying = t;
  return 1;
}

SdaiEnum::SdaiEnum(const SdaiAttr* attr, int position)
    : _type(attr ? kro_platform::EnumerationOf(attr->Domain()) : nullptr), _position(position) {}

const char* SdaiEnum::Name() const { return _type ? _type->GetItem(_position) : ""; }

// ---------------------------------------------------------------------------
// Aggregates.

namespace {
bool RealElements(const SdaiType* aggregateType) {
  const SdaiType* u = aggregateType ? aggregateType->Underlying() : nullptr;
  const SdaiType* e = (u && u->IsAggregate() && u->Domain()) ? u->Domain()->Underlying() : nullptr;
  // Number elements do not count, since they may also be integers, and a bare double could not
  // record the difference.
  return e && e->Kind() == SdaiRealType;
}
}  // namespace

SdaiAggrInstance* SdaiAggrInstance::Make(SdaiModel* model, const SdaiType* type, uint32_t capacity) {
  auto& arena = model->Data().arena;
  auto* a = new (arena.Allocate(sizeof(SdaiAggrInstance))) SdaiAggrInstance();
  a->_model = model;
  a->_type = type;
  a->_capacity = capacity;
  a->_packed = RealElements(type) ? 1 : 0;
  // The items are left uninitialised, so only the first _count of them may be read. Room for 4
  // takes 32 bytes packed and 64 otherwise.
  if (capacity) a->_items = arena.Allocate((a->_packed ? sizeof(double) : sizeof(SdaiValue)) * capacity);
  return a;
}

// Takes the array over without copying or ever freeing it, so it has to live as long as the
// aggregate, as arena memory of the same model does. Capacity equals count, so the next AddMember
// moves to a new array.
void SdaiAggrInstance::AdoptItems(SdaiValue* items, uint32_t count) {
  _items = items;
  _count = count;
  _capacity = count;
  _packed = 0;
}

void SdaiAggrInstance::AdoptReals(double* reals, uint32_t count) {
  _items = reals;
  _count = count;
  _capacity = count;
  _packed = 1;
}

void SdaiAggrInstance::Unpack() {
  // A full array gets one spare slot for the member whose arrival caused the unpacking: 3 of 3
  // gives room for 4, while 3 of 4 stays at 4.
  const uint32_t cap = _capacity > _count ? _capacity : _count + 1;
  auto* items = static_cast<SdaiValue*>(_model->Data().arena.Allocate(sizeof(SdaiValue) * cap));
  const double* reals = Reals();
  for (uint32_t i = 0; i < _count; ++i) {
    std::memset(static_cast<void*>(&items[i]), 0, sizeof(SdaiValue));
    items[i].tag = kro_platform::TagReal;
    items[i].r = reals[i];
  }
  _items = items;
  _capacity = cap;
  _packed = 0;
}

SdaiTypeKind SdaiAggrInstance::AggrKind() const {
  const SdaiType* u = _type ? _type->Underlying() : nullptr;
  return u ? u->Kind() : SdaiListType;
}

SdaiPrimitiveH SdaiAggrInstance::GetMember(long index) const {
  if (index < 0 || index >= GetMemberCount()) {
    RaiseEvent(sdaiIX_NVLD, "aggregate index " + std::to_string(index) + " out of range");
    return SdaiPrimitiveH();
  }
  if (_packed) return SdaiPrimitiveH(Reals()[index]);
  return SdaiPrimitiveH(Items()[index]);
}

int SdaiAggrInstance::AddMember(const SdaiPrimitiveH& value) {
  const SdaiType* u = _type ? _type->Underlying() : nullptr;
  SdaiValue v;
  if (!kro_platform::ToStored(_model, u ? u->Domain() : nullptr, value, v)) return 0;
  // Has to come before size is computed, because unpacking changes the element size. A null member
  // triggers it even in a list of reals, since a bare double cannot say unset; an integer there
  // was already converted by ToStored.
  if (_packed && v.tag != kro_platform::TagReal) Unpack();
  const size_t size = _packed ? sizeof(double) : sizeof(SdaiValue);
  if (_count == _capacity) {
    // Capacity runs 4, 8, 16 and so on. The old array stays in the arena until the model goes, so
    // doubling also limits how much memory is left behind.
    uint32_t cap = _capacity ? _capacity * 2 : 4;
    void* items = _model->Data().arena.Allocate(size * cap);
    if (_count) std::memcpy(items, _items, size * _count);
    _items = items;
    _capacity = cap;
  }
  if (_packed) static_cast<double*>(_items)[_count++] = v.r;
  else Items()[_count++] = v;
  return 1;
}

SdaiAggrInstance* SdaiAggrInstance::CreateAggrMember() {
  const SdaiType* u = _type ? _type->Underlying() : nullptr;
  const SdaiType* elem = u && u->Domain() ? u->Domain()->Underlying() : nullptr;
  // An aggregate without a type accepts nested ones freely; elem is then null and the new member
  // is untyped too.
  if (u && (!elem || !elem->IsAggregate())) {
    RaiseEvent(sdaiVT_NVLD, "the members of this aggregate are not aggregates");
    return nullptr;
  }
  SdaiAggrInstance* a = Make(_model, elem, 4);
  AddMember(SdaiPrimitiveH(a));
  return a;
}

int SdaiIterator::Next() {
  if (!_aggr) return 0;
  // Stops one past the last member: with 2 members and a position of -1, successive calls give 1,
  // 1, 0 and then 0 again.
  if (_pos < _aggr->GetMemberCount()) ++_pos;
  return _pos < _aggr->GetMemberCount() ? 1 : 0;
}

SdaiPrimitiveH SdaiIterator::GetCurrentValue() const {
  if (!_aggr || _pos < 0 || _pos >= _aggr->GetMemberCount()) {
    RaiseEvent(sdaiIX_NVLD, "iterator has no current member");
    return SdaiPrimitiveH();
  }
  return _aggr->GetMember(_pos);
}
