// Build-time generator: reads the EXPRESS subset of a schema's long form
// (SCHEMA; TYPE with ENUMERATION OF, SELECT, aggregates or a base type;
// ENTITY with ABSTRACT, SUPERTYPE OF (its ONEOF groups), SUBTYPE OF,
// explicit and inverse attributes and uniqueness rules) and a settings file (enumeration orders, complex
// combinations, attribute renames), and writes a C++ source holding the
// descriptor and relation tables that the dictionary restore reads.
//
//   ExpressToDictionary <schema.exp> <settings.txt> <output.cpp> <function prefix>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void Die(const std::string& m) {
  std::cerr << "ExpressToDictionary: " << m << "\n";
  std::exit(1);
}

// ----- tokens ---------------------------------------------------------------

std::vector<std::string> Tokenize(const std::string& src) {
  std::vector<std::string> t;
  size_t i = 0, n = src.size();
  while (i < n) {
    char c = src[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '(' && i + 1 < n && src[i + 1] == '*') {
      size_t e = src.find("*)", i + 2);
      i = e == std::string::npos ? n : e + 2;
    } else if (c == '-' && i + 1 < n && src[i + 1] == '-') {
      while (i < n && src[i] != '\n') ++i;
    } else if (c == '\'') {
      size_t j = i + 1;
      while (j < n) {
        if (src[j] == '\'') {
          if (j + 1 < n && src[j + 1] == '\'') { j += 2; continue; }
          break;
        }
        ++j;
      }
      t.push_back(src.substr(i, j + 1 - i));
      i = j + 1;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_' || src[j] == '.')) {
        if (src[j] == '.' && !(j + 1 < n && std::isdigit(static_cast<unsigned char>(src[j + 1])) &&
                               std::isdigit(static_cast<unsigned char>(src[i]))))
          break;
        ++j;
      }
      t.push_back(Upper(src.substr(i, j - i)));
      i = j;
    } else if (c == ':' && i + 1 < n && src[i + 1] == '=') {
      t.push_back(":=");
      i += 2;
    } else {
      t.push_back(std::string(1, c));
      ++i;
    }
  }
  return t;
}

// ----- the schema read -------------------------------------------------------

struct TypeSpec {
  std::string kind;                 // BASE, NAMED, LIST, SET, BAG, ARRAY, ENUM, SELECT
  std::string base;                 // StringType, IntegerType, RealType(8), ...
  std::string name;                 // NAMED
  long lower = 0, upper = -1;
  bool unique = false;
  std::vector<std::string> items;   // ENUM items, SELECT members
  std::vector<TypeSpec> element;    // aggregates: one element
};

struct Attr {
  std::string name;
  bool optional = false;
  bool inverse = false;
  TypeSpec type;
  // inverse attributes
  std::string invEntity, invAttr, invAggr;
  long invLower = 0, invUpper = -1;
};

struct Entity {
  std::string name;
  bool abstract = false;
  std::vector<std::string> supertypes;
  std::vector<Attr> attrs;  // explicit in order, then inverse
  std::vector<std::pair<std::string, std::vector<std::string>>> uniques;
  std::vector<std::string> parts;  // complex combinations
  // ONEOF groups of the SUPERTYPE OF expression: each alternative is the
  // entities it names (one, or several joined by AND or ANDOR).
  std::vector<std::vector<std::vector<std::string>>> oneOf;
  // Inherited attributes this entity redeclares as derived: (entity, attribute).
  std::vector<std::pair<std::string, std::string>> derived;
};

struct TypeDecl {
  std::string name;
  TypeSpec spec;
};

class Parser {
 public:
  explicit Parser(std::vector<std::string> t) : _t(std::move(t)) {}
  std::string schema;
  std::vector<TypeDecl> types;
  std::vector<Entity> entities;

  void Run() {
    while (_i < _t.size()) {
      const std::string& w = _t[_i];
      if (w == "SCHEMA") {
        schema = _t[_i + 1];
        SkipPast(";");
      } else if (w == "TYPE") {
        ParseType();
      } else if (w == "ENTITY") {
        ParseEntity();
      } else if (w == "FUNCTION" || w == "RULE" || w == "CONSTANT" || w == "PROCEDURE") {
        SkipPast("END_" + w);
        SkipPast(";");
      } else {
        ++_i;
      }
    }
  }

 private:
  const std::string& Peek(size_t k = 0) const {
    static const std::string empty;
    return _i + k < _t.size() ? _t[_i + k] : empty;
  }
  std::string Next() {
    if (_i >= _t.size()) Die("unexpected end of the schema");
    return _t[_i++];
  }
  void Expect(const std::string& s) {
    std::string got = Next();
    if (got != s) Die("expected " + s + ", found " + got + " near token " + std::to_string(_i));
  }
  void SkipPast(const std::string& s) {
    while (_i < _t.size() && _t[_i] != s) ++_i;
    ++_i;
  }
  void SkipBalanced() {  // at '('
    int depth = 0;
    do {
      const std::string& w = Next();
      if (w == "(") ++depth;
      else if (w == ")") --depth;
    } while (depth > 0);
  }
  // The ONEOF groups of a supertype expression (at its opening parenthesis).
  std::vector<std::vector<std::vector<std::string>>> SupertypeExpression() {
    std::vector<std::string> t;
    int depth = 0;
    do {
      t.push_back(Next());
      if (t.back() == "(") ++depth;
      else if (t.back() == ")") --depth;
    } while (depth > 0);
    std::vector<std::vector<std::vector<std::string>>> groups;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] != "ONEOF" || t[i + 1] != "(") continue;
      std::vector<std::vector<std::string>> group(1);
      int d = 0;
      for (size_t k = i + 1; k < t.size(); ++k) {
        const std::string& w = t[k];
        if (w == "(") {
          ++d;
        } else if (w == ")") {
          if (--d == 0) break;
        } else if (w == "," && d == 1) {
          group.emplace_back();
        } else if (w != "," && w != "ONEOF" && w != "AND" && w != "ANDOR") {
          group.back().push_back(w);
        }
      }
      groups.push_back(std::move(group));
    }
    return groups;
  }

  long Bound() {
    std::string w = Next();
    if (w == "?") return -1;
    bool digits = !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (!digits) {  // an expression: skip to the separator
      while (Peek() != ":" && Peek() != "]") Next();
      return -1;
    }
    return std::stol(w);
  }
  std::vector<std::string> IdList() {
    std::vector<std::string> v;
    Expect("(");
    while (true) {
      v.push_back(Next());
      std::string s = Next();
      if (s == ")") break;
      if (s != ",") Die("bad list near " + s);
    }
    return v;
  }

  TypeSpec Spec() {
    TypeSpec s;
    std::string w = Next();
    auto sizeSpec = [&]() {
      if (Peek() == "(") SkipBalanced();
      if (Peek() == "FIXED") Next();
    };
    if (w == "INTEGER") { s.kind = "BASE"; s.base = "IntegerType"; }
    else if (w == "REAL") { s.kind = "BASE"; s.base = "RealType(8)"; sizeSpec(); }
    else if (w == "NUMBER") { s.kind = "BASE"; s.base = "NumberType"; }
    else if (w == "STRING") { s.kind = "BASE"; s.base = "StringType"; sizeSpec(); }
    else if (w == "BOOLEAN") { s.kind = "BASE"; s.base = "BooleanType"; }
    else if (w == "LOGICAL") { s.kind = "BASE"; s.base = "LogicalType"; }
    else if (w == "BINARY") { s.kind = "BASE"; s.base = "BinaryType"; sizeSpec(); }
    else if (w == "LIST" || w == "SET" || w == "BAG" || w == "ARRAY") {
      s.kind = w;
      if (Peek() == "[") {
        Next();
        s.lower = Bound();
        Expect(":");
        s.upper = Bound();
        Expect("]");
      }
      Expect("OF");
      if (Peek() == "OPTIONAL") Next();
      if (Peek() == "UNIQUE") { Next(); s.unique = true; }
      s.element.push_back(Spec());
    } else if (w == "ENUMERATION") {
      Expect("OF");
      s.kind = "ENUM";
      s.items = IdList();
    } else if (w == "SELECT") {
      s.kind = "SELECT";
      s.items = IdList();
    } else if (w == "EXTENSIBLE" || w == "GENERIC") {
      Die("unsupported type construct " + w);
    } else {
      s.kind = "NAMED";
      s.name = w;
    }
    return s;
  }

  void ParseType() {
    Expect("TYPE");
    TypeDecl d;
    d.name = Next();
    Expect("=");
    d.spec = Spec();
    Expect(";");
    SkipPast("END_TYPE");
    SkipPast(";");
    types.push_back(std::move(d));
  }

  void ParseEntity() {
    Expect("ENTITY");
    Entity e;
    e.name = Next();
    while (Peek() != ";") {
      std::string w = Next();
      if (w == "ABSTRACT") e.abstract = true;
      else if (w == "SUPERTYPE") {
        if (Peek() == "OF") { Next(); e.oneOf = SupertypeExpression(); }
      }
      else if (w == "SUBTYPE") { Expect("OF"); e.supertypes = IdList(); }
      else Die("unexpected " + w + " in the header of " + e.name);
    }
    Expect(";");
    std::string section = "EXPLICIT";
    while (true) {
      const std::string& w = Peek();
      if (w == "END_ENTITY") { Next(); Expect(";"); break; }
      if (w == "DERIVE" || w == "INVERSE" || w == "UNIQUE" || w == "WHERE") { section = Next(); continue; }
      if (section == "EXPLICIT") {
        std::vector<std::string> names;
        bool redeclared = false;
        while (true) {
          std::string n = Next();
          if (n == "SELF") {  // SELF\entity.attr: a redeclaration, no new attribute
            redeclared = true;
            for (int k = 0; k < 4; ++k) n = Next();
          }
          names.push_back(n);
          std::string s = Next();
          if (s == ":") break;
          if (s != ",") Die("bad attribute list in " + e.name);
        }
        bool optional = false;
        if (Peek() == "OPTIONAL") { Next(); optional = true; }
        TypeSpec spec = Spec();
        Expect(";");
        if (redeclared) continue;
        for (auto& n : names) {
          Attr a;
          a.name = n;
          a.optional = optional;
          a.type = spec;
          e.attrs.push_back(a);
        }
      } else if (section == "INVERSE") {
        Attr a;
        a.inverse = true;
        a.name = Next();
        Expect(":");
        if (Peek() == "SET" || Peek() == "BAG") {
          a.invAggr = Next();
          if (Peek() == "[") {
            Next();
            a.invLower = Bound();
            Expect(":");
            a.invUpper = Bound();
            Expect("]");
          }
          Expect("OF");
        } else {
          a.invLower = a.invUpper = 1;
        }
        a.invEntity = Next();
        Expect("FOR");
        a.invAttr = Next();
        Expect(";");
        e.attrs.push_back(a);
      } else if (section == "UNIQUE") {
        std::string label = Next();
        Expect(":");
        std::vector<std::string> attrs;
        while (true) {
          std::string n = Next();
          if (n == "SELF")
            for (int k = 0; k < 4; ++k) n = Next();
          attrs.push_back(n);
          std::string s = Next();
          if (s == ";") break;
        }
        e.uniques.push_back({label, attrs});
      } else {
        if (section == "DERIVE" && Peek() == "SELF" && Peek(1) == "\\" && Peek(3) == ".")
          e.derived.push_back({Peek(2), Peek(4)});  // SELF\entity.attr redeclared as derived
        SkipPast(";");  // DERIVE and WHERE clauses
      }
    }
    entities.push_back(std::move(e));
  }

  std::vector<std::string> _t;
  size_t _i = 0;
};

// ----- the tables --------------------------------------------------------------

std::string Quote(const std::string& s) {
  std::string o = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') o += '\\';
    o += c;
  }
  return o + "\"";
}

class Emitter {
 public:
  std::vector<std::string> desc;  // rendered later: "@name" tokens are references
  std::vector<std::string> rel;
  std::map<std::string, int> named;  // type and entity names -> descriptor number

  int Add(const std::string& d) {
    desc.push_back(d);
    return static_cast<int>(desc.size());
  }
  // A type as an argument: a base type, a reference to a named type, or a
  // reference to a new anonymous aggregate descriptor.
  std::string Arg(const TypeSpec& s) {
    if (s.kind == "BASE") return s.base;
    if (s.kind == "NAMED") return "@" + s.name;
    if (s.kind == "LIST" || s.kind == "SET" || s.kind == "BAG" || s.kind == "ARRAY") {
      std::string el = Arg(s.element[0]);
      std::string k = s.kind == "LIST" ? "ListType" : s.kind == "SET" ? "SetType" : s.kind == "BAG" ? "BagType" : "ArrayType";
      std::string d = k + "(" + el + "," + std::to_string(s.lower) + "," + std::to_string(s.upper);
      if (s.kind == "LIST" || s.kind == "ARRAY") d += s.unique ? ",UNIQ" : ",DUPL";
      return "#" + std::to_string(Add(d + ")"));
    }
    Die("anonymous " + s.kind + " type");
  }
  std::string Resolve(const std::string& t) const {
    std::string out;
    for (size_t i = 0; i < t.size();) {
      if (t[i] == '@') {
        size_t j = i + 1;
        while (j < t.size() && (std::isalnum(static_cast<unsigned char>(t[j])) || t[j] == '_')) ++j;
        std::string n = t.substr(i + 1, j - i - 1);
        auto it = named.find(n);
        if (it == named.end()) Die("unknown type or entity " + n);
        out += "#" + std::to_string(it->second);
        i = j;
      } else {
        out += t[i++];
      }
    }
    return out;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) Die("usage: ExpressToDictionary <schema.exp> <settings.txt> <output.cpp> <function prefix>");
  std::ifstream in(argv[1]);
  if (!in) Die(std::string("cannot read ") + argv[1]);
  std::stringstream ss;
  ss << in.rdbuf();
  Parser p(Tokenize(ss.str()));
  p.Run();
  if (p.schema.empty()) Die("no SCHEMA");

  // Settings.
  std::ifstream st(argv[2]);
  if (!st) Die(std::string("cannot read ") + argv[2]);
  std::map<std::string, std::vector<std::string>> enumOrder;
  std::vector<std::string> complexes;
  std::map<std::string, std::string> renames;
  std::string line;
  while (std::getline(st, line)) {
    std::istringstream ls(line);
    std::string k;
    if (!(ls >> k) || k[0] == '#') continue;
    if (k == "SCHEMA") {
      std::string s;
      ls >> s;
      if (s != p.schema) Die("settings for schema " + s + ", file holds " + p.schema);
    } else if (k == "ENUM") {
      std::string n, item;
      ls >> n;
      while (ls >> item) enumOrder[n].push_back(item);
    } else if (k == "COMPLEX") {
      std::string c;
      ls >> c;
      complexes.push_back(c);
    } else if (k == "RENAME") {
      std::string from, to;
      ls >> from >> to;
      renames[from] = to;
    } else {
      Die("bad settings line: " + line);
    }
  }

  std::map<std::string, const Entity*> byName;
  for (auto& e : p.entities) byName[e.name] = &e;
  for (auto& e : p.entities)
    for (auto& a : e.attrs) {
      auto it = renames.find(e.name + "." + a.name);
      if (it != renames.end()) const_cast<Attr&>(a).name = it->second;
    }

  Emitter em;
  em.Add("Schema(" + p.schema + ")");
  std::vector<int> defTypes;
  int enums = 0, selects = 0;
  for (auto& t : p.types) {
    std::string domain;
    if (t.spec.kind == "ENUM") {
      std::vector<std::string> items = t.spec.items;
      auto it = enumOrder.find(t.name);
      if (it != enumOrder.end()) {
        std::set<std::string> a(items.begin(), items.end()), b(it->second.begin(), it->second.end());
        if (a != b || items.size() != it->second.size()) Die("enumeration order of " + t.name + " does not list its items");
        items = it->second;
        enumOrder.erase(it);
      }
      std::string d = "EnumerationType(";
      for (size_t i = 0; i < items.size(); ++i) d += (i ? "," : "") + items[i];
      domain = "#" + std::to_string(em.Add(d + ")"));
      ++enums;
    } else if (t.spec.kind == "SELECT") {
      std::string d = "SelectType(";
      for (size_t i = 0; i < t.spec.items.size(); ++i) d += (i ? ",@" : "@") + t.spec.items[i];
      domain = "#" + std::to_string(em.Add(d + ")"));
      ++selects;
    } else {
      domain = em.Arg(t.spec);
    }
    int n = em.Add("DefinedType(" + t.name + "," + domain + ")");
    em.named[t.name] = n;
    defTypes.push_back(n);
  }
  if (!enumOrder.empty()) Die("enumeration order for an unknown type " + enumOrder.begin()->first);

  // Entities, then their attributes.
  std::vector<int> entityNumbers;
  for (auto& e : p.entities) {
    int n = em.Add("Entity(" + e.name + "," + (e.abstract ? "ABSTRACT" : "INSTANTIABLE") + ",SIMPLE,INDEPENDENT)");
    em.named[e.name] = n;
    entityNumbers.push_back(n);
  }
  std::vector<std::pair<int, std::vector<std::string>>> complexParts;
  for (auto& c : complexes) {
    std::vector<std::string> parts;
    size_t s = 0;
    while (true) {
      size_t plus = c.find('+', s);
      parts.push_back(c.substr(s, plus == std::string::npos ? std::string::npos : plus - s));
      if (plus == std::string::npos) break;
      s = plus + 1;
    }
    std::set<std::string> set(parts.begin(), parts.end());
    for (auto& part : parts) {
      auto it = byName.find(part);
      if (it == byName.end()) Die("complex combination " + c + " names an unknown entity " + part);
      for (auto& sup : it->second->supertypes)
        if (!set.count(sup)) Die("complex combination " + c + " lacks the supertype " + sup + " of " + part);
    }
    int n = em.Add("Entity(" + c + ",INSTANTIABLE,COMPLEX,INDEPENDENT)");
    em.named[c] = n;
    entityNumbers.push_back(n);
    complexParts.push_back({n, parts});
  }

  int explicitCount = 0, inverseCount = 0, ruleCount = 0;
  for (auto& e : p.entities) {
    int en = em.named[e.name];
    em.rel.push_back("#" + std::to_string(en) + ".Composition(#" + std::to_string(en) + ")");
    if (!e.supertypes.empty()) {
      std::string r = "#" + std::to_string(en) + ".Supertypes(";
      for (size_t i = 0; i < e.supertypes.size(); ++i) r += (i ? ",@" : "@") + e.supertypes[i];
      em.rel.push_back(r + ")");
    }
    // Alternatives no instance may combine: "OneOf(@a,Alt(@b,@c))".
    for (auto& group : e.oneOf) {
      std::string r = "#" + std::to_string(en) + ".OneOf(";
      for (size_t i = 0; i < group.size(); ++i) {
        if (group[i].empty()) Die("empty ONEOF alternative in " + e.name);
        std::string alt;
        for (size_t k = 0; k < group[i].size(); ++k) alt += (k ? ",@" : "@") + group[i][k];
        r += (i ? "," : "") + (group[i].size() == 1 ? alt : "Alt(" + alt + ")");
      }
      em.rel.push_back(r + ")");
    }
    if (e.attrs.empty() && e.uniques.empty()) continue;
    std::map<std::string, int> attrNumbers;
    std::string list;
    for (auto& a : e.attrs) {
      int an = em.Add(std::string(a.inverse ? "InverseAttr(" : "ExplicitAttr(") + a.name + ")");
      attrNumbers[a.name] = an;
      list += (list.empty() ? "#" : ",#") + std::to_string(an);
      if (a.inverse) {
        ++inverseCount;
        continue;
      }
      ++explicitCount;
      em.rel.push_back("#" + std::to_string(an) + ".ExplAttrInfos(" + em.Arg(a.type) + "," + (a.optional ? "OPT" : "REQ") + ")");
    }
    if (!list.empty()) em.rel.push_back("#" + std::to_string(en) + ".Attributes(" + list + ")");
    for (auto& a : e.attrs) {
      if (!a.inverse) continue;
      // The inverted attribute's descriptor number is resolved below, once
      // every entity's attributes are numbered.
      em.rel.push_back("#" + std::to_string(attrNumbers[a.name]) + ".InvAttrInfos(@" + a.invEntity + ",%" + a.invEntity +
                       "." + a.invAttr + "%," + std::to_string(a.invLower) + "," + std::to_string(a.invUpper) + "," +
                       (a.invAggr == "BAG" ? "DUPL" : "UNIQ") + "," + (a.invAggr.empty() ? "1" : "2") + ")");
    }
    if (!e.uniques.empty()) {
      std::string rules;
      for (auto& u : e.uniques) {
        int rn = em.Add("UniquenessRule(" + u.first + ")");
        ++ruleCount;
        rules += (rules.empty() ? "#" : ",#") + std::to_string(rn);
        std::string info = "#" + std::to_string(rn) + ".UniqRuleInfos(";
        for (size_t i = 0; i < u.second.size(); ++i) info += (i ? ",%" : "%") + e.name + "." + u.second[i] + "%";
        em.rel.push_back(info + ")");
      }
      em.rel.push_back("#" + std::to_string(en) + ".Uniqueness_rules(" + rules + ")");
    }
  }
  // Attributes redeclared as derived in subtypes (written "*" in files).
  std::map<std::string, std::vector<std::string>> derivedIn;  // "%ENTITY.ATTR%" -> entities
  for (auto& e : p.entities)
    for (auto& d : e.derived) derivedIn["%" + d.first + "." + d.second + "%"].push_back(e.name);
  for (auto& d : derivedIn) {
    std::string r = d.first + ".DerivedIn(";
    for (size_t i = 0; i < d.second.size(); ++i) r += (i ? ",@" : "@") + d.second[i];
    em.rel.push_back(r + ")");
  }
  for (auto& c : complexParts) {
    std::string r = "#" + std::to_string(c.first) + ".Composition(";
    for (size_t i = 0; i < c.second.size(); ++i) r += (i ? ",@" : "@") + c.second[i];
    em.rel.push_back(r + ")");
  }
  {
    std::string r = "#1.DefTypes(";
    for (size_t i = 0; i < defTypes.size(); ++i) r += (i ? ",#" : "#") + std::to_string(defTypes[i]);
    em.rel.push_back(r + ")");
    em.rel.push_back("#1.SchemaVersionRelease(1,1)");
    r = "#1.Entities(";
    for (size_t i = 0; i < entityNumbers.size(); ++i) r += (i ? ",#" : "#") + std::to_string(entityNumbers[i]);
    em.rel.push_back(r + ")");
  }

  // Attribute references "%ENTITY.ATTR%": the attribute of that entity or of
  // one of its supertypes.
  std::map<std::string, int> attrByQualified;
  // Rebuild the attribute numbering from the relations "Attributes".
  for (auto& r : em.rel) {
    size_t dot = r.find(".Attributes(");
    if (dot == std::string::npos) continue;
    int en = std::stoi(r.substr(1, dot - 1));
    std::string ename;
    for (auto& kv : em.named)
      if (kv.second == en) ename = kv.first;
    std::string args = r.substr(dot + 12, r.size() - dot - 13);
    std::stringstream as(args);
    std::string tok;
    while (std::getline(as, tok, ',')) {
      int an = std::stoi(tok.substr(1));
      const std::string& d = em.desc[static_cast<size_t>(an - 1)];
      std::string aname = d.substr(d.find('(') + 1, d.size() - d.find('(') - 2);
      attrByQualified[ename + "." + aname] = an;
    }
  }
  std::function<int(const std::string&, const std::string&, int)> findAttr = [&](const std::string& e,
                                                                                  const std::string& a, int depth) {
    if (depth > 64) return 0;
    auto it = attrByQualified.find(e + "." + a);
    if (it != attrByQualified.end()) return it->second;
    auto eit = byName.find(e);
    if (eit == byName.end()) return 0;
    for (auto& s : eit->second->supertypes)
      if (int n = findAttr(s, a, depth + 1)) return n;
    return 0;
  };
  auto resolveAttrs = [&](std::string r) {
    size_t i;
    while ((i = r.find('%')) != std::string::npos) {
      size_t j = r.find('%', i + 1);
      std::string q = r.substr(i + 1, j - i - 1);
      size_t dot = q.find('.');
      std::string an = q.substr(dot + 1);
      auto rn = renames.find(q);
      if (rn != renames.end()) an = rn->second;
      int n = findAttr(q.substr(0, dot), an, 0);
      if (!n) Die("attribute reference " + q + " not found");
      r.replace(i, j - i + 1, "#" + std::to_string(n));
    }
    return r;
  };

  std::ofstream out(argv[3]);
  if (!out) Die(std::string("cannot write ") + argv[3]);
  const std::string prefix = argv[4];
  out << "// Generated at build time from the EXPRESS long form of " << p.schema << "; do not edit.\n";
  out << "// Descriptors: " << em.desc.size() << " (entities " << entityNumbers.size() << ", of which complex "
      << complexParts.size() << "; defined types " << defTypes.size() << "; enumerations " << enums << "; selects "
      << selects << "; explicit attributes " << explicitCount << "; inverse attributes " << inverseCount
      << "; uniqueness rules " << ruleCount << "). Relations: " << em.rel.size() << ".\n";
  out << "#include \"StepDictionaryTables.h\"\n\nnamespace {\nconst char* const kDescriptors[] = {\n";
  for (auto& d : em.desc) out << "    " << Quote(em.Resolve(d)) << ",\n";
  out << "};\nconst char* const kRelations[] = {\n";
  for (auto& r : em.rel) out << "    " << Quote(em.Resolve(resolveAttrs(r))) << ",\n";
  out << "};\n}  // namespace\n\n";
  out << "void " << prefix << "Tables(KROStepDictionaryTables* tables) {\n"
      << "  tables->schemaName = " << Quote(p.schema) << ";\n"
      << "  tables->descriptors = kDescriptors;\n"
      << "  tables->descriptorCount = static_cast<int>(sizeof kDescriptors / sizeof kDescriptors[0]);\n"
      << "  tables->relations = kRelations;\n"
      << "  tables->relationCount = static_cast<int>(sizeof kRelations / sizeof kRelations[0]);\n}\n";
  return out ? 0 : 1;
}
