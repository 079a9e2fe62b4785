// The interoperability errors and their message tables.
#include "KROInteropErrors.h"

#include <string>

// Builds the three interoperability error classes from one macro and gives each its own table of
// messages. The constructors pass the number, and two texts where given, to the base class, while
// GetErrorTable hands out the class's table and length. Setup records the place of the error
// through KROError and returns the derived type, so a call chained on it keeps the class.
// KROInteropSetRoutine then fills in the parameters of a Krogeo error. The macro takes sizeof of
// errorTable ahead of the table's definition, so the class declaration must already give the array
// its size.
#define KRO_IMPLEMENT_INTEROP_ERROR(Class, Base)                                                  \
  KRO_IMPLEMENT_CLASS(Class, Base, "ZimPLXInteroperability")                                      \
  Class::Class(unsigned number) : Base(static_cast<int>(number)) {}                               \
  Class::Class(unsigned number, const char* text1, const char* text2)                             \
      : Base(static_cast<int>(number), text1, text2) {}                                           \
  Class* Class::Setup(const char* file, int line) {                                               \
    KROError::Setup(file, line);                                                                  \
    return this;                                                                                  \
  }                                                                                               \
  void Class::GetErrorTable(int& length, const KROErrDsc*& table) const {                         \
    length = errorTableLength;                                                                    \
    table = errorTable;                                                                           \
  }                                                                                               \
  const int Class::errorTableLength = static_cast<int>(sizeof(Class::errorTable) / sizeof(KROErrDsc));

// Input errors derive from KROInputError, the two others from KROInternalError, so a handler for
// the base class also takes these. The tables reuse the same numbers: 0x20002 is USurface,
// CurveError or MiscError depending on the class, so a number means nothing without its class.
KRO_IMPLEMENT_INTEROP_ERROR(KROInteropInputError, KROInputError)
KRO_IMPLEMENT_INTEROP_ERROR(KROInteropInternalError, KROInternalError)
KRO_IMPLEMENT_INTEROP_ERROR(KROInteropKrogeoError, KROInternalError)

const KROErrDsc KROInteropInputError::errorTable[5] = {
    {0x20001, "ZEdge", "Z shaped edge detected",
     "A Z shaped edge have been detected in the input model. Please correct it before next attempt"},
    {0x20002, "USurface", "U shaped surface detected",
     "A U shaped surface have been detected in the input model. Please correct it before next attempt"},
    {0x20003, "XFace", "X shaped face detected",
     "An X shaped face have been detected in the input model. Please correct it before next attempt"},
    {0x20004, "MisOrientedFace", "Mis-oriented face detected",
     "A face wrongly oriented relatively to its owning shell have been detected in the input model. Please "
     "correct it before next attempt"},
    {0x20005, "UnMergedEdge", "Illegal boundary edge detected",
     "A boundary edge have been detected inside its owning shell in the input model. Please correct it before "
     "next attempt"},
};

// The length reported by GetErrorTable comes from the declared size, not from the entries written
// here. An entry removed without changing that size leaves a zero-filled row that is still
// counted.
const KROErrDsc KROInteropInternalError::errorTable[8] = {
    {0x20001, "MiscError", "Internal error in interoperability software",
     "An internal error occured during data translation in interoperability software. Please report."},
    {0x20002, "CurveError", "Internal error in curve translation",
     "An internal error occured during curve data translation in interoperability software. Please report."},
    {0x20003, "SurfaceError", "Internal error in surface translation",
     "An internal error occured during surface data translation in interoperability software. Please report."},
    {0x20004, "ReversedEdge", "Error while projecting the curve on a surface",
     "Edge transfert aborted due to an error in the orientation of the resulting edge"},
    {0x20005, "NoResultForSurface", "No output given when computing the surface",
     "Treatment aborted because no result was computed."},
    {0x20006, "NoResultForCurve", "No output given when computing the Curve",
     "Treatment aborted because no result was computed."},
    {0x20007, "NoResultForEdge", "No output given when computing the Edge",
     "Treatment aborted because no result was computed."},
    {0x20008, "WrongResultForEdge", "Error duNo output given when computing the Edge",
     "Treatment aborted because no result were computed."},
};

// The advice of MiscError takes the routine's code after "Internal error "
// and its name after " in routine " (/p1 and /p2).
const KROErrDsc KROInteropKrogeoError::errorTable[2] = {
    {0x20001, "MiscUnknown", "Error in Krogeo software", "An Internal error occured in Krogeo software. Please report."},
    {0x20002, "MiscError", "Krogeo Internal error", "Internal error /p1 in routine /p2"},
};

// Sets the two parameters of the MiscError text: code 12 and routine "abc" read as "Internal error
// 12 in routine abc". MiscUnknown has no places for them. A null error is ignored.
void KROInteropSetRoutine(KROInteropKrogeoError* error, int code, const char* routine) {
  if (!error) return;
  // Kept in a named string because params[0] points into its characters, which must stay alive
  // during the call below.
  const std::string number = std::to_string(code);
  // A null routine name becomes an empty text, so neither parameter is a null pointer.
  const char* params[2] = {number.c_str(), routine ? routine : ""};
  error->SetNLSParameters(2, params);
}
