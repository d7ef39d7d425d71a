#include "player/CCamera.h"
#include "player/CScreenVertex.h"

void CCamera::DrawWaterTint(IDirect3DDevice9 *pDevice, ULONG nMode, float fWaterLevel)
{
    (void)pDevice;
    (void)nMode;
    (void)fWaterLevel;
}
