#ifndef KROThick_h
#define KROThick_h
// The thickness operator: the faces of a solid or skin body offset by
// values given per face (a positive value along the body's outward normal,
// a negative one inward; on a skin along the skin's orientation), the
// offset faces joined where they meet, into a new body of the input's
// factory. The journal, when given, reports where the result's cells come
// from. The input body keeps its cells; the values given live on it as
// attributes of the run until the operator goes.
//
// Bad input: no body, KROTopOpIntError 13 "TopOpIntShell"; a wire or point
// body, KROTopOpInError 9 "TopOpInInvalidShellOperand"; domains of mixed
// dimensions, 7 "TopOpInInvalidDimension"; an edge of three faces or more,
// 6 "TopOpInNonManifold"; a face that is not the body's, 13. A run that
// fails (13, 22 "TopOpIntShellCurrentVersion", 15 "TopOpInOffsetValue"
// past a curvature limit) leaves no result and the factory with its
// former objects.
//
// A skin's result is a skin, one shell per input skin; the free border
// edges of the input can be extrapolated (carried beyond the border along
// the face by a value of their own). The border of the result is mapped
// onto the input's border (GetSkinBorderMapping, MergeMappings).
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KROListPtr.h"

class KROCell;
class KROEdge;
KRO_DECLARE_LISTPTR(KROEdge);
class KROFace;
KRO_DECLARE_LISTPTR(KROFace);
class KROGeoFactory;
class KROOpThick;
class KROPLXJournalInfo;
class KROPLXJournalList;

class KRO_BREPOPS_EXPORT KROThick {
 public:
  // journal may be null. Every face starts at offset 0.
  explicit KROThick(KROBody* body, KROPLXJournalList* journal = nullptr);
  ~KROThick();
  KROThick(const KROThick&) = delete;
  KROThick& operator=(const KROThick&) = delete;

  // Gives the faces (the face) the offset; with propagation on (the
  // default) the faces continuing them smoothly get it too. A face that is
  // not the body's is refused (13) before any face changes.
  void Append(const KROListPtrKROFace& faces, double offset);
  void Append(KROFace* face, double offset);
  // Every face of the body by the offset; 0 does nothing.
  void SetDefaultOffsetValue(double offset);
  // Gives the free border edges of the body's skins (the edge) the
  // extrapolation value; with propagation on, the border edges continuing
  // them tangentially get it too. An edge that is not on a skin's border
  // is left alone.
  void Append(const KROListPtrKROEdge& edges, double value);
  void Append(KROEdge* edge, double value);
  // Every border edge of every skin by the value.
  void SetDefaultExtrapolationValue(double value);
  void SetPropagationOn() { _propagation = 1; }
  void SetPropagationOff() { _propagation = 0; }
  // The option of directional surfaces on the offset borders of skins;
  // without run context (after a failed Run) the internal error 13.
  void SetSharpBorderMode(int16_t mode);
  // KROBodyFreezeOn (the default): the result is completed and frozen.
  void SetFreezeMode(KROBodyFreezeMode mode) { _freezeMode = mode; }
  // The journal type of offset faces (23 by default) and the information
  // their reports carry (copied; null: none).
  void SetJournalTypeForFaceOffset(int16_t type, const KROPLXJournalInfo* info);

  // Runs once; a second call does nothing.
  void Run();
  KROBody* GetResult() const { return _result; }
  KROPLXJournalList* GetJournal() const { return _journal; }
  int32_t GetNbDomains() const { return _nbDomains; }
  int16_t GetBodyDimension() const { return _dimension; }

 protected:
  // Appends the border mapping of a skin result to the outputs: per shell
  // of the result its number of border cycles, per cycle its number of
  // input cells, the input's border cells cycle after cycle (vertex, edge,
  // vertex, ...), the result's border cells and, per input cell, the
  // 1-based positions of its first and last image among them. Nothing
  // without mapping (a solid, before Run).
  void GetBorderMapping(std::vector<int32_t>& componentSizes, std::vector<int32_t>& cycleSizes,
                        std::vector<KROCell*>& initialBorderCells, std::vector<KROCell*>& imageBorderCells,
                        std::vector<int32_t>& firstImages, std::vector<int32_t>& lastImages) const;

 private:
  friend KRO_BREPOPS_EXPORT void GetSkinBorderMapping(const KROThick*, std::vector<int32_t>&, std::vector<int32_t>&,
                                                      std::vector<KROCell*>&, std::vector<KROCell*>&,
                                                      std::vector<int32_t>&, std::vector<int32_t>&);
  friend KRO_BREPOPS_EXPORT void MergeMappings(const KROThick*, const KROThick*, std::vector<int32_t>&,
                                               std::vector<int32_t>&, std::vector<KROCell*>&, std::vector<KROCell*>&,
                                               std::vector<int32_t>&, std::vector<int32_t>&, int16_t&);
  KROGeoFactory* _factory = nullptr;
  KROBody* _body = nullptr;
  int32_t _nbDomains = 0;
  int16_t _dimension = 0;
  int16_t _propagation = 1;
  std::unique_ptr<KROOpThick> _driver;
  KROBody* _result = nullptr;
  KROBodyFreezeMode _freezeMode = KROBodyFreezeOn;
  std::unique_ptr<KROPLXJournalInfo> _offsetInfo;
  KROPLXJournalList* _journal = nullptr;
  int32_t _reportedFaceKey = 0;

  // The value on each face, checked first.
  void SetOffsets(const KROFace* const* faces, int32_t count, double offset, int point);
  // The value on each free border edge of a skin of the body, with the
  // propagation flag; the others are skipped.
  void SetExtrapolations(KROEdge* const* edges, int32_t count, double value, int16_t propagation);
};

// The border mapping of the operator's result (nothing for a null
// operator); see KROThick::GetBorderMapping.
KRO_BREPOPS_EXPORT void GetSkinBorderMapping(const KROThick* op, std::vector<int32_t>& componentSizes,
                                             std::vector<int32_t>& cycleSizes,
                                             std::vector<KROCell*>& initialBorderCells,
                                             std::vector<KROCell*>& imageBorderCells, std::vector<int32_t>& firstImages,
                                             std::vector<int32_t>& lastImages);
// Relates the border mappings of two runs: the outputs are emptied and the
// order set to 0; when both operators have a mapping and one of them is
// one to one (isotopological), order is 1 when it is the first's, else -1,
// and the outputs take the other's component and cycle sizes, the image
// cells of the isotopological run and of the other, and the other's first
// and last image positions.
KRO_BREPOPS_EXPORT void MergeMappings(const KROThick* op1, const KROThick* op2, std::vector<int32_t>& componentSizes,
                                      std::vector<int32_t>& cycleSizes, std::vector<KROCell*>& images1,
                                      std::vector<KROCell*>& images2, std::vector<int32_t>& firstImages,
                                      std::vector<int32_t>& lastImages, int16_t& order);

#endif
