// The observer interface of the worker-thread controller: it hears of starts, ends and idle periods.
#pragma once

#include "processing/thread_object.h"

class CThreadController;

// An observer of a controller; not owned. Every call arrives on the controller's owning thread, which may call
// back into the controller.
class CThreadHandler {
 public:
  // The controller was stopped or went idle.
  virtual void OnUpdate(CThreadController* controller) = 0;
  // False vetoes the start: the item is dropped and everything stops.
  virtual bool OnThreadStarting(CThreadController* controller, CThreadObject* item) = 0;
  // False asks the controller to stop everything.
  virtual bool OnThreadFinished(CThreadController* controller, CThreadObject* item) = 0;

 protected:
  ~CThreadHandler() = default;
};
