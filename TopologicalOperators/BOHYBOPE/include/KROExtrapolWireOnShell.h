#ifndef KROExtrapolWireOnShell_h
#define KROExtrapolWireOnShell_h
// Extension of wires lying on a shell at their free ends, on the shell,
// face after face, to the shell's free border or by a length. Each step is
// a straight line in the parameters of the face's surface, from the end
// reached so far along the direction of travel, cut by the face; where it
// reaches a shell edge it goes on in the next face, its direction turned
// about that edge by the angle between the two faces. A step stops at a
// free border edge, at a shell vertex, where the next face cannot be found,
// or where the direction cannot be carried onto the next surface.
//
// The result body holds copies of the input wires and, as wires of their
// own, the extensions: one at a wire's start runs towards that start, one
// at its end away from it. By default every free end of every open wire is
// extended to the border; after Append only the ends named. Run once,
// GetResult once (the caller owns the result from then on), delete; an
// operator deleted without its result taken removes what it made.
#include <memory>

#include "KROExtrapolOperator.h"

class KROBody;
class KROGeoFactory;
class KROPLXJournalList;
class KROVertex;

class KRO_BREPOPS_EXPORT KROExtrapolOpWireOnShell : public KROExtrapolOperator {
 public:
  // Null or removed bodies, bodies of another factory, a wire body holding
  // other than wires and a shell body without shells raise
  // KROHybInputError 0x20002.
  KROExtrapolOpWireOnShell(KROGeoFactory* factory, KROBody* wireBody, KROBody* shellBody,
                           KROPLXJournalList* journal);
  ~KROExtrapolOpWireOnShell() override;
  KROExtrapolOpWireOnShell(const KROExtrapolOpWireOnShell&) = delete;
  KROExtrapolOpWireOnShell& operator=(const KROExtrapolOpWireOnShell&) = delete;

  // The extensions are reported created from the wire's end edge instead
  // of its end vertex.
  void SetJournalFromEdges();
  // Extends the wire at this end vertex of the wire body: by the length
  // when it is above 0, to the border otherwise. A vertex that is not a
  // free end (bounding one edge of the wire body) raises KROTopOpInError
  // "TopOpInExtrapolWireOnShellInvalidWire_ERR_6050".
  void Append(KROVertex* vertex, double length);

  // A wire body no wire of which lies on the shell body (even in part)
  // raises "TopOpInExtrapolWireOnShellInvalidWire_ERR_6050"; wires off
  // the shell body are copied, not extended, and an end extends only where
  // it lies on the shell body off its free border. The extensions of
  // two ends crossing in a face
  // "TopOpInExtrapolWireOnShellSelfIntersection_ERR_6051"; a second run
  // KROHybInputError 0x20008.
  void Run() override;
  // Null when nothing was made (no wire).
  KROBody* GetResult() override;
  short GetFreezeMode() const override;
  void SetFreezeMode(short mode) override;

 private:
  class Impl;
  std::unique_ptr<Impl> _Impl;
};

#endif
