#ifndef KROSourcePosition_h
#define KROSourcePosition_h
// A source position that a raised error carries: a file name (relative to
// the source tree, or the module name that callers and logs rely on) and a
// line. A library names the fixed positions it raises from in one table
// (<Library>SourcePositions.h in its internal folder); its code raises from
// the table's entries and its tests read the same entries.
struct KROSourcePosition {
  const char* file;
  int line;
};

#endif
