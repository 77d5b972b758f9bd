// The application's named engine properties.
#include "Engine/Appli/AppliInterface/appEngineProperties.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Engine/Appli/AppliInterface/kriKorrinInterface.h"
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstring>

namespace Korrin
{
    namespace
    {
        appUPropertyValue boolValue(bool value)
        {
            appUPropertyValue result{};
            result.boolValue = value;
            return result;
        }

        appUPropertyValue intValue(uint32_t value)
        {
            appUPropertyValue result{};
            result.intValue = value;
            return result;
        }

        appUPropertyValue floatValue(float value)
        {
            appUPropertyValue result{};
            result.floatValue = value;
            return result;
        }

        // One field of the editor camera's speed record.
        template <uint32_t Field>
        constexpr appSEngineProperty cameraSpeedProperty(const char* name)
        {
            return {name, appEPropertyKind_Float, [](const amaGameApplication& a) { return floatValue(a.getEditorCameraSpeed(Field)); },
                    [](amaGameApplication& a, appUPropertyValue v) { a.setEditorCameraSpeed(Field, v.floatValue); }};
        }

        // A command: its getter always gives false.
        appUPropertyValue commandGetter(const amaGameApplication&) { return boolValue(false); }

        const appSEngineProperty kProperties[] = {
            {"GAME\\Pause", appEPropertyKind_Bool, [](const amaGameApplication& a) { return boolValue(a.getEnginePause()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setEnginePause(v.boolValue); }},
            {"GAME\\EnableStreaming", appEPropertyKind_Bool, [](const amaGameApplication& a) { return boolValue(a.getEnableStreaming()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setEnableStreaming(v.boolValue); }},
            {"RENDER\\EnableOcclusionCulling", appEPropertyKind_Bool,
             [](const amaGameApplication& a) { return boolValue(a.getEnableOcclusionCulling()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setEnableOcclusionCulling(v.boolValue); }},
            {"RENDER\\WaitRenderToEndFrame", appEPropertyKind_Bool,
             [](const amaGameApplication& a) { return boolValue(a.getWaitRenderToEndFrame()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setWaitRenderToEndFrame(v.boolValue); }},
            {"RENDER\\WaitFullAnimateBeforeRender", appEPropertyKind_Bool,
             [](const amaGameApplication& a) { return boolValue(a.getWaitFullAnimateBeforeRender()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setWaitFullAnimateBeforeRender(v.boolValue); }},
            {"OPTION\\TextLanguage", appEPropertyKind_Int,
             [](const amaGameApplication& a) { return intValue(a.getTextLanguageProperty()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setTextLanguage(v.intValue, true); }},
            {"OPTION\\VoiceLanguage", appEPropertyKind_Int,
             [](const amaGameApplication& a) { return intValue(a.getVoiceLanguageProperty()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setVoiceLanguage(v.intValue); }},
            {"DEBUG\\FixedFPS", appEPropertyKind_Float, [](const amaGameApplication& a) { return floatValue(a.getFixedFPS()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setFixedFPS(v.floatValue); }},
            {"DEBUG\\EnableFixedFPS", appEPropertyKind_Bool, [](const amaGameApplication& a) { return boolValue(a.getEnableFixedFPS()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setEnableFixedFPS(v.boolValue); }},
            {"DEBUG\\ClampedAtFixedFPS", appEPropertyKind_Bool,
             [](const amaGameApplication& a) { return boolValue(a.getClampedAtFixedFPS()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setClampedAtFixedFPS(v.boolValue); }},
            {"DEBUG\\WaitEveryFrame", appEPropertyKind_Int, [](const amaGameApplication& a) { return intValue(a.getWaitEveryFrame()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setWaitEveryFrame(v.intValue); }},
            {"DEBUG\\DebugFastMode", appEPropertyKind_Bool, [](const amaGameApplication& a) { return boolValue(a.getDebugFastMode()); },
             [](amaGameApplication& a, appUPropertyValue v) { a.setDebugFastMode(v.boolValue); }},
            {"DEBUG\\ForceSleep", appEPropertyKind_Bool, &commandGetter,
             [](amaGameApplication&, appUPropertyValue) { amaGameApplication::forceSleep(); }},
            {"DEBUG\\ForceMemoryCrash", appEPropertyKind_Bool, &commandGetter,
             [](amaGameApplication&, appUPropertyValue) { amaGameApplication::forceMemoryCrash(); }},
            {"DEBUG\\ForceCrash", appEPropertyKind_Bool, &commandGetter,
             [](amaGameApplication&, appUPropertyValue) { amaGameApplication::forceCrash(); }},
            {"DEBUG\\ForceCrashFullDump", appEPropertyKind_Bool, &commandGetter,
             [](amaGameApplication&, appUPropertyValue) { amaGameApplication::forceCrashFullDump(); }},
            cameraSpeedProperty<0>("CAMERA\\CamSpeedCoef"),
            cameraSpeedProperty<1>("INPUTS\\CamSpeedMouseRotH"),
            cameraSpeedProperty<2>("INPUTS\\CamSpeedMouseRotV"),
            cameraSpeedProperty<3>("INPUTS\\CamSpeedMouseZoom"),
            cameraSpeedProperty<4>("INPUTS\\CamSpeedWheelZoom"),
            cameraSpeedProperty<5>("INPUTS\\SpeedMouseTrans"),
            cameraSpeedProperty<6>("INPUTS\\CamSpeedKeyboardTrans"),
        };

        const appSEngineProperty* findOfKind(const char* name, appEPropertyKind kind)
        {
            const appSEngineProperty* property = appEngineProperties::s_find(name);
            return property != nullptr && property->kind == kind ? property : nullptr;
        }
    }

    const appSEngineProperty* appEngineProperties::s_find(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        for (const appSEngineProperty& property : kProperties)
            if (std::strcmp(property.name, name) == 0)
                return &property;
        return nullptr;
    }

    const appSEngineProperty* appEngineProperties::s_getTable(uint32_t& count)
    {
        count = uint32_t(sizeof(kProperties) / sizeof(kProperties[0]));
        return kProperties;
    }

    bool appEngineProperties::s_getBool(const amaGameApplication* application, const char* name, bool& value)
    {
        const appSEngineProperty* property = findOfKind(name, appEPropertyKind_Bool);
        if (application == nullptr || property == nullptr)
            return false;
        value = property->get(*application).boolValue;
        return true;
    }

    bool appEngineProperties::s_setBool(amaGameApplication* application, const char* name, bool value)
    {
        const appSEngineProperty* property = findOfKind(name, appEPropertyKind_Bool);
        if (application == nullptr || property == nullptr)
            return false;
        property->set(*application, boolValue(value));
        return true;
    }

    bool appEngineProperties::s_getInt(const amaGameApplication* application, const char* name, uint32_t& value)
    {
        const appSEngineProperty* property = findOfKind(name, appEPropertyKind_Int);
        if (application == nullptr || property == nullptr)
            return false;
        value = property->get(*application).intValue;
        return true;
    }

    bool appEngineProperties::s_setInt(amaGameApplication* application, const char* name, uint32_t value)
    {
        const appSEngineProperty* property = findOfKind(name, appEPropertyKind_Int);
        if (application == nullptr || property == nullptr)
            return false;
        property->set(*application, intValue(value));
        return true;
    }

    bool appEngineProperties::s_getFloat(const amaGameApplication* application, const char* name, float& value)
    {
        const appSEngineProperty* property = findOfKind(name, appEPropertyKind_Float);
        if (application == nullptr || property == nullptr)
            return false;
        value = property->get(*application).floatValue;
        return true;
    }

    bool appEngineProperties::s_setFloat(amaGameApplication* application, const char* name, float value)
    {
        const appSEngineProperty* property = findOfKind(name, appEPropertyKind_Float);
        if (application == nullptr || property == nullptr)
            return false;
        property->set(*application, floatValue(value));
        return true;
    }

    bool kriKorrinInterface::getPropertyBool(const char* name, bool& value) const
    {
        return amaIsMainThread() && appEngineProperties::s_getBool(m_application, name, value);
    }

    bool kriKorrinInterface::setPropertyBool(const char* name, bool value)
    {
        return amaIsMainThread() && appEngineProperties::s_setBool(m_application, name, value);
    }

    bool kriKorrinInterface::getPropertyInt(const char* name, uint32_t& value) const
    {
        return amaIsMainThread() && appEngineProperties::s_getInt(m_application, name, value);
    }

    bool kriKorrinInterface::setPropertyInt(const char* name, uint32_t value)
    {
        return amaIsMainThread() && appEngineProperties::s_setInt(m_application, name, value);
    }

    bool kriKorrinInterface::getPropertyFloat(const char* name, float& value) const
    {
        return amaIsMainThread() && appEngineProperties::s_getFloat(m_application, name, value);
    }

    bool kriKorrinInterface::setPropertyFloat(const char* name, float value)
    {
        return amaIsMainThread() && appEngineProperties::s_setFloat(m_application, name, value);
    }
}
