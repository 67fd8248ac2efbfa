// The retouch function as the application that made it keeps it: typed, so that what the product asks of it beyond
// the generic function's operations (a start measured ahead, the final render) needs no downcast.
#pragma once

#include <memory>

#include "app/application.h"
#include "retouch/engine/vl_function.h"

namespace VLAPIEX {

class CRetouchFunctionSlot {
 public:
  // Null until a function is attached through Attach, and again once another function replaces it.
  CVLFunction* Get() const { return function_; }
  // Attaches the function to the application, and keeps it when the application took it.
  bool Attach(CApplication& application, std::unique_ptr<CVLFunction> function) {
    CVLFunction* typed = function.get();
    if (!application.AttachFunction(std::move(function))) return false;
    function_ = typed;
    return true;
  }
  // Told by the application's AttachFunction of the function it is about to take in place of the one before.
  void Replacing(const CApplicationFunction* incoming) {
    if (incoming != nullptr) function_ = nullptr;
  }

 private:
  CVLFunction* function_ = nullptr;
};

}  // namespace VLAPIEX
