/*
 * Builds navigation trees in which a node owns its children and one graph node, while its parent
 * pointer is a plain back link. The graph node takes its late type from the text given at
 * construction, through a metaobject kept in a process-wide table and shared by nodes of the same
 * late type. KRONodeLateTypeOf derives that text from the object to show.
 */
#include "KRONavigInstance.h"

#include <map>
#include <mutex>
#include <string>

#include "KROIGraphNode.h"

KRO_IMPLEMENT_INTERFACE(KROIGraphNode, KROBaseUnknown, "SceneGraph")

namespace {

// The graph node behind a navigation instance. Its metaobject carries the
// node's late type, one metaobject per late type.
class GraphNode : public KROIGraphNode {
 public:
  explicit GraphNode(const KROMetaClass* meta) : _meta(meta), _number(0) {}
  const KROMetaClass* GetMetaObject() const override { return _meta; }
  void SetNumber(int number) override { _number = number; }
  int GetNumber() const override { return _number; }
  void SetPictureName(const char* picture) override { _picture = picture ? picture : ""; }
  std::string GetPictureName() const override { return _picture; }

 private:
  const KROMetaClass* _meta;
  int _number;
  std::string _picture;
};

// The lock covers both the search and the creation, so two threads asking for the same new late
// type cannot both create it. The table is allocated once and not deleted, so it stays usable
// while statics are being destroyed.
const KROMetaClass* NodeMeta(const std::string& lateType) {
  static std::mutex lock;
  static std::map<std::string, const KROMetaClass*>* metas = new std::map<std::string, const KROMetaClass*>;
  std::lock_guard<std::mutex> g(lock);
  auto it = metas->find(lateType);
  if (it != metas->end()) return it->second;
  const std::string name = "KROGraphNode:" + lateType;
  const KROMetaClass* m =
      fct_RetrieveMetaObject(name.c_str(), KROMetaKindClass, KROIGraphNode::MetaObject(), lateType.c_str(), "SceneGraph");
  metas->emplace(lateType, m);
  return m;
}

}  // namespace

KRONavigInstance::KRONavigInstance(KROBaseUnknown* reference, const char* nodeLateType, KRONavigInstance* parent)
    : _reference(reference), _node(nullptr), _parent(parent) {
  const std::string lt = (nodeLateType && *nodeLateType) ? nodeLateType : "KRONull_node";
  _node = new GraphNode(NodeMeta(lt));
}

KRONavigInstance::~KRONavigInstance() {
  _children.clear();
  // _node is a raw pointer, so the reference held since construction has to be given back by hand.
  _node->Release();
}

// The answer stays valid while more children are added: a growing vector moves the unique_ptrs,
// not the nodes.
KRONavigInstance* KRONavigInstance::AddChild(KROBaseUnknown* reference, const char* nodeLateType) {
  _children.emplace_back(new KRONavigInstance(reference, nodeLateType, this));
  return _children.back().get();
}

KRONavigInstance* KRONavigInstance::GetChild(int position) const {
  if (position < 1 || position > GetNumberOfChildren()) return nullptr;
  return _children[static_cast<size_t>(position - 1)].get();
}

std::string KRONodeLateTypeOf(KROBaseUnknown* object) {
  // The same text the constructor falls back on, so a null object gets one late type either way.
  if (!object) return "KRONull_node";
  KROBaseUnknown* impl = object->GetImpl(0);
  return std::string(impl->GetMetaObject()->GetLateType()) + "_node";
}
