// The controller's record of one queued, running or finished work item. Pending and done entries are held by
// value; a running entry is a CThreadEntryStoppable with the stop flag its worker polls and the completion event
// its worker signals as its last act.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/os/event.h"
#include "processing/thread_object.h"

class CThreadController;

class CThreadEntry {
 public:
  CThreadEntry(CThreadController* owner, CThreadObject* data, bool transient)
      : owner_(owner), data_(data), transient_(transient) {}
  CThreadEntry(const CThreadEntry&) = default;
  CThreadEntry& operator=(const CThreadEntry&) = default;
  virtual ~CThreadEntry() = default;

  // Tests the completion event without waiting; once the end is seen it is kept in `finished` and the event is
  // released. The worker holds its own reference to the event, so releasing it here never cuts a signal short.
  virtual bool PollFinished();
  // Drops the event and clears `finished`, ready for a new run.
  virtual void ResetEvent();

  CThreadController* GetOwner() const { return owner_; }
  void SetOwner(CThreadController* owner) { owner_ = owner; }
  CThreadObject* GetData() const { return data_; }
  void SetData(CThreadObject* data) { data_ = data; }
  const std::shared_ptr<vl::os::Event>& GetEvent() const { return completionEvent_; }
  void SetEventHandle(std::shared_ptr<vl::os::Event> event) { completionEvent_ = std::move(event); }
  bool IsFinished() const { return finished_; }
  void SetFinished(bool finished) { finished_ = finished; }
  bool IsAbandoned() const { return abandoned_; }
  void SetAbandoned(bool abandoned) { abandoned_ = abandoned; }
  bool IsTransient() const { return transient_; }
  void SetTransient(bool transient) { transient_ = transient; }

 private:
  CThreadController* owner_;
  CThreadObject* data_;
  std::shared_ptr<vl::os::Event> completionEvent_;  // null while pending
  bool finished_ = false;
  bool abandoned_ = false;  // dropped by ReleaseAll while running: runs to its end, leaves no record
  bool transient_ = false;  // leaves no done record when it finishes
};

class CThreadEntryStoppable : public CThreadEntry {
 public:
  explicit CThreadEntryStoppable(const CThreadEntry& entry) : CThreadEntry(entry) {}

  // Set once, from 0 to 1, by the owning thread; the worker's kernel reads it at row boundaries.
  std::atomic<uint8_t>* GetStopFlag() { return &stopFlag_; }
  void RequestStop() { stopFlag_.exchange(1); }

 private:
  std::atomic<uint8_t> stopFlag_{0};
};
