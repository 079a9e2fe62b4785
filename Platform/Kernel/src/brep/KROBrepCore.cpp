// Interfaces of the B-rep kernel, argument checks and body membership.
#include <algorithm>
#include <cassert>
#include <string>

#include "KROBodyChecker.h"
#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KROBrepInternal.h"
#include "KROVertexRadialIterator.h"

// Registers the kernel's interfaces, then answers two questions that guard changes to the
// topology: is an argument usable, and which bodies hold an object. The argument checks raise an
// error for a bad object, so code after them can use the result without testing it again.
// Membership is not stored on cells: it is found by climbing from a cell to the domains that hold
// it, from each domain to its bodies and to the cell it bounds, and so on upwards. The frozen
// tests read kept counts instead of climbing, and must agree with that climb.
KRO_IMPLEMENT_INTERFACE(KROBody, KROGeometry, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROCell, KROGeometry, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROVertex, KROCell, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROEdge, KROCell, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROFace, KROCell, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROVolume, KROCell, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KRODomain, KROGeometry, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROVertexInVolume, KRODomain, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROVertexInFace, KRODomain, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROWire, KRODomain, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROLoop, KRODomain, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROShell, KRODomain, "BrepKernel")
KRO_IMPLEMENT_INTERFACE(KROLump, KRODomain, "BrepKernel")

KROBoundaryIterator::~KROBoundaryIterator() = default;
KROBoundedCellsIterator::~KROBoundedCellsIterator() = default;
KROVertexRadialIterator::~KROVertexRadialIterator() = default;

namespace kro_kernel {

// The cast gives null when the node is of another kind, so callers can use it as a test.
CellCore* ObjectNode::AsCellCore() { return dynamic_cast<CellCore*>(this); }
DomainCore* ObjectNode::AsDomainCore() { return dynamic_cast<DomainCore*>(this); }
BodyImpl* ObjectNode::AsBodyImpl() { return dynamic_cast<BodyImpl*>(this); }

namespace {

std::string Named(const char* what) { return what ? what : "object"; }

}  // namespace

// Raises for a null, foreign or removed object of the B-rep kernel.
void RaiseBadNode(const FactoryImpl* factory, const void* object, const ObjectNode* node, const char* what) {
  // The order matters: the object and the node are ruled out as null before the node is read, and
  // what passes all three tests can only be a removed object.
  if (!object) KRORaiseTopObIn("TopObInNull", (Named(what) + " is null").c_str());
  if (!node) KRORaiseTopObIn("TopObInForeign", (Named(what) + " is not an object of this kernel").c_str());
  if (factory && node->Factory() != factory)
    KRORaiseTopObIn("TopObInForeign", (Named(what) + " belongs to another factory").c_str());
  KRORaiseTopObIn("TopObInRemoved", (Named(what) + " was removed from its factory").c_str());
}

namespace {

// Null, foreign and removed objects of the B-rep kernel: the tests inline,
// the message made only when one fails.
inline void CheckNode(const FactoryImpl* factory, const void* object, const ObjectNode* node, const char* what) {
  // A null factory accepts objects of any factory; the null tests come first because the later
  // ones read the node.
  if (!object || !node || (factory && node->Factory() != factory) || node->Removed())
    RaiseBadNode(factory, object, node, what);
}

}  // namespace

BodyImpl* CheckBody(const FactoryImpl* factory, const KROBody* body, const char* what) {
  BodyImpl* b = body ? CoreOf(body) : nullptr;
  CheckNode(factory, body, b, what);
  return b;
}

// A kind of 0 accepts any geometry. The optional flag excuses only a null pointer: a given
// geometry must still pass every test.
void CheckGivenGeometry(const FactoryImpl* factory, const KROGeometry* geometry, int32_t kind, const char* what,
                        bool optional) {
  if (!geometry) {
    if (optional) return;
    KRORaiseTopObIn("TopObInNull", (Named(what) + " is null").c_str());
  }
  const ObjectNode* node = ObjectNode::Of(geometry);
  CheckNode(factory, geometry, node, what);
  if (kind && !KROIsATypeOf(node->TypeCode(), kind))
    KRORaiseTopObIn("TopObInGeometryKind", (Named(what) + " is not of the kind this cell takes").c_str());
}

void CheckOrientation(int16_t orientation, const char* what) {
  if (orientation != 1 && orientation != -1)
    KRORaiseTopObIn("TopObInOrientation", (Named(what) + " must be +1 or -1").c_str());
}

// ------------------------------------------------------------------ membership

namespace {

template <class T>
void AddOnce(std::vector<T*>& v, T* x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

}  // namespace

// Bodies are appended to what the list already holds, each once. A face held by two shells of one
// body is reached twice, yet that body is listed once. The climb ends at domains that bound no
// cell.
void CollectBodies(const DomainCore* domain, std::vector<BodyImpl*>& bodies) {
  for (BodyImpl* b : domain->Bodies()) AddOnce(bodies, b);
  if (domain->Owner()) CollectBodies(domain->Owner(), bodies);
}

void CollectBodies(const CellCore* cell, std::vector<BodyImpl*>& bodies) {
  for (const DomainCore* d : cell->Holders()) CollectBodies(d, bodies);
}

// Direct membership is tried first; the climb through the bounded cell stops at the first path
// that reaches the body.
bool BodyHoldsDomain(const BodyImpl* body, const DomainCore* domain) {
  if (std::find(domain->Bodies().begin(), domain->Bodies().end(), body) != domain->Bodies().end()) return true;
  return domain->Owner() && BodyHoldsCell(body, domain->Owner());
}

bool BodyHoldsCell(const BodyImpl* body, const CellCore* cell) {
  for (const DomainCore* d : cell->Holders())
    if (BodyHoldsDomain(body, d)) return true;
  return false;
}

namespace {
[[noreturn]] void RaiseFrozen(const char* what) {
  KRORaiseTopObIn("TopObInFrozen", (std::string(what) + " belongs to a frozen body").c_str());
}
}  // namespace

namespace {
// Whether a body holding the object, directly or through the cells it
// bounds, is frozen: the walk of CollectBodies, stopped at the first.
[[maybe_unused]] bool AnyFrozen(const DomainCore* domain);
// Used only inside assertions, which vanish when NDEBUG is defined, hence the unused marks.
[[maybe_unused]] bool AnyFrozen(const CellCore* cell) {
  for (const DomainCore* d : cell->Holders())
    if (AnyFrozen(d)) return true;
  return false;
}
[[maybe_unused]] bool AnyFrozen(const DomainCore* domain) {
  for (const BodyImpl* b : domain->Bodies())
    if (b->Frozen()) return true;
  return domain->Owner() && AnyFrozen(domain->Owner());
}
}  // namespace

// The kept counts answer; a build with assertions walks as well and checks
// that they agree.
bool HeldByFrozenBody(const CellCore* cell) {
  // A count rather than a flag, because several frozen bodies may share an object: if two add one
  // each, thawing one leaves 1 and the object stays locked.
  assert((cell->FrozenPaths() > 0) == AnyFrozen(cell));
  return cell->FrozenPaths() > 0;
}
bool HeldByFrozenBody(const DomainCore* domain) {
  assert((domain->FrozenPaths() > 0) == AnyFrozen(domain));
  return domain->FrozenPaths() > 0;
}

// Returns silently when the cell may change. The cell is read at once, so it must not be null.
void CheckModifiable(const CellCore* cell) {
  if (HeldByFrozenBody(cell)) RaiseFrozen("the cell");
}

void CheckModifiable(const DomainCore* domain) {
  if (HeldByFrozenBody(domain)) RaiseFrozen("the domain");
}

}  // namespace kro_kernel
