#ifndef KROPartDocument_h
#define KROPartDocument_h
// What a part document holds besides its factory and shown bodies, as far
// as the part's translation into older models reads and writes it: the
// part's B-rep graph (the generic naming of its bodies: scopes and nodes,
// each with its associated objects), the containers its root container
// holds and the maker of each container type. The document's accessors
// are KROPart's (KRODocument.h).
#include <memory>
#include <vector>

#include "KROBaseUnknown.h"
#include "KROListPtr.h"
#include "KROObjectModelExport.h"

class KROBrpGraph;
class KROPart;

// The objects associated with a scope or a node: one reference held on
// each, in the order given.
class KRO_OBJECTMODEL_EXPORT KROBrpAssociation {
 public:
  KROBrpAssociation(const KROBrpAssociation&) = delete;
  KROBrpAssociation& operator=(const KROBrpAssociation&) = delete;
  const KROListPtrKROBaseUnknown& GetAssociatedObjects() const { return _objects; }
  // Replaces the associated objects as a whole (nulls left out; an empty
  // list leaves none): a reference taken on each new one before the
  // former ones are released.
  void SetAssociatedObjects(const KROListPtrKROBaseUnknown& objects);
  bool IsAssociatedTo(const KROBaseUnknown* object) const;

 protected:
  KROBrpAssociation() = default;
  ~KROBrpAssociation();

 private:
  KROListPtrKROBaseUnknown _objects;
};

// An item of a graph: it knows its graph and its number there (from 1).
class KRO_OBJECTMODEL_EXPORT KROBrpRoot {
 public:
  KROBrpGraph* GetGraph() const { return _graph; }
  int GetNumber() const { return _number; }

 protected:
  KROBrpRoot(KROBrpGraph* graph, int number) : _graph(graph), _number(number) {}
  ~KROBrpRoot() = default;

 private:
  KROBrpGraph* _graph;
  int _number;
};

class KROBrpScope;

// A node of the graph: a named piece of a body (a face, an edge, their
// geometry), in one scope.
class KRO_OBJECTMODEL_EXPORT KROBrpObject : public KROBrpRoot, public KROBrpAssociation {
 public:
  KROBrpScope* GetScope() const { return _scope; }

 private:
  friend class KROBrpGraph;
  KROBrpObject(KROBrpGraph* graph, int number, KROBrpScope* scope) : KROBrpRoot(graph, number), _scope(scope) {}
  KROBrpScope* _scope;
};

// A scope of the graph: the naming of one body, its nodes in the order
// made.
class KRO_OBJECTMODEL_EXPORT KROBrpScope : public KROBrpRoot, public KROBrpAssociation {
 public:
  int GetSize() const { return static_cast<int>(_nodes.size()); }
  KROBrpObject* GetNode(int i) const { return _nodes[static_cast<size_t>(i - 1)]; }  // from 1

 private:
  friend class KROBrpGraph;
  KROBrpScope(KROBrpGraph* graph, int number) : KROBrpRoot(graph, number) {}
  std::vector<KROBrpObject*> _nodes;
};

// The B-rep graph of a part: it owns its scopes and nodes, numbered from 1
// in the order made.
class KRO_OBJECTMODEL_EXPORT KROBrpGraph {
 public:
  KROBrpGraph();
  ~KROBrpGraph();
  KROBrpGraph(const KROBrpGraph&) = delete;
  KROBrpGraph& operator=(const KROBrpGraph&) = delete;
  KROBrpScope* CreateScope();
  // A new node of the scope (a scope of this graph).
  KROBrpObject* CreateNode(KROBrpScope* scope);
  int GetNbScopes() const { return static_cast<int>(_scopes.size()); }
  KROBrpScope* GetScope(int i) const { return _scopes[static_cast<size_t>(i - 1)].get(); }  // from 1
  int GetNbNodes() const { return static_cast<int>(_nodes.size()); }
  KROBrpObject* GetNode(int i) const { return _nodes[static_cast<size_t>(i - 1)].get(); }  // from 1
  // The first scope associated with the object, or null.
  KROBrpScope* FindScopeAssociatedTo(const KROBaseUnknown* object) const;

 private:
  std::vector<std::unique_ptr<KROBrpScope>> _scopes;
  std::vector<std::unique_ptr<KROBrpObject>> _nodes;
};

// Makes a container of a type for a part document: the object that
// implements it, one reference for the caller, or null when it cannot.
// The library implementing a container type registers its maker when it
// loads; a null maker takes the type's away.
using KROPartContainerMaker = KROBaseUnknown* (*)(KROPart* part, const char* type);
KRO_OBJECTMODEL_EXPORT void KRORegisterPartContainerMaker(const char* type, KROPartContainerMaker maker);

#endif
