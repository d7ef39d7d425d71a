/*
 * Points the device object at a patched copy of its method table and back again, never writing to
 * the original table.
 */
#include "CDeviceMethodTable.h"

CDeviceMethodTable::CDeviceMethodTable(IDirect3DDevice9 *pDevice)
    : m_pDevice(pDevice), m_ppOriginalTable(*(void ***)pDevice)
{
    std::memcpy(m_Table, m_ppOriginalTable, sizeof(m_Table));
}

CDeviceMethodTable::~CDeviceMethodTable()
{
    *(void ***)m_pDevice = m_ppOriginalTable;
}

void CDeviceMethodTable::Install()
{
    *(void ***)m_pDevice = m_Table;
}
