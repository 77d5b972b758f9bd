// Lip-sync words of spoken lines: each word's phonemes and its start and end time in the audio,
// phrases of words, the phrases of a line, and timing queries on a phrase.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccStaticString.h"
#include "Common/CommonCore/ccVector.h"

namespace CommonCore
{
    struct ccSVoiceAudioWord
    {
        // Each phoneme holds up to 3 characters.
        ccVector<ccStaticString<3>> phonemes;
        float start = 0.0f; // seconds
        float end = 0.0f;   // seconds
    };

    // The words of a phrase, in the order of speech.
    using ccVoiceAudioPhrase = ccVector<ccSVoiceAudioWord>;
    // The phrases of a line.
    using ccVoiceAudioPhraseList = ccVector<ccVoiceAudioPhrase>;

    // The first word's start, or -1.0 for an empty phrase.
    CC_API float getStartTime(const ccVoiceAudioPhrase& phrase);
    // The last word's end, or -1.0 for an empty phrase.
    CC_API float getEndTime(const ccVoiceAudioPhrase& phrase);
    // The last word's end minus the first word's start, or -1.0 for an empty phrase.
    CC_API float getDuration(const ccVoiceAudioPhrase& phrase);

    // Appends a word without phonemes, times 0, and returns it; null when the phrase could not grow.
    CC_API ccSVoiceAudioWord* addWord(ccVoiceAudioPhrase& phrase);
    // Appends an empty phrase and returns it; null when the list could not grow.
    CC_API ccVoiceAudioPhrase* addPhrase(ccVoiceAudioPhraseList& phrases);
    // Appends the phrase by moving it in (the source is left empty) and returns it; null, with the
    // source untouched, when the list could not grow.
    CC_API ccVoiceAudioPhrase* addPhrase(ccVoiceAudioPhraseList& phrases, ccVoiceAudioPhrase&& phrase);
}
