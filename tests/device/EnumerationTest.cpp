// The enumeration walk over a fake Direct3D object: what it records, in which order, what it prunes,
// and which failures end it.
#include "device/CMyD3DInit.h"
#include "tests/support/CFakeDirect3D.h"
#include "DirtyMemory.h"
#include <gtest/gtest.h>
#include <new>
#include <tuple>

namespace {

// These short names let a row such as { HAL, X8, A8, WIN } read as device type, adapter format,
// back buffer format and windowed flag, the field order used by the adapters built below.
const D3DDEVTYPE HAL = D3DDEVTYPE_HAL, SW = D3DDEVTYPE_SW, REF = D3DDEVTYPE_REF;
const D3DFORMAT  X8 = D3DFMT_X8R8G8B8, A8 = D3DFMT_A8R8G8B8, R5 = D3DFMT_R5G6B5, X1 = D3DFMT_X1R5G5B5;
const bool       WIN = true, FULL = false;

// No format is passed here, so MakeMode's default applies. It has to be X8R8G8B8, since the X8
// rows are enumerated only for an adapter with a mode in that format.
const D3DDISPLAYMODE DESKTOP = MakeMode(1280, 800, 60);

// One HAL device in X8R8G8B8 for both uses: the smallest adapter that enumerates.
CFakeDirect3D::Adapter PlainAdapter()
{
    // The mode clears the policy's minimum of 640x480 at 60 Hz, and the two rows give exactly two
    // option records, a number that the out-of-memory test counts on.
    return MakeAdapter(DESKTOP, { MakeMode(1280, 800, 60) }, { { HAL, X8, X8, FULL }, { HAL, X8, X8, WIN } });
}

// The base hooks, with a record of the intervals asked about, a few rejections, and one hook that runs
// out of memory once an adapter has been recorded.
class CProbeInit : public CD3DInitialize
{
public:
    using CD3DInitialize::BuildPresentParameters;

    int                 m_nFailingSlot = 0;         // 1 to 7: the hook's slot; 0: none fails
    bool                m_bRejectWindowed = false;
    // This start value equals none of the intervals asked about, so nothing is rejected until a
    // test stores a real interval here.
    ULONG               m_nRejectedInterval = 0xFFFFFFFF;
    std::vector<ULONG>  m_AskedIntervals;

    bool ValidateDisplayMode(const D3DDISPLAYMODE &) override { return Probe(1); }
    bool ValidateDevice(const D3DDEVTYPE &, const D3DCAPS9 &) override { return Probe(2); }
    // Probe runs first, so a failure in slot 3 is thrown even for a windowed combination that
    // would be turned down anyway.
    bool ValidateDeviceOptions(const D3DFORMAT &, bool bWindowed) override
    {
        return Probe(3) && !(m_bRejectWindowed && bWindowed);
    }
    bool ValidateDepthStencilFormat(const D3DFORMAT &) override { return Probe(4); }
    bool ValidateMultiSampleType(const D3DMULTISAMPLE_TYPE &) override { return Probe(5); }
    bool ValidateVertexProcessingType(const VERTEXPROCESSING_TYPE &) override { return Probe(6); }
    bool ValidatePresentInterval(const ULONG &nInterval) override
    {
        // The interval is noted before the verdict, so a rejected one still shows up in the list.
        // With IMMEDIATE rejected, a windowed case asks about IMMEDIATE and ONE but lists only
        // DEFAULT and ONE.
        m_AskedIntervals.push_back(nInterval);
        return Probe(7) && nInterval != m_nRejectedInterval;
    }

private:
    // m_Adapters here is the walker's own list of recorded adapters, not the fake's. While it is
    // empty the hooks pass, so the first adapter is walked in full and the exception comes during
    // the next one. Probe never returns false: a hook either accepts or throws.
    bool Probe(int nSlot)
    {
        if (nSlot == m_nFailingSlot && !m_Adapters.empty()) throw std::bad_alloc();
        return true;
    }
};

typedef std::tuple<D3DFORMAT, D3DFORMAT, bool> OptionsKey;   // adapter format, back buffer, windowed

// Flattens the option records into tuples, which compare by value. Comparing two such vectors
// checks order and count as well as content.
std::vector<OptionsKey> OptionsOf(const CD3DEnumDevice *pDevice)
{
    std::vector<OptionsKey> Keys;
    for (const CD3DEnumDeviceOptions *pOptions : pDevice->Options)
        Keys.push_back(OptionsKey(pOptions->AdapterFormat, pOptions->BackBufferFormat, pOptions->Windowed));
    return Keys;
}

std::vector<D3DDEVTYPE> DeviceTypesOf(const CD3DEnumAdapter *pAdapter)
{
    std::vector<D3DDEVTYPE> Types;
    for (const CD3DEnumDevice *pDevice : pAdapter->Devices) Types.push_back(pDevice->DeviceType);
    return Types;
}

// Returns the Direct3D ordinals by list position. The two differ as soon as an adapter is skipped:
// with adapters 0 and 2 recorded, position 1 holds ordinal 2.
std::vector<ULONG> OrdinalsOf(const CD3DInitialize &Init)
{
    std::vector<ULONG> Ordinals;
    for (ULONG i = 0; i < Init.GetAdapterCount(); ++i) Ordinals.push_back(Init.GetAdapter(i)->Ordinal);
    return Ordinals;
}

// D3DDISPLAYMODE is a plain C structure without an equality operator, so its four fields are
// compared one by one.
bool SameMode(const D3DDISPLAYMODE &a, const D3DDISPLAYMODE &b)
{
    return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate && a.Format == b.Format;
}

// Looks at raw bytes, so padding inside a structure has to be zero too. A size of 0 counts as
// zero.
bool IsZero(const void *p, size_t nSize)
{
    for (size_t i = 0; i < nSize; ++i)
        if (((const unsigned char *)p)[i]) return false;
    return true;
}

} // namespace

// The heap of this test program is dirty (DirtyMemory.cpp), so these show fields left unset.
TEST(Records, StartZeroedWithEmptyLists)
{
    // The records are created with new because a local variable would not lie in the dirtied heap,
    // and an unset field could then pass by luck.
    CD3DEnumAdapter *pAdapter = new CD3DEnumAdapter;
    EXPECT_EQ(pAdapter->Ordinal, 0u);
    EXPECT_TRUE(IsZero(&pAdapter->Identifier, sizeof(pAdapter->Identifier)));
    EXPECT_TRUE(pAdapter->Modes.empty());
    EXPECT_TRUE(pAdapter->Devices.empty());
    delete pAdapter;

    CD3DEnumDevice *pDevice = new CD3DEnumDevice;
    // Direct3D numbers its device types from 1, so 0 stands for no type at all and needs the cast.
    EXPECT_EQ(pDevice->DeviceType, (D3DDEVTYPE)0);
    EXPECT_TRUE(IsZero(&pDevice->Caps, sizeof(pDevice->Caps)));
    EXPECT_TRUE(pDevice->Options.empty());
    delete pDevice;

    CD3DEnumDeviceOptions *pOptions = new CD3DEnumDeviceOptions;
    EXPECT_EQ(pOptions->AdapterOrdinal, 0u);
    EXPECT_EQ(pOptions->DeviceType, (D3DDEVTYPE)0);
    EXPECT_TRUE(IsZero(&pOptions->Caps, sizeof(pOptions->Caps)));
    // D3DFMT_UNKNOWN has the value 0, so this is a check for zero like the others.
    EXPECT_EQ(pOptions->AdapterFormat, D3DFMT_UNKNOWN);
    EXPECT_EQ(pOptions->BackBufferFormat, D3DFMT_UNKNOWN);
    EXPECT_FALSE(pOptions->Windowed);
    EXPECT_TRUE(pOptions->MultiSampleTypes.empty() && pOptions->MultiSampleQualityLevels.empty() &&
                pOptions->DepthFormats.empty() && pOptions->VertexProcessingTypes.empty() &&
                pOptions->PresentIntervals.empty());
    delete pOptions;

    // The object is held and deleted through its base class, which therefore needs a virtual
    // destructor.
    CD3DInitialize *pInit = new CMyD3DInit;
    EXPECT_EQ(pInit->GetDirect3D(), nullptr);
    EXPECT_EQ(pInit->GetDirect3DDevice(), nullptr);
    EXPECT_EQ(pInit->GetHWND(), (HWND)NULL);
    EXPECT_EQ(pInit->GetAdapterCount(), 0u);
    delete pInit;
}

TEST(Enumerate, WithoutADirect3DObjectFailsAndRecordsNothing)
{
    CMyD3DInit Init;
    EXPECT_EQ(Init.Enumerate(NULL), E_FAIL);
    EXPECT_EQ(Init.GetDirect3D(), nullptr);
    EXPECT_EQ(Init.GetAdapterCount(), 0u);
}

TEST(Enumerate, HoldsItsOwnReferenceUntilDestroyed)
{
    CFakeDirect3D D3D;
    // The fake is a local that starts with a count of 1. The walker sits in an inner scope so that
    // it releases its reference while the fake still exists and the count can be read afterwards.
    D3D.m_Adapters.push_back(PlainAdapter());
    {
        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
        // One reference belongs to the test and one to the walker.
        EXPECT_EQ(D3D.m_nRefCount, 2u);
        EXPECT_EQ(Init.GetDirect3D(), &D3D);
        EXPECT_EQ(D3D.m_nRefCount, 2u) << "GetDirect3D adds no reference";
    }
    EXPECT_EQ(D3D.m_nRefCount, 1u);
}

TEST(EnumerateModes, GroupsModesByTheFormatTableAndKeepsWhatThePolicyAccepts)
{
    CFakeDirect3D D3D;
    // Nine modes go in, with the formats deliberately out of table order. The policy turns down
    // four X8 modes: the one at 0 Hz and the three that miss 640, 480 or 60 by one. The A8 mode is
    // never picked up, which leaves four.
    D3D.m_Adapters.push_back(MakeAdapter(DESKTOP, {
        MakeMode(800, 600, 60, R5),
        MakeMode(1024, 768, 60, X8),
        MakeMode(640, 480, 0, X8),      // no rate reported
        MakeMode(640, 480, 60, X1),
        MakeMode(639, 480, 60, X8),
        MakeMode(640, 479, 60, X8),
        MakeMode(640, 480, 59, X8),
        MakeMode(640, 480, 60, X8),     // just enough
        MakeMode(1024, 768, 60, A8),    // not an adapter format
    }, { { HAL, X8, X8, FULL } }));

    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
    ASSERT_EQ(Init.GetAdapterCount(), 1u);
    // Formats come in the order X8, X1, R5. Within a format the adapter's own order stays, so
    // 1024x768 precedes 640x480 although it is the larger mode.
    const std::vector<D3DDISPLAYMODE> Expected = {
        MakeMode(1024, 768, 60, X8), MakeMode(640, 480, 60, X8), MakeMode(640, 480, 60, X1), MakeMode(800, 600, 60, R5)
    };
    const std::vector<D3DDISPLAYMODE> &Modes = Init.GetAdapter(0)->Modes;
    // The loop indexes Expected by the positions of Modes, so a difference in size has to end the
    // test here.
    ASSERT_EQ(Modes.size(), Expected.size());
    for (size_t i = 0; i < Modes.size(); ++i)
        EXPECT_TRUE(SameMode(Modes[i], Expected[i])) << "mode " << i << ": " << Modes[i].Width << "x"
                                                     << Modes[i].Height << "@" << Modes[i].RefreshRate;

    // Without a policy every mode of the three adapter formats stays, 0 Hz too.
    CProbeInit Base;
    ASSERT_EQ(Base.Enumerate(&D3D), S_OK);
    // Nine modes less the one in A8R8G8B8, whose format is not among the three that are walked.
    EXPECT_EQ(Base.GetAdapter(0)->Modes.size(), 8u);
}

TEST(EnumerateOptions, RunByAdapterFormatThenBackBufferFormatWithFullScreenFirst)
{
    // X1R5G5B5 has only a mode that the policy rejects, so its combinations are never asked about.
    CFakeDirect3D D3D;
    // The rows are shuffled, with windowed often ahead of full screen, so the expected order can
    // only come from the walk and not from the fake's data.
    D3D.m_Adapters.push_back(MakeAdapter(DESKTOP,
        { MakeMode(800, 600, 60, R5), MakeMode(320, 240, 60, X1), MakeMode(1280, 800, 60, X8) },
        { { HAL, R5, R5, FULL }, { HAL, X1, X1, WIN }, { HAL, X1, X1, FULL },
          { HAL, X8, X8, WIN }, { HAL, X8, X8, FULL }, { HAL, X8, A8, WIN }, { HAL, X8, A8, FULL } }));

    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
    ASSERT_EQ(Init.GetAdapterCount(), 1u);
    ASSERT_EQ(Init.GetAdapter(0)->Devices.size(), 1u);
    // Seven rows less the two in X1 leave five. A8 comes before X8 as back buffer under the X8
    // adapter format, and each pair has full screen first.
    const std::vector<OptionsKey> Expected = {
        OptionsKey(X8, A8, FULL), OptionsKey(X8, A8, WIN), OptionsKey(X8, X8, FULL), OptionsKey(X8, X8, WIN),
        OptionsKey(R5, R5, FULL)
    };
    EXPECT_EQ(OptionsOf(Init.GetAdapter(0)->Devices[0]), Expected);

    // An option record repeats the ordinal, device type and caps of the adapter and device above
    // it, so it can be used without going back up the tree.
    const CD3DEnumDeviceOptions *pOptions = Init.GetAdapter(0)->Devices[0]->Options[0];
    EXPECT_EQ(pOptions->AdapterOrdinal, 0u);
    EXPECT_EQ(pOptions->DeviceType, HAL);
    EXPECT_EQ(pOptions->Caps.DevCaps, CFakeDirect3D::FullCaps(HAL).DevCaps);

    // A hook that turns windowed use down leaves the full-screen combinations.
    CProbeInit Probe;
    Probe.m_bRejectWindowed = true;
    ASSERT_EQ(Probe.Enumerate(&D3D), S_OK);
    // X1 appears here although it was missing above: CProbeInit has no lower limit on modes, so
    // 320x240 stays and brings its format into the walk.
    const std::vector<OptionsKey> FullScreenOnly = {
        OptionsKey(X8, A8, FULL), OptionsKey(X8, X8, FULL), OptionsKey(X1, X1, FULL), OptionsKey(R5, R5, FULL)
    };
    EXPECT_EQ(OptionsOf(Probe.GetAdapter(0)->Devices[0]), FullScreenOnly);
}

TEST(EnumerateAdapters, UnusableAdaptersLeaveNoGapAndTheOthersKeepTheirOrdinals)
{
    CFakeDirect3D D3D;
    // 320x200 is below the policy's minimum. The adapter is left without modes and is dropped,
    // although its device row would be usable.
    D3D.m_Adapters.push_back(MakeAdapter(DESKTOP, { MakeMode(320, 200, 70) }, { { HAL, X8, X8, WIN } }));
    D3D.m_Adapters.push_back(PlainAdapter());
    strcpy(D3D.m_Adapters[1].Identifier.Description, "Second card");
    D3D.m_Adapters.push_back(PlainAdapter());
    D3D.m_Adapters[2].Caps[HAL].ZCmpCaps = 0;                 // its one device type fails the policy
    D3D.m_Adapters.push_back(PlainAdapter());
    D3D.m_Adapters[3].hIdentifierResult = D3DERR_INVALIDCALL;  // unreadable, yet usable

    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
    // GetAdapter takes a position in the list, not an ordinal: position 0 is adapter 1 and
    // position 1 is adapter 3. Position 2 is past the end and gives a null pointer.
    EXPECT_EQ(OrdinalsOf(Init), (std::vector<ULONG>{ 1, 3 }));
    EXPECT_EQ(Init.GetAdapter(2), nullptr);
    EXPECT_STREQ(Init.GetAdapter(0)->Identifier.Description, "Second card");

    // Position 1 is the adapter whose identifier could not be read. That failure costs it only the
    // identifier, which must read as all zeros, and not its place in the list.
    const D3DADAPTER_IDENTIFIER9 Zero = {};
    EXPECT_EQ(memcmp(&Init.GetAdapter(1)->Identifier, &Zero, sizeof(Zero)), 0) << "unreadable identifier not zeroed";
}

TEST(EnumerateDevices, PolicyRecordsOnlyDeviceTypesWithAllFiveCapsBits)
{
    // Spoil is a plain function pointer. The lambdas in the table convert to it because they
    // capture nothing.
    struct Case { const char *pszWhy; D3DDEVTYPE Spoiled; void (*Spoil)(D3DCAPS9 &); std::vector<D3DDEVTYPE> Expected; };
    // Each spoiling row clears one whole caps field on one device type and leaves the rest full,
    // so a single missing capability is enough to lose that type while the other two stay.
    const Case cases[] = {
        { "all bits: HAL, SW, REF in table order", HAL, [](D3DCAPS9 &) {},                       { HAL, SW, REF } },
        { "HAL without dithering",                 HAL, [](D3DCAPS9 &c) { c.RasterCaps = 0; },        { SW, REF } },
        { "SW without Gouraud shading",            SW,  [](D3DCAPS9 &c) { c.ShadeCaps = 0; },         { HAL, REF } },
        { "REF without counter-clockwise culling", REF, [](D3DCAPS9 &c) { c.PrimitiveMiscCaps = 0; }, { HAL, SW } },
        { "HAL without a less-equal depth test",   HAL, [](D3DCAPS9 &c) { c.ZCmpCaps = 0; },          { SW, REF } },
        { "REF without SELECTARG1",                REF, [](D3DCAPS9 &c) { c.TextureOpCaps = 0; },     { HAL, SW } },
        { "other caps do not matter",              HAL, [](D3DCAPS9 &c) { c.DevCaps = 0; c.PresentationIntervals = 0; }, { HAL, SW, REF } },
    };
    for (const Case &c : cases)
    {
        CFakeDirect3D D3D;
        // The rows run REF, SW, HAL, the reverse of the expected order, to show that the order of
        // device types comes from the walk's table.
        D3D.m_Adapters.push_back(MakeAdapter(DESKTOP, { MakeMode(1280, 800, 60) },
            { { REF, X8, X8, WIN }, { SW, X8, X8, WIN }, { HAL, X8, X8, WIN } }));
        c.Spoil(D3D.m_Adapters[0].Caps[c.Spoiled]);

        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK) << c.pszWhy;
        ASSERT_EQ(Init.GetAdapterCount(), 1u) << c.pszWhy;
        EXPECT_EQ(DeviceTypesOf(Init.GetAdapter(0)), c.Expected) << c.pszWhy;
    }

    // A device type whose caps cannot be read gets no record.
    CFakeDirect3D D3D;
    D3D.m_Adapters.push_back(MakeAdapter(DESKTOP, { MakeMode(1280, 800, 60) },
        { { HAL, X8, X8, WIN }, { REF, X8, X8, WIN } }));
    // Without a caps entry the query for HAL fails. The walk goes on to REF instead of ending,
    // unlike a failure to read modes.
    D3D.m_Adapters[0].Caps.erase(HAL);
    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
    EXPECT_EQ(DeviceTypesOf(Init.GetAdapter(0)), (std::vector<D3DDEVTYPE>{ REF }));
}

TEST(EnumerateVertexProcessing, ListsStrongestFirstAndNeverMixedUnderThePolicy)
{
    const DWORD TNL = D3DDEVCAPS_HWTRANSFORMANDLIGHT, PUREDEV = D3DDEVCAPS_PUREDEVICE;
    struct Case { bool bPolicy; DWORD DevCaps; std::vector<VERTEXPROCESSING_TYPE> Expected; };
    // Pure hardware processing needs both bits: PUREDEV alone still gives only software. TNL
    // brings hardware and mixed, and the policy then removes mixed. Software is listed in every
    // row.
    const Case cases[] = {
        { true,  0,          { SOFTWARE_VP } },
        { true,  PUREDEV,    { SOFTWARE_VP } },
        { true,  TNL,        { HARDWARE_VP, SOFTWARE_VP } },
        { true,  TNL | PUREDEV, { PURE_HARDWARE_VP, HARDWARE_VP, SOFTWARE_VP } },
        { false, 0,          { SOFTWARE_VP } },
        { false, TNL,        { HARDWARE_VP, MIXED_VP, SOFTWARE_VP } },
        { false, TNL | PUREDEV, { PURE_HARDWARE_VP, HARDWARE_VP, MIXED_VP, SOFTWARE_VP } },
    };
    for (const Case &c : cases)
    {
        CFakeDirect3D D3D;
        D3D.m_Adapters.push_back(PlainAdapter());
        D3D.m_Adapters[0].Caps[HAL].DevCaps = c.DevCaps;

        CMyD3DInit Policy;
        CProbeInit Base;
        // The casts give both branches one common type, so the reference binds to the chosen
        // object itself and its overridden hooks still run.
        CD3DInitialize &Init = c.bPolicy ? (CD3DInitialize &)Policy : (CD3DInitialize &)Base;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
        for (const CD3DEnumDeviceOptions *pOptions : Init.GetAdapter(0)->Devices[0]->Options)
            EXPECT_EQ(pOptions->VertexProcessingTypes, c.Expected)
                << (c.bPolicy ? "policy" : "base") << ", DevCaps " << std::hex << c.DevCaps;
    }
}

TEST(EnumeratePresentIntervals, DefaultAlwaysAndWindowsAtMostOnePerRefresh)
{
    const ULONG IMM = D3DPRESENT_INTERVAL_IMMEDIATE, DEF = D3DPRESENT_INTERVAL_DEFAULT, ONE = D3DPRESENT_INTERVAL_ONE;
    const ULONG TWO = D3DPRESENT_INTERVAL_TWO, THREE = D3DPRESENT_INTERVAL_THREE, FOUR = D3DPRESENT_INTERVAL_FOUR;
    // DEFAULT is left out because its value is 0: it has no caps bit to test. That is why it is
    // listed even with caps of 0, and why the hook is never asked about it.
    const ULONG ALL = IMM | ONE | TWO | THREE | FOUR;
    struct Case { DWORD Caps; bool bWindowed; ULONG nRejected; std::vector<ULONG> Listed; std::vector<ULONG> Asked; };
    // In a window TWO, THREE and FOUR are dropped before the hook is asked, so they are missing
    // from both lists. The last row differs: IMMEDIATE is asked about and then rejected, so it is
    // missing from Listed alone.
    const Case cases[] = {
        { ALL,         FULL, 0xFFFFFFFF, { IMM, DEF, ONE, TWO, THREE, FOUR }, { IMM, ONE, TWO, THREE, FOUR } },
        { ALL,         WIN,  0xFFFFFFFF, { IMM, DEF, ONE },                   { IMM, ONE } },
        { 0,           FULL, 0xFFFFFFFF, { DEF },                             {} },
        { 0,           WIN,  0xFFFFFFFF, { DEF },                             {} },
        { ONE | THREE, FULL, 0xFFFFFFFF, { DEF, ONE, THREE },                 { ONE, THREE } },
        { ALL,         WIN,  IMM,        { DEF, ONE },                        { IMM, ONE } },
    };
    for (const Case &c : cases)
    {
        CFakeDirect3D D3D;
        // A single row means a single option record. A second one would append its own questions
        // to m_AskedIntervals and break the comparison with Asked.
        D3D.m_Adapters.push_back(MakeAdapter(DESKTOP, { MakeMode(1280, 800, 60) }, { { HAL, X8, X8, c.bWindowed } }));
        D3D.m_Adapters[0].Caps[HAL].PresentationIntervals = c.Caps;

        CProbeInit Init;
        Init.m_nRejectedInterval = c.nRejected;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
        const CD3DEnumDeviceOptions *pOptions = Init.GetAdapter(0)->Devices[0]->Options[0];
        EXPECT_EQ(pOptions->PresentIntervals, c.Listed) << "caps " << std::hex << c.Caps << ", windowed " << c.bWindowed;
        EXPECT_EQ(Init.m_AskedIntervals, c.Asked) << "caps " << std::hex << c.Caps << ", windowed " << c.bWindowed;
    }
}

TEST(EnumerateDepthFormats, ListsFormatsPassingBothChecksInTableOrderAndDropsCombinationsWithout)
{
    CFakeDirect3D D3D;
    D3D.m_Adapters.push_back(MakeAdapter(DESKTOP, { MakeMode(1280, 800, 60) },
        { { HAL, X8, X8, FULL }, { HAL, X8, A8, FULL } }));
    D3D.m_CheckDeviceFormat = [](UINT, D3DDEVTYPE, D3DFORMAT AdapterFormat, DWORD Usage, D3DRESOURCETYPE RType,
                                 D3DFORMAT Format) {
        // The fake answers only a query for a depth-stencil surface under the X8 adapter format. A
        // query with other arguments finds no depth format, and the combination would vanish from
        // the result.
        const bool bAsked = AdapterFormat == X8 && Usage == D3DUSAGE_DEPTHSTENCIL && RType == D3DRTYPE_SURFACE;
        const bool bKnown = Format == D3DFMT_D16 || Format == D3DFMT_D24S8 || Format == D3DFMT_D32;
        return bAsked && bKnown ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    D3D.m_CheckDepthStencilMatch = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT RenderTarget, D3DFORMAT Format) {
        // With every match refused, the A8 combination ends up with an empty depth list and is
        // dropped as a whole, leaving one option record.
        if (RenderTarget == A8) return D3DERR_NOTAVAILABLE;   // no depth format goes with this back buffer
        return Format == D3DFMT_D24S8 ? D3DERR_NOTAVAILABLE : D3D_OK;
    };

    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
    const CD3DEnumDevice *pDevice = Init.GetAdapter(0)->Devices[0];
    EXPECT_EQ(OptionsOf(pDevice), (std::vector<OptionsKey>{ OptionsKey(X8, X8, FULL) }));
    // D24S8 passes the first check and fails the second. D32 comes ahead of D16, the reverse of
    // the order in which the fake names them, so the order is the walk's.
    EXPECT_EQ(pDevice->Options[0]->DepthFormats, (std::vector<D3DFORMAT>{ D3DFMT_D32, D3DFMT_D16 }));
}

TEST(EnumerateMultiSampleTypes, ListsAcceptedTypesWithLevelCountsAndDropsCombinationsWithout)
{
    CFakeDirect3D D3D;
    D3D.m_Adapters.push_back(MakeAdapter(DESKTOP, { MakeMode(1280, 800, 60) },
        { { HAL, X8, X8, FULL }, { HAL, X8, X8, WIN } }));
    // Full screen accepts nothing, not even D3DMULTISAMPLE_NONE.
    D3D.m_CheckDeviceMultiSampleType = [](UINT, D3DDEVTYPE, D3DFORMAT Surface, BOOL bWindowed,
                                          D3DMULTISAMPLE_TYPE Type, DWORD *pLevels) {
        // Full screen is refused for each type, which empties its list and removes that
        // combination. The windowed one remains as the only record.
        if (Surface != X8 || !bWindowed) return D3DERR_NOTAVAILABLE;
        // The count doubles as the verdict: 0 marks a type as unsupported, and then pLevels is
        // left untouched. Each supported type but one pair has its own count, so levels stored
        // against the wrong type would show.
        const DWORD nLevels = Type == D3DMULTISAMPLE_NONE ? 1 : Type == D3DMULTISAMPLE_NONMASKABLE ? 3
                            : Type == D3DMULTISAMPLE_4_SAMPLES ? 2 : Type == D3DMULTISAMPLE_16_SAMPLES ? 1 : 0;
        if (!nLevels) return D3DERR_NOTAVAILABLE;
        *pLevels = nLevels;
        return D3D_OK;
    };

    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
    const CD3DEnumDevice *pDevice = Init.GetAdapter(0)->Devices[0];
    ASSERT_EQ(OptionsOf(pDevice), (std::vector<OptionsKey>{ OptionsKey(X8, X8, WIN) }));
    EXPECT_EQ(pDevice->Options[0]->MultiSampleTypes,
              (std::vector<D3DMULTISAMPLE_TYPE>{ D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_NONMASKABLE,
                                                 D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_16_SAMPLES }));
    // The two lists run in parallel: entry 2 is four samples in the types and 2 levels here. They
    // have to be filled together to stay in step.
    EXPECT_EQ(pDevice->Options[0]->MultiSampleQualityLevels, (std::vector<ULONG>{ 1, 3, 2, 1 }));
}

TEST(EnumerateErrors, OnlyAnExactEAbortSkipsTheAdapterWhoseModesCannotBeRead)
{
    struct Case { HRESULT hModeRead; HRESULT hExpected; std::vector<ULONG> Ordinals; ULONG nThirdQueries; };
    // Adapter 1 fails in each row. An ordinary error ends the walk with that same code, keeps
    // adapter 0 and never reaches adapter 2. E_ABORT drops only adapter 1, and adapter 2 is then
    // asked for its mode count three times, once per adapter format.
    const Case cases[] = {
        { D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, { 0 },    0 },
        { E_OUTOFMEMORY,      E_OUTOFMEMORY,      { 0 },    0 },
        { E_ABORT,            S_OK,               { 0, 2 }, 3 },
    };
    for (const Case &c : cases)
    {
        CFakeDirect3D D3D;
        D3D.m_Adapters = { PlainAdapter(), PlainAdapter(), PlainAdapter() };
        D3D.m_Adapters[1].hEnumModesResult = c.hModeRead;
        {
            CMyD3DInit Init;
            EXPECT_EQ(Init.Enumerate(&D3D), c.hExpected) << std::hex << c.hModeRead;
            EXPECT_EQ(OrdinalsOf(Init), c.Ordinals) << std::hex << c.hModeRead;
            EXPECT_EQ(D3D.m_Adapters[2].nModeCountQueries, c.nThirdQueries) << "walk did not end at the failure";
        }
        // The walker is gone by now, so a count of 1 shows that its reference was released after a
        // failed walk as well.
        EXPECT_EQ(D3D.m_nRefCount, 1u) << "a failed walk keeps its reference until destroyed";
    }
}

TEST(EnumerateErrors, NothingUsableIsASuccessWithAnEmptyTree)
{
    CFakeDirect3D D3D;
    D3D.m_Adapters = { PlainAdapter(), PlainAdapter() };
    // Refusing every multisample type empties each option record's list. The loss then moves
    // upwards: no options, so no device, so no adapter, and yet no error.
    D3D.m_CheckDeviceMultiSampleType = [](UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE, DWORD *) {
        return D3DERR_NOTAVAILABLE;
    };

    CMyD3DInit Init;
    EXPECT_EQ(Init.Enumerate(&D3D), S_OK);
    EXPECT_EQ(Init.GetAdapterCount(), 0u);
    EXPECT_EQ(Init.GetAdapter(0), nullptr);
}

TEST(EnumerateErrors, RunningOutOfMemoryAnywhereInTheWalkGivesEOutOfMemory)
{
    // Slots 1 to 7 are the hooks; 8 is a Direct3D call that throws.
    for (int nSlot = 1; nSlot <= 8; ++nSlot)
    {
        CFakeDirect3D D3D;
        D3D.m_Adapters = { PlainAdapter(), PlainAdapter(), PlainAdapter() };
        // Slot 8 matches none of the numbers the hooks pass to Probe, so the hooks all accept and
        // the fake alone throws.
        if (nSlot == 8)
        {
            D3D.m_CheckDeviceMultiSampleType = [](UINT nAdapter, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE Type,
                                                  DWORD *pLevels) -> HRESULT {
                // Only the second adapter throws, so the first is complete by then, as it is with
                // the hook slots.
                if (nAdapter == 1) throw std::bad_alloc();
                if (Type != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
                *pLevels = 1;
                return D3D_OK;
            };
        }
        {
            CProbeInit Init;
            Init.m_nFailingSlot = nSlot;
            // The exception must not leave Enumerate: callers get a result code, whether it was
            // thrown in a hook or inside a Direct3D call.
            EXPECT_EQ(Init.Enumerate(&D3D), E_OUTOFMEMORY) << "slot " << nSlot;
            // Adapter 1 was only partly built when memory ran out and must not appear in the list.
            // The check also guards the next line, which reads position 0.
            ASSERT_EQ(OrdinalsOf(Init), (std::vector<ULONG>{ 0 })) << "slot " << nSlot;
            EXPECT_EQ(Init.GetAdapter(0)->Devices[0]->Options.size(), 2u) << "the recorded adapter is whole";
        }
        EXPECT_EQ(D3D.m_nRefCount, 1u) << "slot " << nSlot;
    }
}
