// Ids of the program's resources and of its menu commands, shared by the resource script and the code
// that handles the commands.
#pragma once

#define IDR_MAINMENU                101
#define IDI_MAINICON                102

#define ID_FILE_EXIT                40006
#define ID_FILE_CHANGEDEVICE        40009

#define ID_CAMERA_FIRSTPERSON       40010
#define ID_CAMERA_SPACECRAFT        40011
#define ID_CAMERA_THIRDPERSON       40012

#define ID_FILLMODE_SOLID           40013
#define ID_FILLMODE_WIREFRAME       40014

#define ID_MIPFILTER_NONE           40019
#define ID_MIPFILTER_POINT          40020
#define ID_MIPFILTER_LINEAR         40021

#define ID_RENDERMODE_SINGLEPASS    40022
#define ID_RENDERMODE_MULTIPASS     40023

#define ID_COLOROP_ADDSIGNED        40024
#define ID_COLOROP_ADDSIGNED2X      40025
#define ID_COLOROP_ADD              40026
#define ID_COLOROP_SUBTRACT         40027
#define ID_COLOROP_MODULATE         40028
#define ID_COLOROP_MODULATE2X       40029
#define ID_COLOROP_MODULATE4X       40030

#define ID_MINFILTER_NONE           40031
#define ID_MINFILTER_POINT          40032
#define ID_MINFILTER_LINEAR         40033
#define ID_MINFILTER_ANISOTROPIC    40034

#define ID_MAGFILTER_NONE           40035
#define ID_MAGFILTER_POINT          40036
#define ID_MAGFILTER_LINEAR         40037
#define ID_MAGFILTER_ANISOTROPIC    40038

#define ID_ANISOTROPY_1             40039
#define ID_ANISOTROPY_2             40040
#define ID_ANISOTROPY_4             40041
#define ID_ANISOTROPY_8             40042
#define ID_ANISOTROPY_16            40043
#define ID_ANISOTROPY_32            40044
#define ID_ANISOTROPY_64            40045

// The "Direct3D Settings" dialog and its controls. There is no control 1007: the two radio buttons are
// checked as the range 1006 to 1008.
#define IDD_D3DSETTINGS             103

#define IDC_ADAPTER                 1001
#define IDC_DEVICE                  1002
#define IDC_ADAPTERFORMAT           1003
#define IDC_RESOLUTION              1004
#define IDC_REFRESHRATE             1005
#define IDC_WINDOWED                1006
#define IDC_FULLSCREEN              1008
#define IDC_BACKBUFFERFORMAT        1009
#define IDC_MULTISAMPLEQUALITY      1010
#define IDC_DEPTHSTENCILFORMAT      1011
#define IDC_MULTISAMPLETYPE         1012
#define IDC_VERTEXPROCESSING        1013
#define IDC_PRESENTINTERVAL         1014

#ifndef IDC_STATIC
#define IDC_STATIC                  (-1)
#endif
