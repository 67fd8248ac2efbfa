// The live values of one run: the parameter list that the filter window edits and the engine reads, the snapshot
// of the values taken right after the last-used values were loaded, and the undo history. The session also
// carries the user's values from one run to the next through "LastUsed.xml".
#pragma once

#include <cstdint>

#include "app/history.h"
#include "app/session_owner.h"
#include "app/values/sdk_value_list.h"

class CSession {
 public:
  CSession() = default;
  CSession(const CSession&) = default;
  CSession& operator=(const CSession&) = default;
  virtual ~CSession() = default;

  virtual CSessionOwner* GetOwner() const { return owner_; }
  virtual void SetOwner(CSessionOwner* owner) { owner_ = owner; }
  virtual CSDKValueList* GetParameters() { return &parameters_; }
  virtual void SetParameters(const CSDKValueList& parameters) { parameters_.Assign(parameters); }
  virtual CSDKValueDataList* GetStoredValues() { return &storedValues_; }
  virtual void SetStoredValues(const CSDKValueDataList& values) { storedValues_.Assign(values); }
  virtual CHistory* GetHistory() { return &history_; }
  virtual void SetHistory(const CHistory& history) { history_ = history; }

  // Reads "LastUsed.xml" into the parameters and points the preset selector at the preset saved with them, or
  // at the first preset when that one is gone. Missing or unreadable files leave the parameters as they are.
  void LoadLastUsed();
  // Writes the level-2 parameters and the preset selector to "LastUsed.xml"; false when that fails.
  bool SaveLastUsed();
  // Applies a preset's values (through the function when one is attached); false for an unknown id.
  bool ApplyPreset(int64_t id);
  // The id of the preset in use, as the preset selector holds it (its 32 bits read unsigned); 0 without one.
  int64_t GetCurrentPresetId();
  // Points the preset selector at the preset; nothing without a selector.
  void SetCurrentPresetId(int64_t id);

 private:
  CSessionOwner* owner_ = nullptr;
  CSDKValueList parameters_;
  CSDKValueDataList storedValues_;
  CHistory history_;
};
