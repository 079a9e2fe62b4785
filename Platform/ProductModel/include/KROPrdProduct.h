#ifndef KROPrdProduct_h
#define KROPrdProduct_h
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KRO3DBagRep.h"
#include "KROBaseUnknown.h"
#include "KROMathTransformation.h"
#include "KROProductModelExport.h"

class KRODocument;

// What a product is an instance of: its part number and its named shapes
// (representation bags), one of them active and one the default. Several
// products placed in an assembly may share one reference; it lives as long
// as one of them (or another holder) keeps a reference on it.
class KRO_PRODUCTMODEL_EXPORT KROPrdReference : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROPrdReference)
 public:
  explicit KROPrdReference(const std::string& partNumber);
  KROPrdReference(const KROPrdReference&) = delete;
  KROPrdReference& operator=(const KROPrdReference&) = delete;

  const std::string& GetPartNumber() const { return _partNumber; }
  void SetPartNumber(const std::string& partNumber);

  // Adds or replaces the shape of that name (a non-empty name; a null bag is
  // refused): S_OK or E_INVALIDARG. The first shape added becomes the active
  // and the default one. `linkable`, when given, is the object (a
  // representation document) the shape stands for; the reference holds a
  // reference on it while the shape is there (it is not saved with the
  // product document).
  HRESULT SetShape(const std::string& name, std::unique_ptr<KRO3DBagRep> shape, KROBaseUnknown* linkable = nullptr);
  // Removes a shape: S_OK, or E_FAIL when there is none of that name. The
  // active or default mark of a removed shape is cleared.
  HRESULT RemoveShape(const std::string& name);
  // The object the shape of that name stands for (borrowed), or null.
  KROBaseUnknown* GetShapeLinkable(const std::string& name) const;
  // The shape of that name, or null; the reference keeps it.
  const KRO3DBagRep* GetShape(const std::string& name) const;
  // The names of the shapes, in name order.
  std::vector<std::string> ListShapes() const;
  // Marks a shape active or default: S_OK, or E_FAIL when there is none of
  // that name.
  HRESULT SetActiveShape(const std::string& name);
  HRESULT SetDefaultShape(const std::string& name);
  const std::string& GetActiveShape() const { return _active; }
  const std::string& GetDefaultShape() const { return _default; }
  // The representation shown for the reference: the active shape, else the
  // default one, else null.
  const KRO3DBagRep* GetRepresentation() const;
  // The file of the reference's representation document (a "vzm" or
  // "3dmap" file) whose voxel maps stand for it; empty when none.
  void SetRepresentationFile(const std::string& path) { _representationFile = path; }
  const std::string& GetRepresentationFile() const { return _representationFile; }
  // The part document (its path) the reference is made from, when it is
  // the product of a part document rather than an assembly's own; empty
  // when none. Results are not added as shapes to such a reference.
  void SetPartDocument(const std::string& path);
  const std::string& GetPartDocument() const { return _partDocument; }
  // The part document itself (a "KROPart"), held by the reference beside its
  // path; null when none. Setting null lets it go.
  void SetPart(KROBaseUnknown* part) { _part = part; }
  KROBaseUnknown* GetPart() const { return _part.get(); }

  // When the reference last changed (its part number or shapes), on the
  // clock the products' changes share: later changes have larger stamps.
  unsigned long GetChangeStamp() const { return _stamp; }

 protected:
  ~KROPrdReference() override;

 private:
  unsigned long _stamp = 0;
  std::string _partNumber;
  std::map<std::string, std::unique_ptr<KRO3DBagRep>> _shapes;
  std::map<std::string, KROBaseUnknown_var> _links;
  std::string _active, _default;
  std::string _representationFile;
  std::string _partDocument;
  KROBaseUnknown_var _part;
};

// A product of an assembly: an instance of a reference, with a name, placed
// under its father by a position (twelve numbers in the order of
// KROMathTransformation: the three columns of the rotation, then the
// translation). The root product has no father; its children are owned by
// it (each holds one reference from its father) and keep a raw pointer to
// it.
class KRO_PRODUCTMODEL_EXPORT KROPrdProduct : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROPrdProduct)
 public:
  // A new root product of a new reference (one reference for the caller).
  static KROPrdProduct* CreateRoot(const std::string& partNumber);
  KROPrdProduct(const KROPrdProduct&) = delete;
  KROPrdProduct& operator=(const KROPrdProduct&) = delete;

  // A new child of this product, an instance of `reference` (a new reference
  // of that part number when null), at the identity position. The product
  // keeps the child; the pointer is borrowed. Null for an empty name or a
  // name a child already has.
  KROPrdProduct* AddProduct(KROPrdReference* reference, const std::string& name,
                            const std::string& partNumber = std::string());
  // Removes a child and everything below it: S_OK, or E_FAIL when the
  // product is not a child of this one.
  HRESULT RemoveProduct(KROPrdProduct* child);

  const std::string& GetName() const { return _name; }
  // Renames the product: S_OK, E_INVALIDARG for an empty name, E_FAIL when a
  // brother already has that name (the name kept).
  HRESULT SetName(const std::string& name);
  KROPrdReference* GetReference() const { return _reference; }
  KROPrdProduct* GetFather() const { return _father; }
  // The root of the assembly (the product itself for a root).
  KROPrdProduct* GetRoot();
  int GetChildCount() const { return static_cast<int>(_children.size()); }
  // The child at a 0-based index in the order added, or null.
  KROPrdProduct* GetChild(int index) const;
  // The child of that name, or null.
  KROPrdProduct* FindChild(const std::string& name) const;
  // Every product below this one, depth first in child order (the product
  // itself first when `withSelf`).
  std::vector<KROPrdProduct*> ListDescendants(bool withSelf) const;

  // The position under the father. SetPosition refuses a non-finite or
  // singular position (E_INVALIDARG), keeping the former one.
  HRESULT SetPosition(const double position[12]);
  void GetPosition(double position[12]) const;
  // The position in the root's frame: the positions from the root down to
  // this product, composed (the root's own position included).
  KROMathTransformation GetAbsolutePosition() const;

  // The product's representation in the root's frame, as a new bag the
  // caller owns: a copy of the reference's representation under the
  // absolute position. Null when the reference has no representation.
  std::unique_ptr<KRO3DBagRep> GiveRep() const;

  // The document whose root this product's root is (borrowed), or null
  // for an assembly no document holds. The document sets and clears the
  // link (SetDocument, on its root only).
  KRODocument* GetDocument() const;
  void SetDocument(KRODocument* document) { _document = document; }

  // When the assembly this product belongs to last changed: a product
  // added, removed, moved or renamed anywhere under its root, or the part
  // number or shapes of a reference one of them is an instance of. Later
  // changes give larger values; a document compares it to know it changed.
  unsigned long GetRevision() const;

 protected:
  ~KROPrdProduct() override;

 private:
  KROPrdProduct(KROPrdReference* reference, const std::string& name, KROPrdProduct* father);
  KROPrdReference* _reference;  // one reference held
  std::string _name;
  KROPrdProduct* _father;
  std::vector<KROPrdProduct*> _children;  // one reference held on each
  KROMathTransformation _position;
  unsigned long _revision = 0;  // meaningful on a root: its last change's stamp
  KRODocument* _document = nullptr;  // on a root: the document holding it (not held)
  void Changed();
};
// Whether an object is a product (KROIProduct) made from a part document.
KRO_PRODUCTMODEL_EXPORT bool KROPrdIsAProductFromKROPart(KROBaseUnknown* product);
#endif
