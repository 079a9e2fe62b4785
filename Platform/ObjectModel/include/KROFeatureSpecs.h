#ifndef KROFeatureSpecs_h
#define KROFeatureSpecs_h
#include <string>
#include "KROBaseUnknown.h"
#include "KROError.h"
#include "KROListVal.h"
#include "KROObjectModelExport.h"
#include "KROUnicodeString.h"

// The feature modeler: containers of features, start-ups (the definitions of
// feature types, themselves features), features instantiated from start-ups
// or from other features, their attributes, and events.
//
// Types: a start-up defines a type and may derive from a super start-up; a
// feature of a type answers IsSubTypeOf for its type and every super type.
// The type name is also the feature's late type (its metaobject chain follows
// the super types), so extensions registered for a type serve its subtypes.
//
// Attributes are named by counted strings: any character is allowed in a
// name, the character of code 0 included, and names compare whole.
//
// Every pointer these interfaces answer carries one reference for the caller.

// Attribute kinds.
enum TCKind {
  tk_any = 11,          // a value of any kind (see KROIAny)
  tk_string = 18,       // a string
  tk_component = 23,    // a reference to a component
  tk_list = 25,         // a list (its elements are of the element kind)
  tk_specobject = 26    // a feature, as the element of a list of children
};

// Direction of an attribute.
enum KROAttrInOut { sp_IN = 0, sp_OUT = 1, sp_NEUTRAL = 2 };

class KROISpecObject;
class KROISpecAttribute;
class KROIContainer;
KRO_DECLARE_HANDLER(KROISpecObject);
KRO_DECLARE_HANDLER(KROISpecAttribute);
KRO_DECLARE_HANDLER(KROIContainer);
KRO_DECLARE_LISTVAL(KROISpecObject_var);
KRO_DECLARE_LISTVAL(KROISpecAttribute_var);

// A container of features.
class KRO_OBJECTMODEL_EXPORT KROIContainer : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIContainer)
 public:
  // The container's type (its late type), e.g. "StatesContainer".
  virtual std::string GetContainerType() const = 0;
  // Start-ups and features alive in the container, in creation order (a new list).
  virtual KROListValKROISpecObject_var* ListMembers() const = 0;
};

// A feature or a start-up.
class KRO_OBJECTMODEL_EXPORT KROISpecObject : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROISpecObject)
 public:
  virtual KROUnicodeString GetName() = 0;
  virtual KROUnicodeString GetType() = 0;
  virtual int IsSubTypeOf(const KROUnicodeString& typeName) = 0;
  virtual int IsStartUp() = 0;
  // Declares an attribute (on a start-up: for every feature of its type and
  // subtypes; on a feature: for that feature). An existing name answers the
  // existing attribute unchanged.
  virtual KROISpecAttribute* AddAttribute(const KROUnicodeString& name, int kind, int quality) = 0;
  virtual KROISpecAttribute* AddAttribute(const KROUnicodeString& name, int listKind, int elementKind,
                                          int quality) = 0;
  virtual void MakeDefinitionReady() = 0;
  // A new feature in the container: from a start-up, an instance of its type
  // with the type's attributes and their values; from a feature, a copy of
  // its attributes and values (lists of children start empty). An empty name
  // gives the start-up's name followed by "." and a counter of that start-up.
  // Null when the container is null or no longer alive.
  virtual KROISpecObject* Instanciate(const KROUnicodeString& name, const KROIContainer_var& container,
                                      int flag) = 0;
  // The feature holding this one in a list attribute, or null.
  virtual KROISpecObject* GetFather() = 0;
  virtual KROIContainer* GetFeatContainer() = 0;
  virtual KROISpecAttribute* GetAttribute(const KROUnicodeString& name) = 0;
  // The attributes: those of the type (super types first), then those added
  // to the feature, in declaration order. A new list.
  virtual KROListValKROISpecAttribute_var* ListAttributes() = 0;
  virtual void RemoveAttribute(const KROISpecAttribute_var& attribute) = 0;
  // Takes the object out of this feature's lists of children and deletes it.
  virtual void Remove(const KROISpecObject_var& object) = 0;
};

// An attribute of a feature.
class KRO_OBJECTMODEL_EXPORT KROISpecAttribute : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROISpecAttribute)
 public:
  virtual KROUnicodeString GetName() = 0;
  virtual int GetKind() = 0;
  virtual int GetElementKind() = 0;
  virtual int GetQuality() = 0;
  // Whether the attribute holds a value (a list holds one once valued).
  virtual int HasValue() = 0;
  virtual void SetString(const KROUnicodeString& value, int reserved) = 0;
  virtual KROUnicodeString GetString(int reserved) = 0;  // empty without value
  // Appends a feature at the end of a list attribute; the list's feature
  // becomes its father. Ignored for other kinds or a null feature.
  virtual void InsertSpecObject(const KROISpecObject_var& feature, int, int, int) = 0;
  virtual int ListSize() = 0;
  // A new list of the elements (empty for other kinds).
  virtual KROListValKROISpecObject_var* ListValues(int reserved) = 0;
};

// An attribute's value of any kind; doubles here.
class KRO_OBJECTMODEL_EXPORT KROIAny : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIAny)
 public:
  virtual void SetDouble(double value) = 0;
  // 0 and the double, or E_FAIL (and *value untouched) when the value holds no double.
  virtual HRESULT GetDouble(double* value) = 0;
  virtual int HasValue() = 0;
};
KRO_DECLARE_HANDLER(KROIAny);

// Receiver of feature events.
class KRO_OBJECTMODEL_EXPORT KROISpecCB : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROISpecCB)
 public:
  virtual void OnSpecEvent(const char* event, KROBaseUnknown* about) = 0;
};

// Events of a feature or container. A start-up publishes "Instanciate" (about
// the new feature) when it makes one. Events go to the callbacks of the
// publisher, then on to every subscriber.
class KRO_OBJECTMODEL_EXPORT KROISpecEvents : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROISpecEvents)
 public:
  // A token for subscribing to these events, given a callback entry of the
  // interface named; 0 when the name is not "KROISpecCB".
  virtual int GetToken(KROBaseUnknown* entry, const char* interfaceName, int reserved) = 0;
  // This object receives from now on the events of the publisher.
  virtual void Subscribe(KROISpecEvents* publisher, int token) = 0;
  virtual void AddCallback(KROISpecCB* callback) = 0;
  virtual void RemoveCallback(KROISpecCB* callback) = 0;
  virtual void Publish(const char* event, KROBaseUnknown* about) = 0;
};
KRO_DECLARE_HANDLER(KROISpecEvents);

// Start-ups.
// The start-up of the name and type in the container, or null. className is
// the interface wanted ("KROISpecObject").
KRO_OBJECTMODEL_EXPORT KROISpecObject* FindStartUp(const char* className, const KROUnicodeString& startUpName,
                                                   const KROUnicodeString& typeName,
                                                   const KROIContainer_var& container);
// A new start-up deriving from the super start-up (null handle and "" for a
// root type). Null when a start-up of that name exists in the container.
KRO_OBJECTMODEL_EXPORT KROISpecObject* CreateStartUp(const KROUnicodeString& startUpName,
                                                     const KROUnicodeString& typeName, const char* className,
                                                     const KROIContainer_var& container,
                                                     const KROUnicodeString& superTypeName,
                                                     const KROISpecObject_var& superStartUp);
// Binds a container type to the native file format (KROSaveSpecContainer).
KRO_OBJECTMODEL_EXPORT void SpecBindNativeFormat(const char* containerType, const char* reserved);
KRO_OBJECTMODEL_EXPORT int SpecIsBoundToNativeFormat(const char* containerType);

// Containers.
// A new empty container of the type (late type); null for an empty name.
KRO_OBJECTMODEL_EXPORT KROIContainer* KROCreateSpecContainer(const char* containerType);
// Deletes every member of the container; the container no longer makes features.
KRO_OBJECTMODEL_EXPORT void KRORemoveSpecContainer(KROIContainer* container);

// The file format. Save writes the whole container (names, types, attribute
// values with doubles bit for bit, children, event subscriptions); Load makes
// a new container from a file. Failures raise KROSpecFileError ("SpecFileOpen"
// when the file cannot be read or written, "SpecFileTruncated" or
// "SpecFileCorrupt" for a bad file) and change nothing: a save replaces the
// file only once the whole content is written, a load answers no container.
KRO_OBJECTMODEL_EXPORT void KROSaveSpecContainer(KROIContainer* container, const char* path);
KRO_OBJECTMODEL_EXPORT KROIContainer* KROLoadSpecContainer(const char* path);
// The same on bytes.
KRO_OBJECTMODEL_EXPORT std::string KROWriteSpecContainer(KROIContainer* container);
KRO_OBJECTMODEL_EXPORT KROIContainer* KROReadSpecContainer(const std::string& bytes);

// Errors of the file format (catalog "ObjectModel").
KRO_DECLARE_ERROR_CLASS(KROSpecFileError, KROInputError, KRO_OBJECTMODEL_EXPORT)

#endif
