// The factory-object interface, its attribute helpers and the kernel's error classes.
#include <cstring>

#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROKernelErrors.h"

// Registers the run-time classes of the two interfaces and of the kernel errors, then supplies the
// functions that raise those errors and the typed attribute accessors of a geometry object. The
// raising functions shown here all end in one template, which builds the error, attaches its text
// and throws. Each attribute setter wraps its argument in a value tagged with a kind and puts it
// in the object's attribute store. The getters look the key up there and read a field only when
// the kind allows it, so that tag is what setters and getters must agree on.
KRO_IMPLEMENT_INTERFACE(KROGeometry, KROBaseUnknown, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROGeoFactory, KROBaseUnknown, "GeomKernel")

KRO_IMPLEMENT_ERROR_CLASS(KROGeoObInError, KROInputError, "GeomKernel")
KRO_IMPLEMENT_ERROR_CLASS(KROGeoObIntError, KROInternalError, "GeomKernel")
KRO_IMPLEMENT_ERROR_CLASS(KROTopObInError, KROInputError, "BrepKernel")
KRO_IMPLEMENT_ERROR_CLASS(KROTopObIntError, KROInternalError, "BrepKernel")
KRO_IMPLEMENT_ERROR_CLASS(GeomKernelInputError, KROInputError, "GeomKernel")
KRO_IMPLEMENT_ERROR_CLASS(GeomKernelInternalError, KROInternalError, "GeomKernel")
KRO_IMPLEMENT_ERROR_CLASS(KROTopObjInputError, KROInputError, "BrepKernel")
KRO_IMPLEMENT_ERROR_CLASS(KROTopObjInternalError, KROInternalError, "BrepKernel")
KRO_IMPLEMENT_ERROR_CLASS(KROSubdInternalError, KROInternalError, "BrepKernel")
KRO_IMPLEMENT_ERROR_CLASS(KROGeometricObjectsInputError, KROInputError, "GeomKernel")
KRO_IMPLEMENT_ERROR_CLASS(KROSubdPropagatePositionIntError, KROInternalError, "BrepKernel")

namespace {
template <class E>
[[noreturn]] void Raise(const char* key, const char* catalog, const char* text, int number) {
  E* e = new E(number, key, catalog);
  // A null text adds no parameter to the message; an empty string still adds one.
  if (text) e->AddNLSParameter(text);
  KRO_THROW(e);
  // Backs the noreturn promise: KRO_THROW must never come back here, as the behaviour would then
  // be undefined.
  __builtin_unreachable();
}
}  // namespace

void KRORaiseGeoObIn(const char* key, const char* text) { Raise<KROGeoObInError>(key, KRO_GEOMKERNEL_CATALOG, text, 0); }
void KRORaiseGeoObInt(const char* key, const char* text) {
  Raise<KROGeoObIntError>(key, KRO_GEOMKERNEL_CATALOG, text, 0);
}
void KRORaiseTopObIn(const char* key, const char* text) { Raise<KROTopObInError>(key, KRO_BREPKERNEL_CATALOG, text, 0); }
// The only raiser here that lets its caller choose the error number; the others pass 0.
void KRORaiseTopObInt(const char* key, const char* text, int number) {
  Raise<KROTopObIntError>(key, KRO_BREPKERNEL_CATALOG, text, number);
}

// ------------------------------------------------------------ attributes

namespace {
// Sets only what all kinds share; the caller must then fill the field that matches the kind.
KROAttributeStore::Value Make(int32_t key, int kind, int mode) {
  KROAttributeStore::Value v;
  v.key = key;
  v.kind = kind;
  v.mode = mode;
  return v;
}
}  // namespace

void KROGeometry::PutAttribute(int32_t key, int32_t value, int mode) {
  auto v = Make(key, KROAttributeStore::Int32, mode);
  v.i32 = value;
  GetAttributeStore()->Put(v);
}
void KROGeometry::PutAttribute(int32_t key, int16_t value, int mode) {
  auto v = Make(key, KROAttributeStore::Int16, mode);
  v.i16 = value;
  GetAttributeStore()->Put(v);
}
void KROGeometry::PutAttribute(int32_t key, double value, int mode) {
  auto v = Make(key, KROAttributeStore::Double, mode);
  v.d = value;
  GetAttributeStore()->Put(v);
}
// Only the address is kept, as an integer, so whoever reads it back depends on the target still
// being alive.
void KROGeometry::PutAttribute(int32_t key, void* value, int mode) {
  auto v = Make(key, KROAttributeStore::Pointer, mode);
  v.ptr = reinterpret_cast<intptr_t>(value);
  GetAttributeStore()->Put(v);
}
void KROGeometry::PutAttribute(int32_t key, const void* data, size_t size, int mode) {
  auto v = Make(key, KROAttributeStore::Bytes, mode);
  // The bytes are copied, so the caller keeps its buffer. Null data or a zero size still puts an
  // attribute, with no bytes in it.
  if (data && size) v.bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
  GetAttributeStore()->Put(v);
}
void KROGeometry::PutAttributeBox(int32_t key, const double box[6], int mode) {
  auto v = Make(key, KROAttributeStore::Box, mode);
  for (int i = 0; i < 6; ++i) v.box[i] = box[i];
  GetAttributeStore()->Put(v);
}

// When 0 is returned, value is left as it was, so a caller can preset a default.
int KROGeometry::GetAttribute(int32_t key, int32_t& value) const {
  const auto* v = GetAttributeStore()->Find(key);
  if (!v) return 0;
  switch (v->kind) {
    case KROAttributeStore::Int32: value = v->i32; return 1;
    case KROAttributeStore::Int16: value = v->i16; return 1;
    case KROAttributeStore::Bytes:
      // A byte attribute counts as an integer only at exactly four bytes, taken in the machine's
      // own byte order; three or eight bytes give 0.
      if (v->bytes.size() == sizeof(int32_t)) {
        std::memcpy(&value, v->bytes.data(), sizeof value);
        return 1;
      }
      return 0;
    default: return 0;
  }
}
int KROGeometry::GetAttribute(int32_t key, int16_t& value) const {
  const auto* v = GetAttributeStore()->Find(key);
  if (!v) return 0;
  if (v->kind == KROAttributeStore::Int16) {
    value = v->i16;
    return 1;
  }
  if (v->kind == KROAttributeStore::Int32) {
    // Only the low 16 bits remain: a stored 70000 is read as 4464, and the result is still 1.
    value = static_cast<int16_t>(v->i32);
    return 1;
  }
  return 0;
}
int KROGeometry::GetAttribute(int32_t key, double& value) const {
  const auto* v = GetAttributeStore()->Find(key);
  // No conversion from the integer kinds: an attribute put as the int32_t 3 answers 0 here.
  if (!v || v->kind != KROAttributeStore::Double) return 0;
  value = v->d;
  return 1;
}
// A stored null pointer and a missing key both give null; HasAttribute tells them apart.
void* KROGeometry::GetAttribute(int32_t key) const {
  const auto* v = GetAttributeStore()->Find(key);
  return (v && v->kind == KROAttributeStore::Pointer) ? reinterpret_cast<void*>(v->ptr) : nullptr;
}
const void* KROGeometry::GetAttribute(int32_t key, size_t& size) const {
  const auto* v = GetAttributeStore()->Find(key);
  // Cleared before the test, so a failed lookup never leaves an old size with the caller.
  size = 0;
  if (!v || v->kind != KROAttributeStore::Bytes) return nullptr;
  size = v->bytes.size();
  // Points into the found value's own buffer, not a copy: use it before the attribute is replaced
  // or deleted.
  return v->bytes.data();
}
int KROGeometry::GetAttributeBox(int32_t key, double box[6]) const {
  const auto* v = GetAttributeStore()->Find(key);
  if (!v || v->kind != KROAttributeStore::Box) return 0;
  for (int i = 0; i < 6; ++i) box[i] = v->box[i];
  return 1;
}
int KROGeometry::GetAttributeMode(int32_t key) const {
  const auto* v = GetAttributeStore()->Find(key);
  // 0 is also the answer for a missing key, so it does not prove that the attribute exists.
  return v ? v->mode : 0;
}
int KROGeometry::HasAttribute(int32_t key) const { return GetAttributeStore()->Find(key) ? 1 : 0; }
int KROGeometry::DeleteAttribute(int32_t key) { return GetAttributeStore()->Delete(key, this); }
void KROGeometry::DeleteAllAttribute() { GetAttributeStore()->DeleteAll(this); }
