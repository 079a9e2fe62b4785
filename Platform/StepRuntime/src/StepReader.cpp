// Reader of STEP physical files: one pass over the text (mapped into memory)
// builds the instances with their values in place, a second walk resolves
// the references between instances.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "SdaiInternal.h"
#include "StepFileForm.h"
#include "StepText.h"

using namespace kro_platform;

namespace {

// Turns the text of a STEP physical file into instances of a model. ReadStepFile maps a file and
// ReadStepBuffer takes text in memory; both build a Reader, which copies the limits held here, and
// call Run once. Run parses with one shared cursor, stores each reference as a bare label, and
// looks the labels up only after the last record. Malformed text and exceeded bounds are thrown as
// Fatal and end the read, while a value or record that does not fit raises an event and reading
// goes on.
StepReadLimits g_limits;

// Thrown by Syntax and Bound from any depth of the parser and caught in Run, which returns the
// code to the caller.
struct Fatal {
  int code;
  std::string message;
};

// Instances by label: a vector for dense labels, a map beyond.
class LabelIndex {
 public:
  // Room for the labels a file of that many instances likely holds, reserved
  // only: pages never written cost nothing.
  void Expect(size_t instances) {
    _dense.reserve(instances);
    // The advice needs the allocated range, so it has to follow the reserve.
    AdviseHugePages(_dense.data(), _dense.capacity() * sizeof(SdaiAppInstance*));
  }
  // Answers a reference to the pointer for a label, null while nothing is stored, so that the
  // caller can test and fill it in one lookup. The next call may move the vector, so the reference
  // must not be kept. The dense range grows with the instances read: at count 0 it ends at 16 *
  // 65536 = 1048576, and a larger label goes to the map, which keeps one huge label from forcing a
  // huge vector.
  SdaiAppInstance*& Slot(long long label, size_t count) {
    if (label >= 0 && static_cast<size_t>(label) < 16 * (count + 65536)) {
      if (static_cast<size_t>(label) >= _dense.size()) {
        // Growing past the label by 4096 spares a resize per record when labels ascend: label 5000
        // in an empty index gives size 9096. Beyond the reservation the capacity at least doubles.
        size_t n = static_cast<size_t>(label) + 4096;
        if (n > _dense.capacity()) n = std::max(n, _dense.capacity() * 2);
        _dense.resize(n, nullptr);
      }
      return _dense[static_cast<size_t>(label)];
    }
    return _sparse[label];
  }
  SdaiAppInstance* Find(long long label) const {
    // A label stored in the map while the dense range was small stays there even if the vector
    // later grows past it, so an empty dense slot must fall through to the map.
    if (label >= 0 && static_cast<size_t>(label) < _dense.size()) {
      if (_dense[static_cast<size_t>(label)]) return _dense[static_cast<size_t>(label)];
    }
    auto it = _sparse.find(label);
    return it == _sparse.end() ? nullptr : it->second;
  }

 private:
  std::vector<SdaiAppInstance*> _dense;
  std::unordered_map<long long, SdaiAppInstance*> _sparse;
};

class Reader {
 public:
  // The text is not copied: it must outlive the Reader, whose cursor and part names point into it.
  // _start records how many instances the model already held; those from that index on belong to
  // this read.
  Reader(SdaiModel* model, const char* data, size_t size, bool mapped)
      : _model(model), _data(model->Data()), _schema(model->Underlying_schema()), _begin(data), _p(data),
        _end(data + size), _limits(g_limits), _mapped(mapped), _released(data), _start(model->Data().instances.size()) {
    // Files hold an instance per 40 to 80 bytes: reserve (not touch) for one
    // per 24, so that the lists seldom move.
    _data.instances.reserve(_start + size / 24 + 16);
    AdviseHugePages(_data.instances.data(), _data.instances.capacity() * sizeof(SdaiAppInstance*));
    _labels.Expect(size / 24 + 16);
    // One scratch list per nesting level, made up front so that references
    // to them stay valid while nested lists are read.
    _stacks.resize(static_cast<size_t>(_limits.maxDepth > 0 ? _limits.maxDepth : 1) + 2);
  }

  int Run() {
    try {
      Parse();
    } catch (const Fatal& f) {
      // The offset is where the cursor stopped, counted from 0 at the start of the text.
      RaiseEvent(f.code == StepReadBound ? sdaiFL_BOUND : sdaiFL_SYNTAX, f.message + " at byte " + std::to_string(_p - _begin));
      _data.instances.resize(_start);  // a file that cannot be read adds nothing
      return f.code;
    }
    Resolve();
    for (size_t i = _start; i < _data.instances.size(); ++i) {
      SdaiAppInstance* inst = _data.instances[i];
      // Label bookkeeping of the model changes only after a successful parse, so a failed read
      // leaves it as it was. nextLabel ends above each label read: with nextLabel 50 and a highest
      // label of 120 it becomes 121.
      if (_data.indexed) _data.byLabel[inst->GetLabel()] = inst;
      if (inst->GetLabel() >= _data.nextLabel) _data.nextLabel = inst->GetLabel() + 1;
    }
    return StepReadOk;
  }

 private:
  // ----- lexing ---------------------------------------------------------------
  [[noreturn]] void Syntax(const char* what) { throw Fatal{StepReadSyntax, std::string("syntax error: ") + what}; }
  // Has its own code, so that a caller can tell a limit that was hit from text that is malformed.
  [[noreturn]] void Bound(const char* what) { throw Fatal{StepReadBound, std::string("bound exceeded: ") + what}; }

  void Ws() {
    while (_p < _end) {
      char c = *_p;
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        ++_p;
      } else if (c == '/' && _p + 1 < _end && _p[1] == '*') {
        const char* e = static_cast<const char*>(memmem(_p + 2, static_cast<size_t>(_end - _p - 2), "*/", 2));
        if (!e) Syntax("unterminated comment");
        _p = e + 2;
      } else {
        break;
      }
    }
  }
  // Looks without consuming: white space is skipped but c stays under the cursor. False at the end
  // of the text, so loops on At need their own end check.
  bool At(char c) {
    Ws();
    return _p < _end && *_p == c;
  }
  void Expect(char c) {
    Ws();
    if (_p >= _end) Syntax("unexpected end of file");
    if (*_p != c) {
      char m[] = "expected ' '";
      // Index 10 is the blank between the two quotes of the message.
      m[10] = c;
      Syntax(m);
    }
    ++_p;
  }
  // The '-' is needed for ISO-10303-21 and END-ISO-10303-21, the '!' for user-defined keywords.
  static bool KeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '!';
  }
  // The view points into the text and keeps the case the file uses; comparisons with it are
  // case-sensitive.
  std::string_view Keyword() {
    Ws();
    const char* s = _p;
    while (_p < _end && KeyChar(*_p)) ++_p;
    if (_p == s) Syntax("keyword expected");
    return std::string_view(s, static_cast<size_t>(_p - s));
  }
  void ExpectKeyword(const char* k) {
    if (Keyword() != k) Syntax(k);
  }
  long long Label() {
    Expect('#');
    long long v = 0;
    const char* s = _p;
    while (_p < _end && *_p >= '0' && *_p <= '9') {
      // At most 18 digits are taken, so the value stays below 10^18 and cannot overflow a long
      // long.
      if (_p - s >= 18) Syntax("instance name too long");
      v = v * 10 + (*_p++ - '0');
    }
    if (_p == s) Syntax("bad instance name");
    return v;
  }

  // ----- structure --------------------------------------------------------------
  void Parse() {
    // Header entries are checked only for their outer form and then skipped; nothing from them
    // reaches the model.
    ExpectKeyword("ISO-10303-21");
    Expect(';');
    ExpectKeyword("HEADER");
    Expect(';');
    while (true) {
      std::string_view k = Keyword();
      if (k == "ENDSEC") break;
      Expect('(');
      SkipUntilClose(0);
      Expect(';');
    }
    Expect(';');
    // Any number of data sections may follow each other, but at least one is required.
    bool data = false;
    while (true) {
      std::string_view k = Keyword();
      if (k == "END-ISO-10303-21") break;
      if (k != "DATA") Syntax("DATA expected");
      data = true;
      // A data section may carry a parameter list of its own, which is skipped.
      if (At('(')) {
        ++_p;
        SkipUntilClose(0);
      }
      Expect(';');
      // A record starts with '#', so an 'E' can only begin ENDSEC. At is also false at the end of
      // the text, hence the check inside the loop.
      while (!At('E')) {
        if (_p >= _end) Syntax("unexpected end of file in the data section");
        Instance();
      }
      ExpectKeyword("ENDSEC");
      Expect(';');
    }
    if (!data) Syntax("no data section");
    Expect(';');
  }

  // Skips parameters up to the closing parenthesis of the list just opened.
  void SkipUntilClose(int depth) {
    // Each nested list is one recursive call, so this bound also limits the use of the call stack.
    if (depth >= _limits.maxDepth) Bound("nesting depth");
    while (true) {
      Ws();
      if (_p >= _end) Syntax("unexpected end of file");
      char c = *_p;
      if (c == ')') {
        ++_p;
        return;
      }
      if (c == '(') {
        ++_p;
        SkipUntilClose(depth + 1);
      } else if (c == '\'') {
        // Quoted text goes through its own reader so that a parenthesis inside it, as in ('a)b'),
        // does not close the list. The decoded text is discarded.
        String();
      } else if (c == '"') {
        Binary();
      } else {
        ++_p;
      }
    }
  }

  const SdaiEntity* Entity(std::string_view name) {
    auto it = _entities.find(name);
    // A null result is cached too, so a name the schema does not know is looked up once however
    // many records use it.
    if (it != _entities.end()) return it->second;
    const SdaiEntity* e = _schema->GetEntity(std::string(name).c_str());
    _names.emplace_back(name);  // the text behind name may be given back while reading
    _entities.emplace(std::string_view(_names.back()), e);
    return e;
  }

  // Only reports. The caller must itself return without storing the instance.
  void Drop(long long label, const std::string& why) {
    RaiseEvent(sdaiFL_INST, "#" + std::to_string(label) + " dropped: " + why);
  }

  // Gives back the pages of a mapped file that lie well behind the cursor.
  void Release() {
    // Rounding down to a page keeps the page under the cursor. With the cursor at byte 4200000,
    // upto is 1025 * 4096 = 4198400, which passes the 4 MiB step below, so the range is given back
    // in large pieces rather than at each record.
    const size_t page = 4096;
    const char* upto = _begin + ((static_cast<size_t>(_p - _begin) / page) * page);
    // A buffer of the caller is left alone: dropping pages of ordinary memory would lose its
    // contents, whereas pages of a file mapping are read from the file again when touched.
    if (!_mapped || upto - _released < (ptrdiff_t(4) << 20)) return;
    ::madvise(const_cast<char*>(_released), static_cast<size_t>(upto - _released), MADV_DONTNEED);
    _released = upto;
  }

  // Reads one record, from its label to the semicolon. Simple and Complex must leave the cursor
  // just behind the closing parenthesis, even when they answer null because they dropped the
  // record.
  void Instance() {
    Release();
    long long label = Label();
    Expect('=');
    // Counts only what this read added, so the instance limit holds per file and not for the whole
    // model.
    const size_t count = _data.instances.size() - _start;
    if (count >= _limits.maxInstances) Bound("instance count");
    Ws();
    // Set behind the '=', so a record kept as text does not include its label.
    _record = _p;
    SdaiAppInstance* inst = At('(') ? Complex(label) : Simple(label);
    Expect(';');
    if (!inst) return;
    SdaiAppInstance*& slot = _labels.Slot(label, count);
    // The slot is filled only below, so a record that was dropped earlier leaves its label free.
    // The lookup in the model is skipped if the model was empty at the start.
    if (slot || (_start > 0 && _model->FindInstance(label))) {  // also a label the model already holds
      Drop(label, "the label is used twice");
      return;
    }
    slot = inst;
    _data.instances.push_back(inst);
  }

  // Inverse attributes are not written in a file, so they take no parameter.
  static int ExplicitCount(const SdaiEntity* e) {
    int n = 0;
    for (int i = 0; i < e->GetOwnAttrCount(); ++i)
      if (!e->GetOwnAttr(i)->IsInverse()) ++n;
    return n;
  }

  SdaiAppInstance* Simple(long long label) {
    std::string_view name = Keyword();
    const SdaiEntity* e = Entity(name);
    Expect('(');
    if (!e) {
      // The parameters must be passed over even if the entity is not known: Instance expects the
      // ';' next, and Unknown copies the text up to the cursor.
      SkipUntilClose(0);
      return Unknown(label, name);
    }
    if (e->IsAbstract()) {
      SkipUntilClose(0);
      Drop(label, "abstract entity " + std::string(name));
      return nullptr;
    }
    SdaiAppInstance* inst = SdaiAppInstance::Make(_model, e, label, false);  // every value is read below
    // The count comes back in full even beyond the attributes expected: 5 values for an entity of
    // 3 answer 5, which the message then reports. Too few values drop the record as well.
    int n = Params(inst, e, 0, e->GetAttrCount());
    if (n != e->GetAttrCount()) {
      Drop(label, std::string(e->Name()) + " takes " + std::to_string(e->GetAttrCount()) + " attributes, the file gives " +
                      std::to_string(n));
      return nullptr;
    }
    return inst;
  }

  // An instance of an entity outside the dictionary: kept with its record as
  // the file wrote it (from _record up to the cursor), so that it is written
  // back unchanged and references to it stay.
  SdaiAppInstance* Unknown(long long label, std::string_view name) {
    RaiseEvent(sdaiFL_INST, "#" + std::to_string(label) + ": the entity " + std::string(name) +
                                " is outside the dictionary; the instance is kept as it is");
    const SdaiEntity* e = _schema->UnknownEntity(std::string(name));
    // The copied text ends with the closing parenthesis, without the semicolon. Both callers have
    // moved the cursor there before the call.
    return SdaiAppInstance::MakeUnknown(_model, e, label, _record, static_cast<size_t>(_p - _record));
  }

  // Parameters of one record into values first..first+count-1; answers how
  // many the record held (values beyond count are parsed and discarded).
  int Params(SdaiAppInstance* inst, const SdaiEntity* e, int first, int count) {
    int n = 0;
    // An empty list is zero values, not one unset value; this suits entities without attributes.
    if (At(')')) {
      ++_p;
      return 0;
    }
    while (true) {
      if (n < count) {
        SdaiValue& v = inst->Values()[first + n];
        const SdaiType* domain = e->GetAttr(first + n)->Domain();
        Value(domain, v, 1);
      } else {
        // Surplus values are still read, without a type, so that the cursor reaches the end of the
        // record and errors in them are found.
        SdaiValue scratch;
        Value(nullptr, scratch, 1);
      }
      ++n;
      Ws();
      if (_p >= _end) Syntax("unexpected end of file");
      if (*_p == ',') {
        ++_p;
        continue;
      }
      if (*_p == ')') {
        ++_p;
        return n;
      }
      Syntax("',' or ')' expected");
    }
  }

  // Works in two steps. The first notes where the parameters of each part begin and skips them,
  // since the entity, and with it the place of each value, is known only from all the part names
  // together. The second moves the cursor back to each part and reads its values.
  SdaiAppInstance* Complex(long long label) {
    Expect('(');
    std::vector<Part>& parts = _parts;
    parts.clear();
    std::string& canonical = _canonical;
    canonical.clear();
    while (!At(')')) {
      std::string_view name = Keyword();
      Expect('(');
      parts.push_back(Part{name, _p});
      // Depth 1, because the outer parenthesis of the record is already open.
      SkipUntilClose(1);
      // Parts B and A in this order give "B+A". It serves as the cache key, as the name looked up
      // and, for a kept record, as the name of the unknown entity.
      if (!canonical.empty()) canonical += '+';
      canonical.append(name);
    }
    ++_p;
    // The entity of the parts as this file names them, looked up once.
    const SdaiEntity* e = nullptr;
    auto known = _complexes.find(canonical);
    if (known != _complexes.end()) {
      e = known->second;
    } else {
      e = _schema->GetEntity(canonical.c_str());  // any order of the parts
      // An entity found by name counts only if it is not abstract and has as many parts as the
      // record; for a single part a plain entity will do.
      if (e && !e->IsAbstract() &&
          (e->IsComplex() ? static_cast<size_t>(e->GetPartCount()) == parts.size() : parts.size() == 1))
        _complexes.emplace(canonical, e);
      else
        e = nullptr;
    }
    if (!e) {
      // A combination the schema's supertype rules allow is made on first
      // sight; one naming an entity outside the dictionary is kept as it is.
      std::vector<const SdaiEntity*> simple;
      for (const Part& part : parts) {
        const SdaiEntity* pe = Entity(part.name);
        // The cursor is already behind the whole record here, as Unknown needs.
        if (!pe) return Unknown(label, canonical);
        simple.push_back(pe);
      }
      std::string why;
      e = parts.size() > 1 ? _schema->ComplexEntity(simple, &why) : nullptr;
      // The reason stays empty if there is only one part, as no combination is tried then.
      if (!e || static_cast<size_t>(e->GetPartCount()) != parts.size()) {
        Drop(label, "no complex entity " + canonical + " in the schema" + (why.empty() ? "" : ": " + why));
        return nullptr;
      }
      _complexes.emplace(canonical, e);
    }
    SdaiAppInstance* inst = SdaiAppInstance::Make(_model, e, label, false);  // every value is read below
    // Reading the parts moves the cursor back into the record, so each return below must first
    // restore it to this place.
    const char* resume = _p;
    // A single part in double parentheses names a plain entity and is read like a simple record.
    if (!e->IsComplex()) {
      _p = parts[0].params;
      int n = Params(inst, e, 0, e->GetAttrCount());
      _p = resume;
      if (n != e->GetAttrCount()) {
        Drop(label, std::string("wrong attribute count for ") + e->Name());
        return nullptr;
      }
      return inst;
    }
    int first = 0;
    // Values are laid out in the order of the entity's parts, not of the file. If A has two
    // explicit attributes and B one, A fills values 0 and 1 and B fills value 2, even when the
    // file writes B first.
    for (int k = 0; k < e->GetPartCount(); ++k) {
      const SdaiEntity* pe = e->GetPart(k);
      const Part* found = nullptr;
      // Lengths are compared first because the name in the text has no terminator; the letters
      // then match in either case.
      for (const Part& part : parts)
        if (part.name.size() == std::strlen(pe->Name()) &&
            strncasecmp(part.name.data(), pe->Name(), part.name.size()) == 0)
          found = &part;
      int count = ExplicitCount(pe);
      if (!found) {
        _p = resume;
        Drop(label, std::string("the part ") + pe->Name() + " is missing");
        return nullptr;
      }
      _p = found->params;
      int n = Params(inst, e, first, count);
      if (n != count) {
        _p = resume;
        Drop(label, std::string("wrong attribute count for the part ") + pe->Name());
        return nullptr;
      }
      first += count;
    }
    _p = resume;
    return inst;
  }

  // ----- values -----------------------------------------------------------------
  void Unfit(const SdaiType* type, const char* what) {
    RaiseEvent(sdaiFL_INST, std::string("a ") + what + " value does not fit the type " +
                                (type && type->Name()[0] ? type->Name() : "of its attribute") + "; left unset");
  }

  // Places a plain value under a select type: the first member that holds it.
  void Place(const SdaiType* u, SdaiValue& v, int kind, const char* what) {
    // Without a type there is nothing to check, and the value stays as it was read.
    if (!u) return;
    if (u->Kind() == SdaiSelectTypeKind) {
      SdaiValue inner = v;
      const SdaiType* t = nullptr;
      // Members are tried in declared order and the first that fits wins, so an integer goes to a
      // real member listed before an integer one.
      for (int i = 0; i < u->GetMemberCount() && !t; ++i) {
        const SdaiType* m = u->GetMember(i);
        const SdaiType* mu = m->Underlying();
        if (mu->Kind() == SdaiSelectTypeKind) {
          // A nested select is tried on a copy, with a null text that keeps it silent; an unset
          // tag afterwards means that no member fitted. On success the copy already names the
          // inner member, so no further level is wrapped round it.
          SdaiValue probe = inner;
          Place(mu, probe, kind, nullptr);
          if (probe.tag != TagUnset) {
            v = probe;
            return;
          }
        } else if (Fits(mu, kind)) {
          t = m;
        }
      }
      if (!t) {
        if (what) Unfit(u, what);
        v.tag = TagUnset;
        return;
      }
      // The plain value was saved in inner, so v can be overwritten with the select that points to
      // this record.
      auto* rep = static_cast<SelectRep*>(_data.arena.Allocate(sizeof(SelectRep)));
      rep->type = t;
      rep->value = inner;
      rep->enumType = nullptr;
      v = SdaiValue{};
      v.tag = TagSelect;
      v.sel = rep;
      return;
    }
    if (!Fits(u, kind)) {
      if (what) Unfit(u, what);
      v.tag = TagUnset;
      return;
    }
    // An integer written for a real attribute is converted, 5 becoming 5.0. For a number attribute
    // it stays an integer.
    if (kind == sdaiINTEGER && u->Kind() == SdaiRealType) {
      v.r = static_cast<double>(v.i);
      v.tag = TagReal;
    }
  }
  // Tells whether a plain value of this kind may stand for the type. Integers may stand for reals,
  // but reals not for integers; logical covers booleans too, with the unknown value ruled out in
  // Enumeration.
  static bool Fits(const SdaiType* u, int kind) {
    switch (kind) {
      case sdaiINTEGER: return u->Kind() == SdaiIntegerType || u->Kind() == SdaiRealType || u->Kind() == SdaiNumberType;
      case sdaiREAL: return u->Kind() == SdaiRealType || u->Kind() == SdaiNumberType;
      case sdaiSTRING: return u->Kind() == SdaiStringType;
      case sdaiBINARY: return u->Kind() == SdaiBinaryType;
      case sdaiLOGICAL: return u->Kind() == SdaiLogicalType || u->Kind() == SdaiBooleanType;
      default: return false;
    }
  }

  void Value(const SdaiType* type, SdaiValue& v, int depth) {
    // Every early return below and in the methods called from here relies on this: a value nobody
    // fills is an unset one.
    std::memset(&v, 0, sizeof v);
    Ws();
    if (_p >= _end) Syntax("unexpected end of file");
    // The type may be null, for surplus values and lists that do not fit; the text is then parsed
    // without a check.
    const SdaiType* u = type ? type->Underlying() : nullptr;
    char c = *_p;
    // Both the omitted and the derived mark leave the value unset.
    if (c == '$' || c == '*') {
      ++_p;
    } else if (c == '#') {
      long long label = Label();
      // Only the label is kept for now, as the instance may come later in the file. Resolve
      // replaces both tag and content.
      v.tag = TagRef;
      v.i = label;
    } else if (c == '\'') {
      // Most strings hold no quote or escape: taken straight from the text.
      const char* q = _p + 1;
      while (q < _end && *q != '\'' && *q != '\\') ++q;
      v.tag = TagString;
      // The short way is taken only if the closing quote is seen not to be doubled, which needs
      // one more character behind it. In 'it''s' the scan stops at the first inner quote, finds a
      // second one and leaves the string to String, as it does with strings over the limit.
      if (q + 1 < _end && *q == '\'' && q[1] != '\'' && static_cast<size_t>(q - _p - 1) <= _limits.maxStringBytes) {
        v.s = q == _p + 1 ? EmptyString() : _data.MakeString(_p + 1, static_cast<size_t>(q - _p - 1));
        _p = q + 1;
      } else {
        const std::string& s = String();
        v.s = s.empty() ? EmptyString() : _data.MakeString(s.data(), s.size());
      }
      Place(u, v, sdaiSTRING, "string");
    } else if (c == '"') {
      const std::string& s = Binary();
      v.tag = TagBinary;
      // Must be copied: the text lives in a buffer that the next string or binary overwrites.
      v.s = _data.MakeString(s.data(), s.size());
      Place(u, v, sdaiBINARY, "binary");
    } else if (c == '.') {
      Enumeration(u, v);
    } else if (c == '(') {
      ++_p;
      Aggregate(type, v, depth);
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '+') {
      Number(u, v);
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '!') {
      Typed(u, v, depth);
    } else {
      Syntax("parameter expected");
    }
  }

  // One shared record serves the empty strings of this read, so changing it in place would change
  // them all.
  StringRep* EmptyString() {
    if (!_empty) _empty = _data.MakeString("", 0);
    return _empty;
  }

  // One pass over a number: integers and short decimals are converted while
  // they are scanned; other reals go to the general conversion.
  void Number(const SdaiType* u, SdaiValue& v) {
    // Powers of ten up to 1e22 are exact as doubles, which the short conversion below depends on.
    static const double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* s = _p;
    bool neg = false;
    // Callers have made sure that a character is there.
    if (*_p == '+' || *_p == '-') neg = *_p++ == '-';
    uint64_t mant = 0;
    int digits = 0, scale = 0;
    bool real = false, exact = true;
    const char* d0 = _p;
    while (_p < _end && *_p >= '0' && *_p <= '9') {
      // Leading zeros do not count as digits. For 0.0012 this ends with mant 12, digits 2 and
      // scale -4, and the value is 12 / 1e4.
      if (mant || *_p != '0') ++digits;
      // 18 digits fit into 64 bits; later ones are passed over and mark the number as not exact.
      if (digits <= 18) mant = mant * 10 + static_cast<uint64_t>(*_p - '0');
      else exact = false;
      ++_p;
    }
    const bool intDigits = _p > d0;
    if (_p < _end && *_p == '.') {
      real = true;
      ++_p;
      while (_p < _end && *_p >= '0' && *_p <= '9') {
        if (mant || *_p != '0') ++digits;
        if (digits <= 18) {
          mant = mant * 10 + static_cast<uint64_t>(*_p - '0');
          --scale;
        } else {
          exact = false;
        }
        ++_p;
      }
    }
    if (_p < _end && (*_p == 'E' || *_p == 'e')) {
      real = true;
      ++_p;
      bool eneg = false;
      if (_p < _end && (*_p == '+' || *_p == '-')) eneg = *_p++ == '-';
      int x = 0;
      const char* x0 = _p;
      while (_p < _end && *_p >= '0' && *_p <= '9') {
        // Stops growing once it has reached 100000, so x stays below 1000000 and cannot overflow
        // however long the exponent is.
        if (x < 100000) x = x * 10 + (*_p - '0');
        ++_p;
      }
      if (_p == x0) Syntax("bad real");
      scale += eneg ? -x : x;
    }
    // At least one digit is needed before the point, so "-.5" is rejected.
    if (!intDigits) Syntax("bad number");
    if (!real) {
      // An integer of 19 or more digits is reported and left unset rather than cut.
      if (!exact || digits > 18) {
        RaiseEvent(sdaiFL_INST, "integer out of range; left unset");
        return;
      }
      v.tag = TagInteger;
      v.i = neg ? -static_cast<int64_t>(mant) : static_cast<int64_t>(mant);
      Place(u, v, sdaiINTEGER, "integer");
      return;
    }
    double d;
    // Up to 15 digits are below 2^53 and so exact as a double, as is the power of ten; the single
    // operation then rounds once. 12.5 becomes 125 with scale -1, that is 125 / 10.
    if (exact && digits <= 15 && scale >= -22 && scale <= 22) {
      // Exact: digits times or over a power of ten, one correctly rounded operation.
      d = static_cast<double>(mant);
      d = scale < 0 ? d / pow10[-scale] : d * pow10[scale];
      if (neg) d = -d;
    } else {
      // from_chars takes a leading minus but not a plus, so a plus is stepped over.
      const char* from = (*s == '+') ? s + 1 : s;
      d = 0;
      auto r = std::from_chars(from, _p, d);
      if (r.ec == std::errc::result_out_of_range) {
        RaiseEvent(sdaiFL_INST, "real out of range; left unset");
        return;
      }
      if (r.ptr != _p) {
        // "1." and "1.E5" forms: strtod reads them all.
        std::string t(from, _p);
        char* endp = nullptr;
        d = std::strtod(t.c_str(), &endp);
        if (endp != t.c_str() + t.size()) Syntax("bad real");
      }
    }
    v.tag = TagReal;
    v.r = d;
    Place(u, v, sdaiREAL, "real");
  }

  // Starts on the opening point and reads up to the closing one. The item is turned to upper case
  // before it is compared.
  void Enumeration(const SdaiType* u, SdaiValue& v) {
    ++_p;
    const char* s = _p;
    while (_p < _end && *_p != '.') {
      if (!KeyChar(*_p)) Syntax("bad enumeration");
      ++_p;
    }
    if (_p >= _end) Syntax("unterminated enumeration");
    std::string& item = _item;
    item.assign(s, _p);
    ++_p;
    for (char& ch : item) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    int logical = item == "T" ? 1 : item == "F" ? 0 : item == "U" ? 2 : -1;
    const bool plainLogical = u && (u->Kind() == SdaiLogicalType || u->Kind() == SdaiBooleanType);
    // Enumerations go before logicals: if a select has an enumeration with an item T, .T. becomes
    // that item, and only otherwise the logical true. Attributes that are plainly logical or
    // boolean skip the search.
    const SdaiType* et = plainLogical ? nullptr : FindEnum(u, item.c_str(), 0);
    if (et) {
      v.tag = TagEnum;
      v.aux = static_cast<uint32_t>(et->ItemPosition(item.c_str()));
      v.type = et;
    } else if (logical >= 0 && (!u || u->Kind() == SdaiLogicalType || u->Kind() == SdaiBooleanType ||
                                u->Kind() == SdaiSelectTypeKind)) {
      // A boolean has no unknown state, so .U. is reported and left unset.
      if (u && u->Kind() == SdaiBooleanType && logical == 2) {
        Unfit(u, "logical");
        return;
      }
      v.tag = (u && u->Kind() == SdaiBooleanType) ? TagBoolean : TagLogical;
      v.i = logical;
      if (u && u->Kind() == SdaiSelectTypeKind) Place(u, v, sdaiLOGICAL, "logical");
    } else {
      RaiseEvent(sdaiFL_INST, "enumeration item ." + item + ". unknown to its type; left unset");
    }
  }

  static const SdaiType* FindEnum(const SdaiType* u, const char* item, int depth) {
    // The depth bound ends the search in deeply nested selects; the item then counts as not found.
    if (!u || depth > 16) return nullptr;
    u = u->Underlying();
    if (u->Kind() == SdaiEnumerationType) return u->ItemPosition(item) >= 0 ? u : nullptr;
    if (u->Kind() == SdaiSelectTypeKind)
      for (int i = 0; i < u->GetMemberCount(); ++i)
        if (const SdaiType* t = FindEnum(u->GetMember(i), item, depth + 1)) return t;
    return nullptr;
  }

  // Expects the cursor behind the opening parenthesis and leaves it behind the closing one, also
  // if the list does not fit its type.
  void Aggregate(const SdaiType* type, SdaiValue& v, int depth) {
    // Checked before the scratch list is taken, as depth is the index into _stacks.
    if (depth >= _limits.maxDepth) Bound("nesting depth");
    const SdaiType* u = type ? type->Underlying() : nullptr;
    const SdaiType* elem = nullptr;
    bool fits = !u || u->IsAggregate();
    if (u && u->IsAggregate()) elem = u->Domain();
    // Nested lists use the scratch list one level deeper, so this one is not disturbed while they
    // are read.
    std::vector<SdaiValue>& items = _stacks[static_cast<size_t>(depth)];
    items.clear();
    const SdaiType* eu = (fits && elem) ? elem->Underlying() : nullptr;
    const bool reals = eu && eu->Kind() == SdaiRealType;
    if (!At(')')) {
      while (true) {
        if (items.size() >= _limits.maxListLength) Bound("list length");
        SdaiValue tmp;
        Ws();
        if (reals && _p < _end && ((*_p >= '0' && *_p <= '9') || *_p == '-')) {
          // This short way bypasses Value, which would otherwise have cleared the value.
          std::memset(&tmp, 0, sizeof tmp);
          Number(eu, tmp);  // lists of reals: straight to the number
        } else {
          Value(fits ? elem : nullptr, tmp, depth + 1);
        }
        items.push_back(tmp);
        Ws();
        if (_p >= _end) Syntax("unexpected end of file");
        if (*_p == ',') {
          ++_p;
          continue;
        }
        if (*_p == ')') break;
        Syntax("',' or ')' expected in a list");
      }
    }
    ++_p;
    std::vector<SdaiValue>& done = items;
    // A list for an attribute that is no aggregate is rejected only here, after it has been read,
    // so that the text behind it can be parsed.
    if (!fits) {
      Unfit(type, "list");
      return;
    }
    const uint32_t n = static_cast<uint32_t>(done.size());
    // An empty list still makes an aggregate with no members, which differs from an unset value.
    SdaiAggrInstance* a = SdaiAggrInstance::Make(_model, u, 0);
    bool allReals = reals;
    // Reals are packed as plain doubles only if each element became one. (1,2.5) qualifies,
    // because the integer is converted on the way; (1.,$) does not and is kept as general values.
    for (uint32_t k = 0; allReals && k < n; ++k) allReals = done[k].tag == TagReal;
    if (n && allReals) {
      auto* stored = static_cast<double*>(_data.arena.Allocate(sizeof(double) * n));
      for (uint32_t k = 0; k < n; ++k) stored[k] = done[k].r;
      a->AdoptReals(stored, n);
    } else if (n) {
      auto* stored = static_cast<SdaiValue*>(_data.arena.Allocate(sizeof(SdaiValue) * n));
      // Copied out at its exact size, since the scratch list is reused by the next list at this
      // depth.
      std::memcpy(static_cast<void*>(stored), done.data(), sizeof(SdaiValue) * n);
      a->AdoptItems(stored, n);
    }
    v.tag = TagAggr;
    v.aggr = a;
  }

  // Reads a value written with its type name, such as LENGTH(2.5), and checks the name against the
  // attribute only after the inner value is read, so that the cursor is past it either way.
  void Typed(const SdaiType* u, SdaiValue& v, int depth) {
    if (depth >= _limits.maxDepth) Bound("nesting depth");
    std::string_view name = Keyword();
    Expect('(');
    const SdaiType* t = _schema->Type(std::string(name).c_str());
    // An entity name cannot type a value, so it is treated like an unknown type.
    if (!t || t->Kind() == SdaiEntityType) {
      RaiseEvent(sdaiFL_INST, "typed value of an unknown type " + std::string(name) + "; left unset");
      SkipUntilClose(depth);
      return;
    }
    auto* rep = static_cast<SelectRep*>(_data.arena.Allocate(sizeof(SelectRep)));
    rep->type = t;
    rep->enumType = nullptr;
    Value(t, rep->value, depth + 1);
    Expect(')');
    if (u && u->Kind() != SdaiSelectTypeKind) {
      // A typed value where the attribute itself is of that type: keep the value.
      if (t->Underlying() == u || t == u) {
        v = rep->value;
        return;
      }
      Unfit(u, "typed");
      return;
    }
    // Without an attribute type the value is kept together with its type name.
    if (u) {
      const SdaiSelectType* s = u->AsSelect();
      if (!s->FindMemberType(t->Name())) {
        Unfit(u, "typed");
        return;
      }
    }
    v.tag = TagSelect;
    v.sel = rep;
  }

  // Decodes a string into _text.
  const std::string& String() {
    // Errors of the text decoder become the reader's own Fatal, so that Run handles them like the
    // others.
    try {
      DecodeStepString(_p, _end, _text, _limits.maxStringBytes);
    } catch (const StepTextError& e) {
      if (e.bound) Bound(e.what);
      Syntax(e.what);
    }
    return _text;
  }
  // The digits are checked but kept as hexadecimal text, not unpacked into bits. Shares _text with
  // String.
  const std::string& Binary() {
    ++_p;
    const char* s = _p;
    while (_p < _end && *_p != '"') {
      char c = *_p;
      if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) Syntax("bad binary");
      ++_p;
    }
    if (_p >= _end) Syntax("unterminated binary");
    if (static_cast<size_t>(_p - s) > _limits.maxStringBytes) Bound("binary length");
    _text.assign(s, _p);
    ++_p;
    return _text;
  }

  // ----- references -------------------------------------------------------------
  // Once every instance is read, a walk over the values of the new instances
  // turns each reference into its instance, checked against the type it
  // stands for (nothing is kept aside while reading).
  void Resolve() {
    for (size_t i = _start; i < _data.instances.size(); ++i) {
      SdaiAppInstance* inst = _data.instances[i];
      const SdaiEntity* e = inst->GetEntity();
      // These instances hold their record as text, so there are no values to walk.
      if (e->IsUnknown()) continue;
      SdaiValue* values = inst->Values();
      for (int k = 0; k < e->GetAttrCount(); ++k) {
        const uint8_t tag = values[k].tag;
        if (tag == TagRef || tag == TagAggr || tag == TagSelect) ResolveValue(values[k], e->GetAttr(k)->Domain());
      }
    }
  }

  void ResolveValue(SdaiValue& v, const SdaiType* type) {
    switch (v.tag) {
      case TagRef: ResolveRef(v, type); break;
      // The content is checked against the type named in the select, not against the type of the
      // attribute.
      case TagSelect: ResolveValue(v.sel->value, v.sel->type); break;
      case TagAggr: {
        SdaiAggrInstance* a = v.aggr;
        // Packed aggregates hold plain doubles and so cannot contain a reference.
        if (a->IsPacked()) break;
        const SdaiType* elem = a->Type() ? a->Type()->Domain() : nullptr;
        SdaiValue* items = a->Items();
        for (long k = 0; k < a->GetMemberCount(); ++k) {
          const uint8_t tag = items[k].tag;
          if (tag == TagRef || tag == TagAggr || tag == TagSelect) ResolveValue(items[k], elem);
        }
        break;
      }
      default: break;
    }
  }

  void ResolveRef(SdaiValue& v, const SdaiType* type) {
    // The index holds the labels this read stored, so a reference to a dropped record, or to an
    // instance the model had before, is not found and is left unset.
    SdaiAppInstance* target = _labels.Find(v.i);
    if (!target) {
      RaiseEvent(sdaiFL_INST, "a reference to #" + std::to_string(v.i) + ", which the file does not define, is left unset");
      v.tag = TagUnset;
      return;
    }
    const SdaiType* u = type ? type->Underlying() : nullptr;
    // An instance outside the dictionary cannot be checked: the reference stays.
    if (u && !target->GetEntity()->IsUnknown() && !Allowed(u, target, 0)) {
      RaiseEvent(sdaiFL_INST, "a reference to #" + std::to_string(v.i) + " (" + target->EntityTypeName() +
                                  ") does not fit its attribute and is left unset");
      v.tag = TagUnset;
      return;
    }
    v.tag = TagInstance;
    v.inst = target;
  }

  static bool Allowed(const SdaiType* u, const SdaiAppInstance* inst, int depth) {
    // Beyond this depth the check gives up in favour of the reference, which is then kept.
    if (depth > 16) return true;
    // An instance of a subtype is accepted where its supertype is asked for.
    if (u->Kind() == SdaiEntityType) return inst->GetEntity()->IsKindOf(static_cast<const SdaiEntity*>(u));
    if (u->Kind() == SdaiSelectTypeKind) {
      for (int i = 0; i < u->GetMemberCount(); ++i)
        if (Allowed(u->GetMember(i)->Underlying(), inst, depth + 1)) return true;
    }
    // Types that are neither entity nor select cannot hold an instance.
    return false;
  }

  SdaiModel* _model;
  SdaiModelData& _data;
  const SdaiSchema* _schema;
  const char* _begin;
  const char* _p;
  const char* _end;
  StepReadLimits _limits;
  bool _mapped;
  const char* _record = nullptr;  // start of the record being read
  // Start of the mapped text that has not been given back yet.
  const char* _released;
  size_t _start;
  LabelIndex _labels;
  std::vector<std::vector<SdaiValue>> _stacks;
  // Entities by the names the file writes (keys held in _names).
  struct NameHash {
    // Hashes the first and the last eight bytes and the length, which avoids a walk over long
    // names. The two ranges overlap in names under 16 bytes; for LINE both hold the same four
    // letters. Names that agree in all three collide and are told apart by the map's comparison.
    size_t operator()(std::string_view s) const {
      uint64_t a = 0, b = 0;
      const size_t n = s.size() < 8 ? s.size() : 8;
      std::memcpy(&a, s.data(), n);
      std::memcpy(&b, s.data() + s.size() - n, n);
      return static_cast<size_t>((a * 0x9E3779B97F4A7C15ull) ^ (b + s.size()) * 0xC2B2AE3D27D4EB4Full);
    }
  };
  std::unordered_map<std::string_view, const SdaiEntity*, NameHash> _entities;
  // A deque does not move its strings when it grows at the end, so the keys that point into them
  // stay valid.
  std::deque<std::string> _names;
  // Complex instances: their entities by the part names in the file's order.
  struct Part {
    std::string_view name;
    const char* params;
  };
  // Reused from record to record to save allocations; its entries point into the text and matter
  // only while one record is read.
  std::vector<Part> _parts;
  std::string _canonical;
  // The same parts in another order make a second entry that leads to the same kind of lookup.
  std::unordered_map<std::string, const SdaiEntity*> _complexes;
  std::string _item;  // an enumeration item being read
  std::string _text;
  StringRep* _empty = nullptr;
};

}  // namespace

// Takes effect for reads started afterwards, as each Reader works on its own copy.
void SetStepReadLimits(const StepReadLimits& limits) { g_limits = limits; }
StepReadLimits GetStepReadLimits() { return g_limits; }

int ReadStepBuffer(SdaiModel* model, const char* data, size_t size) {
  if (!model || !model->Underlying_schema()) {
    RaiseEvent(sdaiFL_SYNTAX, "no model to read into");
    return StepReadBadModel;
  }
  // Null data is refused only with a size. With size 0 it is read as empty text, which fails as a
  // syntax error because the opening keyword is missing.
  if (!data && size) return StepReadSyntax;
  Reader r(model, data ? data : "", size, false);
  return r.Run();
}

// The mode has no effect.
int ReadStepFile(SdaiModel* model, const char* fileName, int /*mode*/) {
  if (!model || !model->Underlying_schema()) {
    RaiseEvent(sdaiFL_SYNTAX, "no model to read into");
    return StepReadBadModel;
  }
  if (!fileName) {
    RaiseEvent(sdaiSY_ERR, "no file name");
    return StepReadCannotOpen;
  }
  int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    RaiseEvent(sdaiSY_ERR, std::string("cannot open ") + fileName + ": " + std::strerror(errno));
    return StepReadCannotOpen;
  }
  struct stat st;
  // Only regular files are taken, as the mapping below needs a size known beforehand.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = errno;
    ::close(fd);
    RaiseEvent(sdaiSY_ERR, std::string("cannot read ") + fileName + ": " + (err ? std::strerror(err) : "not a file"));
    return StepReadCannotOpen;
  }
  size_t size = static_cast<size_t>(st.st_size);
  // mmap rejects a length of 0, so an empty file takes the way of an empty buffer and ends in a
  // syntax error.
  if (size == 0) {
    ::close(fd);
    return ReadStepBuffer(model, "", 0);
  }
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // Saved at once, since close may change errno. The mapping itself stays valid after the
  // descriptor is closed.
  int err = errno;
  ::close(fd);
  if (map == MAP_FAILED) {
    RaiseEvent(sdaiSY_ERR, std::string("cannot map ") + fileName + ": " + std::strerror(err));
    return StepReadCannotOpen;
  }
  ::madvise(map, size, MADV_SEQUENTIAL);
  int rc;
  {
    // The inner block destroys the Reader before the text it points into is unmapped.
    Reader r(model, static_cast<const char*>(map), size, true);
    rc = r.Run();
  }
  ::munmap(map, size);
  return rc;
}
