#ifndef KROFactoryImpl_h
#define KROFactoryImpl_h
#include <map>
#include <vector>

#include "KROGeoFactory.h"
#include "KROObjectNode.h"

namespace kro_kernel {

// Hook through which the B-rep part of the kernel creates bodies for the
// factory (set once when the library loads).
typedef KROBody* (*BodyCreator)(FactoryImpl* factory);
void SetBodyCreator(BodyCreator creator);

// Our geometry factory. Its metaobject answers "KRORootContainerPLX".
class FactoryImpl : public KROGeoFactory {
  KRO_DECLARE_CLASS(FactoryImpl)
 public:
  FactoryImpl(FactoryImpl* parent, double resolution);

  double GetResolution(int kind = 0) const override;
  double GetModelSize() const override { return _modelSize; }
  void SetModelSize(double size) override;
  double GetSmallLengthTolerance() const override { return _resolution; }
  KROGeoFactory* GetFactory() override { return this; }
  KROGeoFactory* GetImplicitFactory() override;
  KROGeoFactory* GetParentFactory() const override { return _parent; }
  KROBody* CreateBody() override;
  int Remove(KROGeometry* object, int mode = 0) override;
  int IsValidObject(const KROGeometry* object) const override;
  int GetNbObjects() const override { return _live; }
  KROGeometry* GetObjectByTag(int32_t tag) const override;
  void GetObjects(KROGeometryVector& objects, int32_t typeCode = 0) const override;
  void DeclareKey(int32_t key, int code) override { _keys[key] = code; }
  int GetKeyCode(int32_t key) const override;

  // Internal services.
  // The node of an object of this factory; raises KROGeoObInError for null,
  // removed or foreign objects (the text names the caller's argument).
  ObjectNode* Check(const KROGeometry* object, const char* what) const;
  bool Closing() const { return _closing; }
  void Register(ObjectNode* node);
  void TryFree(ObjectNode* node);
  void Close();

 protected:
  ~FactoryImpl() override;

 private:
  void RemoveNode(ObjectNode* node);

  FactoryImpl* _parent;
  FactoryImpl* _implicit = nullptr;
  double _resolution;
  double _angular = 0.001;
  double _modelSize = 1.0e6;
  std::vector<ObjectNode*> _byTag;  // index tag - 1; null once freed
  int _live = 0;
  bool _closing = false;
  std::map<int32_t, int> _keys;
};

}  // namespace kro_kernel
#endif
