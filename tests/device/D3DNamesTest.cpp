// The texts of Direct3D values that the settings dialog lists: every known value and the fixed text
// for the others, per function.
#include "device/D3DNames.h"
#include <gtest/gtest.h>

// Each conversion function is checked against a table that pairs an input value with the exact
// text expected for it. Known values come first in most tables, and the last rows hold values just
// outside the range or between the known ones, which must give that function's own fixed text. The
// loops use EXPECT, so one wrong row does not hide the rows after it, and the streamed number
// tells which row failed. The texts are compared by content, so it does not matter where the
// returned strings are stored.
TEST(D3DNames, EveryKnownValueGivesItsConstantsNameAndAnyOtherTheFixedText)
{
    struct DeviceCase { D3DDEVTYPE Type; const char *pszName; };
    // The casts make values that have no row of their own in the function's mapping. The value 4
    // is D3DDEVTYPE_NULLREF in the Direct3D 9 header, yet it is expected to give the fixed text as
    // 0 does.
    const DeviceCase devices[] = {
        { D3DDEVTYPE_HAL, "D3DDEVTYPE_HAL" }, { D3DDEVTYPE_REF, "D3DDEVTYPE_REF" }, { D3DDEVTYPE_SW, "D3DDEVTYPE_SW" },
        { (D3DDEVTYPE)0, "Unknown D3DDEVTYPE" }, { (D3DDEVTYPE)4, "Unknown D3DDEVTYPE" },
    };
    for (const DeviceCase &c : devices) EXPECT_STREQ(DeviceTypeToString(c.Type), c.pszName) << (int)c.Type;

    // The value is kept as a signed int so that -1 can stand in the table, and it is cast to the
    // enumeration only at the call. The rows 0 to 16 are contiguous, so 17 and -1 test both edges
    // of the range.
    struct MultiSampleCase { int nType; const char *pszName; };
    const MultiSampleCase multisamples[] = {
        { 0, "D3DMULTISAMPLE_NONE" },        { 1, "D3DMULTISAMPLE_NONMASKABLE" },
        { 2, "D3DMULTISAMPLE_2_SAMPLES" },   { 3, "D3DMULTISAMPLE_3_SAMPLES" },   { 4, "D3DMULTISAMPLE_4_SAMPLES" },
        { 5, "D3DMULTISAMPLE_5_SAMPLES" },   { 6, "D3DMULTISAMPLE_6_SAMPLES" },   { 7, "D3DMULTISAMPLE_7_SAMPLES" },
        { 8, "D3DMULTISAMPLE_8_SAMPLES" },   { 9, "D3DMULTISAMPLE_9_SAMPLES" },   { 10, "D3DMULTISAMPLE_10_SAMPLES" },
        { 11, "D3DMULTISAMPLE_11_SAMPLES" }, { 12, "D3DMULTISAMPLE_12_SAMPLES" }, { 13, "D3DMULTISAMPLE_13_SAMPLES" },
        { 14, "D3DMULTISAMPLE_14_SAMPLES" }, { 15, "D3DMULTISAMPLE_15_SAMPLES" }, { 16, "D3DMULTISAMPLE_16_SAMPLES" },
        { 17, "Unknown D3DMULTISAMPLE_TYPE" }, { -1, "Unknown D3DMULTISAMPLE_TYPE" },
    };
    for (const MultiSampleCase &c : multisamples)
        EXPECT_STREQ(MultiSampleTypeToString((D3DMULTISAMPLE_TYPE)c.nType), c.pszName) << c.nType;

    struct VertexCase { ULONG nType; const char *pszName; };
    // The known values start at 1, so a zeroed setting gives the fixed text and not the name of a
    // real type.
    const VertexCase vertex[] = {
        { 1, "SOFTWARE_VP" }, { 2, "MIXED_VP" }, { 3, "HARDWARE_VP" }, { 4, "PURE_HARDWARE_VP" },
        { 0, "Unknown VERTEXPROCESSING_TYPE" }, { 5, "Unknown VERTEXPROCESSING_TYPE" },
    };
    for (const VertexCase &c : vertex)
        EXPECT_STREQ(VertexProcessingTypeToString((VERTEXPROCESSING_TYPE)c.nType), c.pszName) << c.nType;

    struct IntervalCase { ULONG nInterval; const char *pszName; };
    // The intervals are single bits and not a count, so THREE is 4 and FOUR is 8. The match must
    // be on the whole value: 3 is ONE and TWO combined, and 0x80000001 is IMMEDIATE with ONE, and
    // both must give the fixed text instead of the name of one of their bits.
    const IntervalCase intervals[] = {
        { 0x80000000, "D3DPRESENT_INTERVAL_IMMEDIATE" }, { 0, "D3DPRESENT_INTERVAL_DEFAULT" },
        { 1, "D3DPRESENT_INTERVAL_ONE" }, { 2, "D3DPRESENT_INTERVAL_TWO" }, { 4, "D3DPRESENT_INTERVAL_THREE" },
        { 8, "D3DPRESENT_INTERVAL_FOUR" },
        { 3, "Unknown Present-Interval" }, { 16, "Unknown Present-Interval" }, { 0x80000001, "Unknown Present-Interval" },
    };
    for (const IntervalCase &c : intervals)
        EXPECT_STREQ(PresentIntervalToString(c.nInterval), c.pszName) << std::hex << c.nInterval;
}

TEST(FormatToString, KnowsExactlyItsFiftySixFormatsWithOrWithoutThePrefix)
{
    struct Case { D3DFORMAT Format; const char *pszName; };
    // The table is the full list of formats with a name of their own. The MET1 row is built with
    // MAKEFOURCC, and its expected text does not follow from the four characters, so it can't be
    // derived from the code.
    const Case known[] = {
        { D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN" },           { D3DFMT_R8G8B8, "D3DFMT_R8G8B8" },
        { D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8" },         { D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8" },
        { D3DFMT_R5G6B5, "D3DFMT_R5G6B5" },             { D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5" },
        { D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5" },         { D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4" },
        { D3DFMT_R3G3B2, "D3DFMT_R3G3B2" },             { D3DFMT_A8, "D3DFMT_A8" },
        { D3DFMT_A8R3G3B2, "D3DFMT_A8R3G3B2" },         { D3DFMT_X4R4G4B4, "D3DFMT_X4R4G4B4" },
        { D3DFMT_A2B10G10R10, "D3DFMT_A2B10G10R10" },   { D3DFMT_A8B8G8R8, "D3DFMT_A8B8G8R8" },
        { D3DFMT_X8B8G8R8, "D3DFMT_X8B8G8R8" },         { D3DFMT_G16R16, "D3DFMT_G16R16" },
        { D3DFMT_A2R10G10B10, "D3DFMT_A2R10G10B10" },   { D3DFMT_A16B16G16R16, "D3DFMT_A16B16G16R16" },
        { D3DFMT_A8P8, "D3DFMT_A8P8" },                 { D3DFMT_P8, "D3DFMT_P8" },
        { D3DFMT_L8, "D3DFMT_L8" },                     { D3DFMT_A8L8, "D3DFMT_A8L8" },
        { D3DFMT_A4L4, "D3DFMT_A4L4" },                 { D3DFMT_V8U8, "D3DFMT_V8U8" },
        { D3DFMT_L6V5U5, "D3DFMT_L6V5U5" },             { D3DFMT_X8L8V8U8, "D3DFMT_X8L8V8U8" },
        { D3DFMT_Q8W8V8U8, "D3DFMT_Q8W8V8U8" },         { D3DFMT_V16U16, "D3DFMT_V16U16" },
        { D3DFMT_A2W10V10U10, "D3DFMT_A2W10V10U10" },   { D3DFMT_UYVY, "D3DFMT_UYVY" },
        { D3DFMT_YUY2, "D3DFMT_YUY2" },                 { D3DFMT_DXT1, "D3DFMT_DXT1" },
        { D3DFMT_DXT2, "D3DFMT_DXT2" },                 { D3DFMT_DXT3, "D3DFMT_DXT3" },
        { D3DFMT_DXT4, "D3DFMT_DXT4" },                 { D3DFMT_DXT5, "D3DFMT_DXT5" },
        { D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE" }, { D3DFMT_D32, "D3DFMT_D32" },
        { D3DFMT_D15S1, "D3DFMT_D15S1" },               { D3DFMT_D24S8, "D3DFMT_D24S8" },
        { D3DFMT_D24X8, "D3DFMT_D24X8" },               { D3DFMT_D24X4S4, "D3DFMT_D24X4S4" },
        { D3DFMT_D16, "D3DFMT_D16" },                   { D3DFMT_L16, "D3DFMT_L16" },
        { D3DFMT_VERTEXDATA, "D3DFMT_VERTEXDATA" },     { D3DFMT_INDEX16, "D3DFMT_INDEX16" },
        { D3DFMT_INDEX32, "D3DFMT_INDEX32" },           { D3DFMT_Q16W16V16U16, "D3DFMT_Q16W16V16U16" },
        { (D3DFORMAT)MAKEFOURCC('M', 'E', 'T', '1'), "D3DFMT_MULTI2_ARGB8" },
        { D3DFMT_R16F, "D3DFMT_R16F" },                 { D3DFMT_G16R16F, "D3DFMT_G16R16F" },
        { D3DFMT_A16B16G16R16F, "D3DFMT_A16B16G16R16F" }, { D3DFMT_R32F, "D3DFMT_R32F" },
        { D3DFMT_G32R32F, "D3DFMT_G32R32F" },           { D3DFMT_A32B32G32R32F, "D3DFMT_A32B32G32R32F" },
        { D3DFMT_CxV8U8, "D3DFMT_CxV8U8" },
    };
    for (const Case &c : known)
    {
        EXPECT_STREQ(FormatToString(c.Format, true), c.pszName) << (ULONG)c.Format;
        // The prefix "D3DFMT_" has seven characters, so the expected short text is the same
        // literal read from its eighth character: "D3DFMT_A8" becomes "A8".
        EXPECT_STREQ(FormatToString(c.Format, false), c.pszName + 7) << (ULONG)c.Format;
    }

    // Values outside the table, also formats that the header defines, keep the text without a prefix.
    const D3DFORMAT unknown[] = {
        (D3DFORMAT)1, (D3DFORMAT)19, D3DFMT_G8R8_G8B8, D3DFMT_R8G8_B8G8, D3DFMT_D32F_LOCKABLE, D3DFMT_S8_LOCKABLE,
        (D3DFORMAT)0x7FFFFFFF,
    };
    // Both flag values must give the same text. Skipping seven characters here as well would turn
    // "Unknown format" into " format", so the prefix may be cut only from a known name.
    for (D3DFORMAT Format : unknown)
    {
        EXPECT_STREQ(FormatToString(Format, true), "Unknown format") << (ULONG)Format;
        EXPECT_STREQ(FormatToString(Format, false), "Unknown format") << (ULONG)Format;
    }
}
