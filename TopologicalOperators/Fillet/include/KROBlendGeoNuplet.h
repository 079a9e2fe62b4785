#ifndef KROBlendGeoNuplet_h
#define KROBlendGeoNuplet_h
// The geometric solution of a blend step: one piece of the connect
// solver's solution between the blend's supports. Its tracks are numbered
// in the ribbon's order, one per support; the guide's track (a tritangent
// blend's middle support, which the piece has no track on) is left out
// when they are handed to the piece, the others take the piece's tracks 0
// and 1 in order. Tracks are built on demand and kept; the piece, the
// factory and the tracks' geometry are not owned.
//
// Errors (TopologicalOperatorsInternalError): 0x20002 a track set that is
// neither a curve nor a macro point, an end parameter of a point track;
// 0x2001A a second guide; 0x20006 a surface the piece does not give.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROTopRibGeoNuplet.h"

class KROConnectPiece;
class KROGeoFactory;
class KROGeometry;
class KROPCurve;
class KROSimCurve;
class KROSurface;
class KROSurParam;
class KROMathVector2D;

class KRO_BREPOPS_EXPORT KROBlendGeoNuplet : public KROTopRibGeoNuplet {
 public:
  // n tracks, none built; no guide.
  KROBlendGeoNuplet(KROConnectPiece* const piece, KROGeoFactory* factory, int n);
  // The cached tracks and end parameters are the solution's own: never
  // copied.
  KROBlendGeoNuplet(const KROBlendGeoNuplet&) = delete;
  KROBlendGeoNuplet& operator=(const KROBlendGeoNuplet&) = delete;
  ~KROBlendGeoNuplet() override;

  KROConnectPiece* GetConnectPiece() const { return _piece; }
  KROGeoFactory* GetFactory() const { return _factory; }
  int32_t GetDimension() override { return _dimension; }
  // The piece's geometry of track i: a curve, or a macro point where the
  // contact stays at one point; created in the factory.
  virtual KROGeometry* BuildTrack(int i);
  // The kept track i, built at the first call.
  KROGeometry* GetTrack(int i) override;
  int16_t GetTrackDimension(int i) override;
  // A curve or a macro point (0x20002 otherwise) as track i.
  void SetTrack(int i, KROGeometry* track) override;
  // +1 or -1 along the piece's parameter, 2 when the piece cannot tell.
  int16_t GetTrackOrientation(int i) override;
  // 0 for the guide, else the blend's side on the track.
  int32_t GetSide(int i) override;
  // The first curve track other than the guide; 0 without one.
  int32_t GetSuppReference() override;
  unsigned char IsClosed() override;
  void GetPointOnTrack(int i, const KROCrvParam& p, int j, KROCrvParam& q) override;
  // The end of track i on the side (-1 start, +1 end): belongs to the
  // solution, replaced by the next call for that side.
  KROCrvParam* GetEndParam(int i, int side) override;

  // One guide only: a count or a rank other than 1 raises 0x2001A.
  void SetPosGuide(int i, int count);
  int GetPosGuide(int k) const;
  // Keeps the piece (the solution's own from then on).
  void AdoptPiece(std::unique_ptr<KROConnectPiece> piece);
  void SetInfoPointingPoint(unsigned char flag) { _pointingPoint = flag; }
  unsigned char GetInfoPointingPoint() const { return _pointingPoint; }
  // The sim curves of the transversal edges at the start (0) and end (1).
  void SetLocSimCurve(int end, KROSimCurve* curve) { _simCurves[end == 0 ? 0 : 1] = curve; }
  KROSimCurve* GetLocSimCurve(int end) const { return _simCurves[end == 0 ? 0 : 1]; }

  // Whether the blend folds back between the parameters of the track
  // (taken in the common track orientation): 0 not; 1 on the support
  // posA (written to `which`), 2 on posB.
  int32_t IsTwisted(const KROCrvParam& p1, const KROCrvParam& p2, int track, int posA, int posB, int& which);
  // The blend surface between the parameters of the track, bounded by the
  // tracks border1 and border2, with the degeneracy code of its face (bit 1
  // (2) border 1 (2) a curve, 4 (8) the start (end) a curve). pcurves and
  // limits: 0 along border 1, 1 across the start, 2 along border 2, 3
  // across the end; null along a border that is a point. Neither border a
  // curve: nothing, orientation 0.
  void ComputeSurface(const KROCrvParam& start, const KROCrvParam& end, int track, long code, int border1,
                      int border2, KROPCurve** pcurves, KROSurface*& surface, int& orientation, KROCrvLimits* limits);
  // Moves the ends of the solution onto the targets (per support, in the
  // solution's sense: startTargets at its start, endTargets at its end);
  // the other arguments are not needed by the piece. Only when the
  // environment variable "RunBlendDeformation" was set when the library was
  // loaded: -2 otherwise. 1 when deformed; a piece that refuses writes
  // "SetDeformationData: Not implemented yet for that type of Ribbon." on
  // the standard output stream and answers -1.
  int32_t Deform(KROCrvParam* startOnTracks, KROCrvParam* endOnTracks, KROSurParam* startTargets,
                 KROSurParam* endTargets, KROMathVector2D* startMoves, KROMathVector2D* endMoves,
                 KROMathVector2D* unused1, KROMathVector2D* unused2) override;

 private:
  // The piece's track of track i, -1 for the guide.
  int PieceTrack(int i) const;
  bool IsCurve(int i);

  KROConnectPiece* _piece;
  std::unique_ptr<KROConnectPiece> _ownedPiece;
  std::vector<KROGeometry*> _curveTracks;
  std::vector<KROGeometry*> _pointTracks;
  KROGeoFactory* _factory;
  KROSimCurve* _simCurves[2] = {nullptr, nullptr};
  std::unique_ptr<KROCrvParam> _endParams[2];
  int32_t _dimension;
  int32_t _guide = -1;
  unsigned char _pointingPoint = 0;
};

#endif
