// NodeIndex: named node lists kept in sortKey order.
#include "scene/node_index.h"

#include <algorithm>
#include <cstring>

#include "base/fixed_text.h"

// A null node or list name is ignored.
void NodeIndex::Add(SceneNode* node, const char* listName) {
  if (node == nullptr || listName == nullptr) return;
  for (NamedList& list : lists_) {
    if (std::strcmp(list.name, listName) != 0) continue;
    // A node already in the list is not added again, even when its sortKey has changed since.
    if (std::find(list.nodes.begin(), list.nodes.end(), node) != list.nodes.end()) return;
    // After the last node whose key is not greater: equal keys keep insertion order.
    auto at = std::find_if(list.nodes.rbegin(), list.nodes.rend(),
                           [node](const SceneNode* n) { return n->sortKey <= node->sortKey; });
    // at.base() is the position just after the match. With keys 1, 2, 2, 5, a new 2 goes before
    // the 5. If every key is greater, it is rend().base(), which is begin.
    list.nodes.insert(at.base(), node);
    return;
  }
  // No list has that name: a new one starts with this node as its only entry.
  NamedList list;
  CopyText(list.name, listName);
  list.nodes.push_back(node);
  lists_.push_back(std::move(list));
}

void NodeIndex::Remove(SceneNode* node, const char* listName) {
  for (NamedList& list : lists_)
    if (std::strcmp(list.name, listName) == 0) {
      auto it = std::find(list.nodes.begin(), list.nodes.end(), node);
      if (it != list.nodes.end()) list.nodes.erase(it);
      return;
    }
}

void NodeIndex::RemoveEverywhere(const SceneNode* node) {
  // std::erase removes every occurrence. Emptied lists stay in lists_.
  for (NamedList& list : lists_) std::erase(list.nodes, node);
}

// The pointer is into lists_, so an Add that creates a new list may reallocate it and leave this
// pointer dangling.
const std::vector<SceneNode*>* NodeIndex::Find(const char* listName) const {
  for (const NamedList& list : lists_)
    if (std::strcmp(list.name, listName) == 0) return &list.nodes;
  return nullptr;
}
