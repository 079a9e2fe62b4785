#ifndef KROHybSkinSewer_h
#define KROHybSkinSewer_h
// The sewing of faces into shells shared by both skin assembly operators.
// Vertices of the faces that lie within the tolerance of each other become
// one vertex; two edges of different faces whose ends became the same two
// vertices and whose curves coincide within the tolerance become one edge.
// Every face is rebuilt in the target body on its surface with its loops
// running through the merged edges (each edge keeps its pcurve on its
// face), and each connected set of rebuilt faces becomes one shell; the
// faces keep their orientation. The inputs are not changed. Reports: each
// rebuilt face and edge, and each merged vertex, from its input cells (23
// from one cell, 25 from several).
#include <cstdint>
#include <vector>

class KROBody;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;
class KROShell;
class KROSoftwareConfiguration;

class KROHybSkinSewer {
 public:
  struct Input {
    KROFace* face;
    int16_t orientation;
  };

  KROHybSkinSewer(KROGeoFactory* factory, double tolerance, KROPLXJournalList* journal);
  KROHybSkinSewer(const KROHybSkinSewer&) = delete;
  KROHybSkinSewer& operator=(const KROHybSkinSewer&) = delete;

  // Builds the rebuilt faces in the target body and answers the shells
  // (not yet added to the body), the shell of the first input first.
  // Checks every face first and makes nothing when one is unfit:
  // KROHybInputError 0x20001 for a face without surface or an edge without
  // curve, 0x20002 for a face without loop or an edge without its two
  // vertices, or a tolerance that is not positive.
  void Run(const std::vector<Input>& faces, KROBody* target, std::vector<KROShell*>& shells);

  // Appends the faces of the body's shells with their orientation there
  // (a face met before is skipped when `once`).
  static void CollectShellFaces(KROBody* body, std::vector<Input>& faces, bool once);

  // Faces bounded by two edges that coincide (slivers) are left out and
  // reported deleted with their edges, when asked.
  void SetDropSlivers(bool drop) { _dropSlivers = drop; }
  int GetNbDroppedFaces() const { return _droppedFaces; }

  // Number of vertex and edge merges made by the last run.
  int GetNbMergedVertices() const { return _mergedVertices; }
  int GetNbMergedEdges() const { return _mergedEdges; }

 private:
  KROGeoFactory* _factory;
  double _tolerance;
  KROPLXJournalList* _journal;
  bool _dropSlivers = false;
  int _droppedFaces = 0;
  int _mergedVertices = 0;
  int _mergedEdges = 0;
};

#endif
