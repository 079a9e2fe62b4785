#ifndef KROCSPFrmWindow_h
#define KROCSPFrmWindow_h
#include <memory>
#include "KROApplicationFrame.h"
#include "KRONavigation.h"
#include "KROTrace.h"
#include "PhaseWorkshopExport.h"

// The tree viewer of states: roots are the objects it is given.
class KRO_PHASEWORKSHOP_EXPORT KROCSPViewer : public KRONavigViewer {
 public:
  KROCSPViewer(KRODialog* parent, KROListValKROBaseUnknown_var* roots);

 protected:
  ~KROCSPViewer() override;

 private:
  std::unique_ptr<KROTrace> _trace;
};

// A window showing states as a tree. The root list and the editor belong to
// the caller and must outlive the window (and its duplicates).
class KRO_PHASEWORKSHOP_EXPORT KROCSPFrmWindow : public KROFrmWindow {
 public:
  KROCSPFrmWindow(const KROUnicodeString& name, KROListValKROBaseUnknown_var* roots, KROFrmEditor* editor);
  KROFrmWindow* DuplicateWindow() override;
  KROCSPViewer* GetStatesViewer() const { return _viewer; }

 protected:
  ~KROCSPFrmWindow() override;

 private:
  std::unique_ptr<KROTrace> _trace;
  KROFrmEditor* _editor;
  KROListValKROBaseUnknown_var* _roots;
  KROCSPViewer* _viewer;
};

#endif
