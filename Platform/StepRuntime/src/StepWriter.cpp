// Writer of STEP physical files: header records, then the instances in label
// order, through a large buffer into a durable replacement of the file
// (KROFileSink: a temporary beside it, synced, renamed over it).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include "KRODurableFile.h"
#include "SdaiInternal.h"
#include "StepFileForm.h"
#include "StepText.h"

using namespace kro_platform;

namespace {

// Output through a buffer of 1 MB: into a string, or into a file.
class Sink {
 public:
  explicit Sink(KROFileSink* file) : _file(file), _buf(kBlock + kSlack) {}
  explicit Sink(std::string* text) : _text(text), _buf(kBlock + kSlack) {}
  // Room for at least n more bytes (n at most kSlack).
  char* Room(size_t n) {
    // Draining empties the whole buffer, so n bytes then fit. The pointer holds until the next
    // Room or Put, which may drain and start again at the front; Advance must follow with the
    // bytes really used.
    if (_n + n > _buf.size()) Drain();
    return _buf.data() + _n;
  }
  void Advance(size_t n) { _n += n; }
  void Put(char c) { *Room(1) = c, ++_n; }
  void Put(const char* s, size_t n) {
    // Room promises at most kSlack bytes, so longer text goes through in pieces of that size.
    while (n) {
      size_t k = n < kSlack ? n : kSlack;
      std::memcpy(Room(k), s, k);
      _n += k;
      s += k;
      n -= k;
    }
  }
  void Put(const std::string& s) { Put(s.data(), s.size()); }
  void Check() {
    if (_n >= kBlock) Drain();
  }
  bool Flush() {
    // Bytes still in the buffer reach the target only through a drain, and there is no destructor
    // to do it, so a writer has to end with Flush.
    Drain();
    return !_failed;
  }
  bool Failed() const { return _failed; }
  int Errno() const { return _errno; }

 private:
  static constexpr size_t kBlock = size_t(1) << 20;
  static constexpr size_t kSlack = size_t(1) << 12;
  // After a failed write later bytes are dropped, but _n still returns to zero. Writing can thus
  // run on to its end, and the caller learns of the failure from Flush, with the first error kept
  // in _errno.
  void Drain() {
    if (_text) {
      _text->append(_buf.data(), _n);
    } else if (!_failed && _file->Write(_buf.data(), _n) != 0) {
      _failed = true;
      _errno = _file->Error();
    }
    _n = 0;
  }
  KROFileSink* _file = nullptr;
  std::string* _text = nullptr;
  std::vector<char> _buf;
  size_t _n = 0;
  bool _failed = false;
  int _errno = 0;
};

void Str(Sink& o, const char* text, size_t length) {
  if (length == 0) {
    o.Put("''", 2);
    return;
  }
  std::string s;
  EncodeStepString(text, length, s);
  o.Put(s);
}
void Str(Sink& o, const SdaiString& s) { Str(o, s.c_str(), s.Length()); }

void Strings(Sink& o, const SdaiListClassOfSdaiString& l) {
  o.Put('(');
  for (int i = 0; i < l.Size(); ++i) {
    if (i) o.Put(',');
    Str(o, l[i]);
  }
  o.Put(')');
}

void Label(Sink& o, long long label) {
  // A 64-bit number takes at most 20 characters with its sign, so 24 leaves room for the # too.
  char* p = o.Room(24);
  *p = '#';
  auto r = std::to_chars(p + 1, p + 24, label);
  o.Advance(static_cast<size_t>(r.ptr - p));
}

class Writer {
 public:
  explicit Writer(Sink& sink) : _o(sink) {}
  // The first instance and attribute holding a real that is not finite
  // (such a real has no form in a file); empty when every real was written.
  std::string badReal;

  // Writes one value by its tag and calls itself for members of aggregates and the value inside a
  // select, so nesting may go to any depth the stack allows.
  void Value(const SdaiValue& v) {
    switch (v.tag) {
      case TagUnset: _o.Put('$'); break;
      case TagInteger: {
        char* p = _o.Room(24);
        auto r = std::to_chars(p, p + 24, static_cast<long long>(v.i));
        _o.Advance(static_cast<size_t>(r.ptr - p));
        break;
      }
      case TagReal: Real(v.r); break;
      case TagBoolean:
      case TagLogical: _o.Put(v.i == 1 ? ".T." : v.i == 0 ? ".F." : ".U.", 3); break;
      case TagString: Str(_o, v.s->text, v.s->length); break;
      case TagBinary:
        _o.Put('"');
        _o.Put(v.s->text, v.s->length);
        _o.Put('"');
        break;
      case TagEnum: {
        _o.Put('.');
        const char* item = v.type->GetItem(static_cast<int>(v.aux));
        _o.Put(item, std::strlen(item));
        _o.Put('.');
        break;
      }
      case TagInstance: Label(_o, v.inst->GetLabel()); break;
      case TagAggr: {
        _o.Put('(');
        SdaiAggrInstance* a = v.aggr;
        // A packed aggregate holds bare doubles without tags, so its members go straight to Real
        // instead of through Value.
        if (a->IsPacked()) {
          const double* reals = a->Reals();
          for (long k = 0; k < a->GetMemberCount(); ++k) {
            if (k) _o.Put(',');
            Real(reals[k]);
          }
        } else {
          const SdaiValue* items = a->Items();
          for (long k = 0; k < a->GetMemberCount(); ++k) {
            if (k) _o.Put(',');
            Value(items[k]);
          }
        }
        _o.Put(')');
        break;
      }
      case TagSelect:
        _o.Put(v.sel->type->NameString());
        _o.Put('(');
        Value(v.sel->value);
        _o.Put(')');
        break;
      default: _o.Put('$'); break;
    }
  }

  void Real(double r) {
    // FormatStepReal asks for 32 bytes. When it answers 0 there is no Advance, so the $ below
    // overwrites whatever is at that place.
    int n = FormatStepReal(r, _o.Room(40));
    if (n == 0) {
      // Relies on _inst and _attr, set by Instance and Record before any value is written. A bad
      // real deep inside an aggregate is reported under the attribute that holds the aggregate.
      if (badReal.empty())
        badReal = "#" + std::to_string(_inst->GetLabel()) + " (" + _inst->EntityTypeName() + "), attribute " +
                  _inst->GetEntity()->GetAttr(_attr)->Name();
      _o.Put('$');
    } else {
      _o.Advance(static_cast<size_t>(n));
    }
  }

  // Writes count values from position first under the name of e. Positions count through the whole
  // instance, so IsDerived is asked of the instance's own type and not of e, which may be just one
  // part of it.
  void Record(const SdaiAppInstance* inst, const SdaiEntity* e, int first, int count) {
    _o.Put(e->NameString());
    _o.Put('(');
    const SdaiValue* values = inst->Values();
    const SdaiEntity* type = inst->GetEntity();
    for (int i = 0; i < count; ++i) {
      if (i) _o.Put(',');
      _attr = first + i;
      // The * stands for a derived attribute without a value; one that does hold a value is
      // written like the others.
      if (values[first + i].tag == TagUnset && type->IsDerived(first + i)) _o.Put('*');
      else Value(values[first + i]);
    }
    _o.Put(')');
  }

  void Instance(const SdaiAppInstance* inst) {
    const SdaiEntity* e = inst->GetEntity();
    _inst = inst;
    Label(_o, inst->GetLabel());
    _o.Put('=');
    if (e->IsUnknown()) {
      // The kept record supplies all the text between = and the semicolon.
      size_t length = 0;
      const char* record = inst->UnknownRecord(&length);
      _o.Put(record, length);
    } else if (!e->IsComplex()) {
      Record(inst, e, 0, e->GetAttrCount());
    } else {
      _o.Put('(');
      int first = 0;
      for (int k = 0; k < e->GetPartCount(); ++k) {
        const SdaiEntity* part = e->GetPart(k);
        int count = 0;
        // Inverse attributes take no place among the values. If the first part has three own
        // attributes, one of them inverse, it writes positions 0 and 1, and the next part starts
        // at 2.
        for (int i = 0; i < part->GetOwnAttrCount(); ++i)
          if (!part->GetOwnAttr(i)->IsInverse()) ++count;
        Record(inst, part, first, count);
        first += count;
      }
      _o.Put(')');
    }
    _o.Put(";\n", 2);
    // Draining between instances keeps the buffer near 1 MB, with the slack taking what runs over.
    _o.Check();
  }

 private:
  Sink& _o;
  const SdaiAppInstance* _inst = nullptr;
  int _attr = 0;  // value position of the attribute being written
};

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

StepExchangeStructure::StepExchangeStructure(SdaiModel* model) : _model(model) {}

namespace {
// Returns 1 after raising an event when a real was not finite. By then the text is already in the
// sink and perhaps partly in its target, so the caller must discard it.
int WriteAll(SdaiModel* model, const StepFileDescription& d, const StepFileName& f, const std::string& stamp,
             Sink& o) {
  auto text = [&](const char* t) { o.Put(t, std::strlen(t)); };
  text("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(");
  Strings(o, d.Description());
  text(",'2;1');\nFILE_NAME(");
  Str(o, f.Name());
  o.Put(',');
  Str(o, stamp.data(), stamp.size());
  o.Put(',');
  Strings(o, f.Author());
  o.Put(',');
  Strings(o, f.Organization());
  o.Put(',');
  Str(o, f.PreprocessorVersion());
  o.Put(',');
  Str(o, f.OriginatingSystem());
  o.Put(',');
  Str(o, f.Authorisation());
  text(");\nFILE_SCHEMA((");
  const char* schema = model->Underlying_schema() ? model->Underlying_schema()->Name() : "";
  Str(o, schema, std::strlen(schema));
  text("));\nENDSEC;\nDATA;\n");
  // Label order: usually the creation order already.
  const std::vector<SdaiAppInstance*>& all = model->Data().instances;
  auto byLabel = [](const SdaiAppInstance* a, const SdaiAppInstance* b) { return a->GetLabel() < b->GetLabel(); };
  std::vector<SdaiAppInstance*> sorted;
  // The copy and the sort are made only when the labels are out of order; the model's own list is
  // left as it is.
  if (!std::is_sorted(all.begin(), all.end(), byLabel)) {
    sorted = all;
    std::stable_sort(sorted.begin(), sorted.end(), byLabel);
  }
  Writer w(o);
  // An empty sorted means that the model's list was in order already, or has no instances.
  for (const SdaiAppInstance* inst : sorted.empty() ? all : sorted) w.Instance(inst);
  text("ENDSEC;\nEND-ISO-10303-21;\n");
  if (!w.badReal.empty()) {
    RaiseEvent(sdaiVT_NVLD, "a real that is not finite cannot be written: " + w.badReal + "; nothing written");
    return 1;
  }
  return 0;
}
}  // namespace

// A given time stamp makes the text repeatable; null takes the current UTC time. Without a model
// the answer is empty and no event is raised.
std::string StepExchangeStructure::ToText(const char* timeStamp) const {
  std::string text;
  if (!_model) return text;
  {
    Sink sink(&text);
    int rc = WriteAll(_model, _description, _fileName, timeStamp ? timeStamp : Now(), sink);
    sink.Flush();
    if (rc != 0) text.clear();
  }
  return text;
}

int StepExchangeStructure::WriteExchangeStructure(const char* fileName) {
  if (!_model) {
    RaiseEvent(sdaiSY_ERR, "no model to write");
    return 1;
  }
  // Null falls back to the name in the header data, while an empty path is refused below. The
  // FILE_NAME record keeps the header's name even when another path is given.
  std::string target = fileName ? fileName : _fileName.Name().str();
  if (target.empty()) {
    RaiseEvent(sdaiSY_ERR, "no file name to write");
    return 1;
  }
  KROFileSink file(target.c_str(), 0644);
  if (!file.IsOpen()) {
    RaiseEvent(sdaiSY_ERR, "cannot write " + target + ": " + std::strerror(file.Error()));
    return 1;
  }
  Sink sink(&file);
  if (WriteAll(_model, _description, _fileName, Now(), sink) != 0) return 1;  // the sink removes its temporary
  bool ok = sink.Flush();
  int err = sink.Errno();
  // Commit comes only after a successful Flush, so a file with missing bytes does not replace the
  // target. The error is then taken from the file, since the sink had none.
  if (ok && (file.Commit() != 0 || file.Close() != 0)) {
    ok = false;
    err = file.Error();
  }
  if (!ok) {
    RaiseEvent(sdaiSY_ERR, "cannot write " + target + ": " + std::strerror(err));
    return 1;
  }
  return 0;
}
