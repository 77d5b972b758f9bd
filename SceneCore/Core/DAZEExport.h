// Symbol visibility of the scene-graph core: the engine exports its classes and functions.
#pragma once

#define DAZE_API __attribute__((visibility("default")))
