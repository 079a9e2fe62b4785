#ifndef KROLocalOrientationInvert_h
#define KROLocalOrientationInvert_h
// Local orientation inversion: from a body, a new body in which chosen faces
// and chosen edges have the opposite orientation. A chosen face becomes a
// face on the same surface with the opposite orientation whose loops run the
// other way and which the shells and skins hold the other way; a chosen edge
// becomes an edge on the same edge curve with the opposite orientation and
// exchanged ends which the loops and wires hold the other way. The input
// body is never changed: the faces are inverted in a full copy of it, then
// the edges in a full copy of that (the intermediate copy is removed).
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROCell;
class KROGeoFactory;
class KROGeometry;
class KROPLXJournalList;
class KROSmartBodyDuplicator;

class KRO_BREPOPS_EXPORT KROLocalOrientationInvert {
 public:
  // journal may be null. A null body raises KROTopOpIntError 13.
  KROLocalOrientationInvert(KROBody* body, KROPLXJournalList* journal);
  virtual ~KROLocalOrientationInvert();
  KROLocalOrientationInvert(const KROLocalOrientationInvert&) = delete;
  KROLocalOrientationInvert& operator=(const KROLocalOrientationInvert&) = delete;

  // 1 when the edge or face was listed; 0 for another cell, a cell listed
  // already, or while every cell of its dimension is chosen.
  int16_t AppendCellToInvert(KROCell* cell);
  void AppendListOfCellsToInvert(KROCell** cells, int count);
  // While every cell of its dimension is chosen, the list first becomes
  // every such cell of the source body. 1 when the cell was listed and is
  // removed (the all mode of its dimension is then off), 0 otherwise.
  int16_t RemoveCellToInvert(KROCell* cell);
  void RemoveListOfCellsToInvert(KROCell** cells, int count);
  void InvertAllFaces();
  void InvertAllEdges();
  void InvertAllCells();
  // Lists every face (edge) whose orientation is the opposite of the given
  // one, so that all end with it; 0 lists every face (edge).
  void SetAllFacesTo(int16_t orientation);
  void SetAllEdgesTo(int16_t orientation);
  // Without a cell, both of the above; else the cell is listed when its
  // orientation times the given one is negative.
  void SetOrientation(int16_t orientation, KROCell* cell = nullptr);
  // Every entry old of the list of the dimension (1 edges, else faces)
  // becomes new.
  void UpdateList(int16_t dimension, KROCell* oldCell, KROCell* newCell);

  void Run();

  KROBody* GetInitialBody() const { return _initial; }
  // The body of the last phase that ran; null before a run and when nothing
  // was inverted. It belongs to the caller.
  KROBody* GetResult() const { return _result; }
  KROPLXJournalList* GetJournal() const { return _journal; }
  // The duplicator of the phase in progress; null outside a phase.
  const KROSmartBodyDuplicator* GetDuplicator() const { return _duplicator.get(); }

 private:
  std::vector<KROCell*>& List(int16_t dimension) { return dimension == 1 ? _edges : _faces; }
  bool& All(int16_t dimension) { return dimension == 1 ? _allEdges : _allFaces; }
  int LocateCellIndex(KROCell* cell, int16_t dimension);
  void ImportAllCells(int16_t dimension, int16_t orientation);
  // The cells of the dimension to invert (all those of the source body in
  // all mode, else the list).
  std::vector<KROCell*> Sources(int16_t dimension);
  bool ThereAreCellsToProcess(int16_t dimension);
  int TouchCells(int16_t dimension, std::vector<KROCell*>& touched);
  void Duplicate();
  void InvertFaces();
  void InvertEdges();
  // old reported as changed into new (with a journal).
  void JournalizeModification(KROGeometry* oldObject, KROGeometry* newObject);

  KROBody* _initial;
  KROBody* _source;
  KROBody* _result = nullptr;
  KROGeoFactory* _factory = nullptr;
  KROPLXJournalList* _journal;
  std::vector<KROCell*> _faces;
  std::vector<KROCell*> _edges;
  bool _allFaces = false;
  bool _allEdges = false;
  std::unique_ptr<KROSmartBodyDuplicator> _duplicator;
};

#endif
