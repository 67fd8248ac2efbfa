// A work item of the worker-thread controller: what runs on a worker thread, under which handler key.
#pragma once

#include <cstdint>

// A work item. The caller owns it and keeps it alive while the controller refers to it.
class CThreadObject {
 public:
  // The handler the item belongs to (for image work items, the job id). Key 0 stands for "no key" in the
  // controller's queries, so real keys are never 0.
  virtual uintptr_t GetHandlerKey() const = 0;
  // The two items describe the same work: the controller keeps only one of them queued.
  virtual bool Equals(const CThreadObject* other) const = 0;

 protected:
  ~CThreadObject() = default;
};
