#ifndef KROExchangeEngine_h
#define KROExchangeEngine_h
#include "KROExchangeInterfaces.h"

class KRODocument;

// The exchange engine: one transcription between a part document and a file.
// Export: the document's bodies go, one element each, to the writers that the
// output exchange registers in the engine's mapping (StaticMapping), then the
// exchange is closed (its file written). Import: the exchange of the late type
// named by the extension reads the file, and its elements go into a new
// document of the given kind, which the output interface answers (GetDoc).
// Each element's outcome is recorded (PutResult) and reported (StaticReport).
class KRO_EXCHANGE_EXPORT KROExchangeEngine {
 public:
  KROExchangeEngine(KRODocument* document, KROIExchangeInterface_var& output);
  KROExchangeEngine(const KROUnicodeString& name, const KROUnicodeString& extension, const KROUnicodeString& kind);
  // Import from an exchange the caller has already initialised as input
  // (bound to a model it keeps): the new document of the kind is named
  // `name`.
  KROExchangeEngine(KROIExchangeInterface_var& input, const KROUnicodeString& name, const KROUnicodeString& kind);
  ~KROExchangeEngine();
  KROExchangeEngine(const KROExchangeEngine&) = delete;
  KROExchangeEngine& operator=(const KROExchangeEngine&) = delete;

  // 0, or E_FAIL: no document or exchange, no writer registered, a file that
  // cannot be read or whose elements made no body at all (no document is
  // made then; a file without elements makes an empty part) or a file that
  // cannot be written.
  HRESULT RunTranscription();
  // Import, once run: the elements of the file that made no body, or only a
  // skin in place of a solid (their lines of the report have a status other
  // than 1); 0 when every element came in.
  int GetFailedCount() const { return _failed; }
  // Export: the exchange given; import, once run: the exchange of the new
  // document (its GetDoc answers it), null before or after a failure.
  KROIExchangeInterface_var GetOutputInterface() const { return _output; }
  // The document written, or the one read (null until an import succeeds).
  KRODocument* GetDoc() const { return _document; }

 private:
  HRESULT Export();
  HRESULT Import();

  bool _import;
  KRODocument* _document;  // holds a reference
  KROIExchangeInterface_var _output;
  KROIExchangeInterface_var _input;  // given by the caller, already initialised
  KROUnicodeString _name, _extension, _kind;
  int _failed = 0;
};

#endif
