#ifndef StepRuntimeSession_h
#define StepRuntimeSession_h
#include <memory>
#include <string>
#include <vector>

#include "StepRuntimeTypes.h"

// SDAI session, repositories, models, error events and the dictionary
// repository with its restoring service.

// Codes of error events.
enum SdaiErrorCode {
  sdaiNO_ERR = 0,
  sdaiSY_ERR = 1000,   // system error: a file that cannot be opened or written
  sdaiSC_NEXS = 110,   // schema unknown
  sdaiED_NDEF = 300,   // entity unknown to the schema
  sdaiED_NVLD = 310,   // entity cannot be instantiated here
  sdaiAT_NDEF = 400,   // attribute unknown to the entity
  sdaiVA_NSET = 500,   // value not set
  sdaiVT_NVLD = 510,   // value of the wrong kind
  sdaiIX_NVLD = 520,   // index out of range
  sdaiFL_SYNTAX = 900, // file: syntax or structure error
  sdaiFL_BOUND = 910,  // file: a bound on nesting, lengths or counts exceeded
  sdaiFL_INST = 920    // file: an instance dropped or a value left unset
};

// One error event: code and text.
class KRO_STEPRUNTIME_EXPORT SdaiErrorEvent {
 public:
  typedef void (*Handler)(const SdaiErrorEvent& event);
  SdaiErrorEvent(int code, std::string message) : _code(code), _message(std::move(message)) {}
  int Code() const { return _code; }
  const char* Message() const { return _message.c_str(); }

  // The process-wide handler called for every event; null for none.
  static void SetErrorHandler(Handler handler);
  static Handler GetErrorHandler();
  // Writes "SDAI error <code>: <text>" as one line on standard error.
  static void DefaultErrorHandler(const SdaiErrorEvent& event);
  // Raises an event: counts it in the session, logs it while logging is on,
  // and calls the handler.
  static void Raise(int code, const std::string& message);

 private:
  int _code;
  std::string _message;
};

class SdaiRepo;
class SdaiVolatileModelRepo;
class SdaiDictionaryRepo;

// A schema of the dictionary: entities, defined types and the complex
// combinations it allows. Schemas belong to the dictionary repository.
class KRO_STEPRUNTIME_EXPORT SdaiSchema {
 public:
  ~SdaiSchema();
  SdaiSchema(const SdaiSchema&) = delete;
  SdaiSchema& operator=(const SdaiSchema&) = delete;
  const char* Name() const { return _name.c_str(); }
  // Entity by name (case-insensitive; complex names in any order), or null.
  const SdaiEntity* GetEntity(const char* name) const;
  const SdaiEntity* GetEntity(const char* name, size_t length) const;
  int GetEntityCount() const { return static_cast<int>(_entities.size()); }
  const SdaiEntity* GetEntity(int i) const { return _entities[i]; }
  // A named type (defined type or entity) by name, or null.
  const SdaiType* Type(const char* name) const;
  int GetDefinedTypeCount() const { return static_cast<int>(_definedTypes.size()); }
  const SdaiType* GetDefinedType(int i) const { return _definedTypes[i]; }
  // The complex entity of simple entities of this schema (any order, each
  // once), made on first use when the schema's supertype rules allow the
  // combination: every supertype of each entity is among them, they form one
  // supertype graph, at least two of them are subtypes of none of the others
  // and none of those is abstract, and no ONEOF of the schema has two of its
  // alternatives among them. Made entities are found by GetEntity from then
  // on (the entity list above keeps the schema's own). Null otherwise, with
  // the reason in why when given.
  const SdaiEntity* ComplexEntity(const std::vector<const SdaiEntity*>& parts, std::string* why = nullptr) const;
  // A stand-in for an entity outside the dictionary, met in a file: no
  // attributes, of no schema, a kind of nothing (kind tests on its instances
  // fail). One per name, made on first use; GetEntity does not find it.
  const SdaiEntity* UnknownEntity(const std::string& name) const;

 private:
  friend class kro_platform::SdaiSchemaBuilder;
  SdaiSchema();
  struct Index;
  std::string _name;
  std::vector<std::unique_ptr<SdaiType>> _types;
  std::vector<std::unique_ptr<SdaiAttr>> _attrs;
  std::vector<const SdaiEntity*> _entities;
  std::vector<const SdaiType*> _definedTypes;
  std::unique_ptr<Index> _index;
};

// A model: the instances of one schema, labelled #1, #2, ... in creation
// order (a read file keeps its labels).
class KRO_STEPRUNTIME_EXPORT SdaiModel {
 public:
  const char* Name() const;
  SdaiRepo* Repo() const;
  const SdaiSchema* Underlying_schema() const;
  // Entity of the schema by name, or null (no event).
  const SdaiEntity* GetEntityDefinition(const char* name) const;
  // A new instance of the named entity; null with an error event when unknown.
  SdaiAppInstance* CreateEntityInstance(const char* name);
  // Every instance, in creation order.
  long GetInstanceCount() const;
  SdaiAppInstance* GetInstance(long i) const;  // from 0
  // The instances of an entity and its subtypes, in creation order.
  void GetExtent(const SdaiEntity* entity, KROListPtrSdaiAppInstance& out) const;
  long GetExtentSize(const SdaiEntity* entity) const;
  // The instance of a label, or null.
  SdaiAppInstance* FindInstance(long long label) const;
  long long GetNextLabel() const;

  // Internal.
  kro_platform::SdaiModelData& Data() const { return *_data; }
  SdaiModel(SdaiRepo* repo, const std::string& name, const SdaiSchema* schema);
  ~SdaiModel();
  SdaiModel(const SdaiModel&) = delete;
  SdaiModel& operator=(const SdaiModel&) = delete;

 private:
  std::unique_ptr<kro_platform::SdaiModelData> _data;
};

// A repository: holds models until they are deleted.
class KRO_STEPRUNTIME_EXPORT SdaiRepo {
 public:
  virtual ~SdaiRepo();
  SdaiRepo(const SdaiRepo&) = delete;
  SdaiRepo& operator=(const SdaiRepo&) = delete;
  const char* Name() const { return _name.c_str(); }
  // A new model on a schema known to the dictionary; null with an error event
  // when the schema is unknown.
  SdaiModel* CreateModel(const char* modelName, const char* schemaName);
  // Deletes the model with its instances and sets the pointer to null.
  void DeleteModel(SdaiModel*& model);
  int GetModelCount() const { return static_cast<int>(_models.size()); }
  SdaiModel* GetModel(int i) const { return _models[i].get(); }
  // Closes the repository: deletes its models and the repository itself.
  void Close();

 protected:
  explicit SdaiRepo(const std::string& name) : _name(name) {}

 private:
  std::string _name;
  std::vector<std::unique_ptr<SdaiModel>> _models;
};

class KRO_STEPRUNTIME_EXPORT SdaiVolatileModelRepo : public SdaiRepo {
 public:
  explicit SdaiVolatileModelRepo(const std::string& name) : SdaiRepo(name) {}
};

// The session (one per process): repositories and event logging.
class KRO_STEPRUNTIME_EXPORT SdaiSession {
 public:
  static SdaiSession* CurrentSession();
  void StartEventLogging();
  void StopEventLogging();
  bool IsLogging() const { return _logging; }
  // A new volatile repository on every call, even for a name in use.
  SdaiVolatileModelRepo* OpenVolatileModelRepo(const char* name);
  int GetRepoCount() const { return static_cast<int>(_repos.size()); }
  // Events raised since the process started, and the last ones logged while
  // logging was on (at most 256, oldest dropped).
  long GetEventCount() const { return _eventCount; }
  const std::vector<SdaiErrorEvent>& GetEventLog() const { return _log; }
  void ClearEventLog() { _log.clear(); }

  // Internal.
  void RecordEvent(const SdaiErrorEvent& event);
  void CloseRepo(SdaiRepo* repo);

 private:
  SdaiSession() = default;
  bool _logging = false;
  long _eventCount = 0;
  std::vector<SdaiErrorEvent> _log;
  std::vector<std::unique_ptr<SdaiRepo>> _repos;
};

// Empty hook kept for dictionary conventions.
class KRO_STEPRUNTIME_EXPORT CkmDictionary {};

// The dictionary repository: schemas registered by their libraries.
class KRO_STEPRUNTIME_EXPORT SdaiDictionaryRepo {
 public:
  typedef void (*Loader)();
  static SdaiDictionaryRepo* TheOne();
  // Registers the loader of a schema; the loader runs when the schema is
  // first needed. Answers the registration number (from 1).
  int AddPtr(Loader loader, const SdaiString& schemaName);
  // The schema by name (case-insensitive), loaded on first use; null when unknown.
  const SdaiSchema* FindSchema(const char* name);
  // Internal: the restoring service hands the schema it built.
  void AddSchema(std::unique_ptr<SdaiSchema> schema);

 private:
  SdaiDictionaryRepo() = default;
  struct Entry {
    std::string name;
    Loader loader;
  };
  std::vector<Entry> _loaders;
  std::vector<std::unique_ptr<SdaiSchema>> _schemas;
};

// Kept by a library for the life of its schema registration.
class KRO_STEPRUNTIME_EXPORT KROSdaiSchemaDecl {
 public:
  explicit KROSdaiSchemaDecl(int registration) : _registration(registration) {}
  int Registration() const { return _registration; }

 private:
  int _registration;
};

// Builds a schema from its descriptor and relation tables and adds it to the
// repository. Descriptors: Schema(name), EnumerationType(items),
// DefinedType(name,domain), Entity(name,INSTANTIABLE|ABSTRACT,SIMPLE|COMPLEX,
// INDEPENDENT), ExplicitAttr(name), InverseAttr(name), SetType/BagType(element,
// lower,upper), ListType/ArrayType(element,lower,upper,DUPL|UNIQ),
// SelectType(refs), UniquenessRule(name); references are #n (from 1), base
// types StringType, IntegerType, RealType(p), NumberType, BooleanType,
// LogicalType, BinaryType. Relations: #n.Kind(arguments). Answers 1, or 0 with
// an error event naming the first bad entry (nothing is added then).
class KRO_STEPRUNTIME_EXPORT KROSdaiSchemaRestore {
 public:
  static int Restore(SdaiDictionaryRepo* repo, int descriptorCount, const char** descriptors, int relationCount,
                     const char** relations, int version, int release);
};

#endif
