// STEP export of product and part documents: the product structure, the
// placements of its occurrences and the bodies of its parts, in one
// CONFIG_CONTROL_DESIGN file.
#include "KROAsmToStepMonitor.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KROAP203Frame.h"
#include "KRODictionary.h"
#include "KRODocument.h"
#include "KROError.h"
#include "KROExchangeEngine.h"
#include "KROExchangeResults.h"
#include "KROIConvert.h"
#include "KROLateTypes.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROSTEPInterface.h"
#include "KROStepError.h"
#include "KROStepTools.h"
#include "KROStepTraceLine.h"
#include "KROTieBase.h"

KRO_IMPLEMENT_CLASS(KROAsmToStepMonitor, KROBaseUnknown, "StepDataExchange")

namespace {

// How far a written position's rotation columns may be from orthonormal.
constexpr double kRigidTolerance = 1e-9;

int Put(SdaiAppInstance* inst, const char* attr, const SdaiPrimitiveH& v) { return inst->PutAttr(attr, v.Kind(), v); }

SdaiAppInstance* Point(SdaiModel* model, const double xyz[3]) {
  SdaiAppInstance* p = model->CreateEntityInstance("CARTESIAN_POINT");
  Put(p, "NAME", "");
  SdaiAggrInstance* c = p->CreateAggrInstance("COORDINATES");
  for (int i = 0; i < 3; ++i) c->AddMember(SdaiPrimitiveH(xyz[i]));
  return p;
}

SdaiAppInstance* Direction(SdaiModel* model, const double xyz[3]) {
  SdaiAppInstance* d = model->CreateEntityInstance("DIRECTION");
  Put(d, "NAME", "");
  SdaiAggrInstance* c = d->CreateAggrInstance("DIRECTION_RATIOS");
  for (int i = 0; i < 3; ++i) c->AddMember(SdaiPrimitiveH(xyz[i]));
  return d;
}

// A placement at `origin` whose z axis and x axis are the given columns.
SdaiAppInstance* Placement(SdaiModel* model, const double origin[3], const double z[3], const double x[3]) {
  SdaiAppInstance* a = model->CreateEntityInstance("AXIS2_PLACEMENT_3D");
  Put(a, "NAME", "");
  Put(a, "LOCATION", SdaiPrimitiveH(Point(model, origin)));
  Put(a, "AXIS", SdaiPrimitiveH(Direction(model, z)));
  Put(a, "REF_DIRECTION", SdaiPrimitiveH(Direction(model, x)));
  return a;
}

[[noreturn]] void Fail(const char* what, const std::string& name) {
  KROStepTraceLine(3, "<E> KROAsmToStepMonitor: %s %s\n", what, name.c_str());
  KROStepError* e = new KROStepError();
  e->AddNLSParameter(name.c_str());
  KRO_THROW(e);
}

// Whether the position is a rotation and a translation.
bool IsRigid(const double c[12]) {
  for (double v : std::vector<double>(c, c + 12))
    if (!std::isfinite(v)) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) {
      const double dot = c[3 * i] * c[3 * j] + c[3 * i + 1] * c[3 * j + 1] + c[3 * i + 2] * c[3 * j + 2];
      if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > kRigidTolerance) return false;
    }
  const double det = c[0] * (c[4] * c[8] - c[5] * c[7]) - c[3] * (c[1] * c[8] - c[2] * c[7]) +
                     c[6] * (c[1] * c[5] - c[2] * c[4]);
  return det > 0;
}

// The last name of a path: what follows its last separator.
std::string FileName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Whether two products hold the same children, at the same positions, of the
// same references, down to the leaves.
bool SameStructure(const KROPrdProduct* a, const KROPrdProduct* b) {
  if (a == b) return true;
  if (a->GetChildCount() != b->GetChildCount()) return false;
  for (int i = 0; i < a->GetChildCount(); ++i) {
    const KROPrdProduct* ca = a->GetChild(i);
    const KROPrdProduct* cb = b->GetChild(i);
    double pa[12], pb[12];
    ca->GetPosition(pa);
    cb->GetPosition(pb);
    if (ca->GetName() != cb->GetName() || ca->GetReference() != cb->GetReference()) return false;
    for (int k = 0; k < 12; ++k)
      if (pa[k] != pb[k]) return false;
    if (!SameStructure(ca, cb)) return false;
  }
  return true;
}

// SDAI events of the export go to the STEP trace unless the caller
// installed a handler of its own.
void TraceEvent(const SdaiErrorEvent& event) {
  KROStepTraceLine(1, "SDAI error %d: %s\n", event.Code(), event.Message());
}

// One export: the model being filled and what has been written to it. The
// model and its repository go with the object, on every path.
class StepExport {
 public:
  StepExport() {
    _handler = SdaiErrorEvent::GetErrorHandler();
    if (!_handler || _handler == &SdaiErrorEvent::DefaultErrorHandler) SdaiErrorEvent::SetErrorHandler(&TraceEvent);
    _repo = SdaiSession::CurrentSession()->OpenVolatileModelRepo("REPO");
    _model = _repo ? _repo->CreateModel("ASSEMBLY", "CONFIG_CONTROL_DESIGN") : nullptr;
    if (!_model) Fail("cannot make a model of the schema", "CONFIG_CONTROL_DESIGN");
    _frame = KROAP203WriteFrame(_model);
  }
  ~StepExport() {
    if (_repo) _repo->Close();
    if (SdaiErrorEvent::GetErrorHandler() == &TraceEvent) SdaiErrorEvent::SetErrorHandler(_handler);
  }
  StepExport(const StepExport&) = delete;
  StepExport& operator=(const StepExport&) = delete;

  // A part document: one product "Part" holding its bodies.
  void WritePart(KRODocument* part) {
    const Written w = NewProduct("Part", "Part", "PRODUCT_DEFINITION", nullptr);
    Transcribe(part, w, "Part");
  }

  // A product document: its root, every reference below it once, every
  // product below the root as an occurrence of its reference.
  void WriteAssembly(KROPrdDocument* document) {
    KROPrdProduct* root = document->GetRootProduct();
    if (!root) Fail("product document without root", document->StorageName().ConvertToUTF8());
    // Products below the root, counted before anything is written.
    const std::string number = root->GetReference()->GetPartNumber();
    const Written w = NewProduct(number, number, "PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS",
                                 root->GetReference());
    Document(w, document->StorageName().ConvertToUTF8());
    _written[root->GetReference()] = {w, root};
    if (KROBaseUnknown* part = root->GetReference()->GetPart()) Transcribe(part, w, number);
    Children(root, w);
  }

  // The management data of everything written, then the file at the path.
  void Close(const std::string& path) {
    KROAP203WriteManagement(_frame, _products, _occurrences);
    if (!KROStepTools::WriteExchangeStructure(_model, SdaiString(path))) Fail("cannot write the file", path);
  }

 private:
  struct Written {
    SdaiAppInstance* definition = nullptr;
    SdaiAppInstance* shape = nullptr;    // the product's SHAPE_REPRESENTATION
    SdaiAppInstance* context = nullptr;  // its own context
    SdaiAppInstance* origin = nullptr;   // its identity placement
  };
  struct Seen {
    Written written;
    const KROPrdProduct* first = nullptr;  // the product it was written for
  };

  // A product, its formation and definition, its shape with a context of its
  // own and an identity placement among its items.
  Written NewProduct(const std::string& id, const std::string& name, const char* definitionEntity,
                     const KROPrdReference*) {
    const KROAP203Product p = KROAP203WriteProduct(_frame, id, name, definitionEntity);
    _products.push_back(p);
    Written w;
    w.definition = p.definition;
    w.context = KROAP203NewContext(_frame);
    static const double zero[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    w.origin = Placement(_model, zero, z, x);
    w.shape = _model->CreateEntityInstance("SHAPE_REPRESENTATION");
    Put(w.shape, "NAME", "");
    w.shape->CreateAggrInstance("ITEMS")->AddMember(SdaiPrimitiveH(w.origin));
    Put(w.shape, "CONTEXT_OF_ITEMS", SdaiPrimitiveH(w.context));
    SdaiAppInstance* pds = _model->CreateEntityInstance("PRODUCT_DEFINITION_SHAPE");
    Put(pds, "NAME", "");
    Put(pds, "DESCRIPTION", "");
    Put(pds, "DEFINITION", SdaiPrimitiveH(p.definition));
    SdaiAppInstance* sdr = _model->CreateEntityInstance("SHAPE_DEFINITION_REPRESENTATION");
    Put(sdr, "DEFINITION", SdaiPrimitiveH(pds));
    Put(sdr, "USED_REPRESENTATION", SdaiPrimitiveH(w.shape));
    return w;
  }

  // The document naming the file that holds the product.
  void Document(const Written& w, const std::string& path) {
    SdaiAppInstance* type = _model->CreateEntityInstance("DOCUMENT_TYPE");
    Put(type, "PRODUCT_DATA_TYPE", "cad_filename");
    SdaiAppInstance* doc = _model->CreateEntityInstance("DOCUMENT");
    Put(doc, "ID", std::to_string(++_documents).c_str());
    Put(doc, "NAME", FileName(path).c_str());
    Put(doc, "DESCRIPTION", "Name of associated part");
    Put(doc, "KIND", SdaiPrimitiveH(type));
    w.definition->GetAttr("DOCUMENTATION_IDS").AsAggr()->AddMember(SdaiPrimitiveH(doc));
  }

  // The bodies of a part document, in a representation tied to the
  // product's shape.
  void Transcribe(KROBaseUnknown* document, const Written& w, const std::string& name) {
    if (!document || !document->IsAKindOf("KROPart")) return;
    void* made = nullptr;
    if (KROCreateClassInstance("stp", nullptr, 0, KROIExchangeInterface::ClassId(), &made) != 0 || !made)
      Fail("no STEP exchange for the part of", name);
    KROIExchangeInterface_var out(static_cast<KROBaseUnknown*>(made));
    static_cast<KROBaseUnknown*>(made)->Release();
    KROSTEPInterface* step = dynamic_cast<KROSTEPInterface*>(out->GetImpl(1));
    if (!step || step->InitializeAsOutput(_model, w.context, w.shape) != S_OK)
      Fail("no application protocol for the part of", name);
    const HRESULT rc = KROExchangeEngine(static_cast<KRODocument*>(document), out).RunTranscription();
    ClearResults();
    if (rc != S_OK) Fail("cannot write the bodies of", name);
  }

  // The children of a written product, depth first: a reference met again
  // adds an occurrence only.
  void Children(const KROPrdProduct* parent, const Written& pw) {
    for (int i = 0; i < parent->GetChildCount(); ++i) {
      const KROPrdProduct* child = parent->GetChild(i);
      KROPrdReference* ref = child->GetReference();
      auto found = _written.find(ref);
      Written cw;
      if (found != _written.end()) {
        if (!SameStructure(found->second.first, child)) Fail("instances of different children:", ref->GetPartNumber());
        cw = found->second.written;
      } else {
        const std::string& number = ref->GetPartNumber();
        cw = NewProduct(number, number, "PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS", ref);
        Document(cw, ref->GetPartDocument());
        _written[ref] = {cw, child};
        if (KROBaseUnknown* part = ref->GetPart()) Transcribe(part, cw, number);
        Children(child, cw);
      }
      Occurrence(child, pw, cw);
    }
  }

  // The occurrence of a child in its parent, placed by its position.
  void Occurrence(const KROPrdProduct* child, const Written& pw, const Written& cw) {
    double c[12];
    child->GetPosition(c);
    if (!IsRigid(c)) Fail("position is not a rotation and a translation:", child->GetName());
    const std::string& name = child->GetName();
    SdaiAppInstance* nauo = _model->CreateEntityInstance("NEXT_ASSEMBLY_USAGE_OCCURRENCE");
    Put(nauo, "ID", name.c_str());
    Put(nauo, "NAME", name.c_str());
    Put(nauo, "DESCRIPTION", " ");
    Put(nauo, "REFERENCE_DESIGNATOR", " ");
    Put(nauo, "RELATING_PRODUCT_DEFINITION", SdaiPrimitiveH(pw.definition));
    Put(nauo, "RELATED_PRODUCT_DEFINITION", SdaiPrimitiveH(cw.definition));
    _occurrences.push_back(nauo);
    SdaiAppInstance* pds = _model->CreateEntityInstance("PRODUCT_DEFINITION_SHAPE");
    Put(pds, "NAME", "");
    Put(pds, "DESCRIPTION", "");
    Put(pds, "DEFINITION", SdaiPrimitiveH(nauo));
    // Where the child's frame lies in the parent's.
    SdaiAppInstance* placed = Placement(_model, c + 9, c + 6, c);
    pw.shape->GetAttr("ITEMS").AsAggr()->AddMember(SdaiPrimitiveH(placed));
    SdaiAppInstance* idt = _model->CreateEntityInstance("ITEM_DEFINED_TRANSFORMATION");
    Put(idt, "NAME", "");
    Put(idt, "DESCRIPTION", "");
    Put(idt, "TRANSFORM_ITEM_1", SdaiPrimitiveH(cw.origin));
    Put(idt, "TRANSFORM_ITEM_2", SdaiPrimitiveH(placed));
    SdaiAppInstance* rel = _model->CreateEntityInstance(
        "REPRESENTATION_RELATIONSHIP+REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION+"
        "SHAPE_REPRESENTATION_RELATIONSHIP");
    Put(rel, "NAME", "");
    Put(rel, "DESCRIPTION", "");
    Put(rel, "REP_1", SdaiPrimitiveH(pw.shape));
    Put(rel, "REP_2", SdaiPrimitiveH(cw.shape));
    SdaiSelectH op = rel->GetEntity()->AttrDefinition("TRANSFORMATION_OPERATOR")->Domain()->AsSelect()->CreateSelect();
    op.set(SdaiPrimitiveH(idt));
    Put(rel, "TRANSFORMATION_OPERATOR", SdaiPrimitiveH(op));
    SdaiAppInstance* cdsr = _model->CreateEntityInstance("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION");
    Put(cdsr, "REPRESENTATION_RELATION", SdaiPrimitiveH(rel));
    Put(cdsr, "REPRESENTED_PRODUCT_RELATION", SdaiPrimitiveH(pds));
  }

  SdaiErrorEvent::Handler _handler = nullptr;
  SdaiVolatileModelRepo* _repo = nullptr;
  SdaiModel* _model = nullptr;
  KROAP203Frame _frame;
  std::vector<KROAP203Product> _products;
  std::vector<SdaiAppInstance*> _occurrences;
  std::map<const KROPrdReference*, Seen> _written;
  int _documents = 0;
};

// The converter of the late type "stp", forwarded to a monitor.
class TIEKROIConvertKROAsmToStepMonitor : public KROTieBase<KROIConvert> {
  KRO_DECLARE_CLASS(TIEKROIConvertKROAsmToStepMonitor)
 public:
  explicit TIEKROIConvertKROAsmToStepMonitor(KROBaseUnknown* impl)
      : KROTieBase<KROIConvert>(impl), _monitor(new KROAsmToStepMonitor) {}
  ~TIEKROIConvertKROAsmToStepMonitor() override { _monitor->Release(); }
  void Transcript(KROBaseUnknown* document, KROStreamArea* target) override { _monitor->Transcript(document, target); }

 private:
  KROAsmToStepMonitor* _monitor;
};
KRO_IMPLEMENT_CLASS_KIND(TIEKROIConvertKROAsmToStepMonitor, KROIConvert, KROMetaKindAdapter, "KRONull",
                         "StepDataExchange")

}  // namespace

KRO_EXTERN_C_EXPORT KROBaseUnknown* CreateTIEKROIConvertKROAsmToStepMonitor(KROBaseUnknown* impl) {
  return impl ? new TIEKROIConvertKROAsmToStepMonitor(impl) : nullptr;
}
static KROFillDictionary kroFillStpConvert("stp", "KROIConvert", CreateTIEKROIConvertKROAsmToStepMonitor);

void KROAsmToStepMonitor::Transcript(KROBaseUnknown* document, KROStreamArea* target) {
  KROStepTraceLine(3, "Debut de la fonction KROAsmToStepMonitor::Transcript\n");
  if (!target || !document) return;
  const std::string path = target->Get()->ConvertToUTF8();
  if (document->IsAKindOf("KROPrdDocument")) {
    StepExport out;
    out.WriteAssembly(static_cast<KROPrdDocument*>(document));
    out.Close(path);
  } else if (document->IsAKindOf("KROPart")) {
    StepExport out;
    out.WritePart(static_cast<KRODocument*>(document));
    out.Close(path);
  } else {
    KROStepTraceLine(3, "<E> Le document n'est ni un KROProduct ni un KROPart\n");
  }
  KROStepTraceLine(3, "Fin de la fonction KROAsmToStepMonitor::Transcript\n");
}
