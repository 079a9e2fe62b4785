#ifndef KROComplFace_h
#define KROComplFace_h
// The complementary face of a face across one of its loops: a new face of
// the creation body on the same surface, with the same sense, bounded by a
// copy of that loop taken from the other side (and by the border of the
// surface's limits when the loop is the outer one, or by loops of a second
// face). A ribbon leaving a face across the loop goes on rolling on it. It
// also records the chains of relimitation nuplets running along it.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KROCell;
class KROFace;
class KROLoop;
class KROTopRibNuplet;
class KROVertex;

class KRO_BREPOPS_EXPORT KROComplFace {
 public:
  KROComplFace() = default;
  // Set(body, face, loop, null, null).
  KROComplFace(KROBody* body, KROFace* face, KROLoop* loop);
  // Reset; never raises (a misuse is reported).
  ~KROComplFace();
  KROComplFace(const KROComplFace&) = delete;
  KROComplFace& operator=(const KROComplFace&) = delete;

  // Builds the complementary face of `face` across `loop` in `body`: a null
  // input (a removed one, or one of another factory than the body's, is
  // taken as missing) or a face without surface raises KROTopOpIntError 23; a loop not
  // bounding the face error 15; a loop location other than +1 / -1
  // 0x20017. With a second face, its loops other than `secondLoop` bound the
  // new face too (inner ones always, outer ones when `loop` is outer). On
  // error nothing made stays.
  void Set(KROBody* body, KROFace* face, KROLoop* loop, KROFace* secondFace = nullptr,
           KROLoop* secondLoop = nullptr);
  // Forgets the chains; removes the built face from the body unless it was
  // exported. Raises KROTopOpIntError 15 while referenced.
  void Reset();

  // Copies the edges of `loop` (of `face`) into `newLoop` of `newFace`:
  // first to last when the two loops have one location, else last to
  // first with opposite orientations; each edge gets on the new face the
  // pcurve it has on the face, with the opposite sense. Locations other
  // than +1 / -1 raise 0x20017, edge orientations other than +1 / -1
  // 0x20016.
  static void CopyLoop(KROLoop* loop, KROFace* face, KROLoop* newLoop, KROFace* newFace);
  // Copies every loop of `face` into a new inner loop of the complementary
  // face (when one exists). The flag is not read. A face removed or of
  // another factory than the body's raises error 23 before anything is
  // made.
  void CopyFace(KROFace* face, int flag);

  KROFace* GetInitialFace() const { return _initialFace; }
  KROFace* GetComplementaryFace() const { return _complFace; }
  KROLoop* GetInitialLoop() const { return _initialLoop; }
  // The border loop built along the surface's limits, or null.
  KROLoop* GetCreatedLoop() const { return _createdLoop; }
  KROBody* GetBody() const { return _body; }

  void AddRef() { ++_refCount; }
  // 0x20002 when not referenced; else the new count.
  int32_t Release();
  int32_t GetRefCount() const { return _refCount; }
  // Error 15 without complementary face; marks it exported (or not) and
  // answers it.
  KROFace* ExportComplementaryFace();
  KROFace* UnExportComplementaryFace();
  bool IsExported() const { return _exported != 0; }

  // The initial loop when the cell lies on it (an edge of it, a vertex
  // bounding one of the initial face's edges on it; with `throughSupports`,
  // one of the cells the cell lies on in the body), else null; null for a
  // removed cell or one of another factory than the body's.
  KROLoop* IsCellOnLink(KROCell* cell, bool throughSupports);

  // Records a nuplet and its track index in a chain: `chain` given and not
  // 0 selects it, else a new chain is made (its index written back);
  // `position` given and not 0 inserts there, else appends (the new count
  // written back). An orientation 2 is stored as 1 and written back as 1.
  void AppendNuplet(KROTopRibNuplet* nuplet, int32_t track, int32_t* chain, int32_t* position,
                    int16_t& orientation);
  int32_t GetNbChains() const { return static_cast<int32_t>(_chains.size()); }
  // Chain entries, 1-based; null / 0 outside.
  int32_t GetChainLength(int32_t chain) const;
  KROTopRibNuplet* GetChainNuplet(int32_t chain, int32_t position) const;
  int16_t GetChainOrientation(int32_t chain, int32_t position) const;
  int32_t GetChainTrack(int32_t chain, int32_t position) const;

  // Joins the chains meeting at their ends, then, for each chain closed on
  // itself or with both ends on the link, removes the extrapolation edge
  // ribbons of its outgoing relimitation nuplets that do not end on the
  // link.
  void RemoveUnnecessaryExtrRib();
  // Joins chains meeting at their end vertices (a later chain into an
  // earlier one, reversed when needed).
  void ConcatNupletList();

 private:
  struct Chain {
    std::vector<KROTopRibNuplet*> nuplets;
    std::vector<int16_t> orientations;
    std::vector<int32_t> tracks;
  };
  KROVertex* GetEndVertex(int32_t chain, int side) const;
  void ClearChains() { _chains.clear(); }

  KROFace* _initialFace = nullptr;
  KROFace* _complFace = nullptr;
  KROLoop* _initialLoop = nullptr;
  KROLoop* _createdLoop = nullptr;
  int32_t _refCount = 0;
  unsigned char _exported = 0;
  KROBody* _body = nullptr;
  std::vector<Chain> _chains;
};

// Builds in `body` the face on `face`'s surface, with its sense, bounded by
// the copy of `loop` (last edge first, each reversed, with its pcurve on
// the face) in a loop of the other location and, when `loop` is the outer
// loop, by the border of the surface's limits (`border` 1) or maximal
// limits (2), or by nothing more (0). Answers the face; `createdLoop`
// receives the border loop or null.
KRO_BREPOPS_EXPORT KROFace* KROBuildComplementaryFace(KROBody* body, KROFace* face, KROLoop* loop, int border,
                                                      KROLoop** createdLoop = nullptr);

#endif
