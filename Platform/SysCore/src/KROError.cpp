/*
 * Carries errors as reference-counted objects through C++ exceptions and turns them into readable
 * text. Throw records the place and wraps the error in a KROErrorThrow, whose copies each hold a
 * reference; a CatchFrame then picks the error out of the exception being handled. An error that
 * is not raised keeps its creation reference until Flush or Release gives it up. Message text
 * comes from the catalog, then from the class's own table, and is otherwise assembled from key,
 * number and parameters.
 */
#include "KROError.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "KROMsgCatalog.h"
#include "KROUnicodeString.h"

KRO_IMPLEMENT_CLASS(KROError, KROBaseUnknown, "System")
KRO_IMPLEMENT_ERROR_CLASS(KROInputError, KROError, "System")
KRO_IMPLEMENT_ERROR_CLASS(KROInternalError, KROError, "System")
KRO_IMPLEMENT_ERROR_CLASS(KROResourceError, KROError, "System")

KROError::KROError(int number, const char* key, const char* catalog)
    : _number(number), _key(key ? key : ""), _catalog(catalog ? catalog : ""), _line(0), _thrown(0), _flushed(0) {}

KROError::KROError(const char* key, const char* catalog) : KROError(0, key, catalog) {}

// The copy counts as not raised and not flushed, so its own creation reference is still to be
// given up.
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
  // A rethrow with a null file keeps the place recorded earlier.
  if (file || !_thrown) Setup(file, line);
  // Read before _thrown is set: the first raise hands the creation reference to the exception,
  // while a later one must add its own.
  bool adopt = !_thrown;
  _thrown = 1;
  _flushed = 0;
  throw KROErrorThrow(this, adopt);
}

void KROError::Flush() {
  if (_flushed) return;
  // Set before Release, which may delete this object.
  _flushed = 1;
  // Never raised: nothing else owns the creation reference.
  if (!_thrown) Release();
}

void KROError::SetNLSParameters(int count, const char* const* params) {
  _params.clear();
  for (int i = 0; i < count && params; ++i) _params.emplace_back(params[i] ? params[i] : "");
}

void KROError::SetNLSParameters(int count, const KROUnicodeString* params) {
  _params.clear();
  for (int i = 0; i < count && params; ++i) _params.push_back(params[i].ConvertToUTF8());
}

// count includes p1 and p2, so a count of 4 reads two further arguments, which must be
// KROUnicodeString pointers. A null one gives an empty text, which keeps the numbering of the
// others.
void KROError::SetNLSParameters(int count, const KROUnicodeString* p1, const KROUnicodeString* p2, ...) {
  _params.clear();
  if (count >= 1) _params.push_back(p1 ? p1->ConvertToUTF8() : std::string());
  if (count >= 2) _params.push_back(p2 ? p2->ConvertToUTF8() : std::string());
  va_list args;
  va_start(args, p2);
  for (int i = 3; i <= count; ++i) {
    const KROUnicodeString* p = va_arg(args, const KROUnicodeString*);
    _params.push_back(p ? p->ConvertToUTF8() : std::string());
  }
  va_end(args);
}

void KROError::AddNLSParameter(const char* param) { _params.emplace_back(param ? param : ""); }

const char* KROError::GetNLSParameter(int i) const {
  return (i >= 1 && i <= static_cast<int>(_params.size())) ? _params[i - 1].c_str() : nullptr;
}

std::string KROError::GetMessageText() const {
  std::string text;
  if (!_key.empty() && KROMsgCatalog::GetMessage(_catalog.c_str(), _key.c_str(), text))
    return KROMsgCatalog::Substitute(text, _params);
  int count = 0;
  const KROErrDsc* table = nullptr;
  GetErrorTable(count, table);
  for (int i = 0; table && i < count; ++i) {
    const KROErrDsc& d = table[i];
    const bool sameKey = !_key.empty() && d.key && _key == d.key;
    // The number decides only when the error has no key.
    if ((sameKey || (_key.empty() && d.number == _number)) && d.text && *d.text)
      return KROMsgCatalog::Substitute(d.text, _params);
  }
  // Catalog Cat, key Key, number 12 and parameters a and b give "Cat.Key (12): a, b".
  text = _catalog.empty() ? _key : _catalog + "." + _key;
  if (_number) text += " (" + std::to_string(_number) + ")";
  for (size_t i = 0; i < _params.size(); ++i) text += (i ? ", " : ": ") + _params[i];
  return text;
}

void KROError::PrintHistory() const {
  std::fprintf(stderr, "** %s raised at %s:%d: %s\n", IsA(), _file.empty() ? "?" : _file.c_str(), _line,
               GetMessageText().c_str());
}

KROError* KROError::CloneSelf() const { return new KROError(*this); }

void KROError::GetErrorTable(int& count, const KROErrDsc*& table) const {
  count = 0;
  table = nullptr;
}

// ---------------------------------------------------------------- KROErrorThrow

KROErrorThrow::KROErrorThrow(KROError* error, bool adopt) : _error(error) {
  if (_error && !adopt) _error->AddRef();
  // The text is taken here so that what() only returns a stored string; parameters changed later
  // do not show in it.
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
  // Printed before Flush, which may delete the error.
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
    // Rethrowing is how the type of the current exception is tested. The pointer kept is borrowed,
    // without AddRef, so it is good only while something else keeps the error alive.
    std::rethrow_exception(p);
  } catch (KROErrorThrow& t) {
    _error = t.Get();
  } catch (...) {  // not an error of ours: the frame holds none
  }
}
}  // namespace kro_platform
