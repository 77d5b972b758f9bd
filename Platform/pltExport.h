// The platform layer is one shared library, like the system libraries it stands in for:
// every deliverable reaches the same instance of each service.
#pragma once

#define PLT_API __attribute__((visibility("default")))
