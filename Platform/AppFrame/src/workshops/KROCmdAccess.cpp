/*
 * Keeps named access nodes in a tree where each node owns its first child and its next sibling,
 * and searches that tree by name.
 */
#include "KROCmdAccess.h"

#include <cstring>

KRO_IMPLEMENT_INTERFACE(KROIWorkshop, KROBaseUnknown, "CmdFrame")
KRO_IMPLEMENT_INTERFACE(KROIWorkbenchAddin, KROBaseUnknown, "CmdFrame")
KRO_IMPLEMENT_CLASS_KIND(KROWorkshopFactory, KROExtension, KROMetaKindExtension, "KRONull", "CmdFrame")

KROWorkshopFactory::KROWorkshopFactory() = default;
KROWorkshopFactory::~KROWorkshopFactory() = default;

KROCmdAccess::KROCmdAccess(const char* name, int persistence) : _name(name ? name : ""), _persistence(persistence) {}

// The move empties a node's _next before that node is deleted, so its own destructor finds no
// sibling to recurse into.
KROCmdAccess::~KROCmdAccess() {
  // Siblings go one after the other, so long chains need no deep recursion.
  std::unique_ptr<KROCmdAccess> next = std::move(_next);
  while (next) next = std::move(next->_next);
}

void KROCmdAccess::SetChild(KROCmdAccess* child) {
  if (child != _child.get()) _child.reset(child);
}

void KROCmdAccess::SetNext(KROCmdAccess* next) {
  if (next != _next.get() && next != this) _next.reset(next);
}

// Searches depth first below this node, whose own name is not tested. A workshop's menu comes
// last, so a child wins over a menu entry of the same name.
KROCmdAccess* KROCmdAccess::Find(const char* name) const {
  if (!name) return nullptr;
  for (KROCmdAccess* c = _child.get(); c; c = c->_next.get()) {
    if (std::strcmp(c->GetName(), name) == 0) return c;
    if (KROCmdAccess* d = c->Find(name)) return d;
  }
  if (const KROCmdWorkshop* w = dynamic_cast<const KROCmdWorkshop*>(this))
    if (KROCmdContainer* m = w->GetMenu()) {
      if (std::strcmp(m->GetName(), name) == 0) return m;
      return m->Find(name);
    }
  return nullptr;
}
