// Timing queries and appending of voice audio words and phrases.
#include "Common/CommonCore/ccVoiceAudioWords.h"

#include <utility>

namespace CommonCore
{
    float getStartTime(const ccVoiceAudioPhrase& phrase) { return phrase.empty() ? -1.0f : phrase.front().start; }

    float getEndTime(const ccVoiceAudioPhrase& phrase) { return phrase.empty() ? -1.0f : phrase.back().end; }

    float getDuration(const ccVoiceAudioPhrase& phrase) { return phrase.empty() ? -1.0f : phrase.back().end - phrase.front().start; }

    ccSVoiceAudioWord* addWord(ccVoiceAudioPhrase& phrase) { return phrase.append(); }

    ccVoiceAudioPhrase* addPhrase(ccVoiceAudioPhraseList& phrases) { return phrases.append(); }

    ccVoiceAudioPhrase* addPhrase(ccVoiceAudioPhraseList& phrases, ccVoiceAudioPhrase&& phrase)
    {
        return phrases.emplace_back(std::move(phrase));
    }
}
