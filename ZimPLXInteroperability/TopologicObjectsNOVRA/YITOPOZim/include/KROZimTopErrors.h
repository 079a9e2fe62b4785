#ifndef KROZimTopErrors_h
#define KROZimTopErrors_h
// The error numbers the older topology objects raise (through
// KROZimRaiseTopologyError), each with the condition that raises it, and
// the error class of the older topology objects' framework.
#include "KROError.h"
#include "KROLegacyTopoViewExport.h"

enum KROZimTopError : int {
  KROZimErrNotInSolid = 27,           // a solid query finds no lump of the solid holding the first cell
  KROZimErrNoComponentEdge = 4503,    // a component curve of an older wire answers no edge
  KROZimErrCannotEvaluate = 9000,     // an evaluation older elements cannot give (a volume's centre, ...)
  KROZimErrNoSurface = 9001,          // the surface of a face cannot be bound
  KROZimErrNoGeometry = 9002,         // an edge without a curve; a cell of the wrong dimension for a position
  KROZimErrNoEdgeRecord = 9003,       // an edge not described by an edge record of its model
  KROZimErrNotAnswered = 9004,        // a creation or modification, or a query the class does not answer
  KROZimErrUses = 9005,               // an edge's face uses, or a solid's lump records, not as expected
  KROZimErrVertexBoundsNothing = 9006,  // a vertex bounds no edge of the body given
  KROZimErrLumpFaces = 9007,          // a transformation changed the number of a lump's faces
  KROZimErrNullArgument = 9500,       // a required cell, body or list is null
  KROZimErrCellDimension = 9502,      // a cell of the wrong dimension for a matter side, ownership or position
  KROZimErrNotInVolume = 9503,        // a face asked its matter side in a cell that is not a volume
  KROZimErrDomainIndex = 9508,        // a domain index out of range
  KROZimErrEdgeNotInLoop = 9509,      // an edge not found in the loop that should hold it
  KROZimErrLoopDirection = 9510,      // no loop of the face holds the edge, or a direction not 1 or -1
  KROZimErrCellIndex = 9511,          // a cell index or dimension out of range
  KROZimErrSkinDimension = 9513,      // cells of a dimension other than 1 or 2 asked of a skin
  KROZimErrNoElement = 9514,          // a cell without older element, or no lump holding all the edges
  KROZimErrNoLumpForFaces = 9515,     // no lump holding all the faces of a propagation
  KROZimErrNotInSkin = 9522,          // a face not owned by the skin
};


// The error class of the framework: its table holds one empty entry
// (number 0, no key, no texts). No operation raises it: failures go
// through the kernel's KROTopObIntError.
class KRO_LEGACYTOPOVIEW_EXPORT KROTopObjNOVRAErrors : public KROInternalError {
  KRO_DECLARE_CLASS(KROTopObjNOVRAErrors)
 public:
  explicit KROTopObjNOVRAErrors(int number = 0, const char* key = nullptr, const char* catalog = nullptr)
      : KROInternalError(number, key, catalog) {}
  KROTopObjNOVRAErrors(const KROTopObjNOVRAErrors& other) = default;
  KROError* CloneSelf() const override { return new KROTopObjNOVRAErrors(*this); }
  void GetErrorTable(int& count, const KROErrDsc*& table) const override;

 protected:
  ~KROTopObjNOVRAErrors() override = default;
};

#endif
