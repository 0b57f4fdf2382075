// Everything a component module includes: the kernel veneer, the call skeleton, descriptors,
// integer conversions, the message field and the flow-balance watch.
#pragma once

#include "framework/catalogue.h"
#include "framework/conversions.h"
#include "framework/descriptor.h"
#include "framework/flow_balance.h"
#include "framework/kernel.h"
#include "framework/message_field.h"
#include "framework/skeleton.h"

// Each module defines its descriptor as `extern const VornaxDescriptor kTypeNNN` in this namespace;
// the catalogue lists them.
namespace vx::components {}
