// appEngineProperties: the named engine properties of the application ("GROUP\Name") that the engine
// interface reads and writes for the game module, the debug menus and the tools. Each has a kind, a
// getter and a setter on the application; a boolean whose getter always gives false and whose setter
// runs an action is a command.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class amaGameApplication;

    enum appEPropertyKind : uint32_t
    {
        appEPropertyKind_Bool = 0,
        appEPropertyKind_Int = 1,
        appEPropertyKind_Float = 2,
    };

    // One value of a property, read or written as its kind.
    union appUPropertyValue
    {
        bool boolValue;
        uint32_t intValue;
        float floatValue;
    };

    struct appSEngineProperty
    {
        const char* name;
        appEPropertyKind kind;
        appUPropertyValue (*get)(const amaGameApplication& application);
        void (*set)(amaGameApplication& application, appUPropertyValue value);
    };

    class KORRIN_API appEngineProperties
    {
    public:
        // The property of that exact name, or null.
        static const appSEngineProperty* s_find(const char* name);
        // The table and its length.
        static const appSEngineProperty* s_getTable(uint32_t& count);

        // Read or write a property of the application by name. False, and nothing read or written, for
        // a null application, an unknown name or another kind.
        static bool s_getBool(const amaGameApplication* application, const char* name, bool& value);
        static bool s_setBool(amaGameApplication* application, const char* name, bool value);
        static bool s_getInt(const amaGameApplication* application, const char* name, uint32_t& value);
        static bool s_setInt(amaGameApplication* application, const char* name, uint32_t value);
        static bool s_getFloat(const amaGameApplication* application, const char* name, float& value);
        static bool s_setFloat(amaGameApplication* application, const char* name, float value);
    };
}
