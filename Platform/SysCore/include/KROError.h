#ifndef KROError_h
#define KROError_h
#include <exception>
#include <string>
#include <vector>
#include "KROBaseUnknown.h"
#include "KROListPtr.h"
#include "KROSysCoreExport.h"

class KROUnicodeString;

// Context of one try block. Kept for the signatures that pass it; the
// facility itself runs on C++ exceptions.
struct KROXHContext {
  int _reserved;
};

// One record of an error table: number, key, short text, advice text.
struct KROErrDsc {
  int number;
  const char* key;
  const char* text;
  const char* advice;
};

// Error object: catalog name, message key, number, message parameters,
// source file and line. Errors are reference counted components raised with
// Throw and caught with the KRO_TRY / KRO_CATCH macros below.
//
// Ownership: a new error holds its creation reference. The first Throw hands
// that reference to the raised exception; when the handler ends, the
// exception drops it and the error dies, unless a handler kept it with AddRef
// (the keeper then calls Release). Flush discards an error that was never
// raised; on a caught error it only marks it as discarded.
class KRO_SYSCORE_EXPORT KROError : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROError)
 public:
  explicit KROError(int number = 0, const char* key = nullptr, const char* catalog = nullptr);
  KROError(const char* key, const char* catalog);
  KROError(const KROError& other);

  // Records the position and raises. With a null file on an error already
  // raised, re-raises keeping the original position.
  [[noreturn]] void Throw(const char* file, int line, KROXHContext* ctx = nullptr);
  void Setup(const char* file, int line);
  void Flush();
  int IsFlushed() const { return _flushed; }

  int GetId() const { return _number; }
  int GetNumber() const { return _number; }
  const char* GetMsgId() const { return _key.c_str(); }
  const char* GetCatalogName() const { return _catalog.c_str(); }
  void SetMsgId(const char* key) { _key = key ? key : ""; }
  void SetCatalogName(const char* catalog) { _catalog = catalog ? catalog : ""; }
  void SetId(int number) { _number = number; }
  const char* GetFileName() const { return _file.c_str(); }
  int GetLine() const { return _line; }

  // Message parameters, in order.
  // count strings from an array, or (count of two and more) given one by one
  // as pointers: SetNLSParameters(2, &s1, &s2).
  void SetNLSParameters(int count, const KROUnicodeString* params);
  void SetNLSParameters(int count, const KROUnicodeString* p1, const KROUnicodeString* p2, ...);
  void SetNLSParameters(int count, const char* const* params);
  void AddNLSParameter(const char* param);
  int GetNLSParameterCount() const { return static_cast<int>(_params.size()); }
  const char* GetNLSParameter(int i) const;  // 1-based; null when absent

  // The message: the text of the key in the message catalog (see
  // KROMsgCatalog.h) with the parameters put in for /p1, /p2, ...; else the
  // short text of the class's error table entry of this number (or key) with
  // the parameters put in; else "<catalog>.<key> (<number>): <parameters>".
  std::string GetMessageText() const;
  // Writes the class, the message and the raising position to the error stream.
  void PrintHistory() const;

  // Independent copy (same class, same data, not raised).
  virtual KROError* CloneSelf() const;
  // The class's table of numbered errors; empty by default.
  virtual void GetErrorTable(int& count, const KROErrDsc*& table) const;

  int WasThrown() const { return _thrown; }

 protected:
  ~KROError() override;

 private:
  int _number;
  std::string _key;
  std::string _catalog;
  std::string _file;
  int _line;
  std::vector<std::string> _params;
  int _thrown;
  int _flushed;
};

// Declares an error class with the usual constructors and copy.
#define KRO_DECLARE_ERROR_CLASS(Class, Base, Export)                                            \
  class Export Class : public Base {                                                            \
    KRO_DECLARE_CLASS(Class)                                                                    \
   public:                                                                                      \
    explicit Class(int number = 0, const char* key = nullptr, const char* catalog = nullptr)    \
        : Base(number, key, catalog) {}                                                         \
    Class(const char* key, const char* catalog) : Base(0, key, catalog) {}                      \
    Class(const Class& other) = default;                                                        \
    KROError* CloneSelf() const override { return new Class(*this); }                           \
                                                                                                \
   protected:                                                                                   \
    ~Class() override = default;                                                                \
  };

#define KRO_IMPLEMENT_ERROR_CLASS(Class, Base, Framework) KRO_IMPLEMENT_CLASS(Class, Base, Framework)

KRO_DECLARE_ERROR_CLASS(KROInputError, KROError, KRO_SYSCORE_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROInternalError, KROError, KRO_SYSCORE_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROResourceError, KROError, KRO_SYSCORE_EXPORT)

// List of errors (never owning: a kept error holds a reference of its own).
KRO_DECLARE_LISTPTR(KROError);

// The C++ object that carries a raised error. It holds one reference.
class KRO_SYSCORE_EXPORT KROErrorThrow : public std::exception {
 public:
  KROErrorThrow(KROError* error, bool adopt);
  KROErrorThrow(const KROErrorThrow& other);
  KROErrorThrow& operator=(const KROErrorThrow&) = delete;
  ~KROErrorThrow() override;
  KROError* Get() const { return _error; }
  const char* what() const noexcept override;

 private:
  KROError* _error;
  std::string _what;
};

// Writes an error that cannot be raised (from a destructor) to the error
// stream, then discards it. Debug builds also assert.
KRO_SYSCORE_EXPORT void KROReportMisuse(KROError* error);

namespace kro_platform {
// Inspects the exception being handled (only inside a catch block).
class KRO_SYSCORE_EXPORT CatchFrame {
 public:
  CatchFrame();
  KROError* Error() const { return _error; }
  template <class C>
  C* As() const {
    return (_error && _error->IsAKindOf(C::MetaObject())) ? static_cast<C*>(_error) : nullptr;
  }

 private:
  KROError* _error;
};
}  // namespace kro_platform

// Raises a new error at the current position.
#define KRO_THROW(error) (error)->Throw(__FILE__, __LINE__, nullptr)

// Try blocks:
//   KRO_TRY { ... }
//   KRO_CATCH(KROInputError, e) { ... }          first handler, by kind
//   KRO_AND_CATCH(KROError, e) { ... }           further handlers, by kind
//   KRO_AND_CATCH_OTHERS { ... }                 anything else (optional)
//   KRO_ENDTRY
// or, for a catch-all alone:
//   KRO_TRY { ... } KRO_CATCH_ALL { ... } KRO_ENDTRY
// An error that no handler takes goes on to the caller unchanged. Inside a
// handler, KRO_RETHROW raises the caught object again (or e->Throw(0, 0, 0)).
#define KRO_TRY try
#define KRO_CATCH(Class, var)                \
  catch (...) {                              \
    ::kro_platform::CatchFrame kro_cf_;      \
    if ([[maybe_unused]] Class* var = kro_cf_.As<Class>())
#define KRO_AND_CATCH(Class, var) else if ([[maybe_unused]] Class* var = kro_cf_.As<Class>())
#define KRO_AND_CATCH_OTHERS else if (true)
#define KRO_CATCH_ALL                        \
  catch (...) {                              \
    ::kro_platform::CatchFrame kro_cf_;      \
    if (true)
#define KRO_ENDTRY \
  else throw;      \
  }
#define KRO_CAUGHT_ERROR (kro_cf_.Error())
#define KRO_RETHROW throw

#endif
