// The MP3 parser and the ACM decoder on files made by lame: the decoded length once the encoder's delay and
// padding are cut, the format, what is left of damaged files, and never a byte read past the data.
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/CMp3Decoder.h"
#include "audio/CMp3Stream.h"

namespace {

// A read past the end faults on a guard page: end the run at once and say where, rather than leave
// Wine's crash handler waiting in the headless bed until the bed's time runs out.
LONG WINAPI ReportFault(EXCEPTION_POINTERS *pException)
{
    fprintf(stderr, "fault 0x%08lx at %p: a read past the end of the data?\n",
            pException->ExceptionRecord->ExceptionCode, pException->ExceptionRecord->ExceptionAddress);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}
const LPTOP_LEVEL_EXCEPTION_FILTER g_pPreviousFilter = SetUnhandledExceptionFilter(ReportFault);

std::vector<BYTE> ReadFixture(const char *pszName)
{
    std::vector<BYTE> Data;
    FILE *pFile = fopen((std::string("fixtures\\") + pszName).c_str(), "rb");
    if (!pFile) return Data;
    BYTE Buffer[4096];
    size_t nRead;
    while ((nRead = fread(Buffer, 1, sizeof(Buffer), pFile)) > 0) Data.insert(Data.end(), Buffer, Buffer + nRead);
    fclose(pFile);
    return Data;
}

// A copy of some bytes that ends right where an inaccessible page begins: a read past the end faults.
class CGuardedCopy
{
public:
    explicit CGuardedCopy(const std::vector<BYTE> &Data)
    {
        SYSTEM_INFO Info;
        GetSystemInfo(&Info);
        const SIZE_T nPage = Info.dwPageSize;
        m_nSize = ((Data.size() + nPage - 1) / nPage + 1) * nPage;
        m_pBase = (BYTE *)VirtualAlloc(NULL, m_nSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        DWORD nOld;
        VirtualProtect(m_pBase + m_nSize - nPage, nPage, PAGE_NOACCESS, &nOld);
        m_pData = m_pBase + m_nSize - nPage - Data.size();
        if (!Data.empty()) memcpy(m_pData, Data.data(), Data.size());
    }
    ~CGuardedCopy() { VirtualFree(m_pBase, 0, MEM_RELEASE); }

    BYTE  *m_pData;
    SIZE_T m_nSize;
    BYTE  *m_pBase;
};

int Peak(const std::vector<BYTE> &Pcm)
{
    int nPeak = 0;
    for (size_t i = 0; i + 1 < Pcm.size(); i += 2) nPeak = std::max(nPeak, abs((int)*(const short *)&Pcm[i]));
    return nPeak;
}

} // namespace

TEST(Mp3Decoding, GivesTheEncodedSoundInTheFilesFormat)
{
    // 1 s of 440 Hz at full scale unless said otherwise; lame adds 576 samples before and pads after.
    struct Case { const char *pszFile; WORD nChannels; DWORD nRate; DWORD nMinSamples, nMaxSamples; const char *pszWhy; };
    const Case cases[] = {
        { "tone.mp3",            2, 44100, 44100, 44100, "delay and padding cut by the info frame"             },
        { "tone_id3v2.mp3",      2, 44100, 44100, 44100, "ID3v2 tag at the start skipped"                      },
        { "tone_id3v1.mp3",      2, 44100, 44100, 44100, "ID3v1 tag at the end left out"                       },
        { "tone_vbr.mp3",        2, 44100, 44100, 44100, "variable bit rate"                                   },
        { "mono22.mp3",          1, 22050, 22050, 22050, "MPEG-2 at 22050 Hz, mono"                            },
        { "loop.mp3",            2, 44100, 11025, 11025, "a quarter second, ending where its cycle does"       },
        { "tone_noinfo.mp3",     2, 44100, 44100, 46080, "no info frame: delay and padding stay in"            },
        { "truncated.mp3",       2, 44100, 17640, 22050, "cut after 8000 of 17135 bytes: its whole frames"     },
        { "corrupted.mp3",       2, 44100, 37485, 44099, "1500 bytes zeroed: the frames around them decode"    },
        { "short_bad_delay.mp3", 2, 44100,  2205,  3456, "a delay longer than the sound is not believed"       },
    };
    for (const Case &c : cases)
    {
        const std::vector<BYTE> File = ReadFixture(c.pszFile);
        ASSERT_FALSE(File.empty()) << c.pszFile;
        CGuardedCopy Copy(File);
        CMp3Stream Stream;
        ASSERT_TRUE(Stream.Parse(Copy.m_pData, (DWORD)File.size())) << c.pszWhy;

        CMp3Decoder Decoder;
        ASSERT_TRUE(Decoder.Open(Stream)) << c.pszWhy;
        EXPECT_EQ(Decoder.m_PcmFormat.nChannels, c.nChannels) << c.pszWhy;
        EXPECT_EQ(Decoder.m_PcmFormat.nSamplesPerSec, c.nRate) << c.pszWhy;
        EXPECT_EQ(Decoder.m_PcmFormat.wBitsPerSample, 16) << c.pszWhy;
        EXPECT_GE(Stream.m_nSampleCount, c.nMinSamples) << c.pszWhy;
        EXPECT_LE(Stream.m_nSampleCount, c.nMaxSamples) << c.pszWhy;

        std::vector<BYTE> Pcm(Stream.m_nSampleCount * Decoder.m_PcmFormat.nBlockAlign);
        EXPECT_EQ(Decoder.Decode(Stream, Copy.m_pData, Pcm.data()), Stream.m_nSampleCount)
            << c.pszWhy << ": the decoder gave fewer samples than the frames hold";
        EXPECT_GT(Peak(Pcm), 16000) << c.pszWhy;
    }
}

TEST(Mp3Decoding, FindsNoSoundInBadDataAndReadsNothingPastItsEnd)
{
    struct Case { const char *pszFile; const char *pszWhy; };
    const Case cases[] = {
        { "empty.mp3",        "no bytes at all"                                         },
        { "text.mp3",         "a text file named .mp3"                                  },
        { "header_only.mp3",  "the first frame's header, its frame cut off"             },
        { "id3_past_end.mp3", "an ID3v2 tag claiming more bytes than the file holds"    },
        { "bad_headers.mp3",  "sync bits with a forbidden bit rate, layer or version"   },
        { "too_long.mp3",     "more than ten minutes of sound"                          },
    };
    for (const Case &c : cases)
    {
        const std::vector<BYTE> File = ReadFixture(c.pszFile);
        CGuardedCopy Copy(File);
        CMp3Stream Stream;
        EXPECT_FALSE(Stream.Parse(Copy.m_pData, (DWORD)File.size())) << c.pszWhy;
    }

    // Hand-made: a bare header, and a lone info frame (MPEG-2 mono, 32 kbit/s: 104 bytes) whose flags
    // announce fields that would run far past the frame's end.
    const BYTE Header[] = { 0xFF, 0xFB, 0x90, 0x64 };
    std::vector<BYTE> InfoFrame(104, 0);
    const BYTE InfoStart[] = { 0xFF, 0xF3, 0x40, 0xC4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'n', 'f', 'o', 0, 0, 0, 0x0F };
    memcpy(InfoFrame.data(), InfoStart, sizeof(InfoStart));
    const std::vector<BYTE> HandMade[] = { std::vector<BYTE>(Header, Header + sizeof(Header)), InfoFrame };
    for (const std::vector<BYTE> &Data : HandMade)
    {
        CGuardedCopy Copy(Data);
        CMp3Stream Stream;
        EXPECT_FALSE(Stream.Parse(Copy.m_pData, (DWORD)Data.size())) << Data.size() << " hand-made bytes";
    }
}
