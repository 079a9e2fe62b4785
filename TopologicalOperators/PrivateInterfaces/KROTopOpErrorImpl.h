#ifndef KROTopOpErrorImpl_h
#define KROTopOpErrorImpl_h
// Implementation of the members that every error class of the topological
// operators shares (see KRO_TOPOP_ERROR_MEMBERS); the expanding file names
// its framework in a constant kFramework.
#include <string>
#include <vector>

#include "KROError.h"

namespace kro_topop {

// Copies what the platform error holds (number, key, catalog, message
// parameters, source position) without touching the raised state or the
// reference count of the target.
inline void CopyErrorPart(KROError& to, const KROError& from) {
  to.SetId(from.GetId());
  to.SetMsgId(from.GetMsgId());
  to.SetCatalogName(from.GetCatalogName());
  std::vector<std::string> texts;
  const int n = from.GetNLSParameterCount();
  for (int i = 1; i <= n; ++i) texts.emplace_back(from.GetNLSParameter(i));
  std::vector<const char*> params;
  for (const std::string& t : texts) params.push_back(t.c_str());
  to.SetNLSParameters(n, params.data());
  to.Setup(from.GetFileName(), from.GetLine());
}

}  // namespace kro_topop

// Members every class shares; see KRO_TOPOP_ERROR_MEMBERS.
#define KRO_TOPOP_IMPLEMENT_ERROR(Class, Base, Table, Length)                             \
  KRO_IMPLEMENT_CLASS(Class, Base, kFramework)                                            \
  const unsigned int Class::errorTableLength = (Length);                                  \
  const KROErrDsc* const Class::errorTable = (Table);                                     \
  Class::Class(const Class& other) : Base(other) {}                                       \
  Class& Class::operator=(const Class& other) {                                           \
    if (this != &other) kro_topop::CopyErrorPart(*this, other);                          \
    return *this;                                                                         \
  }                                                                                       \
  Class::~Class() = default;                                                              \
  Class* Class::Setup(const char* file, int line) {                                       \
    KROError::Setup(file, line);                                                          \
    return this;                                                                          \
  }                                                                                       \
  KROError* Class::CloneSelf() const { return new Class(*this); }                         \
  void Class::GetErrorTable(int& count, const KROErrDsc*& table) const {                  \
    count = static_cast<int>(errorTableLength);                                           \
    table = errorTable;                                                                   \
  }

#endif
