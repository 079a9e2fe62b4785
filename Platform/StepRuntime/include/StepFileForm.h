#ifndef StepFileForm_h
#define StepFileForm_h
#include <memory>
#include <string>
#include <vector>

#include "StepRuntimeSession.h"

// STEP physical files (clear-text exchange structure): reading into a model
// and writing a model with its header.

// Result codes of ReadStepFile.
enum StepReadResult {
  StepReadOk = 0,
  StepReadCannotOpen = 1,   // the file cannot be opened or mapped
  StepReadSyntax = 2,       // the file is not a well-formed exchange structure
  StepReadBound = 3,        // nesting, a string, a list or the instance count exceeds its bound
  StepReadBadModel = 4      // no model, or a model without schema
};

// Reads the file into the model (against the model's schema, whatever the
// file's FILE_SCHEMA says). Instances of entities outside the dictionary
// (also complex instances naming one) are kept as they are, with an error
// event: their records are written back unchanged and references to them
// stay. Complex instances that the schema's supertype rules allow are read
// (SdaiSchema::ComplexEntity). Instances of abstract entities, of forbidden
// combinations, with the wrong number of attributes or a label already used
// (in the file or the model) are dropped with an error event; values that do
// not fit their attribute, and references to labels the file does not
// define, are left unset with an error event. A file that
// cannot be opened or parsed, or that exceeds a bound, adds nothing to the
// model and answers a non-zero StepReadResult with an error event. mode is
// reserved (0).
KRO_STEPRUNTIME_EXPORT int ReadStepFile(SdaiModel* model, const char* fileName, int mode);
// The same from memory.
KRO_STEPRUNTIME_EXPORT int ReadStepBuffer(SdaiModel* model, const char* data, size_t size);

// Bounds of the reader.
struct StepReadLimits {
  int maxDepth = 64;                      // nesting of lists and typed values
  size_t maxStringBytes = size_t(1) << 24; // one string or binary
  size_t maxListLength = size_t(1) << 26;  // members of one list
  size_t maxInstances = size_t(1) << 28;   // instances of one file
};
KRO_STEPRUNTIME_EXPORT void SetStepReadLimits(const StepReadLimits& limits);
KRO_STEPRUNTIME_EXPORT StepReadLimits GetStepReadLimits();

// A list of strings of a header record.
class KRO_STEPRUNTIME_EXPORT SdaiListClassOfSdaiString {
 public:
  void Append(const SdaiString& s) { _items.push_back(s); }
  int Size() const { return static_cast<int>(_items.size()); }
  const SdaiString& operator[](int i) const { return _items[i]; }  // from 0

 private:
  std::vector<SdaiString> _items;
};

class KRO_STEPRUNTIME_EXPORT StepFileDescription {
 public:
  SdaiListClassOfSdaiString& Description() { return _description; }
  const SdaiListClassOfSdaiString& Description() const { return _description; }

 private:
  SdaiListClassOfSdaiString _description;
};

class KRO_STEPRUNTIME_EXPORT StepFileName {
 public:
  void Name(const SdaiString& s) { _name = s; }
  const SdaiString& Name() const { return _name; }
  SdaiListClassOfSdaiString& Author() { return _author; }
  const SdaiListClassOfSdaiString& Author() const { return _author; }
  SdaiListClassOfSdaiString& Organization() { return _organization; }
  const SdaiListClassOfSdaiString& Organization() const { return _organization; }
  void OriginatingSystem(const SdaiString& s) { _system = s; }
  const SdaiString& OriginatingSystem() const { return _system; }
  void PreprocessorVersion(const SdaiString& s) { _preprocessor = s; }
  const SdaiString& PreprocessorVersion() const { return _preprocessor; }
  void Authorisation(const SdaiString& s) { _authorisation = s; }
  const SdaiString& Authorisation() const { return _authorisation; }

 private:
  SdaiString _name, _system, _preprocessor, _authorisation;
  SdaiListClassOfSdaiString _author, _organization;
};

// The exchange structure of a model: its header records and the writing of
// the file. The time stamp (UTC) and the schema name are filled at writing.
class KRO_STEPRUNTIME_EXPORT StepExchangeStructure {
 public:
  explicit StepExchangeStructure(SdaiModel* model);
  SdaiModel* Model() const { return _model; }
  StepFileDescription& FileDescription() { return _description; }
  StepFileName& FileName() { return _fileName; }
  // Writes the file (null: the header's name) to a temporary name in the
  // target directory, then renames it. Answers 0, or non-zero with an error
  // event carrying the system's error text (nothing is left behind then). A
  // real that is not finite has no form in a file: the write fails with an
  // event naming its instance and attribute, and the target is left as it was.
  int WriteExchangeStructure(const char* fileName = nullptr);
  // The whole file as text (the time stamp given, or the current time when
  // null); empty, with the event above, when a real is not finite.
  std::string ToText(const char* timeStamp = nullptr) const;

 private:
  SdaiModel* _model;
  StepFileDescription _description;
  StepFileName _fileName;
};

#endif
