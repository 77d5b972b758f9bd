// The test store plug-in: a stand-in for a store-profile plug-in, built with the tests only and loaded
// by full path beside the test program. It records every call the engine makes on its profile object
// and answers with the user the test gives it.
#pragma once

#include "ProfileInterfaceEGS/pieProfileAPI.h"

#include <cstdint>

namespace aprTestStore
{
    // The plug-in's file as the engine names it.
    inline constexpr const char* kPluginName = "aprTestStore.dll";
    inline constexpr const char* kRecordFunctionName = "aprTestStoreGetRecord";

    inline constexpr uint32_t kMaxUnlocks = 8;
    inline constexpr uint32_t kMaxIdentifier = 160;

    struct Record
    {
        // Calls.
        uint32_t creates = 0;
        uint32_t closes = 0;
        uint32_t inits = 0;
        uint32_t initialiseCalls = 0;
        uint32_t setLoginCallbackCalls = 0;
        uint32_t ticks = 0;
        uint32_t getUserIdCalls = 0;
        uint32_t getUserNameCalls = 0;
        uint32_t statReports = 0;
        uint32_t statValues[3] = {0, 0, 0};
        uint32_t surveys = 0;
        Korrin::pieSystemInfo survey = {{0, 0, 0, 0}};
        uint32_t unlockCount = 0;
        char unlocked[kMaxUnlocks][kMaxIdentifier] = {};
        // Whether initialise was given a callback function.
        bool initialiseHadCallback = false;

        // Answers, set by the test.
        uint64_t userId = 0;
        char userName[64] = {};
        // A tick completes the login: the callbacks of initialise and setLoginCallback run once.
        bool loginOnTick = true;
    };

    using RecordFunction = Record* (*)();
}
