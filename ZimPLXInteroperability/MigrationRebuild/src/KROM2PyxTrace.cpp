// The migration traces' formatted writes.
#include "KROM2PyxTrace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROGeometry.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxEngine.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTrace.h"

namespace {

// Texts are formatted into this many bytes (one for the end).
constexpr int kTextBytes = 2048;
// The level a surface is dumped at; the middle of its first side.
constexpr int kDumpLevel = 2;
constexpr double kHalf = 0.5;

}  // namespace

// The underlying trace is owned by this object and deleted in the destructor. A nonzero mode
// selects immediate output, zero selects line output.
KROM2PyxTrace::KROM2PyxTrace(const char* name, const char* title, int mode, const char* destination)
    : _trace(new KROTrace(name, title, mode ? KROTraModeImmediate : KROTraModeLine, destination, 1024)) {}

KROM2PyxTrace::~KROM2PyxTrace() { delete _trace; }

int KROM2PyxTrace::IsActive() const { return _trace->IsActive(); }

// Shared body of the overloads that take a level. The level is set on the trace first, because the
// overload it forwards to writes its text in several pieces without passing a level. Value selects
// that overload, so each type used here needs a Print without a level.
template <class Value>
int KROM2PyxTrace::AtLevel(int level, const char* message, const Value& value) {
  if (!IsActive()) return 0;
  _trace->SetCurrentLevel(level);
  return Print(message, value);
}

// Formats into a fixed buffer: vsnprintf cuts longer texts at 2047 characters and still ends them
// with a null. An inactive trace returns 0 before any formatting is done.
int KROM2PyxTrace::Print(int level, const char* format, ...) {
  if (!IsActive()) return 0;
  char text[kTextBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return _trace->traput(level, text);
}

// Same formatting and same cut as above, but no level is handed on with the text.
int KROM2PyxTrace::Print(const char* format, ...) {
  if (!IsActive()) return 0;
  char text[kTextBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return _trace->traput(text);
}

// Writes the message in front of a value and tells the caller whether to end the line after that
// value. A newline in the message is held back: " End\n" goes out as " End " and true is returned,
// so the value stays on the line of its title. A null message counts as empty.
bool KROM2PyxTrace::Title(const char* message) {
  std::string title = message ? message : "";
  const bool line = title.find('\n') != std::string::npos;
  // Only the last character is replaced, so a newline in a message has to be its last character.
  if (line && !title.empty()) title.back() = ' ';
  _trace->traput(title.c_str());
  return line;
}

// Two decimals per coordinate: 1, 2.5 and 0 give (1.00,2.50,0.00). The line flag is the one Title
// returned.
int KROM2PyxTrace::Coordinates(double x, double y, double z, bool line) {
  char text[kTextBytes];
  std::snprintf(text, sizeof text, line ? "(%.2f,%.2f,%.2f)\n" : "(%.2f,%.2f,%.2f)", x, y, z);
  return _trace->traput(text);
}

// Closes a value written in several pieces: always a blank, then the line end if the title asked
// for one. The result adds up both writes.
int KROM2PyxTrace::LimitsEnd(bool line) {
  const int n = _trace->traput(" ");
  return line ? n + _trace->TraPutLN() : n;
}

int KROM2PyxTrace::Print(int level, const char* message, const KROMathPoint& point) {
  return AtLevel(level, message, point);
}

int KROM2PyxTrace::Print(const char* message, const KROMathPoint& point) {
  if (!IsActive()) return 0;
  // Title runs while the arguments are evaluated, so the title is out before Coordinates writes
  // the numbers. The returned value covers the coordinates alone.
  return Coordinates(point.GetX(), point.GetY(), point.GetZ(), Title(message));
}

int KROM2PyxTrace::Print(int level, const char* message, const KROMathVector& vector) {
  return AtLevel(level, message, vector);
}

int KROM2PyxTrace::Print(const char* message, const KROMathVector& vector) {
  if (!IsActive()) return 0;
  return Coordinates(vector.GetX(), vector.GetY(), vector.GetZ(), Title(message));
}

int KROM2PyxTrace::Print(int level, const char* message, const KROPoint* point) {
  return AtLevel(level, message, point);
}

int KROM2PyxTrace::Print(const char* message, const KROPoint* point) {
  if (!IsActive()) return 0;
  const bool line = Title(message);
  // A null point still gets its title, and here the line is ended whether or not the message held
  // a newline.
  if (!point) return _trace->traput(" ") + _trace->TraPutLN();
  _trace->traput(point->IsA());
  _trace->traputl(point->GetPersistentTag());
  const KROMathPoint p = point->GetMathPoint();
  return Coordinates(p.GetX(), p.GetY(), p.GetZ(), line);
}

int KROM2PyxTrace::Print(int level, const char* message, const KROCrvParam& param) {
  return AtLevel(level, message, param);
}

// Writes the index and the value as a pair, such as (0,0.50) for index 0 and value 0.5. Both start
// at zero before GetParam fills them.
int KROM2PyxTrace::Print(const char* message, const KROCrvParam& param) {
  if (!IsActive()) return 0;
  const bool line = Title(message);
  int32_t index = 0;
  double value = 0;
  param.GetParam(index, value);
  char text[kTextBytes];
  std::snprintf(text, sizeof text, line ? "(%d,%.2f)\n" : "(%d,%.2f)", static_cast<int>(index), value);
  return _trace->traput(text);
}

int KROM2PyxTrace::Print(int level, const char* message, const KROSurParam& param) {
  return AtLevel(level, message, param);
}

// Writes both directions in one bracket, for example [u(0,0.50):v(0,1.00)], each with its index
// first.
int KROM2PyxTrace::Print(const char* message, const KROSurParam& param) {
  if (!IsActive()) return 0;
  const bool line = Title(message);
  char text[kTextBytes];
  std::snprintf(text, sizeof text, line ? "[u(%d,%.2f):v(%d,%.2f)]\n" : "[u(%d,%.2f):v(%d,%.2f)]",
                static_cast<int>(param.GetUIndex()), param.GetU(), static_cast<int>(param.GetVIndex()), param.GetV());
  return _trace->traput(text);
}

int KROM2PyxTrace::Print(int level, const char* message, const KROCrvLimits& limits) {
  return AtLevel(level, message, limits);
}

// Builds the line from the parameter overload. The inner titles hold no newline, so both ends stay
// on one line and LimitsEnd alone closes it: a message "x\n" with limits 0 to 1 and index 0 gives
// "x s:(0,0.00) e:(0,1.00) " and then the line end.
int KROM2PyxTrace::Print(const char* message, const KROCrvLimits& limits) {
  if (!IsActive()) return 0;
  const bool line = Title(message);
  Print("s:", limits.GetLow());
  Print(" e:", limits.GetHigh());
  return LimitsEnd(line);
}

int KROM2PyxTrace::Print(int level, const char* message, const KROSurLimits& limits) {
  return AtLevel(level, message, limits);
}

// Same layout as for curve limits, with each end written as a u and v bracket.
int KROM2PyxTrace::Print(const char* message, const KROSurLimits& limits) {
  if (!IsActive()) return 0;
  const bool line = Title(message);
  Print("s:", limits.GetLow());
  Print(" e:", limits.GetHigh());
  return LimitsEnd(line);
}

int KROM2PyxTrace::Print(int level, const char* message, const KROGeometry* geometry) {
  return AtLevel(level, message, geometry);
}

int KROM2PyxTrace::Print(const char* message, const KROGeometry* geometry) {
  if (!IsActive()) return 0;
  const bool line = Title(message);
  // A null geometry writes no type, tag or address, just the title and the closing blank.
  if (geometry) {
    _trace->traput(geometry->IsA());
    _trace->traputl(geometry->GetPersistentTag());
    _trace->traput(" #");
    _trace->traputx(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(geometry)));
  }
  return LimitsEnd(line);
}

// Writes one line for a curve: type and tag, length, then the points at both ends of its limits. A
// null trace falls back on the shared one; a null curve writes nothing.
void KROM2PyxDumpCurve(const KROCurve* curve, KROM2PyxTrace* trace) {
  if (!trace) trace = KROM2PyxObject::GetTrace();
  if (!trace || !trace->IsActive() || !curve) return;
  KROCrvLimits limits;
  curve->GetLimits(limits);
  const KROMathPoint start = curve->EvalPoint(limits.GetLow());
  const KROMathPoint end = curve->EvalPoint(limits.GetHigh());
  const double length = KROM2PyxCurveBuilder::GetCurveLength(curve);
  trace->Print(" ", static_cast<const KROGeometry*>(curve));
  trace->Print(" length :%f", length);
  trace->Print(" -- Start", start);
  // The only newline of the dump sits in this title, and Title moves it behind the end point.
  trace->Print(" End\n", end);
}

// Writes the four corners of the surface's parameter box, each with its point and normal, and then
// the middle of the side at low v. Unlike the curve dump, a null surface is reported.
void KROM2PyxDumpSurface(const KROSurface* surface, KROM2PyxTrace* trace) {
  if (!trace) trace = KROM2PyxObject::GetTrace();
  if (!trace || !trace->IsActive()) return;
  if (!surface) {
    trace->Print(kDumpLevel, " surface=NULL");
    return;
  }
  KROSurLimits box;
  surface->GetLimits(box);
  const KROSurParam low = box.GetLow(), high = box.GetHigh();
  // The two mixed corners combine the ends of the box: with u from 0 to 2 and v from 0 to 3, u0 is
  // (2,0) and v0 is (0,3).
  const KROSurParam u0(high.GetUIndex(), high.GetU(), low.GetVIndex(), low.GetV(), surface);
  const KROSurParam v0(low.GetUIndex(), low.GetU(), high.GetVIndex(), high.GetV(), surface);
  // Both inputs share the low v, so only u lies between them; in the same box this is (1,0).
  const KROSurParam middle(low, u0, kHalf, kHalf);
  // The table holds references to the parameters above, which must outlive it.
  const struct {
    const char* title;
    const KROSurParam& param;
  } corners[] = {{"== (0,0)=", low}, {"== (U,0)=", u0}, {"== (0,V)=", v0}, {"== (U,V)=", high}};
  for (const auto& corner : corners) {
    trace->Print(kDumpLevel, corner.title, corner.param);
    trace->Print(kDumpLevel, " pt ", surface->EvalPoint(corner.param.GetU(), corner.param.GetV()));
    // A pole has no normal: the zero vector is written in its place.
    KROMathDirection normal;
    // The cast gives both branches the same vector type, so the result is a copy and the vector
    // overload of Print is chosen.
    const KROMathVector written = surface->EvaluateNormal(corner.param.GetU(), corner.param.GetV(), normal)
                                      ? static_cast<const KROMathVector&>(normal)
                                      : KROMathVector(0, 0, 0);
    // This newline ends the corner's line after the normal; the parameter and the point before it
    // carry none.
    trace->Print(kDumpLevel, " N \n", written);
  }
  trace->Print(kDumpLevel, "== (.5,0)=", middle);
  trace->Print(kDumpLevel, " pt \n", surface->EvalPoint(middle.GetU(), middle.GetV()));
}
