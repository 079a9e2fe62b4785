#ifndef KROhkDbgPilot_h
#define KROhkDbgPilot_h
// Debug pilot of the thickness units, their failure points and the log of
// special cases met and handled.
//
// The pilot reads the file named by KROPLXDebugThickFile while
// KROPLXDebugThickPilot is set and does not begin with "NoDebug" or
// "NODEBUG": a "dbg" section gives each source unit (a row of the unit
// table) its debug level, a "checkpt" section its check-point level, and
// sections named after values override options.
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "KROBrepOpsExport.h"

class KROError;
class KROPLXOutput;

class KRO_BREPOPS_EXPORT KROhkDbgPilot {
 public:
  enum { NbRows = 140 };
  explicit KROhkDbgPilot(int16_t wildcardMatching = 0, int16_t checkPointReading = 0);
  ~KROhkDbgPilot();
  KROhkDbgPilot(const KROhkDbgPilot&) = delete;
  KROhkDbgPilot& operator=(const KROhkDbgPilot&) = delete;

  // Level of a row (1..140) for the unit's static initialisation; the first
  // call creates the process-wide pilot. 0 for index 0 or below.
  static int16_t InitDbg(int index);
  static int16_t InitCheckPt(int index);
  static KROhkDbgPilot* Get();
  // Reads the "dbg" or the "checkpt" section again.
  void Init(const char* sectionName, int16_t defaultLevel);
  int16_t GetDbg(int index) const;
  // Sets a row's debug level as the pilot file would (ignored outside 1..140).
  void SetDbg(int index, int16_t level);
  int16_t GetCheckPt(int index) const;
  // Named value: type 0 short, 1 long, 2 double, 3 text (a new copy the
  // caller frees with delete[]). Answers 1 when the value was set.
  int InitVal(const char* name, void* value, int type, const void* defaultValue);
  // The unit name of a row ("TopologicalOperators/Thick.m/src/" and the file).
  const char* GetRowName(int index) const;
  void UpdateBftierOutput(int appendMode, KROPLXOutput* output);
  KROPLXOutput* GetBftierOutput() const { return _bftierOutput.get(); }
  // Whether dumps print addresses instead of tags: the process-wide switch
  // KROhkShowAddr, which the named value "ShowAddr" of the process-wide
  // pilot sets when the pilot gives it (off by default).
  static bool ShowAddresses();

 private:
  void ReadLevels(const char* section, std::vector<int16_t>& levels);

  std::vector<std::string> _rows;
  int16_t _envFallback = 0;
  std::string _path;
  int16_t _readable = 0;
  int16_t _wildcard;
  int16_t _checkPoints;
  std::vector<int16_t> _dbg, _checkpt;
  std::unique_ptr<KROPLXOutput> _bftierOutput;
  std::unique_ptr<FILE, int (*)(FILE*)> _bftierFile{nullptr, fclose};
};

// Whether dumps show addresses: 0 until the named value "ShowAddr" is read
// (by ShowAddresses, and by a run context from its pilot when it is made)
// or a caller sets it.
KRO_BREPOPS_EXPORT extern int16_t KROhkShowAddr;
// An address as dumps show it: "0x" and 8 uppercase hexadecimal digits when
// ShowAddresses() answers true, else "<NOT NULL>" or, for null,
// "0x00000000".
KRO_BREPOPS_EXPORT std::string FormatTraceAddress(const void* pointer);

typedef void (*KROhkThrower)(void* data);
// Failure point: logs "BFTIER <number> in <unit>" and raises through the
// thrower (which does not return).
KRO_BREPOPS_EXPORT void KRObftier(int number, const char* sourceUnit, KROhkThrower thrower, void* data);
// The thrower of every failure point: raises the error object given as data.
KRO_BREPOPS_EXPORT void KROErrThrower(void* error);
// Raises KROTopOpIntError 13 "TopOpIntShell" at a failure point of a unit.
[[noreturn]] KRO_BREPOPS_EXPORT void KROhkFail(int number, const char* sourceUnit);
// Raises KROTopOpIntError 14 "TopOpIntNotImplemented" at a failure point of
// a unit: a run reached a stage that is not built yet.
[[noreturn]] KRO_BREPOPS_EXPORT void KROhkNotImplemented(int number, const char* sourceUnit);

// Writes an address when ShowAddresses() answers true, else "<tag>".
KRO_BREPOPS_EXPORT void KROhkTraceAddress(KROPLXOutput& out, const void* address, const char* tag);
// A new debug file (in the debug directory, never an existing path) open
// for writing; null when it cannot be made.
KRO_BREPOPS_EXPORT FILE* KROhkOpenDebugFile(const char* name);

class KROhkContext;
// Special cases met and handled: a line on the special-case stream of the
// context's options and on the failure-point output.
class KRO_BREPOPS_EXPORT KROhkSpecialCase {
 public:
  static void HandleSpecialCase(int number, KROhkContext* context, const char** comment);
  // The line of a special case on a given special-case stream (null: none).
  static void Write(int number, KROPLXOutput* stream, const char** comment);
  // How a run context answers the special-case stream of its options; set
  // by the context unit.
  static void SetStreamOfContext(KROPLXOutput* (*streamOfContext)(KROhkContext*));
#define KRO_SPECIAL_CASE(n) \
  static void SpecialCase##n(KROhkContext* context, const char** comment) { HandleSpecialCase(1##n - 10000, context, comment); }
  KRO_SPECIAL_CASE(0001) KRO_SPECIAL_CASE(0002) KRO_SPECIAL_CASE(0003) KRO_SPECIAL_CASE(0004) KRO_SPECIAL_CASE(0005)
  KRO_SPECIAL_CASE(0006) KRO_SPECIAL_CASE(0007) KRO_SPECIAL_CASE(0008) KRO_SPECIAL_CASE(0009) KRO_SPECIAL_CASE(0010)
  KRO_SPECIAL_CASE(0011) KRO_SPECIAL_CASE(0012) KRO_SPECIAL_CASE(0013) KRO_SPECIAL_CASE(0014) KRO_SPECIAL_CASE(0015)
  KRO_SPECIAL_CASE(0016) KRO_SPECIAL_CASE(0017) KRO_SPECIAL_CASE(0018) KRO_SPECIAL_CASE(0019) KRO_SPECIAL_CASE(0020)
  KRO_SPECIAL_CASE(0021) KRO_SPECIAL_CASE(0022) KRO_SPECIAL_CASE(0023) KRO_SPECIAL_CASE(0024) KRO_SPECIAL_CASE(0025)
  KRO_SPECIAL_CASE(0026) KRO_SPECIAL_CASE(0027) KRO_SPECIAL_CASE(0028) KRO_SPECIAL_CASE(0029) KRO_SPECIAL_CASE(0030)
  KRO_SPECIAL_CASE(0031) KRO_SPECIAL_CASE(0032) KRO_SPECIAL_CASE(0033) KRO_SPECIAL_CASE(0034) KRO_SPECIAL_CASE(0035)
  KRO_SPECIAL_CASE(0036) KRO_SPECIAL_CASE(0037) KRO_SPECIAL_CASE(0038) KRO_SPECIAL_CASE(0039) KRO_SPECIAL_CASE(0040)
  KRO_SPECIAL_CASE(0041) KRO_SPECIAL_CASE(0042) KRO_SPECIAL_CASE(0043) KRO_SPECIAL_CASE(0044) KRO_SPECIAL_CASE(0045)
  KRO_SPECIAL_CASE(0046) KRO_SPECIAL_CASE(0047) KRO_SPECIAL_CASE(0048) KRO_SPECIAL_CASE(0049) KRO_SPECIAL_CASE(0050)
#undef KRO_SPECIAL_CASE
};

#endif
