// The NodeIndex: named lists of nodes through which types find one another
// ("Model", "Triger", "ReflectedGeometry", ...), each ordered by sortKey.
// Depends on scene_node.h.
#pragma once

#include <vector>

#include "scene/scene_node.h"

constexpr int kIndexNameSize = 128;

class NodeIndex {
 public:
  // Creates the list when missing; keeps a node only once; inserts after the
  // last node whose sortKey is not greater, so equal keys keep insertion order.
  void Add(SceneNode* node, const char* listName);
  // Removes node from the list; the list stays, possibly empty.
  void Remove(SceneNode* node, const char* listName);
  // Removes node from every list.
  void RemoveEverywhere(const SceneNode* node);
  // The list with exactly that name, or null.
  const std::vector<SceneNode*>* Find(const char* listName) const;

 private:
  struct NamedList {
    char name[kIndexNameSize];
    std::vector<SceneNode*> nodes;
  };
  std::vector<NamedList> lists_;
};
