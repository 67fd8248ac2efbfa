// The undo history of one session: each state is the complete value list after a change together with the values
// that changed to reach it. Changes that follow each other within 500 ms merge into one state, so that a slider
// drag is one undo step. Undo, redo and jumps restore a state's values into the session's parameters.
#pragma once

#include <cstdint>

#include "app/history_entry.h"
#include "app/history_owner.h"
#include "app/values/sdk_value_list.h"

class CHistory : public TSDKValueList<CHistoryEntry> {
 public:
  static constexpr int64_t kMergeMilliseconds = 500;

  CHistory() = default;
  CHistory(const CHistory&) = default;
  CHistory& operator=(const CHistory&) = default;
  virtual ~CHistory() = default;

  virtual CHistoryOwner* GetOwner() const { return owner_; }
  virtual void SetOwner(CHistoryOwner* owner) { owner_ = owner; }

  // Drops the redo states and records the state, or merges it into the current state when the current state's
  // last change is at most 500 ms old.
  void Push(const CHistoryEntry& state);
  // Restores the values of state n (-1: the base values) into the session's undo parameters. False, with
  // nothing changed, for an empty history, an index out of range or the current index.
  bool GoTo(int32_t n);
  bool Step(int32_t n) { return GoTo(currentIndex_ + n); }
  bool StepBack(int32_t n) { return GoTo(currentIndex_ - n); }
  // Removes the last n states; -1 removes all.
  void Truncate(int32_t n);
  // Copies the live value of the parameter into every state and into the base values.
  void AddValueToAllStates(FourCharCode code);
  bool CanUndo() const { return currentIndex_ != -1; }
  bool CanRedo() const { return currentIndex_ != static_cast<int32_t>(items_.size()) - 1; }

  int32_t GetCurrentIndex() const { return currentIndex_; }
  CSDKValueDataList& GetBaseValues() { return baseValues_; }
  const CSDKValueDataList& GetBaseValues() const { return baseValues_; }

 private:
  CSDKValueList* LiveParameters() const;
  void ClampCurrentIndex();

  CHistoryOwner* owner_ = nullptr;
  int32_t currentIndex_ = -1;
  CSDKValueDataList baseValues_;
};
