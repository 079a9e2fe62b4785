#ifndef KROhkUtilDump_h
#define KROhkUtilDump_h
// Text dumps of the input body's cells with the thickness attributes and
// representations a run attached to them: one line per vertex (its vertex
// reps), edge (touch code, edge rep, sharpness, edge curve and its offset)
// and face (touch code, surface with its surface rep and offset-surface
// attribute, image surface, offset value), on the given output.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROBody;
class KROCell;
class KROPLXOutput;
class KROhkContext;

class KRO_BREPOPS_EXPORT KROhkUtilDump {
 public:
  // No side letter on the cell's line.
  enum { NoSide = 99 };
  // The cells of one dimension (with their bounding cells), or of every
  // dimension from 3 down to 0 for -1 (without), between a heading and a
  // closing line with the body's tag.
  static void DumpBody(KROBody* body, KROPLXOutput& output, const KROhkContext* context, int16_t dimension);
  // One cell's line at the indentation, with the side's letter unless
  // NoSide. A face without offset value is the internal error of failure
  // point 5001; a cell of another dimension that of 5002.
  static void DumpCell(KROCell* cell, KROPLXOutput& output, const KROhkContext* context, bool withBoundingCells,
                       int indentation, int16_t side = NoSide);
};

#endif
