#pragma once
// Resources of the executable: finding and loading them, dialog templates, icons.
#include "platform/kernel.h"

struct HICON__;
typedef HICON__* HICON;
struct HRSRC__;
typedef HRSRC__* HRSRC;
typedef HANDLE HGLOBAL;

// Resource types.
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

// LoadImageW image types and flags.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;

#pragma pack(push, 2)
// The fixed head of a standard dialog template; menu, class, title and font follow it.
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};

// The fixed head of one item of a standard template, at a four-byte boundary; class, title
// and creation data follow it.
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18, "a template's head is 18 bytes");
static_assert(sizeof(DLGITEMTEMPLATE) == 18, "an item's head is 18 bytes");

typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

// A module is this executable: null or GetModuleHandleW(nullptr). Any other module finds
// nothing (ERROR_MOD_NOT_FOUND). Names and types are integer ids (MAKEINTRESOURCEW) or
// strings, compared without regard to case; "#123" is the id 123.

// The resource's handle, or null with ERROR_RESOURCE_TYPE_NOT_FOUND (no resource of that
// type), ERROR_RESOURCE_NAME_NOT_FOUND (the type exists, the name does not) or
// ERROR_MOD_NOT_FOUND. Where a resource exists in several languages, the neutral one is
// taken, then US English, then the first.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's bytes (read-only, living as long as the process), or null with
// ERROR_INVALID_HANDLE for a handle FindResourceW did not give.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's size in bytes, or 0 with ERROR_INVALID_HANDLE.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The bytes' address: the loaded resource itself; null for null.
LPVOID LockResource(HGLOBAL loaded);

// A new icon from the icon group `name` (type IMAGE_ICON only), or null with the last error
// set: ERROR_RESOURCE_* when the group is missing, ERROR_INVALID_DATA when it cannot be
// decoded, ERROR_INVALID_PARAMETER for another type, flags other than LR_DEFAULTCOLOR or a
// negative size. The image is the group's best fit for cx by cy, not scaled: an exact size if
// there is one, else the smallest image at least that large, else the largest. A size of 0
// takes the other size's value; both 0 take the group's first image. Each call gives a handle
// of its own.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// Frees an icon LoadImageW made; FALSE with ERROR_INVALID_HANDLE for any other value.
BOOL DestroyIcon(HICON icon);
