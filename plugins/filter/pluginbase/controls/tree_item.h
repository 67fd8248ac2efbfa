// CTreeItem: one node of a tree control. Items own their children by value, in insertion order; the tree's hidden
// root is embedded in the tree. Any structural change marks the owner tree's rows for a rebuild. CTreeItemDrawer
// lets an owner draw rows its own way, CTreeItemFinder picks items in a search.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "controls/generic_control.h"

class CTreeControl;
class CTreeItem;

class CTreeItemDrawer {
 public:
  virtual ~CTreeItemDrawer() = default;
  // availableWidth -1: measure without a width limit.
  virtual void Measure(CTreeControl* tree, CTreeItem* item, int availableWidth, int& width, int& height) = 0;
  virtual void Draw(CTreeControl* tree, CTreeItem* item, ControlDraw& draw, const RECT& rect, COLORREF text,
                    COLORREF contrast, COLORREF light) = 0;
  virtual void BeginPaint() = 0;
  virtual void EndPaint() = 0;
};

// The tree an item belongs to, as the item sees it: a structural change marks the tree's rows for a rebuild,
// and children about to be deleted are first dropped from the tree's selection and edit.
class CTreeItemOwner {
 public:
  virtual void InvalidateRows() = 0;
  virtual void ForgetItemsBelow(CTreeItem* item) = 0;

 protected:
  ~CTreeItemOwner() = default;
};

class CTreeItemFinder {
 public:
  virtual ~CTreeItemFinder() = default;
  virtual bool Accept(CTreeItem* item) = 0;
};

class CTreeItem {
 public:
  CTreeItem(CTreeItemOwner* owner, CTreeItem* parent, std::u16string text, intptr_t userData);
  CTreeItem(const CTreeItem&) = delete;
  CTreeItem& operator=(const CTreeItem&) = delete;

  // Appended after the last child, with the defaults of a new item.
  CTreeItem* AddChild(const std::u16string& text, intptr_t userData);
  // Every child with its descendants. A selection or an open edit inside them is cleared first, so that the tree
  // never keeps a pointer to a deleted item.
  void DeleteChildren();
  // Null out of range.
  CTreeItem* GetChild(int index);
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  // Stores the flag and marks the rows for a rebuild; no notification and no redraw.
  void SetExpanded(bool expanded);
  bool IsExpanded() const { return expanded_; }
  // The first descendant in pre-order that the finder accepts, collapsed branches included.
  CTreeItem* FindItem(CTreeItemFinder& finder);
  // Every descendant in pre-order whose check state is not 0 (mixed counts); with leavesOnly only those without
  // children.
  void CollectChecked(std::vector<CTreeItem*>& items, bool leavesOnly);
  // True when `item` is this item or lies below it.
  bool Contains(const CTreeItem* item) const;

  intptr_t GetUserData() const { return userData_; }
  void SetUserData(intptr_t data) { userData_ = data; }
  bool IsSelectable() const { return selectable_; }
  void SetSelectable(bool selectable) { selectable_ = selectable; }
  bool IsSeparated() const { return separated_; }
  void SetSeparated(bool separated) { separated_ = separated; }
  // The row shows a picture beside its texts (owner-drawn rows read it).
  bool HasThumbnail() const { return thumbnail_; }
  void SetThumbnail(bool thumbnail) { thumbnail_ = thumbnail; }
  CTreeItemDrawer* GetDrawer() const { return drawer_; }
  void SetDrawer(CTreeItemDrawer* drawer) { drawer_ = drawer; }
  int32_t GetCheckState() const { return checkState_; }
  void SetCheckState(int32_t state) { checkState_ = state; }
  int32_t* CheckStateStorage() { return &checkState_; }
  CTreeItemOwner* GetOwner() const { return owner_; }
  CTreeItem* GetParent() const { return parent_; }
  const std::u16string& GetText() const { return text_; }
  void SetText(const std::u16string& text) { text_ = text; }
  const std::u16string& GetSecondText() const { return secondText_; }
  void SetSecondText(const std::u16string& text) { secondText_ = text; }
  bool HasChildren() const { return !children_.empty(); }
  std::list<CTreeItem>& Children() { return children_; }

 private:
  void MarkOwnerRows();

  intptr_t userData_;
  bool selectable_ = true;
  bool separated_ = false;
  bool thumbnail_ = false;
  CTreeItemDrawer* drawer_ = nullptr;
  void* reserved_ = nullptr;
  int32_t checkState_ = 0;
  CTreeItemOwner* owner_;
  CTreeItem* parent_;
  std::u16string text_;
  std::u16string secondText_;
  std::list<CTreeItem> children_;
  bool expanded_ = false;
};
