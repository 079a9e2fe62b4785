#ifndef KRODisconnectEngine_h
#define KRODisconnectEngine_h
// Geometry-free disconnect engine: the regions into which connected,
// oriented skins divide space.
//
// The client registers its skins under opaque identifiers, declares which
// skins meet along a common border (a connection) with the orientation each
// takes there, and calls Disconnect. Every geometric question goes back to
// the client through IsContainedCB (is a skin inside a closed boundary) and
// IsMatterInsideCB (which side of a closed boundary is bounded), so the
// engine serves 2D (edges as skins, vertices as connections) and 3D (faces as
// skins, edges as connections) alike.
//
// Work cells: connector cells (rank 1), skin cells (rank 2) and disconnect
// cells (rank 3, regions) joined by oriented boundary links. The engine owns
// every cell and link. Every failed check raises KROTopOpIntError 16
// "TopOpIntBadGeometry" (catalog "BrepOps").
#include "KROBrepOpsExport.h"
#include "KRODisconnectLists.h"

class KRODisconnectEngine;
class KROConnectorCell;
class KROSkinCell;
class KRODisconnectCell;
struct KROSplitMark;

using KROLinkSet = KROSet<KROBoundaryLinkList, KROBoundaryLink*>;

// Link between a higher and a lower cell whose ranks differ by one.
// Orientation: 1 L, 2 R, 0 not yet known. Side (skin-to-region links): the
// region's boundary the skin belongs to (0 outer, 1 and up holes, -1 lying
// in the region without bounding it).
class KRO_BREPOPS_EXPORT KROBoundaryLink {
 public:
  // Checked link of side 0 ("KROBoundaryLink constructor, bad cell rank").
  KROBoundaryLink(KROWorkCell* lower, KROWorkCell* higher, int orientation);
  // Unchecked link of orientation 0 and side -1 (a skin newly placed in a region).
  KROBoundaryLink(KROWorkCell* lower, KROWorkCell* higher);
  virtual ~KROBoundaryLink();
  KROBoundaryLink(const KROBoundaryLink&) = delete;
  KROBoundaryLink& operator=(const KROBoundaryLink&) = delete;

  // The other end; any cell but the two ends is an error.
  KROWorkCell* Other(const KROWorkCell* cell) const;
  KROWorkCell* GetHigher() const { return _higher; }
  KROWorkCell* GetLower() const { return _lower; }
  int GetOrientation() const { return _orientation; }
  void SetOrientation(int o) { _orientation = o; }
  int GetSide() const { return _side; }
  void SetSide(int s) { _side = s; }
  // Moves the higher end to another cell.
  void MoveHigher(KROWorkCell* higher);

 private:
  KROWorkCell* _higher;
  KROWorkCell* _lower;
  int _orientation;
  int _side;
};

// Name of an orientation or side value in dumps: -1 "U", 0 "F", 1 "L",
// 2 "R", else "ErrorUnknownCase".
KRO_BREPOPS_EXPORT const char* KRODisconnectValueName(int value);

class KRO_BREPOPS_EXPORT KROWorkCell {
 public:
  virtual ~KROWorkCell();
  KROWorkCell(const KROWorkCell&) = delete;
  KROWorkCell& operator=(const KROWorkCell&) = delete;

  virtual int GetRank() const = 0;
  virtual KROConnectorCell* AsConnectorCell() { return nullptr; }
  virtual const KROConnectorCell* AsConnectorCell() const { return nullptr; }
  virtual KROSkinCell* AsSkinCell() { return nullptr; }
  virtual const KROSkinCell* AsSkinCell() const { return nullptr; }
  virtual KRODisconnectCell* AsDisconnectCell() { return nullptr; }
  virtual const KRODisconnectCell* AsDisconnectCell() const { return nullptr; }
  // Writes the cell on the modeler's trace stream; brief: identity only.
  virtual void Dump(int brief) const = 0;
  virtual void AddLink(KROBoundaryLink* link);
  // Former position of the link; an absent link is an error.
  virtual int RemoveLink(KROBoundaryLink* link);
  virtual void CorrectLinkOrientations();
  // 1 when the client says the region bounded by the cells (flags: matter on
  // the L side of cell i) holds no matter. Takes the flags array over.
  virtual int IsMatterOutside(const KROWorkCellList& cells, int* flags) const;

  KRODisconnectEngine* GetEngine() const { return _engine; }
  void* GetClientId() const { return _clientId; }
  KROLinkSet& Links() { return _links; }
  const KROBoundaryLinkList& GetLinks() const { return _links.GetList(); }
  // The cells at the other end of links where this cell is the higher end
  // (lower cells) or the lower end (higher cells), in link order.
  void LowerCells(KROWorkCellList& out) const;
  void HigherCells(KROWorkCellList& out) const;
  // The link joining this cell and the other (either end). Raises when the
  // other is this cell or when none exists (after dumping both cells).
  KROBoundaryLink* GetLink(const KROWorkCell* other) const;
  // Splits this region by the skins newly linked to it: the new region, or
  // null when the region is not cut.
  KROWorkCell* Split();

  KROSplitMark* GetMark() const { return _mark; }
  void SetMark(KROSplitMark* mark);

 protected:
  KROWorkCell(KRODisconnectEngine* engine, void* clientId, const char* noEngineMessage);

 private:
  KRODisconnectEngine* _engine;
  void* _clientId;
  KROLinkSet _links;
  KROSplitMark* _mark = nullptr;
};

class KRO_BREPOPS_EXPORT KROConnectorCell : public KROWorkCell {
 public:
  explicit KROConnectorCell(KRODisconnectEngine* engine);
  int GetRank() const override { return 1; }
  KROConnectorCell* AsConnectorCell() override { return this; }
  const KROConnectorCell* AsConnectorCell() const override { return this; }
  void Dump(int brief) const override;
  int GetId() const { return _id; }

 private:
  int _id;
};

class KRO_BREPOPS_EXPORT KROSkinCell : public KROWorkCell {
 public:
  KROSkinCell(KRODisconnectEngine* engine, void* clientId);
  int GetRank() const override { return 2; }
  KROSkinCell* AsSkinCell() override { return this; }
  const KROSkinCell* AsSkinCell() const override { return this; }
  void Dump(int brief) const override;
  int GetId() const { return _id; }
  // 0 for an ordinary skin, 1000000 for an outer skin.
  int GetContainmentLevel() const { return _level; }
  void SetContainmentLevel(int level) { _level = level; }

 private:
  int _id;
  int _level = 0;
};

class KRO_BREPOPS_EXPORT KRODisconnectCell : public KROWorkCell {
 public:
  explicit KRODisconnectCell(KRODisconnectEngine* engine);
  int GetRank() const override { return 3; }
  KRODisconnectCell* AsDisconnectCell() override { return this; }
  const KRODisconnectCell* AsDisconnectCell() const override { return this; }
  void Dump(int brief) const override;
  void AddLink(KROBoundaryLink* link) override;
  int RemoveLink(KROBoundaryLink* link) override;
  void CorrectLinkOrientations() override;
  int GetId() const { return _id; }
  // Regroups the links by side (-1, then 0, 1, ...) and chains each group
  // of side 0 or more along shared connectors; done while the cached group
  // count is 0. A gap in the side numbers raises ("bad sizes").
  void UpdateBoundaryListOrdering();

 private:
  int _id;
  int _groups = 0;
};

// Working record of an engine.
struct KRO_BREPOPS_EXPORT KRODisconnectEngineData {
  KROSkinCellList skinsToPlace;
  KRODisconnectCellList regions;  // position 0: the exterior region
  KROSkinCell* exteriorSkin1 = nullptr;
  KROSkinCell* exteriorSkin2 = nullptr;
};

class KRO_BREPOPS_EXPORT KRODisconnectEngine {
 public:
  enum Position { Inside = 1, Outside = 0, Undetermined = -1 };

  KRODisconnectEngine();
  virtual ~KRODisconnectEngine();
  KRODisconnectEngine(const KRODisconnectEngine&) = delete;
  KRODisconnectEngine& operator=(const KRODisconnectEngine&) = delete;

  // Nonzero when the skin of iSkinCellToTest lies inside the closed boundary
  // made of the count skins given in boundary order.
  virtual long IsContainedCB(void* iSkinCellToTest, long count, void** boundary) const = 0;
  // Nonzero when the region bounded by the skins (on the L side of skin i
  // where flag i is 1, on its R side where 0) holds matter. Default 1.
  virtual long IsMatterInsideCB(long count, void** cells, int* iMatterToLeftFlags) const;
  // Writes the client's description of a skin. Default "no callback".
  virtual void DumpCB(void* clientId) const;
  // Hook with an empty default; the engine does not call it.
  virtual void DisconnectCellCreationCB(KRODisconnectCell* cell);

  // A skin (a null id is an error).
  KROSkinCell* AddSkinCell(void* clientId);
  // A skin of the outer boundary: every ordinary skin counts as inside a
  // boundary made of outer skins only.
  KROSkinCell* AddOuterSkinCell(void* clientId);
  // A common border of count skins; flag i nonzero: skin i takes part as R.
  void AddConnection(int count, KROSkinCell** skins, int* flags);
  // Places the skins added so far; answers the number of result regions.
  int Disconnect();
  long GetNumberOfDisconnectCells() const;
  KRODisconnectCell* GetDisconnectCell(int i) const;
  // Links of a region, in boundary order; for a null cell the skins lying
  // in the exterior without bounding a region.
  long GetNumberOfSkinCells(KRODisconnectCell* cell) const;
  // The index-th skin of the region with its side (boundary number, -1 for a
  // skin lying in the region) and orientation (1 L, 0 otherwise).
  KROSkinCell* GetSkinCell(KRODisconnectCell* cell, long index, long& side, long& orientation) const;
  void* GetSkinCellClientId(KROSkinCell* cell) const;

  KRODisconnectEngineData& GetData() { return *_data; }

 private:
  KRODisconnectEngineData* _data;
};

// The exterior region of a new engine: two skins without client id forming
// its closed outer boundary.
KRO_BREPOPS_EXPORT KRODisconnectCell* BuildExteriorCell(KRODisconnectEngine* engine, KRODisconnectEngineData& data);
// 1 when the skin lies inside the region's outer boundary and outside each
// of its holes.
KRO_BREPOPS_EXPORT int IsContained(KRODisconnectEngine* engine, KRODisconnectCell* region, KROSkinCell* skin);
// Containment of a client skin in a boundary of client ids (the exterior
// skins, without ids, contain everything).
KRO_BREPOPS_EXPORT int IsContained(KRODisconnectEngine* engine, void* clientId, int count, void** boundary);
// Raises the engine's internal error; text names the failed check (written
// on the trace while "Disc" is set).
[[noreturn]] KRO_BREPOPS_EXPORT void KRODisconnectBadError(const char* text);

#endif
