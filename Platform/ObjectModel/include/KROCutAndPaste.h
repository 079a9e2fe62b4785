#ifndef KROCutAndPaste_h
#define KROCutAndPaste_h
#include <utility>
#include <vector>
#include "KROBaseUnknown.h"
#include "KROLateTypes.h"
#include <string>
#include "KROListVal.h"
#include "KROObjectModelExport.h"
#include "KROTie.h"

// Cut, copy and paste of features.
//
// Copying keeps the features to copy (Extract answers them); pasting makes
// a new feature from each of them (Create, through the feature's own
// KROISpecObject, so the type's extensions run) in the container of the first
// target, or in the feature's own container without targets, records the
// pairs (original, copy) and then calls Update on each copy's
// KROICutAndPastable with the targets: a feature type's extension can so
// attach what was pasted to what it was pasted on. The targets are paths
// (KROPathElement) whose last object received the paste.

// A paste format, by name. The feature modeler's is "KROSpecFeatures".
class KRO_OBJECTMODEL_EXPORT KROFormat {
 public:
  explicit KROFormat(const char* name) : _name(name ? name : "") {}
  const char* GetName() const { return _name.c_str(); }
  static const KROFormat* SpecFormat();

 private:
  std::string _name;
};

// Pairs (original, copy) made by a paste.
class KRO_OBJECTMODEL_EXPORT KROBaseUnknown_Associations {
 public:
  void Append(KROBaseUnknown* original, KROBaseUnknown* copy);
  int Size() const { return static_cast<int>(_pairs.size()); }
  KROBaseUnknown* GetOriginal(int i) const;  // from 1; null outside
  KROBaseUnknown* GetCopy(int i) const;
  KROBaseUnknown* FindCopy(KROBaseUnknown* original) const;
  void SetCopy(int i, KROBaseUnknown* copy);

 private:
  std::vector<std::pair<KROBaseUnknown_var, KROBaseUnknown_var>> _pairs;
};

class KRO_OBJECTMODEL_EXPORT KROICutAndPastable : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICutAndPastable)
 public:
  // Formats (new lists of names).
  virtual KROListValKROUnicodeString* ListExtractFormats() = 0;
  // The objects that go with the ones given (appended to objects); answers their count.
  virtual int BoundaryExtract(KROListValKROBaseUnknown_var& objects, const KROListValKROBaseUnknown_var* toCopy,
                              const KROFormat* format) = 0;
  // What the clipboard keeps for the objects (a new list).
  virtual KROListValKROBaseUnknown_var* Extract(KROListValKROBaseUnknown_var& objects, const KROFormat* format) = 0;
  virtual KROListValKROUnicodeString* ListPasteFormats() = 0;
  // Pastes the extracted objects on the targets (may be null); answers the copies (a new list).
  virtual KROListValKROBaseUnknown_var* Paste(KROListValKROBaseUnknown_var& extracted,
                                              KROListValKROBaseUnknown_var* targets, const KROFormat* format) = 0;
  // Makes the copies and records them.
  virtual KROListValKROBaseUnknown_var* Create(KROBaseUnknown_Associations& associations, const KROFormat* format,
                                               KROListValKROBaseUnknown_var* targets) = 0;
  // Called on each copy once all are made; answers 1 on success.
  virtual int Update(KROBaseUnknown_Associations& associations, const KROFormat* format,
                     KROListValKROBaseUnknown_var* targets) = 0;
  virtual KROListValKROUnicodeString* ListLinkFormats() = 0;
  // Links are not kept by features: an empty list.
  virtual KROListValKROBaseUnknown_var* Link(KROListValKROBaseUnknown_var& objects,
                                             KROListValKROBaseUnknown_var* targets, const KROFormat* format) = 0;
  virtual KROListValKROUnicodeString* ListRemoveFormats() = 0;
  virtual int BoundaryRemove(KROListValKROBaseUnknown_var& objects, const KROListValKROBaseUnknown_var* toRemove,
                             const KROFormat* format) = 0;
  // Deletes the objects (a cut); answers the number deleted.
  virtual int Remove(KROListValKROBaseUnknown_var& objects, const KROFormat* format) = 0;
};
KRO_DECLARE_HANDLER(KROICutAndPastable);

// The feature modeler's copy and paste, a data extension of every feature.
class KRO_OBJECTMODEL_EXPORT ObjectCCP_SPEC : public KROExtension {
  KRO_DECLARE_CLASS(ObjectCCP_SPEC)
 public:
  ObjectCCP_SPEC();
  static KROBaseUnknown* CreateItself();
  virtual KROListValKROUnicodeString* ListExtractFormats();
  virtual int BoundaryExtract(KROListValKROBaseUnknown_var& objects, const KROListValKROBaseUnknown_var* toCopy,
                              const KROFormat* format);
  virtual KROListValKROBaseUnknown_var* Extract(KROListValKROBaseUnknown_var& objects, const KROFormat* format);
  virtual KROListValKROUnicodeString* ListPasteFormats();
  virtual KROListValKROBaseUnknown_var* Paste(KROListValKROBaseUnknown_var& extracted,
                                              KROListValKROBaseUnknown_var* targets, const KROFormat* format);
  virtual KROListValKROBaseUnknown_var* Create(KROBaseUnknown_Associations& associations, const KROFormat* format,
                                               KROListValKROBaseUnknown_var* targets);
  virtual int Update(KROBaseUnknown_Associations& associations, const KROFormat* format,
                     KROListValKROBaseUnknown_var* targets);
  virtual KROListValKROUnicodeString* ListLinkFormats();
  virtual KROListValKROBaseUnknown_var* Link(KROListValKROBaseUnknown_var& objects,
                                             KROListValKROBaseUnknown_var* targets, const KROFormat* format);
  virtual KROListValKROUnicodeString* ListRemoveFormats();
  virtual int BoundaryRemove(KROListValKROBaseUnknown_var& objects, const KROListValKROBaseUnknown_var* toRemove,
                             const KROFormat* format);
  virtual int Remove(KROListValKROBaseUnknown_var& objects, const KROFormat* format);

 protected:
  ~ObjectCCP_SPEC() override;
};

// The adapter of KROICutAndPastable over an extension class Ext derived from ObjectCCP_SPEC.
template <class Ext>
class KROTieCutAndPastable : public KROExtTie<KROICutAndPastable, Ext> {
 public:
  explicit KROTieCutAndPastable(KROBaseUnknown* o) : KROExtTie<KROICutAndPastable, Ext>(o) {}
  KROListValKROUnicodeString* ListExtractFormats() override { return this->_ext->ListExtractFormats(); }
  int BoundaryExtract(KROListValKROBaseUnknown_var& o, const KROListValKROBaseUnknown_var* c,
                      const KROFormat* f) override {
    return this->_ext->BoundaryExtract(o, c, f);
  }
  KROListValKROBaseUnknown_var* Extract(KROListValKROBaseUnknown_var& o, const KROFormat* f) override {
    return this->_ext->Extract(o, f);
  }
  KROListValKROUnicodeString* ListPasteFormats() override { return this->_ext->ListPasteFormats(); }
  KROListValKROBaseUnknown_var* Paste(KROListValKROBaseUnknown_var& e, KROListValKROBaseUnknown_var* t,
                                      const KROFormat* f) override {
    return this->_ext->Paste(e, t, f);
  }
  KROListValKROBaseUnknown_var* Create(KROBaseUnknown_Associations& a, const KROFormat* f,
                                       KROListValKROBaseUnknown_var* t) override {
    return this->_ext->Create(a, f, t);
  }
  int Update(KROBaseUnknown_Associations& a, const KROFormat* f, KROListValKROBaseUnknown_var* t) override {
    return this->_ext->Update(a, f, t);
  }
  KROListValKROUnicodeString* ListLinkFormats() override { return this->_ext->ListLinkFormats(); }
  KROListValKROBaseUnknown_var* Link(KROListValKROBaseUnknown_var& o, KROListValKROBaseUnknown_var* t,
                                     const KROFormat* f) override {
    return this->_ext->Link(o, t, f);
  }
  KROListValKROUnicodeString* ListRemoveFormats() override { return this->_ext->ListRemoveFormats(); }
  int BoundaryRemove(KROListValKROBaseUnknown_var& o, const KROListValKROBaseUnknown_var* r,
                     const KROFormat* f) override {
    return this->_ext->BoundaryRemove(o, r, f);
  }
  int Remove(KROListValKROBaseUnknown_var& o, const KROFormat* f) override { return this->_ext->Remove(o, f); }
};

// Copies the objects and pastes them on the target (a path, or null): the
// whole sequence for a user's copy and paste. Answers the copies (a new list).
KRO_OBJECTMODEL_EXPORT KROListValKROBaseUnknown_var* KROCopyPaste(const KROListValKROBaseUnknown_var& objects,
                                                                  KROBaseUnknown* target);

#endif
