#ifndef KRODowngradeErrors_h
#define KRODowngradeErrors_h
// Errors of the translation of newer geometry and topology into an older
// model: failures of the translation itself (the internal errors) and
// failures of an older creation routine (the creation errors, which carry
// two error numbers: the caller's and the routine's code). Each class has a
// fixed table of numbered messages (from 0x20001); an error is made with a
// number and raised with Throw(__FILE__, __LINE__). The translation's trace
// nesting level goes with them (PyxToZimRgIncr).
#include "KROError.h"
#include "KROLegacyExport.h"

#define KRO_DECLARE_DOWNGRADE_ERROR(Class, Base)                                   \
  class KRO_LEGACY_EXPORT Class : public Base {                                    \
    KRO_DECLARE_CLASS(Class)                                                       \
   public:                                                                         \
    explicit Class(unsigned number);                                               \
    Class(const Class& other) = default;                                           \
    /* The two error numbers (0 and the older routine's code for a failed */     \
    /* creation), kept as the message's first two parameters too. */              \
    void SetErrorNumbers(int first, int second);                                   \
    int GetFirstErrorNumber() const { return _first; }                             \
    int GetSecondErrorNumber() const { return _second; }                           \
    KROError* CloneSelf() const override { return new Class(*this); }              \
    void GetErrorTable(int& length, const KROErrDsc*& table) const override;       \
                                                                                   \
   protected:                                                                      \
    ~Class() override = default;                                                   \
                                                                                   \
   private:                                                                        \
    int _first = 0;                                                                \
    int _second = 0;                                                               \
  };

// 0x20001 MiscError ... 0x2000b PointTooSmall (see the ids below).
KRO_DECLARE_DOWNGRADE_ERROR(PyxToZimGeometryInternalError, KROInternalError)
// 0x20001 CreationError (an older routine failed), 0x20007 FaceCreation.
KRO_DECLARE_DOWNGRADE_ERROR(PyxToZimGeometryCreationError, KROInternalError)
// 0x20001 MiscError ... 0x20007 (the topology's translation).
KRO_DECLARE_DOWNGRADE_ERROR(PyxToZimTransformationInternalError, KROInternalError)
KRO_DECLARE_DOWNGRADE_ERROR(PyxToZimTransformationCreationError, KROInternalError)

#undef KRO_DECLARE_DOWNGRADE_ERROR

// Message numbers.
enum PyxToZimErrorNumber : unsigned {
  PyxToZimMiscError = 0x20001,
  PyxToZimBadArgument = 0x20002,
  PyxToZimMixedTopology = 0x20003,
  PyxToZimMissingGeometry = 0x20004,
  PyxToZimMissingTopology = 0x20005,
  PyxToZimBadTransformation = 0x20006,
  PyxToZimFaceCreation = 0x20007,
  PyxToZimUnknownGeometry = 0x20008,
  PyxToZimNoResult = 0x20009,
  PyxToZimElementTooSmall = 0x2000a,
  PyxToZimPointTooSmall = 0x2000b,
};

// The translation's trace nesting level: 1 enters a level, -1 leaves one
// (never below 0), 0 reads it; answers the level after the change.
KRO_LEGACY_EXPORT int PyxToZimRgIncr(int step);

#endif
