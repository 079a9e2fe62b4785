#ifndef KROExchangeInterfaces_h
#define KROExchangeInterfaces_h
#include "KROBaseUnknown.h"
#include "KROExchangeExport.h"
#include "KROListVal.h"
#include "KROUnicodeString.h"

// Interfaces of the exchange engine: the exchange (a file format's reader and
// writer), the writer of one element, and the properties of an element.

class KRODocument;
class KROExchangeMapping;


// One exchange of a file format. Status answers: 0, E_FAIL, E_NOINTERFACE.
class KRO_EXCHANGE_EXPORT KROIExchangeInterface : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeInterface)
 public:
  virtual HRESULT InitializeAsInput(KRODocument* document) = 0;
  virtual HRESULT InitializeAsInput(const KROUnicodeString& name, const KROUnicodeString& extension) = 0;
  virtual HRESULT InitializeAsInput(const KROUnicodeString& name) = 0;
  virtual HRESULT InitializeAsOutput(const KROUnicodeString& name) = 0;
  virtual HRESULT InitializeMapping(KROExchangeMapping* mapping) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT Clean() = 0;
  // A new list, owned by the caller, of the objects read.
  virtual KROListValKROBaseUnknown_var* GetListOfElements() = 0;
  virtual char* GetInfo() = 0;
  virtual KROUnicodeString GetDocName() = 0;
  virtual KRODocument* GetDoc() = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeInterface);

// Writer of one element into an exchange.
class KRO_EXCHANGE_EXPORT KROIExchangeElement : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeElement)
 public:
  virtual KROBaseUnknown_var Create(KROBaseUnknown_var& element, KROIExchangeInterface_var& exchange) = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeElement);

// Properties of an exchanged element.
class KRO_EXCHANGE_EXPORT KROIExchangeProperty : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIExchangeProperty)
 public:
  virtual char* GetName() = 0;             // a new string (delete[]), or null
  virtual int GetColor(int& r, int& g, int& b) = 0;  // 1 when the element has a colour
  virtual short IsShow() = 0;              // 0 hidden
  virtual int GetType() = 0;
  virtual void GetType(KROUnicodeString& type) = 0;
  virtual char* GetInfo() = 0;             // a new string (delete[]), or null
  virtual int GetId() = 0;
};
KRO_DECLARE_HANDLER(KROIExchangeProperty);

// The platform's release number (KROPLT_NOVRA_LEVEL, 5 when unset), read at
// every call: at 4 and above hidden elements are not exported and read solids
// and shells are handed over whole.
KRO_EXTERN_C_EXPORT int KRODXGetNovraLevel();

#endif
