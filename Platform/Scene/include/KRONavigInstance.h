#ifndef KRONavigInstance_h
#define KRONavigInstance_h
#include <memory>
#include <vector>
#include "KROBaseUnknown.h"
#include "KROListVal.h"
#include "KROSceneExport.h"

// One node of a navigation tree: the object it shows (its reference object),
// the texts that identify it, its children in order, and its graph node: a
// component answering KROIGraphNode whose late type is the object's late type
// followed by "_node" (so node extensions can be registered per kind of
// object).
class KRO_SCENE_EXPORT KRONavigInstance {
 public:
  // The late type of the graph node is given; null or empty gives "KRONull_node".
  KRONavigInstance(KROBaseUnknown* reference, const char* nodeLateType, KRONavigInstance* parent = nullptr);
  ~KRONavigInstance();
  KRONavigInstance(const KRONavigInstance&) = delete;
  KRONavigInstance& operator=(const KRONavigInstance&) = delete;

  KROBaseUnknown* GetReferenceObject() const { return _reference.get(); }
  // The graph node's implementation (no reference for the caller).
  KROBaseUnknown* GetNodeImpl() const { return _node; }
  KRONavigInstance* GetParent() const { return _parent; }

  void SetIdentificators(const KROListValKROUnicodeString& texts) { _texts = texts; }
  const KROListValKROUnicodeString& GetIdentificators() const { return _texts; }

  // Appends a child node made for the object; answers it (owned by this node).
  KRONavigInstance* AddChild(KROBaseUnknown* reference, const char* nodeLateType);
  int GetNumberOfChildren() const { return static_cast<int>(_children.size()); }
  KRONavigInstance* GetChild(int position) const;  // from 1; null outside

 private:
  KROBaseUnknown_var _reference;
  KROBaseUnknown* _node;
  KRONavigInstance* _parent;
  KROListValKROUnicodeString _texts;
  std::vector<std::unique_ptr<KRONavigInstance>> _children;
};

// The late type of the tree node that shows an object: the main late type of
// the object's implementation followed by "_node".
KRO_SCENE_EXPORT std::string KRONodeLateTypeOf(KROBaseUnknown* object);

#endif
