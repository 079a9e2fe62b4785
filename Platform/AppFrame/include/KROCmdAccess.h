#ifndef KROCmdAccess_h
#define KROCmdAccess_h
#include <memory>
#include <string>
#include "KROAppFrameExport.h"
#include "KROBaseUnknown.h"
#include "KROIGenericFactory.h"
#include "KROLateTypes.h"
#include "KROUnicodeString.h"

// The access tree of a workshop: workshops, workbenches, containers (menu
// bars, menus, toolbars) and starters, linked as first child and next
// sibling. A node owns its child and its next sibling.
class KRO_APPFRAME_EXPORT KROCmdAccess {
 public:
  KROCmdAccess(const char* name, int persistence);
  virtual ~KROCmdAccess();
  KROCmdAccess(const KROCmdAccess&) = delete;
  KROCmdAccess& operator=(const KROCmdAccess&) = delete;

  const char* GetName() const { return _name.c_str(); }
  int GetPersistence() const { return _persistence; }
  // Takes ownership (a former child or next is deleted).
  void SetChild(KROCmdAccess* child);
  void SetNext(KROCmdAccess* next);
  KROCmdAccess* GetChild() const { return _child.get(); }
  KROCmdAccess* GetNext() const { return _next.get(); }
  void SetTitle(const char* title) { _title = title ? title : ""; }
  const char* GetTitle() const { return _title.c_str(); }
  void SetIconName(const char* icon) { _icon = icon ? icon : ""; }
  const char* GetIconName() const { return _icon.c_str(); }
  void SetCustomerName(const char* name) { _customer = name ? name : ""; }
  const char* GetCustomerName() const { return _customer.c_str(); }
  // The first node of the name in this subtree (children, then next siblings of children), or null.
  KROCmdAccess* Find(const char* name) const;

 private:
  std::string _name;
  int _persistence;
  std::unique_ptr<KROCmdAccess> _child, _next;
  std::string _title, _icon, _customer;
};

// A menu bar, a menu or a toolbar. A toolbar is shown as a view of its
// workshop with a visibility and a position in the frame.
class KRO_APPFRAME_EXPORT KROCmdContainer : public KROCmdAccess {
 public:
  KROCmdContainer(const char* name, int persistence) : KROCmdAccess(name, persistence) {}
  void AddView(int visibility, int position) {
    _isView = 1;
    _viewVisibility = visibility;
    _viewPosition = position;
  }
  int IsView() const { return _isView; }
  int GetViewVisibility() const { return _viewVisibility; }
  int GetViewPosition() const { return _viewPosition; }

 private:
  int _isView = 0, _viewVisibility = 0, _viewPosition = 0;
};

// A starter: starts the command of a header, by header identifier.
class KRO_APPFRAME_EXPORT KROCmdStarter : public KROCmdAccess {
 public:
  KROCmdStarter(const char* name, int persistence) : KROCmdAccess(name, persistence) {}
  void SetCommand(const char* headerId, int = 0) { _command = headerId ? headerId : ""; }
  const char* GetCommand() const { return _command.c_str(); }

 private:
  std::string _command;
};

// A workshop: its toolbars and containers as children, a menu bar it owns.
class KRO_APPFRAME_EXPORT KROCmdWorkshop : public KROCmdContainer {
 public:
  KROCmdWorkshop(const char* name, int persistence) : KROCmdContainer(name, persistence) {}
  void SetMenu(KROCmdContainer* menuBar) { _menu.reset(menuBar); }
  KROCmdContainer* GetMenu() const { return _menu.get(); }

 private:
  std::unique_ptr<KROCmdContainer> _menu;
};

// A workbench: its toolbars as children, a menu bar it owns.
class KRO_APPFRAME_EXPORT KROCmdWorkbench : public KROCmdContainer {
 public:
  KROCmdWorkbench(const char* name, int persistence) : KROCmdContainer(name, persistence) {}
  void SetMenu(KROCmdContainer* menuBar) { _menu.reset(menuBar); }
  KROCmdContainer* GetMenu() const { return _menu.get(); }

 private:
  std::unique_ptr<KROCmdContainer> _menu;
};

// What a workshop gives the frame.
class KRO_APPFRAME_EXPORT KROIWorkshop : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIWorkshop)
 public:
  // Makes the workshop's command headers (the frame owns them).
  virtual void CreateCommands() = 0;
  // The workshop's access tree (the frame owns it).
  virtual KROCmdWorkshop* CreateWorkshop() = 0;
  virtual KROUnicodeString GetWorkbenchInterface() = 0;
  virtual KROUnicodeString GetAddinInterface() = 0;
};
KRO_DECLARE_HANDLER(KROIWorkshop);

// The interface that add-ins of a workbench or workshop implement.
class KRO_APPFRAME_EXPORT KROIWorkbenchAddin : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIWorkbenchAddin)
};

// Base of workshop factories: data extensions of the frame (late type
// "AppShell") answering a generic factory interface of their own.
class KRO_APPFRAME_EXPORT KROWorkshopFactory : public KROExtension {
  KRO_DECLARE_CLASS(KROWorkshopFactory)
 public:
  KROWorkshopFactory();
  virtual bool Support(const KROUnicodeString& name) = 0;
  virtual KROBaseUnknown* Create(const KROUnicodeString& name) = 0;

 protected:
  ~KROWorkshopFactory() override;
};

// Defines `Workshop##Factory`, the frame's factory of the workshop class
// `Workshop` (made by its default constructor, answering the interface asked
// for by name), a data extension of "AppShell" registered in `Library`.
#define KRO_DEFINE_WORKSHOP_FACTORY(Workshop, Library)                                               \
  class Workshop##Factory : public KROWorkshopFactory {                                              \
    KRO_DECLARE_CLASS(Workshop##Factory)                                                             \
   public:                                                                                           \
    Workshop##Factory() = default;                                                                   \
    static KROBaseUnknown* CreateItself() { return new Workshop##Factory; }                          \
    bool Support(const KROUnicodeString& name) override { return name == #Workshop; }                \
    KROBaseUnknown* Create(const KROUnicodeString& name) override {                                  \
      Workshop* ws = new Workshop;                                                                   \
      void* out = nullptr;                                                                           \
      const std::string itf = name.ConvertToUTF8();                                                  \
      ws->QueryInterface(itf.c_str(), &out);                                                         \
      ws->Release();                                                                                 \
      return static_cast<KROBaseUnknown*>(out);                                                      \
    }                                                                                                \
                                                                                                     \
   protected:                                                                                        \
    ~Workshop##Factory() override = default;                                                         \
  };                                                                                                 \
  KRO_IMPLEMENT_CLASS_KIND(Workshop##Factory, KROWorkshopFactory, KROMetaKindExtension, "AppShell", Library) \
  static const bool kro_factory_creatable_##Workshop __attribute__((unused)) =                       \
      (const_cast<KROMetaClass*>(Workshop##Factory::MetaObject())->SetCreateItself(&Workshop##Factory::CreateItself), true);

#endif
