// Writer of STEP physical files: header records, then the instances in label
// order, through a large buffer into a temporary file that is renamed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include "SdaiInternal.h"
#include "StepFileForm.h"
#include "StepText.h"

using namespace kro_platform;

namespace {

// Output in blocks: into a string, or through a descriptor.
class Sink {
 public:
  explicit Sink(int fd) : _fd(fd) { _buf.reserve(kBlock + 4096); }
  explicit Sink(std::string* text) : _text(text) {}
  std::string& Buf() { return _text ? *_text : _buf; }
  void Check() {
    if (!_text && _buf.size() >= kBlock) Flush();
  }
  bool Flush() {
    if (_text || _failed) return !_failed;
    const char* p = _buf.data();
    size_t left = _buf.size();
    while (left) {
      ssize_t n = ::write(_fd, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        _failed = true;
        _errno = errno;
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    _buf.clear();
    return !_failed;
  }
  bool Failed() const { return _failed; }
  int Errno() const { return _errno; }

 private:
  static constexpr size_t kBlock = size_t(1) << 20;
  int _fd = -1;
  std::string* _text = nullptr;
  std::string _buf;
  bool _failed = false;
  int _errno = 0;
};

void Strings(std::string& o, const SdaiListClassOfSdaiString& l) {
  o += '(';
  for (int i = 0; i < l.Size(); ++i) {
    if (i) o += ',';
    EncodeStepString(l[i].c_str(), l[i].Length(), o);
  }
  o += ')';
}

void Str(std::string& o, const SdaiString& s) { EncodeStepString(s.c_str(), s.Length(), o); }

void Label(std::string& o, long long label) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, label);
  o += '#';
  o.append(buf, r.ptr);
}

class Writer {
 public:
  explicit Writer(Sink& sink) : _sink(sink) {}
  int badReals = 0;

  void Value(const SdaiValue& v) {
    std::string& o = _sink.Buf();
    switch (v.tag) {
      case TagUnset: o += '$'; break;
      case TagInteger: {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v.i));
        o.append(buf, r.ptr);
        break;
      }
      case TagReal:
        if (!AppendStepReal(v.r, o)) ++badReals;
        break;
      case TagBoolean:
      case TagLogical: o += v.i == 1 ? ".T." : v.i == 0 ? ".F." : ".U."; break;
      case TagString: EncodeStepString(v.s->text, v.s->length, o); break;
      case TagBinary:
        o += '"';
        o.append(v.s->text, v.s->length);
        o += '"';
        break;
      case TagEnum:
        o += '.';
        o += v.type->GetItem(static_cast<int>(v.aux));
        o += '.';
        break;
      case TagInstance: Label(o, v.inst->GetLabel()); break;
      case TagAggr: {
        o += '(';
        SdaiAggrInstance* a = v.aggr;
        for (long k = 0; k < a->GetMemberCount(); ++k) {
          if (k) _sink.Buf() += ',';
          Value(a->Items()[k]);
        }
        _sink.Buf() += ')';
        break;
      }
      case TagSelect:
        o += v.sel->type->Name();
        o += '(';
        Value(v.sel->value);
        _sink.Buf() += ')';
        break;
      default: o += '$'; break;
    }
  }

  void Record(const SdaiAppInstance* inst, const SdaiEntity* e, int first, int count) {
    std::string& o = _sink.Buf();
    o += e->Name();
    o += '(';
    for (int i = 0; i < count; ++i) {
      if (i) _sink.Buf() += ',';
      Value(inst->Values()[first + i]);
    }
    _sink.Buf() += ')';
  }

  void Instance(const SdaiAppInstance* inst) {
    const SdaiEntity* e = inst->GetEntity();
    std::string& o = _sink.Buf();
    Label(o, inst->GetLabel());
    o += '=';
    if (!e->IsComplex()) {
      Record(inst, e, 0, e->GetAttrCount());
    } else {
      o += '(';
      int first = 0;
      for (int k = 0; k < e->GetPartCount(); ++k) {
        const SdaiEntity* part = e->GetPart(k);
        int count = 0;
        for (int i = 0; i < part->GetOwnAttrCount(); ++i)
          if (!part->GetOwnAttr(i)->IsInverse()) ++count;
        Record(inst, part, first, count);
        first += count;
      }
      _sink.Buf() += ')';
    }
    _sink.Buf() += ";\n";
    _sink.Check();
  }

 private:
  Sink& _sink;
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
int WriteAll(SdaiModel* model, const StepFileDescription& d, const StepFileName& f, const std::string& stamp,
             Sink& sink) {
  std::string& o = sink.Buf();
  o += "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(";
  Strings(o, d.Description());
  o += ",'2;1');\nFILE_NAME(";
  Str(o, f.Name());
  o += ',';
  EncodeStepString(stamp.data(), stamp.size(), o);
  o += ',';
  Strings(o, f.Author());
  o += ',';
  Strings(o, f.Organization());
  o += ',';
  Str(o, f.PreprocessorVersion());
  o += ',';
  Str(o, f.OriginatingSystem());
  o += ',';
  Str(o, f.Authorisation());
  o += ");\nFILE_SCHEMA((";
  const char* schema = model->Underlying_schema() ? model->Underlying_schema()->Name() : "";
  EncodeStepString(schema, std::strlen(schema), o);
  o += "));\nENDSEC;\nDATA;\n";
  std::vector<SdaiAppInstance*> order(model->Data().instances);
  std::stable_sort(order.begin(), order.end(),
                   [](const SdaiAppInstance* a, const SdaiAppInstance* b) { return a->GetLabel() < b->GetLabel(); });
  Writer w(sink);
  for (const SdaiAppInstance* inst : order) w.Instance(inst);
  sink.Buf() += "ENDSEC;\nEND-ISO-10303-21;\n";
  if (w.badReals)
    RaiseEvent(sdaiVT_NVLD, std::to_string(w.badReals) + " reals that are not finite were written as 0.");
  return 0;
}
}  // namespace

std::string StepExchangeStructure::ToText(const char* timeStamp) const {
  std::string text;
  if (!_model) return text;
  Sink sink(&text);
  WriteAll(_model, _description, _fileName, timeStamp ? timeStamp : Now(), sink);
  return text;
}

int StepExchangeStructure::WriteExchangeStructure(const char* fileName) {
  if (!_model) {
    RaiseEvent(sdaiSY_ERR, "no model to write");
    return 1;
  }
  std::string target = fileName ? fileName : _fileName.Name().str();
  if (target.empty()) {
    RaiseEvent(sdaiSY_ERR, "no file name to write");
    return 1;
  }
  // A temporary name beside the target, so that the rename stays on one file system.
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string tmp = dir + "/." + base + ".XXXXXX";
  std::vector<char> tmpl(tmp.begin(), tmp.end());
  tmpl.push_back(0);
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    RaiseEvent(sdaiSY_ERR, "cannot write " + target + ": " + std::strerror(errno));
    return 1;
  }
  ::fchmod(fd, 0644);
  Sink sink(fd);
  WriteAll(_model, _description, _fileName, Now(), sink);
  bool ok = sink.Flush();
  int err = sink.Errno();
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmpl.data(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmpl.data());
    RaiseEvent(sdaiSY_ERR, "cannot write " + target + ": " + std::strerror(err));
    return 1;
  }
  return 0;
}
