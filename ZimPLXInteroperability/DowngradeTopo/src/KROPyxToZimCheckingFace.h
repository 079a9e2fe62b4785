#ifndef KROPyxToZimCheckingFace_h
#define KROPyxToZimCheckingFace_h
// Whether a newer face's loops close: in every loop, each edge's pcurve on
// the face ends (in the loop's sense) where the next one starts, within a
// value.
class KROFace;

class CheckingFaceOperator {
 public:
  CheckingFaceOperator(KROFace* face, double value) : _face(face), _value(value) {}
  // 1 when every loop closes within the value, else 0 (also for a face
  // with an edge that has no pcurve on it).
  int IsMaterialClosedWithinValue() const;

 private:
  KROFace* _face;
  double _value;
};

#endif
