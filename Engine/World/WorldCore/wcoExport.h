// Symbol visibility of the engine's modules: what the engine library exports on purpose.
#pragma once

#define KORRIN_API __attribute__((visibility("default")))
