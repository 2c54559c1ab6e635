#pragma once

// Handles: a result that owns memory leaves the library as a heap object
// whose address the host holds opaquely, until it passes it to the matching
// _destroy function (which accepts null). Views: a _view export fills one C
// record with (pointer, count) pairs lent from the handle.

#include <string_view>
#include <utility>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"

namespace vossic::ffi::boundary {

// Moves a finished result into a new heap handle. operator new aligns every
// object to 16, so handles always pass the alignment check of their exports.
template <typename Handle, typename... Arguments>
Handle* into_handle(Arguments&&... arguments) {
  static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= handle_alignment);
  return new Handle(std::forward<Arguments>(arguments)...);
}

// The whole body of every _view export: checks the handle under its name
// (null 1, not aligned to 8 2), then "view" (null 1, not aligned to 8 2),
// then fills the view in one piece with `fill(*handle)`. Filling allocates
// nothing; a failed call leaves the caller's record untouched.
template <typename Handle, typename View, typename Fill>
VossicStatus write_view(const Handle* handle, std::string_view handle_name, View* view,
                        Fill fill) noexcept {
  return run([&]() -> Outcome {
    if (auto failure = check_handle(handle, handle_name)) return *failure;
    if (auto failure = check_pointer(view, "view")) return *failure;
    *view = fill(*handle);
    return success();
  });
}

}  // namespace vossic::ffi::boundary
