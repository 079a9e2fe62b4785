// The feature modeler's own objects: containers, features (start-ups
// included), attributes and events.
#ifndef SpecCore_h
#define SpecCore_h
#include <map>
#include <string>
#include <vector>

#include "KROFeatureSpecs.h"

namespace kro_platform {

class SpecContainer;
class SpecFeature;

// Events of one feature or container.
class SpecEvents {
 public:
  SpecEvents() = default;
  SpecEvents(const SpecEvents&) = delete;
  SpecEvents& operator=(const SpecEvents&) = delete;
  ~SpecEvents();
  void SubscribeTo(SpecEvents* publisher);
  void AddCallback(KROISpecCB* cb);
  void RemoveCallback(KROISpecCB* cb);
  void Publish(const char* event, KROBaseUnknown* about, int depth = 0);
  const std::vector<SpecEvents*>& Publishers() const { return _publishers; }

 private:
  std::vector<SpecEvents*> _subscribers;
  std::vector<SpecEvents*> _publishers;
  std::vector<KROISpecCB*> _callbacks;  // each holds a reference
};

class SpecAttribute : public KROISpecAttribute {
  KRO_DECLARE_CLASS(SpecAttribute)
 public:
  SpecAttribute(const KROUnicodeString& name, int kind, int elementKind, int quality);
  KROUnicodeString GetName() override { return _name; }
  int GetKind() override { return _kind; }
  int GetElementKind() override { return _elementKind; }
  int GetQuality() override { return _quality; }
  int HasValue() override { return _hasValue ? 1 : 0; }
  void SetString(const KROUnicodeString& value, int) override;
  KROUnicodeString GetString(int) override { return _hasValue && _isString ? _string : KROUnicodeString(); }
  void InsertSpecObject(const KROISpecObject_var& feature, int, int, int) override;
  int ListSize() override { return static_cast<int>(_list.size()); }
  KROListValKROISpecObject_var* ListValues(int) override;

  void SetDouble(double v);
  bool GetDouble(double* v) const;
  // Copies value (not list elements) from another attribute.
  void CopyValueFrom(const SpecAttribute& other);
  // Takes a feature out of the list; true when it was there.
  bool TakeOut(SpecFeature* f);
  // Empties the list, clearing the fathers; answers the former elements.
  std::vector<SpecFeature*> TakeAll();
  void AppendFeature(SpecFeature* f);

  const KROUnicodeString& Name() const { return _name; }
  int Kind() const { return _kind; }
  int ElementKind() const { return _elementKind; }
  int Quality() const { return _quality; }
  bool HoldsValue() const { return _hasValue; }
  bool IsString() const { return _isString; }
  bool IsDouble() const { return _isDouble; }
  const KROUnicodeString& StringValue() const { return _string; }
  double DoubleValue() const { return _double; }
  const std::vector<SpecFeature*>& Elements() const { return _list; }
  void SetOwner(SpecFeature* owner) { _owner = owner; }
  SpecFeature* Owner() const { return _owner; }

 protected:
  ~SpecAttribute() override;

 private:
  KROUnicodeString _name;
  int _kind, _elementKind, _quality;
  bool _hasValue = false, _isString = false, _isDouble = false;
  KROUnicodeString _string;
  double _double = 0.0;
  std::vector<SpecFeature*> _list;  // each holds a reference
  SpecFeature* _owner = nullptr;
};

class SpecFeature : public KROBaseUnknown {
 public:
  static const KROMetaClass* BaseMeta();
  // Metaobject of a type: named after the type, its base the super type's.
  static const KROMetaClass* TypeMeta(const std::string& type, const KROMetaClass* superMeta);

  SpecFeature(SpecContainer* c, const KROUnicodeString& name, const std::string& type, const KROMetaClass* meta,
              bool startUp);
  const KROMetaClass* GetMetaObject() const override { return _meta; }

  // Feature modeler operations (see KROISpecObject).
  KROUnicodeString Name() const { return _name; }
  const std::string& Type() const { return _type; }
  bool IsSubTypeOf(const std::string& type) const;
  bool IsStartUp() const { return _startUp; }
  SpecAttribute* AddAttribute(const KROUnicodeString& name, int kind, int elementKind, int quality);
  SpecAttribute* FindAttribute(const KROUnicodeString& name) const;
  std::vector<SpecAttribute*> AllAttributes() const { return _attributes; }
  void RemoveAttribute(SpecAttribute* a);
  SpecFeature* InstanciateFeature(const KROUnicodeString& name, SpecContainer* c);
  // Out of its father, out of its container, with its children.
  void Delete();
  // Takes a child out of this feature's lists and deletes it.
  void RemoveChild(SpecFeature* child);
  void RemoveChildFromLists(SpecFeature* child);

  SpecFeature* Father() const { return _father; }
  void SetFather(SpecFeature* f) { _father = f; }
  SpecContainer* Container() const { return _container; }
  void Detach() { _container = nullptr; }
  SpecFeature* StartUp() const { return _startUpOf; }  // the start-up of a feature's type
  SpecFeature* SuperStartUp() const { return _super; }
  void SetStartUpOf(SpecFeature* s) { _startUpOf = s; }
  void SetSuper(SpecFeature* s) { _super = s; }
  bool Ready() const { return _ready; }
  void SetReady() { _ready = true; }
  SpecEvents& Events() { return _events; }
  bool Alive() const { return _container != nullptr; }
  // Interface through the dictionary (extensions answer first).
  KROISpecObject* AsSpecObject();

 protected:
  ~SpecFeature() override;

 private:
  SpecContainer* _container;
  KROUnicodeString _name;
  std::string _type;
  const KROMetaClass* _meta;
  bool _startUp;
  bool _ready = false;
  SpecFeature* _startUpOf = nullptr;  // reference held
  SpecFeature* _super = nullptr;      // reference held
  SpecFeature* _father = nullptr;
  std::vector<SpecAttribute*> _attributes;  // references held
  SpecEvents _events;
};

class SpecContainer : public KROIContainer {
 public:
  explicit SpecContainer(const std::string& type);
  const KROMetaClass* GetMetaObject() const override { return _meta; }
  std::string GetContainerType() const override { return _type; }
  KROListValKROISpecObject_var* ListMembers() const override;

  void Adopt(SpecFeature* f);            // takes the creator's reference
  void Drop(SpecFeature* f);             // releases the container's reference
  const std::vector<SpecFeature*>& Members() const { return _members; }
  SpecFeature* FindStartUp(const KROUnicodeString& name, const std::string& type) const;
  int NextCounter(const KROUnicodeString& startUpName) { return ++_counters[startUpName.ConvertToUTF8()]; }
  std::map<std::string, int>& Counters() { return _counters; }
  SpecEvents& Events() { return _events; }
  void Clear();

 protected:
  ~SpecContainer() override;

 private:
  std::string _type;
  const KROMetaClass* _meta;
  std::vector<SpecFeature*> _members;  // references held
  std::map<std::string, int> _counters;
  SpecEvents _events;
};

// The feature or container behind a component (through adapters and
// extensions), or null.
SpecFeature* FeatureOf(KROBaseUnknown* object);
SpecContainer* ContainerOf(KROBaseUnknown* object);
SpecEvents* EventsOf(KROBaseUnknown* object);

}  // namespace kro_platform

#endif
