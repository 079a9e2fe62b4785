#ifndef KROObjectNode_h
#define KROObjectNode_h
// Bookkeeping shared by every object of our kernel: tag, kind, factory,
// uses, removal state and attributes. Implementation classes derive from
// ObjectImpl<Interface>, which answers the KROGeometry queries from here.
#include <cstddef>
#include <vector>

#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROKernelErrors.h"

class KROMetaClass;

namespace kro_kernel {

class FactoryImpl;
class CurveCore;
class PCurveCore;
class SurfaceCore;
class CellCore;
class DomainCore;
class BodyImpl;

// The metaobject every implementation object of our kernel is also a kind of.
const KROMetaClass* PLXObjectMeta();

class ObjectNode {
 public:
  explicit ObjectNode(int32_t typeCode) : _type(typeCode) {}
  virtual ~ObjectNode() = default;
  ObjectNode(const ObjectNode&) = delete;
  ObjectNode& operator=(const ObjectNode&) = delete;

  // Every object lives in the pool of the factory it registers in:
  // `new (factory) Impl(factory, ...)`, the same factory twice. Raises
  // KROGeoObInError "GeoObInNull" for no factory. A construction that
  // raises gives the block back; so does the deletion.
  static void* operator new(std::size_t size, FactoryImpl* factory);
  static void operator delete(void* block, FactoryImpl* factory) noexcept;
  static void operator delete(void* block) noexcept;

  virtual KROGeometry* AsGeometry() = 0;
  // Objects this one references downwards (those it holds a use on).
  virtual void CollectLinks(std::vector<KROGeometry*>& out) const { (void)out; }
  // Called once when the object is removed, before its links are released:
  // undo relations held elsewhere (upward lists, registrations).
  virtual void OnRemove() {}
  // Releases the uses this object holds on its links (at removal).
  virtual void DropLinks() {}
  // The geometric core of a 3D curve, a pcurve or a surface (null for other
  // objects): the implementation classes answer themselves, sparing a
  // cross cast on every check and evaluation.
  virtual CurveCore* AsCurveCore();
  virtual PCurveCore* AsPCurveCore();
  virtual SurfaceCore* AsSurfaceCore();
  // The same for the cells, domains and bodies of the B-rep kernel.
  virtual CellCore* AsCellCore();
  virtual DomainCore* AsDomainCore();
  virtual BodyImpl* AsBodyImpl();

  // The B-rep core of a cell or a domain (null for other objects), kept by
  // its constructor: the checks of every topological call read it in line
  // where AsCellCore / AsDomainCore are virtual calls.
  CellCore* CellCoreOf() const { return _brepKind == kBrepCell ? static_cast<CellCore*>(_brepCore) : nullptr; }
  DomainCore* DomainCoreOf() const {
    return _brepKind == kBrepDomain ? static_cast<DomainCore*>(_brepCore) : nullptr;
  }

  FactoryImpl* Factory() const { return _factory; }
  int32_t Tag() const { return _tag; }
  int32_t TypeCode() const { return _type; }
  bool Removed() const { return _removed; }
  int UseCount() const { return _uses; }
  int Mode() const { return _mode; }
  void SetMode(int m) { _mode = m; }
  int Color() const { return _color; }
  void SetColor(int c) { _color = c; }
  KROAttributeStore* Attributes() const { return &_attrs; }

  // Uses: an object that starts referencing `target` calls Use, and Unuse
  // when it stops. A removed object stays (a tombstone) until its factory
  // closes or reclaims its removed objects.
  static void Use(KROGeometry* target);
  static void Unuse(KROGeometry* target);
  // Use for a node in hand (defined in KROFactoryImpl.h).
  inline void AddUse();
  static ObjectNode* Of(const KROGeometry* g) {
    return g ? static_cast<ObjectNode*>(g->GetKernelNode()) : nullptr;
  }

 protected:
  void SetBrepCore(CellCore* cell) {
    _brepCore = cell;
    _brepKind = kBrepCell;
  }
  void SetBrepCore(DomainCore* domain) {
    _brepCore = domain;
    _brepKind = kBrepDomain;
  }

 private:
  friend class FactoryImpl;
  enum : unsigned char { kBrepNone = 0, kBrepCell = 1, kBrepDomain = 2 };
  void* _brepCore = nullptr;
  FactoryImpl* _factory = nullptr;
  int32_t _tag = 0;
  int32_t _type;
  int _uses = 0;
  int _mode = 0;
  int _color = 0;
  bool _removed = false;
  unsigned char _brepKind = kBrepNone;
  mutable KROAttributeStore _attrs;
};

// Registers a new object in its factory (tag, ownership). Called by
// ObjectImpl's constructor.
void RegisterObject(FactoryImpl* factory, ObjectNode* node);
// Same, with the node's object as a geometry (sparing its virtual lookup).
void RegisterObject(FactoryImpl* factory, ObjectNode* node, KROGeometry* object);

template <class I>
class ObjectImpl : public I, public ObjectNode {
 public:
  KROGeoFactory* GetFactory() const override;
  int32_t GetPersistentTag() const override { return Tag(); }
  int32_t GetTypeCode() const override { return TypeCode(); }
  int IsValid() const override { return Removed() ? 0 : 1; }
  int GetUseCount() const override { return UseCount(); }
  void GetLinks(std::vector<KROGeometry*>& links, int mode = 0) const override;
  void SetMode(int m) override { ObjectNode::SetMode(m); }
  int GetMode() const override { return Mode(); }
  void SetDebugColor(int c) override { SetColor(c); }
  int GetDebugColor() const override { return Color(); }
  KROAttributeStore* GetAttributeStore() const override { return Attributes(); }
  void* GetKernelNode() const override { return const_cast<ObjectNode*>(static_cast<const ObjectNode*>(this)); }
  KROGeometry* AsGeometry() override { return this; }
  KROBaseUnknown* GetImpl(int) override { return this; }

 protected:
  ObjectImpl(FactoryImpl* factory, int32_t typeCode) : ObjectNode(typeCode) {
    RegisterObject(factory, this, static_cast<I*>(this));
  }
  ~ObjectImpl() override = default;
};

// Shared, non-template halves of ObjectImpl.
KROGeoFactory* FactoryInterface(FactoryImpl* f);
void CollectAllLinks(const ObjectNode* start, std::vector<KROGeometry*>& out);

template <class I>
KROGeoFactory* ObjectImpl<I>::GetFactory() const {
  return FactoryInterface(Factory());
}

template <class I>
void ObjectImpl<I>::GetLinks(std::vector<KROGeometry*>& links, int mode) const {
  links.clear();
  if (mode == 0)
    CollectLinks(links);
  else
    CollectAllLinks(this, links);
}

}  // namespace kro_kernel

// Metaobject of a kernel implementation class: a kind of its interface and of
// "KROPLXObject".
#define KRO_IMPLEMENT_KERNEL_CLASS(Class, Base)                                                      \
  const KROMetaClass* Class::MetaObject() {                                                          \
    static const KROMetaClass* kro_meta = [] {                                                       \
      KROMetaClass* m = fct_RetrieveMetaObject(#Class, KROMetaKindClass, Base::MetaObject(), "KRONull", \
                                               "GeomKernel");                                        \
      m->AddKind(::kro_kernel::PLXObjectMeta());                                                     \
      return m;                                                                                      \
    }();                                                                                             \
    return kro_meta;                                                                                 \
  }                                                                                                  \
  const KROMetaClass* Class::GetMetaObject() const { return Class::MetaObject(); }                   \
  static const KROMetaClass* kro_meta_registration_##Class __attribute__((unused)) = Class::MetaObject();
#endif
