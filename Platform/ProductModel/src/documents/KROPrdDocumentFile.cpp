// The product document in the feature file format.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KROFeatureSpecs.h"
#include "KROIPersistent.h"
#include "KROLateTypes.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROVzmFile.h"

namespace {

// Saves a product document as a container of features and reads it back. Save makes the start-ups,
// lets WriteProduct walk the tree from the root, then writes the container to the storage name.
// Load hands the container to ProductReader, which collects the references by feature name before
// it builds the products downwards from the top one. Products point to their reference by name as
// text, so shared references are still shared after reading. Both directions end in MarkClean,
// whose recorded root revision IsDirty compares with the current one.
const char* const kContainerType = "KROProductContainer";
const char* const kHex = "0123456789abcdef";

// Bag bytes are stored as text because U stops at the first zero byte, which would cut binary data
// short. The byte 0x4f becomes "4f", so the text is twice as long as the data.
std::string ToHex(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index before the start of
    // kHex; the cast keeps it within 128 to 255.
    const unsigned char u = static_cast<unsigned char>(c);
    out += kHex[u >> 4];
    out += kHex[u & 15];
  }
  return out;
}

// Upper-case digits give -1 as well, since ToHex writes lower case.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// False for an odd length or a character that is no lower-case hex digit.
bool FromHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    // The pair "4f" gives 4 * 16 + 15 = 79. After a bad digit, bytes keeps what was decoded before
    // it, so callers must look at the result first.
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

// Numbering starts at 1, so "Position1" belongs to element 0 of a position array and "Position12"
// to element 11.
std::string PositionKey(int k) { return "Position" + std::to_string(k); }

KROUnicodeString U(const std::string& s) { return KROUnicodeString(s.c_str()); }

std::string Text(const KROISpecObject_var& feature, const char* attribute) {
  KROISpecAttribute_var a = KROAdopt(feature->GetAttribute(attribute));
  // A missing attribute reads the same as an empty one; a caller that must tell them apart has to
  // fetch the attribute itself.
  return a.IsNull() ? std::string() : a->GetString(0).ConvertToUTF8();
}

// The start-ups of the format in a new container.
struct Format {
  KROIContainer_var container;
  KROISpecObject_var reference, shape, product;
};

// The attribute names given here are repeated as literals in WriteProduct and ProductReader.
// WriteProduct uses the attributes it fetches without a null check, so a name must change in all
// three places together.
Format NewFormat() {
  Format f;
  f.container = KROAdopt(KROCreateSpecContainer(kContainerType));
  KROISpecObject_var none;
  f.reference = KROAdopt(CreateStartUp("PrdReferenceSU", "PrdReference", "KROISpecObject", f.container, "", none));
  for (const char* a : {"PartNumber", "Active", "Default", "RepresentationFile", "PartDocument"})
    KROAdopt(f.reference->AddAttribute(a, tk_string, sp_IN));
  KROAdopt(f.reference->AddAttribute("Shapes", tk_list, tk_specobject, sp_IN));
  f.shape = KROAdopt(CreateStartUp("PrdShapeSU", "PrdShape", "KROISpecObject", f.container, "", none));
  for (const char* a : {"Name", "Bag"}) KROAdopt(f.shape->AddAttribute(a, tk_string, sp_IN));
  f.product = KROAdopt(CreateStartUp("PrdProductSU", "PrdProduct", "KROISpecObject", f.container, "", none));
  for (const char* a : {"Name", "Reference"}) KROAdopt(f.product->AddAttribute(a, tk_string, sp_IN));
  // A position is spread over twelve attributes, one per coefficient, each holding a double.
  for (int k = 1; k <= 12; ++k) KROAdopt(f.product->AddAttribute(U(PositionKey(k)), tk_any, sp_IN));
  KROAdopt(f.product->AddAttribute("Children", tk_list, tk_specobject, sp_IN));
  return f;
}

// Writes a product and those below it; references are written once each,
// named "Ref.<n>" in the order met.
KROISpecObject_var WriteProduct(Format& f, const KROPrdProduct& product,
                                std::map<const KROPrdReference*, std::string>& references) {
  const KROPrdReference* reference = product.GetReference();
  // Looking up a reference not yet met inserts an empty name, which marks it as still to be
  // written.
  std::string& refName = references[reference];
  if (refName.empty()) {
    // The size already includes the entry just inserted, so the first reference is "Ref.1". When a
    // second product uses that reference, the name is found filled and the whole block is skipped.
    refName = "Ref." + std::to_string(references.size());
    KROISpecObject_var r = KROAdopt(f.reference->Instanciate(U(refName), f.container, 0));
    KROAdopt(r->GetAttribute("PartNumber"))->SetString(U(reference->GetPartNumber()), 0);
    KROAdopt(r->GetAttribute("Active"))->SetString(U(reference->GetActiveShape()), 0);
    KROAdopt(r->GetAttribute("Default"))->SetString(U(reference->GetDefaultShape()), 0);
    KROAdopt(r->GetAttribute("RepresentationFile"))->SetString(U(reference->GetRepresentationFile()), 0);
    KROAdopt(r->GetAttribute("PartDocument"))->SetString(U(reference->GetPartDocument()), 0);
    KROISpecAttribute_var shapes = KROAdopt(r->GetAttribute("Shapes"));
    for (const std::string& name : reference->ListShapes()) {
      KROISpecObject_var s = KROAdopt(f.shape->Instanciate(KROUnicodeString(), f.container, 0));
      KROAdopt(s->GetAttribute("Name"))->SetString(U(name), 0);
      // The bag is embedded in the document as hex text of its vzm bytes; ReadReference undoes
      // both steps in reverse.
      KROAdopt(s->GetAttribute("Bag"))->SetString(U(ToHex(KROWriteVzmBytes(*reference->GetShape(name)))), 0);
      shapes->InsertSpecObject(s, 0, 0, 0);
    }
  }
  KROISpecObject_var p = KROAdopt(f.product->Instanciate(KROUnicodeString(), f.container, 0));
  KROAdopt(p->GetAttribute("Name"))->SetString(U(product.GetName()), 0);
  // The link is the feature name as text, which ProductReader resolves through Find.
  KROAdopt(p->GetAttribute("Reference"))->SetString(U(refName), 0);
  double position[12];
  product.GetPosition(position);
  for (int k = 1; k <= 12; ++k) {
    KROIAny_var any(KROAdopt(p->GetAttribute(U(PositionKey(k)))).get());
    any->SetDouble(position[k - 1]);
  }
  KROISpecAttribute_var children = KROAdopt(p->GetAttribute("Children"));
  // The same map goes down the recursion, so a reference first met deep in one branch is not
  // written again in another.
  for (int i = 0; i < product.GetChildCount(); ++i)
    children->InsertSpecObject(WriteProduct(f, *product.GetChild(i), references), 0, 0, 0);
  return p;
}

// Reading: the references by feature name, then the products from the one
// with no father down. False for anything missing or malformed.
class ProductReader {
 public:
  explicit ProductReader(const KROIContainer_var& container) : _container(container) {}
  ~ProductReader() {
    for (auto& r : _references)
      if (r.second) r.second->Release();
  }
  ProductReader(const ProductReader&) = delete;
  ProductReader& operator=(const ProductReader&) = delete;

  // Returns a root whose reference passes to the caller, or null. Nothing is built until the whole
  // member list has been read, so the order of references and products in the file does not
  // matter.
  KROPrdProduct* Read() {
    std::unique_ptr<KROListValKROISpecObject_var> members(_container->ListMembers());
    KROISpecObject_var top;
    for (int i = 1; i <= members->Size(); ++i) {
      KROISpecObject_var m = (*members)[i];
      // Start-ups are members of the container too, but describe the format and hold no product
      // data.
      if (m->IsStartUp()) continue;
      if (m->IsSubTypeOf("PrdReference")) {
        if (!ReadReference(m)) return nullptr;
      } else if (m->IsSubTypeOf("PrdProduct") && KROAdopt(m->GetFather()).IsNull()) {
        if (!top.IsNull()) return nullptr;  // two roots
        top = m;
      }
    }
    if (top.IsNull()) return nullptr;
    KROPrdReference* rootRef = Find(Text(top, "Reference"));
    if (!rootRef) return nullptr;
    // CreateRoot gives the root a reference of its own, so the contents of the one read from the
    // file are copied into it.
    KROPrdProduct* root = KROPrdProduct::CreateRoot(rootRef->GetPartNumber());
    // The root's reference takes the file's reference's shapes.
    KROPrdReference* own = root->GetReference();
    for (const std::string& name : rootRef->ListShapes())
      own->SetShape(name, std::make_unique<KRO3DBagRep>(*rootRef->GetShape(name)));
    // An empty mark means that none was recorded, so the setter is not called. The marks come
    // after the shapes they name.
    if (!rootRef->GetActiveShape().empty()) own->SetActiveShape(rootRef->GetActiveShape());
    if (!rootRef->GetDefaultShape().empty()) own->SetDefaultShape(rootRef->GetDefaultShape());
    own->SetRepresentationFile(rootRef->GetRepresentationFile());
    own->SetPartDocument(rootRef->GetPartDocument());
    // The map entry is about to change from the file's reference to the root's own. The destructor
    // releases whatever the map holds, so the new entry needs a reference added and the old one
    // must give up its own. Children naming the same reference then share it with the root.
    own->AddRef();
    rootRef->Release();
    _references[Text(top, "Reference")] = own;
    if (!Place(top, root) || !Children(top, root)) {
      root->Release();
      return nullptr;
    }
    return root;
  }

 private:
  KROPrdReference* Find(const std::string& name) const {
    auto it = _references.find(name);
    return it == _references.end() ? nullptr : it->second;
  }

  bool ReadReference(const KROISpecObject_var& feature) {
    const std::string name = feature->GetName().ConvertToUTF8();
    // A second reference feature with the same name makes the file malformed, as products could
    // not tell the two apart.
    if (Find(name)) return false;
    KROPrdReference* reference = new KROPrdReference(Text(feature, "PartNumber"));
    // Entered in the map before the rest is read, so that the destructor releases it if a later
    // step fails.
    _references[name] = reference;
    reference->SetRepresentationFile(Text(feature, "RepresentationFile"));
    reference->SetPartDocument(Text(feature, "PartDocument"));
    KROISpecAttribute_var shapes = KROAdopt(feature->GetAttribute("Shapes"));
    if (shapes.IsNull()) return false;
    std::unique_ptr<KROListValKROISpecObject_var> list(shapes->ListValues(0));
    for (int i = 1; i <= list->Size(); ++i) {
      std::string bytes;
      if (!FromHex(Text((*list)[i], "Bag"), bytes)) return false;
      std::unique_ptr<KRO3DBagRep> bag = KROReadVzmBytes(bytes, "product document");
      if (reference->SetShape(Text((*list)[i], "Name"), std::move(bag)) != S_OK) return false;
    }
    // The marks are read after the shapes, since they refer to them by name. An empty mark is
    // skipped.
    for (const char* mark : {"Active", "Default"}) {
      const std::string shape = Text(feature, mark);
      if (shape.empty()) continue;
      const HRESULT set = std::string(mark) == "Active" ? reference->SetActiveShape(shape)
                                                          : reference->SetDefaultShape(shape);
      // Success codes other than S_OK count as failure here too.
      if (set != S_OK) return false;
    }
    return true;
  }

  static bool Place(const KROISpecObject_var& feature, KROPrdProduct* product) {
    double position[12];
    for (int k = 1; k <= 12; ++k) {
      KROIAny_var any(KROAdopt(feature->GetAttribute(U(PositionKey(k)))).get());
      // A missing coefficient ends the reading before SetPosition, so the product does not receive
      // a partly filled array.
      if (any.IsNull() || any->GetDouble(&position[k - 1]) != S_OK) return false;
    }
    return product->SetPosition(position) == S_OK;
  }

  bool Children(const KROISpecObject_var& feature, KROPrdProduct* product) {
    KROISpecAttribute_var children = KROAdopt(feature->GetAttribute("Children"));
    if (children.IsNull()) return false;
    std::unique_ptr<KROListValKROISpecObject_var> list(children->ListValues(0));
    for (int i = 1; i <= list->Size(); ++i) {
      const KROISpecObject_var& c = (*list)[i];
      KROPrdReference* reference = Find(Text(c, "Reference"));
      if (!reference) return false;
      // Two features naming "Ref.1" get the same reference object, and so the same shapes, while
      // name and position belong to the child.
      KROPrdProduct* child = product->AddProduct(reference, Text(c, "Name"));
      // Goes depth first and stops at the first failure; Read then releases the root and returns
      // null.
      if (!child || !Place(c, child) || !Children(c, child)) return false;
    }
    return true;
  }

  KROIContainer_var _container;
  std::map<std::string, KROPrdReference*> _references;  // one reference held on each
};

}  // namespace

HRESULT KROPrdDocument::Save() {
  const std::string path = StorageName().ConvertToUTF8();
  if (path.empty() || !_root) return E_FAIL;
  // The documents saved with this one go first: a failure leaves this one
  // dirty and its file as it was.
  if (SaveDocumentsToSave() < 0) return E_FAIL;
  Format f = NewFormat();
  // The map lives for one save, so the numbering starts again at "Ref.1" each time.
  std::map<const KROPrdReference*, std::string> references;
  HRESULT status = S_OK;
  try {
    WriteProduct(f, *_root, references);
    KROSaveSpecContainer(f.container, path.c_str());
  } catch (const KROErrorThrow&) {
    status = E_FAIL;  // the former file stays whole
  }
  // Reached after a failed write as well, because the catch above only records the status.
  // MarkClean below is then skipped and the document stays dirty.
  KRORemoveSpecContainer(f.container);
  if (status == S_OK) MarkClean();
  return status;
}

// On failure the document is still usable: it gets an empty root with the former part number, or
// "Product" if it had no root, keeps its storage name and counts as clean.
HRESULT KROPrdDocument::Load(const char* path) {
  KROPrdProduct* root = nullptr;
  try {
    KROIContainer_var container = KROAdopt(KROLoadSpecContainer(path ? path : ""));
    if (!container.IsNull()) {
      // A container of another type leaves root null and is treated like an unreadable file.
      if (container->GetContainerType() == kContainerType) root = ProductReader(container).Read();
      KRORemoveSpecContainer(container);
    }
  } catch (const KROErrorThrow&) {
    root = nullptr;  // unreadable, foreign or damaged
  }
  // Copied before the old root is released, since the number lives in that root's reference.
  const std::string partNumber = _root ? _root->GetReference()->GetPartNumber() : std::string("Product");
  if (_root) {
    // Another holder may keep the old root, so its link to this document is cut before the
    // release.
    _root->SetDocument(nullptr);
    _root->Release();
  }
  _root = root ? root : KROPrdProduct::CreateRoot(partNumber);
  _root->SetDocument(this);
  // Has to follow the change of root, because it records the new root's revision.
  MarkClean();
  if (!root) return E_FAIL;
  SetStorageName(KROUnicodeString(path));
  return S_OK;
}

// Dirty by flag or by revision: a document marked clean at revision 7 is dirty once its root
// reports 8, without the product code having to set the flag.
bool KROPrdDocument::IsDirty() const { return _dirty || (_root && _root->GetRevision() != _cleanRevision); }

void KROPrdDocument::MarkClean() {
  _dirty = false;
  _cleanRevision = _root ? _root->GetRevision() : 0;
}

// The documents' persistence for those saving them, and the product kind's
// reading.
namespace {
KROBaseUnknown* CreateTIEKROIPersistentKROPrdDocument(KROBaseUnknown* o) {
  return KROMakeTie<KROPersistentTie<KROPrdDocument>>(o);
}
const KROFillLateTypeDictionary kro_prd_persistent("KROPrdDocument", KROIPersistent::MetaObject(),
                                                   &CreateTIEKROIPersistentKROPrdDocument);
}  // namespace

HRESULT KROPrdLoadDocument(KRODocument* document, const char* path) {
  // The kind check makes the cast below valid, as the loader receives a plain KRODocument.
  if (!document || !document->IsAKindOf(KROPrdDocument::MetaObject())) return E_FAIL;
  return static_cast<KROPrdDocument*>(document)->Load(path);
}
