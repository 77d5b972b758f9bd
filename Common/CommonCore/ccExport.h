// Symbol visibility of the common library. The engine exports the common library's
// classes and hook functions; the plug-ins that compile their own copy keep theirs
// local (they link with the archive's symbols excluded from export and bound locally).
#pragma once

#define CC_API __attribute__((visibility("default")))
