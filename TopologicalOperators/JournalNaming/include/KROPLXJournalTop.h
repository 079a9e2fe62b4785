#ifndef KROPLXJournalTop_h
#define KROPLXJournalTop_h
#include "KROBrepOpsExport.h"
#include "KROPLXJournalOperator.h"

class KROBody;
class KROPLXJournal;
class KROPLXJournalItem;
class KROPLXJournalObj;

// Naming classes of the result cells, one per operator type code (see
// E_Operators in KROPLXLogBookOper.h). Each class registers its creation
// function under its code when the library is loaded (through a prototype
// object named after the class's type text followed by 0); the log book's
// StoreJournal then makes one naming object per operator run, named after
// the operator's identifier, which walks the operator's report journal and
// turns the items it handles into names of the cells (through the platform's
// Creation, Modification, Subdivision and Absorption), then gives
// adjacency names to the edges left unnamed.
class KRO_BREPOPS_EXPORT KROPLXJournalTop : public KROPLXJournalOperator {
 public:
  ~KROPLXJournalTop() override;
  int Compare(const KROPLXJournalObj* a, const KROPLXJournalObj* b, int mode) const override;
  const char* GetName() const override;
  void SetName(const char* name) override;
  const char* GetTYPE() const override = 0;
  int GetType() const override = 0;
  int AssignJournalObj(KROPLXOperator* op) override = 0;
  KROBaseUnknown* GetBody() const override;
  void SetBody(KROBaseUnknown* body) override;

 protected:
  explicit KROPLXJournalTop(KROBaseUnknown* body);
  explicit KROPLXJournalTop(const char* name);

  // Adjacency names: every edge of the body without a name that lies on the
  // boundary of two faces or more, and is the only edge those faces all
  // share, gets an ADJACENCE name whose origins are the names of those faces
  // (the faces that have one, in the body's order). Nothing for a null body.
  void AssignEdge(KROBody* body);
  // Neighbour names of subdivided cells: the first subdivision item of the
  // journal (in report order) that answers non-zero stops the walk; answers
  // that value, 0 when none does.
  int ResolveJournalObj(KROPLXJournal* journal);

  // How the walk of a journal treats the item kinds; see the naming classes.
  enum WalkRule {
    WalkAllKinds,        // 21, 23, 24, 25 handled; 26 gives 0; other kinds 1
    WalkNoCreation,      // 23, 24, 25 handled; 26 gives 0; other kinds 1
    WalkCreateModSubd,   // 21, 23, 24 handled; other kinds (26 too) 1
    WalkCreationOnly,    // 21 handled; other kinds 1
    WalkModificationOnly,// 23 handled; other kinds 1
    WalkAllKindsSilent,  // 21, 23, 24, 25 handled; always 0
    WalkCreationSilent   // 21 handled; always 0
  };
  // The walk of a journal: a list sums the walks of its children in order;
  // an item is handled by the rule; a journal without item gives 0, and so
  // does an inactive item.
  int WalkJournal(KROPLXJournal* journal, WalkRule rule);
  // The common naming of an operator's result: body := result, walk of the
  // report journal, adjacency names on the result. -1 for an operator that
  // is not a topological operator of this library.
  int AssignCommon(KROPLXOperator* op, WalkRule rule);
  // Common naming, then the same on the boolean result when the operator
  // has one (prism, revolution, sweep).
  int AssignWithBoolean(KROPLXOperator* op, WalkRule rule);

 private:
  // Neighbour names of the pieces of one subdivision item: each piece's name
  // gets, after its origins, the names of the other faces of the body that
  // its boundary cells bound (once per meeting). 1 for an item of another
  // kind, else 0.
  int SubdivStep2(const KROPLXJournalItem* item);
};

// Abstract base of the edge and skin naming classes.
class KRO_BREPOPS_EXPORT KROPLXJournalGeoToTop : public KROPLXJournalTop {
 public:
  ~KROPLXJournalGeoToTop() override;

 protected:
  explicit KROPLXJournalGeoToTop(KROBaseUnknown* body) : KROPLXJournalTop(body) {}
  explicit KROPLXJournalGeoToTop(const char* name) : KROPLXJournalTop(name) {}
};

// Abstract base kept for naming classes of the dynamic operators defined
// elsewhere; nothing in this library derives from it.
class KRO_BREPOPS_EXPORT KROPLXJournalDyn : public KROPLXJournalOperator {
 public:
  ~KROPLXJournalDyn() override;

 protected:
  explicit KROPLXJournalDyn(KROBaseUnknown* body) : KROPLXJournalOperator(body) {}
  explicit KROPLXJournalDyn(const char* name) : KROPLXJournalOperator(name) {}
};

// One concrete naming class: type text TYPE, code _Type, instance counter
// CptInstance (every constructor counts, the prototype included). The body
// constructor registers the class and names the object TYPE followed by the
// counter; the name constructor (used by CreateInstance) does not register.
#define KRO_DECLARE_JOURNAL_NAMING(Class, Base)                                \
  class KRO_BREPOPS_EXPORT Class : public Base {                               \
   public:                                                                     \
    explicit Class(KROBaseUnknown* body);                                      \
    ~Class() override;                                                         \
    int Compare(const KROPLXJournalObj* a, const KROPLXJournalObj* b,          \
                int mode) const override;                                      \
    const char* GetTYPE() const override;                                      \
    int GetType() const override;                                              \
    int AssignJournalObj(KROPLXOperator* op) override;                         \
    /* null for a null name or another type code */                            \
    static KROPLXJournalOperator* CreateInstance(const char* name, int type);  \
    static const char* const TYPE;                                             \
    static int _Type;                                                          \
    static int CptInstance;                                                    \
                                                                               \
   protected:                                                                  \
    explicit Class(const char* name);                                          \
    static void Init();                                                        \
    int AssignJournalObj(KROPLXJournal* journal);                              \
                                                                               \
   private:                                                                    \
    static int _Registered;                                                    \
  }

KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalPrism, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalRevol, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalDraft, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalFillet, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalBoolean, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalSweep, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalTransfo, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalShell, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalSplit, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalChamfer, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalThickness, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalIntersectionSurBody, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalIntersectionCrvBody, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalShellBody, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalFace, KROPLXJournalTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalEdge, KROPLXJournalGeoToTop);
KRO_DECLARE_JOURNAL_NAMING(KROPLXJournalSkin, KROPLXJournalGeoToTop);

#endif
