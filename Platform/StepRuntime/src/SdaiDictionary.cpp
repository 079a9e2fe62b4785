// Dictionary objects: types, entities, attributes, schemas and the
// dictionary repository.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "SdaiInternal.h"

struct SdaiSchema::Index {
  std::unordered_map<std::string, const SdaiEntity*> entities;  // canonical names
  std::unordered_map<std::string, const SdaiType*> types;       // upper-case names
  // ONEOF groups of the supertype rules: alternatives, each of one or more entities.
  std::vector<std::vector<std::vector<const SdaiEntity*>>> oneOf;
  // Complex entities made on first use, and the stand-ins of entities
  // outside the dictionary.
  std::vector<std::unique_ptr<SdaiEntity>> made;
  std::unordered_map<std::string, std::unique_ptr<SdaiEntity>> unknown;
};

SdaiType::~SdaiType() = default;

// Follows a chain of defined types to the first type of another kind. After 64 steps it gives up
// and returns the defined type it stands on, so a circular definition ends here too. The result is
// null when a domain on the way is not set.
const SdaiType* SdaiType::Underlying() const {
  const SdaiType* t = this;
  for (int guard = 0; t && t->_kind == SdaiDefinedType && guard < 64; ++guard) t = t->_domain;
  return t;
}

const char* SdaiType::GetItem(int position) const {
  if (position < 0 || position >= static_cast<int>(_items.size())) return "";
  return _items[position].c_str();
}

// The inverse of GetItem, ignoring case: for items RED, GREEN the name "green" gives 1. Null and
// unknown names give -1.
int SdaiType::ItemPosition(const char* item) const {
  if (!item) return -1;
  for (size_t i = 0; i < _items.size(); ++i)
    if (strcasecmp(_items[i].c_str(), item) == 0) return static_cast<int>(i);
  return -1;
}

// Looks through defined types first, so a named type whose domain is a select counts as a select
// as well.
const SdaiSelectType* SdaiType::AsSelect() const {
  const SdaiType* t = Underlying();
  return (t && t->_kind == SdaiSelectTypeKind) ? static_cast<const SdaiSelectType*>(t) : nullptr;
}

SdaiSelectH SdaiSelectType::CreateSelect() const { return SdaiSelectH(this); }

// Searches the direct members by name before going into nested selects, so a direct member wins
// over one of the same name further down.
const SdaiType* SdaiSelectType::FindMemberType(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < GetMemberCount(); ++i) {
    const SdaiType* m = GetMember(i);
    if (strcasecmp(m->Name(), name) == 0) return m;
  }
  for (int i = 0; i < GetMemberCount(); ++i) {
    const SdaiSelectType* s = GetMember(i)->AsSelect();
    if (s && s != this)
      if (const SdaiType* found = s->FindMemberType(name)) return found;
  }
  return nullptr;
}

// Finds attributes of any sort, whereas AttrIndex knows only those with a value position. The
// flattened list is tried first, so an explicit attribute wins over an inverse one of the same
// name.
const SdaiAttr* SdaiEntity::AttrDefinition(const char* name) const {
  if (!name) return nullptr;
  for (const SdaiAttr* a : _attrs)
    if (strcasecmp(a->Name(), name) == 0) return a;
  // Inverse attributes, own or inherited.
  std::vector<const SdaiEntity*> todo{this};
  // The list grows while it is walked, so it is indexed rather than iterated: push_back may move
  // its storage. The walk ends because Finish refuses schemas with supertype cycles.
  for (size_t k = 0; k < todo.size(); ++k) {
    const SdaiEntity* e = todo[k];
    for (const SdaiAttr* a : e->_ownAttrs)
      if (strcasecmp(a->Name(), name) == 0) return a;
    for (const SdaiEntity* s : e->_supertypes) todo.push_back(s);
    for (const SdaiEntity* p : e->_parts) todo.push_back(p);
  }
  return nullptr;
}

// The result is the attribute's value position in instances of this entity. Inverse attributes are
// not in _attrs and give -1.
int SdaiEntity::AttrIndex(const SdaiAttr* attr) const {
  for (size_t i = 0; i < _attrs.size(); ++i)
    if (_attrs[i] == attr) return static_cast<int>(i);
  return -1;
}

int SdaiEntity::AttrIndex(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < _attrs.size(); ++i)
    if (strcasecmp(_attrs[i]->Name(), name) == 0) return static_cast<int>(i);
  return -1;
}

// Reads one bit of the set computed by Kinds or MakeComplex. Both entities must belong to the same
// schema, because an _index means something only within its own schema.
bool SdaiEntity::IsKindOf(const SdaiEntity* other) const {
  if (!other || !_schema || other->_schema != _schema) return false;  // stand-ins are kinds of nothing
  if (other == this) return true;
  size_t word = static_cast<size_t>(other->_index) / 64;
  // Example: _index 70 is bit 6 of word 1. The size check matters because a complex entity made
  // later can have an _index beyond the words of an older entity; the answer is then false.
  return word < _kinds.size() && ((_kinds[word] >> (other->_index % 64)) & 1u);
}

bool SdaiEntity::IsKindOf(const char* name) const {
  return _schema && IsKindOf(_schema->GetEntity(name));
}

// Gives the one spelling used as key for entities, types and schemas: upper case, with the parts
// of a complex name in sorted order. Thus "b+a" and "A+B" both become "A+B". Null gives an empty
// string, and repeated parts are kept.
std::string SdaiCanonicalEntityName(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s.find('+') == std::string::npos) return s;
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t plus = s.find('+', start);
    parts.push_back(s.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  std::sort(parts.begin(), parts.end());
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '+';
    out += parts[i];
  }
  return out;
}

SdaiSchema::SdaiSchema() : _index(new Index) {}
// Defined below Index because destroying the index needs its complete type.
SdaiSchema::~SdaiSchema() = default;

const SdaiEntity* SdaiSchema::GetEntity(const char* name) const {
  if (!name) return nullptr;
  auto it = _index->entities.find(SdaiCanonicalEntityName(name));
  return it == _index->entities.end() ? nullptr : it->second;
}

// For names inside a longer text: the copy supplies the terminating zero. The caller must make
// sure that length characters can be read at name.
const SdaiEntity* SdaiSchema::GetEntity(const char* name, size_t length) const {
  return GetEntity(std::string(name, length).c_str());
}

// Covers defined types and entities, since an entity is a type too. A defined type wins if both
// have the name.
const SdaiType* SdaiSchema::Type(const char* name) const {
  if (!name) return nullptr;
  std::string s = SdaiCanonicalEntityName(name);
  auto it = _index->types.find(s);
  if (it != _index->types.end()) return it->second;
  return GetEntity(name);
}

SdaiDictionaryRepo* SdaiDictionaryRepo::TheOne() {
  static SdaiDictionaryRepo repo;
  return &repo;
}

// Only records the loader; the schema is built when FindSchema first asks for it. The result is
// the number of loaders so far, that is the 1-based position of this one.
int SdaiDictionaryRepo::AddPtr(Loader loader, const SdaiString& schemaName) {
  _loaders.push_back(Entry{SdaiCanonicalEntityName(schemaName.c_str()), loader});
  return static_cast<int>(_loaders.size());
}

// Returns a registered schema, or runs the loaders recorded under that name until one of them has
// registered it. The pointer stays owned by the repository.
const SdaiSchema* SdaiDictionaryRepo::FindSchema(const char* name) {
  if (!name) return nullptr;
  std::string n = SdaiCanonicalEntityName(name);
  for (auto& s : _schemas)
    if (n == s->Name()) return s.get();
  for (auto& e : _loaders)
    if (e.name == n && e.loader) {
      Loader loader = e.loader;
      loader();
      // The loader's own result is not used: what counts is whether the schema is now registered.
      // If not, the search goes on with later loaders of the same name, and a later lookup runs
      // them all again.
      for (auto& s : _schemas)
        if (n == s->Name()) return s.get();
    }
  return nullptr;
}

// Takes ownership in every case. A second schema of the same name is destroyed on return, so
// pointers already handed out by FindSchema keep pointing to the first one.
void SdaiDictionaryRepo::AddSchema(std::unique_ptr<SdaiSchema> schema) {
  if (!schema) return;
  for (auto& s : _schemas)
    if (std::string(s->Name()) == schema->Name()) return;  // first registration wins
  _schemas.push_back(std::move(schema));
}

// ---------------------------------------------------------------------------
// Restoring a schema from its tables.

namespace kro_platform {

// One parsed argument: a reference, a word or a nested call.
struct RestoreArg {
  // Numbers start at 1, which leaves 0 free to mean that the argument is no reference.
  int ref = 0;       // #n, else 0
  std::string word;  // word, number, or the kind of a nested call
  std::vector<RestoreArg> args;
  bool call = false;
};

static bool ParseCall(const char*& p, RestoreArg& out);

// Reads one argument and leaves p on the character that ended it, for ParseCall to judge. A word
// may be empty, so "F(,X)" has two arguments, the first with an empty word.
static bool ParseArg(const char*& p, RestoreArg& out) {
  while (*p == ' ') ++p;
  if (*p == '#') {
    ++p;
    int n = 0;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      n = n * 10 + (*p++ - '0');
      digits = true;
      // Stops long before int could overflow in the next multiplication.
      if (n > 10000000) return false;
    }
    out.ref = n;
    // Refuses "#" without digits and "#0", which would look like no reference.
    return digits && n > 0;
  }
  const char* s = p;
  while (*p && *p != ',' && *p != '(' && *p != ')') ++p;
  out.word.assign(s, p);
  while (!out.word.empty() && out.word.back() == ' ') out.word.pop_back();
  if (*p == '(') {
    // The word turned out to be the name of a nested call, so go back to its start and let
    // ParseCall read it again with its arguments.
    p = s;
    return ParseCall(p, out);
  }
  return true;
}

// Reads NAME(arg,...) and leaves p just after the closing parenthesis. For example
// "SetType(#4,0,5)" gives the word SetType and three arguments, the first with ref 4. A text that
// ends before the parenthesis closes gives false.
static bool ParseCall(const char*& p, RestoreArg& out) {
  while (*p == ' ') ++p;
  const char* s = p;
  while (*p && *p != '(') ++p;
  if (*p != '(') return false;
  out.word.assign(s, p);
  out.call = true;
  ++p;
  // Empty parentheses must be caught here, since ParseArg would turn them into one argument with
  // an empty word.
  if (*p == ')') {
    ++p;
    return true;
  }
  while (true) {
    RestoreArg a;
    if (!ParseArg(p, a)) return false;
    out.args.push_back(std::move(a));
    while (*p == ' ') ++p;
    if (*p == ',') {
      ++p;
      continue;
    }
    if (*p == ')') {
      ++p;
      return true;
    }
    return false;
  }
}

// Builds one schema from two tables of text: descriptors, numbered from 1 by their place, and
// relations of the form "#n.Kind(...)" that link them. Build is meant for one call, as it gives
// the schema away.
class SdaiSchemaBuilder {
 public:
  SdaiSchemaBuilder(int nd, const char** d, int nr, const char** r) : _nd(nd), _d(d), _nr(nr), _r(r) {}

  // The passes depend on their order. Declare makes an object for each descriptor, so that Resolve
  // and Relate can follow references to later numbers, and Finish computes what needs all the
  // links. On failure the half-built schema stays in the builder and is destroyed with it.
  std::unique_ptr<SdaiSchema> Build(std::string& error) {
    _schema.reset(new SdaiSchema);
    // One slot more than there are descriptors: slot 0 stays unused so that #n is simply
    // _objects[n].
    _objects.assign(_nd + 1, Obj{});
    for (int i = 1; i <= _nd; ++i)
      if (!Declare(i)) return Fail(error, "descriptor", i, _d[i - 1]);
    for (int i = 1; i <= _nd; ++i)
      if (!Resolve(i)) return Fail(error, "descriptor", i, _d[i - 1]);
    for (int i = 1; i <= _nr; ++i)
      if (!Relate(_r[i - 1])) return Fail(error, "relation", i, _r[i - 1]);
    if (!Finish(error)) return nullptr;
    return std::move(_schema);
  }

 private:
  struct Obj {
    int kind = 0;  // 0 none, 1 schema, 2 type, 3 entity, 4 attribute, 5 rule
    // Also set for entities, which are types; EntityRef casts it back after checking that kind is
    // 3.
    SdaiType* type = nullptr;
    SdaiAttr* attr = nullptr;
    // The parsed descriptor, kept from Declare because Resolve needs its arguments again.
    RestoreArg call;
  };

  std::unique_ptr<SdaiSchema> Fail(std::string& error, const char* what, int i, const char* text) {
    error = std::string("bad ") + what + " #" + std::to_string(i) + ": " + (text ? text : "(null)");
    return nullptr;
  }

  template <class T>
  T* Keep(T* t) {
    // The schema owns the object from here on; _objects and the links between types hold plain
    // pointers.
    _schema->_types.emplace_back(t);
    return t;
  }

  // Base types have no descriptor of their own. One object per kind is made on first use and
  // shared within the schema.
  const SdaiType* Base(const std::string& w) {
    SdaiTypeKind k;
    if (w == "StringType") k = SdaiStringType;
    else if (w == "IntegerType") k = SdaiIntegerType;
    else if (w == "RealType") k = SdaiRealType;
    else if (w == "NumberType") k = SdaiNumberType;
    else if (w == "BooleanType") k = SdaiBooleanType;
    else if (w == "LogicalType") k = SdaiLogicalType;
    else if (w == "BinaryType") k = SdaiBinaryType;
    else return nullptr;
    auto it = _bases.find(k);
    if (it != _bases.end()) return it->second;
    SdaiType* t = Keep(new SdaiType(k));
    _bases[k] = t;
    return t;
  }

  // A type argument: a reference to a type or entity, or a base type.
  const SdaiType* TypeArg(const RestoreArg& a) {
    if (a.ref) {
      if (a.ref > _nd) return nullptr;
      Obj& o = _objects[a.ref];
      return (o.kind == 2 || o.kind == 3) ? o.type : nullptr;
    }
    if (!a.word.empty()) {
      // Tried before the aggregates and by the word alone, so a base type may be written with or
      // without parentheses.
      if (const SdaiType* b = Base(a.word)) return b;
      if (a.call) return Aggregate(a, nullptr);
    }
    return nullptr;
  }

  // Fills an aggregate from element type, lower bound, upper bound and an optional UNIQ.
  // "ListType(#4,1,5,UNIQ)" becomes a list of object 4 with bounds 1 and 5 and unique elements.
  // With into set, the object made by Declare is filled; without it, a nested aggregate gets a new
  // object.
  SdaiType* Aggregate(const RestoreArg& c, SdaiType* into) {
    SdaiTypeKind k;
    if (c.word == "SetType") k = SdaiSetType;
    else if (c.word == "ListType") k = SdaiListType;
    else if (c.word == "BagType") k = SdaiBagType;
    else if (c.word == "ArrayType") k = SdaiArrayType;
    else return nullptr;
    if (c.args.size() < 3) return nullptr;
    SdaiType* t = into ? into : Keep(new SdaiType(k));
    // Needed for into, which Declare made as a list whatever aggregate the descriptor names.
    t->_kind = k;
    t->_domain = TypeArg(c.args[0]);
    t->_lower = std::atol(c.args[1].word.c_str());
    t->_upper = std::atol(c.args[2].word.c_str());
    t->_unique = c.args.size() > 3 && c.args[3].word == "UNIQ";
    return t->_domain ? t : nullptr;
  }

  // Makes the object of descriptor i and sets what needs no other descriptor. References are left
  // to Resolve, as their targets may not exist yet. An unknown kind of descriptor fails the whole
  // restore.
  bool Declare(int i) {
    const char* text = _d[i - 1];
    if (!text) return false;
    Obj& o = _objects[i];
    const char* p = text;
    if (!ParseCall(p, o.call)) return false;
    const std::string& k = o.call.word;
    const auto& a = o.call.args;
    if (k == "Schema") {
      if (a.size() != 1) return false;
      o.kind = 1;
      _schema->_name = SdaiCanonicalEntityName(a[0].word.c_str());
    } else if (k == "EnumerationType") {
      o.kind = 2;
      o.type = Keep(new SdaiType(SdaiEnumerationType));
      // The order of the arguments fixes the item positions that GetItem and ItemPosition work
      // with.
      for (auto& x : a) o.type->_items.push_back(SdaiCanonicalEntityName(x.word.c_str()));
    } else if (k == "DefinedType") {
      if (a.size() != 2) return false;
      o.kind = 2;
      o.type = Keep(new SdaiType(SdaiDefinedType));
      o.type->_name = SdaiCanonicalEntityName(a[0].word.c_str());
    } else if (k == "Entity") {
      if (a.size() < 2) return false;
      o.kind = 3;
      SdaiEntity* e = Keep(new SdaiEntity);
      e->_name = SdaiCanonicalEntityName(a[0].word.c_str());
      e->_abstract = a[1].word == "ABSTRACT";
      e->_schema = _schema.get();
      o.type = e;
    } else if (k == "ExplicitAttr" || k == "InverseAttr") {
      if (a.size() != 1) return false;
      o.kind = 4;
      o.attr = new SdaiAttr;
      _schema->_attrs.emplace_back(o.attr);
      o.attr->_name = SdaiCanonicalEntityName(a[0].word.c_str());
      o.attr->_inverse = k == "InverseAttr";
    } else if (k == "SetType" || k == "ListType" || k == "BagType" || k == "ArrayType") {
      o.kind = 2;
      // The list kind is provisional. It makes IsAggregate true, by which Resolve picks the object
      // out, and Aggregate then sets the real kind.
      o.type = Keep(new SdaiType(SdaiListType));
    } else if (k == "SelectType") {
      o.kind = 2;
      o.type = Keep(new SdaiSelectType);
    } else if (k == "UniquenessRule") {
      // Makes no object, but the rule still takes up its number, so the references after it stay
      // right.
      o.kind = 5;
    } else {
      return false;
    }
    return true;
  }

  // Fills in the types that refer to other descriptors. Taking a pointer to a type not yet
  // resolved is fine, because the object itself already exists.
  bool Resolve(int i) {
    Obj& o = _objects[i];
    const std::string& k = o.call.word;
    if (k == "DefinedType") {
      o.type->_domain = TypeArg(o.call.args[1]);
      if (!o.type->_domain) return false;
      _schema->_definedTypes.push_back(o.type);
      _schema->_index->types[o.type->_name] = o.type;
    } else if (o.kind == 2 && o.type->IsAggregate()) {
      return Aggregate(o.call, o.type) != nullptr;
    } else if (k == "SelectType") {
      for (auto& a : o.call.args) {
        const SdaiType* m = TypeArg(a);
        if (!m) return false;
        o.type->_members.push_back(m);
      }
    }
    return true;
  }

  SdaiEntity* EntityRef(const RestoreArg& a) {
    if (!a.ref || a.ref > _nd || _objects[a.ref].kind != 3) return nullptr;
    return static_cast<SdaiEntity*>(_objects[a.ref].type);
  }

  // Applies one relation to the object before the dot: "#12.Attributes(#15,#16)" gives entity 12
  // two attributes. The kind of each object is checked before its pointer is used. Relation kinds
  // not listed here are accepted without effect.
  bool Relate(const char* text) {
    if (!text || text[0] != '#') return false;
    const char* p = text + 1;
    int n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      n = n * 10 + (*p++ - '0');
      // Checked at each digit, which also keeps n from overflowing on a long number.
      if (n > _nd) return false;
    }
    if (n < 1 || *p != '.') return false;
    ++p;
    RestoreArg c;
    if (!ParseCall(p, c)) return false;
    Obj& o = _objects[n];
    const auto& a = c.args;
    if (c.word == "Composition") {
      if (o.kind != 3) return false;
      SdaiEntity* e = static_cast<SdaiEntity*>(o.type);
      // An entity composed only of itself, as in "#5.Composition(#5)", is a simple one and gets no
      // parts. "#9.Composition(#5,#7)" makes 9 a complex entity.
      if (a.size() > 1 || (a.size() == 1 && a[0].ref != n)) {
        for (auto& x : a) {
          SdaiEntity* part = EntityRef(x);
          if (!part) return false;
          e->_parts.push_back(part);
        }
      }
    } else if (c.word == "Supertypes") {
      if (o.kind != 3) return false;
      for (auto& x : a) {
        SdaiEntity* s = EntityRef(x);
        if (!s) return false;
        static_cast<SdaiEntity*>(o.type)->_supertypes.push_back(s);
      }
    } else if (c.word == "Attributes") {
      if (o.kind != 3) return false;
      SdaiEntity* e = static_cast<SdaiEntity*>(o.type);
      for (auto& x : a) {
        if (!x.ref || x.ref > _nd || _objects[x.ref].kind != 4) return false;
        SdaiAttr* at = _objects[x.ref].attr;
        // An attribute belongs to one entity; others get it by inheritance in Flatten.
        if (at->_owner && at->_owner != e) return false;
        at->_owner = e;
        e->_ownAttrs.push_back(at);
      }
    } else if (c.word == "ExplAttrInfos") {
      if (o.kind != 4 || a.empty()) return false;
      o.attr->_domain = TypeArg(a[0]);
      o.attr->_optional = a.size() > 1 && a[1].word == "OPT";
      if (!o.attr->_domain) return false;
    } else if (c.word == "InvAttrInfos") {
      if (o.kind != 4 || a.empty()) return false;
      o.attr->_domain = TypeArg(a[0]);
      if (!o.attr->_domain) return false;
    } else if (c.word == "DerivedIn") {
      // Names the entities in which the attribute is derived. MarkDerived later applies this to
      // their subtypes as well.
      if (o.kind != 4) return false;
      for (auto& x : a) {
        SdaiEntity* e = EntityRef(x);
        if (!e) return false;
        o.attr->_derivedIn.push_back(e);
      }
    } else if (c.word == "OneOf") {
      if (o.kind != 3) return false;
      std::vector<std::vector<const SdaiEntity*>> group;
      for (auto& x : a) {
        std::vector<const SdaiEntity*> alternative;
        // A nested call, whatever its word, is one alternative of several entities; a plain
        // reference is an alternative of one. So (#4,X(#5,#6)) gives the alternatives {4} and
        // {5,6}.
        for (const RestoreArg& y : x.call ? x.args : std::vector<RestoreArg>{x}) {
          SdaiEntity* e = EntityRef(y);
          if (!e) return false;
          alternative.push_back(e);
        }
        if (alternative.empty()) return false;
        group.push_back(std::move(alternative));
      }
      _schema->_index->oneOf.push_back(std::move(group));
    } else if (c.word == "Entities") {
      if (o.kind != 1) return false;
      for (auto& x : a) {
        SdaiEntity* e = EntityRef(x);
        if (!e) return false;
        // The order of this list decides the entity indexes given in Finish.
        _listed.push_back(e);
      }
    }
    // DefTypes, SchemaVersionRelease, Uniqueness_rules and UniqRuleInfos
    // carry nothing the run time needs.
    return true;
  }

  // Numbers and names the entities, then computes their kinds, attribute lists and derived flags.
  // Each step uses the one before: Kinds needs every _index, Flatten needs a graph without cycles,
  // and MarkDerived needs both kinds and attributes.
  bool Finish(std::string& error) {
    if (_schema->_name.empty()) {
      error = "no schema descriptor";
      return false;
    }
    // Entities: the schema's list when given, else declaration order.
    std::vector<SdaiEntity*> all;
    for (int i = 1; i <= _nd; ++i)
      if (_objects[i].kind == 3) all.push_back(static_cast<SdaiEntity*>(_objects[i].type));
    if (!_listed.empty()) all = _listed;
    for (size_t i = 0; i < all.size(); ++i) {
      SdaiEntity* e = all[i];
      e->_index = static_cast<int>(i);
      if (!e->_parts.empty()) {
        // Sorted and joined with "+", the part names form the same key that
        // SdaiCanonicalEntityName makes, so GetEntity finds the entity however the caller orders
        // the parts.
        std::sort(e->_parts.begin(), e->_parts.end(),
                  [](const SdaiEntity* x, const SdaiEntity* y) { return x->_name < y->_name; });
        std::string n;
        for (size_t k = 0; k < e->_parts.size(); ++k) n += (k ? "+" : "") + e->_parts[k]->_name;
        e->_name = n;
      }
      if (!_schema->_index->entities.emplace(e->_name, e).second) {
        error = "entity listed twice: " + e->_name;
        return false;
      }
      _schema->_entities.push_back(e);
    }
    for (const SdaiAttr* at : AllAttrs())
      if (!at->_owner || !at->_domain) {
        error = "attribute without entity or domain: " + at->_name;
        return false;
      }
    // One bit per entity, rounded up: 64 entities take one word, 65 take two.
    const size_t words = (all.size() + 63) / 64;
    for (SdaiEntity* e : all) {
      if (!Kinds(e, words, 0)) {
        error = "supertype cycle at " + e->_name;
        return false;
      }
    }
    for (SdaiEntity* e : all) {
      if (!e->_parts.empty()) {
        // Parts give only their own attributes; inherited ones come in through the supertypes that
        // are parts themselves. The values therefore follow the parts in name order, unlike the
        // supertypes-first order of a simple entity.
        for (const SdaiEntity* part : e->_parts)
          for (const SdaiAttr* at : part->_ownAttrs)
            if (!at->_inverse) e->_attrs.push_back(at);
      } else {
        Flatten(e, e->_attrs);
      }
      MarkDerived(e);
    }
    return true;
  }
  std::vector<const SdaiAttr*> AllAttrs() const {
    std::vector<const SdaiAttr*> v;
    for (auto& a : _schema->_attrs) v.push_back(a.get());
    return v;
  }

  // Sets the bit of the entity itself and merges in the sets of its supertypes and parts,
  // computing those first where needed.
  bool Kinds(SdaiEntity* e, size_t words, int depth) {
    // Already computed, perhaps while handling a subtype, so each entity is worked out once.
    if (!e->_kinds.empty()) return true;
    // In a cycle no set is ever completed, so the recursion runs into this limit. A chain of
    // supertypes deeper than 64 is refused in the same way.
    if (depth > 64) return false;
    std::vector<uint64_t> k(words, 0);
    k[e->_index / 64] |= uint64_t(1) << (e->_index % 64);
    std::vector<const SdaiEntity*> from(e->_supertypes.begin(), e->_supertypes.end());
    from.insert(from.end(), e->_parts.begin(), e->_parts.end());
    for (const SdaiEntity* s : from) {
      SdaiEntity* m = const_cast<SdaiEntity*>(s);
      if (!Kinds(m, words, depth + 1)) return false;
      for (size_t w = 0; w < words; ++w) k[w] |= m->_kinds[w];
    }
    e->_kinds = std::move(k);
    return true;
  }

  // The derived flags of an entity's value positions (its kinds known).
  static void MarkDerived(SdaiEntity* e) {
    e->_derived.clear();
    for (const SdaiAttr* at : e->_attrs) {
      bool derived = false;
      for (const SdaiEntity* d : at->_derivedIn) derived = derived || e->IsKindOf(d);
      e->_derived.push_back(derived);
    }
  }

 public:
  // A complex entity of simple entities of the schema, checked against its
  // supertype rules (SdaiSchema::ComplexEntity).
  static const SdaiEntity* MakeComplex(const SdaiSchema* schema, std::vector<const SdaiEntity*> parts,
                                       std::string& why) {
    // Sorting by name puts duplicates side by side for std::unique, gives the canonical name and
    // allows the binary search in the checks below.
    std::sort(parts.begin(), parts.end(),
              [](const SdaiEntity* x, const SdaiEntity* y) { return x->_name < y->_name; });
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    std::string name;
    for (size_t k = 0; k < parts.size(); ++k) {
      const SdaiEntity* p = parts[k];
      if (!p || p->_schema != schema || p->IsComplex()) {
        why = "not simple entities of the schema";
        return nullptr;
      }
      name += (k ? "+" : "") + p->_name;
    }
    // A combination already listed or made before is returned without repeating the checks. A
    // single part finds itself here, is not complex and gives null.
    if (const SdaiEntity* known = schema->GetEntity(name.c_str())) return known->IsComplex() ? known : nullptr;
    auto in = [&](const SdaiEntity* e) { return std::binary_search(parts.begin(), parts.end(), e,
                                                                    [](const SdaiEntity* x, const SdaiEntity* y) {
                                                                      return x->_name < y->_name;
                                                                    }); };
    // Closed under supertypes.
    for (const SdaiEntity* p : parts)
      for (const SdaiEntity* sup : p->_supertypes)
        if (!in(sup)) {
          why = "the supertype " + sup->_name + " of " + p->_name + " is missing";
          return nullptr;
        }
    // One supertype graph: every part reached from the first through
    // supertype and subtype links among the parts.
    std::vector<const SdaiEntity*> reached{parts[0]};
    // Grows while it is walked, each entry pulling in the parts related to it. Two subtypes of a
    // common supertype are joined through that supertype, which the check above has made sure is
    // present.
    for (size_t k = 0; k < reached.size(); ++k)
      for (const SdaiEntity* p : parts) {
        if (std::find(reached.begin(), reached.end(), p) != reached.end()) continue;
        const SdaiEntity* r = reached[k];
        if (p->IsKindOf(r) || r->IsKindOf(p)) reached.push_back(p);
      }
    if (reached.size() != parts.size()) {
      why = "the entities are not of one supertype graph";
      return nullptr;
    }
    // At least two leaves, none abstract.
    int leaves = 0;
    // A leaf is a part of which no other part is a subtype. With A and its subtypes B and C the
    // leaves are B and C; with only A and B there is one leaf, which is just B itself.
    for (const SdaiEntity* p : parts) {
      bool leaf = true;
      for (const SdaiEntity* q : parts) leaf = leaf && (q == p || !q->IsKindOf(p));
      if (!leaf) continue;
      if (p->_abstract) {
        why = "the abstract entity " + p->_name + " has no subtype among them";
        return nullptr;
      }
      ++leaves;
    }
    if (leaves < 2) {
      why = "a single entity with its supertypes";
      return nullptr;
    }
    for (const auto& group : schema->_index->oneOf) {
      int hit = 0;
      // Counts the alternatives present, not the entities. With the group {B},{C,D}, C and D
      // together hit one alternative and pass, while B and C hit two and are refused.
      for (const auto& alternative : group) {
        bool any = false;
        for (const SdaiEntity* e : alternative) any = any || in(e);
        hit += any ? 1 : 0;
      }
      if (hit > 1) {
        why = "a ONEOF of the schema forbids combining them";
        return nullptr;
      }
    }
    auto* e = new SdaiEntity;
    schema->_index->made.emplace_back(e);
    e->_name = name;
    e->_schema = schema;
    // Numbered after the schema's own entities: with 100 of them, the first one made gets 100 and
    // the next 101. It is not added to _entities.
    e->_index = static_cast<int>(schema->_entities.size() + schema->_index->made.size() - 1);
    e->_parts = parts;
    // The index is at least the number of listed entities, so these words are enough to take the
    // full sets of the parts.
    const size_t words = static_cast<size_t>(e->_index) / 64 + 1;
    e->_kinds.assign(words, 0);
    e->_kinds[static_cast<size_t>(e->_index) / 64] |= uint64_t(1) << (e->_index % 64);
    for (const SdaiEntity* p : parts)
      for (size_t w = 0; w < p->_kinds.size() && w < words; ++w) e->_kinds[w] |= p->_kinds[w];
    for (const SdaiEntity* p : parts)
      for (const SdaiAttr* at : p->_ownAttrs)
        if (!at->_inverse) e->_attrs.push_back(at);
    MarkDerived(e);
    // Makes the next request for the same parts return this entity, so that entities can be
    // compared by pointer.
    schema->_index->entities.emplace(name, e);
    return e;
  }

  static const SdaiEntity* MakeUnknown(const SdaiSchema* schema, const std::string& name) {
    auto& slot = schema->_index->unknown[name];
    if (!slot) {
      slot.reset(new SdaiEntity);
      slot->_name = name;
      slot->_unknown = true;
      slot->_index = -1;
    }
    return slot.get();
  }

 private:
  // Supertypes come first, in their listed order, then the entity's own attributes. An attribute
  // reached by two ways is kept once: with D below B and C, both below A, the order is A, B, C, D.
  static void Flatten(const SdaiEntity* e, std::vector<const SdaiAttr*>& out) {
    for (const SdaiEntity* s : e->_supertypes) Flatten(s, out);
    for (const SdaiAttr* at : e->_ownAttrs)
      if (!at->_inverse && std::find(out.begin(), out.end(), at) == out.end()) out.push_back(at);
  }

  int _nd;
  const char** _d;
  int _nr;
  const char** _r;
  std::unique_ptr<SdaiSchema> _schema;
  std::vector<Obj> _objects;
  std::vector<SdaiEntity*> _listed;
  std::unordered_map<int, const SdaiType*> _bases;
};

}  // namespace kro_platform

// Works on a copy of parts, so the caller's order is left alone and does not matter. On success
// *why is not touched.
const SdaiEntity* SdaiSchema::ComplexEntity(const std::vector<const SdaiEntity*>& parts, std::string* why) const {
  std::string reason;
  const SdaiEntity* e = parts.empty() ? nullptr : kro_platform::SdaiSchemaBuilder::MakeComplex(this, parts, reason);
  if (!e && why) *why = parts.empty() ? "no entities" : reason;
  return e;
}

const SdaiEntity* SdaiSchema::UnknownEntity(const std::string& name) const {
  return kro_platform::SdaiSchemaBuilder::MakeUnknown(this, SdaiCanonicalEntityName(name.c_str()));
}

// Returns 1 when the schema could be built and 0 after raising an error event. It also returns 1
// if a schema of that name was already registered, in which case AddSchema drops the new one.
// Without relations the second table may be null.
int KROSdaiSchemaRestore::Restore(SdaiDictionaryRepo* repo, int descriptorCount, const char** descriptors,
                                  int relationCount, const char** relations, int /*version*/, int /*release*/) {
  if (!repo || descriptorCount <= 0 || !descriptors || relationCount < 0 || (relationCount > 0 && !relations)) {
    SdaiErrorEvent::Raise(sdaiSC_NEXS, "schema restore: missing tables");
    return 0;
  }
  std::string error;
  kro_platform::SdaiSchemaBuilder b(descriptorCount, descriptors, relationCount, relations);
  std::unique_ptr<SdaiSchema> schema = b.Build(error);
  if (!schema) {
    SdaiErrorEvent::Raise(sdaiSC_NEXS, "schema restore: " + error);
    return 0;
  }
  repo->AddSchema(std::move(schema));
  return 1;
}
