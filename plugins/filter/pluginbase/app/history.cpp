/*
 * Keeps the states in items_, with currentIndex_ naming the state the session shows and -1
 * standing for the base values. Push drops the redo states and then appends a state or merges into
 * the last one. GoTo, which the header's stepping calls use, copies a state's values into the
 * owner's live parameters. After anything that shrinks items_, ClampCurrentIndex brings the index
 * back onto the last state.
 */
#include "app/history.h"

#include <algorithm>

#include "platform/os/clock.h"

namespace {

// Overwrites the list's entry with the parameter's code, or appends the parameter's data part when
// the list has no such entry, so no second entry for a code is added.
void CopyIntoList(CSDKValueDataList& list, const CSDKValue& parameter) {
  if (CSDKValueData* value = list.FindByKey(parameter.GetCode())) value->CSDKValueData::Assign(parameter);
  else list.Append(static_cast<const CSDKValueData&>(parameter));
}

}  // namespace

CSDKValueList* CHistory::LiveParameters() const { return owner_ ? owner_->GetLiveParameters() : nullptr; }

void CHistory::ClampCurrentIndex() {
  if (currentIndex_ >= static_cast<int32_t>(items_.size())) currentIndex_ = static_cast<int32_t>(items_.size()) - 1;
}

void CHistory::Push(const CHistoryEntry& state) {
  // The redo states go; the current index is never below -1, so this keeps states 0 to the current one.
  const auto kept = static_cast<size_t>(currentIndex_ + 1);
  if (kept < items_.size()) items_.erase(items_.begin() + static_cast<ptrdiff_t>(kept), items_.end());
  ClampCurrentIndex();
  // After the erase and the clamp the current state is the last one, so a merge only ever touches
  // the newest state.
  CHistoryEntry* last = currentIndex_ >= 0 ? &items_[static_cast<size_t>(currentIndex_)] : nullptr;
  const int64_t now = vl::os::CurrentClock().WallMilliseconds();
  // Unsigned, so that a clock set back makes the difference huge and starts a new state.
  if (!last || static_cast<uint64_t>(now - last->timeStamp) > static_cast<uint64_t>(kMergeMilliseconds)) {
    items_.push_back(state);
    items_.back().timeStamp = now;
    currentIndex_ = static_cast<int32_t>(items_.size()) - 1;
    return;
  }
  // Merging: a code already in the state takes the new value, and a code not yet there is appended
  // with its own previous value.
  for (const CHistoryValueData& changed : state.changedValues) {
    auto merged = std::find_if(last->changedValues.begin(), last->changedValues.end(),
                               [&](const CHistoryValueData& earlier) { return earlier.GetCode() == changed.GetCode(); });
    // The merged value keeps the value from before the run of changes as its previous value.
    if (merged != last->changedValues.end()) merged->SetValue(changed.GetValue());
    else last->changedValues.push_back(changed);
  }
  last->timeStamp = now;
  last->values.AssignValues(state.values);
}

bool CHistory::GoTo(int32_t n) {
  // Example: with three states and current index 2, Step(1) asks for 3 and fails, while
  // StepBack(3) asks for -1 and restores the base values.
  if (items_.empty() || n < -1 || n >= static_cast<int32_t>(items_.size()) || n == currentIndex_) return false;
  const CSDKValueDataList& source = n == -1 ? baseValues_ : items_[static_cast<size_t>(n)].values;
  if (CSDKValueList* parameters = LiveParameters()) {
    for (CSDKValue& parameter : *parameters) {
      // Only parameters in the undo group are restored; a state that lacks a parameter's code
      // leaves that parameter as it is.
      if (!parameter.IsInGroups(kGroupUndo)) continue;
      if (const CSDKValueData* value = source.FindByKey(parameter.GetCode())) parameter.CSDKValueData::Assign(*value);
    }
  }
  currentIndex_ = n;
  return true;
}

void CHistory::Truncate(int32_t n) {
  if (n == -1) items_.clear();
  else if (n > 0) items_.resize(static_cast<size_t>(n) < items_.size() ? items_.size() - static_cast<size_t>(n) : 0);
  ClampCurrentIndex();
}

void CHistory::AddValueToAllStates(FourCharCode code) {
  CSDKValueList* parameters = LiveParameters();
  const CSDKValue* parameter = parameters ? parameters->FindByKey(code) : nullptr;
  if (!parameter) return;
  for (CHistoryEntry& state : items_) CopyIntoList(state.values, *parameter);
  CopyIntoList(baseValues_, *parameter);
}
