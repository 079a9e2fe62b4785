/*
 * Keeps an ordered list of object references and one cursor, which runs from 0 to the size and
 * counts the objects above the walking position. Both walking directions share that cursor.
 * Queries are tried on the path first and then on its last object.
 */
#include "KROPathElement.h"

KRO_IMPLEMENT_CLASS(KROPathElement, KROBaseUnknown, "SceneGraph")

KROPathElement::KROPathElement() : _cursor(0) {}
KROPathElement::KROPathElement(KROBaseUnknown* root) : _cursor(0) { AddChildElement(root); }
// The objects are shared with the source but its walk is not: a copy starts before its first
// object.
KROPathElement::KROPathElement(const KROPathElement& other)
    : KROBaseUnknown(other), _objects(other._objects), _cursor(0) {}
KROPathElement& KROPathElement::operator=(const KROPathElement& other) {
  _objects = other._objects;
  _cursor = 0;
  return *this;
}
KROPathElement::~KROPathElement() = default;

void KROPathElement::AddChildElement(KROBaseUnknown* object) {
  if (object) _objects.Append(KROBaseUnknown_var(object));
}

KROBaseUnknown* KROPathElement::operator[](int position) const {
  if (position < 1 || position > GetSize()) return nullptr;
  return _objects[position].get();
}

// Swaps inwards from both ends; with an odd count the middle object stays. The cursor is reset
// because its old position would now denote another object.
void KROPathElement::Reverse() {
  for (int i = 1, j = GetSize(); i < j; ++i, --j) _objects.Swap(i, j);
  _cursor = 0;
}

// With three objects and the cursor at 1, this answers object 2 and leaves the cursor at 2;
// NextFatherObject would then answer object 2 again and go back to 1.
KROBaseUnknown* KROPathElement::NextChildObject() {
  if (_cursor >= GetSize()) return nullptr;
  return _objects[++_cursor].get();
}

KROBaseUnknown* KROPathElement::NextFatherObject() {
  if (_cursor < 1) return nullptr;
  return _objects[_cursor--].get();
}

KROBaseUnknown* KROPathElement::FindElement(const char* interfaceName, int* position) const {
  // Cleared first, so a failed search leaves 0, a position no object has.
  if (position) *position = 0;
  for (int i = GetSize(); i >= 1; --i) {
    void* out = nullptr;
    if (_objects[i]->QueryInterface(interfaceName, &out) >= 0 && out) {
      if (position) *position = i;
      return static_cast<KROBaseUnknown*>(out);
    }
  }
  return nullptr;
}

// A position past the end copies the whole path; zero or less gives an empty one.
KROPathElement* KROPathElement::CutAt(int position) const {
  KROPathElement* p = new KROPathElement;
  for (int i = 1; i <= position && i <= GetSize(); ++i) p->AddChildElement(_objects[i].get());
  return p;
}

int KROPathElement::IsEqual(const KROPathElement& other) const {
  return _objects == other._objects ? 1 : 0;
}

HRESULT KROPathElement::QueryInterface(const KROGUID& iid, void** out) {
  HRESULT hr = KROBaseUnknown::QueryInterface(iid, out);
  // The path's own answer wins over the leaf's. Stopping on an empty path also keeps the next line
  // from calling through a null leaf.
  if (hr >= 0 || GetSize() == 0) return hr;
  return GetLeaf()->QueryInterface(iid, out);
}
