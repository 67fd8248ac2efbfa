// What the undo history asks of the application that holds it: the live parameters that its states are restored
// into and taken from. The application implements it (the session's parameters).
#pragma once

class CSDKValueList;

class CHistoryOwner {
 public:
  virtual ~CHistoryOwner() = default;
  // Null when there are none: a jump then only moves the current state.
  virtual CSDKValueList* GetLiveParameters() = 0;
};
