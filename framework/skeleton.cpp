// The catch-all at the component boundary.
#include "framework/skeleton.h"

#include <cstdio>
#include <exception>

namespace vx {

// Formats the exception text into a fixed stack buffer and passes it to the kernel as a fatal
// message under the unit and type saved in the call.
void reportInternalError(const CallInfo& call, const char* what) noexcept {
  char text[512];
  const int length = std::snprintf(text, sizeof text,
                                   "Internal error in the component of type %d: %s. Please report "
                                   "this fault with the model that shows it.",
                                   call.type, what ? what : "");
  const int number = -1;
  // snprintf returns the length of the uncut text: 600 becomes 511, the characters really stored,
  // and a negative result becomes 0.
  const std::size_t size = length < 0 ? 0
                           : static_cast<std::size_t>(length) < sizeof text
                               ? static_cast<std::size_t>(length)
                               : sizeof text - 1;
  MESSAGES(&number, text, kFatalMessage.data(), &call.unit, &call.type, size, kFatalMessage.size());
}

}  // namespace vx
