#ifndef StepRuntimeTypes_h
#define StepRuntimeTypes_h
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KROListPtr.h"
#include "KROUnicodeString.h"

#define KRO_STEPRUNTIME_EXPORT __attribute__((visibility("default")))

// SDAI run time: dictionary objects (schemas, entities, attributes, types),
// application instances, values and aggregates. Everything here is late
// bound: instances are read and written by attribute name through the
// dictionary of their model's schema.

class SdaiModel;
class SdaiSchema;
class SdaiEntity;
class SdaiAttr;
class SdaiAppInstance;
class SdaiAggrInstance;
class SdaiSelectH;
class SdaiSelectType;

namespace kro_platform {
struct SdaiValue;
class SdaiSchemaBuilder;
class SdaiModelData;
}  // namespace kro_platform

// Kind codes of values, as PutAttr takes them.
enum SdaiPrimitiveKind {
  sdaiNULL = 0,
  sdaiINTEGER = 1,
  sdaiREAL = 2,
  sdaiBOOLEAN = 3,
  sdaiLOGICAL = 4,
  sdaiSTRING = 5,
  sdaiBINARY = 6,
  sdaiENUMERATION = 7,
  sdaiSELECT = 8,
  sdaiINSTANCE = 9,
  sdaiAGGR = 10
};

// Kinds of dictionary types.
enum SdaiTypeKind {
  SdaiIntegerType,
  SdaiRealType,
  SdaiNumberType,
  SdaiStringType,
  SdaiBooleanType,
  SdaiLogicalType,
  SdaiBinaryType,
  SdaiEntityType,
  SdaiDefinedType,
  SdaiEnumerationType,
  SdaiSelectTypeKind,
  SdaiListType,
  SdaiSetType,
  SdaiBagType,
  SdaiArrayType
};

// A type of the dictionary. Defined types and entities have names; the other
// kinds are anonymous. Types belong to their schema.
class KRO_STEPRUNTIME_EXPORT SdaiType {
 public:
  virtual ~SdaiType();
  SdaiType(const SdaiType&) = delete;
  SdaiType& operator=(const SdaiType&) = delete;

  SdaiTypeKind Kind() const { return _kind; }
  const char* Name() const { return _name.c_str(); }
  const std::string& NameString() const { return _name; }
  // Defined types: the underlying type; aggregates: the element type.
  const SdaiType* Domain() const { return _domain; }
  // The type behind any chain of defined types (this type when not defined).
  const SdaiType* Underlying() const;
  bool IsAggregate() const { return _kind >= SdaiListType; }
  // Aggregates: bounds (upper -1 when unbounded) and uniqueness of lists.
  long LowerBound() const { return _lower; }
  long UpperBound() const { return _upper; }
  bool IsUnique() const { return _unique; }
  // Enumerations: items in the dictionary's order; position of an item
  // (from 0), -1 when absent.
  int GetItemCount() const { return static_cast<int>(_items.size()); }
  const char* GetItem(int position) const;
  int ItemPosition(const char* item) const;
  // Selects: the member types.
  int GetMemberCount() const { return static_cast<int>(_members.size()); }
  const SdaiType* GetMember(int i) const { return _members[i]; }
  // This type as a select type (its own select or the select behind a
  // defined type), or null.
  const SdaiSelectType* AsSelect() const;

 protected:
  explicit SdaiType(SdaiTypeKind kind) : _kind(kind) {}

 private:
  friend class kro_platform::SdaiSchemaBuilder;
  SdaiTypeKind _kind;
  std::string _name;
  const SdaiType* _domain = nullptr;
  long _lower = 0, _upper = -1;
  bool _unique = false;
  std::vector<std::string> _items;
  std::vector<const SdaiType*> _members;
};

// A select type: builds select values.
class KRO_STEPRUNTIME_EXPORT SdaiSelectType : public SdaiType {
 public:
  SdaiSelectH CreateSelect() const;
  // A member type, or a type reached through member selects, by name; null when absent.
  const SdaiType* FindMemberType(const char* name) const;

 private:
  friend class kro_platform::SdaiSchemaBuilder;
  SdaiSelectType() : SdaiType(SdaiSelectTypeKind) {}
};

// An explicit or inverse attribute of an entity.
class KRO_STEPRUNTIME_EXPORT SdaiAttr {
 public:
  const char* Name() const { return _name.c_str(); }
  const SdaiEntity* Owner() const { return _owner; }
  const SdaiType* Domain() const { return _domain; }
  bool IsOptional() const { return _optional; }
  bool IsInverse() const { return _inverse; }
  SdaiAttr(const SdaiAttr&) = delete;
  SdaiAttr& operator=(const SdaiAttr&) = delete;

 private:
  friend class kro_platform::SdaiSchemaBuilder;
  SdaiAttr() = default;
  std::string _name;
  const SdaiEntity* _owner = nullptr;
  const SdaiType* _domain = nullptr;
  bool _optional = false;
  bool _inverse = false;
  std::vector<const SdaiEntity*> _derivedIn;
};

// An entity of a schema: a simple entity, or an allowed complex combination
// of simple entities. Its attribute vector is the order of values in its
// instances: for a simple entity its supertypes' attributes first, in
// supertype order (each inherited attribute once), then its own; for a
// complex entity the own attributes of each simple entity, taken in
// ascending byte order of the entity names. A complex entity's name is its
// simple names in ascending byte order joined by "+".
class KRO_STEPRUNTIME_EXPORT SdaiEntity : public SdaiType {
 public:
  bool IsAbstract() const { return _abstract; }
  bool IsComplex() const { return !_parts.empty(); }
  // A stand-in for an entity outside the dictionary (SdaiSchema::UnknownEntity).
  bool IsUnknown() const { return _unknown; }
  const SdaiSchema* Schema() const { return _schema; }
  int Index() const { return _index; }
  int GetSupertypeCount() const { return static_cast<int>(_supertypes.size()); }
  const SdaiEntity* GetSupertype(int i) const { return _supertypes[i]; }
  // Complex entities: the simple entities, in ascending byte order of names.
  int GetPartCount() const { return static_cast<int>(_parts.size()); }
  const SdaiEntity* GetPart(int i) const { return _parts[i]; }
  // Own explicit and inverse attributes, in declaration order.
  int GetOwnAttrCount() const { return static_cast<int>(_ownAttrs.size()); }
  const SdaiAttr* GetOwnAttr(int i) const { return _ownAttrs[i]; }
  // Explicit attributes in value order.
  int GetAttrCount() const { return static_cast<int>(_attrs.size()); }
  const SdaiAttr* GetAttr(int i) const { return _attrs[i]; }
  // Attribute by name (explicit or inverse, case-insensitive), or null.
  const SdaiAttr* AttrDefinition(const char* name) const;
  // Whether the attribute at a value position is redeclared as derived in
  // this entity or one of its supertypes (its value is computed, "*" in files).
  bool IsDerived(int i) const { return i >= 0 && i < static_cast<int>(_derived.size()) && _derived[i]; }
  // Position of an explicit attribute in the value order, -1 when absent.
  int AttrIndex(const SdaiAttr* attr) const;
  int AttrIndex(const char* name) const;
  // Type or subtype test; a complex entity is a kind of each of its parts.
  bool IsKindOf(const SdaiEntity* other) const;
  bool IsKindOf(const char* name) const;
  // A new instance in the model (null with an error event for an abstract
  // entity or a model of another schema).
  SdaiAppInstance* CreateEntityInstance(SdaiModel* model) const;

 private:
  friend class kro_platform::SdaiSchemaBuilder;
  SdaiEntity() : SdaiType(SdaiEntityType) {}
  const SdaiSchema* _schema = nullptr;
  int _index = 0;
  bool _abstract = false;
  bool _unknown = false;
  std::vector<const SdaiEntity*> _supertypes;
  std::vector<const SdaiEntity*> _parts;
  std::vector<const SdaiAttr*> _ownAttrs;
  std::vector<const SdaiAttr*> _attrs;
  std::vector<bool> _derived;     // per value position
  std::vector<uint64_t> _kinds;  // bit per entity index of the schema
};

// Case-insensitive canonical form of an entity name: upper case; a complex
// name ("A+B+C", any order) has its parts sorted by ascending byte order.
KRO_STEPRUNTIME_EXPORT std::string SdaiCanonicalEntityName(const char* name);

// Text value (UTF-8 inside).
class KRO_STEPRUNTIME_EXPORT SdaiString {
 public:
  SdaiString() = default;
  SdaiString(const char* utf8) : _text(utf8 ? utf8 : "") {}
  SdaiString(const char* utf8, size_t length) : _text(utf8, length) {}
  explicit SdaiString(const std::string& utf8) : _text(utf8) {}
  explicit SdaiString(const KROUnicodeString& text) : _text(text.ConvertToUTF8()) {}
  const char* c_str() const { return _text.c_str(); }
  const char* GetText() const { return _text.c_str(); }
  const std::string& str() const { return _text; }
  size_t Length() const { return _text.size(); }
  KROUnicodeString ToUnicode() const { return KROUnicodeString(_text); }
  bool operator==(const SdaiString& o) const { return _text == o._text; }
  bool operator!=(const SdaiString& o) const { return _text != o._text; }

 private:
  std::string _text;
};

// Logical and boolean values: 0 FALSE, 1 TRUE, 2 UNKNOWN (logical only).
class KRO_STEPRUNTIME_EXPORT SdaiLogical {
 public:
  explicit SdaiLogical(int value = 2) : _value(value == 0 ? 0 : value == 1 ? 1 : 2) {}
  int Value() const { return _value; }
  bool operator==(const SdaiLogical& o) const { return _value == o._value; }
  bool operator!=(const SdaiLogical& o) const { return _value != o._value; }

 protected:
  int _value;
};
class KRO_STEPRUNTIME_EXPORT SdaiBoolean : public SdaiLogical {
 public:
  explicit SdaiBoolean(bool value = false) : SdaiLogical(value ? 1 : 0) {}
  bool IsTrue() const { return _value == 1; }
};
// The shared constants.
KRO_STEPRUNTIME_EXPORT extern const SdaiBoolean sdaiTRUE;
KRO_STEPRUNTIME_EXPORT extern const SdaiBoolean sdaiFALSE;
KRO_STEPRUNTIME_EXPORT extern const SdaiLogical sdaiUNKNOWN;

// Enumeration value: the item's position (from 0) in its enumeration type's
// item list, as the dictionary orders it.
class KRO_STEPRUNTIME_EXPORT SdaiEnum {
 public:
  SdaiEnum() = default;
  SdaiEnum(const SdaiType* enumerationType, int position) : _type(enumerationType), _position(position) {}
  // The enumeration of the attribute's domain (through defined types).
  SdaiEnum(const SdaiAttr* attr, int position);
  const SdaiType* Type() const { return _type; }
  int Position() const { return _position; }
  operator int() const { return _position; }
  // The item's name; empty when the type or position is unknown.
  const char* Name() const;

 private:
  const SdaiType* _type = nullptr;
  int _position = -1;
};

// Tagged value handle. A wrong conversion raises an SDAI error event and
// answers a null value (0, 0.0, null pointer, empty text).
class KRO_STEPRUNTIME_EXPORT SdaiPrimitiveH {
 public:
  SdaiPrimitiveH() = default;
  SdaiPrimitiveH(int value) : _kind(sdaiINTEGER) { _u.i = value; }
  SdaiPrimitiveH(long value) : _kind(sdaiINTEGER) { _u.i = value; }
  SdaiPrimitiveH(double value) : _kind(sdaiREAL) { _u.r = value; }
  SdaiPrimitiveH(const SdaiBoolean& value) : _kind(sdaiBOOLEAN) { _u.i = value.Value(); }
  SdaiPrimitiveH(const SdaiLogical& value) : _kind(sdaiLOGICAL) { _u.i = value.Value(); }
  SdaiPrimitiveH(const SdaiString& value);
  SdaiPrimitiveH(const char* utf8);
  SdaiPrimitiveH(const SdaiEnum& value);
  SdaiPrimitiveH(const SdaiSelectH& value);
  SdaiPrimitiveH(SdaiAppInstance* instance);  // a null instance gives a null value
  SdaiPrimitiveH(SdaiAggrInstance* aggregate);
  static SdaiPrimitiveH Binary(const char* hexDigits);

  int Kind() const { return _kind; }
  bool IsNull() const { return _kind == sdaiNULL; }

  long AsInteger() const;
  double AsReal() const;  // also from an integer, or a select holding a number
  SdaiBoolean AsBoolean() const;
  SdaiLogical AsLogical() const;
  SdaiString AsString() const;
  SdaiEnum AsEnum() const;
  SdaiSelectH AsSelect() const;  // a non-select value is wrapped untyped
  SdaiAppInstance* AsInstance() const;  // also through a select
  SdaiAggrInstance* AsAggr() const;     // also through a select
  // Binary values: their hexadecimal digits as written in files.
  const std::string& BinaryDigits() const { return _text; }

  // Internal: conversion from and to stored values.
  explicit SdaiPrimitiveH(const kro_platform::SdaiValue& stored);

 private:
  friend class SdaiSelectH;
  friend class SdaiAppInstance;
  friend class SdaiAggrInstance;
  int _kind = sdaiNULL;
  union {
    long long i;
    double r;
    SdaiAppInstance* inst;
    SdaiAggrInstance* aggr;
  } _u{};
  std::string _text;                     // strings and binaries
  const SdaiType* _type = nullptr;       // enumerations: their type
  std::shared_ptr<SdaiSelectH> _select;  // selects
};

// Select value: a value together with the type it was chosen as; a value of
// a defined type (LENGTH_MEASURE(2.5)) names that type, an entity instance
// names no type.
class KRO_STEPRUNTIME_EXPORT SdaiSelectH {
 public:
  SdaiSelectH() = default;
  explicit SdaiSelectH(const SdaiType* selectType) : _select(selectType) {}
  const SdaiType* SelectType() const { return _select; }
  const SdaiType* Underlying() const { return _underlying; }
  // The chosen type's name; empty for an entity instance or an untyped value.
  const char* UnderlyingTypeName() const;
  SdaiPrimitiveH getValue() const { return _value; }
  // Sets the value; a real, integer or string without a chosen type takes the
  // first member of the select (through nested selects) that holds it.
  void set(const SdaiPrimitiveH& value);
  // Chooses the type by name among the select's members; 0 with an error
  // event when the select has no such member.
  int SetUnderlyingType(const char* typeName);
  void SetUnderlyingType(const SdaiType* type) { _underlying = type; }

 private:
  const SdaiType* _select = nullptr;
  const SdaiType* _underlying = nullptr;
  SdaiPrimitiveH _value;
};

// Aggregate (list, set, bag, array) of values. Aggregates belong to their
// model; members count from 0.
class KRO_STEPRUNTIME_EXPORT SdaiAggrInstance {
 public:
  SdaiTypeKind AggrKind() const;
  const SdaiType* Type() const { return _type; }
  long GetMemberCount() const { return static_cast<long>(_count); }
  SdaiPrimitiveH GetMember(long index) const;  // error event and null outside
  // Appends a value (a null value appends an unset member); answers 1, or 0
  // with an error event for a value the element type cannot hold.
  int AddMember(const SdaiPrimitiveH& value);
  // Appends a new empty aggregate member (nested lists) and answers it.
  SdaiAggrInstance* CreateAggrMember();
  SdaiModel* Model() const { return _model; }
  SdaiAggrInstance(const SdaiAggrInstance&) = delete;
  SdaiAggrInstance& operator=(const SdaiAggrInstance&) = delete;

  // Internal. Lists of reals are kept packed (plain doubles) until a member
  // of another kind comes; Items() is valid only when not packed.
  bool IsPacked() const { return _packed != 0; }
  const double* Reals() const { return static_cast<const double*>(_items); }
  kro_platform::SdaiValue* Items() const { return static_cast<kro_platform::SdaiValue*>(_items); }
  static SdaiAggrInstance* Make(SdaiModel* model, const SdaiType* type, uint32_t capacity);
  void AdoptItems(kro_platform::SdaiValue* items, uint32_t count);
  void AdoptReals(double* reals, uint32_t count);

 private:
  SdaiAggrInstance() = default;
  void Unpack();
  SdaiModel* _model = nullptr;
  const SdaiType* _type = nullptr;  // the aggregate type (null: untyped list)
  void* _items = nullptr;
  uint32_t _count = 0;
  uint32_t _capacity : 31;
  uint32_t _packed : 1;
};

// Iterator over an aggregate: Beginning places it before the first member,
// Next moves to the next one and answers 0 past the end.
class KRO_STEPRUNTIME_EXPORT SdaiIterator {
 public:
  explicit SdaiIterator(const SdaiAggrInstance* aggregate) : _aggr(aggregate) {}
  void Beginning() { _pos = -1; }
  int Next();
  SdaiPrimitiveH GetCurrentValue() const;

 private:
  const SdaiAggrInstance* _aggr;
  long _pos = -1;
};

// Application instance: an entity (or complex combination), a label and one
// value per explicit attribute, stored inline. Instances belong to their model.
class KRO_STEPRUNTIME_EXPORT SdaiAppInstance {
 public:
  const SdaiEntity* GetEntity() const { return _entity; }
  SdaiModel* GetModel() const { return _model; }
  long long GetLabel() const { return _label; }
  // The entity name (complex: simple names in ascending byte order, "+").
  const char* EntityTypeName() const;
  // Type or subtype test, and exact type test, by entity name (complex names
  // in any order).
  int IsKindOf(const char* entityName) const;
  int IsInstanceOf(const char* entityName) const;
  int IsKindOf(const SdaiEntity* entity) const { return _entity->IsKindOf(entity) ? 1 : 0; }

  // Attribute access by name or definition. Unknown attributes raise an error
  // event; reading an unset attribute raises one too and answers null.
  SdaiPrimitiveH GetAttr(const char* name) const;
  SdaiPrimitiveH GetAttr(const SdaiAttr* attr) const;
  int TestAttr(const char* name) const;  // 1 set, 0 unset or unknown
  int TestAttr(const SdaiAttr* attr) const;
  // Puts a value of the given kind code; 1, or 0 with an error event (unknown
  // attribute, kind not matching the value or the attribute's type). A null
  // value unsets the attribute.
  int PutAttr(const SdaiAttr* attr, int kind, const SdaiPrimitiveH& value);
  int PutAttr(const char* name, int kind, const SdaiPrimitiveH& value);
  int UnsetAttr(const char* name);
  // Replaces the attribute's value by a new empty aggregate of its type and
  // answers it; null with an error event when the attribute is not an aggregate.
  SdaiAggrInstance* CreateAggrInstance(const char* name);
  SdaiAggrInstance* CreateAggrInstance(const SdaiAttr* attr);

  SdaiAppInstance(const SdaiAppInstance&) = delete;
  SdaiAppInstance& operator=(const SdaiAppInstance&) = delete;

  // Internal: values in the entity's attribute order.
  kro_platform::SdaiValue* Values() { return reinterpret_cast<kro_platform::SdaiValue*>(this + 1); }
  const kro_platform::SdaiValue* Values() const {
    return reinterpret_cast<const kro_platform::SdaiValue*>(this + 1);
  }
  // A new instance, its values unset; with clear false, left for the caller
  // to write every one.
  static SdaiAppInstance* Make(SdaiModel* model, const SdaiEntity* entity, long long label, bool clear = true);
  void SetLabel(long long label) { _label = label; }
  // An instance of an entity outside the dictionary (entity: a stand-in of
  // SdaiSchema::UnknownEntity) keeping its record as the file wrote it: the
  // text between "=" and ";", written back unchanged.
  static SdaiAppInstance* MakeUnknown(SdaiModel* model, const SdaiEntity* entity, long long label, const char* record,
                                      size_t length);
  // That record (with its length when asked), or null for other instances.
  const char* UnknownRecord(size_t* length = nullptr) const;

 private:
  SdaiAppInstance(const SdaiEntity* entity, SdaiModel* model, long long label)
      : _entity(entity), _model(model), _label(label) {}
  const SdaiEntity* _entity;
  SdaiModel* _model;
  long long _label;
};
static_assert(sizeof(SdaiAppInstance) % 8 == 0, "values follow the instance");

KRO_DECLARE_LISTPTR(SdaiAppInstance);

#endif
