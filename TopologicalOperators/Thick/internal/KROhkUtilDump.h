#ifndef KROhkUtilDump_h
#define KROhkUtilDump_h
// Text dumps of the input body's cells with the thickness attributes and
// representations a run attached to them: one line per vertex (its vertex
// reps), edge (touch code, edge rep, sharpness, edge curve and its offset)
// and face (touch code, surface with its surface rep and offset-surface
// attribute, image surface, offset value), on the given output.
#include <cstdint>
#include <string>

#include "KROBrepOpsExport.h"

class KROBody;
class KROCell;
class KROCrvParam;
class KROPLXOutput;
class KROSurParam;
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
  // A real in exactly `width` columns, fixed notation: a minus sign when
  // negative, the integer part (never rounded up), a point and as many
  // decimals as remain (at most 15, the integer part then right-aligned
  // after the sign), or the integer part and the point when one place
  // remains, the integer part alone when none; nothing when the integer
  // part does not fit. A value that is not finite gives "nan", "inf" or
  // "-inf" right-aligned (nothing when it does not fit).
  static void DumpDouble(KROPLXOutput& output, double value, int width);
  static std::string FormatDouble(double value, int width);
  // "<w=", the parameter in width - 4 columns, ">"; nothing below width 5.
  static void DumpCrvParam(KROPLXOutput& output, const KROCrvParam& param, int width);
  // "<u=", u in (width - 7) / 2 columns, ",v=" (one space more when
  // width - 7 is odd), v in the same columns as u, ">"; nothing below
  // width 9.
  static void DumpSurParam(KROPLXOutput& output, const KROSurParam& param, int width);
};

#endif
