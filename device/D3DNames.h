#pragma once
#include <windows.h>
#include <d3d9.h>
#include "device/CD3DEnumeration.h"

// The texts that the settings dialog shows for Direct3D values: each known value gives the name of its
// constant, every other value one fixed "Unknown" text per function. The texts are static constants that
// the caller neither changes nor frees.

LPCTSTR DeviceTypeToString(D3DDEVTYPE DeviceType);
LPCTSTR MultiSampleTypeToString(D3DMULTISAMPLE_TYPE MultiSampleType);
LPCTSTR VertexProcessingTypeToString(VERTEXPROCESSING_TYPE VertexProcessingType);
LPCTSTR PresentIntervalToString(ULONG PresentInterval);

// Without the prefix a known name loses its leading "D3DFMT_" (D3DFMT_X8R8G8B8 gives X8R8G8B8).
LPCTSTR FormatToString(D3DFORMAT Format, bool bWithPrefix = true);
