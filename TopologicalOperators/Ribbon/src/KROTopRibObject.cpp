/*
 * Keeps two class-wide debug levels, trace and check, first read from the environment during
 * static initialisation, and reports failed checks on the standard output object. The getters can
 * raise a zero level from the debug flags, but CheckKO reads the stored check level directly, so a
 * flag counts there only after GetCheckOption has run.
 */
#include "KROTopRibObject.h"

#include <cstdlib>

#include "KROEnvironment.h"
#include "KROPLXOutput.h"
#include "KRORibVisualDebug.h"
#include "KRORibErrors.h"

namespace {

// The decimal level of an environment variable, 0 when unset (as atoi:
// text that is not a number reads 0).
unsigned int ReadLevel(const char* name) {
  const char* text = KROGetEnv(name);
  return text ? static_cast<unsigned int>(std::atoi(text)) : 0u;
}

}  // namespace

unsigned int KROTopRibObject::_TraceOption = ReadLevel("KROTopRibTrace");
unsigned int KROTopRibObject::_CheckOption = ReadLevel("KROTopRibCheck");

KROTopRibObject::~KROTopRibObject() = default;

void KROTopRibObject::Dump(KROPLXOutput& out) { out << "Method Dump not implemented for this class.\n"; }

void KROTopRibObject::Check() {}

int KROTopRibObject::GetTraceOption() {
  // The raised level is stored, so it stays 1 even if the flag is cleared later.
  if (_TraceOption == 0 && GetTopRibDebug(KROTRibTracks)) _TraceOption = 1;
  return static_cast<int>(_TraceOption);
}

int KROTopRibObject::GetCheckOption() {
  // Raises to 2 because CheckKO throws only above 1: with KROTopRibCheck=1 it reports and returns,
  // with 2 it reports, then throws.
  if (_CheckOption == 0 && GetTopRibDebug(KROTRibCheck)) _CheckOption = 2;
  return static_cast<int>(_CheckOption);
}

void KROTopRibObject::CheckKO(const char* message) {
  KROPLXOutput& out = KROPLXOutput::_std_out;
  out << "Check failed (" << (message ? message : "") << ") for this KROTopRibObject: ";
  Dump(out);
  if (_CheckOption > 1) ThrowInternalError();
}

void KROTopRibObject::ThrowInternalError() {
  KRO_RIB_RAISE_INTERNAL();
}
