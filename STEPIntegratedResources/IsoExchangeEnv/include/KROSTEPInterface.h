#ifndef KROSTEPInterface_h
#define KROSTEPInterface_h
#include <memory>
#include <vector>

#include "KROExchangeInterfaces.h"
#include "KROIsoExchangeEnvExport.h"
#include "KROUnicodeString.h"
#include "StepRuntimeSession.h"

class KROExchangeMapping;

// One STEP exchange over one SDAI model, the extension of the late types
// "stp", "step", "STP" and "STEP". Answers KROIExchangeInterface through an
// adapter. Needs the application-protocol interface on its environment.
class KRO_ISOEXCHANGEENV_EXPORT KROSTEPInterface : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROSTEPInterface)
 public:
  KROSTEPInterface();
  // Copies share the model, context, representation and environment; the
  // model read or opened by the exchange is deleted with the last copy.
  KROSTEPInterface(const KROSTEPInterface& other);
  KROSTEPInterface& operator=(const KROSTEPInterface& other);

  virtual HRESULT InitializeAsOutput(const KROUnicodeString& name);
  virtual HRESULT InitializeAsInput(KRODocument* document);
  virtual HRESULT InitializeAsInput(const KROUnicodeString& name, const KROUnicodeString& extension);
  virtual HRESULT InitializeAsInput(const KROUnicodeString& name);
  virtual HRESULT InitializeMapping(KROExchangeMapping* mapping);
  virtual KROListValKROBaseUnknown_var* GetListOfElements();
  virtual HRESULT Close();
  virtual char* GetInfo();
  virtual KROUnicodeString GetDocName();
  virtual KRODocument* GetDoc();
  virtual HRESULT Clean();

  // Binds the exchange to a model, context and shape representation that the
  // caller opened and keeps (and writes).
  HRESULT InitializeAsOutput(SdaiModel* model, SdaiAppInstance* context, SdaiAppInstance* shapeRepresentation);

  // Binds the exchange to a model the caller keeps, for reading one shape
  // representation: GetListOfElements lists the items of that representation
  // and of those it reaches by SHAPE_REPRESENTATION_RELATIONSHIPs without
  // transformation, each with its own context's unit factors.
  HRESULT InitializeAsInput(SdaiModel* model, SdaiAppInstance* shapeRepresentation);
  SdaiModel* GetSdaiModel() const { return _model; }
  SdaiAppInstance* GetSdaiContext() const { return _context; }
  SdaiAppInstance* GetSdaiShapeRep() const { return _shapeRep; }
  KROBaseUnknown* GetEnvironment() const { return _environment; }

  void StoreElement(SdaiAppInstance* instance, KROUnicodeString& representationName);
  KROListPtrSdaiAppInstance* GetListOfItems(SdaiAppInstance* shapeRepresentation);
  KROListPtrSdaiAppInstance* GetFacesFromShell(SdaiAppInstance* shell);
  // Radians per file plane-angle unit and millimetres per file length unit
  // from the context's units; 1, or 0 when the units cannot be read.
  int GetUnitOfContext(SdaiAppInstance* context, double* angleFactor, double* lengthFactor);

 protected:
  ~KROSTEPInterface() override;

 private:
  double GetConversionFactorByNumber(int prefix);
  std::vector<SdaiAppInstance*> BoundRepresentations() const;
  HRESULT Initialize(const KROUnicodeString& fileName, bool input, const char* failureTrace);
  bool HasAPInterface();
  void NewEnvironment();
  // Deletes the model this exchange opened (with its repository once empty)
  // unless a copy still holds it, and forgets the model and context.
  void ReleaseModel();

  KROUnicodeString _fileName;
  SdaiModel* _model;
  SdaiAppInstance* _context;
  SdaiAppInstance* _shapeRep;
  KROBaseUnknown* _environment;
  std::shared_ptr<SdaiModel*> _ownedModel;  // set when the exchange opened the model
  SdaiAppInstance* _boundInput = nullptr;    // the representation read, in bound input
};

#endif
