#include "KROError.h"

#include <cassert>
#include <cstdio>
#include <cstring>

KRO_IMPLEMENT_CLASS(KROError, KROBaseUnknown, "System")
KRO_IMPLEMENT_ERROR_CLASS(KROInputError, KROError, "System")
KRO_IMPLEMENT_ERROR_CLASS(KROInternalError, KROError, "System")
KRO_IMPLEMENT_ERROR_CLASS(KROResourceError, KROError, "System")

KROError::KROError(int number, const char* key, const char* catalog)
    : _number(number), _key(key ? key : ""), _catalog(catalog ? catalog : ""), _line(0), _thrown(0), _flushed(0) {}

KROError::KROError(const char* key, const char* catalog) : KROError(0, key, catalog) {}

KROError::KROError(const KROError& other)
    : KROBaseUnknown(other),
      _number(other._number),
      _key(other._key),
      _catalog(other._catalog),
      _file(other._file),
      _line(other._line),
      _params(other._params),
      _thrown(0),
      _flushed(0) {}

KROError::~KROError() = default;

void KROError::Setup(const char* file, int line) {
  _file = file ? file : "";
  _line = line;
}

void KROError::Throw(const char* file, int line, KROXHContext*) {
  if (file || !_thrown) Setup(file, line);
  bool adopt = !_thrown;
  _thrown = 1;
  _flushed = 0;
  throw KROErrorThrow(this, adopt);
}

void KROError::Flush() {
  if (_flushed) return;
  _flushed = 1;
  // Never raised: nothing else owns the creation reference.
  if (!_thrown) Release();
}

void KROError::SetNLSParameters(int count, const char* const* params) {
  _params.clear();
  for (int i = 0; i < count && params; ++i) _params.emplace_back(params[i] ? params[i] : "");
}

void KROError::AddNLSParameter(const char* param) { _params.emplace_back(param ? param : ""); }

const char* KROError::GetNLSParameter(int i) const {
  return (i >= 1 && i <= static_cast<int>(_params.size())) ? _params[i - 1].c_str() : nullptr;
}

std::string KROError::GetMessageText() const {
  std::string text = _catalog.empty() ? _key : _catalog + "." + _key;
  if (_number) text += " (" + std::to_string(_number) + ")";
  for (size_t i = 0; i < _params.size(); ++i) text += (i ? ", " : ": ") + _params[i];
  return text;
}

KROError* KROError::CloneSelf() const { return new KROError(*this); }

void KROError::GetErrorTable(int& count, const KROErrDsc*& table) const {
  count = 0;
  table = nullptr;
}

// ---------------------------------------------------------------- KROErrorThrow

KROErrorThrow::KROErrorThrow(KROError* error, bool adopt) : _error(error) {
  if (_error && !adopt) _error->AddRef();
  if (_error) _what = _error->GetMessageText();
}

KROErrorThrow::KROErrorThrow(const KROErrorThrow& other) : std::exception(other), _error(other._error), _what(other._what) {
  if (_error) _error->AddRef();
}

KROErrorThrow::~KROErrorThrow() {
  if (_error) _error->Release();
}

const char* KROErrorThrow::what() const noexcept { return _what.c_str(); }

void KROReportMisuse(KROError* error) {
  if (!error) return;
  std::fprintf(stderr, "** platform misuse: %s (%s)\n", error->GetMessageText().c_str(), error->IsA());
  error->Flush();
#ifndef NDEBUG
  assert(!"error raised where it cannot be raised");
#endif
}

namespace kro_platform {
CatchFrame::CatchFrame() : _error(nullptr) {
  std::exception_ptr p = std::current_exception();
  if (!p) return;
  try {
    std::rethrow_exception(p);
  } catch (KROErrorThrow& t) {
    _error = t.Get();
  } catch (...) {
  }
}
}  // namespace kro_platform
