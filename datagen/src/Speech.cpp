#include "Speech.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Mp3Encoder.h"

// Phrases 1, 2, 5 and 10 are said only on land, 8 only in the water, the rest in either: the remarks
// of a walker, of a swimmer, and ones that fit both.
const CPhrase PHRASES[] = {
    { "speech/mp3/1.mp3",  "Хорошо идти по мягкой траве." },
    { "speech/mp3/2.mp3",  "Ноги уже гудят от ходьбы." },
    { "speech/mp3/3.mp3",  "Какой сегодня чудесный день!" },
    { "speech/mp3/4.mp3",  "Интересно, куда летят эти птицы?" },
    { "speech/mp3/5.mp3",  "Пойду-ка я к небоскрёбам." },
    { "speech/mp3/6.mp3",  "Кажется, собирается дождь." },
    { "speech/mp3/7.mp3",  "Тишина-то какая вокруг." },
    { "speech/mp3/8.mp3",  "Вода сегодня тёплая, можно плавать хоть до вечера." },
    { "speech/mp3/9.mp3",  "Надо бы немного передохнуть." },
    { "speech/mp3/10.mp3", "Твёрдая земля под ногами, это приятно." },
    { "speech/mp3/11.mp3", "Отсюда хорошо видно небоскрёбы." },
    { "speech/mp3/12.mp3", "Где же я оставил свои вещи?" },
    { "speech/mp3/13.mp3", "Есть здесь кто-нибудь ещё?" },
    { "speech/mp3/14.mp3", "Воздух здесь такой свежий." },
    { "speech/mp3/15.mp3", "Солнце светит прямо в глаза." },
    { "speech/mp3/16.mp3", "Пожалуй, пора бы уже домой." },
    { "speech/mp3/17.mp3", "Красиво здесь, ничего не скажешь." },
    { "speech/mp3/ostanki_pogibshey.mp3",
      "Здесь лежат останки погибшей. Она хотела забраться на небоскрёб и сорвалась." },
    { "speech/mp3/kak_zabratsa_na_neboskreb.mp3",
      "Чтобы забраться на небоскрёб, подойди к самой стене и держи клавишу прыжка." },
};
const size_t PHRASE_COUNT = sizeof(PHRASES) / sizeof(PHRASES[0]);

namespace
{
    const float PEAK_LEVEL      = 0.8f;         // room for the encoder's overshoot
    const float SILENCE_LEVEL   = 0.01f;        // below this, the synthesiser's output is its silence
    const int   TAIL_SAMPLES    = SOUND_SAMPLE_RATE / 20;       // 50 ms left after the last sound
    const char  SYNTHESISER[]   = "espeak-ng";
    const size_t WAVE_HEADER_BYTES = 44;        // RIFF, format and data headers as the synthesiser writes them

    // Runs the synthesiser with its WAV going to a pipe; false when it cannot start or fails.
    bool RunSynthesiser(const std::vector<std::string> &Arguments, std::vector<uint8_t> &Output)
    {
        // Close-on-exec, so that a synthesiser started by another writer thread at the same moment does
        // not hold this pipe open and keep its end of file from coming.
        int nPipe[2];
        if (pipe2(nPipe, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, nPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        std::vector<char *> Argv;
        for (const std::string &strArgument : Arguments)
            Argv.push_back(const_cast<char *>(strArgument.c_str()));
        Argv.push_back(nullptr);
        pid_t nChild = 0;
        int nSpawned = posix_spawnp(&nChild, Argv[0], &Actions, nullptr, Argv.data(), environ);
        posix_spawn_file_actions_destroy(&Actions);
        close(nPipe[1]);

        if (nSpawned != 0)
        {
            close(nPipe[0]);
            return false;
        }

        uint8_t Buffer[65536];
        for (;;)
        {
            ssize_t nRead = read(nPipe[0], Buffer, sizeof(Buffer));
            if (nRead < 0 && errno == EINTR)
                continue;
            if (nRead <= 0)
                break;
            Output.insert(Output.end(), Buffer, Buffer + nRead);
        }
        close(nPipe[0]);

        int nStatus = 0;
        while (waitpid(nChild, &nStatus, 0) < 0 && errno == EINTR)
            ;
        return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    }

    // The 16-bit mono samples of the synthesiser's WAV at SOUND_SAMPLE_RATE; empty for anything else.
    // Its data size field is a placeholder (the output is a pipe): the samples run to the end.
    std::vector<short> WaveSamples(const std::vector<uint8_t> &Wave)
    {
        auto Word = [&Wave](size_t i) { return unsigned(Wave[i]) | unsigned(Wave[i + 1]) << 8; };
        std::vector<short> Samples;
        if (Wave.size() < WAVE_HEADER_BYTES || std::memcmp(&Wave[0], "RIFF", 4) != 0 ||
            std::memcmp(&Wave[8], "WAVEfmt ", 8) != 0 || std::memcmp(&Wave[36], "data", 4) != 0)
            return Samples;
        unsigned nFormat = Word(20), nChannels = Word(22), nRate = Word(24) | Word(26) << 16, nBits = Word(34);
        if (nFormat != 1 || nChannels != 1 || nRate != unsigned(SOUND_SAMPLE_RATE) || nBits != 16)
            return Samples;
        for (size_t i = WAVE_HEADER_BYTES; i + 1 < Wave.size(); i += 2)
            Samples.push_back(short(Word(i)));
        return Samples;
    }

    // Cuts what comes after the last audible sample but a short tail, and scales to the common peak.
    std::vector<float> Finish(const std::vector<short> &Samples)
    {
        std::vector<float> Sound(Samples.size());
        float fPeak = 0.0f;
        for (size_t i = 0; i < Samples.size(); ++i)
        {
            Sound[i] = Samples[i] / 32768.0f;
            fPeak = std::max(fPeak, std::fabs(Sound[i]));
        }
        if (fPeak < SILENCE_LEVEL)
            return std::vector<float>();

        size_t nEnd = Sound.size();
        while (nEnd > 0 && std::fabs(Sound[nEnd - 1]) < SILENCE_LEVEL * fPeak)
            --nEnd;
        Sound.resize(std::min(Sound.size(), nEnd + TAIL_SAMPLES));
        for (float &f : Sound)
            f *= PEAK_LEVEL / fPeak;
        return Sound;
    }
}

std::vector<float> SpeakRussian(const char *pszUtf8, const CVoice &Voice)
{
    // Russian voice, full amplitude, UTF-8 text, the WAV to standard output.
    const std::vector<std::string> ARGUMENTS = {
        SYNTHESISER, "-v", "ru", "-s", std::to_string(Voice.nRate), "-p", std::to_string(Voice.nPitch), "-a", "100",
        "-b", "1", "--stdout", pszUtf8,
    };
    std::vector<uint8_t> Wave;
    if (!RunSynthesiser(ARGUMENTS, Wave))
        return std::vector<float>();
    return Finish(WaveSamples(Wave));
}

bool WritePhrase(const CPhrase &Phrase, const std::string &strPath)
{
    std::vector<float> Sound = SpeakRussian(Phrase.pszText, SPEAKING_VOICE);
    return !Sound.empty() && WriteMonoMp3(Sound, strPath);
}
