// Tree items: children, expansion and the pre-order searches.
#include "controls/tree_item.h"

CTreeItem::CTreeItem(CTreeItemOwner* owner, CTreeItem* parent, std::u16string text, intptr_t userData)
    : userData_(userData), owner_(owner), parent_(parent), text_(std::move(text)) {
  (void)reserved_;
}

void CTreeItem::MarkOwnerRows() {
  if (owner_) owner_->InvalidateRows();
}

// The children live in a std::list, so the pointer returned here stays valid as more children are
// added.
CTreeItem* CTreeItem::AddChild(const std::u16string& text, intptr_t userData) {
  children_.emplace_back(owner_, this, text, userData);
  MarkOwnerRows();
  return &children_.back();
}

void CTreeItem::DeleteChildren() {
  // The owner drops any selection or edit below this item before the items are destroyed; doing it
  // afterwards would leave the tree with dangling pointers.
  if (owner_) owner_->ForgetItemsBelow(this);
  children_.clear();
  MarkOwnerRows();
}

// The walk down the list takes time linear in the index.
CTreeItem* CTreeItem::GetChild(int index) {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  auto it = children_.begin();
  std::advance(it, index);
  return &*it;
}

void CTreeItem::SetExpanded(bool expanded) {
  expanded_ = expanded;
  MarkOwnerRows();
}

// Pre-order: each child is offered before its subtree, whether or not it is expanded.
CTreeItem* CTreeItem::FindItem(CTreeItemFinder& finder) {
  for (CTreeItem& child : children_) {
    if (finder.Accept(&child)) return &child;
    if (CTreeItem* found = child.FindItem(finder)) return found;
  }
  return nullptr;
}

void CTreeItem::CollectChecked(std::vector<CTreeItem*>& items, bool leavesOnly) {
  for (CTreeItem& child : children_) {
    if (child.checkState_ != 0 && (!leavesOnly || child.children_.empty())) items.push_back(&child);
    child.CollectChecked(items, leavesOnly);
  }
}

bool CTreeItem::Contains(const CTreeItem* item) const {
  // The walk climbs from item through its parents, so the item itself also counts as contained.
  for (const CTreeItem* walk = item; walk; walk = walk->parent_) {
    if (walk == this) return true;
  }
  return false;
}
