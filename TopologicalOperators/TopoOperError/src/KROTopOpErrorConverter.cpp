#include "KROTopOpErrorConverter.h"

#include <string>
#include <vector>

#include "KROPLXErrorLog.h"
#include "KROTopOpInError.h"
#include "KROTopOpIntError.h"

namespace {


// The one-blank parameter the summary internal errors carry.
const char* const kBlank = " ";

const int kAllTopoNumber = 18;

// New-style errors of the platform libraries: the converted error keeps the
// caught key and takes the catalog and number (when the caught number is
// below 100) of its row.
struct PlatformFamily {
  const char* className;
  bool input;
  const char* catalog;
  int number;
};
const PlatformFamily kPlatformFamilies[] = {
    {"KROTopObInError", true, "BrepKernel", 19},  {"KROTopObIntError", false, "BrepKernel", 19},
    {"KROGeoOpInError", true, "GeomAlgos", 19},   {"KROGeoOpIntError", false, "GeomAlgos", 19},
    {"KROGeoObInError", true, "GeomKernel", 19},  {"KROGeoObIntError", false, "GeomKernel", 19},
    {"KROMathIntError", false, "MathBase", 17},   {"KROMathInError", true, "MathBase", 17},
};
const int kKeepNumberBelow = 100;

// Older platform errors and the hybrid operators' errors: replaced by a
// summary internal error of this library.
struct SummaryFamily {
  const char* className;
  const char* key;
  int number;
};
const SummaryFamily kSummaryFamilies[] = {
    {"KROTopObjInternalError", "TopOpIntAllTopo", 18}, {"KROTopObjInputError", "TopOpIntAllTopo", 18},
    {"KROHybInputError", "TopOpIntAllTopo", 18},       {"KROHybInternalError", "TopOpIntAllTopo", 18},
    {"KROSubdInternalError", "TopOpIntAllTopo", 18},   {"GeomKernelInternalError", "TopOpIntAllGeo", 19},
    {"GeomKernelInputError", "TopOpIntAllGeo", 19},    {"KROGeoOpeInternError", "TopOpIntAllGeo", 19},
    {"KROGeoOpeInputError", "TopOpIntAllGeo", 19},     {"KROMathInternalError", "TopOpIntMath", 17},
    {"KROMathInputError", "TopOpIntMath", 17},
};

struct Choice {
  const char* key;
  int number;
  bool input;
};

// Older input errors of this library, by number.
Choice ChooseForOldInput(int number) {
  switch (number) {
    case 0x20001:
    case 0x20002:
      return {"TopOpInNull", 0, true};
    case 0x20003:
      return {"TopOpInNullProfileBody", 1, true};
    case 0x20004:
      return {"TopOpInInvalidProfileBody", 2, true};
    case 0x20005:
      return {"TopOpInNullCenterBody", 4, true};
    case 0x20006:
      return {"TopOpInInvalidCenterDimension", 8, true};
    case 0x20007:
    case 0x20008:
      return {"TopOpInNonManifold", 6, true};
    case 0x20009:
      return {"TopOpInInvalidShellOperand", 9, true};
    default:
      return {"TopOpIntAllTopo", kAllTopoNumber, false};
  }
}

// Older internal errors of this library, by number.
Choice ChooseForOldInternal(int number) {
  if (number >= 0x20023 && number <= 0x20026) return {"TopOpIntShell", 13, false};
  if (number >= 0x20027 && number <= 0x20033) return {"TopOpIntDisconnect", 0, false};
  return {"TopOpIntAllTopo", kAllTopoNumber, false};
}

// Discards the caught error and raises its replacement.
[[noreturn]] void Replace(KROError* caught, KROError* replacement, int line) {
  caught->Flush();
  replacement->Throw(__FILE__, line, nullptr);
}

}  // namespace

void KROTopOpErrorConverter(KROError* error) {
  if (!error) return;
  if (KROPLXErrorLog* log = KROPLXErrorLog::Get()) log->Log("Converter", error);

  const int number = error->GetId();

  const bool oldInternal = error->IsAKindOf("TopologicalOperatorsInternalError") != 0;
  if (oldInternal || error->IsAKindOf("TopologicalOperatorsInputError")) {
    const Choice c = oldInternal ? ChooseForOldInternal(number) : ChooseForOldInput(number);
    KROError* converted = nullptr;
    if (c.input) {
      converted = new KROTopOpInError(static_cast<unsigned int>(c.number), c.key, KRO_BREPOPS_CATALOG);
    } else {
      converted = new KROTopOpIntError(static_cast<unsigned int>(c.number), c.key, KRO_BREPOPS_CATALOG);
      if (c.number == kAllTopoNumber) converted->AddNLSParameter(kBlank);
    }
    Replace(error, converted, __LINE__);
  }

  for (const PlatformFamily& f : kPlatformFamilies) {
    if (!error->IsAKindOf(f.className)) continue;
    // The converted error holds its own copies of the key and of the message
    // parameters, taken before the caught error is discarded.
    const std::string key = error->GetMsgId();
    std::vector<std::string> params;
    for (int i = 1; i <= error->GetNLSParameterCount(); ++i) params.emplace_back(error->GetNLSParameter(i));
    KROError* converted = nullptr;
    if (number < kKeepNumberBelow) {
      const unsigned int n = static_cast<unsigned int>(f.number);
      converted = f.input ? static_cast<KROError*>(new KROTopOpInError(n, key.c_str(), f.catalog))
                          : static_cast<KROError*>(new KROTopOpIntError(n, key.c_str(), f.catalog));
    } else {
      converted = f.input ? static_cast<KROError*>(new KROTopOpInError(key.c_str(), f.catalog))
                          : static_cast<KROError*>(new KROTopOpIntError(key.c_str(), f.catalog));
    }
    for (const std::string& p : params) converted->AddNLSParameter(p.c_str());
    Replace(error, converted, __LINE__);
  }

  for (const SummaryFamily& f : kSummaryFamilies) {
    if (!error->IsAKindOf(f.className)) continue;
    KROError* converted = new KROTopOpIntError(static_cast<unsigned int>(f.number), f.key, KRO_BREPOPS_CATALOG);
    converted->AddNLSParameter(kBlank);
    Replace(error, converted, __LINE__);
  }
  // Anything else goes back to the caller untouched.
}
