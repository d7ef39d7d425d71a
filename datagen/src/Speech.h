#pragma once
#include <string>
#include <vector>

// Russian speech from the eSpeak NG synthesiser: mono at SOUND_SAMPLE_RATE, -1..1, with the synthesiser's
// trailing silence cut off and the level brought to a common peak. Every sound is spoken by a process of
// its own: the synthesiser carries state from one utterance to the next, so inside one process the
// order in which the writer threads happen to speak would change the bytes.
struct CVoice
{
    int nRate;          // words a minute
    int nPitch;         // 0..99, 50 the voice's own
};

const CVoice SPEAKING_VOICE = { 150, 45 };

// Empty when the synthesiser cannot run or says nothing.
std::vector<float> SpeakRussian(const char *pszUtf8, const CVoice &Voice);

// One file of the spoken phrases: the path under the run directory and what is said (UTF-8).
struct CPhrase
{
    const char *pszPath;
    const char *pszText;
};

// The 17 remarks of key T by number (speech/mp3/1.mp3 to 17.mp3), then the two place-bound phrases.
extern const CPhrase PHRASES[];
extern const size_t PHRASE_COUNT;

bool WritePhrase(const CPhrase &Phrase, const std::string &strPath);
