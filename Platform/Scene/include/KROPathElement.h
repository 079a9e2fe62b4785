#ifndef KROPathElement_h
#define KROPathElement_h
#include "KROBaseUnknown.h"
#include "KROListVal.h"
#include "KROSceneExport.h"

// A path from a root object down to a picked object: the objects crossed, in
// order, each held by a reference. A query that the path does not answer
// itself goes to its last object (the picked one), so a path stands for the
// object it leads to.
//
// Walking: InitToTopObject puts the cursor before the first object;
// NextChildObject answers the next object down (null past the end; the
// answer carries no reference). Reverse turns the order of the objects.
class KRO_SCENE_EXPORT KROPathElement : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROPathElement)
 public:
  KROPathElement();
  explicit KROPathElement(KROBaseUnknown* root);
  KROPathElement(const KROPathElement& other);
  KROPathElement& operator=(const KROPathElement& other);

  void AddChildElement(KROBaseUnknown* object);  // appends at the bottom (null is ignored)
  int GetSize() const { return _objects.Size(); }
  // The object at a position from 1 (null outside the path).
  KROBaseUnknown* operator[](int position) const;
  KROBaseUnknown* GetLeaf() const { return (*this)[GetSize()]; }
  void Reverse();
  void InitToTopObject() { _cursor = 0; }
  void InitToLeafElement() { _cursor = GetSize(); }
  KROBaseUnknown* NextChildObject();
  KROBaseUnknown* NextFatherObject();
  // The object nearest the bottom that answers the interface named (one
  // reference for the caller), or null; with its position in *position.
  KROBaseUnknown* FindElement(const char* interfaceName, int* position = nullptr) const;
  // A new path holding the objects from the top down to a position.
  KROPathElement* CutAt(int position) const;
  // Same objects in the same order (as components).
  int IsEqual(const KROPathElement& other) const;

  HRESULT QueryInterface(const KROGUID& iid, void** out) override;
  using KROBaseUnknown::QueryInterface;

 protected:
  ~KROPathElement() override;

 private:
  KROListValKROBaseUnknown_var _objects;
  int _cursor;
};

#endif
