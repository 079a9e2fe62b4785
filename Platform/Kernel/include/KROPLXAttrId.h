#ifndef KROPLXAttrId_h
#define KROPLXAttrId_h
#include <string>

#include "KROKernelExport.h"

// Identity of an attribute class: the class name, a domain name, the identity
// of its parent attribute class and a flag. Identities are compared by
// address; an attribute is looked up on an object by its identity or by the
// identity of one of its ancestors.
class KRO_KERNEL_EXPORT KROPLXAttrId {
 public:
  explicit KROPLXAttrId(const char* className, const char* domainName = nullptr,
                        const KROPLXAttrId* parent = nullptr, int flag = 0);
  KROPLXAttrId(const KROPLXAttrId&) = delete;
  KROPLXAttrId& operator=(const KROPLXAttrId&) = delete;
  ~KROPLXAttrId();

  const char* GetClassName() const { return _className.c_str(); }
  const char* GetDomainName() const { return _domainName.c_str(); }
  const KROPLXAttrId* GetParent() const { return _parent; }
  // A parent that is this identity or one of its descendants is refused
  // (KROGeoObInError).
  void SetParent(const KROPLXAttrId* parent);
  int GetFlag() const { return _flag; }
  void SetFlag(int flag) { _flag = flag; }

  // 1 when id is this identity or one of its ancestors.
  int IsAKindOf(const KROPLXAttrId* id) const;

 private:
  std::string _className;
  std::string _domainName;
  const KROPLXAttrId* _parent;
  int _flag;
};
#endif
