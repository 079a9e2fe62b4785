#ifndef KROInteropErrors_h
#define KROInteropErrors_h
// Errors of the translation of older-generation models: defects of the
// input model (KROInteropInputError), failures of the translation
// (KROInteropInternalError) and failures reported by an older geometry
// routine (KROInteropKrogeoError). Each class has a fixed table of numbered
// messages (from 0x20001); an error is made with a number and raised with
// Throw(__FILE__, __LINE__).
#include "KROError.h"
#include "KROLegacyGeomUpgradeExport.h"

#define KRO_DECLARE_INTEROP_ERROR(Class, Base, Entries)                            \
  class KRO_LEGACYGEOMUPGRADE_EXPORT Class : public Base {                         \
    KRO_DECLARE_CLASS(Class)                                                       \
   public:                                                                         \
    explicit Class(unsigned number);                                               \
    Class(unsigned number, const char* text1, const char* text2);                  \
    Class(const Class& other) = default;                                           \
    /* Records the raising position and answers the error. */                      \
    Class* Setup(const char* file, int line);                                      \
    Class* Self() { return this; }                                                 \
    KROError* CloneSelf() const override { return new Class(*this); }              \
    void GetErrorTable(int& length, const KROErrDsc*& table) const override;       \
    static const KROErrDsc errorTable[Entries];                                    \
    static const int errorTableLength;                                             \
                                                                                   \
   protected:                                                                      \
    ~Class() override = default;                                                   \
  };

// 0x20001 ZEdge, 0x20002 USurface, 0x20003 XFace, 0x20004 MisOrientedFace,
// 0x20005 UnMergedEdge.
KRO_DECLARE_INTEROP_ERROR(KROInteropInputError, KROInputError, 5)
// 0x20001 MiscError, 0x20002 CurveError, 0x20003 SurfaceError, 0x20004
// ReversedEdge, 0x20005 NoResultForSurface, 0x20006 NoResultForCurve,
// 0x20007 NoResultForEdge, 0x20008 WrongResultForEdge.
KRO_DECLARE_INTEROP_ERROR(KROInteropInternalError, KROInternalError, 8)
// 0x20001 MiscUnknown, 0x20002 MiscError (its advice names the failing
// routine's code and name: SetRoutine).
KRO_DECLARE_INTEROP_ERROR(KROInteropKrogeoError, KROInternalError, 2)

#undef KRO_DECLARE_INTEROP_ERROR

// Message numbers.
enum KROInteropErrorNumber : unsigned {
  KROInteropZEdge = 0x20001,
  KROInteropUSurface = 0x20002,
  KROInteropXFace = 0x20003,
  KROInteropMisOrientedFace = 0x20004,
  KROInteropUnMergedEdge = 0x20005,
  KROInteropMiscError = 0x20001,
  KROInteropCurveError = 0x20002,
  KROInteropSurfaceError = 0x20003,
  KROInteropReversedEdge = 0x20004,
  KROInteropNoResultForSurface = 0x20005,
  KROInteropNoResultForCurve = 0x20006,
  KROInteropNoResultForEdge = 0x20007,
  KROInteropWrongResultForEdge = 0x20008,
  KROInteropKrogeoMiscUnknown = 0x20001,
  KROInteropKrogeoMiscError = 0x20002,
};

// Sets the message parameters of a KROInteropKrogeoError MiscError: the
// older routine's code (integer parameter 1) and its name (string
// parameter 1), in that order.
KRO_LEGACYGEOMUPGRADE_EXPORT void KROInteropSetRoutine(KROInteropKrogeoError* error, int code, const char* routine);

#endif
