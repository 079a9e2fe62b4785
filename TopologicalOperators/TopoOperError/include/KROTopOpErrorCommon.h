#ifndef KROTopOpErrorCommon_h
#define KROTopOpErrorCommon_h
#include "KROBrepOpsExport.h"
#include "KROError.h"

// Catalog of the messages of the errors this library raises itself.
#define KRO_BREPOPS_CATALOG "BrepOps"

// Members shared by the error classes of the topological operators: the
// class's metaobject, the setup that answers the error itself, the typed
// self, cloning, copy and the class's table of numbered errors
// (errorTableLength records at errorTable; a null table when it is empty).
// Used inside the class body; leaves the body in its public part.
#define KRO_TOPOP_ERROR_MEMBERS(Class)                                  \
  KRO_DECLARE_CLASS(Class)                                              \
 public:                                                                \
  static const unsigned int errorTableLength;                           \
  static const KROErrDsc* const errorTable;                             \
                                                                        \
  Class(const Class& other);                                            \
  Class& operator=(const Class& other);                                 \
                                                                        \
  Class* Setup(const char* file, int line);                             \
  Class* Self() { return this; }                                        \
  KROError* CloneSelf() const override;                                 \
  void GetErrorTable(int& count, const KROErrDsc*& table) const override; \
                                                                        \
 protected:                                                             \
  ~Class() override;                                                    \
                                                                        \
 public:

#endif
