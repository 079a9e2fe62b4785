#ifndef KROM2PyxTrace_h
#define KROM2PyxTrace_h
// The migration traces: a named platform trace (KROTrace) written with
// printf-style texts and with geometric values after a title.
//
// Value forms: the message is a title written before the value. When it
// holds a line feed, the title is the message with its last character
// turned into a blank and a line end follows the value; otherwise the
// message is written as it is and no line end follows. Forms with a level
// make it the trace's current level. Nothing is written, and 0 answered,
// while the trace is off.
#include <cstdint>

#include "KROM2PyxExport.h"

class KROCrvLimits;
class KROCrvParam;
class KROCurve;
class KROGeometry;
class KROMathPoint;
class KROMathVector;
class KROPoint;
class KROSurLimits;
class KROSurParam;
class KROSurface;
class KROTrace;

class KRO_M2PYX_EXPORT KROM2PyxTrace {
 public:
  // mode non-zero: every write goes out at once; destination "STDERR",
  // "STDOUT" or a file name (made in the debug directory, see KROTrace).
  KROM2PyxTrace(const char* name, const char* title, int mode, const char* destination);
  ~KROM2PyxTrace();
  KROM2PyxTrace(const KROM2PyxTrace&) = delete;
  KROM2PyxTrace& operator=(const KROM2PyxTrace&) = delete;

  KROTrace* GetSysTrace() const { return _trace; }
  int IsActive() const;

  // printf-style text, at most 2047 bytes, at level (which becomes the
  // current level) or at the current level.
  int Print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  int Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // "(%.2f,%.2f,%.2f)".
  int Print(int level, const char* message, const KROMathPoint& point);
  int Print(const char* message, const KROMathPoint& point);
  int Print(int level, const char* message, const KROMathVector& vector);
  int Print(const char* message, const KROMathVector& vector);
  // The class name and persistent tag, then the coordinates; a null point
  // writes " " and a line end.
  int Print(int level, const char* message, const KROPoint* point);
  int Print(const char* message, const KROPoint* point);
  // "(%d,%.2f)": the parameter's index and value.
  int Print(int level, const char* message, const KROCrvParam& param);
  int Print(const char* message, const KROCrvParam& param);
  // "[u(%d,%.2f):v(%d,%.2f)]".
  int Print(int level, const char* message, const KROSurParam& param);
  int Print(const char* message, const KROSurParam& param);
  // The low parameter after "s:", the high one after " e:", then " ".
  int Print(int level, const char* message, const KROCrvLimits& limits);
  int Print(const char* message, const KROCrvLimits& limits);
  int Print(int level, const char* message, const KROSurLimits& limits);
  int Print(const char* message, const KROSurLimits& limits);
  // The class name and persistent tag, " #" and the address in
  // hexadecimal, then " "; a null geometry writes " " alone.
  int Print(int level, const char* message, const KROGeometry* geometry);
  int Print(const char* message, const KROGeometry* geometry);

 private:
  // A value written at a level, which becomes the current level (defined
  // and used in the source file only).
  template <class Value>
  int AtLevel(int level, const char* message, const Value& value);
  // Writes the title; answers whether a line end is due after the value.
  bool Title(const char* message);
  int Coordinates(double x, double y, double z, bool line);
  int LimitsEnd(bool line);

  KROTrace* _trace;
};

// A curve on a trace (null: the migration output trace), nothing while the
// trace is off: the curve (class, tag, address), " length :%f" with its
// length over its whole limits, then its start point after " -- Start" and
// its end point after " End" with a line end. A null curve writes nothing.
KRO_M2PYX_EXPORT void KROM2PyxDumpCurve(const KROCurve* curve, KROM2PyxTrace* trace = nullptr);

// A surface on a trace (null: the migration output trace) at level 2,
// nothing while the trace is off. Its parameter box's corners low (0,0),
// (u high, v low) (U,0), (u low, v high) (0,V) and high (U,V), each written
// "== (0,0)=" with the parameter, " pt " with the point and " N " with the
// normal and a line end; then the middle of the first side, "== (.5,0)="
// and " pt " with a line end. Where the normal is not defined (a pole) the
// zero vector stands for it. A null surface writes " surface=NULL".
KRO_M2PYX_EXPORT void KROM2PyxDumpSurface(const KROSurface* surface, KROM2PyxTrace* trace = nullptr);

#endif
