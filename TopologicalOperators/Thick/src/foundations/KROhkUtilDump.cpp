// Text dumps of the input body's cells with the run's attributes.
#include "KROhkUtilDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROListPtr.h"
#include "KROPLXOutput.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROOffSurAtt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

namespace {

const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkUtilDump";

// The width is a minimum: a number with more digits is printed whole and pushes the rest of the
// line to the right.
std::string Columns(int32_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*d", width, static_cast<int>(value));
  return text;
}

// A null object prints as 0, so the callers can pass a missing curve or surface straight in.
std::string Tag(const KROGeometry* object) { return Columns(object ? object->GetPersistentTag() : 0, 5); }

// "name#number" of an element, its number in 4 columns.
std::string Named(const KROhkAlgoElt* e) { return std::string(e->GetShortClassName()) + "#" + Columns(e->GetNumber(), 4); }

const char* Touch(const KROhkContext* context, const KROGeometry* cell) {
  return KROhkUtilAttrib::GetTouchFlag(context, cell) ? " touch=YES" : " touch= NO";
}

// The start of an edge's or a face's line: kind, tag, side, touch code.
void Head(KROPLXOutput& out, const std::string& pad, const char* kind, const KROCell* cell, int16_t side,
          const KROhkContext* context) {
  out << pad << kind << Tag(cell);
  if (side != KROhkUtilDump::NoSide) out << " (" << KROhkPCurveRep::SideLetter(side) << ")";
  out << Touch(context, cell);
}

// One bracketed name when both look-ups give the same representation, two numbers with an arrow
// when they differ, and 0 for the one that is missing.
void VertexLine(KROVertex* v, KROPLXOutput& out, const KROhkContext* context) {
  out << "vtx" << Tag(v);
  KROhkVertexRep* first = KROhkVertexRep::GetInitVRep(context, v);
  KROhkVertexRep* second = KROhkVertexRep::GetCurVRep(context, v);
  if (!first && !second) {
    out << "[NO ATT]";
  } else if (first == second) {
    // With a four-letter short class name the six blanks give this form the width of the one
    // below: 4 + 1 + 4 + 6 = 15 characters between the brackets, as in "VRep#   3->   7".
    out << "[" << Named(first) << "      ]";
  } else {
    out << "[VRep#" << Columns(first ? first->GetNumber() : 0, 4) << "->" << Columns(second ? second->GetNumber() : 0, 4)
        << "]";
  }
}

void Surface(KROPLXOutput& out, const KROhkContext* context, const KROSurface* s) {
  out << Tag(s) << "->";
  if (KROhkSurfRep* rep = s ? KROhkSurfRep::Find(context, s) : nullptr)
    out << Named(rep);
  else
    out << "no-SRep";
}

// The cells of the dimension on the cell's boundary, in boundary order,
// one a line at the indentation with its side there, the separator between
// two.
void DumpBounding(KROCell* cell, int16_t dimension, KROPLXOutput& out, const KROhkContext* context, int indentation,
                  const char* separator) {
  // The iterator belongs to this function, and the unique_ptr frees it on return.
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  bool first = true;
  while (KROCell* c = it->Next()) {
    // Cells of another dimension are passed over before the separator is handled, so they leave no
    // stray separator behind.
    if (c->GetDimension() != dimension) continue;
    if (!first) out << separator;
    first = false;
    out << "\n";
    // Passing false stops the descent after one level: a volume lists its faces but not the edges
    // of those faces.
    KROhkUtilDump::DumpCell(c, out, context, false, indentation, c->GetMatterSide(cell));
  }
}

}  // namespace

// A dimension of 0 or more dumps the cells of that dimension together with their bounding cells. A
// negative one dumps the whole body, each cell on its own. A null body gives the header and the
// footer alone, with tag 0.
void KROhkUtilDump::DumpBody(KROBody* body, KROPLXOutput& out, const KROhkContext* context, int16_t dimension) {
  const int32_t tag = body ? body->GetPersistentTag() : 0;
  out << "--- Dump des cellules & attributs du body " << tag << " --------------------------------------\n";
  const bool one = dimension >= 0;
  bool first = true;
  // For dimension 2 the loop runs once, at 2; for -1 it runs through 3, 2, 1 and 0, from volumes
  // down to vertices.
  for (int16_t d = one ? dimension : 3; body && d >= (one ? dimension : 0); --d) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, d);
    for (int i = 1; i <= cells.Size(); ++i) {
      if (!first) out << "  -----------------------------------------------------------\n";
      first = false;
      DumpCell(cells[i], out, context, one, 2);
      out << "\n";
    }
  }
  out << "--- Fin du Dump (Body " << tag << ") -------------------------"
      << "-------------------------------------\n";
}

// Writes one cell according to its dimension. No case ends its text with a line break: DumpBody
// and DumpBounding add the breaks around it. A null cell is given dimension -1 and so fails with
// 5002.
void KROhkUtilDump::DumpCell(KROCell* cell, KROPLXOutput& out, const KROhkContext* context, bool withBoundingCells,
                             int indentation, int16_t side) {
  const std::string pad(static_cast<size_t>(indentation > 0 ? indentation : 0), ' ');
  switch (cell ? cell->GetDimension() : -1) {
    case 0:
      out << pad << "   ";
      VertexLine(static_cast<KROVertex*>(cell), out, context);
      return;
    case 1: {
      KROEdge* edge = static_cast<KROEdge*>(cell);
      Head(out, pad, "edg", edge, side, context);
      if (KROhkEdgeRep* rep = KROhkEdgeRep::Find(const_cast<KROhkContext*>(context), edge))
        out << " [" << Named(rep) << "] ";
      else
        out << " [no-erep  ] ";
      if (withBoundingCells) {
        KROVertex* ends[2] = {nullptr, nullptr};
        edge->GetVertices(&ends[0], &ends[1]);
        out << "{";
        if (ends[0]) VertexLine(ends[0], out, context);
        out << " -> ";
        if (ends[1]) VertexLine(ends[1], out, context);
        // The rest of the edge's text goes on a new line, 14 columns to the right of its own
        // indentation.
        out << "}\n" << std::string(pad.size() + 14, ' ');
      }
      const KROhkInitEdgeRep* init = KROhkInitEdgeRep::Find(context, edge);
      // An edge without an initial edge representation prints as "vive", the same as one that is
      // not smooth.
      out << "edge " << (init && init->IsSmooth() ? "morte " : "vive  ");
      int16_t orientation = 1;
      KROEdgeCurve* curve = edge->GetCurve(&orientation);
      out << " [EdgeCurve " << (orientation >= 0 ? "(+)" : "(-)") << Tag(curve);
      // An edge without a curve is accepted: its tag prints as 0 and its offset curve as NONE.
      const KROhkEdgCrvRep* crvRep = curve ? KROhkEdgCrvRep::Find(context, curve) : nullptr;
      if (crvRep && crvRep->GetFinalECrv())
        out << ", ecrvoff->" << Tag(crvRep->GetFinalECrv()) << "]";
      else
        out << ", ecrvoff->NONE]";
      return;
    }
    case 2: {
      KROFace* face = static_cast<KROFace*>(cell);
      Head(out, pad, "fac", face, side, context);
      int16_t orientation = 1;
      KROSurface* s = face->GetSurface(&orientation);
      out << " [fond=" << (orientation >= 0 ? "(+)" : "(-)");
      Surface(out, context, s);
      out << " ;";
      // Nothing follows the semicolon when the face has no surface or the surface has no offset
      // attribute.
      if (KROOffSurAtt* att = s ? KROOffSurAtt::Find(context, s) : nullptr)
        out << Named(att);
      out << "] ";
      if (KROSurface* image = KROhkUtilOffset::GetFaceOffsetSurface(context, face)) {
        out << " [image sur=";
        Surface(out, context, image);
        out << "] ";
      } else {
        out << " [image sur=EMPTY] ";
      }
      double offset = 0.0;
      // The face must carry a value under FaceOffsetKey. Without it the dump fails here, after the
      // face's first line has already gone to out.
      if (!face->GetAttribute(context->GetKey(KROhkContext::FaceOffsetKey), offset)) KROhkFail(5001, kUnit);
      out << "\n" << pad << "  -" << " - - - - - - - - - - - - - - - - - - - Offset=" << offset;
      if (withBoundingCells) DumpBounding(face, 1, out, context, indentation + 2, "");
      return;
    }
    case 3: {
      out << pad << "vol" << Tag(cell) << Touch(context, cell) << "\n" << pad << " -" << std::string(46, '-');
      if (withBoundingCells)
        DumpBounding(cell, 2, out, context, indentation + 1, "\n  -----------------------------------------------------------");
      return;
    }
    default:
      KROhkFail(5002, kUnit);
  }
}

// Gives exactly width characters, or an empty string when the sign and the integer part do not
// fit. The minus sign stands in the first column, before the padding: -1.5 in 20 columns is "-",
// two blanks and "1.500000000000000".
std::string KROhkUtilDump::FormatDouble(double value, int width) {
  if (width < 1) return std::string();
  if (!std::isfinite(value)) {
    const std::string word = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    if (static_cast<int>(word.size()) > width) return std::string();
    return std::string(static_cast<size_t>(width) - word.size(), ' ') + word;
  }
  // Negative zero is not below 0.0, so it prints without a sign.
  const bool negative = value < 0.0;
  const double magnitude = std::fabs(value);
  const int room = width - (negative ? 1 : 0);
  // The integer part, never rounded up.
  char integer[512];
  // Without floor, 99.7 would print as "100" here and be refused in two columns, although "99"
  // fits. The largest double has 309 digits, which the buffer holds.
  std::snprintf(integer, sizeof integer, "%.0f", std::floor(magnitude));
  const int digits = static_cast<int>(std::strlen(integer));
  if (room < 1 || digits > room) return std::string();
  // As many decimals as remain after the point (a dump needs no more than
  // 15); one fewer when rounding carries into the integer part.
  std::string body;
  char text[512];
  // For 9.996 in 4 columns, two decimals give "10.00", which is one character too long, and the
  // next turn gives "10.0", which fits.
  for (int decimals = std::min(room - digits - 1, 15); decimals >= 1 && body.empty(); --decimals) {
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, magnitude);
    if (n <= room) body = text;
  }
  // Reached when there is no room for a decimal, or when rounding with one decimal overflows. The
  // integer part is then cut, not rounded: 9.97 in 3 columns fails as "10.0" and becomes "9."
  // after one blank.
  if (body.empty()) {
    body = integer;
    if (room > digits) body += ".";
  }
  return (negative ? "-" : "") + std::string(static_cast<size_t>(room) - body.size(), ' ') + body;
}

void KROhkUtilDump::DumpDouble(KROPLXOutput& out, double value, int width) { out << FormatDouble(value, width); }

void KROhkUtilDump::DumpCrvParam(KROPLXOutput& out, const KROCrvParam& param, int width) {
  // The characters "<w=" and ">" take 4 columns, so 5 is the least width that leaves one for the
  // number.
  if (width < 5) return;
  out << "<w=" << FormatDouble(param.GetParam(), width - 4) << ">";
}

void KROhkUtilDump::DumpSurParam(KROPLXOutput& out, const KROSurParam& param, int width) {
  if (width < 9) return;
  // The fixed characters "<u=", ",v=" and ">" take 7 columns, and the two numbers share the rest
  // equally. An odd column left over becomes the blank after the comma: width 20 leaves 13, which
  // is 6 for each number and 1 blank.
  const int each = (width - 7) / 2;
  out << "<u=" << FormatDouble(param.GetU(), each) << ((width - 7) % 2 ? ", v=" : ",v=")
      << FormatDouble(param.GetV(), each) << ">";
}
