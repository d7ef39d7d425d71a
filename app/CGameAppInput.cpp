// The per-frame input step: the keyboard and, while the window holds the mouse capture, the mouse turn
// and walk the player; the player's height and place, key T, frame counters and chance start the sounds
// of the sound table; then the player's update runs and the device gets the camera's view.
#include "app/CGameApp.h"

#include "app/KeyState.h"
#include "app/Random.h"

namespace {

// Keys of the letters, by their virtual-key codes.
const int KEY_JUMP       = 'J';
const int KEY_LOOK_DOWN  = 'A';
const int KEY_LOOK_UP    = 'Q';
const int KEY_RISE       = 'S';
const int KEY_TALK       = 'T';
const int KEY_STEP_LEFT  = 'Z';
const int KEY_STEP_RIGHT = 'X';

// Turning by keys is per frame, in degrees; the mouse turns one degree for every three pixels.
const float  KEY_TURN_STEP  = 0.5f;
const double MOUSE_PIXELS_PER_DEGREE = 3.0;

// The jump lifts the player straight up in the frame of the key, not scaled by the frame time.
const D3DXVECTOR3 JUMP_SHIFT(0.0f, 7.0f, 0.0f);

// The walking distance per second handed to the player, which walks a tenth of it.
const float WALK_DISTANCE = 500.0f;

// Heights of the sound bands, in world units: diving below the first, swimming up to the second, steps on
// grass above the third. The water surface lies between the first two.
const float DIVE_HEIGHT  = 850.0f;
const float SWIM_HEIGHT  = 865.0f;
const float SHORE_HEIGHT = 872.0f;

// Frame counts that space the spoken phrases and the place-bound phrases.
const ULONG TALK_DELAY_FRAMES  = 333;
const int   PLACE_SOUND_FRAMES = 1000;

// Slots of the sound table.
const ULONG SOUND_DIVING       = 0;
const ULONG SOUND_STEPS        = 1;
const ULONG SOUND_SWIMMING     = 2;
const ULONG SOUND_BREATHING    = 3;
const ULONG SOUND_JUMP         = 8;
const ULONG SOUND_PLACE_FIRST  = 26;   // the place-bound phrases
const ULONG SOUND_PLACE_SECOND = 27;

// The coughs, choking and laughter: each frame above the diving band one draw per slot, and the slot
// starts when the draw leaves the given remainder.
struct SOUND_CHANCE
{
    ULONG nSlot;
    int   nModulus;
    int   nRemainder;
};

const SOUND_CHANCE SOUND_CHANCES[] = {
    { 4, 12000, 77  },
    { 5, 15000, 777 },
    { 6, 18000, 777 },
    { 7, 19000, 777 },
};

// The phrases of key T by the value drawn: on land every phrase but the eighth, in the water thirteen.
const ULONG LAND_PHRASES[]  = { 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25 };
const ULONG WATER_PHRASES[] = { 11, 12, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25 };
const int   LAND_PHRASE_COUNT  = sizeof(LAND_PHRASES) / sizeof(LAND_PHRASES[0]);
const int   WATER_PHRASE_COUNT = sizeof(WATER_PHRASES) / sizeof(WATER_PHRASES[0]);

// The ground around the two skyscrapers, where the place-bound phrases are spoken; bounds exclusive.
struct PLACE_AREA
{
    float fMinX, fMaxX, fMinZ, fMaxZ;
};

const PLACE_AREA PLACE_AREAS[] = {
    { 1800.0f, 4200.0f, 2800.0f, 5200.0f },
    { 5800.0f, 8200.0f, 2800.0f, 5200.0f },
};

// The key states of the frame's reads: the first two reads share the first buffer, the third fills the
// second. They live outside the frame, so a frame allocates nothing.
BYTE g_KeyState[256];
BYTE g_KeyStateLate[256];

bool IsInPlaceArea(const D3DXVECTOR3 &vecPos)
{
    for (const PLACE_AREA &Area : PLACE_AREAS)
        if (vecPos.x > Area.fMinX && vecPos.x < Area.fMaxX && vecPos.z > Area.fMinZ && vecPos.z < Area.fMaxZ)
            return true;
    return false;
}

void StartSlot(const CGameApp &App, ULONG nSlot)
{
    // A slot whose file did not load has no channel and stays silent. A channel that still plays goes on.
    if (App.m_Sounds[nSlot].hChannel != 0) BASS_ChannelPlay(App.m_Sounds[nSlot].hChannel, FALSE);
}

void StartSounds(CGameApp &App, ULONG nDirection)
{
    // The talk delay runs out after TALK_DELAY_FRAMES frames, before key T is looked at.
    if (App.m_nTalkDelay != 0) App.m_nTalkDelay++;
    if (App.m_nTalkDelay > TALK_DELAY_FRAMES) App.m_nTalkDelay = 0;

    // A press of T is taken even where nothing is spoken; the delay starts all the same.
    if (IsKeyHeld(g_KeyState, KEY_TALK) && App.m_nTalkDelay == 0)
    {
        App.m_nTalkDelay = 1;
        const float fY = App.m_Player.GetPosition().y;
        if (fY > SHORE_HEIGHT)
            StartSlot(App, LAND_PHRASES[Random15() % LAND_PHRASE_COUNT]);
        else if (fY >= DIVE_HEIGHT && fY <= SWIM_HEIGHT)
            StartSlot(App, WATER_PHRASES[Random15() % WATER_PHRASE_COUNT]);
    }

    // A draw that picks a silent slot leaves the counter at 0, so the next frame draws again.
    if (IsInPlaceArea(App.m_Player.GetPosition()) && App.m_nPlaceSoundCounter == 0)
    {
        const ULONG nSlot = (Random15() % 2 == 0) ? SOUND_PLACE_FIRST : SOUND_PLACE_SECOND;
        if (App.m_Sounds[nSlot].hChannel != 0)
        {
            StartSlot(App, nSlot);
            App.m_nPlaceSoundCounter++;
        }
    }

    // The counter runs wherever the player goes once a place-bound phrase started.
    if (App.m_nPlaceSoundCounter > 0 && App.m_nPlaceSoundCounter < PLACE_SOUND_FRAMES)
        App.m_nPlaceSoundCounter++;
    if (App.m_nPlaceSoundCounter == PLACE_SOUND_FRAMES) App.m_nPlaceSoundCounter = 0;

    const float fY = App.m_Player.GetPosition().y;
    if (fY > SHORE_HEIGHT && nDirection != 0) StartSlot(App, SOUND_STEPS);
    if (fY < DIVE_HEIGHT) StartSlot(App, SOUND_DIVING);
    if (fY >= DIVE_HEIGHT && fY <= SWIM_HEIGHT && nDirection != 0) StartSlot(App, SOUND_SWIMMING);
    if (fY > DIVE_HEIGHT) StartSlot(App, SOUND_BREATHING);

    // Each chance makes its own draw, so four draws are made in every such frame.
    if (App.m_nTalkDelay == 0)
    {
        for (const SOUND_CHANCE &Chance : SOUND_CHANCES)
            if (fY > DIVE_HEIGHT && Random15() % Chance.nModulus == Chance.nRemainder)
                StartSlot(App, Chance.nSlot);
    }
}

} // namespace

void CGameApp::ProcessInput()
{
    ULONG nDirection = 0;
    float fX = 0.0f;
    float fY = 0.0f;

    if (!GetKeyboardState(g_KeyState)) return;

    if (IsKeyHeld(g_KeyState, VK_UP))          nDirection |= MOVE_FORWARD;
    if (IsKeyHeld(g_KeyState, VK_DOWN))        nDirection |= MOVE_BACKWARD;
    if (IsKeyHeld(g_KeyState, KEY_STEP_LEFT))  nDirection |= MOVE_LEFT;
    if (IsKeyHeld(g_KeyState, KEY_STEP_RIGHT)) nDirection |= MOVE_RIGHT;
    if (nDirection != 0) m_bHasMoved = 1;

    // The jump sounds even before the first step; every other sound waits for it.
    if (IsKeyHeld(g_KeyState, KEY_JUMP))
    {
        m_Player.Move(JUMP_SHIFT, false);
        StartSlot(*this, SOUND_JUMP);
    }

    if (m_bHasMoved != 0) StartSounds(*this, nDirection);

    if (IsKeyHeld(g_KeyState, KEY_LOOK_DOWN)) m_Player.Rotate(KEY_TURN_STEP, 0.0f, 0.0f);
    if (IsKeyHeld(g_KeyState, KEY_LOOK_UP))   m_Player.Rotate(-KEY_TURN_STEP, 0.0f, 0.0f);

    if (!GetKeyboardState(g_KeyState)) return;

    if (IsKeyHeld(g_KeyState, VK_LEFT))  m_Player.Rotate(0.0f, -KEY_TURN_STEP, 0.0f);
    if (IsKeyHeld(g_KeyState, VK_RIGHT)) m_Player.Rotate(0.0f, KEY_TURN_STEP, 0.0f);

    // While the left button holds the capture, the cursor is hidden and put back on the point where the
    // button went down, so its travel in each frame is the turn of that frame.
    if (GetCapture() == m_hWnd)
    {
        POINT CursorPos;
        SetCursor(NULL);
        GetCursorPos(&CursorPos);
        fX = (float)((CursorPos.x - m_OldCursorPos.x) / MOUSE_PIXELS_PER_DEGREE);
        fY = (float)((CursorPos.y - m_OldCursorPos.y) / MOUSE_PIXELS_PER_DEGREE);
        SetCursorPos(m_OldCursorPos.x, m_OldCursorPos.y);
    }

    if (!GetKeyboardState(g_KeyStateLate)) return;

    const bool bRise = IsKeyHeld(g_KeyStateLate, KEY_RISE);
    if (nDirection != 0 || fX != 0.0f || fY != 0.0f || bRise)
    {
        // Rising holds the view still; the right button turns the mouse's sideways travel into roll.
        if ((fX != 0.0f || fY != 0.0f) && !bRise)
        {
            if (IsKeyHeld(g_KeyState, VK_RBUTTON)) m_Player.Rotate(fY, 0.0f, -fX);
            else                                m_Player.Rotate(fY, fX, 0.0f);
        }

        // The player reads key S itself, so S alone walks with no direction.
        if (nDirection != 0 || bRise)
            m_Player.MoveInDirection(nDirection, WALK_DISTANCE * m_Timer.GetTimeElapsed(), true);
    }

    m_Player.Update(m_Timer.GetTimeElapsed());
    m_pCamera->ApplyViewTransform(m_pD3DDevice);
}
